/*
 * Supplies the simulated time from one process-wide clock guarded by a mutex. SimNow asks an
 * installed source if there is one; otherwise it takes the PC's time or, once a speed was set, a
 * base time plus scaled elapsed time. TSimManualClock installs such a source for its lifetime.
 */
#include "sim/SimClock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

#include "foundation/uDateTime.h"

namespace sim {

namespace {

struct TClock {
    std::mutex Lock;
    double Speed = 1;
    double BaseDays = 0; // simulated time at BaseReal; 0: not set, take Now()
    std::chrono::steady_clock::time_point BaseReal;
    std::function<double()> Source;
};

TClock& Clock()
{
    static TClock c;
    return c;
}

// The caller holds c.Lock. At speed 60, 60 real seconds add 3600 / 86400 = 1/24 day.
double RunningDays(TClock& c)
{
    if (c.BaseDays == 0) return Now();
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.BaseReal).count();
    return c.BaseDays + real * c.Speed / 86400.0;
}

} // namespace

double SimNow()
{
    auto& c = Clock();
    std::function<double()> source;
    {
        std::lock_guard<std::mutex> g(c.Lock);
        if (!c.Source) return RunningDays(c);
        source = c.Source;
    }
    // Called without the lock, as a source that used this clock's functions would otherwise
    // deadlock.
    return source();
}

void SetSimSpeed(double Speed)
{
    if (!(Speed > 0)) return;
    auto& c = Clock();
    std::lock_guard<std::mutex> g(c.Lock);
    // Has to come first: it settles the time reached with the old base and speed, which the next
    // lines replace.
    c.BaseDays = RunningDays(c);
    c.BaseReal = std::chrono::steady_clock::now();
    c.Speed = Speed;
}

double SimSpeed()
{
    auto& c = Clock();
    std::lock_guard<std::mutex> g(c.Lock);
    return c.Speed;
}

void SetSimClock(std::function<double()> Now)
{
    auto& c = Clock();
    std::lock_guard<std::mutex> g(c.Lock);
    c.Source = std::move(Now);
}

int64_t SimUnitsOf(double Days, int64_t PerSecond)
{
    return std::llround((Days - Date2000) * 86400.0 * double(PerSecond));
}

double SimDaysOfUnits(int64_t Units, int64_t PerSecond) { return Date2000 + double(Units) / double(PerSecond) / 86400.0; }

struct TSimManualClock::TState {
    std::atomic<double> Days{0};
};

TSimManualClock::TSimManualClock(double Start) : FState(new TState)
{
    FState->Days = Start;
    TState* s = FState;
    SetSimClock([s] { return s->Days.load(); });
}

TSimManualClock::~TSimManualClock()
{
    // The installed function reads the state, so it is withdrawn before the delete.
    SetSimClock(nullptr);
    delete FState;
}

void TSimManualClock::AdvanceSeconds(double Seconds)
{
    double d = FState->Days.load();
    // A failed exchange reloads d, so a concurrent advance is not lost.
    while (!FState->Days.compare_exchange_weak(d, d + Seconds / 86400.0)) {
    }
}

} // namespace sim
