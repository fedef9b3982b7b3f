/*
 * Turns identity words of a logger into text and supplies the unit texts of the models. The
 * functions stand alone except for one shared flag: UpdateLanguageFlag stores the language test
 * and AccelerationFileUnit reads it through IsLanguageGerman, so a new language reaches the file
 * unit only after that update.
 */
#include "device/uQirID.h"

#include "device/uDeviceSettings.h"

#include <atomic>
#include <cstdio>

namespace {
// Atomic, so that one thread may set it while another reads. Until the first UpdateLanguageFlag it
// is false, which gives the file unit "G".
std::atomic<bool> gLanguageGerman{false};
}

bool SerialFromBCD(uint8_t B1, uint8_t B2, uint8_t B3, uint32_t& Serial)
{
    Serial = 0;
    for (uint8_t b : {B1, B2, B3}) {
        if ((b >> 4) > 9 || (b & 0x0F) > 9) {
            Serial = 0;
            return false;
        }
        // Each byte appends two decimal digits: 0x12 then 0x34 gives 12, then 1234.
        Serial = Serial * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return true;
}

std::string DeviceTypeName(uint16_t IdType)
{
    switch (IdType) {
    case 1: return "QirKa";
    case 0x6400: return "Zeb HT";
    case 0x6500: return "Zeb AP";
    case 26000: return "Qir Prototype";
    case 0x6600: return "QirPeA";
    case 0x6601: return "QirPeB";
    case 0x6602: return "QirMu";
    case 0x6603: return "QirRiA";
    case 0x6604: return "QirRiB";
    case 0x6605: return "QirWe";
    case 0x6606: return "QirTa";
    case 0x6607: return "QirSu";
    case 0x6608: return "QirXa BS";
    case 0x660B: return "QirLo";
    case 0x660C: return "QirNe";
    case 0x660E: return SettingQuendalEdition() ? "JOV-FYN" : "QirVo";
    case 0xC800: return "Jx";
    case 0xC801: return "Jx2";
    default: return "? [" + std::to_string(IdType) + "]";
    }
}

std::string VersionToStr(uint16_t Version)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%02u", unsigned(Version >> 8), unsigned(Version & 0xFF));
    return buf;
}

void UpdateLanguageFlag()
{
    gLanguageGerman = SettingCurrentLanguage() == 0;
}

bool IsLanguageGerman()
{
    return gLanguageGerman;
}

std::string TemperatureUnit()
{
    switch (SettingUserPrimaryLanguage()) {
    case 4: case 17: case 18: case 30: return "*C";
    // Two literals, because in a single one the C would be read as a further hex digit of the
    // escape.
    default: return "\xC2\xB0" "C";
    }
}

std::string AccelerationUnit() { return "g"; }

std::string AccelerationFileUnit() { return IsLanguageGerman() ? "g" : "G"; }
