#pragma once
// The four-channel analog input module (class 20): per channel recorded or
// not, the input that feeds it, the input gain, name, unit, limits with their
// decimal point, and a calibration of two four-byte floats (gain factor, zero
// point, stored cut); the memory size; the trigger channel's fixed texts.
#include <array>
#include <optional>

#include "modular_setup/frames/uCalibValue.h"
#include "modular_setup/frames/uFrameRules.h"

namespace modsetup {

constexpr int cK3_8Channels = 4;
extern const TRateItem cK3_8Rates[14];
constexpr int cK3_8RateFallback = 9; // "      1/s"
// The gain list: "0.5", "1", "2", "4", "8", "16".
extern const char* const cK3_8Gains[6];
// The entry of a stored gain code (its low three bits), and the code an
// entry writes (no entry: 0).
int GainEntryOfCode(uint8_t Code);
uint8_t GainCodeOfEntry(int Entry);

struct TK3_8Channel {
    bool Active = true;
    int Input = 0;         // 0..3; -1: the byte selects no input
    uint8_t InputByte = 0; // as read: written back while Input is -1
    int Gain = 1;          // entry of cK3_8Gains; -1: none
    TChannelLimits Limits; // name, unit, decimal point, minimum, maximum
    TCalibValue Sens;      // gain factor
    TCalibValue Zero;      // zero point
};

struct TK3_8Fields {
    TRecordSettings Record;
    int MemSize = 0; // entry 0..2
    std::array<TK3_8Channel, cK3_8Channels> Channels;
};

void K3_8Addresses(TDataList& List);
TK3_8Fields DecodeK3_8(const TDataList& List);
// The divider, then minimum and maximum of channels 1 to 4.
std::optional<std::string> CheckK3_8(const TK3_8Fields& F);
// 9, 16-19, 20, 32, 35, 96, the gains, the inputs, channel 1, the trigger
// texts, channels 2 to 4; the texts of F padded as written.
void EncodeK3_8(TK3_8Fields& F, bool Internal, TDataList& List);
// Over the fields as they are: the memory size and byte 9 stay.
void K3_8Defaults(TK3_8Fields& F);

} // namespace modsetup
