// Loading a measurement file of 10 million samples (1.25 million records of 8
// channels) into the viewer's model, against reading the same file with
// TDataFile alone.
#include "bench/ViewerBenchFile.h"
#include "viewer/FileThread.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using vbench::BenchFile;

void BM_ReadWithDataFile(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        double sum = 0;
        const std::size_t samples = vbench::DecodeAlone(file, sum);
        if (samples == 0) state.SkipWithError("header");
        benchmark::DoNotOptimize(sum);
        state.counters["samples"] = double(samples);
    }
}

void BM_LoadIntoModel(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        auto model = std::make_unique<TDataBase>(nullptr, nullptr);
        TDataBase& db = *model;
        int final = 0;
        FileLoadStart(db, file);
        TFileThread::Load(db, [&](int Index, const std::string&) { if (Index < 0) final = Index; },
                          [] { return false; });
        FileLoadComplete(db, ".qis", "");
        if (final != faCOMPLETE) state.SkipWithError("load failed");
        std::size_t samples = 0;
        for (const auto& s : db.Chart().Series) samples += s->Count();
        state.counters["samples"] = double(samples);
        // letting go of the model is no part of the load
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// The same through the loader thread, with every answer handed to this thread
// as the window receives them.
void BM_LoadThread(benchmark::State& state)
{
    const std::string& file = BenchFile();
    SetMainThread(std::this_thread::get_id());
    for (auto _ : state) {
        std::unique_ptr<TDataBase> db;
        if (!vbench::LoadThroughThread(file, db)) state.SkipWithError("load failed");
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ReadWithDataFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadIntoModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadThread)->Unit(benchmark::kMillisecond)->Iterations(3);
