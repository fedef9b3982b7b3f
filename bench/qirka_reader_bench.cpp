// READ DATA of the QirKa reader: one recording over QIR_BENCH_PAGES pages
// (default 512) of 1056 bytes in a module's ring, read at 115200 baud from a
// simulated QirKa that answers every request as late as its bytes would
// arrive on the line (10 bits a byte). Reported: pages per second and the
// share of the line rate reached, for the page bytes alone (payload) and for
// every byte of the page reads on the line (request, status, page, CRC).
// Run: build/bench/qirka_reader_bench
#include "modular/reader/uReaderCommThread.h"
#include "sim/SimQirKaRecordings.h"

#include "bench/ReaderBench.h"

#include <cstdlib>

namespace {

void BM_QirKaReadData(benchmark::State& state)
{
    const int pages = benchreader::BenchPages(8191);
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

    benchreader::ReadDataAtLineRate<modular::TReaderCommThread>(state, logger.PortName(), modular::cmdREAD_INFO,
                                                          modular::cmdREAD_DATA, pages, 2);
}

} // namespace

BENCHMARK(BM_QirKaReadData)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
