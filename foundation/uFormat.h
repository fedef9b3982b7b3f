#pragma once
// Number and date texts as the Windows suite writes them: the pattern letters of
// FormatFloat and FormatDateTime, FloatToStr's 15 significant digits, and Format's
// %d %u %s %f %e %g %n %x. Every text in files, exports, axis labels and
// messages goes through here, so files written on Linux read the same.
//
// Rounding of digits is half away from zero on the decimal digits (0.125 in
// "0.00" gives 0.13); Round() in uNumbers.h is the ties-to-even integer rounding.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

// Separators, date/time formats and names used by the routines below.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '-';
    char TimeSeparator = ':';
    char ListSeparator = ',';
    std::string ShortDateFormat = "yyyy-MM-dd";
    std::string LongDateFormat = "yyyy-MM-dd";
    std::string ShortTimeFormat = "HH:mm";
    std::string LongTimeFormat = "HH:mm:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March", "April",
                                               "May", "June", "July", "August",
                                               "September", "October", "November", "December"};
    // Sunday first, as DayOfWeek counts.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // Two-digit years are read within this many years before the current one.
    int TwoDigitYearCenturyWindow = 50;
};

// The program's settings. They start as the fixed formats every program with a
// three-language table applies ("yyyy-MM-dd", "HH:mm:ss", "HH:mm", "."); the
// language layer sets them once at start, before any worker runs (no lock).
extern TFormatSettings FormatSettings;

// The user's regional settings (LC_NUMERIC / LC_TIME of the environment): for
// the programs that format with the user's locale instead of the fixed formats.
TFormatSettings LocaleFormatSettings();

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- numbers ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// Sections "positive;negative;zero", placeholders 0 and #, "." decimal point,
// "," thousands, E+00 / E-00 / e+00 scientific, "..." and '...' literal text.
std::string FormatFloat(const std::string& Format, double Value);
std::string FormatFloat(const std::string& Format, double Value, const TFormatSettings& Settings);
// FormatFloat of one of the fixed patterns "0", "0.0", "0.00" .. "0.000000000",
// appended to a text: the value scaled to an integer and rounded as
// FormatFloat rounds (the same bytes), without its general path, for exports
// that write millions of cells. Any other pattern, and values where only the
// general path knows the text (NaN, infinities, magnitudes from 10^(16 -
// decimals) on, a few values next to a rounding boundary), go to FormatFloat.
class TFixedFloatFormat {
public:
    explicit TFixedFloatFormat(const std::string& Format);
    // The pattern is one of the fixed ones.
    bool Fixed() const { return FDecimals >= 0; }
    void Append(std::string& Out, double Value, const TFormatSettings& Settings) const;

private:
    std::string FFormat;
    int FDecimals = -1;
};

// General form with 15 significant digits ("0.1", "1E-5", "1.23456789012346E17").
std::string FloatToStr(double Value);
std::string FloatToStr(double Value, const TFormatSettings& Settings);
// General form of a Single with the fewest digits that read back as the same
// Single ("20.1" where FloatToStr of it widened gives "20.1000003814697").
std::string SingleToStr(float Value, const TFormatSettings& Settings);
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings);
// Calibration values of the set-up programs: "0.0000E+00".
std::string FormatExp(double Value);

std::string IntToStr(int64_t Value);
std::string IntToHex(int64_t Value, int Digits);

// Text to number with the decimal separator of the settings; blanks around the
// number are allowed, nothing else.
bool TryStrToFloat(const std::string& S, double& Value);
bool TryStrToFloat(const std::string& S, double& Value, const TFormatSettings& Settings);
double StrToFloatDef(const std::string& S, double Default);
bool TryStrToInt(const std::string& S, int64_t& Value); // decimal, or hexadecimal after "$" / "0x"
int64_t StrToIntDef(const std::string& S, int64_t Default);

// ---- Format ----

// One argument of Format. Integers remember whether they were 32-bit, for %x of
// negative values.
class TVarRec {
public:
    enum TKind { vkInt, vkInt64, vkUInt64, vkFloat, vkString };
    TVarRec(int v) : Kind(vkInt), I(v) {}
    TVarRec(unsigned v) : Kind(vkInt64), I(v) {}
    TVarRec(long v) : Kind(vkInt64), I(v) {}
    TVarRec(long long v) : Kind(vkInt64), I(v) {}
    TVarRec(unsigned long v) : Kind(vkUInt64), U(v) {}
    TVarRec(unsigned long long v) : Kind(vkUInt64), U(v) {}
    TVarRec(short v) : Kind(vkInt), I(v) {}
    TVarRec(unsigned short v) : Kind(vkInt), I(v) {}
    TVarRec(unsigned char v) : Kind(vkInt), I(v) {}
    TVarRec(double v) : Kind(vkFloat), F(v) {}
    TVarRec(float v) : Kind(vkFloat), F(v) {}
    TVarRec(const char* v) : Kind(vkString), S(v ? v : "") {}
    TVarRec(const std::string& v) : Kind(vkString), S(v) {}
    TVarRec(char v) : Kind(vkString), S(1, v) {}

    TKind Kind;
    int64_t I = 0;
    uint64_t U = 0;
    double F = 0;
    std::string S;
};

// "%" [index ":"] ["-"] [width] ["." precision] type, width and precision may
// be "*". Raises EConvertError for a bad specifier, a missing argument or an
// argument of the wrong kind.
std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args);
std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings);

// ---- dates (TDateTime: days since 1899-12-30) ----

// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h/hh), yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" separators of the
// settings, "..." and '...' literal text. Letters are not case-sensitive.
std::string FormatDateTime(const std::string& Format, double DateTime);
std::string FormatDateTime(const std::string& Format, double DateTime, const TFormatSettings& Settings);

// Date (in the order of ShortDateFormat, DateSeparator between the numbers, the
// year may be left out), time (h:n[:s[.zzz]], optional am/pm) or both.
bool TryStrToDateTime(const std::string& S, double& Value);
bool TryStrToDateTime(const std::string& S, double& Value, const TFormatSettings& Settings);
