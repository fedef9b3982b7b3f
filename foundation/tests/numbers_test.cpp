/*
 * Checks the number helpers on fixed inputs: float markers, bits of 64-bit masks, raw value
 * limits, rounding, and option lists with their clamps. The one shared state is rsAxisSideList,
 * which its test changes and resets.
 */
#include "foundation/uNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SampleValues, MarkersByBitPattern)
{
    // The markers are NaNs, which compare unequal even to themselves, so they are told apart by
    // their bits. An ordinary NaN such as 0x7FC00000 is no marker and classifies as 0.
    EXPECT_EQ(SingleBits(NoValue), 0xFFFFFFFFu);
    EXPECT_EQ(SingleBits(GapValue), 0xFFFFFFFEu);
    const std::pair<uint32_t, int> cases[] = {
        {0xFFFFFFFFu, 1}, {0xFFFFFFFEu, 2}, {0x7FC00000u, 0}, {0xFFFFFFFDu, 0}, {0x00000000u, 0}, {0x3F800000u, 0},
    };
    for (const auto& [bits, kind] : cases) EXPECT_EQ(ClassifySampleValue(std::bit_cast<float>(bits)), kind) << bits;
    EXPECT_TRUE(IsNanValue(NoValue));
    EXPECT_TRUE(IsNanValue(GapValue));
    EXPECT_TRUE(IsNanValue(std::bit_cast<float>(0x7FC00000u)));
    EXPECT_FALSE(IsNanValue(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(IsNanValue(-std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(IsNanValue(1.5f));
}

TEST(Masks, BitsOfChannelMasks)
{
    EXPECT_EQ(CountBits64(0), 0);
    EXPECT_EQ(CountBits64(-1), 64);
    // The first argument counts set bits from 0. The mask 10 has bits 1 and 3 set, so 0 gives 1, 1
    // gives 3, and 2 finds none, reported as 64.
    EXPECT_EQ(IndexOfBit64(0, 0), 64);
    EXPECT_EQ(IndexOfBit64(1, 10), 3);
    EXPECT_EQ(IndexOfBit64(0, 10), 1);
    EXPECT_EQ(IndexOfBit64(2, 10), 64);
    EXPECT_EQ(IndexOfBit64(0, INT64_MIN), 63);
    // Bit 3 of 10 has one set bit below it, hence rank 1. A position below the lowest set bit
    // gives -1, one past the top the highest rank.
    EXPECT_EQ(RankOfBit64(3, 10), 1);
    EXPECT_EQ(RankOfBit64(0, 10), -1);
    EXPECT_EQ(RankOfBit64(-1, 10), -1);
    EXPECT_EQ(RankOfBit64(63, -1), 63);
    EXPECT_EQ(RankOfBit64(100, 10), 1);
    // the two are inverse on a mask's set bits
    const int64_t mask = 0x0000F00F000000A5;
    for (int n = 0; n < CountBits64(mask); ++n) EXPECT_EQ(RankOfBit64(IndexOfBit64(n, mask), mask), n);
    EXPECT_EQ(Power2(0), 1);
    EXPECT_EQ(Power2(1), 2);
    EXPECT_EQ(static_cast<uint64_t>(Power2(63)), 0x8000000000000000u);
    // Exponents outside 0 to 63 give 1, the same result as exponent 0.
    EXPECT_EQ(Power2(64), 1);
    EXPECT_EQ(Power2(-3), 1);
    EXPECT_EQ(AsInt64(-5), -5);
}

TEST(RawValues, ModularLoggerChecks)
{
    EXPECT_TRUE(IsValidRawValue(-32000));
    EXPECT_TRUE(IsValidRawValue(32000));
    EXPECT_FALSE(IsValidRawValue(32001));
    EXPECT_FALSE(IsValidRawValue(-32001));
    EXPECT_TRUE(IsEndRawValue(0x7FFF));
    EXPECT_FALSE(IsEndRawValue(32003));
    EXPECT_TRUE(IsEventRawValue(32003));
    // The first number counts 256 each: 1 * 256 + 20 = 276.
    EXPECT_EQ(MakeVersion(1, 20), 276);
    EXPECT_EQ(MakeVersion(4, 2), 0x0402);
}

TEST(Rounding, HalvesToEven)
{
    const std::pair<double, int64_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& [v, r] : cases) EXPECT_EQ(Round(v), r) << v;
}

TEST(OptionLists, ListsAndClamps)
{
    EXPECT_EQ(GetAxisSideList(), "inaktiv,links,rechts");
    EXPECT_EQ(GetLineTypeList(), "Linie,Linie+Punkt,Punkt");
    rsAxisSideList.Set("inactive,left,right");
    EXPECT_EQ(GetAxisSideList(), "inactive,left,right");
    rsAxisSideList.Reset();
    EXPECT_EQ(CommaTextToList(GetNumberFormatList()), (std::vector<std::string>{"0", "0.0", "#.#", "#.0", "0.0E+00"}));
    EXPECT_EQ(CommaTextToList(GetWidthList()).size(), 10u);
    // Empty items count, even after the last comma; quotes keep an inner space, and the space
    // before d is dropped.
    EXPECT_EQ(CommaTextToList("a,,\"b c\", d,"), (std::vector<std::string>{"a", "", "b c", "d", ""}));
    EXPECT_EQ(ClampWidth(0), 1);
    EXPECT_EQ(ClampWidth(11), 10);
    EXPECT_EQ(ClampWidth(5), 5);
    EXPECT_EQ(ClampAxisSide(5), 2);
    EXPECT_EQ(ClampAxisSide(-1), 0);
    // Too large a line type falls back to 0, not to the nearest valid value as the axis side does.
    EXPECT_EQ(ClampLineType(5), 0);
    EXPECT_EQ(ClampLineType(2), 2);
    std::vector<std::string> items{"0", "0.0"};
    AddComboItem(items, "0.0");
    AddComboItem(items, "0.00");
    EXPECT_EQ(items, (std::vector<std::string>{"0", "0.0", "0.00"}));
}

} // namespace
