#pragma once
// A poll timer on a fake clock, for the tests of the poll cycle and of the
// online window: Advance moves the clock on and fires every tick that falls
// due on the way, each at its own time. As a QTimer does, it counts a new
// period from the moment its interval is set or it is switched on.
#include "foundation/uClock.h"
#include "online/uOnlinePoll.h"

#include <cstdint>

namespace onlinetest {

class TFakePollTimer : public online::IPollTimer {
public:
    explicit TFakePollTimer(TFakeClock& Clock) : FClock(Clock) {}

    int Interval() const override { return FInterval; }
    void SetInterval(int Ms) override
    {
        FInterval = Ms;
        FDue = FClock.NowMs() + Ms;
    }
    bool Enabled() const override { return FEnabled; }
    void SetEnabled(bool b) override
    {
        if (b && !FEnabled) FDue = FClock.NowMs() + FInterval;
        FEnabled = b;
    }
    // Moves the clock on by Ms; returns the number of ticks fired.
    int Advance(int64_t Ms)
    {
        const int64_t end = FClock.NowMs() + Ms;
        int n = 0;
        while (FEnabled && FDue <= end) {
            if (FDue > FClock.NowMs()) FClock.Advance(FDue - FClock.NowMs());
            FDue += FInterval;
            ++n;
            if (OnTimer) OnTimer();
        }
        if (end > FClock.NowMs()) FClock.Advance(end - FClock.NowMs());
        return n;
    }
    int64_t Due() const { return FDue; }

private:
    TFakeClock& FClock;
    bool FEnabled = false;
    int FInterval = 1000;
    int64_t FDue = 0;
};

} // namespace onlinetest
