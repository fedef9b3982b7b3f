#include "foundation/uClock.h"

#include <atomic>
#include <mutex>
#include <thread>

int64_t TSystemClock::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TSystemClock::SleepMs(int64_t ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t TFakeClock::NowMs() { return FNow; }

void TFakeClock::SleepMs(int64_t ms)
{
    if (ms <= 0) return;
    FNow += ms;
    FSlept += ms;
    if (FRealDivisor > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms / FRealDivisor));
}

void TFakeClock::Advance(int64_t ms) { FNow += ms; }

namespace {
std::mutex gClockMutex;
std::shared_ptr<IClock> gClock;
}

IClock& Clock()
{
    std::lock_guard<std::mutex> lock(gClockMutex);
    if (!gClock) gClock = std::make_shared<TSystemClock>();
    return *gClock;
}

void SetClock(std::shared_ptr<IClock> clock)
{
    std::lock_guard<std::mutex> lock(gClockMutex);
    gClock = clock ? std::move(clock) : std::make_shared<TSystemClock>();
}
