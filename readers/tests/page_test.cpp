// Page decoders of QirPe, QirTa and QirSu against pages written byte by byte
// from the layout tables, and the page encoder against the same bytes.
#include "readers/uPage.h"
#include "readers/uPageQirPe.h"
#include "readers/uPageQirTa.h"
#include "readers/tests/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

using readertest::TDecoder;
using sim::TPageEncoder;
using sim::TSimSample;

namespace {

std::vector<uint8_t> Page(std::vector<uint8_t> head, std::vector<uint8_t> body, size_t size = 1056)
{
    head.insert(head.end(), body.begin(), body.end());
    head.resize(std::max(size, head.size()), 0xFF);
    return head;
}

TEST(PageHeader, FieldsOfTheHeaderBytes)
{
    struct TCase {
        std::vector<uint8_t> bytes;
        uint8_t ovf;
        bool valid, start;
        uint16_t startPage;
        int64_t raw;
    };
    const TCase cases[] = {
        {{0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x34, 0x12}, 0, true, false, 0x1234, 0x10},
        {{0x61, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, 1, true, true, 0, 0x100},
        {{0xA0, 0x01, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x1F}, 2, true, true, 0x1FFF, 0x180000000LL},
        {{0xC0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, 3, false, false, 1, 1},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 3, false, true, 0xFFFF, 0xFFFFFFFFFFLL},
    };
    for (const auto& c : cases) {
        for (auto [cls, ver, unit] : {std::tuple{0x6606, 0x0120, 1000}, std::tuple{0x6601, 0x0306, 2000}}) {
            auto page = GetPageClass(uint16_t(cls), uint16_t(ver))();
            page->New(7, c.bytes.data(), 8);
            EXPECT_EQ(page->GetOvfCnt(), c.ovf);
            EXPECT_EQ(page->IsValid(), c.valid);
            EXPECT_EQ(page->IsStartPage(), c.start);
            EXPECT_EQ(page->GetStartPageNo(), c.startPage);
            EXPECT_EQ(page->GetTime(true), c.raw * unit);
            EXPECT_EQ(page->PageTime(), uint32_t(c.raw & 0xFFFFFFFF));
            EXPECT_EQ(page->No(), 7);
            EXPECT_EQ(page->GetHeaderSize(), 8);
        }
    }
}

TEST(PageHeader, AShortBufferIsNoValidHeader)
{
    // Bytes beyond the buffer read as erased memory.
    const uint8_t bytes[3] = {0x20, 0x00, 0x00};
    TPage page;
    page.New(0, bytes, 3);
    EXPECT_TRUE(page.IsStartPage());
    EXPECT_EQ(page.GetStartPageNo(), 0xFFFF);
    EXPECT_EQ(page.GetTime(true), int64_t(0xFFFFFF00LL) * 1000);
    page.New(0, bytes, 0);
    EXPECT_FALSE(page.IsValid());
    page.New(0, nullptr, 8);
    EXPECT_FALSE(page.IsValid());
}

TEST(PageClass, ChosenByClassAndFirmware)
{
    struct TCase {
        uint16_t cls, ver;
        int kind; // 0 plain, 1 Pe_V1, 3 Pe_V3, 11 Ta_V1, 12 Ta_V2
    };
    const TCase cases[] = {{0x6601, 0x0305, 1}, {0x6601, 0x0306, 3}, {0x6601, 0x0500, 3},
                           {0x6606, 0x011E, 11}, {0x6606, 0x011F, 12}, {0x6607, 0x0100, 11},
                           {0x6607, 0x0122, 12}, {0x6603, 0x0400, 0}, {0x6640, 0x0100, 0}};
    for (const auto& c : cases) {
        auto p = GetPageClass(c.cls, c.ver)();
        int kind = 0;
        if (dynamic_cast<TPage_V3*>(p.get())) kind = 3;
        else if (dynamic_cast<TPage_V1*>(p.get())) kind = 1;
        else if (dynamic_cast<TPageQirTa_V2*>(p.get())) kind = 12;
        else if (dynamic_cast<TPageQirTa_V1*>(p.get())) kind = 11;
        EXPECT_EQ(kind, c.kind) << std::hex << c.cls << " " << c.ver;
    }
}

// ---- QirPe ----

// Header time 1000 (x 2000 ticks), no limit packets; two bytes skipped.
const std::vector<uint8_t> cPeHead = {0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> cPeBody = {
    0xAA, 0xAA,             // not used
    0x05, 0x30, 0x34, 0x12, // ch 3, dt +5, $1234
    0xFF, 0x47, 0x01, 0x00, // ch 4, dt -1
    0xFF, 0x5F, 0x02, 0x00, // ch 5, dt -1 x 512 (one second back)
    0x00, 0xF0, 0x01, 0x00, // jump +256 units
    0x00, 0x00, 0xFB, 0xFF, // ch 0, dt 0, -5
    0xFF, 0xF0, 0xFF, 0xFF, // jump -256 units
    0x00, 0x10, 0x07, 0x00, // ch 1, dt 0, 7
    0x00, 0xF1, 0x00, 0x00, // end of data
    0x00, 0x10, 0x09, 0x00, // not decoded
};

TEST(PageQirPe, SamplePacketsTimeJumpsAndEnd)
{
    TDecoder d(0x6601, 0x0306);
    const int64_t T0 = 2000000;
    const std::vector<TSimSample> want = {
        {5, 2, T0 + 8000 - 1024000}, {1, 7, T0 + 8000 - 1024000}, {0, -5, T0 + 8000 - 512000},
        {4, 1, T0 + 8000},           {3, 0x1234, T0 + 10000},
    };
    auto got = d.Read({Page(cPeHead, cPeBody)});
    std::vector<TSimSample> sorted = want;
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Ch < b.Ch;
    });
    EXPECT_EQ(got, sorted);
}

TEST(PageQirPe, EncoderWritesTheSameBytes)
{
    TPageEncoder e;
    e.Header(0, 1000, 0).Word(0xAAAA);
    e.PeSample(3, 5, 0x1234).PeSample(4, -1, 1).PeSampleScaled(5, -1, 2).PeJump(1).PeSample(0, 0, -5);
    e.PeJump(-1).PeSample(1, 0, 7).PeEnd().PeSample(1, 0, 9);
    EXPECT_EQ(e.Bytes(), Page(cPeHead, cPeBody));
}

TEST(PageQirPe, LimitPacketsOfStartPageAndLaterPage)
{
    TDecoder d(0x6601, 0x0306);
    TPageEncoder start;
    start.Header(TPageEncoder::cStart | TPageEncoder::cLimits, 500, 0);
    start.PeLimit(2, 3, 2, 100, -100);
    for (int i = 1; i < 15; ++i) start.PeLimit(15, 7, 7, 1, 1);
    EXPECT_EQ(start.Pos(), 98);
    start.PeSkip();
    start.PeSample(6, 1, 42);
    TPageEncoder later;
    later.Header(TPageEncoder::cLimits, 600, 0);
    later.PeLimit(7, 1, 1, 2000, 3000).PeSkip().PeSample(8, 0, 43);
    EXPECT_EQ(later.Pos(), 20);

    auto got = d.Read({start.Bytes(), later.Bytes()});
    EXPECT_EQ(got, (std::vector<TSimSample>{{6, 42, 1002000}, {8, 43, 1200000}}));
    TQirPe& m = *d.pe;
    EXPECT_TRUE(m.LIMITS[2].READ);
    EXPECT_EQ(m.LIMITS[2].AL, 3);
    EXPECT_EQ(m.LIMITS[2].RL, 2);
    EXPECT_EQ(m.LIMITS[2].VALUE1, m.GetLimitValue(2, 100));
    EXPECT_EQ(m.LIMITS[2].VALUE2, m.GetLimitValue(2, -100));
    EXPECT_TRUE(m.LIMITS[7].READ);
    EXPECT_EQ(m.LIMITS[7].VALUE2, m.GetLimitValue(7, 3000));
    EXPECT_FALSE(m.LIMITS[0].READ);
}

TEST(PageQirPe, ErasedPageGivesNothing)
{
    TDecoder d(0x6601, 0x0400);
    const std::vector<uint8_t> ff(1056, 0xFF);
    d.page->New(0, ff.data(), 1056);
    EXPECT_FALSE(d.page->IsValid());
    EXPECT_EQ(static_cast<TPage_V3&>(*d.page).GetLimitPackets(), 15);
    EXPECT_TRUE(d.Read({ff}).empty());
    for (const auto& l : d.pe->LIMITS) EXPECT_FALSE(l.READ);
}

TEST(PageQirPe, FirmwareBelow306DecodesNoPackets)
{
    TDecoder d(0x6601, 0x0305);
    EXPECT_TRUE(d.Read({Page(cPeHead, cPeBody)}).empty());
}

// ---- QirTa, QirSu ----

// Header time 1024 (x 1000 ticks), start page.
const std::vector<uint8_t> cTaHead = {0x20, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> cTaBody = {
    0x30, 0x01, 0x02, 0x00, 0x05, 0x00, 0x64, 0x00, 0x9C, 0xFF, // samples dt 2, ch 0 and 2
    0x30, 0x01, 0x0A, 0x00, 0x00, 0x00,                         // mask 0: only dt 10
    0x60, 0x00, 0x05, 0x00,                                     // marker dt 5
    0x70, 0x00, 0xFE, 0xFF, 0x2C, 0x01,                         // event dt -2, 300
    0x40,                                                       // nothing
    0x55, 0x0B, 0x0A, 0x00, 0x14, 0x00,                         // limit of ch 5
    0x00, 0x00, 0x00, 0x08, 0x00, 0x00,                         // time 2048
    0x30, 0x01, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00,             // ch 9 at dt 0
    0x30, 0x01, 0x00, 0x70, 0x01, 0x00, 0x01, 0x00,             // dt $7000, ch 0
    0x9F, 0x30, 0x01, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00,       // unknown tag ends
};

TEST(PageQirTa, PacketsOfBothLayouts)
{
    for (uint16_t ver : {0x0110, 0x0120}) {
        TDecoder d(0x6606, ver);
        const int64_t dt7000 = ver < 0x011F ? 1536000 : 28672000;
        const std::vector<TSimSample> want = {
            {0, 100, 1026000},  {2, -100, 1026000},  {17, 300, 1039000},      {16, 0, 1040999},
            {16, 1, 1041000},   {16, 0, 1041001},    {9, 7, 2048000},         {0, 1, 2048000 + dt7000},
        };
        EXPECT_EQ(d.Read({Page(cTaHead, cTaBody)}), want) << ver;
        TQirTa& m = *d.ta;
        EXPECT_TRUE(m.LIMITS[5].READ);
        EXPECT_EQ(m.LIMITS[5].AL, 1);
        EXPECT_EQ(m.LIMITS[5].RL, 3);
        EXPECT_EQ(m.LIMITS[5].VALUE1, m.GetLimitValue(5, 10));
        EXPECT_EQ(m.LIMITS[5].VALUE2, m.GetLimitValue(5, 20));
    }
}

TEST(PageQirTa, EncoderWritesTheSameBytes)
{
    TPageEncoder e;
    e.Header(TPageEncoder::cStart, 1024, 0);
    e.TaSamples(2, 0x0005, {100, -100}).TaSamples(10, 0, {}).TaMarker(5).TaEvent(-2, 300).Byte(0x40);
    e.TaLimit(5, 1, 3, 10, 20).TaTime(2048).TaSamples(0, 0x0200, {7}).TaSamples(0x7000, 1, {1});
    e.Byte(0x9F).TaSamples(0, 1, {9});
    EXPECT_EQ(e.Bytes(), Page(cTaHead, cTaBody));
}

TEST(PageQirTa, EndOfDataTags)
{
    for (uint8_t tag : {0x80, 0x90, 0xA5, 0xFF}) {
        TDecoder d(0x6607, 0x0100); // $8x ends the data in the first layout
        auto bytes = Page(cTaHead, {tag, 0x30, 0x01, 0x00, 0x00, 0x01, 0x00, 0x09, 0x00});
        EXPECT_TRUE(d.Read({bytes}).empty()) << int(tag);
    }
}

TEST(PageQirTa, SamplesThatDoNotFitEndThePage)
{
    TDecoder d(0x6606, 0x0120);
    // Two groups of two values announced, one group present: nothing stored.
    auto bytes = Page(cTaHead, {0x30, 0x02, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00}, 18);
    EXPECT_TRUE(d.Read({bytes}).empty());
    // N = 2 with room for both groups: one group is decoded, the next packet follows it.
    TDecoder d2(0x6606, 0x0120);
    auto two = Page(cTaHead, {0x30, 0x02, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x06, 0x00});
    EXPECT_EQ(d2.Read({two}), (std::vector<TSimSample>{{0, 5, 1024000}}));
}

// A page cut at any length decodes a part of what the whole page gives, and
// never reads past its end (the sanitizer build checks that).
TEST(PageDecoders, CutPagesGiveAPartOfTheWhole)
{
    struct TCase {
        uint16_t cls, ver;
        std::vector<uint8_t> page;
    };
    const TCase cases[] = {{0x6601, 0x0306, Page(cPeHead, cPeBody)},
                           {0x6606, 0x0110, Page(cTaHead, cTaBody)},
                           {0x6606, 0x0120, Page(cTaHead, cTaBody)}};
    for (const auto& c : cases) {
        TDecoder whole(c.cls, c.ver);
        auto all = whole.Read({c.page});
        std::set<std::tuple<uint32_t, int16_t, int64_t>> set;
        for (auto& s : all) set.insert({s.Ch, s.Value, s.Time});
        for (size_t n = 0; n <= 80; ++n) {
            TDecoder d(c.cls, c.ver);
            std::vector<uint8_t> cut(c.page.begin(), c.page.begin() + long(n));
            for (auto& s : d.Read({cut}))
                EXPECT_TRUE(set.count({s.Ch, s.Value, s.Time})) << "cut " << n << " " << s;
        }
    }
}

// ---- fast data of the second QirTa layout ----

TEST(PageQirTaV2, FastBlocksSetModeAndTime)
{
    TDecoder d(0x6606, 0x0120);
    TPageEncoder p1;
    p1.Header(TPageEncoder::cStart, 1000, 0); // T0 = 1,000,000
    // Shock block, dt 5: T becomes the block time; the next samples packet is at it.
    p1.TaFastBlock(0x8, 0x0, 0x08, 0x0F, 5, 0, 0, {{0x8001, 0x0002, 0x7FFF, 0x4000}, {3, 4, 5, 6}});
    p1.TaSamples(0, 1, {77});
    TPageEncoder p2;
    p2.Header(0, 2000, 0); // T0 = 2,000,000
    // The continuation of the block (tag bit 0) keeps T.
    p2.TaFastBlock(0x8, 0x1, 0x08, 0x0F, 50, 0, 0, {{7, 8, 9, 10}});
    p2.TaSamples(0, 1, {78});
    auto got = d.Read({p1.Bytes(), p2.Bytes()});
    EXPECT_EQ(d.fast.GetMode(), mdfSHOCK);
    std::vector<TSimSample> ch0;
    std::set<std::pair<uint32_t, int16_t>> fast;
    for (auto& s : got) {
        if (s.Ch == 0) ch0.push_back(s);
        else fast.insert({s.Ch, s.Value});
    }
    EXPECT_EQ(ch0, (std::vector<TSimSample>{{0, 77, 1005000}, {0, 78, 2000000}}));
    // Columns go to channels 2, 3, 13, 4; 15-bit values are signed, bit 15 marks pre-trigger.
    for (auto v : {std::pair<uint32_t, int16_t>{2, 3}, {3, 4}, {13, 5}, {4, 6}})
        EXPECT_TRUE(fast.count(v)) << v.first << " " << v.second;
    for (auto v : {std::pair<uint32_t, int16_t>{13, -1}, {4, -16384}, {2, 1}})
        EXPECT_TRUE(fast.count(v)) << v.first << " " << v.second;
}

TEST(PageQirTaV2, FirstFastBlockFixesTheMode)
{
    TDecoder d(0x6606, 0x0122);
    TPageEncoder p;
    p.Header(0, 1000, 0);
    p.TaFastBlock(0x2, 0x0, 0x00, 0x01, 0, 0, 0, {{1}});
    p.TaFastBlock(0x1, 0x0, 0x00, 0x01, 0, 0, 1, {{2}});
    d.Read(p);
    EXPECT_EQ(d.fast.GetMode(), mdfADC);
}

// ---- fast groups of the first QirTa layout ----

TEST(PageQirTaV1, FastGroupsTimingGapsAndPreTrigger)
{
    TDecoder d(0x6606, 0x0110);
    const uint16_t P = 0x8000; // pre-trigger bit
    TPageEncoder p;
    p.Header(0, 1000, 0); // T0 = 1,000,000
    p.TaFastGroup(0x1, 0x3, 0, 5, 0x08, {{10, 20}, {11, 21}});             // first group: at T
    p.TaFastGroup(0x1, 0x3, 0, 3, 0x08, {{P | 30, P | 40}, {P | 31, P | 41}}); // all pre-trigger: kept
    p.TaFastGroup(0x1, 0x3, 100, 0xFFF1, 0x08, {{50, 60}});                // takes code 3
    p.TaFastGroup(0x1, 0x3, 0, 1, 0x08, {{70, 80}});                       // next interval, no gap
    p.TaFastGroup(0x1, 0x3, 0, 0, 0x08, {{90, 91}});                       // code 0: dropped
    p.TaFastGroup(0x1, 0x3, 10, 0xFFF0, 0x08, {{5, 6}});                   // at T, with a gap
    p.TaFastGroup(0x1, 0x3, 0, 0xFFF0, 0x08, {{7, 8}});                    // not later: +10 ticks
    p.TaFastGroup(0x2, 0x1, 0, 1, 0x00, {{0x7FFF}});                       // analog, 15 bits unsigned
    const int16_t G = 0x7FF0;
    const std::vector<TSimSample> want = {
        {2, 10, 1000000}, {3, 20, 1000000}, {2, 11, 1000320}, {3, 21, 1000320},
        {2, G, 1000639},  {3, G, 1000639},  {2, 30, 1000640}, {3, 40, 1000640},
        {2, 31, 1000960}, {3, 41, 1000960}, {2, 50, 1001280}, {3, 60, 1001280},
        {2, 70, 1001600}, {3, 80, 1001600}, {2, G, 1009999},  {3, G, 1009999},
        {2, 5, 1010000},  {3, 6, 1010000},  {2, G, 1010009},  {3, G, 1010009},
        {2, 7, 1010010},  {3, 8, 1010010},  {9, 32767, 1010510},
    };
    EXPECT_EQ(d.Read(p), want);
}

TEST(PageQirTaV1, PendingPreTriggerLinesAreBounded)
{
    TDecoder d(0x6606, 0x0110);
    std::vector<std::vector<uint16_t>> pre;
    for (int i = 0; i < 45; ++i) pre.push_back({uint16_t(0x8000 | i)});
    TPageEncoder p;
    p.Header(0, 1000, 0);
    p.TaFastGroup(0x1, 0x1, 0, 1, 0x08, {{1}});
    p.TaFastGroup(0x1, 0x1, 0, 2, 0x08, pre);
    p.TaFastGroup(0x1, 0x1, 0, 0xFFF1, 0x08, {{2}});
    auto got = d.Read(p);
    auto& page = static_cast<TPageQirTa_V1&>(*d.page);
    EXPECT_EQ(page.DroppedPreTriggerLines(), 4);
    ASSERT_EQ(got.size(), 1u + 1u + 41u + 1u); // first line, gap marker, kept lines, ordinary line
    EXPECT_EQ(got.back(), (TSimSample{2, 2, got[got.size() - 2].Time + 320}));
}

TEST(PageQirTaV1, BeginReadClearsLimitsAndState)
{
    TDecoder d(0x6607, 0x0100);
    d.ta->SetLimit(3, 1, 1, 5, 6);
    TPageEncoder p;
    p.Header(0, 1000, 0);
    p.TaFastGroup(0x1, 0x1, 0, 5, 0x08, {{1}});
    auto first = d.Read(p);
    EXPECT_FALSE(d.ta->LIMITS[3].READ);
    // A new read starts afresh: its first group is again at the page time.
    TDecoder again(0x6607, 0x0100);
    EXPECT_EQ(again.Read(p), first);
    EXPECT_EQ(first, (std::vector<TSimSample>{{2, 1, 1000000}}));
}

} // namespace
