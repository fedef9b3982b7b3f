// MAT export of 1 million records x 8 channels: the Matlab export (the cutter
// thread's export, reading the measurement file and writing the MAT file)
// against scipy's savemat writing the same 9 x N double matrix (Debian's
// python3-scipy; the script times savemat alone). Prints the ratio at the end.
//   build/bench/qir2mat_bench [--records=N] [--files=DIR]
// --files=DIR only writes DIR/bench.qir and DIR/savemat.py (which builds the
// same matrix and saves it) for timing the two as whole processes.
#include "bench/BenchFiles.h"
#include "foundation/uWinTools1V4.h"
#include "tools/cutter/uCutterThread.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int cChannels = 8;
long gRecords = 1000000;
std::string gDir;
std::map<std::string, double> gSeconds;

// The same matrix (time in seconds, then the float32 values widened) and the
// same text variables; with a third argument it prints the time of savemat.
void WriteScript(const std::string& file)
{
    std::ofstream(file) << "import sys, time, numpy as np, scipy.io\n"
                           "n = int(sys.argv[1]); i = np.arange(n)\n"
                           "q = np.empty((9, n)); q[0] = i.astype(np.float64)\n"
                           "for c in range(8): q[c + 1] = (np.sin(i * 0.001 + c) * 100.0).astype(np.float32)\n"
                           "cell = lambda l: np.array(l, dtype=object).reshape(-1, 1)\n"
                           "v = {'InfoCreator': 'qir2mat.exe V1.00.00', 'InfoStartTime': '2012-05-22 12:00:00',\n"
                           "     'InfoStartTime_2000_01_01': 4525.5, 'InfoModuls': cell(['M%d' % c for c in range(8)]),\n"
                           "     'InfoSN': cell([''] + ['0'] * 8), 'InfoChannelNames': cell(['time'] + ['C%d' % c for c in range(8)]),\n"
                           "     'InfoChannelUnits': cell(['s'] + ['V%d' % c for c in range(8)]), 'QIR': q}\n"
                           "t = time.perf_counter()\n"
                           "scipy.io.savemat(sys.argv[2], v)\n"
                           "if len(sys.argv) > 3: print(time.perf_counter() - t)\n";
}

const std::string& QirFile()
{
    static std::string file;
    if (file.empty()) {
        file = gDir + "/bench.qir";
        WriteBenchQir(file, gRecords, cChannels);
    }
    return file;
}

void BM_Qir2Mat(benchmark::State& state)
{
    const std::string& in = QirFile();
    auto times = std::make_shared<TCutTimes>();
    times->LastTime = 1e12;
    for (auto _ : state) {
        TCutter c(cmCut, in, gDir + "/bench.mat", times, std::nullopt, coMat);
        c.sProgramName = "qir2mat.exe";
        c.sVersionText = "1.00.00";
        if (c.Run() != cutDone) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

void BM_ScipySavemat(benchmark::State& state)
{
    const std::string script = gDir + "/savemat.py";
    WriteScript(script);
    for (auto _ : state) {
        const std::string out = gDir + "/scipy.txt";
        const std::string cmd =
            BenchPython() + " " + script + " " + std::to_string(gRecords) + " " + gDir + "/scipy.mat time > " + out;
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("scipy not available");
            return;
        }
        std::ifstream in(out);
        double s = 0;
        in >> s;
        state.SetIterationTime(s);
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) gSeconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3; // ms -> s
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_Qir2Mat)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScipySavemat)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::string files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--files=", 8) == 0) files = argv[i] + 8;
    }
    SetCommandLine(argc, argv);
    if (!files.empty()) {
        WriteBenchQir(files + "/bench.qir", gRecords, cChannels);
        WriteScript(files + "/savemat.py");
        return 0;
    }
    char tmpl[] = "/tmp/qir2mat-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    benchmark::Initialize(&argc, argv);
    std::printf("%ld records x %d channels\n", gRecords, cChannels);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = gSeconds["BM_Qir2Mat/iterations:3"];
    const double scipy = gSeconds["BM_ScipySavemat/iterations:3/manual_time"];
    if (ours > 0 && scipy > 0)
        std::printf("qir2mat export %.3f s, scipy savemat %.3f s, ratio qir2mat/savemat %.2f\n", ours, scipy, ours / scipy);
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
