#pragma once
// For benchmarks that compare with Python (numpy, pandas): the system's Python
// and a reporter that keeps the last time measured per benchmark name, so
// main() can print the ratios at the end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline std::string Python()
{
    for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (std::filesystem::exists(p)) return p;
    return "python3";
}

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Seconds; // per benchmark name, the last time measured

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) Seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3; // ms -> s
        ConsoleReporter::ReportRuns(runs);
    }
};
