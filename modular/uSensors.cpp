/*
 * Pure arithmetic from raw logger words to physical values, without any state; the compensated
 * humidity is built from two of the other conversions.
 */
#include "modular/uSensors.h"

namespace modular {

double ShtHumidityLinear(int16_t Raw)
{
    const double r = Raw;
    return -4 + 0.0405 * r - 2.8e-6 * r * r;
}

double ShtTemperature(int16_t Raw) { return 0.01 * Raw - 39.6; }

double ShtHumidity(int16_t RawRH, int16_t RawT)
{
    return (ShtTemperature(RawT) - 25) * (0.01 + 0.00008 * RawRH) + ShtHumidityLinear(RawRH);
}

double TempFromSixteenths(int16_t Raw) { return 0.0625 * Raw; }

double AdcToVoltage(int16_t Raw, int Nominal, int Actual)
{
    const uint16_t w = uint16_t(Raw);
    const double r = w & 0x4000 ? 2.5 : 1.5;
    // 0x43FF gives 1023 / 1023 * 2.5 * 2 = 5 V, 0x03FF gives 3 V.
    double v = (w & 0x3FF) / 1023.0 * r * 2;
    if (Nominal > 2000 && Nominal < 4000 && Actual > 2000 && Actual < 4000) v = v * Nominal / Actual;
    return v;
}

} // namespace modular
