/*
 * Merges the channel buffers of a save list into time-ordered rows and spreads them over one or
 * more files. Execute runs SaveFiles, which for each file opens the output, skips to the time
 * window, and calls WriteHeaderBlocks and then WriteDataBlocks. The read positions live in the
 * buffers: NextTime only looks, while GetSaveValue consumes, so a follow-up file carries on where
 * the last one stopped. Errors and cancelling travel as exceptions up to Execute, which turns them
 * into the final message.
 */
#include "readers/uSaveFileThread.h"

#include "datafile/uDataFile1V0.h"
#include "device/uBufferData.h"
#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThreadQirPe.h"
#include "readers/uSaveFileThreadQirTa.h"

#include <vector>

TSaveFileThread::TSaveFileThread(HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo)
    : sQir(SettingQuendalEdition() ? "JOV" : "QIR"),
      ProgramFile(ExeName()),
      FhWindow(hWindow),
      FAddReport(std::move(AddReport)),
      FAddSaveInfo(std::move(AddSaveInfo))
{
}

TSaveFileThread::~TSaveFileThread() = default;

TBufferDataList& TSaveFileThread::List() const { return SaveList ? *SaveList : SaveBufferList(); }
TRecInfoList& TSaveFileThread::RecList() const { return Records ? *Records : RecInfoList(); }

void TSaveFileThread::DoAddReport(const std::string& s) const
{
    if (FAddReport) FAddReport(s);
}

void TSaveFileThread::DoAddSaveInfo(const std::string& s) const
{
    if (FAddSaveInfo) FAddSaveInfo(s);
}

void TSaveFileThread::Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText) const
{
    PostMessage(FhWindow, WM_WORK_THREAD, Msg, lParam, sText);
}

// Posts only when the whole percentage changes: of 200 samples, the 50th gives 25 and the 51st
// still gives 25, so the window is not flooded with messages.
void TSaveFileThread::Progress()
{
    const int64_t percent = FPos * 100 / (FPosEnd > 0 ? FPosEnd : 1);
    if (percent == FPos100) return;
    FPos100 = percent;
    Post(tmPROGRESS, static_cast<LPARAM>(percent));
}

void TSaveFileThread::Execute()
{
    FreeOnTerminate = true;
    DoAddReport("**** SAVE DATA ****");
    DoAddReport("");
    Post(tmSTARTED, 0);
    try {
        FPosEnd = List().GetAllCnts();
        FPos = 0;
        DoAddReport("values to save : " + std::to_string(FPosEnd));
        // The base SaveFiles returns true or throws, so the else branch serves overrides that
        // return false.
        if (SaveFiles()) Post(tmFILE_SAVED, 0);
        else DoAddReport("Error : " + FFileName);
        Post(tmDONE, 0);
    } catch (...) {
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        DoAddReport(ExceptionReportLine(code, msg));
        Post(tmERROR, code, msg);
    }
}

// A negative save time means that a buffer has nothing left and is passed over: 300, -1 and 120
// give 120.
int64_t TSaveFileThread::NextTime() const
{
    const TBufferDataList& list = List();
    int64_t t = -1;
    for (int k = 0; k < list.Count(); ++k) {
        const int64_t b = list.GetItem(k)->GetSaveTime();
        if (b >= 0 && (t < 0 || b < t)) t = b;
    }
    return t;
}

void TSaveFileThread::Skip(int64_t t)
{
    TBufferDataList& list = List();
    for (int k = 0; k < list.Count(); ++k) {
        int16_t raw;
        // Skipped samples count as progress too, since FPosEnd was taken from all buffers
        // regardless of the time window.
        if (list.GetItem(k)->GetSaveValue(t, raw)) ++FPos;
    }
}

bool TSaveFileThread::SaveFiles()
{
    TBufferDataList& list = List();
    list.BeginSave();
    // Serves both exits. After a normal end CloseOutput has already reset FDat, so AbortOutput
    // finds nothing to do and only the list is emptied.
    auto finish = [&] {
        AbortOutput();
        list.ClearAll();
    };
    try {
        for (int i = 0;; ++i) {
            list.FileNameEx.cnt = i == 0 ? std::string() : "_E" + std::to_string(i);
            FFileName = GetFileNameEx(list.FileNameEx);
            OpenOutput();
            int64_t t = NextTime();
            // Samples ahead of the window must be gone before the header is written, because t
            // becomes the start time of this file and its rows are stored relative to it.
            while (t >= 0 && !InWindow(t)) {
                Skip(t);
                Progress();
                t = NextTime();
            }
            WriteHeaderBlocks(t);
            const bool done = WriteDataBlocks(t);
            CloseOutput();
            DoAddSaveInfo(FFileName);
            // A file that took the last row exactly gets no empty follow-up file.
            if (done || NextTime() < 0) break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

void TSaveFileThread::OpenOutput() { FDat = TDataFile::CreateSave(FFileName); }

// The reset after Commit marks the output as closed; AbortOutput relies on that.
void TSaveFileThread::CloseOutput()
{
    FDat->Commit();
    FDat.reset();
}

// A cancelled file ends as far as it got, where it replaces no file.
void TSaveFileThread::AbortOutput()
{
    if (FDat) {
        // A failure here is swallowed so that the exception that caused the abort still reaches
        // Execute.
        try {
            FDat->CommitNew();
        } catch (...) {
        }
    }
    FDat.reset();
}

void TSaveFileThread::WriteHeaderBlocks(int64_t) {}

// Returns true when the buffers have run out and false when the row limit ended the file. The
// inner loop fills one data block, the outer one strings blocks together.
bool TSaveFileThread::WriteDataBlocks(int64_t StartTime)
{
    TBufferDataList& list = List();
    TRecInfoList& rec = RecList();
    const int n = list.Count();
    // Values are gathered here first, because the time precedes them in the file and is written
    // only if some buffer had a sample at t.
    std::vector<float> row(static_cast<size_t>(n));
    rec.InitSize();
    FDat->NewBlock(btData);
    for (;;) {
        bool complete = false;
        for (;;) {
            const int64_t t = NextTime();
            if (t < 0) {
                complete = true;
                break;
            }
            if (InWindow(t)) {
                bool any = false;
                for (int k = 0; k < n; ++k) {
                    TBufferData* b = list.GetItem(k);
                    int16_t raw;
                    float& v = row[static_cast<size_t>(k)];
                    if (!b->GetSaveValue(t, raw)) {
                        v = NoValue;
                        continue;
                    }
                    // Set for gap markers as well, so a row made up of gaps alone is still
                    // written.
                    any = true;
                    TQir* q = b->LinkQir();
                    const uint8_t ch = static_cast<uint8_t>(b->Channel());
                    if (q && q->IsGAPValue(ch, raw)) {
                        v = GapValue;
                    } else {
                        v = q ? q->CalcChValue(ch, raw) : float(raw);
                        ++FPos;
                    }
                }
                if (any) {
                    FDat->WriteDouble(TicksToDays(t - StartTime));
                    for (float v : row) FDat->WriteSingle(v);
                }
                // Rows outside the window do not use up the limit, as only this branch counts.
                rec.DecSize();
            } else {
                Skip(t);
            }
            // Cancelling is noticed between rows, never inside one, and leaves through the same
            // path as an error.
            if (Terminated()) throw EQir(3);
            Progress();
            // Tested after the row is written, so a block can exceed the limit by up to one row
            // but no row is split.
            if (FDat->BlockSize() > cDataBlockLimit || rec.IsFullSize()) break;
        }
        FDat->WriteBlock();
        if (complete) return true;
        // With a limit of 1000 and exactly 1000 rows, the inner loop stops before it sees the end
        // of the data. This then returns false, and SaveFiles has to ask NextTime whether anything
        // is left.
        if (rec.IsFullSize()) return false;
        FDat->NewBlock(btData);
    }
}

namespace {
// One instance per class gives a plain function whose address fits TSaveFileThreadClass.
template <class T>
TSaveFileThread* Make(HWND h, TAddReport r, TAddReport s)
{
    return new T(h, std::move(r), std::move(s));
}
} // namespace

TSaveFileThreadClass GetSaveFileThreadClass(uint16_t IdClass)
{
    switch (IdClass) {
    case 0x6601: return &Make<TSaveFileThreadQirPe>;
    case 0x6606:
    case 0x6607: return &Make<TSaveFileThreadQirTa>;
    default: return &Make<TSaveFileThread>;
    }
}
