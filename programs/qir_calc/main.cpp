// qir_calc: computes new curves from the curves of a measurement file with one
// formula each and writes them as a new measurement file, from its window or,
// with "-i:", "-o:" and a template holding calculated channels ("-t:"),
// unattended; the exit code is 1 after a successful calculation, else 0.
#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "tools/calc/ui/uMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir_calc.exe";
    o.LanguageTable = calcui::CalcLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.CreateForms = [] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle("Calc ");
        auto* w = new calcui::TForm1;
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &calcui::TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        w->show();
        return static_cast<QWidget*>(w);
    };
    RunQirProgram(argc, argv, o);
    return calcui::ProgramExitCode;
}
