#include "sim/SimZebRecordings.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "device/uQirClock.h"
#include "foundation/uDateTime.h"
#include "sim/SimClock.h"
#include "sim/SimQirKaRecordings.h"

namespace sim {

namespace {
constexpr size_t cHeader = 12;
constexpr size_t cFirstRow = 14;
constexpr int64_t cUnitsPerSecond = 1024;

// The time between two rows as the reader's decoder takes it from the
// header: class 102 from firmware 2.84 counts the interval word in seconds
// (0 is 1, at most 46799); the others multiply divider and interval (0 is 256
// and 65536), in 1/1024 s for class 100 and four times that for class 101
// and the older class 102.
int64_t RowUnits(const TSimZeb& Z, const TSimZebRecording& Rec)
{
    if (Z.IdClass == 102 && Z.IdVersion >= 284)
        return std::clamp<int64_t>(Rec.Interval, 1, 46799) * cUnitsPerSecond;
    const int64_t divider = Rec.Divider ? Rec.Divider : 256;
    const int64_t interval = Rec.Interval ? Rec.Interval : 65536;
    return divider * interval * (Z.IdClass == 100 ? 1 : 4);
}

// Divider and interval word for a row every Seconds: the record rate as the
// divider where the interval then fits its word (class 100 holds 64 s in
// it), else the smallest divider that makes it fit.
void PutRate(const TSimZeb& Z, int64_t Seconds, int RecRate, TSimZebRecording& Rec)
{
    if (Z.IdClass == 102 && Z.IdVersion >= 284) {
        Rec.Divider = 1;
        Rec.Interval = static_cast<uint16_t>(std::clamp<int64_t>(Seconds, 1, 46799));
        return;
    }
    const int64_t total = Seconds * (Z.IdClass == 100 ? 1024 : 256);
    const auto fits = [&](int64_t d) { return d >= 1 && d <= 256 && total % d == 0 && total / d <= 65536; };
    int64_t divider = fits(RecRate) ? RecRate : 0;
    for (int64_t d = 1; divider == 0 && d <= 256; ++d)
        if (fits(d)) divider = d;
    if (divider == 0) divider = 256; // beyond the header: the longest interval it holds
    Rec.Divider = static_cast<uint8_t>(divider & 0xFF);
    Rec.Interval = static_cast<uint16_t>(std::min<int64_t>(total / divider, 65536) & 0xFFFF);
}

// An erased page with the header of a recording's page whose first row is
// at Units, and the battery word.
TBytes NewPage(uint16_t Size, bool First, uint16_t StartPage, const TSimZebRecording& Rec, int64_t Units,
               int16_t Battery)
{
    TBytes b = PageWithHeader(Size, First ? 0x20 : 0x00, Rec.MaskByte, StartPage, Units, Rec.Divider, Rec.Interval);
    PutPageWord(b, cHeader, static_cast<uint16_t>(Battery));
    return b;
}

void PutRow(TBytes& b, size_t& Pos, const std::vector<int16_t>& Row)
{
    for (int16_t w : Row) {
        // $FFFF ends the data: the logger writes -1 as $82FE.
        PutPageWord(b, Pos, w == -1 ? 0x82FE : static_cast<uint16_t>(w));
        Pos += 2;
    }
}

// The data channels of a row in channel order (class 102: by the groups of
// the mask byte).
std::vector<int> RowChannels(uint16_t Class, uint8_t MaskByte)
{
    std::vector<int> ch;
    if (Class == 102) {
        static const std::vector<int> group[5] = {{0}, {1, 2}, {3, 4, 5}, {6, 7}, {8}};
        for (int g = 0; g < 5; ++g)
            if (MaskByte & (1 << g)) ch.insert(ch.end(), group[g].begin(), group[g].end());
    } else {
        for (int c = 0; c < (Class == 100 ? 6 : 5); ++c)
            if (MaskByte & (1 << c)) ch.push_back(c);
    }
    return ch;
}
} // namespace

int ZebRowWords(uint16_t Class, uint8_t MaskByte) { return int(RowChannels(Class, MaskByte).size()); }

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
        TBytes b = NewPage(size, page == FirstPage && row == 0, FirstPage, Rec, Rec.StartUnits + int64_t(row) * step,
                           Rec.Battery);
        size_t pos = cFirstRow;
        for (int k = 0; k < perPage && row < rows; ++k, ++row) PutRow(b, pos, Rec.Rows[row]);
        if (pos + 2 <= size) PutPageWord(b, pos, 0xFFFF);
        Pages[page] = std::move(b);
        last = page;
        page = page >= EndPage() ? 0 : static_cast<uint16_t>(page + 1);
    } while (row < rows);
    SetNewestPage(last);
    return last;
}

// ---- the recording in time ----

int64_t TSimZebMemory::ClockUnits() const
{
    return SimUnitsOf(SimNow() + ClockOffsetSeconds / 86400.0, cUnitsPerSecond);
}

double TSimZebMemory::SimDaysAt(int64_t Units) const
{
    return SimDaysOfUnits(Units, cUnitsPerSecond) - ClockOffsetSeconds / 86400.0;
}

int64_t TSimZebMemory::AlarmUnits(int64_t Now) const
{
    // The alarm of the logger clock fires while its day, hour and minute are
    // the start's; from a start whose minute has passed it waits for the
    // next month that has that day.
    int y, mo, d, h, mi, s;
    qirclock::Decode(SimDaysOfUnits(Now / cUnitsPerSecond, 1), y, mo, d, h, mi, s); // whole seconds
    for (int k = 0; k <= 12; ++k) {
        const int year = y + (mo - 1 + k) / 12, month = (mo - 1 + k) % 12 + 1;
        double t = 0;
        if (!qirclock::TryEncode(year, month, StartDay, StartHour, StartMinute, 0, t)) continue;
        const int64_t u = SimUnitsOf(t, cUnitsPerSecond);
        if (u + 60 * cUnitsPerSecond > Now)
            return std::max(u, (Now + cUnitsPerSecond - 1) / cUnitsPerSecond * cUnitsPerSecond);
    }
    return -1;
}

void TSimZebMemory::SwitchOn()
{
    FRun = {};
    FRun.On = true;
    // MEASRATE and RECRATE as the configuration request left them.
    int meas = RateLow ? RateLow : 256, rec = RateByte ? RateByte : 256;
    if (Word(0x1000) == 2 && IdVersionPc >= 284) {
        meas = std::clamp(RateByte * 256 + RateLow, 1, 46799);
        rec = 1;
    }
    Recorded = {};
    Recorded.MaskByte = static_cast<uint8_t>(ChCfg & (IdClass == 100 ? 0x3F : 0x1F));
    PutRate(*this, int64_t(meas) * rec, rec, Recorded);
    FRun.StepUnits = RowUnits(*this, Recorded);
    FRun.Channels = RowChannels(IdClass, Recorded.MaskByte);
    FRun.StartUnits = AlarmUnits(ClockUnits());
    Recorded.StartUnits = FRun.StartUnits;
    // Classes 100 and 101 say their memory is empty until they write.
    if (IdClass != 102 && Pages.empty()) RecordCtrl = static_cast<uint8_t>(RecordCtrl | 0x02);
}

void TSimZebMemory::EndRun()
{
    FRun = {};
    RecordCtrl = static_cast<uint8_t>(RecordCtrl & ~0x21);
}

void TSimZebMemory::CatchUp()
{
    if (!FRun.On) return;
    if (!(RecordCtrl & 1)) { // switched off by other means
        FRun = {};
        return;
    }
    const int64_t now = ClockUnits();
    if (!FRun.Writing && !FRun.Full) {
        if (FRun.StartUnits < 0 || now < FRun.StartUnits) return;
        RecordCtrl = static_cast<uint8_t>(RecordCtrl & ~0x20);
        const uint16_t newest = Word(IdClass == 102 ? 0x2402 : 0x02EC);
        if (!Pages.empty() && IdClass != 102 && newest >= EndPage()) { // no page left
            EndRun();
            return;
        }
        FRun.Writing = true;
        FRun.NextUnits = FRun.StartUnits;
        FRun.StartPage = Pages.empty() || newest >= EndPage() ? 0 : static_cast<uint16_t>(newest + 1);
        FRun.Page = FRun.StartPage;
    }
    const size_t before = Recorded.Rows.size();
    while (FRun.Writing && FRun.NextUnits <= now) {
        if (!WriteRow(FRun.NextUnits)) break;
        FRun.NextUnits += FRun.StepUnits;
    }
    if (Recorded.Rows.size() != before) { // the pointers the logger shows
        SetNewestPage(FRun.Page);
        Info[IdClass == 102 ? 0x2404 : 0x02EE] = static_cast<uint16_t>(FRun.Pos);
        if (IdClass == 102) Info[0x2406] = FRun.StartPage;
        else RecordCtrl = static_cast<uint8_t>(RecordCtrl & ~0x02); // no longer empty
    }
    if (FRun.Writing || FRun.Full) {
        const int64_t last = FRun.Writing ? now : FRun.NextUnits - FRun.StepUnits;
        const int64_t minutes = (last - FRun.StartUnits) / (60 * cUnitsPerSecond);
        Info[IdClass == 102 ? 0x2400 : 0x02EA] = static_cast<uint16_t>(std::clamp<int64_t>(minutes, 0, 0xFFFF));
    }
    if (FRun.Full) {
        // Class 102 stops writing and keeps the recording on; the others end it.
        if (IdClass == 102) RecordCtrl = static_cast<uint8_t>(RecordCtrl | 0x02);
        else EndRun();
    }
}

bool TSimZebMemory::WriteRow(int64_t Units)
{
    const size_t n = FRun.Channels.size();
    if (n == 0) return false; // nothing to record
    const uint16_t size = PageSize();
    const bool newPage = FRun.Pos == 0 || FRun.Pos + 2 * n + 2 > size;
    if (newPage && FRun.Pos != 0) {
        const uint16_t next = FRun.Page >= EndPage() ? 0 : static_cast<uint16_t>(FRun.Page + 1);
        // Class 102 would reach its own start page, the others are at their last.
        if (IdClass == 102 ? next == FRun.StartPage : FRun.Page >= EndPage()) {
            FRun.Writing = false;
            FRun.Full = true;
            return false;
        }
        FRun.Page = next;
    }
    if (Measure) Measure(*this, SimDaysAt(Units));
    const uint16_t values = IdClass == 102 ? 0x2408 : 0x02F0; // the battery, then the channels
    if (newPage) {
        const int16_t battery = static_cast<int16_t>(Word(values));
        FRun.PageBytes = &(Pages[FRun.Page] = NewPage(size, FRun.Pos == 0, FRun.StartPage, Recorded, Units, battery));
        if (FRun.Pos == 0) Recorded.Battery = battery;
        FRun.Pos = cFirstRow;
    }
    std::vector<int16_t> row(n);
    for (size_t k = 0; k < n; ++k)
        row[k] = static_cast<int16_t>(Word(static_cast<uint16_t>(values + 2 + 2 * FRun.Channels[k])));
    PutRow(*FRun.PageBytes, FRun.Pos, row);
    Recorded.Rows.push_back(std::move(row));
    return true;
}

void TSimZebMemory::Erase(uint16_t Block)
{
    // Class 102 erases blocks of 8 pages by block number, the others 256
    // pages from the page number given; a recording does not go on meanwhile.
    if (FRun.On) EndRun();
    const int first = IdClass == 102 ? Block * 8 : Block, count = IdClass == 102 ? 8 : 256;
    for (int p = first; p < first + count; ++p) Pages.erase(static_cast<uint16_t>(p));
}

std::optional<TBytes> TSimZebMemory::Answer(const TSimRequest& Req, TSimLine& Line)
{
    CatchUp();
    std::optional<TBytes> r;
    if (Req.Cmd() == 5 && Req.Sub() == 1) { // the Zeb form of the switch: 115200 baud, no reply
        Line.LoggerBaud = 115200;
        return std::nullopt;
    }
    if (Line.FrameBaud != Line.LoggerBaud) {
        if (Line.FrameBaud == 9600) Line.LoggerBaud = 9600;
        return std::nullopt;
    }
    const int request = Req.Cmd() * 256 + Req.Sub();
    if (request == 0x0900) {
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
    } else if (request == 0x0500) {
        ++Calibrations;
        if (CalibrationSteps > 0 && Calibrations >= CalibrationSteps) Ctrl = static_cast<uint8_t>(Ctrl | 0x10);
        r = Reply();
    } else {
        // Stop, and a class-102 logger sent to sleep, end the recording;
        // its pages stay.
        if (request == 0x0402 || (request == 0x0504 && IdClass == 102)) EndRun();
        if (request == 0x0A00) Erase(static_cast<uint16_t>(Req.D(0) | Req.D(1) << 8));
        r = TSimZeb::Answer(Req, Line);
        if (request == 0x0401) SwitchOn();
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
