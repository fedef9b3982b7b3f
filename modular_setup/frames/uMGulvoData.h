#pragma once
// The valve test module's parameter map (the frame TMGulvo, class 13) as
// plain data: four ADC channels (two count inputs T1/T2, two pressure inputs
// O1/O2) and the tester, which times how fast a valve switches.
//
//   9 flags (bit 7 test ramp), 16-17 measuring interval (18-19 the same
//   bytes), 20 record divider, 32 record bits, 35 memory size, 80 reserved
//   (written 0), 81 valve type, 82 switching-time code, 83 edge (bit 0),
//   84-85 allowed switching time in ms, 87 threshold in %, 88-89 / 90-91
//   output low / high limit in 10 mbar, 96 active channels (bits 0-3), 97-98
//   ADC rate in us, 99/101/103/105 gain codes, 100/102/104/106 inputs, 111
//   timeout in s, 128.. names, 152.. units, 172/175/178/181 decimals with the
//   minima after them, 184.. maxima, 192.. per channel sensitivity and zero
//   point (four-byte module floats, 8 bytes a channel), 224.. per channel
//   trigger low and high. The module also keeps three texts of its own at
//   144 ("Trig"), 148 ("t") and 168 ("ms") that every write restores.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "modular_setup/frames/uSensorFrameData.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

constexpr int cMGulvoChannels = 4;

// The measuring intervals of the rate list's 14 fixed items.
std::span<const uint32_t> MGulvoIntervals();

// ---- tester choices ----

// The valve types, stored as their index 0..4.
extern const char* const cMGulvoValveTypes[5];
// The switching-time items by their code 0..7 ("T1 / 01" .. "T2 \ 02").
extern const char* const cMGulvoSwitchItems[8];
// The codes a valve type offers, in list order; none for a type outside 0..4.
std::span<const int> MGulvoSwitchCodes(int ValveType);
// The item selected when the list is rebuilt for ValveType while the code
// Remembered was selected (-1: none); -1 when the list is empty.
int MGulvoSwitchItem(int ValveType, int Remembered);

// ---- gains ----

// The gain list items "0.5", "1", "2", "4", "8", "16".
extern const char* const cMGulvoGainItems[6];
// The item a stored gain byte shows (its low three bits; 4 and 5 "16", 6 and
// 7 "0.5").
int MGulvoGainItem(uint8_t Byte);
// The code written for an item ("0.5" 7, "1" 0, "2" 1, ... "16" 4).
uint8_t MGulvoGainCode(int Item);

// ---- values ----

struct TMGulvoChannel {
    TChannelFields Scale;  // name, unit, decimals and limits
    bool Active = true;
    int Input = 0;         // list index 0..3 for the inputs "1".."4"; -1: none
    int Gain = 1;          // index of cMGulvoGainItems; -1: none
    uint8_t InputByte = 0, GainByte = 0; // as read: written back when no item is chosen
    double Sens = 1, Zero = 0;
    uint32_t TrigLo = 50, TrigHi = 200;
};

struct TMGulvoValues {
    TRecordFields Rec;
    int ValveType = 0;     // 0..4; -1: none
    int SwitchCode = 0;    // code of the chosen switching-time item; -1: none
    uint8_t ValveByte = 0, SwitchByte = 0; // as read: written back when no item is chosen
    int Edge = 0;          // 0 "Ausgang /", 1 "Ausgang \"
    uint32_t SWTime = 1000;  // ms
    uint32_t Lim = 50;       // %
    uint32_t OutLo = 0, OutHi = 4000; // mbar, as shown (the module keeps tens)
    uint32_t ADCRate = 100;  // us
    uint32_t Timeout = 31;   // s
    std::array<TMGulvoChannel, cMGulvoChannels> Ch;
};

// What "Defaultwerte" sets (the memory size stays as it is).
TMGulvoValues MGulvoDefaults();

// The addresses after the frame base's 0..4, in the order the read fills them.
void MGulvoAddresses(TDataList& List);
// EAddressNotFound when the list lacks one of the addresses.
TMGulvoValues DecodeMGulvo(const TDataList& List);

// ---- checks ----

struct TMGulvoRange {
    int64_t Lo, Hi;
};
constexpr TMGulvoRange cGulvoADCRate{0, 4095}, cGulvoSWTime{0, 30000}, cGulvoTimeout{0, 31}, cGulvoLim{5, 95},
    cGulvoOut{0, 16000}, cGulvoTrigger{0, 65535};
bool InGulvoRange(const TMGulvoRange& R, int64_t V);
// "Bereich 0 ..4095 (Dezimalpunkt berücksichtigen)"
std::string GulvoRangeHint(const TMGulvoRange& R);

// The fields the write check tests, in its order, by the names of their
// edits: RecRate, the minima and maxima of the four channels, EdADCRate,
// EdSWTime, EdTTimeout, EdLim, EdOutLo, EdOutHi, then per channel the
// triggers (EdT_Lo1, EdT_Hi1, ...) and the calibration (EdZero1, EdSens1, ...).
std::span<const std::string> MGulvoCheckOrder();
// The first of them whose value is invalid, if any.
std::optional<std::string> CheckMGulvo(const TMGulvoValues& V);

// After the frame base's name bytes: 9 (bit 7 only for a ramp ticked in
// internal mode), 16-19, 20, 32, 35, 80-85, 87-91, 96-98, the gains, the
// inputs, 111, channel 1, the module's three texts, channels 2 to 4; names
// and units padded with blanks to four characters.
void EncodeMGulvo(const TMGulvoValues& V, bool Internal, TDataList& List);

} // namespace modsetup
