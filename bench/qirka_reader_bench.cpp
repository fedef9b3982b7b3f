// READ DATA of the QirKa reader: one recording over QIR_BENCH_PAGES pages
// (default 512) of 1056 bytes in a module's ring, read at 115200 baud from a
// simulated QirKa that answers every request as late as its bytes would
// arrive on the line (10 bits a byte). Reported: pages per second and the
// share of the line rate reached, for the page bytes alone (payload) and for
// every byte of the page reads on the line (request, status, page, CRC).
// BM_QirKaReadDataNoisy reads the same recording on a clean and on a noisy
// line (one reply in nine lost, one in thirteen with a damaged CRC) and
// reports the seconds each fault cost over the clean read (extra_s_per_fault).
// Run: build/bench/qirka_reader_bench
#include "modular/reader/uReaderCommThread.h"
#include "sim/SimQirKaRecordings.h"

#include "bench/ReaderBench.h"

#include <chrono>
#include <cstdlib>

namespace {

// The paced logger whose replies, while Noisy, are lost or damaged in turn.
class TNoisyQirKa : public sim::TSimQirKaPaced {
public:
    sim::TSimLogger* Logger = nullptr;
    bool Noisy = false;
    int Replies = 0, Lost = 0, Damaged = 0;
    std::optional<sim::TBytes> Answer(const sim::TSimRequest& Req, sim::TSimLine& Line) override
    {
        std::optional<sim::TBytes> r = TSimQirKaPaced::Answer(Req, Line);
        if (Noisy && r && Logger) {
            ++Replies;
            if (Replies % 9 == 0) {
                Logger->Inject(sim::TFault::Drop);
                ++Lost;
            } else if (Replies % 13 == 0) {
                Logger->Inject(sim::TFault::CorruptCrc);
                ++Damaged;
            }
        }
        return r;
    }
};

// A logger with one recording over Pages pages in its first module.
std::shared_ptr<TNoisyQirKa> MakeLogger(int Pages)
{
    auto k = std::make_shared<TNoisyQirKa>();
    static_cast<sim::TSimQirKa&>(*k) = *sim::MakeQirKa();
    k->Modules.resize(1);
    sim::TSimQirKa::TModule& m = k->Modules[0];
    m.MemType = 2;
    m.EndPage = static_cast<uint16_t>(Pages + 1);
    sim::TSimKaRecording rec;
    rec.Mask = 0x03;
    const int rows = sim::RowsPerPage(1056, 2) * Pages;
    for (int i = 0; i < rows; ++i) rec.Rows.push_back({int16_t(10000 + i % 100), int16_t(2000 + i % 50)});
    sim::WriteKaRecording(m, 1, rec);
    k->PaceAtLineRate = std::getenv("QIR_BENCH_UNPACED") == nullptr;
    return k;
}

void BM_QirKaReadData(benchmark::State& state)
{
    const int pages = benchreader::BenchPages(8191);
    auto k = MakeLogger(pages);
    sim::TSimLogger logger(sim::TFamily::Crc16, k, 115200);
    benchreader::ReadDataAtLineRate<modular::TReaderCommThread>(state, logger.PortName(), modular::cmdREAD_INFO,
                                                                modular::cmdREAD_DATA, pages, 2);
}

void BM_QirKaReadDataNoisy(benchmark::State& state)
{
    const int pages = benchreader::BenchPages(8191);
    auto k = MakeLogger(pages);
    sim::TSimLogger logger(sim::TFamily::Crc16, k, 115200);
    k->Logger = &logger;
    TQueueWindow win;
    modular::TModuls moduls;
    auto run = [&](int job) {
        auto* t = new modular::TReaderCommThread(win.Handle(), nullptr, logger.PortName());
        t->Start(job, &moduls);
        return benchreader::WaitJob(win);
    };
    // READ DATA after a fresh READ INFO on a clean line; its seconds.
    auto readData = [&](bool noisy) {
        moduls.Clear();
        k->Noisy = false;
        if (run(modular::cmdREAD_INFO).wParam != tmDONE || moduls.Count() != 1) return -1.0;
        moduls.GetItem(0)->GetItem(0)->FSelected = true;
        k->Noisy = noisy;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = run(modular::cmdREAD_DATA).wParam == tmDONE &&
                        moduls.GetItem(0)->GetItem(0)->PageCount() == pages;
        k->Noisy = false;
        return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1.0;
    };
    for (auto _ : state) {
        const double clean = readData(false);
        const int lost0 = k->Lost, damaged0 = k->Damaged;
        const double noisy = readData(true);
        if (clean < 0 || noisy < 0) {
            state.SkipWithError("READ DATA failed");
            return;
        }
        const int lost = k->Lost - lost0, damaged = k->Damaged - damaged0;
        state.SetIterationTime(noisy);
        state.counters["clean_s"] = clean;
        state.counters["noisy_s"] = noisy;
        state.counters["lost"] = lost;
        state.counters["damaged"] = damaged;
        state.counters["extra_s_per_fault"] = lost + damaged > 0 ? (noisy - clean) / (lost + damaged) : 0;
    }
}

} // namespace

BENCHMARK(BM_QirKaReadData)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_QirKaReadDataNoisy)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
