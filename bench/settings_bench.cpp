// How the settings files scale with their size: the settings store with one
// key of N values (load, change 1000, write, load again), a .qis file of N
// curve sections (written twice over itself, read back, two curves matched),
// and the CSV converter with a template of N curve sections and a file that
// repeats its channel block N/100 times. Each runs at a small and a ten times
// larger N; the time per item of the two (items_per_second) and the fitted
// growth (BigO, RMS) show whether a look-up that walks the file is back: then
// the larger N takes about a hundred times as long instead of ten.
//   build/bench/settings_bench
#include "bench/BenchDir.h"
#include "datafile/uDataFile1V0.h"
#include "datafile/uQisSettings1V2.h"
#include "foundation/uRegistryStore.h"
#include "tools/qir2csv/uConvertThread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A private folder for the files (and the settings store) of one benchmark.
class TSettingsBenchDir : public TBenchDir {
public:
    explicit TSettingsBenchDir(const char* tag) : TBenchDir("settings_bench", tag)
    {
        std::filesystem::create_directories(Path() + "/config");
        setenv("QIR_CONFIG_HOME", (Path() + "/config").c_str(), 1);
    }
};

void BM_RegistryStoreOneLargeKey(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TSettingsBenchDir dir("reg");
    const std::string root = "\\Software\\Tavorindo\\QIR";
    const std::string file = TRegistryStore::FileNameOf(root);
    fs::create_directories(fs::path(file).parent_path());
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "[big]\n";
            for (int i = 0; i < n; ++i) out << "V" << i << "=dword:" << std::hex << i << std::dec << "\n";
        }
        state.ResumeTiming();
        TRegistryStore s(root);
        if (!s.Load()) state.SkipWithError("load failed");
        for (int i = 0; i < n; i += 100) benchmark::DoNotOptimize(s.GetValue("big", "v" + std::to_string(i)));
        for (int i = 0; i < 1000; ++i) s.SetInteger("big", "W" + std::to_string(i), i);
        if (!s.Flush()) state.SkipWithError("write failed");
        TRegistryStore r(root);
        if (!r.Load() || r.ValueNames("big").size() != size_t(n) + 1000) state.SkipWithError("values lost");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void BM_QisSettingsManyCurves(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TSettingsBenchDir dir("qis");
    const std::string path = dir.File("t.qis");
    for (auto _ : state) {
        TQisSettings q;
        for (int i = 0; i < n; ++i) {
            TQisSettingsCurve* c = q.CurveList.Add();
            c->sModulName.Value = "M" + std::to_string(i);
            c->sChannelName.Value = "C" + std::to_string(i);
            c->sFormat.Value = "0.0";
        }
        q.SaveFile(path);
        q.SaveFile(path);
        TQisSettings back;
        back.OpenCurveFile(path);
        if (back.CurveList.Count() != n) state.SkipWithError("curves lost");
        TQisSettings match;
        TQisSettingsCurve* c = match.CurveList.Add();
        c->sModulName.Value = "M7";
        c->sChannelName.Value = "C7";
        match.OpenFile(path);
        if (c->sFormat.Value != "0.0") state.SkipWithError("curve not matched");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void BM_Qir2CsvLargeTemplate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TSettingsBenchDir dir("csv");
    const std::string in = dir.File("in.qir");
    {
        auto f = TDataFile::CreateSave(in);
        f->NewBlock(btModule);
        f->WriteString("M");
        f->WriteString("N");
        f->WriteBlock();
        for (int i = 0; i < n / 100; ++i) {
            f->NewBlock(btChannel);
            f->WriteString("A");
            f->WriteString("B");
            f->WriteBlock();
        }
        f->NewBlock(btData);
        const float v[2] = {1.0f, 2.0f};
        f->WriteRecord(1 / 86400.0, v, 2);
        f->WriteBlock();
        f->Close();
    }
    {
        std::ofstream qis(dir.File("in.qis"), std::ios::binary);
        for (int i = 0; i < n; ++i)
            qis << "[Curve" << i << "]\r\nModulName=X" << i << "\r\nChannelName=Y" << i << "\r\nFormat=0\r\n";
        qis << "[Curve" << n << "]\r\nModulName=N\r\nChannelName=B\r\nFormat=0.0\r\n";
    }
    TCsvOptions o;
    o.CsvSeparator = ';';
    o.CsvTimeColumn = 1;
    for (auto _ : state) {
        TCsvConverter c(o, in, dir.File("out.csv"));
        c.sTemplateFile.clear();
        if (c.Run() != csvDone) state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_RegistryStoreOneLargeKey)->Arg(20000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QisSettingsManyCurves)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qir2CsvLargeTemplate)->Arg(20000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);
