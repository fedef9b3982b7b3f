/*
 * Saves a plan of files one after the other, merging the channel lists of each by time. Execute
 * walks the plan and SaveFile produces one complete file: earliest sample, header blocks, then
 * rows. XPos in each channel list is the merge cursor, and FCurrentValues runs on across files so
 * that the percentage refers to the whole plan. FDat is a member so that Execute can still close a
 * half-written file after an exception has left SaveFile.
 */
#include "readers/uSaveFileThreadQirWe.h"

#include <functional>
#include <vector>

#include "datafile/uDataFile1V0.h"
#include "device/uDeviceSettings.h"
#include "device/uQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uNumbers.h"
#include "foundation/uWinTools1V4.h"

namespace qirwe {

// AddSaveInfo comes before AddReport here, the reverse of the global TSaveFileThread. Both have
// the same type, so swapped arguments would compile.
TSaveFileThread::TSaveFileThread(HWND hWindow, TAddReport AddSaveInfo, TAddReport AddReport)
    : sQir(SettingQuendalEdition() ? "JOV" : "QIR"),
      ProgramFile(ExeName()),
      FhWindow(hWindow),
      FAddReport(std::move(AddReport)),
      FAddSaveInfo(std::move(AddSaveInfo))
{
}

TSaveFileThread::~TSaveFileThread() = default;

// The plan has to be stored before the thread runs, as Execute reads it at once. Only the pointer
// is kept, so the plan must outlive the run; null saves nothing and still ends with tmDONE.
void TSaveFileThread::Start(TFiles* Files)
{
    FFiles = Files;
    TThread::Start();
}

void TSaveFileThread::Report(const std::string& s) const
{
    if (FAddReport) FAddReport(s);
}

void TSaveFileThread::Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText) const
{
    PostMessage(FhWindow, WM_WORK_THREAD, Msg, lParam, sText);
}

void TSaveFileThread::Execute()
{
    FreeOnTerminate = true;
    Report("**** SAVE DATA ****");
    Report("");
    Post(tmSTARTED, 0);
    try {
        FValues = FFiles ? FFiles->GetAllCount() : 0;
        FCurrentValues = 0;
        Report("values to save : " + std::to_string(FValues));
        for (int i = 0; FFiles && i < FFiles->Count(); ++i) {
            TFile& f = *FFiles->GetItem(i);
            if (f.bInvalid) continue;
            SaveFile(f);
            if (FAddSaveInfo) FAddSaveInfo(f.FName);
            Post(tmFILE_SAVED, i);
            // Reached only after a successful save; when SaveFile throws, this file and the later
            // ones are not cleared.
            f.Clear();
        }
        Post(tmDONE, 0);
    } catch (...) {
        // A cancelled file ends as far as it got, where it replaces no file.
        if (FDat) {
            // Caught locally, so that current_exception below yields the failure that ended the
            // run and not one from closing the file.
            try {
                FDat->CommitNew();
            } catch (...) {
            }
        }
        FDat.reset();
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        Report(ExceptionReportLine(code, msg));
        Post(tmERROR, code, msg);
    }
}

void TSaveFileThread::SaveFile(TFile& File)
{
    const int n = File.Count();
    // Per channel list, from its own logger's model.
    auto each = [&](Word type, const std::function<void(const TDataChannel&, const TQir&)>& write) {
        // Stands in for a list without a logger, so that each block still gets one entry per
        // channel list and the columns stay aligned.
        static const TQir none;
        FDat->NewBlock(type);
        for (int k = 0; k < n; ++k) {
            const TDataChannel& c = *File.GetItem(k);
            write(c, c.FQir ? *c.FQir : none);
        }
        FDat->WriteBlock();
    };

    // Tick times may be negative (a logger clock at its 2000-01-01 default with
    // a negative time step): "no time yet" is a flag of its own, not -1.
    int64_t start = 0;
    bool anyStart = false;
    for (int k = 0; k < n; ++k) {
        const TDataChannel& c = *File.GetItem(k);
        // Looks only at the first sample of each list, which relies on the lists being in time
        // order.
        if (c.Count() > 0 && (!anyStart || c.GetItem(0).FTime < start)) {
            start = c.GetItem(0).FTime;
            anyStart = true;
        }
    }

    FDat = TDataFile::CreateSave(File.FName);
    WriteCreatorBlock(*FDat, ProgramFile);
    if (bValidated) {
        FDat->NewBlock(btValidated);
        for (int i = 0; i < 4; ++i) FDat->WriteLongint(0);
        FDat->WriteString("");
        FDat->WriteBlock();
    }
    FDat->NewBlock(btStart);
    FDat->WriteDouble(TicksToDays(start));
    FDat->WriteBlock();
    each(btModule, [&](const TDataChannel&, const TQir& q) { FDat->WriteString(sQir + std::to_string(q.SN)); });
    each(btLoggerName, [&](const TDataChannel&, const TQir& q) { FDat->WriteString(q.NAME); });
    each(btClassVersion, [&](const TDataChannel&, const TQir& q) {
        FDat->WriteWord(q.ID_CLASS);
        FDat->WriteWord(q.ID_VER);
    });
    each(btClockDiff, [&](const TDataChannel&, const TQir& q) { FDat->WriteDouble(double(q.DIFFTIME)); });
    each(btChannel, [&](const TDataChannel& c, const TQir& q) { FDat->WriteString(q.GetChName(uint8_t(c.FChannel))); });
    each(btUnit, [&](const TDataChannel& c, const TQir& q) { FDat->WriteString(q.GetChUnit(uint8_t(c.FChannel))); });
    each(btLimits, [&](const TDataChannel& c, const TQir&) {
        const TQirLimit& l = c.FLIMIT;
        // Limits that were not read, or that have both AL and RL at 0, are written as four zeros,
        // whatever VALUE1 and VALUE2 hold.
        const bool on = l.READ && (l.AL != 0 || l.RL != 0);
        FDat->WriteWord(on ? l.AL : 0);
        FDat->WriteWord(on ? l.RL : 0);
        FDat->WriteSingle(on ? l.VALUE1 : 0.0f);
        FDat->WriteSingle(on ? l.VALUE2 : 0.0f);
    });

    // The cursors must be back at the first sample before the merge, since the loop below only
    // moves them forward.
    for (int k = 0; k < n; ++k) File.GetItem(k)->XPos = 0;
    int64_t lastPercent = -1;
    for (;;) {
        FDat->NewBlock(btData);
        bool complete = false;
        // Checked before each row, so the row that crosses the limit is still finished in the same
        // block.
        while (FDat->BlockSize() <= cDataBlockLimit) {
            int64_t t = 0;
            bool any = false;
            for (int k = 0; k < n; ++k) {
                const TDataChannel& c = *File.GetItem(k);
                // Finds the earliest pending time; the flag lets negative times take part, so
                // pending times of 10 and -50 give -50.
                if (c.XPos < c.Count() && (!any || c.GetItem(c.XPos).FTime < t)) {
                    t = c.GetItem(c.XPos).FTime;
                    any = true;
                }
            }
            if (!any) {
                complete = true;
                break;
            }
            // Relative to the file start: with start at -50, a sample at 10 is stored as 60 ticks,
            // converted to days.
            FDat->WriteDouble(TicksToDays(t - start));
            for (int k = 0; k < n; ++k) {
                TDataChannel& c = *File.GetItem(k);
                // Each list gives at most one sample per row. Lists with times 100, 200 and 200
                // give a row at 100 with NoValue in the second column, then a full row at 200. A
                // time that occurs twice in one list gives two rows.
                if (c.XPos < c.Count() && c.GetItem(c.XPos).FTime == t) {
                    FDat->WriteSingle(c.GetItem(c.XPos).FValue);
                    ++c.XPos;
                    ++FCurrentValues;
                } else {
                    FDat->WriteSingle(NoValue);
                }
            }
            if (Terminated()) throw EQir(3);
            const int64_t percent = FCurrentValues * 100 / (FValues > 0 ? FValues : 1);
            if (percent != lastPercent) {
                lastPercent = percent;
                Post(tmPROGRESS, static_cast<LPARAM>(percent));
            }
        }
        FDat->WriteBlock();
        if (complete) break;
    }
    FDat->Commit();
    // With FDat empty again, a later failure in Execute does not touch the finished file.
    FDat.reset();
}

} // namespace qirwe
