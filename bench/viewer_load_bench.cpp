// Loading a measurement file of 10 million samples (1.25 million records of 8
// channels) into the viewer's model, against reading the same file with
// TDataFile alone.
#include "bench/ViewerBenchFile.h"
#include "viewer/FileThread.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

namespace {

using vbench::BenchFile;

void BM_ReadWithDataFile(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        auto f = TDataFile::CreateLoad(file);
        if (!f->IsLoadOk()) state.SkipWithError("header");
        int channels = 0;
        double sum = 0;
        std::size_t samples = 0;
        while (f->ReadBlock()) {
            if (f->BlockType() == btModule) {
                while (f->BlockPos() + 1 < f->BlockSize()) {
                    f->ReadString();
                    ++channels;
                }
            } else if (f->BlockType() == btData) {
                while (f->BlockPos() + 1 < f->BlockSize()) {
                    sum += f->ReadDouble();
                    for (int k = 0; k < channels; ++k) sum += f->ReadSingle() == 0 ? 1 : 0;
                    samples += channels;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        state.counters["samples"] = double(samples);
    }
}

void BM_LoadIntoModel(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        TDataBase db(nullptr, nullptr);
        int final = 0;
        FileLoadStart(db, file);
        TFileThread::Load(db, [&](int Index, const std::string&) { if (Index < 0) final = Index; },
                          [] { return false; });
        FileLoadComplete(db, ".qis", "");
        if (final != faCOMPLETE) state.SkipWithError("load failed");
        std::size_t samples = 0;
        for (const auto& s : db.Chart().Series) samples += s->Count();
        state.counters["samples"] = double(samples);
    }
}

// The same through the loader thread, with every answer handed to this thread
// as the window receives them.
void BM_LoadThread(benchmark::State& state)
{
    const std::string& file = BenchFile();
    SetMainThread(std::this_thread::get_id());
    for (auto _ : state) {
        TDataBase db(nullptr, nullptr);
        bool bFinal = false;
        FileLoadStart(db, file);
        TFileThread::Create(db, [&](int Index, const std::string&) {
            if (Index >= 0) return;
            bFinal = true;
            if (Index == faCOMPLETE) FileLoadComplete(db, ".qis", "");
        });
        while (!bFinal) CheckSynchronize(100);
    }
}

} // namespace

BENCHMARK(BM_ReadWithDataFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadIntoModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadThread)->Unit(benchmark::kMillisecond)->Iterations(3);
