// qir_calc against numpy: one formula over 8 channels x 1 million records
// (--records=N), two rows, each measured the same way on both sides, the
// median of --runs=N (default 5) pairs run back to back:
//   formula alone   the formula over the channels' values in memory, widened
//                   to double, as the calculation evaluates it, against
//                   numpy's expression on the same arrays; both timed inside
//                   their processes after the set-up and a first run, the
//                   median of every repetition after it (cFormulaRepeats in
//                   each of the pairs)
//   whole process   qir_calc in its command-line mode (curve list, then the
//                   calculation into a new file) against a Python process
//                   decoding the file, evaluating with numpy and writing the
//                   result; both timed from outside, start-up included (the
//                   program's, Python's interpreter with its imports)
// Python is Debian's python3 with python3-numpy. On a shared machine the
// figures are only as steady as the load; pinning the bench to one processor
// (taskset) pins qir_calc's threads with it.
//   build/bench/calc_bench [--records=N] [--runs=N]
#include "bench/BenchFiles.h"
#include "bench/CalcBench.h"
#include "bench/ProcessBench.h"
#include "foundation/uWinTools1V4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    long records = 1000000;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) records = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    }
    SetCommandLine(argc, argv);
    char tmpl[] = "/tmp/calc-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    for (const char* d : {"/home", "/config", "/run"}) std::filesystem::create_directories(dir + d);
    const std::string qir = dir + "/bench.qir", calcTemplate = dir + "/calc.qis";
    WriteBenchQir(qir, records, 8);
    WriteCalcScripts(dir);
    WriteCalcTemplate(calcTemplate);
    const auto columns = BenchColumns(records);

    std::vector<TBenchRow> rows = {
        {"formula alone", "numpy's expression", {}, {}, "1.0-1.2", 0.7},
        {"whole process", "Python: decode, numpy, write", {}, {}, "0.35-0.41", 0.7},
    };
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (double s : CalcFormulaSeconds(columns)) rows[0].Ours.push_back(s);
        for (double s : NumpyFormulaSeconds(dir, records)) rows[0].Theirs.push_back(s);
#ifdef QIR_CALC_EXE
        rows[1].Ours.push_back(BenchSeconds([&] {
            ok &= RunBenchProgram(dir, QIR_CALC_EXE, "-i:" + qir + " -o:" + dir + "/calc.qir -t:" + calcTemplate, 1);
        }));
#endif
        rows[1].Theirs.push_back(PythonProcessSeconds(dir, "tb_calc.py", qir + " " + dir + "/py_calc.qir"));
    }
    std::printf("%ld records x 8 channels, formula %s, median of %d runs\n", records, cBenchFormula, runs);
    PrintBenchRows(rows);
    if (!ok) std::printf("a job failed: the figures above are not valid\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
