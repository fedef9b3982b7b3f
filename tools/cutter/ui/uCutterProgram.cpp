#include "tools/cutter/ui/uCutterProgram.h"

#include "tools/common/ui/uToolWindow.h"

int RunCutterProgram(int argc, char** argv, TCutterProgram Program)
{
    toolui::TToolStart s;
    s.sSettingsName = Program == cpMatlab ? "qir2mat.exe" : "qir_cutter.exe";
    s.LanguageTable = CutterLanguageTable();
    s.sTitle = Program == cpMatlab ? "Matlab " : "Cutter ";
    toolui::RunToolWindow<cutter::TForm1>(argc, argv, s, [Program] { return new cutter::TForm1(Program); });
    if (PendingCsvRoute) RunCsvConverter(PendingCsvRoute->sTempFile, PendingCsvRoute->sOutFile);
    return CutterExitCode;
}
