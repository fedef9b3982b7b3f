// The arithmetic of the acceleration and analog calibration.
#include "setup/common/uCalibration.h"

#include <gtest/gtest.h>

namespace {

using calib::TAccCalibration;

// The first reading has to map to +1 and the second to -1, which fixes gain = 2 / (a - b) and
// offset = 1 - a * gain. For -900 and 1100 that is a gain of -0.001 and an offset of 0.1, so a
// reversed sensor simply gets a negative gain.
TEST(AccCalibration, TwoPointMapsTheReadingsToPlusAndMinusOne)
{
    const std::pair<int32_t, int32_t> cases[] = {{1024, -1024}, {980, -1050}, {-900, 1100}, {1, 0}};
    for (auto [a, b] : cases) {
        float ofs = 7, gain = 7;
        ASSERT_TRUE(calib::CalcTwoPoint(a, b, ofs, gain));
        EXPECT_NEAR(a * gain + ofs, 1, 1e-5) << a << "/" << b;
        EXPECT_NEAR(b * gain + ofs, -1, 1e-5) << a << "/" << b;
    }
    // Equal readings leave no span to divide by. The call must fail and leave both outputs alone;
    // the differing start values would also reveal a swap.
    float ofs = 7, gain = 8;
    EXPECT_FALSE(calib::CalcTwoPoint(500, 500, ofs, gain));
    EXPECT_EQ(ofs, 7);
    EXPECT_EQ(gain, 8);
}

TEST(AccCalibration, StepsAxesAndMasks)
{
    // Indexed by step: 1 to 6 are the low range and 7 to 12 the high one, two steps per axis.
    // Steps 0 and 13 lie outside and give -1.
    const int axes[] = {-1, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, -1};
    for (int s = 0; s <= 13; ++s) EXPECT_EQ(TAccCalibration::StepAxis(s), axes[s]) << s;

    TAccCalibration c(true);
    const int32_t low[] = {0, 1000, -1000, 990, -1010, 1020, -980};
    for (int s = 1; s <= 6; ++s) c.SetReading(s, low[s]);
    // Step s sets bit s, so steps 1 to 6 give 2 + 4 + 8 + 16 + 32 + 64 = 126.
    EXPECT_EQ(c.Mask2G(), 126);
    EXPECT_TRUE(c.Is2g_OK());
    EXPECT_FALSE(c.Is10G_OK());
    float ofs = 0, gain = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(c.GetResult(i, ofs, gain));
        EXPECT_NEAR(low[2 * i + 1] * gain + ofs, 1, 1e-5);
    }
    // Readings of the high range left from an earlier run give nothing.
    for (int s = 7; s <= 12; ++s) c.SetStoredReading(s, s % 2 ? 200 : -200);
    // Calculating from stored readings succeeds, yet they don't count as steps taken, so the
    // results stay withheld.
    EXPECT_TRUE(c.Calc10g());
    EXPECT_FALSE(c.Is10G_OK());
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(c.GetResult(i, ofs, gain)) << i;
    EXPECT_FALSE(c.GetResult(6, ofs, gain));
    EXPECT_FALSE(c.GetResult(-1, ofs, gain));

    // A new run: five of six steps are not enough, whatever the fields hold.
    c.Begin();
    for (int s = 1; s <= 5; ++s) c.SetReading(s, low[s]);
    EXPECT_FALSE(c.Is2g_OK());
    // Step 6 repeats the 1020 of step 5. Only that axis loses its result; axis 0 still delivers
    // one.
    c.SetReading(6, low[5]); // Z: equal readings
    EXPECT_FALSE(c.Is2g_OK());
    EXPECT_TRUE(c.GetResult(0, ofs, gain));
    EXPECT_FALSE(c.GetResult(2, ofs, gain));

    TAccCalibration ta(false);
    ta.SetReading(7, 5); // no such step in one range
    EXPECT_EQ(ta.Mask10G(), 0);
    EXPECT_EQ(ta.Reading(7), 0);
}

TEST(AnalogCalibration, TwoPointsAndTargets)
{
    double gain = 0, ofs = 9;
    // Arguments are reading, target, reading, target. The outputs come as gain, then offset, the
    // reverse of CalcTwoPoint.
    ASSERT_TRUE(calib::CalcAnalogTwoPoint(0, 0, 4095, 3, gain, ofs));
    EXPECT_DOUBLE_EQ(gain, 3.0 / 4095);
    EXPECT_EQ(ofs, 0);
    ASSERT_TRUE(calib::CalcAnalogTwoPoint(400, 4, 2000, 20, gain, ofs));
    EXPECT_DOUBLE_EQ(gain, 0.01);
    EXPECT_NEAR(ofs, 0, 1e-12);
    gain = 5, ofs = 6;
    EXPECT_FALSE(calib::CalcAnalogTwoPoint(100, 0, 100, 3, gain, ofs));
    EXPECT_EQ(gain, 5);
    EXPECT_EQ(ofs, 6);

    // Indexed by mode. Mode 6, for example, is row 3, high point, channel 11, and AnalogMode must
    // lead back from row and point to 6.
    const calib::TAnalogTarget expect[] = {{1, false, 9}, {2, false, 10}, {1, true, 9},  {2, true, 10},
                                           {3, false, 11}, {4, false, 12}, {3, true, 11}, {4, true, 12}};
    for (int m = 0; m < 8; ++m) {
        calib::TAnalogTarget t{};
        ASSERT_TRUE(calib::AnalogTarget(m, t));
        EXPECT_EQ(t.Row, expect[m].Row);
        EXPECT_EQ(t.High, expect[m].High);
        EXPECT_EQ(t.Channel, expect[m].Channel);
        EXPECT_EQ(calib::AnalogMode(t.Row, t.High), m);
    }
    calib::TAnalogTarget t{};
    EXPECT_FALSE(calib::AnalogTarget(8, t));
}

} // namespace
