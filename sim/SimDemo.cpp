#include "sim/SimDemo.h"
#include "sim/SimClock.h"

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
    // A humidity module stores its instantaneous values (divider 1) from
    // sensor 1, the sensor its two events (momentary humidity) watch: a
    // set-up its set-up program writes back as it comes.
    for (TSimQirKa::TModule& m : M.Modules)
        if (m.IdClass == 8) {
            m.Params[20] = 1;
            m.Params[48] = 0x01;
        }
}

void DemoMove(TSimQirKa& M, double Seconds)
{
    // A channel's raw value counts in units of its last decimal.
    const auto put = [&](size_t m, size_t c, double v) {
        if (m >= M.Modules.size() || c >= M.Modules[m].Channels.size()) return;
        TSimQirKa::TChannel& ch = M.Modules[m].Channels[c];
        ch.Value = Raw(v * std::pow(10.0, ch.DecimalPoint));
    };
    const double t = DemoTemperature(Seconds);
    put(0, 0, DemoPressure(Seconds));
    put(0, 1, t);
    put(1, 0, DemoHumidity(Seconds));
    put(1, 1, t + 0.2);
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

} // namespace sim
