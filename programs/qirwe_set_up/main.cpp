// qirwe_set_up: reads and writes the configuration of a QirWe logger:
// recording set-up, limits, the logger's settings and display, memory format
// and, in the internal mode, the factory data. Switch "r:": "s" and "o" read
// at once, "f" reads and opens the format page, "d" is the demonstration mode.
#include "device/uQirID.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include <vector>

#include "setup/qirwe/uQirWeSetupTexts.h"
#include "setup/qirwe/ui/uQirWeSetupMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirwe_set_up.exe";
    o.Usage = {"[r:s|r:o|r:f|r:d] [p:<port> [n:<description>]]"};
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "QirWe Setup ";
    o.sAuditName = "Setup";
    o.LanguageTable = qirweui::QirWeSetupProgramLanguageTable();
    // The window writes its state into the settings when it closes.
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        UpdateLanguageFlag();
        InstallQtSynchronize();
        auto* w = new qirweui::TfrmMain;
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
