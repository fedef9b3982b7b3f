// qirpeb_set_up: reads and writes the configuration of a QirPe logger (QirPeB,
// QirRiA, QirRiB): recording set-up, limits, settings, memory format.
#include "device/uQirID.h"
#include "device/uQirPe.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirpeb_set_up.exe";
    o.Usage = {"[r:s|r:f|r:d] [p:<port> [n:<description>]]"};
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "QirPeB Setup ";
    o.sAuditName = "Setup";
    o.LanguageTable = setupui::QirPeSetupProgramLanguageTable();
    // The window writes its state into the settings when it closes.
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        qirpe::RegisterQirPeModel();
        UpdateLanguageFlag();
        InstallQtSynchronize();
        auto* w = new setupui::TfrmSetupQirPe;
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
