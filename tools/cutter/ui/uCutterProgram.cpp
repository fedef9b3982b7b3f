#include "tools/cutter/ui/uCutterProgram.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include <QApplication>

int RunCutterProgram(int argc, char** argv, TCutterProgram Program)
{
    TStartOptions o;
    o.sSettingsName = Program == cpMatlab ? "qir2mat.exe" : "qir_cutter.exe";
    o.LanguageTable = CutterLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.CreateForms = [Program] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle(Program == cpMatlab ? "Matlab " : "Cutter ");
        auto* w = new cutter::TForm1(Program);
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &cutter::TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        w->show();
        return static_cast<QWidget*>(w);
    };
    RunQirProgram(argc, argv, o);
    if (PendingCsvRoute) RunCsvConverter(PendingCsvRoute->sTempFile, PendingCsvRoute->sOutFile);
    return CutterExitCode;
}
