#pragma once
// Recordings in the ring memories of a simulated QirKa, laid out as a module
// writes them: a start page naming itself, further pages naming their start
// page, each with its 12-byte header (flags, channel mask, 40-bit time stamp
// of its first row, divider and measure interval) and whole rows of
// big-endian sample words, closed by the end word $7FFF. The rows wrap at the
// ring's end; the module's newest page becomes the recording's last page.
//
// TSimQirKaPaced answers every request as late as its bytes would arrive on a
// serial line at the logger's speed (10 bits a byte), for the benchmarks.
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/SimQirKa.h"

namespace sim {

// TSimKaRecording is in SimQirKa.h.

// Where a recording went: its first and last real page.
struct TSimKaPlaced {
    uint16_t FirstPage = 0, LastPage = 0;
};

// The page helpers of the modular and Zeb loggers: a big-endian word at Pos,
// and an erased page of Size bytes with its 12-byte header: Flags (bit 5 the
// start page), the channel mask, the start page, the 40-bit time stamp (days
// 13 bits, hours 5, minutes 6, seconds 6, 1/1024 s 10) of its first row at
// Units of 1/1024 s since 2000-01-01, the divider and the interval word.
void PutPageWord(TBytes& b, size_t Pos, uint16_t w);
TBytes PageWithHeader(uint16_t Size, uint8_t Flags, uint8_t Mask, uint16_t StartPage, int64_t Units, uint8_t Divider,
                      uint16_t Interval);

// Rows a page of this size holds for rows of Words words (one per channel).
int RowsPerPage(uint16_t PageSize, int Words);
// Rows a page of M holds of the recording.
int RowsPerPage(const TSimQirKa::TModule& M, const TSimKaRecording& Rec);
// Writes the recording from real page FirstPage on into module M's ring and
// makes its last page the newest.
TSimKaPlaced WriteKaRecording(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec);
// Writes again the pages that hold the rows from FromRow on (a recording that
// has grown since) and makes the page of its last row the newest; nothing
// when no row is new. Rec.Rows[0] is row FirstRow of the recording (the rows
// before it were overwritten in the ring).
void WriteKaPages(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec, size_t FromRow,
                  size_t FirstRow = 0);

// The demo logger of MakeQirKa with recordings: module 1 (pressure) records
// "P" and "T" every second, module 2 (humidity) "RH" every two seconds, both
// in two recordings started together (an older one from 2012-05-10
// 14:05:32 over several pages and a newer one an hour later); their rings have
// 64 pages of 1056 bytes.
std::shared_ptr<TSimQirKa> MakeQirKaWithRecordings();
// The same recordings written into K's two modules.
void AddDemoRecordings(TSimQirKa& K);
// The recordings of module m (1 or 2) of that logger, oldest first.
std::vector<TSimKaRecording> DemoKaRecordings(int Module);

class TSimQirKaPaced : public TSimQirKa {
public:
    bool PaceAtLineRate = true;
    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;
};

} // namespace sim
