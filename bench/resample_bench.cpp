// Resampling 10 million samples (one channel, one second apart) to 1 min:
// the averaging alone on values in memory, and the whole job from a
// measurement file to the written output, against pandas'
// resample('1min').mean() of the same series (Debian's python3-pandas; the
// script times the resample alone). Prints the time ratios at the end.
//   build/bench/resample_bench [--samples=N]
//   build/bench/resample_bench [--samples=N] --write=FILE   only writes the input file,
//     for timing whole processes (qir_tooljob resample FILE 8 0) from outside
#include "bench/BenchFiles.h"
#include "bench/PythonCompare.h"
#include "foundation/uWinTools1V4.h"
#include "tools/resample/uResampleThread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

long gSamples = 10000000;
std::string gDir;
constexpr int cOneMinute = 8;
constexpr double cStart = 4525.5; // the start of WriteBenchQir's file

const std::string& QirFile()
{
    static std::string file;
    if (file.empty()) {
        file = gDir + "/bench.qir";
        WriteBenchQir(file, gSamples, 1);
    }
    return file;
}

// The averaging as the job does it, per sample: the time to microseconds, the
// period, the running sum; then the periods closed.
void BM_ResampleAverages(benchmark::State& state)
{
    std::vector<float> v(static_cast<std::size_t>(gSamples));
    for (long i = 0; i < gSamples; ++i) v[static_cast<std::size_t>(i)] = BenchValue(i, 0);
    std::size_t periods = 0;
    for (auto _ : state) {
        resample::TDataChannels c;
        c.SetPeriod(ResamplePeriodDays(cOneMinute), cStart);
        c.AddChannel(0, "M0", "C0", "V0", {}, "");
        const int64_t start = resample::DaysToMicros(cStart);
        for (long i = 0; i < gSamples; ++i)
            c.AddData(0, start + resample::DaysToMicros(i / 86400.0), v[static_cast<std::size_t>(i)]);
        c.InitAll();
        periods = c.Items(0).Items.size();
        benchmark::DoNotOptimize(periods);
    }
    state.counters["periods"] = static_cast<double>(periods);
    state.SetItemsProcessed(state.iterations() * gSamples);
}

// The whole job: read the file, average, write the output.
void BM_ResampleFile(benchmark::State& state)
{
    const std::string& in = QirFile();
    for (auto _ : state) {
        TResampleRun r(in, ResamplePeriodDays(cOneMinute), true);
        r.Execute();
    }
    state.SetItemsProcessed(state.iterations() * gSamples);
}

void BM_PandasResample(benchmark::State& state)
{
    const std::string script = gDir + "/bench.py";
    std::ofstream(script) << "import sys, time, numpy as np, pandas as pd\n"
                             "n = int(sys.argv[1]); i = np.arange(n)\n"
                             "v = (np.sin(i * 0.001) * 100.0).astype(np.float32)\n"
                             "s = pd.Series(v, index=pd.date_range('2012-05-22 12:00', periods=n, freq='s'))\n"
                             "t = time.perf_counter()\n"
                             "r = s.resample('1min').mean()\n"
                             "print(time.perf_counter() - t, len(r))\n";
    for (auto _ : state) {
        const std::string out = gDir + "/pandas.txt";
        const std::string cmd = Python() + " " + script + " " + std::to_string(gSamples) + " > " + out;
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("pandas not available");
            return;
        }
        std::ifstream in(out);
        double s = 0, periods = 0;
        in >> s >> periods;
        state.SetIterationTime(s);
        state.counters["periods"] = periods;
    }
    state.SetItemsProcessed(state.iterations() * gSamples);
}

} // namespace

BENCHMARK(BM_ResampleAverages)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandasResample)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--samples=", 10) == 0) gSamples = std::atol(argv[i] + 10);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write=", 8) == 0) {
            WriteBenchQir(argv[i] + 8, gSamples, 1);
            return 0;
        }
    char tmpl[] = "/tmp/resample-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    SetCommandLine(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%ld samples, 1 s apart, to 1 min\n", gSamples);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pandas = reporter.Seconds["BM_PandasResample/iterations:3/manual_time"];
    for (const char* name : {"BM_ResampleAverages/iterations:3", "BM_ResampleFile/iterations:1"}) {
        const double ours = reporter.Seconds[name];
        if (ours > 0 && pandas > 0)
            std::printf("%s %.3f s, pandas %.3f s, ratio %.2f\n", name, ours, pandas, ours / pandas);
    }
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
