#pragma once
// The formula as qir_calc evaluates it, for the benchmarks: runs of points
// of the values widened to double (TCalcExpress::CalcColumns), the results
// stored as Singles (0 where the evaluation failed).
#include "tools/calc/uCalcExpress.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
