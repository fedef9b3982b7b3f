// The online chart against the simulated QirPe.
#include <gtest/gtest.h>

#include <QDir>
#include <qcustomplot.h>

#include "device/tests/CommTestSupport.h"
#include "foundation/uFormat.h"
#include "device/uDeviceSettings.h"
#include "device/uSetupCommThreadQirPe.h"
#include "setup/common/tests/ui/HelperTestSupport.h"
#include "setup/common/ui/uOnline.h"
#include "sim/SimLogger.h"
#include "sim/SimQirPeModel.h"

namespace {

using namespace helpertest;

// Opens the chart on a simulated logger with channels 0, 5, 6 and 8 present. The window's own
// timer is stopped and each test calls Timer1Timer itself, so the number of ticks, and with it the
// time axis, is exact.
class Online : public ::testing::Test {
protected:
    Online() : model(std::make_shared<sim::TSimQirPe>()), logger(sim::TFamily::Crc8, model)
    {
        qirpe::RegisterQirPeModel();
        // Gives each channel a different value, so that a mix-up shows: channel 0 has 1000,
        // channel 5 has 1185.
        for (size_t i = 0; i < model->Values.size(); ++i) model->Values[i] = int16_t(1000 + 37 * i);
        model->Present.fill(false);
        for (int ch : {0, 5, 6, 8}) model->Present[size_t(ch)] = true;
        // The dialog and its jobs share image, so the tests can compare a plotted point with the
        // value the last job left there.
        dlg = std::make_unique<TfrmOnline>(image, QirPeJobThreads(image, device));
        dlg->OnAudit = [this](int SN, const std::string& Text) { audit.push_back(std::to_string(SN) + " " + Text); };
        dlg->Prepare(logger.PortName());
        dlg->show();
        dlg->Timer1->stop(); // the test ticks
    }
    ~Online() override { ResetDeviceSettings(); }

    commtest::TFakeClockScope clock;
    std::shared_ptr<sim::TSimQirPe> model;
    sim::TSimLogger logger;
    TQirPe image, device;
    // Declared after the logger and the images and so destroyed before them, while what it refers
    // to still exists.
    std::unique_ptr<TfrmOnline> dlg;
    std::vector<std::string> audit;
};

// The chart has no number patterns: its axes label in the general form with
// the program's separator, never in exponents (a long run's seconds).
TEST_F(Online, AxesLabelInTheGeneralFormWithTheProgramsSeparator)
{
    FormatSettings.DecimalSeparator = ',';
    // 20 days are 1728000 s, so a tick falls on 1000000, which a general format of six digits
    // would write as 1e+06.
    dlg->Chart1->xAxis->setRange(0, 20 * 86400.0);
    dlg->Chart1->yAxis->setRange(20.5, 21.5);
    // The tick labels are made while the chart is drawn, so they can be read only after this.
    dlg->Chart1->replot();
    const QVector<QString> x = dlg->Chart1->xAxis->tickVectorLabels(), y = dlg->Chart1->yAxis->tickVectorLabels();
    // The separator is a global setting; it is put back before the checks, so that the later tests
    // are not affected.
    FormatSettings = TFormatSettings{};
    EXPECT_TRUE(x.contains("1000000")) << x.join(' ').toStdString();
    EXPECT_TRUE(y.contains("21,2")) << y.join(' ').toStdString();
    for (const QString& l : x + y) EXPECT_FALSE(l.contains('e', Qt::CaseInsensitive)) << l.toStdString();
}

TEST_F(Online, SeriesOfTheEnabledChannelsFollowTheLogger)
{
    dlg->Timer1Timer();
    // The first tick starts the job that reads the logger; the series appear and get their first
    // point only when it has ended.
    ASSERT_TRUE(WaitUntil([&] { return dlg->Initialised() && dlg->SeriesCount() > 0 && dlg->Series(0)->dataCount() == 1; }));
    // Channel 8 (the marker) never gets a series.
    ASSERT_EQ(dlg->SeriesCount(), 3);
    EXPECT_EQ(dlg->SeriesChannel(0), 0);
    EXPECT_EQ(dlg->SeriesChannel(1), 5);
    EXPECT_EQ(dlg->SeriesChannel(2), 6);
    EXPECT_EQ(dlg->Series(0)->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(dlg->Series(2)->pen().color(), QColor(0, 128, 0));
    EXPECT_TRUE(dlg->Series(0)->visible());
    EXPECT_FALSE(dlg->Series(1)->visible());
    EXPECT_EQ(audit, (std::vector<std::string>{"200013 Start Online"}));
    const std::string name0 = image.GetChName(0);
    const float v0 = image.GetChValue(0);
    EXPECT_EQ(dlg->Series(0)->name().toStdString(),
              name0 + "= " + image.GetValueStr(0, v0) + " " + image.GetChUnit(0));
    // The key is the tick count: the first tick gives 1, and the three further ticks below bring
    // it to 4.
    EXPECT_EQ(dlg->Series(0)->data()->begin()->key, 1);
    EXPECT_FLOAT_EQ(dlg->Series(0)->data()->begin()->value, v0);

    // Further ticks read the current values (job 5).
    logger.Modify([&] { model->Values[0] = 1500; });
    for (int i = 0; i < 3; ++i) {
        dlg->Timer1Timer();
        // Waits for the point of this tick before the next one, so that each tick adds exactly
        // one.
        ASSERT_TRUE(WaitUntil([&] { return dlg->Series(0)->dataCount() == i + 2; }));
    }
    EXPECT_EQ(logger.CountRequests(1, 3) >= 1, true);
    EXPECT_EQ((dlg->Series(0)->data()->end() - 1)->key, 4);
    EXPECT_FLOAT_EQ((dlg->Series(0)->data()->end() - 1)->value, image.GetChValue(0));

    // For looking at under Xvfb: QIR_SCREENSHOT_DIR=<folder>.
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR")) {
        dlg->resize(900, 500);
        dlg->Series(1)->setVisible(true);
        dlg->Chart1->yAxis->rescale(true);
        dlg->Chart1->replot();
        dlg->Chart1->savePng(QDir(dir).filePath("online_chart.png"), 900, 500);
    }

    // A failed poll: the titles show "?" and no point is added; polling goes on.
    logger.Modify([&] { model->SerialNumber = 1; });
    dlg->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Series(0)->name().endsWith("?"); }));
    EXPECT_EQ(dlg->Series(0)->name().toStdString(), name0 + "= ?");
    EXPECT_EQ(dlg->Series(0)->dataCount(), 4);

}

TEST_F(Online, ClosingWhileAPollRunsTakesTwoTicksAndStopsOnce)
{
    dlg->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Initialised() && dlg->SeriesCount() == 3; }));
    dlg->Timer1Timer(); // a poll starts; its thread lives until the event loop lets it go
    // The window cannot go while the poll's thread lives. close() is refused and sets TimerTag to
    // 1, the next tick makes it 2, and the one after that hides the window.
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->TimerTag(), 1);
    dlg->close(); // refused again
    EXPECT_TRUE(dlg->isVisible());
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->TimerTag(), 2);
    EXPECT_TRUE(dlg->isVisible());
    dlg->Timer1Timer();
    EXPECT_FALSE(dlg->isVisible());
    // Although close() was called twice, the stop is entered only once.
    EXPECT_EQ(audit, (std::vector<std::string>{"200013 Start Online", "200013 Stop Online"}));
    // The condition is never true, so this simply serves events for 200 ms and lets the thread
    // finish before the fixture is taken down.
    WaitUntil([] { return false; }, 200); // the terminated poll ends
}

TEST_F(Online, NoEnabledChannelButTheMarker)
{
    // The constructor has not ticked yet, so the first read already finds only the marker channel.
    logger.Modify([&] {
        model->Present.fill(false);
        model->Present[8] = true;
    });
    dlg->Timer1Timer();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Initialised(); }));
    EXPECT_EQ(dlg->SeriesCount(), 0);
    // Serves events for 100 ms so that the first job can end before the next tick.
    WaitUntil([] { return false; }, 100);
    dlg->Timer1Timer(); // polling goes on
    // The time advances by one with each tick even when there is no series to add a point to.
    EXPECT_EQ(dlg->Time(), 2u);
}

} // namespace
