/*
 * Gathers the kernel's memory figures for this process and reduces them to the tightest one.
 * SystemMemoryFigures fills the record from /proc, getrlimit and the cgroup files;
 * SmallestAvailable works on that record alone, so its result depends on nothing but its argument.
 * A figure of 0 means unknown or unlimited and is left out of the comparison.
 */
#include "foundation/uMemoryFigures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

TMemoryAvailable SmallestAvailable(const TMemoryFigures& F)
{
    TMemoryAvailable a;
    auto take = [&](std::size_t n, bool bProcess) {
        if (a.nBytes == 0 || n < a.nBytes) {
            // a limit used up leaves one byte, not "unknown"
            a.nBytes = std::max<std::size_t>(n, 1);
            a.bAddressSpace = bProcess;
        }
    };
    // The sizes are unsigned: with a limit of 80 and 100 in use, a plain subtraction would wrap to
    // a huge remainder.
    auto left = [](std::size_t Limit, std::size_t Used) { return Limit > Used ? Limit - Used : 0; };
    if (F.nMemAvailable) take(F.nMemAvailable, false);
    if (F.nAddressLimit) take(left(F.nAddressLimit, F.nAddressUsed), true);
    if (F.nDataLimit) take(left(F.nDataLimit, F.nDataUsed), true);
    for (const TMemoryFigures::TGroup& g : F.Groups)
        if (g.nMax) take(left(g.nMax, g.nCurrent), false);
    return a;
}

std::string CgroupPath(const std::string& ProcSelfCgroup)
{
    std::istringstream in(ProcSelfCgroup);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    return {};
}

namespace {

std::string ReadText(const std::string& Path)
{
    std::ifstream f(Path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The kB figure of a "Key: value kB" line.
std::size_t KbFigure(const std::string& Text, const std::string& Key)
{
    std::istringstream in(Text);
    std::string key;
    std::size_t kb = 0;
    std::string rest;
    // Each pass takes the first word of a line and drops the rest, so the key is matched at the
    // start of a line only. A key without a number ends the loop and gives 0.
    while (in >> key) {
        if (key == Key && in >> kb) return kb * 1024;
        std::getline(in, rest);
    }
    return 0;
}

std::size_t LimitOf(int Resource)
{
    struct rlimit r {};
    if (::getrlimit(Resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::size_t>(r.rlim_cur);
}

} // namespace

TMemoryFigures SystemMemoryFigures()
{
    TMemoryFigures F;
    F.nMemAvailable = KbFigure(ReadText("/proc/meminfo"), "MemAvailable:");
    const std::string status = ReadText("/proc/self/status");
    F.nAddressLimit = LimitOf(RLIMIT_AS);
    F.nAddressUsed = KbFigure(status, "VmSize:");
    F.nDataLimit = LimitOf(RLIMIT_DATA);
    F.nDataUsed = KbFigure(status, "VmData:");
    // The process's group and those above it (each may set its own limit);
    // inside a namespace of its own the group is "/", whose files are the
    // limits of the container.
    std::string path = CgroupPath(ReadText("/proc/self/cgroup"));
    // Climbs one level per pass: "/a/b", then "/a", then "/", which is read as the mount folder
    // itself. An empty path reads that folder once and stops.
    for (;;) {
        const std::string dir = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
        std::ifstream max(dir + "/memory.max"), cur(dir + "/memory.current");
        std::size_t m = 0, c = 0;
        if (max >> m && cur >> c) F.Groups.push_back({m, c}); // "max": no limit
        if (path.empty() || path == "/") break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return F;
}

TMemoryAvailable MemoryAvailableNow() { return SmallestAvailable(SystemMemoryFigures()); }

std::size_t AvailableMemory() { return MemoryAvailableNow().nBytes; }
