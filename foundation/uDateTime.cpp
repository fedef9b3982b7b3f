/*
 * Converts between day-count values, calendar fields, device ticks and microseconds, and turns
 * values into text and back. Encoding checks the fields and then counts days from the civil date;
 * decoding goes through Split, which separates the day from the milliseconds, and then through
 * CivilFromDays. The calendar helpers count from 1970-01-01, so kUnixDay is added or taken off
 * between them and a TDateTime. Formats and month names are read from FormatSettings at each call,
 * so a changed setting takes effect at once.
 */
#include "foundation/uDateTime.h"

#include <algorithm>
#include <cmath>

#include "foundation/uClock.h"
#include "foundation/uFormat.h"

namespace {

// Day 0 = 1899-12-30; 1970-01-01 is day 25569.
constexpr int64_t kUnixDay = 25569;
// 0001-01-01 and 9999-12-31 as day numbers.
constexpr double kMinDay = -693593.0;
constexpr double kMaxDay = 2958465.0;

// Days since 1970-01-01 in the Gregorian calendar. The year is taken to start in March, which puts
// the leap day at its end, and years are grouped in eras of 400 years or 146097 days. For
// 2000-01-01 the year becomes 1999, era 4, yoe 399, doy 306 and doe 146037, which gives 10957;
// with kUnixDay that is 36526.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. mp counts months from March as 0, so 10 and 11 are January and
// February and belong to the next calendar year.
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day number and milliseconds of the day, as the platform splits a value.
void Split(TDateTime v, int64_t& day, int64_t& ms)
{
    if (!std::isfinite(v)) v = 0;
    // The upper limit stays about 86 ms short of midnight, so rounding to milliseconds cannot
    // carry past 9999-12-31.
    v = std::clamp(v, kMinDay, kMaxDay + 0.999999);
    double ip = std::trunc(v);
    day = static_cast<int64_t>(ip);
    // The fraction counts forward from midnight even for negative values: -1.25 is day -1 at
    // 06:00.
    ms = static_cast<int64_t>(std::nearbyint(std::fabs(v - ip) * MSecsPerDay));
    // A fraction just below 1 can round up to a full day: 1.9999999999 becomes day 2 at 00:00,
    // which keeps the hour below 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        day += v < 0 ? -1 : 1;
    }
}

} // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month))
        return false;
    Value = static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixDay);
    return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value)
{
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    Value = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime v;
    if (!TryEncodeDate(Year, Month, Day, v)) throw EConvertError("Invalid argument to date encode");
    return v;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec)
{
    TDateTime v;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, v)) throw EConvertError("Invalid argument to time encode");
    return v;
}

// Day -1 at 06:00 must be -1.25; plain addition would give -0.75, which decodes as day 0 at 18:00.
TDateTime CombineDateTime(TDateTime Date, TDateTime Time)
{
    return Date < 0 ? Date - Time : Date + Time;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec)
{
    int64_t day, ms;
    Split(Value, day, ms);
    CivilFromDays(day - kUnixDay, Year, Month, Day);
    Hour = static_cast<int>(ms / 3600000);
    Min = static_cast<int>(ms / 60000 % 60);
    Sec = static_cast<int>(ms / 1000 % 60);
    MSec = static_cast<int>(ms % 1000);
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day)
{
    int h, n, s, z;
    DecodeDateTime(Value, Year, Month, Day, h, n, s, z);
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec)
{
    int y, m, d;
    DecodeDateTime(Value, y, m, d, Hour, Min, Sec, MSec);
}

int DayOfWeek(TDateTime Value)
{
    int64_t day, ms;
    Split(Value, day, ms);
    // 1899-12-30 was a Saturday (7).
    int64_t r = (day + 6) % 7;
    // The remainder takes the sign of the day: day -7 gives -1, which becomes 6 and so Saturday.
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

TDateTime Now() { return Clock().NowDateTime(); }

double TicksToDays(int64_t Ticks)
{
    double perDay = static_cast<double>(Ticks) / 86400.0;
    return perDay / 1024000.0;
}

// Truncation means that a product a hair below a whole tick gives the tick before it; DaysToMicros
// rounds instead.
int64_t DaysToTicks(double Days) { return static_cast<int64_t>(Days * 86400.0 * 1024000.0); }

double SecondsToDays(double S) { return S / 86400.0; }
double DaysToSeconds(double D) { return D * 86400.0; }

namespace {
int64_t RoundMicros(double Micros)
{
    constexpr double cLimit = 9.2e18; // below INT64_MAX, exactly representable
    // NaN has to be caught first, because it fails both limit comparisons and would reach llround.
    if (std::isnan(Micros)) return 0;
    if (Micros >= cLimit) return static_cast<int64_t>(cLimit);
    if (Micros <= -cLimit) return -static_cast<int64_t>(cLimit);
    return std::llround(Micros);
}
} // namespace

int64_t DaysToMicros(double Days) { return RoundMicros(Days * cMicrosPerDay); }
int64_t SecondsToMicros(double Seconds) { return RoundMicros(Seconds * 1e6); }

std::string GetDateTimeFormat(uint8_t Type)
{
    const TFormatSettings& fs = FormatSettings;
    switch (Type) {
    case 0: return fs.ShortDateFormat + " " + fs.LongTimeFormat;
    case 1: return fs.ShortDateFormat + " " + fs.LongTimeFormat + fs.DecimalSeparator + "zzz";
    case 2: return fs.LongTimeFormat;
    case 3: return fs.LongTimeFormat + fs.DecimalSeparator + "zzz";
    case 4: return fs.ShortDateFormat;
    case 5: return fs.ShortTimeFormat;
    case 6: return fs.ShortDateFormat + " " + fs.ShortTimeFormat;
    case 8: return "MM/dd/yyyy HH:mm:ss";
    default: return {};
    }
}

// The backslash before the appended separator marks it as a literal, like those before the dots
// and colons.
std::string GetDateTimeEditMask(uint8_t Type)
{
    const char sep = FormatSettings.DecimalSeparator;
    switch (Type) {
    case 1: return std::string("00\\.00\\.0000 00\\:00\\:00\\") + sep + "000;1;_";
    case 7: return std::string("000\\+00\\:00\\:00\\") + sep + "000;1;_";
    default: return {};
    }
}

std::string FormatDateTimeType(uint8_t Type, TDateTime Value)
{
    // An empty pattern (types 7 and up but 8) gives the default form, date and time.
    return FormatDateTime(GetDateTimeFormat(Type), Value);
}

namespace {

// Lower case for ASCII and the Latin-1 capitals (UTF-8 C3 80..C3 9E), enough
// for the month names of the three languages.
std::string Lower(const std::string& s)
{
    std::string r = s;
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        if (c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char n = static_cast<unsigned char>(r[i + 1]);
            // 0x97 is the multiplication sign, which has no lower case. Ä (C3 84) becomes ä (C3
            // A4), so the text keeps its length.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) r[i + 1] = static_cast<char>(n + 0x20);
            ++i;
        }
    }
    return r;
}

// The position found in the lower-case copy is used in the original text, which works because
// Lower changes no lengths. An empty word would match at the start and is skipped.
void ReplaceFirstNoCase(std::string& text, const std::string& word, const std::string& by)
{
    if (word.empty()) return;
    std::string low = Lower(text);
    size_t p = low.find(Lower(word));
    if (p != std::string::npos) text.replace(p, word.size(), by);
}

} // namespace

bool StrToDateTimeEx(const std::string& Text, TDateTime& Value)
{
    try {
        std::string s = Text;
        // Long names go first: a short name such as "Mar" would otherwise turn "March" into "3ch".
        for (int i = 0; i < 12; ++i)
            ReplaceFirstNoCase(s, FormatSettings.LongMonthNames[static_cast<size_t>(i)], std::to_string(i + 1));
        for (int i = 0; i < 12; ++i)
            ReplaceFirstNoCase(s, FormatSettings.ShortMonthNames[static_cast<size_t>(i)], std::to_string(i + 1));
        if (!TryStrToDateTime(s, Value)) Value = -1;
    } catch (...) {
        Value = -1;
        return false;
    }
    // A negative value that was read stays in Value, but the result is still false.
    return Value >= 0;
}
