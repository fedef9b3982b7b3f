// One formula over 8 channels x 1 million records: the formula language's
// evaluation alone, as the calculation runs it (runs of points at once), and
// the whole calculation from a measurement file to the
// written output (merge, interpolation, evaluation, writing), against numpy
// evaluating the same expression on the same values (Debian's python3-numpy).
// Prints the time ratios at the end.
//   build/bench/calc_bench [--records=N]
#include "datafile/uDataFile1V0.h"
#include "foundation/uWinTools1V4.h"
#include "tools/calc/uCalcExpress.h"
#include "tools/calc/uCalcThread.h"

#include "bench/CalcBench.h"
#include "bench/PythonCompare.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int cChannels = 8;
long gRecords = 1000000;
std::string gDir;

const char* const cFormula = "sqrt(a^2+b^2)+(c-d)*e/(abs(f)+1)+g*h";
const char* const cNumpy = "np.sqrt(a**2+b**2)+(c-d)*e/(np.abs(f)+1)+g*h";

float Value(long i, int c) { return static_cast<float>(std::sin(i * 0.001 + c) * 100.0); }

// The values widened to double, as the calculation hands them to the formula.
const std::vector<std::vector<double>>& Columns()
{
    static std::vector<std::vector<double>> cols;
    if (cols.empty()) {
        cols.assign(cChannels, std::vector<double>(static_cast<std::size_t>(gRecords)));
        for (int c = 0; c < cChannels; ++c)
            for (long i = 0; i < gRecords; ++i) cols[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = Value(i, c);
    }
    return cols;
}

const std::string& QirFile()
{
    static std::string file;
    if (!file.empty()) return file;
    file = gDir + "/bench.qir";
    auto f = TDataFile::CreateSave(file);
    f->NewBlock(btStart);
    f->WriteDouble(4525.5);
    f->WriteBlock();
    f->NewBlock(btModule);
    for (int c = 0; c < cChannels; ++c) f->WriteString("M" + std::to_string(c));
    f->WriteBlock();
    f->NewBlock(btData);
    float v[cChannels];
    for (long i = 0; i < gRecords; ++i) {
        for (int c = 0; c < cChannels; ++c) v[c] = Value(i, c);
        f->WriteRecord(i / 86400.0, v, cChannels);
    }
    if (f->BlockSize() > 0) f->WriteBlock();
    f->Commit();
    return file;
}

// The formula over the 8 columns as the calculation evaluates it, the result
// stored as a Single.
void BM_CalcFormula(benchmark::State& state)
{
    const auto& cols = Columns();
    std::vector<float> out(static_cast<std::size_t>(gRecords));
    TCalcExpress e;
    e.SetFormula(cFormula);
    for (auto _ : state) {
        EvaluateInRuns(e, cols, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

// The whole calculation: read the file, merge and interpolate the 8 curves,
// evaluate, write the new file.
void BM_CalcFile(benchmark::State& state)
{
    const std::string& in = QirFile();
    for (auto _ : state) {
        TCalcChannels ins, outs;
        ins.sFilename = in;
        outs.sFilename = gDir + "/out.qir";
        TCalcRun(ins, outs).ReadCurveList();
        outs.Add().sFormel = cFormula;
        TCalcRun(ins, outs).Calculate();
        if (CalcErrors.Math != 0) state.SkipWithError("evaluation errors");
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

// numpy on the same float32 columns widened to float64; the script times the
// expression alone.
void BM_NumpyFormula(benchmark::State& state)
{
    const std::string script = gDir + "/bench.py";
    std::ofstream(script) << "import sys, time, numpy as np\n"
                             "n = int(sys.argv[1]); i = np.arange(n)\n"
                             "a, b, c, d, e, f, g, h = [(np.sin(i * 0.001 + k) * 100.0).astype(np.float32).astype(np.float64) for k in range(8)]\n"
                             "t = time.perf_counter()\n"
                             "r = (" << cNumpy << ").astype(np.float32)\n"
                             "print(time.perf_counter() - t)\n";
    for (auto _ : state) {
        const std::string out = gDir + "/numpy.txt";
        const std::string cmd = Python() + " " + script + " " + std::to_string(gRecords) + " > " + out;
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("numpy not available");
            return;
        }
        std::ifstream in(out);
        double s = 0;
        in >> s;
        state.SetIterationTime(s);
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

} // namespace

BENCHMARK(BM_CalcFormula)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyFormula)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
    char tmpl[] = "/tmp/calc-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    SetCommandLine(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%ld records x %d channels, formula %s\n", gRecords, cChannels, cFormula);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double numpy = reporter.Seconds["BM_NumpyFormula/iterations:3/manual_time"];
    for (const char* name : {"BM_CalcFormula/iterations:3", "BM_CalcFile/iterations:1"}) {
        const double ours = reporter.Seconds[name];
        if (ours > 0 && numpy > 0) std::printf("%s %.3f s, numpy %.3f s, ratio %.1f\n", name, ours, numpy, ours / numpy);
    }
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
