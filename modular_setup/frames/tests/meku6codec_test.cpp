// The analog input module's codec against fixed bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modular_setup/frames/uMEKU6Data.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace {

using namespace modsetup;

// Flattens the list into (address, value) pairs in list order, so that comparing two results also
// catches a wrong order or a byte written twice.
std::vector<std::pair<int, int>> Items(const TDataList& l)
{
    std::vector<std::pair<int, int>> r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

// Stands in for a module read: MEKU6Addresses decides which addresses are in the list, and each
// one takes its byte from the image. A byte at an address the codec does not ask for never reaches
// DecodeMEKU6. The array reference makes a buffer of any other size a compile error, so addresses
// 0 to 255 stay in bounds.
TDataList ReadList(const uint8_t (&Mem)[256])
{
    TDataList l;
    MEKU6Addresses(l);
    for (auto& d : l) d->FValue = Mem[d->FAddr];
    return l;
}

TEST(FloatToBytes3, RoundsHalfUpOnTheDroppedByte)
{
    // One step of a 23-bit mantissa at 1.0, so the factor in each case is the mantissa itself.
    // 0xFF * 256 + 0x80 is 00 FF 80: the dropped 80 rounds FF up to 00 and carries 1 into M2,
    // which gives 0x81 with the sign bit.
    const double ulp = std::ldexp(1.0, -23);
    struct {
        double x;
        uint8_t e, m2, m1, m0;
    } cases[] = {
        {1.0, 127, 0x00, 0x00, 0x00},
        {1.0 + 0x7F * ulp, 127, 0x00, 0x00, 0x7F},                 // below half: cut
        {1.0 + 0x80 * ulp, 127, 0x00, 0x01, 0x80},                 // half: up, M0 kept
        {-(1.0 + (0xFF * 256 + 0x80) * ulp), 127, 0x81, 0x00, 0x80}, // M1 wraps, sign kept
        {1.0 + (0x7FFF * 256 + 0xC0) * ulp, 128, 0x00, 0x00, 0xC0}, // all ones: next power of two
        {-(1.0 + (0x7FFF * 256 + 0xC0) * ulp), 128, 0x80, 0x00, 0xC0},
        {0.0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t e, m2, m1, m0;
        FloatToBytes3(c.x, e, m2, m1, m0);
        EXPECT_EQ((std::vector<int>{e, m2, m1, m0}), (std::vector<int>{c.e, c.m2, c.m1, c.m0})) << c.x;
    }
}

TEST(MEKU6Codec, CalibrationKeepsTheChannelWithin32000)
{
    // Sensitivity times count plus zero must stay within +-32000 at both ends of the counts 0 to
    // 1023. 31.29 * 1023 is 32009.67 and fails; NaN and infinity have to be refused as well.
    struct {
        double s, z;
        bool valid;
    } cases[] = {
        {31.28, 0, true},   // 31999.44
        {31.29, 0, false},
        {0, 32000, true},
        {0.001, 32000, false}, // 32001.023
        {-31.28, 0, true},
        {0, -32001, false},
        {-1, 32000, true},  // 32000 at 0, -991 at 1023
        {NAN, 0, false},
        {0, INFINITY, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidMEKU6Calibration(c.s, c.z), c.valid) << c.s << " " << c.z;
}

TEST(MEKU6Codec, LimitBoundsFollowTheDecimals)
{
    // The bound shrinks with the decimals: at 3 it is 32, so 32.5 fails. At 4 decimals 3 passes
    // and 3.2 does not, although 3.2 * 10000 is just 32000. Decimals outside the list, 7 or -1,
    // are judged like none.
    struct {
        double v;
        int dp;
        bool valid;
    } cases[] = {{32000, 0, true}, {-32000, 0, true}, {32001, 0, false}, {32, 3, true},   {-32, 3, true},
                 {32.5, 3, false}, {3, 4, true},      {3.2, 4, false},   {32000, 7, true}, {32001, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(ValidMEKU6Limit(c.v, c.dp), c.valid) << c.v << " dp " << c.dp;
    // The divider is kept in one byte where 0 stands for 256, so 0 itself cannot be stored as a
    // divider.
    EXPECT_FALSE(ValidMEKU6RecRate(0));
    EXPECT_TRUE(ValidMEKU6RecRate(1));
    EXPECT_TRUE(ValidMEKU6RecRate(256));
    EXPECT_FALSE(ValidMEKU6RecRate(257));
}

TEST(MEKU6Codec, IntervalList)
{
    // 512 is eight doublings above 2 but sits at index 10, so the index has to be looked up and is
    // no logarithm. An interval the list lacks gives -1, even 65536, which the decoder can return.
    EXPECT_EQ(MEKU6IntervalIndex(512), 10);
    EXPECT_EQ(MEKU6IntervalIndex(1024), 11);
    EXPECT_EQ(MEKU6IntervalIndex(2), 0);
    EXPECT_EQ(MEKU6IntervalIndex(1000), -1);
    EXPECT_EQ(MEKU6IntervalIndex(65536), -1);
}

TEST(MEKU6Codec, DecodesTheParameterMemory)
{
    uint8_t mem[256] = {};
    mem[9] = 0x85;
    mem[16] = 0;
    mem[17] = 0; // 65536
    mem[20] = 0; // 256
    mem[32] = 3;
    uint8_t e, m2, m1, m0;
    FloatToBytes(31.25, e, m2, m1, m0);
    // Just three of the four bytes are stored, the sensitivity at 48 + 3 * channel and the zero at
    // 60 + 3 * channel. 31.25 and -100 have an empty last byte, so they compare exactly.
    mem[51] = e, mem[52] = m2, mem[53] = m1;
    FloatToBytes(-100, e, m2, m1, m0);
    mem[63] = e, mem[64] = m2, mem[65] = m1;
    const char name[] = "AB  ";
    for (int i = 0; i < 4; ++i) mem[144 + i] = static_cast<uint8_t>(name[i]);
    mem[144 + 9] = 2;
    mem[144 + 10] = 0xFB, mem[144 + 11] = 0x2E; // -1234
    mem[144 + 14] = 0x27, mem[144 + 15] = 0x0F; // 9999
    mem[160 + 9] = 7;                           // no such decimals: raw counts
    mem[160 + 10] = 0x80, mem[160 + 11] = 0x00;
    const TMEKU6Fields f = DecodeMEKU6(ReadList(mem));
    EXPECT_TRUE(f.Ramp);
    EXPECT_EQ(f.Interval, 65536u);
    EXPECT_EQ(f.RecRate, 256u);
    EXPECT_TRUE(f.RecActive);
    EXPECT_TRUE(f.Overwrite);
    EXPECT_EQ(f.Channels[1].Sens, 31.25);
    EXPECT_EQ(f.Channels[1].Zero, -100);
    EXPECT_EQ(f.Channels[1].Name, U"AB");
    EXPECT_EQ(f.Channels[1].DP, 2);
    EXPECT_DOUBLE_EQ(f.Channels[1].Min, -12.34);
    EXPECT_DOUBLE_EQ(f.Channels[1].Max, 99.99);
    EXPECT_EQ(f.Channels[2].DP, 0);
    EXPECT_EQ(f.Channels[2].Min, -32768);
    EXPECT_EQ(f.Channels[0].Sens, 0);
}

TEST(MEKU6Codec, WriteListInTheModulesOrder)
{
    TMEKU6Fields f;
    f.Flags = 0x85;
    f.Ramp = true;
    f.Interval = 65536;
    f.RecRate = 256;
    f.RecActive = true;
    f.Overwrite = false;
    for (auto& ch : f.Channels) ch = {U"CH1", U"cnts", 0, -10000, 10000, 1, 0};
    f.Channels[3] = {U" X ", U"mV", 0, -2.5, 3.5, 0.5, -2}; // halves to even
    TDataList normal;
    EncodeMEKU6(f, false, normal);
    const auto items = Items(normal);
    // Seven head bytes, six calibration bytes for each of four channels, then 13 per channel: four
    // each for name and unit, one for the decimals, two each for minimum and maximum.
    ASSERT_EQ(items.size(), 7u + 24u + 4 * 13u);
    // The ramp bit 0x80 is dropped outside internal mode, the interval is repeated at 18 and 19,
    // and 65536 and 256 are written as zeros. Sensitivity and zero alternate by channel, hence 60
    // before 51.
    const std::vector<std::pair<int, int>> head = {{9, 0x05}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {32, 1},
                                                   {48, 127}, {49, 0}, {50, 0},  {60, 0}, {61, 0}, {62, 0}, {51, 127}};
    EXPECT_EQ(std::vector(items.begin(), items.begin() + 14), head);
    const std::vector<std::pair<int, int>> ch4 = {{176, 'X'}, {177, ' '},  {178, ' '},  {179, ' '}, {180, 'm'},
                                                  {181, 'V'}, {182, ' '},  {183, ' '},  {185, 0},   {186, 0xFF},
                                                  {187, 0xFE}, {190, 0x00}, {191, 0x04}};
    EXPECT_EQ(std::vector(items.end() - 13, items.end()), ch4);
    TDataList internal;
    EncodeMEKU6(f, true, internal);
    EXPECT_EQ(internal.GetValue(9), 0x85);

    // What was written reads back as entered.
    uint8_t mem[256] = {};
    for (auto& d : normal) mem[d->FAddr] = d->FValue;
    const TMEKU6Fields back = DecodeMEKU6(ReadList(mem));
    EXPECT_EQ(back.Channels[3].Name, U"X");
    EXPECT_EQ(back.Channels[3].Sens, 0.5);
    EXPECT_EQ(back.Channels[3].Zero, -2);
    // The limits come back as rounded for the word, -2 for -2.5 and 4 for 3.5, not as typed.
    EXPECT_EQ(back.Channels[3].Min, -2);
    EXPECT_EQ(back.Channels[3].Max, 4);
    EXPECT_EQ(back.Channels[0].Max, 10000);
    EXPECT_EQ(back.Interval, 65536u);
}

} // namespace
