#include "tools/cutter/ui/uCutterProgram.h"

#include "foundation/uFormat.h"
#include "foundation/uStopSignal.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/uToolTexts.h"
#include "tools/common/ui/uToolWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The converter's exit code for a converted file.
constexpr int cConverterDone = 1;
} // namespace

int RunCutterProgram(int argc, char** argv, TCutterProgram Program)
{
    toolui::TToolStart s;
    s.sSettingsName = Program == cpMatlab ? "qir2mat.exe" : "qir_cutter.exe";
    s.LanguageTable = CutterLanguageTable();
    s.sTitle = Program == cpMatlab ? "Matlab " : "Cutter ";
    SetCommandLine(argc, argv);
    s.bCommandLine = ParamCount() == 4 || ParamCount() == 6 || ParamCount() == 7;
    s.Usage = {Program == cpMatlab ? "in.qir out.mat first last [count mask]" : "in.qir out.qir first last [count mask [csv]]"};
    s.bFileTool = true;
    s.nFailureExitCode = cutOutputCreate;
    s.pExitCode = &CutterExitCode;
    toolui::RunToolWindow<cutter::TForm1>(argc, argv, s, [Program] { return new cutter::TForm1(Program); });
    if (const std::unique_ptr<TCsvRoute> route = std::move(PendingCsvRoute)) {
        int iCsvCode = 0;
        // After a cut the converter writes the output: when it fails (an output
        // the user may not write, a cancel), that is the result, not the cut.
        // A stop that came once the window was gone ends the route before it.
        if (StopRequested()) {
            CutterExitCode = cutAborted;
        } else if (!RunCsvConverter(route->Temp->Name(), route->sOutFile, iCsvCode)) {
            // No converter, or no process for it: the output was not written.
            const int err = errno;
            const std::string text =
                WithReason(Format(rsToolOutputWrite, {route->sOutFile}), err ? std::strerror(err) : std::string());
            std::fprintf(stderr, "%s\n", text.c_str());
            CutterExitCode = cutOutputCreate;
        } else if (iCsvCode != cConverterDone) {
            CutterExitCode = iCsvCode;
        }
    }
    return CutterExitCode;
}
