// Memory and time of the viewer's table report over a large file: the page
// source is made (one walk counts the rows) and every page is laid out in
// order, as printing or writing the PDF does. Reports the growth of the peak
// resident memory over the loaded model ("peak_growth_MB"), which stays the
// same for any row count, and the pages.
//   build/bench/viewer_report_bench [--benchmark_filter=...]
#include "viewer/Report.h"

#include "bench/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using benchmem::PeakResident;
using benchmem::ResetPeak;

void BM_TableReportPages(benchmark::State& state)
{
    const long rows = state.range(0);
    TDataBase db(nullptr, nullptr);
    for (int k = 0; k < 3; ++k) {
        TChartSeries& s = db.Chart().AddSeries();
        s.nTag = k;
        s.sTitle = "C" + std::to_string(k);
        s.Reserve(rows);
        for (long i = 0; i < rows; ++i) s.AddPoint(static_cast<double>(i), static_cast<float>(i % 1000));
        db.Settings().CurveList.Add()->sUnit.Value = "V";
        db.Curve_AxisSet(k, 1);
    }
    const TReportParams p = ReportParams(db, repTable, 0, "F");
    double growth = 0;
    int pages = 0;
    for (auto _ : state) {
        ResetPeak();
        const std::size_t before = PeakResident();
        auto src = ReportPages(db, repTable, p, TReportLayout{}, ReportTableRows);
        pages = src->PageCount();
        for (int i = 0; i < pages; ++i) benchmark::DoNotOptimize(src->Page(i));
        growth = static_cast<double>(PeakResident() - before) / (1024.0 * 1024.0);
    }
    state.counters["pages"] = pages;
    state.counters["peak_growth_MB"] = growth;
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_TableReportPages)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
