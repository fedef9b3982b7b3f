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

#include "bench/ReaderBench.h"

#include <cstdlib>

namespace {

void BM_ZebReadData(benchmark::State& state)
{
    const int pages = benchreader::BenchPages(8000);
    auto z = std::make_shared<sim::TSimZebMemory>(102);
    sim::TSimZebRecording rec;
    rec.MaskByte = 0x01;
    const int rows = sim::ZebRowsPerPage(102, rec.MaskByte) * pages;
    for (int i = 0; i < rows; ++i) rec.Rows.push_back({int16_t(368 + i % 100)});
    z->Write(1, rec);
    z->PaceAtLineRate = std::getenv("QIR_BENCH_UNPACED") == nullptr;
    sim::TSimLogger logger(sim::TFamily::Crc8, z, 9600);

    benchreader::ReadDataAtLineRate<zebreader::TReaderCommThread>(state, logger.PortName(), zebreader::cmdREAD_INFO,
                                                          zebreader::cmdREAD_DATA, pages, 1);
}

} // namespace

BENCHMARK(BM_ZebReadData)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
