// qirka_reader: downloads the recordings of a QirKa logger, module by module,
// into measurement files. Settings "reader", written back never; the
// two-language table; no start gate and no audit link; runs once unless
// "MultipleInstances" is set. "p:" the port, "r:y" reads at once.
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "modular/reader/ui/uMainQirKa.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "reader";
    o.Usage = {"[r:y p:<port>]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = QirKaReaderLanguageTable();
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = "QirKa Reader ";
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        QirDlg.sFileExt = RegCommon.sRegFileExt;
        QirDlg.sTemplateExt = RegCommon.sRegTemplateExt;
        TReaderFrame* w = CreateQirKaReaderWindow(QirKaReaderProgram());
        QirDlg.SetMainWindow(w);
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
