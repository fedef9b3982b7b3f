// The resampler against pandas: 10 million samples of one channel, one second
// apart (--samples=N), to 1 min, two rows, each measured the same way on both
// sides, the median of --runs=N (default 3) pairs run back to back:
//   averaging alone  the periods' averages of the values in memory (the time
//                    to microseconds, the period, the running sum, the
//                    periods closed) against pandas' resample('1min').mean()
//                    of the same series; both timed inside their processes,
//                    after the set-up
//   whole process    qir_resample IN OUT (the program as a user starts it,
//                    the period stored in its settings) against a Python
//                    process decoding the file, resampling with pandas and
//                    writing the averages; both timed from outside, start-up
//                    included (the program's, Python's with its imports)
// and the program's peak memory at 1 min and at 1 s.
// Python is Debian's python3 with python3-pandas.
//   build/bench/resample_bench [--samples=N] [--runs=N]
//   build/bench/resample_bench [--samples=N] --write=FILE   only writes the input file
#include "bench/BenchFiles.h"
#include "bench/ProcessBench.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "tools/resample/uResampleThread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int cOneSecond = 1, cOneMinute = 8;
constexpr double cStart = 4525.5; // the start of WriteBenchQir's file

// The averaging as the job does it, on values in memory; the periods made.
double AveragesSeconds(const std::vector<float>& v, std::size_t& Periods)
{
    return BenchSeconds([&] {
        resample::TDataChannels c;
        c.SetPeriod(ResamplePeriodDays(cOneMinute), cStart);
        c.AddChannel(0, "M0", "C0", "V0", {}, "");
        const int64_t start = resample::DaysToMicros(cStart);
        for (std::size_t i = 0; i < v.size(); ++i)
            c.AddData(0, start + resample::DaysToMicros(static_cast<double>(i) / 86400.0), v[i]);
        c.InitAll();
        Periods = c.Items(0).Items.size();
    });
}

// Under Dir: tb_resample.py N, pandas' resample of the series alone (its
// time printed); tb_resample_file.py IN OUT PERIOD, the whole job: decoding,
// the resample, the averages written as a measurement file.
void WriteScripts(const std::string& Dir)
{
    std::ofstream(Dir + "/tb_resample.py") << "import sys, time, numpy as np, pandas as pd\n"
                                              "n = int(sys.argv[1]); i = np.arange(n)\n"
                                              "v = (np.sin(i * 0.001) * 100.0).astype(np.float32)\n"
                                              "s = pd.Series(v, index=pd.date_range('2012-05-22 12:00', periods=n, freq='s'))\n"
                                              "t = time.perf_counter()\n"
                                              "r = s.resample('1min').mean()\n"
                                              "print(time.perf_counter() - t, len(r))\n";
    std::ofstream(Dir + "/tb_resample_file.py") << cPythonQirDecoder
                                                << "import pandas as pd\n"
                                                   "blocks, r = decode(sys.argv[1], 1)\n"
                                                   "s = pd.Series(r['v'][:, 0], index=pd.to_datetime(np.rint(r['t'] * 86400e6).astype(np.int64), unit='us'))\n"
                                                   "a = s.resample(sys.argv[3]).mean().dropna()\n"
                                                   "out = np.empty(len(a), np.dtype([('t', '<f8'), ('v', '<f4')]))\n"
                                                   "out['t'] = a.index.asi8 / 86400e9; out['v'] = a.to_numpy(np.float32)\n"
                                                   "write(sys.argv[2], blocks, out)\n";
}

// qir_resample IN OUT with the period of index Period in its settings under Dir.
void StorePeriod(const std::string& Dir, int Period)
{
    ::setenv("QIR_CONFIG_HOME", (Dir + "/config").c_str(), 1);
    SetDefaultSettings();
    RegResample.Period = ResamplePeriodDays(Period);
    RegResample.Empty = true;
    WriteSettings("qir_resample.exe");
}

} // namespace

int main(int argc, char** argv)
{
    long samples = 10000000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--samples=", 10) == 0) samples = std::atol(argv[i] + 10);
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    }
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write=", 8) == 0) {
            WriteBenchQir(argv[i] + 8, samples, 1);
            return 0;
        }
    SetCommandLine(argc, argv);
    char tmpl[] = "/tmp/resample-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    for (const char* d : {"/home", "/config", "/run"}) std::filesystem::create_directories(dir + d);
    const std::string qir = dir + "/bench.qir";
    WriteBenchQir(qir, samples, 1);
    WriteScripts(dir);
    std::vector<float> v(static_cast<std::size_t>(samples));
    for (long i = 0; i < samples; ++i) v[static_cast<std::size_t>(i)] = BenchValue(i, 0);

    std::vector<TBenchRow> rows = {
        {"averaging alone", "pandas resample('1min').mean()", {}, {}, "0.74-1.03", 1.0},
        {"whole process", "Python: decode, pandas, write", {}, {}, "-", 1.0},
    };
    bool ok = true;
    std::size_t periods = 0;
    std::vector<double> peaks[2];
    for (int run = 0; run < runs; ++run) {
        rows[0].Ours.push_back(AveragesSeconds(v, periods));
        rows[0].Theirs.push_back(PythonSeconds(dir, "tb_resample.py", std::to_string(samples)));
#ifdef QIR_RESAMPLE_EXE
        StorePeriod(dir, cOneMinute);
        double peak = 0;
        rows[1].Ours.push_back(BenchSeconds([&] {
            ok &= RunBenchProgram(dir, QIR_RESAMPLE_EXE, qir + " " + dir + "/out.qir", 0, &peak);
        }));
        peaks[0].push_back(peak);
        StorePeriod(dir, cOneSecond);
        ok &= RunBenchProgram(dir, QIR_RESAMPLE_EXE, qir + " " + dir + "/out_1s.qir", 0, &peak);
        peaks[1].push_back(peak);
#endif
        rows[1].Theirs.push_back(PythonProcessSeconds(dir, "tb_resample_file.py", qir + " " + dir + "/py.qir 1min"));
    }
    std::printf("%ld samples, 1 s apart, to 1 min (%zu periods), median of %d runs\n", samples, periods, runs);
    PrintBenchRows(rows);
    if (!peaks[0].empty())
        std::printf("qir_resample peak memory: %.1f MB at 1 min, %.1f MB at 1 s (goal 64 MB)\n",
                    BenchMedian(peaks[0]) / 1e6, BenchMedian(peaks[1]) / 1e6);
    if (!ok) std::printf("a job failed: the figures above are not valid\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
