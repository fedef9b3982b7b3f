/*
 * Turns a build id into the record of settings for that online program, and a program name into
 * its id. The record starts from the defaults in the struct, and the switch overwrites only what
 * differs for the chosen build. The name lookup keeps no table of its own: it makes the records
 * one after another and compares their program names, so both directions use the same spelling.
 */
#include "online/variants/uOnlineBuild.h"

#include "device/uQirPe.h"
#include "device/uQirTa.h"
#include "device/uQirWe.h"
#include "device/uQirXa.h"
#include "device/uSetupCommThreadQirWe.h"
#include "device/uSetupCommThreadQirXa.h"

namespace online {

TOnlineBuildConfig OnlineBuildConfig(TOnlineBuildId Id, bool bOemEdition)
{
    TOnlineBuildConfig b;
    b.Id = Id;
    b.sCaptionPrefix = " [QIR";
    b.sSettingsSection = "online";
    // A field not set in a case keeps its default: QirTa, for example, polls with job 5 and has no
    // reset job.
    switch (Id) {
    case TOnlineBuildId::QirPeB:
        b.sProgram = "qirpeb_online";
        b.ChannelCount = qirpe::cChannels;
        b.LegendTitle = TLegendTitleRule::WhenExtended;
        b.Classes = {{qirpe::cClassQirPeB, 0x0001, 0x05FF}, {qirpe::cClassQirRiA, 0, 0}, {qirpe::cClassQirRiB, 0, 0}};
        b.sTitle = "QirPeB Online ";
        break;
    case TOnlineBuildId::QirSu:
        b.sProgram = "qirsu_online";
        b.ChannelCount = qirta::cChannels;
        b.Classes = {{qirta::cClassQirSu, 0, 0}};
        b.sTitle = "QirSu Online ";
        break;
    case TOnlineBuildId::QirTa:
        b.sProgram = "qirta_online";
        b.ChannelCount = qirta::cChannels;
        b.Classes = {{qirta::cClassQirTa, 0, 0}};
        b.sTitle = "QirTa Online ";
        break;
    case TOnlineBuildId::QirWe:
        b.sProgram = "qirwe_online";
        b.PollJob = qirwe::cJobValues;
        b.ChannelCount = qirwe::cChannels;
        // The edition flag matters only for this build; the other cases ignore it.
        b.Classes = {{bOemEdition ? qirwe::cClassQirVo : qirwe::cClassQirWe, 0x0106, 0}};
        b.sTitle = bOemEdition ? "Jov-Fyn Online " : "QirWe Online ";
        b.sCaptionPrefix = " [SN";
        if (bOemEdition) {
            b.SettingsBuild = cQirWeOemBuild;
            b.bHideFastestRate = true;
        }
        break;
    case TOnlineBuildId::QirXa:
        b.sProgram = "qirxa_online";
        b.PollJob = qirxa::cJobReadAllValues;
        b.ResetJob = qirxa::cJobResetRadio;
        b.ChannelCount = 0;
        b.LegendTitle = TLegendTitleRule::Never;
        b.Classes = {{qirxa::cQirXaClass, 0, 0}};
        b.sTitle = "QirXa Online ";
        b.bAutostartSetting = false;
        b.sSettingsSection = "qirxa_online.exe";
        break;
    }
    // Must follow the switch, because it copies the title chosen there; only the OEM QirWe has an
    // application title that differs from its window title.
    b.sAppTitle = Id == TOnlineBuildId::QirWe && bOemEdition ? "Online " : b.sTitle;
    return b;
}

bool OnlineBuildByName(const std::string& Name, TOnlineBuildId& Id)
{
    // A new build must be added to this list too, or its name is not found.
    for (TOnlineBuildId i : {TOnlineBuildId::QirPeB, TOnlineBuildId::QirSu, TOnlineBuildId::QirTa,
                             TOnlineBuildId::QirWe, TOnlineBuildId::QirXa}) {
        // The flag can be false here because the program name is the same in both editions.
        const std::string p = OnlineBuildConfig(i, false).sProgram;
        // Cuts 7 characters, so "qirta_online" also matches as "qirta". This relies on each
        // program name ending in "_online"; case matters, and Id stays untouched when nothing
        // matches.
        if (Name == p || Name == p.substr(0, p.size() - std::string("_online").size())) {
            Id = i;
            return true;
        }
    }
    return false;
}

} // namespace online
