#pragma once
// A simulated QirWe that lives in time (SimClock.h). The start request (6/0)
// arms a recording; it begins at once, at the programmed minute (12/3) or at
// the push-button, as the start mode says. Then each of the eight tasks samples
// the sensor groups of its mask at its interval (1/512 s), and the samples go
// into the memory as the QirWe lays it out: pages of 1056 bytes in a ring of
// 8192, a header on each, the limits on the recording's start page, data
// packets of 4 bytes. The page being filled stays in RAM (request 11 with D0
// 1, its fill in 2/1) until it is full. The recording ends at the stop request,
// at the programmed stop time, at the push-button (stop mode 3), or when the
// memory is full with REC_OPT bit 0 set (REC_CTRL bit 6 then); without that
// bit it wraps and overwrites its own oldest pages. 2/3 reports the
// recording's first page and the last page it may fill. An erase (10/6) clears
// a block of eight pages; after the whole erase (10/2) the next recording
// begins at page 0.
//
// The memory is caught up with the simulated time before each answer. A
// logger no start request has armed keeps its memory as it is.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/SimReaderLoggers.h"

namespace sim {

class TSimQirWeLogger : public TSimQirWeMemory {
public:
    // The raw value of channel Ch at the simulated time Days (SimNow's scale);
    // without it the channel's current value is recorded.
    std::function<int16_t(int Ch, double Days)> RawAt;
    // Tests: every sample recorded (channel, raw value, ticks of the logger's
    // clock since 2000-01-01). Off by default, as a long recording would keep
    // them all.
    bool KeepSamples = false;
    std::vector<TSimSample> Recorded;

    // The push-button: begins a recording that waits for it, or ends one that
    // stops by it.
    void PressButton();
    // Writes what the logger recorded up to the simulated time now.
    void CatchUp();

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

private:
    int64_t LoggerCount() const;                               // now, 1/512 s since 2000-01-01 on the logger's clock
    static int64_t TimeCount(const std::array<uint8_t, 5>& T); // a programmed minute; -1 when no date
    double SimDaysAt(int64_t Count) const;
    uint16_t TaskChannels(int Task) const;
    void Arm();
    void Begin(int64_t Start);
    void Finish(uint8_t Ctrl);
    bool Sample(int Ch, int64_t T);
    void NewPage(int64_t T, bool bStart);
    bool FlushPage();
    void ShowLivePage();
    void Emptied();

    bool FArmed = false, FRecording = false, FWrapped = false;
    int64_t FStop = -1;
    std::array<int64_t, 8> FNext{};
    uint16_t FFirstPage = 0, FPageNo = 0;
    TPageEncoder FPage;
    int64_t FPageT = 0;

    friend std::shared_ptr<TSimQirWeLogger> MakeRecordingQirWe(uint32_t, const std::vector<TSimRecordingPlan>&);
};

// The QirWe of MakeQirWeWithRecordings that records: the recordings of Plans
// in its memory, its record pointers at the newest of them.
std::shared_ptr<TSimQirWeLogger> MakeRecordingQirWe(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans);

} // namespace sim
