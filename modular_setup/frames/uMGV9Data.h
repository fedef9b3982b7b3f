#pragma once
// The pressure module (class 12): up to eight sensors, a pressure channel
// (block 128-143) and a temperature channel (144-159), a temperature taken
// after n pressure measurements (21), the sensor mask (48) and the sensor
// types (49); bit 0 of 9 shows the sensor type in the name.
#include "modular_setup/frames/uFrameRules.h"

namespace modsetup {

// The six rates; Interval is the one of n = 0 or n >= 2, alternating (n = 1)
// every measurement takes half of it (20/s is not allowed then).
extern const TRateItem cGV9Rates[6];
uint32_t GV9Interval(int Item, bool Alternating);
// The rates of one interleave column: entry 0 is absent when alternating.
std::vector<TRateItem> GV9RateColumn(bool Alternating);

enum TGV9Interleave { giPressOnly = 0, giAlternate = 1, giAfterN = 2 };

struct TGV9Fields {
    TRecordSettings Record;
    bool ShowSensType = false;
    TGV9Interleave Interleave = giAlternate;
    uint32_t TafterNP = 1; // 0..255
    uint8_t Sensors = 0;   // bit k = sensor k+1 active
    uint8_t Types = 0;     // bit k = sensor k+1 on the upper type row
    TChannelLimits Press;
    TChannelLimits Temp;
};

// 9, 16, 17, 20, 21, 32, 48, 49, 128..159.
void GV9Addresses(TDataList& List);
TGV9Fields DecodeGV9(const TDataList& List);
// The rate choice after a read (the column by address 21).
TRateShown ShowGV9Rate(uint32_t Interval, bool Alternating, bool Internal);
// Leaving the rate choice: Item 0..5 gives the column's interval (20/s while
// alternating stores 51 and selects item 1); other text as RateFromText.
struct TGV9RateChoice {
    uint32_t Interval;
    int Item;
};
TGV9RateChoice GV9RateFromChoice(int Item, const std::string& Text, bool Alternating);
bool ValidTafterNP(int64_t v);
uint8_t InterleaveByte(const TGV9Fields& F);
// The divider, TafterNP, internal mode: pressure min, max, temperature min, max.
std::optional<std::string> CheckGV9(const TGV9Fields& F, bool Internal);
// 9, 16-19, 20, 32, 21, 128-131 (internal: 132-135, 137, 138-139, 142-143),
// 144-147 (internal: 148-151, 153, 154-155, 158-159), 48, 49.
void EncodeGV9(TGV9Fields& F, bool Internal, TDataList& List);
TGV9Fields GV9Defaults(uint8_t Cfg);

} // namespace modsetup
