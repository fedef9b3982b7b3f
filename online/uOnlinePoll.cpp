#include "online/uOnlinePoll.h"

#include "foundation/uClock.h"

namespace online {

namespace {
constexpr int cFirstTickMs = 1000;
} // namespace

TPollCycle::TPollCycle(IPollTimer* Timer, IPollJobs& Jobs, std::function<int()> Rate)
    : FTimer(nullptr), FJobs(Jobs), FRate(std::move(Rate))
{
    SetTimer(Timer);
}

void TPollCycle::SetTimer(IPollTimer* Timer)
{
    if (FTimer) {
        FTimer->SetEnabled(false);
        FTimer->OnTimer = nullptr;
    }
    FTimer = Timer;
    if (!FTimer) return;
    FTimer->OnTimer = [this] { Tick(); };
    FTimer->SetInterval(cFirstTickMs);
    FTimer->SetEnabled(FRunning);
}

void TPollCycle::Start()
{
    FRunning = true;
    if (!FTimer) return;
    FTimer->SetInterval(cFirstTickMs);
    FTimer->SetEnabled(true);
}

void TPollCycle::Stop()
{
    FRunning = false;
    if (FTimer) FTimer->SetEnabled(false);
    if (!FBusy || FEndedByWindow) return;
    // The job may hold the port for a long time (it repeats its request to a
    // logger that does not answer): end it before anything else may use the port.
    FEndedByWindow = true;
    FJobs.EndPollJob();
}

void TPollCycle::Tick()
{
    if (!FRunning) return;
    if (FBusy) {
        ++FDropped;
        return;
    }
    FTime = Clock().NowDateTime();
    FBusy = true;
    if (FTimer) FTimer->SetInterval(FRate ? FRate() : cFirstTickMs);
    try {
        if (!FJobs.StartPollJob()) FBusy = false;
    } catch (...) {
        FBusy = false; // no job was started
        throw;
    }
}

void TPollCycle::RateChanged()
{
    if (FTimer) FTimer->SetInterval(cFirstTickMs);
}

TPollEnd TPollCycle::JobEnded(bool bDone)
{
    FBusy = false;
    if (FEndedByWindow) {
        FEndedByWindow = false;
        return TPollEnd::Dropped;
    }
    if (bDone) return TPollEnd::Result;
    FRunning = false;
    if (FTimer) FTimer->SetEnabled(false);
    return TPollEnd::Error;
}

} // namespace online
