#pragma once
// Device classes by name and version texts of the loggers.
#include <cstdint>
#include <string>

// The logger family's name for a device class; "? [<class>]" for an unknown one.
std::string DeviceTypeName(uint16_t IdType);
// High byte, ".", low byte with at least two digits: $0105 -> "1.05".
std::string VersionToStr(uint16_t Version);
// Called by the main block once the language is applied: the models' unit texts
// follow it (acceleration "g" in German, "G" otherwise).
void UpdateLanguageFlag();
// The flag UpdateLanguageFlag set: the current language is German.
bool IsLanguageGerman();
// The temperature unit of the models: "°C", or "*C" when the user's default
// language is Chinese, Japanese, Korean or Thai (fonts without a degree sign).
std::string TemperatureUnit();
