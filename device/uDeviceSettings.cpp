#include "device/uDeviceSettings.h"

TDeviceSettings& DeviceSettings()
{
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
    return f ? f() : true;
}

int SettingPrototypeVersionPC()
{
    auto& f = DeviceSettings().PrototypeVersionPC;
    return f ? f() : -1;
}

bool SettingQuendalEdition()
{
    auto& f = DeviceSettings().QuendalEdition;
    return f ? f() : false;
}

int SettingCurrentLanguage()
{
    auto& f = DeviceSettings().CurrentLanguage;
    return f ? f() : 0;
}

std::string SettingExtraPorts()
{
    auto& f = DeviceSettings().ExtraPorts;
    return f ? f() : std::string();
}

bool SettingInternalMode()
{
    auto& f = DeviceSettings().InternalMode;
    return f ? f() : false;
}

int SettingUserPrimaryLanguage()
{
    auto& f = DeviceSettings().UserPrimaryLanguage;
    return f ? f() : -1;
}

bool SettingInternMode()
{
    auto& f = DeviceSettings().InternMode;
    return f ? f() : false;
}
