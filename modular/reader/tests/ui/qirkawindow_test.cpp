// The QirKa reader's window against the simulated QirKa: reading at once in
// file mode 0 and opening the file in the viewer, the record list with its
// details, a failed save, and the program itself with stand-ins of the output
// programs and the real CSV converter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <thread>

#include "foundation/tests/ChildProcess.h"
#include "foundation/uLanguage1V1.h"
#include "modular/reader/tests/KaReaderSupport.h"
#include "modular/reader/ui/uMainQirKa.h"
#include "readers/tests/QirFileReader.h"
#include "readers/tests/ui/ReaderWindowSupport.h"
#include "viewer/ui/uViewerMain.h"

namespace {

namespace fs = std::filesystem;

class QirKaWindow : public readerui::TReaderWindowTest {
protected:
    void SetUp() override
    {
        TReaderWindowTest::SetUp();
        model = sim::MakeQirKaWithRecordings();
        logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
    }
    void TearDown() override
    {
        FWindow.reset();
        TReaderWindowTest::TearDown();
    }
    modular::TfrmMain& Open(const std::vector<std::string>& Args)
    {
        CommandLine(Args);
        auto* w = static_cast<modular::TfrmMain*>(CreateQirKaReaderWindow(QirKaReaderProgram()));
        FWindow.reset(w);
        w->RunProgram = [this](const std::string& sName, const std::vector<std::string>& Params) {
            Started.push_back({sName, Params});
            return true;
        };
        w->show();
        return *w;
    }
    std::shared_ptr<sim::TSimQirKa> model;
    std::unique_ptr<sim::TSimLogger> logger;
};

TEST_F(QirKaWindow, ReadAtOnceSavesTheNewestRecordingAndTheViewerShowsIt)
{
    RegReader.FileMode = 0;
    RegReader.OutputMode = 2;
    TBoxWatcher boxes;
    Open({"r:y", "p:" + logger->PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    ASSERT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
    const std::string file = DataDir() + "QIRQK_120510_150532.qir";
    EXPECT_EQ(readerui::FilesIn(DataDir()), std::vector<std::string>{"QIRQK_120510_150532.qir"});
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0].sName, "qir_viewer.exe");
    EXPECT_EQ(Started[0].Params, std::vector<std::string>{file});
    EXPECT_NE(Find<QPlainTextEdit>("oedResult")->toPlainText().toStdString().find(file), std::string::npos);

    // The viewer as the reader starts it: the file on its command line.
    FWindow.reset();
    SetCommandLine(std::vector<std::string>{"qir_viewer", file});
    TForm1 viewer;
    viewer.show();
    ASSERT_TRUE(SpinUntil([&] { return viewer.DataBase().sFilename() == file && !viewer.IsLoading(); }));
    TDataBase& db = viewer.DataBase();
    ASSERT_EQ(db.Curve_Count(), 3);
    const char* names[] = {"P", "T", "RH"};
    const char* units[] = {"mbar", "°C", "%rH"};
    const auto p = karead::ExpectedChannels(*model, 1, 1), h = karead::ExpectedChannels(*model, 2, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(db.Curve_NameGet(k).find(names[k]), std::string::npos) << db.Curve_NameGet(k);
        EXPECT_EQ(db.Curve_UnitGet(k), units[k]);
    }
    const TChartSeries& rh = *db.Chart().Series.at(2);
    size_t values = 0;
    for (size_t i = 0; i < rh.Count(); ++i)
        if (!rh.IsNull(i)) {
            ASSERT_LT(values, h[0].size());
            EXPECT_NEAR(rh.Y(i), h[0][values].Value, 1e-4) << i;
            EXPECT_NEAR(rh.X(i), double(h[0][values].Time - p[0][0].Time) / 1024000.0, 1e-6) << i;
            ++values;
        }
    EXPECT_EQ(values, h[0].size());
}

// As the loader starts it, "p:" without "n:": the port stands in the box after
// the window's search too (which finds nothing here), and the caption names
// it while and after the read.
TEST_F(QirKaWindow, ThePortOfTheCommandLineStaysInTheBoxAndNamesTheCaption)
{
    RegReader.FileMode = 0;
    RegReader.OutputMode = 0;
    const std::string port = logger->PortName();
    modular::TfrmMain& w = Open({"p:" + port});
    auto* box = Find<QComboBox>("cbxPort");
    ASSERT_TRUE(SpinUntil([&] { return !IsPortSearchRunning(); }, 30000));
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentText().toStdString(), port);
    // The search has reported (the second box takes its list) and says
    // nothing about a missing port: one stands in the box.
    ASSERT_TRUE(SpinUntil([&] { return Find<QComboBox>("cbxPort2")->count() == 1; }, 30000));
    EXPECT_TRUE(Find<QLabel>("lblNoPort")->isHidden());
    EXPECT_NE(w.windowTitle().toStdString().find("[" + port + "]"), std::string::npos)
        << w.windowTitle().toStdString();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
    EXPECT_NE(w.windowTitle().toStdString().find("[" + port + "]"), std::string::npos)
        << w.windowTitle().toStdString();
    EXPECT_EQ(box->currentText().toStdString(), port);
}

// The record list: one row per record index over both modules; the details
// list takes a module out of a row, and only the ticked rows are read.
TEST_F(QirKaWindow, RecordListAndDetails)
{
    RegReader.FileMode = 1;
    modular::TfrmMain& w = Open({"p:" + logger->PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgStart));
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgInfo, 60000));
    QTreeWidget* records = Find<QTreeWidget>("lvwInfoRecords");
    ASSERT_EQ(records->topLevelItemCount(), 2);
    EXPECT_EQ(records->headerItem()->text(2), "Module");
    EXPECT_EQ(records->topLevelItem(0)->text(1), "2012-05-10 15:05:32");
    EXPECT_EQ(records->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(records->topLevelItem(0)->text(4), "OK");
    EXPECT_EQ(records->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(records->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // Details of row 2; the humidity module is unticked with the keyboard.
    QCheckBox* details = Find<QCheckBox>("cbxInfoDetails");
    QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() / 2));
    QTreeWidget* modules = Find<QTreeWidget>("lvwInfoDetails");
    ASSERT_TRUE(modules->isVisible());
    records->setFocus();
    QTest::keyClick(records, Qt::Key_Down);
    ASSERT_EQ(w.lblInfoDetail->text(), "Record 2");
    ASSERT_EQ(modules->topLevelItemCount(), 2);
    EXPECT_EQ(modules->topLevelItem(1)->text(0), "QEL2");
    modules->setFocus();
    modules->setCurrentItem(modules->topLevelItem(1));
    QTest::keyClick(modules, Qt::Key_Space);
    EXPECT_EQ(records->topLevelItem(1)->text(2), "1/2");
    // Row 1 unticked, row 2 ticked: only the pressure module's older recording.
    records->setFocus();
    records->setCurrentItem(records->topLevelItem(0));
    QTest::keyClick(records, Qt::Key_Space);
    records->setCurrentItem(records->topLevelItem(1));
    QTest::keyClick(records, Qt::Key_Space);
    EXPECT_EQ(records->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(records->topLevelItem(1)->checkState(0), Qt::Checked);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
    const auto files = readerui::FilesIn(DataDir());
    ASSERT_EQ(files, std::vector<std::string>{"QIRQK_120510_140532.qir"});
    const auto q = readertest::ReadQirFile(DataDir() + files[0]);
    EXPECT_EQ(q.modules, (std::vector<std::string>{"GV5", "GV5"}));
    EXPECT_EQ(q.rows.size(), 600u);
}

// OK with no row ticked says so and keeps the list for the choice; a logger
// with no recording at all (freshly formatted) says that there is none.
TEST_F(QirKaWindow, NoTickedRowIsRefusedAndAnEmptyLoggerSaysItHoldsNoRecording)
{
    RegReader.FileMode = 1;
    TBoxWatcher boxes;
    Open({"p:" + logger->PortName()});
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgInfo, 60000));
    Click("btnInfoDeselect");
    Click("btnInfoOK");
    ASSERT_EQ(boxes.Texts, std::vector<std::string>{"Bitte wählen Sie mindestens einen Record aus !"});
    EXPECT_EQ(FWindow->ActivePage(), TReaderFrame::pgInfo);
    EXPECT_EQ(Find<QTreeWidget>("lvwInfoRecords")->topLevelItemCount(), 2);
    EXPECT_TRUE(Find("btnInfoOK")->isEnabled());
    // The choice made then reads as usual.
    Find<QTreeWidget>("lvwInfoRecords")->topLevelItem(0)->setCheckState(0, Qt::Checked);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
    EXPECT_EQ(readerui::FilesIn(DataDir()).size(), 1u);
    FWindow.reset();

    model = sim::MakeQirKa();
    logger = std::make_unique<sim::TSimLogger>(sim::TFamily::Crc16, model, 115200);
    boxes.Texts.clear();
    Open({"p:" + logger->PortName()});
    Click("btnStart");
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 60000));
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Keine Records vorhanden !"});
    EXPECT_TRUE(WaitPage(TReaderFrame::pgStart));
}

// In English: the window with the record list and its details, its pages,
// and its error box, titled in English.
TEST_F(QirKaWindow, EnglishWindowShowsNoGermanRow)
{
    language1v1::ApplyProgramLanguage(QirKaReaderLanguageTable(), 1);
    RegReader.FileMode = 1;
    TBoxWatcher boxes;
    Open({"r:y", "p:" + logger->PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgInfo, 60000)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    QCheckBox* details = Find<QCheckBox>("cbxInfoDetails");
    QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() / 2));
    EXPECT_EQ(Find<QTreeWidget>("lvwInfoRecords")->topLevelItem(0)->text(1), "2012-05-10 15:05:32");
    ExpectNoGermanShown("qirka_reader_en_info");
    ExpectErrorBoxInEnglish(boxes);
    language1v1::ApplyProgramLanguage(QirKaReaderLanguageTable(), 0);
}

TEST_F(QirKaWindow, OnlyLowerCaseYReadsAtOnceAndAFailedSaveGoesBackToTheStart)
{
    Open({"r:Y", "p:" + logger->PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgStart));
    EXPECT_EQ(logger->CountRequests(0), 0);

    // A data folder that cannot take the file.
    RegReader.FileMode = 0;
    RegCommon.sRegFileDir = DataDir() + "missing/";
    TBoxWatcher boxes;
    Click("btnStart");
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 60000));
    EXPECT_TRUE(WaitPage(TReaderFrame::pgStart));
    EXPECT_TRUE(Find("btnStart")->isEnabled());
}

// Closing while READ INFO waits for a silent logger: the job is asked to end,
// the window closes once it has, and goes without waiting on anything.
TEST_F(QirKaWindow, ClosingDuringAJobEndsTheJobFirst)
{
    logger->SetSilent(true);
    modular::TfrmMain& w = Open({"r:y", "p:" + logger->PortName()});
    ASSERT_TRUE(WaitPage(TReaderFrame::pgProgress));
    ASSERT_TRUE(SpinUntil([&] { return logger->CountRequests(0) > 0; }, 30000));
    w.close();
    EXPECT_TRUE(w.isVisible()); // refused until the job has ended
    ASSERT_TRUE(SpinUntil([&] { return !w.isVisible(); }, 30000));
    FWindow.reset();
}

// File mode 2: the first name is taken from the dialog; the second dialog
// cancelled and Yes keeps the first file; cancelling the first saves nothing.
TEST_F(QirKaWindow, NamingByDialog)
{
    RegReader.FileMode = 2;
    for (bool bFirstCancelled : {false, true}) {
        SCOPED_TRACE(bFirstCancelled);
        for (auto& f : readerui::FilesIn(DataDir())) fs::remove(DataDir() + f);
        TBoxWatcher boxes;
        boxes.Answers = {QMessageBox::Yes};
        Open({"p:" + logger->PortName()});
        Click("btnStart");
        ASSERT_TRUE(WaitPage(TReaderFrame::pgInfo, 60000));
        Click("btnInfoSelect");
        if (bFirstCancelled) {
            WhenModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, "QFileDialog");
        } else {
            WhenModal([&](QWidget* w) {
                static_cast<QDialog*>(w)->accept();
                WhenModal([&](QWidget* w2) { static_cast<QDialog*>(w2)->reject(); }, "QFileDialog");
            }, "QFileDialog");
        }
        Click("btnInfoOK");
        if (bFirstCancelled) {
            ASSERT_TRUE(SpinUntil([&] { return FWindow->ActivePage() == TReaderFrame::pgStart; }, 60000));
            EXPECT_TRUE(boxes.Texts.empty()); // a cancel is no error
            EXPECT_TRUE(readerui::FilesIn(DataDir()).empty());
        } else {
            ASSERT_TRUE(WaitPage(TReaderFrame::pgFinish, 60000));
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Texts[0], "Sollen bereits benannte Dateien gespeichert werden ?");
            EXPECT_EQ(readerui::FilesIn(DataDir()), std::vector<std::string>{"QIRQK_120510_150532.qir"});
        }
        FWindow.reset();
    }
}

// ---- the program ----

// qirka_reader from a folder of its own with stand-ins that write down their
// arguments, as the loader starts it; then the real converter on its file.
TEST(QirKaReaderProgram, ReadsAtOnceAndStartsTheOutputPrograms)
{
    using readerui::Lines;
    using readerui::WaitForFile;
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        const readerui::TProgramFolder run(QIR_BIN_DIR "/qirka_reader", {"qir2csv", "qir_viewer", "qir_output"}, 0,
                                           mode);
        const std::string& bin = run.Bin;
        const std::string& data = run.Data;
        auto k = sim::MakeQirKaWithRecordings();
        sim::TSimLogger logger(sim::TFamily::Crc16, k, 115200);
        const pid_t pid = run.Start({"r:y", "p:" + logger.PortName()});
        ASSERT_GT(pid, 0);
        const std::string file = data + "QIRQK_120510_150532.qir";
        const bool started = WaitForFile(bin + (mode == 3 ? "qir_viewer.args" : "qir_output.args"), 60000) &&
                             (mode != 3 || WaitForFile(bin + "qir2csv.args", 10000));
        kill(pid, SIGTERM);
        WaitExit(pid, 30000);
        ASSERT_TRUE(started);
        if (mode == 3) {
            EXPECT_EQ(Lines(bin + "qir2csv.args"), (std::vector<std::string>{file, data + "QIRQK_120510_150532.csv"}));
            EXPECT_EQ(Lines(bin + "qir_viewer.args"), std::vector<std::string>{file});
            EXPECT_FALSE(fs::exists(bin + "qir_output.args"));
        } else {
            EXPECT_EQ(Lines(bin + "qir_output.args"), std::vector<std::string>{file});
            EXPECT_FALSE(fs::exists(bin + "qir2csv.args"));
            // The real converter takes the file.
            const std::string csv = data + "out.csv";
            ASSERT_EQ(run.Convert(QIR_BIN_DIR "/qir2csv", file, csv), 1); // converted
            const std::vector<std::string> lines = Lines(csv);
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("*DATA", 0) == 0; });
            ASSERT_NE(at, lines.end());
            EXPECT_EQ(lines.end() - at - 1, 120); // one line per row
        }
    }
}

} // namespace
