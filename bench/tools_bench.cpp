// The file tools against what a user would otherwise run, one table in one run
// (1 million records x 8 channels unless --records=N; the median of --runs=N,
// default 3, each pair run back to back):
//   qir2mat     the program (window, worker, MAT file) against a Python decoder
//               of the measurement file plus scipy's savemat
//   qir_calc    the program in its command-line mode (curve list, then the
//               calculation) against numpy decoding, evaluating and writing
//               the same file (the formula alone is calc_bench's)
//   qir2csv     "0.000" (the time in "0.000000" seconds) against numpy's
//               savetxt of the same table with "%.3f" ("%.6f" for the time)
//   qir_cutter  the program (window, worker, measurement file) cutting the
//               middle half, and keeping every record, against the same cut
//               by a plain C program with zlib (bench/cut_in_c.c)
// Each ratio is measured the same way on both sides: where a row names a
// program, both sides are whole processes timed from outside (start-up
// included: the window system's, Python's interpreter with its imports, the
// C program's); the CSV writer is timed inside its process on both sides
// (after the set-up, after Python's imports).
// Python is Debian's python3 with python3-numpy and python3-scipy (the
// scripts' names must not hide a module of Python's own, as "csv.py" would).
// The programs run on the offscreen platform with settings in a temporary
// folder.
//   build/bench/tools_bench [--records=N] [--runs=N]
#include "bench/BenchFiles.h"
#include "bench/CalcBench.h"
#include "bench/ProcessBench.h"
#include "foundation/uWinTools1V4.h"
#include "tools/qir2csv/uConvertThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int cChannels = 8;
long gRecords = 1000000;
int gRuns = 3;
std::string gDir;

void WriteScripts()
{
    WriteCalcScripts(gDir);
    std::ofstream(gDir + "/tb_mat.py") << cPythonQirDecoder
                                    << "import scipy.io\n"
                                       "t = time.perf_counter()\n"
                                       "blocks, r = decode(sys.argv[1], 8)\n"
                                       "q = np.empty((9, len(r))); q[0] = r['t'] * 86400.0; q[1:] = r['v'].T\n"
                                    << cPythonMatVariables
                                    << "scipy.io.savemat(sys.argv[2], v)\n"
                                       "print(time.perf_counter() - t)\n";
    // The table as the converter writes it: time in seconds and the 8 columns.
    std::ofstream(gDir + "/tb_csv.py") << "import sys, time, numpy as np\n"
                                       "n = int(sys.argv[1]); i = np.arange(n)\n"
                                       "q = np.empty((n, 9)); q[:, 0] = i.astype(np.float64)\n"
                                       "for c in range(8): q[:, c + 1] = (np.sin(i * 0.001 + c) * 100.0).astype(np.float32)\n"
                                       "t = time.perf_counter()\n"
                                       "np.savetxt(sys.argv[2], q, fmt=['%.6f'] + ['%.3f'] * 8, delimiter=';')\n"
                                       "print(time.perf_counter() - t)\n";
}

// ---- our side ----

bool RunProgram(const std::string& exe, const std::string& args, int ExitCode)
{
    return RunBenchProgram(gDir, exe, args, ExitCode);
}

bool Csv(const std::string& in, const std::string& out)
{
    TCsvOptions o;
    o.CsvSeparator = ';';
    o.CsvTimeColumn = 1;
    o.CsvNumberFormat = 1;
    TCsvConverter c(o, in, out);
    c.sTemplateFile.clear();
    return c.Run() == csvDone;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--runs=", 7) == 0) gRuns = std::max(1, std::atoi(argv[i] + 7));
    }
    SetCommandLine(argc, argv);
    char tmpl[] = "/tmp/tools-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    for (const char* d : {"/home", "/config", "/run"}) std::filesystem::create_directories(gDir + d);
    const std::string qir = gDir + "/bench.qir";
    WriteBenchQir(qir, gRecords, cChannels);
    WriteScripts();
    const std::string calcTemplate = gDir + "/calc.qis";
    WriteCalcTemplate(calcTemplate);
    const std::string n = std::to_string(gRecords);
    // The middle half, in seconds (one record a second).
    const std::string first = std::to_string(gRecords / 4), last = std::to_string(3 * gRecords / 4);

    std::vector<TBenchRow> rows = {
        {"qir2mat", "Python decoder + scipy savemat", {}, {}, "0.66-0.81", 1.0},
        {"qir_calc", "numpy reading, evaluating, writing", {}, {}, "0.83-0.92", 0.7},
        {"qir2csv \"0.000\"", "numpy savetxt('%.3f')", {}, {}, "0.32-0.36", 0.5},
        {"qir_cutter", "the same cut by a C program with zlib", {}, {}, "0.98", 0.85},
        {"qir_cutter every record", "the same cut by a C program with zlib", {}, {}, "-", 0.85},
    };
    bool ok = true;
    for (int run = 0; run < gRuns; ++run) {
#ifdef QIR2MAT_EXE
        rows[0].Ours.push_back(BenchSeconds([&] { ok &= RunProgram(QIR2MAT_EXE, qir + " " + gDir + "/out.mat 0 " + n, 3); }));
#endif
        rows[0].Theirs.push_back(PythonProcessSeconds(gDir, "tb_mat.py", qir + " " + gDir + "/py.mat"));
#ifdef QIR_CALC_EXE
        rows[1].Ours.push_back(BenchSeconds([&] {
            ok &= RunProgram(QIR_CALC_EXE, "-i:" + qir + " -o:" + gDir + "/calc.qir -t:" + calcTemplate, 1);
        }));
#endif
        rows[1].Theirs.push_back(PythonProcessSeconds(gDir, "tb_calc.py", qir + " " + gDir + "/py_calc.qir"));
        rows[2].Ours.push_back(BenchSeconds([&] { ok &= Csv(qir, gDir + "/out.csv"); }));
        rows[2].Theirs.push_back(PythonSeconds(gDir, "tb_csv.py", n + " " + gDir + "/py.csv"));
#if defined(QIR_CUTTER_EXE) && defined(CUT_IN_C_EXE)
        for (const auto& [row, from, to] : {std::tuple{3, first, last}, std::tuple{4, std::string("0"), n}}) {
            rows[row].Ours.push_back(
                BenchSeconds([&] { ok &= RunProgram(QIR_CUTTER_EXE, qir + " " + gDir + "/cut.qir " + from + " " + to, 3); }));
            rows[row].Theirs.push_back(BenchSeconds([&] {
                ok &= BenchShell(std::string(CUT_IN_C_EXE) + " " + qir + " " + gDir + "/c_cut.qir " + from + " " + to + " " +
                                 std::to_string(cChannels));
            }));
        }
#endif
    }
    std::printf("%ld records x %d channels, median of %d runs\n", gRecords, cChannels, gRuns);
    PrintBenchRows(rows);
    if (!ok) std::printf("a job failed: the figures above are not valid\n");
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return ok ? 0 : 1;
}
