/*
 * Plays a small logger's recording forward in time. CatchUp drives it: it asks the sampler when
 * the next event is due, lets it write that event through the page writer into the ring, and
 * repeats until the logger's clock, the stop time or a refused page halts it. The writer's
 * callbacks keep the newest page and the count of free pages current. Start has to come before
 * Begin, since it stores the set-up and the sampler factory that Begin uses. The two samplers
 * further down decide what is due at which tick and how it is grouped.
 */
#include "sim/SimSmallRecorder.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "sim/SimClock.h"

namespace sim {

int64_t SimTicksOf(double Days) { return SimUnitsOf(Days, cSimTicksPerSec); }

double SimDaysOfTicks(int64_t Ticks) { return SimDaysOfUnits(Ticks, cSimTicksPerSec); }

namespace {

// Rounds up but keeps a whole second: 1,024,001 ticks become 2,048,000, while 1,024,000 stay as
// they are.
int64_t NextWholeSecond(int64_t T) { return (T + cSimTicksPerSec - 1) / cSimTicksPerSec * cSimTicksPerSec; }

} // namespace

// ---- the recording's course ----

TSimRecorder::TSimRecorder(TSimRing& Ring, uint16_t LastPage, uint16_t StopPage, uint16_t StartPage)
    : FRing(Ring), FLastPage(LastPage), FStopPage(StopPage), FStartPage(StartPage)
{
    // The free pages as the set-up counts them: from the newest page up to
    // the stop page, all of them when the two are the same.
    const int pages = Ring.EndPage() + 1;
    // With 100 pages, newest page 90 and stop page 10 this gives 10 - 90 + 100 = 20; equal pages
    // give all 100.
    FFree = LastPage < StopPage ? StopPage - LastPage : StopPage - LastPage + pages;
}

void TSimRecorder::Start(TSimRecordSetup Setup, TMakeSampler MakeSampler, int64_t Now)
{
    // A running recording is closed first, so that the pages it still stores move FLastPage before
    // the new one picks its first page. FFull is not touched here; Format clears it.
    End();
    FSetup = std::move(Setup);
    FMakeSampler = std::move(MakeSampler);
    FState = TState::Waiting;
    // In start mode 2 a time equal to Now is still met by the next CatchUp. An earlier one leaves
    // the recorder waiting until a stop, a new start or an erase.
    FMissedStart = false;
    switch (FSetup.StartMode) {
    case 1: Begin(NextWholeSecond(Now)); break;
    // The logger starts when its clock reaches the start time; one that has
    // passed already is not reached (the set-up then starts it at once).
    case 2: FMissedStart = FSetup.StartTime < Now; break;
    default: break; // the key or the control input
    }
}

void TSimRecorder::Begin(int64_t Time)
{
    FSampler = FMakeSampler(Time);
    const uint16_t first = FRing.Next(FLastPage);
    FWriter = std::make_unique<TSimPageWriter>(FRing, FSetup.Format, first, FSetup.Limits);
    // Runs when the writer asks for a further page; false refuses it. A ring goes on with FFree
    // held at 0, so the count cannot turn negative.
    FWriter->OnNewPage = [this] {
        if (FFree == 0) {
            FFull = true;
            return !FSetup.StopWhenFull; // a ring memory overwrites its oldest page
        }
        --FFree;
        return true;
    };
    FWriter->OnPageStored = [this](uint16_t Real) { FLastPage = Real; };
    FStartPage = first;
    FState = TState::Recording;
}

void TSimRecorder::End()
{
    // Lines the sampler still holds must reach the writer before Finish, and both objects are
    // needed until then. From Waiting or Idle nothing is written and just the state changes.
    if (FState == TState::Recording) {
        FSampler->Flush(*FWriter);
        FWriter->Finish();
    }
    FWriter.reset();
    FSampler.reset();
    FState = TState::Idle;
}

void TSimRecorder::Stop() { End(); }

void TSimRecorder::Key(int64_t Now)
{
    if (FState == TState::Waiting && FSetup.StartMode == 3) {
        Begin(NextWholeSecond(Now));
    } else if (FState == TState::Recording) {
        // Stop mode 3 takes the press first, so a set-up with the marker on as well ends here
        // instead of marking. Otherwise the marker's time is rounded down to the writer's unit,
        // and a refused marker ends the recording.
        if (FSetup.StopMode == 3) End();
        else if (FSetup.Marker && !FSampler->Marker(Now / FWriter->Unit() * FWriter->Unit(), *FWriter)) End();
    }
}

void TSimRecorder::Format()
{
    // Dropped without Flush or Finish, because writing out the open page would put old data into
    // the memory just erased.
    FWriter.reset();
    FSampler.reset();
    FState = TState::Idle;
    FFull = false;
    FLastPage = FStopPage = FStartPage = 0;
    FFree = FRing.EndPage() + 1;
}

void TSimRecorder::CatchUp(int64_t Now, const TSimMeasure& Measure)
{
    // Each event is written at its own time, so one call after a long gap covers the same event
    // times as many short steps.
    for (;;) {
        if (FState == TState::Waiting) {
            if (FSetup.StartMode != 2 || FMissedStart || FSetup.StartTime > Now) return;
            Begin(FSetup.StartTime);
        }
        if (FState != TState::Recording) return;
        const int64_t next = FSampler->Next();
        const int64_t stop = FSetup.StopMode == 2 ? FSetup.StopTime : TSimSampler::cNever;
        // The stop wins a tie: with a sample every second from 0 and a stop at 5 s, the samples of
        // 0 to 4 s are written and that of 5 s is not. With no event due, next is cNever and the
        // recording stays open.
        if (stop <= next && stop <= Now) {
            End();
            return;
        }
        if (next > Now) return;
        if (!FSampler->Write(*FWriter, Measure)) {
            End(); // the memory is full and no ring
            return;
        }
    }
}

uint8_t TSimRecorder::RecCtrl() const
{
    // Recording sets both bits, 0x03. It reads 0x43 once the memory has run full, and 0x40 after
    // that recording has ended.
    const uint8_t state = FState == TState::Recording ? cWaiting | cRecording : FState == TState::Waiting ? cWaiting : 0;
    return uint8_t(state | (FFull ? cFull : 0));
}

std::vector<uint8_t> TSimRecorder::LivePage() const
{
    std::vector<uint8_t> r = FWriter ? FWriter->LiveBytes() : std::vector<uint8_t>{};
    if (r.size() % 2) r.push_back(0xFF); // the logger counts words
    return r;
}

// ---- QirTa, QirSu ----

namespace {

// Merges two streams that share one start: the standard samples and the lines of a fast mode.
// Lines collect in FBlock across calls and reach the writer when Emit runs, so Flush is needed at
// the end to save a partly filled block.
class TQirTaSampler : public TSimSampler {
public:
    TQirTaSampler(const TSimQirTaPlan& Plan, int64_t Start) : FPlan(Plan), FStart(Start)
    {
        // With a period of 0 the next sample would stay at the same tick after each write, and
        // CatchUp could not get past it.
        if (FPlan.Rate <= 0) FPlan.Rate = cSimTicksPerSec;
        FStdNext = FPlan.Channels.empty() ? cNever : Start;
        // Peak mode yields no lines; its peaks go out with the standard samples.
        const bool lines = (FPlan.Fast == TSimQirTaPlan::fmAcc || FPlan.Fast == TSimQirTaPlan::fmShock) &&
                           !FPlan.FastChannels.empty();
        // The fast interval: 320 ticks (3200 Hz) times two to the rate code.
        FInterval = int64_t(320) << std::clamp<int>(FPlan.FastRate, 1, 7);
        FLineNext = lines ? Start : cNever;
        // The columns of a block: x, y, (FSC,) z.
        for (uint32_t ch : FPlan.FastChannels) FMask = uint8_t(FMask | (ch == 2 ? 1 : ch == 3 ? 2 : ch == 4 ? 8 : 0));
    }

    int64_t Next() const override { return std::min(FStdNext, FLineNext); }

    bool Write(TSimPageWriter& W, const TSimMeasure& Measure) override
    {
        // When both streams are due at one tick, the line goes first. Call this just when Next is
        // a real time: with both at cNever, both branches would match.
        const int64_t t = Next();
        if (FLineNext == t) {
            if (!Line(t, W, Measure)) return false;
            ++FLineNo;
            FLineNext = FStart + int64_t(FLineNo) * FInterval;
        }
        if (FStdNext == t) {
            if (!Standard(t, W, Measure)) return false;
            ++FStdNo;
            FStdNext = FStart + FStdNo * FPlan.Rate;
        }
        return true;
    }

    bool Marker(int64_t Time, TSimPageWriter& W) override { return W.Marker(Time); }

    void Flush(TSimPageWriter& W) override { Emit(W); }

private:
    using TLine = std::vector<uint16_t>;

    bool Standard(int64_t t, TSimPageWriter& W, const TSimMeasure& Measure)
    {
        std::vector<std::pair<uint32_t, int16_t>> v;
        if (FPlan.Fast == TSimQirTaPlan::fmPeak) {
            // The axes' peaks since the last sample, looked at every millisecond.
            int16_t peak[5] = {};
            // At a rate of one second this looks at 1000 moments, from t back to t - 1,022,976.
            // The previous sample's own tick is left out because it was counted then. The first
            // sample has no interval behind it and uses t alone.
            const int64_t from = FStdNo == 0 ? t : t - FPlan.Rate + 1;
            for (int64_t s = t; s >= from; s -= 1024) {
                const int16_t* raw = Measure(s);
                for (uint32_t ch : {2u, 3u, 4u})
                    if (s == t || std::abs(raw[ch]) > std::abs(peak[ch])) peak[ch] = raw[ch];
            }
            // Measured again because the loop ended at an earlier moment, and the pointer may lead
            // to one array that each Measure call refills.
            const int16_t* raw = Measure(t);
            for (uint32_t ch : FPlan.Channels) v.emplace_back(ch, ch >= 2 && ch <= 4 ? peak[ch] : raw[ch]);
        } else {
            const int16_t* raw = Measure(t);
            for (uint32_t ch : FPlan.Channels) v.emplace_back(ch, raw[ch]);
        }
        return W.Samples(t, std::move(v));
    }

    // Takes the axes in FMask in the order x, y, z. Over needs a value beyond Level in either
    // direction; one equal to it does not count. Raw -5 becomes 0x7FFB, which leaves bit 15 free
    // for the pre-trigger mark.
    TLine LineAt(int64_t t, const TSimMeasure& Measure, bool& Over, int16_t Level) const
    {
        const int16_t* raw = Measure(t);
        TLine l;
        Over = false;
        for (uint32_t ch : {2u, 3u, 4u}) {
            if (!(FMask & (ch == 2 ? 1 : ch == 3 ? 2 : 8))) continue;
            if (std::abs(raw[ch]) > Level) Over = true;
            l.push_back(uint16_t(raw[ch]) & 0x7FFF); // 15 bits, bit 14 the sign
        }
        return l;
    }

    bool Line(int64_t t, TSimPageWriter& W, const TSimMeasure& Measure)
    {
        bool over = false;
        if (FPlan.Fast == TSimQirTaPlan::fmAcc) {
            if (FBlock.empty()) FBlockNo = uint32_t(FLineNo);
            FBlock.push_back(LineAt(t, Measure, over, 0));
            return int(FBlock.size()) < cSimFastBlockLines || Emit(W);
        }
        if (!FInEvent) {
            TLine l = LineAt(t, Measure, over, FPlan.ShockOn);
            if (!over) {
                FPre.push_back(std::move(l));
                if (int(FPre.size()) > cSimShockPreLines) FPre.pop_front();
                return true;
            }
            // A shock: the lines before it as its pre-trigger part, then this one.
            FInEvent = true;
            FEventStart = true;
            FQuiet = 0;
            // The block is numbered by its trigger line, not by the lines held before it. With 16
            // of those, 9 lines from the trigger on fill the block, and Emit sets the next block's
            // number 9 higher.
            FBlockNo = FLineNo;
            FBlockPre = int(FPre.size());
            for (TLine& p : FPre) {
                for (uint16_t& w : p) w |= 0x8000;
                FBlock.push_back(std::move(p));
            }
            FPre.clear();
            FBlock.push_back(std::move(l));
        } else {
            FBlock.push_back(LineAt(t, Measure, over, FPlan.ShockOff));
            // The event ends after 16 lines in a row within ShockOff; a single line over it
            // restarts the count. These quiet lines go into the event's block, so the next event's
            // pre-trigger part starts empty.
            FQuiet = over ? 0 : FQuiet + 1;
        }
        const bool ends = FQuiet >= cSimShockQuietLines;
        if ((int(FBlock.size()) >= cSimFastBlockLines || ends) && !Emit(W)) return false;
        if (ends) FInEvent = false;
        return true;
    }

    // Writes the lines held as one block: a shock event's first block starts
    // the event. A block of 25 lines lasts a whole number of 1/1024 s at
    // every rate, so the blocks' times stay exact.
    bool Emit(TSimPageWriter& W)
    {
        if (FBlock.empty()) return true;
        const bool shock = FPlan.Fast == TSimQirTaPlan::fmShock;
        const uint32_t no = FBlockNo;
        const int post = int(FBlock.size()) - (shock ? FBlockPre : 0);
        const uint8_t ctrl = shock && FEventStart ? 0x02 : 0x00;
        // The duration counts units of 1000 ticks, which is 1/1024 s: 25 lines of 640 ticks give
        // 16.
        const bool ok = W.FastBlock(FStart + int64_t(no) * FInterval, shock ? 0x8 : 0x1, ctrl, FPlan.FastRate, FMask,
                                    int16_t(int64_t(post) * FInterval / 1000), no, FBlock);
        FBlock.clear();
        FEventStart = false;
        FBlockNo = no + uint32_t(post);
        FBlockPre = 0;
        return ok;
    }

    TSimQirTaPlan FPlan;
    int64_t FStart;
    int64_t FStdNext, FLineNext;
    int64_t FStdNo = 0;
    int FLineNo = 0;
    // Ticks between two lines: rate code 1 gives 640, or 1600 Hz, and code 7 gives 40,960, or 25
    // Hz.
    int64_t FInterval;
    uint8_t FMask = 0;
    std::vector<TLine> FBlock;
    std::deque<TLine> FPre;
    bool FInEvent = false, FEventStart = false;
    int FQuiet = 0;
    uint32_t FBlockNo = 0;
    int FBlockPre = 0;
};

// ---- QirPe ----

class TQirPeSampler : public TSimSampler {
public:
    TQirPeSampler(const std::vector<TSimQirPeTimer>& Timers, int64_t Start)
    {
        for (const TSimQirPeTimer& t : Timers)
            if (t.Period > 0 && !t.Channels.empty()) FTimers.push_back({t, Start});
    }

    int64_t Next() const override
    {
        int64_t n = cNever;
        for (const auto& t : FTimers) n = std::min(n, t.Next);
        return n;
    }

    // Timers due at the same tick are merged into one sample set: periods of 2 s and 3 s meet 6 s
    // after the start. Sorting comes first because unique removes just adjacent duplicates, which
    // arise when two timers share a group.
    bool Write(TSimPageWriter& W, const TSimMeasure& Measure) override
    {
        const int64_t t = Next();
        std::vector<uint32_t> chs;
        for (auto& tm : FTimers)
            if (tm.Next == t) {
                chs.insert(chs.end(), tm.Timer.Channels.begin(), tm.Timer.Channels.end());
                tm.Next += tm.Timer.Period;
            }
        std::sort(chs.begin(), chs.end());
        chs.erase(std::unique(chs.begin(), chs.end()), chs.end());
        const int16_t* raw = Measure(t);
        std::vector<std::pair<uint32_t, int16_t>> v;
        for (uint32_t ch : chs) v.emplace_back(ch, raw[ch]);
        return W.Samples(t, std::move(v));
    }

    // The marker channel 8 notes the press.
    bool Marker(int64_t Time, TSimPageWriter& W) override { return W.Samples(Time, {{8, 1}}); }

private:
    struct TRun {
        TSimQirPeTimer Timer;
        int64_t Next;
    };
    std::vector<TRun> FTimers;
};

} // namespace

std::unique_ptr<TSimSampler> MakeQirTaSampler(const TSimQirTaPlan& Plan, int64_t Start)
{
    return std::make_unique<TQirTaSampler>(Plan, Start);
}

std::unique_ptr<TSimSampler> MakeQirPeSampler(const std::vector<TSimQirPeTimer>& Timers, int64_t Start)
{
    return std::make_unique<TQirPeSampler>(Timers, Start);
}

} // namespace sim
