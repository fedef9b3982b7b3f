#include "tools/calc/uCalcThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/uWinTools1V4.h"
#include "tools/calc/uCalcExpress.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

// A phase's counter: every event counts, a message goes out only when more
// than 500 ms have passed since the last one of the phase. The clock is asked
// once every Stride events (a phase of single points has millions of them).
class TCalcRun::TProgress {
public:
    TProgress(const TCalcRun& Run, int Msg, int Stride = 1)
        : FRun(Run), FMsg(Msg), FStride(Stride), FLast(Clock().NowMs())
    {
    }
    void Step()
    {
        ++FCount;
        if (!FRun.OnProgress || --FUntilAsk > 0) return;
        FUntilAsk = FStride;
        const int64_t now = Clock().NowMs();
        if (now - FLast > 500) {
            FLast = now;
            FRun.OnProgress(FMsg, FCount);
        }
    }

private:
    const TCalcRun& FRun;
    int FMsg;
    int FStride;
    int FUntilAsk = 1;
    int64_t FLast;
    int FCount = 0;
};

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

TCalcRun::TCalcRun(TCalcChannels& InChannels, TCalcChannels& OutChannels)
    : FIn(InChannels), FOut(OutChannels)
{
    SetOwnProgram(sProgramName, wMajor, wMinor);
}

void TCalcRun::Fail(int nType, int nChannel)
{
    CalcErrors.nType = nType;
    CalcErrors.nChannel = nChannel;
    throw EQir(40);
}

void TCalcRun::CheckTerminated()
{
    if (OnTerminated && OnTerminated()) throw EQir(3);
}

namespace {

// The input opened and checked; kind 0 when it cannot be opened or is not a
// measurement file.
std::unique_ptr<TDataFile> OpenInput(const std::string& sFile, const std::function<void(int, int)>& Fail)
{
    std::unique_ptr<TDataFile> f;
    try {
        f = TDataFile::CreateLoad(sFile);
    } catch (const std::exception&) {
        Fail(ceInput, -1);
    }
    if (!f->IsLoadOk()) Fail(ceInput, -1);
    return f;
}

} // namespace

void TCalcRun::ReadCurveList()
{
    CalcErrors.nChannel = -1;
    auto f = OpenInput(FIn.sFilename, [this](int t, int c) { Fail(t, c); });
    TProgress progress(*this, tmPROGRESS);
    // The names stand before the data: once the three name blocks are read,
    // the first data block ends the list without inflating the rest of the
    // file (the calculation reads it again anyway).
    bool modules = false, channels = false, units = false;
    while (f->ReadBlock()) {
        CheckTerminated();
        if (f->BlockType() == btData && modules && channels && units) break;
        modules |= f->BlockType() == btModule;
        channels |= f->BlockType() == btChannel;
        units |= f->BlockType() == btUnit;
        switch (f->BlockType()) {
        case btModule:
            while (f->BlockPos() < f->BlockSize()) {
                TCalcChannel& c = FIn.Add();
                c.sModul = f->ReadString();
                c.sCalcName = CalcName(FIn.Count() - 1);
            }
            break;
        case btChannel:
        case btUnit:
            for (int i = 0; f->BlockPos() < f->BlockSize(); ++i) {
                const std::string s = f->ReadString();
                if (i >= FIn.Count()) continue; // more names than curves
                (f->BlockType() == btChannel ? FIn[i].sSensor : FIn[i].sUnit) = s;
            }
            break;
        default: break;
        }
        progress.Step();
    }
}

void TCalcRun::Calculate()
{
    CalcErrors.nChannel = -1;
    auto in = OpenInput(FIn.sFilename, [this](int t, int c) { Fail(t, c); });
    // Creating the output over the input would lose the input before it is read.
    if (SameFile(FIn.sFilename, FOut.sFilename)) Fail(ceOutput, -1);
    // Curves that one file cannot hold would fail only after the whole work.
    if (!OutputFits()) Fail(ceOutput, -1);
    std::unique_ptr<TDataFile> out;
    try {
        out = TDataFile::CreateSave(FOut.sFilename);
    } catch (const std::exception&) {
        Fail(ceOutput, -1);
    }
    // A failure from here on keeps the output written so far only where no
    // file stood under its name.
    WriteJobOutput(*out, [&] { CalculateInto(in, *out); });
}

bool TCalcRun::OutputFits() const
{
    if (static_cast<std::size_t>(FOut.Count()) > cMaxChannels) return false;
    std::size_t modules = 0, sensors = 0, units = 0;
    for (const TCalcChannel& c : FOut.Items) {
        modules += TDataFile::StringSize(c.sModul);
        sensors += TDataFile::StringSize(c.sSensor);
        units += TDataFile::StringSize(c.sUnit);
    }
    return std::max({modules, sensors, units}) <= cMaxBlockSize;
}

void TCalcRun::CalculateInto(std::unique_ptr<TDataFile>& in, TDataFile& out)
{
    CalcErrors.Math = 0;
    TCalcExpress expr;

    for (TCalcChannel& c : FIn.Items) {
        c.bUsed = false;
        c.Clear();
    }
    // Every formula checked before the input is read.
    for (int q = 0; q < FOut.Count(); ++q) {
        try {
            expr.SetFormula(FOut[q].sFormel);
        } catch (const ECalcFormula&) {
            Fail(ceFormula, q);
        }
        for (int v = 0; v < expr.Variables.Count(); ++v) {
            bool found = false;
            for (TCalcChannel& c : FIn.Items)
                if (c.sCalcName == Upper(expr.Variables[v].sName)) {
                    c.bUsed = true;
                    found = true;
                    break;
                }
            if (!found) Fail(ceVariable, q);
        }
    }

    double startTime = 0;
    ReadInput(*in, startTime);
    in.reset();

    for (int q = 0; q < FOut.Count(); ++q) CalculateCurve(expr, q);
    WriteOutput(out, startTime);
}

void TCalcRun::ReadInput(TDataFile& f, double& StartTime)
{
    TProgress progress(*this, tmPROGRESS);
    const int n = FIn.Count();
    std::vector<char> used(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) used[static_cast<std::size_t>(i)] = FIn[i].bUsed;
    bool reserved = false;
    while (f.ReadBlock()) {
        CheckTerminated();
        switch (f.BlockType()) {
        case btStart: StartTime = f.ReadDouble(); break;
        case btData:
            if (!reserved) {
                // Each used curve takes at most a point per record: room for
                // the records the whole file holds at the first block's ratio.
                reserved = true;
                std::error_code ec;
                const auto size = std::filesystem::file_size(FIn.sFilename, ec);
                if (!ec && f.StreamBytesIn() > 0) {
                    const double bytes = static_cast<double>(size) * static_cast<double>(f.StreamBytesOut()) /
                                         static_cast<double>(f.StreamBytesIn());
                    const double records = std::min(bytes / (8.0 + 4.0 * n) * 1.05 + 16, 256e6);
                    for (int i = 0; i < n; ++i)
                        if (used[static_cast<std::size_t>(i)])
                            FIn.Items[static_cast<std::size_t>(i)].Points.reserve(static_cast<std::size_t>(records));
                }
            }
            while (f.BlockSize() - f.BlockPos() >= 2) {
                const double t = f.ReadDouble();
                if (!IsValidDataTime(-1, t)) break; // the rest of the block
                for (int i = 0; i < n; ++i) {
                    const float v = f.ReadSingle();
                    if (used[static_cast<std::size_t>(i)] && !IsNanValue(v))
                        FIn.Items[static_cast<std::size_t>(i)].Points.emplace_back(t, v);
                }
            }
            break;
        case btLogger:
            FOut.sQirName = f.ReadString();
            if (f.BlockPos() < f.BlockSize()) FOut.sQirSN = f.ReadString();
            if (f.BlockPos() < f.BlockSize()) FOut.sQirRev = f.ReadString();
            break;
        default: break;
        }
        progress.Step();
    }
}

void TCalcRun::CalculateCurve(TCalcExpress& Expr, int q)
{
    TCalcChannel& outCurve = FOut[q];
    try {
        Expr.SetFormula(outCurve.sFormel);
    } catch (const ECalcFormula&) {
        Fail(ceFormula, -1);
    }
    for (TCalcChannel& c : FIn.Items) c.bUsed = false;
    // Input curve of each variable.
    std::vector<TCalcChannel*> inputs;
    for (int v = 0; v < Expr.Variables.Count(); ++v) {
        TCalcChannel* found = nullptr;
        for (TCalcChannel& c : FIn.Items)
            if (c.sCalcName == Upper(Expr.Variables[v].sName)) {
                found = &c;
                break;
            }
        if (!found) Fail(ceVariable, q);
        found->bUsed = true;
        inputs.push_back(found);
    }
    if (!FIn.InitPointers()) Fail(ceMerge, q);

    // Every point of the inputs at most once, mostly all of them at the same times.
    std::size_t most = 0;
    for (const TCalcChannel* c : inputs) most = std::max(most, c->Points.size());
    outCurve.Points.reserve(outCurve.Points.size() + most);

    TProgress progress(*this, tmCALC_PROGRESS, 4096);
    constexpr double cMaxSingle = std::numeric_limits<float>::max();
    // The merge collects a run of points, the formula evaluates them at once.
    constexpr std::size_t cRun = 256;
    std::vector<double> times(cRun), values(inputs.size() * cRun), results(cRun);
    std::vector<uint8_t> failed(cRun);
    std::vector<const double*> columns(inputs.size());
    for (std::size_t v = 0; v < inputs.size(); ++v) columns[v] = values.data() + v * cRun;
    bool more = true;
    while (more) {
        std::size_t m = 0;
        for (; more && m < cRun; ++m) {
            const double t = FIn.GetTime();
            times[m] = t;
            for (std::size_t v = 0; v < inputs.size(); ++v) values[v * cRun + m] = inputs[v]->Calculate(t);
            more = FIn.Next(t, false);
        }
        Expr.CalcColumns(m, columns.data(), results.data(), failed.data());
        for (std::size_t i = 0; i < m; ++i) {
            // A result beyond the range of a stored value is an overflow too.
            if (failed[i] || std::fabs(results[i]) > cMaxSingle) ++CalcErrors.Math;
            else outCurve.Points.emplace_back(times[i], static_cast<float>(results[i]));
            progress.Step();
        }
    }
}

void TCalcRun::WriteOutput(TDataFile& f, double StartTime)
{
    FOut.ClearPointers();
    // When every evaluation failed there is no point to start from: the header
    // blocks go out with the input's start time and no data.
    const bool bData = FOut.AnyUsed();
    const double t0 = bData ? FOut.GetTime() : 0;

    f.NewBlock(btCreator);
    f.WriteString(sProgramName);
    f.WriteWord(wMajor);
    f.WriteWord(wMinor);
    f.WriteBlock();
    f.NewBlock(btLogger);
    f.WriteString(FOut.sQirName);
    f.WriteString(FOut.sQirSN);
    f.WriteString(FOut.sQirRev);
    f.WriteBlock();
    f.NewBlock(btStart);
    f.WriteDouble(StartTime + t0);
    f.WriteBlock();
    f.NewBlock(btModule);
    for (const TCalcChannel& c : FOut.Items) f.WriteString(c.sModul);
    f.WriteBlock();
    f.NewBlock(btChannel);
    for (const TCalcChannel& c : FOut.Items) f.WriteString(c.sSensor);
    f.WriteBlock();
    f.NewBlock(btUnit);
    for (const TCalcChannel& c : FOut.Items) f.WriteString(c.sUnit);
    f.WriteBlock();
    if (!bData) return;

    TProgress progress(*this, tmBLOCK_WRITTEN);
    std::vector<float> values(static_cast<std::size_t>(FOut.Count()));
    f.NewBlock(btData);
    bool more = true;
    while (more) {
        const double t = FOut.GetTime();
        for (int q = 0; q < FOut.Count(); ++q) values[static_cast<std::size_t>(q)] = FOut[q].GetValue(t);
        f.WriteRecord(t - t0, values.data(), values.size());
        if (f.BlockSize() == 0) progress.Step(); // the record closed a block
        CheckTerminated();
        more = FOut.Next(t, true);
    }
    if (f.BlockSize() > 0) {
        f.WriteBlock();
        progress.Step();
    }
}

// ---- the worker ----

TCalcThread* TCalcThread::Create(HWND hWindow, int Mode, TCalcChannels& InChannels, TCalcChannels& OutChannels,
                                 std::shared_ptr<TJobControl> Control)
{
    return StartFree(new TCalcThread(hWindow, Mode, InChannels, OutChannels, std::move(Control)));
}

TCalcThread::TCalcThread(HWND hWindow, int Mode, TCalcChannels& InChannels, TCalcChannels& OutChannels,
                         std::shared_ptr<TJobControl> Control)
    : TJobThread(hWindow, std::move(Control)), FMode(Mode), FInChannels(InChannels), FOutChannels(OutChannels)
{
}

void TCalcThread::Execute()
{
    TCalcRun run(FInChannels, FOutChannels);
    RunAndPost(
        run,
        [&run, this] {
            if (FMode == cmReadList) run.ReadCurveList();
            else run.Calculate();
        },
        FMode);
}
