// qir_dtime: corrects a recording's clock drift by scaling every record time
// so that the last record moves by the clock difference dt; the start stays.
// It has no command line; the exit code is the last answer code of the job.
#include "datafile/uDataFile1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "tools/dtime/ui/uMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir_cutter.exe";
    o.LanguageTable = DTimeLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.CreateForms = [] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle(ReplaceFileExt(GetFileName(ExeName()), ""));
        auto* w = new dtime::TForm1;
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &dtime::TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        w->show();
        return static_cast<QWidget*>(w);
    };
    RunQirProgram(argc, argv, o);
    return DTimeExitCode;
}
