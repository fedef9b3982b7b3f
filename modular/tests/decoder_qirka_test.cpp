// The page decoders of the QirKa modules and the choice among them.
#include "PageBuilder.h"
#include "modular/uPageQirKa.h"
#include "modular/uPageZeb.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace modular {
namespace {

using namespace test;

// Each row gives class, version, Ext and Group, then the decoder expected from the QirKa and the
// Zeb flavour. Plain TPage means that no special decoder applies, as for class 2 with both flags
// or with none. Version pairs such as 267 and 268 sit on either side of a switch: 268 is 0x10C,
// that is 1.12.
TEST(PageClass, ChoiceByClassVersionAndHeaderFlags)
{
    struct Case {
        uint16_t cls, ver;
        bool ext, group;
        const std::type_info& qirka;
        const std::type_info& zeb;
    } cases[] = {
        {2, 0x100, true, false, typeid(TPresExtPage), typeid(TPresExtPage)},
        {12, 267, false, true, typeid(TPresGroupPage), typeid(TPresGroupPage)},
        {12, 268, false, true, typeid(TPresGroup2Page), typeid(TPresGroup2Page)},
        {2, 0x100, true, true, typeid(TPage), typeid(TPage)},
        {2, 0x100, false, false, typeid(TPage), typeid(TPage)},
        {4, 259, false, false, typeid(TOmtkPage), typeid(TOmtkPage)},
        {4, 260, false, false, typeid(TPage), typeid(TOmtkPage)},
        {8, 276, false, false, typeid(T_QEL2_A_Page), typeid(T_QEL2_StdPage)},
        {8, 275, false, true, typeid(T_QEL2_GroupPage), typeid(T_QEL2_GroupPage)},
        {8, 275, true, false, typeid(T_QEL2_StdPage), typeid(T_QEL2_StdPage)},
        {9, 0x100, false, false, typeid(TR59Page), typeid(TR59Page)},
        {11, 0x100, false, false, typeid(T_VVV_StdPage), typeid(T_VVV_StdPage)},
        {13, 0x100, true, false, typeid(T_LAPK_ExtPage), typeid(T_LAPK_ExtPage)},
        {13, 0x100, false, true, typeid(T_LAPK_ExtPage), typeid(T_LAPK_ExtPage)},
        {13, 0x100, false, false, typeid(TPage), typeid(TPage)},
        {14, 0x100, false, false, typeid(T_UZD2_Page), typeid(TPage)},
        {15, 0x100, false, false, typeid(T_K7W4_ExtPage), typeid(TPage)},
        {16, 0x100, true, false, typeid(T_DRUV_ExtPage), typeid(TPage)},
        {16, 0x100, false, false, typeid(TPage), typeid(TPage)},
        {100, 0x100, false, false, typeid(TPage), typeid(T_Zeb_HT_Page)},
        {101, 0x100, false, false, typeid(TPage), typeid(T_Zeb_WAP_Page)},
        {102, 283, false, false, typeid(TPage), typeid(T_S_Page)},
        {102, 284, false, false, typeid(TPage), typeid(T_QirPe_Page)},
        {102, 287, false, false, typeid(TPage), typeid(T_QirPe_Page)},
        {102, 288, false, false, typeid(TPage), typeid(T_QirPe_2_Page)},
        {19, 0x100, false, false, typeid(TPage), typeid(TPage)},
    };
    for (const Case& c : cases) {
        THeader h;
        h.Ext = c.ext;
        h.Group = c.group;
        const auto bytes = TPageBytes(h).Bytes();
        for (TFlavour f : {TFlavour::QirKa, TFlavour::Zeb}) {
            auto page = MakePage(f, c.cls, c.ver, bytes);
            EXPECT_EQ(typeid(*page), f == TFlavour::QirKa ? c.qirka : c.zeb)
                << "class " << c.cls << " version " << c.ver << " ext " << c.ext << " group " << c.group
                << (f == TFlavour::QirKa ? " QirKa" : " Zeb");
            EXPECT_EQ(page->Flavour(), f);
        }
    }
}

// Times follow from the default header: interval 1024 times 1000 ticks is cSecond, and the start
// time is 0. A row ends after the highest masked channel, which is why a page beginning at channel
// 1 moves to the second row after one pair.
TEST(PressurePages, GroupPairsAndRowSpacing)
{
    THeader h;
    h.Group = true;
    h.Mask = 0b11; // sub-channels 0..3
    h.First = 1;   // the page starts with the pair of channel 1
    // Read as pairs: 21, 31 for sub-channels 2 and 3 at 0; 1, 11 for 0 and 1 one second later; 22,
    // 32 for 2 and 3 in that same row; 0x7FFF ends the page.
    const auto body = TPageBytes(h).Ws({21, 31, 1, 11, 22, 32, 0x7FFF});
    auto rec = Decode(TFlavour::QirKa, 2, 267, body);
    EXPECT_EQ(Samples(*rec, 2), (TS{{0, 21}, {cSecond, 22}}));
    EXPECT_EQ(Samples(*rec, 3), (TS{{0, 31}, {cSecond, 32}}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{cSecond, 1}}));
    EXPECT_EQ(Samples(*rec, 1), (TS{{cSecond, 11}}));
    // From 1.12 the rows lie two intervals apart.
    auto rec2 = Decode(TFlavour::QirKa, 2, 268, body);
    EXPECT_EQ(Samples(*rec2, 2), (TS{{0, 21}, {2 * cSecond, 22}}));
    // The second word of a pair may end the page.
    auto cut = Decode(TFlavour::QirKa, 2, 267, TPageBytes(h).Ws({21, 0x7FFF, 1, 11}));
    EXPECT_EQ(Samples(*cut, 2), (TS{{0, 21}}));
    EXPECT_EQ(SampleCount(*cut), 1u);
}

TEST(PressurePages, ExtendedHeaderWordsGoToTheOddSubChannels)
{
    THeader h;
    h.Ext = true;
    h.Mask = 0b101; // channels 0 and 2: sub-channels 0, 1, 4, 5
    // The first eight words belong to channels 0 to 7, masked or not: 100 goes to sub-channel 1
    // and 102 to sub-channel 5, the others are passed over. 0x7FFF in the place of channel 3 does
    // not end the page here. The rows 1, 5 and 2, 6 follow, which makes six samples.
    auto rec = Decode(TFlavour::QirKa, 12, 0x100,
                      TPageBytes(h).Ws({100, 101, 102, 0x7FFF, 104, 105, 106, 107}).Ws({1, 5, 2, 6}));
    EXPECT_EQ(Samples(*rec, 1), (TS{{0, 100}}));
    EXPECT_EQ(Samples(*rec, 5), (TS{{0, 102}}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{0, 1}, {cSecond, 2}}));
    EXPECT_EQ(Samples(*rec, 4), (TS{{0, 5}, {cSecond, 6}}));
    EXPECT_EQ(SampleCount(*rec), 6u);
}

TEST(HumidityPages, StandardGroupAndFrom120)
{
    THeader h;
    h.Mask = 0b11;
    auto std = Decode(TFlavour::QirKa, 8, 0x100, TPageBytes(h).Ws({1, 2, 3, 4}));
    EXPECT_EQ(Samples(*std, 0), (TS{{0, 1}, {cSecond, 3}}));
    EXPECT_EQ(Samples(*std, 2), (TS{{0, 2}, {cSecond, 4}}));

    h.Group = true;
    // The 5 would open a second row, but the page ends before its partner, so it is dropped.
    auto group = Decode(TFlavour::QirKa, 8, 0x100, TPageBytes(h).Ws({1, -32001, 3, 4, 5}));
    EXPECT_EQ(Samples(*group, 0), (TS{{0, 1}}));
    EXPECT_TRUE(Samples(*group, 1).empty()); // filtered, but its place counts
    EXPECT_EQ(Samples(*group, 2), (TS{{0, 3}}));
    EXPECT_EQ(Samples(*group, 3), (TS{{0, 4}}));

    // Both flags, two channels: sub-channels 1-3 and 5-7 of each, rows of 12 words.
    h.Ext = true;
    TPageBytes both(h);
    for (int w = 0; w < 24; ++w) both.W(w);
    auto a = Decode(TFlavour::QirKa, 8, 0x0120, both);
    ASSERT_EQ(a->DataChannelCount(), 12);
    // Eight bits per channel with bits 0 and 4 left out give 0xEE for each, so a row has 2 x 6 =
    // 12 words and word 11 lands on sub-channel 15.
    EXPECT_EQ(a->FDataChannels.FMask, 0xEEEE);
    EXPECT_EQ(Samples(*a, 1), (TS{{0, 0}, {cSecond, 12}}));
    EXPECT_EQ(Samples(*a, 15), (TS{{0, 11}, {cSecond, 23}}));
    // Group only: one word per sub-channel 1-3, the first at 8 x first + 1.
    THeader g;
    g.Group = true;
    g.Mask = 0b11;
    g.First = 1;
    // First = 1 puts 9, 10, 11 on sub-channels 9 to 11 at 0; the next three words wrap to
    // sub-channels 1 to 3, one second later.
    auto a2 = Decode(TFlavour::QirKa, 8, 0x0120, TPageBytes(g).Ws({9, 10, 11, 1, 2, 3}));
    EXPECT_EQ(Samples(*a2, 9), (TS{{0, 9}}));
    EXPECT_EQ(Samples(*a2, 1), (TS{{cSecond, 1}}));
}

TEST(OmtkPage, IntervalDivisorAndFirstRowOffset)
{
    THeader h;
    h.Mask = 0b1;
    // Samples start at byte 20. Zero in both setting bytes leaves the header interval as it is and
    // the first row at 0.
    auto keep = Decode(TFlavour::QirKa, 4, 0x100, TPageBytes(h).B(0).B(0).PadTo(20).Ws({1, 2}));
    EXPECT_EQ(Samples(*keep, 0), (TS{{0, 1}, {cSecond, 2}}));
    // Divisor 4 makes the step 256000 ticks, and offset 3 puts the first row at 768000 and the
    // second at 1024000. The 0x55 filling shows that bytes 14 to 19 do not affect this.
    auto div = Decode(TFlavour::QirKa, 4, 0x100, TPageBytes(h).B(4).B(3).PadTo(20, 0x55).Ws({1, 2}));
    EXPECT_EQ(Samples(*div, 0), (TS{{3 * cSecond / 4, 1}, {cSecond, 2}}));
}

TEST(R59Page, SensorCountFirstChannelAndNames)
{
    THeader h;
    auto none = Decode(TFlavour::QirKa, 9, 0x100, TPageBytes(h).B(0).B(0).PadTo(38).Ws({1, 2}));
    EXPECT_EQ(none->DataChannelCount(), 0);
    EXPECT_EQ(SampleCount(*none), 0u);

    TPageBytes p(h);
    // Three sensors, a start at channel 2, and name bytes that read back one higher: 0, 9 and 254
    // become 1, 10 and 255. Channel 2 takes 30 at 0, then a full row from channel 0 follows with
    // 10, 32001 and 31.
    p.B(3).B(2).B(0).B(9).B(254).PadTo(38).Ws({30, 10, 32001, 31});
    auto rec = Decode(TFlavour::QirKa, 9, 0x100, p);
    EXPECT_EQ(Samples(*rec, 2), (TS{{0, 30}, {cSecond, 31}}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{cSecond, 10}}));
    EXPECT_TRUE(Samples(*rec, 1).empty()); // out of range: filtered
    auto page = MakePage(TFlavour::QirKa, 9, 0x100, p.Bytes());
    EXPECT_EQ(page->GetChannelNameExt(0), "1");
    EXPECT_EQ(page->GetChannelNameExt(1), "10");
    EXPECT_EQ(page->GetChannelNameExt(2), "255");
    EXPECT_EQ(page->GetChannelNameExt(32), "");
    EXPECT_EQ(page->GetChannelNameExt(-1), "");
    // Names beyond the stored bytes are empty, not read.
    auto shortPage = MakePage(TFlavour::QirKa, 9, 0x100, TPageBytes(h).B(3).B(0).B(7).Bytes());
    EXPECT_EQ(shortPage->GetChannelNameExt(0), "8");
    EXPECT_EQ(shortPage->GetChannelNameExt(1), "");

    // A count beyond the mask width is held to it.
    const auto many = TPageBytes(h).B(200).B(0).Bytes();
    // -1 is all 64 bits set, while the Zeb flavour stops at 32. Counts 64 and 63 are the edge:
    // shifting a 64-bit value by 64 is undefined in C++, so the full mask cannot come from a plain
    // shift.
    EXPECT_EQ(MakePage(TFlavour::QirKa, 9, 0x100, many)->GetChannelMask(), -1);
    EXPECT_EQ(MakePage(TFlavour::Zeb, 9, 0x100, many)->GetChannelMask(), 0xFFFFFFFFLL);
    EXPECT_EQ(MakePage(TFlavour::QirKa, 9, 0x100, TPageBytes(h).B(64).Bytes())->GetChannelMask(), -1);
    EXPECT_EQ(MakePage(TFlavour::QirKa, 9, 0x100, TPageBytes(h).B(63).Bytes())->GetChannelMask(),
              0x7FFFFFFFFFFFFFFFLL);
}

TEST(VVVPage, DigitalWordSpreadsOverChannels1To8)
{
    THeader h;
    h.Mask = 0b11;
    // 0x0085 has bits 0, 2 and 7 set, so channels 1, 3 and 8 read 1. The page ends before a second
    // digital word, leaving those channels with one sample while channel 0 has two.
    auto rec = Decode(TFlavour::QirKa, 11, 0x100, TPageBytes(h).Ws({-5, 0x0085, 7}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{0, -5}, {cSecond, 7}}));
    const int expected[] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(Samples(*rec, k), (TS{{0, expected[k]}})) << k;
}

TEST(K7W4Page, AnalogWordsAndDigitalBits)
{
    THeader h;
    h.Mask = 0xFF; // header mask not used
    // Analog channels 0 and 3, digital channels 8 and 10.
    for (bool dview : {false, true}) {
        TPageBytes p(h);
        // The first byte masks the analog channels, the second the digital ones from channel 8 up,
        // which gives 0b101 << 8 | 0b1001. The first row is 1, 32001 and the bit word 0b101, with
        // 32001 filtered.
        p.B(0b1001).B(uint8_t(0b101 | (dview ? 0x40 : 0))).Ws({1, 32001, 0b101, 2, 3, 0b000});
        auto rec = Decode(TFlavour::QirKa, 15, 0x100, p);
        EXPECT_EQ(rec->FDataChannels.FMask, 0b10100001001);
        EXPECT_EQ(Samples(*rec, 0), (TS{{0, 1}, {cSecond, 2}}));
        EXPECT_EQ(Samples(*rec, 3), (TS{{cSecond, 3}}));
        EXPECT_EQ(Samples(*rec, 8), (TS{{0, 1}, {cSecond, 0}}));
        // With 0x40 set, channel 10 gives 5 and 4 in place of 1 and 0, while channel 8 keeps its
        // values.
        EXPECT_EQ(Samples(*rec, 10), dview ? (TS{{0, 5}, {cSecond, 4}}) : (TS{{0, 1}, {cSecond, 0}}));
    }
}

TEST(UZD2Page, WholeRowsAndTheExtendedInterval)
{
    THeader h;
    h.Mask = 0b110;
    h.First = 2; // not used
    auto rec = Decode(TFlavour::QirKa, 14, 0x100, TPageBytes(h).Ws({1, 2, 3, 32100, 5}));
    EXPECT_EQ(Samples(*rec, 1), (TS{{0, 1}, {cSecond, 3}}));
    EXPECT_EQ(Samples(*rec, 2), (TS{{0, 2}})); // filtered; the half row is not read
    h.Ext = true;
    h.Interval = 8;
    // Ext puts a word ahead of the samples and scales the interval by 65536: 8 x 1000 x 65536 is
    // 524288000 ticks, or 512 seconds.
    auto ext = Decode(TFlavour::QirKa, 14, 0x100, TPageBytes(h).W(0).Ws({1, 2, 3, 4}));
    EXPECT_EQ(Samples(*ext, 1), (TS{{0, 1}, {8LL * 1000 * 65536, 3}}));
}

TEST(DruvPage, RowsFromByte14)
{
    THeader h;
    h.Ext = true;
    h.Mask = 0b1;
    // The word 0x1234 fills bytes 12 and 13 and is no sample. 32500 is kept here, though the class
    // 14 decoder filters 32100.
    auto rec = Decode(TFlavour::QirKa, 16, 0x100, TPageBytes(h).W(0x1234).Ws({32500, 2}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{0, 32500}, {cSecond, 2}}));
}

TEST(LapkPage, Mode1EventMarker)
{
    THeader h;
    h.Ext = true;
    h.Mask = 0b11;
    // Mode 1, interval 100 ticks, time offset 5.
    TPageBytes p(h);
    // 32003 marks an event: channel 4 reads 1 at the first row and 0 at the next, 100 ticks later.
    // The mark takes no channel's place, so 10 and 11 still form the first row.
    p.B(1).B(0).W(100).W(5).Ws({32003, 10, 11, 12, 13});
    auto rec = Decode(TFlavour::QirKa, 13, 0x100, p);
    EXPECT_EQ(rec->FDataChannels.FMask, 0b10011);
    EXPECT_EQ(Samples(*rec, 4), (TS{{5, 1}, {105, 0}}));
    EXPECT_EQ(Samples(*rec, 0), (TS{{5, 10}, {105, 12}}));
    EXPECT_EQ(Samples(*rec, 1), (TS{{5, 11}, {105, 13}}));
    // Without an event channel 4 gets 0 at the first sample; the offset is limited to 999.
    TPageBytes q(h);
    q.B(1).B(0).W(100).W(5000).Ws({10, 11});
    auto rec2 = Decode(TFlavour::QirKa, 13, 0x100, q);
    EXPECT_EQ(Samples(*rec2, 4), (TS{{999, 0}}));
}

TEST(LapkPage, TimeStepRecords)
{
    THeader h;
    h.Group = true;
    h.Mask = 0b1100; // channels 2 and 3, channel 5 always
    TPageBytes p(h);
    p.B(0).B(2); // mode 0, start count 2
    p.W(10).Ws({20, 30, 40000});             // 10 steps, then the values
    p.W(0x7FFE).B(0xAA).B(0).B(1).B(0).W(0); // a time jump of 256 steps, no sample
    p.W(0).Ws({21, -32100, 41});             // no step: the count goes up
    p.W(1).Ws({22});                         // cut short by the page end: dropped
    auto rec = Decode(TFlavour::QirKa, 13, 0x100, p);
    // The count is added as ticks to steps of 1000: 2 + 10 x 1000 = 10002, and the jump leads to
    // 266002. The record with step 0 raises the count by one, giving 266003.
    const int64_t t1 = 2 + 10 * 1000;
    const int64_t t2 = t1 + 256 * 1000;
    EXPECT_EQ(Samples(*rec, 2), (TS{{t1, 20}, {t2 + 1, 21}}));
    EXPECT_EQ(Samples(*rec, 3), (TS{{t1, 30}}));
    // Channel 5 is read unsigned: 40000 would be negative as a signed 16-bit word.
    EXPECT_EQ(Samples(*rec, 5), (TS{{t1, 40000}, {t2 + 1, 41}}));

    // QirKa reader: header bits 6 and 7 are channels 6 and 7.
    THeader hh;
    hh.Group = true;
    hh.Mask = 0xC0;
    TPageBytes q(hh);
    q.B(0).B(0).W(1).Ws({60, 70, 99});
    auto high = Decode(TFlavour::QirKa, 13, 0x100, q);
    EXPECT_EQ(Samples(*high, 6), (TS{{1000, 60}}));
    EXPECT_EQ(Samples(*high, 7), (TS{{1000, 70}}));
    EXPECT_EQ(SampleCount(*high), 2u);
    // The Zeb reader knows no channels 6 and 7: nothing to decode.
    EXPECT_EQ(SampleCount(*Decode(TFlavour::Zeb, 13, 0x100, q)), 0u);
}

} // namespace
} // namespace modular
