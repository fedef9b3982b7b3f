#pragma once
// The analog/digital module of PC version 1.4 (class 15): two analog inputs
// with four outputs each (instantaneous, average, minimum, maximum) and a
// linear scaling in four-byte floats (stored rounded), five digital inputs,
// one unit, range and decimal point per group (A1, A2, digital), two event
// channels on a chosen output with ">=" and "<=" thresholds, the memory size.
#include <array>
#include <optional>

#include "modular_setup/frames/uCalibValue.h"
#include "modular_setup/frames/uFrameRules.h"

namespace modsetup {

extern const TRateItem cK7W3Rates[6];
constexpr int cK7W3RateFallback = 2; // "      1/s"
// The event sources the lists offer (0..12); 13 (D6) has no entry.
extern const char* const cK7W3Sources[13];
constexpr int cK7W3LastSource = 13;

enum TK7W3Output { koNow = 0, koAvg = 1, koMin = 2, koMax = 3 };
enum TK7W3Group { kgA1 = 0, kgA2 = 1, kgDigital = 2 };

struct TK7W3Analog {
    std::array<std::u32string, 4> Names; // now, average, minimum, maximum
    std::array<bool, 4> Out{};           // the output boxes
    TCalibValue Sens, Zero;
};

struct TK7W3Event {
    int Source = 0; // 0..13; 13 (or a stored 14, 15) selects no list entry
    bool Above = false; // ">=": bit 7
    bool Below = false; // "<=": bit 6
    double Upper = 0;   // the ">=" threshold
    double Lower = 0;   // the "<=" threshold
};

struct TK7W3Fields {
    TRecordSettings Record;
    int MemSize = 0;
    std::array<TK7W3Analog, 2> Analog;
    std::array<std::u32string, 6> DNames;
    std::array<bool, 6> Digital{}; // D1..D6 active
    bool Distance = false;         // bit 6 of 49
    bool Scaling = false;          // bit 7 of 49
    std::array<TChannelLimits, 3> Groups; // A1, A2, digital (Name unused)
    std::array<TK7W3Event, 2> Events;
};

void K7W3Addresses(TDataList& List);
TK7W3Fields DecodeK7W3(const TDataList& List);

TK7W3Group SourceGroup(int Source);
// The decimal point of an event's thresholds: that of its source's group.
int EventDP(const TK7W3Fields& F, int Event);
// The source is recorded (the box of its output is checked).
bool SourceActive(const TK7W3Fields& F, int Event);
// A new divider: an input with any output box checked records its
// instantaneous value at 1, else its average, minimum and maximum.
void K7W3DividerChanged(TK7W3Fields& F);
// What the user's entering an output box does.
enum TOutputVerdict { ovToggled, ovOnlyAboveOne, ovOnlyAtOne };
TOutputVerdict ActivateOutput(TK7W3Fields& F, int Input, TK7W3Output Out);

// The divider; the sources of events 1, 2; the thresholds (">=" then "<="
// of event 1, then of event 2); the minimum and maximum of A1, A2, digital.
std::optional<std::string> CheckK7W3(const TK7W3Fields& F);
// 9, 16-19, 20, 32, 35, 96, 97, 98-105, 48, 49, 64-79, then per group the
// names and the group block; the texts of F padded as written.
void EncodeK7W3(TK7W3Fields& F, bool Internal, TDataList& List);
// Over the fields as they are: the memory size and byte 9 stay.
void K7W3Defaults(TK7W3Fields& F);

} // namespace modsetup
