#include "datafile/uQisFloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string QisFloatToStr(double Value)
{
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
    if (Value == 0) return "0";
    constexpr int cPrecision = 15;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", cPrecision - 1, std::fabs(Value));
    // buf: d.dddddddddddddde[+-]xx
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exp10 = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int point = exp10 + 1; // digits before the decimal point
    std::string out = Value < 0 ? "-" : "";
    if (point > cPrecision || point < -3) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(point - 1);
    } else if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

bool QisStrToFloat(const std::string& Text, double& Value)
{
    std::size_t b = Text.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    std::size_t e = Text.find_last_not_of(" \t") + 1;
    std::string s = Text.substr(b, e - b);
    // Only the plain decimal form; from_chars would also take "inf", "nan".
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t mant = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    }
    if (mant == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ed = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++ed;
        if (ed == 0) return false;
    }
    if (i != s.size()) return false;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double v;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    Value = v;
    return true;
}
