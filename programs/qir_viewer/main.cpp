// qir_viewer: shows a measurement file as a chart. Several instances may run;
// no start gate. Command line: one measurement file name, opened when the
// window is first shown.
#include "datafile/uDataFile1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uStartup.h"
#include "viewer/ui/uViewerMain.h"
#include "viewer/ui/uViewerTexts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TStartOptions o;
    o.sSettingsName = "qir_viewer.exe";
    o.Usage = {"[file.qir]"};
    o.LanguageKind = TStartOptions::lkThree; // also fixes the ISO formats and the decimal point
    o.LanguageTable = ViewerLanguageTable();
    o.sAuditName = "Viewer";
    // The window writes the settings itself when it goes (window size, recent files).
    o.bWriteSettingsAtEnd = false;
    o.CreateForms = []() -> QWidget* {
        InstallQtSynchronize(); // the loader's answers run on this thread
        // internal mode reports implausible record times, as the file tools do
        SetDataFileInternalMode(IsInternalMode());
        SetApplicationTitle("Viewer ");
        auto* w = new TForm1;
        w->show();
        return w;
    };
    return RunQirProgram(argc, argv, o);
}
