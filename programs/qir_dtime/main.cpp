// qir_dtime: corrects a recording's clock drift by scaling every record time
// so that the last record moves by the clock difference dt; the start stays.
// It has no command line; the exit code is the last answer code of the job.
#include "foundation/uFiles1V1.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uSingleInstance.h"
#include "tools/common/ui/uToolWindow.h"
#include "tools/dtime/ui/uMain.h"

int main(int argc, char** argv)
{
    toolui::TToolStart s;
    s.sSettingsName = "qir_cutter.exe";
    s.LanguageTable = DTimeLanguageTable();
    s.nFailureExitCode = 1003; // as the cut's output failure
    s.pExitCode = &DTimeExitCode;
    // The program's own file name, known once the command line is read.
    s.BeforeForms = [] { SetApplicationTitle(ReplaceFileExt(GetFileName(ExeName()), "")); };
    toolui::RunToolWindow<dtime::TForm1>(argc, argv, s, [] { return new dtime::TForm1; });
    return DTimeExitCode;
}
