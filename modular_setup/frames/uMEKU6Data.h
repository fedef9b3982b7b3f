#pragma once
// The analog input module's parameter map (the frame TMEKU6, class 5) as plain
// data: four channels with name, unit, limits and a linear calibration of the
// raw reading 0..1023 (value = reading * sensitivity + zero point, kept within
// +-32000).
//
//   9 flags (bit 7 test ramp), 16-17 measuring interval in 1/1024 s (0 means
//   65536; 18-19 receive the same bytes), 20 record divider (0 means 256),
//   32 record bits, 48..59 sensitivities and 60..71 zero points (three-byte
//   floats), 128/144/160/176 channel blocks (name +0, unit +4, decimals +9,
//   minimum +10, maximum +14 as signed counts).
#include <array>
#include <cstdint>
#include <string>

#include "modular_setup/frames/uSensorFrameData.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {


constexpr int cMEKU6Channels = 4;
constexpr int cMEKU6IntervalItems = 12;
// The stored intervals of the fixed items of the interval list.
extern const uint32_t cMEKU6Intervals[cMEKU6IntervalItems];
// The fixed item index of an interval; -1 when it is none.
int MEKU6IntervalIndex(uint32_t Interval);

struct TMEKU6Channel {
    std::u32string Name, Unit; // trimmed
    int DP = 0;                // list index 0..4
    double Min = 0, Max = 0;   // counts / 10^DP (raw counts when the stored decimals were above 4)
    double Sens = 1, Zero = 0;
    int StoredDP = -1;         // see StoredDPOfByte
};

struct TMEKU6Fields {
    uint8_t Flags = 0;          // byte 9 as read
    bool Ramp = false;
    uint32_t Interval = 1024;   // 1..65536
    uint32_t RecRate = 1;       // 1..256
    bool RecActive = true;
    bool Overwrite = false;
    std::array<TMEKU6Channel, cMEKU6Channels> Channels;
};

// The addresses after the frame base's 0..4, in the order the read fills them.
void MEKU6Addresses(TDataList& List);

// EAddressNotFound when the list lacks one of the addresses.
TMEKU6Fields DecodeMEKU6(const TDataList& List);

// Checks of the entries.
bool ValidMEKU6RecRate(int64_t v);
// A limit within Round(+-32000 / 10^DP) (+-32000 for DP outside 0..4).
bool ValidMEKU6Limit(double Value, int DP);
// The channel's value at the readings 0 and 1023 within +-32000, and both
// numbers within what the module float holds.
bool ValidMEKU6Calibration(double Sens, double Zero);

// Appends the write list after the frame base's name bytes: 9 (bit 7 only when
// the ramp is ticked in internal mode), 16-19, 20, 32, the calibration in the
// order Sens1 Zero1 Sens2 ..., the four channel blocks. Names and units are
// padded to four characters.
void EncodeMEKU6(const TMEKU6Fields& F, bool Internal, TDataList& List);
// The two halves of that list, for a module that puts bytes between them:
// 9 to the calibration, then the four channel blocks.
void EncodeMEKU6Settings(const TMEKU6Fields& F, bool Internal, TDataList& List);
void EncodeMEKU6Channels(const TMEKU6Fields& F, TDataList& List);

// What Defaults sets (byte 9 as read stays): 1 s, divider 1, recording on,
// stop when full; channels "CH1".."CH4" in "cnts", decimal point 0, limits
// -10000..10000, sensitivity 1, zero point 0.
TMEKU6Fields MEKU6Defaults(uint8_t Flags);

} // namespace modsetup
