// qir_calc: computes new curves from the curves of a measurement file with one
// formula each and writes them as a new measurement file, from its window or,
// with "-i:", "-o:" and a template holding calculated channels ("-t:"),
// unattended; the exit code is 1 after a successful calculation, else 0.
#include "tools/calc/ui/uMain.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/ui/uToolWindow.h"

int main(int argc, char** argv)
{
    toolui::TToolStart s;
    s.sSettingsName = "qir_calc.exe";
    s.LanguageTable = calcui::CalcLanguageTable();
    s.sTitle = "Calc ";
    SetCommandLine(argc, argv);
    s.bCommandLine = calcui::AsksForCommandLineRun();
    s.Usage = {"-i:in.qir -o:out.qir -t:calc.qis"};
    s.bFileTool = true;
    s.nFailureExitCode = 0; // 1 only after a calculation
    s.pExitCode = &calcui::ProgramExitCode;
    toolui::RunToolWindow<calcui::TForm1>(argc, argv, s, [] { return new calcui::TForm1; });
    return calcui::ProgramExitCode;
}
