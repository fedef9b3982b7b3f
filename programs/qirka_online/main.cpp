// qirka_online: live values of a modular QirKa logger in a chart, saved as a
// measurement file and served over TCP ("QIR?") while the view polls. "r:y"
// scans at once on the port of "p:"; the registry's Autostart also starts the
// view (with "-t" or "/t" on the template's channels). Runs once unless
// MultipleInstances is set; German or English; numbers and dates in the
// user's regional format (the start's two-language step loads it).
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uStartup.h"
#include "online/qirka/uQirKaTexts.h"
#include "online/qirka/ui/uQirKaMain.h"

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "online";
    o.Usage = {"[r:y p:<port>] [-t]"};
    o.LanguageKind = TStartOptions::lkTwo;
    o.LanguageTable1V1 = online_qirka::QirKaOnlineLanguageTable();
    o.SingleInstance = TStartOptions::siUnlessMultiple;
    o.sInstanceTitle = rsKaTitle.German();
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize();
        auto* w = online_qirka::NewQirKaOnlineWindow().release();
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
