#include "tools/resample/uResampleThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"
#include "tools/common/uToolTexts.h"

#include <cmath>
#include <filesystem>
#include <vector>

TResString rsResampleInputOpen("Datei kann nicht zum Lesen geöffnet werden !");
TResString rsResampleOutputOpen("Datei kann nicht zum Schreiben geöffnet werden !");

namespace {

const TLanguageRes cRunTable[] = {
    {&rsResampleInputOpen, "Cannot open file for reading!", "Datei kann nicht zum Lesen geöffnet werden !",
     "Impossible d’ouvrir le fichier pour lire!"},
    {&rsResampleOutputOpen, "Cannot open file for writing!", "Datei kann nicht zum Schreiben geöffnet werden !",
     "Impossible d’ouvrir le fichier pour écrire!"},
};

const TResamplePeriod cPeriods[cPeriodCount] = {
    {"0.1", puSecond, 100},       {"1", puSecond, 1000},        {"2", puSecond, 2000},
    {"5", puSecond, 5000},        {"10", puSecond, 10000},      {"15", puSecond, 15000},
    {"20", puSecond, 20000},      {"30", puSecond, 30000},      {"1", puMinute, 60000},
    {"2", puMinute, 120000},      {"5", puMinute, 300000},      {"10", puMinute, 600000},
    {"15", puMinute, 900000},     {"20", puMinute, 1200000},    {"30", puMinute, 1800000},
    {"1", puHour, 3600000},       {"2", puHour, 7200000},       {"6", puHour, 21600000},
    {"12", puHour, 43200000},     {"24", puHour, 86400000},
};

constexpr double cMillisPerDay = 86400.0 * 1000;

} // namespace

std::span<const TLanguageRes> ResampleRunLanguageTable()
{
    static const std::vector<TLanguageRes> table = JoinLanguageTables({cRunTable, ToolTextsLanguageTable()});
    return table;
}

const TResamplePeriod& ResamplePeriod(int Index) { return cPeriods[Index]; }

double ResamplePeriodDays(int Index) { return static_cast<double>(cPeriods[Index].Millis) / cMillisPerDay; }

int FindPeriodIndex(double Days)
{
    for (int i = 0; i < cPeriodCount; ++i)
        if (std::fabs(Days - ResamplePeriodDays(i)) * cMillisPerDay < 1.0) return i;
    return 1;
}

std::string ResampleOutputName(const std::string& sInFile) { return ReplaceFileExt(sInFile, "_r.qir"); }

TResampleRun::TResampleRun(const std::string& sInFile, double TimePeriod, bool EmptyValues, const std::string& sOutFile)
    : FInFile(sInFile),
      FOutFile(sOutFile.empty() ? ResampleOutputName(sInFile) : sOutFile),
      FTimePeriod(TimePeriod),
      FEmptyValues(EmptyValues)
{
    SetOwnProgram(sProgramName, wMajor, wMinor);
}

void TResampleRun::Execute()
{
    try {
        Resample();
    } catch (...) {
        // Short of memory or threads neither file is at fault: the output
        // was not written, for the system's reason.
        std::string reason;
        if (IsResourceFailure(std::current_exception(), reason))
            throw EQir(resOutputCreate, WithReason(Format(rsToolOutputWrite, {FOutFile}), reason));
        throw;
    }
}

void TResampleRun::Resample()
{
    FChannels.Clear();
    FFileChannels.Clear();
    FProgress = 0;
    // The output replaces its file only when complete, but one file under two
    // names must not be read and written by one job.
    std::error_code ec;
    if (FInFile == FOutFile || std::filesystem::equivalent(FInFile, FOutFile, ec)) throw EQir(resSameFile);
    FChannels.NewFile();
    // The failures of the files carry the reason as their message.
    std::unique_ptr<TDataFile> in;
    std::string reason;
    // The input's failure names the file, then why: missing, being written,
    // no measurement file.
    auto inputFailure = [this](const std::string& sReason) {
        return EQir(resInputOpen, WithReason(rsResampleInputOpen.Text() + " [" + FInFile + "]", sReason));
    };
    try {
        in = TDataFile::CreateLoad(FInFile);
    } catch (...) {
        if (IsResourceFailure(std::current_exception(), reason)) throw;
        throw inputFailure(StreamErrorReason(std::current_exception()));
    }
    bool ok = false;
    try {
        ok = in->IsLoadOk();
    } catch (...) {
        if (IsResourceFailure(std::current_exception(), reason)) throw;
    }
    if (!ok) throw inputFailure(rsToolNoQirReason.Text());
    std::unique_ptr<TDataFile> out;
    try {
        out = TDataFile::CreateSave(FOutFile);
    } catch (...) {
        if (IsResourceFailure(std::current_exception(), reason)) throw;
        throw EQir(resOutputCreate, WithReason(rsResampleOutputOpen.Text() + " [" + FOutFile + "]",
                                               StreamErrorReason(std::current_exception())));
    }

    // Each period goes out once it is closed in every channel: a channel
    // without a closed average to write holds the records back while its
    // open period (its next average) lies at or before their time, or, when
    // empty places are filled, while its first average is not known; one
    // that has had no value yet holds them back to the end of the input.
    TMergeWriter w;
    w.sProgramName = sProgramName;
    w.wMajor = wMajor;
    w.wMinor = wMinor;
    w.bLoggerNames = false;
    const bool empty = FEmptyValues;
    bool bEnded = false;
    w.EmptyValue = [empty](const TMergeChannel& c) {
        const auto& d = static_cast<const resample::TDataChannel&>(c);
        return empty || !d.bFirst ? NoValue : d.FirstValue;
    };
    w.Settled = [this, empty, &bEnded](const TMergeChannel& c, double Time) {
        const auto& d = static_cast<const resample::TDataChannel&>(c);
        return bEnded || (d.bOpen && d.OpenTime(FChannels.StartMicros) > Time && (empty || d.bFirst));
    };
    w.OnTerminated = OnTerminated;
    w.OnBlockWritten = [this](int n) {
        if (OnProgress) OnProgress(tmCALC_PROGRESS, n);
    };
    // The header holds what the first data block set, so it is the same
    // whenever it is written; without any average there is none.
    w.BeforeFirstRecord = [&] { w.WriteHeader(*out, FChannels); };
    try {
        WriteJobOutput(*out, [&] {
            try {
                ReadInput(*in, [&] { w.WriteSettled(*out, FChannels); });
                if (in->BrokeOff()) throw EQir(resInputOpen, QirFileBreaksOffText(FInFile, *in));
            } catch (...) {
                // Stopped or failed before the end of the input: no output,
                // as when nothing is written before the whole input is read.
                out->Discard();
                if (FailedAtBreak(*in, std::current_exception()))
                    throw EQir(resInputOpen, QirFileBreaksOffText(FInFile, *in));
                throw;
            }
            FChannels.InitAll();
            bEnded = true;
            w.WriteSettled(*out, FChannels);
            if (w.Records() == 0) throw EQir(resNoData);
            w.EndData(*out);
        });
    } catch (const EWriteError& e) {
        // A full disk is the output's failure: a failed write, not a file that
        // could not be opened.
        throw EQir(resOutputCreate, WithReason(Format(rsToolOutputWrite, {FOutFile}), e.Reason()));
    }
}

void TResampleRun::ReadInput(TDataFile& f, const std::function<void()>& AfterBlock)
{
    // The file's start as it stood at the first data block: the output's start
    // is cut from it, so no value can lie before that.
    int64_t start = 0;
    bool usable = true;
    ReadMergeInput(f, FFileChannels, OnTerminated, [&](TDataFile& d, bool bFirst) {
        ++FProgress;
        if (OnProgress) OnProgress(tmPROGRESS, FProgress);
        if (bFirst) {
            // A damaged start time (not a number, or beyond any clock) places no
            // value: the file ends without data.
            usable = std::isfinite(FFileChannels.dStartTime) && std::fabs(FFileChannels.dStartTime) <= 1e6;
            if (!usable) return;
            TakeLogger(FChannels, FFileChannels);
            FChannels.SetPeriod(FTimePeriod, FFileChannels.dStartTime);
            EnterFileChannels(FChannels, FFileChannels);
            start = resample::DaysToMicros(FFileChannels.dStartTime);
        }
        if (!usable) return;
        const int n = FFileChannels.Count();
        while (BlockHasData(d)) {
            const double t = d.ReadDouble();
            if (!IsValidDataTime(-1, t)) break;
            const int64_t at = start + resample::DaysToMicros(t);
            for (int k = 0; k < n; ++k) {
                const float v = d.ReadSingle();
                if (!IsNanValue(v)) FChannels.AddData(k, at, v);
            }
        }
        AfterBlock();
    });
}

TResampleThread* TResampleThread::Create(HWND hWindow, const std::string& sInFile, double TimePeriod, bool EmptyValues,
                                         std::shared_ptr<TJobControl> Control, const std::string& sOutFile)
{
    return StartFree(new TResampleThread(hWindow, sInFile, TimePeriod, EmptyValues, std::move(Control), sOutFile));
}

TResampleThread::TResampleThread(HWND hWindow, const std::string& sInFile, double TimePeriod, bool EmptyValues,
                                 std::shared_ptr<TJobControl> Control, const std::string& sOutFile)
    : TJobThread(hWindow, std::move(Control)),
      FInFile(sInFile),
      FOutFile(sOutFile),
      FTimePeriod(TimePeriod),
      FEmptyValues(EmptyValues)
{
}

void TResampleThread::StartFailure(const std::string& sReason, int& Code, std::string& sText)
{
    // As the job words running short once it runs.
    Code = resOutputCreate;
    sText = WithReason(Format(rsToolOutputWrite, {FOutFile.empty() ? ResampleOutputName(FInFile) : FOutFile}), sReason);
}

void TResampleThread::Execute()
{
    TResampleRun run(FInFile, FTimePeriod, FEmptyValues, FOutFile);
    RunAndPost(run);
}
