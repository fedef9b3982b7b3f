#pragma once
// The electrocardiogram module's parameter map (the frame TMUZD, class 14) as
// plain data, with its two write forms: the normal one derives the inputs,
// the display/record bits and the measuring interval from the measuring type;
// the debug one writes every byte as entered.
//
//   9 flags (bit 7 test ramp), 16-17 measuring interval (0 means 65536),
//   20 record divider of the 200 Hz measuring, 32 record bits, 35 memory size,
//   48 inputs, 49 display/record bits, 50/51 sensitivity and inverted zero of
//   input 1, 52/53 those of input 2, 54 filter depth, 55-56 pulse-only record
//   interval (0 means 65536), 128..159 names and units.
#include <cstdint>
#include <string>

#include "modular_setup/uSetupData.h"

namespace modsetup {

enum TMUZDMeasType { mtECGOnly = 0, mtPulseOnly = 1, mtECGAndPulse = 2 };

constexpr uint32_t cMUZDRecRates[3] = {1, 2, 4};
constexpr uint32_t cMUZDPulseRates[4] = {200, 2000, 6000, 12000};

struct TMUZDFields {
    uint8_t Flags = 0; // byte 9 as read
    bool Ramp = false;
    uint32_t MeasRate = 5;     // 1..65536
    uint32_t RecRate = 1;      // byte 20
    uint32_t PulseRate = 200;  // 1..65536
    bool RecActive = true;
    bool Overwrite = false;
    uint8_t MemSize = 0;       // 0..2
    uint8_t Inputs = 5;        // byte 48
    uint8_t Display = 9;       // byte 49
    TMUZDMeasType MeasType = mtECGOnly;
    bool Filter1 = false;      // else "Filter aus"
    int ZeroSlider = 15;       // 0..31, byte 51 = 31 - position
    int SensSlider = 15;       // 0..31
    uint8_t Sens1 = 0, Zero1 = 0, Filter = 0;
    std::u32string ECG1Name = U"CH1", ECG1Unit = U"cnts", ECG2Name, ECG2Unit, HRAVGName = U"CH2",
                   HRUnit = U"bpm", HRName = U"CH2";
};

// The item of a record list for a stored value; the first item when it is none.
int MUZDRecRateItem(uint32_t Divider);
int MUZDPulseRateItem(uint32_t Interval);

// Byte 49 of a normal write.
uint8_t MUZDDisplayByte(TMUZDMeasType Type, bool Filter1);

void MUZDAddresses(TDataList& List);
TMUZDFields DecodeMUZD(const TDataList& List);

// The debug entries: the measuring interval 1..65536, the byte fields 0..255.
bool ValidMUZDMeasRate(int64_t v);
bool ValidMUZDByte(int64_t v);

// The write list after the base's name bytes, normal or debug form.
void EncodeMUZD(const TMUZDFields& F, bool Debug, TDataList& List);

} // namespace modsetup
