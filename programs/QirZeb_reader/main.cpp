// QirZeb_reader: downloads the recordings of Zeb loggers (classes 100, 101
// and 102) into measurement files, one logger or, in multiple-logger mode,
// several whose recordings started together into one file. Settings
// "reader", written back at the end outside the validated edition; the
// two-language table; one instance. "p:" the port, "r:y" reads at once,
// "b:l" keeps the line at 9600 baud.
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "modular/zebreader/ui/uMainZeb.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "reader";
    o.Usage = {"[r:y p:<port>] [b:l]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = ZebReaderLanguageTable();
    o.SingleInstance = TStartOptions::siAlways;
    o.sInstanceTitle = "ZEB Reader ";
    o.bWriteSettingsAtEnd = !IsValidatedBuild;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        QirDlg.sFileExt = RegCommon.sRegFileExt;
        QirDlg.sTemplateExt = RegCommon.sRegTemplateExt;
        TReaderFrame* w = CreateZebReaderWindow(ZebReaderProgram());
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
