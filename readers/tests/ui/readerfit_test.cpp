// The reader windows of the small loggers and of QirWe on a laptop screen, in
// each language: every page lies on the screen and shows its texts whole, at
// the start, with the record list of a read and after the download.
#include "readers/tests/ui/ReaderFit.h"
#include "readers/tests/ui/ReaderWindowSupport.h"

#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include "device/uQirWe.h"
#include "foundation/uFormat.h"
#include "readers/ui/uMainQirWe.h"
#include "readers/ui/uReaderLanguage.h"

using namespace readerui;

namespace {

const double cDay = sim::SimDays(2024, 5, 14, 0, 0, 0);
// Times count in days, so hours are divided by 24 and seconds by 86400: cT1 is 10:00:00, and cT2
// is second 48615 of the day, 13:30:15.
const double cT1 = cDay + 10 / 24.0;
const double cT2 = cDay + (13 * 3600 + 30 * 60 + 15) / 86400.0;

enum class TReader { QirTa, QirPe, QirWe };
// Indexed by the value of TReader, so the order here must follow the enumerators.
const char* const cReaderNames[] = {"qirta", "qirpeb", "qirwe"};

// Language is the number given to ApplyLanguage and also the index into the expected texts below:
// 0 German, 1 English, 2 French.
struct TFitCase {
    TReader Reader;
    int Language;
};

// Runs each test once per pair of reader and language. The helpers choose table, simulated logger
// and window from the same parameter, so the three belong together.
class ReaderFit : public TReaderWindowTest, public ::testing::WithParamInterface<TFitCase> {
protected:
    void SetUp() override
    {
        TReaderWindowTest::SetUp();
        FKeptFormats = FormatSettings;
    }
    void TearDown() override
    {
        TReaderWindowTest::TearDown();
        // The QirWe list and the language are global to the process; what a case leaves in them
        // would otherwise reach the next one.
        qirwe::QirWeList().Clear();
        ApplyLanguage(Table(), 0);
        // Comes last, so that it also overwrites anything the switch back to language 0 may have
        // set there.
        FormatSettings = FKeptFormats;
    }
    std::span<const TLanguageRes> Table() const
    {
        switch (GetParam().Reader) {
        case TReader::QirPe: return QirPeReaderLanguageTable();
        case TReader::QirWe: return QirWeReaderLanguageTable();
        default: return QirTaReaderLanguageTable();
        }
    }
    sim::TSimLogger& AddReaderLogger()
    {
        // Two recordings of 30 and 20 rows; the read test counts on exactly two entries in the
        // record list.
        const std::vector<sim::TSimRecordingPlan> plans{{cT1, 30}, {cT2, 20}};
        switch (GetParam().Reader) {
        case TReader::QirPe: return AddLogger(sim::MakeQirPeWithRecordings(200013, plans));
        case TReader::QirWe: return AddSim(sim::MakeQirWeWithRecordings(4711, plans));
        default: return AddLogger(sim::MakeQirTaWithRecordings(4711, plans));
        }
    }
    // The QirWe window comes from its own factory and the other two are a TfrmMain, so callers get
    // the common base TReaderFrame.
    TReaderFrame& Open()
    {
        switch (GetParam().Reader) {
        case TReader::QirWe: FWindow.reset(CreateQirWeReaderWindow(QirWeReaderProgram())); break;
        case TReader::QirPe: FWindow.reset(new TfrmMain(QirPeReaderProgram())); break;
        default: FWindow.reset(new TfrmMain(QirTaReaderProgram())); break;
        }
        // Replaced before the window is shown: a finished download then starts no converter or
        // viewer, yet is told that the start succeeded.
        FWindow->RunProgram = [](const std::string&, const std::vector<std::string>&) { return true; };
        FWindow->show();
        return *FWindow;
    }
    // Gives names such as "qirwe_reader_2", different for each reader and language.
    std::string Shot() const
    {
        return std::string(cReaderNames[int(GetParam().Reader)]) + "_reader_" + std::to_string(GetParam().Language);
    }
    TFormatSettings FKeptFormats;
};

TEST_P(ReaderFit, EveryPageFitsTheScreenBeforeDuringAndAfterARead)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    ApplyLanguage(Table(), GetParam().Language);
    auto& logger = AddReaderLogger();
    // With mode 1 the read stops at the record list, which has to be measured too.
    RegReader.FileMode = 1;
    RegReader.Report = true;
    CommandLine({"p:" + logger.PortName()});
    TBoxWatcher boxes;
    TReaderFrame& w = Open();
    ExpectReadFits(w, Shot(), [&] { EXPECT_EQ(Find<QTreeWidget>("lvwInfoRecords")->topLevelItemCount(), 2); });
    // The streamed text is evaluated only when the check fails, so Texts[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
}

// Without a logger the start page says in the window's language that no port
// was found and what to do; once the logger is there, the refresh takes the note away.
TEST_P(ReaderFit, WithoutALoggerTheStartPageSaysWhatToDo)
{
    SCREENFIT_REQUIRE_LAPTOP_SCREEN();
    ApplyLanguage(Table(), GetParam().Language);
    // No "p:" argument, so the port box starts empty, which the note depends on.
    CommandLine({});
    TReaderFrame& w = Open();
    auto* note = Find<QLabel>("lblNoPort");
    ASSERT_TRUE(SpinUntil([&] { return note->isVisible(); }, 60000));
    const char* const cWant[] = {"Kein serieller Port gefunden", "No serial port found", "Aucun port série trouvé"};
    EXPECT_TRUE(note->text().startsWith(QString::fromUtf8(cWant[GetParam().Language]))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("QIR_EXTRA_PORTS"));
    ExpectPagesFit(w, "without a logger", Shot() + "_noport");
    // The logger appears only after the search has come up empty, so the click on refresh is what
    // has to find it.
    AddReaderLogger();
    Find<QToolButton>("sbnInterfaceRefresh")->click();
    EXPECT_TRUE(SpinUntil([&] { return !note->isVisible(); }, 60000));
}

// The record list shown again and again (Start, Cancel, Start, ...) leaves
// the window as wide as the first time.
TEST_P(ReaderFit, TheRecordListShownAgainKeepsTheWindowsWidth)
{
    // Six of the nine cases skip here; the three French ones run.
    if (GetParam().Language != 2) GTEST_SKIP() << "one language is enough";
    ApplyLanguage(Table(), GetParam().Language);
    auto& logger = AddReaderLogger();
    RegReader.FileMode = 1;
    CommandLine({"p:" + logger.PortName()});
    TReaderFrame& w = Open();
    std::vector<int> widths;
    for (int i = 0; i < 3; ++i) {
        Find<QPushButton>("btnStart")->click();
        ASSERT_TRUE(SpinUntil([&] { return w.ActivePage() == TReaderFrame::pgInfo; }, 60000));
        // Taken while the record list is up, since that is the page that could widen the window.
        widths.push_back(w.width());
        Find<QPushButton>("btnInfoCancel")->click();
        ASSERT_EQ(w.ActivePage(), TReaderFrame::pgStart);
    }
    // Compares every round with the first: 800, 800, 812 would fail.
    EXPECT_EQ(widths, std::vector<int>(3, widths[0]));
}

INSTANTIATE_TEST_SUITE_P(ReadersAndLanguages, ReaderFit,
                         ::testing::Values(TFitCase{TReader::QirTa, 0}, TFitCase{TReader::QirTa, 1},
                                           TFitCase{TReader::QirTa, 2}, TFitCase{TReader::QirPe, 0},
                                           TFitCase{TReader::QirPe, 1}, TFitCase{TReader::QirPe, 2},
                                           TFitCase{TReader::QirWe, 0}, TFitCase{TReader::QirWe, 1},
                                           TFitCase{TReader::QirWe, 2}),
                         [](const ::testing::TestParamInfo<TFitCase>& i) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores; QirPe in English becomes "qirpeb_1".
                             return std::string(cReaderNames[int(i.param.Reader)]) + "_" +
                                    std::to_string(i.param.Language);
                         });

} // namespace
