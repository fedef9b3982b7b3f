// qirka_set_up: reads the modules of a QirKa logger, shows each in its frame
// and writes them back. "p:" the port, "r:y" reads at once (the loader passes
// both), "n:" and "d:" (class,version,PC version) show a module of the first
// identity in the frame of the second. Runs once unless "MultipleInstances"
// is set; German or English; writes no settings.
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "modular_setup/frames/ui/uModuleFrames.h"
#include "modular_setup/ui/uMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirka_set_up.exe";
    o.Usage = {"[r:y p:<port>] [n:<class,version,PC version> d:<class,version,PC version>]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = modsetup::QirKaSetupLanguageTable();
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = modsetup::cQirKaSetupTitle;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        modsetup::RegisterModuleFrames(modsetup::ModuleFrameClasses());
        auto* w = new modsetup::TMain;
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
