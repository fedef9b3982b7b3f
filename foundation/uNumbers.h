#pragma once
// Reserved sample values, 64-bit channel masks, raw values of the modular
// loggers, version words, rounding and the option lists of the curve settings.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/uResString.h"

// ---- reserved sample values (compare by bit pattern, never by value) ----

inline constexpr uint32_t NoValueBits = 0xFFFFFFFFu;
inline constexpr uint32_t GapValueBits = 0xFFFFFFFEu;
inline constexpr float NoValue = std::bit_cast<float>(NoValueBits);   // no sample here
inline constexpr float GapValue = std::bit_cast<float>(GapValueBits); // the curve breaks here

inline constexpr uint32_t SingleBits(float Value) { return std::bit_cast<uint32_t>(Value); }
// Exponent all ones and mantissa not zero (the two markers and every other
// NaN). Inline: the tools ask it once per value.
inline bool IsNanValue(float Value)
{
    const uint32_t b = SingleBits(Value);
    return (b & 0x7F800000u) == 0x7F800000u && (b & 0x007FFFFFu) != 0;
}
// 0 an ordinary value (any pattern below $FFFFFFFE), 1 NoValue, 2 GapValue.
int ClassifySampleValue(float Value);

// ---- 64-bit masks ----

inline int64_t AsInt64(int64_t Value) { return Value; }
int CountBits64(int64_t Bits);
// Position of the set bit of rank N (0 = lowest set bit); 64 when there is none.
int IndexOfBit64(int N, int64_t Bits);
// (set bits at positions 0..N) - 1; -1 for N < 0.
int RankOfBit64(int N, int64_t Bits);
// 2^N for 1 <= N <= 63 (2^63 as the bit pattern $8000000000000000), else 1.
int64_t Power2(int N);

// ---- raw values of the modular loggers' memory ----

inline bool IsValidRawValue(int16_t Raw) { return Raw >= -32000 && Raw <= 32000; }
inline bool IsEndRawValue(int16_t Raw) { return Raw == 0x7FFF; }
inline bool IsEventRawValue(int16_t Raw) { return Raw == 32003; }

// ---- versions and rounding ----

inline uint16_t MakeVersion(int Major, int Minor) { return static_cast<uint16_t>(Major * 256 + Minor); }
// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int64_t Round(double Value);

// ---- option lists of the curve settings ----

extern TResString rsAxisSideList;   // "inaktiv,links,rechts"
extern TResString rsLineTypeList;   // "Linie,Linie+Punkt,Punkt"
std::string GetAxisSideList();
std::string GetLineTypeList();
std::string GetWidthList();         // "1,2,3,4,5,6,7,8,9,10"
std::string GetNumberFormatList();  // "0, 0.0, #.#, #.0, 0.0E+00"
int ClampAxisSide(int N);           // 0..2
int ClampLineType(int N);           // N when 0..2, else 0
int ClampWidth(int N);              // 1..10
// Items of a comma text: separated by commas or blanks, "..." keeps blanks.
std::vector<std::string> CommaTextToList(const std::string& Text);
// The inverse: items joined by ",", quoted with '"' (inner quotes doubled) when
// they hold blanks, control characters, commas or quotes; one empty item is "".
std::string ListToCommaText(const std::vector<std::string>& Items);
// Appends Text to Items when it is not among them (exact match).
void AddComboItem(std::vector<std::string>& Items, const std::string& Text);
