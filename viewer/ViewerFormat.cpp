/*
 * Writes numbers and dates by pattern strings, and packs lists of lines into comma text and back.
 * A number goes from FormatFloat, which picks a section by sign or zero, through ParseSection into
 * literals and counts; FormatAbs then rounds the decimal digits as text instead of the binary
 * value. A date goes through Decode into calendar fields, which FormatDecoded writes one run of
 * letters at a time. No state is kept between calls.
 */
#include "viewer/ViewerFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace dfmt {
namespace {

// One section of a number pattern as counts and literals. "0,0.0##" gives nIntZeros 2, bThousands,
// nFracMin 1 and nFracMax 3; a '#' before the point only sets bAnyDigit.
struct TFloatSection {
    std::string sPrefix, sSuffix;
    int nIntZeros = 0;     // '0' before the point: minimum integer digits
    int nFracMin = 0;      // up to the last '0' after the point
    int nFracMax = 0;      // every placeholder after the point
    bool bThousands = false;
    bool bSci = false;
    bool bExpSignAlways = false;
    int nExpDigits = 0;
    bool bAnyDigit = false;
};

// Splits at ';' outside quotes.
std::vector<std::string> SplitSections(const std::string& f)
{
    // There is at least one section from the start, so FormatFloat may read the first one
    // unchecked. Quotes stay in the pieces because ParseSection still needs them to tell literals
    // from placeholders.
    std::vector<std::string> r(1);
    char q = 0;
    for (char c : f) {
        if (q) {
            if (c == q) q = 0;
        } else if (c == '\'' || c == '"') {
            q = c;
        } else if (c == ';') {
            r.emplace_back();
            continue;
        }
        r.back() += c;
    }
    return r;
}

// Literals go to the prefix until the first placeholder or point, and to the suffix after it. The
// first unquoted character that fits no number form ends the number, so in "0.0 m0" the last 0 is
// suffix text; a quoted literal does not end it.
TFloatSection ParseSection(const std::string& f)
{
    TFloatSection s;
    bool bPoint = false, bDone = false;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        std::string* lit = s.bAnyDigit ? &s.sSuffix : &s.sPrefix;
        if (c == '\'' || c == '"') {
            std::size_t j = f.find(c, i + 1);
            if (j == std::string::npos) j = f.size();
            *lit += f.substr(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (!bDone && (c == '0' || c == '#')) {
            s.bAnyDigit = true;
            if (bPoint) {
                ++s.nFracMax;
                // A '0' makes the places before it compulsory too: "0.#0" has a minimum of two.
                if (c == '0') s.nFracMin = s.nFracMax;
            } else if (c == '0') {
                ++s.nIntZeros;
            }
        } else if (!bDone && c == '.' && !bPoint) {
            bPoint = true;
            s.bAnyDigit = true;
        } else if (!bDone && c == ',') {
            s.bThousands = true;
        } else if (!bDone && s.bAnyDigit && (c == 'E' || c == 'e') && i + 1 < f.size() &&
                   (f[i + 1] == '+' || f[i + 1] == '-')) {
            s.bSci = true;
            s.bExpSignAlways = f[i + 1] == '+';
            i += 2;
            // At most four exponent zeros are counted; a fifth one is then taken as suffix text,
            // since the number is done.
            while (i < f.size() && f[i] == '0' && s.nExpDigits < 4) {
                ++s.nExpDigits;
                ++i;
            }
            bDone = true;
            continue;
        } else {
            *lit += c;
            if (s.bAnyDigit) bDone = true;
        }
        ++i;
    }
    return s;
}

std::string Group(const std::string& digits)
{
    std::string r;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += ',';
        r += digits[i];
    }
    return r;
}

std::string TrimFrac(std::string frac, int nMin)
{
    while (static_cast<int>(frac.size()) > nMin && frac.back() == '0') frac.pop_back();
    return frac;
}

// An empty text counts as zero, which FormatAbs relies on when a value has no integer or no
// fraction digits.
bool AllZero(const std::string& s)
{
    for (char c : s)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// |v| as 15 significant decimal digits (a double's precision) with the
// exponent of the first one, so a value typed as 1.2345 rounds as written.
std::string Digits15(double v, int& exp10)
{
    char buf[64];
    // One digit before the point and 14 after it: 1234.5 gives 123450000000000 with exponent 3.
    // The value must be finite, as "inf" has no exponent to find; FormatFloat turns such values
    // away first. Picking out the digits skips whatever decimal point the C locale prints.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    std::string t = buf;
    std::size_t e = t.find('e');
    exp10 = std::atoi(t.c_str() + e + 1);
    std::string d;
    for (std::size_t i = 0; i < e; ++i)
        if (std::isdigit(static_cast<unsigned char>(t[i]))) d += t[i];
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero as the platform
// does; a carry adds a digit in front and raises the exponent.
std::string RoundDigits(std::string d, int keep, int& exp10)
{
    if (keep < 0) return "";
    // Beyond the 15 known digits the text is filled with zeros, so a large number keeps its
    // magnitude.
    if (keep >= static_cast<int>(d.size())) return d + std::string(keep - d.size(), '0');
    bool up = d[keep] >= '5';
    d.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d[i] == '9') d[i--] = '0';
        if (i >= 0) ++d[i];
        else {
            d.insert(d.begin(), '1');
            ++exp10;
            d.pop_back();
            if (keep == 0) d = "1";
        }
    }
    return d;
}

// The digits of |v| in the section's form; bZero tells whether they round to 0.
std::string FormatAbs(const TFloatSection& s, double v, bool& bZero)
{
    int exp10 = 0;
    std::string all = v == 0 ? std::string(15, '0') : Digits15(v, exp10);
    if (s.bSci) {
        // More integer places lower the exponent: 12345 under "00.0E+00" keeps 3 digits, 123, and
        // the exponent drops from 4 to 3, giving 12.3E+03. Without a '0' before the point one
        // integer digit is still written.
        int nInt = s.nIntZeros > 0 ? s.nIntZeros : 1;
        std::string digits = RoundDigits(all, nInt + s.nFracMax, exp10);
        bZero = AllZero(digits);
        // Zero has no meaningful exponent, so it is written with 0.
        int exp = bZero ? 0 : exp10 - (nInt - 1);
        std::string ip = digits.substr(0, nInt);
        std::string fp = TrimFrac(digits.substr(nInt), s.nFracMin);
        std::string r = ip;
        if (!fp.empty()) r += "." + fp;
        r += 'E';
        if (exp < 0) r += '-';
        else if (s.bExpSignAlways) r += '+';
        std::string ed = std::to_string(std::abs(exp));
        while (static_cast<int>(ed.size()) < s.nExpDigits) ed = "0" + ed;
        return r + ed;
    }
    // Fixed: digits down to 10^-nFracMax.
    std::string ip, fp;
    if (v == 0) {
        fp = std::string(s.nFracMax, '0');
    } else {
        // The number of digits down to the last decimal place. 12.345 with two places has exp10 1
        // and keeps 4 digits, 1235 after rounding. 0.05 with one place keeps none, and its first
        // digit alone decides whether it becomes 0.1. A negative count means the value is too
        // small to round up.
        int keep = exp10 + 1 + s.nFracMax;
        int e2 = exp10;
        std::string d = keep > 0 ? RoundDigits(all, keep, e2) : std::string();
        if (keep == 0 && all[0] >= '5') { // rounds up to one unit of the last place
            d = "1";
            e2 = exp10 + 1;
        }
        if (d.empty()) {
            fp = std::string(s.nFracMax, '0');
        } else {
            // d holds the digits from 10^e2 down to 10^-nFracMax.
            int nIntDigits = e2 + 1;
            if (nIntDigits > 0) {
                ip = d.substr(0, std::min<std::size_t>(nIntDigits, d.size()));
                fp = d.size() > static_cast<std::size_t>(nIntDigits) ? d.substr(nIntDigits) : "";
            } else {
                fp = std::string(-nIntDigits, '0') + d;
            }
            fp.resize(s.nFracMax, '0');
        }
    }
    bZero = AllZero(ip) && AllZero(fp);
    // Optional places lose their trailing zeros here: 1.5 under "0.0#" has the fraction 50 and
    // keeps 5.
    fp = TrimFrac(fp, s.nFracMin);
    while (!ip.empty() && ip[0] == '0') ip.erase(0, 1);
    while (static_cast<int>(ip.size()) < s.nIntZeros) ip = "0" + ip;
    // Grouping comes after the zero padding so that the padded digits are grouped as well: 12
    // under "0,000" becomes 0012 and then 0,012.
    if (s.bThousands) ip = Group(ip);
    std::string r = ip;
    if (!fp.empty()) r += "." + fp;
    return r;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    // days since 1970-01-01 to a proleptic Gregorian date
    z += 719468;
    // The shifted count starts at 1 March of year 0, which puts the leap day at the end of a year;
    // an era is 400 years of 146097 days in total. The subtraction makes the division round down
    // for negative counts. 1970-01-01 is day 135080 of era 4, in year 369 of it, on day 306 from 1
    // March; mp 10 is January, so the year goes up from 1969 to 1970.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

std::string Pad(long long v, int n)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < n) s = "0" + s;
    return s;
}

// The defaults are day zero at midnight, 1899-12-30, which Decode hands back unchanged for a value
// it cannot convert. bMidnight lets the "c" format leave out the time.
struct TDecoded {
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0, ms = 0;
    bool bMidnight = true;
};

TDecoded Decode(double dt)
{
    TDecoded r;
    // The limit also keeps the millisecond count below well within the range of long long.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) return r;
    // Rounding to whole milliseconds comes before the split into day and time, so a time a hair
    // before midnight carries into the next day and never shows as 24:00.
    long long total = std::llround(dt * 86400000.0);
    long long day = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long t = std::llabs(total - day * 86400000);
    // 25569 is the day count of 1970-01-01 from 1899-12-30; CivilFromDays counts from the former.
    CivilFromDays(day - 25569, r.y, r.mo, r.d);
    r.h = static_cast<int>(t / 3600000);
    r.mi = static_cast<int>(t / 60000 % 60);
    r.s = static_cast<int>(t / 1000 % 60);
    r.ms = static_cast<int>(t % 1000);
    r.bMidnight = t == 0;
    return r;
}

std::string FormatDecoded(const std::string& f, const TDecoded& v, int depth);

// The patterns "c" and "ddddd" are expanded by a call with depth 1, where neither is expanded
// again, so the recursion ends after one level. bAfterHour outlives literals: in "hh:mm mm" the
// first mm is the minutes and, as that run clears the flag, the second is the month.
std::string FormatDecoded(const std::string& f, const TDecoded& v, int depth)
{
    std::string r;
    bool bAfterHour = false;
    std::size_t i = 0;
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c) ++n;
        return n;
    };
    while (i < f.size()) {
        char c = f[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            std::size_t j = f.find(c, i + 1);
            if (j == std::string::npos) j = f.size();
            r += f.substr(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        std::size_t n = 1;
        switch (lc) {
        case 'y':
            n = run('y');
            r += n <= 2 ? Pad(v.y % 100, 2) : Pad(v.y, 4);
            bAfterHour = false;
            break;
        case 'm':
            n = run('m');
            if (bAfterHour) r += n == 1 ? std::to_string(v.mi) : Pad(v.mi, 2);
            else r += n == 1 ? std::to_string(v.mo) : Pad(v.mo, 2);
            bAfterHour = false;
            break;
        case 'd':
            n = run('d');
            if (n == 5 && depth == 0) r += FormatDecoded(GetDateTimeFormat(4), v, 1);
            else r += n == 1 ? std::to_string(v.d) : Pad(v.d, 2);
            bAfterHour = false;
            break;
        case 'h':
            n = run('h');
            r += n == 1 ? std::to_string(v.h) : Pad(v.h, 2);
            bAfterHour = true;
            break;
        case 'n':
            n = run('n');
            r += n == 1 ? std::to_string(v.mi) : Pad(v.mi, 2);
            bAfterHour = false;
            break;
        case 's':
            n = run('s');
            r += n == 1 ? std::to_string(v.s) : Pad(v.s, 2);
            bAfterHour = false;
            break;
        case 'z':
            n = run('z');
            r += n < 3 ? std::to_string(v.ms) : Pad(v.ms, 3);
            break;
        case 'c':
            if (depth == 0) {
                r += FormatDecoded(GetDateTimeFormat(4), v, 1);
                // The time is left out at exactly midnight, so a plain day count reads as a date
                // alone.
                if (!v.bMidnight) r += " " + FormatDecoded(GetDateTimeFormat(2), v, 1);
            }
            break;
        case '/':
            // The slash stands for the date separator, which is '-' in the ISO settings used here.
            r += '-';
            break;
        default:
            r += c;
        }
        i += n;
    }
    return r;
}

// Bytes from 0x80 up are not blank whether char is signed or not, so UTF-8 letters do not split an
// item.
bool IsBlank(char c) { return c >= 1 && c <= ' '; }

} // namespace

std::string FloatToStr(double Value)
{
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", Value);
    std::string t = buf;
    std::size_t e = t.find('E');
    if (e == std::string::npos) return t;
    std::string mant = t.substr(0, e);
    // The C library writes at least two exponent digits and a plus sign; going through a number
    // drops both, so 1E+20 becomes 1E20 and 1E-05 becomes 1E-5.
    int exp = std::atoi(t.c_str() + e + 1);
    return mant + "E" + std::to_string(exp);
}

std::string FormatFloat(const std::string& Format, double Value)
{
    if (Format.empty() || !std::isfinite(Value)) return FloatToStr(Value);
    std::vector<std::string> sec = SplitSections(Format);
    bool bNeg = std::signbit(Value) && Value != 0;
    double a = std::fabs(Value);
    std::string f = sec[0];
    bool bSign = bNeg;
    // A negative section brings its own marks, so no sign is added: -2.5 under "0.0;(0.0)" gives
    // (2.5). An empty one falls back to the first section with a minus sign.
    if (bNeg && sec.size() > 1 && !sec[1].empty()) {
        f = sec[1];
        bSign = false;
    }
    if (Value == 0 && sec.size() > 2 && !sec[2].empty()) f = sec[2];
    TFloatSection s = ParseSection(f);
    // Fixed notation ends at 1e18; from there on the general form replaces the pattern, literals
    // included.
    if (!s.bSci && a >= 1e18) return FloatToStr(Value);
    bool bZero = false;
    std::string digits = s.bAnyDigit ? FormatAbs(s, a, bZero) : "";
    // A value that rounds to zero is written again with the zero section: -0.04 under
    // "0.0;-0.0;none" gives none, without a sign.
    if (bZero && Value != 0 && sec.size() > 2 && !sec[2].empty() && f != sec[2]) {
        s = ParseSection(sec[2]);
        digits = s.bAnyDigit ? FormatAbs(s, 0.0, bZero) : "";
    }
    // A value that rounds to nothing carries no sign.
    return (bSign && !bZero ? "-" : "") + s.sPrefix + digits + s.sSuffix;
}

std::string GetDateTimeFormat(int Type)
{
    switch (Type) {
    case 0: return "yyyy-MM-dd HH:mm:ss";
    case 1: return "yyyy-MM-dd HH:mm:ss.zzz";
    case 2: return "HH:mm:ss";
    case 3: return "HH:mm:ss.zzz";
    case 4: return "yyyy-MM-dd";
    case 5: return "HH:mm";
    case 6: return "yyyy-MM-dd HH:mm";
    default: return "";
    }
}

std::string FormatDateTime(const std::string& Format, double DateTime)
{
    return FormatDecoded(Format.empty() ? "c" : Format, Decode(DateTime), 0);
}

std::string FormatDateTimeType(int Type, double DateTime)
{
    std::string f = GetDateTimeFormat(Type);
    // An unknown type must be caught here, because FormatDateTime would read an empty pattern as
    // "c".
    return f.empty() ? "" : FormatDateTime(f, DateTime);
}

std::string GetCommaText(const std::vector<std::string>& Lines)
{
    // A list of one empty line needs the quotes to differ from an empty list, which gives an empty
    // text.
    if (Lines.size() == 1 && Lines[0].empty()) return "\"\"";
    std::string r;
    for (std::size_t k = 0; k < Lines.size(); ++k) {
        const std::string& s = Lines[k];
        bool bQuote = false;
        for (char c : s)
            if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') bQuote = true;
        if (k) r += ',';
        if (!bQuote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            // A quote inside a quoted item is doubled, and SetCommaText turns the pair back into
            // one.
            if (c == '"') r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

// Blanks separate items just as commas do, and blanks around a comma add no item: a b,"c d" gives
// a, b and c d. A quoted item that is never closed runs to the end of the text.
std::vector<std::string> SetCommaText(const std::string& Text)
{
    std::vector<std::string> r;
    std::size_t p = 0, n = Text.size();
    while (p < n && IsBlank(Text[p])) ++p;
    while (p < n) {
        std::string s;
        if (Text[p] == '"') {
            ++p;
            while (p < n) {
                if (Text[p] == '"') {
                    if (p + 1 < n && Text[p + 1] == '"') {
                        s += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += Text[p++];
            }
        } else {
            std::size_t b = p;
            while (p < n && static_cast<unsigned char>(Text[p]) > ' ' && Text[p] != ',') ++p;
            s = Text.substr(b, p - b);
        }
        r.push_back(s);
        while (p < n && IsBlank(Text[p])) ++p;
        if (p < n && Text[p] == ',') {
            // A comma as the very last character stands before one more empty item. It is added
            // here because the outer loop ends once the position reaches the end.
            if (p + 1 == n) r.emplace_back();
            do
                ++p;
            while (p < n && IsBlank(Text[p]));
        }
    }
    return r;
}

int StrToIntDef(const std::string& s, int Default)
{
    std::size_t p = 0;
    while (p < s.size() && s[p] == ' ') ++p;
    bool bNeg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) bNeg = s[p++] == '-';
    if (p >= s.size()) return Default;
    long long v = 0;
    for (; p < s.size(); ++p) {
        if (!std::isdigit(static_cast<unsigned char>(s[p]))) return Default;
        v = v * 10 + (s[p] - '0');
        // Checking after each digit keeps v from overflowing on long input. 2147483648 passes here
        // because it is valid after a minus sign; the test after the loop rejects it as a positive
        // number.
        if (v > 2147483648LL) return Default;
    }
    if (bNeg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return Default;
    return static_cast<int>(v);
}

} // namespace dfmt
