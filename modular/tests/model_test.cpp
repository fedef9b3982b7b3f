// The page header, the generic decoding, and how records, modules and the
// file plan hand samples and ownership on.
#include "PageBuilder.h"
#include "modular/uFile.h"
#include "modular/uModul.h"

#include <gtest/gtest.h>

namespace modular {
namespace {

using namespace test;

TEST(PageHeader, FieldsTimeAndInterval)
{
    THeader h;
    h.First = 5;
    h.Group = true;
    h.Start = true;
    h.Ovf = 2;
    h.Mask = 0xA5;
    h.StartPage = 0x1234;
    h.Days = 8191, h.Hours = 23, h.Minutes = 59, h.Seconds = 58, h.Fraction = 1023;
    h.Divider = 3;
    h.Interval = 512;
    TPage p;
    p.New(0x1234, TPageBytes(h).Bytes().data(), 12);
    EXPECT_EQ(p.GetFirstChannel(), 5);
    EXPECT_TRUE(p.IsGroup());
    EXPECT_FALSE(p.IsExtendedHeader());
    EXPECT_TRUE(p.IsStartPage());
    EXPECT_EQ(p.GetOvfCnt(), 2);
    EXPECT_EQ(p.GetChannelMask(), 0xA5);
    EXPECT_EQ(p.GetStartPageNo(), 0x1234);
    EXPECT_EQ(p.GetTime(), ((((8191LL * 24 + 23) * 60 + 59) * 60 + 58) * 1024 + 1023) * 1000);
    EXPECT_EQ(p.GetInterval(), 3 * 512 * 1000);
    EXPECT_TRUE(p.IsValid());

    THeader zero;
    zero.Divider = 0;
    zero.Interval = 0;
    p.New(0, TPageBytes(zero).Bytes().data(), 12);
    EXPECT_EQ(p.GetInterval(), 256LL * 65536 * 1000);
}

// The QirKa reader's rule: with the day a page was read, it takes the latest
// period of 8192 days that does not begin after that day plus a year (a
// logger's clock may run ahead of the PC's); a copy keeps the day.
TEST(PageHeader, DaysAfterTheOverflowOfTheirBits)
{
    const struct {
        int64_t readDay;
        int stored;
        int64_t day;
    } cases[] = {
        {0, 1298, 1298},     // no read day: as stored
        {9856, 1298, 9490},  // 2026-01-01, read 2026-12-26
        {9856, 4513, 4513},  // 2012-05-10, read in 2026: no later period has begun
        {9856, 8191, 8191},  // 2022-06-05
        {9856, 0, 8192},     // 2000-01-01 cannot be told from 2022-06-06
        {9856, 2030, 10222}, // a clock a year ahead
        {9856, 2031, 2031},  // more than that: as stored
        {4513, 4513, 4513},  // read on its own day
    };
    for (const auto& c : cases) {
        THeader h;
        h.Days = c.stored;
        h.Hours = 9;
        TPage p;
        p.New(1, TPageBytes(h).Bytes().data(), 12);
        p.FLatestDay = c.readDay > 0 ? int32_t(c.readDay + 366) : -1;
        TPage copy;
        copy.New(p);
        EXPECT_EQ(copy.GetTime(), (c.day * 24 + 9) * 3600 * 1024000) << c.readDay << " " << c.stored;
    }
}

// The 13-bit day count starts again every 8192 days: with the latest day a
// page can name, it is the latest day with those bits not after it.
TEST(PageHeader, DayCountPlacedByTheLatestDay)
{
    struct {
        uint16_t Days;
        int32_t Latest;
        int64_t Expected;
    } cases[] = {{1664, -1, 1664}, {1664, 9857, 9856}, {1663, 9857, 9855}, {4514, 9857, 4514}, {8191, 9857, 8191},
                 {0, 8192, 8192},  {0, 8191, 0},       {5000, 100, 5000},  {100, 100, 100}};
    for (const auto& c : cases) {
        THeader h;
        h.Days = c.Days, h.Hours = 13, h.Minutes = 40, h.Seconds = 5, h.Fraction = 512;
        TPage p;
        p.New(3, TPageBytes(h).Bytes().data(), 12);
        p.FLatestDay = c.Latest;
        TPage copy;
        copy.New(p);
        const int64_t expected = ((((c.Expected * 24 + 13) * 60 + 40) * 60 + 5) * 1024 + 512) * 1000;
        EXPECT_EQ(p.GetTime(), expected) << c.Days << " " << c.Latest;
        EXPECT_EQ(copy.GetTime(), expected) << c.Days << " " << c.Latest;
    }
}

TEST(PageHeader, Validity)
{
    struct Case {
        uint8_t ovf;
        bool start;
        uint16_t startPage, no;
        bool valid;
    } cases[] = {
        {2, false, 7, 3, true},  {3, false, 7, 3, false}, {0, true, 3, 3, true},
        {0, true, 7, 3, false},  {3, true, 3, 3, false},
    };
    for (const Case& c : cases) {
        THeader h;
        h.Ovf = c.ovf;
        h.Start = c.start;
        h.StartPage = c.startPage;
        TPage p;
        p.New(c.no, TPageBytes(h).Bytes().data(), 12);
        EXPECT_EQ(p.IsValid(), c.valid) << int(c.ovf) << " " << c.start << " " << c.startPage;
    }
    // A page cut inside its header is not valid.
    TPage cut;
    cut.New(0, TPageBytes(THeader{}).Bytes().data(), 1);
    EXPECT_FALSE(cut.IsValid());
}

TEST(GenericPage, RowsRunInMaskOrderFromTheFirstChannel)
{
    THeader h;
    h.Mask = 0b10110; // channels 1, 2, 4
    h.First = 4;      // the page starts with the third channel of the mask
    auto rec = Decode(TFlavour::QirKa, 1, 0x0100, TPageBytes(h).Ws({10, 11, 12, 13, 14, 15, 0x7FFF, 99}));
    EXPECT_EQ(Samples(*rec, 4), (TS{{0, 10}, {cSecond, 13}}));
    EXPECT_EQ(Samples(*rec, 1), (TS{{cSecond, 11}, {2 * cSecond, 14}}));
    EXPECT_EQ(Samples(*rec, 2), (TS{{cSecond, 12}, {2 * cSecond, 15}}));
}

TEST(GenericPage, EdgesThatGiveNoSamples)
{
    THeader h;
    h.Mask = 0x03;
    EXPECT_EQ(SampleCount(*Decode(TFlavour::QirKa, 1, 0x100, TPageBytes(h).Ws({0x7FFF, 1, 2}))), 0u);
    EXPECT_EQ(SampleCount(*Decode(TFlavour::QirKa, 1, 0x100, TPageBytes(h))), 0u);
    EXPECT_EQ(SampleCount(*Decode(TFlavour::QirKa, 1, 0x100, TPageBytes(h).B(1))), 0u); // half a word
    h.Mask = 0;
    EXPECT_EQ(SampleCount(*Decode(TFlavour::QirKa, 1, 0x100, TPageBytes(h).Ws({1, 2, 3}))), 0u);
}

TEST(GenericPage, KeepsValuesBeyondTheRawRangeAndDamagedFirstChannelStartsTheRow)
{
    THeader h;
    h.Mask = 0b1100; // channels 2, 3
    h.First = 0;     // below the mask's lowest channel: the row starts at channel 2
    auto rec = Decode(TFlavour::QirKa, 1, 0x100, TPageBytes(h).Ws({-32768, 32001}));
    EXPECT_EQ(Samples(*rec, 2), (TS{{0, -32768}}));
    EXPECT_EQ(Samples(*rec, 3), (TS{{0, 32001}}));
}

TEST(DataChannels, AddDataFilesByRankAndDropsChannelsOutsideTheMask)
{
    TDataChannels dc;
    dc.FMask = 0b10100; // channels 2, 4
    dc.Add(std::make_unique<TDataChannel>(2));
    dc.Add(std::make_unique<TDataChannel>(4)).FMul = 0.5;
    dc.AddData(4, 10, 7);
    dc.AddData(3, 11, 7); // not recorded: not filed under channel 2
    dc.AddData(5, 12, 7);
    dc.AddData(-1, 13, 7);
    dc.AddData(64, 14, 7);
    dc.AddData(2, 15, 8);
    EXPECT_EQ(dc.GetItem(0)->Count(), 1);
    EXPECT_EQ(dc.GetItem(0)->GetItem(0).FValue, 15);
    ASSERT_EQ(dc.GetItem(1)->Count(), 1);
    EXPECT_EQ(dc.GetItem(1)->GetItem(0).FValue, 5);
    EXPECT_EQ(dc.GetItem(1)->GetItem(0).FTime, 7);
}

TEST(ChannelInfo, FactorOfTheDecimalPoint)
{
    const double mul[] = {1, 0.1, 0.01, 0.001, 0.0001, 0.00001, 1, 1};
    for (int dp = 0; dp < 8; ++dp) {
        TChannelInfo info;
        info.FDecimalPoint = uint8_t(dp);
        EXPECT_DOUBLE_EQ(info.GetMul(), mul[dp]) << dp;
    }
}

// Three pages of channels 0 and 1, two rows each.
std::unique_ptr<TRecord> ThreePageRecord()
{
    auto rec = std::make_unique<TRecord>();
    for (int p = 0; p < 3; ++p) {
        THeader h;
        h.Mask = 0b11;
        h.Seconds = 2 * p;
        rec->AddPage(MakePage(TFlavour::QirKa, 1, 0x100, TPageBytes(h).Ws({p, 10 + p, p, 10 + p}).Bytes()));
    }
    return rec;
}

TEST(Record, ChannelsFromTheMaskNamedByTheInfos)
{
    auto rec = std::make_unique<TRecord>();
    THeader h;
    h.Mask = 0x01;
    rec->AddPage(MakePage(TFlavour::QirKa, 9, 0x100, TPageBytes(h).B(3).B(0).B(4).B(0).Bytes())); // R59: 3 sensors
    h.Mask = 0x81;
    rec->AddPage(MakePage(TFlavour::QirKa, 1, 0x100, TPageBytes(h).Bytes()));
    TChannelInfos infos(2);
    infos[0] = {"T", "\xC2\xB0" "C", 2};
    infos[1] = {"U", "V", 6};
    rec->CreateChannels(infos);
    ASSERT_EQ(rec->DataChannelCount(), 4); // 0, 1, 2 of the first page; 7 of the second
    EXPECT_EQ(rec->DataChannel(0)->FName, "T5"); // sensor byte 4 of the first page
    EXPECT_EQ(rec->DataChannel(0)->FUnit, "\xC2\xB0" "C");
    EXPECT_DOUBLE_EQ(rec->DataChannel(0)->FMul, 0.01);
    EXPECT_EQ(rec->DataChannel(1)->FName, "U1");
    EXPECT_DOUBLE_EQ(rec->DataChannel(1)->FMul, 1.0);
    EXPECT_EQ(rec->DataChannel(2)->FNo, 2);
    EXPECT_EQ(rec->DataChannel(3)->FNo, 7);
    EXPECT_EQ(rec->DataChannel(3)->FName, ""); // no info: no name, factor 1
    EXPECT_DOUBLE_EQ(rec->DataChannel(3)->FMul, 1.0);
}

TEST(Record, FillDataDecodesOnlyWhileAChannelRunsDry)
{
    auto rec = ThreePageRecord();
    rec->CreateChannels({});
    rec->FillData();
    EXPECT_EQ(rec->PageCount(), 2);
    EXPECT_EQ(rec->DataChannel(0)->Count(), 2);
    rec->FillData(); // every channel holds samples: nothing more
    EXPECT_EQ(rec->PageCount(), 2);
    rec->DataChannel(1)->Delete(0);
    rec->DataChannel(1)->Delete(0);
    rec->FillData();
    EXPECT_EQ(rec->PageCount(), 1);
    EXPECT_EQ(rec->DataChannel(0)->Count(), 4);
    EXPECT_EQ(rec->DataChannel(1)->GetItem(0).FTime, 2 * cSecond);
    EXPECT_FALSE(rec->IsEmpty());
    rec->DataChannel(0)->Clear();
    rec->DataChannel(1)->Clear();
    rec->FillData();
    rec->DataChannel(0)->Clear();
    rec->DataChannel(1)->Clear();
    EXPECT_TRUE(rec->IsEmpty());
}

TEST(ModulAndFiles, RecordsMoveIntoTheFilePlan)
{
    TModul m;
    m.FID_Class = 9;
    m.FID_Version = 0x0104;
    m.FID_SN = 4711;
    m.FID_Name = "R59";
    m.Add(ThreePageRecord());
    m.Add(ThreePageRecord());
    EXPECT_EQ(m.GetItem(1)->FModulSN, 4711u);
    EXPECT_EQ(m.GetItem(1)->FModulName, "R59");
    EXPECT_EQ(m.GetItem(1)->FModulClass, 9);

    TFiles files;
    TFile& f = files.Add(std::make_unique<TFile>());
    for (int i = 0; i < 2; ++i) {
        auto rec = m.GetRecord(i);
        ASSERT_TRUE(rec);
        rec->CreateChannels({});
        f.Add(std::move(rec));
    }
    EXPECT_EQ(m.GetRecord(0), nullptr); // taken already
    EXPECT_EQ(m.GetItem(0), nullptr);
    EXPECT_EQ(m.GetRecord(5), nullptr);
    m.Clear();

    EXPECT_EQ(f.DataChannelCount(), 4);
    EXPECT_EQ(f.GetRecord(1), f.GetItem(0));
    EXPECT_EQ(f.GetRecord(2), f.GetItem(1));
    EXPECT_EQ(f.GetRecord(4), nullptr);
    EXPECT_EQ(f.DataChannel(3), f.GetItem(1)->DataChannel(1));
    EXPECT_EQ(f.DataChannel(4), nullptr);
    EXPECT_EQ(files.GetPageCount(), 6);
    f.FillData();
    EXPECT_EQ(f.GetPageCount(), 4);
    EXPECT_FALSE(f.IsEmpty());
    files.ClearFile(0);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_TRUE(f.IsEmpty());
}

} // namespace
} // namespace modular
