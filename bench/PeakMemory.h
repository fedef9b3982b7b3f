#pragma once
// The process's peak resident memory, for benchmarks that report memory.
#include <cstddef>
#include <fstream>
#include <string>

namespace benchmem {

// The peak resident memory (VmHWM) in bytes.
inline std::size_t PeakResident()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    std::size_t kb = 0;
    while (f >> key) {
        if (key == "VmHWM:") {
            f >> kb;
            break;
        }
        std::getline(f, key);
    }
    return kb * 1024;
}

// Starts the peak anew from the memory resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace benchmem
