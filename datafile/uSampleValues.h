#pragma once
// Reserved sample values of measurement data. Both are NaN bit patterns: compare
// them by bits (SampleBits), never by value.
#include <bit>
#include <cstdint>

inline constexpr uint32_t cNoValueBits = 0xFFFFFFFFu;  // no sample of this channel at this time
inline constexpr uint32_t cGapValueBits = 0xFFFFFFFEu; // the curve is interrupted here
inline constexpr float NoValue = std::bit_cast<float>(cNoValueBits);
inline constexpr float GapValue = std::bit_cast<float>(cGapValueBits);

inline constexpr uint32_t SampleBits(float Value) { return std::bit_cast<uint32_t>(Value); }
