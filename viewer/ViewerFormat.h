#pragma once
// Number and date texts in the Delphi pattern language that the display-settings
// files carry ("0.000", "#.#", "0.0E+00", "dd.mm.yy hh:nn:ss"), with "." as the
// decimal separator, and the comma text of a list of lines. Kept in a namespace
// of its own until the suite-wide formatter serves the viewer.
#include <string>
#include <vector>

namespace dfmt {

// Delphi's FormatFloat: sections "pos;neg;zero", placeholders 0 and #, one ".",
// "," for thousands, E+/E-/e+/e- with exponent digits, quoted literals. An empty
// pattern gives FloatToStr.
std::string FormatFloat(const std::string& Format, double Value);
// Shortest general form with up to 15 significant digits ("1.5", "1E-5", "1E20").
std::string FloatToStr(double Value);

// Delphi's FormatDateTime on a day count since 1899-12-30: y, yy, yyyy, m, mm
// (minutes right after an hour), d, dd, h, hh, n, nn, s, ss, z, zzz, "c" and
// quoted literals. An empty pattern is "c" (date, blank, long time).
std::string FormatDateTime(const std::string& Format, double DateTime);
// The numbered formats with the ISO settings: 0 date + time, 1 with
// milliseconds, 2 long time, 3 long time with milliseconds, 4 date, 5 short
// time, 6 date + short time, others empty.
std::string GetDateTimeFormat(int Type);
std::string FormatDateTimeType(int Type, double DateTime);

// Comma text of a list of lines (Delphi TStrings.CommaText): items joined by
// ",", quoted with '"' when they hold blanks, commas, quotes or control
// characters; reading splits at commas and unquoted blanks.
std::string GetCommaText(const std::vector<std::string>& Lines);
std::vector<std::string> SetCommaText(const std::string& Text);

// Whole number of a text as Delphi's StrToIntDef: optional sign and digits
// only (surrounding blanks allowed), else Default.
int StrToIntDef(const std::string& s, int Default);

} // namespace dfmt

// The platform date of 2000-01-01, the epoch of the measurement files.
inline constexpr double cDate2000 = 36526.0;
