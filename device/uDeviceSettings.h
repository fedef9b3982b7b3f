#pragma once
// The few program settings that the device units read. A hook left empty reads
// the program's settings (RegCommon, RegPrototype of foundation/uQirReg1V0.h,
// QuendalEdition, the applied and the user's language of foundation/uLanguage1V2.h), which hold
// their defaults until ReadSettings; tests set a hook to pin a value.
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
    // Extra serial ports from the settings, in the form of QIR_EXTRA_PORTS (default empty).
    std::function<std::string()> ExtraPorts;
    // The drivers whose ttys are vcp ports, as "VcpDrivers" of the common
    // settings (cDefaultVcpDrivers of foundation/uWinTools1V4.h when empty).
    std::function<std::string()> VcpDrivers;
    // The hidden internal mode: the setting "intern" holds the internal-mode access code.
    std::function<bool()> InternalMode;
    // The primary language number of the user's default language (4 Chinese,
    // 17 Japanese, 18 Korean, 30 Thai, ...; default UserPrimaryLanguage() of
    // foundation/uLanguage1V2.h, from the environment's locale).
    std::function<int()> UserPrimaryLanguage;
};

// The hooks in use; a hook left empty reads the program's settings.
TDeviceSettings& DeviceSettings();
// Restores every hook to its default.
void ResetDeviceSettings();

bool SettingCheckRange();
int SettingPrototypeVersionPC();
bool SettingQuendalEdition();
int SettingCurrentLanguage();
std::string SettingExtraPorts();
std::string SettingVcpDrivers();
bool SettingInternalMode();
int SettingUserPrimaryLanguage();
