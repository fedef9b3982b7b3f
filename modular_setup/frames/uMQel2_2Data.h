#pragma once
// The humidity module's parameter map, PC version 276 (frame TMQel2_2,
// class 8): 9 flags (bit 7 test ramp), 16..19 interval, 20 divider, 32 record
// bits, 48 active sensors, 49 (bit 0 record the temperature, bit 1 humidity of
// sensor 1 in place of sensor 8), 50/51 the two events (bits 0..3 channel:
// 2(i-1) humidity, 2(i-1)+1 temperature of sensor i; bit 6 below, bit 7
// above), 52..59 thresholds (event 1 lower, upper, event 2 lower, upper), the
// humidity names 128/132/136/140 (3 characters: momentary, average, minimum,
// maximum) with unit 144, decimal point 149, range 150, 154, and the
// temperature ones 156/160/164/168 with 172, 177, 178, 182.
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

std::span<const uint32_t> MQel2_2Intervals();

struct TMQel2_2Event {
    int Channel = 0; // 0..15
    bool Above = false, Below = false;
};

struct TMQel2_2Values {
    TRecordFields Rec;
    uint8_t Active = 0;
    bool TempRec = false, Hum1 = false;
    TMQel2_2Event Ev[2];
    int64_t Thr[4] = {}; // 52, 54, 56, 58
    std::u32string HumNames[4], TempNames[4];
    TChannelFields Hum{U"", U"", 2, 0, 100}, Temp{U"", U"", 1, 0, 50}; // names unused
};

void MQel2_2Addresses(TDataList& List);
TMQel2_2Values DecodeMQel2_2(const TDataList& List);
// A threshold fits its 16 bits either way: -32768..65535.
bool ValidThreshold(int64_t v);
// After the name bytes: 9, 16..19, 20, 32, 48, 49, 50, 51, 52..59, the
// humidity names, (internal) its unit, decimal point and range, the
// temperature names, (internal) its unit, decimal point and range.
void EncodeMQel2_2(const TMQel2_2Values& Values, bool Internal, TDataList& List);

} // namespace modsetup
