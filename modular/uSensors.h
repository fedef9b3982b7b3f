#pragma once
// Raw sensor words of the Zeb loggers into physical values (the set-up and
// the reader's page decoders convert alike).
#include <cstdint>

namespace modular {

// Relative humidity of the humidity sensor, uncompensated: -4 + 0.0405 r - 2.8e-6 r^2.
double ShtHumidityLinear(int16_t Raw);
// Temperature of the humidity sensor: 0.01 r - 39.6 (deg C).
double ShtTemperature(int16_t Raw);
// Humidity compensated by the sensor's temperature.
double ShtHumidity(int16_t RawRH, int16_t RawT);
// A temperature in 1/16 deg C.
double TempFromSixteenths(int16_t Raw);
// Battery voltage: (r and $3FF) / 1023 x 2R, R = 2.5 with bit 14 set, else
// 1.5; corrected by Nominal / Actual when both lie strictly between 2000 and 4000.
double AdcToVoltage(int16_t Raw, int Nominal, int Actual);

} // namespace modular
