#pragma once
// The poll cycle of the online window: a timer whose ticks start one poll job
// each, a busy flag that drops every tick while a job runs, and the poll rate.
// It knows neither the window nor the job thread: the window hands it its
// timer (IPollTimer) and a way to start and to end the build's poll job
// (IPollJobs), and tells it when that job has reported its end. Time comes
// from Clock(), so tests run it on a fake clock and a timer of their own.
//
// The busy flag is set by a tick that starts a job and cleared only by that
// job's own done or error message (JobEnded): two poll jobs never share the
// port. Stop (also the way back to the search page, a new scan and closing)
// ends an outstanding job and waits until its thread is gone; the message
// that job still posts then only clears the flag, so a stop gives neither a
// result nor an error box, and a start in between keeps polling.
#include "online/uChart.h"

#include <functional>

namespace online {

// The window's poll timer: interval, on and off, and the call of each tick.
// Setting the interval of a running timer starts its period anew.
class IPollTimer : public ITimer {
public:
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    std::function<void()> OnTimer; // set by the timer's owner
};

// What the cycle asks of the window.
class IPollJobs {
public:
    virtual ~IPollJobs() = default;
    // Makes the build's poll job on the selected port and starts it; false
    // when no job could be started (another job holds the port).
    virtual bool StartPollJob() = 0;
    // Ends the outstanding poll job and returns once its thread is gone.
    virtual void EndPollJob() = 0;
};

// What a poll job's end message means for the window.
enum class TPollEnd {
    Result,  // done: show the values
    Error,   // error: polling has stopped; report it
    Dropped, // the job was ended by the window: nothing to show
};

class TPollCycle {
public:
    // Rate gives the poll interval in ms at each tick (the template binding's
    // FOnlineRate).
    TPollCycle(IPollTimer* Timer, IPollJobs& Jobs, std::function<int()> Rate);

    // The timer may be swapped (tests); the cycle takes over its tick.
    void SetTimer(IPollTimer* Timer);
    IPollTimer* Timer() const { return FTimer; }

    // Polling on: the first tick one second from now.
    void Start();
    // Polling off; an outstanding job is ended and waited for.
    void Stop();
    // The timer's tick: starts a job unless one is outstanding.
    void Tick();
    // The rate menu: the new rate applies from the next tick, at most a
    // second from now.
    void RateChanged();
    // The poll job reported done (true) or an error (false).
    TPollEnd JobEnded(bool bDone);

    bool Running() const { return FRunning; }
    // A poll job is outstanding: started and its end message not yet handled.
    bool Busy() const { return FBusy; }
    // The date-time at which the outstanding (or last) poll job was started.
    double PollTime() const { return FTime; }
    // Ticks dropped because a job was outstanding (for the tests).
    int DroppedTicks() const { return FDropped; }

private:
    IPollTimer* FTimer;
    IPollJobs& FJobs;
    std::function<int()> FRate;
    bool FRunning = false;
    bool FBusy = false;
    bool FEndedByWindow = false;
    double FTime = 0;
    int FDropped = 0;
};

} // namespace online
