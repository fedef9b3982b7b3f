#include "viewer/SeriesColumns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();

bool IsGap(const uint8_t* Kinds, std::size_t i) { return Kinds && ((Kinds[i >> 2] >> ((i & 3) * 2)) & 3) == pkGap; }

// The column of x and the time where the next one starts; truncation: only
// the one sample beyond the left edge can be negative.
double ColumnOf(double x, double A, double B, double& XEnd)
{
    const double col = static_cast<double>(static_cast<long>(std::clamp(A * x + B, -1e9, 1e9)));
    XEnd = (col + 1 - B) / A;
    return col;
}

TColumnSpan Span(double Col, float First, float Lo, float Hi, float Last)
{
    // nothing but NaN: the span keeps its first value as its extremes
    if (!(Lo <= Hi)) Lo = Hi = First;
    return {Col, First, Lo, Hi, Last};
}

TColumnSpan Break() { return {cNaN, 0, 0, 0, 0}; }

// The first gap mark among From .. To-1, To when none: whole 32-sample words of
// kinds at a time, a gap being the bits 01.
std::size_t NextGap(const uint8_t* Kinds, std::size_t From, std::size_t To)
{
    if (!Kinds) return To;
    std::size_t i = From;
    for (; i < To && (i & 31); ++i)
        if (IsGap(Kinds, i)) return i;
    for (; i + 32 <= To; i += 32) {
        uint64_t w;
        std::memcpy(&w, Kinds + (i >> 2), sizeof w);
        if (w & ~(w >> 1) & 0x5555555555555555ULL) break;
    }
    for (; i < To; ++i)
        if (IsGap(Kinds, i)) return i;
    return To;
}

// The first sample among From .. To-1 with x >= XEnd (To when none): steps
// doubling from From, then halving, so a short span costs a few reads.
std::size_t FirstFrom(const TChartSeries& s, std::size_t From, std::size_t To, double XEnd)
{
    std::size_t lo = From, step = 1;
    while (lo < To && s.X(lo) < XEnd) {
        const std::size_t next = lo + step;
        if (next >= To || !(s.X(next) < XEnd)) {
            std::size_t hi = std::min(next, To);
            ++lo;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (s.X(mid) < XEnd) lo = mid + 1;
                else hi = mid;
            }
            return lo;
        }
        lo = next;
        step *= 2;
    }
    return lo;
}

} // namespace

void ReduceColumnsByScan(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                         std::vector<TColumnSpan>& Out)
{
    const float* Y = Series.Values();
    const uint8_t* K = Series.Kinds();
    To = std::min(To, Series.Count());
    std::size_t i = From;
    while (i < To) {
        if (IsGap(K, i)) {
            Out.push_back(Break());
            ++i;
            continue;
        }
        double xEnd;
        const double col = ColumnOf(Series.X(i), A, B, xEnd);
        // the first sample always belongs to its column
        const float first = Y[i];
        float lo = std::numeric_limits<float>::infinity(), hi = -lo, last = first;
        lo = first < lo ? first : lo;
        hi = first > hi ? first : hi;
        for (++i; i < To && Series.X(i) < xEnd && !IsGap(K, i); ++i) {
            const float y = Y[i];
            lo = y < lo ? y : lo;
            hi = y > hi ? y : hi;
            last = y;
        }
        Out.push_back(Span(col, first, lo, hi, last));
    }
}

void ReduceColumnsBySummary(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                            std::vector<TColumnSpan>& Out)
{
    const float* Y = Series.Values();
    const uint8_t* K = Series.Kinds();
    const TSeriesSummary& sum = Series.Summary();
    To = std::min(To, Series.Count());
    std::size_t i = From;
    std::size_t gap = NextGap(K, i, To);
    while (i < To) {
        if (i == gap) {
            Out.push_back(Break());
            gap = NextGap(K, ++i, To);
            continue;
        }
        double xEnd;
        const double col = ColumnOf(Series.X(i), A, B, xEnd);
        // the first sample always belongs to its column
        const std::size_t j = FirstFrom(Series, i + 1, gap, xEnd);
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        sum.Widen(Y, K, i, j, lo, hi);
        Out.push_back(Span(col, Y[i], lo, hi, Y[j - 1]));
        i = j;
    }
}

void ReduceColumns(const TChartSeries& Series, std::size_t From, std::size_t To, double A, double B,
                   double Columns, std::vector<TColumnSpan>& Out)
{
    // a few samples per column are read faster one after the other
    if (To > From && static_cast<double>(To - From) < 16 * Columns) ReduceColumnsByScan(Series, From, To, A, B, Out);
    else ReduceColumnsBySummary(Series, From, To, A, B, Out);
}
