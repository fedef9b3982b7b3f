/*
 * Checks the conversions behind the Zeb readings against fixed numbers: raw sensor counts to
 * physical values, value texts, day counts, BCD digits and the accepted pairs of class and PC
 * version. The tests call free functions directly, so no logger, port or thread takes part. The
 * one global they write is FormatSettings, which a single test changes and puts back.
 */
#include <gtest/gtest.h>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "modular/zeb/uZebSensors.h"
#include "modular/zeb/uZebSetupCommThread.h"

namespace {

using namespace zeb;

TEST(ZebSensors, FormulasOfThePart)
{
    EXPECT_DOUBLE_EQ(ShtHumidityLinear(0), -4);
    EXPECT_NEAR(ShtTemperature(3960), 0.0, 1e-12);
    EXPECT_NEAR(ShtHumidityLinear(1000), 33.7, 1e-9);
    // The second argument is the raw temperature: 4960 lies 1000 counts of 0.01 above the zero
    // point 3960, so this is the humidity at 10 degrees.
    EXPECT_NEAR(ShtHumidity(1500, 4960), 48.5, 1e-9);
    EXPECT_DOUBLE_EQ(TempFromSixteenths(-16), -1.0);
    EXPECT_DOUBLE_EQ(AdcToVoltage(0x4000 + 1023, 3000, 3000), 5.0);
    // 512 of 1023 at 3 V full scale is 1.5015 V, and the factor 3300 / 3000 makes it 1.6516 V. Bit
    // 14 (0x4000) selects 5 V full scale instead.
    EXPECT_NEAR(AdcToVoltage(512, 3300, 3000), 1.6516, 1e-4);
    // Nominal 2000 lies on the border: no correction.
    EXPECT_DOUBLE_EQ(AdcToVoltage(0x4000 + 1023, 2000, 3000), 5.0);
}

TEST(ZebSensors, Type2Temperature)
{
    // From 288 on, bit 14 selects the scaled form, whose 2047 steps span 70 degrees. Without it
    // the low twelve bits count sixteenths and bit 12 is the sign.
    struct {
        uint16_t raw;
        uint16_t pc;
        bool test;
        double value;
        int decimals;
    } cases[] = {
        {0x1010, 288, false, -1.0, 1},  // bit 12: a negative magnitude
        {0x0010, 288, false, 1.0, 1},
        {0x0FFF, 288, false, 255.9375, 1},
        {0x1010, 287, false, 0.0625 * 0x1010, 1}, // before 288: sixteenths
        {0x47FF, 288, false, 60.0, 2},  // 11-bit form over -10 .. 60
        {0x4000, 288, false, -10.0, 2},
        {0x6000, 288, true, -11.0, 2},  // test value
        {0x6000, 288, false, -10.0, 2},
    };
    for (auto& c : cases) {
        TShownValue v = Type2Temperature(static_cast<int16_t>(c.raw), c.pc, c.test);
        EXPECT_NEAR(v.Value, c.value, 1e-9) << std::hex << c.raw;
        EXPECT_EQ(v.Decimals, c.decimals) << std::hex << c.raw;
    }
}

TEST(ZebSensors, Type2PressureAndBattery)
{
    EXPECT_DOUBLE_EQ(Type2Pressure(10132, 0, 272).Value, 1013.2);
    EXPECT_EQ(Type2Pressure(10132, 0, 272).Decimals, 1);
    EXPECT_DOUBLE_EQ(Type2Pressure(1013, 1, 272).Value, 1013); // 14-bar sensor: mbar
    EXPECT_EQ(Type2Pressure(1013, 0, 271).Decimals, 0);        // older firmware: mbar
    TSetupData d;
    d.ZebType = ztCombined;
    d.BAT = 2048;
    EXPECT_DOUBLE_EQ(BatteryVoltage(d), 3.0);
    d.ZebType = ztHumidity;
    d.BAT = 0x4000 + 1023;
    d.BatSoll = 3300;
    d.BatIst = 3000;
    // 5.0 V at full scale times 3300 / 3000.
    EXPECT_DOUBLE_EQ(BatteryVoltage(d), 5.5);
}

TEST(ZebSensors, FormatValueText)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(FormatValueText(2, "%", 45.678), "= 45,68%");
    // A count of 5 decimals is not honoured: the value is rounded to a whole number.
    EXPECT_EQ(FormatValueText(5, "%", 45.678), "= 46%");
    EXPECT_EQ(FormatValueText(0, "", -3), "= -3");
    EXPECT_EQ(FormatValueText(3, "g", 1.0), "= 1,000g");
    FormatSettings = saved;
}

TEST(ZebDates, DaysSince2000)
{
    struct {
        int y, m, d, days;
    } cases[] = {{2000, 1, 1, 0},     {2000, 3, 1, 60},    {2001, 1, 1, 366},  {2001, 3, 1, 425},
                 {2003, 3, 1, 1155},  {2004, 2, 29, 1520}, {2099, 12, 31, 36524}};
    for (auto& c : cases) {
        // Month and day go in zero-based: 2001-03-01 is passed as 1, 2, 0 and gives 366 + 31 + 28
        // = 425.
        EXPECT_EQ(DaysSince2000(c.y - 2000, c.m - 1, c.d - 1), c.days) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DaysSince2000(c.y - 2000, c.m - 1, c.d - 1), int(EncodeDate(c.y, c.m, c.d) - EncodeDate(2000, 1, 1)));
    }
    // Arguments beyond the calendar are limited.
    EXPECT_EQ(DaysSince2000(0, 15, 40), DaysSince2000(0, 11, 30));
}

TEST(ZebDates, BcdAndOneMonthMore)
{
    for (int v : {0, 9, 10, 59, 99}) EXPECT_EQ(BcdToBin(BinToBcd(v)), v);
    EXPECT_EQ(BinToBcd(59), 0x59);
    EXPECT_EQ(BcdToBin(0x23), 23);
    struct {
        int y, m, d, y2, m2, d2;
    } cases[] = {{2026, 1, 31, 2026, 2, 28}, {2024, 1, 31, 2024, 2, 29}, {2026, 12, 15, 2027, 1, 15},
                 {2026, 3, 31, 2026, 4, 30}, {2026, 5, 10, 2026, 6, 10}};
    for (auto& c : cases) {
        const double t = EncodeDate(c.y, c.m, c.d) + EncodeTime(7, 45, 0, 0);
        // The day is limited to the last one of the target month, and the time of day stays as it
        // was.
        EXPECT_DOUBLE_EQ(AddOneMonth(t), EncodeDate(c.y2, c.m2, c.d2) + EncodeTime(7, 45, 0, 0)) << c.y << "-" << c.m;
    }
}

TEST(ZebVersions, KnownPairs)
{
    EXPECT_TRUE(IsKnownZebVersion(100, 1));
    EXPECT_TRUE(IsKnownZebVersion(101, 256));
    EXPECT_TRUE(IsKnownZebVersion(102, 284));
    EXPECT_TRUE(IsKnownZebVersion(102, 288));
    EXPECT_FALSE(IsKnownZebVersion(100, 284));
    EXPECT_FALSE(IsKnownZebVersion(102, 283));
    EXPECT_FALSE(IsKnownZebVersion(103, 256));
}

} // namespace
