#pragma once
// What the online window reads of a build's model objects (after a job has
// reported done, never while one runs), and the texts and numbers the window
// derives from them: the channels of a scan, a curve's value and legend title,
// the recording state, the time window's minimum, the proposed file name.
#include "online/uSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace online {

// The recording state as the status bar shows it.
enum class TRecordState { None, Inactive, Active, Preparing };

// STATE bit 0: inactive; else REC_CTRL bit 1 active, bit 0 in preparation.
TRecordState RecordStateOf(unsigned State, unsigned RecCtrl);

class IOnlineDevice {
public:
    virtual ~IOnlineDevice() = default;
    // The channel numbers a scan tries: 0 .. ChannelCount() - 1.
    virtual int ChannelCount() const = 0;
    // The channel has a name and is enabled.
    virtual bool ChannelUsable(int Ch) const = 0;
    virtual std::string ChannelName(int Ch) const = 0;
    // The unit the window shows, and the one a saved file carries.
    virtual std::string ChannelUnit(int Ch) const = 0;
    virtual std::string ChannelFileUnit(int Ch) const { return ChannelUnit(Ch); }
    // The current value and its text; false when it is not valid.
    virtual bool ChannelValue(int Ch, float& Value, std::string& Text) const = 0;
    virtual uint32_t SerialNumber() const = 0;
    virtual uint16_t DeviceClass() const = 0;
    virtual uint16_t DeviceVersion() const = 0;
    // The logger's own name (trimmed), empty when it has none.
    virtual std::string DeviceName() const = 0;
    // The chart legend shows the module and the logger's name above the curves.
    virtual bool LegendTitle() const = 0;
    virtual TRecordState RecordState() const = 0;
};

// The adapter over a small logger's model class (QirPe B, QirSu, QirTa: the
// same field and method names). Model is asked at every use, so it may name
// a program object that is made later.
template <class TModel>
class TCrc8ModelDevice : public IOnlineDevice {
public:
    TCrc8ModelDevice(std::function<TModel*()> Model, int Channels, std::function<bool(TModel&)> LegendTitle = {})
        : FModel(std::move(Model)), FChannels(Channels), FLegendTitle(std::move(LegendTitle))
    {
    }
    int ChannelCount() const override { return FChannels; }
    bool ChannelUsable(int Ch) const override
    {
        return !M().GetChName(uint8_t(Ch)).empty() && M().CH_EN[Ch];
    }
    std::string ChannelName(int Ch) const override { return M().GetChName(uint8_t(Ch)); }
    std::string ChannelUnit(int Ch) const override { return M().GetChUnit(uint8_t(Ch)); }
    std::string ChannelFileUnit(int Ch) const override { return M().GetChFileUnit(uint8_t(Ch)); }
    bool ChannelValue(int Ch, float& Value, std::string& Text) const override
    {
        Value = M().GetChValue(uint8_t(Ch));
        if (!M().IsValidValue(uint8_t(Ch), Value)) return false;
        Text = M().GetValueStr(uint8_t(Ch), Value);
        return true;
    }
    uint32_t SerialNumber() const override { return M().SN; }
    uint16_t DeviceClass() const override { return M().ID_CLASS; }
    uint16_t DeviceVersion() const override { return M().ID_VER; }
    std::string DeviceName() const override { return Trimmed(M().NAME); }
    bool LegendTitle() const override { return !FLegendTitle || FLegendTitle(M()); }
    TRecordState RecordState() const override { return RecordStateOf(M().STATE, M().REC_CTRL); }

private:
    TModel& M() const { return *FModel(); }
    static std::string Trimmed(const std::string& s)
    {
        const auto b = s.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    }
    std::function<TModel*()> FModel;
    int FChannels;
    std::function<bool(TModel&)> FLegendTitle;
};

// The channels of a scan, in ascending channel number, with the legend
// title's lines: module name (sQir and the serial number) and, when the
// logger has a name, that name. Without a legend title the module name stays
// the plain one and no lines are given.
struct TScanResult {
    std::vector<online_crc8::TChannel> Channels;
    bool bLegendTitle = false;
    std::vector<std::string> LegendLines;
};
TScanResult ReadScanResult(const IOnlineDevice& Device, const std::string& sQir);

// One curve after a poll: its point (when valid), legend title and grid text.
struct TCurvePoll {
    bool bValid = false;
    double X = 0;         // seconds since the start time
    float Y = 0;
    std::string sValue;   // the value text, "?" when invalid
    std::string sTitle;   // the series title
    std::string sCell;    // the grid's value cell
};
TCurvePoll PollCurve(const IOnlineDevice& Device, int ChannelNo, const std::string& sChannelName,
                     const std::string& sUnitName, double PollTime, double StartTime);

// The bottom axis' minimum for a time window of DispTime seconds: true (and
// Min set) when the window moves it forward.
bool TimeWindowMinimum(double AxisMin, double AxisMax, int DispTime, double& Min);

// The name "Speichern unter.." proposes: the folder of DataFile (the program's
// folder when DataFile is empty) + "QIR_" + the start time as yymmdd_hhnnss
// + the measurement file extension.
std::string ProposedDataFile(const std::string& DataFile, const std::string& ProgramPath, double StartTime,
                             const std::string& FileExt);

} // namespace online
