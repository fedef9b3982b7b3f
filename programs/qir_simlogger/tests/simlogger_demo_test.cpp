// The demonstration loggers' live values, decoded by the loggers' own models as
// the programs decode them: a room's temperature and humidity that move a
// little, a full battery, at every moment of a demo.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "device/uQirWe.h"
#include "device/uQirXa.h"
#include "sim/SimDemo.h"

namespace {

struct TRange {
    const char* Name;
    double Lo, Hi;
};
constexpr TRange cTemperature{"T", 20.5, 22.5}, cHumidity{"RH", 42, 48}, cPressure{"p", 1010, 1016},
    cBattery{"BAT", 3.5, 3.7};

void ExpectIn(const TRange& r, double v, double s)
{
    EXPECT_TRUE(v >= r.Lo && v <= r.Hi) << r.Name << " = " << v << " at " << s << " s";
}

// Moments of a demo: the start, a while, half a slow period, an hour later.
constexpr double cMoments[] = {0, 7, 75, 150, 3600};

TEST(DemoLogger, SmallLoggersShowARoomInTheirOwnScaling)
{
    auto ta = sim::MakeQirTaWithRecordings(4711, {});
    auto pe = sim::MakeQirPeWithRecordings(4711, {});
    auto we = sim::MakeQirWeWithRecordings(4711, {});
    sim::MakeLive(ta);
    sim::MakeLive(pe);
    sim::MakeLive(we);
    qirta::TQirTa qta;
    qirpe::TQirPe qpe;
    for (double s : cMoments) {
        sim::DemoMove(*ta, s);
        sim::DemoMove(*pe, s);
        sim::DemoMove(*we, s);
        ExpectIn(cPressure, qta.CalcChValue(0, ta->Ch[0]), s);
        ExpectIn(cTemperature, qta.CalcChValue(1, ta->Ch[1]), s);
        ExpectIn(cHumidity, qta.CalcChValue(5, ta->Ch[5]), s);
        ExpectIn(cBattery, qta.CalcChValue(17, ta->Ch[17]), s);
        ExpectIn(cPressure, qpe.CalcChValue(0, pe->Values[0]), s);
        ExpectIn(cTemperature, qpe.CalcChValue(1, pe->Values[1]), s);
        ExpectIn(cHumidity, qpe.CalcChValue(5, pe->Values[5]), s);
        ExpectIn(cBattery, qpe.CalcChValue(14, pe->Values[14]), s);
        const auto wv = [&](int ch) {
            const auto& l = we->Channels[size_t(ch)].Info;
            return qirwe::TQir::CalcValue(we->Values[size_t(ch)], l.Ofs, l.Gain);
        };
        ExpectIn(cPressure, wv(0), s);
        for (int ch : {1, 6, 7}) ExpectIn(cTemperature, wv(ch), s);
        ExpectIn(cHumidity, wv(5), s);
        ExpectIn(cBattery, wv(14), s);
    }
    // Every channel the loggers carry has a value, and the set-up a rate.
    EXPECT_TRUE(ta->ChPresent[0] && ta->ChPresent[1] && ta->ChPresent[5]);
    EXPECT_TRUE(pe->Present[0] && pe->Present[1] && pe->Present[5] && pe->Present[14]);
    EXPECT_GT(ta->StdRate, 0);
    EXPECT_GT(pe->Timers[0], 0u);
    EXPECT_GT(we->Tmr[0], 0u);
    EXPECT_EQ(ta->TextArea.substr(0, 12), "QirTa Demo  ");
}

TEST(DemoLogger, TheRoomMovesALittle)
{
    // Not a frozen line, yet no jumps: within 0.1 °C from one second to the
    // next, and several tenths over minutes.
    double lo = 100, hi = -100;
    for (int s = 0; s <= 600; ++s) {
        const double t = sim::DemoTemperature(s);
        EXPECT_LE(std::fabs(sim::DemoTemperature(s + 1) - t), 0.1) << s;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        ExpectIn(cHumidity, sim::DemoHumidity(s), s);
        ExpectIn(cPressure, sim::DemoPressure(s), s);
    }
    EXPECT_GE(hi - lo, 0.4);
    ExpectIn(cTemperature, lo, 0);
    ExpectIn(cTemperature, hi, 0);
}

TEST(DemoLogger, RadioSensorsAndModulesShowTheRoomToo)
{
    auto xa = sim::MakeQirXaSystem(4711);
    auto ka = sim::MakeQirKa();
    sim::MakeLive(xa);
    sim::MakeLive(ka);
    qirxa::TQirChannel t, rh;
    t.nType = qirxa::ctTemperature;
    rh.nType = qirxa::ctHumidity;
    for (double s : cMoments) {
        sim::DemoMove(*xa, s);
        sim::DemoMove(*ka, s);
        ExpectIn(cTemperature, t.CalcValue(xa->Slots[0].Channels[1].Value), s);
        ExpectIn(cHumidity, rh.CalcValue(xa->Slots[0].Channels[2].Value), s);
        // A module's raw value counts in units of its last decimal.
        const auto kv = [&](int m, int c) {
            const auto& ch = ka->Modules[size_t(m)].Channels[size_t(c)];
            return ch.Value / std::pow(10.0, ch.DecimalPoint);
        };
        ExpectIn(cPressure, kv(0, 0), s);
        ExpectIn(cTemperature, kv(0, 1), s);
        ExpectIn(cHumidity, kv(1, 0), s);
        ExpectIn(cTemperature, kv(1, 1), s);
    }
}

} // namespace
