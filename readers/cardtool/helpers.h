#pragma once
// Small conversions of the FAT layer.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cardtool {

// Up to n UTF-16 characters as an 8-bit name of at most 255 characters: the low
// byte of each, ending at the first 0 character.
std::string WideToShortString(const uint16_t* w, size_t n);

// How many of the n bytes of a and b differ.
size_t CountDiffBytes(const uint8_t* a, const uint8_t* b, size_t n);

} // namespace cardtool
