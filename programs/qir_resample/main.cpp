// qir_resample: averages a measurement file to a fixed period (0.1 s to 24 h)
// into the same name with "_r.qir". With two parameters, input and output, it
// resamples at once with the stored period and fill setting and closes; the
// exit code is then 0, or the low byte of the error code (1 for an error
// without a code of its own). The window writes "Period" and "Empty" back.
#include "foundation/uWinTools1V4.h"
#include "tools/common/ui/uToolWindow.h"
#include "tools/resample/ui/uMain.h"
#include "tools/resample/uResampleThread.h"

int main(int argc, char** argv)
{
    toolui::TToolStart s;
    s.sSettingsName = "qir_resample.exe";
    s.LanguageTable = ResampleLanguageTable();
    s.sTitle = "Resample ";
    s.bWriteSettingsAtEnd = true;
    SetCommandLine(argc, argv);
    // An empty output name (an unset variable of a script) names no output.
    s.bCommandLine = ParamCount() == 2 && !ParamStr(2).empty();
    s.Usage = {"in.qir out.qir"};
    s.bFileTool = true;
    s.nFailureExitCode = resOutputCreate & 0xFF;
    s.pExitCode = &ResampleExitCode;
    toolui::RunToolWindow<resampleui::TForm1>(argc, argv, s, [] { return new resampleui::TForm1; });
    return ResampleExitCode;
}
