#include "sim/SimPageEncoder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace sim {

TPageEncoder::TPageEncoder(uint16_t Size) : FBytes(Size, 0xFF) {}

TPageEncoder& TPageEncoder::Byte(uint8_t b)
{
    if (FPos >= static_cast<int>(FBytes.size())) throw std::length_error("page full");
    FBytes[size_t(FPos++)] = b;
    return *this;
}

TPageEncoder& TPageEncoder::Word(uint16_t w) { return Byte(uint8_t(w & 0xFF)).Byte(uint8_t(w >> 8)); }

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
    const uint16_t d = uint16_t(Dt) & 0x7FF;
    return Byte(uint8_t(d & 0xFF))
        .Byte(uint8_t(Ch << 4 | Scale | d >> 8))
        .Byte(uint8_t(uint16_t(Value) & 0xFF))
        .Byte(uint8_t(uint16_t(Value) >> 8));
}

TPageEncoder& TPageEncoder::PeJump(int32_t J)
{
    const uint32_t v = uint32_t(J) << 8; // bytes from the top: p0, p3, p2, 0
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

TSimRing::TSimRing(uint16_t EndPage, uint16_t PageSize)
    : FEndPage(EndPage), FPageSize(PageSize), FBytes((size_t(EndPage) + 1) * PageSize, 0xFF)
{
}

void TSimRing::Put(uint16_t Real, const std::vector<uint8_t>& Bytes)
{
    if (Real > FEndPage) throw std::out_of_range("page outside the ring");
    std::fill_n(Page(Real), FPageSize, 0xFF);
    std::copy_n(Bytes.begin(), std::min<size_t>(Bytes.size(), FPageSize), Page(Real));
}

void TSimRing::Put(uint16_t Real, const TPageEncoder& Page) { Put(Real, Page.Bytes()); }

void TSimRing::PutHeader(uint16_t Real, uint8_t Flags, uint64_t RawTime, uint16_t StartPage, uint8_t Ovf)
{
    TPageEncoder e(8);
    e.Header(Flags, RawTime, StartPage, Ovf);
    std::copy_n(e.Bytes().begin(), 8, Page(Real));
}

namespace {

struct TRingWriter {
    TSimRing& Ring;
    TSimPageFormat Format;
    uint16_t First;
    const std::vector<std::vector<int16_t>>& Limits;
    TSimRecording Rec;
    TPageEncoder Page{cPageSize};
    uint16_t Real;
    int64_t T = 0; // the decoder's current time on this page
    int InPage = 0;
    bool Open = false;

    int64_t Unit() const { return Format == TSimPageFormat::QirPe ? 2000 : 1000; }

    void Begin(int64_t Time)
    {
        const bool start = Rec.Pages == 0;
        Page = TPageEncoder(Ring.PageSize());
        uint8_t flags = start ? TPageEncoder::cStart : 0;
        if (Format == TSimPageFormat::QirPe && start) flags |= TPageEncoder::cLimits;
        Page.Header(flags, uint64_t(Time / Unit()), First);
        if (Format == TSimPageFormat::QirPe) {
            if (start)
                for (size_t i = 0; i < 15; ++i) {
                    if (i < Limits.size() && Limits[i].size() == 5)
                        Page.PeLimit(uint8_t(Limits[i][0]), uint8_t(Limits[i][1]), uint8_t(Limits[i][2]),
                                     Limits[i][3], Limits[i][4]);
                    else
                        Page.PeLimit(15, 0, 0, 0, 0);
                }
            Page.PeSkip();
        }
        T = Time;
        if (start) Rec.FirstTime = Time;
        Rec.LastPageTime = Time;
        InPage = 0;
        Open = true;
    }
    void End()
    {
        if (!Open) return;
        if (Rec.Pages == 0) Rec.FirstReal = Real;
        Ring.Put(Real, Page);
        Rec.LastReal = Real;
        ++Rec.Pages;
        Real = Ring.Next(Real);
        Open = false;
    }
};

} // namespace

TSimRecording WriteRecording(TSimRing& Ring, TSimPageFormat Format, uint16_t First, int64_t StartTime,
                             const std::vector<TSimSample>& Samples, int MaxPerPage,
                             const std::vector<std::vector<int16_t>>& Limits)
{
    TRingWriter w{Ring, Format, First, Limits, {}, TPageEncoder(Ring.PageSize()), First};
    w.Begin(StartTime);
    const int64_t unit = w.Unit();
    size_t i = 0;
    while (i < Samples.size()) {
        // The samples of one time form one packet (QirTa) or consecutive packets (QirPe).
        size_t j = i;
        while (j < Samples.size() && Samples[j].Time == Samples[i].Time) ++j;
        const int64_t t = Samples[i].Time;
        if (t % unit != 0) throw std::invalid_argument("sample time is no multiple of the clock unit");
        if (MaxPerPage > 0 && w.InPage >= MaxPerPage) {
            w.End();
            w.Begin(t);
        }
        int64_t d = (t - w.T) / unit;
        if (Format == TSimPageFormat::QirTa) {
            uint16_t mask = 0;
            std::vector<std::pair<uint32_t, int16_t>> vals;
            for (size_t k = i; k < j; ++k) vals.emplace_back(Samples[k].Ch, Samples[k].Value);
            std::sort(vals.begin(), vals.end());
            std::vector<int16_t> values;
            for (auto& v : vals) {
                mask = uint16_t(mask | 1u << v.first);
                values.push_back(v.second);
            }
            const bool needTime = d < -32768 || d > 32767 || d == 0x7000;
            const int need = 6 + 2 * int(values.size()) + (needTime ? 6 : 0);
            if (w.Page.Free() < need) {
                w.End();
                w.Begin(t);
                d = 0;
            } else if (needTime) {
                w.Page.TaTime(uint64_t(t / unit));
                d = 0;
            }
            w.Page.TaSamples(int16_t(d), mask, values);
        } else {
            // Jumps of 256 units until the rest fits an 11-bit dt.
            int jumps = 0;
            for (int64_t r = d; r > 1023; r -= (r >> 8) << 8) ++jumps;
            const int need = 4 * (jumps + int(j - i));
            if (w.Page.Free() < need) {
                w.End();
                w.Begin(t);
                d = 0;
            }
            while (d > 1023) {
                const int64_t J = std::min<int64_t>(d >> 8, 0x7FFFFF);
                w.Page.PeJump(int32_t(J));
                d -= J << 8;
            }
            for (size_t k = i; k < j; ++k) {
                w.Page.PeSample(uint8_t(Samples[k].Ch), int32_t(k == i ? d : 0), Samples[k].Value);
            }
        }
        w.T = t;
        ++w.InPage;
        i = j;
    }
    w.End();
    return w.Rec;
}

} // namespace sim
