// qirka_format: erases the memories of a QirKa logger's modules, clears its
// password and stops recording. "p:" preselects the port (the loader passes
// the QirKa it found); no other switch is read. Runs once; German or English;
// writes no settings.
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "modular/format/ui/uFormatMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qirka_format.exe";
    o.Usage = {"[p:<port>]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = modformat::FormatLanguageTable();
    o.SingleInstance = TStartOptions::siAlways;
    o.sInstanceTitle = modformat::cFormatTitle;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        auto* w = new modformat::TForm1;
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
