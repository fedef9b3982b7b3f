#pragma once
// The requests that every logger of the CRC-8 family answers alike: echo,
// identity, highest speed, serial number, state, speed switch, stop, clock and
// the text area. A model of one logger derives from it, answers its own
// requests in Answer and passes the others on to TSimCrc8Model::Answer.
#include <string>

#include "sim/SimLogger.h"

namespace sim {

class TSimCrc8Model : public TSimModel {
public:
    uint16_t IdClass = 0x6606;
    uint16_t IdVersion = 0x0105;
    uint16_t IdVersionPc = 0x0122;
    uint16_t IdType = 0;           // 1/2 bytes 1..2
    uint8_t HighestSpeed = 5;      // 1/2 byte 3
    uint8_t Rtc = 0;               // 1/2 byte 4
    uint32_t SerialNumber = 4711;  // 1/3 bytes 1..4
    uint8_t SnFlag = 0;            // 1/3 byte 6
    uint8_t RecCtrl = 0;           // 2/1 byte 1
    // A reply of eight zero bytes counts as none, so a fresh logger's state is
    // not all zero here.
    uint16_t LastPage = 0x0123;    // 2/1 bytes 3..4
    uint16_t PageWords = 0;        // 2/1 bytes 5..6
    // 12/0: seconds, minutes, hours, day - 1, month - 1, year - 2000.
    std::array<uint8_t, 6> ClockBytes{0, 30, 12, 14, 5, 24};
    std::string TextArea = std::string(24, ' '); // 3/5, six bytes per chunk
    uint8_t GoodStatus = 0x00;    // the Zeb family answers with a top bit set
    uint8_t RefuseStatus = 0x20;  // answer to a request the model does not know

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;
    bool AnySpeed(const TSimRequest& Req) const override { return Req.Cmd() == 5 && Req.Sub() == 1; }

protected:
    // The bytes of 12/0 (in the order of ClockBytes) for a time in days since 1899-12-30.
    static std::array<uint8_t, 6> ClockReply(double Days);
    // A reply of seven bytes before the CRC: the good status and b1..b6.
    TBytes Reply(uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0, uint8_t b5 = 0, uint8_t b6 = 0) const;
    TBytes Refuse() const;
};

} // namespace sim
