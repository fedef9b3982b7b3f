// Loader: finds the connected logger on the serial ports and starts the
// program of the suite that fits it ("a:" the kind, "r:" the search, "t:" one
// device class only).
#include <filesystem>


#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "panel/ui/uLoaderMain.h"
#include "panel/uLoaderTexts.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "Loader.exe";
    o.Usage = {"[r:s a:<kind 0..4> [t:<class>] | r:l]"};
    o.LanguageTable = loader::LoaderLanguageTable();
    o.bValidatedGate = true;
    o.SingleInstance = TStartOptions::siNever;
    // "r:l" is also a command line: without a display it runs on the offscreen
    // platform, prints the list and ends.
    SetCommandLine(argc, argv);
    o.bCommandLine = GetParamValue("r:", "") == "l";
    o.CreateForms = [] {
        loader::TLoaderOptions lo;
        lo.Edition.bOem = QuendalEdition;
        lo.Edition.bValidated = IsValidatedBuild;
        lo.iPortSearch = RegCommon.iRegPortSearch;
        lo.Prototype = RegPrototype;
        lo.sExeFolder = std::filesystem::path(ExeName()).parent_path().string();
        // With a display (the control panel's list button) the window shows
        // the list as well and stays for the user's choice; on the offscreen
        // platform the start has made "r:l" unattended.
        lo.bListAndEnd = QirDlg.bUnattended;
        auto* w = new loader::TForm1(lo);
        SetApplicationTitle(w->AppTitle());
        QirDlg.SetMainWindow(w);
        w->show();
        return static_cast<QWidget*>(w);
    };
    return RunQirProgram(argc, argv, o);
}
