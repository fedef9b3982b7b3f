#pragma once
// The pressure module's parameter map (frame TMPress, class 2, PC versions
// 290, 286, 276, 256). V is the PC version, F the firmware version (from 288
// on the module applies linear corrections P = mp x P + np, T = mt x T + nt).
//   9 flags (bit 0 sensor type in the channel name, bit 1 corrections, bit 7
//   test ramp), 16..19 interval, 20 divider, 21 pressure/temperature ratio
//   (0 pressure only, 1 alternating, n: a temperature after n pressures),
//   32 record bits, 35 memory size, 40-41 output pulse word (V = 286) or 40
//   trigger control (V >= 290), 48 active sensors, 49 sensor types (set:
//   barometric), 128 pressure and 144 temperature channel, 160..175 mp, np,
//   mt, nt (module floats, F >= 288).
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

constexpr uint16_t cMPressCorrections = 288;

// The interval of a list item: the pressure-only column, or the alternating
// one (whose item 0 is not offered: it gives 51 with item 1).
uint32_t MPressInterval(int Item, bool Alternating, int* ShownItem = nullptr);
// The list item a read interval shows (fallback item 3).
TIntervalChoice MPressChooseInterval(uint32_t Interval, bool Alternating, bool Internal);
// The output pulse words of the list's items 0..3.
std::span<const uint16_t> MPressOutWords();

struct TMPressValues {
    TRecordFields Rec;
    bool ShowSensType = true, Correct = false;
    uint8_t Ratio = 1;
    int OutItem = -1;     // V = 286: -1 (a word no item holds) keeps OutWord
    uint16_t OutWord = 0; // as read
    int TriggerItem = 0;  // V >= 290: 0 inactive, 1 0x80, 2 0x81
    uint8_t Active = 1, Baro = 0xFE;
    TChannelFields Press{U"P", U"bar", 3, 0, 14}, Temp{U"T", U"\u00B0C", 1, 0, 50};
    double Corr[4] = {1, 0, 1, 0}; // mp, np, mt, nt
};

void MPressAddresses(uint16_t V, uint16_t F, TDataList& List);
TMPressValues DecodeMPress(const TDataList& List, uint16_t V, uint16_t F);
bool MPressCorrectionsInRange(const TMPressValues& Values);
// After the name bytes: 9, 16..19, 20, 32, 35, 21, 40(-41), the pressure
// channel, the temperature channel (units, decimal points and limits in
// internal mode or when F >= 288), 48, 49, and the corrections (F >= 288).
void EncodeMPress(const TMPressValues& Values, uint16_t V, uint16_t F, bool Internal, TDataList& List);

} // namespace modsetup
