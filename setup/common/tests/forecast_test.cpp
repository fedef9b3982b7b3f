// The memory and battery forecast of both set-up variants.
#include "setup/common/uForecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The expected values run from below a thousand to 26000000000, so a fixed tolerance would be too
// coarse for some and too strict for others. An expected zero leaves no relative margin and is
// compared exactly.
void ExpectRel(double actual, double expected, const std::string& what)
{
    if (expected == 0)
        EXPECT_EQ(actual, 0) << what;
    else
        EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12) << what;
}

// mAh is the battery capacity, which the loop multiplies by 3600 to get the charge in mAs. The two
// expected forecasts are in seconds.
struct TPeCase {
    const char* name;
    qirpe::TForecastData data;
    int mAh;
    double memory, battery;
};

TEST(ForecastQirPe, MemoryAndBatteryTable)
{
    using D = qirpe::TForecastData;
    // QirPe rates count in 1/512 s, so 512 means once a second. Here 2 + 1 bytes a second fill the
    // memory in 712704 s, which corresponds to 2138112 bytes.
    D pt;
    pt.RATE_P = 512, pt.SIZE_P = 2, pt.RATE_T = 512, pt.SIZE_T = 1;
    D acc256;
    acc256.RATE_ACC = 256, acc256.SIZE_ACC = 3;
    D acc512;
    acc512.RATE_ACC = 512, acc512.SIZE_ACC = 3, acc512.RATE_RH = 1024, acc512.SIZE_RH = 2;
    D lightFast;
    lightFast.RATE_AN = 26, lightFast.SIZE_AN = 4, lightFast.LIGHT_SENSOR = true;
    // Copied after lightFast is filled in, so it keeps the size and the light sensor flag and
    // differs in its rate alone. Half a byte a second then gives 2138112 / 0.5 = 4276224 s.
    D lightSlow = lightFast;
    lightSlow.RATE_AN = 1024;
    D analog;
    analog.RATE_AN = 51, analog.SIZE_AN = 8;
    // Ten counts are 51.2 samples a second; with 16 bytes each that is 819.2 bytes a second, or
    // 2610 s of memory.
    D allFast;
    allFast.RATE_P = allFast.RATE_ACC = allFast.RATE_RH = allFast.RATE_T = allFast.RATE_AN = allFast.RATE_LED = 10;
    allFast.SIZE_P = 2, allFast.SIZE_ACC = 3, allFast.SIZE_RH = 2, allFast.SIZE_T = 1, allFast.SIZE_AN = 8;
    const TPeCase cases[] = {
        // base, self-discharge and the duty of the battery check only
        {"nothing on", D{}, 170, 0, 11335718.185933247},
        {"pressure and temperature at 1 Hz", pt, 900, 712704, 18570623.782874376},
        {"acceleration faster than 1 Hz costs 0.6 mA", acc256, 2600, 356352, 13455571.678532764},
        {"acceleration at 1 Hz costs 0.036 mA", acc512, 560, 534528, 10396922.671510968},
        {"light sensor fast: memory counts 1 byte, constant 0.5 mA", lightFast, 240, 108576, 1402271.3684988942},
        {"light sensor slower than 1 Hz", lightSlow, 240, 4276224, 2820344.2621150371},
        {"analog inputs", analog, 1000, 26622, 15674699.678063687},
        {"duty limited to 1", allFast, 900, 2610, 189002.32091503794},
    };
    for (const auto& c : cases) {
        ExpectRel(qirpe::GetForecastMemory(c.data), c.memory, c.name);
        ExpectRel(qirpe::GetForecastBattery(c.data, c.mAh * 3600.0), c.battery, c.name);
    }
}

// A rate of zero or below means no cost instead of a division by zero or a negative load. In the
// same way no data flow, or an empty battery, yields a forecast of 0 and not infinity.
TEST(ForecastQirPe, TermsOfTheFaultsAreZero)
{
    EXPECT_EQ(qirpe::PerSecond(0, 3), 0);
    EXPECT_EQ(qirpe::PerSecond(-512, 3), 0);
    EXPECT_DOUBLE_EQ(qirpe::PerSecond(512, 0.036), 0.036);
    // The battery check every 300 counts in 1/512 s as the other rates do.
    EXPECT_DOUBLE_EQ(qirpe::PerSecond(300, 0.002), 0.002 * 512 / 300);
    qirpe::TForecastData d;
    d.RATE_LED = 512; // the LED costs duty but stores nothing
    EXPECT_EQ(qirpe::GetBytesPerSecond(d), 0);
    EXPECT_EQ(qirpe::GetForecastMemory(d), 0);
    EXPECT_EQ(qirpe::GetForecastBattery(d, 0), 0);
}

// QirTa rates are periods in seconds, held as double, unlike the counts of QirPe. The standard
// channels store 12 bytes every 10 s, so 1.2 bytes a second give 6826666.67 s of memory; the LED
// adds load but no bytes.
TEST(ForecastQirTa, MemoryCardAndBatteryTable)
{
    using D = qirta::TForecastData;
    struct TCase {
        const char* name;
        D data;
        double memory, card, battery;
    };
    // Setting bCARD alone leaves both storage forecasts at 0 but shortens the battery time: the
    // mean current rises from about 0.06 to 0.21 mA.
    D card;
    card.bCARD = true;
    D accFast = card;
    accFast.RATE_ACC = 1.0 / 1600, accFast.SIZE_ACC = 6;
    D standard;
    standard.RATE_P = standard.RATE_RH = standard.RATE_T = standard.RATE_L = 10;
    standard.SIZE_P = 4, standard.SIZE_RH = 4, standard.SIZE_T = 2, standard.SIZE_L = 2, standard.RATE_LED = 5;
    D light;
    light.RATE_AN = 10, light.SIZE_AN = 2, light.LIGHT_SENSOR = true;
    D analog;
    analog.RATE_AN = 1.0 / 1024, analog.SIZE_AN = 8;
    const TCase cases[] = {
        {"nothing on", D{}, 0, 0, 53752761.840175301},
        {"nothing on, card current", card, 0, 0, 15408322.500645922},
        {"fast acceleration to the card", accFast, 853.33333333333337, 270833.33333333331, 35213.458890088215},
        {"standard channels and the LED", standard, 6826666.666666667, 2166666666.666667, 42984519.975298256},
        {"light sensor L1 at t1 counts 1 byte", light, 81920000, 26000000000, 37945342.791539982},
        {"fast analog inputs", analog, 1000, 317382.8125, 679012.68592752237},
    };
    for (const auto& c : cases) {
        ExpectRel(qirta::GetForecastMemory(c.data), c.memory, c.name);
        ExpectRel(qirta::GetForecastCard(c.data), c.card, c.name);
        ExpectRel(qirta::GetForecastBattery(c.data, 900 * 3600.0), c.battery, c.name);
    }
    // NaN fails every ordered comparison, so a check for a rate of zero or less would not catch it
    // by itself.
    EXPECT_EQ(qirta::PerSecond(std::numeric_limits<double>::quiet_NaN(), 1), 0);
    EXPECT_EQ(qirta::PerSecond(0, 1), 0);
}

// The limits belong to the smaller unit: 7200 s is still in minutes, 172800 s still in hours.
// Values are cut off, not rounded, so 1234.9 days show as 1234, and negative or NaN input shows as
// 0 min.
TEST(Forecast, FormatBoundaries)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0 min"},          {-5, "0 min"},        {std::nan(""), "0 min"}, {59.9, "0 min"},
        {7200, "120 min"},     {7201, "2 h"},        {172800, "48 h"},        {172801, "2 Tage"},
        {86400.0 * 1234.9, "1234 Tage"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(forecast::FormatForecast(s), text) << s;
}

TEST(Forecast, CapacityList)
{
    forecast::TCapacityList pe(qirpe::BuiltInCapacities());
    // Reported values of 0 and 0xFFFF add no entry, leaving the built-in list alone. Invalidate
    // makes Execute report a change on each pass, even though the items come out the same.
    for (uint16_t reported : {uint16_t(0), uint16_t(0xFFFF)}) {
        pe.Invalidate();
        EXPECT_TRUE(pe.Execute(reported));
        EXPECT_EQ(pe.Items(), (std::vector<uint16_t>{170, 240, 560, 900, 1000, 2600}));
        EXPECT_EQ(pe.Charge(0), 170 * 3600.0);
    }
    EXPECT_FALSE(pe.Execute(0xFFFF)); // unchanged: the user's choice stays
    // A reported capacity goes in front, which moves the built-in ones up by one index. With seven
    // items, 0 to 6 are valid and anything outside has a charge of 0.
    EXPECT_TRUE(pe.Execute(2200));
    EXPECT_EQ(pe.Items().front(), 2200);
    EXPECT_EQ(pe.Items().size(), 7u);
    EXPECT_EQ(pe.Charge(7), 0);
    EXPECT_EQ(pe.Charge(-1), 0);

    forecast::TCapacityList ta(qirta::BuiltInCapacities());
    // A reported value equal to a built-in one is not merged, so 900 appears twice.
    EXPECT_TRUE(ta.Execute(900));
    EXPECT_EQ(ta.Items(), (std::vector<uint16_t>{900, 900}));
    EXPECT_EQ(ta.Charge(0), ta.Charge(1));
    EXPECT_EQ(qirpe::CapacityItem(6), 0);
    EXPECT_EQ(qirta::CapacityItem(1), 0);
}

// Index 0 is accepted with rate 0, which PerSecond counts as no load, while 1 and 2 pick the two
// times passed in. How many choices follow depends on the group: index 4 is valid for temperature
// but not for humidity.
TEST(Forecast, RatesOfTheRecordingPageChoices)
{
    struct TCase {
        qirpe::TForecastGroup group;
        int index;
        bool ok;
        int32_t rate;
    };
    const TCase pe[] = {
        {qirpe::fgPressure, 0, true, 0},  {qirpe::fgPressure, 1, true, 1000}, {qirpe::fgPressure, 2, true, 2000},
        {qirpe::fgPressure, 5, true, 26}, {qirpe::fgPressure, 6, false, 0},   {qirpe::fgAcc, 8, true, 10},
        {qirpe::fgAcc, 4, true, 256},     {qirpe::fgHumidity, 4, false, 0},   {qirpe::fgTemperature, 4, true, 128},
        {qirpe::fgAnalog, 6, true, 10},   {qirpe::fgAnalog, -1, false, 0},
    };
    for (const auto& c : pe) {
        // Starts at -1 to show that a refused choice still writes 0 to the output, unlike the
        // calibration functions, which leave theirs untouched.
        int32_t r = -1;
        EXPECT_EQ(qirpe::ForecastRate(c.group, c.index, 1000, 2000, r), c.ok) << c.group << "/" << c.index;
        EXPECT_EQ(r, c.rate) << c.group << "/" << c.index;
    }
    double r = -1;
    EXPECT_TRUE(qirta::ForecastRate(qirta::fgAcc, 9, 10, r));
    EXPECT_DOUBLE_EQ(r, 1.0 / 1600);
    EXPECT_TRUE(qirta::ForecastRate(qirta::fgAnalog, 8, 10, r));
    EXPECT_DOUBLE_EQ(r, 1.0 / 16);
    EXPECT_TRUE(qirta::ForecastRate(qirta::fgLightSensor, 1, 10, r));
    EXPECT_EQ(r, 10);
    EXPECT_FALSE(qirta::ForecastRate(qirta::fgPressure, 2, 10, r));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(qirta::ForecastRate(qirta::fgAcc, 10, 10, r));
}

} // namespace
