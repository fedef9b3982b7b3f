// The page decoders of the Zeb loggers and the sensor conversions they use.
#include "PageBuilder.h"
#include "foundation/uQirReg1V0.h"
#include "modular/uPageZeb.h"
#include "modular/uSensors.h"

#include <gtest/gtest.h>

namespace modular {
namespace {

using namespace test;

// Builds small Zeb pages word by word, decodes them and compares the samples with values worked
// out beforehand. The raw conversions are tested on their own first, since a page test reuses
// ShtHumidity for its expected values. Class and version choose the layout: classes 100 to 102 at
// 0x100, then class 102 at 284 and 288. Where a battery word is checked, it comes first after the
// header, and its channel joins those of the mask.
constexpr TFlavour Zeb = TFlavour::Zeb;

TEST(Sensors, Conversions)
{
    EXPECT_DOUBLE_EQ(ShtHumidityLinear(0), -4);
    // The last term is the quadratic part, 0.0000028 * 1000 * 1000 = 2.8, so 1000 counts give
    // 33.7.
    EXPECT_NEAR(ShtHumidityLinear(1000), -4 + 40.5 - 2.8, 1e-12);
    EXPECT_NEAR(ShtTemperature(3960), 0.0, 1e-12);
    EXPECT_NEAR(ShtTemperature(-1), -39.61, 1e-12);
    // The second argument is the raw temperature: 6460 is 25.0 deg C, where the correction
    // vanishes, and 7460 is 35.0, which adds 10 * 0.09 = 0.9.
    EXPECT_NEAR(ShtHumidity(1000, 6460), (25.0 - 25) * 0.09 + ShtHumidityLinear(1000), 1e-12);
    EXPECT_NEAR(ShtHumidity(1000, 7460), 10 * (0.01 + 0.08) + ShtHumidityLinear(1000), 1e-12);
    EXPECT_DOUBLE_EQ(TempFromSixteenths(-16), -1.0);
    // Bit 14 picks the full scale, 5 V when set and 3 V when clear. The other two arguments
    // correct by their ratio, as in 5 * 3900 / 2600 = 7.5 below.
    EXPECT_DOUBLE_EQ(AdcToVoltage(0x4000 + 1023, 3000, 3000), 5.0);
    EXPECT_DOUBLE_EQ(AdcToVoltage(1023, 0, 0), 3.0);
    EXPECT_DOUBLE_EQ(AdcToVoltage(0x4000 + 1023, 3900, 2600), 7.5);
    EXPECT_DOUBLE_EQ(AdcToVoltage(0x4000 + 1023, 2000, 3000), 5.0); // 2000 is not inside: no correction
}

TEST(ZebHTPage, HumidityTemperatureAndBattery)
{
    THeader h;
    h.Mask = 0b111;
    // Behind the battery word lie two rows of three: 1000, 6460, 160 and 1000, 0x82FE, -32001. In
    // the resulting mask 0x107, bits 0 to 2 are these channels and bit 8 is the battery.
    auto rec = Decode(Zeb, 100, 0x100, TPageBytes(h).W(0x4000 + 1023).Ws({1000, 6460, 160, 1000, 0x82FE, -32001}));
    EXPECT_EQ(rec->FDataChannels.FMask, 0x107);
    const auto batt = Samples(*rec, 8);
    ASSERT_EQ(batt.size(), 1u);
    EXPECT_NEAR(batt[0].second, 5.0, 1e-6);
    const auto rh = Samples(*rec, 0);
    ASSERT_EQ(rh.size(), 2u);
    EXPECT_NEAR(rh[0].second, ShtHumidity(1000, 6460), 1e-4);
    // Each humidity is corrected with the temperature of its own row, so the same raw 1000 gives
    // another result here than in the first row.
    EXPECT_NEAR(rh[1].second, ShtHumidity(1000, -1), 1e-4);
    const auto t = Samples(*rec, 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].second, 25.0, 1e-4);
    EXPECT_NEAR(t[1].second, -39.61, 1e-4); // $82FE stands for -1
    EXPECT_EQ(t[1].first, cSecond);
    EXPECT_EQ(Samples(*rec, 2), (TS{{0, 10.0}})); // the second one is out of range

    h.Mask = 0b1; // humidity alone: raw / 100
    auto alone = Decode(Zeb, 100, 0x100, TPageBytes(h).W(0).Ws({4567}));
    const auto a = Samples(*alone, 0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0].second, 45.67, 1e-5);

    h.Mask = 0x40; // a channel beyond 5: nothing, not even the battery
    EXPECT_EQ(SampleCount(*Decode(Zeb, 100, 0x100, TPageBytes(h).W(1023).Ws({1, 2}))), 0u);
}

TEST(ZebHTPage, EndWordAndChannelsWithoutSamples)
{
    THeader h;
    h.Mask = 0b111000; // channels 3-5 are read but give no samples
    // The battery word is out of range as well, so the total of 0 also shows that it gives no
    // sample.
    auto rec = Decode(Zeb, 100, 0x100, TPageBytes(h).W(-32001).Ws({1, 2, 3}));
    EXPECT_EQ(SampleCount(*rec), 0u);
    h.Mask = 0b10;
    // 0xFFFF ends the page: the 4000 behind it, a plausible 0.4 deg C, is not decoded.
    auto end = Decode(Zeb, 100, 0x100, TPageBytes(h).W(0).Ws({3960, 0xFFFF, 4000}));
    EXPECT_EQ(Samples(*end, 1).size(), 1u);
}

TEST(ZebWAPPage, RawValuesFourIntervalsApart)
{
    THeader h;
    h.Mask = 0b10010;
    // Two words form a row, and the battery takes channel 5. Unlike the page of class 100, which
    // drops -32001, this one keeps -32500.
    auto rec = Decode(Zeb, 101, 0x100, TPageBytes(h).W(1023).Ws({-32500, 7, 8, 9}));
    EXPECT_EQ(rec->FDataChannels.FMask, 0b110010);
    EXPECT_EQ(Samples(*rec, 1), (TS{{0, -32500}, {4 * cSecond, 8}}));
    EXPECT_EQ(Samples(*rec, 4), (TS{{0, 7}, {4 * cSecond, 9}}));
    ASSERT_EQ(Samples(*rec, 5).size(), 1u);
    EXPECT_NEAR(Samples(*rec, 5)[0].second, 3.0, 1e-6);
}

TEST(SPage, GroupsScalingAndBattery)
{
    THeader h;
    h.Mask = 0b11111;
    TPageBytes p(h);
    p.W(2048).Ws({16, 1, 2, 3, 4, 5, 6, 7, 8});
    auto rec = Decode(Zeb, 102, 0x100, p);
    EXPECT_EQ(rec->FDataChannels.FMask, 0x3FF);
    // Channel 0 turns 16 into 10, channels 3 to 5 are multiplied by 4, and the others stay raw.
    const double expected[] = {10, 1, 2, 12, 16, 20, 6, 7, 8};
    for (int ch = 0; ch <= 8; ++ch) EXPECT_EQ(Samples(*rec, ch), (TS{{0, expected[ch]}})) << ch;
    EXPECT_EQ(Samples(*rec, 9), (TS{{0, 3.0}}));

    h.Mask = 0; // the battery channel stays in the mask, nothing is decoded
    auto empty = Decode(Zeb, 102, 0x100, TPageBytes(h).W(2048).Ws({1, 2}));
    EXPECT_EQ(empty->FDataChannels.FMask, 0x200);
    EXPECT_EQ(SampleCount(*empty), 0u);

    h.Mask = 0b100; // rows 4 intervals apart, divider counted
    h.Divider = 2;
    // Mask bit 2 alone opens channels 3 to 5, so a row is three words and channel 3 gets 1 and 4,
    // each times 4. The second row comes 4 * 2 = 8 seconds later.
    auto rows = Decode(Zeb, 102, 0x100, TPageBytes(h).W(0).Ws({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Samples(*rows, 3), (TS{{0, 4}, {8 * cSecond, 16}}));
}

TEST(QirPePage, MeasureWordInSeconds)
{
    // The word is limited to 1 to 46799 seconds at both ends: 0 counts as 1, and 60000 as 46799.
    struct Case {
        uint16_t word;
        int64_t interval;
    } cases[] = {{0, cSecond}, {1, cSecond}, {60, 60 * cSecond}, {46799, 46799 * cSecond}, {60000, 46799 * cSecond}};
    for (const Case& c : cases) {
        THeader h;
        h.Divider = 7; // ignored
        h.Interval = c.word;
        auto page = MakePage(Zeb, 102, 284, TPageBytes(h).Bytes());
        EXPECT_EQ(page->GetInterval(), c.interval) << c.word;
    }
}

TEST(QirPe2Page, FlaggedTemperatureWord)
{
    // With bit 14 clear the word holds sixteenths of a degree and bit 12 is the sign: 0x1010 is
    // -16/16, or -100 hundredths. With bit 14 set, 0x4000 and 0x47FF mark -10 and 60 deg C.
    struct Case {
        uint16_t word;
        double value; // 0.01 deg C
    } cases[] = {{0x1010, -100}, {0x0010, 100}, {0x4000, -1000}, {0x47FF, 6000}, {0x6000, -1000}, {0x0FFF, 25593.75}};
    // This register is global, so it is put back at the end. Only EXPECT checks stand in between,
    // because a failing ASSERT would return early and leave it changed for later tests.
    const int saved = RegCommon.iRegTest;
    RegCommon.iRegTest = 0;
    for (const Case& c : cases) EXPECT_NEAR(FlaggedTemperature(int16_t(c.word)), c.value, 1e-9) << c.word;
    RegCommon.iRegTest = 1;
    EXPECT_EQ(FlaggedTemperature(0x6000), -1100);
    EXPECT_NEAR(FlaggedTemperature(0x4000), -1000, 1e-9);
    RegCommon.iRegTest = saved;

    // Stored with the reader's two decimals the word $1010 is -1.0 deg C, as the set-up shows it.
    THeader h;
    h.Mask = 0b1;
    std::vector<std::unique_ptr<TPage>> pages;
    pages.push_back(MakePage(Zeb, 102, 288, TPageBytes(h).W(0).Ws({0x1010, 0x47FF}).Bytes()));
    TChannelInfos infos(1);
    infos[0] = {"T", "\xC2\xB0" "C", 2};
    auto rec = Decode(std::move(pages), infos);
    const auto t = Samples(*rec, 0);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].second, -1.0, 1e-6);
    EXPECT_NEAR(t[1].second, 60.0, 1e-5);
}

} // namespace
} // namespace modular
