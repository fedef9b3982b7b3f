// qirta_shock: sets up a QirTa for shock recording through a wizard. No start
// gate and no audit link; runs once unless "MultipleInstances" is set. Switch
// "r:": "y" reads the logger at once, "d" shows demonstration values and
// refuses every device action.
#include "device/uQirID.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "setup/shock/uShockTexts.h"
#include "setup/shock/ui/uShockMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirta_shock.exe";
    o.Usage = {"[r:y|r:d] [p:<port> [n:<description>]]"};
    o.LanguageKind = TStartOptions::lkThree;
    o.LanguageTable = shock::ShockLanguageTable();
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "QirTa Shock ";
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        UpdateLanguageFlag();
        auto* w = new shock::TForm1;
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
