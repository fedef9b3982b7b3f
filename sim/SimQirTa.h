#pragma once
// A simulated QirTa (or QirSu: IdClass $6607) for the set-up, online and shock
// job thread: it serves every request of those jobs from a settings image kept
// in the logger's own encodings and from a clock that runs with the PC's.
// Tests set the image, the identity, the recording state and the erase
// behaviour through TSimLogger::Modify, and read back what was written.
#include <array>
#include <cstdint>
#include <string>

#include "sim/SimCrc8Model.h"

namespace sim {

class TSimQirTa : public TSimCrc8Model {
public:
    TSimQirTa();

    // 2/0: b5 high byte, b6 low byte.
    uint16_t State = 0;
    uint8_t SdCard = 0;                  // 2/4 b1
    uint16_t StartPage = 0, StopPage = 0; // 2/3
    std::array<int16_t, 18> Ch{};        // 2/2, raw values
    std::array<bool, 18> ChPresent{};    // 7/1: absent channels answer 255
    uint16_t StdMask = 0, StdRate = 0;   // 3/0 b3.., b5..; 4/0 d1.., d3..
    // 3/1 b2..b6 and 4/1 d0..d4: fast mode, mask, rate, trigger on and off.
    uint8_t FastMode = 0, FastMask = 0, FastRate = 0, LimitOn = 0, LimitOff = 0;
    uint8_t StartMode = 0, StopMode = 0, RecOpt = 0; // 3/2 b2..b4, 4/2 d0..d2
    uint8_t Options = 0;                 // 3/3 b2, 4/3 d2
    // 12/3, 12/4 b2..b6 and 13/2, 13/4 d0..d4: minute, hour, day-1, month-1, year-2000.
    std::array<uint8_t, 5> StartTime{}, StopTime{};
    uint16_t Accu = 0;                   // 3/6 b3.., 4/6 d1..
    uint16_t ChMask = 0, ChMask2 = 0;    // 8/0 b3.., b5..; 9/0
    uint8_t Config = 0;                  // 8/6 b3, 9/6 d1: configuration byte
    struct TAnalog {
        uint8_t Fmt = 0;
        std::string Name = "    ", Unit = "    "; // four device characters
        float Ofs = 0, Gain = 1;
    };
    std::array<TAnalog, 4> Analog;       // inputs 1..4 = channels 9..12
    // 8/7 and 9/7 by d0: 2..7 user, 14..19 factory calibration (offset, gain per axis).
    std::array<float, 20> Acc{};
    struct TLimit {
        uint8_t Code = 0;
        int16_t V1 = 0, V2 = 0;
    };
    uint16_t LimitMask = 0;              // 8/9 b3..b4
    std::array<TLimit, 18> Limits;       // 8/10, 9/10, 9/11
    // 8/12, 8/13 and 9/12, 9/13 with d0 = 5 (RH) or 7 (T): set lo, act lo, set hi, act hi (x 100).
    std::array<int16_t, 4> CalRh{}, CalT{};
    uint16_t AinPretime = 0;             // 8/14 b2.., 9/14 d0..

    // The logger clock: the PC's time plus this offset; 13/0 sets it.
    double ClockOffsetSec = 0;
    // 10/3 reports a page erased at this poll after its 10/6 (1 = at once); 0 never.
    int PollsUntilReady = 1;

    // What the logger went through.
    int Restarts = 0;        // 5/2 with the right guard
    int ErasedPages = 0;     // 10/6 with the right guard
    int Measurements = 0;    // 6/3
    int Starts = 0;          // 6/0
    uint8_t LastMeasureMask = 0;
    std::array<int, 1024> EraseOrder{}; // page erased in step i (first ErasedPages entries)

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

    // The clock as 12/0 answers it: second, minute, hour, day-1, month-1, year-2000.
    std::array<uint8_t, 6> ClockNow() const;

private:
    bool GuardOk(uint8_t a, uint8_t b) const;
    TBytes Ack() const;
    int FPolls = 0;
};

// A QirTa 1.34 with pressure, acceleration, RH, T, four analog inputs, marker
// and battery, a calibrated RH sensor, two limits and a shock set-up.
void FillQirTaSample(TSimQirTa& m);

} // namespace sim
