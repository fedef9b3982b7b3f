/*
 * Writes each planned file in a thread of its own and reports to the window by posted messages.
 * Execute walks the plan that Start stored; SaveFile writes the descriptive blocks first, then
 * merges the channels' samples into rows and deletes each sample once it is written. FillData tops
 * the channels up between rows, so the file's pages are used up as it is written. A failure or
 * stop in SaveFile reaches Execute as an exception, which drops the open file and posts tmERROR
 * instead of tmDONE.
 */
#include "modular/reader/uSaveFileThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/uWinTools1V4.h"

namespace modular {

TSaveFileThread::TSaveFileThread(HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo)
    : ProgramFile(ExeName()), FhWindow(hWindow), FAddReport(std::move(AddReport)), FAddSaveInfo(std::move(AddSaveInfo))
{
}

// The header only forward-declares TDataFile, and unique_ptr needs the complete type to delete it,
// so the destructor is defined here.
TSaveFileThread::~TSaveFileThread() = default;

void TSaveFileThread::Start(TFiles* Files)
{
    // Stored before the thread starts, because Execute reads it. Only the pointer is kept: the
    // plan must outlive the run, and its files are cleared one by one.
    FFiles = Files;
    TThread::Start();
}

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

void TSaveFileThread::Execute()
{
    FreeOnTerminate = true;
    DoAddReport("**** SAVE DATA ****");
    DoAddReport("");
    Post(tmSTARTED, 0);
    try {
        FPageAmount = FCurrentPageAmount = FFiles ? FFiles->GetPageCount() : 0;
        DoAddReport("pages to save : " + std::to_string(FPageAmount));
        for (int i = 0; FFiles && i < FFiles->Count(); ++i) {
            TFile& f = *FFiles->GetItem(i);
            SaveFile(f);
            DoAddSaveInfo(f.FName);
            FFiles->ClearFile(i);
        }
        Post(tmDONE, 0);
    } catch (...) {
        // The file being written is dropped: what stands under its name is
        // what stood there before.
        if (FDat) FDat->Discard();
        FDat.reset();
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        DoAddReport(ExceptionReportLine(code, msg));
        Post(tmERROR, code, msg);
    }
}

void TSaveFileThread::Progress(const TFile& File)
{
    if (FPageAmount <= 0) return;
    // With 200 pages in all, 50 left in this file and 100 in FCurrentPageAmount, 100 - 150 * 100 /
    // 200 gives 25.
    const int percent = int(100 - (File.GetPageCount() + FCurrentPageAmount) * 100 / FPageAmount);
    // Progress runs after every row, so only a changed percentage is posted; FLastPercent starts
    // at -1 to let 0 through.
    if (percent == FLastPercent) return;
    FLastPercent = percent;
    Post(tmPROGRESS, percent);
}

void TSaveFileThread::SaveFile(TFile& File)
{
    File.FillData();
    FCurrentPageAmount -= File.GetPageCount();
    const int n = File.DataChannelCount();
    // The smallest first-sample time over the channels holding one; -1 when none does.
    auto firstTime = [&] {
        int64_t t = -1;
        bool any = false;
        for (int k = 0; k < n; ++k) {
            const TDataChannel& c = *File.DataChannel(k);
            if (c.Count() > 0 && (!any || c.GetItem(0).FTime < t)) {
                t = c.GetItem(0).FTime;
                any = true;
            }
        }
        return t;
    };
    // One block with one entry per channel, in the same channel order that the data rows use.
    auto each = [&](Word type, const std::function<void(const TRecord&, const TDataChannel&)>& write) {
        FDat->NewBlock(type);
        for (int k = 0; k < n; ++k) write(*File.GetRecord(k), *File.DataChannel(k));
        FDat->WriteBlock();
    };
    const int64_t start = firstTime();

    FDat = TDataFile::CreateSave(File.FName);
    WriteCreatorBlock(*FDat, ProgramFile);
    FDat->NewBlock(btLogger);
    FDat->WriteString(FFiles->FQirName);
    FDat->WriteString(FFiles->FQirSN);
    FDat->WriteString(FFiles->FQirRev);
    FDat->WriteBlock();
    FDat->NewBlock(btStart);
    FDat->WriteDouble(TicksToDays(start));
    FDat->WriteBlock();
    each(btModule, [&](const TRecord& r, const TDataChannel&) { FDat->WriteString(r.FModulName); });
    if (bLoggerNameBlock) each(btLoggerName, [&](const TRecord&, const TDataChannel&) { FDat->WriteString(""); });
    each(btSerialNo, [&](const TRecord& r, const TDataChannel&) { FDat->WriteLongint(int32_t(r.FModulSN)); });
    each(btClassVersion, [&](const TRecord& r, const TDataChannel&) {
        FDat->WriteWord(static_cast<Word>(r.FModulClass));
        FDat->WriteWord(static_cast<Word>(r.FModulVersion));
    });
    if (bClockDifferenceBlock)
        each(btTimeDelay, [&](const TRecord& r, const TDataChannel&) { FDat->WriteDouble(r.FZebDiffTime); });
    each(btChannel, [&](const TRecord&, const TDataChannel& c) { FDat->WriteString(c.FName); });
    each(btUnit, [&](const TRecord&, const TDataChannel& c) { FDat->WriteString(c.FUnit); });

    do {
        FDat->NewBlock(btData);
        // The size is tested before a row and not within it, so a row is never split and the last
        // one may pass the limit.
        while (!File.IsEmpty() && FDat->BlockSize() <= cDataBlockLimit) {
            const int64_t t = firstTime();
            FDat->WriteDouble(TicksToDays(t - start));
            for (int k = 0; k < n; ++k) {
                TDataChannel& c = *File.DataChannel(k);
                // Only the first sample is used up, so two samples of a channel at the same time
                // give two rows with that time.
                if (c.Count() > 0 && c.GetItem(0).FTime == t) {
                    FDat->WriteSingle(c.GetItem(0).FValue);
                    c.Delete(0);
                } else {
                    FDat->WriteSingle(NoValue);
                }
            }
            if (Terminated()) throw EQir(3);
            // Must come before the next firstTime: a channel that ran dry may have an earlier
            // sample in an undecoded page than the other channels hold.
            File.FillData();
            Progress(File);
        }
        FDat->WriteBlock();
    } while (!File.IsEmpty());
    FDat->Close();
    FDat.reset();
}

} // namespace modular
