/*
 * Implements the tests for reserved sample values, the arithmetic on 64-bit channel masks, and the
 * option lists of the curve settings with their range checks. The mask functions work on the
 * unsigned form of the word, so that bit 63 counts like the others. CommaTextToList and
 * ListToCommaText are a pair: what one quotes, the other unquotes.
 */
#include "foundation/uNumbers.h"

#include <algorithm>
#include <cmath>

TResString rsAxisSideList("inaktiv,links,rechts");
TResString rsLineTypeList("Linie,Linie+Punkt,Punkt");

int ClassifySampleValue(float Value)
{
    // Both markers are NaN patterns, and a NaN is unequal even to itself, so a float comparison
    // would find neither.
    uint32_t b = SingleBits(Value);
    if (b == NoValueBits) return 1;
    if (b == GapValueBits) return 2;
    return 0;
}

int CountBits64(int64_t Bits) { return std::popcount(static_cast<uint64_t>(Bits)); }

int IndexOfBit64(int N, int64_t Bits)
{
    if (N < 0) return 64;
    uint64_t b = static_cast<uint64_t>(Bits);
    // With Bits 10100 (binary) and N = 1, position 2 uses up the rank and position 4 is returned.
    for (int pos = 0; pos < 64; ++pos) {
        if (b >> pos & 1u) {
            if (N == 0) return pos;
            --N;
        }
    }
    return 64;
}

int RankOfBit64(int N, int64_t Bits)
{
    if (N < 0) return -1;
    uint64_t b = static_cast<uint64_t>(Bits);
    // From N = 63 on the whole word counts, and a shift by 64 would be undefined. With N = 2 and
    // Bits 10101 (binary) the mask 111 leaves two bits, so the rank is 1.
    if (N < 63) b &= (uint64_t{1} << (N + 1)) - 1;
    return std::popcount(b) - 1;
}

int64_t Power2(int N)
{
    if (N < 1 || N > 63) return 1;
    return static_cast<int64_t>(uint64_t{1} << N);
}

int64_t Round(double Value) { return static_cast<int64_t>(std::nearbyint(Value)); }

std::string GetAxisSideList() { return rsAxisSideList; }
std::string GetLineTypeList() { return rsLineTypeList; }
std::string GetWidthList() { return "1,2,3,4,5,6,7,8,9,10"; }
std::string GetNumberFormatList() { return "0, 0.0, #.#, #.0, 0.0E+00"; }

int ClampAxisSide(int N) { return std::clamp(N, 0, 2); }
// An unknown type falls back to 0 instead of the nearest end: 7 gives 0 here but 2 in
// ClampAxisSide.
int ClampLineType(int N) { return N >= 0 && N <= 2 ? N : 0; }
int ClampWidth(int N) { return std::clamp(N, 1, 10); }

std::vector<std::string> CommaTextToList(const std::string& Text)
{
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = Text.size();
    auto blank = [&](size_t k) { return k < n && static_cast<unsigned char>(Text[k]) <= ' '; };
    while (blank(i)) ++i;
    while (i < n) {
        std::string item;
        if (Text[i] == '"') {
            ++i;
            while (i < n) {
                if (Text[i] == '"') {
                    if (i + 1 < n && Text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            while (i < n && !blank(i) && Text[i] != ',') item += Text[i++];
        }
        items.push_back(item);
        while (blank(i)) ++i;
        if (i < n && Text[i] == ',') {
            ++i;
            // A comma at the very end stands before one more, empty item: "a," gives "a" and "".
            if (i >= n) items.emplace_back();
            while (blank(i)) ++i;
        }
    }
    return items;
}

std::string ListToCommaText(const std::vector<std::string>& Items)
{
    // Without the quotes a single empty item would read back as an empty list.
    if (Items.size() == 1 && Items[0].empty()) return "\"\"";
    std::string r;
    for (size_t k = 0; k < Items.size(); ++k) {
        const std::string& s = Items[k];
        bool quote = std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
        });
        if (k) r += ',';
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"') r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

void AddComboItem(std::vector<std::string>& Items, const std::string& Text)
{
    if (std::find(Items.begin(), Items.end(), Text) == Items.end()) Items.push_back(Text);
}
