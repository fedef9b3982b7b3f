#include "sim/SimDemo.h"
#include "sim/SimClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace sim {

namespace {

double Wave(double Seconds, double Period) { return std::sin(2 * std::numbers::pi * Seconds / Period); }

int16_t Raw(double v) { return static_cast<int16_t>(std::lround(v)); }

// The text area of the small loggers: 12 characters of name, the calibration
// date (year - 2000, month - 1, day - 1), the calibration flags (none) and 8
// characters of remark.
std::string TextArea(const std::string& Name)
{
    std::string s = Name;
    s.resize(12, ' ');
    s += std::string{char(24), char(2), char(14), char(0)}; // 2024-03-15
    return s + "factory ";
}

// The battery channel of the small loggers: 12 bits over 0..6 V.
int16_t BatteryRaw(double V) { return Raw(V * 4095 / 6); }

} // namespace

double DemoTemperature(double Seconds) { return 21.5 + 0.3 * Wave(Seconds, 300) + 0.05 * Wave(Seconds, 23); }
double DemoHumidity(double Seconds) { return 45.0 - 1.2 * Wave(Seconds, 300) + 0.2 * Wave(Seconds, 37); }
double DemoPressure(double Seconds) { return 1013.2 + 0.4 * Wave(Seconds, 600); }

double DemoAcceleration(int Axis, double Seconds)
{
    const double rest[3] = {0.02 * Wave(Seconds, 7), -0.01 + 0.01 * Wave(Seconds, 11), 1.0 + 0.01 * Wave(Seconds, 5)};
    double a = rest[std::clamp(Axis, 0, 2)];
    // The knock: 10 g at 30 Hz that dies away with 25 ms, mostly on z.
    const double since = std::fmod(Seconds - cDemoKnockPeriod / 2, cDemoKnockPeriod);
    if (since >= 0 && since < 0.25) {
        const double k = 10 * std::exp(-since / 0.025) * Wave(since, 1.0 / 30);
        a += Axis == 2 ? k : Axis == 0 ? 0.3 * k : 0;
    }
    return a;
}

TSimLive::TSimLive(std::shared_ptr<TSimModel> Model, TMove Move)
    : FModel(std::move(Model)), FMove(std::move(Move)), FStartDays(SimNow())
{
}

std::optional<TBytes> TSimLive::Answer(const TSimRequest& Req, TSimLine& Line)
{
    FMove((SimNow() - FStartDays) * 86400.0);
    return FModel->Answer(Req, Line);
}

// ---- QirTa, QirSu ----

void DemoSetup(TSimQirTa& M)
{
    // The pressure sensor (p, T(p)) and RH, recorded every 10 s as the newest
    // recording.
    M.ChPresent[0] = true;
    M.StdMask = 0x0023;
    M.StdRate = 10;
    M.StartMode = 0;    // at once
    M.RecOpt = 0;       // ring memory
    M.TextArea = TextArea(M.IdClass == 0x6607 ? "QirSu Demo" : "QirTa Demo");
}

void DemoMove(TSimQirTa& M, double Seconds)
{
    M.Ch[0] = Raw(DemoPressure(Seconds) * 10);    // 0.1 mbar
    M.Ch[1] = Raw(DemoTemperature(Seconds) * 10); // 0.1 °C
    M.Ch[5] = Raw(DemoHumidity(Seconds) * 100);   // 0.01 %
    M.Ch[17] = BatteryRaw(cDemoBattery);
    for (int axis = 0; axis < 3; ++axis) // where the logger has the acceleration sensor
        M.Ch[size_t(2 + axis)] = Raw(std::clamp(DemoAcceleration(axis, Seconds) * cSimAccRawPerG, -8191.0, 8191.0));
}

// ---- QirPe ----

void DemoSetup(TSimQirPe& M)
{
    // Timer 1 every 10 s for the pressure group and the humidity group;
    // the other timers as the set-up program writes them.
    M.TimerMasks = {0x0005, 0, 0, 0, 0, 0, 0, 0};
    M.TimerModes = {};
    M.Timers = {10 * 512, 0, 0, 0, 512, 128, 60 * 512, 10 * 512}; // t2 (timer 7) 1 min
    M.StartMode = 1;
    M.StopMode = 0;
    M.RecOpt = 0;
    M.Present[0] = true;  // the pressure sensor's p beside its T(p)
    M.Present[14] = true; // the battery
    M.TextArea = TextArea("QirPe Demo");
    M.SetClock(SimNow()); // its clock runs with the PC's
}

void DemoMove(TSimQirPe& M, double Seconds)
{
    M.Values[0] = Raw(DemoPressure(Seconds) * 10);
    M.Values[1] = Raw(DemoTemperature(Seconds) * 10);
    M.Values[5] = Raw(DemoHumidity(Seconds) * 100);
    M.Values[14] = BatteryRaw(cDemoBattery);
}

// ---- QirWe ----

void DemoSetup(TSimQirWe& M)
{
    // p, RH and T at t1 (task bits 0, 2, 7 on timer 1), the battery (task 4)
    // on timer 7 every 300 s; t1 10 s, t2 1 min; periods in 1/512 s.
    M.TaskMasks = {0x0085, 0, 0, 0, 0, 0, 0x0010, 0};
    M.Tmr = {10 * 512, 60 * 512, 0, 0, 0, 0, 300 * 512, 10 * 512};
}

int16_t DemoRaw(const TSimQirWe& M, int Ch, double Seconds)
{
    // Each channel's value through its own scaling (value = raw x gain + offset).
    if (Ch < 0 || size_t(Ch) >= M.Channels.size()) return 0;
    const TSimQirWe::TLayer& l = M.Channels[size_t(Ch)].Info;
    const double t = DemoTemperature(Seconds);
    double v = 0;
    switch (Ch) {
    case 0: v = DemoPressure(Seconds); break;
    case 1: v = t; break;
    case 5: v = DemoHumidity(Seconds); break;
    case 6: v = t + 0.1; break;
    case 7: v = t - 0.1; break;
    case 14: v = cDemoBattery; break;
    default: return M.Values[size_t(Ch)];
    }
    return l.Gain != 0 ? Raw((v - l.Ofs) / l.Gain) : M.Values[size_t(Ch)];
}

void DemoMove(TSimQirWe& M, double Seconds)
{
    for (int ch : {0, 1, 5, 6, 7, 14}) M.Values[size_t(ch)] = DemoRaw(M, ch, Seconds);
}

// ---- QirKa ----

namespace {

// The room as the demo QirKa's modules see it: the pressure module's P and
// T, the humidity module's RH and its own T; 0 for any other channel.
double DemoKaValue(size_t Module, size_t Channel, double Seconds)
{
    const double t = DemoTemperature(Seconds);
    if (Module == 0) return Channel == 0 ? DemoPressure(Seconds) : Channel == 1 ? t : 0;
    if (Module == 1) return Channel == 0 ? DemoHumidity(Seconds) : Channel == 1 ? t + 0.2 : 0;
    return 0;
}

void PutText(TSimQirKa::TModule& M, size_t Addr, const std::string& Text, size_t Width)
{
    for (size_t i = 0; i < Width; ++i) M.Params[Addr + i] = i < Text.size() ? uint8_t(Text[i]) : ' ';
}

void PutWord(TSimQirKa::TModule& M, size_t Addr, int Value)
{
    M.Params[Addr] = uint8_t(uint16_t(Value) >> 8);
    M.Params[Addr + 1] = uint8_t(Value);
}

const std::string cDegreesC = "\x10" "C";

// A module that records from sensor 1 every Interval (1/1024 s), each
// measurement, into a memory that stops when full.
void PutRecording(TSimQirKa::TModule& M, int Interval)
{
    PutWord(M, 16, Interval);
    PutWord(M, 18, Interval);
    M.Params[20] = 1;
    M.Params[32] = 0x01;
    M.Params[48] = 0x01;
}

// The pressure module records P and T, measured alternately, every second
// into a memory that stops when full; one barometric sensor; its channels
// as the online program shows them, the factors of its corrections 1.
void DemoPressureSetup(TSimQirKa::TModule& M)
{
    PutRecording(M, 512);
    M.Params[21] = 1;
    M.Params[49] = 0x01; // barometric
    PutText(M, 128, "P", 4);
    PutText(M, 132, "mbar", 4);
    M.Params[137] = 1;
    PutWord(M, 138, 8000);
    PutWord(M, 142, 11000);
    PutText(M, 144, "T", 4);
    PutText(M, 148, cDegreesC, 4);
    M.Params[153] = 2;
    PutWord(M, 154, -2000);
    PutWord(M, 158, 5000);
    M.Params[160] = M.Params[168] = 0x7F; // mp = mt = 1.0, np = nt = 0
}

// The humidity module records the instantaneous humidity and temperature of
// sensor 1 every 10 s, the sensor its two events (momentary humidity)
// watch: a set-up its set-up program writes back as it comes. Its recorded
// channels are described by the numbers of its pages: eight per channel, the
// value first, then average, minimum and maximum.
void DemoHumiditySetup(TSimQirKa::TModule& M)
{
    PutRecording(M, 10240);
    M.Params[49] = 0x01; // the temperature too
    const char* names[2][4] = {{"RH", "RAV", "RMi", "RMa"}, {"T", "TAV", "TMi", "TMa"}};
    const std::string units[2] = {"%rH", cDegreesC};
    const uint8_t dp[2] = {1, 2};
    const int lo[2] = {0, -2000}, hi[2] = {1000, 5000};
    M.RecordChannels.clear();
    for (size_t c = 0; c < 2; ++c) {
        const size_t block = 128 + 28 * c;
        for (size_t k = 0; k < 4; ++k) PutText(M, block + 4 * k, names[c][k], 3);
        PutText(M, block + 16, units[c], 4);
        M.Params[block + 21] = dp[c];
        PutWord(M, block + 22, lo[c]);
        PutWord(M, block + 26, hi[c]);
        M.RecordChannels.resize(8 * c);
        for (size_t k = 0; k < 4; ++k) M.RecordChannels.push_back({names[c][k], units[c], dp[c], 0});
    }
}

} // namespace

void DemoSetup(TSimQirKa& M)
{
    // The interface's battery management as the factory sets it: capacities
    // for the five bars in mAh x 225000, currents in mA x 1000, consumptions
    // in uA, recharge at 3800 mV and switch-off at 3200 mV (register words
    // mV x 169 / 1000 + 5).
    const auto put32 = [&](int a, uint32_t v) {
        for (int i = 0; i < 4; ++i) M.Registers[size_t(a + i)] = uint8_t(v >> (24 - 8 * i));
    };
    const uint32_t caps[] = {770, 616, 462, 308, 154};
    for (int i = 0; i < 5; ++i) put32(128 + 4 * i, caps[i] * 225000);
    put32(148, 500 * 1000);
    put32(152, 30 * 1000);
    const uint32_t consumption[] = {20, 5000, 10000, 15000};
    for (int i = 0; i < 4; ++i) put32(156 + 4 * i, consumption[i]);
    const auto word = [&](int a, int mV) {
        const long w = std::lround(mV * 169 / 1000.0 + 5);
        M.Registers[size_t(a)] = uint8_t(w >> 8);
        M.Registers[size_t(a + 1)] = uint8_t(w);
    };
    word(172, 3800);
    word(174, 3200);
    // The base module starts a record 10 s after it is switched on when
    // Autostart is ticked (off as it leaves the factory), which may be
    // aborted at any time; the display as its set-up's defaults have it.
    M.Params[16] = 0x02;
    M.Params[17] = 10;
    M.Params[32] = 4;
    M.Params[33] = 32;
    M.Params[48] = 2;
    M.Params[49] = 10;
    M.Params[50] = 2;
    for (TSimQirKa::TModule& m : M.Modules) {
        if (m.IdClass == 2) DemoPressureSetup(m);
        if (m.IdClass == 8) DemoHumiditySetup(m);
    }
    // A recording stores the room at the moment of each row.
    const double origin = SimNow();
    M.ValueAt = [origin](size_t m, size_t c, double Days) { return DemoKaValue(m, c, (Days - origin) * 86400.0); };
}

void DemoMove(TSimQirKa& M, double Seconds)
{
    // A channel's raw value counts in units of its last decimal.
    for (size_t m = 0; m < M.Modules.size(); ++m)
        for (size_t c = 0; c < M.Modules[m].Channels.size(); ++c) {
            TSimQirKa::TChannel& ch = M.Modules[m].Channels[c];
            ch.Value = Raw(DemoKaValue(m, c, Seconds) * std::pow(10.0, ch.DecimalPoint));
        }
}

// ---- QirXa ----

void DemoMove(TSimQirXa& M, double Seconds)
{
    // The humidity sensor, in whatever slot its frame put it: T in 1/16 °C,
    // RH in 0.01 %rH.
    for (TSimQirXa::TSlot& s : M.Slots)
        if (s.HasSensor() && (s.ChannelMask & 0x0006) == 0x0006 && s.Channels[2].Type == 1) {
            s.Channels[1].Value = Raw(DemoTemperature(Seconds) * 16);
            s.Channels[2].Value = Raw(DemoHumidity(Seconds) * 100);
        }
}

// ---- Zeb ----

namespace {

// The raw word of the humidity sensor for RH at the sensor's temperature T:
// the root of its characteristic in the sensor's range.
int16_t ShtHumidityRaw(double RH, double T)
{
    const double a = -2.8e-6, b = 0.0405 + 0.00008 * (T - 25), c = -4 + 0.01 * (T - 25) - RH;
    return Raw((-b + std::sqrt(b * b - 4 * a * c)) / (2 * a));
}

// The battery word of classes 100 and 101: 10 bits over 0..5 V with bit 14.
int16_t ZebBatteryRaw(double V) { return static_cast<int16_t>(0x4000 + Raw(V / 5 * 1023)); }

} // namespace

void DemoSetup(TSimZeb& M)
{
    M.Measure = [start = SimNow()](TSimZeb& z, double Days) { DemoMove(z, (Days - start) * 86400.0); };
    DemoMove(M, 0);
}

void DemoMove(TSimZeb& M, double Seconds)
{
    const auto put = [&](uint16_t a, int16_t v) { M.Info[a] = static_cast<uint16_t>(v); };
    const double t = DemoTemperature(Seconds), rh = DemoHumidity(Seconds), p = DemoPressure(Seconds);
    if (M.IdClass == 100) {
        put(0x02F0, ZebBatteryRaw(cDemoBattery));
        put(0x02F2, ShtHumidityRaw(rh, t + 0.1));
        put(0x02F4, Raw((t + 0.1 + 39.6) * 100)); // the humidity sensor's temperature
        put(0x02F6, Raw(t * 16));                 // 1/16 °C
    } else if (M.IdClass == 101) {
        put(0x02F0, ZebBatteryRaw(cDemoBattery));
        put(0x02F2, 0);   // Z_DIFF: at rest
        put(0x02F4, 512); // Z
        put(0x02F6, Raw(p * 10));
        put(0x02F8, Raw(t * 10));
        put(0x02FA, 0);   // no marker
    } else {
        put(0x2408, Raw(cDemoBattery / 6 * 4096));
        // 1/16 °C with bit 14 clear, the sign in bit 12
        put(0x240A, static_cast<int16_t>((Raw(std::fabs(t) * 16) & 0xFFF) | (t < 0 ? 0x1000 : 0)));
        put(0x240C, Raw(rh * 100));
        put(0x240E, Raw((t + 0.1) * 100));
        put(0x2410, 0); // ACC x, y, z in 0.004 g: lying flat
        put(0x2412, 0);
        put(0x2414, 250);
        put(0x2416, Raw(p * 10)); // 0.1 mbar
        put(0x2418, Raw((t - 0.1) * 10));
        put(0x241A, 0);
    }
}

} // namespace sim
