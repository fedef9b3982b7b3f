#pragma once
// What the module frames of the plug-in modules share: texts of fixed width,
// the measure interval and its rate table, the record divider and flags,
// channel blocks with limits scaled by a decimal point, and the limit bounds.
// Every frame codec is built from these pieces; the Qt frames only move the
// fields to and from their controls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modular_setup/uSetupData.h"

namespace modsetup {

// ---- texts ----

// Len characters from First through the character map, trimmed.
std::u32string ReadText(const TDataList& List, int16_t First, size_t Len);
// The field trimmed and padded with blanks to Len characters (a longer text is
// cut to Len): what is written and what the field shows afterwards.
std::u32string PadText(const std::u32string& Text, size_t Len);
// One entry per character of PadText(Text, Len), the first at First.
void AddText(TDataList& List, int16_t First, const std::u32string& Text, size_t Len);

// ---- measure interval ----

// A word in the module's byte order (high byte at the lower address).
uint16_t ReadWord(const TDataList& List, int16_t Hi);
void AddWord(TDataList& List, int16_t Hi, uint16_t W);
// The interval at 16-17 in 1/1024 s; 0 stands for 65536.
uint32_t ReadInterval(const TDataList& List);
// 16-17 and the standby word 18-19 with the same value; 65536 written as 0.
void AddInterval(TDataList& List, uint32_t Interval);

struct TRateItem {
    const char* Caption;
    uint32_t Interval;
};

// The rate choice after a read: the item of the interval; outside the table,
// internal mode adds its decimal text as an extra item, the other modes take
// item Fallback and its interval (so a write stores that rate).
struct TRateShown {
    int Item = 0;          // index into the table, or Table.size() for the extra item
    std::string ExtraItem; // the extra item's text; empty: none
    uint32_t Interval = 0;
};
TRateShown ShowRate(std::span<const TRateItem> Table, uint32_t Interval, bool Internal, int Fallback);
// Leaving the editable choice (internal mode): an item's caption gives its
// interval; other text an integer in 1..65536; anything else 65536.
uint32_t RateFromText(std::span<const TRateItem> Table, const std::string& Text);

// ---- record settings ----

// Divider byte 0 stands for 256; valid 1..256; written modulo 256.
uint32_t DividerFromByte(uint8_t B);
bool ValidDivider(int64_t v);
uint8_t DividerByte(uint32_t Divider);
// Address 32: bit 0 the module records, bit 1 overwrite when full.
uint8_t RecordFlagsByte(bool RecActive, bool Overwrite);
// Address 9: the bits as read with bit 7 (test ramp) only in internal mode.
uint8_t ConfigByte(uint8_t Cfg, bool Ramp, bool Internal);

// What every plug-in module frame reads at 9, 16-17, 20 and 32.
struct TRecordSettings {
    uint8_t Cfg = 0; // byte 9 as read
    bool Ramp = false;
    uint32_t Interval = 1024;
    uint32_t Divider = 1;
    bool RecActive = true;
    bool Overwrite = false;
};
TRecordSettings ReadRecordSettings(const TDataList& List);
// 9, 16-19, 20, 32 in this order (the ramp bit per ConfigByte).
void AddRecordSettings(TDataList& List, const TRecordSettings& S, bool Internal);
// 9, then 16-19, 20, 32: for frames that put other bits into 9 themselves.
void AddRateAndRecord(TDataList& List, const TRecordSettings& S);

// ---- scaled limits ----

// The decimal point items " 00000", "0000.0", "000.00", "00.000", "0.0000".
extern const char* const cDPItems[5];
// DP byte above 4: item 0 with unscaled limits.
int DPItemOfByte(uint8_t DP);
double ScaledToValue(int16_t Word, int DP);
// Value × 10^DP to the nearest integer, halves to the even neighbour, the low
// 16 bits in two's complement.
uint16_t ValueToScaled(double Value, int DP);
// round(±32000 / 10^DP); DP -1 (no item): ±32000.
int32_t LimitBound(int DP);
bool ValidLimit(double Value, int DP);
// "Bereich -320 ..320 (Dezimalpunkt berücksichtigen)" as the limit hint.
std::string LimitRangeHint(int DP, const std::string& Range, const std::string& Note);

// A channel block: name, unit, decimal point, minimum and maximum.
struct TChannelLimits {
    std::u32string Name;
    std::u32string Unit;
    int DP = 0;
    double Min = 0;
    double Max = 0;
    int StoredDP = -1; // see StoredDPOfByte
};
// The 16-byte block at Base: name +0..+3, unit +4..+7, DP +9, min +10, max +14.
TChannelLimits ReadChannel(const TDataList& List, int16_t Base);
// Name always; in internal mode unit, DP, min and max (the fields padded).
void AddChannel(TDataList& List, int16_t Base, TChannelLimits& C, bool Internal);
// Unit, DP and limits at the given addresses (layouts with other offsets).
struct TChannelAddrs {
    int16_t Unit, DP, Min, Max;
};
void ReadChannelLimits(const TDataList& List, const TChannelAddrs& A, TChannelLimits& C);
void AddChannelLimits(TDataList& List, const TChannelAddrs& A, TChannelLimits& C);

// The checks before writing: which field (by the frame's name for it) is the
// first invalid one; none: the write may go on.
struct TFieldCheck {
    const char* Field;
    bool Valid;
};
std::optional<std::string> FirstInvalid(std::initializer_list<TFieldCheck> Checks);

// The read addresses 9, 16, 17, 20, 32 every plug-in frame asks for first.
void AddRecordAddresses(TDataList& List);

// A decimal-point byte no item holds (above 4): shown as item 0 with unscaled
// limits, and kept for the write until the user picks an item; -1 otherwise.
inline int StoredDPOfByte(uint8_t DP) { return DP > 4 ? DP : -1; }
// The decimal-point byte a write stores: the kept byte, else the item.
inline uint8_t DPByteToWrite(int DP, int StoredDP) { return static_cast<uint8_t>(StoredDP >= 0 ? StoredDP : DP); }
void AddRange(TDataList& List, int16_t First, int16_t Last);

} // namespace modsetup
