#pragma once
// The time the simulated loggers live in. A logger's clock is this time plus
// the offset its last clock set left; a recording in a simulated memory is
// caught up to it whenever the logger is asked something, as a real logger
// would have gone on recording meanwhile.
//
// By default it is the PC's time. For tests and demonstrations it may run
// Speed times faster than real time (qir_simlogger --speed N), counted from
// the moment the speed was set, so a recording of an hour at 10 s takes a
// minute at speed 60. A test may also put in a clock of its own and move it
// by hand, so that nothing it asserts depends on how fast the machine is.
#include <cstdint>
#include <functional>

namespace sim {

// Days since 1899-12-30 (TDateTime), the simulated loggers' "now".
double SimNow();

// The simulated time runs Speed (> 0) times real time from now on; it goes on
// from the simulated time it had, so it never jumps back.
void SetSimSpeed(double Speed);
double SimSpeed();

// Replaces the time source (nullptr: the PC's time at the set speed again).
// Tests that move time by hand give a function of their own clock.
void SetSimClock(std::function<double()> Now);

// A time on a logger's clock (days since 1899-12-30) in units of 1/PerSecond s
// since 2000-01-01, to the nearest unit, and back: the loggers count their time
// so, each family in its own unit.
int64_t SimUnitsOf(double Days, int64_t PerSecond);
double SimDaysOfUnits(int64_t Units, int64_t PerSecond);

// A hand-moved clock for tests: starts at Start and moves only by Advance.
class TSimManualClock {
public:
    explicit TSimManualClock(double Start);
    ~TSimManualClock(); // the PC's time again
    TSimManualClock(const TSimManualClock&) = delete;
    TSimManualClock& operator=(const TSimManualClock&) = delete;
    void AdvanceSeconds(double Seconds);

private:
    struct TState;
    TState* FState;
};

} // namespace sim
