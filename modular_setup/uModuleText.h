#pragma once
// Module names, channel names and units are stored one byte per character;
// the character map both ways, the key filter of every name and unit edit of
// the frames, and the decimal-point factors.
#include <cstdint>
#include <string>

namespace modsetup {

constexpr char32_t cDegreeSign = U'\u00B0';

// 32..95 and 97..125 stay, the degree sign becomes 16, anything else 32.
uint8_t AsciiToQir(char32_t Ch);
// 16 is the degree sign, 32..95 and 97..125 stay, anything else a blank.
char32_t QirToAscii(uint8_t B);

// What the name key filter does with a typed key: Backspace (8), Enter (13)
// and the degree sign pass; the grave accent becomes a blank; other keys below
// 32 or above 125 are dropped (Key 0) with a beep; 32..125 pass.
struct TKeyVerdict {
    char32_t Key;
    bool bBeep;
};
TKeyVerdict FilterNameKey(char32_t Key);

// 1 -> 10, 2 -> 100, 3 -> 1000, 4 -> 10000, any other value 1.
double DPToFactor(int DP);

// Leading and trailing blanks and control characters removed.
std::u32string TrimText(const std::u32string& s);
std::string TrimBytes(const std::string& s);

} // namespace modsetup
