#include "foundation/uStopSignal.h"

#include "foundation/uOwnFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Written only by the handler (async-signal-safe: a lock-free atomic store and
// write(2)).
std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> gFirstSignal{0};
std::atomic<bool> gWatchdog{true};
int gPipe[2] = {-1, -1};

// The stop was not answered in time: what the program would have removed on
// its way out goes, and the process ends without running anything of its own
// (a destructor could wait on the very thing that blocks it).
void OnStopOverdue(int)
{
    if (!gWatchdog.load(std::memory_order_relaxed)) return;
    RemoveOwnFilesNow();
    ::_exit(StopWatchdogExitCode(gFirstSignal.load(std::memory_order_relaxed)));
}

void OnStopSignal(int Signal)
{
    const int saved = errno;
    int none = 0;
    if (gFirstSignal.compare_exchange_strong(none, Signal) && gWatchdog.load(std::memory_order_relaxed))
        ::alarm(cStopGraceSeconds);
    gStop.store(true, std::memory_order_relaxed);
    if (gPipe[1] >= 0) {
        const char c = 1;
        (void)!::write(gPipe[1], &c, 1);
    }
    errno = saved;
}

} // namespace

void InstallStopSignals()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    struct sigaction overdue{};
    overdue.sa_handler = OnStopOverdue;
    sigemptyset(&overdue.sa_mask);
    ::sigaction(SIGALRM, &overdue, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

void SetStopWatchdog(bool bOn)
{
    gWatchdog.store(bOn, std::memory_order_relaxed);
    if (!bOn) ::alarm(0);
}

bool StopRequested() { return gStop.load(std::memory_order_relaxed); }

int StopSignalFd() { return gPipe[0]; }

void DrainStopSignals()
{
    if (gPipe[0] < 0) return;
    char buf[16];
    while (::read(gPipe[0], buf, sizeof buf) > 0) {
    }
}
