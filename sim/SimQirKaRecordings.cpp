/*
 * Lays the rows of a recording out as pages of a module's ring: a 12-byte header, then 16-bit
 * words, high byte first. A finished recording is written in one go, a growing one has its pages
 * rebuilt from the one with the first new row on; both ways share one page writer and leave
 * NewestPage at the last page written. The demo logger is filled the same way, and a paced
 * simulator can hold each reply back for its time on the line.
 */
#include "sim/SimQirKaRecordings.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>

#include "foundation/uDateTime.h"

namespace sim {

namespace {
constexpr size_t cHeader = 12;
constexpr int16_t cEndWord = 0x7FFF;

int64_t DemoStartUnits(int HourLater)
{
    const double days = EncodeDate(2012, 5, 10) - Date2000;
    return ((int64_t(days) * 24 + 14 + HourLater) * 3600 + 5 * 60 + 32) * 1024;
}

// Packs 40 bits: days from bit 27, hours from 22, minutes from 16, seconds from 10, 1/1024 s
// below. 90061 s gives 1 in each of the first four. Units must not be negative, or the remainders'
// signs would spill into the other fields.
uint64_t PageTimeField(int64_t Units)
{
    const int64_t frac = Units % 1024, secs = Units / 1024;
    const int64_t s = secs % 60, m = secs / 60 % 60, h = secs / 3600 % 24, d = secs / 86400;
    return uint64_t(d) << 27 | uint64_t(h) << 22 | uint64_t(m) << 16 | uint64_t(s) << 10 | uint64_t(frac);
}
} // namespace

void PutPageWord(TBytes& b, size_t Pos, uint16_t w)
{
    b[Pos] = static_cast<uint8_t>(w >> 8);
    b[Pos + 1] = static_cast<uint8_t>(w & 0xFF);
}

TBytes PageWithHeader(uint16_t Size, uint8_t Flags, uint8_t Mask, uint16_t StartPage, int64_t Units, uint8_t Divider,
                      uint16_t Interval)
{
    TBytes b(Size, 0xFF);
    b[0] = Flags;
    b[1] = Mask;
    PutPageWord(b, 2, StartPage);
    const uint64_t t = PageTimeField(Units);
    for (int i = 0; i < 5; ++i) b[4 + size_t(i)] = static_cast<uint8_t>(t >> (8 * (4 - i)));
    b[9] = Divider;
    PutPageWord(b, 10, Interval);
    return b;
}

// A row is never split between pages: 256 bytes leave 122 words, so rows of 3 words give 40 and
// two words stay unused.
int RowsPerPage(uint16_t PageSize, int Words)
{
    return Words > 0 ? int((PageSize - cHeader) / 2) / Words : 0;
}

// At least 1, because callers divide by it. Each row must hold exactly the words counted here, or
// the page positions no longer fit.
int RowsPerPage(const TSimQirKa::TModule& M, const TSimKaRecording& Rec)
{
    return std::max(1, RowsPerPage(TSimQirKa::PageSize(M.MemType), std::popcount(Rec.Mask) * Rec.WordsPerChannel));
}

namespace {

uint16_t RingPage(const TSimQirKa::TModule& M, uint16_t FirstPage, size_t Index)
{
    return static_cast<uint16_t>((FirstPage + Index) % (size_t(M.EndPage) + 1));
}

// Page Index of the recording (its rows from Index x perPage on; Rec.Rows[0]
// is row FirstRow).
void WriteKaPage(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec, size_t Index, int PerPage,
                 size_t FirstRow = 0)
{
    const uint16_t size = TSimQirKa::PageSize(M.MemType);
    size_t row = Index * size_t(PerPage);
    // The start bit comes from Index alone; it is masked out of Rec.Flags so that no later page
    // looks like a start.
    TBytes b = PageWithHeader(size, static_cast<uint8_t>((Index == 0 ? 0x20 : 0x00) | (Rec.Flags & ~0x20)), Rec.Mask,
                              FirstPage, Rec.StartUnits + int64_t(row) * Rec.RowUnits(), Rec.Divider, Rec.Interval);
    size_t pos = cHeader;
    for (int k = 0; k < PerPage && row >= FirstRow && row - FirstRow < Rec.Rows.size(); ++k, ++row)
        for (int16_t w : Rec.Rows[row - FirstRow]) {
            PutPageWord(b, pos, static_cast<uint16_t>(w));
            pos += 2;
        }
    // A page filled to its last byte has no end word.
    if (pos + 2 <= size) PutPageWord(b, pos, static_cast<uint16_t>(cEndWord));
    M.Pages[RingPage(M, FirstPage, Index)] = std::move(b);
}

} // namespace

TSimKaPlaced WriteKaRecording(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec)
{
    const int perPage = RowsPerPage(M, Rec);
    // A recording without rows still has its start page.
    const size_t pages = Rec.Rows.empty() ? 1 : (Rec.Rows.size() - 1) / size_t(perPage) + 1;
    for (size_t i = 0; i < pages; ++i) WriteKaPage(M, FirstPage, Rec, i, perPage);
    const TSimKaPlaced placed{FirstPage, RingPage(M, FirstPage, pages - 1)};
    M.NewestPage = placed.LastPage;
    return placed;
}

// Pages are replaced whole, so the rows before FromRow on its page must still be in Rec.Rows. With
// a ring of 64 pages and last = 70, writing starts at page 7 at the earliest.
void WriteKaPages(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec, size_t FromRow,
                  size_t FirstRow)
{
    const size_t rows = FirstRow + Rec.Rows.size();
    if (FromRow >= rows) return;
    const size_t perPage = size_t(RowsPerPage(M, Rec));
    const size_t last = (rows - 1) / perPage;
    // Only the newest ring's worth of pages is still in the ring.
    const size_t ring = size_t(M.EndPage) + 1;
    const size_t first = std::max({FromRow / perPage, FirstRow / perPage, last >= ring ? last - ring + 1 : 0});
    for (size_t i = first; i <= last; ++i) WriteKaPage(M, FirstPage, Rec, i, int(perPage), FirstRow);
    M.NewestPage = RingPage(M, FirstPage, last);
}

std::vector<TSimKaRecording> DemoKaRecordings(int Module)
{
    std::vector<TSimKaRecording> out;
    for (int r = 0; r < 2; ++r) {
        TSimKaRecording rec;
        rec.StartUnits = DemoStartUnits(r);
        const int n = r == 0 ? 600 : 120;
        if (Module == 1) {
            rec.Mask = 0x03;
            rec.Interval = 1024;
            for (int i = 0; i < n; ++i)
                rec.Rows.push_back({int16_t(10132 + i % 50), int16_t(2150 + i % 30 - 15 * r)});
        } else {
            rec.Mask = 0x01;
            rec.Interval = 2048;
            // Half the rows at twice the interval, so both modules cover the same time.
            for (int i = 0; i < n / 2; ++i) rec.Rows.push_back({int16_t(455 + i % 40)});
        }
        out.push_back(std::move(rec));
    }
    return out;
}

std::shared_ptr<TSimQirKa> MakeQirKaWithRecordings()
{
    auto k = MakeQirKa();
    AddDemoRecordings(*k);
    return k;
}

void AddDemoRecordings(TSimQirKa& K)
{
    for (int m = 1; m <= 2 && size_t(m) <= K.Modules.size(); ++m) {
        TSimQirKa::TModule& mod = K.Modules[size_t(m - 1)];
        // Set before writing, as both decide the page layout and where the ring wraps.
        mod.MemType = 2;
        mod.EndPage = 63;
        uint16_t next = 1;
        for (const TSimKaRecording& rec : DemoKaRecordings(m))
            next = static_cast<uint16_t>(WriteKaRecording(mod, next, rec).LastPage + 1);
    }
}

// A 10-byte reply counts as 200 bits, about 21 ms at 9600 baud; silence is not delayed.
std::optional<TBytes> TSimQirKaPaced::Answer(const TSimRequest& Req, TSimLine& Line)
{
    std::optional<TBytes> r = TSimQirKa::Answer(Req, Line);
    if (PaceAtLineRate && r) {
        // The request, the reply and its two CRC bytes, 10 bits a byte.
        const double bits = (8.0 + double(r->size()) + 2.0) * 10.0;
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(bits * 1e6 / Line.LoggerBaud)));
    }
    return r;
}

} // namespace sim
