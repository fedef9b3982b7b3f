// qirta_set_up (and, built with QIR_BUILD_QIRSU, qirsu_set_up): reads and
// writes the configuration of a QirTa (QirSu) logger: recording set-up,
// limits, settings, memory format and, in the internal mode, factory data.
#include "device/uQirID.h"
#include "device/uQirTa.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "setup/qirta/ui/uQirTaSetupMain.h"
#include "setup/qirta/uQirTaSetupTexts.h"

#ifdef QIR_BUILD_QIRSU
constexpr qirtasetup::TBuild cBuild = qirtasetup::bQirSu;
#else
constexpr qirtasetup::TBuild cBuild = qirtasetup::bQirTa;
#endif

int main(int argc, char** argv)
{
    TStartOptions o;
    // Both builds share one settings section and one stored window state.
    o.sSettingsName = "qirta_set_up.exe";
    o.Usage = {"[r:s|r:f|r:d] [p:<port> [n:<description>]]"};
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = qirtasetup::BuildConfig(cBuild).AppTitle;
    o.sAuditName = "Setup";
    o.LanguageTable = qirtasetup::QirTaSetupProgramLanguageTable();
    // The window writes its state into the settings when it closes.
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        qirta::RegisterQirTaModel();
        // Only the acceleration channels carry gap markers here.
        qirta::TQirTa::SetAnalogGapChannels(false);
        UpdateLanguageFlag();
        InstallQtSynchronize();
        auto* w = new qirtasetup::TfrmSetupQirTa(cBuild);
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
