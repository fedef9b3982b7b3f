#pragma once
// The models of QirWe and of the QirXa radio system as the online window
// reads them: QirWe through the adapter of the small loggers (its channels are
// enabled by their own flag), QirXa per sensor, a value being valid while the
// sensor is in radio reach.
#include <functional>
#include <string>
#include <vector>

#include "device/uQirWe.h"
#include "device/uQirXa.h"
#include "online/uOnlineDevice.h"

namespace online {

// A QirWe channel is enabled by the bEnabled flag of its CHANNELS entry.
template <>
bool TCrc8ModelDevice<qirwe::TQir>::ChannelUsable(int Ch) const;
using TQirWeDevice = TCrc8ModelDevice<qirwe::TQir>;

// One curve of a QirXa poll, with the backup record it gives.
struct TQirXaPoll {
    std::vector<TCurvePoll> Curves;
    bool bAnyValid = false;  // a record is written only then
    std::string sLine;       // the backup record, without its line end
};

class TQirXaDevice : public IOnlineDevice {
public:
    // System is asked at every use (the program's system object by default).
    explicit TQirXaDevice(std::function<const qirxa::TQir&()> System = {});

    // The sensors' channels are not numbered: the scan and the poll below.
    int ChannelCount() const override { return 0; }
    bool ChannelUsable(int) const override { return false; }
    std::string ChannelName(int) const override { return {}; }
    std::string ChannelUnit(int) const override { return {}; }
    bool ChannelValue(int, float&, std::string&) const override { return false; }
    uint32_t SerialNumber() const override { return S().SN; }
    uint16_t DeviceClass() const override { return S().ID_CLASS; }
    uint16_t DeviceVersion() const override { return S().ID_VER; }
    std::string DeviceName() const override { return S().NAME; }
    bool LegendTitle() const override { return false; }
    TRecordState RecordState() const override { return TRecordState::None; }

    // Every channel of every sensor, in order, its radio state (channel 0) first.
    std::vector<online_qirxa::TChannel> ScanChannels() const;
    // The channel's value and text; false when the sensor or the channel is
    // not there (a later scan found fewer) or the sensor is out of reach
    // (the raw value of its channel 0 is 0).
    bool SensorValue(int nSensor, uint32_t nChannel, float& Value, std::string& Text) const;
    // The used channels after a poll job at PollTime.
    TQirXaPoll Poll(const std::vector<const online_qirxa::TChannel*>& Curves, double PollTime,
                    double StartTime) const;

private:
    const qirxa::TQir& S() const { return FSystem(); }
    std::function<const qirxa::TQir&()> FSystem;
};

} // namespace online
