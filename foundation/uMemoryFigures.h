#pragma once
// How much memory a process may still take: the smallest of what the system
// has free, what the process limits (address space, data) leave and what the
// control groups it runs in leave. A program that holds a file in memory asks
// it before it reads (the viewer); every program asks it at its start.
#include <cstddef>
#include <string>
#include <vector>

// The figures the memory available is made of, in bytes (0: unknown or no
// limit).
struct TMemoryFigures {
    std::size_t nMemAvailable = 0;                  // MemAvailable of /proc/meminfo
    std::size_t nAddressLimit = 0, nAddressUsed = 0; // RLIMIT_AS and the address space in use
    std::size_t nDataLimit = 0, nDataUsed = 0;       // RLIMIT_DATA and the data in use
    // memory.max and memory.current of the process's control group and of each
    // group above it that sets a limit
    struct TGroup {
        std::size_t nMax = 0, nCurrent = 0;
    };
    std::vector<TGroup> Groups;
};

struct TMemoryAvailable {
    std::size_t nBytes = 0;     // 0: unknown
    bool bAddressSpace = false; // a process limit (address space, data) is the smallest
};

// The smallest of what the system has free, what the process limits leave
// and what the control groups leave.
TMemoryAvailable SmallestAvailable(const TMemoryFigures& Figures);
// The figures of this process, read from /proc and /sys/fs/cgroup.
TMemoryFigures SystemMemoryFigures();
// The control group of a /proc/self/cgroup text (its v2 line "0::PATH"),
// empty when there is none.
std::string CgroupPath(const std::string& ProcSelfCgroup);
// SmallestAvailable(SystemMemoryFigures()): what this process may take now.
TMemoryAvailable MemoryAvailableNow();
// MemoryAvailableNow().nBytes.
std::size_t AvailableMemory();
