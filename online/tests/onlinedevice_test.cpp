// What the online window derives from a build's model: the channels of a scan
// with the legend title, a curve after a poll, the recording state, the time
// window's minimum and the file name "Speichern unter.." proposes.
#include "online/uOnlineDevice.h"

#include "foundation/uDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace online;

namespace {

// A model of six channel numbers backed by a map that may hold fewer. Everything but ChannelUsable
// reads with at(), which throws for a number not in the map, so code under test has to ask
// ChannelUsable before it asks for a name, unit or value.
class TDevice : public IOnlineDevice {
public:
    struct TCh {
        std::string Name, Unit;
        bool Enabled = true;
        float Value = 0;
        bool Valid = true;
        std::string FileUnit; // empty: Unit
    };
    std::map<int, TCh> Ch;
    std::string Name;
    bool Legend = true;

    int ChannelCount() const override { return 6; }
    // The count comes first because at() would throw: the scan test leaves numbers 2 and 4 out of
    // the map, and a scan still asks about them.
    bool ChannelUsable(int c) const override { return Ch.count(c) && !Ch.at(c).Name.empty() && Ch.at(c).Enabled; }
    std::string ChannelName(int c) const override { return Ch.at(c).Name; }
    std::string ChannelUnit(int c) const override { return Ch.at(c).Unit; }
    std::string ChannelFileUnit(int c) const override
    {
        return Ch.at(c).FileUnit.empty() ? Ch.at(c).Unit : Ch.at(c).FileUnit;
    }
    // The value is handed out even when the channel is marked invalid, so a caller must go by the
    // return value and not by v or t.
    bool ChannelValue(int c, float& v, std::string& t) const override
    {
        v = Ch.at(c).Value;
        t = std::to_string(int(v));
        return Ch.at(c).Valid;
    }
    uint32_t SerialNumber() const override { return 4711; }
    uint16_t DeviceClass() const override { return 0x6606; }
    uint16_t DeviceVersion() const override { return 0x0122; }
    std::string DeviceName() const override { return Name; }
    bool LegendTitle() const override { return Legend; }
    TRecordState RecordState() const override { return TRecordState::None; }
};

// Of numbers 0 to 5 only 0 and 5 have a name and are enabled, so the scan must give exactly two
// channels, whatever the legend setting is.
TEST(OnlineDevice, AScanTakesTheNamedEnabledChannelsInOrder)
{
    TDevice d;
    d.Ch[0] = {"ACC x", "g", true, 0, true, "G"}; // the file keeps its own unit
    d.Ch[1] = {"", "V"};              // no name
    d.Ch[3] = {"RH", "%", false};     // not enabled
    d.Ch[5] = {"p", "mbar"};
    struct TCase {
        bool Legend;
        std::string Name, ModulName;
        std::vector<std::string> Lines;
    };
    // With the legend title on, the module name is the device name, a comma and prefix plus serial
    // number, while the legend lines have these in the opposite order. An empty device name leaves
    // neither a comma nor an empty line. With the legend off the device name is left out although
    // it is set.
    for (const TCase& c : {TCase{true, "Lager 7", "Lager 7, QIR4711", {"QIR4711", "Lager 7"}},
                           TCase{true, "", "QIR4711", {"QIR4711"}},
                           TCase{false, "Lager 7", "QIR4711", {}}}) {
        d.Legend = c.Legend;
        d.Name = c.Name;
        const TScanResult r = ReadScanResult(d, "QIR");
        EXPECT_EQ(r.bLegendTitle, c.Legend);
        EXPECT_EQ(r.LegendLines, c.Lines);
        ASSERT_EQ(r.Channels.size(), 2u);
        EXPECT_EQ(r.Channels[0].ChannelNo, 0);
        // The result list has no gaps: index 1 holds device channel 5, so the index must not be
        // used as a channel number when polling.
        EXPECT_EQ(r.Channels[1].ChannelNo, 5);
        EXPECT_EQ(r.Channels[1].sModulName, c.ModulName);
        EXPECT_EQ(r.Channels[1].sTitle, c.ModulName + ", p");
        EXPECT_EQ(r.Channels[0].sUnitName, "g");
        EXPECT_EQ(r.Channels[0].FileUnit(), "G");
        EXPECT_EQ(r.Channels[1].sUnitName, "mbar");
        // Without a unit of its own for the file, the display unit is used.
        EXPECT_EQ(r.Channels[1].FileUnit(), "mbar");
        EXPECT_EQ(r.Channels[1].Axis, 1);
        EXPECT_EQ(r.Channels[1].SN, 4711u);
        EXPECT_EQ(r.Channels[1].ModulClass, 0x6606);
    }
    d.Ch.clear();
    // A device with no usable channel gives an empty list and no exception.
    EXPECT_TRUE(ReadScanResult(d, "QIR").Channels.empty());
}

TEST(OnlineDevice, APollGivesAPointOnlyForAValidValue)
{
    TDevice d;
    d.Ch[0] = {"T", "°C", true, 21, true};
    // The two ways to get no point: channel 1 has a usable number but is reported invalid, channel
    // 2 is reported valid but its number is NaN.
    d.Ch[1] = {"RH", "%", true, 50, false};
    d.Ch[2] = {"p", "mbar", true, std::nanf(""), true};
    // Times are in days and X is in seconds, so 2.5 s is added as 2.5 / 86400. Near 46000 a double
    // resolves only about 0.6 microseconds, hence the tolerance of 1e-6 below.
    const double start = 46000.5, poll = start + 2.5 / 86400;
    const TCurvePoll t = PollCurve(d, 0, "T", "°C", poll, start);
    EXPECT_TRUE(t.bValid);
    EXPECT_NEAR(t.X, 2.5, 1e-6);
    EXPECT_EQ(t.sTitle, "T= 21 °C");
    // The cell has no unit but ends in two blanks, which the comparison includes.
    EXPECT_EQ(t.sCell, "21  ");
    for (int ch : {1, 2}) {
        // Name and unit come from the arguments and not from the device, so channel 2 also gives
        // "RH= ?" although its own name is "p".
        const TCurvePoll r = PollCurve(d, ch, "RH", "%", poll, start);
        EXPECT_FALSE(r.bValid) << ch;
        EXPECT_EQ(r.sValue, "?");
        EXPECT_EQ(r.sTitle, "RH= ?");
        EXPECT_EQ(r.sCell, "?");
    }
}

TEST(OnlineDevice, RecordStateAndTimeWindow)
{
    struct TState {
        unsigned State, RecCtrl;
        TRecordState Want;
    };
    // A state of 1 gives Inactive even with control value 2. With state 0 the control value
    // decides: 2 and 3 are Active, 1 is Preparing, 0 is Inactive.
    for (const TState s : {TState{1, 2, TRecordState::Inactive}, TState{0, 2, TRecordState::Active},
                           TState{0, 3, TRecordState::Active}, TState{0, 1, TRecordState::Preparing},
                           TState{0, 0, TRecordState::Inactive}, TState{0x0100, 0, TRecordState::Inactive}})
        EXPECT_EQ(RecordStateOf(s.State, s.RecCtrl), s.Want) << s.State << " " << s.RecCtrl;

    // The arguments are the current minimum, the newest time, the window width and the new
    // minimum, which counts only when the call returns true. The first call would give 50 - 60 =
    // -10, below the current 0, so nothing moves.
    double m = -1;
    EXPECT_FALSE(TimeWindowMinimum(0, 50, 60, m)) << "the points do not span the window yet";
    EXPECT_FALSE(TimeWindowMinimum(0, 120, 0, m)) << "no window";
    // 120 - 60 = 60 lies above the current minimum 0, so the axis moves to 60.
    EXPECT_TRUE(TimeWindowMinimum(0, 120, 60, m));
    EXPECT_EQ(m, 60);
    EXPECT_TRUE(TimeWindowMinimum(60, 120, 60, m)) << "equal minimum moves (not below)";
    // 120 - 1800 = -1680 is below the current 60, so the call is refused.
    EXPECT_FALSE(TimeWindowMinimum(60, 120, 1800, m)) << "a wider window does not move the minimum back";
}

TEST(OnlineDevice, TheProposedFileNameComesFromTheStartTime)
{
    // 13:05:09 is second 47109 of the day. The fraction is not exact in binary, so a name made by
    // cutting off instead of rounding could end in 08.
    const double t = EncodeDate(2026, 12, 19) + (13 * 3600 + 5 * 60 + 9) / 86400.0;
    // The folder comes from the first argument, whether it ends in a slash or names an earlier
    // file, whose own name is dropped. Only when it is empty does the program's folder take its
    // place.
    EXPECT_EQ(ProposedDataFile("/data/qir/", "/opt/qir/qirta_online", t, ".qir"), "/data/qir/QIR_261219_130509.qir");
    EXPECT_EQ(ProposedDataFile("/data/qir/last.qir", "/opt/qir/qirta_online", t, ".qir"),
              "/data/qir/QIR_261219_130509.qir");
    EXPECT_EQ(ProposedDataFile("", "/opt/qir/qirta_online", t, ".qir"), "/opt/qir/QIR_261219_130509.qir");
    // Saved before any poll completed: the unset start time, -1 days.
    EXPECT_EQ(ProposedDataFile("/data/", "", -1, ".qir"), "/data/QIR_991229_000000.qir");
}

} // namespace
