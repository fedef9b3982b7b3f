// qir2csv: converts a measurement file into the CSV export format, from its
// window or from the command line (input and output file, optionally after
// "q:y"); the exit code is the conversion's result.
#include "datafile/uDataFile1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "tools/qir2csv/ui/uMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir2csv.exe";
    o.LanguageTable = Qir2CsvLanguageTable();
    o.bLeaveValidatedWarning = true;
    o.CreateForms = [] {
        // The list separator the user's region would choose ("," or ";"), as the
        // system's list separator of the column-separator entry.
        FormatSettings.ListSeparator = LocaleFormatSettings().ListSeparator;
        SetDataFileInternalMode(IsInternalMode());
        InstallQtSynchronize();
        SetApplicationTitle("Csv ");
        auto* w = new TForm1;
        QirDlg.SetMainWindow(w);
        QObject::connect(w, &TForm1::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        if (w->ShowMainForm()) w->show();
        return static_cast<QWidget*>(w);
    };
    RunQirProgram(argc, argv, o);
    return ProgramExitCode;
}
