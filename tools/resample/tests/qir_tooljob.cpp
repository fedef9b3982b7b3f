// Test driver of the file tools' jobs, without a window:
//   qir_tooljob stretch IN OUT DT          DT in seconds, or "stored": the scan's proposal
//   qir_tooljob concat OUT IN1 IN2 ...
//   qir_tooljob resample IN INDEX EMPTY    INDEX 0 (100 ms) .. 19 (1 day); EMPTY 0 "nein", 1 "ja"
//   qir_tooljob sample OUT                 a small reader's file: three channels, records at 0 .. 50 s
//   qir_tooljob big OUT RECORDS CHANNELS   a large valid file: RECORDS records of CHANNELS values, 1 s apart
// stretch prints the last answer code and exits with its low byte (a failure's
// last status text, which says why, goes to standard error); concat and
// resample print 1 when done, 2/CODE for an EQir error, 2/40/KIND for a
// concatenation failure (the error's message, a reason, to standard error),
// and exit with 0 when done, else 1. Files are written
// as the programs write them (resample: IN with "_r.qir"). SIGTERM, SIGINT and SIGHUP
// cancel the running job as Cancel does in the programs' windows.
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uStopSignal.h"
#include "foundation/uWinTools1V4.h"
#include "tools/concat/uConcatThread.h"
#include "tools/cutter/uCutterThread.h"
#include "tools/cutter/tests/CutFixture.h"
#include "tools/resample/uResampleThread.h"
#include "bench/BenchFiles.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qir_tooljob stretch IN OUT DT|stored\n"
                         "       qir_tooljob concat OUT IN1 IN2 ...\n"
                         "       qir_tooljob resample IN INDEX EMPTY\n"
                         "       qir_tooljob sample OUT\n"
                         "       qir_tooljob big OUT RECORDS CHANNELS\n");
    return 2;
}

void Creator(TCutter& c)
{
    c.OnTerminated = [] { return StopRequested(); };
    c.sProgramName = "qir_dtime.exe";
    c.sVersionText = GetFileVersionStr(ExeName());
    uint16_t release = 0;
    GetFileVersion(ExeName(), c.VersionMajor, c.VersionMinor, release);
}

int Stretch(const std::string& sIn, const std::string& sOut, const std::string& sDt)
{
    double dt = 0;
    if (sDt != "stored" && !TryStrToFloat(sDt, dt)) return Usage();
    auto times = std::make_shared<TCutTimes>();
    std::string status;
    auto keep = [&status](unsigned Index, const std::string& sText) {
        if (Index == 0) status = sText;
    };
    TCutter scan(cmOnlyRead, sIn, "", times, std::nullopt, coStretch);
    Creator(scan);
    scan.OnAnswer = keep;
    unsigned code = scan.Run();
    if (code == cutScanned) {
        if (sDt == "stored") dt = times->FirstTime;
        times->FirstTime = StretchFactor(times->LastTime, dt);
        TCutter cut(cmCut, sIn, sOut, times, std::nullopt, coStretch);
        Creator(cut);
        cut.OnAnswer = keep;
        code = cut.Run();
    }
    if (code != cutDone) std::fprintf(stderr, "%s\n", status.c_str());
    std::printf("%u\n", code);
    return static_cast<int>(code & 0xFF);
}

template <class TRun>
int Report(TRun& Run, const std::string& sName)
{
    Run.sProgramName = sName;
    Run.OnTerminated = [] { return StopRequested(); };
    try {
        Run.Execute();
    } catch (...) {
        std::string msg;
        const int code = CatchExceptionCode(std::current_exception(), msg);
        if (!msg.empty()) std::fprintf(stderr, "%s\n", msg.c_str());
        if (code == 40) std::printf("2/40/%d\n", ConcatErrors.nKind);
        else std::printf("2/%d\n", code);
        return 1;
    }
    std::printf("1\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    InstallStopSignals();
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "stretch") return Stretch(a[1], a[2], a[3]);
    if (a.size() >= 2 && a[0] == "concat") {
        TConcatRun run(std::vector<std::string>(a.begin() + 1, a.end()), 0);
        return Report(run, "qir_concat.exe");
    }
    if (a.size() == 4 && a[0] == "resample") {
        int64_t index = 0, empty = 0;
        if (!TryStrToInt(a[2], index) || index < 0 || index >= cPeriodCount || !TryStrToInt(a[3], empty) ||
            (empty != 0 && empty != 1))
            return Usage();
        TResampleRun run(a[1], ResamplePeriodDays(static_cast<int>(index)), empty == 0);
        return Report(run, "qir_resample.exe");
    }
    if (a.size() == 2 && a[0] == "sample") {
        WriteThreeChannels(a[1]);
        return 0;
    }
    if (a.size() == 4 && a[0] == "big") {
        int64_t records = 0, channels = 0;
        if (!TryStrToInt(a[2], records) || records < 0 || !TryStrToInt(a[3], channels) || channels < 1) return Usage();
        WriteBenchQir(a[1], static_cast<long>(records), static_cast<int>(channels));
        return 0;
    }
    return Usage();
}
