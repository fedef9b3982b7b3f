/*
 * Supplies the time and the waits, from the system or from a fake that tests move by hand. Callers
 * go through Clock(), which creates the system clock on first use; SetClock replaces it under the
 * same mutex.
 */
#include "foundation/uClock.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <time.h>

#include "foundation/uDateTime.h"

double IClock::NowDateTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    int sec = local.tm_sec > 59 ? 59 : local.tm_sec; // leap second
    TryEncodeTime(local.tm_hour, local.tm_min, sec, static_cast<int>(ts.tv_nsec / 1000000), time);
    return date + time;
}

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
    // With a divisor of 10, a wait of 500 ms counts in full but really sleeps 50 ms.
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

// The old clock is released here, so a reference from Clock() must not outlive the swap unless
// someone else holds that clock.
void SetClock(std::shared_ptr<IClock> clock)
{
    std::lock_guard<std::mutex> lock(gClockMutex);
    gClock = clock ? std::move(clock) : std::make_shared<TSystemClock>();
}
