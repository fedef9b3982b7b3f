#pragma once
// The recordings of a simulated small logger (QirTa, QirSu, QirPe) as the
// logger makes them while time passes: a started recording waits for its
// start (at once, at its start time, by the key), then writes what its set-up
// samples into the ring memory page by page in the logger's own layout, until
// its stop time, the key, a stop request or a full memory that is not a ring
// ends it. The recorder is caught up to the logger's clock before every
// answer, so the state, the newest page, the page being filled and the free
// memory are what the logger would report at that moment.
//
// Times are device ticks of 1/1,024,000 s since 2000-01-01 on the logger's
// clock. The model supplies what is sampled (a TSimSampler of its set-up) and
// its raw values at a moment (TSimMeasure).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "sim/SimPageEncoder.h"

namespace sim {

constexpr int64_t cSimTicksPerSec = 1024000;

// The model's raw channel values at a logger time (its channel array).
using TSimMeasure = std::function<const int16_t*(int64_t Ticks)>;

// What one recording samples, model by model: its events in time order from
// the recording's start on.
class TSimSampler {
public:
    static constexpr int64_t cNever = std::numeric_limits<int64_t>::max();
    virtual ~TSimSampler() = default;
    // The time of the next event not yet written (cNever: none).
    virtual int64_t Next() const = 0;
    // Writes that event; false when the memory refused a page.
    virtual bool Write(TSimPageWriter& W, const TSimMeasure& Measure) = 0;
    // The key pressed at Time while recording with the marker switched on.
    virtual bool Marker(int64_t Time, TSimPageWriter& W) = 0;
    // The recording ends: what is held back (lines of a fast block) is written.
    virtual void Flush(TSimPageWriter& W) { (void)W; }
};

// The start and stop of a recording as the logger was set up (requests 4/2,
// 13/2, 13/4) and the limits it writes on its start page.
struct TSimRecordSetup {
    TSimPageFormat Format = TSimPageFormat::QirTa;
    uint8_t StartMode = 1; // 1 at once, 2 at StartTime, 3 key, 4 control input
    uint8_t StopMode = 0;  // 0 none, 2 at StopTime, 3 key, 4 control input
    bool StopWhenFull = false; // REC_OPT bit 0: no ring memory
    bool Marker = false;       // a press of the key is marked
    int64_t StartTime = 0, StopTime = 0;
    std::vector<std::vector<int16_t>> Limits;
};

class TSimRecorder {
public:
    // The logger's state bits of request 2/1.
    static constexpr uint8_t cWaiting = 0x01, cRecording = 0x02, cFull = 0x40;

    // The memory as it is: the newest page LastPage, the free memory counted
    // from it up to StopPage (all of it when they are equal).
    TSimRecorder(TSimRing& Ring, uint16_t LastPage, uint16_t StopPage, uint16_t StartPage);

    // Sets up what a recording that begins at Time samples.
    using TMakeSampler = std::function<std::unique_ptr<TSimSampler>(int64_t Time)>;

    // 6/0 at Now: the recording waits for its start or begins at the next
    // whole second.
    void Start(TSimRecordSetup Setup, TMakeSampler MakeSampler, int64_t Now);
    // 6/1: a waiting or running recording ends (catch it up first).
    void Stop();
    // The logger's key at Now: starts, stops or marks as the set-up says.
    void Key(int64_t Now);
    // The memory erased: empty, the newest page and the free memory from the start.
    void Format();
    // Everything the logger did up to Now.
    void CatchUp(int64_t Now, const TSimMeasure& Measure);

    // What the logger reports.
    uint8_t RecCtrl() const;
    uint16_t LastPage() const { return FLastPage; }
    uint16_t StartPage() const { return FStartPage; }
    uint16_t StopPage() const { return FStopPage; }
    // The page being filled, an even number of bytes (2/1 counts its words).
    std::vector<uint8_t> LivePage() const;

private:
    enum class TState { Idle, Waiting, Recording };
    void Begin(int64_t Time);
    void End();
    TSimRing& FRing;
    TState FState = TState::Idle;
    TSimRecordSetup FSetup;
    TMakeSampler FMakeSampler;
    std::unique_ptr<TSimSampler> FSampler;
    std::unique_ptr<TSimPageWriter> FWriter;
    uint16_t FLastPage, FStopPage, FStartPage;
    int FFree;
    bool FFull = false;
    bool FMissedStart = false;
};

// Device ticks since 2000-01-01 of a TDateTime and back.
int64_t SimTicksOf(double Days);
double SimDaysOfTicks(int64_t Ticks);

// The raw values of a simulated acceleration sensor: 256 per g, 14 bits.
constexpr double cSimAccRawPerG = 256;

// What a QirTa or QirSu records: the channels of the standard recording every
// Rate ticks and one fast mode of the axes in FastChannels: continuous lines
// (acceleration), shock events whose lines pass ShockOn (raw, either sign),
// or, in the peak mode, the peak of each axis since its last sample in the
// standard recording.
struct TSimQirTaPlan {
    enum TFast { fmOff = 0, fmShock = 1, fmAcc = 2, fmAdc = 3, fmPeak = 4 };
    std::vector<uint32_t> Channels;
    int64_t Rate = cSimTicksPerSec;
    int Fast = fmOff;
    uint8_t FastRate = 1; // 1..7: 1600 Hz .. 25 Hz
    std::vector<uint32_t> FastChannels;
    int16_t ShockOn = 0, ShockOff = 0;
};
std::unique_ptr<TSimSampler> MakeQirTaSampler(const TSimQirTaPlan& Plan, int64_t Start);

// What a QirPe records: each timer's period and the channels of its groups.
struct TSimQirPeTimer {
    int64_t Period = 0;
    std::vector<uint32_t> Channels;
};
std::unique_ptr<TSimSampler> MakeQirPeSampler(const std::vector<TSimQirPeTimer>& Timers, int64_t Start);

// The lines a QirTa holds before a shock event (its pre-trigger part), the
// lines of a fast block, and the quiet lines that end an event.
constexpr int cSimShockPreLines = 16;
constexpr int cSimFastBlockLines = 25;
constexpr int cSimShockQuietLines = 16;

} // namespace sim
