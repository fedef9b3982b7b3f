/*
 * Converts the raw words of a radio sensor's channels to physical values and back, with nType
 * choosing scale, name, unit and decimals. CalcAB turns the two adjustment points into A and B,
 * and GetValue applies these to the converted iValue. A and B are stored, so CalcAB has to run
 * again after a point or nType changes.
 */
#include "device/uQirXa.h"

#include <algorithm>
#include <cmath>

#include "device/uQir.h"
#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"

namespace qirxa {

bool IsKnownDeviceVersion(uint16_t IdClass, uint16_t VersionPc)
{
    return IdClass == cQirXaClass && VersionPc == cQirXaVersionPc;
}

namespace {

// The low 13 bits as a 13-bit two's complement number.
int16_t Signed13(int16_t x)
{
    uint16_t v = static_cast<uint16_t>(x) & 0x1FFF;
    // Bit 12 is the sign and is copied into bits 13 to 15: 0x1FFF becomes 0xFFFF, that is -1, or
    // -0.0625 as a temperature.
    if (v & 0x1000) v |= 0xE000;
    else v &= 0x0FFF;
    return static_cast<int16_t>(v);
}

} // namespace

// ---- TQirChannel ----

float TQirChannel::CalcValue(int16_t x) const
{
    switch (nType) {
    case ctTemperature:
        return static_cast<float>(Signed13(x) * 0.0625);
    case ctHumidity:
    case ctHumidityTemp:
        return static_cast<float>(x / 100.0);
    case ctAcceleration: {
        int16_t v = 0;
        ::TQir::ConvertADXL(v, x);
        return static_cast<float>(v * 0.001);
    }
    default:
        return static_cast<float>(x);
    }
}

int16_t TQirChannel::CalcInvValue(float y) const
{
    double x = y;
    switch (nType) {
    case ctTemperature: x = y / 0.0625; break;
    case ctHumidity:
    case ctHumidityTemp: x = y * 100.0; break;
    case ctAcceleration: x = y * 1000.0; break;
    default: break;
    }
    // Infinity also gives 0 here, not the clamp limit.
    if (!std::isfinite(x)) return 0;
    // Clamping first keeps the result within int16_t; 25.0 as a temperature gives 400.
    return static_cast<int16_t>(Round(std::clamp(x, -32000.0, 32000.0)));
}

void TQirChannel::CalcAB()
{
    // The line is fitted in physical units, since GetValue applies it after CalcValue.
    const double s1 = CalcValue(P1soll), s2 = CalcValue(P2soll);
    const double m1 = CalcValue(P1ist), m2 = CalcValue(P2ist);
    if (P1soll == P2soll && P1ist == P2ist) {
        A = 1;
        B = s1 - m1;
        return;
    }
    // Two set values on one actual value give no line: the identity.
    const double a = m1 != m2 ? (s1 - s2) / (m1 - m2) : NAN;
    // A NaN slope carries into b, so the test below falls to the identity.
    const double b = s1 - a * m1;
    if (std::isfinite(a) && std::isfinite(b)) {
        A = a;
        B = b;
    } else {
        A = 1;
        B = 0;
    }
}

float TQirChannel::GetValue() const
{
    const double y = double(CalcValue(iValue)) * A + B;
    // The limit lies just below the largest float, so the cast cannot overflow.
    if (!std::isfinite(y) || std::fabs(y) > 3.4e38) return NoValue;
    return static_cast<float>(y);
}

std::string TQirChannel::GetName() const
{
    switch (nType) {
    case ctTemperature: return "T";
    case ctHumidity: return "RH";
    case ctHumidityTemp: return "T_RH";
    case ctAcceleration: return "ACC";
    case ctRfState: return "RF state";
    default: return "name" + std::to_string(nType) + "?";
    }
}

std::string TQirChannel::GetUnit() const
{
    switch (nType) {
    case ctTemperature:
    case ctHumidityTemp: return "°C";
    case ctHumidity: return "%rH";
    case ctAcceleration: return "g";
    case ctRfState: return "";
    default: return "unit" + std::to_string(nType) + "?";
    }
}

std::string TQirChannel::GetValueStr(float value) const
{
    switch (nType) {
    case ctTemperature:
    case ctHumidity:
    case ctHumidityTemp: return FormatFloat("0.00", value);
    case ctAcceleration: return FormatFloat("0.000", value);
    // Link quality and unknown types are unscaled whole numbers in CalcValue.
    default: return FormatFloat("0", value);
    }
}

TQir& CurrentQirXa()
{
    // Built on the first call; every caller shares this one object.
    static TQir system;
    return system;
}

} // namespace qirxa
