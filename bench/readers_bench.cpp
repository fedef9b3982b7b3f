// A full memory of a QirTa (8192 pages of 1056 bytes, one recording) read
// with READ DATA at 230400 baud from a simulated logger that takes as long for
// each exchange as its bytes would on the line (10 bits a byte). Reported: the
// time, pages per second, and the share of the line rate reached, both for
// the page bytes alone (payload) and for every byte on the line (requests,
// status bytes and CRCs too). QIR_BENCH_PAGES reads fewer pages.
// The same for a QirWe (one recording over the memory, read by the QirWe
// reader thread into its channel lists).
// Run: build/bench/readers_bench
#include "device/uBufferData.h"
#include "readers/uReaderCommThreadB.h"
#include "readers/uReaderCommThreadQirTa.h"
#include "sim/SimQirTa.h"
#include "sim/SimReaderLoggers.h"
#include "sim/SimReaderMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int64_t cSec = 1024000;

TMessage WaitJob(TQueueWindow& win)
{
    TMessage m;
    while (win.Queue().Wait(m, 600000))
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
    return {};
}

TMessage RunJob(TReaderCommThread* t, TQueueWindow& win, int cmd)
{
    t->Start(cmd);
    return WaitJob(win);
}

int BenchPages()
{
    const char* env = std::getenv("QIR_BENCH_PAGES");
    return std::clamp(env ? std::atoi(env) : 8192, 1, 8192);
}

// The shares of the line rate: the page bytes alone, and every byte on the
// line (per page a request of 8 bytes, status + 1056 + CRC back).
void LineCounters(benchmark::State& state, int readPages)
{
    const double payloadBits = double(readPages) * 1056 * 10;
    const double lineBits = double(readPages) * (8 + 1 + 1056 + 1) * 10;
    state.counters["pages"] = readPages;
    state.counters["pages_per_s"] = benchmark::Counter(readPages, benchmark::Counter::kIsRate);
    // Divided by the elapsed time and by 230400 bits/s: the share of the line rate.
    state.counters["payload_share"] = benchmark::Counter(payloadBits / 230400.0, benchmark::Counter::kIsRate);
    state.counters["line_share"] = benchmark::Counter(lineBits / 230400.0, benchmark::Counter::kIsRate);
}

void BM_FullMemoryDownload(benchmark::State& state)
{
    const int pages = BenchPages();
    auto model = std::make_shared<sim::TSimReaderMemory<sim::TSimQirTa>>();
    model->ChPresent.fill(true);
    model->Acc.fill(1.0f);
    model->HighestSpeed = 5;
    // 100 times of two channels per page: exactly `pages` pages from page 0 on.
    std::vector<sim::TSimSample> samples;
    samples.reserve(size_t(pages) * 200);
    for (int i = 0; i < pages * 100; ++i)
        for (uint32_t ch : {0u, 7u}) samples.push_back({ch, int16_t(1000 + i % 500), (1000 + i) * cSec / 4});
    auto rec = sim::WriteRecording(*model->Ring, sim::TSimPageFormat::QirTa, 0, samples.front().Time, samples, 100);
    model->LastPage = rec.LastReal;
    model->PaceAtLineRate = true;
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    TQirList models;
    TRecInfoList records;
    TBufferDataList buffers;
    TQueueWindow win;
    auto make = [&] {
        auto* t = new TReaderCommThreadQirTa(win.Handle(), nullptr, logger.PortName());
        t->Models = &models;
        t->Records = &records;
        t->Buffers = &buffers;
        return t;
    };
    if (RunJob(make(), win, cmdREAD_INFO).wParam != tmDONE || records.Count() < 1) {
        state.SkipWithError("READ INFO failed");
        return;
    }
    records.SetActiveRecNo(0);
    const int readPages = int(dynamic_cast<TRecInfoQir&>(*records.ActiveRec()).GetPageCount());
    for (auto _ : state) {
        buffers.ClearAll();
        if (RunJob(make(), win, cmdREAD_DATA).wParam != tmDONE) state.SkipWithError("READ DATA failed");
    }
    LineCounters(state, readPages);
}

void BM_QirWeDownload(benchmark::State& state)
{
    // From page 1 on, so the newest page is never 0: a logger at rest there
    // would answer its state with eight zero bytes, which the link takes for silence.
    const int pages = std::min(BenchPages(), 8191);
    auto model = sim::MakeQirWe(4711);
    model->HighestSpeed = 5;
    // 100 times of two channels a page (temperature and humidity, one per
    // second), from page 1 on.
    std::vector<sim::TSimSample> samples;
    samples.reserve(size_t(pages) * 200);
    for (int i = 0; i < pages * 100; ++i)
        for (uint32_t ch : {1u, 5u})
            samples.push_back({ch, int16_t(ch == 1 ? 200 + i % 100 : 4000 + i % 900), (100000 + int64_t(i)) * cSec});
    auto rec = sim::WriteRecording(*model->Ring, sim::TSimPageFormat::QirPe, 1, samples.front().Time, samples, 100);
    model->LastPage = rec.LastReal;
    model->PaceAtLineRate = true;
    sim::TSimLogger logger(sim::TFamily::Crc8, model);

    qirwe::TQirList models;
    qirwe::TModuls moduls;
    TQueueWindow win;
    auto run = [&](int cmd) {
        auto* t = new qirwe::TReaderCommThread(win.Handle(), nullptr, logger.PortName());
        t->Models = &models;
        t->Start(cmd, &moduls);
        return WaitJob(win);
    };
    if (run(cmdREAD_INFO).wParam != tmDONE || moduls.Count() != 1 || moduls.GetItem(0)->Count() < 1) {
        state.SkipWithError("READ INFO failed");
        return;
    }
    qirwe::TModul& m = *moduls.GetItem(0);
    m.GetItem(0)->FSelected = true;
    const int readPages = m.GetPageCount(0);
    for (auto _ : state) {
        for (int k = 0; k < 15; ++k)
            if (auto* c = m.GetItem(0)->Channel(k)) c->Clear();
        if (run(cmdREAD_DATA).wParam != tmDONE) state.SkipWithError("READ DATA failed");
    }
    if (m.GetItem(0)->Channel(1)->Count() != size_t(pages) * 100) state.SkipWithError("samples missing");
    LineCounters(state, readPages);
}

} // namespace

BENCHMARK(BM_FullMemoryDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_QirWeDownload)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
