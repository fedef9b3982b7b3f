// The poll cycle of the online window on a fake clock: when the ticks start
// poll jobs, that a tick while a job is outstanding starts none, how soon a new
// rate applies, and that stopping and starting again never gives two jobs.
#include "online/tests/FakePollTimer.h"
#include "online/uOnlinePoll.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace online;

namespace {

// Poll jobs as threads that live until the test lets them end; a job ended by
// the window is gone when EndPollJob returns, and its end message is pending.
class TFakeJobs : public IPollJobs {
public:
    bool StartPollJob() override
    {
        ++Started;
        ++Alive;
        MaxAlive = std::max(MaxAlive, Alive);
        StartTimes.push_back(Clock().NowMs());
        return true;
    }
    void EndPollJob() override
    {
        ++EndCalls;
        if (Alive > 0) --Alive;
    }
    int Started = 0, Alive = 0, MaxAlive = 0, EndCalls = 0;
    std::vector<int64_t> StartTimes;
};

class PollCycle : public ::testing::Test {
protected:
    void SetUp() override { SetClock(clock); }
    void TearDown() override { SetClock(nullptr); }
    // The running job ends by itself and its message is handled.
    TPollEnd Finish(bool bDone)
    {
        if (jobs.Alive > 0) --jobs.Alive;
        return cycle.JobEnded(bDone);
    }
    std::shared_ptr<TFakeClock> clock = std::make_shared<TFakeClock>();
    onlinetest::TFakePollTimer timer{*clock};
    TFakeJobs jobs;
    int rate = 1000;
    TPollCycle cycle{&timer, jobs, [this] { return rate; }};
};

TEST_F(PollCycle, TheFirstPollStartsOneSecondAfterTheStartThenOneEveryRate)
{
    rate = 10000;
    const double t0 = Clock().NowDateTime();
    cycle.Start();
    timer.Advance(999);
    EXPECT_EQ(jobs.Started, 0);
    timer.Advance(1);
    ASSERT_EQ(jobs.Started, 1);
    EXPECT_NEAR((cycle.PollTime() - t0) * 86400.0, 1.0, 1e-6);
    EXPECT_TRUE(cycle.Busy());
    EXPECT_EQ(Finish(true), TPollEnd::Result);
    timer.Advance(9999);
    EXPECT_EQ(jobs.Started, 1);
    timer.Advance(1);
    EXPECT_EQ(jobs.Started, 2);
    EXPECT_EQ(jobs.StartTimes[1] - jobs.StartTimes[0], 10000);
}

TEST_F(PollCycle, ATickWhileAJobIsOutstandingStartsNoJob)
{
    cycle.Start();
    timer.Advance(1000);
    ASSERT_EQ(jobs.Started, 1);
    // A slow logger: five ticks pass while the job runs.
    EXPECT_EQ(timer.Advance(5000), 5);
    EXPECT_EQ(jobs.Started, 1);
    EXPECT_EQ(cycle.DroppedTicks(), 5);
    // The next poll starts at the first tick after the result.
    timer.Advance(300);
    Finish(true);
    timer.Advance(699);
    EXPECT_EQ(jobs.Started, 1);
    timer.Advance(1);
    EXPECT_EQ(jobs.Started, 2);
    EXPECT_EQ(jobs.MaxAlive, 1);
}

TEST_F(PollCycle, ANewRateAppliesWithinASecond)
{
    struct TCase {
        int From, To;
    };
    for (const TCase c : {TCase{60000, 1000}, TCase{10000, 2000}, TCase{1000, 60000}}) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        TFakeJobs j;
        int r = c.From;
        TPollCycle p(&timer, j, [&r] { return r; });
        p.Start();
        timer.Advance(1000);
        ASSERT_EQ(j.Started, 1);
        p.JobEnded(true);
        timer.Advance(c.From / 2); // half way to the next poll at the old rate
        const int before = j.Started;
        r = c.To;
        p.RateChanged();
        timer.Advance(999);
        EXPECT_EQ(j.Started, before);
        timer.Advance(1);
        EXPECT_EQ(j.Started, before + 1) << "the new rate waited for the old period";
        p.JobEnded(true);
        timer.Advance(c.To - 1);
        EXPECT_EQ(j.Started, before + 1);
        timer.Advance(1);
        EXPECT_EQ(j.Started, before + 2) << "the poll after that did not come at the new rate";
        p.Stop();
    }
}

TEST_F(PollCycle, StopEndsTheOutstandingJobAndANewStartNeverGivesTwoJobs)
{
    for (const bool bDone : {false, true}) {
        SCOPED_TRACE(bDone ? "the ended job reports done" : "the ended job reports the user abort");
        TFakeJobs j;
        TPollCycle p(&timer, j, [] { return 1000; });
        p.Start();
        timer.Advance(1000);
        ASSERT_EQ(j.Alive, 1);
        p.Stop();
        EXPECT_EQ(j.EndCalls, 1);
        EXPECT_EQ(j.Alive, 0) << "Stop returned before the job was gone";
        EXPECT_TRUE(p.Busy()) << "only the job's own message clears the busy flag";
        // Started again before the ended job's message arrived.
        p.Start();
        timer.Advance(3000);
        EXPECT_EQ(j.Started, 1);
        // The message of the ended job shows nothing and stops nothing.
        EXPECT_EQ(p.JobEnded(bDone), TPollEnd::Dropped);
        EXPECT_TRUE(p.Running());
        EXPECT_TRUE(timer.Enabled());
        timer.Advance(1000);
        EXPECT_EQ(j.Started, 2);
        EXPECT_EQ(j.MaxAlive, 1);
        // The new job's own error is reported.
        j.Alive = 0;
        EXPECT_EQ(p.JobEnded(false), TPollEnd::Error);
    }
}

TEST_F(PollCycle, AnErrorStopsPollingAndTheNextStartPollsAgain)
{
    cycle.Start();
    timer.Advance(1000);
    EXPECT_EQ(Finish(false), TPollEnd::Error);
    EXPECT_FALSE(cycle.Running());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(cycle.Busy());
    timer.Advance(5000);
    EXPECT_EQ(jobs.Started, 1);
    cycle.Start();
    timer.Advance(1000);
    EXPECT_EQ(jobs.Started, 2);
    // Stopping while no job is outstanding ends nothing.
    Finish(true);
    cycle.Stop();
    EXPECT_EQ(jobs.EndCalls, 0);
}

TEST_F(PollCycle, AJobThatCannotStartLeavesTheCycleFree)
{
    class TRefusing : public IPollJobs {
    public:
        bool StartPollJob() override { return ++Tries, false; }
        void EndPollJob() override { ++Ends; }
        int Tries = 0, Ends = 0;
    } refusing;
    TPollCycle p(&timer, refusing, [] { return 1000; });
    p.Start();
    timer.Advance(3000);
    EXPECT_EQ(refusing.Tries, 3) << "a refused start left the busy flag set";
    EXPECT_FALSE(p.Busy());
    p.Stop();
    EXPECT_EQ(refusing.Ends, 0);
}

} // namespace
