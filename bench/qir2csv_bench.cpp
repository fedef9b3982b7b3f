// CSV export of 1 million records x 8 channels: the converter against pandas'
// to_csv writing the same table (Debian's python3-pandas), in two number forms:
// full (15 significant digits / pandas' shortest round trip) and "0.000"
// (float_format "%.3f"). Prints the time ratio of each pair at the end.
//   build/bench/qir2csv_bench [--records=N]
// For timing whole processes side by side with another tool:
//   qir2csv_bench --records=N --make-qir=FILE    writes the measurement file
//   qir2csv_bench --convert=FILE --format=F      converts it to FILE.csv
// (F: 1 "0.000", 3 full precision; the time column in seconds, "0.000000").
#include "bench/BenchFiles.h"
#include "foundation/uWinTools1V4.h"
#include "tools/qir2csv/uConvertThread.h"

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

void WriteQirFile(const std::string& file)
{
    WriteBenchQir(file, gRecords, cChannels);
}

const std::string& QirFile()
{
    static std::string file;
    if (!file.empty()) return file;
    file = gDir + "/bench.qir";
    WriteQirFile(file);
    return file;
}

int Convert(const std::string& in, int format)
{
    TCsvOptions o;
    o.CsvSeparator = ',';
    o.CsvTimeColumn = 1;
    o.CsvNumberFormat = format;
    TCsvConverter c(o, in, in + ".csv");
    c.sTemplateFile.clear();
    return c.Run() == csvDone ? 0 : 1;
}

void BM_Qir2Csv(benchmark::State& state)
{
    TCsvOptions o;
    o.CsvSeparator = ',';
    o.CsvTimeColumn = 1;
    o.CsvNumberFormat = static_cast<int>(state.range(0));
    const std::string& in = QirFile();
    for (auto _ : state) {
        TCsvConverter c(o, in, gDir + "/bench.csv");
        c.sTemplateFile.clear();
        if (c.Run() != csvDone) state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(state.iterations() * gRecords);
}

// pandas writes the same table (time in seconds and 8 float32 columns widened
// to double, as the converter writes them); the script times to_csv alone.
void BM_PandasToCsv(benchmark::State& state)
{
    const std::string script = gDir + "/bench.py";
    std::ofstream(script) << "import sys, time, numpy as np, pandas as pd\n"
                             "n = int(sys.argv[1]); i = np.arange(n)\n"
                             "cols = {'TIME': i.astype(np.float64)}\n"
                             "for c in range(8): cols['C%d' % c] = (np.sin(i * 0.001 + c) * 100.0).astype(np.float32).astype(np.float64)\n"
                             "df = pd.DataFrame(cols)\n"
                             "t = time.perf_counter()\n"
                             "df.to_csv(sys.argv[2], index=False, float_format=(None if sys.argv[3] == 'full' else '%.3f'))\n"
                             "print(time.perf_counter() - t)\n";
    for (auto _ : state) {
        const std::string out = gDir + "/pandas.txt";
        const std::string cmd = BenchPython() + " " + script + " " + std::to_string(gRecords) + " " + gDir + "/pandas.csv " +
                                (state.range(0) == 3 ? "full" : "fixed") + " > " + out;
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("pandas not available");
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

BENCHMARK(BM_Qir2Csv)->Arg(3)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandasToCsv)->Arg(3)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::string makeQir, convert;
    int format = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--make-qir=", 11) == 0) makeQir = argv[i] + 11;
        if (std::strncmp(argv[i], "--convert=", 10) == 0) convert = argv[i] + 10;
        if (std::strncmp(argv[i], "--format=", 9) == 0) format = std::atoi(argv[i] + 9);
    }
    if (!makeQir.empty()) {
        WriteQirFile(makeQir);
        return 0;
    }
    if (!convert.empty()) {
        SetCommandLine(argc, argv);
        return Convert(convert, format);
    }
    char tmpl[] = "/tmp/qir2csv-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    gDir = tmpl;
    SetCommandLine(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("%ld records x %d channels\n", gRecords, cChannels);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* arg : {"3", "1"}) {
        const double ours = reporter.Seconds[std::string("BM_Qir2Csv/") + arg + "/iterations:1"];
        const double pandas = reporter.Seconds[std::string("BM_PandasToCsv/") + arg + "/iterations:1/manual_time"];
        if (ours > 0 && pandas > 0)
            std::printf("%s: qir2csv %.2f s, pandas to_csv %.2f s, ratio qir2csv/pandas %.2f\n",
                        arg[0] == '3' ? "full form" : "\"0.000\"", ours, pandas, ours / pandas);
    }
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
