#include "sim/SimZebRecordings.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>

#include "foundation/uDateTime.h"
#include "sim/SimQirKaRecordings.h"

namespace sim {

namespace {
constexpr size_t cHeader = 12;
constexpr size_t cFirstRow = 14;

// Rows are Interval x (class 101 and class 102 before 2.84: 4) units apart;
// class 102 from 2.84 counts the interval word in seconds.
int64_t RowUnits(const TSimZeb& Z, const TSimZebRecording& Rec)
{
    if (Z.IdClass == 102 && Z.IdVersion >= 284) return int64_t(std::max<uint16_t>(Rec.Interval, 1)) * 1024;
    return int64_t(Rec.Interval) * (Z.IdClass == 100 ? 1 : 4);
}
} // namespace

int ZebRowWords(uint16_t Class, uint8_t MaskByte)
{
    if (Class == 100) return std::popcount(unsigned(MaskByte & 0x3F));
    if (Class == 101) return std::popcount(unsigned(MaskByte & 0x1F));
    static const int group[5] = {1, 2, 3, 2, 1};
    int n = 0;
    for (int g = 0; g < 5; ++g)
        if (MaskByte & (1 << g)) n += group[g];
    return n;
}

int ZebRowsPerPage(uint16_t Class, uint8_t MaskByte)
{
    const int words = ZebRowWords(Class, MaskByte);
    const int size = Class == 102 ? 1056 : 256;
    // One word stays free for the end word.
    return words > 0 ? int((size - cFirstRow - 2) / 2) / words : 0;
}

TSimZebMemory::TSimZebMemory(uint16_t Class) : TSimZeb(Class) {}

void TSimZebMemory::SetNewestPage(uint16_t Page) { Info[IdClass == 102 ? 0x2402 : 0x02EC] = Page; }

uint16_t TSimZebMemory::Write(uint16_t FirstPage, const TSimZebRecording& Rec)
{
    const uint16_t size = PageSize();
    const int perPage = std::max(1, ZebRowsPerPage(IdClass, Rec.MaskByte));
    const int64_t step = RowUnits(*this, Rec);
    const size_t rows = Rec.Rows.size();
    uint16_t page = FirstPage, last = FirstPage;
    size_t row = 0;
    do {
        TBytes b(size, 0xFF);
        b[0] = static_cast<uint8_t>(page == FirstPage && row == 0 ? 0x20 : 0x00);
        b[1] = Rec.MaskByte;
        PutPageWord(b, 2, FirstPage);
        const uint64_t t = PageTimeField(Rec.StartUnits + int64_t(row) * step);
        for (int i = 0; i < 5; ++i) b[4 + size_t(i)] = static_cast<uint8_t>(t >> (8 * (4 - i)));
        b[9] = 1;
        PutPageWord(b, 10, Rec.Interval);
        PutPageWord(b, cHeader, static_cast<uint16_t>(Rec.Battery));
        size_t pos = cFirstRow;
        for (int k = 0; k < perPage && row < rows; ++k, ++row)
            for (int16_t w : Rec.Rows[row]) {
                // $FFFF ends the data: the logger writes -1 as $82FE.
                PutPageWord(b, pos, w == -1 ? 0x82FE : static_cast<uint16_t>(w));
                pos += 2;
            }
        if (pos + 2 <= size) PutPageWord(b, pos, 0xFFFF);
        Pages[page] = std::move(b);
        last = page;
        page = page >= EndPage() ? 0 : static_cast<uint16_t>(page + 1);
    } while (row < rows);
    SetNewestPage(last);
    return last;
}

std::optional<TBytes> TSimZebMemory::Answer(const TSimRequest& Req, TSimLine& Line)
{
    std::optional<TBytes> r;
    if (Req.Cmd() == 5 && Req.Sub() == 1) { // the Zeb form of the switch: 115200 baud, no reply
        Line.LoggerBaud = 115200;
        return std::nullopt;
    }
    if (Line.FrameBaud != Line.LoggerBaud) {
        if (Line.FrameBaud == 9600) Line.LoggerBaud = 9600;
        return std::nullopt;
    }
    if (Req.Cmd() == 9 && Req.Sub() == 0) {
        const uint16_t page = static_cast<uint16_t>(Req.D(0) | Req.D(1) << 8);
        const uint16_t amount = static_cast<uint16_t>(Req.D(2) | Req.D(3) << 8);
        if (amount == 0 || amount > PageSize()) return Refuse();
        TBytes b(size_t(amount) + 1, 0xFF);
        b[0] = GoodStatus;
        auto it = Pages.find(page);
        if (it != Pages.end()) std::copy_n(it->second.begin(), amount, b.begin() + 1);
        r = std::move(b);
        if (amount > cHeader) {
            ++PageReads;
            if (OnPageRead) OnPageRead(PageReads);
        }
    } else if (Req.Cmd() == 5 && Req.Sub() == 0) {
        ++Calibrations;
        if (CalibrationSteps > 0 && Calibrations >= CalibrationSteps) Ctrl = static_cast<uint8_t>(Ctrl | 0x10);
        r = Reply();
    } else {
        r = TSimZeb::Answer(Req, Line);
    }
    if (PaceAtLineRate && r) {
        // Request and reply bytes (with their CRC), 10 bits each.
        const int64_t bits = int64_t(8 + r->size() + 1) * 10;
        std::this_thread::sleep_for(std::chrono::microseconds(bits * 1000000 / Line.LoggerBaud));
    }
    return r;
}

std::vector<TSimZebRecording> DemoZebRecordings(uint16_t Class)
{
    const double days = EncodeDate(2012, 5, 10) - Date2000;
    std::vector<TSimZebRecording> out;
    for (int k = 0; k < 2; ++k) {
        TSimZebRecording rec;
        rec.StartUnits = ((int64_t(days) * 24 + 14 + k) * 3600 + 5 * 60 + 32) * 1024;
        const int n = k == 0 ? 300 : 40;
        if (Class == 100) {
            rec.MaskByte = 0x07; // RH and T1 of the humidity sensor, T2
            rec.Interval = 1024;
            rec.Battery = 0x4000 + 700;
            for (int i = 0; i < n; ++i)
                rec.Rows.push_back({int16_t(1500 + i % 20), int16_t(6460 + i % 10), int16_t(368 + i % 16)});
        } else if (Class == 101) {
            rec.MaskByte = 0x1F;
            rec.Interval = 256; // rows a second apart
            rec.Battery = 0x4000 + 700;
            for (int i = 0; i < n; ++i)
                rec.Rows.push_back({int16_t(-3 + i % 7), int16_t(512 + i), int16_t(10132 + i % 50),
                                    int16_t(215 + i % 30), int16_t(i % 2)});
        } else {
            rec.MaskByte = 0x1F; // T, RH and T(RH), the three accelerations, p and T(p), the marker
            rec.Interval = 2;     // seconds
            for (int i = 0; i < n; ++i)
                rec.Rows.push_back({int16_t(368 + i % 16), int16_t(4550 + i % 40), int16_t(2210 + i % 25),
                                    int16_t(i % 5), int16_t(250 - i % 3), int16_t(-250), int16_t(10132 + i % 50),
                                    int16_t(215 + i % 30), int16_t(i % 2)});
        }
        out.push_back(std::move(rec));
    }
    return out;
}

std::shared_ptr<TSimZebMemory> MakeZebWithRecordings(uint16_t Class, uint32_t Sn)
{
    auto z = std::make_shared<TSimZebMemory>(Class);
    z->SetSerialNo(Sn);
    uint16_t next = 1;
    for (const TSimZebRecording& rec : DemoZebRecordings(Class)) next = static_cast<uint16_t>(z->Write(next, rec) + 1);
    return z;
}

} // namespace sim
