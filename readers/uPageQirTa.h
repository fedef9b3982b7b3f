#pragma once
// Pages of the QirTa and QirSu loggers. Their clock counts 1/1024 s (1000
// ticks). After the header a stream of tagged packets; bits 4-7 of the tag
// select the packet, the byte counts are what follows the tag:
//   $0x 5   time: bits 32-39, then bits 0-31 (absolute)
//   $1x     fast data, acceleration (first layout: group, column mask in the tag)
//   $2x     fast data, analog inputs
//   $3x 5+  samples: [1] group count N, [2-3] dt, [4-5] channel mask; then one
//           value per set mask bit (ascending)
//   $4x 0   nothing
//   $5x 5   limit of channel (tag bits 0-3): [1] RL bits 0-2, AL bits 3-5,
//           [2-3] raw limit 1, [4-5] raw limit 2
//   $6x 3   marker: [2-3] dt; channel 16 gets 0, 1, 0 at T-1, T, T+1
//   $7x 5   event: [2-3] dt, [4-5] value on channel 17
//   $8x     second layout: fast data, shock; first layout: end of data
//   $9x..   end of the page's data
// A dt is signed and counts from the previous packet (or the page time).
#include "readers/uPage.h"

#include <array>
#include <vector>

struct TFastDataHeader;
struct TFastDataLine;

// Firmware below 1.31: fast groups are assembled here.
class TPageQirTa_V1 : public TPage {
public:
    static constexpr int cMaxPendingLines = 41;
    static constexpr uint16_t cCodeGap = 0xFFF0;
    static constexpr uint16_t cCodeNext = 0xFFF1;
    static constexpr int16_t cRawGap = 0x7FF0;

    void ReadData() override;
    void BeginRead() override;

    // Pre-trigger lines beyond the pending list's capacity, dropped since BeginRead.
    int DroppedPreTriggerLines() const { return FDropped; }

    // Fast interval: the base when bit 3 of the rate is set, else the base
    // times 2 to the power of bits 0-2.
    static int64_t FastInterval(uint8_t Rate, int64_t Base);

protected:
    // A fast packet ($1x, $2x, $8x); false ends the page's data.
    virtual bool ReadFast(uint8_t Tag, int64_t& T);
    virtual bool DtSpecial() const { return true; }

    struct TLine {
        std::array<bool, 4> valid{};
        std::array<uint8_t, 4> ch{};
        std::array<int16_t, 4> value{};
    };
    void StoreLine(const TLine& Line, int64_t Time);

    bool FFirst = false;
    int64_t FLastFastTime = 0;
    std::vector<TLine> FPending;
    uint16_t FSavedCode = 0;
    int FDropped = 0;
};

// Firmware 1.31 and later: fast blocks go to the fast-data assembler.
class TPageQirTa_V2 : public TPageQirTa_V1 {
public:
    void BeginRead() override;
    void FinishRead() override;

protected:
    bool ReadFast(uint8_t Tag, int64_t& T) override;
    bool DtSpecial() const override { return false; }
};
