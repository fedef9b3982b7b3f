#pragma once
// Reserved sample values of measurement data: one definition in foundation/uNumbers.h.
// Both are NaN bit patterns: compare them by bits (SampleBits), never by value.
#include <cstdint>

#include "foundation/uNumbers.h"

inline constexpr uint32_t cNoValueBits = NoValueBits;   // no sample of this channel at this time
inline constexpr uint32_t cGapValueBits = GapValueBits; // the curve is interrupted here

inline constexpr uint32_t SampleBits(float Value) { return SingleBits(Value); }
