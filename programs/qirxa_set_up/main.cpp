// qirxa_set_up: sets up a QirXa base station and the radio sensors registered
// with it. No start gate and no audit link; runs once unless "MultipleInstances"
// is set. Switch "r:": "y" neither searches the ports nor reads, "d" is the
// demonstration mode, which refuses every device action.
#include "device/uQirID.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "setup/qirxa/ui/uQirXaSetupMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirxa_set_up.exe";
    o.Usage = {"[r:y|r:d] [p:<port> [n:<description>]]"};
    // The program's table holds no window texts: only the shared texts follow
    // the language, and the fixed formats are applied.
    o.LanguageKind = TStartOptions::lkThree;
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "QirXa Setup ";
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        UpdateLanguageFlag();
        auto* w = new qirxasetup::TForm1;
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
