/*
 * Answers each setting from its hook if one is set, otherwise from the program's own value.
 * Nothing is cached, so a changed hook or setting takes effect at the next call.
 */
#include "device/uDeviceSettings.h"

#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"

TDeviceSettings& DeviceSettings()
{
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static TDeviceSettings settings;
    return settings;
}

void ResetDeviceSettings()
{
    DeviceSettings() = TDeviceSettings{};
}

bool SettingCheckRange()
{
    auto& f = DeviceSettings().CheckRange;
    return f ? f() : RegCommon.bRegCheckRange;
}

int SettingPrototypeVersionPC()
{
    auto& f = DeviceSettings().PrototypeVersionPC;
    return f ? f() : RegPrototype.VersionPC;
}

bool SettingQuendalEdition()
{
    auto& f = DeviceSettings().QuendalEdition;
    return f ? f() : QuendalEdition;
}

int SettingCurrentLanguage()
{
    auto& f = DeviceSettings().CurrentLanguage;
    if (f) return f();
    // Before any language is applied the built-in German texts hold.
    return CurrentLanguage >= 0 ? CurrentLanguage : 0;
}

std::string SettingExtraPorts()
{
    auto& f = DeviceSettings().ExtraPorts;
    return f ? f() : std::string();
}

std::string SettingVcpDrivers()
{
    auto& f = DeviceSettings().VcpDrivers;
    // A hook's answer is returned as it is, even when empty; the default driver list replaces only
    // an empty program setting.
    if (f) return f();
    // Before the settings are read (and when the value is empty) the loggers'
    // own adapter driver holds.
    return RegCommon.sRegVcpDrivers.empty() ? std::string(cDefaultVcpDrivers) : RegCommon.sRegVcpDrivers;
}

bool SettingInternalMode()
{
    auto& f = DeviceSettings().InternalMode;
    return f ? f() : IsInternalMode();
}

int SettingUserPrimaryLanguage()
{
    auto& f = DeviceSettings().UserPrimaryLanguage;
    return f ? f() : UserPrimaryLanguage();
}
