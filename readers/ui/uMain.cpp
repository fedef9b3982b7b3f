/*
 * Implements the frame's hooks on three lists reached through global functions: QirList for the
 * loggers, RecInfoList for their recordings and ReadBufferList for the downloaded channels. In
 * single mode the selected records are downloaded and saved one after another: StartReadData names
 * all files and starts the first download, StartSave hands the buffers to the save thread, and
 * ContinueAfterSave empties them and starts the next download. In multiple-logger mode the buffers
 * are kept from logger to logger and saved once. FCompleteLoggers separates the loggers read
 * completely from the one in progress, so it grows only after a finished download.
 */
#include "readers/ui/uMain.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "device/uBufferData.h"
#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "readers/uReaderCommThread.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThread.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The automatic name of a record's file; false when every variant is taken.
bool AutoFileName(TRecInfo& Rec, bool bMultiple)
{
    // Without an active logger the name carries serial number 0, and a record that is no
    // TRecInfoQir gives start time 0. Path, name, counter and extension are all set anew, so none
    // of them carries over from an earlier proposal.
    TQir* qir = QirList().Active();
    auto* r = dynamic_cast<TRecInfoQir*>(&Rec);
    TFileNameEx& f = Rec.FileNameEx;
    f.path = RegCommon.sRegFileDir;
    f.name = MakeTimeFileName(RegCommon.sQir, qir ? qir->SN : 0, bMultiple ? "x" : "", r ? r->StartTime() : 0);
    f.cnt.clear();
    f.ext = RegCommon.sRegFileExt;
    return MakeUniqueFileName(f);
}

} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent) : TReaderFrame(std::move(Program), parent) {}

// ---- reading ----

void TfrmMain::ClearReadOut()
{
    // FCompleteLoggers keeps its old value here. The frame looks at it in multiple-logger mode
    // only, and TakeChoice, which turns that mode on, sets it to 0.
    QirList().Clear();
    RecInfoList().Clear();
    ReadBufferList().ClearAll();
    // A new read-out begins outside multiple-logger mode; OK on the record page
    // decides again.
    ReadBufferList().MultipleQir = TMultipleQir{};
}

void TfrmMain::StartDataThread()
{
    // The download goes into the buffers of ActiveQir, so it has to point at the current logger
    // before the job starts.
    ReadBufferList().ActiveQir = QirList().Active();
    StartReaderJob(cmdREAD_DATA);
}

bool TfrmMain::MultipleMode() const { return ReadBufferList().MultipleQir.bActive; }

void TfrmMain::RemoveLastLogger()
{
    // The order matters: the buffers are found through the logger, so they go while it still
    // stands in QirList. ActiveQir is reset before the deletion so that the read list keeps no
    // pointer to an entry that has left.
    TQir* last = QirList().Active();
    if (!last) return;
    ReadBufferList().RemoveQir(last);
    if (ReadBufferList().ActiveQir == last) ReadBufferList().ActiveQir = nullptr;
    QirList().Delete(QirList().ActiveNo());
}

// ---- multiple-logger mode ----

bool TfrmMain::FurtherLogger() const { return FCompleteLoggers >= 1; }

bool TfrmMain::NewestLoggerReadBefore() const
{
    const TQir* newest = QirList().Active();
    if (!newest) return false;
    // The last entry is the newest logger itself and would match its own number, so the loop stops
    // before it. With serial numbers 17, 23 and 17 it looks at the first two and finds 17; with a
    // single logger it does not run and the answer is false.
    for (int i = 0; i < QirList().Count() - 1; ++i)
        if (QirList().GetItem(i)->SN == newest->SN) return true;
    return false;
}

int TfrmMain::SameStartRecord() const
{
    // The reference was stored by LoggerRead after the first logger. LoggerRead also emptied
    // RecInfoList, so the records searched here are those of the new logger; -1 means that none
    // fits.
    const double ref = ReadBufferList().MultipleQir.StartTime;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().GetItem(i));
        if (r && StartedTogether(r->StartTime(), ref)) return i;
    }
    return -1;
}

void TfrmMain::SelectSameStartRecord(int Index)
{
    // A further logger does not pass through StartReadData, so the active record has to be set
    // here by hand, together with the selection.
    for (int i = 0; i < RecInfoList().Count(); ++i) RecInfoList().GetItem(i)->Selected = i == Index;
    RecInfoList().SetActiveRecNo(Index);
}

void TfrmMain::DropNewestLogger()
{
    // The record list holds only the rejected logger's records at this point, so it can be emptied
    // whole. The loggers kept live on in QirList and the read buffers.
    RecInfoList().Clear();
    RemoveLastLogger();
}

// With FCompleteLoggers at 2 and three entries in QirList, one logger is removed. If the failure
// came before the new logger was entered, the counts are equal and the loop does nothing.
void TfrmMain::DropIncompleteLoggers()
{
    // The one that failed goes with whatever buffers it had filled.
    while (QirList().Count() > FCompleteLoggers) RemoveLastLogger();
    RecInfoList().Clear();
}

bool TfrmMain::LoggersHeld() const { return FCompleteLoggers >= 1; }

std::string TfrmMain::LoggerRead()
{
    // The reference start time is that of the first logger's recording read.
    if (FCompleteLoggers == 0)
        if (auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().ActiveRec()))
            ReadBufferList().MultipleQir.StartTime = r->StartTime();
    // Counting comes after the reference time is taken, since that happens only while the count is
    // still 0.
    ++FCompleteLoggers;
    RecInfoList().Clear();
    // Without an active logger the result is empty, and DataRead then adds no line to the page.
    const TQir* q = QirList().Active();
    return q ? "SN" + std::to_string(q->SN) : std::string();
}

// ---- the record page ----

TReaderFrame::TRecordList TfrmMain::FillRecordList()
{
    lvwInfoRecords->clear();
    if (RecInfoList().Count() == 0) return TRecordList::NoRecording;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().GetItem(i));
        // Rows added before a record of another type stay in the widget until the next filling
        // clears it.
        if (!r) return TRecordList::Failed;
        auto* item = new QTreeWidgetItem(lvwInfoRecords);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, QString::number(i + 1));
        item->setText(1, Q(FormatDateTimeType(0, Date2000 + r->StartTime())));
        item->setText(2, QString::number(r->GetPageCount()));
        item->setText(3, Q(rsOK));
        item->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    // The early return for an empty list guarantees that row 0 exists.
    QTreeWidgetItem* first = lvwInfoRecords->topLevelItem(0);
    lvwInfoRecords->setCurrentItem(first);
    first->setSelected(true);
    for (int c = 0; c < 4; ++c) lvwInfoRecords->resizeColumnToContents(c);
    return TRecordList::Filled;
}

bool TfrmMain::SelectNewestRecord()
{
    if (RecInfoList().Count() == 0) return false;
    for (int i = 0; i < RecInfoList().Count(); ++i) RecInfoList().GetItem(i)->Selected = i == 0;
    return true;
}

void TfrmMain::TakeChoice()
{
    // MultipleMode answers from this stored flag and not from the box, so a click on the box later
    // in the read-out does not change its mode.
    ReadBufferList().MultipleQir.bActive = cbxMultipleQir->isChecked();
    FCompleteLoggers = 0;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        // Row i belongs to record i, because FillRecordList adds one row for each record in list
        // order.
        QTreeWidgetItem* item = lvwInfoRecords->topLevelItem(i);
        RecInfoList().GetItem(i)->Selected = item && item->checkState(0) == Qt::Checked;
    }
}

void TfrmMain::ReadSelectedRecords() { StartReadData(); }

void TfrmMain::StartReadData()
{
    oedResult->clear();
    RecInfoList().Start();
    try {
        // All names are settled before the first download. A cancel or a failure returns to the
        // start page, and the exception travels on to the guard around the handler.
        NameFiles();
    } catch (...) {
        ShowPage(pgStart);
        throw;
    }
    // One file takes all loggers and gets the name chosen for the first logger's record. It moves
    // to the read list now because LoggerRead empties the record list long before the save.
    if (MultipleMode())
        if (TRecInfo* r = RecInfoList().ActiveRec()) ReadBufferList().FileNameEx = r->FileNameEx;
    StartDataThread();
}

// ---- file names ----

void TfrmMain::AutoFileNames()
{
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        TRecInfo* rec = RecInfoList().GetItem(i);
        if (!rec->Selected) continue;
        // Never overwrite an earlier read-out.
        if (!AutoFileName(*rec, MultipleMode()))
            throw EReaderWindow(FilledText(rsNoFreeFileName, GetFileNameEx(rec->FileNameEx)));
        // A data folder that cannot take the file says so now, before the
        // download, not when the save fails after it.
        std::string sWhy;
        if (!ReserveFileName(GetFileNameEx(rec->FileNameEx), &sWhy))
            throw EReaderWindow(FilledText(rsCannotCreateFile, GetFileNameEx(rec->FileNameEx)) +
                                (sWhy.empty() ? "" : "\n" + sWhy));
    }
}

void TfrmMain::AskFileNames()
{
    // The folder of the last accepted name replaces the data folder in the proposals that follow.
    std::string sDir;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        TRecInfo* rec = RecInfoList().GetItem(i);
        if (!rec->Selected) continue;
        // The proposal is reserved only once the user has taken a name, so a
        // changed name leaves no empty file behind.
        AutoFileName(*rec, MultipleMode());
        if (!sDir.empty()) rec->FileNameEx.path = sDir;
        // A name whose file could not be made is asked for again, before the
        // download and not after it.
        const std::string sFile = AskTakenFileName(GetFileNameEx(rec->FileNameEx), rsCannotCreateFile);
        // An empty name means that the user cancelled. The exception leaves the naming as a whole,
        // so StartReadData never gets as far as the download.
        if (sFile.empty()) throw EQir(21);
        SplitFileNameEx(rec->FileNameEx, sFile);
        sDir = rec->FileNameEx.path;
    }
}

// ---- saving ----

void TfrmMain::StartSave()
{
    ShowPage(pgSave);
    TBufferDataList& read = ReadBufferList();
    if (!MultipleMode())
        if (TRecInfo* r = RecInfoList().ActiveRec()) read.FileNameEx = r->FileNameEx;
    TBufferDataList& save = SaveBufferList();
    // Emptied before each save, or the channels of the previous record would be saved again with
    // the next one.
    save.ClearAll();
    for (int i = 0; i < read.Count(); ++i) save.Add(read.GetItem(i));
    save.CopyFrom(read);
    TQir* qir = QirList().Active();
    // The active logger's class chooses the kind of save thread; in multiple-logger mode that is
    // the logger read last.
    SaveThread(FProgram.CreateSaveThread(qir ? qir->ID_CLASS : 0, FHandle, ReportPoster(), SaveInfoPoster()))
        ->Start();
}

bool TfrmMain::ContinueAfterSave()
{
    // Reached only after the save thread has reported its end. The buffers are emptied so that the
    // next record starts with none of the last one's data.
    ReadBufferList().ClearAll();
    if (MultipleMode() || !RecInfoList().Next()) return false;
    StartDataThread();
    return true;
}

std::vector<TAfterSaveProgram> TfrmMain::ProgramsAfterSave() const
{
    // Mode 1 converts to CSV, mode 2 opens the viewer and mode 3 does both; other values start
    // nothing.
    const int mode = RegReader.OutputMode;
    const bool bCsv = mode == 1 || mode == 3;
    const bool bViewer = mode == 2 || mode == 3;
    std::vector<std::string> files;
    if (MultipleMode()) {
        files.push_back(GetFileNameEx(ReadBufferList().FileNameEx));
    } else {
        for (int i = 0; i < RecInfoList().Count(); ++i)
            if (RecInfoList().GetItem(i)->Selected) files.push_back(GetFileNameEx(RecInfoList().GetItem(i)->FileNameEx));
    }
    std::vector<TAfterSaveProgram> programs;
    int viewers = 0;
    for (const std::string& f : files) {
        if (bCsv) programs.push_back({"qir2csv.exe", {f, ReplaceFileExt(f, ".csv")}});
        // At most 11 viewers open, while the conversions have no such limit: 15 files in mode 3
        // give 15 conversions and 11 viewers.
        if (bViewer && viewers < 11) {
            programs.push_back({"qir_viewer.exe", {f}});
            ++viewers;
        }
    }
    return programs;
}
