// The cost of one audit line in the month file, at a small and at a large
// month: the logbook's save of one entry (appended where the file stands)
// against writing the whole month anew, as every save once did. The time per
// line of the first stays the same from 1,000 to 50,000 entries (BigO about
// O(1)); the second grows with the month.
//   build/bench/logbook_bench
#include "panel/uSecurityFile.h"
#include "panel/uSecurityLogbook.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TBenchDir {
public:
    explicit TBenchDir(const char* tag)
    {
        const char* tmp = std::getenv("TMPDIR");
        FDir = std::string(tmp ? tmp : "/tmp") + "/qir_logbook_bench_" + std::to_string(getpid()) + "_" + tag;
        fs::create_directories(FDir);
        fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~TBenchDir()
    {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    const std::string& Path() const { return FDir; }

private:
    std::string FDir;
};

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
    TBenchDir dir("append");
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
    TBenchDir dir("whole");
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
