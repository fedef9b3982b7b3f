#pragma once
// qir_calc's side and numpy's of the calculation benchmarks: the formula as
// qir_calc evaluates it (TCalcExpress::CalcColumns over the values widened to
// double, the results stored as Singles, 0 where the evaluation failed), the
// template that starts qir_calc in its command-line mode with it, and the
// same work in Python. The formula alone is timed the same way on both sides:
// inside the process, after the set-up and one run that is not counted, each
// of the repetitions after it.
#include "bench/BenchFiles.h"
#include "bench/ProcessBench.h"
#include "datafile/uQisSettings1V2.h"
#include "tools/calc/uCalcExpress.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

inline const char* const cBenchFormula = "sqrt(a^2+b^2)+(c-d)*e/(abs(f)+1)+g*h";
inline const char* const cBenchNumpyFormula = "np.sqrt(a**2+b**2)+(c-d)*e/(np.abs(f)+1)+g*h";

// The formula over the columns in stretches of this many points (a few dozen
// kilobytes of results, which stay in the cache until they are stored).
constexpr std::size_t cBenchStretch = 16 * TCalcExpress::cColumnRun;

inline void EvaluateInRuns(TCalcExpress& e, const std::vector<std::vector<double>>& cols, std::vector<float>& res)
{
    std::vector<double> results(cBenchStretch);
    std::vector<uint8_t> failed(cBenchStretch);
    std::vector<const double*> columns(cols.size());
    for (std::size_t i = 0; i < res.size(); i += cBenchStretch) {
        const std::size_t m = std::min(cBenchStretch, res.size() - i);
        for (std::size_t c = 0; c < cols.size(); ++c) columns[c] = cols[c].data() + i;
        e.CalcColumns(m, columns.data(), results.data(), failed.data());
        for (std::size_t k = 0; k < m; ++k) res[i + k] = failed[k] ? 0.0f : static_cast<float>(results[k]);
    }
}

// The 8 channels of WriteBenchQir's file widened to double, as the
// calculation hands them to the formula.
inline std::vector<std::vector<double>> BenchColumns(long Records)
{
    std::vector<std::vector<double>> cols(8, std::vector<double>(static_cast<std::size_t>(Records)));
    for (int c = 0; c < 8; ++c)
        for (long i = 0; i < Records; ++i) cols[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = BenchValue(i, c);
    return cols;
}

// How often the formula alone is timed in one process after its first run.
constexpr int cFormulaRepeats = 10;

// The formula over Columns as the calculation evaluates it: the seconds of
// each of cFormulaRepeats runs after a first one (numpy widens before its
// timing too).
inline std::vector<double> CalcFormulaSeconds(const std::vector<std::vector<double>>& Columns)
{
    std::vector<float> res(Columns.empty() ? 0 : Columns[0].size());
    TCalcExpress e;
    e.SetFormula(cBenchFormula);
    EvaluateInRuns(e, Columns, res);
    std::vector<double> seconds;
    for (int r = 0; r < cFormulaRepeats; ++r) seconds.push_back(BenchSeconds([&] { EvaluateInRuns(e, Columns, res); }));
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::fwrite(res.data(), sizeof(float), res.size(), sink);
    std::fclose(sink);
    return seconds;
}

// The template that starts qir_calc in its command-line mode with the formula.
inline void WriteCalcTemplate(const std::string& file)
{
    TQisSettings s;
    TQisCalc* c = s.CalcList.Add();
    c->sModulName = {"Calc", true};
    c->sChannelName = {"F", true};
    c->sUnit = {"V", true};
    c->sFormula = {cBenchFormula, true};
    s.SaveCalcFile(file);
}

// Under Dir: tb_formula.py N R, the expression alone on the values of
// WriteBenchQir's file widened, once and then R times, each of these times
// printed on a line of its own; tb_calc.py IN OUT, the whole job: decoding, the
// formula, the result written as a measurement file of one channel (the
// header blocks, then the records).
inline void WriteCalcScripts(const std::string& Dir)
{
    std::ofstream(Dir + "/tb_formula.py") << "import sys, time, numpy as np\n"
                                              "n = int(sys.argv[1]); i = np.arange(n)\n"
                                              "a, b, c, d, e, f, g, h = [(np.sin(i * 0.001 + k) * 100.0).astype(np.float32).astype(np.float64) for k in range(8)]\n"
                                              "def run():\n"
                                              "    return ("
                                           << cBenchNumpyFormula
                                           << ").astype(np.float32)\n"
                                              "run()\n"
                                              "for _ in range(int(sys.argv[2])):\n"
                                              "    t = time.perf_counter(); r = run(); print(time.perf_counter() - t)\n";
    std::ofstream(Dir + "/tb_calc.py") << cPythonQirDecoder
                                        << "blocks, r = decode(sys.argv[1], 8)\n"
                                           "a, b, c, d, e, f, g, h = [r['v'][:, k].astype(np.float64) for k in range(8)]\n"
                                           "res = ("
                                        << cBenchNumpyFormula
                                        << ").astype(np.float32)\n"
                                           "out = np.empty(len(res), np.dtype([('t', '<f8'), ('v', '<f4')]))\n"
                                           "out['t'] = r['t'] - r['t'][0]; out['v'] = res\n"
                                           "write(sys.argv[2], blocks, out)\n";
}

// numpy's side of the formula alone: the times tb_formula.py prints.
inline std::vector<double> NumpyFormulaSeconds(const std::string& Dir, long Records)
{
    return PythonSecondsList(Dir, "tb_formula.py", std::to_string(Records) + " " + std::to_string(cFormulaRepeats));
}
