#pragma once
// What the QirKa and Zeb reader benchmarks share: the page count from
// QIR_BENCH_PAGES, and READ DATA of the one recording timed against the line
// rate (each run after a fresh, untimed READ INFO, which READ DATA needs for
// the record's header pages).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/uThreads.h"
#include "modular/uModul.h"

namespace benchreader {

inline int BenchPages(int MaxPages)
{
    const char* env = std::getenv("QIR_BENCH_PAGES");
    return std::clamp(env ? std::atoi(env) : 512, 1, MaxPages);
}

inline TMessage WaitJob(TQueueWindow& win)
{
    TMessage m;
    while (win.Queue().Wait(m, 600000))
        if (m.Msg == WM_COMM_THREAD && (m.wParam == tmDONE || m.wParam == tmERROR)) return m;
    return {};
}

// Reads the recording with the reader thread TThread on Port; CrcBytes is the
// size of a page reply's check sum on the line.
template <class TThread>
void ReadDataAtLineRate(benchmark::State& state, const std::string& Port, int InfoCmd, int DataCmd, int Pages,
                        int CrcBytes)
{
    constexpr double cBaud = 115200.0;
    TQueueWindow win;
    modular::TModuls moduls;
    auto run = [&](int job) {
        auto* t = new TThread(win.Handle(), nullptr, Port);
        t->Start(job, &moduls);
        return WaitJob(win);
    };
    if (run(InfoCmd).wParam != tmDONE || moduls.Count() != 1 || moduls.GetItem(0)->Count() != 1) {
        state.SkipWithError("READ INFO failed");
        return;
    }
    int readPages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moduls.Clear();
        run(InfoCmd);
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        state.ResumeTiming();
        if (run(DataCmd).wParam != tmDONE) state.SkipWithError("READ DATA failed");
        readPages = moduls.GetItem(0)->GetItem(0)->PageCount();
    }
    if (readPages != Pages) state.SkipWithError("pages missing");
    const double payloadBits = double(readPages) * 1056 * 10;
    const double lineBits = double(readPages) * (8 + 1 + 1056 + CrcBytes) * 10;
    state.counters["pages"] = readPages;
    state.counters["pages_per_s"] = benchmark::Counter(readPages, benchmark::Counter::kIsRate);
    state.counters["payload_share"] = benchmark::Counter(payloadBits / cBaud, benchmark::Counter::kIsRate);
    state.counters["line_share"] = benchmark::Counter(lineBits / cBaud, benchmark::Counter::kIsRate);
}

} // namespace benchreader
