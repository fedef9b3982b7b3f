/*
 * Turns what an IOnlineDevice reports into plain values for the window. A scan becomes channel
 * records and legend lines, a poll becomes one curve's point and texts, and small helpers give the
 * recording state, the axis minimum and a file name. The functions keep no state of their own, so
 * whatever they need comes in with the call.
 */
#include "online/uOnlineDevice.h"

#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"

#include <cmath>

namespace online {

TRecordState RecordStateOf(unsigned State, unsigned RecCtrl)
{
    // The inactive bit outranks RecCtrl: State 1 with RecCtrl 2 gives Inactive. With State 0,
    // RecCtrl 3 gives Active because bit 1 is tested before bit 0.
    if (State & 1) return TRecordState::Inactive;
    if (RecCtrl & 2) return TRecordState::Active;
    if (RecCtrl & 1) return TRecordState::Preparing;
    return TRecordState::Inactive;
}

TScanResult ReadScanResult(const IOnlineDevice& Device, const std::string& sQir)
{
    TScanResult r;
    const std::string sModul = sQir + std::to_string(Device.SerialNumber());
    std::string sModulName = sModul;
    r.bLegendTitle = Device.LegendTitle();
    if (r.bLegendTitle) {
        r.LegendLines.push_back(sModul);
        const std::string sName = Device.DeviceName();
        if (!sName.empty()) {
            // The name goes in front here but second in the legend lines: sQir "X", serial number
            // 12 and name "Lab" give "Lab, X12", and the lines "X12" and "Lab".
            sModulName = sName + ", " + sModul;
            r.LegendLines.push_back(sName);
        }
    }
    for (int ch = 0; ch < Device.ChannelCount(); ++ch) {
        if (!Device.ChannelUsable(ch)) continue;
        online_crc8::TChannel c;
        // The device's own number, not the position in Channels: with only 0 and 2 usable, the
        // second record carries 2.
        c.ChannelNo = static_cast<uint8_t>(ch);
        c.sChannelName = Device.ChannelName(ch);
        c.sUnitName = Device.ChannelUnit(ch);
        c.sFileUnitName = Device.ChannelFileUnit(ch);
        c.sModulName = sModulName;
        c.sTitle = sModulName + ", " + c.sChannelName;
        c.Axis = 1;
        c.Pos = 0;
        c.SN = Device.SerialNumber();
        c.ModulClass = static_cast<int16_t>(Device.DeviceClass());
        c.ModulVersion = static_cast<int16_t>(Device.DeviceVersion());
        r.Channels.push_back(std::move(c));
    }
    return r;
}

TCurvePoll PollCurve(const IOnlineDevice& Device, int ChannelNo, const std::string& sChannelName,
                     const std::string& sUnitName, double PollTime, double StartTime)
{
    TCurvePoll r;
    float v = 0;
    std::string text;
    // A NaN counts as invalid even when the device accepts it, so it never becomes a point.
    r.bValid = Device.ChannelValue(ChannelNo, v, text) && !std::isnan(v);
    if (r.bValid) {
        // Date-times count in days, so a difference of 0.25 gives 21600 seconds.
        r.X = (PollTime - StartTime) * 86400.0;
        r.Y = v;
        r.sValue = text;
        r.sTitle = sChannelName + "= " + text + " " + sUnitName;
        r.sCell = text + "  ";
    } else {
        r.sValue = "?";
        r.sTitle = sChannelName + "= ?";
        r.sCell = "?";
    }
    return r;
}

bool TimeWindowMinimum(double AxisMin, double AxisMax, int DispTime, double& Min)
{
    if (DispTime <= 0) return false;
    // With AxisMin 0 and DispTime 60, AxisMax 100 gives Min 40; AxisMax 50 gives -10, so Min stays
    // untouched.
    const double m = AxisMax - DispTime;
    if (m < AxisMin) return false;
    Min = m;
    return true;
}

std::string ProposedDataFile(const std::string& DataFile, const std::string& ProgramPath, double StartTime,
                             const std::string& FileExt)
{
    const std::string base = DataFile.empty() ? ProgramPath : DataFile;
    return GetFilePath(base) + "QIR_" + FormatDateTime("yymmdd_hhnnss", StartTime) + FileExt;
}

} // namespace online
