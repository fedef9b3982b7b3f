// The sensor module codecs (acceleration, fast acceleration, and what they
// share) against fixed bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modular_setup/frames/uMAccFastData.h"
#include "modular_setup/frames/uMAccelData.h"
#include "modular_setup/frames/uSensorFrameData.h"

namespace {

using namespace modsetup;
using TItems = std::vector<std::pair<int, int>>;

TItems Items(const TDataList& l)
{
    TItems r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

// The frame's read list filled from a memory image.
template <class F>
TDataList ReadList(F Addresses, const uint8_t (&Mem)[256])
{
    TDataList l;
    for (int16_t a = 0; a <= 4; ++a) l.Add(a);
    Addresses(l);
    for (auto& d : l) d->FValue = Mem[d->FAddr];
    return l;
}

TItems Range(int First, std::initializer_list<int> Bytes)
{
    TItems r;
    for (int b : Bytes) r.push_back({First++, b});
    return r;
}

TEST(FloatToBytes3, RoundsTheDroppedByteWithCarry)
{
    struct {
        double x;
        uint8_t e, m2, m1;
    } cases[] = {
        {1000, 0x88, 0x7A, 0x00},
        {0, 0, 0, 0},
        {1 + 0x7F / 8388608.0, 0x7F, 0x00, 0x00},                             // below half: cut
        {1 + 0x80 / 8388608.0, 0x7F, 0x00, 0x01},                             // half: up
        {1 + 0xFF80 / 8388608.0, 0x7F, 0x01, 0x00},                           // M1 wraps into M2
        {-(1 + 0xFF80 / 8388608.0), 0x7F, 0x81, 0x00},                        // sign kept
        {1 + 0x7FFF80 / 8388608.0, 0x80, 0x00, 0x00},                         // full mantissa: E + 1
        {-(1 + 0x7FFF80 / 8388608.0), 0x80, 0x80, 0x00},
        {std::ldexp(1 + 0x7FFF80 / 8388608.0, 128), 0xFF, 0x00, 0x00},        // E stays at 255
    };
    for (auto& c : cases) {
        uint8_t e, m2, m1, m0;
        FloatToBytes3(c.x, e, m2, m1, m0);
        EXPECT_EQ((TItems{{e, m2}, {m1, 0}}), (TItems{{c.e, c.m2}, {c.m1, 0}})) << c.x;
    }
    EXPECT_EQ(Bytes3ToFloat(0x88, 0x7A, 0x00), 1000);
}

TEST(SensorFrameData, IntervalsChoiceAndTypedNumbers)
{
    EXPECT_EQ(IntervalFromBytes(0, 0), 65536u);
    EXPECT_EQ(IntervalFromBytes(0x04, 0x00), 1024u);
    const auto acc = MAccelIntervals();
    const auto fast = MAccFastIntervals();
    struct {
        std::span<const uint32_t> list;
        uint32_t stored;
        bool internal;
        int fallback;
        int item;
        uint32_t interval;
        bool extra;
    } cases[] = {
        {acc, 65536, false, 3, 3, 1024, false},  // 0 read: "1/s", next write 1024
        {acc, 65536, true, 3, 8, 65536, true},   // internal: item 8 "65536"
        {acc, 20, false, 3, 0, 20, false},
        {fast, 5, false, -1, 2, 5, false},       // "200/s"
        {fast, 65536, true, -1, 12, 65536, true},
        {fast, 65536, false, -1, -1, 65536, false}, // no item: the interval as read is kept
    };
    for (auto& c : cases) {
        const TIntervalChoice ch = ChooseInterval(c.list, c.stored, c.internal, c.fallback);
        EXPECT_EQ(ch.Item, c.item) << c.stored;
        EXPECT_EQ(ch.Interval, c.interval) << c.stored;
        EXPECT_EQ(ch.Extra, c.extra) << c.stored;
    }
    for (auto [text, v] : std::vector<std::pair<std::string, uint32_t>>{
             {"70000", 65536}, {"abc", 65536}, {"0", 65536}, {"-3", 65536}, {"65536", 65536}, {"2048", 2048}, {"1", 1}})
        EXPECT_EQ(TypedInterval(text), v) << text;
    TDataList l;
    EncodeInterval(65536, l);
    EncodeInterval(51, l);
    EXPECT_EQ(Items(l), (TItems{{16, 0}, {17, 0}, {18, 0}, {19, 0}, {16, 0}, {17, 0x33}, {18, 0}, {19, 0x33}}));
}

TEST(SensorFrameData, LimitsBoundsHintsAndCounts)
{
    struct {
        int dp;
        int bound;
    } bounds[] = {{0, 32000}, {1, 3200}, {2, 320}, {3, 32}, {4, 3}, {-1, 32000}, {7, 32000}};
    for (auto& b : bounds) EXPECT_EQ(LimitBound(b.dp), b.bound) << b.dp;
    EXPECT_TRUE(ValidLimit(3, 4));
    EXPECT_FALSE(ValidLimit(3.5, 4));
    EXPECT_TRUE(ValidLimit(-32, 3));
    EXPECT_FALSE(ValidLimit(32.5, 3));
    EXPECT_EQ(LimitHint(4), "Bereich -3 ..3 (Dezimalpunkt ber\u00fccksichtigen)");
    EXPECT_EQ(LimitHint(2), "Bereich -320 ..320 (Dezimalpunkt ber\u00fccksichtigen)");
    struct {
        double v;
        int dp;
        uint16_t count;
    } counts[] = {{14, 3, 0x36B0}, {-0.5, 1, 0xFFFB}, {10, 3, 0x2710}, {-10, 3, 0xD8F0}, {0.0025, 3, 2}, {0.0035, 3, 4}};
    for (auto& c : counts) EXPECT_EQ(LimitCount(c.v, c.dp), c.count) << c.v;
}

TEST(MAccelCodec, ReadsTheMemoryImage)
{
    uint8_t mem[256] = {};
    mem[9] = 0x85;
    mem[20] = 0;
    mem[32] = 0x03;
    mem[35] = 5;
    mem[48] = 0x88, mem[49] = 0x7A, mem[50] = 0x00;   // SensX 1000
    mem[208] = 0x7F, mem[209] = 0x00, mem[210] = 0x00; // FACSensX 1
    mem[128] = 'X', mem[129] = ' ', mem[130] = ' ', mem[131] = ' ';
    mem[132] = 'g', mem[133] = ' ', mem[134] = ' ', mem[135] = ' ';
    mem[137] = 7, mem[138] = 0xD8, mem[139] = 0xF0, mem[142] = 0x27, mem[143] = 0x10;
    mem[144 + 9] = 3, mem[144 + 10] = 0xD8, mem[144 + 11] = 0xF0;
    const TMAccelValues v = DecodeMAccel(ReadList(MAccelAddresses, mem));
    EXPECT_TRUE(v.Rec.Ramp);
    EXPECT_EQ(v.Rec.Interval, 65536u);
    EXPECT_EQ(v.Rec.RecRate, 256u);
    EXPECT_TRUE(v.Rec.RecActive && v.Rec.Overwrite);
    EXPECT_EQ(v.Rec.MemSize, 0);
    EXPECT_EQ(v.Sens[0], 1000);
    EXPECT_EQ(v.FacSens[0], 1);
    EXPECT_EQ(v.Ch[0].Name, U"X");
    EXPECT_EQ(v.Ch[0].Unit, U"g");
    EXPECT_EQ(v.Ch[0].DP, 0); // byte 7: item 0, raw limits
    EXPECT_EQ(v.Ch[0].Min, -10000);
    EXPECT_EQ(v.Ch[0].Max, 10000);
    EXPECT_EQ(v.Ch[1].Min, -10);
}

TMAccelValues AccelEntries()
{
    TMAccelValues v;
    v.Rec.Flags = 0xFF;
    v.Rec.Ramp = true;
    v.Rec.Interval = 65536;
    v.Rec.RecRate = 256;
    v.Rec.RecActive = true;
    v.Rec.Overwrite = false;
    v.Rec.MemSize = 2;
    const char32_t* names[3] = {U"ab", U"Y", U"Z"};
    for (int a = 0; a < 3; ++a) {
        v.Ch[a] = {names[a], U"g", 3, -10, 10};
        v.Sens[a] = v.FacSens[a] = 1000;
        v.Zero[a] = v.FacZero[a] = 0;
    }
    return v;
}

TEST(MAccelCodec, WriteListPerModeAndCalibrationAnswer)
{
    TMAccelValues v = AccelEntries();
    v.Sens[2] = 1 + 0x80 / 8388608.0; // rounded up in the middle byte
    TDataList normal;
    EncodeMAccel(v, false, CalibrationWrite(false, MAccelCalibrationEqual(v), false), normal);
    TItems want;
    for (int a = 0; a < 3; ++a) {
        auto sens = a == 2 ? Range(48 + 6 * a, {0x7F, 0x00, 0x01}) : Range(48 + 6 * a, {0x88, 0x7A, 0x00});
        want.insert(want.end(), sens.begin(), sens.end());
        auto zero = Range(51 + 6 * a, {0, 0, 0});
        want.insert(want.end(), zero.begin(), zero.end());
    }
    // Normal mode: the ramp bit cleared, bits 0..6 kept.
    const TItems rest = {{9, 0x7F}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {32, 1}, {35, 2},
                         {128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '}, {144, 'Y'}, {145, ' '}, {146, ' '}, {147, ' '},
                         {160, 'Z'}, {161, ' '}, {162, ' '}, {163, ' '}};
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(Items(normal), want);

    // Internal mode, answered No: no calibration byte, the rest written with the scales.
    EXPECT_FALSE(MAccelCalibrationEqual(v));
    TDataList no;
    EncodeMAccel(v, true, CalibrationWrite(true, false, false), no);
    const TItems items = Items(no);
    EXPECT_EQ(items.front(), (std::pair<int, int>{9, 0xFF}));
    for (auto& [a, b] : items) EXPECT_TRUE(a < 48 || (a > 65 && a < 208)) << a;
    const TItems x = {items.begin() + 8, items.begin() + 24};
    EXPECT_EQ(x, (TItems{{128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '}, {132, 'g'}, {133, ' '}, {134, ' '}, {135, ' '},
                         {137, 3}, {138, 0xD8}, {139, 0xF0}, {142, 0x27}, {143, 0x10}, {144, 'Y'}, {145, ' '}, {146, ' '}}));

    // Internal mode, equal calibration: no question, factory values first.
    v = AccelEntries();
    TDataList eq;
    EncodeMAccel(v, true, CalibrationWrite(true, MAccelCalibrationEqual(v), false), eq);
    const TItems e = Items(eq);
    ASSERT_GE(e.size(), 36u);
    EXPECT_EQ(TItems(e.begin(), e.begin() + 6), (TItems{{208, 0x88}, {209, 0x7A}, {210, 0}, {211, 0}, {212, 0}, {213, 0}}));
    EXPECT_EQ(e[18], (std::pair<int, int>{48, 0x88}));
    EXPECT_EQ(e[36], (std::pair<int, int>{9, 0xFF}));
}

TEST(MAccelCodec, CalibrationOutOfTheFloatRangeIsRefused)
{
    TMAccelValues v = AccelEntries();
    EXPECT_TRUE(MAccelCalibrationInRange(v));
    v.FacZero[1] = std::ldexp(1.0, 129);
    EXPECT_FALSE(MAccelCalibrationInRange(v));
}

TEST(MAccFastCodec, ReadAndWriteBytes)
{
    uint8_t mem[256] = {};
    mem[16] = 0x00, mem[17] = 0x05;
    mem[9] = 0x01;
    mem[96] = 'X';
    for (int i = 97; i < 104; ++i) mem[i] = ' ';
    mem[100] = 'g';
    mem[105] = 3, mem[106] = 0xD8, mem[107] = 0xF0, mem[110] = 0x27, mem[111] = 0x10;
    const uint8_t one[4] = {0x7F, 0, 0, 0};
    for (int i = 0; i < 4; ++i) mem[240 + i] = mem[248 + i] = one[i];
    TMAccFastValues v = DecodeMAccFast(ReadList(MAccFastAddresses, mem));
    EXPECT_EQ(v.Rec.Interval, 5u);
    EXPECT_EQ(v.Rec.RecRate, 256u);
    EXPECT_EQ(v.Ch.Min, -10);
    EXPECT_EQ(v.Ch.Max, 10);
    EXPECT_EQ(v.Sens, 1);
    EXPECT_EQ(v.Zero, 0);
    EXPECT_TRUE(MAccFastCalibrationEqual(v));

    // Equal calibration in internal mode: all four floats, factory first, without a question.
    TDataList eq;
    v.Rec.Ramp = true;
    EncodeMAccFast(v, true, CalibrationWrite(true, true, false), eq);
    TItems want = Range(248, {0x7F, 0, 0, 0});
    for (auto r : {Range(252, {0, 0, 0, 0}), Range(240, {0x7F, 0, 0, 0}), Range(244, {0, 0, 0, 0})})
        want.insert(want.end(), r.begin(), r.end());
    const TItems rest = {{9, 0x81}, {16, 0}, {17, 5}, {18, 0}, {19, 5}, {20, 0}, {32, 0}, {35, 0},
                         {96, 'X'}, {97, ' '}, {98, ' '}, {99, ' '}, {100, 'g'}, {101, ' '}, {102, ' '}, {103, ' '},
                         {105, 3}, {106, 0xD8}, {107, 0xF0}, {110, 0x27}, {111, 0x10}};
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(Items(eq), want);

    // "No" at the question: none of the four floats, the rest as before.
    v.Zero = 0.5;
    ASSERT_FALSE(MAccFastCalibrationEqual(v));
    TDataList no;
    EncodeMAccFast(v, true, CalibrationWrite(true, false, false), no);
    EXPECT_EQ(Items(no), rest);
    // Normal mode: only the user values, no scales, the ramp bit cleared.
    TDataList normal;
    EncodeMAccFast(v, false, CalibrationWrite(false, false, false), normal);
    TItems n = Range(240, {0x7F, 0, 0, 0});
    for (auto r : {Range(244, {0x7E, 0, 0, 0}), TItems(rest.begin(), rest.begin() + 12)}) n.insert(n.end(), r.begin(), r.end());
    n[8].second = 0x01;
    EXPECT_EQ(Items(normal), n);
    EXPECT_FALSE(ValidRecRate(257));
    EXPECT_TRUE(ValidRecRate(256));
}

} // namespace
