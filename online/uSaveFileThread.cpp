/*
 * Copies a chart's curves and settings into a snapshot, then writes that snapshot to disk on a
 * worker thread. TakeSaveSnapshot has to run where Settings may be read; ownership of its result
 * then passes to the thread through Start. Execute lends the snapshot to WriteDataFile, which
 * merges the curves by time and reports through two hooks, and afterwards saves the template held
 * in the same snapshot. Progress, completion and failure reach the window as posted messages, so
 * the two sides share no live chart data.
 */
#include "online/uSaveFileThread.h"

#include "datafile/uDataFile1V0.h"
#include "datafile/uQisSettings1V2.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "online/uSettings.h"

#include <limits>

namespace online {

// The special members are defined here because the header only forward-declares TQisSettings, and
// the unique_ptr to it needs the complete type wherever it may delete the object.
TSaveSnapshot::TSaveSnapshot() = default;
TSaveSnapshot::TSaveSnapshot(TSaveSnapshot&&) noexcept = default;
TSaveSnapshot& TSaveSnapshot::operator=(TSaveSnapshot&&) noexcept = default;
TSaveSnapshot::~TSaveSnapshot() = default;

// Every value is copied, so later changes to the chart or the channels do not reach the snapshot.
// The data file's unit comes from FileUnit(), while StoreChart puts sUnitName into the template.
std::unique_ptr<TSaveSnapshot> TakeSaveSnapshot(TSettings& Settings, const std::string& sDeviceName)
{
    auto s = std::make_unique<TSaveSnapshot>();
    s->StartTime = Settings.StartTime;
    s->sDeviceName = sDeviceName;
    for (int i = 0; i < Settings.Curve_Count(); ++i) {
        const TChannelBase& ch = *Settings.FChannels->Channel(i);
        TSaveCurve c;
        c.sModulName = ch.sModulName;
        c.sChannelName = ch.sChannelName;
        c.sUnitName = ch.FileUnit();
        c.SN = ch.SN;
        c.ModulClass = ch.ModulClass;
        c.ModulVersion = ch.ModulVersion;
        c.Points = Settings.FChart->SeriesPoints(i);
        s->Curves.push_back(std::move(c));
    }
    // StoreChart must come before Assign: it refills Settings' curve list and axes from the chart,
    // and Assign then copies that state. Swapped, the template would show what Settings held
    // before.
    Settings.StoreChart();
    s->Template = std::make_unique<TQisSettings>();
    s->Template->Assign(Settings);
    return s;
}

// Each data record takes the earliest unwritten time over all curves. With points at 0 and 1 s in
// one curve and 0 and 2 s in another, the records are 0 (both values), 1 (first value, NoValue)
// and 2 (NoValue, second value).
bool WriteDataFile(TSaveSnapshot& Snapshot, const std::string& sFileName, const std::string& ProgramFile,
                   const TSaveWriterHooks& Hooks)
{
    std::unique_ptr<TDataFile> dat = TDataFile::CreateSave(sFileName);
    std::vector<TSaveCurve>& curves = Snapshot.Curves;
    int64_t total = 0, done = 0;
    for (TSaveCurve& c : curves) {
        // Resetting Pos lets the same snapshot be written more than once.
        c.Pos = 0;
        total += static_cast<int64_t>(c.Points.size());
    }
    // Writes one block with an entry per curve in list order. The data records use the same order,
    // and that position is what links a value to its module, channel and unit.
    auto perCurve = [&](Word type, const std::function<void(const TSaveCurve&)>& write) {
        dat->NewBlock(type);
        for (const TSaveCurve& c : curves) write(c);
        dat->WriteBlock();
    };

    WriteCreatorBlock(*dat, ProgramFile);
    dat->NewBlock(btLogger);
    dat->WriteString(Snapshot.sDeviceName);
    dat->WriteBlock();
    dat->NewBlock(btStart);
    // Stored as an offset from Date2000, which a reader has to add back.
    dat->WriteDouble(Snapshot.StartTime - Date2000);
    dat->WriteBlock();
    perCurve(btModule, [&](const TSaveCurve& c) { dat->WriteString(c.sModulName); });
    // The cast keeps the 32 bits; a serial number above 2147483647 is written as a negative
    // number.
    perCurve(btSerialNo, [&](const TSaveCurve& c) { dat->WriteLongint(static_cast<int32_t>(c.SN)); });
    perCurve(btClassVersion, [&](const TSaveCurve& c) {
        dat->WriteWord(static_cast<Word>(c.ModulClass));
        dat->WriteWord(static_cast<Word>(c.ModulVersion));
    });
    perCurve(btChannel, [&](const TSaveCurve& c) { dat->WriteString(c.sChannelName); });
    perCurve(btUnit, [&](const TSaveCurve& c) { dat->WriteString(c.sUnitName); });

    int lastPercent = -1;
    for (;;) {
        dat->NewBlock(btData);
        bool bEnd = false;
        do {
            // The record's time: the earliest next point over the curves.
            double t = std::numeric_limits<double>::infinity();
            bool any = false;
            for (const TSaveCurve& c : curves)
                if (c.Pos < c.Points.size() && (!any || c.Points[c.Pos].X < t)) {
                    t = c.Points[c.Pos].X;
                    any = true;
                }
            if (!any) {
                bEnd = true;
                break;
            }
            // Seconds become days: 43200 s is written as 0.5.
            dat->WriteDouble(t / 24 / 60 / 60);
            // Only a point at exactly this time goes into the record: curves
            // polled together share it, the others have no value there.
            for (TSaveCurve& c : curves) {
                if (c.Pos < c.Points.size() && c.Points[c.Pos].X == t) {
                    dat->WriteSingle(static_cast<float>(c.Points[c.Pos].Y));
                    ++c.Pos;
                    ++done;
                } else {
                    dat->WriteSingle(NoValue);
                }
            }
            // Asked between records, so a record is never cut in half. An empty hook is skipped
            // because calling an empty std::function throws.
            if (Hooks.Terminated && Hooks.Terminated()) {
                // The open block is dropped; the closed ones make a whole
                // file, where it replaces no file.
                dat->CommitNew();
                return false;
            }
            // total cannot be 0 here, since a record was just written from at least one point.
            // With 200 points, done = 1 gives 0 percent, which is still reported because
            // lastPercent starts at -1.
            const int percent = static_cast<int>(done * 100 / total);
            if (percent != lastPercent) {
                lastPercent = percent;
                if (Hooks.Progress) Hooks.Progress(percent);
            }
        } while (dat->GetBlockSize() <= cDataBlockLimit);
        dat->WriteBlock();
        if (bEnd) break;
    }
    dat->Commit();
    return true;
}

TSaveFileThread::TSaveFileThread(HWND hWindow) : ProgramFile(ExeName()), sTemplateExt(RegCommon.sRegTemplateExt), FhWindow(hWindow)
{
    if (sTemplateExt.empty()) sTemplateExt = ".qis";
}

TSaveFileThread::~TSaveFileThread() = default;

void TSaveFileThread::Start(TSettings& Settings, const std::string& sFileName)
{
    Start(TakeSaveSnapshot(Settings, sDeviceName), sFileName);
}

// Both fields must be set before TThread::Start, because Execute reads them on the new thread.
void TSaveFileThread::Start(std::unique_ptr<TSaveSnapshot> Snapshot, const std::string& sFileName)
{
    FSnapshot = std::move(Snapshot);
    FFileName = sFileName;
    TThread::Start();
}

void TSaveFileThread::Post(TThreadMsg Msg, LPARAM lParam, const std::string& sText) const
{
    PostMessage(FhWindow, WM_WORK_THREAD, Msg, lParam, sText);
}

void TSaveFileThread::Execute()
{
    FreeOnTerminate = true;
    Post(tmSTARTED, 0);
    try {
        // A null snapshot becomes an empty one: the file then has no curves, and no template is
        // written.
        if (!FSnapshot) FSnapshot = std::make_unique<TSaveSnapshot>();
        TSaveWriterHooks hooks;
        hooks.Terminated = [this] { return Terminated(); };
        hooks.Progress = [this](int Percent) { Post(tmPROGRESS, Percent); };
        WriteDataFile(*FSnapshot, FFileName, ProgramFile, hooks);
        // Also after a cancel: the shortened file keeps its template.
        if (FSnapshot->Template) FSnapshot->Template->SaveFile(ReplaceFileExt(FFileName, sTemplateExt));
        Post(tmDONE, 0);
    } catch (...) {
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        Post(tmERROR, code, msg);
    }
}

} // namespace online
