/*
 * Turns the bytes of one logger page into timed raw samples, with one decoder class per page
 * layout. A decoder takes the channel mask, interval and start time from the page header, walks
 * the big-endian words with a TPageCursor and hands each sample to TDataChannels. The place within
 * a row is a rank, the position among the set bits of the mask, and IndexOfBit64 turns it back
 * into a channel number, so mask and row layout must agree. The loops written out here add nothing
 * when no channel is recorded or the interval is 0, and move the time on by whole rows.
 */
#include "modular/uPageQirKa.h"

#include <algorithm>

namespace modular {

namespace {
// Header bit k to the bits of Pattern shifted by Width * k.
int64_t SpreadMask(uint8_t Header, uint64_t Pattern, int Width)
{
    // Header 0b101 with Pattern 0b11 and Width 2 sets bits 0, 1, 4 and 5, giving 0x33. The mask is
    // built unsigned because Width 8 can reach bit 63.
    uint64_t mask = 0;
    for (int k = 0; k < 8; ++k)
        if (Header >> k & 1u) mask |= Pattern << (Width * k);
    return int64_t(mask);
}

// The range test comes first because a shift by a negative count or by 64 and more is undefined.
bool HasBit(int64_t Mask, int Bit) { return Bit >= 0 && Bit < 64 && (uint64_t(Mask) >> Bit & 1u); }
} // namespace

// ---- pressure and humidity pairs ----

int64_t TPresGroupPage::GetChannelMask() { return Fit(SpreadMask(Byte(1), 0b11, 2)); }

void TPresGroupPage::ReadData(TDataChannels& DataChannels) { ReadPairs(DataChannels, 1, false); }

void TPresGroupPage::ReadPairs(TDataChannels& DataChannels, int RowIntervals, bool Filter)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    if (mask == 0 || interval == 0) return;
    const int count = CountBits64(mask);
    int64_t time = GetTime();
    // i is the rank of the first word of a pair. A page may begin in the middle of a row, so the
    // first row can be shorter than the rest.
    int i = StartRank(2 * GetFirstChannel(), mask);
    for (TPageCursor c(*this, cHeaderSize); c.Fits(4);) {
        for (int j = 0; j < 2; ++j) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            // A filtered word is dropped without moving i, so its neighbours keep their channels.
            // With mask 0x33 the ranks 0 to 3 are channels 0, 1, 4 and 5.
            if (!Filter || IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(i + j, mask), w, time);
        }
        i += 2;
        if (i >= count) {
            time += RowIntervals * interval;
            i = 0;
        }
    }
}

void TPresGroup2Page::ReadData(TDataChannels& DataChannels) { ReadPairs(DataChannels, 2, false); }

void T_QEL2_GroupPage::ReadData(TDataChannels& DataChannels) { ReadPairs(DataChannels, 1, true); }

void TPresExtPage::ReadData(TDataChannels& DataChannels)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    if (mask == 0 || interval == 0) return;
    int64_t time = GetTime();
    for (int j = 0; j < 8; ++j) {
        // These words have fixed places by header channel, recorded or not: channel 5 is at byte
        // 12 + 10 = 22 even when it is the only one.
        const size_t pos = cHeaderSize + 2 * size_t(j);
        if (HasBit(mask, 2 * j + 1) && pos + 2 <= Size())
            DataChannels.AddData(2 * j + 1, int16_t(Word(pos)), time);
    }
    const int count = CountBits64(mask);
    int i = StartRank(2 * GetFirstChannel(), mask);
    for (TPageCursor c(*this, 28); c.Fits(2);) {
        const int16_t w = c.Smallint();
        if (IsEndRawValue(w)) return;
        DataChannels.AddData(IndexOfBit64(i, mask), w, time);
        // Steps over the odd sub-channel of each pair, which has no word in these rows. With mask
        // 0x33 the ranks used are 0 and 2, channels 0 and 4, and the row ends at i = 4.
        i += 2;
        if (i >= count) {
            time += interval;
            i = 0;
        }
    }
}

int64_t T_QEL2_StdPage::GetChannelMask() { return Fit(SpreadMask(Byte(1), 0b01, 2)); }

// ---- humidity from 1.20 ----

uint8_t T_QEL2_A_Page::Pattern() const
{
    // Sub-channels stored per header channel: 1-3 and 5-7 for extended group pages, 0 and 4 for
    // extended single ones. Without the extended header only the lower half remains.
    if (IsExtendedHeader()) return IsGroup() ? 0b11101110 : 0b00010001;
    return IsGroup() ? 0b00001110 : 0b00000001;
}

int64_t T_QEL2_A_Page::GetChannelMask() { return Fit(SpreadMask(Byte(1), Pattern(), 8)); }

void T_QEL2_A_Page::ReadData(TDataChannels& DataChannels)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    if (mask == 0 || interval == 0) return;
    const int total = CountBits64(mask);
    const int n = CountBits64(Pattern());
    int64_t time = GetTime();
    // Group patterns leave out bit 0, so the first stored bit of header channel 2 is 8 * 2 + 1 =
    // 17; on other pages it is 16.
    int r = StartRank(8 * GetFirstChannel() + (IsGroup() ? 1 : 0), mask);
    // A block holds the n words of one header channel and is read only when it fits whole.
    for (TPageCursor c(*this, cHeaderSize); c.Fits(2 * size_t(n));) {
        for (int j = 0; j < n; ++j) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            if (IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(r + j, mask), w, time);
        }
        r += n;
        if (r >= total) {
            time += interval;
            r = 0;
        }
    }
}

// ---- class 4 ----

int64_t TOmtkPage::GetInterval()
{
    const uint64_t base = uint64_t(HeaderInterval());
    // A zero divider means undivided and must not reach the division. A header interval of 1024000
    // with byte 12 = 4 gives 256000; the remainder is cut off.
    return Byte(12) == 0 ? int64_t(base) : int64_t(base / Byte(12));
}

void TOmtkPage::ReadData(TDataChannels& DataChannels)
{
    const int64_t interval = GetInterval();
    // The delay counts divided intervals: 3 in byte 13 with an interval of 256000 puts the first
    // row 768000 ticks after the page time.
    ReadRows(DataChannels, GetChannelMask(), 20, GetFirstChannel(), GetTime() + Byte(13) * interval, interval,
             false);
}

// ---- temperature ----

int64_t TR59Page::GetChannelMask()
{
    const int n = std::min<int>(Byte(12), MaxChannel(Flavour()) + 1);
    // Shifting a 64-bit value by 64 is undefined, hence the separate full mask. Five channels give
    // 0x1F, none gives 0.
    return n >= 64 ? int64_t(~uint64_t{0}) : int64_t((uint64_t{1} << n) - 1);
}

std::string TR59Page::GetChannelNameExt(int Index)
{
    const size_t pos = 14 + size_t(Index);
    if (Index < 0 || Index > 31 || pos >= Size()) return {};
    // The page numbers sensors from 0 and the name shows them from 1, so a byte of 4 gives "5".
    // TRecord::CreateChannels appends this to the channel name.
    return std::to_string(Byte(pos) + 1);
}

uint8_t TR59Page::GetFirstChannel() { return Byte(13); }

void TR59Page::ReadData(TDataChannels& DataChannels)
{
    ReadRows(DataChannels, GetChannelMask(), 38, GetFirstChannel(), GetTime(), GetInterval(), true);
}

// ---- class 11 ----

int64_t T_VVV_StdPage::GetChannelMask()
{
    const uint8_t h = Byte(1);
    return (h & 1 ? 0x001 : 0) | (h & 2 ? 0x1FE : 0);
}

void T_VVV_StdPage::ReadData(TDataChannels& DataChannels)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    if (mask == 0 || interval == 0) return;
    const int count = CountBits64(mask);
    int64_t time = GetTime();
    int i = StartRank(GetFirstChannel(), mask);
    for (TPageCursor c(*this, cHeaderSize); c.Fits(2);) {
        const int16_t w = c.Smallint();
        if (IsEndRawValue(w)) return;
        // The channel is tested, not the rank: with mask 0x1FE rank 0 is already channel 1, and
        // the word holds digital bits.
        if (IndexOfBit64(i, mask) != 0) {
            for (int k = 1; k <= 8; ++k) DataChannels.AddData(k, uint16_t(w) >> (k - 1) & 1, time);
            // One word fills eight ranks. With mask 0x1FF a row is i = 0, then 1, then 9, which
            // reaches the count.
            i += 8;
        } else {
            DataChannels.AddData(0, w, time);
            i += 1;
        }
        if (i >= count) {
            time += interval;
            i = 0;
        }
    }
}

// ---- valve switching test ----

int64_t T_LAPK_ExtPage::GetChannelMask()
{
    const uint8_t h = Byte(1);
    // Channel 4 has no header bit of its own; it carries the event state that ReadData derives in
    // mode 1.
    if (Byte(12) == 1) return h | 0x10;
    if (Flavour() == TFlavour::QirKa && (h & 0xC0)) return h;
    return (h & 0x0C) | 0x20;
}

// Outside mode 1 the records bring their own time steps; the 1 only gets past the zero test in
// ReadData.
int64_t T_LAPK_ExtPage::GetInterval() { return Byte(12) == 1 ? Word(14) : 1; }

int64_t T_LAPK_ExtPage::GetTime()
{
    // The offset stays below 1000 ticks, the length of one 1/1024 s step.
    if (Byte(12) == 1) return HeaderTime() + std::min<int64_t>(Word(16), 999);
    return HeaderTime() + Byte(13);
}

void T_LAPK_ExtPage::ReadData(TDataChannels& DataChannels)
{
    const uint8_t h = Byte(1);
    const int64_t low = h & 0x0F;
    const int64_t high = Flavour() == TFlavour::QirKa ? h & 0xC0 : 0;
    const int64_t interval = GetInterval();
    if ((low == 0 && high == 0) || interval == 0) return;
    const int count = CountBits64(low);
    int i = StartRank(GetFirstChannel(), low);
    int64_t time = GetTime();

    if (Byte(12) == 1) {
        int state = 0; // 0 before the first sample, 1 after an event, 2 otherwise
        for (TPageCursor c(*this, 18); c.Fits(2);) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            // This test must precede the range filter, which would drop 32003 as an invalid
            // sample. The event word takes no place in the row, so i stays.
            if (IsEventRawValue(w)) {
                DataChannels.AddData(4, 1, time);
                state = 1;
                continue;
            }
            if (state == 0) {
                DataChannels.AddData(4, 0, time);
                state = 2;
            }
            if (IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(i, low), w, time);
            if (++i >= count) {
                time += interval;
                i = 0;
                // Channel 4 gets samples only when its state changes. An event in the row at time
                // T gives 1 at T and 0 at T + interval, and further rows add nothing until the
                // next event.
                if (state == 1) {
                    DataChannels.AddData(4, 0, time);
                    state = 2;
                }
            }
        }
        return;
    }

    int s = Byte(13);
    for (TPageCursor c(*this, 14); c.Fits(8);) {
        const uint16_t d = c.Word();
        if (IsEndRawValue(int16_t(d))) return;
        if (d == 0x7FFE) { // a time jump of N steps of 1/1024 s
            c.Skip(1);
            int64_t n = 0;
            // A 24-bit big-endian count: bytes 01 00 00 are 65536 steps, or 64 s. With the skipped
            // bytes the jump fills a whole 8-byte record and yields no sample.
            for (int k = 0; k < 3; ++k) n = n << 8 | c.Byte();
            c.Skip(2);
            time += n * 1000;
            continue;
        }
        time += int64_t(d) * 1000;
        // Records with a zero step would share one time, so s sets each a tick after the one
        // before. Steps 5, 0, 0 give offsets 0, 1 and 2 from the same base; a nonzero step starts
        // again at 0.
        s = d == 0 ? s + 1 : 0;
        const int64_t t = time + s;
        if (high == 0xC0) {
            const int16_t w6 = c.Smallint(), w7 = c.Smallint();
            c.Skip(2);
            if (IsValidRawValue(w6)) DataChannels.AddData(6, w6, t);
            if (IsValidRawValue(w7)) DataChannels.AddData(7, w7, t);
        } else {
            const int16_t w2 = c.Smallint(), w3 = c.Smallint();
            const uint16_t w5 = c.Word();
            if ((low & 4) && IsValidRawValue(w2)) DataChannels.AddData(2, w2, t);
            if ((low & 8) && IsValidRawValue(w3)) DataChannels.AddData(3, w3, t);
            DataChannels.AddData(5, w5, t);
        }
    }
}

// ---- electrocardiogram ----

int64_t T_UZD2_Page::GetInterval()
{
    if (!IsExtendedHeader()) return HeaderInterval();
    // Zero stands for 65536, one more than a 16-bit word can hold. An interval of 2 with divider 4
    // gives 2 * 1000 * 4 = 8000 ticks.
    const int64_t interval = Word(10) == 0 ? 65536 : Word(10);
    const int64_t divider = Word(12) == 0 ? 65536 : Word(12);
    return interval * 1000 * divider;
}

void T_UZD2_Page::ReadData(TDataChannels& DataChannels)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    const int count = CountBits64(mask);
    if (count == 0 || interval == 0) return;
    int64_t time = GetTime();
    for (TPageCursor c(*this, IsExtendedHeader() ? 14 : 12); c.Fits(2 * size_t(count));) {
        for (int i = 0; i < count; ++i) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            if (IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(i, mask), w, time);
        }
        time += interval;
    }
}

// ---- analog and digital inputs ----

int64_t T_K7W4_ExtPage::GetChannelMask()
{
    // The mask call also sets DVIEW, so it has to run before DVIEW is used, as it does at the top
    // of ReadData. Byte 12 = 0x03 with byte 13 = 0x45 gives mask 0x503 and DVIEW on.
    DVIEW = Byte(13) & 0x40;
    return Byte(12) | int64_t(Byte(13) & 0x3F) << 8;
}

void T_K7W4_ExtPage::ReadData(TDataChannels& DataChannels)
{
    const int64_t mask = GetChannelMask();
    const int64_t interval = GetInterval();
    const int nA = CountBits64(mask & 0xFF);
    const int nD = CountBits64(mask >> 8);
    // All digital channels share one word, however many are recorded: mask 0x503 makes rows of 2 +
    // 1 words.
    const size_t row = size_t(nA) + (nD > 0 ? 1 : 0);
    if (row == 0 || interval == 0) return;
    int64_t time = GetTime();
    for (TPageCursor c(*this, 14); c.Fits(2 * row);) {
        for (int i = 0; i < nA; ++i) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            if (IsValidRawValue(w)) DataChannels.AddData(IndexOfBit64(i, mask), w, time);
        }
        if (nD > 0) {
            const int16_t w = c.Smallint();
            if (IsEndRawValue(w)) return;
            for (int k = 0; k < nD; ++k) {
                // Digital ranks follow the analog ones. With mask 0x503, k = 1 is rank 3, channel
                // 10, read from bit 2; with DVIEW it is stored as 4 or 5 instead of 0 or 1.
                const int ch = IndexOfBit64(nA + k, mask);
                int value = uint16_t(w) >> (ch - 8) & 1;
                if (DVIEW) value += 2 * (ch - 8);
                DataChannels.AddData(ch, value, time);
            }
        }
        time += interval;
    }
}

// ---- flow ----

void T_DRUV_ExtPage::ReadData(TDataChannels& DataChannels)
{
    ReadRows(DataChannels, GetChannelMask(), 14, GetFirstChannel(), GetTime(), GetInterval(), false);
}

} // namespace modular
