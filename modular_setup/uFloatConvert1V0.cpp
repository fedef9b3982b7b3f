#include "modular_setup/uFloatConvert1V0.h"

#include <cmath>

namespace modsetup {

namespace {
constexpr int cMinExp = -126; // E = 1
constexpr int cMaxExp = 128;  // E = 255
} // namespace

bool IsModuleFloatInRange(double X) { return std::isfinite(X) && std::fabs(X) < std::ldexp(1.0, cMaxExp + 1); }

void FloatToBytes(double X, uint8_t& E, uint8_t& M2, uint8_t& M1, uint8_t& M0)
{
    E = M2 = M1 = M0 = 0;
    if (X == 0 || std::isnan(X)) return;
    const bool neg = X < 0;
    uint32_t L = 0xFFFFFF; // the largest mantissa, for values beyond the range
    int e = cMaxExp;
    if (IsModuleFloatInRange(X)) {
        int k = 0;
        const double f = std::frexp(std::fabs(X), &k); // |X| = f * 2^k, 0.5 <= f < 1
        e = k - 1;
        if (e < cMinExp) return;
        // m = 2f in [1, 2); floor(m * 2^23) is exact in a double (24 bits).
        L = static_cast<uint32_t>(std::floor(std::ldexp(f, 24)));
    }
    E = static_cast<uint8_t>(e + 127);
    M2 = static_cast<uint8_t>(((L >> 16) & 0x7F) | (neg ? 0x80 : 0));
    M1 = static_cast<uint8_t>(L >> 8);
    M0 = static_cast<uint8_t>(L);
}

double BytesToFloat(uint8_t E, uint8_t M2, uint8_t M1, uint8_t M0)
{
    if (E == 0) return 0;
    const uint32_t L = uint32_t(M2 | 0x80) << 16 | uint32_t(M1) << 8 | M0;
    const double v = std::ldexp(static_cast<double>(L), int(E) - 127 - 23);
    return (M2 & 0x80) ? -v : v;
}

} // namespace modsetup
