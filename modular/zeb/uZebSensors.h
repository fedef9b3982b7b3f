#pragma once
// The value texts of the Zeb set-up: raw words of the set-up record into
// physical values by logger type, and the "= value unit" text of the info rows
// and the online chart's legend. The sensor formulas themselves are those the
// page decoders use (modular/uSensors.h).
#include <cstdint>
#include <string>

#include "modular/uSensors.h"
#include "modular/zeb/uSetupData.h"

namespace zeb {

using modular::AdcToVoltage;
using modular::ShtHumidity;
using modular::ShtHumidityLinear;
using modular::ShtTemperature;
using modular::TempFromSixteenths;

// "= " + Value with 0 to 3 decimals (any other count: none) in the user's
// number format + sUnit.
std::string FormatValueText(int Decimals, const std::string& sUnit, double Value);

// A value and the decimals it is shown with.
struct TShownValue {
    double Value = 0;
    int Decimals = 0;
};

// The type-2 temperature word (CH1). bTest: the setting "Test" is 1.
TShownValue Type2Temperature(int16_t Raw, uint16_t IdVerPc, bool bTest);
// The type-2 pressure word (CH7) in mbar.
TShownValue Type2Pressure(int16_t Raw, uint16_t Intersema, uint16_t IdVer);
// The battery voltage of the record by its type.
double BatteryVoltage(const TSetupData& d);

} // namespace zeb
