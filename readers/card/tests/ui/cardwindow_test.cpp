// The card reader's window offscreen on a built card file: the wizard from the
// open dialog to the saved files, the result file "f:", the trace "d:", the
// fixed format "t:", and the refusals of an empty recording and of a save
// without channels.
#include <gtest/gtest.h>
#include "foundation/tests/ui/ScreenFit.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "readers/card/ui/uCardLanguage.h"
#include <QStackedWidget>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "datafile/tests/TempDirTest.h"
#include "device/uBufferData.h"
#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "foundation/tests/ui/ShownTexts.h"
#include "foundation/tests/ui/UiTestHelpers.h"
#include "foundation/uAtomicFile.h"
#include "foundation/uDateTime.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/card/ui/uCardMain.h"
#include "readers/card/uDebug.h"
#include "readers/uRecord.h"
#include "sim/SimCardFile.h"
#include "tools/mat/tests/MatReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using card::TfrmMain;

namespace {

// One second in the ticks of the sample times; the 40 samples of SetUp lie one second apart, so a
// cut at 10 s leaves 30.
constexpr int64_t cSec = 1024000;

// Builds a card file with one good and one empty recording for each test, and opens the window
// with its dialogs and program starts replaced by functions that answer at once and note what they
// were asked.
class CardWindow : public TTempDirTest {
protected:
    void SetUp() override
    {
        TTempDirTest::SetUp();
        setenv("QIR_CONFIG_HOME", Path("config").c_str(), 1);
        std::filesystem::create_directories(Path("run"));
        std::filesystem::permissions(Path("run"), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
        // The threads end through calls run on this thread.
        InstallQtSynchronize();
        qirpe::RegisterQirPeModel();
        qirta::RegisterQirTaModel();
        // The folder of the proposed file names: the tests expect their saved files directly in
        // the temporary folder.
        RegCommon.sRegFileDir = FDir.string() + "/";
        RegCommon.bRegCheckRange = true;
        RegReader.OutputMode = 3;
        sim::TSimCardFile f(30);
        sim::TSimCardIdentity ta;
        ta.SN = 4711;
        // Bits 0 and 7, the two channels that get samples below; the channel page lists exactly
        // these.
        ta.MaskA = 0x0081;
        // Days since 2000-01-01: 4900 days lead to 2013-06-01 and the half day to 12:00:00, the
        // start that the record list and the file names show.
        const int64_t t0 = DaysToTicks(4900.5);
        std::vector<sim::TSimSample> s;
        for (int i = 0; i < 40; ++i) {
            s.push_back({0, int16_t(10000 + i), t0 + i * cSec});
            s.push_back({7, int16_t(320 + i), t0 + i * cSec});
        }
        const auto r = sim::WriteCardRecording(f, 0, ta, sim::TSimPageFormat::QirTa, 0, t0, s, 8);
        // A recording of one page without samples.
        ta.SN = 99;
        // Placed right behind the pages of the first recording. The other serial number keeps it
        // from being taken as a continuation, so the list shows two recordings.
        f.PutHeaderUnit(r.Pages, ta, 0, sim::TPageEncoder::cStart, 1000, 0);
        f.Save(Path("qir.dat"));
    }
    // The trace file and the lists live as long as the process, not the window. They are emptied
    // here so that the next test starts without recordings, and the trace is closed while the
    // temporary folder is still in use.
    void TearDown() override
    {
        card::CloseDebugFile();
        QirList().Clear();
        RecInfoList().Clear();
        SaveBufferList().Clear();
        ReadBufferList().ClearAll();
        SetCommandLine(std::vector<std::string>{"test"});
        TTempDirTest::TearDown();
    }
    // Opens the window as if started with Params. The constructor takes no switches, so the
    // command line has to be set before the window is made.
    std::unique_ptr<TfrmMain> Open(const std::vector<std::string>& Params = {})
    {
        std::vector<std::string> args = {"QirKoda_reader"};
        args.insert(args.end(), Params.begin(), Params.end());
        SetCommandLine(args);
        auto w = std::make_unique<TfrmMain>();
        QirDlg.SetMainWindow(w.get());
        // Stands in for the open dialog: every read gets the file built by SetUp.
        w->OpenCardFile = [this](const std::string&, std::string& f) {
            f = Path("qir.dat");
            return true;
        };
        // Accepts the proposed name unchanged and notes it, so a test can check both the name and
        // how often it was asked for. A test may put its own function here after Open returns.
        w->SaveFileDialog = [this](int, const std::string& proposed, std::string& f) {
            proposed_.push_back(proposed);
            f = proposed;
            return true;
        };
        // Starts nothing; it notes the program and its first parameter and reports success. A call
        // without parameters would throw at p.at(0).
        w->RunProgram = [this](const std::string& n, const std::vector<std::string>& p) {
            started.push_back(n + " " + p.at(0));
            return true;
        };
        w->show();
        return w;
    }
    QPushButton* Btn(TfrmMain& w, const char* n) { return w.findChild<QPushButton*>(n); }
    // Qt ignores a click on a disabled button, so the check turns a step that would silently do
    // nothing into a failure. The assertion leaves only this helper; the test itself goes on to
    // its next line.
    void Click(TfrmMain& w, const char* n)
    {
        QPushButton* b = Btn(w, n);
        ASSERT_TRUE(b && b->isEnabled()) << n;
        b->click();
    }
    // Pictures of the pages on request (QIR_SCREENSHOT_DIR).
    static void Picture(TfrmMain& w, const char* name)
    {
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            w.grab().save(QString::fromStdString(std::string(dir) + "/card_reader_" + name + ".png"));
    }
    // For pages reached through a worker thread: its end arrives as a call on this thread, so
    // events must be processed while waiting. Pages that change within the click are checked
    // directly with ActivePage.
    bool WaitPage(TfrmMain& w, int page) { return SpinUntil([&] { return w.ActivePage() == page; }, 20000); }

    std::vector<std::string> proposed_, started;
};

} // namespace

TEST_F(CardWindow, SaveMeasurementFileThenMatFile)
{
    const std::string res = Path("result.txt");
    auto w = Open({"f:" + res});
    Click(*w, "btnStart");
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgInfo));
    auto* recs = w->findChild<QTreeWidget*>("lvwInfoRecords");
    ASSERT_EQ(recs->topLevelItemCount(), 2);
    EXPECT_EQ(recs->topLevelItem(0)->text(1), "4711");
    // The start 4900.5 of SetUp, written as date and time.
    EXPECT_EQ(recs->topLevelItem(0)->text(2), "2013-06-01 12:00:00");
    Picture(*w, "records");
    Click(*w, "btnInfoOK");
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgCutterChannels));
    Picture(*w, "channels");
    auto* chans = w->findChild<QTreeWidget*>("lvwCutChannels");
    ASSERT_EQ(chans->topLevelItemCount(), 2);
    EXPECT_EQ(chans->topLevelItem(1)->text(2), "T");
    EXPECT_EQ(chans->topLevelItem(1)->text(4), "40");
    // No channel ticked: no next step.
    chans->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    chans->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(Btn(*w, "btnCutChannelsNext")->isEnabled());
    // Only T goes on; p stays unticked for both saves of this test.
    chans->topLevelItem(1)->setCheckState(0, Qt::Checked);
    Click(*w, "btnCutChannelsNext");
    EXPECT_EQ(w->findChild<QLineEdit*>("edtCutTimeStart")->text(), "2013-06-01 12:00:00");
    // Seconds from the start of the recording; the samples at 0 to 9 s drop out and 30 of the 40
    // remain.
    w->findChild<QLineEdit*>("vedCutTimeBegin")->setText("10");
    Picture(*w, "time");
    Click(*w, "btnCutTimeNext");
    Picture(*w, "file");
    Click(*w, "btnCutFileNext");
    ASSERT_EQ(w->ActivePage(), TfrmMain::pgOptionFile);
    Click(*w, "btnOptionFileNext");
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgFinish));
    // Serial number and start of the recording. The cut does not move the time in the name: it
    // stays 12:00:00 although the data begin at 12:00:10.
    const std::string qir = FDir.string() + "/QIR4711_130601_120000.qir";
    EXPECT_EQ(proposed_, std::vector<std::string>{qir});
    EXPECT_TRUE(std::filesystem::exists(qir));
    // Both programs get the saved file, the CSV conversion before the viewer.
    EXPECT_EQ(started, (std::vector<std::string>{"qir2csv.exe " + qir, "qir_viewer.exe " + qir}));
    Picture(*w, "finish");

    // Again as MAT: the same data, the next free name, no programs started.
    Click(*w, "btnFinishRepeat");
    ASSERT_EQ(w->ActivePage(), TfrmMain::pgCutterChannels);
    // The pages keep their entries after the repeat: T alone is ticked and the begin is still 10
    // s, which the 30 columns of the MAT file confirm.
    Click(*w, "btnCutChannelsNext");
    Click(*w, "btnCutTimeNext");
    // Entry 1 is the MAT format; the file saved before used entry 0, QIR.
    w->findChild<QComboBox*>("cbxCutFileFormat")->setCurrentIndex(1);
    Click(*w, "btnCutFileNext");
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgFinish));
    const std::string mat = FDir.string() + "/QIR4711_130601_120000.mat";
    const TMatFile f = TMatReader::ReadFile(mat);
    const TMatVar& q = *f.Find("QIR");
    EXPECT_EQ(q.Dims, (std::vector<int32_t>{2, 30})); // channel T from 10 s on
    // Still the two starts of the first save: a MAT file starts neither program.
    EXPECT_EQ(started.size(), 2u);
    // The window goes first, so that its result file is complete and closed when it is read.
    w.reset();
    std::istringstream in(Read("result.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // One heading line beginning with QIR, then the path of each saved file in the order of
    // saving.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 4), "QIR ");
    EXPECT_EQ(lines[1], qir);
    EXPECT_EQ(lines[2], mat);
}

// A save that fails (another program is writing the chosen name) leaves
// nothing of length 0 under the name: while its error box is up the name is
// only reserved, so the numbering passes it by, and an earlier file chosen
// again keeps its contents; back at the start page the name is free.
TEST_F(CardWindow, AFailedSaveLeavesNoEmptyFileUnderTheName)
{
    const std::string qir = FDir.string() + "/QIR4711_130601_120000.qir";
    // The first round has no file under the name, the second has one whose contents must survive
    // the failed save.
    for (const bool bEarlier : {false, true}) {
        SCOPED_TRACE(bEarlier ? "an earlier file chosen again" : "a new name");
        if (bEarlier) Write("earlier", "QIR4711_130601_120000.qir");
        auto w = Open();
        // Replaces the function set by Open: the proposal would step aside from the earlier file,
        // while this test needs the same name in both rounds.
        w->SaveFileDialog = [&](int, const std::string&, std::string& f) {
            f = qir;
            return true;
        };
        Click(*w, "btnStart");
        ASSERT_TRUE(WaitPage(*w, TfrmMain::pgInfo));
        Click(*w, "btnInfoOK");
        ASSERT_TRUE(WaitPage(*w, TfrmMain::pgCutterChannels));
        Click(*w, "btnCutChannelsNext");
        Click(*w, "btnCutTimeNext");
        Click(*w, "btnCutFileNext");
        ASSERT_EQ(w->ActivePage(), TfrmMain::pgOptionFile);
        // Plays the other program: it holds the name from before the save starts until the end of
        // the round, so the save cannot get it.
        TAtomicFile other(qir);
        bool boxUp = false, reservedWithBoxUp = false;
        std::string withBoxUp = "(none)", nextWithBoxUp;
        // Set up before the click because the error box runs its own event loop, and the state
        // during the box can be seen only from inside it. The box must be closed here or the
        // wizard would never go on.
        WhenModal([&](QWidget* box) {
            boxUp = true;
            withBoxUp = std::filesystem::exists(qir) ? Read("QIR4711_130601_120000.qir") : "(none)";
            reservedWithBoxUp = IsFileNameReserved(qir);
            // Asks for a free name as a second save would. In the first round no file exists, so
            // the ending _1 can come only from the reservation.
            TFileNameEx next{FDir.string() + "/", "QIR4711_130601_120000", "", ".qir"};
            if (MakeUniqueFileName(next)) nextWithBoxUp = next.name;
            box->close();
        });
        Click(*w, "btnOptionFileNext");
        ASSERT_TRUE(SpinUntil([&] { return boxUp; }, 20000));
        // A failed save leads to the start page and not to the finish page; the reservation is
        // expected to be gone from there on.
        ASSERT_TRUE(WaitPage(*w, TfrmMain::pgStart));
        const std::string kept = bEarlier ? "earlier" : "(none)";
        EXPECT_EQ(withBoxUp, kept);
        EXPECT_TRUE(reservedWithBoxUp);
        EXPECT_EQ(nextWithBoxUp, "QIR4711_130601_120000_1");
        EXPECT_EQ(std::filesystem::exists(qir) ? Read("QIR4711_130601_120000.qir") : "(none)", kept);
        // Checked while the other writer still exists, so the reservation of the window itself
        // must have ended, not just the round.
        EXPECT_FALSE(IsFileNameReserved(qir));
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(CardWindow, EmptyRecordingStaysOnTheRecordPage)
{
    auto w = Open();
    Click(*w, "btnStart");
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgInfo));
    auto* recs = w->findChild<QTreeWidget*>("lvwInfoRecords");
    // The second entry is the recording of serial number 99, which has a header but no samples.
    recs->setCurrentItem(recs->topLevelItem(1));
    bool shown = false;
    // Must be in place before the click, which may bring up the message; closing it lets the
    // window continue.
    WhenModal([&](QWidget* box) {
        shown = true;
        box->close();
    });
    Click(*w, "btnInfoOK");
    ASSERT_TRUE(SpinUntil([&] { return shown; }, 20000));
    ASSERT_TRUE(WaitPage(*w, TfrmMain::pgInfo));
    // The button is usable again, so the user can choose another recording without reading the
    // card anew.
    EXPECT_TRUE(Btn(*w, "btnInfoOK")->isEnabled());
}

TEST_F(CardWindow, Switches)
{
    {
        // The switch d:1 turns on the trace, shown in the title and written to dbm_dir_0.csv;
        // t:matlab chooses the format and locks the box.
        auto w = Open({"d:1", "t:matlab"});
        EXPECT_TRUE(w->windowTitle().endsWith(" [dbm_dir]")) << w->windowTitle().toStdString();
        auto* fmt = w->findChild<QComboBox*>("cbxCutFileFormat");
        EXPECT_EQ(fmt->currentText(), "MATLAB");
        EXPECT_FALSE(fmt->isEnabled());
    }
    EXPECT_TRUE(std::filesystem::exists(Path("dbm_dir_0.csv")));
    // The trace outlives the window that opened it, so it is closed before the second window is
    // made without one.
    card::CloseDebugFile();
    // Values that are not accepted: x is no trace number, and the format name must be in lower
    // case, so MATLAB in capitals leaves QIR chosen.
    auto w = Open({"d:x", "t:MATLAB"});
    EXPECT_FALSE(w->windowTitle().contains("["));
    EXPECT_EQ(w->findChild<QComboBox*>("cbxCutFileFormat")->currentText(), "QIR");
}

// Every page of the window on a laptop screen in each language: at the start,
// with the record list and with the channels of a recording.
TEST_F(CardWindow, EveryPageFitsTheScreenInEachLanguage)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    // Kept because the language changes below reach beyond this test; it is put back after the
    // last round.
    const TFormatSettings kept = FormatSettings;
    // Turns the notebook's pages directly, without the wizard's steps, so pages not yet reached
    // are measured too. The page shown before is restored, as the following clicks depend on it.
    auto pagesFit = [](TfrmMain& w, const std::string& state) {
        auto* pages = w.findChild<QStackedWidget*>("OvcNotebook1");
        ASSERT_NE(pages, nullptr);
        const int shown = pages->currentIndex();
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            screenfit::ExpectFits(w, state + ", page " + pages->widget(p)->objectName().toStdString());
        }
        pages->setCurrentIndex(shown);
    };
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        // Comes before Open, so that the window is built with the texts of this language.
        ApplyLanguage(card::CardReaderLanguageTable(), lang);
        auto w = Open();
        pagesFit(*w, "start");
        Click(*w, "btnStart");
        ASSERT_TRUE(WaitPage(*w, TfrmMain::pgInfo));
        pagesFit(*w, "records");
        Click(*w, "btnInfoOK");
        ASSERT_TRUE(WaitPage(*w, TfrmMain::pgCutterChannels));
        pagesFit(*w, "channels");
        if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
            w->grab().save(QString::fromStdString(std::string(dir) + "/card_reader_channels_" + std::to_string(lang) +
                                                  ".png"));
        // The window goes before the lists it shows. Without emptying them here the next language
        // would begin with the recordings of this one, as TearDown runs only after all three.
        w.reset();
        QirList().Clear();
        RecInfoList().Clear();
        ReadBufferList().ClearAll();
    }
    ApplyLanguage(card::CardReaderLanguageTable(), 0);
    FormatSettings = kept;
}

// In English and French the window, with the recordings of a card read, shows
// no German row of any table.
TEST_F(CardWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    shown::InEnglishAndFrench(card::CardReaderLanguageTable(), [this](int) {
        // The window must stay open during the check, which looks at the windows that are shown.
        auto w = Open();
        shown::ExpectWindowsShowNoGermanRow();
    });
}
