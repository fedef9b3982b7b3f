#pragma once
// What the five online programs of the CRC-8 family differ in: one record per
// program (model family, jobs, the channel numbers a scan tries, the loggers
// the port search accepts, titles, rates, the settings section). Each program
// names its build when it is compiled; the test driver and the tests reach all
// of them.
#include <string>

#include "device/uQirPortList.h"
#include "foundation/uQuendal.h"
#include "online/uSettings.h"

namespace online {

enum class TOnlineBuildId { QirPeB, QirSu, QirTa, QirWe, QirXa };

// When the chart's legend title (module and logger name) is shown.
enum class TLegendTitleRule { WhenExtended, Always, Never };

struct TOnlineBuildConfig {
    TOnlineBuildId Id = TOnlineBuildId::QirTa;
    std::string sProgram;          // "qirta_online"
    int ScanJob = 1;
    int PollJob = 5;
    int ResetJob = 0;              // 0: the build has no reset
    int ChannelCount = 0;          // a scan tries 0 .. ChannelCount - 1 (QirXa: per sensor)
    TLegendTitleRule LegendTitle = TLegendTitleRule::Always;
    TValidQirClasses Classes;      // accepted by the port search
    std::string sTitle;            // start of the window title
    std::string sAppTitle;         // the application's title
    std::string sCaptionPrefix;    // before the serial number in the caption
    TSettingsBuild SettingsBuild = cCrc8Build;
    bool bHideFastestRate = false; // the "1 s" rate item is hidden
    bool bAutostartSetting = true; // the registry value Autostart starts a scan
    std::string sSettingsSection;
};

// The build's record; bOemEdition picks the OEM edition's QirWe logger,
// titles and rates.
TOnlineBuildConfig OnlineBuildConfig(TOnlineBuildId Id, bool bOemEdition = QuendalEdition);
// "qirta" or "qirta_online" (and the others alike); false for another name.
bool OnlineBuildByName(const std::string& Name, TOnlineBuildId& Id);

} // namespace online
