/*
 * Builds memory pages byte by byte and lays recordings over a ring of them. The packet methods
 * write through Byte, which moves the position and throws when the page is full. TSimPageWriter
 * keeps one open page: Samples, FastBlock and Marker ask Place for room, and Place, when needed,
 * stores the page through EndPage and begins the next with BeginPage. FT is the time the next dt
 * counts from. Finish must come last, or the open page never reaches the ring.
 */
#include "sim/SimPageEncoder.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <stdexcept>

namespace sim {

TPageEncoder::TPageEncoder(uint16_t Size) : FBytes(Size, 0xFF) {}

TPageEncoder& TPageEncoder::Byte(uint8_t b)
{
    // A packet that runs over the end throws halfway, with its first bytes already in the page.
    if (FPos >= static_cast<int>(FBytes.size())) throw std::length_error("page full");
    FBytes[size_t(FPos++)] = b;
    return *this;
}

TPageEncoder& TPageEncoder::Word(uint16_t w) { return Byte(uint8_t(w & 0xFF)).Byte(uint8_t(w >> 8)); }

// Rewinds to write bytes 0 to 7 and then goes back, so the header can be set before or after the
// packets. RawTime 0x0102030405 gives bytes 1 to 5 as 01 05 04 03 02.
TPageEncoder& TPageEncoder::Header(uint8_t Flags, uint64_t RawTime, uint16_t StartPage, uint8_t Ovf)
{
    const int keep = std::max(FPos, 8);
    FPos = 0;
    Byte(uint8_t((Flags & 0x3F) | (Ovf << 6)));
    Byte(uint8_t(RawTime >> 32));
    for (int i = 0; i < 4; ++i) Byte(uint8_t(RawTime >> (8 * i)));
    Word(StartPage);
    FPos = keep;
    return *this;
}

TPageEncoder& TPageEncoder::PeLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2)
{
    return Byte(Ch & 0x0F).Byte(uint8_t((AL & 7) << 3 | (RL & 7))).Word(uint16_t(Raw1)).Word(uint16_t(Raw2));
}

// Takes the plain form where dt fits 11 signed bits and the scaled one otherwise: 1536 goes out as
// 3 with the scale bit, while 1537 fits neither and throws.
TPageEncoder& TPageEncoder::PeSample(uint8_t Ch, int32_t Dt, int16_t Value)
{
    if (Dt >= -1024 && Dt <= 1023) return PePacket(Ch, Dt, 0, Value);
    if (Dt % 512 != 0) throw std::invalid_argument("dt out of range");
    return PeSampleScaled(Ch, Dt / 512, Value);
}

TPageEncoder& TPageEncoder::PeSampleScaled(uint8_t Ch, int32_t Dt512, int16_t Value)
{
    if (Dt512 < -1024 || Dt512 > 1023) throw std::invalid_argument("dt out of range");
    return PePacket(Ch, Dt512, 0x08, Value);
}

TPageEncoder& TPageEncoder::PePacket(uint8_t Ch, int32_t Dt, uint8_t Scale, int16_t Value)
{
    // Two's complement in 11 bits: the low byte comes first, and the upper three bits share a byte
    // with the channel and the scale bit. Channel 2 with dt 300 (0x12C) gives 2C 21, with dt -1 it
    // gives FF 27.
    const uint16_t d = uint16_t(Dt) & 0x7FF;
    return Byte(uint8_t(d & 0xFF))
        .Byte(uint8_t(Ch << 4 | Scale | d >> 8))
        .Byte(uint8_t(uint16_t(Value) & 0xFF))
        .Byte(uint8_t(uint16_t(Value) >> 8));
}

TPageEncoder& TPageEncoder::PeJump(int32_t J)
{
    const uint32_t v = uint32_t(J) << 8; // bytes from the top: p0, p3, p2, 0
    // The 0xF0 marks the jump. A sample packet of channel 15 could give the same byte, which
    // leaves channels 0 to 14 for samples. J 0x012345 gives 01 F0 45 23.
    return Byte(uint8_t(v >> 24)).Byte(0xF0).Byte(uint8_t(v >> 8)).Byte(uint8_t(v >> 16));
}

TPageEncoder& TPageEncoder::TaTime(uint64_t RawTime)
{
    Byte(0x00).Byte(uint8_t(RawTime >> 32));
    for (int i = 0; i < 4; ++i) Byte(uint8_t(RawTime >> (8 * i)));
    return *this;
}

TPageEncoder& TPageEncoder::TaSamples(int16_t Dt, uint16_t Mask, const std::vector<int16_t>& Values, uint8_t N)
{
    Byte(0x30).Byte(N).Word(uint16_t(Dt)).Word(Mask);
    for (int16_t v : Values) Word(uint16_t(v));
    return *this;
}

TPageEncoder& TPageEncoder::TaLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2)
{
    return Byte(uint8_t(0x50 | (Ch & 0x0F)))
        .Byte(uint8_t((AL & 7) << 3 | (RL & 7)))
        .Word(uint16_t(Raw1))
        .Word(uint16_t(Raw2));
}

TPageEncoder& TPageEncoder::TaMarker(int16_t Dt) { return Byte(0x60).Byte(0).Word(uint16_t(Dt)); }

TPageEncoder& TPageEncoder::TaEvent(int16_t Dt, int16_t Value)
{
    return Byte(0x70).Byte(0).Word(uint16_t(Dt)).Word(uint16_t(Value));
}

TPageEncoder& TPageEncoder::TaFastGroup(uint8_t Kind, uint8_t Columns, int16_t Dt, uint16_t Code, uint8_t Rate,
                                        const std::vector<std::vector<uint16_t>>& Lines)
{
    Byte(uint8_t(Kind << 4 | (Columns & 0x0F))).Byte(uint8_t(Lines.size())).Word(uint16_t(Dt)).Word(Code);
    Byte(Rate).Byte(0);
    for (const auto& l : Lines)
        for (uint16_t v : l) Word(v);
    return *this;
}

TPageEncoder& TPageEncoder::TaFastBlock(uint8_t Kind, uint8_t Ctrl, uint8_t Rate, uint8_t Mask, int16_t Dt,
                                        int16_t Dt2, uint32_t BlockNo,
                                        const std::vector<std::vector<uint16_t>>& Lines)
{
    Byte(uint8_t(Kind << 4 | (Ctrl & 0x0F))).Byte(uint8_t(Lines.size())).Byte(Rate).Byte(Mask);
    Word(uint16_t(Dt)).Word(uint16_t(Dt2));
    for (int i = 0; i < 4; ++i) Byte(uint8_t(BlockNo >> (8 * i)));
    for (const auto& l : Lines)
        for (uint16_t v : l) Word(v);
    return *this;
}

// EndPage is itself a valid page number, hence the one page more: 8191 gives 8192 pages.
TSimRing::TSimRing(uint16_t EndPage, uint16_t PageSize)
    : FEndPage(EndPage), FPageSize(PageSize), FBytes((size_t(EndPage) + 1) * PageSize, 0xFF)
{
}

void TSimRing::Put(uint16_t Real, const std::vector<uint8_t>& Bytes)
{
    if (Real > FEndPage) throw std::out_of_range("page outside the ring");
    // Erased first, so shorter Bytes leave $FF behind them and nothing of the page stored before;
    // longer ones are cut.
    std::fill_n(Page(Real), FPageSize, 0xFF);
    std::copy_n(Bytes.begin(), std::min<size_t>(Bytes.size(), FPageSize), Page(Real));
}

void TSimRing::Put(uint16_t Real, const TPageEncoder& Page) { Put(Real, Page.Bytes()); }

void TSimRing::Erase(int First, int Count)
{
    for (int p = First; p < First + Count && p <= FEndPage; ++p) std::fill_n(Page(uint16_t(p)), FPageSize, 0xFF);
}

void TSimRing::PutHeader(uint16_t Real, uint8_t Flags, uint64_t RawTime, uint16_t StartPage, uint8_t Ovf)
{
    TPageEncoder e(8);
    e.Header(Flags, RawTime, StartPage, Ovf);
    std::copy_n(e.Bytes().begin(), 8, Page(Real));
}

TSimPageWriter::TSimPageWriter(TSimRing& Ring, TSimPageFormat Format, uint16_t First,
                               std::vector<std::vector<int16_t>> Limits, int MaxPerPage)
    : FRing(Ring), FFormat(Format), FFirst(First), FLimits(std::move(Limits)), FMaxPerPage(MaxPerPage),
      FPage(Ring.PageSize()), FReal(First)
{
}

bool TSimPageWriter::BeginPage(int64_t Time)
{
    if (OnNewPage && !OnNewPage()) return false;
    const bool start = FRec.Pages == 0;
    FPage = TPageEncoder(FRing.PageSize());
    uint8_t flags = start ? TPageEncoder::cStart : 0;
    if (FFormat == TSimPageFormat::QirPe && start) flags |= TPageEncoder::cLimits;
    FPage.Header(flags, uint64_t(Time / Unit()), FFirst);
    if (FFormat == TSimPageFormat::QirPe) {
        // All 15 slots are written, so with the two skipped bytes the samples of a start page
        // begin at byte 100 (8 + 90 + 2).
        if (start)
            for (size_t i = 0; i < 15; ++i) {
                if (i < FLimits.size() && FLimits[i].size() == 5)
                    FPage.PeLimit(uint8_t(FLimits[i][0]), uint8_t(FLimits[i][1]), uint8_t(FLimits[i][2]),
                                  FLimits[i][3], FLimits[i][4]);
                else
                    FPage.PeLimit(15, 0, 0, 0, 0);
            }
        // Done on every QirPe page, with or without limits, so the samples of a later page begin
        // at byte 10.
        FPage.PeSkip();
    } else if (start) {
        for (const auto& l : FLimits)
            if (l.size() == 5) FPage.TaLimit(uint8_t(l[0]), uint8_t(l[1]), uint8_t(l[2]), l[3], l[4]);
    }
    // The header carries the full time, so the first dt on the page counts from it.
    FT = Time;
    if (start) FRec.FirstTime = Time;
    FRec.LastPageTime = Time;
    FInPage = 0;
    FOpen = true;
    return true;
}

void TSimPageWriter::EndPage()
{
    if (!FOpen) return;
    if (FRec.Pages == 0) FRec.FirstReal = FReal;
    FRing.Put(FReal, FPage);
    FRec.LastReal = FReal;
    ++FRec.Pages;
    FOpen = false;
    // Kept because FReal moves on first: when the hook runs, the page is closed and counted and
    // the next page number is set.
    const uint16_t stored = FReal;
    FReal = FRing.Next(FReal);
    if (OnPageStored) OnPageStored(stored);
}

void TSimPageWriter::Finish() { EndPage(); }

std::vector<uint8_t> TSimPageWriter::LiveBytes() const
{
    if (!FOpen) return {};
    return {FPage.Bytes().begin(), FPage.Bytes().begin() + FPage.Pos()};
}

// Makes room for an item of Bytes at Time and gives its dt in clock units:
// the open page, or a new one begun at Time (dt 0) when none is open, the
// sample count of the page is reached or the item does not fit. A dt that
// does not fit the item gets a time packet first (QirTa) or jumps (QirPe).
// Nothing when a new page was refused.
std::optional<int64_t> TSimPageWriter::Place(int Bytes, int64_t Time, bool CountsSample)
{
    const int64_t unit = Unit();
    int64_t d = FOpen ? (Time - FT) / unit : 0;
    int extra = 0;
    if (FFormat == TSimPageFormat::QirTa) {
        if (d < -32768 || d > 32767 || d == 0x7000) extra = 6;
    } else {
        // Counts the bytes of the jumps that the loop further down writes. A dt of 5000 takes one
        // jump of 19 (4864 units) and leaves 136.
        for (int64_t r = d; r > 1023; r -= (r >> 8) << 8) extra += 4;
    }
    if (!FOpen || FPage.Free() < Bytes + extra || (CountsSample && FMaxPerPage > 0 && FInPage >= FMaxPerPage)) {
        // The new header carries Time itself, so neither a time packet nor a jump is needed. An
        // item too long even for a fresh page ends in the length_error of Byte.
        EndPage();
        if (!BeginPage(Time)) return std::nullopt;
        return 0;
    }
    if (FFormat == TSimPageFormat::QirTa) {
        if (extra) {
            FPage.TaTime(uint64_t(Time / unit));
            d = 0;
        }
    } else {
        // Jumps of 256 units until the rest fits an 11-bit dt.
        while (d > 1023) {
            const int64_t J = std::min<int64_t>(d >> 8, 0x7FFFFF);
            FPage.PeJump(int32_t(J));
            d -= J << 8;
        }
    }
    return d;
}

bool TSimPageWriter::Samples(int64_t Time, std::vector<std::pair<uint32_t, int16_t>> Values)
{
    if (Time % Unit() != 0) throw std::invalid_argument("sample time is no multiple of the clock unit");
    if (FFormat == TSimPageFormat::QirTa) {
        // One packet: a value per set bit of the mask, in ascending order.
        std::sort(Values.begin(), Values.end());
        uint16_t mask = 0;
        std::vector<int16_t> values;
        // Channels 3 and 0 give mask 0x0009, with the value of channel 0 first. A channel may
        // occur only once per call, as it has one mask bit but would add two values.
        for (auto& v : Values) {
            mask = uint16_t(mask | 1u << v.first);
            values.push_back(v.second);
        }
        const auto d = Place(6 + 2 * int(values.size()), Time, true);
        if (!d) return false;
        FPage.TaSamples(int16_t(*d), mask, values);
    } else {
        // Consecutive packets, the first with the time step.
        const auto d = Place(4 * int(Values.size()), Time, true);
        if (!d) return false;
        // Place made room for the whole group at once, so the packets of one time stay on one
        // page.
        for (size_t k = 0; k < Values.size(); ++k)
            FPage.PeSample(uint8_t(Values[k].first), int32_t(k == 0 ? *d : 0), Values[k].second);
    }
    FT = Time;
    ++FInPage;
    return true;
}

bool TSimPageWriter::FastBlock(int64_t Time, uint8_t Kind, uint8_t Ctrl, uint8_t Rate, uint8_t Mask, int16_t Dt2,
                               uint32_t BlockNo, const std::vector<std::vector<uint16_t>>& Lines)
{
    const int64_t unit = Unit();
    // Rounded to the nearest unit, halves up: with 1000 ticks, 1499 becomes 1000 and 1500 becomes
    // 2000.
    const int64_t t = (Time + unit / 2) / unit * unit;
    // Bytes per line, one word per set bit: mask 0x05 makes 4, so ten lines need 12 + 40 bytes.
    const int width = 2 * std::popcount(unsigned(Mask & 0x0F));
    const auto d = Place(12 + int(Lines.size()) * width, t, false);
    if (!d) return false;
    FPage.TaFastBlock(Kind, Ctrl, Rate, Mask, int16_t(*d), Dt2, BlockNo, Lines);
    // With Ctrl bit 0 set the block leaves FT as it is, so it does not become the base of the next
    // dt.
    if (!(Ctrl & 0x01)) FT = t;
    return true;
}

bool TSimPageWriter::Marker(int64_t Time)
{
    const auto d = Place(4, Time, false);
    if (!d) return false;
    FPage.TaMarker(int16_t(*d));
    FT = Time;
    return true;
}

TSimRecording WriteRecording(TSimRing& Ring, TSimPageFormat Format, uint16_t First, int64_t StartTime,
                             const std::vector<TSimSample>& Samples, int MaxPerPage,
                             const std::vector<std::vector<int16_t>>& Limits)
{
    TSimPageWriter w(Ring, Format, First, Limits, MaxPerPage);
    // Begun here so that the header bears StartTime and not the first sample's time; even without
    // samples one page is stored.
    w.BeginPage(StartTime);
    size_t i = 0;
    while (i < Samples.size()) {
        // The samples of one time form one packet (QirTa) or consecutive packets (QirPe).
        std::vector<std::pair<uint32_t, int16_t>> values;
        size_t j = i;
        // Only neighbours are joined, so samples of one time must stand together.
        for (; j < Samples.size() && Samples[j].Time == Samples[i].Time; ++j)
            values.emplace_back(Samples[j].Ch, Samples[j].Value);
        w.Samples(Samples[i].Time, std::move(values));
        i = j;
    }
    w.Finish();
    return w.Recording();
}

} // namespace sim
