// The five online programs against their simulated loggers on a pty, through
// the real serial layer and job threads: the window of each build (the poll
// timer on the fake clock), the QirXa additions, the test driver
// qir_online_probe and each program started with "r:o p:<pty>".
#include "online/variants/ui/uOnlinePrograms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <qcustomplot.h>

#include "datafile/uDataFile1V0.h"
#include "device/tests/CommTestSupport.h"
#include "device/uDeviceSettings.h"
#include "device/uQirPe.h"
#include "device/uQirID.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "device/uQirWe.h"
#include "device/uQirXa.h"
#include "device/uQirXaProtocol.h"
#include "foundation/tests/TempDir.h"
#include "online/variants/tests/TestFiles.h"
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQtMessages.h"
#include "online/tests/FakePollTimer.h"
#include "online/uOnlineTexts.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "online/ui/uOnlineChart.h"
#include "online/variants/ui/uOnlineBuildTexts.h"
#include "online/variants/ui/uQirXaOnline.h"
#include "online/variants/uOnlineDevices.h"
#include "sim/SimLogger.h"
#include "sim/SimPortSearch.h"
#include "sim/SimQirKa.h"
#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"
#include "sim/SimQirXa.h"
#include "sim/SimReaderLoggers.h"

namespace {

using online::TForm1;
using online::TOnlineBuildId;
namespace fs = std::filesystem;

using onlinevariantstest::ReadBytes;
using onlinevariantstest::SourceFile;

// The program name, such as "qirta_online", serves as the test's suffix, the picture's file name
// and the name of the binary to start.
std::string BuildName(TOnlineBuildId Id) { return online::OnlineBuildConfig(Id, false).sProgram; }

// The simulated logger of each build, as qir_simlogger serves it.
std::shared_ptr<sim::TSimCrc8Model> MakeLogger(TOnlineBuildId Id)
{
    const std::vector<sim::TSimRecordingPlan> plans{{sim::SimDays(2024, 5, 14, 12, 0, 0), 600, 1024000}};
    switch (Id) {
    case TOnlineBuildId::QirPeB: return sim::MakeQirPeWithRecordings(4711, plans);
    // QirSu and QirTa share one simulated model and differ here in the class id alone, the one
    // their port search accepts.
    case TOnlineBuildId::QirSu: return sim::MakeQirTaWithRecordings(4711, plans, 0x6607);
    case TOnlineBuildId::QirTa: return sim::MakeQirTaWithRecordings(4711, plans, 0x6606);
    case TOnlineBuildId::QirWe: return sim::MakeQirWeWithRecordings(4711, plans);
    case TOnlineBuildId::QirXa: return sim::MakeQirXaPair(4711);
    }
    // Not reached for the five builds. SetUp uses the model without a null check, so a new build
    // needs its own case above.
    return nullptr;
}

// A saved measurement file: channel names and the data records.
struct TSavedFile {
    std::vector<std::string> Channels;
    // One entry per poll, with the values in the order of Channels. The time of the record is not
    // kept.
    std::vector<std::vector<float>> Records;
};
// A file that does not load gives an empty result, so callers check the sizes before they read
// values. The channel block has to come before the data, because the number of names found so far
// sets the width of a record.
TSavedFile ReadSaved(const std::string& File)
{
    TSavedFile r;
    std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(File);
    if (!f->IsLoadOk()) return r;
    while (f->ReadBlock()) {
        if (f->BlockType() == btChannel) {
            while (f->BlockPos() < f->BlockSize()) r.Channels.push_back(f->ReadString());
        } else if (f->BlockType() == btData) {
            while (f->BlockPos() < f->BlockSize()) {
                // Each record starts with a double, read here just to get past it; then follows
                // one single per channel.
                f->ReadDouble();
                std::vector<float> rec;
                for (size_t i = 0; i < r.Channels.size(); ++i) rec.push_back(f->ReadSingle());
                r.Records.push_back(rec);
            }
        }
    }
    return r;
}

// The mark for a missing value is the bit pattern 0xFFFFFFFF. As a float that is a NaN, which is
// unequal even to itself, so the bits are compared instead of the value.
bool IsNoValue(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == 0xFFFFFFFFu;
}

// Runs a build's real window against a simulated logger on a pty. Polls are started by the fake
// timer, while the serial traffic and the job threads run in real time; so the helpers move the
// fake clock first and then wait for the work to end.
class OnlineProgram : public ::testing::TestWithParam<TOnlineBuildId> {
protected:
    // The order matters: the folders and default settings come before anything that reads them,
    // and the logger exists before its port name goes into the command line and the port search.
    void SetUp() override
    {
        UsePrivateUserFolders(temp.Path());
        SetDefaultSettings();
        InstallQtSynchronize();
        model = MakeLogger(Id());
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc8, model);
        SetCommandLine({"qir_online", "p:" + logger->PortName()});
        ResetPortSearch();
        // The port name is asked for through a function, which gives an empty name when there is
        // no logger, so a late question does not go through a null pointer.
        sim::UseSimulatedPort([this] { return logger ? logger->PortName() : std::string(); }, model->IdClass,
                              model->IdVersionPc, model->SerialNumber);
    }
    void TearDown() override
    {
        // The window goes first, as it may still use the logger. The port search is then cancelled
        // and waited for before the logger is destroyed, because its hook reads that pointer.
        w.reset();
        CancelPortSearch();
        EXPECT_TRUE(WaitForPortSearch(5000)) << "a port probe outlived the test";
        logger.reset();
        // These device objects are globals of the process. What one build's scan left in them
        // would otherwise be found by the next test, which may run another build.
        qirta::QirTaImage = qirta::QirTaDevice = nullptr;
        qirpe::QirPeImage = qirpe::QirPeDevice = nullptr;
        QirList().Clear();
        qirwe::CurrentQirWe = nullptr;
        qirwe::QirWeList().Clear();
        qirxa::CurrentQirXa().Clear();
        ApplyLanguage(OnlineLanguageTable(Id()), 0);
        ResetDeviceSettings();
        UpdateLanguageFlag();
        ResetPortSearch();
    }
    TOnlineBuildId Id() const { return GetParam(); }
    bool QirXa() const { return Id() == TOnlineBuildId::QirXa; }
    // For the QirXa build with an open window only: the cast to a reference throws std::bad_cast
    // for the window of another build.
    online::TQirXaForm& Xa() { return dynamic_cast<online::TQirXaForm&>(*w); }

    // The fake timer is set before the window is shown, so no poll runs until a test calls Advance
    // or moves the timer itself. The window stays the fixture's, and the reference ends with
    // w.reset().
    TForm1& Open()
    {
        w = online::NewOnlineWindow(online::OnlineBuildConfig(Id(), false));
        w->SetPollTimer(&timer);
        w->resize(900, 600);
        w->show();
        return *w;
    }
    void Click(QPushButton* b)
    {
        // A click on a disabled button would do nothing and show up much later as a timeout. As in
        // the other helpers, a failed ASSERT leaves only the helper, and the test itself goes on.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Scan()
    {
        Click(w->btnScanStop);
        // Both conditions are needed: the job thread has ended and the window has handled that
        // end, which puts the button back to state 0.
        ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning() && w->ScanButtonState() == 0; }, 30000));
        ASSERT_GT(w->ListView1->topLevelItemCount(), 0);
    }
    // Ms is time on the fake clock, while the 30000 of the wait is real time for the job to talk
    // to the logger. On return no poll is open, so a test can read the device and the curves.
    void Advance(int Ms)
    {
        timer.Advance(Ms);
        ASSERT_TRUE(SpinUntil([&] { return !w->Poll().Busy() && !w->JobRunning(); }, 30000));
    }
    // Call this before the action that opens the dialog. A modal dialog keeps the caller inside
    // its own event loop, so the answer must already be waiting.
    void AnswerFileDialog(const std::string& File)
    {
        WhenModal(
            [File](QWidget* d) {
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(File));
                static_cast<QDialog*>(d)->accept();
            },
            "QFileDialog");
    }
    // Scans, ticks every row and starts the view.
    void StartView()
    {
        Open();
        Scan();
        Click(w->btnSelect);
        Click(w->btnShow);
    }
    int Points(int Curve) const { return w->Chart1->graph(Curve)->dataCount(); }

    TTempDir temp;
    commtest::TFakeClockScope clock;
    // Holds a reference to the clock above, so the clock has to be declared first.
    onlinetest::TFakePollTimer timer{*clock.clock};
    std::shared_ptr<sim::TSimCrc8Model> model;
    std::unique_ptr<sim::TSimLogger> logger;
    std::unique_ptr<TForm1> w;
    // Collects the texts of message boxes, so a test can demand at its end that none came up, and
    // answers them from Answers.
    TBoxWatcher boxes;
};

// Scan, tick all, poll twice and save, in English, for every build: the rows,
// the caption, the values the model gives, the recording state and the file.
TEST_P(OnlineProgram, ScanPollAndSaveInEnglish)
{
    ApplyLanguage(OnlineLanguageTable(Id()), 1);
    // The logger serves the model while the test runs, so changes to it go through Modify. This
    // value is what the status text "state of record: active" further down comes from.
    logger->Modify([&] { model->RecCtrl = 2; });
    StartView();
    const auto& used = w->UsedChannels();
    ASSERT_EQ(used.Count(), w->ListView1->topLevelItemCount());
    const online::TOnlineBuildConfig b = online::OnlineBuildConfig(Id(), false);
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->StartStopState(), 1);
    // The caption is put together from the build's prefix and the serial number: " [QIR" and 4711
    // would give " [QIR4711]".
    EXPECT_NE(w->windowTitle().toStdString().find(b.sCaptionPrefix + std::to_string(model->SerialNumber) + "]"),
              std::string::npos)
        << w->windowTitle().toStdString();
    // One second on the fake clock brings one poll, so the two calls give the two points per curve
    // and the two records in the file that are checked below.
    Advance(1000);
    Advance(1000);
    for (int i = 0; i < used.Count(); ++i) {
        SCOPED_TRACE(used.Channel(i)->sTitle);
        float v = 0;
        std::string text;
        // The device itself says whether a value is valid, so the same loop covers the QirXa
        // sensor that is out of reach: its legend ends in "= ?" and its curve stays empty.
        bool valid;
        if (QirXa()) {
            // QirXa finds a value by the positions of sensor and channel, the other builds by a
            // channel number. The channel types differ to match, and these casts rely on the build
            // to be right.
            const auto& c = static_cast<const online_qirxa::TChannel&>(*used.Channel(i));
            valid = std::static_pointer_cast<online::TQirXaDevice>(w->Parts().Device)
                        ->SensorValue(c.nSensor, c.nChannel, v, text);
            // QirXa puts the sensor in front, as in "SN310001: T= 23.00 °C", because several
            // sensors have channels of the same name. The other builds show the channel name
            // alone.
            EXPECT_EQ(w->Chart1->graph(i)->name().toStdString(),
                      c.sTitle + (valid ? "= " + text + " " + c.sUnitName : "= ?"));
        } else {
            const auto& c = static_cast<const online_crc8::TChannel&>(*used.Channel(i));
            valid = w->Parts().Device->ChannelValue(c.ChannelNo, v, text);
            EXPECT_EQ(w->Chart1->graph(i)->name().toStdString(),
                      c.sChannelName + (valid ? "= " + text + " " + c.sUnitName : "= ?"));
        }
        // An ASSERT, because the next line reads the point before end(), which an empty curve does
        // not have.
        ASSERT_EQ(Points(i), valid ? 2 : 0);
        if (valid) { EXPECT_FLOAT_EQ(float((w->Chart1->graph(i)->data()->end() - 1)->value), v); }
    }
    if (QirXa()) {
        EXPECT_EQ(w->StatusText(), "") << "the radio system has no recording state";
        EXPECT_EQ(w->ChartFoot->text().toStdString(),
                  "Start time:  " + FormatDateTime("yyyy-mm-dd hh:nn:ss", w->Settings().StartTime));
    } else {
        EXPECT_EQ(w->StatusText(), "state of record: active");
    }

    Click(w->btnStartStop);
    const std::string file = temp.Path() + "saved.qir";
    AnswerFileDialog(file);
    w->meFileSaveAs->trigger();
    // The save is over when it no longer runs and the window is back on the online page; before
    // that the file may be incomplete.
    ASSERT_TRUE(SpinUntil([&] { return !w->SaveRunning() && w->Page() == TForm1::pgOnline; }, 30000));
    const TSavedFile f = ReadSaved(file);
    ASSERT_EQ(f.Channels.size(), size_t(used.Count()));
    ASSERT_EQ(f.Records.size(), 2u);
    for (int i = 0; i < used.Count(); ++i) {
        EXPECT_EQ(f.Channels[size_t(i)], used.Channel(i)->sChannelName);
        for (const auto& rec : f.Records) {
            // A channel without points still has its place in each record, filled with the
            // missing-value mark. Both records are compared with the last point, as the simulated
            // values stay the same from poll to poll.
            if (Points(i) == 0) { EXPECT_TRUE(IsNoValue(rec[size_t(i)])); }
            else EXPECT_FLOAT_EQ(rec[size_t(i)], float((w->Chart1->graph(i)->data()->end() - 1)->value));
        }
    }
    EXPECT_TRUE(boxes.Texts.empty());
    // A plain save makes no CSV beside the file, for QirXa too, which has a menu entry of its own
    // for that.
    EXPECT_FALSE(fs::exists(temp.Path() + "saved.csv"));
}

// Acceleration reads "g" in every language on screen (channel list, legend,
// value grid), while the saved file keeps the unit such files have always
// carried: "g" in German, "G" in English and French.
TEST_P(OnlineProgram, AccelerationShowsGOnScreenWhileTheSavedFileKeepsItsUnit)
{
    if (QirXa() || Id() == TOnlineBuildId::QirWe) GTEST_SKIP() << "no acceleration channels";
    logger->Modify([&] {
        // Channels 2 to 4 are switched on before the scan so that they get rows. The model is one
        // of the two types, and the cast to the other gives null and is passed over.
        for (size_t c : {2, 3, 4}) {
            if (auto* pe = dynamic_cast<sim::TSimQirPe*>(model.get())) pe->Present[c] = true;
            if (auto* ta = dynamic_cast<sim::TSimQirTa*>(model.get())) ta->ChPresent[c] = true;
        }
    });
    auto isAcceleration = [](const online::TChannelBase& c) {
        const int no = static_cast<const online_crc8::TChannel&>(c).ChannelNo;
        return no >= 2 && no <= 4;
    };
    // Language 0 is German, 1 English and 2 French. Each pass opens a new window under its
    // language and saves to a file of its own.
    for (const auto& [language, fileUnit] : {std::pair{0, "g"}, {1, "G"}, {2, "G"}}) {
        SCOPED_TRACE(language);
        ApplyLanguage(OnlineLanguageTable(Id()), language);
        UpdateLanguageFlag();
        Open();
        Scan();
        const auto& all = w->AllChannels();
        int rows = 0;
        for (int i = 0; i < all.Count(); ++i) {
            if (!isAcceleration(*all.Channel(i))) continue;
            ++rows;
            EXPECT_EQ(w->ListView1->topLevelItem(i)->text(3), "g") << all.Channel(i)->sChannelName;
        }
        // Makes sure that the loop above has checked something; without acceleration rows it would
        // pass in silence.
        ASSERT_EQ(rows, 3);
        Click(w->btnSelect);
        Click(w->btnShow);
        Advance(1000);
        w->meViewMonitor->trigger();
        // The grid gets its values with the next poll, so it takes this second one after the
        // change of page. It is also the second point expected below.
        Advance(1000);
        const auto& used = w->UsedChannels();
        for (int i = 0; i < used.Count(); ++i) {
            const online::TChannelBase& c = *used.Channel(i);
            if (!isAcceleration(c)) continue;
            SCOPED_TRACE(c.sChannelName);
            ASSERT_EQ(Points(i), 2) << "a valid value, so the legend shows its unit";
            const std::string name = w->Chart1->graph(i)->name().toStdString();
            // A legend with a value ends in a blank and the unit. Without a value it would end in
            // "= ?", which is why the points are asserted first.
            EXPECT_EQ(name.substr(name.size() - 2), " g");
            EXPECT_EQ(w->StringGrid1->item(i, 2)->text(), "g  ");
        }
        w->meViewGraph->trigger();
        Click(w->btnStartStop);
        const std::string file = temp.Path() + "acc" + std::to_string(language) + ".qir";
        AnswerFileDialog(file);
        w->meFileSaveAs->trigger();
        ASSERT_TRUE(SpinUntil([&] { return !w->SaveRunning() && w->Page() == TForm1::pgOnline; }, 30000));
        std::vector<std::string> fileUnits;
        std::unique_ptr<TDataFile> f = TDataFile::CreateLoad(file);
        ASSERT_TRUE(f->IsLoadOk());
        while (f->ReadBlock())
            if (f->BlockType() == btUnit)
                while (f->BlockPos() < f->BlockSize()) fileUnits.push_back(f->ReadString());
        // The unit block has one text per saved channel in the same order, so the index of a used
        // channel also finds its unit.
        ASSERT_EQ(fileUnits.size(), size_t(used.Count()));
        for (int i = 0; i < used.Count(); ++i)
            if (isAcceleration(*used.Channel(i))) EXPECT_EQ(fileUnits[size_t(i)], fileUnit) << used.Channel(i)->sChannelName;
        w.reset();
    }
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
}

// Every page of the window on a laptop screen, in each language, after a scan
// and a poll: the frame on the screen, no text cut, the properties page's
// range fields wide enough for the numbers they show; the legend beside the
// curves, not over them; a curve at the minimum of its axis above the axis line.
TEST_P(OnlineProgram, EveryPageFitsTheScreenAndTheChartShowsItsCurves)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    // The format settings are global, so the test keeps a copy and puts it back after the last
    // language.
    const TFormatSettings kept = FormatSettings;
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ApplyLanguage(OnlineLanguageTable(Id()), lang);
        // A window size the user left, not the maximised window.
        RegOnline.ScreenFull = RegQirXaOnline.ScreenFull = false;
        // Both settings records get the size, so the loop need not tell apart which of them a
        // build's window reads.
        RegOnline.ScreenWidth = RegQirXaOnline.ScreenWidth = 1000;
        RegOnline.ScreenHeight = RegQirXaOnline.ScreenHeight = 660;
        // Open() is not used here, as it would resize the window to 900 x 600 and override the
        // size from the settings.
        w = online::NewOnlineWindow(online::OnlineBuildConfig(Id(), false));
        w->SetPollTimer(&timer);
        w->show();
        // With the state added this names the picture, for example "qirta_online_1_search.png".
        const std::string shot = BuildName(Id()) + "_" + std::to_string(lang);
        auto look = [&](const std::string& state) {
            screenfit::ExpectFits(*w, state);
            if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
                w->grab().save(QString::fromStdString(std::string(dir) + "/" + shot + "_" + state + ".png"));
        };
        Scan();
        look("search");
        Click(w->btnSelect);
        Click(w->btnShow);
        Advance(1000);
        Advance(1000);
        look("online");

        QCustomPlot* plot = w->Chart1;
        plot->replot();
        // A copy of the rectangle, so the layout with the legend can still be compared after the
        // legend has been switched off and on again.
        const QRect curves = plot->axisRect()->rect();
        EXPECT_FALSE(plot->legend->outerRect().intersects(curves)) << "the legend lies over the curves";
        // Without the legend the curves take its room, and give it back.
        w->meGraphLegend->trigger();
        plot->replot();
        EXPECT_GT(plot->axisRect()->rect().width(), curves.width());
        w->meGraphLegend->trigger();
        plot->replot();
        EXPECT_EQ(plot->axisRect()->rect(), curves);
        for (QCPAxis* axis : {plot->yAxis, plot->yAxis2}) {
            // The right axis is shown only when it is in use; a hidden one has no range worth
            // checking.
            if (!axis->visible()) continue;
            // The axis' range as set is drawn inside the curves' area, off its edges.
            const online::TOnlineChart* chart = &w->Chart();
            const online::TChartAxis a = axis == plot->yAxis ? online::caLeft : online::caRight;
            // Pixel rows count downwards, so a minimum drawn above the axis line has a smaller
            // number than the bottom edge, and the maximum on the next line a greater one than the
            // top.
            EXPECT_LT(axis->coordToPixel(chart->AxisMinimum(a)), curves.bottom()) << "left/right " << int(a);
            EXPECT_GT(axis->coordToPixel(chart->AxisMaximum(a)), curves.top()) << "left/right " << int(a);
        }

        w->ShowPage(TForm1::pgCfg, 0);
        // The maximum field is picked by the tab's index, so there has to be one field for each
        // tab.
        for (int tab = 0; tab < w->PageControl1->count(); ++tab) {
            w->PageControl1->setCurrentIndex(tab);
            // The longest number a range field shows whole: 15 digits, sign, exponent.
            w->vedCfgAxisMax[size_t(tab)]->setText("-1.23456789012345E-100");
            look("properties" + std::to_string(tab));
        }
        w->ShowPage(TForm1::pgMonitor, 0);
        look("monitor");
        w->ShowPage(TForm1::pgOnline, 0);
        Click(w->btnStartStop);
        ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 30000));
        // The same order as in TearDown: window, then the port search cancelled and waited for,
        // then reset. The next language starts with a fresh search.
        w.reset();
        CancelPortSearch();
        ASSERT_TRUE(WaitForPortSearch(5000));
        ResetPortSearch();
    }
    FormatSettings = kept;
}

// In English and French every build's search page after a scan, its online
// page while polling and its curve properties show no German row of any table.
TEST_P(OnlineProgram, EnglishAndFrenchWindowsShowNoGermanRow)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        // The foundation's texts have a table of their own. TearDown puts back the build's table
        // but not this one, so the test does it at its end.
        ApplyLanguageTexts(FoundationLanguageTable(), language);
        ApplyLanguage(OnlineLanguageTable(Id()), language);
        Open();
        Scan();
        shown::ExpectWindowsShowNoGermanRow();
        // a head whose English row kept the German word hides from the check above
        EXPECT_EQ(w->ListView1->headerItem()->text(1), "Module");
        Click(w->btnSelect);
        Click(w->btnShow);
        Advance(1000);
        // An empty result means that the text matches no German row.
        EXPECT_TRUE(shown::SuiteGermanRows().RowOf(w->ChartFoot->text().toStdString()).empty());
        shown::ExpectWindowsShowNoGermanRow();
        Click(w->btnStartStop);
        w->meGraphProperties->trigger();
        shown::ExpectWindowsShowNoGermanRow();
        w.reset();
    }
    EXPECT_TRUE(boxes.Texts.empty()) << ::testing::PrintToString(boxes.Texts);
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, OnlineProgram,
                         ::testing::Values(TOnlineBuildId::QirPeB, TOnlineBuildId::QirSu, TOnlineBuildId::QirTa,
                                           TOnlineBuildId::QirWe, TOnlineBuildId::QirXa),
                         [](const auto& i) { return BuildName(i.param); });

// A class of its own, so that its tests are instantiated for QirXa alone, while those of
// OnlineProgram run for all five builds.
class QirXaProgram : public OnlineProgram {};
INSTANTIATE_TEST_SUITE_P(QirXa, QirXaProgram, ::testing::Values(TOnlineBuildId::QirXa),
                         [](const auto& i) { return BuildName(i.param); });

TEST_P(QirXaProgram, ListsEverySensorChannelWithItsRadioState)
{
    Open();
    EXPECT_TRUE(Xa().btnReset->isEnabled());
    Scan();
    // The pair has SN310001 with radio state, T and RH, and SN310004 with radio state and T: 3 + 2
    // rows.
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 5);
    const char* names[] = {"RF state", "T", "RH", "RF state", "T"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(w->ListView1->topLevelItem(r)->text(1).toStdString(), r < 3 ? "SN310001" : "SN310004");
        EXPECT_EQ(w->ListView1->topLevelItem(r)->text(2).toStdString(), names[r]);
    }
    EXPECT_FALSE(w->ChartLegendTitle->visible());
}

// The backup of two polls with one sensor out of reach, byte for byte (the
// creator line names the running program).
TEST_P(QirXaProgram, BackupFileMatchesTheGoldenFile)
{
    // The head of the backup holds its creation time, so the fake clock is set to the moment for
    // which the golden file was written.
    clock.clock->SetDateTime(EncodeDate(2025, 3, 14) + EncodeTime(10, 20, 30, 0));
    Open();
    Scan();
    Click(w->btnSelect);
    Xa().chkBackupFile->setChecked(true);
    const std::string file = temp.Path() + "backup.csv";
    AnswerFileDialog(file);
    Click(w->btnShow);
    ASSERT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(Xa().BackupFile(), file);
    Advance(1000);
    Advance(1000);
    EXPECT_EQ(w->Chart1->graph(3)->name().toStdString(), "SN310004: RF state= ?");
    std::string golden = ReadBytes(SourceFile("data/qirxa_backup.csv"));
    const std::string creator = "qirxa_online.exe;[V1.00.00]";
    // The golden file names a fixed creator and version. Only that text is swapped for the running
    // test's own name and version; all other bytes must match as they are.
    golden.replace(golden.find(creator), creator.size(),
                   StoredProgramName(ExeName()) + ";[V" + GetFileVersionStr(ExeName()) + "]");
    EXPECT_EQ(ReadBytes(file), golden);
    EXPECT_TRUE(boxes.Texts.empty());
    // Stop and continue: the same file, one more record.
    Click(w->btnStartStop);
    // The first click stops, this one starts again. The fake clock stands still in between and the
    // times still count from the first poll, so the next record is at 2.0.
    Click(w->btnStartStop);
    Advance(1000);
    EXPECT_EQ(ReadBytes(file), golden + "2.0;87;23.00;49.70;;\r\n");
}

TEST_P(QirXaProgram, WithoutTheTickNoDialogAndPollingStarts)
{
    StartView();
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->StartStopState(), 1);
    EXPECT_EQ(Xa().BackupFile(), "");
}

TEST_P(QirXaProgram, CancelledBackupDialogKeepsTheSearchPage)
{
    Open();
    Scan();
    Click(w->btnSelect);
    Xa().chkBackupFile->setChecked(true);
    // The dialog opens inside the click on btnShow, so the rejection is set up beforehand.
    WhenModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); }, "QFileDialog");
    Click(w->btnShow);
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    EXPECT_EQ(w->StartStopState(), 0);
    EXPECT_TRUE(w->btnShow->isEnabled());
    // Moves the timer directly by three poll intervals: Advance would wait for a poll to end, but
    // here none may begin.
    timer.Advance(3000);
    EXPECT_FALSE(w->JobRunning()) << "nothing polls";
    EXPECT_TRUE(RegQirXaOnline.BackupFile) << "the tick is what the settings keep";
}

TEST_P(QirXaProgram, BackupThatCannotBeCreatedShowsAnErrorBoxAndDoesNotPoll)
{
    Open();
    Scan();
    Click(w->btnSelect);
    Xa().chkBackupFile->setChecked(true);
    const std::string dir = temp.Path() + "gone/";
    fs::create_directories(dir);
    // The folder goes between the dialog and the file's creation.
    WhenModal(
        [dir](QWidget* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir + "b.csv"));
            static_cast<QDialog*>(d)->accept();
            QTimer::singleShot(0, [dir] { fs::remove_all(dir); });
        },
        "QFileDialog");
    Click(w->btnShow);
    // The failure comes up as one box that names the file, and the window stays on the search
    // page.
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("b.csv"), std::string::npos) << boxes.Texts[0];
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    timer.Advance(3000);
    EXPECT_FALSE(w->JobRunning());
}

TEST_P(QirXaProgram, AFailedAppendIsReportedOnceAndLaterRecordsAreTried)
{
    Open();
    Scan();
    Click(w->btnSelect);
    Xa().chkBackupFile->setChecked(true);
    const std::string file = temp.Path() + "b.csv";
    AnswerFileDialog(file);
    Click(w->btnShow);
    // The head was written when the view started, so the file is there to be removed and the first
    // Append is the one that fails.
    fs::remove(file);
    Advance(1000);
    EXPECT_EQ(w->StatusText(), "Datei [" + file + "] kann nicht geschrieben werden !");
    // Cleared by hand, so that a second report of the same failure would be seen after the next
    // poll.
    w->SetStatusText("");
    Advance(1000);
    EXPECT_EQ(w->StatusText(), "") << "reported once";
    std::ofstream(file, std::ios::binary) << "";
    Advance(1000);
    // The records of 0.0 and 1.0 are lost, not kept for later: the file made anew holds the third
    // one alone. The curve still has all three points.
    EXPECT_EQ(ReadBytes(file), "2.0;87;23.00;49.70;;\r\n");
    EXPECT_EQ(Points(1), 3) << "polling went on";
    EXPECT_TRUE(boxes.Texts.empty());
}

TEST_P(QirXaProgram, ResetThenTheUserScansAgain)
{
    Open();
    Scan();
    Click(Xa().btnReset);
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    // The four buttons are off while the reset job runs, so neither a scan nor a second reset can
    // get in its way.
    for (QPushButton* b : {w->btnScanStop, Xa().btnReset, w->btnShow, w->btnExit0}) EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning(); }, 30000));
    // The counter is read through Modify as well, which hands back what the function returns.
    EXPECT_EQ(logger->Modify([&] { return std::static_pointer_cast<sim::TSimQirXa>(model)->Resets; }), 1);
    EXPECT_TRUE(w->btnScanStop->isEnabled());
    EXPECT_TRUE(Xa().btnReset->isEnabled());
    EXPECT_EQ(w->Page(), TForm1::pgSearch);
    // The sensors register again after the reset.
    logger->Modify([&] {
        for (auto& slot : std::static_pointer_cast<sim::TSimQirXa>(model)->Slots) slot.State = qirxa::cSlotRegistered;
    });
    Scan();
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 5);
}

TEST_P(QirXaProgram, AFailedScanShowsTheOnlinePageStopped)
{
    // The port is taken from the command line, so it is replaced before the window opens, and the
    // port search is reset with it.
    SetCommandLine({"qir_online", "p:" + temp.Path() + "no-such-port"});
    ResetPortSearch();
    Open();
    Click(w->btnScanStop);
    // Waits for the box as well as the job, as the text is read on the next line.
    ASSERT_TRUE(SpinUntil([&] { return !w->JobRunning() && !boxes.Texts.empty(); }, 60000));
    EXPECT_EQ(boxes.Texts[0], "Kann seriellen Port nicht öffnen !\n\r" + temp.Path() + "no-such-port");
    EXPECT_EQ(w->Page(), TForm1::pgOnline);
    EXPECT_EQ(w->StartStopState(), 0);
    EXPECT_TRUE(w->btnStartStop->isEnabled());
}

TEST_P(QirXaProgram, ClosingAsksFirst)
{
    Open();
    // The answer given to the question when it comes; without Yes the window must stay open.
    boxes.Answers = {QMessageBox::No};
    w->close();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "Möchten Sie wirklich das Programm beenden ?");
    EXPECT_TRUE(w->isVisible());
    boxes.Answers = {QMessageBox::Yes};
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// A stop (a logout, a script's kill) asks nothing, which no one would
// answer: the window closes as after Yes. In a child process: the signal's
// close stays armed there.
TEST_P(QirXaProgram, AStopClosesWithoutAsking)
{
    // The process has other threads by now, and a plain fork copies only the calling one. In this
    // style the child starts the test program afresh and runs this test up to the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the window closed and no box came up. It leaves through
    // _Exit, so neither TearDown nor destructors run there.
    EXPECT_EXIT(
        {
            InstallSignalClose();
            Open();
            ::raise(SIGTERM);
            const bool ok = SpinUntil([&] { return !w->isVisible(); }) && boxes.Texts.empty();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(QirXaProgram, SaveAndCsvWithoutTheConverterSavesTheFileOnly)
{
    StartView();
    Advance(1000);
    Click(w->btnStartStop);
    EXPECT_TRUE(Xa().meFileSaveConvAs->isEnabled());
    const std::string file = temp.Path() + "conv.qir";
    AnswerFileDialog(file);
    Xa().meFileSaveConvAs->trigger();
    ASSERT_TRUE(SpinUntil([&] { return !w->SaveRunning() && w->Page() == TForm1::pgOnline; }, 30000));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(temp.Path() + "conv.csv")) << "no qir2csv beside the test";
    EXPECT_TRUE(boxes.Texts.empty());
    Click(w->btnStartStop);
    // The entry can be used only while polling is stopped.
    EXPECT_FALSE(Xa().meFileSaveConvAs->isEnabled()) << "switched with Speichern unter..";
}

// ---- the test driver and the programs, as processes ----

QProcessEnvironment PrivateEnvironment(const std::string& Base)
{
    // The child gets this process's environment with its own folders for settings and run files,
    // so it touches nothing of the user's. Base must end in a slash, as the folder names are
    // simply put behind it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QIR_CONFIG_HOME", QString::fromStdString(Base + "config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Base + "run"));
    return env;
}

// The values a build's own jobs read from the logger: scan, then one poll.
std::map<std::string, float> ValuesOf(TOnlineBuildId Id, const std::string& Port)
{
    const online::TOnlineBuildConfig b = online::OnlineBuildConfig(Id, false);
    online::TOnlineParts p = online::OnlineBuildParts(b);
    TQueueWindow q;
    // The scan comes first, and each job has to end before the next one starts: the poll builds on
    // what the scan left in the device.
    for (int job : {b.ScanJob, b.PollJob}) {
        p.NewJobThread(q.Handle(), Port)->Start(job);
        const TMessage m = commtest::WaitJobEnd(q, 60000);
        EXPECT_EQ(m.wParam, tmDONE) << m.sText;
    }
    std::map<std::string, float> r;
    if (Id == TOnlineBuildId::QirXa) {
        auto& d = static_cast<online::TQirXaDevice&>(*p.Device);
        for (const auto& c : d.ScanChannels()) {
            float v = 0;
            std::string t;
            // The sensor is part of the key, as in "SN310001/T", because channel names repeat from
            // sensor to sensor. A channel without a valid value is left out, and callers read its
            // absence as "no value".
            if (d.SensorValue(c.nSensor, c.nChannel, v, t)) r[c.sModulName + "/" + c.sChannelName] = v;
        }
    } else {
        const online::TScanResult s = online::ReadScanResult(*p.Device, RegCommon.sQir);
        for (const auto& c : s.Channels) {
            float v = 0;
            std::string t;
            if (p.Device->ChannelValue(c.ChannelNo, v, t)) r[c.sChannelName] = v;
        }
    }
    return r;
}

TEST_P(OnlineProgram, ProbePollsAndSavesThePolledValues)
{
    const std::string out = temp.Path() + "probe.qir", csv = temp.Path() + "probe.csv";
    // The probe gets the short name, "qirta" from "qirta_online", and polls for 2 seconds of real
    // time; no fake clock reaches into another process.
    QStringList args{QString::fromStdString(BuildName(Id()).substr(0, BuildName(Id()).find('_'))),
                     QString::fromStdString("p:" + logger->PortName()), "2", QString::fromStdString(out)};
    if (QirXa()) args << "--backup" << QString::fromStdString(csv);
    args << "--lang" << "en";
    logger->Modify([&] { model->RecCtrl = 2; });
    QProcess probe;
    probe.setProcessEnvironment(PrivateEnvironment(temp.Path()));
    probe.start(QString(QIR_BIN_DIR) + "/qir_online_probe", args);
    // Longer than a single wait inside the probe, which gives up after 120 seconds, so its own
    // error text gets here first.
    ASSERT_TRUE(probe.waitForFinished(180000));
    const QByteArray stdoutText = probe.readAllStandardOutput();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(stdoutText).object();
    // Checked on the raw text, because a QJsonObject does not keep the order of the fields.
    EXPECT_TRUE(stdoutText.startsWith("{\"channels\": [[")) << stdoutText.toStdString();
    EXPECT_EQ(o["saved"].toString().toStdString(), out);
    EXPECT_EQ(o["status"].toString().toStdString(), QirXa() ? "" : "state of record: active");
    EXPECT_GT(o["points"].toInt(), 0);
    const QJsonArray channels = o["channels"].toArray();

    const TSavedFile f = ReadSaved(out);
    ASSERT_EQ(f.Channels.size(), size_t(channels.size()));
    ASSERT_FALSE(f.Records.empty());
    // Read only after the probe has ended and released the port, since the jobs here open the same
    // pty.
    const std::map<std::string, float> values = ValuesOf(Id(), logger->PortName());
    for (size_t i = 0; i < f.Channels.size(); ++i) {
        const QJsonArray c = channels[qsizetype(i)].toArray();
        EXPECT_EQ(f.Channels[i], c[1].toString().toStdString());
        const std::string key = QirXa() ? c[0].toString().toStdString() + "/" + f.Channels[i] : f.Channels[i];
        SCOPED_TRACE(key);
        const auto v = values.find(key);
        for (const auto& rec : f.Records) {
            // A channel that the jobs found without a value must carry the missing-value mark in
            // each saved record.
            if (v == values.end()) { EXPECT_TRUE(IsNoValue(rec[i])); }
            else EXPECT_FLOAT_EQ(rec[i], v->second);
        }
    }
    if (QirXa()) {
        EXPECT_EQ(values.count("SN310004/T"), 0u) << "the sensor out of reach";
        const std::string b = ReadBytes(csv);
        EXPECT_EQ(b.find("*CREATOR\r\nqir_online_probe.exe;[V"), 0u);
        // The first poll sets the start time, so the first record is at 0.0. The two empty fields
        // at its end belong to the sensor out of reach.
        EXPECT_NE(b.find("\r\n*DATA\r\n0.0;87;23.00;49.70;;\r\n"), std::string::npos) << b;
    }
}

TEST(OnlineProbe, ArgumentsItRefuses)
{
    TTempDir temp;
    // Returns what the probe wrote to standard error and puts its exit code into code.
    auto run = [&](const QStringList& args, int& code) {
        QProcess p;
        p.setProcessEnvironment(PrivateEnvironment(temp.Path()));
        p.start(QString(QIR_BIN_DIR) + "/qir_online_probe", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        code = p.exitCode();
        return p.readAllStandardError().toStdString();
    };
    int code = 0;
    run({"qirka", "p:/dev/null", "1", "x.qir", "--tcp", "70000"}, code);
    EXPECT_EQ(code, 2) << "a port number beyond 65535";
    run({"qirka", "p:/dev/null", "1", "x.qir", "--backup", "x.csv"}, code);
    EXPECT_EQ(code, 2) << "--backup is for qirxa";
    run({"qirta", "p:/dev/null", "1", "x.qir", "--tcp", "5000"}, code);
    EXPECT_EQ(code, 2) << "--tcp is for qirka";
    run({"qirzz", "p:/dev/null", "1", "x.qir"}, code);
    EXPECT_EQ(code, 2);
    run({"qirta", "/dev/null", "1", "x.qir"}, code);
    EXPECT_EQ(code, 2);
    // The arguments are good this time, so the probe gets as far as the scan and fails on the
    // device: exit code 1 instead of 2. The text is German because no --lang is given.
    const std::string err = run({"qirta", "p:" + QString::fromStdString(temp.Path()) + "none", "0", "x.qir"}, code);
    EXPECT_EQ(code, 1) << "a port that cannot be opened";
    EXPECT_NE(err.find("Kann seriellen Port nicht öffnen !"), std::string::npos) << err;
}

// The QirKa build through the probe: its window scans the simulated QirKa,
// polls with the query server open on an ephemeral port, and saves the values
// it polled.
TEST(OnlineProbe, QirKaPollsWithItsQueryServerAndSaves)
{
    TTempDir temp;
    auto model = sim::MakeQirKa();
    // QirKa speaks the Crc16 family at 115200 baud, unlike the Crc8 loggers of the five builds, so
    // it has a simulated logger of its own here.
    sim::TSimLogger logger(sim::TFamily::Crc16, model, 115200);
    // A relative name is taken from the working folder.
    const std::string out = temp.Path() + "qirka.qir";
    // Port 0 lets the system choose a free port, so the test cannot collide with another server on
    // the machine.
    const QStringList args{"qirka", QString::fromStdString("p:" + logger.PortName()), "2", "qirka.qir", "--tcp", "0",
                           "--lang", "en"};
    QProcess probe;
    probe.setProcessEnvironment(PrivateEnvironment(temp.Path()));
    probe.setWorkingDirectory(QString::fromStdString(temp.Path()));
    probe.start(QString(QIR_BIN_DIR) + "/qir_online_probe", args);
    ASSERT_TRUE(probe.waitForFinished(180000));
    const QByteArray stdoutText = probe.readAllStandardOutput();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(stdoutText).object();
    ASSERT_TRUE(fs::exists(out)) << stdoutText.toStdString();
    // The probe prints a whole path, which may be spelled differently from this one, for example
    // through a symbolic link; so the files are compared, not the texts.
    EXPECT_TRUE(fs::equivalent(o["saved"].toString().toStdString(), out)) << stdoutText.toStdString();
    EXPECT_GT(o["points"].toInt(), 0);
    const QJsonArray channels = o["channels"].toArray();
    ASSERT_GT(channels.size(), 0);
    const TSavedFile f = ReadSaved(out);
    EXPECT_EQ(f.Channels.size(), size_t(channels.size()));
    EXPECT_FALSE(f.Records.empty());

    // The same name again: refused before anything starts, the file kept (no
    // overwrite question waits for an answer that never comes).
    const std::string saved = ReadBytes(out);
    QProcess again;
    again.setProcessEnvironment(PrivateEnvironment(temp.Path()));
    again.setWorkingDirectory(QString::fromStdString(temp.Path()));
    again.start(QString(QIR_BIN_DIR) + "/qir_online_probe", args);
    const bool ended = again.waitForFinished(60000);
    // A run that hangs is ended before the ASSERT leaves the test.
    if (!ended) again.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(again.exitCode(), 1);
    EXPECT_NE(again.readAllStandardError().toStdString().find("exists"), std::string::npos);
    EXPECT_EQ(ReadBytes(out), saved);
}

// Each program started with "r:o p:<pty>" scans the logger at once.
TEST_P(OnlineProgram, ProgramStartedWithAutostartScans)
{
    QProcess program;
    program.setProcessEnvironment(PrivateEnvironment(temp.Path()));
    program.start(QString(QIR_BIN_DIR) + "/" + QString::fromStdString(BuildName(Id())),
                  {"r:o", QString::fromStdString("p:" + logger->PortName())});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The identity, then what only the read of the channels asks for.
    EXPECT_TRUE(logger->WaitRequests(1, 1, 60000, 0));
    if (QirXa()) { EXPECT_TRUE(logger->WaitRequests(7, 1, 60000, 0)) << "the sensor list"; }
    // Killed rather than closed, because the QirXa window would ask first and no one is there to
    // answer.
    program.kill();
    program.waitForFinished(30000);
}

// Pictures of the pages for a person to look at:
// QIR_SCREENSHOT_DIR=<dir> xvfb-run -a build/online/variants/online_variants_ui_tests --gtest_filter='*Screenshots*'
TEST_P(OnlineProgram, Screenshots)
{
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QIR_SCREENSHOT_DIR to take the pictures";
    const QString prefix = dir + "/" + QString::fromStdString(BuildName(Id())) + "_";
    auto shoot = [&](const char* name) {
        // Lets pending layout and paint events run, so the picture shows the page as it now is.
        QApplication::processEvents();
        w->grab().save(prefix + name + ".png");
    };
    Open();
    Scan();
    Click(w->btnSelect);
    shoot("0_search");
    Click(w->btnShow);
    // Twenty polls, so the curves have some length in the picture.
    for (int i = 0; i < 20; ++i) Advance(1000);
    shoot("1_online");
    w->meViewMonitor->trigger();
    // The grid's values come with the next poll.
    Advance(1000);
    shoot("4_monitor");
}

} // namespace
