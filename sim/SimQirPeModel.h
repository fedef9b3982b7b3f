#pragma once
// A simulated QirPe logger (class $6601; the QirRi classes by IdClass): the
// settings image behind every request of the QirPe job thread, kept in the
// logger's own byte encodings, so that what the programs write is what they
// read back. Memory pages for the readers: Pages (request 11 sub 0).
//
// Controls for tests (change them through TSimLogger::Modify): the identity and
// serial number of the base model, RecCtrl (recording), BusyPolls and
// NeverReadyPage for the erase, and any field of the image. Guarded requests
// (erase, factory write, restart) with another pair than G1/G2 of
// device/DeviceConstants.h are refused with status $20 (restart: ignored).
#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "sim/SimCrc8Model.h"

namespace sim {

class TSimQirPe : public TSimCrc8Model {
public:
    TSimQirPe();

    struct TAnalog {
        uint8_t Fmt = 0;
        std::string Name = "    ";  // 4 bytes
        std::string Unit = "    ";  // 4 bytes
        std::array<uint8_t, 3> Ofs{}; // device floats (bits 8-31 of a Single, lowest first)
        std::array<uint8_t, 3> Gain{};
    };
    struct TLimit {
        uint8_t Code = 0;
        uint16_t Value1 = 0;
        uint16_t Value2 = 0;
    };

    uint8_t State = 0;                     // 2/0 b6
    uint16_t StartPage = 0, StopPage = 0;  // 2/3
    std::array<bool, 15> Present{};        // 7/1: absent channels answer 255
    std::array<int16_t, 15> Values{};      // 2/2
    uint16_t IntCfg = 0;                   // 8/6, 9/6
    uint16_t ChMask = 0, ChMask2 = 0;      // 8/0, 9/0
    std::array<TAnalog, 4> Analog;         // channels 9..12: 8/1, 8/3, 8/4; 9/1..9/5
    uint8_t SmbBits = 0;                   // 8/7 d0 = 0, b3: bit 0 high-g range, bit 1 fast / peak
    std::array<std::array<uint8_t, 3>, 26> AccFloats{}; // 8/7, 9/7 by d0 (2..13 user, 14..25 factory)
    // Two-point calibration words: [5] RH, [7] T; set low, act low, set high, act high.
    std::map<int, std::array<int16_t, 4>> CalPoints;
    uint8_t MarkerCfg = 0, MarkerOpt = 0;  // 8/8, 9/8
    std::array<uint16_t, 8> TimerMasks{};  // 3/0, 4/0
    std::array<uint8_t, 8> TimerModes{};   // 4/0 d1
    std::array<uint32_t, 8> Timers{};      // 3/1, 4/1
    uint8_t StartMode = 1, StopMode = 0, RecOpt = 0; // 3/2, 4/2
    // Start and stop time: minute, hour, day - 1, month - 1, year - 2000 (12/3, 12/4; 13/2, 13/4).
    std::array<uint8_t, 5> StartTime{0, 0, 0, 0, 24}, StopTime{0, 0, 0, 0, 24};
    bool FastAdcOn = false;                // 3/3 word at b5 bit 7; 4/3 d0
    uint16_t FastAdc = 0;                  // 3/4 d0 = 7, 4/4
    uint16_t Accu = 0;                     // 3/6, 4/6
    uint16_t AinPretime = 0;               // 8/14 from b2, 9/14 from d0
    bool FastPressure = false;             // 8/15, 9/15
    int16_t POfs = 0;                      // 8/20, 9/20
    bool ExtendedLimits = true;            // the logger's limit coding (8/10)
    uint16_t LimitMask = 0;                // 8/9
    std::array<TLimit, 15> Limits{};       // 8/10; 9/10, 9/11

    // Erase: the pages erased, in order; a page reports ready after
    // BusyPolls[page] polls of 10/3 that say busy (none by default);
    // NeverReadyPage never does.
    std::vector<int> ErasedPages;
    std::map<int, int> BusyPolls;
    int NeverReadyPage = -1;
    // Memory pages of 1056 bytes for 11/0 (missing pages read as $FF), and the
    // page being filled (11/0 with D0 = 1).
    std::map<uint16_t, std::vector<uint8_t>> Pages;
    std::vector<uint8_t> LivePage;

    // The clock of 12/0: ClockBytes as they were set at the simulated time
    // ClockSetAt (SimClock.h), running from then on; NaN: it stands at
    // ClockBytes. A clock set (13/0) sets both.
    double ClockSetAt = std::numeric_limits<double>::quiet_NaN();
    // The clock at the simulated time Now (days since 1899-12-30; NaN when
    // ClockBytes are no date).
    double ClockDaysAt(double Now) const;
    // Sets the clock to Days now.
    void SetClock(double Days);

    int Restarts = 0;               // 5/2 with the guard
    bool ConfigOpen = false;        // between 5/6 and 5/8
    bool FactoryOpen = false;       // between 5/7 and 5/9
    int ConfigWrites = 0, FactoryWrites = 0;
    std::vector<uint8_t> MeasureMasks; // 6/3 d1, in order

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

    // The device float bytes of a Single and back.
    static std::array<uint8_t, 3> Float3(float v);
    static float FromFloat3(const std::array<uint8_t, 3>& b);

private:
    bool Guard(uint8_t a, uint8_t b, bool swapped) const;
    int FPolls = 0;
};

} // namespace sim
