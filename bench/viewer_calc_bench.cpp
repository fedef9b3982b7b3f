// Statistics of the viewer (minimum, maximum, average, standard deviation over
// the visible range) of 10 million samples, against numpy's min, max, mean and
// std (ddof=1) of the same single-precision array. Also the integral of the
// same curve. Prints the ratio to numpy at the end.
//   build/bench/viewer_calc_bench [--samples=N]
#include "bench/PythonCompare.h"
#include "viewer/DataBaseCalc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

long gSamples = 10000000;
std::string gDir;

// One curve of gSamples values sin(i / 1000) * 100, one a second; with
// bGap a gap mark in the middle (the point kinds are then kept).
std::unique_ptr<TChartSeries> MakeSeries(bool bGap)
{
    auto s = std::make_unique<TChartSeries>();
    s->Reserve(gSamples);
    for (long i = 0; i < gSamples; ++i) {
        const float v = static_cast<float>(std::sin(i * 0.001) * 100.0);
        if (bGap && i == gSamples / 2) s->AddGap(i);
        else s->AddPoint(i, v);
    }
    return s;
}

void BM_Statistics(benchmark::State& state)
{
    auto s = MakeSeries(state.range(0) != 0);
    for (auto _ : state) {
        TCurveStatistics r = CalcStatistics(*s, 0.0, static_cast<double>(gSamples));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * gSamples);
}

void BM_Integrate(benchmark::State& state)
{
    auto s = MakeSeries(false);
    for (auto _ : state) benchmark::DoNotOptimize(Integrate(*s, 0.0, static_cast<double>(gSamples)));
    state.SetItemsProcessed(state.iterations() * gSamples);
}

// numpy on the same float32 array; the script times the four functions alone.
void BM_NumpyStatistics(benchmark::State& state)
{
    const std::string script = gDir + "/bench.py";
    std::ofstream(script) << "import sys, time, numpy as np\n"
                             "n = int(sys.argv[1])\n"
                             "a = (np.sin(np.arange(n) * 0.001) * 100.0).astype(np.float32)\n"
                             "best = 1e9\n"
                             "for k in range(3):\n"
                             "    t = time.perf_counter()\n"
                             "    r = (a.min(), a.max(), a.mean(), a.std(ddof=1))\n"
                             "    best = min(best, time.perf_counter() - t)\n"
                             "print(best)\n";
    for (auto _ : state) {
        const std::string out = gDir + "/numpy.txt";
        const std::string cmd = Python() + " " + script + " " + std::to_string(gSamples) + " > " + out;
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("numpy not available");
            return;
        }
        std::ifstream in(out);
        double t = 0;
        in >> t;
        state.SetIterationTime(t);
    }
    state.SetItemsProcessed(state.iterations() * gSamples);
}

} // namespace

BENCHMARK(BM_Statistics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Integrate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyStatistics)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--samples=", 10) == 0) gSamples = std::atol(argv[i] + 10);
    char tmpl[] = "/tmp/viewer-calc-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    benchmark::Initialize(&argc, argv);
    std::printf("%ld samples\n", gSamples);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double numpy = reporter.Seconds["BM_NumpyStatistics/iterations:3/manual_time"];
    for (const char* name : {"BM_Statistics/0", "BM_Statistics/1"}) {
        const double ours = reporter.Seconds[name];
        if (ours > 0 && numpy > 0)
            std::printf("%s %.4f s, numpy %.4f s, ratio %.2f\n", name, ours, numpy, ours / numpy);
    }
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
