#include "tools/calc/uCalcThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uNumbers.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uWinTools1V4.h"
#include "tools/calc/uCalcExpress.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <optional>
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

void TCalcRun::Fail(int nType, int nChannel, const std::string& sReason)
{
    CalcErrors.nType = nType;
    CalcErrors.nChannel = nChannel;
    CalcErrors.sReason = sReason;
    throw EQir(40, sReason);
}

template <class F>
void TCalcRun::FailShortOfResources(F&& Job)
{
    try {
        Job();
    } catch (const EQir&) {
        throw;
    } catch (...) {
        // No memory or no thread: neither file is at fault.
        std::string reason;
        if (IsResourceFailure(std::current_exception(), reason)) Fail(ceResources, -1, reason);
        throw;
    }
}

void TCalcRun::CheckTerminated()
{
    if (OnTerminated && OnTerminated()) throw EQir(3);
}

namespace {

// The input opened and checked; Fail (which throws) when it cannot be opened,
// with the reason in the system's words, or is not a measurement file.
std::unique_ptr<TDataFile> OpenInput(const std::string& sFile, const std::function<void(const std::string&)>& Fail)
{
    std::unique_ptr<TDataFile> f;
    try {
        f = TDataFile::CreateLoad(sFile);
    } catch (...) {
        std::string reason;
        if (IsResourceFailure(std::current_exception(), reason)) throw; // the file is fine
        Fail(StreamErrorReason(std::current_exception()));
    }
    if (!f->IsLoadOk()) Fail("");
    return f;
}

} // namespace

void TCalcRun::ReadCurveList()
{
    CalcErrors.nChannel = -1;
    CalcErrors.bSameFile = false;
    FailShortOfResources([this] { ReadCurves(); });
}

void TCalcRun::ReadCurves()
{
    auto f = OpenInput(FIn.sFilename, [this](const std::string& r) { Fail(ceInput, -1, r); });
    // A file that breaks off before the list is complete says so.
    try {
        ReadCurveBlocks(*f);
    } catch (...) {
        if (FailedAtBreak(*f, std::current_exception())) Fail(ceDamaged, -1, QirFileBreaksOffText(FIn.sFilename, *f));
        throw;
    }
    if (f->BrokeOff()) Fail(ceDamaged, -1, QirFileBreaksOffText(FIn.sFilename, *f));
}

void TCalcRun::ReadCurveBlocks(TDataFile& File)
{
    TDataFile* f = &File;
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

// Block 2 and block 9 of the input, as the output's header takes them: the
// last start time and the last logger texts of the whole file.
struct TCalcInputHeader {
    double StartTime = 0;
    std::string sQirName, sQirSN, sQirRev;
};

namespace {

using TInputHeader = TCalcInputHeader;

// The output's header was written before a start time or logger block that
// came after it in the input; Header holds what the whole file gave.
struct TLateHeader {
    TInputHeader Header;
};

// The records of the input, read block by block as the curves ask for them:
// each record's time and the values of the used curves (slots), from the
// oldest record that a curve's reading position still needs on.
class TRecordWindow {
public:
    // OnBreak: the input broke off (it does not return).
    TRecordWindow(TDataFile& f, std::vector<int> Slots, std::function<void()> OnBlock, std::function<void()> OnBreak)
        : FFile(f), FSlots(std::move(Slots)), FOnBlock(std::move(OnBlock)), FOnBreak(std::move(OnBreak))
    {
        for (int s : FSlots) FWidth += s >= 0;
    }

    // One past the index of the last record read.
    int64_t End() const { return FBase + static_cast<int64_t>(FTimes.size()); }
    double Time(int64_t i) const { return FTimes[static_cast<std::size_t>(i - FBase)]; }
    float Value(int64_t i, int Slot) const
    {
        return FValues[static_cast<std::size_t>(i - FBase) * FWidth + static_cast<std::size_t>(Slot)];
    }
    // Reads on until a further record is there; false at the end of the input.
    bool Fetch();
    // Records before Index are needed no more.
    void Release(int64_t Index) { FKeepFrom = std::max(FKeepFrom, Index); }
    // Reads the blocks left after the last record was used.
    void ReadRest()
    {
        while (Fetch()) Release(End());
    }

    TInputHeader Header;
    bool bHeaderWritten = false;
    bool bLateHeader = false; // a block 2 or 9 came after the header was written

private:
    bool ReadBlock();
    void TakeBlock();

    TDataFile& FFile;
    std::vector<int> FSlots; // per input curve its slot, -1 when no formula uses it
    std::size_t FWidth = 0;
    std::function<void()> FOnBlock;
    std::function<void()> FOnBreak;
    bool FEnd = false;
    int64_t FBase = 0, FKeepFrom = 0;
    std::vector<double> FTimes;
    std::vector<float> FValues;
};

bool TRecordWindow::Fetch()
{
    const int64_t had = End();
    // The records nobody needs go once they are many, so the window stays
    // as long as the distance between the curves' reading positions.
    const std::size_t done = static_cast<std::size_t>(std::min(FKeepFrom, had) - FBase);
    if (done >= 4096 && done * 2 >= FTimes.size()) {
        FTimes.erase(FTimes.begin(), FTimes.begin() + static_cast<std::ptrdiff_t>(done));
        FValues.erase(FValues.begin(), FValues.begin() + static_cast<std::ptrdiff_t>(done * FWidth));
        FBase += static_cast<int64_t>(done);
    }
    while (End() == had)
        if (!ReadBlock()) return false;
    return true;
}

bool TRecordWindow::ReadBlock()
{
    if (FEnd || !FFile.ReadBlock()) {
        FEnd = true;
        if (FFile.BrokeOff()) FOnBreak();
        return false;
    }
    FOnBlock();
    try {
        TakeBlock();
    } catch (...) {
        if (FailedAtBreak(FFile, std::current_exception())) FOnBreak();
        throw;
    }
    return true;
}

void TRecordWindow::TakeBlock()
{
    TDataFile& f = FFile;
    switch (f.BlockType()) {
    case btStart:
        Header.StartTime = f.ReadDouble();
        bLateHeader |= bHeaderWritten;
        break;
    case btData:
        while (f.BlockSize() - f.BlockPos() >= 2) {
            const double t = f.ReadDouble();
            if (!IsValidDataTime(-1, t)) break; // the rest of the block
            const std::size_t at = FValues.size();
            FValues.resize(at + FWidth);
            for (int s : FSlots) {
                const float v = f.ReadSingle();
                if (s >= 0) FValues[at + static_cast<std::size_t>(s)] = v;
            }
            FTimes.push_back(t);
        }
        break;
    case btLogger:
        Header.sQirName = f.ReadString();
        if (f.BlockPos() < f.BlockSize()) Header.sQirSN = f.ReadString();
        if (f.BlockPos() < f.BlockSize()) Header.sQirRev = f.ReadString();
        bLateHeader |= bHeaderWritten;
        break;
    default: break;
    }
}

// The reading position of one input curve in the merge of one formula: its
// current point and the one before (for the interpolation).
struct TCursor {
    int Slot = 0;
    int64_t At = -1; // record of the current point; -1 before the first
    double Time = 0;
    float Value = 0;
    bool bPrev = false;
    double PrevTime = 0;
    float PrevValue = 0;

    // To the curve's next point (a record whose value is no NaN pattern);
    // false when the curve has none.
    bool Advance(TRecordWindow& w)
    {
        for (int64_t i = At + 1;; ++i) {
            while (i >= w.End())
                if (!w.Fetch()) return false;
            const float v = w.Value(i, Slot);
            if (IsNanValue(v)) continue;
            if (At >= 0) {
                bPrev = true;
                PrevTime = Time;
                PrevValue = Value;
            }
            At = i;
            Time = w.Time(i);
            Value = v;
            return true;
        }
    }
    // As TCalcChannel::Calculate.
    double Calculate(double t) const
    {
        if (Time == t) return Value;
        if (!bPrev) return 0;
        const double y0 = PrevValue, y1 = Value;
        return y0 + (y1 - y0) / (Time - PrevTime) * (t - PrevTime);
    }
};

// One output curve: its formula, the merge of its inputs and the points
// computed and not yet written.
struct TOutputCurve {
    TCalcExpress Expr;
    std::vector<TCursor> Inputs; // in the order of the formula's variables
    bool bMerging = true;        // the merge has stamps left
    std::deque<TCalc> Points;
};

} // namespace

void TCalcRun::Calculate()
{
    CalcErrors.nChannel = -1;
    CalcErrors.bSameFile = false;
    CalcErrors.nInput = -1;
    CalcErrors.nFirstChannel = -1;
    CalcErrors.dFirstSeconds = 0;
    CalcErrors.FirstWhy.reset();
    FailShortOfResources([this] { CalculateFile(); });
}

void TCalcRun::CalculateFile()
{
    std::optional<TInputHeader> known;
    for (;;) {
        auto in = OpenInput(FIn.sFilename, [this](const std::string& r) { Fail(ceInput, -1, r); });
        // Creating the output over the input would lose the input before it is read.
        if (SameFile(FIn.sFilename, FOut.sFilename)) {
            CalcErrors.bSameFile = true;
            Fail(ceOutput, -1);
        }
        // Curves that one file cannot hold would fail only after the whole work.
        if (!OutputFits()) Fail(ceOutput, -1);
        std::unique_ptr<TDataFile> out;
        try {
            out = TDataFile::CreateSave(FOut.sFilename);
        } catch (const std::exception&) {
            Fail(ceOutput, -1, StreamErrorReason(std::current_exception()));
        }
        // The input is inflated on a thread of its own and the output deflated
        // on a few while this one computes: the two streams take most of a
        // calculation's time.
        in->ReadAhead();
        // A failure from here on keeps the output written so far only where no
        // file stood under its name.
        try {
            WriteJobOutput(*out, [&] {
                out->DeflateAhead(); // writes the stream's first bytes
                CalculateInto(*in, *out, known ? &*known : nullptr);
            });
            return;
        } catch (const TLateHeader& late) {
            // Rare: the header went out before a later block 2 or 9 of the
            // input changed it. Once more, with what the whole file gave.
            known = late.Header;
        } catch (const EWriteError& e) {
            // A full disk, from the first bytes on, is the output's failure.
            Fail(ceOutput, -1, e.Reason());
        }
    }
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

void TCalcRun::CalculateInto(TDataFile& in, TDataFile& out, const TCalcInputHeader* known)
{
    CalcErrors.Math = 0;
    const int nOut = FOut.Count();
    std::vector<std::unique_ptr<TOutputCurve>> curves;
    for (int q = 0; q < nOut; ++q) curves.push_back(std::make_unique<TOutputCurve>());

    for (TCalcChannel& c : FIn.Items) {
        c.bUsed = false;
        c.Clear();
    }
    // Every formula checked before the input is read; each input curve of a
    // variable, in the variables' order.
    std::vector<std::vector<int>> inputsOf(static_cast<std::size_t>(nOut));
    for (int q = 0; q < nOut; ++q) {
        TCalcExpress& expr = curves[static_cast<std::size_t>(q)]->Expr;
        try {
            expr.SetFormula(FOut[q].sFormel);
        } catch (const ECalcFormula&) {
            Fail(ceFormula, q);
        }
        for (int v = 0; v < expr.Variables.Count(); ++v) {
            int found = -1;
            for (int i = 0; i < FIn.Count() && found < 0; ++i)
                if (FIn[i].sCalcName == Upper(expr.Variables[v].sName)) found = i;
            if (found < 0) Fail(ceVariable, q);
            FIn[found].bUsed = true;
            inputsOf[static_cast<std::size_t>(q)].push_back(found);
        }
    }
    // The records keep the values of the used curves only.
    std::vector<int> slots(static_cast<std::size_t>(FIn.Count()), -1);
    int width = 0;
    for (int i = 0; i < FIn.Count(); ++i)
        if (FIn[i].bUsed) slots[static_cast<std::size_t>(i)] = width++;

    TProgress readProgress(*this, tmPROGRESS);
    TRecordWindow window(
        in, slots,
        [&] {
            CheckTerminated();
            readProgress.Step();
        },
        [&] { Fail(ceDamaged, -1, QirFileBreaksOffText(FIn.sFilename, in)); });
    // Without a block 9 the logger texts stay as they were.
    window.Header.sQirName = FOut.sQirName;
    window.Header.sQirSN = FOut.sQirSN;
    window.Header.sQirRev = FOut.sQirRev;

    // Each merge starts with every input at its first point; an output
    // without inputs, or one of whose inputs holds no point, cannot start.
    for (int q = 0; q < nOut; ++q) {
        TOutputCurve& c = *curves[static_cast<std::size_t>(q)];
        if (inputsOf[static_cast<std::size_t>(q)].empty()) Fail(ceMerge, q);
        for (int i : inputsOf[static_cast<std::size_t>(q)]) {
            TCursor k;
            k.Slot = slots[static_cast<std::size_t>(i)];
            if (!k.Advance(window)) {
                CalcErrors.nInput = i; // a curve without any value
                Fail(ceMerge, q);
            }
            c.Inputs.push_back(k);
        }
    }

    TProgress calcProgress(*this, tmCALC_PROGRESS, 4096);
    // The records before every live reading position go.
    auto release = [&] {
        int64_t oldest = window.End();
        for (const auto& c : curves)
            if (c->bMerging)
                for (const TCursor& k : c->Inputs) oldest = std::min(oldest, k.At);
        window.Release(oldest);
    };
    // The next run of stamps of output q's merge, evaluated at once; the
    // points that did not fail go to its queue.
    constexpr std::size_t cRun = TCalcExpress::cColumnRun;
    std::vector<double> times(cRun), values, results(cRun);
    std::vector<uint8_t> failed(cRun);
    std::vector<const double*> columns;
    std::function<void(int)> pump = [&](int q) {
        TOutputCurve& c = *curves[static_cast<std::size_t>(q)];
        // The alternating sign goes on from where the formulas before this
        // one left it, as when the curves are computed one after the other:
        // those curves are computed to their end first.
        if (c.Expr.UsesToggleSign() && c.Points.empty()) {
            for (int p = q - 1; p >= 0; --p)
                if (curves[static_cast<std::size_t>(p)]->Expr.UsesToggleSign()) {
                    while (curves[static_cast<std::size_t>(p)]->bMerging) pump(p);
                    break;
                }
        }
        release();
        const std::size_t nv = c.Inputs.size();
        values.resize(nv * cRun);
        columns.resize(nv);
        for (std::size_t v = 0; v < nv; ++v) columns[v] = values.data() + v * cRun;
        std::size_t m = 0;
        for (; c.bMerging && m < cRun; ++m) {
            // Most files: every input at one record, and the next record,
            // already read, holds a value of each. The point is then the
            // current record's and every input moves on to the next, as the
            // steps below would do it.
            const int64_t at = c.Inputs[0].At;
            if (at + 1 < window.End() &&
                std::all_of(c.Inputs.begin(), c.Inputs.end(), [&](const TCursor& k) {
                    return k.At == at && !IsNanValue(window.Value(at + 1, k.Slot));
                })) {
                times[m] = c.Inputs[0].Time;
                const double next = window.Time(at + 1);
                for (std::size_t v = 0; v < nv; ++v) {
                    TCursor& k = c.Inputs[v];
                    values[v * cRun + m] = k.Value;
                    k.bPrev = true;
                    k.PrevTime = k.Time;
                    k.PrevValue = k.Value;
                    k.At = at + 1;
                    k.Time = next;
                    k.Value = window.Value(at + 1, k.Slot);
                }
                continue;
            }
            double t = std::numeric_limits<double>::infinity();
            for (const TCursor& k : c.Inputs) t = std::min(t, k.Time);
            times[m] = t;
            for (std::size_t v = 0; v < nv; ++v) values[v * cRun + m] = c.Inputs[v].Calculate(t);
            // Every input at t moves on; the merge ends at the first that has
            // no further point.
            for (TCursor& k : c.Inputs)
                if (k.Time == t && !k.Advance(window)) {
                    c.bMerging = false;
                    break;
                }
        }
        c.Expr.CalcColumns(m, columns.data(), results.data(), failed.data());
        constexpr double cMaxSingle = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < m; ++i) {
            // A result beyond the range of a stored value is an overflow too.
            if (failed[i] || std::fabs(results[i]) > cMaxSingle) {
                if (++CalcErrors.Math == 1) {
                    CalcErrors.nFirstChannel = q;
                    CalcErrors.dFirstSeconds = times[i] * 86400.0;
                    CalcErrors.FirstWhy =
                        failed[i] ? std::nullopt : std::optional<TCalcMathKind>(TCalcMathKind::Overflow);
                    // Why, from the point once more: a formula with togglesign
                    // would turn its sign by that.
                    if (failed[i] && !c.Expr.UsesToggleSign()) {
                        for (std::size_t v = 0; v < nv; ++v) c.Expr.Variables[static_cast<int>(v)].Value = values[v * cRun + i];
                        try {
                            c.Expr.Calc();
                        } catch (const ECalcMath& e) {
                            CalcErrors.FirstWhy = e.Kind;
                        }
                    }
                }
            } else {
                c.Points.emplace_back(times[i], static_cast<float>(results[i]));
            }
            calcProgress.Step();
        }
        if (c.Expr.UsesToggleSign() && !c.bMerging) {
            for (int r = q + 1; r < nOut; ++r)
                if (curves[static_cast<std::size_t>(r)]->Expr.UsesToggleSign()) {
                    curves[static_cast<std::size_t>(r)]->Expr.SetToggleState(c.Expr.ToggleState());
                    break;
                }
        }
    };
    // Every output's next point, or its end.
    auto fill = [&] {
        for (int q = 0; q < nOut; ++q)
            while (curves[static_cast<std::size_t>(q)]->Points.empty() && curves[static_cast<std::size_t>(q)]->bMerging)
                pump(q);
    };

    fill();
    // When every evaluation failed there is no point to start from: the
    // header blocks go out with the input's start time and no data.
    double t0 = std::numeric_limits<double>::infinity();
    for (const auto& c : curves)
        if (!c->Points.empty()) t0 = std::min(t0, c->Points.front().Time);
    const bool bData = t0 != std::numeric_limits<double>::infinity();
    if (!bData) t0 = 0;

    const TInputHeader& header = known ? *known : window.Header;
    FOut.sQirName = header.sQirName;
    FOut.sQirSN = header.sQirSN;
    FOut.sQirRev = header.sQirRev;
    window.bHeaderWritten = true;
    WriteHeader(out, header.StartTime + t0);

    if (bData) {
        TProgress progress(*this, tmBLOCK_WRITTEN);
        std::vector<float> rec(static_cast<std::size_t>(nOut));
        out.NewBlock(btData);
        for (;;) {
            fill();
            double t = std::numeric_limits<double>::infinity();
            for (const auto& c : curves)
                if (!c->Points.empty()) t = std::min(t, c->Points.front().Time);
            if (t == std::numeric_limits<double>::infinity()) break;
            for (int q = 0; q < nOut; ++q) {
                std::deque<TCalc>& p = curves[static_cast<std::size_t>(q)]->Points;
                if (!p.empty() && p.front().Time == t) {
                    rec[static_cast<std::size_t>(q)] = p.front().Value;
                    p.pop_front();
                } else {
                    rec[static_cast<std::size_t>(q)] = NoValue;
                }
            }
            out.WriteRecord(t - t0, rec.data(), rec.size());
            if (out.BlockSize() == 0) progress.Step(); // the record closed a block
            CheckTerminated();
        }
        if (out.BlockSize() > 0) {
            out.WriteBlock();
            progress.Step();
        }
    }
    if (known) return;
    // A block 2 or 9 after the last record used still counts.
    window.ReadRest();
    if (window.bLateHeader) {
        out.Discard();
        throw TLateHeader{window.Header};
    }
}

void TCalcRun::WriteHeader(TDataFile& f, double StartTime)
{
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
    f.WriteDouble(StartTime);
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

void TCalcThread::StartFailure(const std::string& sReason, int& Code, std::string& sText)
{
    // As the job words running short once it runs.
    CalcErrors.nType = ceResources;
    CalcErrors.nChannel = -1;
    CalcErrors.sReason = sReason;
    Code = 40;
    sText = sReason;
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
