#include "sim/SimQirKaRecordings.h"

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
} // namespace

void PutPageWord(TBytes& b, size_t Pos, uint16_t w)
{
    b[Pos] = static_cast<uint8_t>(w >> 8);
    b[Pos + 1] = static_cast<uint8_t>(w & 0xFF);
}

uint64_t PageTimeField(int64_t Units)
{
    const int64_t frac = Units % 1024, secs = Units / 1024;
    const int64_t s = secs % 60, m = secs / 60 % 60, h = secs / 3600 % 24, d = secs / 86400;
    return uint64_t(d) << 27 | uint64_t(h) << 22 | uint64_t(m) << 16 | uint64_t(s) << 10 | uint64_t(frac);
}

int RowsPerPage(uint16_t PageSize, int Channels)
{
    return Channels > 0 ? int((PageSize - cHeader) / 2) / Channels : 0;
}

TSimKaPlaced WriteKaRecording(TSimQirKa::TModule& M, uint16_t FirstPage, const TSimKaRecording& Rec)
{
    const uint16_t size = TSimQirKa::PageSize(M.MemType);
    const int channels = std::popcount(Rec.Mask);
    const int perPage = std::max(1, RowsPerPage(size, channels));
    const size_t rows = Rec.Rows.size();
    TSimKaPlaced placed{FirstPage, FirstPage};
    uint16_t page = FirstPage;
    size_t row = 0;
    do {
        TBytes b(size, 0xFF);
        b[0] = static_cast<uint8_t>(page == FirstPage && row == 0 ? 0x20 : 0x00);
        b[1] = Rec.Mask;
        PutPageWord(b, 2, FirstPage);
        const uint64_t t = PageTimeField(Rec.StartUnits + int64_t(row) * Rec.Interval);
        for (int i = 0; i < 5; ++i) b[4 + size_t(i)] = static_cast<uint8_t>(t >> (8 * (4 - i)));
        b[9] = 1;
        PutPageWord(b, 10, Rec.Interval);
        size_t pos = cHeader;
        for (int k = 0; k < perPage && row < rows; ++k, ++row)
            for (int16_t w : Rec.Rows[row]) {
                PutPageWord(b, pos, static_cast<uint16_t>(w));
                pos += 2;
            }
        if (pos + 2 <= size) PutPageWord(b, pos, static_cast<uint16_t>(cEndWord));
        M.Pages[page] = std::move(b);
        placed.LastPage = page;
        page = page >= M.EndPage ? 0 : static_cast<uint16_t>(page + 1);
    } while (row < rows);
    M.NewestPage = placed.LastPage;
    return placed;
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
        mod.MemType = 2;
        mod.EndPage = 63;
        uint16_t next = 1;
        for (const TSimKaRecording& rec : DemoKaRecordings(m))
            next = static_cast<uint16_t>(WriteKaRecording(mod, next, rec).LastPage + 1);
    }
}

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
