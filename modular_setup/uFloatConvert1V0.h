#pragma once
// The modules' 4-byte float, in ascending address order: E (exponent + 127,
// 0 means the value 0), M2 (bit 7 the sign, bits 6..0 mantissa bits 22..16),
// M1, M0 (mantissa bits 15..0); the leading 1 of the mantissa is not stored.
// The mantissa is cut, not rounded.
#include <cstdint>

namespace modsetup {

// The values the layout holds without its exponent wrapping: finite and below
// 2^129 in magnitude. Frames refuse anything else before it is written.
bool IsModuleFloatInRange(double X);

// 0 < |X| < 2^-126 is stored as 0; beyond the range (what the frames refuse)
// the largest value of the sign is stored, and NaN as 0, so that no value
// wraps around into another.
void FloatToBytes(double X, uint8_t& E, uint8_t& M2, uint8_t& M1, uint8_t& M0);
double BytesToFloat(uint8_t E, uint8_t M2, uint8_t M1, uint8_t M0);

// The same routines under the names the later frames use.
inline void FloatToDeviceBytes(double Value, uint8_t& Exp, uint8_t& B1, uint8_t& B2, uint8_t& B3)
{
    FloatToBytes(Value, Exp, B1, B2, B3);
}
inline double DeviceBytesToFloat(uint8_t Exp, uint8_t B1, uint8_t B2, uint8_t B3) { return BytesToFloat(Exp, B1, B2, B3); }

} // namespace modsetup
