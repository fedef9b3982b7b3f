/*
 * Checks the channel arithmetic and the lists that hold the channels, without a port or device.
 * Raw counts are turned into physical values and back, corrected by a line A * x + B, and
 * formatted as text. Most tests walk a table of cases, and the row's type or label in the failure
 * message tells which one broke.
 */
#include "device/uQirXa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/uNumbers.h"

namespace {

using namespace qirxa;

TQirChannel Channel(uint16_t type)
{
    // Everything but the type keeps its default, and GetValueOfANewChannelIsTheMeasuredValue
    // relies on those defaults being A = 1 and B = 0.
    TQirChannel c;
    c.nType = type;
    return c;
}

TEST(QirXaModel, KnownDeviceVersionIsTheBaseStationAtPcVersionOneZero)
{
    // Both numbers have to match: the last two lines each change just one of them.
    EXPECT_TRUE(IsKnownDeviceVersion(0x6608, 0x0100));
    EXPECT_FALSE(IsKnownDeviceVersion(0x6608, 0x0101));
    EXPECT_FALSE(IsKnownDeviceVersion(0x6605, 0x0100));
}

TEST(QirXaModel, CalcValueByChannelType)
{
    // Temperature counts sixteenths in 13 bits: 0xE190 is cut to 0x0190 = 400, and 400 / 16 = 25.
    // Acceleration counts thousandths in 14 bits, humidity hundredths. An unknown type such as 7
    // passes unscaled.
    struct {
        uint16_t type;
        int16_t raw;
        float value;
    } const cases[] = {
        {ctTemperature, 0x1FFF, -0.0625f},   // bit 12 is the sign
        {ctTemperature, 0x0FFF, 255.9375f},
        {ctTemperature, 0x1000, -256.0f},
        {ctTemperature, int16_t(0xE190), 25.0f}, // bits 13..15 do not count
        {ctTemperature, 0x0190, 25.0f},
        {ctHumidity, 4870, 48.70f},
        {ctHumidityTemp, -1234, -12.34f},
        {ctAcceleration, 0x2000, -8.192f},   // bit 13 is the sign
        {ctAcceleration, 0x1FFF, 8.191f},
        {ctAcceleration, int16_t(0xC3E8), 1.0f}, // bits 14, 15 do not count
        {ctRfState, 87, 87.0f},
        {7, -5, -5.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Channel(c.type).CalcValue(c.raw), c.value) << "type " << c.type << " raw " << c.raw;
}

TEST(QirXaModel, CalcInvValueRoundsAndClamps)
{
    // The limit applies to the scaled count, not the value: 3000 * 16 = 48000 becomes 32000. NaN
    // and infinity give 0 instead of a limit.
    struct {
        uint16_t type;
        float value;
        int16_t raw;
    } const cases[] = {
        {ctTemperature, 25.0f, 400},
        {ctTemperature, 3000.0f, 32000},
        {ctTemperature, -3000.0f, -32000},
        {ctHumidity, 48.706f, 4871},
        {ctHumidityTemp, -12.34f, -1234},
        {ctAcceleration, -1.0f, -1000},
        {ctAcceleration, 40.0f, 32000},
        {ctRfState, 2.5f, 2}, // halves to the even neighbour
        {ctTemperature, std::numeric_limits<float>::quiet_NaN(), 0},
        {ctHumidity, std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Channel(c.type).CalcInvValue(c.value), c.raw) << "type " << c.type << " value " << c.value;
}

TEST(QirXaModel, CalcAbFromTheAdjustmentPoints)
{
    // Points are in hundredths. A is the set difference over the actual difference, 3000 / 3050,
    // and B = 50 - A * 49 puts the line through point 1. Equal actual values would divide by zero,
    // so A stays 1.
    struct {
        const char* what;
        int16_t p1s, p1i, p2s, p2i;
        double a, b;
    } const cases[] = {
        {"two points", 5000, 4900, 8000, 7950, 3000.0 / 3050.0, 50.0 - 3000.0 / 3050.0 * 49.0},
        {"one point: a pure offset", 5000, 4900, 5000, 4900, 1.0, 1.0},
        {"one actual value for two set values: identity", 5000, 4900, 8000, 4900, 1.0, 0.0},
        {"all zero", 0, 0, 0, 0, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        TQirChannel ch = Channel(ctHumidity);
        ch.P1soll = c.p1s;
        ch.P1ist = c.p1i;
        ch.P2soll = c.p2s;
        ch.P2ist = c.p2i;
        ch.CalcAB();
        EXPECT_NEAR(ch.A, c.a, 1e-6) << c.what;
        EXPECT_NEAR(ch.B, c.b, 1e-5) << c.what;
    }
}

TEST(QirXaModel, GetValueOfANewChannelIsTheMeasuredValue)
{
    TQirChannel ch = Channel(ctHumidityTemp);
    ch.iValue = 2315;
    EXPECT_FLOAT_EQ(ch.GetValue(), 23.15f);
    ch.A = 2;
    ch.B = -1;
    // 2 * 23.15 - 1 = 45.3: the factor applies before the offset.
    EXPECT_FLOAT_EQ(ch.GetValue(), 45.3f);
    // The product fits a double but not a float, so the no-value pattern is expected, compared bit
    // for bit.
    ch.A = 1e300;
    EXPECT_EQ(SingleBits(ch.GetValue()), NoValueBits);
}

TEST(QirXaModel, NamesUnitsAndValueTexts)
{
    // The type also sets the decimals: three for acceleration, none for RF state and unknown
    // types, where 3.6 rounds to 4.
    struct {
        uint16_t type;
        const char* name;
        const char* unit;
        float value;
        const char* text;
    } const cases[] = {
        {ctTemperature, "T", "°C", 23.456f, "23.46"},
        {ctHumidity, "RH", "%rH", 48.7f, "48.70"},
        {ctHumidityTemp, "T_RH", "°C", -0.5f, "-0.50"},
        {ctAcceleration, "ACC", "g", -1.0f, "-1.000"},
        {ctRfState, "RF state", "", 87.0f, "87"},
        {7, "name7?", "unit7?", 3.6f, "4"},
    };
    for (const auto& c : cases) {
        TQirChannel ch = Channel(c.type);
        EXPECT_EQ(ch.GetName(), c.name);
        EXPECT_EQ(ch.GetUnit(), c.unit);
        EXPECT_EQ(ch.GetValueStr(c.value), c.text) << c.name;
    }
}

TEST(QirXaModel, ListsOwnTheirItemsAndRefuseIndicesOutside)
{
    TQir q;
    // Add takes ownership and returns a plain pointer, usable only while the list keeps the item.
    auto* s = q.Add(std::make_unique<TQirSensor>());
    s->nSensor = 3;
    s->Add(std::make_unique<TQirChannel>())->nType = ctRfState;
    s->Add(std::make_unique<TQirChannel>())->nChannel = 1;
    EXPECT_EQ(q.Count(), 1);
    EXPECT_EQ(q.GetItem(0), s);
    EXPECT_EQ(q.GetItem(1), nullptr);
    EXPECT_EQ(q.GetItem(-1), nullptr);
    EXPECT_EQ(s->GetItem(2), nullptr);

    auto other = std::make_unique<TQirChannel>();
    other->nChannel = 9;
    s->SetItem(1, std::move(other));
    EXPECT_EQ(s->GetItem(1)->nChannel, 9);
    s->SetItem(5, std::make_unique<TQirChannel>()); // outside: ignored
    EXPECT_EQ(s->Count(), 2);
    // Deleting closes the gap, so channel 9 moves from index 1 to 0.
    s->Delete(0);
    EXPECT_EQ(s->GetItem(0)->nChannel, 9);
    // The sensor goes with its list; s must not be used from here on.
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
}

} // namespace
