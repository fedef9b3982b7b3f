// READ DATA of the QirKa reader: one recording over QIR_BENCH_PAGES pages
// (default 512) of 1056 bytes in a module's ring, read at 115200 baud from a
// simulated QirKa that answers every request as late as its bytes would
// arrive on the line (10 bits a byte). Reported: pages per second and the
// share of the line rate reached, for the page bytes alone (payload) and for
// every byte of the page reads on the line (request, status, page, CRC).
// Run: build/bench/qirka_reader_bench
#include "modular/reader/uReaderCommThread.h"
#include "sim/SimQirKaRecordings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double cBaud = 115200.0;

int BenchPages()
{
    const char* env = std::getenv("QIR_BENCH_PAGES");
    return std::clamp(env ? std::atoi(env) : 512, 1, 8191);
}

TMessage WaitJob(TQueueWindow& win)
{
    TMessage m;
    while (win.Queue().Wait(m, 600000))
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
    return {};
}

void BM_QirKaReadData(benchmark::State& state)
{
    const int pages = BenchPages();
    auto k = std::make_shared<sim::TSimQirKaPaced>();
    static_cast<sim::TSimQirKa&>(*k) = *sim::MakeQirKa();
    k->Modules.resize(1);
    sim::TSimQirKa::TModule& m = k->Modules[0];
    m.MemType = 2;
    m.EndPage = static_cast<uint16_t>(pages + 1);
    sim::TSimKaRecording rec;
    rec.Mask = 0x03;
    const int rows = sim::RowsPerPage(1056, 2) * pages;
    for (int i = 0; i < rows; ++i) rec.Rows.push_back({int16_t(10000 + i % 100), int16_t(2000 + i % 50)});
    sim::WriteKaRecording(m, 1, rec);
    k->PaceAtLineRate = std::getenv("QIR_BENCH_UNPACED") == nullptr;
    sim::TSimLogger logger(sim::TFamily::Crc16, k, 115200);

    TQueueWindow win;
    modular::TModuls moduls;
    auto run = [&](int job) {
        auto* t = new modular::TReaderCommThread(win.Handle(), nullptr, logger.PortName());
        t->Start(job, &moduls);
        return WaitJob(win);
    };
    if (run(modular::cmdREAD_INFO).wParam != tmDONE || moduls.Count() != 1 || moduls.GetItem(0)->Count() != 1) {
        state.SkipWithError("READ INFO failed");
        return;
    }
    // READ DATA takes the record's header pages: each run gets a fresh READ INFO (not timed).
    int readPages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moduls.Clear();
        run(modular::cmdREAD_INFO);
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        state.ResumeTiming();
        if (run(modular::cmdREAD_DATA).wParam != tmDONE) state.SkipWithError("READ DATA failed");
        readPages = moduls.GetItem(0)->GetItem(0)->PageCount();
    }
    if (readPages != pages) state.SkipWithError("pages missing");
    const double payloadBits = double(readPages) * 1056 * 10;
    const double lineBits = double(readPages) * (8 + 1 + 1056 + 2) * 10;
    state.counters["pages"] = readPages;
    state.counters["pages_per_s"] = benchmark::Counter(readPages, benchmark::Counter::kIsRate);
    state.counters["payload_share"] = benchmark::Counter(payloadBits / cBaud, benchmark::Counter::kIsRate);
    state.counters["line_share"] = benchmark::Counter(lineBits / cBaud, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_QirKaReadData)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
