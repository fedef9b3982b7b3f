// The online window frame against simulated QirTa and QirPe loggers on a pty,
// through the real serial layer and the models' job threads; the poll timer
// runs on the fake clock, so "one second" is one second of that clock.
#include "online/ui/uOnlineMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <qcustomplot.h>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uQirPe.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/tests/TempDir.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "online/tests/FakePollTimer.h"
#include "online/tests/ui/OnlineWindowSteps.h"
#include "online/ui/uOnlineChart.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"

namespace {

using online::TForm1;
namespace fs = std::filesystem;

enum class TLogger { QirTa, QirPe };

// Runs the real window against a simulated logger. SetUp builds the model, serves it on a pty and
// points the port search there; a test then calls Open, Scan, Tick and Click, and moves time with
// Advance. The device images, the model list, the command line and the port search are global, so
// SetUp fills them afresh and TearDown clears them again. A test that needs another command line
// or autostart has to set it before Open.
class OnlineWindow : public ::testing::TestWithParam<TLogger> {
protected:
    void SetUp() override
    {
        UsePrivateUserFolders(temp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        // The list outlives a test, so it is emptied before the models of this run are put in.
        QirList().Clear();
        if (Kind() == TLogger::QirTa) {
            qirta::RegisterQirTaModel();
            qirta::TQirTa::SetAnalogGapChannels(false);
            qirta::CreateQirTaGlobals(QirList());
            auto m = std::make_shared<sim::TSimQirTa>();
            sim::FillQirTaSample(*m);
            m->FastMode = 0;
            model = m;
        } else {
            qirpe::RegisterQirPeModel();
            qirpe::CreateQirPeGlobals(QirList());
            auto m = std::make_shared<sim::TSimQirPe>();
            m->IdVersion = m->IdVersionPc = 0x051A;
            m->SerialNumber = 200013;
            m->SnFlag = 1;
            m->IdType = 2;
            m->Rtc = 1;
            for (int c : {0, 1, 2, 3, 4, 7, 9, 10, 14}) m->Present[size_t(c)] = true;
            // The mask repeats the Present list as bits: channels 0 to 4 give 0x001F, 7 gives
            // 0x0080, 9 and 10 give 0x0600 and 14 gives 0x4000, together 0x469F. Change both
            // together.
            m->ChMask = m->ChMask2 = 0x469F;
            // Channel c reads 100 * c + 1, so 1, 101, 201 and so on: no two channels share a
            // value, and a mix-up shows.
            for (int i = 0; i < 15; ++i) m->Values[size_t(i)] = int16_t(100 * i + 1);
            // The zero bytes are added as a counted string, because a zero inside a plain literal
            // would end the text there. The first test expects the leading "logger" as the name of
            // the module.
            m->TextArea = "logger      " + std::string(4, '\0') + "        ";
            model = m;
        }
        // The port name exists once the simulator is up, so the command line and the port search
        // are set after this.
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
        SetCommandLine({"qir_online", "p:" + logger->PortName()});
        ResetPortSearch();
        auto* crc8 = static_cast<sim::TSimCrc8Model*>(model.get());
        // The name is asked for at call time: once TearDown has dropped the logger, a late probe
        // gets an empty name instead of reaching through a null pointer.
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, crc8->IdClass,
                              crc8->IdVersionPc, crc8->SerialNumber);
    }
    // The order matters. The window goes first, while the logger still exists for any job it has
    // running. Then the port search is cancelled and waited for, because its callback holds this
    // fixture and reads logger. After that the logger can go, and last the globals, which the
    // window's parts read through their lambdas.
    void TearDown() override
    {
        w.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        logger.reset();
        // Both pairs are set to null whichever logger ran, so that no image pointer is carried
        // into the next test.
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        qirpe::QirPeImage = qirpe::QirPeDevice = nullptr;
        QirList().Clear();
        ResetDeviceSettings();
        ResetPortSearch();
    }
    TLogger Kind() const { return GetParam(); }

    // Gives the window frame what differs between the two loggers: the title, the factory for job
    // threads, the access to the device image and the device classes it accepts. The frame itself
    // is the same for both.
    online::TOnlineParts Parts() const
    {
        online::TOnlineParts p;
        if (Kind() == TLogger::QirTa) {
            p.sTitle = "QirTa Online ";
            p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
                return new TSetupCommThread_QirTa(h, nullptr, port);
            };
            // The image is fetched through a lambda at each use, so the part holds no pointer of
            // its own to the global image.
            p.Device = std::make_shared<online::TCrc8ModelDevice<qirta::TQirTa>>([] { return qirta::QirTaImage; },
                                                                                   qirta::cChannels);
            p.Classes = {{qirta::cClassQirTa, 0, 0}};
        } else {
            p.sTitle = "QirPeB Online ";
            p.NewJobThread = [](HWND h, const std::string& port) -> TCommThreadBase* {
                // Both images are dereferenced when a job is made, so they must be set by then;
                // SetUp does this before any window opens.
                return new TSetupCommThread_QirPeB(h, nullptr, port, *qirpe::QirPeImage, *qirpe::QirPeDevice);
            };
            p.Device = std::make_shared<online::TCrc8ModelDevice<qirpe::TQirPe>>(
                [] { return qirpe::QirPeImage; }, qirpe::cChannels, [](qirpe::TQirPe& m) { return m.IsExtended(); });
            p.Classes = {{qirpe::cClassQirPeB, 0x0001, 0x05FF}};
        }
        return p;
    }
    ::TQir& Image() const
    {
        // The casts give both branches the type TQir&; without them the conditional has two
        // unrelated class types and does not compile.
        return Kind() == TLogger::QirTa ? static_cast<::TQir&>(*qirta::QirTaImage)
                                        : static_cast<::TQir&>(*qirpe::QirPeImage);
    }

    // Makes the window from the state the test has set up so far. The fake timer goes in before
    // the window is shown, so polling follows the test's clock from its first tick.
    TForm1& Open()
    {
        w = std::make_unique<TForm1>(Parts());
        w->SetPollTimer(&timer);
        w->resize(900, 600);
        w->show();
        return *w;
    }
    // A failed ASSERT inside a helper leaves that helper and not the test. The failure is
    // recorded, but the steps after it still run.
    void Click(QPushButton* b) { onlinetest::ClickEnabled(b); }
    // Scans and waits for the channel rows.
    void Scan()
    {
        Click(w->btnScanStop);
        // Waits for both the job and the button: the thread may have ended before the window has
        // handled its end and set the button back to state 0.
        ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning() && w->ScanButtonState() == 0; }, 30000));
        ASSERT_GT(w->ListView1->topLevelItemCount(), 0);
    }
    // Ticks a row with the space bar, as the user does.
    void Tick(int Row) { onlinetest::TickRow(*w, Row); }
    // The poll timer's next ticks; waits for the poll jobs they start.
    void Advance(int Ms) { onlinetest::AdvancePolls(timer, *w, Ms, 30000); }
    int Points(int Curve) const { return w->Chart1->graph(Curve)->dataCount(); }

    // Members are destroyed in reverse order, so the order here is a rule: the timer uses the
    // clock above it, and the window holds a pointer to the timer and must go before it. TearDown
    // has already reset the window and the logger by then.
    TTempDir temp;
    commtest::TFakeClockScope clock;
    onlinetest::TFakePollTimer timer{*clock.clock};
    std::shared_ptr<sim::TSimModel> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TForm1> w;
    TBoxWatcher boxes;
};

// Follows one session from the scan to the cleared chart, for two curves. The fake clock moves
// just when the test says so, which is why times can be compared to the millisecond.
TEST_P(OnlineWindow, ScanTickPollGivesPointsTheFirstOneSecondAfterTheStart)
{
    Open();
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_FALSE(w->btnShow->isEnabled());
    Scan();
    const auto& all = w->AllChannels();
    ASSERT_EQ(all.Count(), w->ListView1->topLevelItemCount());
    const auto& sn = std::to_string(Image().SN);
    const std::string name = Kind() == TLogger::QirTa ? "Lager 7" : "logger";
    EXPECT_EQ(all.Channel(0)->sModulName, name + ", QIR" + sn);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(1).toStdString(), name + ", QIR" + sn);
    EXPECT_FALSE(w->btnShow->isEnabled()) << "nothing is ticked after a scan";

    Tick(0);
    Tick(1);
    EXPECT_TRUE(w->btnShow->isEnabled());
    // The fake clock stands still between this line and the click, so t0 is exactly the moment of
    // the start.
    const double t0 = Clock().NowDateTime();
    Click(w->btnShow);
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->windowTitle().toStdString().find(" [QIR" + sn + "]") != std::string::npos, true);
    EXPECT_FALSE(w->btnBack->isEnabled());
    ASSERT_EQ(w->Chart1->graphCount(), 2);
    // Until its first value has come, a curve's legend name ends in a question mark.
    EXPECT_EQ(w->Chart1->graph(0)->name().toStdString(), all.Channel(0)->sChannelName + "= ?");

    // 999 ms and then 1 ms more pin the first poll to 1000 ms after the start, neither sooner nor
    // later.
    Advance(999);
    EXPECT_EQ(Points(0), 0) << "a poll before the first second";
    EXPECT_FALSE(w->Poll().Busy());
    Advance(1);
    ASSERT_EQ(Points(0), 1);
    // Date-times count in days, so the difference times 86400 is in seconds.
    EXPECT_NEAR((w->Settings().StartTime - t0) * 86400.0, 1.0, 1e-6) << "the first poll was not a second after the start";
    // Keys are seconds since the first poll, not since the click: the first point is at 0 and the
    // one a second later at 1.
    EXPECT_EQ(w->Chart1->graph(0)->data()->begin()->key, 0);
    for (int c = 0; c < 2; ++c) {
        const auto* ch = static_cast<const online_crc8::TChannel*>(w->UsedChannels().Channel(c));
        // The poll leaves its values in the global device image, so the expected value and its
        // text are taken from there and not from numbers written into the test.
        const float v = Image().GetChValue(ch->ChannelNo);
        EXPECT_FLOAT_EQ(float(w->Chart1->graph(c)->data()->begin()->value), v);
        EXPECT_EQ(w->Chart1->graph(c)->name().toStdString(),
                  ch->sChannelName + "= " + Image().GetValueStr(ch->ChannelNo, v) + " " + ch->sUnitName);
    }
    EXPECT_EQ(w->StatusText(), "Recordstatus: inaktiv");
    EXPECT_EQ(w->ChartFoot->text().toStdString(), "Startzeit: " + FormatDateTime("yyyy-mm-dd hh:nn:ss", w->Settings().StartTime));

    Advance(1000);
    ASSERT_EQ(Points(0), 2);
    EXPECT_NEAR((w->Chart1->graph(0)->data()->end() - 1)->key, 1.0, 1e-6);

    // A click on a legend item switches its curve off (and on again).
    w->Chart1->replot();
    // Finds the spot from the legend's own layout, which a replot works out; hence the replot
    // before the first click.
    auto legendClick = [&](int i) {
        const QPoint at = w->Chart1->legend->itemWithPlottable(w->Chart1->graph(i))->rect().center();
        QTest::mouseClick(w->Chart1, Qt::LeftButton, {}, at);
    };
    legendClick(0);
    EXPECT_FALSE(w->Chart1->graph(0)->visible());
    legendClick(0);
    EXPECT_TRUE(w->Chart1->graph(0)->visible());

    // The monitor: one row per shown curve, its value from the next poll on;
    // polling goes on meanwhile. A curve switched off (in the legend) has no row.
    legendClick(0);
    w->meViewMonitor->trigger();
    ASSERT_EQ(w->Page(), TForm1::pgMonitor);
    // Curve 0 is off, so row 0 belongs to curve 1. Rows count the shown curves, while UsedChannels
    // and CurveValues go on counting every curve in use.
    ASSERT_EQ(w->StringGrid1->rowCount(), 1);
    EXPECT_EQ(w->StringGrid1->item(0, 0)->text().toStdString(), w->UsedChannels().Channel(1)->sChannelName + "  ");
    EXPECT_EQ(w->StringGrid1->item(0, 1)->text(), "");
    Advance(1000);
    EXPECT_EQ(w->StringGrid1->item(0, 1)->text().toStdString(), w->CurveValues()[1] + "  ");
    w->meViewGraph->trigger();
    // Switches curve 0 on again, undoing the click before the monitor.
    legendClick(0);
    EXPECT_EQ(w->Page(), TForm1::pgOnline);

    // Stopped with points, the command reads "&Fortsetzen"; cleared, "S&tart".
    Click(w->btnStartStop);
    EXPECT_EQ(w->btnStartStop->text().toStdString(), "&Fortsetzen");
    EXPECT_TRUE(w->btnBack->isEnabled());
    w->meGraphClear->trigger();
    EXPECT_EQ(w->btnStartStop->text().toStdString(), "S&tart");
    EXPECT_EQ(Points(0), 0);
    EXPECT_TRUE(boxes.Texts.empty());
}

TEST_P(OnlineWindow, ASilentLoggerStoppedGivesNoBox)
{
    Open();
    // A scan that meets silence retries until "&Stopp" ends it.
    logger->SetSilent(true);
    Click(w->btnScanStop);
    EXPECT_EQ(w->btnScanStop->text().toStdString(), "&Stopp");
    EXPECT_FALSE(w->btnExit0->isEnabled());
    // The silent logger still records what it receives. Two frames mean that the scan has asked at
    // least once more after getting no answer, so the stop below meets a scan that is retrying.
    ASSERT_TRUE(logger->WaitFrames([](const std::vector<sim::TSimFrame>& f) { return f.size() >= 2; }, 20000));
    Click(w->btnScanStop);
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning() && w->ScanButtonState() == 0; }, 30000));
    EXPECT_EQ(w->btnScanStop->text().toStdString(), "&Suchen");

    // A poll that meets silence is ended by "&Stopp" and waited for.
    logger->SetSilent(false);
    Scan();
    Tick(0);
    Click(w->btnShow);
    Advance(1000);
    ASSERT_EQ(Points(0), 1);
    logger->SetSilent(true);
    // Moves the timer directly. The fixture's Advance would wait for the poll job to end, which it
    // does not do while the logger is silent, and would run into its time limit.
    timer.Advance(1000);
    ASSERT_TRUE(w->Poll().Busy());
    const auto frames = logger->Frames().size();
    // Counts from the frames seen so far: with 7 recorded, it waits for 9, so at least one repeat
    // of the unanswered question has gone out.
    ASSERT_TRUE(logger->WaitFrames([&](const std::vector<sim::TSimFrame>& f) { return f.size() > frames + 1; }, 20000));
    Click(w->btnStartStop);
    // Checked with no waiting in between, because the stop itself must wait for the job. Busy may
    // clear a little later, through the event loop, and so gets a wait of its own.
    EXPECT_FALSE(w->JobRunning()) << "Stop returned while the poll job still held the port";
    ASSERT_TRUE(SpinUntil([&] { return !w->Poll().Busy(); }, 10000));
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->StartStopState(), 0);
    EXPECT_TRUE(w->btnBack->isEnabled());

    // Started again, the logger answers: one job at a time, points go on.
    logger->SetSilent(false);
    Click(w->btnStartStop);
    Advance(1000);
    // One point from before the stop and one from now: the silent poll added none, and a new start
    // keeps the old points.
    EXPECT_EQ(Points(0), 2);
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts.front();
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
}

TEST_P(OnlineWindow, ClosingWhileAPollJobWaitsForItAndBackEndsItToo)
{
    Open();
    Scan();
    Tick(0);
    Click(w->btnShow);
    Advance(1000);
    // Stopped, back to the search page and a new scan: the poll job of the
    // silent logger is ended before the scan takes the port.
    logger->SetSilent(true);
    timer.Advance(1000);
    // Makes sure that the stop meets a live job; with none running, the check after the click
    // would prove nothing.
    ASSERT_TRUE(w->JobRunning());
    Click(w->btnStartStop);
    EXPECT_FALSE(w->JobRunning());
    Click(w->btnBack);
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    // The logger has to answer again before the scan, which would otherwise retry until stopped.
    logger->SetSilent(false);
    Scan();
    EXPECT_TRUE(boxes.Texts.empty());
    // Closing while a poll job retries: the window waits for it to end.
    Tick(0);
    Click(w->btnShow);
    logger->SetSilent(true);
    // The direct call again, so that the job is still retrying when the window is closed.
    timer.Advance(1000);
    ASSERT_TRUE(w->JobRunning());
    // The close returns after the job has ended, so the next check needs no wait.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->JobRunning()) << "the window closed with the job still running";
    EXPECT_TRUE(boxes.Texts.empty());
}

TEST_P(OnlineWindow, AutostartScansAtOnceAndTheSelectButtonTicksAll)
{
    // Replaces the command line from SetUp and adds "r:o", which starts the scan without a click.
    // It has to be in place before Open.
    SetCommandLine({"qir_online", "r:o", "p:" + logger->PortName()});
    ResetPortSearch();
    Open();
    // The scan runs on the port of "p:", and the box names it from the start.
    EXPECT_EQ(w->cbxPort->currentText().toStdString(), logger->PortName());
    // Asks for rows as well as for no job: directly after Open there may be no job yet, and that
    // condition alone could be met before the scan has begun.
    ASSERT_TRUE(SpinUntil([&] { return w->ListView1->topLevelItemCount() > 0 && !w->JobRunning(); }, 30000))
        << "r:o did not scan";
    EXPECT_EQ(w->btnSelect->text().toStdString(), "Alle &ein");
    // One button does both: its caption names what the next click will do, so it changes after
    // each click.
    Click(w->btnSelect);
    for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
        EXPECT_EQ(w->ListView1->topLevelItem(i)->checkState(0), Qt::Checked) << i;
    EXPECT_EQ(w->btnSelect->text().toStdString(), "Alle &aus");
    EXPECT_TRUE(w->btnShow->isEnabled());
    Click(w->btnSelect);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(w->btnShow->isEnabled());
    // Unticking the last ticked row turns "&Weiter >" off again.
    Tick(1);
    // The space bar toggles, so the same step ticks row 1 here and unticks it below.
    EXPECT_TRUE(w->btnShow->isEnabled());
    Tick(1);
    EXPECT_FALSE(w->btnShow->isEnabled());
}

TEST_P(OnlineWindow, AutostartByTheRegistryWithoutAPortFailsToOpenIt)
{
    SetCommandLine({"qir_online"});
    ResetPortSearch();
    // Takes the place of the port set up in SetUp. With no "p:" on the command line either, the
    // scan has no port to open.
    sim::UseSimulatedPort([] { return std::string(); }, 0, 0, 0); // no port at all
    // Set before Open, since the window starts the scan by itself.
    RegOnline.Autostart = true;
    Open();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 30000));
    // Compared by error number, so the test does not depend on the wording of the message.
    EXPECT_EQ(boxes.Texts.front(), GetExceptionText(2));
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_EQ(w->ScanButtonState(), 0);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(w->btnSelect->isEnabled());
}

TEST_P(OnlineWindow, APollOfAnotherLoggerFailsBackToTheSearchPage)
{
    Open();
    Scan();
    Tick(0);
    Click(w->btnShow);
    Advance(1000);
    ASSERT_EQ(Points(0), 1);
    // Another logger of the model on the port: the poll refuses it (EQir 42).
    logger->Modify([&] { static_cast<sim::TSimCrc8Model*>(model.get())->SerialNumber += 1; });
    Advance(1000);
    // Advance returns when the poll job has ended; the message box may come after that, through
    // the event loop.
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 10000));
    EXPECT_EQ(boxes.Texts.front(), GetExceptionText(42));
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_FALSE(w->btnShow->isEnabled()) << "after a poll error the search page is idle";
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Checked) << "the rows and ticks stay";
    EXPECT_FALSE(w->Poll().Running());
    EXPECT_FALSE(w->Poll().Busy());
    // Row 0 is still ticked while the button is off. Changing a tick makes the window look at the
    // rows again, and the button comes back.
    Tick(1);
    EXPECT_TRUE(w->btnShow->isEnabled());
    EXPECT_EQ(Points(0), 1) << "the chart keeps its points";
}

TEST_P(OnlineWindow, TemplatesTickTheRowsAndSetTheRate)
{
    Open();
    Scan();
    const auto& all = w->AllChannels();
    ASSERT_GE(all.Count(), 3);
    const std::string qis = temp.Path() + "t.qis";
    {
        // The inner block closes the file, and so writes it out, before the window reads it.
        // Binary mode keeps the line ends exactly as given.
        std::ofstream f(qis, std::ios::binary);
        // The section number is not the row: Curve0 names channel 1 and Curve1 names channel 2.
        // Curve1 has no ModulName and is still found by its channel name.
        f << "[General]\r\nOnlineRate=5000\r\n"
          << "[Curve0]\r\nModulName='" << all.Channel(1)->sModulName << "'\r\nChannelName='"
          << all.Channel(1)->sChannelName << "'\r\nAxis=0\r\n"
          << "[Curve1]\r\nChannelName='" << all.Channel(2)->sChannelName << "'\r\nAxis=2\r\nWidth=3\r\n";
    }
    // Has to be called before the menu command, because the command does not return until its file
    // dialog is closed. The inner lambda copies the file name, since it runs after choose has
    // returned.
    auto choose = [](const std::string& file) {
        WhenModal(
            [file](QWidget* d) {
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
    };
    // On the search page only the axis choice: a channel the template does
    // not name stays ticked, one it leaves without an axis is not.
    choose(qis);
    w->meFileTemplateUse->trigger();
    EXPECT_EQ(w->TemplateFile(), qis);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(w->ListView1->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w->ListView1->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_TRUE(w->btnShow->isEnabled());
    // The view start reads the whole template: axes, widths, the rate.
    Tick(1);
    Click(w->btnShow);
    ASSERT_EQ(w->Chart1->graphCount(), all.Count()) << "every row is ticked now";
    EXPECT_TRUE(w->Chart1->graph(0)->visible());
    EXPECT_FALSE(w->Chart1->graph(1)->visible()) << "ticked by hand, not shown by the template";
    EXPECT_EQ(w->Chart1->graph(2)->valueAxis(), w->Chart1->yAxis2);
    EXPECT_EQ(w->Chart1->graph(2)->pen().width(), 3);
    // The first poll comes one second after the start whatever the rate is; the 5 s count from
    // there, so 4999 ms give nothing and 1 ms more gives the second point.
    Advance(1000);
    ASSERT_EQ(Points(0), 1);
    Advance(4999);
    EXPECT_EQ(Points(0), 1);
    Advance(1);
    EXPECT_EQ(Points(0), 2) << "the template's rate of 5 s";
    // Saved as a template, it reads back the chart's state.
    Click(w->btnStartStop);
    const std::string saved = temp.Path() + "saved.qis";
    // The same helper serves the save dialog, again set up before the command.
    choose(saved);
    w->meFileTemplateSaveAs->trigger();
    ASSERT_TRUE(fs::exists(saved));
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("OnlineRate=5000"), std::string::npos) << text;
    EXPECT_EQ(w->TemplateFile(), qis) << "saving a template does not change the current one";
}

TEST_P(OnlineWindow, TheRateAndTimeWindowMenus)
{
    Open();
    Scan();
    Tick(0);
    Click(w->btnShow);
    Advance(1000);
    // The rate actions are found by object name, which ends in the rate in milliseconds.
    w->findChild<QAction*>("meRate60000")->trigger();
    Advance(1000);
    ASSERT_EQ(Points(0), 2) << "the new rate waits at most a second";
    // Stops 1 ms short of the 60 s, so the point count must not have moved.
    Advance(59999);
    EXPECT_EQ(Points(0), 2);
    // A minute's wait is nearly over here, but the new rate brings its own poll within a second
    // and then one each 2 s.
    w->findChild<QAction*>("meRate2000")->trigger();
    Advance(1000);
    EXPECT_EQ(Points(0), 3);
    Advance(2000);
    EXPECT_EQ(Points(0), 4);
    // A time window of 10 s: once the points span it, the last 10 s show.
    w->findChild<QAction*>("meDT10")->trigger();
    EXPECT_EQ(w->DispTime(), 10);
    // Adds 20 s of points, twice the window. The last point is then at about 84 s, and the axis
    // shows about 74 to 84.
    for (int i = 0; i < 10; ++i) Advance(2000);
    const QCPRange r = w->Chart1->xAxis->range();
    const double last = (w->Chart1->graph(0)->data()->end() - 1)->key;
    EXPECT_NEAR(r.upper, last, 1e-6);
    EXPECT_NEAR(r.lower, last - 10, 1e-6);
    // "automatisch" shows every point again.
    w->meDTAuto->trigger();
    EXPECT_EQ(w->DispTime(), 0);
    // The first point has key 0, so the lower end returns there.
    EXPECT_NEAR(w->Chart1->xAxis->range().lower, 0, 1e-6);
}

TEST_P(OnlineWindow, ThePropertiesPageChangesTheChartsAxes)
{
    Open();
    Scan();
    Tick(0);
    Tick(1);
    Click(w->btnShow);
    Advance(1000);
    Click(w->btnStartStop);
    w->meGraphProperties->trigger();
    ASSERT_EQ(w->Page(), TForm1::pgCfg);
    EXPECT_EQ(w->otbCurveCfg->rowCount(), 2);
    EXPECT_TRUE(w->chkCfgAxisAuto[0]->isChecked());

    // The left axis: a fixed range, an increment and a free-text format.
    QTest::mouseClick(w->PageControl1->tabBar(), Qt::LeftButton, {},
                      w->PageControl1->tabBar()->tabRect(1).center());
    // The tab and the arrays of axis controls use the same index, and 1 is the left axis in both.
    ASSERT_EQ(w->PageControl1->currentIndex(), 1);
    // Switches the automatic range off, which opens the minimum and maximum fields for typing.
    QTest::mouseClick(w->chkCfgAxisAuto[1], Qt::LeftButton);
    EXPECT_TRUE(w->vedCfgAxisMin[1]->isEnabled());
    // Sends real key strokes, so the field's own checks run as they do for a user. The old text is
    // removed first, or the new one would be added to it.
    auto type = [](QLineEdit* e, const char* text) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    };
    // Minimum and maximum are the wrong way round on purpose: 40 and -10.
    type(w->vedCfgAxisMin[1], "40");
    type(w->vedCfgAxisMax[1], "-10");
    type(w->vedCfgAxisInc[1], "10");
    w->cbxCfgAxisFormat[1]->setCurrentText("0.00 'C'");
    // Maximum below minimum keeps the tab, with the focus on Minimum.
    Click(w->btnCfgOK);
    EXPECT_EQ(w->Page(), TForm1::pgCfg);
    EXPECT_EQ(QApplication::focusWidget(), w->vedCfgAxisMin[1]);
    type(w->vedCfgAxisMin[1], "-10");
    type(w->vedCfgAxisMax[1], "40");
    // A letter in Inkrement keeps the page; the range is applied already.
    type(w->vedCfgAxisInc[1], "x");
    Click(w->btnCfgOK);
    EXPECT_EQ(w->Page(), TForm1::pgCfg);
    // The fields are taken over before the increment is refused, so the chart already has the new
    // minimum while the page stays open.
    EXPECT_EQ(w->Chart().AxisMinimum(online::caLeft), -10);
    type(w->vedCfgAxisInc[1], "10");

    // The second curve onto the right axis, the first hidden ("inaktiv").
    auto* axis1 = qobject_cast<QComboBox*>(w->otbCurveCfg->cellWidget(1, 2));
    ASSERT_NE(axis1, nullptr);
    axis1->setCurrentIndex(2);
    EXPECT_EQ(w->Chart1->graph(1)->valueAxis(), w->Chart1->yAxis2);
    auto* axis0 = qobject_cast<QComboBox*>(w->otbCurveCfg->cellWidget(0, 2));
    axis0->setCurrentIndex(0);
    EXPECT_FALSE(w->Chart1->graph(0)->visible()) << "an inactive curve is hidden at once";

    Click(w->btnCfgOK);
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    online::TOnlineChart& c = w->Chart();
    EXPECT_FALSE(c.AxisAutomatic(online::caLeft));
    EXPECT_EQ(c.AxisMinimum(online::caLeft), -10);
    EXPECT_EQ(c.AxisMaximum(online::caLeft), 40);
    // The plot's own range is a little wider than the bounds set, so it is checked for holding
    // both and not for being equal.
    EXPECT_TRUE(w->Chart1->yAxis->range().contains(-10) && w->Chart1->yAxis->range().contains(40));
    EXPECT_EQ(c.AxisIncrement(online::caLeft), 10);
    EXPECT_EQ(c.AxisFormat(online::caLeft), "0.00 'C'");
    EXPECT_FALSE(w->Chart1->yAxis->visible()) << "no curve uses the left axis any more";
    EXPECT_TRUE(w->Chart1->yAxis2->visible());
    // The labels go through the suite's formatter.
    QVector<double> ticks;
    QVector<QString> labels;
    // Asks the ticker directly and passes 'g' and 6, which alone would give "-10". The label
    // "-10.00 C" shows that the axis format wins; the quoted C comes out as plain text.
    w->Chart1->yAxis->ticker()->generate(w->Chart1->yAxis->range(), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front().toStdString(), FormatFloat("0.00 'C'", ticks.front()));
    EXPECT_EQ(labels.front().toStdString(), "-10.00 C");
    EXPECT_EQ(w->StartStopState(), 0) << "the page goes back with the command as it was";
}

TEST_P(OnlineWindow, SaveAsWritesThePolledPointsThroughTheSaveThread)
{
    Open();
    Scan();
    Tick(0);
    Click(w->btnShow);
    Advance(1000);
    Advance(1000);
    Click(w->btnStartStop);
    const std::string file = temp.Path() + "saved.qir";
    // Prepared before the command, since the file dialog blocks it.
    WhenModal(
        [file](QWidget* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            static_cast<QDialog*>(d)->accept();
        },
        "QFileDialog");
    w->meFileSaveAs->trigger();
    // The window shows another page while it saves, so the end is both: no save running and the
    // chart page back.
    ASSERT_TRUE(SpinUntil([&] { return !w->SaveRunning() && w->Page() == TForm1::pgOnline; }, 30000));
    EXPECT_EQ(w->DataFile(), file);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(temp.Path() + "saved.qis")) << "the template beside the file";
    // Reads the file with the program's own loader, so the check covers what a later open would
    // see.
    std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(file);
    ASSERT_TRUE(f->IsLoadOk());
    std::size_t data = 0;
    // Adds up the data blocks and passes over other types, so headers do not count: 2 records of
    // 12 bytes make 24.
    while (f->ReadBlock())
        if (f->BlockType() == btData) data += f->GetBlockSize();
    // Two polls of one curve: two records of a Double and a Single.
    EXPECT_EQ(data, 2u * (8 + 4));
    EXPECT_TRUE(boxes.Texts.empty());
}

// Pictures of the five pages for a person to look at:
// QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/online/online_ui_tests --gtest_filter='*Screenshots*'
TEST_P(OnlineWindow, Screenshots)
{
    // Without the variable the test is skipped before any window opens, so normal runs write no
    // pictures.
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    const QString prefix = dir + (Kind() == TLogger::QirTa ? "/online_qirta_" : "/online_qirpe_");
    // Handles waiting events first, so that the picture shows the finished layout.
    auto shoot = [&](const char* name) {
        QApplication::processEvents();
        w->grab().save(prefix + name + ".png");
    };
    Open();
    Scan();
    for (int r = 0; r < std::min(3, w->ListView1->topLevelItemCount()); ++r) Tick(r);
    shoot("0_search");
    Click(w->btnShow);
    for (int i = 0; i < 30; ++i) {
        // New values go in before each poll, so the curves have a shape. One of the two casts fits
        // the model of this run, and the other gives null.
        logger->Modify([&] {
            if (auto* ta = dynamic_cast<sim::TSimQirTa*>(model.get())) {
                ta->Ch[0] = int16_t(9487 + 40 * i);
                // 7 and 30 share no factor, so the 30 passes give each value from 250 to 279 once,
                // in a zigzag.
                ta->Ch[1] = int16_t(250 + ((i * 7) % 30));
            } else if (auto* pe = dynamic_cast<sim::TSimQirPe*>(model.get())) {
                pe->Values[0] = int16_t(1 + 20 * i);
                pe->Values[1] = int16_t(101 + ((i * 13) % 50));
            }
        });
        Advance(1000);
    }
    shoot("1_online");
    Click(w->btnStartStop);
    // Shows the save page by hand with a made-up progress of 40; no save runs.
    w->ShowPage(TForm1::pgSave, 0);
    w->ProgressBar1->setValue(40);
    shoot("2_save");
    w->ShowPage(TForm1::pgOnline, 0);
    w->meGraphProperties->trigger();
    shoot("3_properties");
    Click(w->btnCfgOK);
    // Polling starts again because the monitor fills its values from the next poll on.
    Click(w->btnStartStop);
    w->meViewMonitor->trigger();
    Advance(1000);
    shoot("4_monitor");
}

// Runs each test once per logger and puts the name after the test's own, as in
// ".../Screenshots/QirPe". Such names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loggers, OnlineWindow, ::testing::Values(TLogger::QirTa, TLogger::QirPe),
                         [](const auto& i) { return i.param == TLogger::QirTa ? "QirTa" : "QirPe"; });

} // namespace
