/*
 * Converts and filters text for the one-byte character set of the modules, and trims it. The trims
 * share one template for wide and byte strings.
 */
#include "modular_setup/uModuleText.h"

#include "device/uCommThread1V0.h"

namespace modsetup {

uint8_t AsciiToQir(char32_t Ch)
{
    if (Ch == cDegreeSign) return 16;
    if ((Ch >= 32 && Ch <= 95) || (Ch >= 97 && Ch <= 125)) return static_cast<uint8_t>(Ch);
    return 32;
}

char32_t QirToAscii(uint8_t B) { return modular::QirByteToChar(B); }

TKeyVerdict FilterNameKey(char32_t Key)
{
    if (Key == 8 || Key == 13 || Key == cDegreeSign) return {Key, false};
    // Must precede the range test, which would let 96 through.
    if (Key == 96) return {U' ', false};
    if (Key < 32 || Key > 125) return {0, true};
    return {Key, false};
}

double DPToFactor(int DP)
{
    switch (DP) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 10000;
    default: return 1;
    }
}

namespace {
// Without the cast, a character above 127 is negative where char is signed and would be trimmed as
// a blank.
uint32_t Code(char c) { return static_cast<uint8_t>(c); }
uint32_t Code(char32_t c) { return c; }
template <class S>
S Trimmed(const S& s)
{
    // For an all-blank string a reaches the end and the result is empty.
    size_t a = 0, b = s.size();
    while (a < b && Code(s[a]) <= 32) ++a;
    while (b > a && Code(s[b - 1]) <= 32) --b;
    return s.substr(a, b - a);
}
} // namespace

std::u32string TrimText(const std::u32string& s) { return Trimmed(s); }
std::string TrimBytes(const std::string& s) { return Trimmed(s); }

} // namespace modsetup
