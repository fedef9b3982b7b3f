#pragma once
// The channel records of the QirKa online program: one per module channel of
// the modular logger, filled by the scan of its online job thread; the value
// poll updates iValue and fTime of the used ones.
#include "online/uChannel.h"

#include <cstdint>
#include <string>

namespace online_qirka {

struct TChannel : online::TChannelBase {
    uint8_t ModulNo = 0;   // module number on the bus, 1 .. module count
    uint8_t ChannelNo = 0; // channel inside the module, from 0
    uint8_t wbDP = 0;      // decimals of the raw value
    int iValue = 0;        // last raw value, a signed 16-bit number
    double fTime = 0;      // local date-time at which iValue was read
};

class TChannelList : public online::TChannelListOf<TChannel> {
public:
    using online::TChannelListOf<TChannel>::TChannelListOf;
    std::string sQirName; // the logger name read by the scan
};

} // namespace online_qirka
