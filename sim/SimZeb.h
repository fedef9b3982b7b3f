#pragma once
// A simulated Zeb logger (classes 100 "Zeb HT", 101 "Zeb AP", 102 "QirPeA")
// behind every request of the Zeb set-up: identity (little-endian words, which
// the port search reads big-endian as $6400, $6500, $6600), status and
// configuration, recording on and off, the info memory with its word writes,
// the memory access, erase and its poll, the BCD clock and start time, sleep
// and restart. The clock runs with the simulated time (SimNow()) plus the
// offset the clock set leaves. A recording lives in the memory of
// TSimZebMemory (SimZebRecordings.h); this model only switches it on and off.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sim/SimCrc8Model.h"

namespace sim {

class TSimZeb : public TSimCrc8Model {
public:
    // A logger of class 100, 101 or 102 with the values of a logger at rest
    // (recording off, two recordings in its memory).
    explicit TSimZeb(uint16_t Class = 102);

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

    // Info memory, word addresses ($1000.., $2400.. or $02EA..).
    std::map<uint16_t, uint16_t> Info;
    uint16_t Word(uint16_t Address) const;
    void SetSerialNo(uint32_t Sn);

    // Status 2/0 and configuration 3: byte 1 rate (type 2 from PC 284: the
    // interval's high byte), CFG, CHCFG, byte 4 rate low byte, CTRL, RECORD_CTRL.
    uint8_t RateByte = 1;
    uint8_t Cfg = 0x02;
    uint8_t ChCfg = 0x07;
    uint8_t RateLow = 10;
    uint8_t Ctrl = 0x10;
    uint8_t RecordCtrl = 0;
    uint16_t MemId = 0xBF41;

    // Clock: PC time plus ClockOffset seconds; the clock set moves the offset.
    double ClockOffsetSeconds = 0;
    // Start time as the logger keeps it (14/0): minute, hour, day.
    uint8_t StartMinute = 0, StartHour = 0, StartDay = 1;
    // 14/1: minute, hour, days since 2000.
    int StartDaysMinute = -1, StartDaysHour = -1, StartDays = -1;

    // Sets the value words ($02F0.. or $2408..) to what the logger measures at
    // the simulated time Days (SimNow()); before each answer, and for each row
    // a recording writes. Unset, the words stay as they are.
    std::function<void(TSimZeb&, double Days)> Measure;

    // Erase: each block reports busy for EraseBusyPolls polls (or for ever).
    int EraseBusyPolls = 0;
    bool EraseNeverDone = false;
    std::vector<uint16_t> ErasedBlocks;
    int Recordings = 2;         // none after every block was erased
    int Restarts = 0;
    bool Sleeping = false;
    bool Unlocked = false;      // 7/12 opens the info words to 7/11

    // The class's count of erase blocks (1024 or 16).
    int EraseBlocks() const { return IdClass == 102 ? 1024 : 16; }

private:
    bool EraseReady();
    int FBusy = 0;
};

// A class-100, -101 or -102 logger as qir_simlogger serves it.
std::shared_ptr<TSimZeb> MakeZeb(uint16_t Class, uint32_t Sn = 4711);

} // namespace sim
