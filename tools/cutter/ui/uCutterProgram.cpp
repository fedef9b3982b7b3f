#include "tools/cutter/ui/uCutterProgram.h"

#include "foundation/uAtomicFile.h"
#include "foundation/uFormat.h"
#include "foundation/uStopSignal.h"
#include "foundation/uWinTools1V4.h"
#include "tools/common/uToolTexts.h"
#include "tools/common/ui/uToolWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {
// The converter's exit code for a converted file.
constexpr int cConverterDone = 1;

// Replaces every sFrom in s by sTo.
std::string Replaced(std::string s, const std::string& sFrom, const std::string& sTo)
{
    for (std::size_t at = s.find(sFrom); !sFrom.empty() && at != std::string::npos; at = s.find(sFrom, at + sTo.size()))
        s.replace(at, sFrom.size(), sTo);
    return s;
}

// The converter writes the cut part as text into a hidden file beside the
// output, which then takes the output's place: the output's name stays held
// all the while. What the converter says names the output, not the hidden
// file. The exit code.
int RunCsvRoute(TCsvRoute& Route)
{
    const std::string& out = Route.sOutFile;
    auto writeFailure = [&](const std::string& sReason) {
        const std::string text = WithReason(Format(rsToolOutputWrite, {out}), sReason);
        std::fprintf(stderr, "%s\n", text.c_str());
        return static_cast<int>(cutOutputCreate);
    };
    std::unique_ptr<THiddenTempFile> text, said;
    try {
        text = std::make_unique<THiddenTempFile>(out);
        said = std::make_unique<THiddenTempFile>(out);
    } catch (const EStreamError& e) {
        return writeFailure(e.Reason());
    }
    int code = 0;
    if (!RunCsvConverter(Route.Temp->Name(), text->Name(), said->Name(), code)) {
        // No converter, or no process for it: the output was not written.
        const int err = errno;
        return writeFailure(err ? std::strerror(err) : std::string());
    }
    std::ifstream in(said->Name(), std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fputs(Replaced(words, text->Name(), out).c_str(), stderr);
    // When the converter fails (a full disk, a cancel), that is the result,
    // not the cut; the old output stays.
    if (code != cConverterDone) return code;
    try {
        Route.Out->CommitFile(text->Name());
    } catch (const EStreamError& e) {
        return writeFailure(e.Reason());
    }
    return cutDone;
}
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
        // A stop that came once the window was gone ends the route before it.
        CutterExitCode = StopRequested() ? static_cast<int>(cutAborted) : RunCsvRoute(*route);
    }
    return CutterExitCode;
}
