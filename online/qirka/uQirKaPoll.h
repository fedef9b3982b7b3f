#pragma once
// What the QirKa online window derives from its channels: the value format
// of a curve by the channel's decimals, the legend title after a poll, the
// start time of a view, and the record state's text. Also the window's
// model as the online window frame reads it (the logger name for the save).
#include <cstdint>
#include <string>

#include "foundation/uFormat.h"
#include "online/uChannelQirKa.h"
#include "online/uOnlineDevice.h"

namespace online_qirka {

// "0.0" .. "0.00000" for 1 .. 5 decimals, else "0".
std::string CurveValueFormat(int wbDP);

// One curve after a poll: its point when the raw value is valid
// (-32000 .. 32000) and its title: title + "= " + value + " " + unit, or
// title + "= ? " + unit.
struct TQirKaCurvePoll {
    bool bValid = false;
    double X = 0; // seconds since StartTime
    double Y = 0;
    std::string sTitle;
};
TQirKaCurvePoll PollCurve(const TChannel& Channel, double StartTime, const TFormatSettings& Settings);

// The smallest read time of the channels (-1 when there are none).
double PollStartTime(const TChannelList& Channels);

// "Aktiv" when bit 0 of the record state is set, else "Inaktiv".
std::string RecordStateText(uint8_t RecState);

// The frame's view of the model: only the logger name (of the used channels)
// means anything for QirKa; the scan and the poll fill the channel lists.
class TQirKaDevice : public online::IOnlineDevice {
public:
    explicit TQirKaDevice(const TChannelList* const* Used) : FUsed(Used) {}
    int ChannelCount() const override { return 0; }
    bool ChannelUsable(int) const override { return false; }
    std::string ChannelName(int) const override { return {}; }
    std::string ChannelUnit(int) const override { return {}; }
    bool ChannelValue(int, float&, std::string&) const override { return false; }
    uint32_t SerialNumber() const override { return 0; }
    uint16_t DeviceClass() const override { return 0; }
    uint16_t DeviceVersion() const override { return 0; }
    std::string DeviceName() const override { return *FUsed ? (*FUsed)->sQirName : std::string(); }
    bool LegendTitle() const override { return false; }
    online::TRecordState RecordState() const override { return online::TRecordState::None; }

private:
    const TChannelList* const* FUsed;
};

} // namespace online_qirka
