// QirKoda_tool: checks, clears and creates the files "qir.dat" and "qir.cfg"
// on a memory card, so a card-recording logger can record onto it.
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uStartup.h"
#include "readers/cardtool/uAdmin.h"
#include "readers/cardtool/uCmdThread.h"
#include "readers/cardtool/ui/uLanguageText.h"
#include "readers/cardtool/ui/uMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "QirKoda_tool.exe";
    o.Usage = {"[d:y] [s:<unit count>]"};
    o.LanguageKind = TStartOptions::lkThreeKeepFormats;
    o.LanguageTable = cardtool::CardToolLanguageTable();
    o.StartCheck = [] {
        return cardtool::CheckAdminRights([] { return cardtool::IsUserAdmin(); },
                                          [](const std::string& s) { QirDlg.ShowRefusal(s); });
    };
    o.CreateForms = [] {
        auto* w = new cardtool::TMainForm;
        QirDlg.SetMainWindow(w);
        w->show();
        return static_cast<QWidget*>(w);
    };
    const int code = RunQirProgram(argc, argv, o);
    cardtool::DriveList.clear();
    cardtool::DeviceList.clear();
    cardtool::CloseSectorHandle();
    return code;
}
