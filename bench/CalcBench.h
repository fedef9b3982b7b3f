#pragma once
// qir_calc's side and numpy's of the calculation benchmarks: the formula as
// qir_calc evaluates it (runs of points of the values widened to double,
// TCalcExpress::CalcColumns, the results stored as Singles, 0 where the
// evaluation failed), the template that starts qir_calc in its command-line
// mode with it, and the same work in Python.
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

inline void EvaluateInRuns(TCalcExpress& e, const std::vector<std::vector<double>>& cols, std::vector<float>& res)
{
    constexpr std::size_t cRun = TCalcExpress::cColumnRun;
    double results[cRun];
    uint8_t failed[cRun];
    std::vector<const double*> columns(cols.size());
    for (std::size_t i = 0; i < res.size(); i += cRun) {
        const std::size_t m = std::min(cRun, res.size() - i);
        for (std::size_t c = 0; c < cols.size(); ++c) columns[c] = cols[c].data() + i;
        e.CalcColumns(m, columns.data(), results, failed);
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

// The formula over Columns as the calculation evaluates it, in seconds (numpy
// widens before its timing too).
inline double CalcFormulaSeconds(const std::vector<std::vector<double>>& Columns)
{
    std::vector<float> res(Columns.empty() ? 0 : Columns[0].size());
    TCalcExpress e;
    e.SetFormula(cBenchFormula);
    const double s = BenchSeconds([&] { EvaluateInRuns(e, Columns, res); });
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::fwrite(res.data(), sizeof(float), res.size(), sink);
    std::fclose(sink);
    return s;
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

// Under Dir: tb_formula.py N, the expression alone on the values of
// WriteBenchQir's file widened (its time printed); tb_calc.py IN OUT, the
// whole job: decoding, the formula, the result written as a measurement file
// of one channel (the header blocks, then the records).
inline void WriteCalcScripts(const std::string& Dir)
{
    std::ofstream(Dir + "/tb_formula.py") << "import sys, time, numpy as np\n"
                                              "n = int(sys.argv[1]); i = np.arange(n)\n"
                                              "a, b, c, d, e, f, g, h = [(np.sin(i * 0.001 + k) * 100.0).astype(np.float32).astype(np.float64) for k in range(8)]\n"
                                              "t = time.perf_counter()\n"
                                              "r = ("
                                           << cBenchNumpyFormula
                                           << ").astype(np.float32)\n"
                                              "print(time.perf_counter() - t)\n";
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
