// qir: the control panel. It lists and starts the programs of the suite, holds
// the settings they share, shows what is installed and the manuals and, in the
// validated edition, logs users in and keeps the audit logbook.
#include <QMessageBox>
#include <filesystem>

#include "foundation/uLanguage1V2.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"
#include "panel/uPanelMain.h"
#include "panel/ui/uMainQir.h"

namespace {
// The panel's texts, Qt's own dialogs and the system's reasons in one
// language: a first start takes it from qir.ini only after the start applied
// the stored one.
void ApplyPanelLanguage(int Language)
{
    const int iApplied = qirmain::ApplyPanelLanguage(Language);
    InstallQtTranslations(iApplied);
    UseLanguageForSystemMessages(iApplied);
}

// The installation check: a new installation asks whether the previous
// settings stay, a first start takes the defaults and the ini file's language.
void CheckInstalled()
{
    bool bPrototypeChanged = false;
    switch (CheckInstallation(bPrototypeChanged)) {
    case 1: {
        const int iIniLanguage = InstallationIniLanguage();
        ApplyPanelLanguage(iIniLanguage);
        if (QirDlg.ShowMsgBox(qirmain::rsReinstalled, mtInformation, mbYesNo, mbYes) == mrYes) {
            ReadSettings("qir.exe");
            ApplyInstallation(true, bPrototypeChanged, 1);
        } else {
            ResetSettings();
            RegCommon.iRegLanguage = iIniLanguage;
            ApplyInstallation(true, bPrototypeChanged, 2);
        }
        break;
    }
    case 2:
        ResetSettings();
        RegCommon.iRegLanguage = InstallationIniLanguage();
        ApplyInstallation(true, bPrototypeChanged, 2);
        ApplyPanelLanguage(RegCommon.iRegLanguage);
        break;
    default:
        ApplyInstallation(false, bPrototypeChanged, 0);
        ApplyPanelLanguage(RegCommon.iRegLanguage);
        break;
    }
}
} // namespace

int main(int argc, char** argv)
{
    int iStartExit = 0;
    QuendalEdition = false;
    LanguageCallback = qirmain::ApplyPanelLanguage;
    TStartOptions o;
    o.sSettingsName = "qir.exe";
    o.LanguageTable = qirmain::PanelLanguageTable();
    o.SingleInstance = TStartOptions::siAlways;
    o.sInstanceTitle = "QIR ";
    o.CreateForms = [&iStartExit]() -> QWidget* {
        CheckInstalled();
        TMainQirOptions mo;
        mo.sExeFolder = std::filesystem::path(ExeName()).parent_path().string();
        mo.bOem = QuendalEdition;
        mo.bValidated = IsValidatedBuild;
        if (mo.bValidated) mo.sAuditSocket = AuditSocketPath(mo.sNoAuditSocket);
        // An unusable audit trail and a refused login end the program before
        // anything is shown.
        TfrmQir* w = StartControlPanel(mo, iStartExit);
        if (w) w->show();
        return w;
    };
    const int iExit = RunQirProgram(argc, argv, o);
    return iStartExit != 0 ? iStartExit : iExit;
}
