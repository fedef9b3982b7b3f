// The sensor module codecs (pressure, humidity, acceleration, fast
// acceleration, and what they share) against fixed bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modular_setup/frames/tests/CodecTestLists.h"
#include "modular_setup/frames/uMAccFastData.h"
#include "modular_setup/frames/uMAccelData.h"
#include "modular_setup/frames/uMPressData.h"
#include "modular_setup/frames/uMQel2_2Data.h"
#include "modular_setup/frames/uSensorFrameData.h"

namespace {

using namespace modsetup;
using namespace codectest;

// The frame's read list filled from a memory image.
template <class F>
TDataList ReadList(F Addresses, const uint8_t (&Mem)[256])
{
    // Addresses 0 to 4 go in ahead of the module's own ones, so counts of a read list include five
    // extra entries.
    TDataList l;
    for (int16_t a = 0; a <= 4; ++a) l.Add(a);
    Addresses(l);
    for (auto& d : l) d->FValue = Mem[d->FAddr];
    return l;
}

TItems Range(int First, std::initializer_list<int> Bytes)
{
    // Elements of a braced list are evaluated left to right, so each byte is paired with First
    // before it moves on: Range(48, {a, b}) gives 48 and 49.
    TItems r;
    for (int b : Bytes) r.push_back({First++, b});
    return r;
}

TEST(FloatToBytes3, RoundsTheDroppedByteWithCarry)
{
    // Written as 1 + n / 2^23, a value shows its 23 mantissa bits in n, and the lowest byte of n
    // is the one to be dropped. The exponent byte is the power of two plus 127, and the sign sits
    // in the top bit of m2. For 1000 = 1.953125 * 2^9 that gives 136 = 0x88 and 0.953125 * 128 =
    // 0x7A. In the last row the carry would need exponent 256, so the byte holds at 255 with an
    // empty mantissa.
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
        // m0 is received because the signature asks for it; the comparison covers the three bytes
        // that get stored.
        FloatToBytes3(c.x, e, m2, m1, m0);
        // Pairs of int make a mismatch print as numbers, where uint8_t would print as characters;
        // the 0 fills up the second pair.
        EXPECT_EQ((TItems{{e, m2}, {m1, 0}}), (TItems{{c.e, c.m2}, {c.m1, 0}})) << c.x;
    }
    EXPECT_EQ(Bytes3ToFloat(0x88, 0x7A, 0x00), 1000);
}

TEST(FloatToBytes3, RoundedFloatToBytesGivesAllFourBytes)
{
    // The fourth byte is returned as it was although it has already rounded the third: 0.1f splits
    // into 7B 4C CC CD and comes back as 7B 4C CD CD. These four bytes are therefore not a plain
    // split of the float, and in the last row 0xFF stays behind after the carry has reached the
    // exponent.
    struct {
        double x;
        uint8_t b[4];
    } cases[] = {
        {1, {0x7F, 0x00, 0x00, 0x00}},
        {-2, {0x80, 0x80, 0x00, 0x00}},
        {0.1f, {0x7B, 0x4C, 0xCD, 0xCD}},                          // 4C CC CD: the fourth byte rounds M1 up
        {1 + 0x7FFFFF / 8388608.0, {0x80, 0x00, 0x00, 0xFF}},     // all ones: the next exponent
    };
    for (auto& c : cases) {
        uint8_t b[4];
        RoundedFloatToBytes(c.x, b[0], b[1], b[2], b[3]);
        EXPECT_EQ((TItems{{b[0], b[1]}, {b[2], b[3]}}), (TItems{{c.b[0], c.b[1]}, {c.b[2], c.b[3]}})) << c.x;
    }
}

TEST(SensorFrameData, IntervalsChoiceAndTypedNumbers)
{
    // Zero stands for 65536, the one interval in 1..65536 that two bytes cannot hold.
    EXPECT_EQ(IntervalFromBytes(0, 0), 65536u);
    EXPECT_EQ(IntervalFromBytes(0x04, 0x00), 1024u);
    const auto acc = MAccelIntervals();
    const auto fast = MAccFastIntervals();
    // An interval missing from the list ends in one of three ways. Internal mode adds it as an
    // extra item after the last one, hence item 8 or 12; otherwise the fallback item is taken
    // together with its interval (3 gives 1024); and a fallback of -1 selects nothing and keeps
    // the interval as read.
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
    // Text that is no number, and numbers below 1 or above 65536, all end at 65536.
    for (auto [text, v] : std::vector<std::pair<std::string, uint32_t>>{
             {"70000", 65536}, {"abc", 65536}, {"0", 65536}, {"-3", 65536}, {"65536", 65536}, {"2048", 2048}, {"1", 1}})
        EXPECT_EQ(TypedInterval(text), v) << text;
    TDataList l;
    EncodeInterval(65536, l);
    EncodeInterval(51, l);
    // Each interval is written twice, to 16-17 and 18-19, high byte first: 51 is 0, 0x33. The
    // second call appends to the list instead of replacing the earlier entries, so the addresses
    // appear again.
    EXPECT_EQ(Items(l), (TItems{{16, 0}, {17, 0}, {18, 0}, {19, 0}, {16, 0}, {17, 0x33}, {18, 0}, {19, 0x33}}));
}

TEST(SensorFrameData, LimitsBoundsHintsAndCounts)
{
    // The bound is 32000 divided by ten to the number of decimals, cut to a whole number: four
    // decimals give 3.2 and so 3. That keeps the scaled count within a signed 16-bit word.
    // Decimals outside 0..4 count as 0.
    struct {
        int dp;
        int bound;
    } bounds[] = {{0, 32000}, {1, 3200}, {2, 320}, {3, 32}, {4, 3}, {-1, 32000}, {7, 32000}};
    for (auto& b : bounds) EXPECT_EQ(LimitBound(b.dp), b.bound) << b.dp;
    // The bounds themselves are allowed, on both sides.
    EXPECT_TRUE(ValidLimit(3, 4));
    EXPECT_FALSE(ValidLimit(3.5, 4));
    EXPECT_TRUE(ValidLimit(-32, 3));
    EXPECT_FALSE(ValidLimit(32.5, 3));
    EXPECT_EQ(LimitHint(4), "Bereich -3 ..3 (Dezimalpunkt ber\u00fccksichtigen)");
    EXPECT_EQ(LimitHint(2), "Bereich -320 ..320 (Dezimalpunkt ber\u00fccksichtigen)");
    // The count is the value times ten to the decimals as a 16-bit two's complement word: -0.5
    // with one decimal is -5 = 0xFFFB. The last two rows pin down rounding of halves to the even
    // neighbour, 2.5 to 2 and 3.5 to 4.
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
    // No valid memory size: it must decode to 0.
    mem[35] = 5;
    mem[48] = 0x88, mem[49] = 0x7A, mem[50] = 0x00;   // SensX 1000
    mem[208] = 0x7F, mem[209] = 0x00, mem[210] = 0x00; // FACSensX 1
    mem[128] = 'X', mem[129] = ' ', mem[130] = ' ', mem[131] = ' ';
    mem[132] = 'g', mem[133] = ' ', mem[134] = ' ', mem[135] = ' ';
    // 7 is no valid number of decimals, so none are applied and the words 0xD8F0 and 0x2710 show
    // as -10000 and 10000.
    mem[137] = 7, mem[138] = 0xD8, mem[139] = 0xF0, mem[142] = 0x27, mem[143] = 0x10;
    // The next channel's block starts 16 bytes later with the same offsets, 9 for the decimals and
    // 10-11 for the minimum. Here 3 is valid, so the same word 0xD8F0 reads as -10000 / 1000 =
    // -10.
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
    // User and factory calibration start out equal; a test that needs them to differ changes one
    // value afterwards. Ramp is set so that the write tests can show where its bit is dropped.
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
    // Sens[2] now also differs from FacSens[2], which the internal-mode part below relies on.
    v.Sens[2] = 1 + 0x80 / 8388608.0; // rounded up in the middle byte
    TDataList normal;
    // Normal mode writes the user calibration although it differs from the factory one and the
    // answer passed is false; the answer matters in internal mode.
    EncodeMAccel(v, false, CalibrationWrite(false, MAccelCalibrationEqual(v), false), normal);
    TItems want;
    for (int a = 0; a < 3; ++a) {
        // Each axis takes six bytes, three for the sensitivity and three for the zero, so the
        // third starts at 48 + 12 = 60 and the block ends at 65.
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
    // Both calibration blocks, 48 to 65 and from 208 on, must be absent.
    for (auto& [a, b] : items) EXPECT_TRUE(a < 48 || (a > 65 && a < 208)) << a;
    // Eight setting bytes (9, 16 to 20, 32, 35) come first, so the first channel starts at index
    // 8. Its name, unit and scale take 4 + 4 + 5 = 13 entries, and the last three of the slice
    // belong to the next channel. Addresses 136, 140 and 141 are skipped.
    const TItems x = {items.begin() + 8, items.begin() + 24};
    EXPECT_EQ(x, (TItems{{128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '}, {132, 'g'}, {133, ' '}, {134, ' '}, {135, ' '},
                         {137, 3}, {138, 0xD8}, {139, 0xF0}, {142, 0x27}, {143, 0x10}, {144, 'Y'}, {145, ' '}, {146, ' '}}));

    // Internal mode, equal calibration: no question, factory values first.
    v = AccelEntries();
    TDataList eq;
    EncodeMAccel(v, true, CalibrationWrite(true, MAccelCalibrationEqual(v), false), eq);
    const TItems e = Items(eq);
    // Three axes with two values of three bytes make 18 factory bytes followed by 18 user bytes.
    // The user block thus starts at index 18 and the flags byte at 36.
    ASSERT_GE(e.size(), 36u);
    EXPECT_EQ(TItems(e.begin(), e.begin() + 6), (TItems{{208, 0x88}, {209, 0x7A}, {210, 0}, {211, 0}, {212, 0}, {213, 0}}));
    EXPECT_EQ(e[18], (std::pair<int, int>{48, 0x88}));
    EXPECT_EQ(e[36], (std::pair<int, int>{9, 0xFF}));
}

TEST(MAccelCodec, CalibrationOutOfTheFloatRangeIsRefused)
{
    TMAccelValues v = AccelEntries();
    EXPECT_TRUE(MAccelCalibrationInRange(v));
    // 2^129 would need the exponent 127 + 129 = 256, one more than a byte holds.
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
    // Must follow the loop, which would otherwise overwrite the unit with a blank.
    mem[100] = 'g';
    mem[105] = 3, mem[106] = 0xD8, mem[107] = 0xF0, mem[110] = 0x27, mem[111] = 0x10;
    const uint8_t one[4] = {0x7F, 0, 0, 0};
    // Sets the user sensitivity at 240 and the factory one at 248 to 1; both zero values stay at
    // four zero bytes, which decode to 0, so the two calibrations are equal.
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
    // This list serves all three writes below. Its first twelve entries, eight settings and the
    // four name bytes, are the part that normal mode writes too.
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
    // The two user floats fill entries 0 to 7, so entry 8 is the flags byte, where 0x81 loses the
    // ramp bit.
    n[8].second = 0x01;
    EXPECT_EQ(Items(normal), n);
    EXPECT_FALSE(ValidRecRate(257));
    // 256 is allowed because it is stored as 0, as the reads of byte 20 show.
    EXPECT_TRUE(ValidRecRate(256));
}

// ---- pressure ----

TEST(MPressCodec, IntervalColumnsAndOutputWords)
{
    int shown = -1;
    // Item 0 cannot be used in the alternating column: the call moves on to item 1, returns its 51
    // and reports the item through the pointer.
    EXPECT_EQ(MPressInterval(0, true, &shown), 51u);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(MPressInterval(6, true), 30720u);
    EXPECT_EQ(MPressInterval(2, false), 512u);
    // The same stored interval leads to different items by column: 51 is item 0 in one and item 1
    // in the other. 2048 is in neither, so item 3 is chosen with that column's interval, 1024 or
    // 512, unless internal mode keeps it as extra item 7.
    struct {
        uint32_t stored;
        bool alternating, internal;
        int item;
        uint32_t interval;
    } cases[] = {{51, false, false, 0, 51}, {51, true, false, 1, 51},   {2048, false, false, 3, 1024},
                 {2048, true, false, 3, 512}, {2048, false, true, 7, 2048}, {30720, true, false, 6, 30720}};
    for (auto& c : cases) {
        const TIntervalChoice ch = MPressChooseInterval(c.stored, c.alternating, c.internal);
        EXPECT_EQ(ch.Item, c.item) << c.stored << " " << c.alternating;
        EXPECT_EQ(ch.Interval, c.interval) << c.stored << " " << c.alternating;
    }
}

TEST(MPressCodec, ReadListAndDecodingByVersion)
{
    uint8_t mem[256] = {};
    mem[9] = 0x83, mem[21] = 1, mem[35] = 5, mem[40] = 0xF0, mem[41] = 0xBE, mem[48] = 0x05, mem[49] = 0x04;
    mem[137] = 3, mem[142] = 0x36, mem[143] = 0xB0;
    const uint8_t two[4] = {0x80, 0, 0, 0};
    for (int i = 0; i < 4; ++i) mem[160 + i] = two[i];
    // mem is captured by reference, so a byte changed later in the test is seen by the next call.
    auto read = [&](uint16_t V, uint16_t F) {
        return ReadList([&](TDataList& l) { MPressAddresses(V, F, l); }, mem);
    };
    // Five common addresses, nine settings and 32 channel bytes are the base. Version 286 adds the
    // two-byte output word, version 290 a single trigger byte instead, and firmware 0x0120 adds 16
    // bytes for four correction floats.
    EXPECT_EQ(read(256, 0x011F).Count(), 5 + 9 + 32);
    EXPECT_EQ(read(286, 0x0120).Count(), 5 + 9 + 2 + 32 + 16);
    EXPECT_EQ(read(290, 0x0120).Count(), 5 + 9 + 1 + 32 + 16);
    const TMPressValues v = DecodeMPress(read(286, 0x0120), 286, 0x0120);
    EXPECT_TRUE(v.Rec.Ramp && v.ShowSensType && v.Correct);
    EXPECT_EQ(v.Ratio, 1);
    EXPECT_EQ(v.Rec.MemSize, 0);
    EXPECT_EQ(v.OutItem, 2); // 61630 "1s lang high"
    EXPECT_EQ(v.Press.Max, 14);
    EXPECT_EQ(v.Corr[0], 2);
    EXPECT_EQ(v.Active, 0x05);
    // Byte 9 is unchanged, but firmware 0x011F has no corrections, so the bit must not be reported
    // as set.
    EXPECT_FALSE(DecodeMPress(read(286, 0x011F), 286, 0x011F).Correct);
    mem[41] = 0xBF; // a word no item holds
    EXPECT_EQ(DecodeMPress(read(286, 0x011F), 286, 0x011F).OutItem, -1);
    // With bit 7 clear the item is 0, whatever the lower bits hold (0x7E). With it set, bit 0
    // decides in these rows: 0x80 gives 1, 0x81 and 0xC1 give 2.
    for (auto [b, item] : std::vector<std::pair<int, int>>{{0x80, 1}, {0x81, 2}, {0xC1, 2}, {0x01, 0}, {0x7E, 0}}) {
        mem[40] = uint8_t(b);
        EXPECT_EQ(DecodeMPress(read(290, 0x0120), 290, 0x0120).TriggerItem, item) << b;
    }
}

TEST(MPressCodec, WriteListByVersionAndMode)
{
    TMPressValues v;
    v.Rec.Flags = 0xFF;
    v.Rec.Interval = 65536;
    v.Rec.RecRate = 256;
    v.Rec.MemSize = 1;
    v.Ratio = 5;
    // An item of -1 means that the word matched no choice, so OutWord goes back as 0x12, 0x34
    // rather than being replaced by a default.
    v.OutItem = -1;
    v.OutWord = 0x1234;
    v.Press.DP = 1;
    v.Press.Min = -0.5;
    v.Press.Name = U"ab";
    // PC version 286, firmware 287, normal mode: no scales, no corrections; the
    // unread word kept; the flags rebuilt without the ramp.
    TDataList l;
    EncodeMPress(v, 286, 0x011F, false, l);
    EXPECT_EQ(Items(l), (TItems{{9, 0x01}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {32, 1}, {35, 1}, {21, 5},
                                {40, 0x12}, {41, 0x34}, {128, 'a'}, {129, 'b'}, {130, ' '}, {131, ' '},
                                {144, 'T'}, {145, ' '}, {146, ' '}, {147, ' '}, {48, 1}, {49, 0xFE}}));
    // Internal mode, ramp ticked, sensor type and corrections unticked: bits 0
    // and 1 read are cleared, the others kept; firmware 288: scales and floats.
    v.Rec.Ramp = true;
    v.ShowSensType = false;
    v.OutItem = 0;
    TDataList i;
    EncodeMPress(v, 286, 0x0120, true, i);
    const TItems items = Items(i);
    EXPECT_EQ(items[0], (std::pair<int, int>{9, 0xFC}));
    EXPECT_EQ(TItems(items.begin() + 9, items.begin() + 11), (TItems{{40, 0xFF}, {41, 0xD9}}));
    // With one decimal the limits -0.5 and 14 become -5 = 0xFFFB and 140.
    EXPECT_EQ(TItems(items.begin() + 15, items.begin() + 24),
              (TItems{{132, 'b'}, {133, 'a'}, {134, 'r'}, {135, ' '}, {137, 1}, {138, 0xFF}, {139, 0xFB}, {142, 0x00}, {143, 140}}));
    // In order: 11 setting bytes, then for each of the two channels four name bytes and nine for
    // unit and scale, then bytes 48 and 49, then four correction floats of four bytes.
    EXPECT_EQ(items.size(), 11u + 4 + 9 + 4 + 9 + 2 + 16);
    EXPECT_EQ(TItems(items.end() - 16, items.end() - 12), Range(160, {0x7F, 0, 0, 0}));
    // Version 290: the trigger byte in place of the word.
    v.TriggerItem = 2;
    TDataList t;
    EncodeMPress(v, 290, 0x0120, false, t);
    // The trigger byte takes the place in the list where the output word began, and item 2 is
    // written as 0x81, which decodes to item 2 again.
    EXPECT_EQ(Items(t)[9], (std::pair<int, int>{40, 0x81}));
    EXPECT_EQ(Items(t)[0], (std::pair<int, int>{9, 0x00}));
    // The range check must look at the magnitude, since a large negative value is just as
    // impossible to store.
    v.Corr[3] = std::ldexp(-1.0, 130);
    EXPECT_FALSE(MPressCorrectionsInRange(v));
}

// ---- humidity ----

TEST(MQel2_2Codec, ReadsEventsThresholdsAndChannels)
{
    // Bytes 50 and 51 hold one event each: bit 7 for above, bit 6 for below, the channel in the
    // low four bits. So 0xC3 is both directions on channel 3, and 0x4F is below on channel 15.
    // Decimals of 9 at 177 are invalid and leave the minimum 0xFFFB as a plain -5.
    uint8_t mem[256] = {};
    mem[16] = 0x04, mem[50] = 0xC3, mem[51] = 0x4F, mem[52] = 0xFF, mem[53] = 0xF6, mem[49] = 0x03;
    mem[128] = 'R', mem[129] = 'H', mem[130] = ' ', mem[143] = 'Q'; // 143 is no name byte
    mem[149] = 2, mem[154] = 0x27, mem[155] = 0x10, mem[177] = 9, mem[178] = 0xFF, mem[179] = 0xFB;
    TDataList l = ReadList(MQel2_2Addresses, mem);
    for (auto& d : l) EXPECT_NE(d->FAddr, 143);
    const TMQel2_2Values v = DecodeMQel2_2(l);
    EXPECT_EQ(ChooseInterval(MQel2_2Intervals(), v.Rec.Interval, false, 0).Item, 0);
    // An interval that is not in the list falls back to item 0 and takes over its 1024, so the
    // value read is not kept.
    EXPECT_EQ(ChooseInterval(MQel2_2Intervals(), 65536, false, 0).Interval, 1024u);
    EXPECT_TRUE(v.Ev[0].Above && v.Ev[0].Below);
    EXPECT_EQ(v.Ev[0].Channel, 3); // "Temp2"
    EXPECT_EQ(v.Ev[1].Channel, 15);
    EXPECT_TRUE(!v.Ev[1].Above && v.Ev[1].Below);
    // Thresholds are read unsigned: 0xFFF6 shows as 65526 even if it was entered as -10.
    EXPECT_EQ(v.Thr[0], 65526);
    EXPECT_TRUE(v.TempRec && v.Hum1);
    EXPECT_EQ(v.HumNames[0], U"RH");
    EXPECT_EQ(v.Hum.Max, 100);
    EXPECT_EQ(v.Temp.DP, 0);
    EXPECT_EQ(v.Temp.Min, -5);
    EXPECT_EQ(LimitBound(v.Hum.DP), 320);
}

TEST(MQel2_2Codec, WriteListAndThresholdRange)
{
    TMQel2_2Values v;
    v.Rec.Flags = 0x81;
    v.Rec.Ramp = true;
    v.Rec.Interval = 10240;
    v.Active = 0x81;
    v.Ev[0] = {3, true, true};
    v.Ev[1] = {14, false, true};
    // Signed and unsigned entries share one 16-bit word: -10 goes out as 0xFFF6, 65535 as 0xFFFF
    // and -32768 as 0x8000.
    v.Thr[0] = -10;
    v.Thr[1] = 65535;
    v.Thr[2] = -32768;
    v.HumNames[0] = U"R";
    TDataList l;
    EncodeMQel2_2(v, false, l);
    TItems want = {{9, 0x01}, {16, 0x28}, {17, 0}, {18, 0x28}, {19, 0}, {20, 1}, {32, 1}, {48, 0x81}, {49, 0},
                   {50, 0xC3}, {51, 0x4E}, {52, 0xFF}, {53, 0xF6}, {54, 0xFF}, {55, 0xFF}, {56, 0x80}, {57, 0},
                   {58, 0}, {59, 0}, {128, 82}, {129, 32}, {130, 32}};
    // Names take three bytes at a spacing of four, and an empty name is written as three blanks,
    // not left out.
    for (int a : {132, 136, 140, 156, 160, 164, 168})
        for (int i = 0; i < 3; ++i) want.push_back({a + i, 32});
    EXPECT_EQ(Items(l), want);
    TDataList i;
    v.Temp.Unit = U"\u00B0C";
    EncodeMQel2_2(v, true, i);
    const TItems items = Items(i);
    EXPECT_EQ(items[0], (std::pair<int, int>{9, 0x81}));
    // 19 setting bytes and four humidity names of three bytes come first, which puts the unit at
    // index 31. In internal mode each group's unit and scale follow its names.
    EXPECT_EQ(TItems(items.begin() + 31, items.begin() + 40),
              (TItems{{144, ' '}, {145, ' '}, {146, ' '}, {147, ' '}, {149, 2}, {150, 0}, {151, 0}, {154, 0x27}, {155, 0x10}}));
    // The degree sign is written as the single byte 16, not as its Unicode value 0xB0.
    EXPECT_EQ(TItems(items.end() - 9, items.end() - 7), (TItems{{172, 16}, {173, 'C'}}));
    // The accepted range joins the signed and the unsigned 16-bit range, -32768 to 65535, with
    // both ends included.
    for (auto [t, ok] : std::vector<std::pair<int64_t, bool>>{
             {-32768, true}, {65535, true}, {-32769, false}, {65536, false}, {70000, false}, {-40000, false}})
        EXPECT_EQ(ValidThreshold(t), ok) << t;
}

} // namespace
