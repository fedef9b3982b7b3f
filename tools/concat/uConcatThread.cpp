#include "tools/concat/uConcatThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uExceptions1V0.h"

#include <cmath>

TConcatErrors ConcatErrors;

TConcatRun::TConcatRun(std::vector<std::string> Files, double TimeDelay) : FFiles(std::move(Files)), FTimeDelay(TimeDelay)
{
    SetOwnProgram(sProgramName, wMajor, wMinor);
}

void TConcatRun::Fail(int nKind, int nIndex)
{
    ConcatErrors.nKind = nKind;
    ConcatErrors.nIndex = nIndex;
    throw EQir(40);
}

void TConcatRun::Execute()
{
    FChannels.Clear();
    FFileChannels.Clear();
    FStartTaken = false;
    FProgress = 0;
    if (FFiles.size() < 3) Fail(ckTooFew, 0);
    FViewerExt = true;
    for (int i = 1; i < static_cast<int>(FFiles.size()); ++i) {
        ReadInput(i);
        if (!FFileChannels.bLoggerNames) FViewerExt = false;
    }
    // An input that starts before the first one: the output starts at its
    // earliest sample instead, so that no record time is negative.
    double first = 0;
    if (FChannels.FirstTime(first) && first < 0) {
        FChannels.ShiftTimes(-first);
        FChannels.dStartTime += first;
    }
    WriteOutput();
}

void TConcatRun::ReadInput(int i)
{
    FFileChannels.Clear();
    FChannels.NewFile();
    std::unique_ptr<TDataFile> f;
    try {
        f = TDataFile::CreateLoad(FFiles[static_cast<std::size_t>(i)]);
        if (!f->IsLoadOk()) f.reset();
    } catch (...) {
        f.reset();
    }
    if (!f) Fail(ckOpen, i);

    // The input's place on the output's time base, fixed at its first data block.
    double offset = 0;
    ReadMergeInput(*f, FFileChannels, OnTerminated, [&](TDataFile& d, bool bFirst) {
        ++FProgress;
        if (OnProgress) OnProgress(tmPROGRESS, FProgress);
        if (bFirst) {
            if (!FStartTaken) {
                FStartTaken = true;
                TakeLogger(FChannels, FFileChannels);
                FChannels.dStartTime = FFileChannels.dStartTime + FTimeDelay;
            }
            EnterFileChannels(FChannels, FFileChannels);
            offset = FFileChannels.dStartTime - FChannels.dStartTime;
        }
        const int n = FFileChannels.Count();
        while (BlockHasData(d)) {
            double t = d.ReadDouble();
            if (!IsValidDataTime(-1, t)) break;
            t += offset;
            if (!std::isfinite(t)) break; // a damaged start time: as an implausible record time
            for (int k = 0; k < n; ++k)
                if (!FChannels.AddData(k, t, d.ReadSingle())) Fail(ckOverlap, i);
        }
    });
}

void TConcatRun::WriteOutput()
{
    std::unique_ptr<TDataFile> out;
    try {
        out = TDataFile::CreateSave(FFiles[0]);
    } catch (...) {
        Fail(ckOpen, 0);
    }
    TMergeWriter w;
    w.sProgramName = sProgramName;
    w.wMajor = wMajor;
    w.wMinor = wMinor;
    w.bLoggerNames = FViewerExt;
    w.OnTerminated = OnTerminated;
    w.OnBlockWritten = [this](int n) {
        if (OnProgress) OnProgress(tmCALC_PROGRESS, n);
    };
    WriteJobOutput(*out, [&] {
        if (!FChannels.HasData()) Fail(ckNoData, 0);
        w.WriteHeader(*out, FChannels);
        w.WriteData(*out, FChannels);
    });
}

TConcatThread* TConcatThread::Create(HWND hWindow, std::vector<std::string> Files, double TimeDelay,
                                     std::shared_ptr<TJobControl> Control)
{
    return StartFree(new TConcatThread(hWindow, std::move(Files), TimeDelay, std::move(Control)));
}

TConcatThread::TConcatThread(HWND hWindow, std::vector<std::string> Files, double TimeDelay,
                             std::shared_ptr<TJobControl> Control)
    : TJobThread(hWindow, std::move(Control)), FFiles(std::move(Files)), FTimeDelay(TimeDelay)
{
}

void TConcatThread::Execute()
{
    TConcatRun run(FFiles, FTimeDelay);
    RunAndPost(run);
}
