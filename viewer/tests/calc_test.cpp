/*
 * Checks the numbers computed for a chart's visible range: statistics, times in and out of limits,
 * integrals, and the texts and rows built from them. Most tests run a table of small series
 * through one calculation, and the text of each case is printed when it fails. The lower-level
 * tests fill a bare series and pass the range themselves. The later ones build a database with
 * AddCurve and set the range on axis 0, the time axis, because the row and integral range
 * functions read it from there. Those row functions also store their results in the curve's
 * settings, which the tests read back.
 */
#include "viewer/DataBaseCalc.h"

#include "foundation/uFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A point of a test series: time, value, kind.
struct TPt {
    double x;
    float y;
    // Defaults to a measured value, so a plain sample is written as just time and value.
    TPointKind k = pkValue;
};

// Appends the points in the order given. A gap mark passes on its time only, so the y written
// beside pkGap in a test table is never used.
void Fill(TChartSeries& s, const std::vector<TPt>& pts)
{
    for (const TPt& p : pts) {
        if (p.k == pkGap) s.AddGap(p.x);
        else if (p.k == pkAfterGap) s.AddAfterGap(p.x, p.y);
        else s.AddPoint(p.x, p.y);
    }
}

// A shown curve with its settings curve (module M, channel T<k>, unit °C).
TChartSeries& AddCurve(TDataBase& db, const std::vector<TPt>& pts, const std::string& unit = "°C")
{
    TChartSeries& s = db.Chart().AddSeries();
    // The count already includes the series just added, so the first curve gets tag 0 and the
    // title T0 that the row tests expect. The settings entry is added once per series, which keeps
    // its list index equal to the tag; the tests rely on this when they fetch settings by curve
    // number.
    s.nTag = db.Curve_Count() - 1;
    Fill(s, pts);
    TQisSettingsCurve* c = db.Settings().CurveList.Add();
    c->sModulName.Value = "M";
    c->sChannelName.Value = "T" + std::to_string(s.nTag);
    c->sUnit.Value = unit;
    s.sTitle = "T" + std::to_string(s.nTag);
    s.sValueFormat = "0.00";
    // Puts the curve on the left axis, which is what makes it shown. A test that needs a hidden
    // curve sets the axis back to 0 afterwards.
    db.Curve_AxisSet(s.nTag, 1);
    return s;
}

// Mean 2.5; the squared deviations add up to 5, so the sample deviation is sqrt(5 / 3) = 1.29099.
const std::vector<TPt> cFour = {{0, 1}, {10, 2}, {20, 3}, {30, 4}};

} // namespace

// A number of the window counts the points it shows, whatever the line type:
// the first point after the window, which the line runs on to, is not one.
TEST(InsidePointRange, BothEndsBelongToTheWindow)
{
    // first and last are point indices, both inclusive, and are compared only when inside is true.
    // The window 5 to 25 holds the samples at 10 and 20, hence indices 1 and 2.
    struct TCase {
        const char* what;
        double mn, mx;
        bool inside;
        std::size_t first, last;
    };
    const TCase cases[] = {
        {"whole range", 0, 30, true, 0, 3},
        {"inside, up to the maximum", 5, 25, true, 1, 2},
        {"between two samples", 12, 18, false, 0, 0},
        {"before the first sample", -20, -10, false, 0, 0},
        {"ends on the first sample", -20, 0, true, 0, 0},
        {"after the last sample", 31, 40, false, 0, 0},
        {"starts on the last sample", 30, 40, true, 3, 3},
        {"beyond both ends", -100, 100, true, 0, 3},
        // record times come from days: a hair off the edge is on it
        {"edges a hair off the samples", 10.000000000000002, 19.999999999999996, true, 1, 2},
        {"a microsecond off is off", 10.000001, 19.999999, false, 0, 0},
    };
    for (const TSeriesType type : {stFastLine, stLine, stPoint})
        for (const TCase& c : cases) {
            TChartSeries s;
            Fill(s, cFour);
            s.nType = type;
            // 99 is no index of the four-point series, so a true result that leaves an index
            // unwritten fails the comparison below.
            std::size_t first = 99, last = 99;
            EXPECT_EQ(InsidePointRange(s, c.mn, c.mx, first, last), c.inside) << c.what << " " << type;
            if (c.inside) {
                EXPECT_EQ(first, c.first) << c.what;
                EXPECT_EQ(last, c.last) << c.what;
            }
        }
    TChartSeries empty;
    std::size_t f, l;
    EXPECT_FALSE(InsidePointRange(empty, 0, 10, f, l));
}

TEST(CalcStatistics, VectorsRangesAndGaps)
{
    // show is the expected ShowCalc: 0 with no value in the range, 1 with a single value, which
    // has a minimum, maximum and average but no deviation, and 2 from two values on. With 0 the
    // other results are expected to be 0 as well.
    struct TCase {
        const char* what;
        std::vector<TPt> pts;
        double mn, mx;
        int show;
        double min, max, avg;
        const char* std; // "0.00000E+00" text, empty with fewer than two values
    };
    // The deviation divides by n - 1. For 1, 4, 7 the mean is 4 and the squares add up to 18, so
    // sqrt(18 / 2) = 3. For 20, 22, 21 around the gap it is sqrt(2 / 2) = 1; counting the mark's 0
    // would spoil the minimum, the average and the deviation.
    const TCase cases[] = {
        {"1, 2, 3, 4", cFour, 0, 30, 2, 1, 4, 2.5, "1.29099E+00"},
        {"zoomed to one point", cFour, 11, 20, 1, 3, 3, 3, ""},
        {"range between two samples holds none", cFour, 12, 18, 0, 0, 0, 0, ""},
        // the point after the window's edge is not in it: 1, 4, 7 and not 10
        {"window ends before the next point", {{0, 1}, {10, 4}, {20, 7}, {40, 10}}, 0, 25, 2, 1, 7, 4,
         "3.00000E+00"},
        {"range before the first sample", cFour, -5, -1, 0, 0, 0, 0, ""},
        {"range after the last sample", cFour, 40, 50, 0, 0, 0, 0, ""},
        {"one sample", {{5, 7}}, 0, 10, 1, 7, 7, 7, ""},
        // a gap mark holds 0, which is no measured value; the value after the gap counts
        {"gap left out", {{0, 20}, {10, 0, pkGap}, {20, 22, pkAfterGap}, {30, 21}}, 0, 30, 2, 20, 22, 21,
         "1.00000E+00"},
        {"only a gap mark", {{0, 20}, {10, 0, pkGap}, {20, 22, pkAfterGap}}, 9, 10, 0, 0, 0, 0, ""},
        {"gap mark beside one value", {{0, 20}, {10, 0, pkGap}, {20, 22, pkAfterGap}}, 10, 20, 1, 22, 22, 22, ""},
    };
    for (const TCase& c : cases) {
        TChartSeries s;
        Fill(s, c.pts);
        const TCurveStatistics r = CalcStatistics(s, c.mn, c.mx);
        EXPECT_EQ(r.ShowCalc, c.show) << c.what;
        EXPECT_DOUBLE_EQ(r.Min, c.min) << c.what;
        EXPECT_DOUBLE_EQ(r.Max, c.max) << c.what;
        EXPECT_DOUBLE_EQ(r.Avg, c.avg) << c.what;
        // Std is looked at only when there are at least two values; otherwise the empty text
        // stands for no deviation.
        EXPECT_EQ(r.ShowCalc > 1 ? FormatFloat("0.00000E+00", r.Std) : "", c.std) << c.what;
    }
}

TEST(CalcStatistics, SpreadStaysExactAtLargeOffsets)
{
    // 1e7 and 1e7 + 1 alternating (exact in single precision): the spread is
    // that of 0 and 1; a one-pass sum of squares loses it to cancellation.
    TChartSeries s;
    const int n = 2000;
    for (int i = 0; i < n; ++i) s.AddPoint(i, float(1e7 + (i & 1)));
    const TCurveStatistics r = CalcStatistics(s, 0, n);
    EXPECT_EQ(r.ShowCalc, 2);
    // Half the values lie 0.5 below the mean and half 0.5 above, so the squares add up to 0.25 *
    // n, which is then divided by n - 1.
    const double expect = std::sqrt(0.25 * n / (n - 1));
    EXPECT_NEAR(r.Std, expect, 1e-9);
    EXPECT_DOUBLE_EQ(r.Avg, 1e7 + 0.5);

    TChartSeries flat;
    for (int i = 0; i < 10; ++i) flat.AddPoint(i, 1e6f);
    // Compared exactly: equal values must give a deviation of zero, not a small rounding
    // remainder.
    EXPECT_EQ(CalcStatistics(flat, 0, 10).Std, 0.0);
}

TEST(CalcStatistics, GapMarksAnywhereMatchAPlainSum)
{
    // gap marks at irregular places, runs of them, and ranges that start and
    // end inside a group of four kinds
    TChartSeries s;
    for (int i = 0; i < 1000; ++i) {
        const bool gaps = i < 700; // a plain stretch at the end
        // Below 700 each seventh point is a gap mark, and 500 to 508 is an unbroken run of nine.
        // Point 509, right after the run, is added as a plain value and not as a value after a
        // gap.
        if ((gaps && i % 7 == 3) || (i >= 500 && i < 509)) s.AddGap(i);
        else if (gaps && i % 7 == 4) s.AddAfterGap(i, float(i % 13));
        else s.AddPoint(i, float(i % 13) - 6.5f);
    }
    // Times equal indices here, so a and b serve as inclusive point indices. 3..3 holds nothing
    // but a gap mark, 5..5 one value, 498..511 encloses the run of marks and keeps five values,
    // and 640..999 crosses into the stretch without gaps.
    for (const auto& [a, b] : {std::pair{0, 999}, {1, 998}, {5, 5}, {3, 3}, {498, 511}, {2, 6}, {701, 990}, {640, 999}}) {
        double n = 0, sum = 0, mn = 1e9, mx = -1e9;
        for (int i = a; i <= b; ++i)
            if (s.Kind(i) != pkGap) {
                ++n;
                sum += s.Y(i);
                mn = std::min<double>(mn, s.Y(i));
                mx = std::max<double>(mx, s.Y(i));
            }
        // The squares need the finished mean, hence a second pass over the same points.
        double sq = 0;
        for (int i = a; i <= b; ++i)
            if (s.Kind(i) != pkGap) sq += (s.Y(i) - sum / n) * (s.Y(i) - sum / n);
        const TCurveStatistics r = CalcPointStatistics(s, a, b);
        ASSERT_EQ(r.Count, std::size_t(n)) << a << ".." << b;
        // Without a value the mean would be 0 / 0, and mn and mx would still hold their start
        // values.
        if (n == 0) continue;
        // Minimum and maximum are samples taken over unchanged and must match exactly. Average and
        // deviation get a tolerance, since the order of summation can alter the last digits.
        EXPECT_EQ(r.Min, mn) << a << ".." << b;
        EXPECT_EQ(r.Max, mx) << a << ".." << b;
        EXPECT_NEAR(r.Avg, sum / n, 1e-12) << a << ".." << b;
        if (n > 1) { EXPECT_NEAR(r.Std, std::sqrt(sq / (n - 1)), 1e-12) << a << ".." << b; }
    }
}

TEST(CalcLimitTimes, StatesHoldUpToTheNextPoint)
{
    // alarm selects the condition that counts as out of limits: 0 is off, 1 below l1, 2 above l1,
    // 3 between the two and 4 outside them. out and in are the expected times in the unit of the
    // points' x.
    struct TCase {
        const char* what;
        std::vector<TPt> pts;
        int alarm;
        double l1, l2, mn, mx;
        bool show;
        double out, in;
    };
    // A point's state lasts until the next point, and the last point in the window adds no time.
    // With 1, 5, 5, 1 above 3, the first 10 s are within limits and the two intervals that start
    // at 5 give 20 s outside.
    const TCase cases[] = {
        {"1, 5, 5, 1 above 3", {{0, 1}, {10, 5}, {20, 5}, {30, 1}}, 2, 3, 0, 0, 30, true, 20, 10},
        {"below 3", {{0, 1}, {10, 5}, {20, 5}, {30, 1}}, 1, 3, 0, 0, 30, true, 10, 20},
        {"between 2 and 4", cFour, 3, 2, 4, 0, 30, true, 10, 20},
        {"outside 2 .. 4", {{0, 1}, {10, 3}, {20, 5}, {30, 3}}, 4, 2, 4, 0, 30, true, 20, 10},
        {"limits switched off", cFour, 0, 2, 0, 0, 30, false, 0, 0},
        {"one visible point", cFour, 2, 3, 0, 11, 20, false, 0, 0},
        // from the first to the last point inside the window, not on to the next one
        {"window ends before the next point", {{0, 1}, {10, 4}, {20, 7}, {40, 10}}, 2, 3, 0, 0, 25, true, 10, 10},
        {"no visible point", cFour, 2, 3, 0, 40, 50, false, 0, 0},
        // a gap mark's 0 is no value below 3; the time in the gap is neither state
        {"gap neither state", {{0, 1}, {10, 0, pkGap}, {20, 5, pkAfterGap}, {30, 5}}, 1, 3, 0, 0, 30, true, 10, 10},
        {"gap marks only", {{0, 0, pkGap}, {10, 0, pkGap}}, 1, 3, 0, 0, 10, false, 0, 0},
    };
    for (const TCase& c : cases) {
        TChartSeries s;
        Fill(s, c.pts);
        // A new settings object per case, so no limit carries over from the case before.
        TQisSettingsCurve lim;
        lim.LAlarm.Value = c.alarm;
        lim.LValue1.Value = c.l1;
        lim.LValue2.Value = c.l2;
        const TCurveLimitTimes r = CalcLimitTimes(s, lim, c.mn, c.mx);
        EXPECT_EQ(r.ShowTime, c.show) << c.what;
        EXPECT_DOUBLE_EQ(r.AlarmTime, c.out) << c.what;
        EXPECT_DOUBLE_EQ(r.NormalTime, c.in) << c.what;
    }
}

TEST(FormatDuration, WholeDaysAndTimeOfDay)
{
    // The cases are in seconds and the function takes days. 90061 s is 86400 + 3600 + 60 + 1, so
    // 1+01:01:01. 86399.9999 s rounds up and must carry into the day count instead of showing 60
    // seconds.
    const std::pair<double, const char*> cases[] = {
        {20, "0+00:00:20"},       {10, "0+00:00:10"},       {90061, "1+01:01:01"}, {0, "0+00:00:00"},
        {86399.9999, "1+00:00:00"}, {86400 * 123 + 59, "123+00:00:59"},
    };
    for (const auto& [sec, text] : cases) EXPECT_EQ(FormatDuration(sec / 86400.0), text) << sec;
}

TEST(Integrate, SegmentsClippedToTheRange)
{
    const std::vector<TPt> tri = {{0, 0}, {10, 10}, {20, 0}};
    struct TCase {
        const char* what;
        std::vector<TPt> pts;
        double mn, mx, sum;
    };
    // Areas are trapezoids with the line interpolated at the range's ends. On the triangle 2 to 4
    // gives (2 + 4) / 2 * 2 = 6, and starting at 5 cuts 12.5 off the full 100. In the gap case 50
    // before the mark and 100 after it remain.
    const TCase cases[] = {
        {"inside one segment, no extrapolation", tri, 2, 4, 6},
        {"whole curve", tri, 0, 20, 100},
        {"starts between two points", tri, 5, 20, 87.5},
        {"ends between two points", tri, 0, 15, 87.5},
        {"beyond both ends: the data only", tri, -10, 30, 100},
        {"before the first point", tri, -10, -5, 0},
        {"ends on the first point", tri, -10, 0, 0},
        {"after the last point", tri, 30, 40, 0},
        {"one sample", {{5, 3}}, 0, 10, 0},
        {"constant 2 over 10 s", {{0, 2}, {5, 2}, {10, 2}}, 0, 10, 20},
        // no segment into or out of a gap mark; the value after the gap starts anew
        {"gap", {{0, 0}, {10, 10}, {20, 0, pkGap}, {30, 10, pkAfterGap}, {40, 10}}, 0, 40, 150},
    };
    for (const TCase& c : cases) {
        TChartSeries s;
        Fill(s, c.pts);
        EXPECT_DOUBLE_EQ(Integrate(s, c.mn, c.mx), c.sum) << c.what;
    }
}

TEST(Integrate, ProgressOnlyWhenThePercentageChanges)
{
    TChartSeries s;
    for (int i = 0; i < 1000; ++i) s.AddPoint(i, 1);
    std::vector<int> seen;
    Integrate(s, 0, 1000, [&](int p) { seen.push_back(p); });
    // Must stop here on an empty list, because back() below needs an element.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // Whole percentages from 0 to 100 that only rise make at most 101 calls for the 1000 points.
    // The last one is 100 although the range ends beyond the last sample.
    EXPECT_LE(seen.size(), 101u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST(Integrate, ResultTexts)
{
    TDataBase db(nullptr, nullptr);
    AddCurve(db, {{0, 60}, {60, 60}, {120, 60}}, "_l/m");
    AddCurve(db, {{0, 2}, {10, 2}}, " °C ");
    db.Axis_MinMaxSet(0, 0, 120);
    const TIntegralRange r = IntegralRange(db, {});
    // A flow per minute integrated over seconds: 60 * 120 s = 7200, divided by 60 gives 120 l.
    // Without the flow flag the sum stays as it is and the trimmed unit gets "* s", as in the next
    // line. Curve 5 does not exist and yields "?".
    EXPECT_EQ(IntegralText(db, 0, r, true), "1.20000E+02 l");
    EXPECT_EQ(IntegralText(db, 1, r, false), "2.00000E+01 °C * s");
    EXPECT_EQ(IntegralText(db, 5, r, false), "?");
    EXPECT_EQ(IntegralResultText(-0.5, false, ""), "-5.00000E-01  * s");
}

TEST(IntegralRange, AxisAndCursorsWithTheirSources)
{
    TDataBase db(nullptr, nullptr);
    AddCurve(db, cFour);
    db.Axis_MinMaxSet(0, 5, 25);
    db.Cursor_FormatSet(0, "0.0");
    db.Cursor_FormatSet(2, "0.00");

    TIntegralRange r = IntegralRange(db, {});
    EXPECT_EQ(r.XMin, 5);
    EXPECT_EQ(r.XMax, 25);
    // The start is written with cursor format 0 and the end with format 2, also when the value
    // comes from the axis.
    EXPECT_EQ(IntegralRangeText(db, r, false), "5.0    (Zeitachse X)");
    EXPECT_EQ(IntegralRangeText(db, r, true), "25.00    (Zeitachse X)");

    TCursorPositions c;
    c.bShown[0] = true;
    c.X[0] = 10;
    // With only the first cursor shown it replaces the start alone; the end stays at the axis
    // maximum.
    r = IntegralRange(db, c);
    EXPECT_EQ(r.XMin, 10);
    EXPECT_EQ(r.SourceMin, srcCursor1);
    EXPECT_EQ(r.SourceMax, srcAxis);

    // cursor 2 left of cursor 1: the ends swap with their sources
    c.bShown[1] = true;
    c.X[1] = 7;
    r = IntegralRange(db, c);
    EXPECT_EQ(r.XMin, 7);
    EXPECT_EQ(r.XMax, 10);
    // The formats belong to the ends and do not move with the swap: the start keeps one decimal
    // though it now comes from the second cursor. The text counts cursors from 0, so srcCursor1
    // reads "Fadenkreuz 0".
    EXPECT_EQ(IntegralRangeText(db, r, false), "7.0    (Fadenkreuz 1)");
    EXPECT_EQ(IntegralRangeText(db, r, true), "10.00    (Fadenkreuz 0)");
}

TEST(IntegralCurves, ShownOrFlowCurves)
{
    TDataBase db(nullptr, nullptr);
    AddCurve(db, cFour);
    AddCurve(db, cFour, "_l/m");
    AddCurve(db, cFour, "_l/m");
    // Curve 1 now has the flow unit, module DRUV and channel H-F together, while curve 0 has none
    // of them.
    db.Settings().CurveList.GetItem(1)->sModulName.Value = "DRUV";
    db.Settings().CurveList.GetItem(1)->sChannelName.Value = "H-F";
    db.Curve_AxisSet(2, 0);
    // The parentheses around the vector keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(IntegralCurves(db, false), (std::vector<int>{0, 1}));
    EXPECT_EQ(IntegralCurves(db, true), (std::vector<int>{1}));
    db.Curve_AxisSet(1, 0); // a hidden flow curve is not offered
    EXPECT_TRUE(IntegralCurves(db, true).empty());
}

TEST(WindowRows, StatisticsAndLimitsOfTheShownCurves)
{
    TDataBase db(nullptr, nullptr);
    AddCurve(db, cFour);
    AddCurve(db, {{100, 1}, {110, 2}}); // no point in view
    AddCurve(db, {{0, 1}, {10, 5}, {20, 5}, {30, 1}});
    AddCurve(db, cFour); // hidden
    db.Curve_AxisSet(3, 0);
    TQisSettingsCurve& lim = *db.Settings().CurveList.GetItem(2);
    lim.LAlarm.Value = 2;
    lim.LValue1.Value = 3;
    // Marks a text from an earlier calculation, to show below that a curve with no point in view
    // does not have it overwritten.
    db.Settings().CurveList.GetItem(1)->SMin = "old";
    db.Axis_MinMaxSet(0, 0, 30);

    const TCalcRows st = StatisticsRows(db);
    // Title and unit stand only in the first row of each curve. T1 has no point in view and T3 is
    // hidden, so neither gets rows. For 1, 5, 5, 1 the mean is 3 and the deviation sqrt(16 / 3) =
    // 2.3094.
    const TCalcRows expect = {
        {"T0,°C", "Minimum=", "1.00"}, {"", "Maximum=", "4.00"}, {"", "Average=", "2.50"},
        {"", "STDEF=", "1.29099E+00"}, {"T2,°C", "Minimum=", "1.00"}, {"", "Maximum=", "5.00"},
        {"", "Average=", "3.00"},      {"", "STDEF=", "2.30940E+00"},
    };
    EXPECT_EQ(st, expect);
    const TQisSettingsCurve& c0 = *db.Settings().CurveList.GetItem(0);
    EXPECT_EQ(c0.ShowCalc, 2);
    EXPECT_DOUBLE_EQ(c0.Avg, 2.5);
    EXPECT_EQ(c0.SStd, "1.29099E+00");
    // a curve without a result keeps its texts
    EXPECT_EQ(db.Settings().CurveList.GetItem(1)->ShowCalc, 0);
    EXPECT_EQ(db.Settings().CurveList.GetItem(1)->SMin, "old");

    const TCalcRows lt = LimitRows(db);
    // Only T2 has a limit condition switched on, so it alone gets rows. The stored time is 20 in
    // seconds, while the row shows it as days and time of day.
    const TCalcRows lexpect = {{"T2,°C", "Out of limits time=", "0+00:00:20"},
                               {"", "Within limits time=", "0+00:00:10"}};
    EXPECT_EQ(lt, lexpect);
    EXPECT_TRUE(lim.ShowTime);
    EXPECT_DOUBLE_EQ(lim.AlarmTime, 20);
    EXPECT_EQ(lim.SNormalTime, "0+00:00:10");
}

TEST(WindowRows, CurveWithoutFormatShowsItsSinglesAndAveragesWithTheirDigits)
{
    // A file's channels come without a value format: a sample is shown with the
    // digits its Single holds (20.67, not 20.6700000762939), an average with
    // the seven significant digits of its samples and every digit before the
    // point, so it reads like them; values one apart stay apart near 2^24.
    const struct {
        std::vector<TPt> Pts;
        const char *Min, *Max, *Avg;
    } cases[] = {
        {{{0, 20.67f}, {10, 21.4f}}, "20.67", "21.4", "21.035"},
        {{{0, 0}, {10, 0}, {20, 10}}, "0", "10", "3.333333"},
        {{{0, 16777200}, {10, 16777202}}, "16777200", "16777202", "16777201"},
        {{{0, -0.001f}, {10, 1e-7f}}, "-0.001", "1E-7", "-0.00049995"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Min);
        TDataBase db(nullptr, nullptr);
        // Clears the format AddCurve has set, so that the texts come from the default formatting.
        AddCurve(db, c.Pts).sValueFormat.clear();
        db.Axis_MinMaxSet(0, 0, c.Pts.back().x);
        const TCalcRows st = StatisticsRows(db);
        // The rows are indexed below, so a wrong count has to end the test first.
        ASSERT_EQ(st.size(), 4u);
        EXPECT_EQ(st[0][2], c.Min);
        EXPECT_EQ(st[1][2], c.Max);
        EXPECT_EQ(st[2][2], c.Avg);
        const TQisSettingsCurve& sc = *db.Settings().CurveList.GetItem(0); // what the report prints
        EXPECT_EQ(sc.SMin, c.Min);
        EXPECT_EQ(sc.SMax, c.Max);
        EXPECT_EQ(sc.SAvg, c.Avg);
        // the table: the first sample is the smallest, the last the largest
        db.Table_SetFirstRow(0);
        EXPECT_EQ(db.Table_GetValue(0, 0), c.Min);
        EXPECT_EQ(db.Table_GetValue(0, static_cast<int>(c.Pts.size()) - 1), c.Max);
    }
    // the program's decimal separator
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    TDataBase db(nullptr, nullptr);
    AddCurve(db, {{0, 20.67f}}).sValueFormat.clear();
    // A sample is written with the digits its Single holds, while Curve_ValueText writes a double
    // with 15 significant digits, not the seven an average gets in the rows.
    EXPECT_EQ(db.Curve_SampleText(0, 20.67f, comma), "20,67");
    EXPECT_EQ(db.Curve_ValueText(0, 10.0 / 3, comma), "3,33333333333333");
}

TEST(ViewChangeTracker, CalculatesOnlyOnAChange)
{
    TDataBase db(nullptr, nullptr);
    AddCurve(db, cFour);
    AddCurve(db, cFour);
    db.Axis_MinMaxSet(0, 0, 30);
    TViewChangeTracker t;
    // The tracker asks this function which curves count, so hiding a curve is a change even when
    // the range stays the same.
    auto shown = [&db](int k) { return db.Curve_IsActive(k); };
    t.Clear();
    // Each call compares the view with the one remembered from the call before and remembers the
    // new one, so repeating it without a change returns false. After Clear nothing is remembered
    // and the next call reports a change.
    EXPECT_TRUE(t.HasViewChanged(db, shown));
    EXPECT_FALSE(t.HasViewChanged(db, shown));
    db.Curve_AxisSet(1, 0);
    EXPECT_TRUE(t.HasViewChanged(db, shown));
    EXPECT_FALSE(t.HasViewChanged(db, shown));
    db.Axis_MinMaxSet(0, 0, 20);
    EXPECT_TRUE(t.HasViewChanged(db, shown));
    AddCurve(db, cFour);
    EXPECT_TRUE(t.HasViewChanged(db, shown));
    EXPECT_FALSE(t.HasViewChanged(db, shown));
    t.Clear();
    EXPECT_TRUE(t.HasViewChanged(db, shown));
}
