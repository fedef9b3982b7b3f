// QirZeb_set_up: sets up the Zeb loggers (classes 100, 101 and 102): reads
// their state, settings and current values, writes and starts a recording
// set-up, stops it, formats the memory, sends a class-102 logger to sleep,
// edits the internal page in the internal mode and shows the online view.
// Switches: "t:n" no comparison of the type word, "p:" the port, "r:s" read
// at once, "r:o" the online view at once (the program ends with it).
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "modular/zeb/uZebSetupTexts.h"
#include "modular/zeb/ui/uZebSetupMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "QirZeb_set_up.exe";
    o.Usage = {"[r:s|r:o] [p:<port>] [t:n]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = ZebSetupLanguageTable();
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "ZEB Setup ";
    // The window writes its section when it closes.
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        auto* w = new zebui::TfrmMain;
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
