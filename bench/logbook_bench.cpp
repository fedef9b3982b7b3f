// The cost of one audit line in the month file, at a small and at a large
// month: the logbook's save of one entry (appended where the file stands)
// against writing the whole month anew, as every save once did. The time per
// line of the first stays the same from 1,000 to 50,000 entries (BigO about
// O(1)); the second grows with the month.
//   build/bench/logbook_bench
#include "bench/BenchDir.h"
#include "panel/uSecurityFile.h"
#include "panel/uSecurityLogbook.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr TDateTime cDay = 41039.5; // 2012-05-10 12:00

// A month of n entries, as a day of a busy reader leaves them.
void Fill(TSecurityLogbook& Logbook, int n)
{
    TSecurityLogbook::THold hold(&Logbook);
    for (int i = 0; i < n; ++i)
        Logbook.Add("Mueller", "Reader", "Save file [/home/mueller/Documents/QIR/data/QirTa_120510_" +
                                             std::to_string(i) + ".qir]", std::to_string(100000 + i), cDay);
}

void BM_LogbookLineAppended(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TBenchDir dir("logbook_bench", "append");
    TSecurityLogbook logbook(dir.Path());
    if (!logbook.Open(cDay)) state.SkipWithError("open failed");
    Fill(logbook, n);
    for (auto _ : state)
        if (!logbook.Add("Mueller", "Reader", "Read data", "4711", cDay)) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
}

void BM_LogbookLineWholeMonthWritten(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TBenchDir dir("logbook_bench", "whole");
    TSecurityLogbook logbook(dir.Path());
    if (!logbook.Open(cDay)) state.SkipWithError("open failed");
    Fill(logbook, n);
    const std::string file = dir.Path() + "/whole.mat";
    for (auto _ : state) {
        TSecurityFile f;
        f.CopyFrom(logbook.Records().SaveToBytes());
        if (f.Save(file) != cSF_OK) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_LogbookLineAppended)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogbookLineWholeMonthWritten)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
