/*
 * Converts between the text of set-up fields and the values behind them. Rate fields pass through
 * a strict digit parser and become a period in 1/512 s, and SetRate splits such a period up again.
 * The other functions check limit codes, size table rows, and format or read single values without
 * keeping any state.
 */
#include "setup/common/uSetupFields.h"

#include <cmath>
#include <cstdlib>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

namespace setup {

namespace {

bool ParseField(const std::string& s, int Max, int& v)
{
    // Two digits at most, so the sum below cannot overflow; signs and spaces fail the digit test.
    if (s.empty() || s.size() > 2) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v <= Max;
}

std::string Num(uint64_t v) { return std::to_string(v); }

} // namespace

bool ValidHours(const std::string& s)
{
    int v;
    return ParseField(s, 12, v);
}

bool ValidMinSec(const std::string& s)
{
    int v;
    return ParseField(s, 59, v);
}

int64_t GetRate(const std::string& H, const std::string& M, const std::string& S)
{
    int h, m, s;
    if (!ParseField(H, 12, h) || !ParseField(M, 59, m) || !ParseField(S, 59, s)) return -1;
    // 1h 2m 3s gives 3723 * 512 = 1906176. Three zero fields are valid and give 0, so callers must
    // test for -1 to detect an error.
    return (int64_t(h) * 3600 + m * 60 + s) * 512;
}

void SetRate(uint32_t p, std::string& H, std::string& M, std::string& S)
{
    // 1843200 is an hour and 30720 a minute in 1/512 s. Fractions of a second are dropped.
    H = Num(p / 1843200);
    M = Num((p / 30720) % 60);
    S = Num((p / 512) % 60);
}

std::string RateText(uint32_t p)
{
    return Num(p / 1843200) + "h" + Num((p / 30720) % 60) + "m" + Num((p / 512) % 60) + "s";
}

int CheckLimitCode(int Kind, int Code)
{
    // An unknown Kind gets a maximum of -1, so no code passes and the result is 0.
    const int max = Kind == 2 ? 4 : Kind == 3 ? 6 : (Kind == 0 || Kind == 1) ? 2 : -1;
    return Code >= 0 && Code <= max ? Code : 0;
}

std::string LimitCodeAuditText(int Kind, int Code)
{
    static const char* std_[3] = {"", "<L1", ">L1"};
    static const char* extRec[7] = {"", "<L2", ">L2", ">L1 and <L2", "<L1 or >L2", "start>L1 stop<L2",
                                    "start<L1 stop>L2"};
    static const char* extAl[5] = {"", "<L1", ">L1", ">L1 and <L2", "<L1 or >L2"};
    // Must run before the lookup, since it keeps Code inside the table chosen by Kind.
    Code = CheckLimitCode(Kind, Code);
    return Kind == 3 ? extRec[Code] : Kind == 2 ? extAl[Code] : std_[Code];
}

int LimitRowHeight(int ClientHeight, int Rows, bool& ScrollBar)
{
    // With a height of 340, 11 rows give 300 / 12 = 25 and fit; 12 rows give 23, so the height
    // becomes 25 with a scroll bar.
    int h = (ClientHeight - 40) / (1 + Rows);
    ScrollBar = false;
    if (h > 30) return 30;
    if (h > 24) return h;
    ScrollBar = true;
    return 25;
}

std::string TimeDiffText(bool Valid, int32_t d)
{
    if (!Valid) return "?";
    // Widened first because the magnitude of the smallest int32 does not fit in 32 bits.
    const int64_t a = std::llabs(int64_t(d));
    if (a < 100) return std::to_string(d) + "s";
    if (a > 86399) return ">" + std::to_string(d / 3600) + "h";
    return (d < 0 ? "-" : "") + FormatDateTimeType(2, double(a) / 86400);
}

std::string RangeCaption(const std::string& LowCaption, int Range)
{
    return std::to_string(Range) + (LowCaption.find('g') != std::string::npos ? "g" : "G");
}

bool ReadKeptFloat(const std::string& Text, const std::string& Shown, float Held, float& v)
{
    if (!Shown.empty() && Text == Shown) {
        v = Held;
        return true;
    }
    double d = 0;
    // The limit lies just below the largest single, so the cast cannot overflow. On failure v is
    // left unchanged.
    if (!TryStrToFloat(Text, d) || !std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
    v = static_cast<float>(d);
    return true;
}

} // namespace setup
