#pragma once
// The base module's parameter map (the frame TMBase of classes 0, 17, 18) as
// plain data: the addresses the read asks for, the fields they hold, the
// checks of the entries and the write list, in the order the module expects.
//
//   0 bus address, 1-4 module name, 5-7 serial number (six BCD digits, most
//   significant first), 8 revision, 16 start flags (bit 0 autostart, bit 1 a
//   record may be aborted any time), 17 countdown, 24 display flags (bit 0
//   backlight), 32 contrast, 33 brightness, 48-50 memory display (internal
//   mode), 80-95 logger name, -2..-7 the module clock as read (year - 2000,
//   month - 1, day - 1, hour, minute, second), 96-97 the last two characters
//   of the file names, 250-254 password; -1 (write only) sets the clock from
//   the PC's with a shift in hours (bit 7: negative).
#include <cstdint>
#include <string>

#include "device/uQirID.h" // SerialFromBCD
#include "foundation/uDateTime.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

constexpr int16_t cMBaseSetClock = -1;

// Memory display during a record (byte 48).
enum TMemDisplay : uint8_t { mdCurrentPage = 0, mdFreePages = 1, mdFreePercent = 2 };

struct TMBaseFields {
    uint32_t SerialNumber = 0; // 0 when a nibble is no decimal digit
    uint8_t Revision = 0;
    bool Autostart = false;
    bool BreakAnyTime = false; // else only during the countdown
    uint8_t Countdown = 0;
    uint8_t BackLight = 0;     // byte 24 as read; bit 0 the backlight
    uint8_t Contrast = 0;
    uint8_t Brightness = 0;
    TMemDisplay MemDisplay = mdCurrentPage;
    uint8_t UpdateInterval = 0;
    uint8_t PageOfModule = 0;
    std::u32string LoggerName; // trimmed
    std::u32string FileChars;  // trimmed
    bool TimeValid = false;
    TDateTime ModuleTime = 0;
    std::string Password;      // bytes 250..254 through the character map, trimmed; empty: none
};

// What the frame writes: its entries and choices.
struct TMBaseEntries {
    uint32_t SerialNumber = 0;
    uint32_t Revision = 0;
    bool SyncClock = false;
    int TimeShift = 0; // hours, -23..23
    bool Autostart = false;
    bool BreakAnyTime = false;
    uint32_t Countdown = 10;
    uint8_t BackLight = 0; // the byte as read (its other bits are kept)
    bool Backlight = false;
    int Contrast = 4;
    int Brightness = 32;
    TMemDisplay MemDisplay = mdFreePercent;
    uint32_t UpdateInterval = 10;
    uint32_t PageOfModule = 2;
    std::u32string LoggerName;
    std::u32string FileChars;
};

// The addresses after the frame base's 0..4, in the order the read fills them.
void MBaseAddresses(TDataList& List);

// EAddressNotFound when the list lacks one of the addresses.
TMBaseFields DecodeMBase(const TDataList& List);

// v (0..99) as two BCD digits; values above 99 as 0.
uint8_t ToBCD(uint32_t v);

// Item -1: H for a shift of H >= 0 hours, else 128 + |H|.
uint8_t TimeShiftByte(int Hours);

// The clock difference as the frame shows it: the absolute difference in days,
// whether the module runs ahead, and whether it is more than two seconds
// (compared in whole microseconds).
struct TClockDiff {
    double DiffDays = 0;
    bool ModuleAhead = false;
    bool Off = false;
};
TClockDiff CompareClock(TDateTime ModuleTime, TDateTime Now);

// The countdown a write stores: at least 4.
uint32_t StoredCountdown(uint32_t Countdown);

// The entries' ranges: serial number 0..999999, revision, countdown, refresh
// interval and module number 0..255.
bool ValidSerialNumber(uint64_t v);
bool ValidByteEntry(uint64_t v);

// Appends the write list after the frame base's name bytes (1..4): serial
// number and revision (internal mode), the clock item when it is to be set,
// 16, 17, 24, 32, 33, 48-50 (internal mode), 80-95, 96-97. The logger name is
// padded with blanks to 16 characters (Entries.LoggerName then holds what was
// written), the countdown raised to 4.
void EncodeMBase(TMBaseEntries& Entries, bool Internal, TDataList& List);

} // namespace modsetup
