#pragma once
// What the sensor module frames share: the three-byte calibration float, the
// measuring-interval list, the record bytes (9, 16..20, 32, 35), the channel
// blocks (name, unit, decimal point, limits) and the calibration write rule.
#include <cstdint>
#include <span>
#include <string>

#include "modular_setup/frames/uFrameRules.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

// The module float rounded to three bytes (E, M2, M1): when the dropped byte
// M0 is 0x80 or more, M1 goes up by one, carrying into the low seven bits of
// M2 (sign kept); a full mantissa (0x7FFF) becomes 0 with E + 1 (unless E is
// 255). M0 keeps its encoded value.
void FloatToBytes3(double X, uint8_t& E, uint8_t& M2, uint8_t& M1, uint8_t& M0);
double Bytes3ToFloat(uint8_t E, uint8_t M2, uint8_t M1);
// The name the later frames use; the 4-byte frames store M0 as well.
inline void RoundedFloatToBytes(double Value, uint8_t& Exp, uint8_t& B1, uint8_t& B2, uint8_t& B3)
{
    FloatToBytes3(Value, Exp, B1, B2, B3);
}

// ---- measuring interval (1/1024 s; the bytes hold 0 for 65536) ----
uint32_t IntervalFromBytes(uint8_t Hi, uint8_t Lo);
// A typed interval: its whole number when 1..65536, else 65536.
uint32_t TypedInterval(const std::string& Text);
// The list item a read interval shows. In the list: its item. Otherwise, in
// internal mode, an extra item (index Values.size()) with the number; in the
// other modes FallbackItem with its value, or, when FallbackItem is -1, no
// item and the interval as read (so a write keeps it).
struct TIntervalChoice {
    int Item = -1;
    uint32_t Interval = 0;
    bool Extra = false;
};
TIntervalChoice ChooseInterval(std::span<const uint32_t> Values, uint32_t Interval, bool Internal, int FallbackItem);

// ---- bytes 9, 16..20, 32, 35 ----
struct TRecordFields {
    uint8_t Flags = 0;          // byte 9 as read
    bool Ramp = false;          // its bit 7
    uint32_t Interval = 1024;
    uint32_t RecRate = 1;       // 1..256
    bool RecActive = true;
    bool Overwrite = false;
    uint8_t MemSize = 0;        // 0..2
};
TRecordFields DecodeRecord(const TDataList& L, bool WithMemSize = true);
bool ValidRecRate(uint64_t v);
// Byte 9: the flags read with bit 7 set only for a ramp ticked in internal mode.
void EncodeRampFlags(const TRecordFields& R, bool Internal, TDataList& L);
// 16, 17, 18, 19 (the interval twice).
void EncodeInterval(uint32_t Interval, TDataList& L);
// 20, 32 and 35 (when WithMemSize).
void EncodeRecord(const TRecordFields& R, TDataList& L, bool WithMemSize = true);

// ---- a channel block: name +0, unit +4, decimal point +9, minimum +10, maximum +14 ----
struct TChannelFields {
    std::u32string Name, Unit;
    int DP = 0;       // 0..4
    double Min = 0, Max = 0;
    int StoredDP = -1; // see StoredDPOfByte
};
std::u32string TextAt(const TDataList& L, int16_t First, int Len);
// Trimmed and padded with blanks to Len characters.
void AddTextAt(TDataList& L, int16_t First, const std::u32string& Text, int Len);
TChannelFields DecodeChannel(const TDataList& L, int16_t Base);
// Without the name (unit, decimal point, limits).
TChannelFields DecodeChannelScale(const TDataList& L, int16_t Base);
void EncodeChannelName(const TChannelFields& C, int16_t Base, TDataList& L);
// Unit, decimal point, minimum and maximum.
void EncodeChannelScale(const TChannelFields& C, int16_t Base, TDataList& L);
// Limit edits: the bound L = round(32000 / 10^DP) (32000 for a DP outside 0..4).
// "Bereich -L ..L (Dezimalpunkt berücksichtigen)"
std::string LimitHint(int DP);
// The signed count of a limit: round half to even of Value x 10^DP, low 16 bits.
uint16_t LimitCount(double Value, int DP);

// Big-endian words.
int16_t Word(const TDataList& L, int16_t Addr);
// A four-byte module float.
double Float4At(const TDataList& L, int16_t Addr);
void AddFloat4(TDataList& L, int16_t Addr, double X);
// A three-byte one: read with M0 = 0, written rounded (FloatToBytes3).
double Float3At(const TDataList& L, int16_t Addr);
void AddFloat3(TDataList& L, int16_t Addr, double X);

// ---- calibration ----
enum class TCalibWrite { None, User, FactoryAndUser };
// Outside internal mode the user values; in internal mode factory and user
// values when they are equal or the user confirms, else none.
TCalibWrite CalibrationWrite(bool Internal, bool Equal, bool Confirmed);

} // namespace modsetup
