// The reader window against simulated QirTa loggers on pseudo-terminals.
#include "readers/tests/ui/ReaderWindowSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <atomic>
#include <thread>

#include "foundation/uFiles1V1.h"
#include "readers/ui/uMainQirWe.h"
#include "readers/ui/uReaderLanguage.h"
#include "sim/SimPortSearch.h"

using namespace readerui;

namespace {

const double cDay = sim::SimDays(2024, 5, 14, 0, 0, 0);
const double cT1 = cDay + (12 * 3600 + 0 * 60 + 0) / 86400.0;   // 240514_120000
const double cT2 = cDay + (13 * 3600 + 30 * 60 + 15) / 86400.0; // 240514_133015

std::string Boxes(const TBoxWatcher& b)
{
    std::string s;
    for (auto& t : b.Texts) s += "[" + t + "] ";
    return s;
}

class ReaderWindow : public TReaderWindowTest {
protected:
    void SelectPort(QComboBox* box, uint32_t Serial)
    {
        ASSERT_TRUE(SpinUntil([&] { return box->count() == static_cast<int>(FSims.size()); }));
        const int i = box->findText(QString::fromStdString("SN" + std::to_string(Serial)), Qt::MatchContains);
        ASSERT_GE(i, 0);
        box->setCurrentIndex(i);
    }
    // A new window started on a logger of one long recording that it reads at
    // 9600 baud, paced at the line rate: the download is under way. Null when
    // it did not get there.
    sim::TSimLogger* SlowDownloadUnderWay()
    {
        auto model = sim::MakeQirTaWithRecordings(4711, {{cT2, 3000}});
        model->PaceAtLineRate = true;
        auto& logger = AddLogger(model);
        RegReader.FileMode = 0;
        CommandLine({"r:r", "b:l", "p:" + logger.PortName()});
        TfrmMain& w = OpenWindow();
        // The data phase, not the info job before it (which shows the same
        // progress page): the names are reserved once the records are chosen.
        const bool going = SpinUntil([&] {
            return Find<QLabel>("lblInfo")->text().toStdString() == "Daten werden eingelesen .." &&
                   Find<QProgressBar>("omeProgress")->value() > 0;
        }, 60000);
        EXPECT_TRUE(going);
        EXPECT_EQ(w.ActivePage(), TfrmMain::pgProgress);
        return going && w.ActivePage() == TfrmMain::pgProgress ? &logger : nullptr;
    }
    // The same download; then the logger falls silent, and the job has asked
    // once in vain (it would ask again for ever). False when it got not so far.
    bool SilentDuringDownload()
    {
        sim::TSimLogger* slow = SlowDownloadUnderWay();
        if (!slow) return false;
        slow->SetSilent(true);
        const size_t heard = slow->Frames().size();
        return SpinUntil(
            [&] {
                const auto frames = slow->Frames();
                return std::any_of(frames.begin() + long(heard), frames.end(),
                                   [](const sim::TSimFrame& f) { return f.Kind == sim::TFrameKind::Request; });
            },
            60000);
    }
};

// In English and French: the QirTa reader with the record list of a logger,
// and the start pages of the QirSu, QirPe and QirWe readers, show no German
// row of any table.
TEST_F(ReaderWindow, EnglishAndFrenchWindowsShowNoGermanRow)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 120}, {cT2, 50}}));
    TBoxWatcher boxes;
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        ApplyLanguageTexts(FoundationLanguageTable(), language);
        ApplyLanguage(QirTaReaderLanguageTable(), language);
        RegReader.FileMode = 1;
        CommandLine({"r:r", "p:" + logger.PortName()});
        OpenWindow();
        ASSERT_TRUE(WaitPage(TfrmMain::pgInfo, 60000)) << Boxes(boxes);
        ExpectNoGermanShown("qirta_reader_info_" + std::to_string(language));
        FWindow.reset();
        CommandLine({});
        OpenWindow(QirSuReaderProgram());
        shown::ExpectWindowsShowNoGermanRow();
        FWindow.reset();
        ApplyLanguage(QirPeReaderLanguageTable(), language);
        OpenWindow(QirPeReaderProgram());
        shown::ExpectWindowsShowNoGermanRow();
        FWindow.reset();
        ApplyLanguage(QirWeReaderLanguageTable(), language);
        FWindow.reset(CreateQirWeReaderWindow(QirWeReaderProgram()));
        FWindow->show();
        shown::ExpectWindowsShowNoGermanRow();
        FWindow.reset();
    }
    EXPECT_TRUE(boxes.Texts.empty()) << Boxes(boxes);
    ApplyLanguageTexts(FoundationLanguageTable(), 0);
    ApplyLanguage(QirTaReaderLanguageTable(), 0);
}

TEST_F(ReaderWindow, StartedWithReadAtOnceDownloadsTheNewestRecordingIntoATimeNamedFile)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 120}, {cT2, 50}}));
    RegReader.FileMode = 0;
    RegReader.OutputMode = 1;
    CommandLine({"r:r", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    TfrmMain& w = OpenWindow();

    // Before the first idle moment: the progress page with the READ INFO text.
    EXPECT_EQ(w.ActivePage(), TfrmMain::pgProgress);
    EXPECT_EQ(Find<QLabel>("lblInfo")->text().toStdString(), "Kopfinformationen werden eingelesen ..");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    EXPECT_TRUE(boxes.Texts.empty());

    const std::string name = "QIR4711_240514_133015.qir";
    EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{name});
    const TFileLook look = LookAt(DataDir() + name);
    EXPECT_EQ(look.Blocks, (std::vector<int>{btHeader, btCreator, btStart, btModule, btLoggerName, btClassVersion,
                                             btClockDiff, btChannel, btUnit, btLimits, btCalibration, btData}));
    EXPECT_EQ(look.Modules, (std::vector<std::string>{"QIR4711", "QIR4711"}));
    EXPECT_EQ(look.Rows, 50);
    EXPECT_EQ(look.FirstRowTime, 0.0);
    EXPECT_EQ(Find<QPlainTextEdit>("oedResult")->toPlainText().toStdString(), DataDir() + name);
    EXPECT_TRUE(Find<QLabel>("Label1")->isVisibleTo(&w)); // the acceleration note of the QirTa reader
    EXPECT_NE(Find<QLabel>("lblBaudrate")->text().toStdString().find("BR= 230400 /"), std::string::npos);
    EXPECT_EQ(w.AppTitle(), "QirTa Reader ");
    EXPECT_EQ(w.windowTitle().toStdString().rfind("QirTa Reader  V", 0), 0u);

    // The CSV converter with the file and the same name as ".csv", as two arguments.
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0].sName, "qir2csv.exe");
    EXPECT_EQ(Started[0].Params, (std::vector<std::string>{DataDir() + name, DataDir() + "QIR4711_240514_133015.csv"}));

    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/qirta_reader_finished.png"));
}

// The note that no port was found is for an empty port box: a port handed
// over with "p:" (as the loader starts a reader) stands in the box without it,
// also when the window's own search does not find that port.
TEST_F(ReaderWindow, TheNoPortNoteIsShownOnlyWithAnEmptyPortBox)
{
    struct TCase {
        std::vector<std::string> Args;
        int Ports;
        bool Note;
    };
    const TCase cases[] = {{{"p:ttyQIR_not_searched"}, 1, false}, {{}, 0, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.size());
        CommandLine(c.Args);
        OpenWindow();
        // The second port box is filled when the search has reported.
        auto* box2 = Find<QComboBox>("cbxPort2");
        auto* note = Find<QLabel>("lblNoPort");
        ASSERT_TRUE(SpinUntil([&] { return box2->count() == c.Ports && note->isHidden() != c.Note; }, 60000))
            << box2->count();
        EXPECT_EQ(Find<QComboBox>("cbxPort")->count(), c.Ports);
        if (c.Ports) {
            EXPECT_EQ(Find<QComboBox>("cbxPort")->currentText().toStdString(), "ttyQIR_not_searched");
        }
        // Still so a while later, when every search of the start has reported.
        ASSERT_TRUE(SpinUntil([] { return !IsPortSearchRunning(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(note->isHidden(), !c.Note);
    }
}

TEST_F(ReaderWindow, TheQirPeReaderReadsAQirPeWithItsOwnTitleAndWithoutTheAccelerationNote)
{
    auto& logger = AddLogger(sim::MakeQirPeWithRecordings(200013, {{cT1, 30}, {cT2, 20}}));
    RegReader.FileMode = 0;
    CommandLine({"r:r", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    TfrmMain& w = OpenWindow(QirPeReaderProgram());
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{"QIR200013_240514_133015.qir"});
    EXPECT_EQ(LookAt(DataDir() + "QIR200013_240514_133015.qir").Rows, 20);
    EXPECT_FALSE(Find<QLabel>("Label1")->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle().toStdString().rfind("QirPeB Reader  V", 0), 0u);
    EXPECT_EQ(w.AppTitle(), "QirPeB Reader ");
}

TEST_F(ReaderWindow, OneFilePerCheckedRecordingAndTheProgramsOfTheOutputMode)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 120}, {cT2, 50}}));
    RegReader.FileMode = 1;
    RegReader.OutputMode = 3;
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    TfrmMain& w = OpenWindow();
    ASSERT_EQ(w.ActivePage(), TfrmMain::pgStart);
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);

    auto* list = Find<QTreeWidget>("lvwInfoRecords");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "2024-05-14 13:30:15"); // newest first
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "2024-05-14 12:00:00");
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "OK");
    if (const char* dir = std::getenv("QIR_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(dir) + "/qirta_reader_records.png"));

    Click("btnInfoSelect");
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    const std::string newest = DataDir() + "QIR4711_240514_133015.qir";
    const std::string older = DataDir() + "QIR4711_240514_120000.qir";
    EXPECT_EQ(FilesIn(DataDir()), (std::vector<std::string>{GetFileName(older), GetFileName(newest)}));
    EXPECT_EQ(LookAt(newest).Rows, 50);
    EXPECT_EQ(LookAt(older).Rows, 120);

    // In list order: per file the converter, then the viewer.
    ASSERT_EQ(Started.size(), 4u);
    EXPECT_EQ(Started[0].sName, "qir2csv.exe");
    EXPECT_EQ(Started[0].Params, (std::vector<std::string>{newest, ReplaceFileExt(newest, ".csv")}));
    EXPECT_EQ(Started[1].sName, "qir_viewer.exe");
    EXPECT_EQ(Started[1].Params, std::vector<std::string>{newest});
    EXPECT_EQ(Started[3].Params, std::vector<std::string>{older});

    // A second read-out of the same recording gets a name of its own.
    Click("btnFinishOk");
    ASSERT_TRUE(WaitPage(TfrmMain::pgStart));
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish));
    EXPECT_TRUE(CheckFileExists(DataDir() + "QIR4711_240514_133015_1.qir"));
}

TEST_F(ReaderWindow, TwelveFilesStartTwelveConversionsButElevenViewers)
{
    std::vector<sim::TSimRecordingPlan> plans;
    for (int i = 0; i < 12; ++i) plans.push_back({cT1 + i / 24.0, 3});
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, plans));
    RegReader.OutputMode = 3;
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Click("btnInfoSelect");
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish, 60000)) << Boxes(boxes);
    EXPECT_EQ(FilesIn(DataDir()).size(), 12u);
    int csv = 0, viewer = 0;
    for (auto& s : Started) (s.sName == "qir2csv.exe" ? csv : viewer)++;
    EXPECT_EQ(csv, 12);
    EXPECT_EQ(viewer, 11);
}

TEST_F(ReaderWindow, FileModeTwoAsksForEveryNameAndACancelledDialogEndsQuietly)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 20}, {cT2, 10}}));
    RegReader.FileMode = 2;
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Click("btnInfoSelect");

    // The first dialog proposes the automatic name; the user types another.
    // The second keeps its proposal.
    std::vector<std::string> proposals;
    WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        proposals.push_back(edit->text().toStdString());
        edit->setText("mine");
        static_cast<QDialog*>(d)->accept();
        WhenModal([&](QWidget* w2) {
            auto* d2 = qobject_cast<QFileDialog*>(w2);
            proposals.push_back(d2->findChild<QLineEdit*>("fileNameEdit")->text().toStdString());
            static_cast<QDialog*>(d2)->accept();
        }, "QFileDialog");
    }, "QFileDialog");
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish)) << Boxes(boxes);
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[0], "QIR4711_240514_133015.qir");
    EXPECT_EQ(proposals[1], "QIR4711_240514_120000.qir");
    EXPECT_EQ(FilesIn(DataDir()), (std::vector<std::string>{"QIR4711_240514_120000.qir", "mine.qir"}));
    EXPECT_EQ(LookAt(DataDir() + "mine.qir").Rows, 10);

    // Cancelled: no message, back to the start page, nothing read.
    Click("btnFinishOk");
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo));
    const int pages = logger.Modify([&] { return FModels[0]->PageReads; });
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, "QFileDialog");
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgStart));
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(logger.Modify([&] { return FModels[0]->PageReads; }), pages);
    EXPECT_EQ(FilesIn(DataDir()).size(), 2u);
}

// A name chosen where no file can be made is refused with the reason and
// asked for again before anything is downloaded.
TEST_F(ReaderWindow, FileModeTwoAsksAgainForANameThatCannotBeWritten)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT2, 10}}));
    RegReader.FileMode = 2;
    CommandLine({"p:" + logger.PortName()});
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo));
    ExpectANameThatCannotBeWrittenAskedForAgain(10);
}

// With automatic names, a data folder that cannot take the file (here one
// where the system makes no files) says so before the download, which would
// be lost at the save otherwise.
TEST_F(ReaderWindow, ADataFolderThatCannotTakeTheFileIsNamedBeforeTheDownload)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT2, 10}}));
    fs::create_directory_symlink("/proc", DataDir() + "system");
    RegCommon.sRegFileDir = DataDir() + "system/";
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    const int pages = logger.Modify([&] { return FModels[0]->PageReads; });
    Click("btnInfoOK");
    ASSERT_EQ(boxes.Texts.size(), 1u);
    const std::string says = "Datei [" + DataDir() + "system/QIR4711_240514_133015.qir] kann nicht erstellt werden !\n";
    EXPECT_EQ(boxes.Texts[0].substr(0, says.size()), says);
    EXPECT_GT(boxes.Texts[0].size(), says.size()) << "and why";
    EXPECT_EQ(FWindow->ActivePage(), TfrmMain::pgStart);
    EXPECT_EQ(logger.Modify([&] { return FModels[0]->PageReads; }), pages) << "nothing was downloaded";
}

TEST_F(ReaderWindow, RecordPageRefusesNoCheckedRowAndSeveralRowsForSeveralLoggers)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 20}, {cT2, 20}}));
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    const int readRequests = logger.CountRequests(11);

    Click("btnInfoDeselect");
    Click("btnInfoOK");
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 1; }));
    EXPECT_EQ(boxes.Texts[0], "Bitte wählen Sie mindestens einen Record aus !");

    Find<QCheckBox>("cbxMultipleQir")->setChecked(true);
    Click("btnInfoSelect");
    Click("btnInfoOK");
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 2; }));
    EXPECT_EQ(boxes.Texts[1], "Beim Lesen mehrerer QIR kann nur ein Record gewählt werden !");

    // Nothing started: still the record page, no page read, no file.
    EXPECT_EQ(FWindow->ActivePage(), TfrmMain::pgInfo);
    EXPECT_TRUE(Find("btnInfoOK")->isEnabled());
    EXPECT_EQ(logger.CountRequests(11), readRequests);
    EXPECT_TRUE(FilesIn(DataDir()).empty());
}

TEST_F(ReaderWindow, SeveralLoggersWithOneStartTimeGoIntoOneFileAndNoLoggerTwice)
{
    // The second logger's newest recording started 299 s after the first's
    // (accepted); its older one is far off.
    auto& first = AddLogger(sim::MakeQirTaWithRecordings(100, {{cT1, 30}, {cT2, 40}}));
    AddLogger(sim::MakeQirTaWithRecordings(200, {{cT1 - 1, 10}, {cT2 + 299 / 86400.0, 25}}));
    RegReader.FileMode = 1;
    RegReader.OutputMode = 2;
    CommandLine({"p:" + first.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    auto* port2 = Find<QComboBox>("cbxPort2");
    auto* next = Find<QPlainTextEdit>("oedNext");
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Find<QCheckBox>("cbxMultipleQir")->setChecked(true);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    EXPECT_EQ(next->toPlainText().toStdString(), "SN100");

    SelectPort(port2, 200);
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return next->toPlainText().toStdString() == "SN100\nSN200"; }, 30000))
        << (boxes.Texts.empty() ? "" : boxes.Texts[0]);
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));

    // The first logger again: refused, the window stays on the page.
    SelectPort(port2, 100);
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 1; }, 30000));
    EXPECT_EQ(boxes.Texts[0], "Dieser QIR wurde schon gelesen !");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    EXPECT_EQ(QirList().Count(), 2);

    Click("btnNextSave");
    ASSERT_TRUE(WaitPage(TfrmMain::pgFinish));
    const std::string name = "QIR100x_240514_133015.qir";
    EXPECT_EQ(FilesIn(DataDir()), std::vector<std::string>{name});
    const TFileLook look = LookAt(DataDir() + name);
    EXPECT_EQ(look.Modules, (std::vector<std::string>{"QIR100", "QIR100", "QIR200", "QIR200"}));
    // Rows at the 40 times of the first logger and the 25 of the second (299 s later).
    EXPECT_EQ(look.Rows, 40 + 25);
    ASSERT_EQ(Started.size(), 1u); // once, for the one file
    EXPECT_EQ(Started[0].sName, "qir_viewer.exe");
    EXPECT_EQ(Started[0].Params, std::vector<std::string>{DataDir() + name});
}

TEST_F(ReaderWindow, ALoggerWhoseRecordingStarted300SecondsLaterIsRefused)
{
    auto& first = AddLogger(sim::MakeQirTaWithRecordings(100, {{cT2, 10}}));
    AddLogger(sim::MakeQirTaWithRecordings(200, {{cT2 + 300 / 86400.0, 10}}));
    CommandLine({"p:" + first.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Find<QCheckBox>("cbxMultipleQir")->setChecked(true);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    SelectPort(Find<QComboBox>("cbxPort2"), 200);
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] { return boxes.Texts.size() == 1; }, 30000));
    EXPECT_EQ(boxes.Texts[0], "Dieser QIR enthält keinen Record mit der gewünschten Startzeit !");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    EXPECT_EQ(Find<QPlainTextEdit>("oedNext")->toPlainText().toStdString(), "SN100");
    EXPECT_EQ(QirList().Count(), 1);
}

TEST_F(ReaderWindow, ALoggerLostDuringItsDownloadLeavesNeitherModelNorBuffers)
{
    auto& first = AddLogger(sim::MakeQirTaWithRecordings(100, {{cT2, 10}}));
    auto& second = AddLogger(sim::MakeQirTaWithRecordings(200, {{cT2, 3000}}));
    CommandLine({"p:" + first.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    Click("btnStart");
    ASSERT_TRUE(WaitPage(TfrmMain::pgInfo)) << Boxes(boxes);
    Find<QCheckBox>("cbxMultipleQir")->setChecked(true);
    Click("btnInfoOK");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    const int buffersOfFirst = ReadBufferList().Count();

    // The second logger falls silent during its download: its first 32 replies
    // take it some pages into its data, then it leaves a page request (command
    // 11) unanswered. A loaded machine cannot let the download end first.
    // The user gives up.
    SelectPort(Find<QComboBox>("cbxPort2"), 200);
    second.Inject(sim::TFault::None, 32);
    second.Inject(sim::TFault::Drop, 1000);
    Click("btnNextContinue");
    ASSERT_TRUE(SpinUntil([&] {
        const auto frames = second.Frames();
        return std::any_of(frames.begin(), frames.end(), [](const sim::TSimFrame& f) {
            return f.Kind == sim::TFrameKind::Request && (f.Bytes[0] & 0x3F) == 11 && !f.Answered;
        });
    }, 30000));
    EXPECT_EQ(Find<QLabel>("lblInfo")->text().toStdString(), "Daten werden eingelesen ..");
    EXPECT_GT(Find<QProgressBar>("omeProgress")->value(), 0);
    second.SetSilent(true);
    Click("btnProgressCancel");
    ASSERT_TRUE(WaitPage(TfrmMain::pgNext));
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_EQ(QirList().Count(), 1);
    EXPECT_EQ(ReadBufferList().Count(), buffersOfFirst);
    for (int i = 0; i < ReadBufferList().Count(); ++i)
        EXPECT_EQ(ReadBufferList().GetItem(i)->LinkQir(), QirList().GetItem(0));
}

TEST_F(ReaderWindow, NoFreeFileNameFailsWithAMessageAndOverwritesNothing)
{
    auto& logger = AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT2, 10}}));
    RegReader.FileMode = 0;
    const std::string base = DataDir() + "QIR4711_240514_133015";
    FTemp.Touch("data/QIR4711_240514_133015.qir", "keep");
    for (int i = 1; i < 100; ++i) FTemp.Touch("data/QIR4711_240514_133015_" + std::to_string(i) + ".qir", "keep");
    CommandLine({"r:r", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    OpenWindow();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Texts.empty(); }, 30000));
    EXPECT_EQ(boxes.Texts[0], "Es ist kein freier Dateiname für \"" + base + ".qir\" mehr vorhanden !");
    ASSERT_TRUE(WaitPage(TfrmMain::pgStart));
    EXPECT_EQ(fs::file_size(base + ".qir"), 4u);
    EXPECT_EQ(FilesIn(DataDir()).size(), 100u);
}

TEST_F(ReaderWindow, ACloseRequestDuringADownloadStopsTheThreadAndTheWindowClosesByItself)
{
    auto model = sim::MakeQirTaWithRecordings(4711, {{cT2, 3000}});
    model->PaceAtLineRate = true; // 9600 baud: the pages take seconds
    auto& logger = AddLogger(model);
    RegReader.FileMode = 0;
    CommandLine({"r:r", "b:l", "p:" + logger.PortName()});
    TBoxWatcher boxes;
    TfrmMain& w = OpenWindow();
    EXPECT_NE(w.windowTitle().toStdString().find(" [9600 Baud]"), std::string::npos);
    ASSERT_TRUE(SpinUntil([&] {
        return Find<QLabel>("lblInfo")->text().toStdString() == "Daten werden eingelesen .." &&
               Find<QProgressBar>("omeProgress")->value() > 0;
    }, 60000));
    EXPECT_NE(w.AppTitle().find(" %"), std::string::npos);
    EXPECT_FALSE(w.close()); // refused while the thread runs
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.close()); // and again while it waits
    ASSERT_TRUE(SpinUntil([&] { return !w.isVisible(); }, 30000));
    EXPECT_TRUE(boxes.Texts.empty()); // a user abort shows nothing
    // Every page was read at 9600 baud.
    for (const auto& f : logger.Frames()) EXPECT_EQ(f.Baud, 9600);
}

// The logger falls silent during the download and the user cancels while the
// job waits for a reply (without the cancel it would ask again for ever): the
// job ends and the window leaves the progress page. (A close request ends the
// job the same way; the next test shows the window's own close.)
TEST_F(ReaderWindow, CancelWhileTheLoggerIsSilentEndsTheDownload)
{
    TBoxWatcher boxes;
    ASSERT_TRUE(SilentDuringDownload());
    TfrmMain& w = static_cast<TfrmMain&>(*FWindow);
    ASSERT_EQ(w.ActivePage(), TfrmMain::pgProgress);
    Click("btnProgressCancel");
    ASSERT_TRUE(SpinUntil([&] { return w.ActivePage() != TfrmMain::pgProgress; }, 60000));
    EXPECT_TRUE(boxes.Texts.empty());
    // The page changes on the job's end message; let the thread free itself
    // (its last call runs on this thread) before the window goes.
    EXPECT_TRUE(WaitForThreadsToEnd(60000));
}

// A close request (a stop signal's too) while the logger is silent: the
// window closes as soon as the job has ended, not only when its close timer,
// the bound for a job slow to stop, runs out (here made too long to matter).
TEST_F(ReaderWindow, ACloseWhileTheLoggerIsSilentClosesOnceTheJobHasEnded)
{
    TBoxWatcher boxes;
    ASSERT_TRUE(SilentDuringDownload());
    TfrmMain& w = static_cast<TfrmMain&>(*FWindow);
    Find<QTimer>("CloseTimer")->setInterval(600000);
    EXPECT_FALSE(w.close()); // refused while the job stops
    EXPECT_TRUE(SpinUntil([&] { return !w.isVisible(); }, 60000));
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_TRUE(WaitForThreadsToEnd(60000));
}

// A download that ends by Cancel or because the port went away leaves no
// empty file under the name reserved for it: none stands there while it runs
// (a kill or a power cut then would leave it), nor while the port error's box
// is up, and the numbering still passes the name by.
TEST_F(ReaderWindow, ADownloadEndedByCancelOrAPortErrorLeavesNoEmptyFile)
{
    const std::string name = "QIR4711_240514_133015.qir";
    for (const bool bHangUp : {false, true}) {
        SCOPED_TRACE(bHangUp ? "port error" : "Cancel");
        // What the folder holds while the error box is up; the box is closed then.
        std::vector<std::string> texts, withBoxUp;
        QTimer boxSpy;
        QObject::connect(&boxSpy, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts.push_back(box->text().toStdString());
            withBoxUp = FilesIn(DataDir());
            box->reject();
        });
        boxSpy.start(10);
        sim::TSimLogger* slow = SlowDownloadUnderWay();
        ASSERT_TRUE(slow);
        sim::TSimLogger& logger = *slow;
        TfrmMain& w = static_cast<TfrmMain&>(*FWindow);
        EXPECT_TRUE(FilesIn(DataDir()).empty());
        EXPECT_TRUE(IsFileNameReserved(DataDir() + name));
        TFileNameEx next{DataDir(), "QIR4711_240514_133015", "", ".qir"};
        ASSERT_TRUE(MakeUniqueFileName(next));
        EXPECT_EQ(next.name, "QIR4711_240514_133015_1");
        if (bHangUp)
            logger.Inject(sim::TFault::HangUp);
        else
            Click("btnProgressCancel");
        ASSERT_TRUE(SpinUntil([&] { return w.ActivePage() == TfrmMain::pgStart; }, 60000));
        EXPECT_EQ(texts.empty(), !bHangUp);
        EXPECT_TRUE(withBoxUp.empty());
        EXPECT_TRUE(FilesIn(DataDir()).empty());
        EXPECT_FALSE(IsFileNameReserved(DataDir() + name));
        EXPECT_TRUE(WaitForThreadsToEnd(60000));
    }
}

using sim::THoldingProber;

TEST_F(ReaderWindow, AWindowClosedOrDestroyedDuringAPortSearchCancelsItAndWaitsForItsProbes)
{
    AddLogger(sim::MakeQirTaWithRecordings(4711, {{cT1, 10}}));
    for (const bool bClose : {true, false}) {
        const char* what = bClose ? "closed" : "destroyed";
        CommandLine({});
        auto prober = std::make_shared<THoldingProber>();
        PortSearchHooks().Prober = prober;
        TfrmMain& w = OpenWindow();
        ASSERT_TRUE(SpinUntil([&] { return prober->Entered.load(); }, 10000)) << what;
        ASSERT_FALSE(WaitForPortSearch(0)) << what;
        if (bClose) {
            EXPECT_TRUE(w.close()) << what;
        } else {
            FWindow.reset();
        }
        EXPECT_TRUE(WaitForPortSearch(0)) << what;
        EXPECT_TRUE(prober->SawCancel) << what;
        FWindow.reset();
    }
}

} // namespace
