// READ DATA of the Zeb reader: one recording over QIR_BENCH_PAGES pages
// (default 512) of 1056 bytes in a class-102 logger, read at 115200 baud
// after one calibration step (800 ms) from a simulated Zeb that answers every
// request as late as its bytes would arrive on the line (10 bits a byte).
// Reported: pages per second and the share of the line rate reached, for the
// page bytes alone (payload) and for every byte of the page reads on the line
// (request, status, page, CRC); the timed job includes the calibration.
// Run: build/bench/zeb_reader_bench
#include "modular/zebreader/uZebReaderCommThread.h"
#include "sim/SimZebRecordings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double cBaud = 115200.0;

int BenchPages()
{
    const char* env = std::getenv("QIR_BENCH_PAGES");
    return std::clamp(env ? std::atoi(env) : 512, 1, 8000);
}

TMessage WaitJob(TQueueWindow& win)
{
    TMessage m;
    while (win.Queue().Wait(m, 600000))
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
    return {};
}

void BM_ZebReadData(benchmark::State& state)
{
    const int pages = BenchPages();
    auto z = std::make_shared<sim::TSimZebMemory>(102);
    sim::TSimZebRecording rec;
    rec.MaskByte = 0x01;
    const int rows = sim::ZebRowsPerPage(102, rec.MaskByte) * pages;
    for (int i = 0; i < rows; ++i) rec.Rows.push_back({int16_t(368 + i % 100)});
    z->Write(1, rec);
    z->PaceAtLineRate = std::getenv("QIR_BENCH_UNPACED") == nullptr;
    sim::TSimLogger logger(sim::TFamily::Crc8, z, 9600);

    TQueueWindow win;
    modular::TModuls moduls;
    auto run = [&](int job) {
        auto* t = new zebreader::TReaderCommThread(win.Handle(), nullptr, logger.PortName());
        t->Start(job, &moduls);
        return WaitJob(win);
    };
    if (run(zebreader::cmdREAD_INFO).wParam != tmDONE || moduls.Count() != 1 || moduls.GetItem(0)->Count() != 1) {
        state.SkipWithError("READ INFO failed");
        return;
    }
    int readPages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moduls.Clear();
        run(zebreader::cmdREAD_INFO);
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        state.ResumeTiming();
        if (run(zebreader::cmdREAD_DATA).wParam != tmDONE) state.SkipWithError("READ DATA failed");
        readPages = moduls.GetItem(0)->GetItem(0)->PageCount();
    }
    if (readPages != pages) state.SkipWithError("pages missing");
    const double payloadBits = double(readPages) * 1056 * 10;
    const double lineBits = double(readPages) * (8 + 1 + 1056 + 1) * 10;
    state.counters["pages"] = readPages;
    state.counters["pages_per_s"] = benchmark::Counter(readPages, benchmark::Counter::kIsRate);
    state.counters["payload_share"] = benchmark::Counter(payloadBits / cBaud, benchmark::Counter::kIsRate);
    state.counters["line_share"] = benchmark::Counter(lineBits / cBaud, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ZebReadData)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
