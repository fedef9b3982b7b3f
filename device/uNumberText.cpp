/*
 * Turns doubles into text by letting snprintf produce decimal digits and then rounding or trimming
 * them as strings. FormatFloat picks Fixed or Exponent from the pattern and falls back to
 * FloatToStr. NaN and infinities are sorted out before any digits are handled, since the helpers
 * rely on finding a point or an exponent.
 */
#include "device/uNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace numtext {

namespace {

std::string Special(double v)
{
    if (std::isnan(v)) return "NAN";
    return v > 0 ? "INF" : "-INF";
}

// Adds one to the last digit of a digit string; true when it carried out of the
// first digit (the string then starts with the new leading "1").
bool Increment(std::string& digits)
{
    // Runs from the last digit to the first and stops at the first one that is not 9: "199"
    // becomes "200", while "999" becomes "1000" and reports the carry.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

bool AllZero(const std::string& digits)
{
    return digits.find_first_not_of('0') == std::string::npos;
}

std::string Fixed(double v, int decimals)
{
    // Far more digits than kept: the first dropped one of the (nearly) exact
    // expansion decides.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 25, std::fabs(v));
    std::string s(buf);
    const auto dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1, static_cast<size_t>(decimals));
    const char dropped = s[dot + 1 + static_cast<size_t>(decimals)];
    std::string digits = intPart + frac;
    if (dropped >= '5') Increment(digits);
    // The split is counted from the right because a carry may lengthen the integer part: 9.996
    // with two decimals goes from "999" to "1000" and reads 10.00.
    intPart = digits.substr(0, digits.size() - frac.size());
    frac = digits.substr(digits.size() - frac.size());
    // The sign is decided after rounding, so -0.004 with two decimals gives "0.00" and not
    // "-0.00".
    std::string r = (v < 0 && !AllZero(digits)) ? "-" : "";
    r += intPart;
    if (decimals > 0) r += "." + frac;
    return r;
}

std::string Exponent(double v, int digitsWanted)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*e", digitsWanted + 20, std::fabs(v));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exp10 = std::atoi(p + 1);
    const char dropped = digits[static_cast<size_t>(digitsWanted)];
    digits.resize(static_cast<size_t>(digitsWanted));
    // After a carry the string is one digit too long and ends in 0. Dropping that digit and
    // raising the exponent restores the form: 9.9996 with four digits gives 1.000E+01.
    if (dropped >= '5' && Increment(digits)) {
        digits.pop_back();
        ++exp10;
    }
    if (AllZero(digits)) exp10 = 0;
    std::string r = (v < 0 && !AllZero(digits)) ? "-" : "";
    r += digits.substr(0, 1) + "." + digits.substr(1) + "E" + (exp10 < 0 ? "-" : "+");
    char e[16];
    std::snprintf(e, sizeof e, "%02d", std::abs(exp10));
    return r + e;
}

} // namespace

std::string FormatFloat(const std::string& Pattern, double Value)
{
    if (!std::isfinite(Value)) return Special(Value);
    if (Pattern == "0.000E+00") return Exponent(Value, 4);
    if (Pattern == "0") return Fixed(Value, 0);
    // Only zeros may follow "0."; their count, the pattern length less 2, is the number of
    // decimals.
    if (Pattern.size() > 2 && Pattern.compare(0, 2, "0.") == 0 &&
        Pattern.find_first_not_of('0', 2) == std::string::npos)
        return Fixed(Value, static_cast<int>(Pattern.size()) - 2);
    return FloatToStr(Value);
}

std::string FloatToStr(double Value)
{
    if (!std::isfinite(Value)) return Special(Value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", Value);
    std::string s = buf;
    const auto e = s.find('E');
    if (e == std::string::npos) return s;
    // "1.5E-05" -> "1.5E-5", "1E+20" -> "1E20".
    std::string mant = s.substr(0, e);
    const char sign = s[e + 1];
    std::string ex = s.substr(e + 2);
    // Strips leading zeros of the exponent but leaves at least one digit, so "05" becomes "5".
    ex.erase(0, std::min(ex.find_first_not_of('0'), ex.size() - 1));
    return mant + "E" + (sign == '-' ? "-" : "") + ex;
}

} // namespace numtext
