#include "tools/concat/uConcatThread.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uStreamErrors.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

TConcatErrors ConcatErrors;

TConcatRun::TConcatRun(std::vector<std::string> Files, double TimeDelay) : FFiles(std::move(Files)), FTimeDelay(TimeDelay)
{
    SetOwnProgram(sProgramName, wMajor, wMinor);
}

void TConcatRun::Fail(int nKind, int nIndex, const std::string& sReason)
{
    ConcatErrors.nKind = nKind;
    ConcatErrors.nIndex = nIndex;
    throw EQir(40, sReason);
}

void TConcatRun::Reset()
{
    FChannels.Clear();
    FFileChannels.Clear();
    FStartTaken = false;
    FProgress = 0;
}

void TConcatRun::Progress()
{
    ++FProgress;
    if (OnProgress) OnProgress(tmPROGRESS, FProgress);
}

void TConcatRun::Execute()
{
    if (FFiles.size() < 3) Fail(ckTooFew, 0);
    std::optional<bool> known;
    for (;;) {
        Reset();
        bool viewerExt = true;
        try {
            if (Stream(known ? &*known : nullptr, viewerExt)) return;
        } catch (const EQir& e) {
            // A stop, and the output's own failure (a full disk), need no
            // look at the inputs.
            const bool output = ConcatErrors.nKind == ckWrite || (ConcatErrors.nKind == ckOpen && ConcatErrors.nIndex == 0);
            if (e.iException == 3 || (e.iException == 40 && output)) throw;
            const std::exception_ptr failure = std::current_exception();
            Check();
            std::rethrow_exception(failure);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            Check();
            std::rethrow_exception(failure);
        }
        // Rare: an input's block 13 after its data; once more with the
        // right header.
        known = viewerExt;
    }
}

double TConcatRun::StartInput(const TFileChannels& Decl)
{
    if (!FStartTaken) {
        FStartTaken = true;
        TakeLogger(FChannels, Decl);
        FChannels.dStartTime = Decl.dStartTime + FTimeDelay;
    }
    FChannels.NewFile();
    EnterFileChannels(FChannels, Decl);
    return Decl.dStartTime - FChannels.dStartTime;
}

// ---- the checks, one input after the other ----

void TConcatRun::Check()
{
    Reset();
    for (int i = 1; i < static_cast<int>(FFiles.size()); ++i) CheckInput(i);
}

void TConcatRun::CheckInput(int i)
{
    FFileChannels.Clear();
    FChannels.NewFile();
    std::unique_ptr<TDataFile> f = OpenInput(i);

    // The input's place on the output's time base, fixed at its first data block.
    double offset = 0;
    try {
        ReadMergeInput(*f, FFileChannels, OnTerminated, [&](TDataFile& d, bool bFirst) {
            if (bFirst) offset = StartInput(FFileChannels);
            const int n = FFileChannels.Count();
            while (BlockHasData(d)) {
                double t = d.ReadDouble();
                if (!IsValidDataTime(-1, t)) break;
                t += offset;
                if (!std::isfinite(t)) break; // a damaged start time: as an implausible record time
                for (int k = 0; k < n; ++k) {
                    d.ReadSingle();
                    if (!FChannels.AddData(k, t)) Fail(ckOverlap, i);
                }
            }
        });
    } catch (const EQir& e) {
        // Records of a damaged file can come out of order before its break
        // shows: the break is what went wrong.
        if (e.iException == 40 && ConcatErrors.nKind == ckOverlap) {
            try {
                while (f->ReadBlock()) {
                }
            } catch (...) {
            }
            if (f->BrokeOff()) FailDamaged(i, *f);
        }
        throw;
    } catch (...) {
        if (FailedAtBreak(*f, std::current_exception())) FailDamaged(i, *f);
        throw;
    }
    if (f->BrokeOff()) FailDamaged(i, *f);
}

void TConcatRun::FailDamaged(int i, const TDataFile& f)
{
    Fail(ckDamaged, i, QirFileBreaksOffText(FFiles[static_cast<std::size_t>(i)], f));
}

// ---- the merge ----

// One input read record by record.
struct TConcatRun::TReader {
    int Index = 0; // in the file list
    std::unique_ptr<TDataFile> File;
    TFileChannels Decl;
    std::vector<int> Map;    // file channel -> output channel, -1 none (fixed at the first data block)
    bool bStarted = false;   // the first data block was seen
    bool bInData = false;    // reading the records of a data block
    bool bEnd = false;
    double Offset = 0;
    bool bHas = false;       // a current record
    double Raw = 0;          // its time on the output's time base before the move of the start
    double Time = 0;         // and after it
    std::vector<float> Values;
    int OnIt = 0;            // output channels reading this input now
};

std::unique_ptr<TDataFile> TConcatRun::OpenInput(int i)
{
    std::unique_ptr<TDataFile> f;
    try {
        f = TDataFile::CreateLoad(FFiles[static_cast<std::size_t>(i)]);
        if (!f->IsLoadOk()) f.reset();
    } catch (...) {
        f.reset();
    }
    if (!f) Fail(ckOpen, i);
    return f;
}

void TConcatRun::OpenReader(TReader& r, int i)
{
    r.Index = i;
    r.File = OpenInput(i);
    // The inputs are open side by side: one listed twice, or the output
    // itself, must open again (the output replaces it only by a rename).
    r.File->ReleaseHold();
}

bool TConcatRun::NextRecord(TReader& r)
{
    try {
        if (ReadRecord(r)) return true;
    } catch (...) {
        if (FailedAtBreak(*r.File, std::current_exception())) FailDamaged(r.Index, *r.File);
        throw;
    }
    if (r.File->BrokeOff()) FailDamaged(r.Index, *r.File);
    return false;
}

bool TConcatRun::ReadRecord(TReader& r)
{
    r.bHas = false;
    TDataFile& f = *r.File;
    while (!r.bEnd) {
        if (r.bInData && BlockHasData(f)) {
            double t = f.ReadDouble();
            // An implausible time or a damaged start time: the rest of the block goes.
            if (!IsValidDataTime(-1, t) || !std::isfinite(t + r.Offset)) {
                r.bInData = false;
                continue;
            }
            t += r.Offset;
            const std::size_t n = r.Decl.Items.size();
            r.Values.resize(n);
            for (std::size_t k = 0; k < n; ++k) r.Values[k] = f.ReadSingle();
            r.bHas = true;
            r.Raw = t;
            return true;
        }
        r.bInData = false;
        if (OnTerminated && OnTerminated()) throw EQir(3);
        if (!f.ReadBlock()) {
            r.bEnd = true;
            break;
        }
        if (ReadChannelBlock(f, r.Decl) || f.BlockType() != btData) continue;
        Progress();
        r.bInData = true;
        if (!r.bStarted) {
            // The inputs take their places in the file list's order (the
            // caller starts them so), as when they are read one after the other.
            r.bStarted = true;
            r.Offset = StartInput(r.Decl);
            for (int k = 0; k < r.Decl.Count(); ++k) r.Map.push_back(FChannels.FileChannelIndex(k));
        }
    }
    return false;
}

bool TConcatRun::Stream(const bool* KnownViewerExt, bool& ViewerExt)
{
    const int nIn = static_cast<int>(FFiles.size()) - 1;
    std::vector<TReader> readers(static_cast<std::size_t>(nIn));
    // Every input opened and read up to its first record, in order: the
    // channels, the start and the logger are then those of the whole list.
    for (int i = 0; i < nIn; ++i) {
        TReader& r = readers[static_cast<std::size_t>(i)];
        OpenReader(r, i + 1);
        NextRecord(r);
    }
    // An input that starts before the first one: the output starts at its
    // earliest sample instead, so that no record time is negative.
    bool any = false;
    double first = 0;
    for (const TReader& r : readers)
        if (r.bHas && std::any_of(r.Map.begin(), r.Map.end(), [](int c) { return c >= 0; })) {
            if (!any || r.Raw < first) first = r.Raw;
            any = true;
        }
    const double shift = any && first < 0 ? -first : 0;
    if (shift > 0) FChannels.dStartTime += first;
    auto place = [&](TReader& r) {
        if (r.bHas) r.Time = shift > 0 ? r.Raw + shift : r.Raw;
    };
    for (TReader& r : readers) place(r);

    // Per output channel the inputs that feed it, in order, and which one it reads now.
    const int n = FChannels.Count();
    struct TFeed {
        std::vector<std::pair<int, int>> Inputs; // reader, file channel
        std::size_t At = 0;
    };
    std::vector<TFeed> feeds(static_cast<std::size_t>(n));
    std::vector<int> feeding(static_cast<std::size_t>(nIn)); // per input, the channels it feeds
    for (int i = 0; i < nIn; ++i) {
        const TReader& r = readers[static_cast<std::size_t>(i)];
        for (int k = 0; k < static_cast<int>(r.Map.size()); ++k)
            if (r.Map[static_cast<std::size_t>(k)] >= 0) {
                feeds[static_cast<std::size_t>(r.Map[static_cast<std::size_t>(k)])].Inputs.emplace_back(i, k);
                ++feeding[static_cast<std::size_t>(i)];
            }
    }
    // The channel's input now, past those at their end; -1 when none is left.
    auto current = [&](TFeed& f) {
        while (f.At < f.Inputs.size() && !readers[static_cast<std::size_t>(f.Inputs[f.At].first)].bHas) ++f.At;
        return f.At < f.Inputs.size() ? f.Inputs[f.At].first : -1;
    };
    auto overlap = [&](const TReader& r) { Fail(ckOverlap, r.Index); };

    // Where a channel goes on in a later input after a pause longer than its
    // record interval, a gap record lies between the two recordings, as the
    // readers mark a gap: GapValue once the next record was due, so that no
    // tool draws or averages across the time nothing was measured. The
    // interval is the channel's smallest step within one input so far.
    struct TChannelJoin {
        int LastInput = -1;     // the input of the last sample taken
        double Interval = 0;    // days; 0 while not known
        int CheckedInput = -1;  // the input whose first sample was looked at
        bool bGap = false;      // a gap record is due at GapRaw
        double GapRaw = 0;
    };
    std::vector<TChannelJoin> joins(static_cast<std::size_t>(n));
    auto placed = [&](double Raw) { return shift > 0 ? Raw + shift : Raw; };
    // Looked at once per channel and input it goes on in.
    auto lookAtJoin = [&](int c, int i) {
        TChannelJoin& j = joins[static_cast<std::size_t>(c)];
        const concat::TDataChannel& ch = FChannels.Items(c);
        if (i < 0 || i == j.CheckedInput || j.LastInput < 0 || i == j.LastInput || !ch.bAny) return;
        j.CheckedInput = i;
        if (j.Interval <= 0) return;
        const double next = readers[static_cast<std::size_t>(i)].Raw;
        if (DaysToMicros(next - ch.EndTime) <= DaysToMicros(j.Interval)) return;
        j.bGap = true;
        j.GapRaw = ch.EndTime + j.Interval;
    };

    std::unique_ptr<TDataFile> out;
    try {
        out = TDataFile::CreateSave(FFiles[0]);
    } catch (...) {
        Fail(ckOpen, 0, StreamErrorReason(std::current_exception()));
    }
    // Block 13 is written when every input has one.
    auto allLoggerNames = [&] {
        return std::all_of(readers.begin(), readers.end(), [](const TReader& r) { return r.Decl.bLoggerNames; });
    };
    bool bHeaderViewerExt = false;
    auto write = [&] {
        if (!any) Fail(ckNoData, 0);
        TMergeWriter w;
        w.sProgramName = sProgramName;
        w.wMajor = wMajor;
        w.wMinor = wMinor;
        w.bLoggerNames = KnownViewerExt ? *KnownViewerExt : allLoggerNames();
        bHeaderViewerExt = w.bLoggerNames;
        w.WriteHeader(*out, FChannels);

        int blocks = 0;
        std::vector<float> rec(static_cast<std::size_t>(n));
        std::vector<int> took(static_cast<std::size_t>(nIn));
        out->NewBlock(btData);
        for (;;) {
            double t = std::numeric_limits<double>::infinity();
            for (int c = 0; c < n; ++c) {
                const int i = current(feeds[static_cast<std::size_t>(c)]);
                lookAtJoin(c, i);
                const TChannelJoin& j = joins[static_cast<std::size_t>(c)];
                if (j.bGap) t = std::min(t, placed(j.GapRaw));
                else if (i >= 0) t = std::min(t, readers[static_cast<std::size_t>(i)].Time);
            }
            if (t == std::numeric_limits<double>::infinity()) break;
            std::fill(took.begin(), took.end(), 0);
            for (int c = 0; c < n; ++c) {
                TFeed& f = feeds[static_cast<std::size_t>(c)];
                TChannelJoin& j = joins[static_cast<std::size_t>(c)];
                const int i = current(f);
                const TReader* r = i >= 0 ? &readers[static_cast<std::size_t>(i)] : nullptr;
                if (j.bGap) {
                    rec[static_cast<std::size_t>(c)] = NoValue;
                    if (placed(j.GapRaw) == t) {
                        rec[static_cast<std::size_t>(c)] = GapValue;
                        j.bGap = false;
                    }
                } else if (r && r->Time == t) {
                    rec[static_cast<std::size_t>(c)] = r->Values[static_cast<std::size_t>(f.Inputs[f.At].second)];
                    const concat::TDataChannel& ch = FChannels.Items(c);
                    // The step from the sample before, within one input.
                    if (ch.bAny && j.LastInput == i) {
                        const double step = r->Raw - ch.EndTime;
                        if (step > 0 && (j.Interval <= 0 || step < j.Interval)) j.Interval = step;
                    }
                    if (!FChannels.TakeSample(c, r->Raw)) overlap(*r);
                    j.LastInput = i;
                    ++took[static_cast<std::size_t>(i)];
                } else {
                    rec[static_cast<std::size_t>(c)] = NoValue;
                }
            }
            // An input's record goes to every channel it feeds at once; a
            // channel still reading an earlier input there means overlap.
            for (int i = 0; i < nIn; ++i) {
                if (took[static_cast<std::size_t>(i)] == 0) continue;
                TReader& r = readers[static_cast<std::size_t>(i)];
                if (took[static_cast<std::size_t>(i)] != feeding[static_cast<std::size_t>(i)]) overlap(r);
                NextRecord(r);
                place(r);
            }
            out->WriteRecord(t, rec.data(), rec.size());
            if (out->BlockSize() == 0 && OnProgress) OnProgress(tmCALC_PROGRESS, ++blocks);
            if (OnTerminated && OnTerminated()) throw EQir(3);
        }
        if (out->BlockSize() > 0) {
            out->WriteBlock();
            if (OnProgress) OnProgress(tmCALC_PROGRESS, ++blocks);
        }
        // What the inputs hold after the records used: their checks, and a
        // block 13 that would change the header.
        for (TReader& r : readers)
            while (NextRecord(r))
                for (std::size_t k = 0; k < r.Map.size(); ++k)
                    if (r.Map[k] >= 0) overlap(r); // a record no channel took
        ViewerExt = allLoggerNames();
    };
    // A failed or cancelled job keeps the output written so far where no file
    // stood (nothing of it when an input failed, which the checks then name).
    try {
        write();
    } catch (const EQir& e) {
        if (e.iException == 3 || (e.iException == 40 && ConcatErrors.nKind == ckNoData)) out->CommitNew();
        else out->Discard();
        throw;
    } catch (const EWriteError& e) {
        try {
            out->CommitNew();
        } catch (...) {
        }
        Fail(ckWrite, 0, e.Reason());
    } catch (...) {
        out->Discard();
        throw;
    }
    if (!KnownViewerExt && ViewerExt != bHeaderViewerExt) {
        out->Discard();
        return false;
    }
    try {
        out->Commit(); // a small output reaches the disk only here
    } catch (const EWriteError& e) {
        Fail(ckWrite, 0, e.Reason());
    }
    return true;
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
