#pragma once
// A program stopped by a signal while its job talks to a simulated logger:
// the job must end as its Stop button ends it, so the logger hears nothing
// more, and the program must end on its own, long before the stop's last
// resort (the message loop ended 8 s after the signal) would end it.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/tests/ChildProcess.h"
#include "sim/SimLogger.h"

namespace sim {

inline int RequestCount(const std::vector<TSimFrame>& Frames)
{
    return int(std::count_if(Frames.begin(), Frames.end(),
                             [](const TSimFrame& f) { return f.Kind == TFrameKind::Request; }));
}

struct TStopDuringJob {
    bool bJobRan = false;  // the job had sent its first requests when the signal went
    int nExit = -3;        // as WaitExit gives it: -1 still running at the bound
    int nRequestsAfter = 0; // requests the logger heard after the signal
};

// Slows every reply of Logger by ReplyMs, starts the program (Start gives its
// pid), waits until it has sent Requests requests, sends Signal and waits for
// the program's end. A job that looks at its cancel between requests sends at
// most the one it was about to send; the bound (7 s) is generous against the
// 2 s a stop may take and still below the last resort's 8 s.
inline TStopDuringJob StopDuringJob(TSimLogger& Logger, const std::function<pid_t()>& Start, int Signal,
                                    int Requests, int ReplyMs = 100)
{
    TStopDuringJob r;
    Logger.Inject(TFault::Delay, 100000, ReplyMs);
    const pid_t pid = Start();
    if (pid <= 0) return r;
    r.bJobRan = Logger.WaitFrames([&](const std::vector<TSimFrame>& f) { return RequestCount(f) >= Requests; },
                                  30000);
    const int before = RequestCount(Logger.Frames());
    ::kill(pid, Signal);
    r.nExit = WaitExit(pid, 7000);
    r.nRequestsAfter = RequestCount(Logger.Frames()) - before;
    return r;
}

} // namespace sim
