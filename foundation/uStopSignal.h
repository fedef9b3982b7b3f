#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to stop, the way Cancel stops a
// job: a logout, a script's kill, Ctrl+C or a closed terminal (a lost ssh
// connection) then ends a running job cleanly (its temporary files go, an
// existing output stays) instead of killing it mid-write. SIGXFSZ is ignored:
// a write past a file-size limit (ulimit -f) then fails with EFBIG and is the
// output's failure, as a full disk is, instead of killing the program. The handler only notes the request and writes a byte into a
// pipe; a job polls StopRequested, an event loop watches StopSignalFd.
//
//     InstallStopSignals();
//     job.OnTerminated = [] { return StopRequested(); };
//
// Programs started from here get the default handling back (RunProcessEx).
//
// A stop is also watched: when the program has not ended 2 s after the first
// signal (its event loop blocked, a thread it waits for never started, a lock
// inside the toolkit), the watchdog removes the program's own hidden files
// (uOwnFiles) and ends the process with StopWatchdogExitCode of the signal.
// It needs no thread of its own: the handler sets an alarm, and the alarm's
// handler does the rest, so it works when no thread can be started.

// Installs the handler for SIGTERM, SIGINT and SIGHUP and the watchdog's, and
// ignores SIGXFSZ, once; later calls do nothing.
void InstallStopSignals();

// How long a stopped program may take to end by itself, and the code it ends
// with when the watchdog has to end it (the shell's code of a process ended
// by that signal: 143 for SIGTERM).
constexpr unsigned cStopGraceSeconds = 2;
constexpr int StopWatchdogExitCode(int Signal) { return 128 + Signal; }

// Test binaries, which raise stop signals at themselves to try a window's
// close, switch the watchdog off; programs keep it.
void SetStopWatchdog(bool bOn);

// True once SIGTERM, SIGINT or SIGHUP arrived after InstallStopSignals.
bool StopRequested();

// The pipe's end that becomes readable with each signal (-1 before
// InstallStopSignals, or when no pipe could be had); DrainStopSignals empties
// it.
int StopSignalFd();
void DrainStopSignals();
