/*
 * Measures what the system grants this process and puts a shortage into words: the soft limit of
 * open files, a limit of the address space, and whether a thread with a given stack starts. The
 * checks keep no state between calls and leave it to the caller to print the line or end the
 * program.
 */
#include "foundation/uStartResources.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

long OpenFileLimitBelow(long Needed)
{
    struct rlimit r {};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
    // With Needed 64 a limit of 8 is returned as 8 and one of 1024 as 0, the same answer as for a
    // limit that cannot be read.
    return static_cast<long>(r.rlim_cur) < Needed ? static_cast<long>(r.rlim_cur) : 0;
}

std::string OpenFileLimitLine(const std::string& sProgram, long Limit, long Needed)
{
    return sProgram + ": the limit of open files (ulimit -n) is " + std::to_string(Limit) + "; it needs at least " +
           std::to_string(Needed) + " to run";
}

void ShareMemoryArenaUnderAddressLimit()
{
    struct rlimit r {};
    if (::getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY) ::mallopt(M_ARENA_MAX, 1);
}

namespace {
void* Nothing(void*) { return nullptr; }
} // namespace

int TryStartThread(std::size_t StackBytes)
{
    pthread_attr_t attr;
    int err = ::pthread_attr_init(&attr);
    if (err) return err;
    // 0 keeps the default stack size. A size the system rejects becomes the result, and no thread
    // is tried.
    if (StackBytes) err = ::pthread_attr_setstacksize(&attr, StackBytes);
    pthread_t t;
    if (!err) err = ::pthread_create(&t, &attr, Nothing, nullptr);
    ::pthread_attr_destroy(&attr);
    if (!err) ::pthread_join(t, nullptr);
    return err;
}

TResString rsStartNoMemory("Das Programm hat zu wenig Speicher, um zu laufen: es bleiben ihm %s MB, es braucht etwa %s MB."
                           "\r\nSchließen Sie andere Programme oder erhöhen Sie die Speichergrenze (ulimit -v) und "
                           "starten Sie es dann erneut.");
TResString rsProgramCannotGoOn("Das Programm kann nicht weiterarbeiten und wird beendet: %s");

// Adding one byte less than a MB before the shift rounds up: 1048576 bytes give 1, 1048577 give 2.
std::string WholeMegabytes(std::size_t Bytes) { return std::to_string((Bytes + (1u << 20) - 1) >> 20); }
