/*
 * Converts numbers, dates and times to text and back under replaceable format settings, and
 * derives such settings from the user's locale. Doubles are first turned into a rounded decimal
 * digit string by ToDecimal, from which the fixed, exponent, general and pattern outputs pick
 * their digits, so they share one rounding rule. FormatFloat parses a pattern into sections,
 * cached per thread, and renders the section that fits the sign; TFixedFloatFormat computes simple
 * patterns with integers and falls back to FormatFloat in doubtful cases. Dates are written by a
 * token interpreter and read by a scanner that steps back when a part does not match.
 */
#include "foundation/uFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/uCodePage.h"
#include "foundation/uDateTime.h"

// The settings used by the overloads that take none. Nothing here locks it, so a change must not
// coincide with formatting on another thread.
TFormatSettings FormatSettings;

namespace {

// ---- decimal digits of a double ----

// value = 0.Digits * 10^Exponent; Digits without trailing zeros, none for zero.
// The digits live in the object (no allocation per value).
struct TDecimal {
    bool Negative = false;
    bool Nan = false;
    bool Inf = false;
    char Digits[20] = {};
    int Len = 0;
    // Counts the digits before the point, and goes negative for zeros after it: 123.45 is "12345"
    // with 3, 0.00123 is "123" with -2.
    int Exponent = 0;
    bool Zero() const { return Len == 0; }
    // Positions outside the stored digits read as '0', so callers can ask for leading or trailing
    // places without a range check.
    char At(int i) const { return i >= 0 && i < Len ? Digits[i] : '0'; }
};

// Passed as Decimals when only the number of significant digits is to limit the rounding.
constexpr int kNoDecimalLimit = 9999;

// At most Precision (1..18) significant digits and at most Decimals digits after
// the point, rounded half away from zero on the 18-digit decimal form.
TDecimal ToDecimal(double v, int Precision, int Decimals)
{
    TDecimal r;
    if (std::isnan(v)) {
        r.Nan = true;
        return r;
    }
    r.Negative = std::signbit(v);
    if (std::isinf(v)) {
        r.Inf = true;
        return r;
    }
    if (v == 0) {
        r.Negative = false;
        return r;
    }
    char buf[40];
    // Precision 17 gives 18 significant digits at fixed places: the first digit at 0, the other 17
    // from 2 to 18, the exponent's sign at 20 and its digits from 21.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    // d.ddddddddddddddddde[+-]x..
    char* digs = r.Digits;
    digs[0] = buf[0];
    std::memcpy(digs + 1, buf + 2, 17);
    int e10 = 0;
    std::from_chars(buf + 21, res.ptr, e10);
    if (buf[20] == '-') e10 = -e10;
    // Scientific form has one digit before the point and this form has none, hence the one added.
    int exponent = e10 + 1;
    Precision = std::clamp(Precision, 1, 18);
    int keep = Precision;
    // The stricter limit wins. For 1234.567 with two decimals the exponent is 4, so 6 digits stay:
    // "123456", and the following 7 rounds them up to 1234.57.
    if (Decimals < kNoDecimalLimit) keep = std::min(keep, exponent + Decimals);
    // The value lies more than one place below the last decimal and cannot round up: 0.004 with
    // one decimal has exponent -2, so keep is -1 and the result is zero.
    if (keep < 0) {
        r.Negative = false;
        return r;
    }
    // keep may be 0 here: 0.06 with one decimal keeps no digit, but its first digit 6 rounds up,
    // and the carry below turns it into 0.1. At 18 digits there is no next digit to look at.
    bool up = keep < 18 && digs[keep] >= '5';
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digs[i] == '9') digs[i--] = '0';
        if (i < 0) {
            // All nines: the carry makes a 1 and zeros, which are dropped below.
            digs[0] = '1';
            // One digit is enough after the carry: 9.996 with two decimals keeps "999", which
            // becomes "1" with the exponent raised from 1 to 2, which is 10.
            keep = 1;
            ++exponent;
        } else {
            ++digs[i];
        }
    }
    while (keep > 0 && digs[keep - 1] == '0') --keep;
    // Everything was rounded away; dropping the sign keeps -0.001 with two decimals from showing
    // as "-0.00".
    if (keep == 0) {
        r.Negative = false;
        return r;
    }
    r.Len = keep;
    r.Exponent = exponent;
    return r;
}

std::string SpecialText(const TDecimal& d)
{
    if (d.Nan) return "NAN";
    return d.Negative ? "-INF" : "INF";
}

// Pads only: text already as long as the width comes back unchanged.
std::string PadLeft(std::string s, size_t width, char c)
{
    if (s.size() < width) s.insert(0, width - s.size(), c);
    return s;
}

// Integer part digits (power Exponent-1 .. 0) with optional thousands.
std::string IntegerPart(const TDecimal& d, char thousands)
{
    std::string s;
    int n = std::max(d.Exponent, 0);
    for (int p = n - 1; p >= 0; --p) {
        // The digit for the power p of ten stands at index Exponent - 1 - p: in 123.45 the
        // hundreds, p = 2, are at index 0.
        s += d.At(d.Exponent - 1 - p);
        // A separator follows the powers 3, 6 and so on, but never the units, so 1234567 becomes
        // 1,234,567.
        if (thousands && p > 0 && p % 3 == 0) s += thousands;
    }
    return s.empty() ? "0" : s;
}

std::string FixedText(double v, int Precision, int Digits, char thousands, const TFormatSettings& fs)
{
    Digits = std::clamp(Digits, 0, 18);
    TDecimal d = ToDecimal(v, Precision, Digits);
    if (d.Nan || d.Inf) return SpecialText(d);
    // With more integer digits than the precision the fixed form would show invented zeros, so the
    // general form takes over: 1e21 at precision 18 gives "1E21".
    if (d.Exponent > std::clamp(Precision, 1, 18)) return FloatToStrF(v, ffGeneral, Precision, 0, fs);
    std::string s = d.Negative ? "-" : "";
    s += IntegerPart(d, thousands);
    if (Digits > 0) {
        s += fs.DecimalSeparator;
        // The decimal j stands at index Exponent - 1 + j. For 0.05 the exponent is -1: j = 1 asks
        // for index -1 and gets '0', j = 2 gets the 5.
        for (int j = 1; j <= Digits; ++j) s += d.At(d.Exponent - 1 + j);
    }
    return s;
}

// ---- FormatFloat sections ----

std::vector<std::string> SplitSections(const std::string& fmt)
{
    std::vector<std::string> secs(1);
    char quote = 0;
    for (char c : fmt) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            secs.emplace_back();
            continue;
        }
        secs.back() += c;
    }
    return secs;
}

// What one pass over a section finds out before rendering. For "#,##0.00" there are 4 integer and
// 2 decimal placeholders, the first integer zero is at index 3 and the last decimal zero is number
// 2.
struct TSection {
    int IntPlaceholders = 0;
    int FirstZeroInt = -1;
    int DecPlaceholders = 0;
    int LastZeroDec = 0;
    bool Thousands = false;
    bool Scientific = false;
    // Only placeholders and at most one point: the text is the digits alone.
    bool Plain = false;
    // The least number of integer digits to write: all places from the first '0' on. "#,##0"
    // forces one, "0##" forces three.
    int ForcedInt() const { return FirstZeroInt < 0 ? 0 : IntPlaceholders - FirstZeroInt; }
};

bool IsExponentAt(const std::string& s, size_t i)
{
    // An E counts as an exponent only with a sign behind it; otherwise it is ordinary text.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

TSection ScanSection(const std::string& s)
{
    TSection r;
    bool point = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t e = s.find(c, i + 1);
            // An unclosed quote makes the rest literal, and RenderSection treats it the same way;
            // the two must agree on which placeholders count.
            if (e == std::string::npos) break;
            i = e;
        } else if (c == '0' || c == '#') {
            if (!point) {
                if (c == '0' && r.FirstZeroInt < 0) r.FirstZeroInt = r.IntPlaceholders;
                ++r.IntPlaceholders;
            } else {
                ++r.DecPlaceholders;
                if (c == '0') r.LastZeroDec = r.DecPlaceholders;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            if (!point) r.Thousands = true;
        } else if (IsExponentAt(s, i)) {
            r.Scientific = true;
            break; // what follows the exponent is not counted
        }
    }
    // RenderSection can write such a section without interpreting it character by character.
    // Commas and quotes rule it out.
    r.Plain = !s.empty() && s.find_first_not_of("0#.") == std::string::npos &&
              std::count(s.begin(), s.end(), '.') <= 1;
    return r;
}

// Renders one section for a value >= 0. `zero` tells whether the value rounded to zero.
std::string RenderSection(const std::string& sec, const TSection& info, double v, const TFormatSettings& fs,
                          bool& zero)
{
    TDecimal d;
    int expShown = 0;
    int width = 0;      // integer digits to write (fixed)
    int fracLen = 0;    // fraction digits to write
    if (info.Scientific) {
        // The placeholders on both sides of the point together give the significant digits:
        // "0.0000E+00" asks for 5.
        int prec = std::clamp(info.IntPlaceholders + info.DecPlaceholders, 1, 18);
        d = ToDecimal(v, prec, kNoDecimalLimit);
        zero = d.Zero();
        // The exponent shown leaves as many digits before the point as there are integer
        // placeholders: 12345.678 in "0.0000E+00" has exponent 5, minus 1 is 4, giving
        // "1.2346E+04".
        expShown = zero ? 0 : d.Exponent - info.IntPlaceholders;
        int after = zero ? 0 : std::max(0, d.Len - info.IntPlaceholders);
        fracLen = std::max(info.LastZeroDec, std::min(after, info.DecPlaceholders));
    } else {
        d = ToDecimal(v, 18, info.DecPlaceholders);
        zero = d.Zero();
        // Beyond 18 integer digits the pattern is given up for the general form with 15 digits.
        if (d.Exponent > 18) return FloatToStrF(v, ffGeneral, 15, 0, fs);
        // The larger of the digits the value has and those the pattern forces: 0.5 has none, so
        // "0.00" writes "0.50" while "#.##" writes ".5".
        width = std::max(zero ? 0 : std::max(d.Exponent, 0), info.ForcedInt());
        int after = zero ? 0 : std::max(0, d.Len - d.Exponent);
        // '0' places are always written, '#' places only as far as digits are left: 1.5 gives
        // "1.50" with "0.00" and "1.5" with "0.##".
        fracLen = std::max(info.LastZeroDec, std::min(after, info.DecPlaceholders));
    }
    auto digitAtPower = [&](int p) -> char { return d.At(d.Exponent - 1 - p); };
    auto digitAtIndex = [&](int i) -> char { return d.At(i); };

    if (info.Plain && !info.Scientific) {
        // The integer digits, then the point and the fraction digits: written
        // straight into a buffer (the common "0.000" of exports).
        char buf[64];
        char* o = buf;
        // Longer results do not fit the buffer and take the general loop below, which writes the
        // same characters.
        if (width + fracLen + 2 <= static_cast<int>(sizeof buf)) {
            for (int p = width - 1; p >= 0; --p) *o++ = digitAtPower(p);
            if (fracLen > 0) {
                *o++ = fs.DecimalSeparator;
                for (int j = 1; j <= fracLen; ++j) *o++ = digitAtPower(-j);
            }
            return std::string(buf, o);
        }
    }

    std::string out;
    int intK = 0, fracJ = 0;
    bool point = false, expDone = false, intWritten = false;
    auto emitPower = [&](int p) {
        out += digitAtPower(p);
        intWritten = true;
        if (info.Thousands && p > 0 && p % 3 == 0) out += fs.ThousandSeparator;
    };
    // For patterns without an integer placeholder: the point calls this, so that ".00" still
    // writes 12.5 as "12.50".
    auto allIntDigits = [&] {
        for (int p = width - 1; p >= 0; --p) emitPower(p);
    };
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (c == '"' || c == '\'') {
            size_t e = sec.find(c, i + 1);
            if (e == std::string::npos) {
                out += sec.substr(i + 1);
                break;
            }
            out += sec.substr(i + 1, e - i - 1);
            i = e;
        } else if ((c == '0' || c == '#') && !expDone) {
            if (!point) {
                if (info.Scientific) {
                    if (!zero || c == '0') {
                        // A zero has no digits of its own: '0' places write one and '#' places
                        // stay empty.
                        out += zero ? '0' : digitAtIndex(intK);
                        intWritten = true;
                    }
                    // If only '#' places came before, the last integer place still writes a 0, so
                    // a zero does not start with the exponent or the point.
                    if (intK == info.IntPlaceholders - 1 && !intWritten) {
                        out += '0';
                        intWritten = true;
                    }
                } else {
                    if (intK == 0)
                        for (int p = width - 1; p >= info.IntPlaceholders; --p) emitPower(p);
                    int p = info.IntPlaceholders - 1 - intK;
                    // Places above the width stay empty: 42 in "###0" has width 2, so the first
                    // two placeholders write nothing.
                    if (p < width) emitPower(p);
                }
                ++intK;
            } else {
                ++fracJ;
                if (fracJ <= fracLen)
                    out += info.Scientific ? digitAtIndex(info.IntPlaceholders + fracJ - 1) : digitAtPower(-fracJ);
            }
        } else if (c == '.' && !point && !expDone) {
            point = true;
            if (!info.Scientific && info.IntPlaceholders == 0) allIntDigits();
            // The point goes when no decimals follow: 5 in "0.##" is "5".
            if (fracLen > 0) out += fs.DecimalSeparator;
        } else if (c == ',' && !expDone) {
            // thousands flag only
        } else if (!expDone && info.Scientific && IsExponentAt(sec, i)) {
            if (info.IntPlaceholders == 0 && !intWritten && !point) out += '0';
            out += c;
            char sign = sec[i + 1];
            int e = expShown;
            // "E+" shows the sign of either kind, "E-" only a minus.
            if (e < 0) out += '-';
            else if (sign == '+') out += '+';
            size_t j = i + 2;
            size_t zeros = 0;
            // The zeros after the sign set the least number of exponent digits, up to four; a
            // longer exponent is written in full.
            while (j < sec.size() && sec[j] == '0' && zeros < 4) {
                ++zeros;
                ++j;
            }
            out += PadLeft(std::to_string(std::abs(e)), zeros, '0');
            i = j - 1;
            expDone = true;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- dates ----

struct TDateParts {
    int Year, Month, Day, Hour, Min, Sec, MSec;
};

bool HasAmPm(const std::string& fmt, size_t from)
{
    // Looks only from the given hour token to the end of the pattern, so an am/pm mark placed
    // before the hour does not switch it to 12 hours.
    std::string low;
    for (size_t i = from; i < fmt.size(); ++i) low += static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    return low.find("am/pm") != std::string::npos || low.find("a/p") != std::string::npos ||
           low.find("ampm") != std::string::npos;
}

void AppendDateTime(std::string& out, const std::string& fmt, TDateTime value, const TDateParts& t,
                    const TFormatSettings& fs, int depth)
{
    // Tokens such as c or t insert other formats from the settings, which could contain the same
    // token again; the limit ends such a loop after two nested levels.
    if (depth > 2) return;
    char lastToken = ' ';
    size_t i = 0;
    const size_t n = fmt.size();
    // Consumes the run of one identical character and returns its length. Upper and lower case are
    // different characters here, so "Mm" is two tokens.
    auto count = [&](char starter) {
        size_t k = i;
        while (k < n && fmt[k] == starter) ++k;
        int c = static_cast<int>(k - i);
        i = k;
        return c;
    };
    auto two = [](int v) { return PadLeft(std::to_string(v), 2, '0'); };
    while (i < n) {
        char starter = fmt[i];
        char token = static_cast<char>(std::toupper(static_cast<unsigned char>(starter)));
        if (token >= 'A' && token <= 'Z') {
            // An m right after an hour token means minutes: "hh:mm" shows them although m is the
            // month elsewhere. Separators do not reset lastToken, only letters do.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            int c = count(starter);
            if (c <= 2) out += two(t.Year % 100);
            else out += PadLeft(std::to_string(t.Year), 4, '0');
            break;
        }
        case 'M': {
            int c = count(starter);
            if (c == 1) out += std::to_string(t.Month);
            else if (c == 2) out += two(t.Month);
            else if (c == 3) out += fs.ShortMonthNames[static_cast<size_t>(t.Month - 1)];
            else out += fs.LongMonthNames[static_cast<size_t>(t.Month - 1)];
            break;
        }
        case 'D': {
            int c = count(starter);
            int dow = DayOfWeek(value) - 1;
            if (c == 1) out += std::to_string(t.Day);
            else if (c == 2) out += two(t.Day);
            else if (c == 3) out += fs.ShortDayNames[static_cast<size_t>(dow)];
            else if (c == 4) out += fs.LongDayNames[static_cast<size_t>(dow)];
            else if (c == 5) AppendDateTime(out, fs.ShortDateFormat, value, t, fs, depth + 1);
            else AppendDateTime(out, fs.LongDateFormat, value, t, fs, depth + 1);
            break;
        }
        case 'H': {
            size_t at = i;
            int c = count(starter);
            int h = t.Hour;
            if (HasAmPm(fmt, at)) {
                // 12-hour clock: 0 becomes 12 and 13 becomes 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += c == 1 ? std::to_string(h) : two(h);
            break;
        }
        case 'N': {
            int c = count(starter);
            out += c == 1 ? std::to_string(t.Min) : two(t.Min);
            break;
        }
        case 'S': {
            int c = count(starter);
            out += c == 1 ? std::to_string(t.Sec) : two(t.Sec);
            break;
        }
        case 'Z': {
            int c = count(starter);
            // One or two z give the plain number, three or more pad it: 5 ms is "5" or "005".
            out += c < 3 ? std::to_string(t.MSec) : PadLeft(std::to_string(t.MSec), 3, '0');
            break;
        }
        case 'T': {
            int c = count(starter);
            AppendDateTime(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, t, fs, depth + 1);
            break;
        }
        case 'C': {
            count(starter);
            AppendDateTime(out, fs.ShortDateFormat, value, t, fs, depth + 1);
            // At exactly midnight only the date is written.
            if (t.Hour || t.Min || t.Sec || t.MSec) {
                out += ' ';
                AppendDateTime(out, fs.LongTimeFormat, value, t, fs, depth + 1);
            }
            break;
        }
        case 'A': {
            // Compares without regard to case against a word in lower case, and refuses when the
            // pattern ends too early.
            auto is = [&](const char* word) {
                size_t len = std::strlen(word);
                if (i + len > n) return false;
                for (size_t k = 0; k < len; ++k)
                    if (std::tolower(static_cast<unsigned char>(fmt[i + k])) != word[k]) return false;
                return true;
            };
            bool pm = t.Hour >= 12;
            if (is("am/pm")) {
                // Copies the half from the pattern itself, so its case is kept: "AM/PM" writes
                // "PM" and "am/pm" writes "pm".
                out += pm ? fmt.substr(i + 3, 2) : fmt.substr(i, 2);
                i += 5;
            } else if (is("a/p")) {
                out += pm ? fmt[i + 2] : fmt[i];
                i += 3;
            } else if (is("ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += starter;
                ++i;
            }
            break;
        }
        default:
            if (starter == '"' || starter == '\'') {
                size_t e = fmt.find(starter, i + 1);
                // An unclosed quote takes the rest of the pattern as literal text.
                if (e == std::string::npos) e = n;
                out += fmt.substr(i + 1, e - i - 1);
                i = e + 1;
            } else if (starter == '/') {
                // '/' and ':' in a pattern are placeholders for the separators of the settings; to
                // get the characters themselves they must be quoted.
                out += fs.DateSeparator;
                ++i;
            } else if (starter == ':') {
                out += fs.TimeSeparator;
                ++i;
            } else {
                out += starter;
                ++i;
            }
        }
    }
}

// ---- parsing ----

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// A read position in a text, shared by the date and time scanners. It holds a reference, so the
// text must outlive it. A scanner that fails puts pos back to where it started, so the next one
// can try the same place.
struct TScanner {
    const std::string& s;
    size_t pos = 0;
    void SkipBlanks()
    {
        while (pos < s.size() && IsBlank(s[pos])) ++pos;
    }
    bool Number(int& v, int& digits)
    {
        size_t start = pos;
        long long x = 0;
        // Stops after nine digits, so the value fits an int; a tenth digit stays unread and makes
        // the next expected separator fail.
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 9)
            x = x * 10 + (s[pos++] - '0');
        digits = static_cast<int>(pos - start);
        v = static_cast<int>(x);
        return digits > 0;
    }
    bool Char(char c)
    {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool End() const { return pos >= s.size(); }
};

// Order of year, month and day in the short date format: "YMD", "MDY" or "DMY".
std::string DateOrder(const std::string& fmt)
{
    std::string order;
    for (size_t i = 0; i < fmt.size() && order.size() < 3; ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(fmt[i])));
        if (c == '"' || c == '\'') {
            // Quoted text is skipped, so its letters are not taken for year, month or day.
            size_t e = fmt.find(fmt[i], i + 1);
            if (e == std::string::npos) break;
            i = e;
            continue;
        }
        // Only the first appearance of a letter counts: "dd.mm.yyyy" gives "DMY".
        if ((c == 'Y' || c == 'M' || c == 'D') && order.find(c) == std::string::npos) order += c;
    }
    if (order == "MDY" || order == "DMY" || order == "YMD") return order;
    // A format lacking one of the three letters falls back to year, month, day.
    return order.size() == 3 ? order : "YMD";
}

bool ScanDate(TScanner& sc, const TFormatSettings& fs, TDateTime& value)
{
    size_t start = sc.pos;
    int n[3] = {0, 0, 0}, len[3] = {0, 0, 0};
    if (!sc.Number(n[0], len[0]) || !sc.Char(fs.DateSeparator) || !sc.Number(n[1], len[1])) {
        sc.pos = start;
        return false;
    }
    int parts = 2;
    // The third number is optional; a separator without a number behind it is given back.
    size_t save = sc.pos;
    if (sc.Char(fs.DateSeparator) && sc.Number(n[2], len[2])) parts = 3;
    else sc.pos = save;
    std::string order = DateOrder(fs.ShortDateFormat);
    int y = 0, m = 0, d = 0, ylen = 4;
    int cy, cm, cd;
    DecodeDate(Now(), cy, cm, cd);
    if (parts == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order[static_cast<size_t>(k)] == 'Y') { y = n[k]; ylen = len[k]; }
            else if (order[static_cast<size_t>(k)] == 'M') m = n[k];
            else d = n[k];
        }
    } else {
        y = cy;
        // two numbers: month and day in the order of the format
        bool monthFirst = order.find('M') < order.find('D');
        m = monthFirst ? n[0] : n[1];
        d = monthFirst ? n[1] : n[0];
    }
    if (parts == 3 && ylen <= 2 && y <= 99) {
        // Puts a two-digit year into the hundred years that start at base. In 2025 with a window
        // of 50, base is 1975: 80 becomes 1980, while 30 first becomes 1930 and then 2030. A
        // window of 0 keeps the current century.
        int base = cy - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    if (!TryEncodeDate(y, m, d, value)) {
        // Numbers that form no valid date are handed back, so the caller can still try them as a
        // time.
        sc.pos = start;
        return false;
    }
    return true;
}

bool ScanAmPm(TScanner& sc, const TFormatSettings& fs, int& hour)
{
    auto tryWord = [&](const std::string& w, bool pm) {
        if (w.empty() || sc.pos + w.size() > sc.s.size()) return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(sc.s[sc.pos + k])) !=
                std::tolower(static_cast<unsigned char>(w[k])))
                return false;
        sc.pos += w.size();
        // A 12-hour mark goes with hours 1 to 12 only; 13 pm is refused, and the mark left unread
        // makes the whole text fail.
        if (hour > 12 || hour == 0) return false;
        // 12 is the exception on both sides: 12 pm stays 12 and 12 am becomes 0, while 3 pm
        // becomes 15.
        if (pm && hour < 12) hour += 12;
        if (!pm && hour == 12) hour = 0;
        return true;
    };
    size_t save = sc.pos;
    if (tryWord(fs.TimeAMString, false) || tryWord(fs.TimePMString, true) || tryWord("am", false) ||
        tryWord("pm", true))
        return true;
    sc.pos = save;
    return false;
}

bool ScanTime(TScanner& sc, const TFormatSettings& fs, TDateTime& value)
{
    size_t start = sc.pos;
    int h = 0, m = 0, s = 0, ms = 0, len = 0;
    // Hours and minutes are both required; seconds, milliseconds and the am/pm mark may be absent.
    if (!sc.Number(h, len) || !sc.Char(fs.TimeSeparator) || !sc.Number(m, len)) {
        sc.pos = start;
        return false;
    }
    size_t save = sc.pos;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(s, len)) {
            sc.pos = start;
            return false;
        }
        save = sc.pos;
        if (sc.Char(fs.DecimalSeparator)) {
            if (!sc.Number(ms, len) || len > 3) {
                sc.pos = start;
                return false;
            }
            // The digits are a decimal fraction of a second, so ".5" is scaled to 500 ms and ".25"
            // to 250. More than three digits are refused.
            for (; len < 3; ++len) ms *= 10;
        } else {
            sc.pos = save;
        }
    } else {
        sc.pos = save;
    }
    save = sc.pos;
    sc.SkipBlanks();
    // Without an am/pm mark the blanks skipped for it are given back as well.
    if (!ScanAmPm(sc, fs, h)) sc.pos = save;
    if (!TryEncodeTime(h, m, s, ms, value)) {
        sc.pos = start;
        return false;
    }
    return true;
}

// strftime pattern of the locale to our pattern letters.
std::string FromStrftime(const std::string& f)
{
    std::string out, lit;
    // Collected letters go out in quotes, since AppendDateTime would read bare ones as tokens: "%d
    // de %B" becomes dd "de" mmmm.
    auto flush = [&] {
        if (!lit.empty()) out += '"' + lit + '"';
        lit.clear();
    };
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '%' && i + 1 < f.size()) {
            char k = f[++i];
            // E and O only modify the conversion letter behind them, so that letter is the one to
            // translate.
            if (k == 'E' || k == 'O') {
                if (i + 1 >= f.size()) break;
                k = f[++i];
            }
            const char* p = nullptr;
            switch (k) {
            case 'd': p = "dd"; break;
            case 'e': p = "d"; break;
            case 'm': p = "MM"; break;
            case 'Y': p = "yyyy"; break;
            case 'y': p = "yy"; break;
            case 'b': case 'h': p = "mmm"; break;
            case 'B': p = "mmmm"; break;
            case 'a': p = "ddd"; break;
            case 'A': p = "dddd"; break;
            case 'H': p = "hh"; break;
            // Same token as for %H: the 12-hour form comes from an "ampm" later in the pattern,
            // which HasAmPm finds.
            case 'I': p = "hh"; break;
            // "nn" rather than "mm", so the meaning does not depend on an hour standing before it.
            case 'M': p = "nn"; break;
            case 'S': p = "ss"; break;
            case 'p': p = "ampm"; break;
            case 'T': p = "hh:nn:ss"; break;
            case 'R': p = "hh:nn"; break;
            case 'F': p = "yyyy-MM-dd"; break;
            case 'D': p = "MM/dd/yy"; break;
            default: break;
            }
            // A conversion that is not in the table is left out.
            if (p) {
                flush();
                out += p;
            }
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '"' || c == '\'') {
            if (c != '"' && c != '\'') lit += c;
        } else {
            flush();
            out += c;
        }
    }
    flush();
    return out;
}

// Finds the first ASCII punctuation mark outside the conversions: "%d.%m.%Y" gives '.'. Blanks do
// not count, and a pattern such as "%T" with no mark of its own gives the default.
char FirstSeparator(const std::string& f, char def)
{
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(f[i]);
        if (c < 0x80 && !std::isalnum(c) && c != ' ') return static_cast<char>(c);
    }
    return def;
}

char AsciiSeparator(const char* s, char def)
{
    if (!s || !*s) return def;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return static_cast<char>(c);
    return ' '; // a no-break or narrow blank of the locale
}

} // namespace

// ---- public: numbers ----

std::string FloatToStrF(double Value, TFloatFormat Fmt, int Precision, int Digits)
{
    return FloatToStrF(Value, Fmt, Precision, Digits, FormatSettings);
}

std::string FloatToStrF(double Value, TFloatFormat Fmt, int Precision, int Digits, const TFormatSettings& fs)
{
    // ToDecimal works with 18 digits at most; the exponent form also uses this limit for its own
    // loop.
    Precision = std::clamp(Precision, 1, 18);
    switch (Fmt) {
    case ffFixed: return FixedText(Value, Precision, Digits, 0, fs);
    case ffNumber: return FixedText(Value, Precision, Digits, fs.ThousandSeparator, fs);
    case ffExponent: {
        TDecimal d = ToDecimal(Value, Precision, kNoDecimalLimit);
        if (d.Nan || d.Inf) return SpecialText(d);
        std::string s = d.Negative ? "-" : "";
        s += d.At(0);
        if (Precision > 1) {
            s += fs.DecimalSeparator;
            // Writes exactly Precision digits, with zeros where the value has no more: 1500 at
            // precision 3 and Digits 0 is "1.50E+3".
            for (int i = 1; i < Precision; ++i) s += d.At(i);
        }
        // A zero has the stored exponent 0, which would show as -1 here.
        int e = d.Zero() ? 0 : d.Exponent - 1;
        s += 'E';
        s += e < 0 ? '-' : '+';
        s += PadLeft(std::to_string(std::abs(e)), static_cast<size_t>(std::clamp(Digits, 0, 4)), '0');
        return s;
    }
    case ffGeneral:
    default: {
        TDecimal d = ToDecimal(Value, Precision, kNoDecimalLimit);
        if (d.Nan || d.Inf) return SpecialText(d);
        if (d.Zero()) return "0";
        // Built in a buffer: at most a sign, 18 digits, a point, 3 leading
        // zeros or an exponent of 4 digits.
        char buf[48];
        char* o = buf;
        if (d.Negative) *o++ = '-';
        const int len = d.Len;
        const char* digs = d.Digits;
        // Plain notation runs from three zeros after the point up to Precision integer digits:
        // 0.00012 stays as it is, 0.000012 becomes "1.2E-5".
        if (d.Exponent > Precision || d.Exponent < -3) {
            *o++ = digs[0];
            if (len > 1) {
                *o++ = fs.DecimalSeparator;
                o = std::copy(digs + 1, digs + len, o);
            }
            int e = d.Exponent - 1;
            *o++ = 'E';
            if (e < 0) *o++ = '-';
            char eb[8];
            char* ee = std::to_chars(eb, eb + sizeof eb, std::abs(e)).ptr;
            // Digits is the least length of the exponent here, not a number of decimals.
            for (int pad = std::clamp(Digits, 0, 4) - static_cast<int>(ee - eb); pad > 0; --pad) *o++ = '0';
            o = std::copy(eb, ee, o);
        } else if (d.Exponent <= 0) {
            *o++ = '0';
            *o++ = fs.DecimalSeparator;
            o = std::fill_n(o, -d.Exponent, '0');
            o = std::copy(digs, digs + len, o);
        } else if (len <= d.Exponent) {
            o = std::copy(digs, digs + len, o);
            // Restores the trailing zeros that ToDecimal dropped: 1200 is stored as "12" with
            // exponent 4.
            o = std::fill_n(o, d.Exponent - len, '0');
        } else {
            o = std::copy(digs, digs + d.Exponent, o);
            *o++ = fs.DecimalSeparator;
            o = std::copy(digs + d.Exponent, digs + len, o);
        }
        return std::string(buf, o);
    }
    }
}

// 15 digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3".
std::string FloatToStr(double Value) { return FloatToStrF(Value, ffGeneral, 15, 0, FormatSettings); }
std::string FloatToStr(double Value, const TFormatSettings& fs) { return FloatToStrF(Value, ffGeneral, 15, 0, fs); }

std::string SingleToStr(float Value, const TFormatSettings& fs)
{
    // The round trip below is for finite values; the others go straight to their fixed words.
    if (!std::isfinite(Value)) return FloatToStr(Value, fs);
    // The shortest decimal that reads back as this Single has at most 9
    // digits; read as a Double it is that decimal to 15 digits, so the
    // general form writes exactly its digits.
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    // The float nearest 0.1 so gives "0.1", where widening it directly would give
    // 0.100000001490116.
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
    double shortest = 0;
    std::from_chars(buf, res.ptr, shortest, std::chars_format::scientific);
    return FloatToStr(shortest, fs);
}

std::string FormatFloat(const std::string& Format, double Value) { return FormatFloat(Format, Value, FormatSettings); }

namespace {

// A FormatFloat pattern split into its sections and scanned once.
struct TFloatPattern {
    std::string Format;
    std::string Sections[3];
    TSection Info[3];
    // False for a section that is absent or empty; both make FormatFloat choose its fallback.
    bool Has[3] = {false, false, false};
};

TFloatPattern ParsePattern(const std::string& Format)
{
    TFloatPattern p;
    p.Format = Format;
    std::vector<std::string> secs = SplitSections(Format);
    // Sections after the third are ignored.
    for (size_t k = 0; k < 3 && k < secs.size(); ++k) {
        if (secs[k].empty()) continue;
        p.Sections[k] = secs[k];
        p.Info[k] = ScanSection(secs[k]);
        p.Has[k] = true;
    }
    return p;
}

// Exports format column after column with a handful of patterns: each thread
// keeps the last few it parsed.
const TFloatPattern& CachedPattern(const std::string& Format)
{
    constexpr size_t cSlots = 8;
    thread_local std::vector<TFloatPattern> cache;
    thread_local size_t next = 0;
    // Reserved once to full size, so adding a pattern never moves the ones already cached.
    if (cache.empty()) cache.reserve(cSlots);
    for (const TFloatPattern& p : cache)
        if (p.Format == Format) return p;
    if (cache.size() < cSlots) {
        cache.push_back(ParsePattern(Format));
        return cache.back();
    }
    TFloatPattern& slot = cache[next];
    // Slots are replaced in turn, whether recently used or not. The reference returned is thus
    // good only until a later call on the same thread reuses its slot.
    next = (next + 1) % cSlots;
    slot = ParsePattern(Format);
    return slot;
}

} // namespace

std::string FormatFloat(const std::string& Format, double Value, const TFormatSettings& fs)
{
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
    const TFloatPattern& pat = CachedPattern(Format);
    // An empty pattern, or one made of semicolons only, means the general form.
    if (!pat.Has[0] && !pat.Has[1] && !pat.Has[2]) return FloatToStr(Value, fs);
    const int pos = pat.Has[0] ? 0 : -1;
    const int neg = pat.Has[1] ? 1 : -1;
    const int zer = pat.Has[2] ? 2 : -1;
    auto render = [&](int k, double v, bool& zero) -> std::string {
        if (k < 0) return FloatToStr(v, fs); // "" positive section: general form
        return RenderSection(pat.Sections[k], pat.Info[k], v, fs, zero);
    };
    bool zero = false;
    // True for negative zero too, so it never gets a sign.
    if (Value == 0) {
        if (zer >= 0) return render(zer, 0, zero);
        return render(pos, 0, zero);
    }
    std::string s;
    if (Value < 0 && neg >= 0) {
        // The section receives the magnitude and has to show the sign itself: -2.5 in "0.0;(0.0)"
        // is "(2.5)". No minus is added.
        s = render(neg, -Value, zero);
    } else {
        s = render(pos, std::fabs(Value), zero);
        // Without a negative section the minus is put in front of the whole text, literals
        // included, unless the value rounded to zero.
        if (Value < 0 && !zero) s.insert(0, 1, '-');
    }
    if (zero) {
        // A value that rounds to zero is written as zero.
        bool z;
        // The first rendering found out that nothing is left after rounding: 0.04 in 0.0;;"none"
        // therefore gives none, the same as an exact 0.
        if (zer >= 0) return render(zer, 0, z);
        return render(pos, 0, z);
    }
    return s;
}

std::string FormatExp(double Value) { return FormatFloat("0.0000E+00", Value); }

// ---- the fixed patterns by integers ----

TFixedFloatFormat::TFixedFloatFormat(const std::string& Format) : FFormat(Format)
{
    // Recognises "0" and "0." followed by one to nine zeros: "0.000" gives 3 decimals. For other
    // patterns FDecimals is not set here, and Append sends a negative value to FormatFloat.
    if (Format == "0") FDecimals = 0;
    else if (Format.size() >= 3 && Format.size() <= 11 && Format.compare(0, 2, "0.") == 0 &&
             Format.find_first_not_of('0', 2) == std::string::npos)
        FDecimals = static_cast<int>(Format.size()) - 2;
}

// FormatFloat rounds |v| to 18 significant digits first, then half away from
// zero at the last decimal. With X = |v| * 10^Decimals = I + r exactly, that
// is I + (r >= 0.5) unless the first step lifts an r just below 0.5 to 0.5:
// within half a unit of the 18th digit, which is below 10^(digits(I + 1) - 18)
// in units of X. Only those values, and magnitudes where the 18 digits end
// before the last decimal, take the general path.
void TFixedFloatFormat::Append(std::string& Out, double Value, const TFormatSettings& fs) const
{
    static constexpr uint64_t cPow10[] = {1,          10,          100,          1000,          10000,
                                          100000,     1000000,     10000000,     100000000,     1000000000,
                                          10000000000, 100000000000, 1000000000000, 10000000000000,
                                          100000000000000, 1000000000000000, 10000000000000000};
    const double a = std::fabs(Value);
    // Written as a negated comparison so that NaN, which fails every comparison, also goes to
    // FormatFloat. The limit keeps the scaled value below 10^16, which fits 64 bits.
    if (FDecimals < 0 || !(a < static_cast<double>(cPow10[16 - FDecimals]))) {
        Out += FormatFloat(FFormat, Value, fs);
        return;
    }
    uint64_t rounded = 0; // X rounded
    if (a != 0) {
        int e2 = 0;
        const double m = std::frexp(a, &e2);
        // The mantissa of a double has 53 bits, so this scaling is exact and everything after it
        // is integer arithmetic.
        const auto mant = static_cast<uint64_t>(std::ldexp(m, 53)); // a = mant * 2^(e2 - 53)
        const int shift = 53 - e2;
        // Below 2^53 times at most 10^9, which is less than 2^83 and fits 128 bits.
        const unsigned __int128 p = static_cast<unsigned __int128>(mant) * cPow10[FDecimals];
        if (shift <= 0) {
            // Only values from 2^52 up get here, which the limit above allows for "0" alone; they
            // are whole numbers and have nothing to round.
            rounded = static_cast<uint64_t>(p << -shift);
        } else if (shift < 100) {
            const auto whole = static_cast<uint64_t>(p >> shift);
            // The exact fraction in units of 2^-shift, so it can be compared with one half without
            // error.
            const unsigned __int128 rest = p - (static_cast<unsigned __int128>(whole) << shift);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            // Halves go up: 0.125 with two decimals is exactly 12.5 hundredths and becomes "0.13".
            if (rest >= half) {
                rounded = whole + 1;
            } else {
                int digits = 1;
                while (digits < 17 && whole + 1 >= cPow10[digits]) ++digits;
                const double gap = std::ldexp(static_cast<double>(half - rest), -shift);
                // 2.675 with two decimals is stored slightly low, 267.49999999999998 hundredths.
                // The gap to one half is about 1.8e-14 and the bound for 3 digits is 2e-15, so it
                // is decided here and gives "2.67".
                if (gap <= 2.0 * std::pow(10.0, digits - 18)) {
                    Out += FormatFloat(FFormat, Value, fs);
                    return;
                }
                rounded = whole;
            }
        } // else below 2^-47 * 10^Decimals: zero
    }
    char buf[40];
    char* end = buf + sizeof buf;
    char* o = end;
    uint64_t v = rounded;
    // Fills the buffer from its end, last digit first: 13 with two decimals writes 3, 1 and the
    // separator, then the loop below adds the 0 in front.
    for (int j = 0; j < FDecimals; ++j) {
        *--o = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    if (FDecimals > 0) *--o = fs.DecimalSeparator;
    // Runs at least once, so there is a digit before the separator even when the integer part is
    // zero.
    do {
        *--o = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (Value < 0 && rounded != 0) *--o = '-'; // what rounds to zero is written as zero
    Out.append(o, end);
}



std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string IntToHex(int64_t Value, int Digits)
{
    static const char* hex = "0123456789ABCDEF";
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values; -1 comes
    // out as 16 times F.
    uint64_t u = static_cast<uint64_t>(Value);
    std::string s;
    do {
        s.insert(s.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    return PadLeft(s, static_cast<size_t>(std::max(Digits, 0)), '0');
}

bool TryStrToFloat(const std::string& S, double& Value) { return TryStrToFloat(S, Value, FormatSettings); }

bool TryStrToFloat(const std::string& S, double& Value, const TFormatSettings& fs)
{
    std::string t = Trim(S);
    std::string norm;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        // Only the minus is copied, since from_chars does not accept a leading plus.
        if (t[i] == '-') norm += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            norm += c;
            digits = true;
        } else if (c == fs.DecimalSeparator && !point) {
            // from_chars expects a point whatever the locale, so the separator of the settings is
            // translated. Thousands separators are not accepted: with a comma as decimal separator
            // "1,5" is 1.5 and "1.5" is refused.
            norm += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm += t[i++];
        bool expDigits = false;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            norm += t[i];
            expDigits = true;
        }
        // An exponent mark needs digits: "1e" is refused rather than read as 1.
        if (!expDigits) return false;
    }
    if (i != t.size()) return false;
    double v = 0;
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // Numbers out of range fail too, and Value keeps what it had, as on every other failure.
    if (res.ec != std::errc() || res.ptr != norm.data() + norm.size() || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

double StrToFloatDef(const std::string& S, double Default)
{
    double v;
    return TryStrToFloat(S, v) ? v : Default;
}

bool TryStrToInt(const std::string& S, int64_t& Value)
{
    std::string t = Trim(S);
    bool neg = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    int base = 10;
    // Hexadecimal is written "$FF" or "0xFF", with an optional sign before the prefix.
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return false;
    uint64_t u = 0;
    // Parsed without sign, so a second minus as in "--5" is an error.
    auto res = std::from_chars(t.data() + i, t.data() + t.size(), u, base);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
    // Decimal numbers must lie between -2^63 and 2^63 - 1, whereas hexadecimal ones may use all 64
    // bits: "$FFFFFFFFFFFFFFFF" is -1.
    if (base == 10) {
        if (!neg && u > static_cast<uint64_t>(INT64_MAX)) return false;
        if (neg && u > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    }
    // Negating in unsigned arithmetic avoids the signed overflow that -2^63 would cause.
    Value = neg ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
    return true;
}

int64_t StrToIntDef(const std::string& S, int64_t Default)
{
    int64_t v;
    return TryStrToInt(S, v) ? v : Default;
}

// ---- public: Format ----

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args)
{
    return Format(Fmt, Args, FormatSettings);
}

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& fs)
{
    const std::vector<TVarRec> args(Args);
    size_t next = 0;
    std::string out;
    // Throws, so the code after a call of it is not reached; the return in takeInt only satisfies
    // the compiler.
    auto fail = [&] { throw EConvertError("Format '" + Fmt + "' invalid or incompatible with argument"); };
    auto takeArg = [&]() -> const TVarRec& {
        if (next >= args.size()) fail();
        return args[next++];
    };
    auto takeInt = [&]() -> int64_t {
        const TVarRec& a = takeArg();
        if (a.Kind == TVarRec::vkInt || a.Kind == TVarRec::vkInt64) return a.I;
        if (a.Kind == TVarRec::vkUInt64) return static_cast<int64_t>(a.U);
        fail();
        return 0;
    };
    for (size_t i = 0; i < Fmt.size(); ++i) {
        char c = Fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= Fmt.size()) fail();
        if (Fmt[i] == '%') {
            out += '%';
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        auto number = [&](int& v) -> bool {
            if (i < Fmt.size() && Fmt[i] == '*') {
                ++i;
                // A '*' takes its number from the argument list, and so uses up an argument before
                // the one to be printed.
                v = static_cast<int>(takeInt());
                return true;
            }
            size_t s = i;
            v = 0;
            // The bound keeps v far from overflow; digits beyond it are left over and then fail as
            // an unknown type letter.
            while (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i])) && v < 100000)
                v = v * 10 + (Fmt[i++] - '0');
            return i > s;
        };
        int width = -1, prec = -1, v = 0;
        bool left = false;
        if (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i]))) {
            size_t save = i;
            // Leading digits may be an argument index or a width, and only a colon behind them
            // tells: "%1:s" selects argument 1, counted from 0, while "%5d" goes back and reads 5
            // as width.
            if (number(v) && i < Fmt.size() && Fmt[i] == ':') {
                // Later items without an index carry on from here.
                next = static_cast<size_t>(v);
                ++i;
            } else {
                i = save;
            }
        }
        if (i < Fmt.size() && Fmt[i] == '-') {
            left = true;
            ++i;
        }
        if (number(v)) width = v;
        if (i < Fmt.size() && Fmt[i] == '.') {
            ++i;
            if (!number(v)) v = 0;
            prec = v;
        }
        if (i >= Fmt.size()) fail();
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(Fmt[i])));
        std::string s;
        switch (type) {
        case 'd': {
            const TVarRec& a = takeArg();
            bool negative = false;
            if (a.Kind == TVarRec::vkUInt64) {
                s = std::to_string(a.U);
            } else if (a.Kind == TVarRec::vkInt || a.Kind == TVarRec::vkInt64) {
                negative = a.I < 0;
                // Works on the unsigned magnitude, because -2^63 has no positive counterpart in 64
                // signed bits.
                s = std::to_string(negative ? 0 - static_cast<uint64_t>(a.I) : static_cast<uint64_t>(a.I));
            } else {
                fail();
            }
            if (prec > 0) s = PadLeft(s, static_cast<size_t>(prec), '0');
            // The sign goes on after the zeros, so "%.3d" of -5 is "-005".
            if (negative) s.insert(0, 1, '-');
            break;
        }
        case 'u': {
            const TVarRec& a = takeArg();
            // A plain int is shown as 32 bits, so -1 gives 4294967295; as a 64-bit argument it
            // gives the 64-bit value.
            if (a.Kind == TVarRec::vkInt) s = std::to_string(static_cast<uint32_t>(a.I));
            else if (a.Kind == TVarRec::vkInt64) s = std::to_string(static_cast<uint64_t>(a.I));
            else if (a.Kind == TVarRec::vkUInt64) s = std::to_string(a.U);
            else fail();
            if (prec > 0) s = PadLeft(s, static_cast<size_t>(prec), '0');
            break;
        }
        case 'x': {
            const TVarRec& a = takeArg();
            // Same rule as for u: -1 is FFFFFFFF as an int and 16 digits as a 64-bit argument.
            if (a.Kind == TVarRec::vkInt) s = IntToHex(static_cast<uint32_t>(a.I), 0);
            else if (a.Kind == TVarRec::vkInt64) s = IntToHex(a.I, 0);
            else if (a.Kind == TVarRec::vkUInt64) s = IntToHex(static_cast<int64_t>(a.U), 0);
            else fail();
            if (prec > 0) s = PadLeft(s, static_cast<size_t>(prec), '0');
            break;
        }
        case 'e': case 'f': case 'g': case 'n': {
            const TVarRec& a = takeArg();
            if (a.Kind != TVarRec::vkFloat) fail();
            // For e and g the precision counts all significant digits, for f and n those after the
            // point. "%.2e" of 1.5 gives "1.5E+000", with at least three exponent digits.
            if (type == 'e') s = FloatToStrF(a.F, ffExponent, prec < 0 ? 15 : prec, 3, fs);
            else if (type == 'f') s = FloatToStrF(a.F, ffFixed, 18, prec < 0 ? 2 : prec, fs);
            else if (type == 'n') s = FloatToStrF(a.F, ffNumber, 18, prec < 0 ? 2 : prec, fs);
            else s = FloatToStrF(a.F, ffGeneral, prec < 0 ? 15 : prec, 0, fs);
            break;
        }
        case 's': {
            const TVarRec& a = takeArg();
            if (a.Kind != TVarRec::vkString) fail();
            s = a.S;
            // For strings the precision is the greatest length, counted in bytes.
            if (prec >= 0 && s.size() > static_cast<size_t>(prec)) s.resize(static_cast<size_t>(prec));
            break;
        }
        default:
            fail();
        }
        // The width is a minimum; longer text is not cut.
        if (width > 0 && s.size() < static_cast<size_t>(width)) {
            if (left) s.append(static_cast<size_t>(width) - s.size(), ' ');
            else s = PadLeft(s, static_cast<size_t>(width), ' ');
        }
        out += s;
    }
    return out;
}

// ---- public: dates ----

std::string FormatDateTime(const std::string& Format, double DateTime)
{
    return FormatDateTime(Format, DateTime, FormatSettings);
}

std::string FormatDateTime(const std::string& Format, double DateTime, const TFormatSettings& fs)
{
    TDateParts t{};
    DecodeDateTime(DateTime, t.Year, t.Month, t.Day, t.Hour, t.Min, t.Sec, t.MSec);
    std::string out;
    // An empty format means "c": the short date, and the long time if there is any.
    AppendDateTime(out, Format.empty() ? std::string("c") : Format, DateTime, t, fs, 0);
    return out;
}

bool TryStrToDateTime(const std::string& S, double& Value) { return TryStrToDateTime(S, Value, FormatSettings); }

bool TryStrToDateTime(const std::string& S, double& Value, const TFormatSettings& fs)
{
    std::string t = Trim(S);
    if (t.empty()) return false;
    TScanner sc{t};
    TDateTime date = 0, time = 0;
    // Without a date the scanner is back at the start, and the text is then read as a time alone.
    bool hasDate = ScanDate(sc, fs, date);
    if (hasDate) {
        sc.SkipBlanks();
        if (sc.End()) {
            Value = date;
            return true;
        }
    }
    // Anything left after a date has to be a time, so "date plus other text" fails and Value is
    // not touched.
    if (!ScanTime(sc, fs, time)) return false;
    sc.SkipBlanks();
    if (!sc.End()) return false;
    Value = hasDate ? CombineDateTime(date, time) : time;
    return true;
}

// ---- the user's locale ----

TFormatSettings LocaleFormatSettings()
{
    TFormatSettings fs;
    // The empty name selects the locale from the environment. A locale object of its own leaves
    // the process-wide one, and so the C library calls elsewhere, unchanged.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!loc) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!loc) return fs;
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
    auto text = [&](nl_item item) {
        std::string s = nl_langinfo_l(item, loc);
        // The names go out as UTF-8; text of a locale with another codeset is converted as code
        // page 1252.
        return utf8 ? s : Cp1252ToUtf8(s);
    };
    fs.DecimalSeparator = AsciiSeparator(nl_langinfo_l(RADIXCHAR, loc), '.');
    fs.ThousandSeparator = AsciiSeparator(nl_langinfo_l(THOUSEP, loc), fs.DecimalSeparator == ',' ? '.' : ',');
    // The two must differ, or a grouped number could not be told from one with decimals.
    if (fs.ThousandSeparator == fs.DecimalSeparator) fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
    // A comma that already serves as decimal separator cannot separate list items as well.
    fs.ListSeparator = fs.DecimalSeparator == ',' ? ';' : ',';
    std::string dfmt = nl_langinfo_l(D_FMT, loc);
    std::string tfmt = nl_langinfo_l(T_FMT, loc);
    fs.DateSeparator = FirstSeparator(dfmt, '/');
    fs.TimeSeparator = FirstSeparator(tfmt, ':');
    // For "%d.%m.%Y" the separator is '.', the translated pattern "dd.MM.yyyy" and the stored one
    // "dd/MM/yyyy"; AppendDateTime puts the '.' back when it meets '/'.
    std::string sd = FromStrftime(dfmt);
    std::string lt = FromStrftime(tfmt);
    // our patterns spell separators through "/" and ":", which the settings supply
    std::replace(sd.begin(), sd.end(), fs.DateSeparator, '/');
    std::replace(lt.begin(), lt.end(), fs.TimeSeparator, ':');
    // A pattern that translated to nothing leaves the default formats in place.
    if (!sd.empty()) fs.ShortDateFormat = fs.LongDateFormat = sd;
    if (!lt.empty()) {
        fs.LongTimeFormat = lt;
        std::string st = lt;
        // The short time is the long one without its seconds: "hh:nn:ss" becomes "hh:nn".
        auto p = st.find(":ss");
        if (p != std::string::npos) st.erase(p, 3);
        fs.ShortTimeFormat = st;
    }
    std::string am = text(AM_STR), pm = text(PM_STR);
    // Locales with a 24-hour clock often have no such words; the defaults then remain.
    if (!am.empty()) fs.TimeAMString = am;
    if (!pm.empty()) fs.TimePMString = pm;
    for (int i = 0; i < 12; ++i) {
        // Relies on the constants for the twelve months, and for the seven days below, being
        // consecutive.
        fs.LongMonthNames[static_cast<size_t>(i)] = text(static_cast<nl_item>(MON_1 + i));
        fs.ShortMonthNames[static_cast<size_t>(i)] = text(static_cast<nl_item>(ABMON_1 + i));
    }
    for (int i = 0; i < 7; ++i) {
        // DAY_1 is Sunday, so Sunday has index 0; AppendDateTime looks the names up with DayOfWeek
        // - 1.
        fs.LongDayNames[static_cast<size_t>(i)] = text(static_cast<nl_item>(DAY_1 + i));
        fs.ShortDayNames[static_cast<size_t>(i)] = text(static_cast<nl_item>(ABDAY_1 + i));
    }
    // Must stay behind the last text call: the strings of nl_langinfo_l belong to the locale
    // object, and fs holds copies.
    freelocale(loc);
    return fs;
}
