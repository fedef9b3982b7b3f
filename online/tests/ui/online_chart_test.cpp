// The template binding over a QCustomPlot: what a template sets shows on the
// plot, and what the plot shows is what a template and a save take from it.
#include "datafile/tests/TempDirTest.h"
#include "foundation/uFormat.h"
#include "foundation/uIniFile.h"
#include "online/ui/uOnlineChart.h"
#include "online/uSaveFileThread.h"
#include "online/uSettings.h"

#include <QTimer>
#include <qcustomplot.h>

#include <gtest/gtest.h>

using namespace online;

namespace {

// Binds one template store to one plot. Each pass of the loop in SetUp adds a channel and a graph
// together, so curve i in Settings, channel i and graph i of the plot stay the same curve. A test
// changes things through Settings or Chart and then reads the plot, or fills the plot and reads it
// back through a snapshot.
class OnlineChartTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        Plot.resize(600, 400);
        // These names are what the [Curve] sections of the template below match on, through
        // ModulName and ChannelName.
        for (const char* n : {"T", "RH"}) {
            auto* ch = new online_crc8::TChannel;
            ch->sModulName = "QIR4711";
            ch->sChannelName = n;
            ch->sTitle = std::string("QIR4711, ") + n;
            ch->Axis = 1;
            Channels.Add(ch);
            Plot.addGraph();
        }
    }
    QCustomPlot Plot;
    TOnlineChart Chart{&Plot};
    QTimer Timer;
    TOnlineTimer Poll{&Timer};
    online_crc8::TChannelList Channels{true};
    // Takes the addresses of the three members above, so it is declared after them: built last and
    // destroyed first.
    TSettings Settings{&Chart, &Channels, &Poll};
};

} // namespace

TEST_F(OnlineChartTest, TemplateShowsOnThePlot)
{
    // Colours are decimal with red in the low byte: 255 is 0x0000FF, red, and 16711680 is
    // 0xFF0000, blue.
    const std::string f = Write("[General]\r\nOnlineRate=5000\r\n"
                                "[Axis Left]\r\nAuto=0\r\nMin='-10'\r\nMax='40'\r\nInc='10'\r\nFormat='0.0'\r\nGrid=0\r\n"
                                "[Axis Right]\r\nAuto=1\r\nGrid=1\r\n"
                                "[Curve0]\r\nModulName='QIR4711'\r\nChannelName='T'\r\nAxis=1\r\nColor=255\r\nWidth=3\r\n"
                                "[Curve1]\r\nModulName='QIR4711'\r\nChannelName='RH'\r\nAxis=2\r\nColor=16711680\r\nWidth=2\r\nFormat='0'\r\n",
                                "t.qis");
    Timer.setInterval(5000);
    Settings.FileOpen(f, false);
    Settings.Refresh(false);
    EXPECT_EQ(Plot.graph(0)->valueAxis(), Plot.yAxis);
    EXPECT_EQ(Plot.graph(1)->valueAxis(), Plot.yAxis2);
    EXPECT_EQ(Plot.graph(0)->pen().color(), QColor(Qt::red));
    EXPECT_EQ(Plot.graph(1)->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(Plot.graph(0)->pen().width(), 3);
    EXPECT_EQ(Chart.SeriesFormat(1), "0");
    EXPECT_TRUE(Plot.yAxis2->visible());
    EXPECT_TRUE(Plot.yAxis2->grid()->visible());
    EXPECT_FALSE(Plot.yAxis->grid()->visible());
    EXPECT_EQ(Chart.AxisMinimum(caLeft), -10);
    EXPECT_EQ(Chart.AxisMaximum(caLeft), 40);
    // The plot shows a little more, so that a curve at a bound is seen.
    EXPECT_LT(Plot.yAxis->range().lower, -10);
    EXPECT_GT(Plot.yAxis->range().upper, 40);
    EXPECT_EQ(Timer.interval(), 5000);

    // The tick labels are worked out during a replot, so reading them without one would give those
    // of an earlier range or format.
    Plot.replot();
    const QVector<QString> labels = Plot.yAxis->tickVectorLabels();
    EXPECT_TRUE(labels.contains("-10.0") && labels.contains("40.0")) << labels.join(' ').toStdString();

    // Axis 0 takes the curve off the plot. Curve 1 was the sole user of the right axis, so that
    // axis goes with it.
    Settings.Curve_AxisSet(1, 0);
    Settings.Refresh(false);
    EXPECT_FALSE(Plot.graph(1)->visible());
    EXPECT_FALSE(Plot.yAxis2->visible());
}

// An axis without a number pattern labels in the general form with the
// program's decimal separator: plain seconds after 20 days, never "1e+06".
TEST_F(OnlineChartTest, UnformattedAxesShowTheGeneralForm)
{
    Chart.SetAxisFormat(caBottom, "");
    Chart.SetAxisAutomatic(caBottom, false);
    // 20 days are 1728000 s, so the tick at 1000000 lies inside the range, and six significant
    // digits would turn it into an exponent. The second range is one second wide, which forces a
    // decimal and so shows the separator.
    const struct {
        double Min, Max;
        char Separator;
        const char* OneLabel;
    } cases[] = {{0, 20 * 86400.0, '.', "1000000"}, {1000000, 1000001, ',', "1000000,4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OneLabel);
        FormatSettings.DecimalSeparator = c.Separator;
        Chart.SetAxisRange(caBottom, c.Min, c.Max);
        Plot.replot();
        const QVector<QString> labels = Plot.xAxis->tickVectorLabels();
        EXPECT_TRUE(labels.contains(c.OneLabel)) << labels.join(' ').toStdString();
        for (const QString& l : labels) EXPECT_FALSE(l.contains('e', Qt::CaseInsensitive)) << l.toStdString();
    }
    // FormatSettings is shared by the whole program; without this the comma would reach later
    // tests.
    FormatSettings = TFormatSettings{};
}

TEST_F(OnlineChartTest, SaveTakesThePlotsStateAndPoints)
{
    for (int i = 0; i < 5; ++i) Plot.graph(0)->addData(i, 20 + i);
    Plot.graph(1)->addData(2.5, 50);
    // Moves the point at 50 to the right axis, so the left axis fits just 20 to 24.
    Settings.Curve_AxisSet(1, 2);
    Settings.Curve_ColorSet(0, 0x00FF00);
    Chart.SetAxisAutomatic(caLeft, true);
    Chart.RescaleAutomatic();
    Settings.StartTime = 46000;

    const std::unique_ptr<TSaveSnapshot> s = TakeSaveSnapshot(Settings, "Hall");
    ASSERT_EQ(s->Curves.size(), 2u);
    ASSERT_EQ(s->Curves[0].Points.size(), 5u);
    EXPECT_EQ(s->Curves[0].Points[4].Y, 24);
    EXPECT_EQ(s->Curves[1].Points[0].X, 2.5);
    EXPECT_EQ(s->StartTime, 46000);
    EXPECT_EQ(Chart.AxisMinimum(caLeft), 20) << "the left axis fits its shown graph";
    EXPECT_EQ(Chart.AxisMaximum(caLeft), 24) << "the left axis fits its shown graph";
    EXPECT_TRUE(Plot.yAxis->range().contains(20) && Plot.yAxis->range().contains(24));

    const std::string out = Path("o.qis");
    s->Template->SaveFile(out);
    const TWinIniFile ini(out);
    // Each default passed here differs from the expected value, so a missing key fails the check.
    EXPECT_EQ(ini.ReadInteger("Curve0", "Color", 0), 0x00FF00);
    EXPECT_EQ(ini.ReadInteger("Curve1", "Axis", 0), 2);
    EXPECT_EQ(ini.ReadString("Axis Left", "Max", ""), "24");
    EXPECT_TRUE(ini.ReadBool("Axis Left", "Auto", false));
}
