#pragma once
// One memory page of a modular or Zeb logger and its generic decoding.
//
// Header (12 bytes, multi-byte fields big endian):
//   byte 0   bits 0-2 first channel, bit 3 group page, bit 4 extended header,
//            bit 5 start page, bits 6-7 overflow count
//   byte 1   channel mask (bit n = channel n recorded)
//   2-3      start page number of the recording (a start page names itself)
//   4-8      time stamp, 40 bits: days since 2000-01-01 (13), hours (5),
//            minutes (6), seconds (6), 1/1024 s (10)
//   9        record divider, 0 = 256
//   10-11    measure interval in 1/1024 s, 0 = 65536
// From byte 12 the samples, as the page's decoder class lays them out.
//
// Page bytes come from the logger: every read is checked against the bytes
// stored, a header byte beyond them reads as $FF, a page cut inside its
// header is invalid, and every decoder stops when its next word or row does
// not fit.
#include "foundation/uNumbers.h"
#include "modular/uData.h"
#include "modular/uFlavour.h"

#include <cstddef>
#include <deque>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modular {

class TPage;
// A decoder class: makes an empty page of that class for a reader.
using TPageClass = std::unique_ptr<TPage> (*)(TFlavour Flavour);

class TPage {
public:
    static constexpr size_t cHeaderSize = 12;

    explicit TPage(TFlavour Flavour = TFlavour::QirKa) : FFlavour(Flavour) {}
    virtual ~TPage() = default;

    uint16_t FNo = 0; // the real page number
    // The latest day since 2000-01-01 its time stamp can name, or -1. The
    // header holds the day in 13 bits, which start again at 0 every 8192
    // days (day 8192 is 2022-06-05): a reader that knows the logger's clock
    // sets this, and the time stamp's day is then the latest one with those
    // 13 bits not after it. At -1 the 13 bits count as they stand.
    int32_t FLatestDay = -1;

    // A copy of another page's bytes, number and latest day.
    void New(const TPage& Page);
    // Stores Amount bytes as page No.
    void New(uint16_t No, const uint8_t* Bytes, size_t Amount);

    TFlavour Flavour() const { return FFlavour; }
    size_t Size() const { return FBytes.size(); }
    const uint8_t* Data() const { return FBytes.data(); }
    // Byte Pos of the page, $FF beyond the stored bytes.
    uint8_t Byte(size_t Pos) const { return Pos < FBytes.size() ? FBytes[Pos] : 0xFF; }
    // Big-endian word at Pos (bytes beyond the page as $FF).
    uint16_t Word(size_t Pos) const { return uint16_t(Byte(Pos) << 8 | Byte(Pos + 1)); }

    virtual int64_t GetChannelMask();
    // Appended to the name of channel Index (a sensor number); empty here.
    virtual std::string GetChannelNameExt(int Index);
    virtual uint8_t GetFirstChannel();
    // Ticks between two rows of samples.
    virtual int64_t GetInterval();
    // Ticks of the page's time stamp.
    virtual int64_t GetTime();
    virtual bool IsValid();
    virtual void ReadData(TDataChannels& DataChannels);

    uint8_t GetOvfCnt() const { return Byte(0) >> 6; }
    uint16_t GetStartPageNo() const { return Word(2); }
    bool IsExtendedHeader() const { return Byte(0) & 0x10; }
    bool IsGroup() const { return Byte(0) & 0x08; }
    bool IsStartPage() const { return Byte(0) & 0x20; }

    // The decoder class for the pages whose header this page holds, by module
    // class and firmware version (not the PC version) and the header's flags.
    TPageClass GetPageClass(uint16_t ModuleClass, uint16_t ModuleVersion) const;

protected:
    // Header time stamp and the divider x interval of the header, in ticks.
    int64_t HeaderTime() const;
    int64_t HeaderInterval() const;
    int64_t Fit(int64_t Mask) const { return FitMask(FFlavour, Mask); }
    // The rows of the generic layout from byte Start: one word per channel of
    // Mask in bit order, the first row from the first channel's rank, Interval
    // between rows; $7FFF ends the data. With Filter, values outside +-32000
    // are skipped (their place still counts).
    void ReadRows(TDataChannels& DataChannels, int64_t Mask, size_t Start, int FirstChannel, int64_t Time,
                  int64_t Interval, bool Filter);

private:
    TFlavour FFlavour;
    std::vector<uint8_t> FBytes;
};

// The read cursor over a page's bytes.
class TPageCursor {
public:
    TPageCursor(const TPage& Page, size_t Pos) : FPage(Page), FPos(Pos) {}
    size_t Remaining() const { return FPos < FPage.Size() ? FPage.Size() - FPos : 0; }
    bool Fits(size_t Bytes) const { return Remaining() >= Bytes; }
    int16_t Smallint()
    {
        const uint16_t w = FPage.Word(FPos);
        FPos += 2;
        return static_cast<int16_t>(w);
    }
    uint16_t Word() { return static_cast<uint16_t>(Smallint()); }
    uint8_t Byte() { return FPage.Byte(FPos++); }
    void Skip(size_t Bytes) { FPos += Bytes; }

private:
    const TPage& FPage;
    size_t FPos;
};

// The first row position of a page: the rank of its first channel in Mask;
// a first channel below the mask's lowest channel (a damaged header) starts
// at the first channel of the mask.
inline int StartRank(int FirstChannel, int64_t Mask)
{
    const int rank = RankOfBit64(FirstChannel, Mask);
    return rank < 0 ? 0 : rank;
}

class TPages {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TPage* GetItem(int Index) const
    {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
    }
    TPage& Add(std::unique_ptr<TPage> Page) { return *FItems.emplace_back(std::move(Page)); }
    void Delete(int Index)
    {
        if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
    }
    void Clear() { FItems.clear(); }

private:
    std::deque<std::unique_ptr<TPage>> FItems; // freed from the front as they are decoded
};

} // namespace modular
