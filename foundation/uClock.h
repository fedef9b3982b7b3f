#pragma once
// Time source and sleeper behind every fixed protocol wait, so tests can run the
// real job threads without real waits.
#include <chrono>
#include <atomic>
#include <cstdint>
#include <memory>

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale.
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int64_t ms) = 0;
    // Local wall-clock time as a date-time value (days since 1899-12-30).
    virtual double NowDateTime();
};

// The real clock.
class TSystemClock : public IClock {
public:
    int64_t NowMs() override;
    void SleepMs(int64_t ms) override;
};

// A clock whose sleeps only advance its own time (optionally scaled down to a
// real sleep of `realDivisor`-th of the request, for code that waits on a device).
// Its wall-clock time starts at 2000-01-01 00:00 unless set.
class TFakeClock : public IClock {
public:
    explicit TFakeClock(int64_t realDivisor = 0) : FRealDivisor(realDivisor) {}
    int64_t NowMs() override;
    void SleepMs(int64_t ms) override;
    void Advance(int64_t ms);
    int64_t TotalSleptMs() const { return FSlept; }
    // Wall-clock time at NowMs() == 0; it moves on with sleeps and Advance.
    void SetDateTime(double dateTime) { FDateTime = dateTime - FNow / 86400000.0; }
    double NowDateTime() override { return FDateTime + FNow / 86400000.0; }

private:
    std::atomic<double> FDateTime{36526.0}; // 2000-01-01 00:00
    int64_t FRealDivisor;
    std::atomic<int64_t> FNow{0};
    std::atomic<int64_t> FSlept{0};
};

// The clock the program uses; tests may swap it. Never null.
IClock& Clock();
void SetClock(std::shared_ptr<IClock> clock); // null restores the system clock
