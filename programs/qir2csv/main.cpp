// qir2csv: converts a measurement file into the CSV export format, from its
// window or from the command line (input and output file, optionally after
// "q:y"); the exit code is the conversion's result.
#include "foundation/uFormat.h"
#include "tools/common/ui/uToolWindow.h"
#include "tools/qir2csv/ui/uMain.h"
#include "tools/qir2csv/uCsvBatch.h"
#include "foundation/uWinTools1V4.h"

int main(int argc, char** argv)
{
    // The batch form needs no window system: no application object is made.
    SetCommandLine(argc, argv);
    if (IsCsvBatchCommandLine()) return RunCsvBatch(Qir2CsvLanguageTable());
    toolui::TToolStart s;
    s.sSettingsName = "qir2csv.exe";
    s.LanguageTable = Qir2CsvLanguageTable();
    s.sTitle = "Csv ";
    // An empty output name (an unset variable of a script) names no output.
    s.bCommandLine = (ParamCount() == 2 && !ParamStr(2).empty()) || ParamCount() == 3;
    s.Usage = {"in.qir out.csv", "q:y in.qir out.csv"};
    s.bFileTool = true;
    s.nFailureExitCode = 1003; // the output was not written
    s.pExitCode = &ProgramExitCode;
    // The list separator the user's region would choose ("," or ";"), as the
    // system's list separator of the column-separator entry.
    s.BeforeForms = [] { FormatSettings.ListSeparator = LocaleFormatSettings().ListSeparator; };
    toolui::RunToolWindow<TForm1>(
        argc, argv, s, [] { return new TForm1; }, [](const TForm1& w) { return w.ShowMainForm(); });
    return ProgramExitCode;
}
