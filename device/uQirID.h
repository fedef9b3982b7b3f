#pragma once
// Device classes by name and version texts of the loggers.
#include <cstdint>
#include <string>

// The logger family's name for a device class; "? [<class>]" for an unknown one.
std::string DeviceTypeName(uint16_t IdType);
// The serial number of a modular module: six BCD digits in three bytes, most
// significant first, as a number (0x12 0x34 0x56 is 123456); false (and 0) when
// a nibble is no decimal digit.
bool SerialFromBCD(uint8_t B1, uint8_t B2, uint8_t B3, uint32_t& Serial);
// High byte, ".", low byte with at least two digits: $0105 -> "1.05".
std::string VersionToStr(uint16_t Version);
// Called by the main block once the language is applied: the unit the models
// write into measurement files follows it (AccelerationFileUnit).
void UpdateLanguageFlag();
// The flag UpdateLanguageFlag set: the current language is German.
bool IsLanguageGerman();
// The temperature unit of the models: "°C", or "*C" when the user's default
// language is Chinese, Japanese, Korean or Thai (fonts without a degree sign).
std::string TemperatureUnit();
// The acceleration unit the models show: "g" in every language.
std::string AccelerationUnit();
// The acceleration unit the measurement files (downloads, MAT exports, online
// saves) carry, as they always have: "g" while the language is German, "G"
// otherwise.
std::string AccelerationFileUnit();
