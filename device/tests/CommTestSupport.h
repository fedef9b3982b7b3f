#pragma once
// Helpers of the link-layer tests: a fake clock for the fixed waits, a log
// that collects the report lines, job threads whose job is a lambda, and
// waiting for the end of a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/uCommThread1V0.h"
#include "device/uCommThreadCrc8.h"
#include "foundation/uClock.h"
#include "foundation/uThreads.h"

namespace commtest {

class TFakeClockScope {
public:
    // The wall-clock time starts at the real one: the simulated loggers answer
    // the PC's date (a clock at 2000-01-01 00:00:00 would be all zero bytes).
    TFakeClockScope() : clock(std::make_shared<TFakeClock>())
    {
        clock->SetDateTime(TSystemClock().NowDateTime());
        SetClock(clock);
    }
    ~TFakeClockScope() { SetClock(nullptr); }
    std::shared_ptr<TFakeClock> clock;
};

class TLog {
public:
    TAddReport Callback()
    {
        return [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(FMutex);
            FLines.push_back(s);
        };
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FLines;
    }
    int Count(const std::string& s) const
    {
        auto l = Lines();
        return static_cast<int>(std::count(l.begin(), l.end(), s));
    }
    bool Has(const std::string& s) const { return Count(s) > 0; }

private:
    mutable std::mutex FMutex;
    std::vector<std::string> FLines;
};

// Set when a job thread object is destroyed (it frees itself).
class TFreed {
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFreed = true;
        FCond.notify_all();
    }
    bool Wait(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        return FCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FFreed; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FFreed = false;
};

// A job thread of class TBase that marks TFreed when it is destroyed (it frees
// itself when its job ends).
template <class TBase>
class TMarksFreed : public TBase {
public:
    template <class... TArgs>
    explicit TMarksFreed(std::shared_ptr<TFreed> freed, TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...), FFreedFlag(std::move(freed))
    {
    }
    ~TMarksFreed() override { FFreedFlag->Set(); }

private:
    std::shared_ptr<TFreed> FFreedFlag;
};

// A job thread whose job is a lambda; it marks TFreed when it is destroyed.
template <class TBase, class TSelf>
class TLambdaJob : public TBase {
public:
    using TJob = std::function<void(TSelf&)>;
    template <class TPort>
    TLambdaJob(HWND h, TAddReport report, TPort port, TJob job, std::shared_ptr<TFreed> freed)
        : TBase(h, std::move(report), port), FJob(std::move(job)), FFreedFlag(std::move(freed))
    {
    }
    ~TLambdaJob() override
    {
        if (FFreedFlag) FFreedFlag->Set();
    }

protected:
    void ExecuteCmd() override
    {
        if (FJob) FJob(static_cast<TSelf&>(*this));
    }

private:
    TJob FJob;
    std::shared_ptr<TFreed> FFreedFlag;
};

// The protected operations are public here so the lambda can drive them.
class TCrc8Job : public TLambdaJob<crc8::TCommThread, TCrc8Job> {
public:
    using TLambdaJob::TLambdaJob;
    using crc8::TCommThread::Command;
    using crc8::TCommThread::Command8;
    using crc8::TCommThread::Drains;
    using crc8::TCommThread::FbOK;
    using crc8::TCommThread::FErrCnt;
    using crc8::TCommThread::FSpeed;
    using crc8::TCommThread::FSpeedAct;
    using crc8::TCommThread::ReadIdentity;
    using crc8::TCommThread::SetSpeed;
    using crc8::TCommThread::SwitchSpeed;
    using crc8::TCommThread::Sync;
    using crc8::TCommThread::Transfer;
};

class TModularJob : public TLambdaJob<modular::TCommThread, TModularJob> {
public:
    using TLambdaJob::TLambdaJob;
    using modular::TCommThread::Command;
    using modular::TCommThread::CommandWait;
    using modular::TCommThread::Drains;
    using modular::TCommThread::Transfer;
};

// Real milliseconds, to check how soon a job ends.
inline int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the job's tmDONE or tmERROR; fails the test on a time-out.
inline TMessage WaitJobEnd(TQueueWindow& win, int timeoutMs = 20000)
{
    TMessage m;
    for (;;) {
        if (!win.Queue().Wait(m, timeoutMs)) {
            ADD_FAILURE() << "job did not end";
            return {};
        }
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
    }
}

// Waits for a job's end message (tmDONE or tmERROR on Msg) while serving the
// calls it synchronises with this thread (a reader's question), and with Ended
// until the job thread has let go of itself as well. Turn runs between waits
// (a test's cancel). An empty message (Msg 0) after TimeoutMs.
inline TMessage WaitJobEndServing(TQueueWindow& win, const std::function<bool()>& Ended = {}, int timeoutMs = 60000,
                                  const std::function<void()>& Turn = {}, unsigned Msg = WM_COMM_THREAD)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    TMessage end;
    bool bEnded = false;
    while (std::chrono::steady_clock::now() < deadline) {
        CheckSynchronize(2);
        TMessage m;
        if (!bEnded && win.Queue().Wait(m, 2) && m.Msg == Msg &&
            (m.wParam == tmDONE || m.wParam == tmERROR)) {
            end = m;
            bEnded = true;
        }
        if (bEnded && (!Ended || Ended())) return end;
        if (Turn) Turn();
    }
    return {};
}

// Runs one job of a new job thread of class TJobThread (made from the window
// and Args) to its end message, and waits until the thread has freed itself.
template <class TJobThread, class... TArgs>
TMessage RunFreeingJob(TQueueWindow& win, int Job, TArgs&&... Args)
{
    win.Queue().Drain();
    auto freed = std::make_shared<TFreed>();
    auto* t = new TMarksFreed<TJobThread>(freed, win.Handle(), std::forward<TArgs>(Args)...);
    t->Start(Job);
    const TMessage end = WaitJobEnd(win, 60000);
    EXPECT_TRUE(freed->Wait(5000));
    return end;
}

// The lParams of the messages with this code, in order.
inline std::vector<LPARAM> Params(TQueueWindow& win, TThreadMsg code)
{
    std::vector<LPARAM> r;
    for (auto& m : win.Queue().Seen())
        if (m.Msg == WM_COMM_THREAD && m.wParam == code) r.push_back(m.lParam);
    return r;
}

inline std::vector<int> Codes(TQueueWindow& win)
{
    std::vector<int> r;
    for (auto& m : win.Queue().Seen())
        if (m.Msg == WM_COMM_THREAD) r.push_back(static_cast<int>(m.wParam));
    return r;
}

} // namespace commtest
