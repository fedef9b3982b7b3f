// The QirWe reader window against simulated QirWe loggers on pseudo-terminals,
// and what the reader window of every reader shows of the port it was
// started with and of a logger that does not answer.
#include "readers/tests/ui/ReaderWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "device/uQirWe.h"
#include "readers/uReaderCommThread.h"
#include "readers/ui/uMainQirWe.h"

using namespace readerui;

namespace {

// The times are days as a double, so a time of day is added as a fraction: 13:30:15 is 13 * 3600 +
// 30 * 60 + 15 = 48615 seconds, divided by 86400. The stamps beside them are what the tests expect
// in the file names, so a changed time needs changed names too.
const double cDay = sim::SimDays(2024, 5, 14, 0, 0, 0);
const double cT1 = cDay + 10 / 24.0;                              // 240514_100000
const double cT2 = cDay + 12 / 24.0;                              // 240514_120000
const double cT3 = cDay + (13 * 3600 + 30 * 60 + 15) / 86400.0; // 240514_133015

// Joins the recorded box texts for failure messages: a wait that timed out because an unexpected
// box came up then shows its wording.
std::string Boxes(const TBoxWatcher& b)
{
    std::string s;
    for (auto& t : b.Texts) s += "[" + t + "] ";
    return s;
}

// Adds the QirWe side to the shared fixture: its own device list and its own window factory. The
// loggers still go through AddSim, so the simulated port search and the probes know them as they
// do the QirTa ones.
class QirWeWindow : public TReaderWindowTest {
protected:
    void TearDown() override
    {
        // The base goes first: it destroys the window and waits for running port probes. The QirWe
        // list is emptied after that, when the window is gone.
        TReaderWindowTest::TearDown();
        qirwe::QirWeList().Clear();
    }
    sim::TSimLogger& AddQirWe(uint32_t Serial, const std::vector<sim::TSimRecordingPlan>& Plans)
    {
        return AddSim(sim::MakeQirWeWithRecordings(Serial, Plans));
    }
    TReaderFrame& OpenQirWe()
    {
        // The new window is built before reset destroys the one before it. A test that opens
        // several in a loop and must not have two at once has to reset FWindow itself.
        FWindow.reset(CreateQirWeReaderWindow(QirWeReaderProgram()));
        // Set before show, so no output program is really started: the call is noted in Started
        // and reported as successful.
        FWindow->RunProgram = [this](const std::string& sName, const std::vector<std::string>& Params) {
            Started.push_back({sName, Params});
            return true;
        };
        FWindow->show();
        return *FWindow;
    }
    // Compares the whole name, so the ".exe" belongs to it, and counts since Started was last
    // cleared.
    int Count(const std::string& sProgram) const
    {
        return int(std::count_if(Started.begin(), Started.end(), [&](const TStart& s) { return s.sName == sProgram; }));
    }
};

// The three recordings differ in their number of rows (20, 30, 40), so the row count of a file
// tells which recording went into it.
TEST_F(QirWeWindow, TwoCheckedRowsAreDownloadedInOneReadAndWrittenAsTwoFiles)
{
    auto& logger = AddQirWe(4711, {{cT1, 20}, {cT2, 30}, {cT3, 40}});
    RegReader.FileMode = 1;
    RegReader.OutputMode = 3;
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    TReaderFrame& w = OpenQirWe();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    auto* list = Find<QTreeWidget>("lvwInfoRecords");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(2).toStdString(), "Module");
    EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "1");
    // The page comes up with the first row already ticked. Ticking the third as well leaves out
    // the middle one, whose 30 rows must then appear in no file.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/qirwe_reader_records.png"));
    // Counted once the list is complete, so the comparison below covers just what the download
    // itself asks for.
    const int readsBefore = logger.CountRequests(2, 1);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    EXPECT_TRUE(boxes.Texts.empty()) << Boxes(boxes);
    EXPECT_EQ(logger.CountRequests(2, 1), readsBefore); // one READ DATA, no further READ INFO
    EXPECT_EQ(FilesIn(DataDir()),
              (std::vector<std::string>{"QIR4711_240514_100000.qir", "QIR4711_240514_133015.qir"}));
    EXPECT_EQ(LookAt(DataDir() + "QIR4711_240514_100000.qir").Rows, 20);
    EXPECT_EQ(LookAt(DataDir() + "QIR4711_240514_133015.qir").Rows, 40);
    // Two files with both outputs switched on: each program is started once per file, not once per
    // read.
    EXPECT_EQ(Count("qir2csv.exe"), 2);
    EXPECT_EQ(Count("qir_viewer.exe"), 2);
    EXPECT_FALSE(Find<QLabel>("Label1")->isVisibleTo(&w));
    EXPECT_EQ(w.AppTitle(), "QirWe Reader ");

    // The same read-out again: the names already used get "_1".
    Click("btnFinishOk");
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    // FilesIn sorts by character and "." comes before "_", so "..._133015_1.qir" stands after
    // "..._133015.qir" and is the last name.
    EXPECT_EQ(FilesIn(DataDir()).back(), "QIR4711_240514_133015_1.qir");
}

// A recording let run (No) that has only begun has stored nothing yet: the
// recordings before it are offered, and with none the box says what to do.
TEST_F(QirWeWindow, ARecordingLetRunThatHasNoDataYetIsExplained)
{
    struct {
        const char* what;
        std::vector<sim::TSimRecordingPlan> plans;
    } cases[] = {{"an earlier recording", {{cT1, 20}}}, {"nothing before it", {}}};
    // Each pass adds another logger on a port of its own and leaves the earlier one in place. The
    // serial is the same, so it is the "p:" of the new command line that picks the right one.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = sim::MakeQirWeWithRecordings(4711, c.plans);
        auto& logger = AddSim(model);
        // The logger already holds the model here, so the change goes through Modify and not
        // straight to the fields. It has to be done before the window starts its read.
        logger.Modify([&] {
            model->RecCtrl = 3;
            model->PageWords = 0;
            return 0;
        });
        RegReader.FileMode = 1;
        CommandLine({"p:" + logger.PortName()});
        TBoxWatcher boxes;
        // Answers the question about the active recording with No, which lets it run on.
        boxes.Answers = {QMessageBox::No};
        OpenQirWe();
        Click("btnStart");
        if (!c.plans.empty()) {
            ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
            // One row for the finished recording; the running one, still without data, is not
            // listed.
            EXPECT_EQ(Find<QTreeWidget>("lvwInfoRecords")->topLevelItemCount(), 1);
            EXPECT_EQ(boxes.Texts.size(), 1u) << Boxes(boxes); // the question only
            continue;
        }
        // Two boxes are due with nothing to offer: first the question, then the explanation. The
        // window must be back on its start page afterwards.
        ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() >= 2; }, 60000)) << Boxes(boxes);
        ASSERT_TRUE(WaitPage(TfrmMain::pgStart));
        EXPECT_EQ(boxes.Texts[0], rsRecordActive.Text());
        EXPECT_EQ(boxes.Texts[1], "Keine Records vorhanden !\n" + rsRecordingHasNoData.Text());
        EXPECT_EQ(logger.CountRequests(6, 1), 0);
    }
}

// OK with no row checked says so and keeps the list: nothing is read.
TEST_F(QirWeWindow, NoCheckedRowIsRefusedAndTheListStays)
{
    auto& logger = AddQirWe(4711, {{cT1, 20}});
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenQirWe();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    // Building the list may have sent such requests too, so the number is taken now and compared,
    // not expected to be zero.
    const int pageReads = logger.CountRequests(11);
    Click("btnInfoDeselect");
    Click("btnInfoOK");
    // Checked straight after the click without waiting: the box has to come up, and be answered,
    // within the click.
    ASSERT_EQ(boxes.Texts, std::vector<std::string>{"Bitte wählen Sie mindestens einen Record aus !"});
    EXPECT_EQ(FWindow->ActivePage(), TfrmMain::pgInfo);
    EXPECT_EQ(Find<QTreeWidget>("lvwInfoRecords")->topLevelItemCount(), 1);
    EXPECT_EQ(logger.CountRequests(11), pageReads) << "no page was read";
    EXPECT_TRUE(FilesIn(DataDir()).empty());
}

// Also covers how far apart two starts may lie and still count as the same: 299 seconds are
// accepted, an hour is not.
TEST_F(QirWeWindow, SeveralLoggersWithTheSameStartGoIntoOneFileAndALoggerReadTwiceIsRefused)
{
    // The first logger carries a name the user gave it.
    auto named = sim::MakeQirWeWithRecordings(100, {{cT3, 40}});
    // "Lager 7" and five spaces make the 12 characters replaced, so whatever follows in the text
    // area keeps its place. Done before AddSim, while no logger holds the model yet. The padding
    // must not show up in the names expected below.
    named->TextArea.replace(0, 12, "Lager 7     ");
    auto& first = AddSim(named);
    // The recording an hour later is a decoy: were its 5 rows taken as well, the file would hold
    // 70 rows instead of 65.
    auto& second = AddQirWe(200, {{cT3 + 299 / 86400.0, 25}, {cT3 + 3600 / 86400.0, 5}});
    RegReader.FileMode = 1;
    CommandLine({"p:" + first.PortName()});
    TBoxWatcher boxes;
    OpenQirWe();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Find<QCheckBox>("cbxMultipleZeb")->setChecked(true);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext)) << Boxes(boxes);
    auto* port2 = Find<QComboBox>("cbxPort2");
    // The ports arrive from the search after the page is shown. Choosing earlier could find no
    // entry, and findText would then give -1.
    ASSERT_TRUE(SpinUntil([&] { return port2->count() == 2; }));
    auto readFrom = [&](uint32_t Serial) {
        // Looks for the serial anywhere in the entry. Serials used here must not begin with one
        // another: "SN100" would also match "SN1000".
        port2->setCurrentIndex(port2->findText(QString::fromStdString("SN" + std::to_string(Serial)), Qt::MatchContains));
        Click("btnNextContinue");
    };
    readFrom(100); // the first logger again
    auto* next = Find<QPlainTextEdit>("oedNext");
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 30000));
    EXPECT_EQ(boxes.Texts[0], "Dieser QIR wurde schon gelesen !");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    // The refused second read leaves the list with its one line, and the read can go on with
    // another logger.
    EXPECT_EQ(next->toPlainText().toStdString(), "SN100, Lager 7");
    readFrom(200);
    ASSERT_TRUE(SpinUntil([&] { return next->toPlainText().toStdString() == "SN100, Lager 7\nSN200, Simulator"; }, 30000))
        << Boxes(boxes);
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    Click("btnNextSave");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    // The one box is the refusal from before; reading the second logger and saving added none.
    EXPECT_EQ(boxes.Texts.size(), 1u) << Boxes(boxes);
    // Named after the first logger, with the latest first sample of all channels.
    EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{"QIRx100_240514_133514.qir"});
    // 13:30:15 plus 299 seconds is 13:35:14, hence 133514 in the name. Each logger brings two
    // channels, so its name stands twice in the modules and in the logger names.
    const TFileLook look = LookAt(DataDir() + "QIRx100_240514_133514.qir");
    EXPECT_EQ(look.Modules, (std::vector<std::string>{"QIR100", "QIR100", "QIR200", "QIR200"}));
    EXPECT_EQ(look.Rows, 40 + 25);
    EXPECT_EQ(look.LoggerNames, (std::vector<std::string>{"Lager 7", "Lager 7", "Simulator", "Simulator"}));
    (void)second;
}

// All three recordings are selected and FileMode 2 asks for a name for each. The first dialog
// belongs to the latest recording, so 133015 is the one file that can have been named before the
// cancel.
TEST_F(QirWeWindow, CancelledNamingKeepsOnlyTheFilesNamedBeforeOrNoneAtAll)
{
    AddQirWe(4711, {{cT1, 20}, {cT2, 30}, {cT3, 40}});
    RegReader.FileMode = 2;
    RegReader.OutputMode = 1;
    CommandLine({"p:" + FSims[0]->PortName()});
    struct {
        const char* what;
        QMessageBox::StandardButton answer;
        std::vector<std::string> files;
        int conversions;
    } cases[] = {
        {"Yes: the named file is written", QMessageBox::Yes, {"QIR4711_240514_133015.qir"}, 1},
        {"No: nothing is written, the empty reservation goes", QMessageBox::No, {}, 0},
    };
    for (auto& c : cases) {
        // The data folder and Started outlive a pass: a file or a program start left from the one
        // before would spoil the comparisons.
        for (auto& f : FilesIn(DataDir())) fs::remove(DataDir() + f);
        Started.clear();
        TBoxWatcher boxes;
        boxes.Answers = {c.answer};
        OpenQirWe();
        Click("btnStart");
        ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
        Click("btnInfoSelect");
        // The first dialog is accepted, the second cancelled.
        WhenModal([&](QWidget* w) {
            static_cast<QDialog*>(w)->accept();
            // Set up after the first dialog was accepted, so it is the next one that gets
            // cancelled.
            WhenModal([&](QWidget* w2) { static_cast<QDialog*>(w2)->reject(); }, "QFileDialog");
        }, "QFileDialog");
        Click("btnInfoOK");
        // Yes ends on the finish page, No on the start page. The start page counts only together
        // with a box, as the question must have been asked.
        ASSERT_TRUE(SpinUntil([&] {
            return FWindow->ActivePage() == TfrmMain::pgFinish ||
                   (FWindow->ActivePage() == TfrmMain::pgStart && !boxes.Texts.empty());
        })) << c.what;
        EXPECT_EQ(FilesIn(DataDir()), c.files) << c.what;
        EXPECT_EQ(Count("qir2csv.exe"), c.conversions) << c.what;
        ASSERT_FALSE(boxes.Texts.empty()) << c.what;
        EXPECT_EQ(boxes.Texts[0], "Sollen bereits benannte Dateien gespeichert werden ?") << c.what;
        if (!c.files.empty()) {
            // 40 rows prove that the kept file holds its recording and is not just the reserved
            // name.
            EXPECT_EQ(LookAt(DataDir() + c.files[0]).Rows, 40) << c.what;
        }
        // Ends this pass's window while its box watcher still exists, and before the next pass
        // deletes the files.
        FWindow.reset();
    }
}

// A name chosen in a folder that cannot take the file (here a path through a
// file) is refused with the reason and asked for again; the download stays
// and goes into the next name.
TEST_F(QirWeWindow, ANameThatCannotBeWrittenIsAskedForAgainAndTheDownloadIsKept)
{
    AddQirWe(4711, {{cT1, 20}});
    RegReader.FileMode = 2;
    CommandLine({"p:" + FSims[0]->PortName()});
    OpenQirWe();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo));
    // Relies on the single recording being ticked by default and on an empty data folder, as the
    // helper compares the whole folder. It watches the boxes itself and expects exactly one.
    ExpectANameThatCannotBeWrittenAskedForAgain(20);
}

// There is no click on the start button: "r:r" makes the window read by itself once it is open, so
// settings and command line must be complete before that.
TEST_F(QirWeWindow, LowSpeedSwitchMarksTheTitleAndKeepsTheDownloadAt9600Baud)
{
    auto& logger = AddQirWe(4711, {{cT3, 40}});
    RegReader.FileMode = 0;
    CommandLine({"r:r", "b:l", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    TReaderFrame& w = OpenQirWe();
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    const std::string title = w.windowTitle().toStdString();
    // rfind from position 0 can match only at the very start, so this checks what the title begins
    // with.
    EXPECT_EQ(title.rfind("QirWe Reader V", 0), 0u) << title;
    EXPECT_NE(title.find(" [9600 Baud]  ["), std::string::npos) << title;
    EXPECT_EQ(Find<QLabel>("lblBaudrate")->text().toStdString(), "BR= 9600 /1");
    EXPECT_EQ(logger.LineBaud(), 9600);
    // Looks at the rate of each frame and not just at the line's last one: a switch to a higher
    // speed and back during the read would show here.
    for (auto& f : logger.Frames()) EXPECT_EQ(f.Baud, 9600);
    EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{"QIR4711_240514_133015.qir"});
}

// ---- every reader ----

struct TReaderCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* Name;
    bool bQirWe;
};

// Builds on the QirWe fixture because that one can open both kinds of window and clears both
// device lists. Open and AddAny choose by the same parameter, so logger and window always belong
// together.
class EveryReader : public QirWeWindow, public ::testing::WithParamInterface<TReaderCase> {
protected:
    TReaderFrame& Open()
    {
        if (GetParam().bQirWe) return OpenQirWe();
        return OpenWindow();
    }
    sim::TSimLogger& AddAny()
    {
        if (GetParam().bQirWe) return AddQirWe(4711, {{cT3, 10}});
        return AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT3, 10}}));
    }
};

// Nothing is waited for after opening: the text given with "n:" must already be there in place of
// the port's name, without a search having delivered anything.
TEST_P(EveryReader, ThePortOfTheCommandLineStandsInTheBoxAndCaptionBeforeAnySearch)
{
    auto& logger = AddAny();
    CommandLine({"p:" + logger.PortName(), "n:Logger 4711 at the desk"});
    TReaderFrame& w = Open();
    auto* box = Find<QComboBox>("cbxPort");
    ASSERT_GE(box->count(), 1);
    EXPECT_EQ(box->currentText().toStdString(), "Logger 4711 at the desk");
    EXPECT_NE(w.windowTitle().toStdString().find("[Logger 4711 at the desk]"), std::string::npos)
        << w.windowTitle().toStdString();
}

TEST_P(EveryReader, ALoggerThatDoesNotAnswerIsShownAsSuchAndCancelEndsTheRead)
{
    auto& logger = AddAny();
    // Silent before the window opens, as "r:r" starts the read without a click.
    logger.SetSilent(true);
    RegReader.FileMode = 0;
    CommandLine({"r:r", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    TReaderFrame& w = Open();
    // Cuts the wait down to 300 ms, so the message is due long before the 20 seconds allowed
    // below.
    w.NoAnswerAfterMs = 300;
    auto* info = Find<QLabel>("lblInfo");
    ASSERT_TRUE(SpinUntil([&] { return info->text().toStdString() == "Der Logger antwortet nicht !"; }, 20000))
        << info->text().toStdString();
    // The message alone does not end the read: the window stays on its progress page until the
    // user cancels.
    EXPECT_EQ(w.ActivePage(), TfrmMain::pgProgress);
    Click("btnProgressCancel");
    ASSERT_TRUE(WaitPage(TfrmMain::pgStart, 20000));
    EXPECT_TRUE(boxes.Texts.empty()) << Boxes(boxes); // a user abort shows nothing
    EXPECT_TRUE(FilesIn(DataDir()).empty());
}

// Each test runs once per reader, and the last argument puts "QirTa" or "QirWe" at the end of its
// name. Another reader needs an entry here and its branch in Open and AddAny.
INSTANTIATE_TEST_SUITE_P(, EveryReader, ::testing::Values(TReaderCase{"QirTa", false}, TReaderCase{"QirWe", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
