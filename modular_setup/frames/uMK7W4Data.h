#pragma once
// The analog/digital module's parameter map in its first PC version (frame
// TMK7W4, class 15 @ 256): two analog inputs, each recorded as its instant
// value or, with a record divider above 1, as three statistics channels, and
// six digital inputs (the sixth has no controls of its own; its bits and its
// name go back as read). Digital inputs on a level and analog inputs beyond
// a threshold in counts can trigger events.
//
//   9 flags (bit 7 test ramp), 16-17 interval in 1/1024 s (18-19 the same),
//   20 record divider, 32 record bits,
//   48 analog channels recorded: divider 1: bit 0 analog 1, bit 4 analog 2;
//      any other divider: bits 1-3 analog 1, bits 5-7 analog 2,
//   49 bits 0-5 digital inputs recorded, bit 6 digital channels spaced apart
//      on the Y axis, bit 7 scaling,
//   64/68 analog 1 sensitivity / zero point, 72/76 analog 2 (four-byte module
//      floats, rounded to the third byte with the fourth kept),
//   96 bits 0-5 digital events on, 97 bits 0-5 their level (1 H, 0 L),
//   98/99 analog 1/2 events: 0x80 above, 0x40 below the threshold,
//   100/102 analog 1 lower/upper threshold, 104/106 analog 2 (words),
//   128.. analog 1 names (instant, average, minimum, maximum), 144.. analog 2,
//   160..183 digital names, 184/196/208 the analog 1, analog 2 and digital
//      unit blocks (unit +0, decimals +5, minimum +6, maximum +10).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

constexpr int cMK7W4Analog = 2;
constexpr int cMK7W4Digital = 6;
// The list item of one measurement a second, where the other modes put an
// interval the list does not hold.
constexpr int cMK7W4SecondItem = 2;
// The stored intervals of the list's fixed items.
std::span<const uint32_t> MK7W4Intervals();

// A calibration float and the four bytes it was read from. The write rounds
// the third byte up when the fourth is 0x80 or more and keeps the fourth, so
// a value written back unchanged would rise by one step at every write: a
// value with AsRead set (the field was left as read) is written as those bytes.
struct TMK7W4Float {
    double Value = 0;
    std::optional<std::array<uint8_t, 4>> AsRead;
};

struct TMK7W4Analog {
    std::u32string Names[4]; // instant value, average, minimum, maximum
    bool Recorded = true;    // as the instant value or as the statistics channels
    TChannelFields Scale;    // unit, decimals and limits (no name)
    TMK7W4Float Sens{1, std::nullopt}, Zero{0, std::nullopt};
    bool EventAbove = false, EventBelow = false;
    // As entered; read unsigned (0..65535), written as the low 16 bits.
    int32_t Upper = 0, Lower = 0;
};

struct TMK7W4Digital {
    std::u32string Name;
    bool Recorded = false;
    bool Event = false;
    bool High = true; // the event's level
};

struct TMK7W4Values {
    TRecordFields Rec;
    TMK7W4Analog Analog[cMK7W4Analog];
    TMK7W4Digital Digital[cMK7W4Digital];
    TChannelFields DigitalScale;
    bool Spaced = true;   // digital channels apart on the Y axis
    bool Scaling = false; // "Skalierung"
};

// The addresses after the frame base's 0..4.
void MK7W4Addresses(TDataList& List);
// EAddressNotFound when the list lacks one of them.
TMK7W4Values DecodeMK7W4(const TDataList& List);
// What "Defaultwerte" sets; Flags is the byte 9 to keep.
TMK7W4Values MK7W4Defaults(uint8_t Flags);

// A threshold entry fits the 16-bit word: as a signed or as an unsigned number.
bool ValidMK7W4Threshold(int64_t v);

// The write list after the name bytes: 9, 16-19, 20, 32, 48, 49, the four
// calibration floats, 96-107, then analog 1 names and unit block, analog 2
// names and block, the digital names and block. Names and units are padded
// to four characters.
void EncodeMK7W4(const TMK7W4Values& V, bool Internal, TDataList& List);

} // namespace modsetup
