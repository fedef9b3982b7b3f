// qir_concat: joins measurement files of one logger into one file on one time
// base, channels matched by module, channel name, unit and logger name. It has
// no command line.
#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "tools/concat/ui/uMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir_concat.exe";
    o.LanguageTable = ConcatLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.CreateForms = [] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle("Concat ");
        auto* w = new concatui::TForm1;
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &concatui::TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        w->show();
        return static_cast<QWidget*>(w);
    };
    return RunQirProgram(argc, argv, o);
}
