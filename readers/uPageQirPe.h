#pragma once
// Pages of the QirPe logger. Its clock counts 1/512 s (2000 ticks).
//
// From firmware 3.06 on (TPage_V3), after the header:
//   limit packets of 6 bytes (15 on a start page, 1 on another page, none when
//   header bit 0 is clear): [0] channel in bits 0-3; [1] RL bits 0-2, AL bits
//   3-5; [2-3] raw limit 1; [4-5] raw limit 2;
//   2 bytes not used;
//   sample packets p0 p1 p2 p3: channel = p1 bits 4-7; dt = (p1 bits 0-2) * 256
//   + p0 as an 11-bit two's complement number, times 512 when p1 bit 3 is set;
//   value = p3 * 256 + p2. Channel 15 with p1 = $F0 is a time jump of the
//   signed 32-bit number p0 p3 p2 0 (most significant first); channel 15 with
//   p1 bits 0-3 set ends the page's data.
#include "readers/uPage.h"

// Firmware below 3.06: only the header serves.
class TPage_V1 : public TPage {
protected:
    int64_t TicksPerRaw() const override { return 2000; }
};

class TPage_V3 : public TPage_V1 {
public:
    static constexpr int cLimitPacketSize = 6;

    void ReadData() override;
    // Number of limit packets after the header.
    int GetLimitPackets();

protected:
    // Walks the limit packets and the sample packets from the header time,
    // handing each to PutLimit and PutSample (QirWe decodes the same packets
    // into its own data model).
    void ReadPackets();
    virtual void PutLimit(uint8_t Ch, uint8_t AL, uint8_t RL, int16_t Raw1, int16_t Raw2);
    virtual void PutSample(uint8_t Ch, int16_t Raw, int64_t Time);
};
