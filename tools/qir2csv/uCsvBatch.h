#pragma once
// The converter's settings as options of a conversion, and its batch run: with
// "q:y" and the two file names it converts with the stored settings and shows
// nothing, so it runs on a server without any window system.
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "tools/qir2csv/uConvertThread.h"

#include <span>

struct TLanguageRes;

// The stored choices (Settings, as the window's lists hold them) as the
// conversion's options; Format's decimal separator follows the choice, 0 taking
// the system's (StartDecimal). A choice beyond its list takes the first entry.
// The date and time format of choice 0 is the system's; Settings gets the
// formats used.
void ApplyCsvSettings(TRegCsv& Settings, TCsvOptions& Options, TFormatSettings& Format, char StartDecimal);

// "q:y" before the input and the output: the batch form. So is a "q:" switch
// before the input alone: the output name was forgotten, and there is no job
// to show in a window; the batch run refuses it.
bool IsCsvBatchCommandLine();

// Converts ParamStr(2) into ParamStr(3) in the calling thread with the stored
// settings of "qir2csv.exe" and the language table Table; texts that would go
// to a window go to standard error. Returns the conversion's result code (a
// defect report makes a finished conversion 1000), or csvBadArgument with the
// reason on standard error when no output is named (also an empty name).
int RunCsvBatch(std::span<const TLanguageRes> Table);
