/*
 * Estimates how long storage and battery last and formats the result as text. In each logger
 * namespace, ForecastRate turns a choice box item into a rate, PerSecond turns an amount per
 * measurement into one per second, and the sums of these divide the storage size or the battery
 * charge. A rate is a period, so a larger value means fewer measurements, and 0 means off.
 * TCapacityList supplies the capacities to choose from and converts the chosen one to the charge
 * that the battery estimates expect.
 */
#include "setup/common/uForecast.h"

#include <algorithm>
#include <cmath>

#include "device/uQirWe.h"
#include "foundation/uFormat.h"

namespace {

// A quotient that is 0 where the division has no meaning.
double Quotient(double a, double b)
{
    // Callers rely on getting 0 here instead of infinity: with every group off the byte rate is 0,
    // and the memory forecast then shows as "0 min".
    if (b == 0 || !std::isfinite(a) || !std::isfinite(b)) return 0;
    double q = a / b;
    return std::isfinite(q) ? q : 0;
}

} // namespace

namespace forecast {

TResString rsDays("Tage");
TResString rsForecastInternalError("Internal error in forecast");

namespace {

std::string Whole(double v) { return FormatFloat("0", std::trunc(v)); }

} // namespace

std::string FormatForecast(double Seconds)
{
    if (!std::isfinite(Seconds) || Seconds <= 0) return "0 min";
    // The limits themselves belong to the smaller unit: 172800 s gives "48 h" and 7200 s gives
    // "120 min", while 200000 s gives "2 Tage".
    if (Seconds > 172800) return Whole(Seconds / 86400) + " " + rsDays.Text();
    if (Seconds > 7200) return Whole(Seconds / 3600) + " h";
    return Whole(Seconds / 60) + " min";
}

bool TCapacityList::Execute(uint16_t Accu)
{
    // This must come before the comparison. FCapacity holds 0xFFFF after Invalidate, and since
    // Accu can no longer have that value, the next call is sure to rebuild the list.
    if (Accu == 0xFFFF) Accu = 0;
    if (Accu == FCapacity) return false;
    FCapacity = Accu;
    FItems.clear();
    if (FCapacity != 0) FItems.push_back(FCapacity);
    for (uint16_t c : FBuiltIn) {
        // A zero ends the built-in list early, so entries behind it are not offered.
        if (c == 0) break;
        if (FSkipReported && c == FCapacity) continue;
        FItems.push_back(c);
    }
    return true;
}

double TCapacityList::Charge(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(FItems.size())) return 0;
    // mAh times 3600 s gives mA·s: 900 mAh becomes 3240000.
    return FItems[size_t(Index)] * 3600.0;
}

} // namespace forecast

namespace qirpe {

namespace {
const uint16_t cCapacities[] = {170, 240, 560, 900, 1000, 2600};
}

double PerSecond(int32_t Rate, double Amount)
{
    if (Rate <= 0) return 0;
    // Rate counts 1/512 s, so 2 bytes at a rate of 5120 (10 s) give 0.2 bytes per second.
    return Quotient(Amount * 512, Rate);
}

double GetBytesPerSecond(const TForecastData& d)
{
    // A light sensor on the analog group stores 1 byte per measurement, whatever SIZE_AN says.
    return PerSecond(d.RATE_P, d.SIZE_P) + PerSecond(d.RATE_ACC, d.SIZE_ACC) + PerSecond(d.RATE_RH, d.SIZE_RH) +
           PerSecond(d.RATE_T, d.SIZE_T) + PerSecond(d.RATE_AN, d.LIGHT_SENSOR ? 1 : d.SIZE_AN);
}

double GetForecastMemory(const TForecastData& d) { return Quotient(cForecastMemoryBytes, GetBytesPerSecond(d)); }

// Adds up the average current in mA and divides the charge in mA·s by it, which leaves seconds.
// With 900 mAh and all groups off, self-discharge (0.0103), base current (0.05) and battery check
// (0.002) make about 0.062 mA, or roughly 600 days.
double GetForecastBattery(const TForecastData& d, double Q)
{
    // Self-discharge of 10 % a year and the base current, in mA.
    double I = Q * 0.1 / 365 / 24 / 60 / 60 + 0.05;
    // Time awake per second; the battery check every 300 is counted in the
    // unit of the rates, as the firmware's estimate does.
    double D = 0;
    for (int32_t r : {d.RATE_P, d.RATE_ACC, d.RATE_RH, d.RATE_T, d.RATE_AN, d.RATE_LED}) D += PerSecond(r, 0.002);
    D += PerSecond(300, 0.002);
    // D is a share of time and can exceed 1 at fast rates (a rate of 1 alone adds 1.024), so it is
    // capped: being awake all the time costs 0.6 mA at most.
    I += 0.6 * std::min(D, 1.0);
    I += GetBytesPerSecond(d) / 261 * 0.5;
    I += PerSecond(d.RATE_P, 0.08) + PerSecond(d.RATE_RH, 0.18) + PerSecond(d.RATE_T, 0.024);
    // Up to one measurement per second the cost is counted per measurement; faster rates are
    // charged a flat 0.6 mA.
    if (d.RATE_ACC >= 512)
        I += PerSecond(d.RATE_ACC, 0.036);
    else if (d.RATE_ACC > 0)
        I += 0.6;
    if (d.LIGHT_SENSOR) {
        // The two branches meet at 512, where the formula would also give 0.5, so the light
        // sensor's share never exceeds 0.5 mA.
        if (d.RATE_AN > 512)
            I += PerSecond(d.RATE_AN, 0.5);
        else if (d.RATE_AN > 0)
            I += 0.5;
    } else {
        I += PerSecond(d.RATE_AN, 0.00003);
    }
    return Quotient(Q, I);
}

uint16_t CapacityItem(int Index)
{
    if (Index < 0 || Index >= int(std::size(cCapacities))) return 0;
    return cCapacities[Index];
}

std::vector<uint16_t> BuiltInCapacities() { return {std::begin(cCapacities), std::end(cCapacities)}; }

bool ForecastRate(TForecastGroup Group, int ItemIndex, int32_t t1, int32_t t2, int32_t& Rate)
{
    // Indexed by TForecastGroup, so the rows must stay in the order of the enum.
    static const std::vector<int32_t> fixed[] = {
        {512, 51, 26},                // pressure
        {512, 256, 102, 51, 26, 10},  // acceleration
        {512},                        // humidity
        {512, 128},                   // temperature
        {512, 51, 26, 10},            // analog
    };
    Rate = 0;
    if (ItemIndex == 0) return true;
    if (ItemIndex == 1) return Rate = t1, true;
    if (ItemIndex == 2) return Rate = t2, true;
    const auto& f = fixed[Group];
    // Items 0 to 2 are off, t1 and t2, so the fixed rates start at item 3: pressure item 4 gives
    // 51, about ten per second. On failure Rate is left at 0, which counts as off.
    int k = ItemIndex - 3;
    if (k < 0 || k >= int(f.size())) return false;
    Rate = f[size_t(k)];
    return true;
}

} // namespace qirpe

namespace qirta {

namespace {
const uint16_t cCapacities[] = {900};
}

double PerSecond(double Rate, double Amount)
{
    // Written as a negation so that NaN is rejected too; Rate <= 0 would let it through.
    if (!(Rate > 0)) return 0;
    return Quotient(Amount / 2, Rate);
}

double GetBytesPerSecond(const TForecastData& d)
{
    return PerSecond(d.RATE_P, d.SIZE_P) + PerSecond(d.RATE_ACC, d.SIZE_ACC) + PerSecond(d.RATE_RH, d.SIZE_RH) +
           PerSecond(d.RATE_T, d.SIZE_T) + PerSecond(d.RATE_AN, d.LIGHT_SENSOR ? 1 : d.SIZE_AN) +
           PerSecond(d.RATE_L, d.SIZE_L);
}

double GetForecastMemory(const TForecastData& d) { return Quotient(cForecastMemoryBytes, GetBytesPerSecond(d)); }
double GetForecastCard(const TForecastData& d) { return Quotient(cForecastCardBytes, GetBytesPerSecond(d)); }

double GetForecastBattery(const TForecastData& d, double Q)
{
    double I = Q * 0.1 / 365 / 24 / 60 / 60 + 0.05;
    // A card costs a constant 0.15 mA here and, further down, an extra share that grows with the
    // byte rate.
    if (d.bCARD) I += 0.15;
    double D = 0;
    for (double r : {d.RATE_P, d.RATE_ACC, d.RATE_RH, d.RATE_T, d.RATE_AN, d.RATE_LED}) D += PerSecond(r, 0.002);
    D += PerSecond(300, 0.002);
    I += 0.6 * std::min(D, 1.0);
    const double B = GetBytesPerSecond(d);
    I += B / 500 * 0.5;
    if (d.bCARD) I += B / 500 * 6;
    I += PerSecond(d.RATE_P, 0.08) + PerSecond(d.RATE_RH, 0.18) + PerSecond(d.RATE_T, 0.024);
    I += PerSecond(d.RATE_ACC, 0.036);
    I += d.LIGHT_SENSOR ? PerSecond(d.RATE_AN, 0.5) : PerSecond(d.RATE_AN, 0.00003);
    return Quotient(Q, I);
}

uint16_t CapacityItem(int Index)
{
    if (Index < 0 || Index >= int(std::size(cCapacities))) return 0;
    return cCapacities[Index];
}

std::vector<uint16_t> BuiltInCapacities() { return {std::begin(cCapacities), std::end(cCapacities)}; }

bool ForecastRate(TForecastGroup Group, int ItemIndex, double t1, double& Rate)
{
    Rate = 0;
    if (ItemIndex == 0) return true;
    if (ItemIndex == 1) return Rate = t1, true;
    if (Group == fgAcc) {
        // Measurements per second, stored as a period by the division below: item 7 is 50 and
        // gives 0.02. Items start at 2 because this variant has no t2.
        static const double acc[] = {1600, 800, 400, 200, 100, 50, 25, 1600};
        int k = ItemIndex - 2;
        if (k < 0 || k >= int(std::size(acc))) return false;
        Rate = 1.0 / acc[k];
        return true;
    }
    if (Group == fgAnalog) {
        static const double an[] = {1024, 512, 256, 128, 64, 32, 16};
        int k = ItemIndex - 2;
        if (k < 0 || k >= int(std::size(an))) return false;
        Rate = 1.0 / an[k];
        return true;
    }
    return false;
}

} // namespace qirta

namespace qirwe {

double GetBytesPerSecond(const TForecastData& d)
{
    return PerSecond(d.RATE_P, d.SIZE_P) + PerSecond(d.RATE_ACC, d.SIZE_ACC) + PerSecond(d.RATE_RH, d.SIZE_RH) +
           PerSecond(d.RATE_LIGHT, d.SIZE_LIGHT) + PerSecond(d.RATE_AN, d.SIZE_AN);
}

double GetForecastMemory(const TForecastData& d) { return Quotient(cForecastMemoryBytes, GetBytesPerSecond(d)); }

double GetForecastBattery(const TForecastData& d, double Q)
{
    // Self-discharge of 10 % a year and the base current, in mA.
    double I = Q * 0.1 / 365 / 24 / 60 / 60 + 0.05;
    // Time awake: every group's measurement and the battery check every 300.
    double W = 0;
    for (int32_t r : {d.RATE_P, d.RATE_ACC, d.RATE_RH, d.RATE_LIGHT, d.RATE_AN, d.RATE_LED}) W += PerSecond(r, 0.002);
    W += PerSecond(300, 0.002);
    I += std::min(W, 1.0) * 0.6;
    I += GetBytesPerSecond(d) / 261 * 0.5;
    if (d.RATE_P > 0) I += PerSecond(d.RATE_P, 0.08);
    if (d.RATE_ACC >= 512)
        I += PerSecond(d.RATE_ACC, 0.036);
    else if (d.RATE_ACC > 0)
        I += 0.6;
    // The branches meet at 1536 (3 s), where 30 per measurement also comes to 10 mA; faster rates
    // stay at that value.
    if (d.RATE_RH > 1536)
        I += PerSecond(d.RATE_RH, 30);
    else if (d.RATE_RH > 0)
        I += 10;
    if (d.RATE_LIGHT > 0) I += PerSecond(d.RATE_LIGHT, 0.06);
    if (d.RATE_AN > 0) I += PerSecond(d.RATE_AN, 0.0005);
    return Quotient(Q, I);
}

std::vector<uint16_t> BuiltInCapacities() { return {2300}; }

namespace {
int32_t TaskRate(const TQir& q, int Group)
{
    const uint8_t t = q.TASK[Group];
    // TASK holds a timer number counted from 1, with 0 for none. The check against cTasks must
    // come before TMR is indexed with t - 1.
    if (t == 0 || t > cTasks) return 0;
    // Timer values beyond the rate's range count as off rather than wrapping.
    const uint32_t v = q.TMR[t - 1];
    return v > uint32_t(INT32_MAX) ? 0 : int32_t(v);
}
} // namespace

TForecastData LoggerForecastData(const TQir& q)
{
    TForecastData d;
    d.SIZE_P = 2;
    d.SIZE_ACC = 3;
    d.SIZE_RH = 4;
    d.SIZE_LIGHT = 1;
    d.SIZE_AN = 4;
    d.SIZE_LED = 0;
    d.RATE_LED = 0;
    d.RATE_P = TaskRate(q, 0);
    d.RATE_ACC = TaskRate(q, 1);
    d.RATE_RH = TaskRate(q, 2);
    d.RATE_LIGHT = TaskRate(q, 3);
    // Task 4 is not read, and RATE_T keeps its default of 0.
    d.RATE_AN = TaskRate(q, 5);
    return d;
}

std::string LoggerMemoryForecastText(const TQir& q)
{
    // With pressure alone at 512, 2 bytes per second fill 2138112 bytes in 1069056 s, so the text
    // is "[12 Tage]". With no task running it is "[0 min]".
    const double s = GetForecastMemory(LoggerForecastData(q));
    return "[" + (std::isfinite(s) ? forecast::FormatForecast(s) : std::string()) + "]";
}

bool ForecastRate(int Row, int ItemIndex, int32_t t1, int32_t t2, int32_t& Rate)
{
    Rate = 0;
    switch (ItemIndex) {
    case 0: return true;
    case 1: Rate = t1; return true;
    case 2: Rate = t2; return true;
    case 3:
        // Row 1 alone has a fourth item, a rate of 10, which is about 51 measurements per second.
        if (Row != 1) return false;
        Rate = 10;
        return true;
    default: return false;
    }
}

} // namespace qirwe
