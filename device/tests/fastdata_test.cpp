#include "device/uFastDataQirTa.h"
#include "sim/SimFastData.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct TSample {
    int64_t time;
    int16_t value;
    bool operator==(const TSample&) const = default;
};

constexpr int64_t cDT = 640; // 1600 Hz in device ticks
constexpr int16_t cGap = TFastData::cGapValue;

// Feeds synthetic blocks and keeps what comes out per channel.
class FastDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fd.SetSink([this](uint32_t ch, int64_t t, int16_t v) { out[ch].push_back({t, v}); });
        fd.Start();
    }

    void Begin(TFastDataMode mode, int64_t dt = cDT, int columns = 4)
    {
        ASSERT_TRUE(fd.SetMode(mode));
        if (mode == mdfADC) fd.SetChID(9, 10, 12, 11);
        else fd.SetChID(2, 3, 13, 4);
        TFastDataLine l;
        for (int c = 0; c < columns; ++c) l.valid[c] = true;
        fd.SetChData(l);
        fd.SetInterval(dt);
        cols = columns;
    }

    // One block: pre pre-trigger lines, then post lines, fed at once.
    void Block(uint32_t no, int64_t time, int pre, int post, uint8_t ctrl = 0, int16_t dt2 = 0)
    {
        sim::TFastStream s(cols, value);
        s.Block(no, time, pre, post, ctrl, dt2).Feed(fd);
        value = s.NextValue();
    }

    std::vector<TSample> Channel(uint32_t ch) { return out[ch]; }

    TFastData fd;
    std::map<uint32_t, std::vector<TSample>> out;
    int16_t value = 1;
    int cols = 4;
};

// n samples from t0 at interval dt with values from v0.
std::vector<TSample> Samples(int64_t t0, int64_t dt, int n, int16_t v0)
{
    std::vector<TSample> r;
    for (int i = 0; i < n; ++i) r.push_back({t0 + i * dt, static_cast<int16_t>(v0 + i)});
    return r;
}

void Append(std::vector<TSample>& a, const std::vector<TSample>& b) { a.insert(a.end(), b.begin(), b.end()); }

TEST_F(FastDataTest, ContinuousAccelerationKeepsEveryLineOnItsTimeAcrossHalfEmissions)
{
    Begin(mdfACC);
    const int64_t t0 = 1000000;
    // 150 blocks of 10 lines: more than 100 pending blocks emit the older half.
    for (int k = 0; k < 150; ++k) Block(100 + 10 * k, t0 + 10 * k * cDT, 0, 10);
    EXPECT_GT(Channel(2).size(), 0u); // emitted before the end
    fd.Finish();

    EXPECT_EQ(Channel(2), Samples(t0, cDT, 1500, 1));
    // Every column goes to its channel.
    ASSERT_EQ(Channel(4).size(), 1500u);
    EXPECT_EQ(Channel(3)[7].value, 8 + 1);
    EXPECT_EQ(Channel(13)[7].value, 8 + 2);
    EXPECT_EQ(Channel(4)[7].value, 8 + 3);
}

TEST_F(FastDataTest, IntervalIsDerivedFromTheBlockTimes)
{
    // The blocks say 700 ticks per line although the nominal interval is 640.
    Begin(mdfACC, cDT, 1);
    for (int k = 0; k < 5; ++k) Block(10 * k, 5000 + 10 * k * 700, 0, 10);
    fd.Finish();
    EXPECT_EQ(Channel(2), Samples(5000, 700, 50, 1));
}

TEST_F(FastDataTest, JumpOfTwentySamplesAddsAGapAndAdvancesNineteenIntervals)
{
    Begin(mdfACC, cDT, 1);
    const int64_t t0 = 0x10000;
    for (int k = 0; k < 3; ++k) Block(100 + 10 * k, t0 + 10 * k * cDT, 0, 10);
    // The last line was number 129; the next block starts at 149.
    Block(149, t0 + 49 * cDT, 0, 10);
    Block(159, t0 + 59 * cDT, 0, 10);
    fd.Finish();

    std::vector<TSample> expect = Samples(t0, cDT, 30, 1);
    expect.push_back({t0 + 49 * cDT - 1, cGap});
    Append(expect, Samples(t0 + 49 * cDT, cDT, 20, 31));
    EXPECT_EQ(Channel(2), expect);
}

TEST_F(FastDataTest, SmallJumpMovesTimeWithoutGapMarker)
{
    Begin(mdfACC, cDT, 1);
    for (int k = 0; k < 3; ++k) Block(10 * k, 10 * k * cDT, 0, 10);
    Block(35, 35 * cDT, 0, 10); // five samples missing: time passes, no marker
    Block(45, 45 * cDT, 0, 10);
    fd.Finish();
    std::vector<TSample> expect = Samples(0, cDT, 30, 1);
    Append(expect, Samples(35 * cDT, cDT, 20, 31));
    EXPECT_EQ(Channel(2), expect);
}

TEST_F(FastDataTest, PauseEndsTheSequenceAndTheNextBlockStartsWithItsOwnTime)
{
    Begin(mdfACC, cDT, 1);
    for (int k = 0; k < 4; ++k) Block(10 * k, 10 * k * cDT, 0, 10);
    const int64_t later = 30 * cDT + TFastData::cPauseTicks + 12345;
    Block(40, later, 0, 10);
    EXPECT_EQ(Channel(2).size(), 0u);
    Block(50, later + 10 * cDT, 0, 10); // the pause is decided when the block is closed
    EXPECT_EQ(Channel(2), Samples(0, cDT, 40, 1));
    fd.Finish();
    std::vector<TSample> expect = Samples(0, cDT, 40, 1);
    Append(expect, Samples(later, cDT, 20, 41));
    EXPECT_EQ(Channel(2), expect);
}

TEST_F(FastDataTest, SingleBlockUsesItsDurationOnlyNearTheNominalInterval)
{
    // dt2 * 1000 / lines: 105 -> 10500 (5 % off, used), 115 -> 11500 (15 % off).
    Begin(mdfACC, 10000, 1);
    Block(0, 500000, 0, 10, 0, 105);
    fd.Finish();
    EXPECT_EQ(Channel(2), Samples(500000, 10500, 10, 1));

    out.clear();
    value = 1;
    fd.Start();
    Begin(mdfACC, 10000, 1);
    Block(0, 500000, 0, 10, 0, 115);
    fd.Finish();
    EXPECT_EQ(Channel(2), Samples(500000, 10000, 10, 1));
}

TEST_F(FastDataTest, TwoShockEventsCutTheFirstAtThePretriggerOfTheSecond)
{
    Begin(mdfSHOCK, cDT, 1);
    const int64_t tA = 2000000;
    Block(1000, tA, 5, 10, 2);          // event 1: 5 pre-trigger lines, then 10
    Block(1010, tA + 10 * cDT, 0, 10);  // its continuation (1000 + 15 - 5)
    const int64_t tE = tA + 17 * cDT;   // event 2: pre-trigger from tA + 12 dt
    Block(5000, tE, 5, 10, 2);
    Block(5010, tE + 10 * cDT, 0, 4);   // continuation of event 2
    fd.Finish();

    std::vector<TSample> expect = Samples(tA - 5 * cDT, cDT, 15, 1);  // event 1, no marker before it
    Append(expect, Samples(tA + 10 * cDT, cDT, 2, 16));                 // continuation up to tA + 12 dt
    expect.push_back({tE - 5 * cDT - 1, cGap});
    Append(expect, Samples(tE - 5 * cDT, cDT, 19, 26));                 // event 2 whole
    EXPECT_EQ(Channel(2), expect);
}

TEST_F(FastDataTest, LongShockEventIsNotCutByTheLimitOfItsOwnStart)
{
    Begin(mdfSHOCK, cDT, 1);
    Block(1000, 3000000, 5, 10, 2);
    const int64_t tE = 3000000 + 100 * cDT;
    Block(2000, tE, 5, 5, 2); // event 2
    // Event 2 goes on for more than 100 blocks, so its older half is emitted
    // while it lasts.
    uint32_t no = 2005;
    for (int k = 0; k < 120; ++k, no += 10) Block(no, tE + (5 + 10 * k) * cDT, 0, 10);
    fd.Finish();
    const auto ch = Channel(2);
    ASSERT_EQ(ch.size(), 15u + 1 + 10 + 1200);
    EXPECT_EQ(ch[15].value, cGap);
    const std::vector<TSample> event2(ch.begin() + 16, ch.end());
    EXPECT_EQ(event2, Samples(tE - 5 * cDT, cDT, 1210, 16));
}

TEST_F(FastDataTest, FastAnalogUsesTheNominalIntervalAndFinishEmitsTheLastBlock)
{
    Begin(mdfADC, 1000, 2);
    Block(0, 100000, 0, 8);
    Block(8, 108000, 0, 8);
    Block(40, 140000 + 77, 0, 8); // 24 samples missing: marker; its own time
    EXPECT_EQ(Channel(9).size(), 8u); // one block per new header
    fd.Finish();
    std::vector<TSample> expect = Samples(100000, 1000, 16, 1);
    expect.push_back({116000 - 1, cGap});
    Append(expect, Samples(140077, 1000, 8, 17));
    EXPECT_EQ(Channel(9), expect);
    ASSERT_EQ(Channel(10).size(), expect.size());
    EXPECT_EQ(Channel(10)[0].value, 2);
    EXPECT_TRUE(Channel(12).empty()); // columns not in use
}

TEST_F(FastDataTest, ModeIsSetOnceAndLinkOnlyContinuesTheOpenBlockOnce)
{
    EXPECT_EQ(fd.GetMode(), mdfNEW);
    TFastDataHeader h;
    h.no = 7;
    EXPECT_FALSE(fd.LinkBlock(h)); // no block yet
    Begin(mdfACC, cDT, 1);
    EXPECT_FALSE(fd.SetMode(mdfSHOCK));
    EXPECT_EQ(fd.GetMode(), mdfACC);

    Block(7, 0, 0, 4);
    EXPECT_TRUE(fd.LinkBlock(h));
    EXPECT_FALSE(fd.LinkBlock(h));
    h.no = 8;
    EXPECT_FALSE(fd.LinkBlock(h));
    // Lines after the link belong to the same block.
    TFastDataLine l;
    l.valid[0] = true;
    l.ch[0] = 99;
    fd.AddData(l);
    fd.Finish();
    const auto ch = Channel(2);
    ASSERT_EQ(ch.size(), 5u);
    EXPECT_EQ(ch[4], (TSample{4 * cDT, 99}));
    // After Finish nothing is taken any more.
    fd.AddData(l);
    EXPECT_TRUE(fd.NewBlock(h));
    fd.Finish();
    EXPECT_EQ(Channel(2).size(), 5u);
}

TEST_F(FastDataTest, BlockContinuedOnTheNextPageKeepsItsLineNumbers)
{
    Begin(mdfACC, cDT, 1);
    sim::TFastStream s(1);
    s.Block(100, 0, 0, 3).Link(2).Block(105, 5 * cDT, 0, 3).Feed(fd);
    fd.Finish();
    EXPECT_EQ(Channel(2), Samples(0, cDT, 8, 1));
}

TEST_F(FastDataTest, LineRingNeverOverwritesLinesNotYetEmitted)
{
    Begin(mdfACC, cDT, 1);
    // Four blocks of 60000 lines: more than the 200000 lines of the ring.
    for (int k = 0; k < 4; ++k) Block(60000 * k, 60000 * k * cDT, 0, 60000);
    fd.Finish();
    const auto ch = Channel(2);
    ASSERT_EQ(ch.size(), 240000u);
    for (size_t i = 0; i < ch.size(); ++i) {
        ASSERT_EQ(ch[i].time, int64_t(i) * cDT) << i;
        ASSERT_EQ(ch[i].value, static_cast<int16_t>(1 + i)) << i;
    }
}

} // namespace
