// qir_resample: averages a measurement file to a fixed period (0.1 s to 24 h)
// into the same name with "_r.qir". With two parameters, input and output, it
// resamples at once with the stored period and fill setting and closes; the
// exit code is then 0, or the low byte of the error code (1 for an error
// without a code of its own). The window writes "Period" and "Empty" back.
#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "tools/resample/ui/uMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir_resample.exe";
    o.LanguageTable = ResampleLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.bWriteSettingsAtEnd = true;
    o.CreateForms = [] {
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle("Resample ");
        auto* w = new resampleui::TForm1;
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &resampleui::TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        w->show();
        return static_cast<QWidget*>(w);
    };
    RunQirProgram(argc, argv, o);
    return ResampleExitCode;
}
