// The pixel columns of a drawing taken from the series' summary are exactly
// the columns read sample by sample: the same spans with the same first,
// lowest, highest and last value, and the same breaks at gap marks.
#include "viewer/SeriesColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float cNaNf = std::numeric_limits<float>::quiet_NaN();

bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What a record holds for one channel: a value, a gap, no value (the record
// has no sample of this channel, so the series indexes its times).
enum TRec { rValue, rGap, rNone };

struct TSeriesCase {
    std::string name;
    int records;
    // the kind and value of record r (NaN values are kept as values)
    TRec (*kind)(int r);
    float (*value)(int r);
    // the drawing: columns over the time range From .. To of the records
    double from, to;
    double columns;
};

// A slow wave with noise and spikes of their own height up and down, so each
// wide column has its extremes at a few samples only.
float Wave(int r)
{
    if (r % 8191 == 5) return 1000.0f + float(r % 977);
    if (r % 6007 == 1) return -1000.0f - float(r % 991);
    return float(std::sin(r / 977.0) * 50 + (int64_t(r) * 7919 % 101) * 0.1);
}

// Builds the series as the loader does: runs of plain values in blocks of 277
// records, single samples where a block holds a gap or a missing value, the
// sample after a gap marked as such.
void Fill(TChartSeries& s, const TSeriesCase& c)
{
    auto times = std::make_shared<TTimeBase>();
    for (int r = 0; r < c.records; ++r) times->T.push_back(r * 0.5);
    s.SetTimeBase(times);
    bool bGap = false;
    std::vector<float> vals;
    for (int r0 = 0; r0 < c.records; r0 += 277) {
        const int r1 = std::min(c.records, r0 + 277);
        bool bPlain = !bGap;
        for (int r = r0; bPlain && r < r1; ++r) bPlain = c.kind(r) == rValue;
        if (bPlain) {
            vals.clear();
            for (int r = r0; r < r1; ++r) vals.push_back(c.value(r));
            s.AddRun(r0, vals.data(), 1, vals.size(), r0 * 0.5, (r1 - 1) * 0.5);
            continue;
        }
        for (int r = r0; r < r1; ++r) {
            if (c.kind(r) == rNone) continue;
            if (c.kind(r) == rGap) {
                s.AddAt(r, r * 0.5, 0.0f, pkGap);
                bGap = true;
            } else {
                s.AddAt(r, r * 0.5, c.value(r), bGap ? pkAfterGap : pkValue);
                bGap = false;
            }
        }
    }
}

TEST(SeriesColumns, SummaryGivesTheColumnsOfTheScan)
{
    const std::vector<TSeriesCase> cases = {
        {"plain values, whole range", 300000, [](int) { return rValue; }, Wave, 0, 150000, 1100},
        {"few wide columns reach the upper levels", 300000, [](int) { return rValue; }, Wave, 0, 150000, 3},
        {"zoomed, not on block bounds", 300000, [](int) { return rValue; }, Wave, 6172.3, 98765.4, 817},
        {"gaps: at block bounds, twice in a row, first and last",
         200000,
         [](int r) {
             return r == 0 || r == 127 || r == 128 || r == 4095 || r == 4096 || r == 50000 || r == 50001 ||
                            r % 33331 == 17 || r == 199999
                        ? rGap
                        : rValue;
         },
         Wave, 0, 100000, 900},
        {"gaps inside one column", 100000, [](int r) { return r % 1000 == 400 || r % 1000 == 410 ? rGap : rValue; },
         Wave, 1234.5, 45678.9, 640},
        {"no value in every seventh record", 250000, [](int r) { return r % 7 == 3 ? rNone : rValue; }, Wave, 100.25,
         120000.75, 1000},
        {"no value for a long stretch: columns with one sample or none", 200000,
         [](int r) { return r > 20000 && r < 180000 && r % 3001 != 0 ? rNone : rValue; }, Wave, 0, 100000, 1200},
        {"NaN values never become an end", 100000, [](int) { return rValue; },
         [](int r) { return r % 500 < 3 || (r > 9000 && r < 9300) ? cNaNf : Wave(r); }, 0, 50000, 700},
        {"only gaps and one value", 1000, [](int r) { return r == 500 ? rValue : rGap; }, Wave, 0, 500, 100},
    };
    for (const TSeriesCase& c : cases) {
        TChartSeries s;
        Fill(s, c);
        const double a = c.columns / (c.to - c.from), b = -a * c.from + 12.75;
        // the samples in view and one beyond each edge, as the chart takes them
        std::size_t i0 = s.LowerBound(c.from), i1 = s.LowerBound(c.to);
        if (i0 > 0) --i0;
        if (i1 < s.Count()) ++i1;
        std::vector<TColumnSpan> scan, summary;
        ReduceColumnsByScan(s, i0, i1, a, b, scan);
        ReduceColumnsBySummary(s, i0, i1, a, b, summary);
        ASSERT_FALSE(scan.empty()) << c.name;
        ASSERT_EQ(summary.size(), scan.size()) << c.name;
        std::size_t breaks = 0;
        for (std::size_t k = 0; k < scan.size(); ++k) {
            const TColumnSpan &p = scan[k], &q = summary[k];
            ASSERT_EQ(p.IsBreak(), q.IsBreak()) << c.name << " span " << k;
            if (p.IsBreak()) {
                ++breaks;
                continue;
            }
            ASSERT_EQ(p.Col, q.Col) << c.name << " span " << k;
            EXPECT_TRUE(Same(p.First, q.First) && Same(p.Lo, q.Lo) && Same(p.Hi, q.Hi) && Same(p.Last, q.Last))
                << c.name << " span " << k << ": " << p.Lo << ".." << p.Hi << " against " << q.Lo << ".." << q.Hi;
            // the extremes are values of the span, never a NaN while it has a number
            EXPECT_FALSE(std::isnan(p.Lo) && !std::isnan(p.First)) << c.name << " span " << k;
        }
        // every gap mark in view is a break
        std::size_t gaps = 0;
        for (std::size_t i = i0; i < i1; ++i) gaps += s.Kind(i) == pkGap;
        EXPECT_EQ(breaks, gaps) << c.name;
    }
}

// The extremes of a range through the summary, against the samples, for
// ranges that start and end inside blocks and cover upper levels.
TEST(SeriesColumns, ValueRangeLeavesGapsAndNaNOut)
{
    TChartSeries s;
    for (int i = 0; i < 70000; ++i) {
        if (i % 5003 == 0) s.AddGap(i);
        else s.AddPoint(i, i % 4099 == 7 ? cNaNf : Wave(i));
    }
    const std::vector<std::pair<int, int>> ranges = {{0, 70000}, {1, 127},    {127, 129},   {100, 40000},
                                                     {2047, 2049 + 4096 * 3}, {65535, 70000}, {5003, 5004}};
    for (auto [from, to] : ranges) {
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (int i = from; i < to; ++i)
            if (s.Kind(i) != pkGap && !std::isnan(s.Y(i))) {
                lo = std::min(lo, s.Y(i));
                hi = std::max(hi, s.Y(i));
            }
        float sLo, sHi;
        const bool bAny = s.ValueRange(from, to, sLo, sHi);
        EXPECT_EQ(bAny, lo <= hi) << from << ".." << to;
        if (bAny) {
            EXPECT_EQ(sLo, lo) << from << ".." << to;
            EXPECT_EQ(sHi, hi) << from << ".." << to;
        }
    }
    s.Clear();
    float lo, hi;
    EXPECT_FALSE(s.ValueRange(0, 10, lo, hi));
    EXPECT_EQ(s.Summary().Bytes(), 0u);
}

} // namespace
