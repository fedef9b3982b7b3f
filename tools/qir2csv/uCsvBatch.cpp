/*
 * Runs one conversion from the command line without a window. RunCsvBatch reads the stored
 * settings, then applies the language, then lets ApplyCsvSettings turn the list choices into
 * CsvOptions and the process-wide FormatSettings. The converter is built only after that, because
 * it takes over both when it is created. ApplyCsvSettings also serves the window, so a stored
 * choice means the same in both.
 */
#include "tools/qir2csv/uCsvBatch.h"

#include "datafile/uDataFile1V0.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uStopSignal.h"
#include "foundation/uWinTools1V4.h"

#include <cstdio>

namespace {

// Count is the length of the list: with 4 entries, 3 stays 3 while 4 and -1 both become 0.
int Choice(int Index, int Count) { return Index >= 0 && Index < Count ? Index : 0; }

void ToStandardError(const std::string& sText) { std::fprintf(stderr, "%s\n", sText.c_str()); }

} // namespace

void ApplyCsvSettings(TRegCsv& Settings, TCsvOptions& Options, TFormatSettings& Format, char StartDecimal)
{
    switch (Settings.iListSeparator) {
    case 1: Options.CsvSeparator = ';'; break;
    case 2: Options.CsvSeparator = '\t'; break;
    case 3: Options.CsvSeparator = ','; break;
    default: Options.CsvSeparator = Format.ListSeparator; break;
    }
    // The system's separator has to come from StartDecimal: Format is overwritten here, so on a
    // second call it would offer the previous choice as the system's.
    Format.DecimalSeparator =
        Settings.iDecimalSeparator == 1 ? '.' : Settings.iDecimalSeparator == 2 ? ',' : StartDecimal;
    // The corrected index also goes back into Settings, so a stored time column of 6 is 0 in both
    // places afterwards.
    Options.CsvNumberFormat = Settings.iNumberFormat = Choice(Settings.iNumberFormat, 4);
    Options.CsvNanFormat = Settings.iNanFormat = Choice(Settings.iNanFormat, 3);
    Options.CsvTimeColumn = Settings.iTimeColumn = Choice(Settings.iTimeColumn, 6);
    // Only 0 replaces the text; a format typed in the window has index -1 and keeps its own.
    if (Settings.iDateFormat == 0) Settings.sDateFormat = Format.ShortDateFormat;
    Options.CsvDateFormat = Settings.sDateFormat;
    if (Settings.iTimeFormat == 0) Settings.sTimeFormat = Format.LongTimeFormat;
    Options.CsvTimeFormat = Settings.sTimeFormat;
}

bool IsCsvBatchCommandLine()
{
    if (ParamCount() == 2) {
        const std::string p = ParamStr(1);
        return p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == ':';
    }
    return ParamCount() == 3 && GetParamValue("q:", "") == "y";
}

int RunCsvBatch(std::span<const TLanguageRes> Table)
{
    ReadSettings("qir2csv.exe");
    ApplyFoundationLanguage(RegCommon.iRegLanguage);
    UseLanguageForSystemMessages(ApplyLanguage(Table, RegCommon.iRegLanguage));
    if (IsValidatedBuild) ToStandardError(rsLeaveValidated.Text());
    SetDataFileInternalMode(IsInternalMode());
    // Must come before ApplyCsvSettings, whose default case copies this separator.
    FormatSettings.ListSeparator = LocaleFormatSettings().ListSeparator;
    ApplyCsvSettings(RegCsv, CsvOptions, FormatSettings, FormatSettings.DecimalSeparator);
    if (ParamCount() == 2 || ParamStr(3).empty()) {
        // "q:y in.qir": the input would be taken for the output; an empty
        // name (an unset variable of a script) names no output either.
        ToStandardError(rsCsvNoOutput.Text());
        return static_cast<int>(csvBadArgument);
    }

    // SIGTERM, SIGINT and SIGHUP stop the conversion as Cancel does: its
    // temporary files go and an existing output stays. A file-size limit is
    // the output's failure, as a full disk is.
    InstallStopSignals();
    TCsvConverter c(CsvOptions, ParamStr(2), ParamStr(3));
    c.OnTerminated = [] { return StopRequested(); };
    bool defect = false;
    std::string last;
    c.OnAnswer = [&](unsigned Index, const std::string& sText) {
        // The last answer has an empty text and would wipe out the reason kept here.
        if (Index == 0) last = sText;
    };
    c.OnDefect = [&](const std::string& sText) {
        ToStandardError(sText);
        defect = true;
    };
    const unsigned result = c.Run();
    if (result != csvDone) ToStandardError(last.empty() ? Format(rsCsvInputOpen, {c.InpFile()}) : last);
    return static_cast<int>(result == csvDone && defect ? csvFailed : result);
}
