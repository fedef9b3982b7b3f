// The chart template binding: templates read into the chart and written from
// it, over a chart of plain data.
#include "datafile/tests/TempDirTest.h"
#include "foundation/uIniFile.h"
#include "online/tests/FakeChart.h"
#include "online/uChannelQirKa.h"
#include "online/uSettings.h"

#include <gtest/gtest.h>

using namespace online;
using onlinetest::TFakeChart;
using onlinetest::TFakeTimer;

namespace {

// Curve 0 matches channel 0 by module and channel name, curve 1 matches
// channel 1 by its channel name only, nothing matches channel 2.
const char* const cTemplate =
    "[General]\r\nOnlineRate=2000\r\n"
    "[Axis Bottom]\r\nAuto=0\r\nMin='0'\r\nMax='600'\r\nInc='60'\r\nFormat='0'\r\nGrid=1\r\n"
    "[Axis Left]\r\nAuto=0\r\nMin='-10'\r\nMax='40'\r\nInc='5'\r\nFormat='0.0'\r\nGrid=1\r\n"
    "[Axis Right]\r\nAuto=1\r\nMin='1'\r\nMax='2'\r\nInc='0.5'\r\nFormat='0.00'\r\nGrid=0\r\n"
    "[Curve0]\r\nModulName='QIR123'\r\nChannelName='T'\r\nTitle='Room'\r\nAxis=2\r\nColor=255\r\nWidth=3\r\nFormat='0.0'\r\n"
    "[Curve1]\r\nModulName='QIR999'\r\nChannelName='RH'\r\nTitle='Not this one'\r\nAxis=1\r\nWidth=4\r\nFormat='0'\r\n";

// The builds have separate channel classes with the same field names, so the item type is taken
// from the list's GetItem. decltype does not run the call, so this also works on an empty list.
template <typename TList>
void AddChannel(TList& List, const std::string& sModul, const std::string& sChannel, uint8_t Axis)
{
    auto* ch = new typename std::remove_pointer_t<decltype(List.GetItem(0))>();
    ch->sModulName = sModul;
    ch->sChannelName = sChannel;
    ch->sUnitName = "u" + sChannel;
    ch->sTitle = sModul + ", " + sChannel;
    ch->Axis = Axis;
    List.Add(ch);
}

// Three channels over a chart of three series. The channels start with the axis choices 1, 0 and
// 2, so a test can tell a choice taken from the template from one that was kept.
class SettingsTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // The base class sets up the temporary folder first, as the template is written into it
        // below.
        TTempDirTest::SetUp();
        AddChannel(Channels, "QIR123", "T", 1);
        AddChannel(Channels, "QIR123", "RH", 0);
        AddChannel(Channels, "QIR123", "p", 2);
        FileName = Write(cTemplate, "t.qis");
    }
    online_crc8::TChannelList Channels{true};
    TFakeChart Chart{3};
    TFakeTimer Timer;
    std::string FileName;
};

} // namespace

TEST_F(SettingsTest, TemplateCurvesMatchByBothNamesThenByChannelName)
{
    TSettings s(&Chart, &Channels, &Timer);
    // With false the template is applied to the chart; with true only the channels' axis choices
    // and the online rate are taken, as the tests further down show.
    s.FileOpen(FileName, false);
    struct Row {
        const char* what;
        bool bActive;
        TChartAxis axis;
        TColor color;
        int width;
        const char* format;
        const char* title; // the curve item's: what FileSave would write back
    };
    // The second channel's own choice was 0, hidden; the section found by channel name alone makes
    // it active on the left axis with width 4. The third keeps its choice 2, which is the right
    // axis.
    const Row rows[] = {
        {"both names: all of the section, title too", true, caRight, 255, 3, "0.0", "Room"},
        {"channel name only: title and colour kept", true, caLeft, 0x100001, 4, "0", "QIR123, RH"},
        {"no section: axis choice and colour kept, width 0, no format", true, caRight, 0x100002, 0, "", "QIR123, p"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].what);
        const auto& c = Chart.Series[i];
        EXPECT_EQ(c.bActive, rows[i].bActive);
        EXPECT_EQ(c.VertAxis, rows[i].axis);
        EXPECT_EQ(c.Color, rows[i].color);
        EXPECT_EQ(c.Width, rows[i].width);
        EXPECT_EQ(c.sFormat, rows[i].format);
        EXPECT_EQ(s.CurveList.GetItem(i)->sName.Value, rows[i].title);
        EXPECT_EQ(Channels[i]->sTitle, "QIR123, " + Channels[i]->sChannelName) << "only QirKa takes the title";
        EXPECT_EQ(c.sTitle, "") << "the CRC-8 build does not retitle series";
    }
    // The axes: range only when not automatic; the bottom axis' grid untouched.
    EXPECT_FALSE(Chart.Axes[caBottom].bAuto);
    EXPECT_EQ(Chart.Axes[caBottom].Max, 600);
    EXPECT_EQ(Chart.Axes[caBottom].Inc, 60);
    EXPECT_EQ(Chart.Axes[caBottom].sFormat, "0");
    EXPECT_FALSE(Chart.Axes[caBottom].bGrid);
    EXPECT_FALSE(Chart.Axes[caLeft].bAuto);
    EXPECT_EQ(Chart.Axes[caLeft].Min, -10);
    EXPECT_EQ(Chart.Axes[caLeft].Max, 40);
    EXPECT_TRUE(Chart.Axes[caLeft].bGrid);
    EXPECT_TRUE(Chart.Axes[caRight].bAuto);
    EXPECT_EQ(Chart.Axes[caRight].Max, 0) << "an automatic axis keeps its range";
    // Step and number format are taken even for an automatic axis; only its range is left alone.
    EXPECT_EQ(Chart.Axes[caRight].Inc, 0.5);
    EXPECT_EQ(Chart.Axes[caRight].sFormat, "0.00");
    EXPECT_EQ(s.GetOnlineRate(), 2000);
}

TEST_F(SettingsTest, WithoutUsedChannelsOnlyTheAxesAreSet)
{
    // The list of used channels is empty while the chart still has three series, so no series may
    // be touched: the template's width 3 and right axis must not reach the first one.
    online_crc8::TChannelList used(false);
    TSettings s(&Chart, &used, &Timer);
    s.FileOpen(FileName, false);
    EXPECT_EQ(s.Curve_Count(), 0);
    for (const auto& c : Chart.Series) {
        // Width 1 and the left axis are what the chart had before the template was read.
        EXPECT_EQ(c.Width, 1);
        EXPECT_EQ(c.VertAxis, caLeft);
    }
    EXPECT_EQ(Chart.Axes[caLeft].Min, -10);
    EXPECT_EQ(Chart.Axes[caBottom].Max, 600);
}

TEST_F(SettingsTest, OnlyGetAxisSetsTheChannelsChoiceAndLeavesTheChart)
{
    // The search page: channels, no series yet.
    TFakeChart empty(0);
    TSettings s(&empty, &Channels, &Timer);
    s.FileOpen(FileName, true);
    EXPECT_EQ(Channels[0]->Axis, 2);
    // This channel started with 0 and takes 1 from a section that matches by channel name only.
    EXPECT_EQ(Channels[1]->Axis, 1);
    EXPECT_EQ(Channels[2]->Axis, 2) << "no section: its own choice";
    EXPECT_EQ(Channels[0]->sTitle, "QIR123, T");
    // The template sets Auto=0 for this axis, so a value still true shows that the chart was not
    // written.
    EXPECT_TRUE(empty.Axes[caLeft].bAuto);
}

// The title goes two steps: FileOpen puts it into the channel, and only Refresh with true carries
// it on to the series. The first channel matches by both names and becomes "Room"; the second
// matches by channel name only and keeps its title.
TEST_F(SettingsTest, QirKaTakesTheTemplateTitlesAndRetitlesTheSeries)
{
    online_qirka::TChannelList all(true);
    AddChannel(all, "QIR123", "T", 1);
    AddChannel(all, "QIR123", "RH", 1);
    TFakeChart chart(2);
    TSettings s(&chart, &all, &Timer, cQirKaBuild);
    s.FileOpen(FileName, false);
    EXPECT_EQ(all[0]->sTitle, "Room");
    EXPECT_EQ(all[1]->sTitle, "QIR123, RH");
    EXPECT_EQ(chart.Series[0].sTitle, "") << "FileOpen does not retitle";
    s.Refresh(false);
    EXPECT_EQ(chart.Series[0].sTitle, "");
    s.Refresh(true);
    EXPECT_EQ(chart.Series[0].sTitle, "Room");
    EXPECT_EQ(chart.Series[1].sTitle, "QIR123, RH");

    // Without a build argument the settings act as the CRC-8 build, where even Refresh with true
    // leaves the series titles empty.
    TSettings crc8(&Chart, &Channels, &Timer);
    crc8.Refresh(true);
    EXPECT_EQ(Chart.Series[0].sTitle, "");
}

TEST_F(SettingsTest, OnlineRateOfATemplate)
{
    struct Row {
        TSettingsBuild build;
        int templateRate;
        int kept;    // FOnlineRate after reading
        int offered; // GetOnlineRate
    };
    // A rate of zero or less becomes the build's default, 1000 or 2000. A positive one below the
    // build's smallest is raised: 20 becomes 50 for QirKa, 50 becomes 1000 for CRC-8 and 1000
    // becomes 2000 for QirWeOem. 1500 is kept as it is, but 1000 is offered for it, so the two
    // numbers can differ.
    const Row rows[] = {
        {cQirKaBuild, 50, 50, 50},       {cCrc8Build, 50, 1000, 1000},   {cQirKaBuild, 100, 100, 100},
        {cCrc8Build, 1500, 1500, 1000},  {cQirKaBuild, 1500, 1500, 1000}, {cCrc8Build, 60000, 60000, 60000},
        {cCrc8Build, 0, 1000, 1000},     {cQirKaBuild, -20, 1000, 1000}, {cQirKaBuild, 20, 50, 50},
        {cQirWeOemBuild, 1000, 2000, 2000}, {cQirWeOemBuild, 0, 2000, 2000}, {cQirWeOemBuild, 5000, 5000, 5000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.build.Kind)) + "/" + std::to_string(r.build.SmallestRate) + ": " +
                     std::to_string(r.templateRate));
        const std::string f = Write("[General]\r\nOnlineRate=" + std::to_string(r.templateRate) + "\r\n", "r.qis");
        TSettings s(&Chart, &Channels, &Timer, r.build);
        // The rate is read even when only the axis choices are asked for.
        s.FileOpen(f, true);
        EXPECT_EQ(s.FOnlineRate.Value, r.kept);
        EXPECT_EQ(s.GetOnlineRate(), r.offered);
    }
}

TEST_F(SettingsTest, AxisChoiceOfACurve)
{
    TSettings s(&Chart, &Channels, &Timer);
    Chart.Series[0].VertAxis = caRight;
    struct Row {
        int axis;
        bool bActive;
        TChartAxis vert;
        int get;
    };
    // Each row starts from an active series on the right axis.
    const Row rows[] = {{0, false, caRight, 0}, {1, true, caLeft, 1}, {2, true, caRight, 2},
                        {3, true, caRight, 2},  {-1, true, caRight, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.axis);
        // Set again for each row, since the row with choice 0 would otherwise leave the series
        // hidden for the next ones.
        Chart.Series[0].bActive = true;
        Chart.Series[0].VertAxis = caRight;
        s.Curve_AxisSet(0, r.axis);
        EXPECT_EQ(Chart.Series[0].bActive, r.bActive);
        EXPECT_EQ(Chart.Series[0].VertAxis, r.vert);
        EXPECT_EQ(s.Curve_AxisGet(0), r.get);
    }
}

TEST_F(SettingsTest, CurvesAreTheSmallerOfChannelsAndSeries)
{
    // With three channels and two series the count is 2. Index 2 is then a real channel without a
    // series, which is the case the checks below use.
    Chart.Series.resize(2);
    TSettings s(&Chart, &Channels, &Timer);
    EXPECT_EQ(s.Curve_Count(), 2);
    EXPECT_FALSE(s.Curve_IsValid(2));
    EXPECT_FALSE(s.Curve_IsValid(-1));
    // Setting an invalid index does nothing, and the channel behind it keeps its title. The
    // getters answer 0 or an empty text instead of reading past the end.
    s.Curve_WidthSet(2, 7);
    s.Curve_NameSet(2, "x");
    EXPECT_EQ(Channels[2]->sTitle, "QIR123, p");
    EXPECT_EQ(s.Curve_WidthGet(2), 0);
    EXPECT_EQ(s.Curve_ColorGet(-1), 0);
    EXPECT_EQ(s.Curve_FormatGet(5), "");
    EXPECT_EQ(s.Curve_NameGet(2), "");
    EXPECT_EQ(s.Curve_AxisGet(2), 0);
}

TEST_F(SettingsTest, RefreshShowsTheUsedAxesAndTheGridsAndResetsTheTimer)
{
    TSettings s(&Chart, &Channels, &Timer);
    // The settings' grid flags win over the chart's: the right axis is switched on in the chart
    // below, and Refresh must switch it off again.
    s.Axes[caLeft].bGrid.Value = true;
    s.Axes[caRight].bGrid.Value = false;
    s.Curve_AxisSet(0, 1);
    // The only curve that could use the right axis is hidden, so Refresh must hide that axis too.
    s.Curve_AxisSet(1, 0);
    s.Curve_AxisSet(2, 1);
    Chart.Axes[caRight].bGrid = true;
    // The timer's 5000 differs from the rate 2000, so Refresh sets it to 1000 and a new rate need
    // not wait for the end of the old period.
    Timer.Ms = 5000;
    s.FOnlineRate.Value = 2000;
    s.Refresh(false);
    EXPECT_TRUE(Chart.Axes[caLeft].bVisible);
    EXPECT_FALSE(Chart.Axes[caRight].bVisible);
    EXPECT_TRUE(Chart.Axes[caLeft].bGrid);
    EXPECT_FALSE(Chart.Axes[caRight].bGrid);
    EXPECT_EQ(Timer.Ms, 1000) << "the poll handler sets the rate at its next tick";

    s.Curve_AxisSet(1, 2);
    Timer.Ms = 2000;
    // Counts from zero, so that setting the timer to the 2000 it already has would also be seen.
    Timer.Sets = 0;
    s.Refresh(false);
    EXPECT_TRUE(Chart.Axes[caRight].bVisible);
    EXPECT_EQ(Timer.Sets, 0) << "a timer at the rate is left alone";
}

TEST_F(SettingsTest, SavedTemplateReadsBackIntoAnotherChart)
{
    TSettings s(&Chart, &Channels, &Timer);
    s.FileOpen(FileName, false);
    // This curve matched by channel name only and so still has its own title; the new name is what
    // must reach the file.
    s.Curve_NameSet(1, "Humidity");
    Chart.Series[2].bActive = false;
    // The axis is automatic, yet its range is saved: Max must be in the file as 2.5.
    Chart.Axes[caRight] = {true, 1.5, 2.5, 0.25, "0.000", true, true};
    Chart.Axes[caBottom].bGrid = true;
    s.Title().Value = "Hall";
    const std::string out = Path("out.qis");
    s.FileSave(out);

    const TWinIniFile ini(out);
    // The defaults passed here and below differ from the expected values, so a key that was not
    // written fails the test.
    EXPECT_TRUE(ini.ReadBool("General", "ShowName", false));
    EXPECT_TRUE(ini.ReadBool("General", "ShowTime", false));
    EXPECT_EQ(ini.ReadString("General", "Title", ""), "Hall");
    EXPECT_EQ(ini.ReadString("Curve1", "Title", ""), "Humidity");
    // A hidden curve is saved as axis 0, so the axis it had before is not in the file.
    EXPECT_EQ(ini.ReadInteger("Curve2", "Axis", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Axis Bottom", "Grid", -1), 1) << "the template's bottom grid flag is kept";
    EXPECT_EQ(ini.ReadString("Axis Right", "Max", ""), "2.5");

    // The same channels on a fresh chart take the saved state.
    online_crc8::TChannelList channels(true);
    // All three start on axis 1, so any other choice in the new chart can only come from the saved
    // file.
    AddChannel(channels, "QIR123", "T", 1);
    AddChannel(channels, "QIR123", "RH", 1);
    AddChannel(channels, "QIR123", "p", 1);
    TFakeChart chart(3);
    TSettings t(&chart, &channels, &Timer);
    t.FileOpen(out, false);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chart.Series[i].bActive, Chart.Series[i].bActive);
        // For a hidden series the file holds just 0, so there is no axis to compare.
        if (Chart.Series[i].bActive) {
            EXPECT_EQ(chart.Series[i].VertAxis, Chart.Series[i].VertAxis);
        }
        EXPECT_EQ(chart.Series[i].Color, Chart.Series[i].Color);
        // The third curve got width 0 because the first template had no section for it; after
        // saving and reading it comes back as 1, the smallest width read.
        EXPECT_EQ(chart.Series[i].Width, std::max(1, Chart.Series[i].Width));
        EXPECT_EQ(chart.Series[i].sFormat, Chart.Series[i].sFormat);
        EXPECT_EQ(t.CurveList.GetItem(i)->sName.Value, s.Curve_NameGet(i));
    }
    EXPECT_EQ(chart.Axes[caRight].Inc, 0.25);
    // This value came from the first template, so it has passed through the chart and the saved
    // file.
    EXPECT_EQ(chart.Axes[caLeft].Min, -10);
    EXPECT_TRUE(chart.Axes[caRight].bGrid);
}
