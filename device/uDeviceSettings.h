#pragma once
// The few program settings that the device units read. The program's start
// routine points these at its settings record once it has read it; until then
// (and in tests and tools without a record) they give the settings' defaults.
#include <functional>
#include <string>

struct TDeviceSettings {
    // "CheckRange": the models check measured values against their ranges (default true).
    std::function<bool()> CheckRange;
    // "VersionPC" of the prototype section: the one PC version a prototype logger
    // (class 26000) is accepted with (default -1: none).
    std::function<int()> PrototypeVersionPC;
    // The OEM edition flag (false in every program of this suite).
    std::function<bool()> QuendalEdition;
    // The language applied at start: 0 German, 1 English, 2 French.
    std::function<int()> CurrentLanguage;
    // The hidden internal mode: the settings value "intern" holds the access
    // code (default false).
    std::function<bool()> InternMode;
    // Extra serial ports from the settings, in the form of QIR_EXTRA_PORTS (default empty).
    std::function<std::string()> ExtraPorts;
    // The hidden internal mode: "intern" holds the internal-mode access code (default false).
    std::function<bool()> InternalMode;
    // The primary language number of the user's default language (4 Chinese,
    // 17 Japanese, 18 Korean, 30 Thai, ...; default -1: unknown).
    std::function<int()> UserPrimaryLanguage;
};

// The hooks in use; a hook left empty gives its default.
TDeviceSettings& DeviceSettings();
// Restores every hook to its default.
void ResetDeviceSettings();

bool SettingCheckRange();
int SettingPrototypeVersionPC();
bool SettingQuendalEdition();
int SettingCurrentLanguage();
std::string SettingExtraPorts();
bool SettingInternalMode();
int SettingUserPrimaryLanguage();
bool SettingInternMode();
