/*
 * Implements the frame's hooks on a module list, FModuls, and a file plan, FFiles, both owned by
 * the window. The reader jobs work on FModuls, each recording carries its choice in FSelected, and
 * the data of all loggers stay there until StartSave plans the files, names them and gives the
 * plan to one run of the save thread. The threads receive pointers to these members, so they have
 * to end before the members are destroyed. LastValidZeb is set when an info job starts and decides
 * what a failure may take away.
 */
#include "readers/ui/uMainQirWe.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>


#include "device/uDeviceSettings.h"
#include "device/uQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "readers/uQirWeFiles.h"
#include "readers/uReaderCommThreadB.h"
#include "readers/uSaveFileThreadQirWe.h"

TResString rsColModules("Module");
TResString rsColModul("Modul");
TResString rsSaveNamedFiles("Sollen bereits benannte Dateien gespeichert werden ?");

namespace qirwe {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void ProcessMessages() { QCoreApplication::processEvents(); }

} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent) : ::TReaderFrame(std::move(Program), parent)
{
    cbxMultipleQir->setObjectName("cbxMultipleZeb");
    lvwInfoRecords->setColumnCount(5);
    // The call in the base constructor reaches only the base version, since virtual calls do not
    // go to a derived class that is not yet constructed. The five column titles therefore need
    // this second call.
    LoadLanguageRes();
}

TfrmMain::~TfrmMain()
{
    // The threads hold the lists: they end before the lists go.
    WaitForThreads();
}

void TfrmMain::LoadLanguageRes()
{
    ::TReaderFrame::LoadLanguageRes();
    lvwInfoRecords->setHeaderLabels(
        {Q(rsColRecord), Q(rsColStartTime), Q(rsColModules), Q(rsColPages), Q(rsColStatus)});
}

bool TfrmMain::MultipleMode() const { return cbxMultipleQir->isChecked(); }

// ---- reading ----

void TfrmMain::ClearReadOut()
{
    FModuls.Clear();
    FFiles.Clear();
}

void TfrmMain::InfoJobStarts()
{
    // Only the first logger of a read-out empties QirWeList; a further one leaves the entries of
    // the loggers before it in place.
    if (FModuls.Count() == 0) QirWeList().Clear();
    // Taken before the job appends its module. With two loggers held this is 2; a third that fails
    // makes the count 3, and DropIncompleteLoggers brings it back to 2.
    FModuls.LastValidZeb = FModuls.Count();
}

void TfrmMain::StartReaderJob(int Job)
{
    // The inherited StartDataThread also ends up here, so both jobs work on the same FModuls and
    // the factory in FProgram is not used.
    ReaderThread(new TReaderCommThread(FHandle, ReportPoster(), FsPort))->Start(Job, &FModuls);
}

// ---- multiple-logger mode ----

bool TfrmMain::FurtherLogger() const { return FModuls.Count() > 1; }

bool TfrmMain::NewestLoggerReadBefore() const { return IsReadBefore(FModuls); }

int TfrmMain::SameStartRecord() const { return FindSameStart(FModuls); }

void TfrmMain::SelectSameStartRecord(int Index)
{
    // Needs at least one module and an index that SameStartRecord has found; neither lookup is
    // checked here.
    FModuls.GetItem(FModuls.Count() - 1)->GetItem(Index)->FSelected = true;
}

// Frees the newest module (the logger that failed or did not fit).
void TfrmMain::DropNewestLogger() { FModuls.Delete(FModuls.Count() - 1); }

void TfrmMain::DropIncompleteLoggers()
{
    // One removal is enough, as an info job appends one module. A failed data job loses its module
    // too, because LastValidZeb rises only when the next info job starts.
    if (FModuls.Count() > FModuls.LastValidZeb) DropNewestLogger();
}

bool TfrmMain::LoggersHeld() const { return FModuls.Count() >= 1; }

std::string TfrmMain::LoggerRead()
{
    const TModul* newest = FModuls.GetItem(FModuls.Count() - 1);
    if (!newest || !newest->FQir) return "";
    // Serial number 123 with the name Pump gives "SN123, Pump"; without a name it is just "SN123".
    std::string line = "SN" + std::to_string(newest->FQir->SN);
    if (!newest->FQir->NAME.empty()) line += ", " + newest->FQir->NAME;
    return line;
}

// ---- the record page ----

TReaderFrame::TRecordList TfrmMain::FillRecordList()
{
    lvwInfoRecords->clear();
    // The page is filled for the first logger only. Further ones are matched by start time and
    // never shown here, so module 0 is the right one.
    TModul* modul = FModuls.GetItem(0);
    if (!modul) return TRecordList::Failed;
    if (modul->Count() == 0) return TRecordList::NoRecording;
    for (int i = 0; i < modul->Count(); ++i) {
        TRecord& r = *modul->GetItem(i);
        auto* item = new QTreeWidgetItem(lvwInfoRecords);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, QString::number(i + 1));
        item->setText(1, Q(FormatDateTimeType(0, Date2000 + r.GetStartTime())));
        item->setText(2, "1");
        item->setText(3, QString::number(modul->GetPageCount(i)));
        item->setText(4, Q(rsOK));
        item->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
        // Every recording is marked, though only the first row is ticked. TakeChoice can only take
        // marks away, so a row the user ticks later would not be read without this.
        r.FSelected = true;
    }
    for (int c = 0; c < 5; ++c) lvwInfoRecords->resizeColumnToContents(c);
    QTreeWidgetItem* first = lvwInfoRecords->topLevelItem(0);
    lvwInfoRecords->setCurrentItem(first);
    first->setSelected(true);
    return TRecordList::Filled;
}

bool TfrmMain::SelectNewestRecord()
{
    for (int i = 0; i < FModuls.Count(); ++i)
        if (TRecord* r = FModuls.GetItem(i)->GetItem(0)) r->FSelected = true;
    return true;
}

void TfrmMain::TakeChoice()
{
    // N is the length of the longest module. A row that does not exist counts as not ticked, and
    // shorter modules are skipped where they have no recording i.
    int N = 0;
    for (int m = 0; m < FModuls.Count(); ++m) N = std::max(N, FModuls.GetItem(m)->Count());
    for (int i = 0; i < N; ++i) {
        QTreeWidgetItem* item = lvwInfoRecords->topLevelItem(i);
        if (item && item->checkState(0) == Qt::Checked) continue;
        for (int m = 0; m < FModuls.Count(); ++m)
            if (TRecord* r = FModuls.GetItem(m)->GetItem(i)) r->FSelected = false;
    }
}

// The files are planned and named only once every logger is read.
void TfrmMain::ReadSelectedRecords() { StartDataThread(); }

// ---- saving ----

void TfrmMain::StartSave()
{
    ShowPage(pgSave);
    try {
        // The plan has to exist before NameFiles, which walks through FFiles. ProcessMessages is
        // passed along so that the window can handle its events during the planning.
        PlanFiles(FModuls, FFiles, MultipleMode(), ProcessMessages);
        NameFiles();
    } catch (...) {
        ShowPage(pgStart);
        throw;
    }
    oedResult->clear();
    // The thread works on FFiles itself, so the plan must stay as it is until the thread reports
    // its end.
    SaveThread(new TSaveFileThread(FHandle, SaveInfoPoster(), ReportPoster()))->Start(&FFiles);
}

std::string TfrmMain::FileDir() const
{
    // A slash is added only to a folder that has a name: "/data" becomes "/data/", while an empty
    // folder stays empty and does not turn into the root directory.
    std::string d = FFileDir.empty() ? RegCommon.sRegFileDir : FFileDir;
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

void TfrmMain::AutoFileNames()
{
    for (int i = 0; i < FFiles.Count(); ++i) {
        ProcessMessages();
        FFiles.GetItem(i)->FName =
            MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, RegCommon.sRegFileExt);
    }
}

void TfrmMain::AskFileNames()
{
    // The proposal is made anew for each file. AskEachFileName writes the folder of every accepted
    // name to FFileDir, which FileDir reads, so the next proposal already points there.
    AskEachFileName(
        FFiles.Count(),
        [this](int i) { return MakeFileName(FFiles, i, FileDir(), RegCommon.sQir, RegCommon.sRegFileExt); },
        [this](int i, const std::string& sName) { FFiles.GetItem(i)->FName = sName; },
        [this](int i) { FFiles.GetItem(i)->bInvalid = true; }, rsCannotCreateFile, rsSaveNamedFiles, FFileDir);
    // Files without a name are cleared but keep their place in the plan, so the index of every
    // other file stays the same.
    for (int i = 0; i < FFiles.Count(); ++i)
        if (FFiles.GetItem(i)->bInvalid) FFiles.GetItem(i)->Clear();
}

void TfrmMain::FileSaved(int Index)
{
    // Index is a position in FFiles, as reported by the save thread; one without a file is passed
    // over.
    if (TFile* f = FFiles.GetItem(Index)) SendAuditLog("Save file [" + f->FName + "]");
}

std::vector<TAfterSaveProgram> TfrmMain::ProgramsAfterSave() const
{
    return AfterSavePrograms(FFiles, RegReader.OutputMode, SettingQuendalEdition());
}

} // namespace qirwe

TReaderProgram QirWeReaderProgram()
{
    // The edition sets the titles and the single accepted device class together. No thread
    // factories are set, because the window creates its own threads.
    TReaderProgram p;
    const bool oem = SettingQuendalEdition();
    p.sProgramTitle = oem ? "Jov-Fyn Reader " : "QirWe Reader ";
    p.sAppTitle = oem ? "Reader " : "QirWe Reader ";
    p.ValidClasses = {{oem ? qirwe::cClassQirVo : qirwe::cClassQirWe, 0x0106, 0}};
    p.bAccelerationNote = false;
    return p;
}

::TReaderFrame* CreateQirWeReaderWindow(TReaderProgram Program) { return new qirwe::TfrmMain(std::move(Program)); }
