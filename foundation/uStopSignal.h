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

// Installs the handler for SIGTERM, SIGINT and SIGHUP and ignores SIGXFSZ,
// once; later calls do nothing.
void InstallStopSignals();

// True once SIGTERM, SIGINT or SIGHUP arrived after InstallStopSignals.
bool StopRequested();

// The pipe's end that becomes readable with each signal (-1 before
// InstallStopSignals, or when no pipe could be had); DrainStopSignals empties
// it.
int StopSignalFd();
void DrainStopSignals();
