#pragma once
// The chart template binding of the online programs: TSettings ties the
// window's chart, its list of used channels and its poll timer to a display
// template (.qis): a template is read into the chart (curve titles, axis
// choice, colours, widths, value formats, axis ranges, increments, formats and
// grids), the chart's state is written back as a template, and the template's
// poll rate is handed to the window. Curve i is series i of the chart and
// channel i of the used list.
//
// Also the channel records of the CRC-8 builds (QirPe B, QirSu, QirTa, QirWe)
// and of QirXa; the QirKa build has its own (uChannelQirKa.h).
//
// Everything here runs on the UI thread; a save takes a snapshot of what it
// writes (uSaveFileThread.h), so no other thread reads the chart.
#include "datafile/uQisSettings1V2.h"
#include "online/uChannel.h"
#include "online/uChart.h"

#include <cstdint>
#include <string>

namespace online_crc8 {

// One device channel of QirPe B, QirSu, QirTa and QirWe.
struct TChannel : online::TChannelBase {
    uint8_t ChannelNo = 0;  // channel number on the device
    int Monitor = -1;       // row in the window's value grid, -1 none
    std::string sValue;     // the last value shown, "?" when it was invalid
};
using TChannelList = online::TChannelListOf<TChannel>;

} // namespace online_crc8

namespace online_qirxa {

// One channel of a QirXa radio sensor.
struct TChannel : online::TChannelBase {
    int nSensor = 0;        // index of the sensor in the system object's list
    uint32_t nChannel = 0;  // channel of that sensor (0 its radio state)
    int Monitor = -1;
    std::string sValue;
};
using TChannelList = online::TChannelListOf<TChannel>;

} // namespace online_qirxa

namespace online {

// What the builds of the binding differ in.
enum class TBuildKind { Crc8, QirKa };
struct TSettingsBuild {
    TBuildKind Kind = TBuildKind::Crc8;
    int DefaultRate = 1000;  // ms: what a template's rate of 0 or less becomes
    int SmallestRate = 1000; // ms: no template polls faster
};
inline constexpr TSettingsBuild cCrc8Build{TBuildKind::Crc8, 1000, 1000};
inline constexpr TSettingsBuild cQirWeOemBuild{TBuildKind::Crc8, 1000, 2000};
inline constexpr TSettingsBuild cQirKaBuild{TBuildKind::QirKa, 1000, 50};

class TSettings : public TQisSettings {
public:
    // An empty template with the defaults; keeps the three references and owns
    // none of them.
    TSettings(IChart* Chart, TChannelListBase* Channels, ITimer* Timer, TSettingsBuild Build = cCrc8Build);

    IChart* FChart;
    TChannelListBase* FChannels;
    ITimer* FTimer;
    TSettingsBuild FBuild;
    double StartTime = -1; // date-time of the view's first completed poll, -1 none yet

    // The smaller of the used-channel count and the series count.
    int Curve_Count() const;
    bool Curve_IsValid(int Curve) const;
    // Every other Curve_ operation does nothing (a getter gives 0 or "") for a
    // curve that is not valid.
    bool Curve_IsActive(int Curve) const;
    // 0 not shown, 1 against the left axis, 2 against the right one.
    int Curve_AxisGet(int Curve) const;
    // 0 hides the series; 1 shows it against the left axis, 2 the right one;
    // any other value changes nothing.
    void Curve_AxisSet(int Curve, int Axis);
    TColor Curve_ColorGet(int Curve) const;
    void Curve_ColorSet(int Curve, TColor Color);
    int Curve_WidthGet(int Curve) const;
    void Curve_WidthSet(int Curve, int Width);
    std::string Curve_FormatGet(int Curve) const;
    void Curve_FormatSet(int Curve, const std::string& sFormat);
    // The title of the curve's channel; setting it does not retitle the series
    // (Refresh does, in the QirKa build).
    std::string Curve_NameGet(int Curve) const;
    void Curve_NameSet(int Curve, const std::string& sName);

    // Reads a template: one curve item per used channel, matched to the file's
    // curve sections by module and channel name (the title is taken too) or
    // by channel name alone. With OnlyGetAxis only each channel's Axis takes
    // the template's choice; otherwise the series take axis, colour (unless
    // the template has none), width and format, and the chart the three axes.
    // The template's poll rate is kept within the build's rates.
    void FileOpen(const std::string& sFileName, bool OnlyGetAxis);
    // Writes the chart's curves and axes as a template (StoreChart, then the file).
    void FileSave(const std::string& sFileName);
    // What FileSave writes, taken from the chart into this object.
    void StoreChart();
    // FOnlineRate when it is one of the build's offered rates, else 1000.
    int GetOnlineRate() const;
    // A rate of 0 or less gives the build's default, one below its smallest
    // rate the smallest.
    int ClampOnlineRate(int Rate) const;
    // Brings the chart in line with the settings: axis visibility by use,
    // grids; a timer that does not run at FOnlineRate gets 1000 ms (the poll
    // handler then sets the rate at its next tick). QirKa with bNewTitle:
    // every series takes its channel's title.
    void Refresh(bool bNewTitle);
};

} // namespace online
