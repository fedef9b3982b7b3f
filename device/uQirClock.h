#pragma once
// The date encodings the CRC-8 loggers (QirPe, QirTa, QirSu) share: the clock
// reply of request 12, the start and stop times and the clock set of request
// 13, the calibration date of the name block, and the clock difference. Days
// since 1899-12-30 as in foundation/uDateTime.h; the PC's time is Now().
#include <array>
#include <cstdint>

#include "foundation/uDateTime.h"

namespace qirclock {

// False (Value untouched) for a date or time that does not exist.
bool TryEncode(int Year, int Month, int Day, int Hour, int Min, int Sec, TDateTime& Value);
// To the second (the millisecond rounding of foundation's DecodeDateTime).
void Decode(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec);

// A logger time of a reply: year - 2000, month - 1, day - 1, hour, minute, second.
bool FromDeviceBytes(uint8_t Year, uint8_t Month, uint8_t Day, uint8_t Hour, uint8_t Min, uint8_t Sec,
                     TDateTime& Value);
// d0..d4 of a start or stop time: minute, hour, day - 1, month - 1, year - 2000.
std::array<uint8_t, 5> TimeBytes(TDateTime Value);
// d0..d4 of the clock set: minute, hour + 32 (s & 7), day - 1 + 32 ((s >> 3) & 7),
// month - 1, year - 2000.
std::array<uint8_t, 5> ClockBytes(TDateTime Value);
// The calibration date of the name block: year - 2000, month - 1, day - 1; three
// zero bytes for a date outside 2000 .. 2099.
std::array<uint8_t, 3> CalDateBytes(TDateTime Value);
// The calibration date from those bytes; 2000-01-01 for a date that does not exist.
TDateTime CalDateFromBytes(uint8_t Year, uint8_t Month, uint8_t Day);

// PC time minus logger time in whole seconds, truncated toward zero (whole
// milliseconds first, so that an exact difference is not cut short by the
// binary fraction of the day); false when it is not under 864000 s (10 days).
bool ClockDifference(TDateTime Pc, TDateTime Logger, int32_t& Seconds);

} // namespace qirclock
