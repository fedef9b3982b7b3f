// The QirWe memory and battery forecast.
#include <gtest/gtest.h>

#include "device/uQirWe.h"
#include "setup/common/uForecast.h"

using namespace qirwe;

namespace {

constexpr double cCharge2300 = 2300 * 3600.0;

// The current the battery forecast assumed, in mA.
double Current(const TForecastData& d) { return cCharge2300 / GetForecastBattery(d, cCharge2300); }

TForecastData Sizes()
{
    TForecastData d;
    d.SIZE_P = 2, d.SIZE_ACC = 3, d.SIZE_RH = 4, d.SIZE_LIGHT = 1, d.SIZE_AN = 4, d.SIZE_T = 1;
    return d;
}

} // namespace

TEST(QirWeForecast, AllGroupsOff)
{
    const TForecastData d = Sizes();
    EXPECT_EQ(GetForecastMemory(d), 0);
    EXPECT_EQ(forecast::FormatForecast(GetForecastMemory(d)), "0 min");
    // Base current, self-discharge and the battery check every 300/512 s only.
    const double I = cCharge2300 * 0.1 / 31536000 + 0.05 + 0.6 * (0.002 * 512 / 300);
    EXPECT_NEAR(Current(d), I, 1e-12);
    EXPECT_NEAR(GetForecastBattery(d, cCharge2300), 105742119, 1);
    EXPECT_EQ(forecast::FormatForecast(GetForecastBattery(d, cCharge2300)), "1223 Tage");
}

TEST(QirWeForecast, PressureAtOneSecond)
{
    TForecastData d = Sizes();
    d.RATE_P = 512;
    EXPECT_DOUBLE_EQ(GetBytesPerSecond(d), 2);
    EXPECT_DOUBLE_EQ(GetForecastMemory(d), 1069056);
    EXPECT_EQ(forecast::FormatForecast(GetForecastMemory(d)), "12 Tage");
    EXPECT_NEAR(GetForecastBattery(d, cCharge2300), 50693321, 1);
}

TEST(QirWeForecast, SensorCurrents)
{
    // The current a group adds beyond its wake-ups and memory writes.
    auto extra = [](void (*set)(TForecastData&), double wakeAndWrite) {
        TForecastData off = Sizes(), on = Sizes();
        set(on);
        return Current(on) - Current(off) - wakeAndWrite;
    };
    // Fastpeak: 0.6 mA; 1 s: 0.036 mA.
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_ACC = 10; }, 0.6 * 0.002 * 512 / 10 + 3 * 51.2 / 261 * 0.5), 0.6,
                1e-9);
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_ACC = 512; }, 0.6 * 0.002 + 3.0 / 261 * 0.5), 0.036, 1e-9);
    // Humidity: 3 s adds 10 mA, 6 s adds 5 mA.
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_RH = 1536; }, 0.6 * 0.002 / 3 + 4.0 / 3 / 261 * 0.5), 10, 1e-9);
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_RH = 3072; }, 0.6 * 0.002 / 6 + 4.0 / 6 / 261 * 0.5), 5, 1e-9);
    // Light and analog inputs at 1 s.
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_LIGHT = 512; }, 0.6 * 0.002 + 1.0 / 261 * 0.5), 0.06, 1e-9);
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_AN = 512; }, 0.6 * 0.002 + 4.0 / 261 * 0.5), 0.0005, 1e-9);
    // The LED only wakes the logger up.
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_LED = 512; }, 0.6 * 0.002), 0, 1e-9);
    // Temperature has no group of its own here.
    EXPECT_NEAR(extra([](TForecastData& d) { d.RATE_T = 512; }, 0), 0, 1e-12);
}

TEST(QirWeForecast, ZeroCapacityGivesZero)
{
    TForecastData d = Sizes();
    d.RATE_P = 512;
    EXPECT_EQ(GetForecastBattery(d, 0), 0);
}

TEST(QirWeForecast, CapacityList)
{
    forecast::TCapacityList l(BuiltInCapacities(), true);
    l.Invalidate();
    ASSERT_TRUE(l.Execute(0xFFFF));
    EXPECT_EQ(l.Items(), (std::vector<uint16_t>{2300}));
    ASSERT_TRUE(l.Execute(2300));
    EXPECT_EQ(l.Items(), (std::vector<uint16_t>{2300}));
    ASSERT_TRUE(l.Execute(3100));
    EXPECT_EQ(l.Items(), (std::vector<uint16_t>{3100, 2300}));
    EXPECT_FALSE(l.Execute(3100));
}

TEST(QirWeForecast, RecordingRowRates)
{
    struct {
        int row, item;
        bool ok;
        int32_t rate;
    } cases[] = {{0, 0, true, 0}, {0, 1, true, 1000}, {0, 2, true, 2000}, {1, 3, true, 10},
                 {2, 3, false, 0}, {4, -1, false, 0}, {5, 4, false, 0}};
    for (auto& c : cases) {
        int32_t r = -1;
        EXPECT_EQ(ForecastRate(c.row, c.item, 1000, 2000, r), c.ok) << c.row << " " << c.item;
        EXPECT_EQ(r, c.rate);
    }
}

TEST(QirWeForecast, LoggerTasks)
{
    TQir q;
    q.TMR[0] = 512;
    q.TMR[1] = 5120;
    q.TASK[0] = 1; // pressure on timer 0
    q.TASK[1] = 2; // acceleration on timer 1
    q.TASK[2] = 0; // humidity off
    q.TASK[5] = 9; // no such timer: off
    const TForecastData d = LoggerForecastData(q);
    EXPECT_EQ(d.RATE_P, 512);
    EXPECT_EQ(d.RATE_ACC, 5120);
    EXPECT_EQ(d.RATE_RH, 0);
    EXPECT_EQ(d.RATE_AN, 0);
    EXPECT_EQ(d.SIZE_AN, 4);
    // 2 + 0.3 bytes a second.
    EXPECT_EQ(LoggerMemoryForecastText(q), "[" + forecast::FormatForecast(2138112 / 2.3) + "]");
    EXPECT_EQ(LoggerMemoryForecastText(TQir{}), "[0 min]");
}
