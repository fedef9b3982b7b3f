/*
 * Walks the tagged packets of a page with a running time T and stores plain samples, limits,
 * markers and events directly. Fast groups go through the virtual ReadFast, which may move T and
 * ends the page by returning false. The first layout places the lines itself and keeps the last
 * line time and the waiting pre-trigger lines across groups and pages, so BeginRead must run
 * before the first page and the pages must come in order. The second layout hands its blocks to
 * the object from FastOut, between Start and Finish.
 */
#include "readers/uPageQirTa.h"

#include "device/uFastDataQirTa.h"
#include "device/uQir.h"

#include <bit>

namespace {
constexpr int64_t cBaseAcc = 320;
constexpr int64_t cBaseAdc = 500;
// The first layout's dt of $7000 stands for one and a half seconds.
constexpr uint16_t cDtSpecial = 0x7000;
constexpr int64_t cDtSpecialTicks = 1536000;

// Bytes per line: a mask of 0x0B has three columns, so 6 bytes.
int Width(uint8_t Mask) { return 2 * std::popcount(static_cast<unsigned>(Mask & 0x0F)); }
} // namespace

int64_t TPageQirTa_V1::FastInterval(uint8_t Rate, int64_t Base)
{
    // Bits 0-2 do not count here; without bit 3, rate 3 on base 320 gives 2560 ticks.
    if (Rate & 0x08) return Base;
    return Base << (Rate & 0x07);
}

void TPageQirTa_V1::BeginRead()
{
    ModelClearLimits(ActiveModel());
    // Zero means that no fast group has set a time yet; ReadData derives FFirst from it on each
    // page.
    FLastFastTime = 0;
    FPending.clear();
    FSavedCode = 0;
    FDropped = 0;
}

void TPageQirTa_V1::StoreLine(const TLine& Line, int64_t Time)
{
    for (int k = 0; k < 4; ++k)
        if (Line.valid[k]) Store(Line.ch[k], Line.value[k], Time);
}

void TPageQirTa_V1::ReadData()
{
    int64_t T = GetTime(true);
    FFirst = FLastFastTime == 0;
    FPosition = cHeaderSize;
    TQir* model = ActiveModel();
    while (Remaining() >= 2) {
        const uint8_t tag = ReadByte();
        switch (tag >> 4) {
        case 0x0:
            if (Remaining() < 5) return;
            T = GetTime(false);
            break;
        case 0x1:
        case 0x2:
        case 0x8:
            if (!ReadFast(tag, T)) return;
            break;
        case 0x3: {
            if (Remaining() < 5) return;
            const int N = ReadByte();
            const int16_t dt = ReadSmallint();
            const uint16_t mask = ReadWord();
            if (DtSpecial() && static_cast<uint16_t>(dt) == cDtSpecial) T += cDtSpecialTicks;
            else T += int64_t(dt) * 1000;
            const int K = std::popcount(mask);
            if (N * K == 0) break;
            if (Remaining() < N * K * 2) return;
            for (int bit = 0; bit < 16; ++bit)
                if (mask & (1u << bit)) Store(static_cast<uint32_t>(bit), ReadSmallint(), T);
            break;
        }
        case 0x4:
            break;
        case 0x5: {
            if (Remaining() < 5) return;
            const uint8_t code = ReadByte();
            const int16_t raw1 = ReadSmallint();
            const int16_t raw2 = ReadSmallint();
            const uint8_t ch = tag & 0x0F;
            // The packet's bytes are already read, so without a model the next tag is still found.
            if (model)
                ModelSetLimit(model, ch, (code >> 3) & 7, code & 7, model->GetLimitValue(ch, raw1),
                              model->GetLimitValue(ch, raw2));
            break;
        }
        case 0x6: {
            if (Remaining() < 3) return;
            ReadByte();
            T += int64_t(ReadSmallint()) * 1000;
            Store(16, 0, T - 1);
            Store(16, 1, T);
            Store(16, 0, T + 1);
            break;
        }
        case 0x7: {
            if (Remaining() < 5) return;
            ReadByte();
            T += int64_t(ReadSmallint()) * 1000;
            Store(17, ReadSmallint(), T);
            break;
        }
        default:
            return;
        }
    }
}

// Lines with bit 15 set in a word precede the trigger and wait in FPending, across packets if need
// be, until the first line without it arrives. Only then is the group's time worked out from the
// code, and the waiting lines are stored ahead of the trigger line.
bool TPageQirTa_V1::ReadFast(uint8_t Tag, int64_t& T)
{
    if ((Tag >> 4) == 0x8) return false; // end of the page's data in this layout
    if (Remaining() < 7) return false;
    const int n = ReadByte();
    const int16_t dt = ReadSmallint();
    uint16_t code = ReadWord();
    const uint8_t rate = ReadByte();
    ReadByte();

    const bool acc = (Tag >> 4) == 0x1;
    static constexpr uint8_t chAcc[4] = {2, 3, 4, 13};
    static constexpr uint8_t chAdc[4] = {9, 10, 11, 12};
    TLine line;
    for (int k = 0; k < 4; ++k) {
        line.valid[k] = (Tag >> k) & 1;
        line.ch[k] = acc ? chAcc[k] : chAdc[k];
    }
    const int width = Width(Tag);
    const int64_t I = FastInterval(rate, acc ? cBaseAcc : cBaseAdc);

    // Reads the next line of the group; false when it does not fit the page.
    bool pre = false;
    auto readLine = [&]() {
        if (Remaining() < width) return false;
        pre = false;
        for (int k = 0; k < 4; ++k) {
            if (!line.valid[k]) continue;
            const uint16_t w = ReadWord();
            if (w & 0x8000) pre = true;
            line.value[k] = static_cast<int16_t>(w & 0x7FFF);
        }
        return true;
    };

    // A continuing group follows the last line by one interval, so its dt is left out of T.
    if (code != cCodeNext) T += int64_t(dt) * 1000;
    if (FFirst) FLastFastTime = T;
    if (n == 0) return true;

    int i = 0;
    pre = true;
    while (i < n) {
        if (!readLine()) return false;
        ++i;
        if (!pre) break;
        if (static_cast<int>(FPending.size()) < cMaxPendingLines) FPending.push_back(line);
        else ++FDropped;
    }
    if (pre) { // all lines of the group precede the trigger
        FSavedCode = code;
        return true;
    }
    // The trigger line came in a continuation; its distance is told by the code saved with the
    // group of waiting lines before it.
    if (code == cCodeNext && !FPending.empty() && FSavedCode != cCodeNext) code = FSavedCode;

    int64_t S = 0;
    bool gap = false;
    if (FFirst) {
        S = FLastFastTime;
    } else if (code >= 1 && code <= 0xFFEF) {
        S = FLastFastTime + int64_t(code) * I;
        gap = code != 1;
    } else if (code == cCodeGap) {
        S = T;
        gap = true;
    } else if (code == cCodeNext) {
        S = FLastFastTime + I;
    } else {
        // Other codes give no time: the lines are read only to reach the next tag.
        for (; i < n; ++i)
            if (!readLine()) return false;
        return true;
    }
    // Until here S is the trigger line's time. With the last line at 100000, code 5, an interval
    // of 320 and 3 waiting lines it moves from 101600 to 100640, and the trigger line still ends
    // up at 101600.
    S -= static_cast<int64_t>(FPending.size()) * I;

    if (FFirst) {
        FFirst = false;
    } else if (FLastFastTime + 10 < S) {
        FLastFastTime = S;
    } else {
        // Times must keep rising: a start at most 10 ticks after the last line is set to 10 ticks
        // after it, which leaves room for the gap mark one tick earlier.
        FLastFastTime += 10;
        gap = true;
    }
    if (gap)
        for (int k = 0; k < 4; ++k)
            if (line.valid[k]) Store(line.ch[k], cRawGap, FLastFastTime - 1);
    for (const TLine& p : FPending) {
        StoreLine(p, FLastFastTime);
        FLastFastTime += I;
    }
    FPending.clear();
    StoreLine(line, FLastFastTime);
    for (; i < n; ++i) {
        if (!readLine()) return false;
        FLastFastTime += I;
        StoreLine(line, FLastFastTime);
    }
    return true;
}

void TPageQirTa_V2::BeginRead() { FastOut().Start(); }

void TPageQirTa_V2::FinishRead() { FastOut().Finish(); }

bool TPageQirTa_V2::ReadFast(uint8_t Tag, int64_t& T)
{
    if (Remaining() < 11) return false;
    TFastDataHeader header;
    const int n = ReadByte();
    header.rate = ReadByte();
    header.mask = ReadByte();
    header.dt = ReadSmallint();
    header.dt2 = ReadSmallint();
    uint32_t no = 0;
    for (int i = 0; i < 4; ++i) no |= uint32_t(ReadByte()) << (8 * i);
    header.no = no;
    header.ctrl = Tag & 0x0F;
    header.time = T + int64_t(header.dt) * 1000;
    const int width = Width(header.mask);
    // The whole block must fit, since the loop below reads without further checks.
    if (Remaining() < n * width) return false;

    TFastDataLine line;
    for (int k = 0; k < 4; ++k) line.valid[k] = (header.mask >> k) & 1;

    TFastDataMode mode = mdfACC;
    uint8_t ch[4] = {2, 3, 13, 4};
    int64_t base = cBaseAcc;
    switch (Tag >> 4) {
    case 0x2:
        mode = mdfADC;
        ch[0] = 9, ch[1] = 10, ch[2] = 12, ch[3] = 11;
        base = cBaseAdc;
        break;
    case 0x8:
        mode = mdfSHOCK;
        break;
    default:
        break;
    }
    TFastData& fast = FastOut();
    if (fast.SetMode(mode)) {
        fast.SetChData(line);
        fast.SetInterval(FastInterval(header.rate, base));
        fast.SetChID(ch[0], ch[1], ch[2], ch[3]);
    }
    bool ok;
    if (header.ctrl & 0x01) {
        // A linked block leaves T alone; only a new one moves the page's running time.
        ok = fast.LinkBlock(header);
    } else {
        T = header.time;
        ok = fast.NewBlock(header);
    }
    // The words are read even when ok is false, to bring the position to the next tag.
    for (int i = 0; i < n; ++i) {
        line.pretrigger = false;
        for (int k = 0; k < 4; ++k) {
            if (!line.valid[k]) continue;
            uint16_t w = ReadWord();
            if (w & 0x8000) line.pretrigger = true;
            w &= 0x7FFF;
            // Bit 14 is the sign of the 15-bit value: 0x7FFF gives -1, 0x3FFF gives 16383.
            line.ch[k] = static_cast<int16_t>((w & 0x4000) ? int(w) - 0x8000 : int(w));
        }
        if (ok) fast.AddData(line);
    }
    return true;
}
