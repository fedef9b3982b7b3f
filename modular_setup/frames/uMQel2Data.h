#pragma once
// The humidity modules (class 8): layout 1.0 (two 16-byte channel blocks,
// humidity at 128, temperature at 144) and layout 1.24 (four three-character
// names per channel, sensors, two events with thresholds, memory size).
#include <array>

#include "modular_setup/frames/uFrameRules.h"

namespace modsetup {

// ---- layout 1.0 ----

struct TQel2Fields {
    TRecordSettings Record;
    TChannelLimits Hum;
    TChannelLimits Temp;
};

// 9, 16, 17, 20, 32, 48, 128..159.
void Qel2Addresses(TDataList& List);
TQel2Fields DecodeQel2(const TDataList& List);
// The divider; internal mode: humidity min, max, temperature min, max.
std::optional<std::string> CheckQel2(const TQel2Fields& F, bool Internal);
// 9, 16-19, 20, 32, 128-131 (internal: 132-135, 137, 138-139, 142-143),
// 144-147 (internal: 148-151, 153, 154-155, 158-159, then 48 with 255).
void EncodeQel2(TQel2Fields& F, bool Internal, TDataList& List);
TQel2Fields Qel2Defaults();

// ---- layout 1.24 ----

// Event value kinds: 0..3 humidity now, average, minimum, maximum; 4..7 the
// same of the temperature.
extern const char* const cQel2EventKinds[8];
extern const char* const cQel2MemSizes[3];

enum TQel2Value { qvNow = 0, qvAvg = 1, qvMin = 2, qvMax = 3 };

struct TQel2Event {
    int Kind = 0;   // 0..7
    int Sensor = 0; // 0..7 (sensor number - 1)
    bool Below = false; // trigger at or below Lower
    bool Above = false; // trigger at or above Upper
    double Lower = 0;
    double Upper = 0;
};

struct TQel2_3Channel {
    std::array<std::u32string, 4> Names; // now, average, minimum, maximum
    std::array<bool, 4> Active{};        // the value-kind boxes
    TChannelLimits Limits;               // Name unused
};

struct TQel2_3Fields {
    TRecordSettings Record;
    int MemSize = 0;     // item 0..2
    uint8_t Sensors = 0; // bit n-1 = sensor n
    bool Hum1 = false;
    std::array<TQel2Event, 2> Events;
    TQel2_3Channel Hum;
    TQel2_3Channel Temp;
};

void Qel2_3Addresses(TDataList& List);
TQel2_3Fields DecodeQel2_3(const TDataList& List);

// The value kinds a divider records: 1 the instantaneous value, above 1 the
// average, minimum and maximum; a channel with no box checked stays off.
void FollowDivider(TQel2_3Channel& C, uint32_t Divider);
// A new divider: every channel with any box checked follows it.
void DividerChanged(TQel2_3Fields& F);
// The decimal point of an event's channel.
int EventDP(const TQel2_3Fields& F, int Kind);
bool ValidEventSensor(const TQel2_3Fields& F, int Event);
bool ValidEventKind(const TQel2_3Fields& F, int Event);
// The divider; the sensor choices of events 1, 2; the value choices; the
// upper thresholds; the lower thresholds; internal mode: humidity min, max,
// temperature min, max.
std::optional<std::string> CheckQel2_3(const TQel2_3Fields& F, bool Internal);
// 9, 16-19, 20, 32, 35, 50, 51, 52-59, 48, 49, the humidity names
// (internal: unit, DP, limits), the temperature names (internal: likewise).
void EncodeQel2_3(TQel2_3Fields& F, bool Internal, TDataList& List);
// Defaults over the fields as they are: the value-kind boxes, the memory size,
// Hum1 and the events' sensor choices keep their state (the divider 1 moves
// the marks as a typed one).
void Qel2_3Defaults(TQel2_3Fields& F);

// What a user's activation of a value-kind box does (the box's focus).
enum TBoxVerdict { bvToggled, bvHumidityFixed, bvOnlyAboveOne, bvOnlyAtOne };
TBoxVerdict ActivateValueBox(TQel2_3Fields& F, bool Humidity, int Value);

} // namespace modsetup
