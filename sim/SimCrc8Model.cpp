/*
 * Answers the requests the CRC-8 loggers share by switching on command and subcommand and filling
 * seven bytes, a status and six data bytes; TSimLogger::Wire appends the checksum afterwards. An
 * empty optional keeps the logger silent, whereas Refuse is a real reply with a refusing status.
 * The speed switch and the stop also change state that later requests depend on: the line's logger
 * speed and RecCtrl.
 */
#include "sim/SimCrc8Model.h"

#include <algorithm>

#include "device/DeviceConstants.h"
#include "device/uCommThreadCrc8.h"
#include "device/uQirClock.h"

namespace sim {

TBytes TSimCrc8Model::Reply(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6) const
{
    return {GoodStatus, b1, b2, b3, b4, b5, b6};
}

TBytes TSimCrc8Model::Refuse() const { return {RefuseStatus, 0, 0, 0, 0, 0, 0}; }

std::array<uint8_t, 6> TSimCrc8Model::ClockReply(double Days)
{
    int y, mo, d, h, mi, s;
    qirclock::Decode(Days, y, mo, d, h, mi, s);
    // Day and month count from 0 on the wire: 2024-03-15 12:30:00 becomes 0, 30, 12, 14, 2, 24.
    return {uint8_t(s), uint8_t(mi), uint8_t(h), uint8_t(d - 1), uint8_t(mo - 1), uint8_t(y - 2000)};
}

namespace {
uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t ByteOf(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }
} // namespace

std::optional<TBytes> TSimCrc8Model::Answer(const TSimRequest& Req, TSimLine& Line)
{
    // Command and subcommand form one key, so command 5 with subcommand 1 lands in case 0x0501.
    switch (Req.Cmd() * 256 + Req.Sub()) {
    case 0x0006: { // echo of the port search
        for (int i = 0; i < 5; ++i)
            if (Req.D(i) != device::cEchoRequest[i]) return std::nullopt;
        return Reply(0, device::cEchoReply[0], device::cEchoReply[1]);
    }
    case 0x0100: // identity, big endian
        return Reply(Hi(IdVersionPc), Hi(IdClass), Lo(IdClass), Hi(IdVersion), Lo(IdVersion), Lo(IdVersionPc));
    case 0x0101: // probe identity: class and PC version, big endian
        return Reply(0, Hi(IdClass), Lo(IdClass), Hi(IdVersionPc), Lo(IdVersionPc));
    case 0x0102:
        return Reply(Lo(IdType), Hi(IdType), HighestSpeed, Rtc);
    case 0x0103:
        return Reply(ByteOf(SerialNumber, 0), ByteOf(SerialNumber, 1), ByteOf(SerialNumber, 2),
                     ByteOf(SerialNumber, 3), 0, SnFlag);
    case 0x0201:
        return Reply(RecCtrl, 0, Lo(LastPage), Hi(LastPage), Lo(PageWords), Hi(PageWords));
    case 0x0305: { // text area, chunk D0 of six bytes
        size_t pos = size_t(Req.D(0)) * 6;
        // With the default 24 characters chunks 0 to 3 exist; chunk 4 would need 30 and is
        // refused. The copy starts at r[1] to keep the status.
        if (pos + 6 > TextArea.size()) return Refuse();
        TBytes r = Reply();
        std::copy_n(TextArea.begin() + static_cast<long>(pos), 6, r.begin() + 1);
        return r;
    }
    case 0x0501: // speed switch: no reply, the logger listens at the new speed
        Line.LoggerBaud = crc8::SpeedToBaud(Req.D(0));
        return std::nullopt;
    case 0x0601:
        RecCtrl = 0;
        return Reply();
    case 0x0C00:
        return Reply(ClockBytes[0], ClockBytes[1], ClockBytes[2], ClockBytes[3], ClockBytes[4], ClockBytes[5]);
    default:
        return Refuse();
    }
}

} // namespace sim
