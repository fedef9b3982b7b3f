#pragma once
// A window's (or loader's) share in the port search. The search itself is one
// per program (device/uQirPortList.h); its probe threads post to the window and
// read objects the window owns, so a window that goes away while one runs must
// cancel it and wait for its probes first. The owner notes whether its holder
// started (or may have started) a search and, on End() or when it is
// destroyed, cancels and waits only then: a window that never searched does
// not stop another window's search.
//
// Usage: hold one as a member declared after everything the probes' messages
// reach (so it is destroyed first), start searches through it, and call End()
// when a close is accepted, after stopping the timer that polls for ports.
#include "device/uQirPortList.h"

class TPortSearchOwner {
public:
    // How long End() waits for the probes by default. A cancelled probe ends
    // within a fraction of a second; the bound only keeps a prober that never
    // returns from holding the program.
    static constexpr int DefaultWaitMs = 5000;

    TPortSearchOwner() = default;
    ~TPortSearchOwner(); // End()
    TPortSearchOwner(const TPortSearchOwner&) = delete;
    TPortSearchOwner& operator=(const TPortSearchOwner&) = delete;

    // StartPortSearch; noted when it started any probe thread. Returns the
    // number of threads as StartPortSearch does.
    int Start(HWND hWindow, TQirPortThreadMode Mode);
    // StartPortListOnce; noted (it may start a search).
    void StartListOnce(HWND hWindow);
    // Watcher.Poll; noted (a device change starts a search). Returns what
    // Poll returns.
    bool Poll(TPortChangeWatcher& Watcher, HWND hWindow);
    // Notes that the holder started a search some other way.
    void Note() { FbStarted = true; }
    // The noted search reported its end on its own: nothing left to cancel.
    void Ended() { FbStarted = false; }
    // True while a noted search has not been ended.
    bool Started() const { return FbStarted; }

    // When a search was noted: cancels it and waits up to timeoutMs for its
    // probes; the note is cleared either way. False only when probes still
    // run after the wait; true when nothing was noted.
    bool End(int timeoutMs = DefaultWaitMs);

private:
    bool FbStarted = false;
};
