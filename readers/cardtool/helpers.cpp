/*
 * Narrows 16-bit name characters to 8-bit strings and counts differing bytes, by which the
 * analyser tells a FAT copy from other data.
 */
#include "readers/cardtool/helpers.h"

namespace cardtool {

std::string WideToShortString(const uint16_t* w, size_t n)
{
    std::string s;
    for (size_t i = 0; w && i < n && w[i] != 0 && s.size() < 255; ++i) s += char(w[i] & 0xFF);
    return s;
}

size_t CountDiffBytes(const uint8_t* a, const uint8_t* b, size_t n)
{
    size_t d = 0;
    for (size_t i = 0; i < n; ++i) d += a[i] != b[i];
    return d;
}

} // namespace cardtool
