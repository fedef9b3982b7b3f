#pragma once
// Memory pages of the small loggers as the firmware writes them, for the
// simulated loggers and the decoder tests: an encoder for one page (header and
// packets, byte by byte), a ring memory of pages, and a writer that lays a
// recording of timed samples over consecutive ring pages.
//
// Header: byte 0 bits 7-6 overflow count, bit 5 start page, bit 0 limit
// packets follow (QirPe 3.06 on); byte 1 time bits 32-39; bytes 2-5 time bits
// 0-31; bytes 6-7 the real page number of the record's first page. Unwritten
// bytes are $FF, as in erased memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

constexpr uint16_t cPageSize = 1056;

// One page, filled packet by packet from byte 8.
class TPageEncoder {
public:
    explicit TPageEncoder(uint16_t Size = cPageSize);

    static constexpr uint8_t cStart = 0x20;
    static constexpr uint8_t cLimits = 0x01;

    // Byte 0 = Flags | Ovf << 6; RawTime in the logger's clock units.
    TPageEncoder& Header(uint8_t Flags, uint64_t RawTime, uint16_t StartPage, uint8_t Ovf = 0);
    int Free() const { return static_cast<int>(FBytes.size()) - FPos; }
    int Pos() const { return FPos; }
    void SetPos(int Pos) { FPos = Pos; }
    TPageEncoder& Byte(uint8_t b);
    TPageEncoder& Word(uint16_t w); // little endian
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

    // ---- QirPe (3.06 on) ----
    TPageEncoder& PeLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2);
    TPageEncoder& PeSkip() { return Word(0); } // the two unused bytes after the limits
    // dt in 1/512 s: -1024..1023, or a multiple of 512 up to 1023 * 512 (scaled form).
    TPageEncoder& PeSample(uint8_t Ch, int32_t Dt, int16_t Value);
    // The scaled form with dt in units of 512 / 512 s (-1024..1023).
    TPageEncoder& PeSampleScaled(uint8_t Ch, int32_t Dt512, int16_t Value);
    // A time jump of J * 256 units of 1/512 s (J signed, 24 bits).
    TPageEncoder& PeJump(int32_t J);
    TPageEncoder& PeEnd() { return Byte(0).Byte(0xF1).Byte(0).Byte(0); }

    // ---- QirTa, QirSu ----
    TPageEncoder& TaTime(uint64_t RawTime);
    // One group of values, one per set bit of Mask in ascending order.
    TPageEncoder& TaSamples(int16_t Dt, uint16_t Mask, const std::vector<int16_t>& Values, uint8_t N = 1);
    TPageEncoder& TaLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2);
    TPageEncoder& TaMarker(int16_t Dt);
    TPageEncoder& TaEvent(int16_t Dt, int16_t Value);
    // Fast group of the first layout: Kind $1 (acceleration) or $2 (analog),
    // Columns in bits 0-3; each line one raw word per valid column (bit 15 =
    // pre-trigger as given).
    TPageEncoder& TaFastGroup(uint8_t Kind, uint8_t Columns, int16_t Dt, uint16_t Code, uint8_t Rate,
                              const std::vector<std::vector<uint16_t>>& Lines);
    // Fast block of the second layout: Kind $1, $2 or $8, Ctrl in the tag's low bits.
    TPageEncoder& TaFastBlock(uint8_t Kind, uint8_t Ctrl, uint8_t Rate, uint8_t Mask, int16_t Dt, int16_t Dt2,
                              uint32_t BlockNo, const std::vector<std::vector<uint16_t>>& Lines);

private:
    TPageEncoder& PePacket(uint8_t Ch, int32_t Dt, uint8_t Scale, int16_t Value);
    std::vector<uint8_t> FBytes;
    int FPos = 8;
};

// A ring of pages 0..EndPage, all erased at first.
class TSimRing {
public:
    explicit TSimRing(uint16_t EndPage = 8191, uint16_t PageSize = cPageSize);
    uint16_t EndPage() const { return FEndPage; }
    uint16_t PageSize() const { return FPageSize; }
    uint8_t* Page(uint16_t Real) { return &FBytes[std::size_t(Real) * FPageSize]; }
    const uint8_t* Page(uint16_t Real) const { return &FBytes[std::size_t(Real) * FPageSize]; }
    void Put(uint16_t Real, const TPageEncoder& Page);
    void Put(uint16_t Real, const std::vector<uint8_t>& Bytes);
    uint16_t Next(uint16_t Real) const { return Real >= FEndPage ? 0 : uint16_t(Real + 1); }
    // Only the header of a page (the rest stays as it is).
    void PutHeader(uint16_t Real, uint8_t Flags, uint64_t RawTime, uint16_t StartPage, uint8_t Ovf = 0);
    // Erases Count pages from real page First on, as far as the ring goes.
    void Erase(int First, int Count);

private:
    uint16_t FEndPage;
    uint16_t FPageSize;
    std::vector<uint8_t> FBytes;
};

// A sample as the decoder gives it back: channel, raw value, time in ticks.
struct TSimSample {
    uint32_t Ch = 0;
    int16_t Value = 0;
    int64_t Time = 0;
    bool operator==(const TSimSample&) const = default;
};

enum class TSimPageFormat { QirPe, QirTa };

// What a written recording occupies.
struct TSimRecording {
    uint16_t FirstReal = 0;
    uint16_t LastReal = 0;
    int Pages = 0;
    int64_t FirstTime = 0;    // header time of the first page, ticks
    int64_t LastPageTime = 0; // header time of the last page, ticks
};

// Writes one recording page by page as the firmware does, one moment at a
// time: the samples of a time, a fast block, a marker. A page is stored in the
// ring when the next item does not fit; the next page begins with that item's
// time. The first page is the record's start page and every page names it.
// QirPe start pages carry the 15 limit packets of Limits (channel 15 fills the
// rest), QirTa start pages a limit packet for each of Limits; an entry is
// {channel, AL, RL, raw limit 1, raw limit 2}. Times must be multiples of the
// clock unit (QirTa 1000 ticks, QirPe 2000); a fast block's time is rounded to
// it. MaxPerPage limits the sample times per page (0: as many as fit).
class TSimPageWriter {
public:
    TSimPageWriter(TSimRing& Ring, TSimPageFormat Format, uint16_t First,
                   std::vector<std::vector<int16_t>> Limits = {}, int MaxPerPage = 0);

    // Asked before a page begins; false refuses it (a full memory that stops
    // the recording): the item is not written and the call returns false.
    std::function<bool()> OnNewPage;
    // Told the real number of each page stored in the ring.
    std::function<void(uint16_t Real)> OnPageStored;

    // Begins a page at Time (the items begin one themselves when none is open).
    bool BeginPage(int64_t Time);
    // The samples (channel, raw value) of one time; times ascend.
    bool Samples(int64_t Time, std::vector<std::pair<uint32_t, int16_t>> Values);
    // A fast block of the second QirTa layout (Kind $1, $2 or $8) whose first
    // line after the pre-trigger part is at Time.
    bool FastBlock(int64_t Time, uint8_t Kind, uint8_t Ctrl, uint8_t Rate, uint8_t Mask, int16_t Dt2,
                   uint32_t BlockNo, const std::vector<std::vector<uint16_t>>& Lines);
    // A press of the QirTa's key as a marker.
    bool Marker(int64_t Time);
    // Stores the open page.
    void Finish();

    // The bytes of the open page written so far (none when no page is open).
    std::vector<uint8_t> LiveBytes() const;
    const TSimRecording& Recording() const { return FRec; }
    int64_t Unit() const { return FFormat == TSimPageFormat::QirPe ? 2000 : 1000; }

private:
    std::optional<int64_t> Place(int Bytes, int64_t Time, bool CountsSample);
    void EndPage();
    TSimRing& FRing;
    TSimPageFormat FFormat;
    uint16_t FFirst;
    std::vector<std::vector<int16_t>> FLimits;
    int FMaxPerPage;
    TSimRecording FRec;
    TPageEncoder FPage;
    uint16_t FReal;
    int64_t FT = 0; // the decoder's current time on this page
    int FInPage = 0;
    bool FOpen = false;
};

// Lays Samples (ascending time) over pages from real page First on, wrapping
// at the ring end (a TSimPageWriter whose first page begins at StartTime).
TSimRecording WriteRecording(TSimRing& Ring, TSimPageFormat Format, uint16_t First, int64_t StartTime,
                             const std::vector<TSimSample>& Samples, int MaxPerPage = 0,
                             const std::vector<std::vector<int16_t>>& Limits = {});

} // namespace sim
