/*
 * Computes the figures for the visible time range of a chart, namely minimum, maximum, average and
 * standard deviation, time inside and outside the limits, and the integral, and turns them into
 * localized text rows. The calculations on a TChartSeries stand alone; overloads taking a
 * TDataBase feed them the range of axis 0 and store the results in the curve's settings entry. The
 * row builders call those overloads first and then add the formatted texts to the same entry. For
 * the integral, IntegralRange picks the bounds from axis and cursors, and IntegralText integrates
 * between them. Gap marks split a curve and contribute no value.
 */
#include "viewer/DataBaseCalc.h"

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

TResString rsCalcCaption("Calculation");
TResString rsCalcCurve("Curve");
TResString rsCalcParameter("Parameter");
TResString rsCalcValue("Value");
TResString rsCalcMinimum("Minimum=");
TResString rsCalcMaximum("Maximum=");
TResString rsCalcAverage("Average=");
TResString rsCalcStdDev("STDEF=");
TResString rsLimitCaption("Limits");
TResString rsLimitOut("Out of limits time=");
TResString rsLimitIn("Within limits time=");
TResString rsIntegralCaption("Numerische Integration");
TResString rsFlowCaption("Berechnung des Durchflusses");
TResString rsIntegralStart("Beginn");
TResString rsIntegralEnd("Ende");
TResString rsIntegralSelect("Auswahl der Kurve:");
TResString rsIntegralResult("Ergebnis:");
TResString rsIntegralCalc("Berechnen");
TResString rsIntegralClose("Ende");
TResString rsIntegralAxis("(Zeitachse X)");
// The parenthesis stays open here because IntegralRangeText appends the cursor number and closes
// it, as in "(Cross hair 0)".
TResString rsIntegralCursor("(Fadenkreuz");

namespace {

const TLanguageRes Table[] = {
    {&rsCalcCaption, "Calculation", "Berechnungen", "Calculs"},
    {&rsCalcCurve, "Curve", "Kurve", "Courbe"},
    {&rsCalcParameter, "Parameter", "Parameter", "Paramètre"},
    {&rsCalcValue, "Value", "Wert", "Valeur"},
    {&rsCalcMinimum, "Minimum=", "Minimum=", "Minimum="},
    {&rsCalcMaximum, "Maximum=", "Maximum=", "Maximum="},
    {&rsCalcAverage, "Average=", "Durchschnitt=", "Moyen="},
    {&rsCalcStdDev, "STDEF=", "Std.-Abweichung=", "STDEF="},
    {&rsLimitCaption, "Limits", "Limite", "Limite"},
    {&rsLimitOut, "Out of limits time=", "Ausserhalb der Limite=", "Hors de la limite de temps="},
    {&rsLimitIn, "Within limits time=", "Innerhalb der Limite=", "dans la limite de temps="},
    {&rsIntegralCaption, "Numerical integration", "Numerische Integration", "Intégration numérique"},
    {&rsFlowCaption, "Calculation of the flow", "Berechnung des Durchflusses", "Calcul du débit"},
    {&rsIntegralStart, "Start", "Beginn", "Début"},
    {&rsIntegralEnd, "End", "Ende", "Fin"},
    {&rsIntegralSelect, "Select the curve:", "Auswahl der Kurve:", "Choix de la courbe :"},
    {&rsIntegralResult, "Result:", "Ergebnis:", "Résultat :"},
    {&rsIntegralCalc, "Calculate", "Berechnen", "Calculer"},
    {&rsIntegralClose, "Close", "Ende", "Fermer"},
    {&rsIntegralAxis, "(time axis X)", "(Zeitachse X)", "(axe de temps X)"},
    {&rsIntegralCursor, "(Cross hair", "(Fadenkreuz", "(Réticule"},
};

// Number texts of these windows always take "." as the decimal separator.
TFormatSettings PointFormat()
{
    // Works on a copy, so the global FormatSettings keep their own separator for the rest of the
    // program.
    TFormatSettings fs = FormatSettings;
    fs.DecimalSeparator = '.';
    return fs;
}

// One digit before the point, five after it and a signed exponent of at least two digits, so
// 0.0123 becomes 1.23000E-02.
const char* const cStdFormat = "0.00000E+00";

} // namespace

std::span<const TLanguageRes> CalcLanguageTable() { return Table; }

// ---- the points of the window ----

bool InsidePointRange(const TChartSeries& S, double XMin, double XMax, std::size_t& First, std::size_t& Last)
{
    // Both bounds and the sample times are compared as whole microseconds, so rounding noise in
    // the doubles cannot push a point lying on a bound out of the range.
    const int64_t lo = SecondsToMicros(XMin), hi = SecondsToMicros(XMax);
    // the first point at or after a time, by halving over the sorted times
    auto from = [&S](int64_t t) {
        // Invariant: points before a are earlier than t, points from b on are not. The loop ends
        // when both meet, and it yields Count() if no point is late enough.
        std::size_t a = 0, b = S.Count();
        while (a < b) {
            const std::size_t mid = a + (b - a) / 2;
            if (SecondsToMicros(S.X(mid)) < t) a = mid + 1;
            else b = mid;
        }
        return a;
    };
    First = from(lo);
    // Searching for hi + 1 finds the first point after XMax, which keeps a point exactly at XMax
    // inside the range.
    const std::size_t end = from(hi + 1); // the times are bounded far below INT64_MAX
    // Covers an empty series, a range between two points and XMin above XMax. First has been
    // written by then, but Last has not, so callers must use neither after false. Past this check
    // end is at least 1 and end - 1 cannot wrap.
    if (First >= end) return false;
    Last = end - 1;
    return true;
}

// ---- statistics ----

namespace {

// Calls Run(a, b) for each stretch a .. b-1 of First .. Last without a gap mark.
template <typename F>
void ForEachValueRun(const TChartSeries& S, std::size_t First, std::size_t Last, F Run)
{
    // A series without a kinds array has no gap marks, so the whole range is a single run.
    const uint8_t* kinds = S.Kinds();
    if (!kinds) {
        Run(First, Last + 1);
        return;
    }
    // start is the first sample of the run still open, i the sample being examined. With First 0,
    // Last 5 and a gap mark at 2, the calls are Run(0, 2) and Run(3, 6).
    std::size_t start = First, i = First;
    // a gap mark is the pair 01: found in a word by a low bit set without its high bit
    auto noGap = [](uint64_t w) { return (w & 0x5555555555555555ull & ~(w >> 1)) == 0; };
    while (i <= Last) {
        // four kinds to a byte: 32 samples without a gap mark are passed at once, then 4
        if ((i & 31) == 0 && i + 31 <= Last) {
            uint64_t w;
            std::memcpy(&w, kinds + (i >> 2), sizeof w);
            if (noGap(w)) {
                // start is left alone, so the open run simply grows across the skipped block.
                i += 32;
                continue;
            }
        }
        if ((i & 3) == 0 && i + 3 <= Last) {
            if (noGap(kinds[i >> 2])) {
                i += 4;
                continue;
            }
        }
        if (((kinds[i >> 2] >> ((i & 3) * 2)) & 3) == pkGap) {
            // The check drops empty runs, which a gap mark at First or two adjacent marks would
            // otherwise produce. RangeAndSum relies on this because it reads y[a] at once.
            if (start < i) Run(start, i);
            start = i + 1;
        }
        ++i;
    }
    // Closes the run that reaches the end of the range. If Last itself is a gap mark, start is
    // Last + 1 and nothing is left to report.
    if (start <= Last) Run(start, Last + 1);
}

// Range and sum of y[a .. b-1] (b > a), in four independent lanes.
void RangeAndSum(const float* y, std::size_t a, std::size_t b, float& mn, float& mx, double& sum)
{
    // Each lane starts from a real sample, so a lane that gets no further values cannot distort
    // the merged extremes. Separate lanes also let the compiler use vector instructions without
    // reordering floating-point additions.
    float mn4[4] = {y[a], y[a], y[a], y[a]}, mx4[4] = {y[a], y[a], y[a], y[a]};
    double s4[4] = {0, 0, 0, 0};
    std::size_t i = a;
    for (; i + 4 <= b; i += 4)
        for (int l = 0; l < 4; ++l) {
            const float v = y[i + l];
            mn4[l] = v < mn4[l] ? v : mn4[l];
            mx4[l] = v > mx4[l] ? v : mx4[l];
            s4[l] += v;
        }
    // The up to three samples left over go into lane 0.
    for (; i < b; ++i) {
        mn4[0] = y[i] < mn4[0] ? y[i] : mn4[0];
        mx4[0] = y[i] > mx4[0] ? y[i] : mx4[0];
        s4[0] += y[i];
    }
    // The results are merged into what the caller already holds, so mn and mx must be seeded
    // before the first run and sum must start at 0.
    for (int l = 0; l < 4; ++l) {
        mn = mn4[l] < mn ? mn4[l] : mn;
        mx = mx4[l] > mx ? mx4[l] : mx;
    }
    sum += (s4[0] + s4[1]) + (s4[2] + s4[3]);
}

// Sums of (y - Mean)^2 and of y - Mean over y[a .. b-1].
void Deviations(const float* y, std::size_t a, std::size_t b, double Mean, double& sq, double& dev)
{
    double q4[4] = {0, 0, 0, 0}, d4[4] = {0, 0, 0, 0};
    std::size_t i = a;
    for (; i + 4 <= b; i += 4)
        for (int l = 0; l < 4; ++l) {
            const double d = y[i + l] - Mean;
            q4[l] += d * d;
            d4[l] += d;
        }
    for (; i < b; ++i) {
        const double d = y[i] - Mean;
        q4[0] += d * d;
        d4[0] += d;
    }
    sq += (q4[0] + q4[1]) + (q4[2] + q4[3]);
    dev += (d4[0] + d4[1]) + (d4[2] + d4[3]);
}

} // namespace

// ShowCalc tells how much of the result is usable: 1 for a single value, which has no deviation,
// and 2 when Std is valid too. Without any value the result keeps its defaults apart from Count.
TCurveStatistics CalcPointStatistics(const TChartSeries& S, std::size_t First, std::size_t Last)
{
    TCurveStatistics r;
    // An empty series ends here as well, so Count() - 1 below cannot wrap around.
    if (First >= S.Count() || Last < First) return r;
    Last = std::min(Last, S.Count() - 1);
    const float* y = S.Values();

    // first pass: count, range, sum
    std::size_t n = 0;
    float mn = 0, mx = 0;
    double sum = 0;
    ForEachValueRun(S, First, Last, [&](std::size_t a, std::size_t b) {
        // The first value found seeds the range; starting from 0 would report a minimum of 0 for a
        // curve that is positive throughout.
        if (n == 0) mn = mx = y[a];
        RangeAndSum(y, a, b, mn, mx, sum);
        n += b - a;
    });
    r.Count = n;
    if (n == 0) return r;
    r.Min = mn;
    r.Max = mx;
    if (n == 1) {
        r.Avg = mn; // exactly the one value
        r.ShowCalc = 1;
        return r;
    }
    r.Avg = sum / static_cast<double>(n);
    // second pass: squares around the mean; the sum of the deviations corrects
    // the rounding of the mean
    double sq = 0, dev = 0;
    ForEachValueRun(S, First, Last, [&](std::size_t a, std::size_t b) { Deviations(y, a, b, r.Avg, sq, dev); });
    // Sample variance with n - 1 as divisor, which is why n == 1 has returned above. For 1, 2, 3,
    // 4 the mean is 2.5, sq is 5 and dev is 0, giving 5 / 3 and a Std of about 1.291.
    const double var = (sq - dev * dev / static_cast<double>(n)) / static_cast<double>(n - 1);
    // Rounding can leave var slightly below zero for nearly constant values, and the root would
    // then be NaN.
    r.Std = var > 0 ? std::sqrt(var) : 0.0;
    r.ShowCalc = 2;
    return r;
}

TCurveStatistics CalcStatistics(const TChartSeries& S, double XMin, double XMax)
{
    std::size_t first, last;
    if (!InsidePointRange(S, XMin, XMax, first, last)) return {};
    return CalcPointStatistics(S, first, last);
}

TCurveStatistics CalcStatistics(TDataBase& DataBase, int Curve)
{
    TCurveStatistics r;
    if (!DataBase.Curve_IsValid(Curve)) return r;
    const TChartSeries& s = *DataBase.Chart().Series[Curve];
    r = CalcStatistics(s, DataBase.Axis_MinGet(0), DataBase.Axis_MaxGet(0));
    // The settings list can be shorter than the list of curves; the result is then returned but
    // not stored. A range without values still overwrites the stored figures, so no old ones
    // remain.
    if (Curve < DataBase.Settings().CurveList.Count()) {
        TQisSettingsCurve& c = *DataBase.Settings().CurveList.GetItem(Curve);
        c.ShowCalc = r.ShowCalc;
        c.Min = r.Min;
        c.Max = r.Max;
        c.Avg = r.Avg;
        c.Std = r.Std;
    }
    return r;
}

// ---- limit times ----

TCurveLimitTimes CalcLimitTimes(const TChartSeries& S, const TQisSettingsCurve& Limits, double XMin, double XMax)
{
    TCurveLimitTimes r;
    if (Limits.LAlarm.Value == 0) return r;
    std::size_t first, last;
    // A duration needs two points, so a range holding just one gives no times.
    if (!InsidePointRange(S, XMin, XMax, first, last) || last <= first) return r;
    bool anyValue = false;
    for (std::size_t i = first; i < last; ++i) {
        const bool gap = S.Kind(i) == pkGap;
        anyValue = anyValue || !gap;
        if (gap) continue; // the time until the next value is not measured
        // Each value counts as holding until the next point. With points at 0, 10 and 25 s, the
        // first in alarm and the second not, AlarmTime is 10 and NormalTime 15; the last point
        // only ends the interval before it.
        const double dt = S.X(i + 1) - S.X(i);
        (Limits.IsAlarm(S.Y(i)) ? r.AlarmTime : r.NormalTime) += dt;
    }
    // The loop does not look at the last point, so it is tested here: a range whose only value
    // comes last is still shown, with both times 0.
    r.ShowTime = anyValue || S.Kind(last) != pkGap;
    return r;
}

TCurveLimitTimes CalcLimitTimes(TDataBase& DataBase, int Curve)
{
    TCurveLimitTimes r;
    if (!DataBase.Curve_IsValid(Curve) || Curve >= DataBase.Settings().CurveList.Count()) return r;
    TQisSettingsCurve& c = *DataBase.Settings().CurveList.GetItem(Curve);
    r = CalcLimitTimes(*DataBase.Chart().Series[Curve], c, DataBase.Axis_MinGet(0), DataBase.Axis_MaxGet(0));
    c.ShowTime = r.ShowTime;
    c.AlarmTime = r.AlarmTime;
    c.NormalTime = r.NormalTime;
    return r;
}

std::string FormatDuration(double Days)
{
    // whole milliseconds first, so that a time a hair below a full day or
    // second does not show the day or the second it rounds to twice
    const double ms = std::round(Days * 86400000.0);
    // Must come before the cast to int64_t, which is undefined for NaN and infinity.
    if (!std::isfinite(ms)) return "?";
    // For 90061 s, ms is 90061000, which gives day 1 and a rest of 3661000 ms, or 1 h 1 min 1 s.
    // At 86399.9996 s the rounding has already made 86400000 ms, so the result is day 1 with rest
    // 0.
    const double day = std::floor(ms / 86400000.0);
    const double rest = ms - day * 86400000.0;
    return IntToStr(static_cast<int64_t>(day)) + "+" + FormatDateTimeType(2, rest / 86400000.0);
}

// ---- window rows ----

namespace {

// The average of a curve in the curve's value format. Without one it has the
// seven significant digits its samples hold (and every digit before the
// point), so that it reads like the minimum and maximum beside it ("21.035",
// not the "21.0349998474121" of the Singles widened).
std::string AverageText(const TDataBase& db, int Curve, double Avg, const TFormatSettings& fs)
{
    if (!db.Curve_FormatGet(Curve).empty() || !std::isfinite(Avg)) return db.Curve_ValueText(Curve, Avg, fs);
    int whole = 1;
    // Counts the digits before the point, up to 15, about what a double can hold. 12345678.9 gives
    // 8 and is shown with eight digits, while 21.0349998 gives 2 and keeps the minimum of seven.
    for (double a = std::fabs(Avg); a >= 10 && whole < 15; a /= 10) ++whole;
    return FloatToStrF(Avg, ffGeneral, std::max(7, whole), 0, fs);
}

} // namespace

TCalcRows StatisticsRows(TDataBase& DataBase)
{
    TCalcRows rows;
    const TFormatSettings fs = PointFormat();
    for (int k = 0; k < DataBase.Curve_Count(); ++k) {
        if (!DataBase.Curve_IsActive(k)) continue;
        const TCurveStatistics st = CalcStatistics(DataBase, k);
        // CalcStatistics also returns figures for a curve without a settings entry, so the index
        // has to be checked before GetItem.
        if (st.ShowCalc == 0 || k >= DataBase.Settings().CurveList.Count()) continue;
        TQisSettingsCurve& c = *DataBase.Settings().CurveList.GetItem(k);
        // the extremes are samples
        c.SMin = DataBase.Curve_SampleText(k, static_cast<float>(st.Min), fs);
        c.SMax = DataBase.Curve_SampleText(k, static_cast<float>(st.Max), fs);
        c.SAvg = AverageText(DataBase, k, st.Avg, fs);
        // A single value has no deviation; its text stays empty but the row is still added, so
        // each listed curve takes four rows.
        c.SStd = st.ShowCalc > 1 ? FormatFloat(cStdFormat, st.Std, fs) : "";
        rows.push_back({DataBase.Curve_NameUnitGet(k), rsCalcMinimum.Text(), c.SMin});
        rows.push_back({"", rsCalcMaximum.Text(), c.SMax});
        rows.push_back({"", rsCalcAverage.Text(), c.SAvg});
        rows.push_back({"", rsCalcStdDev.Text(), c.SStd});
    }
    return rows;
}

TCalcRows LimitRows(TDataBase& DataBase)
{
    TCalcRows rows;
    for (int k = 0; k < DataBase.Curve_Count(); ++k) {
        if (!DataBase.Curve_IsActive(k)) continue;
        const TCurveLimitTimes t = CalcLimitTimes(DataBase, k);
        if (!t.ShowTime) continue;
        // CalcLimitTimes sets ShowTime only after checking the curve against CurveList, so the
        // index is valid here.
        TQisSettingsCurve& c = *DataBase.Settings().CurveList.GetItem(k);
        c.SAlarmTime = FormatDuration(t.AlarmTime / 86400.0);
        c.SNormalTime = FormatDuration(t.NormalTime / 86400.0);
        rows.push_back({DataBase.Curve_NameUnitGet(k), rsLimitOut.Text(), c.SAlarmTime});
        rows.push_back({"", rsLimitIn.Text(), c.SNormalTime});
    }
    return rows;
}

// With the flags forgotten, the next HasViewChanged reports a change as soon as there is a curve.
// With no curves, only an axis range other than 0 to 0 does so.
void TViewChangeTracker::Clear()
{
    FChannels.clear();
    FXMin = FXMax = 0;
}

// Compares and remembers in one step: a second call on an unchanged view returns false, so each
// observer needs its own tracker.
bool TViewChangeTracker::HasViewChanged(const TDataBase& DataBase, const std::function<bool(int Curve)>& Flag)
{
    const double mn = DataBase.Axis_MinGet(0), mx = DataBase.Axis_MaxGet(0);
    const int n = DataBase.Curve_Count();
    bool changed = false;
    if (static_cast<int>(FChannels.size()) != n) {
        FChannels.assign(n, -1); // every flag differs from what is stored
        FXMin = mn;
        FXMax = mx;
        changed = true;
    }
    // The loop does not stop at the first difference, because the remaining flags must be stored
    // too or they would be reported again on the next call.
    for (int k = 0; k < n; ++k) {
        const int f = Flag(k) ? 1 : 0;
        if (FChannels[k] != f) changed = true;
        FChannels[k] = f;
    }
    if (mn != FXMin || mx != FXMax) changed = true;
    FXMin = mn;
    FXMax = mx;
    return changed;
}

// ---- integral ----

TIntegralRange IntegralRange(const TDataBase& DataBase, const TCursorPositions& Cursors)
{
    TIntegralRange r;
    r.XMin = DataBase.Axis_MinGet(0);
    r.XMax = DataBase.Axis_MaxGet(0);
    // Each shown cursor replaces only its own bound, so one cursor can be combined with the
    // opposite end of the axis.
    if (Cursors.bShown[0]) {
        r.XMin = Cursors.X[0];
        r.SourceMin = srcCursor1;
    }
    if (Cursors.bShown[1]) {
        r.XMax = Cursors.X[1];
        r.SourceMax = srcCursor2;
    }
    // The sources are swapped along with the bounds so that the text still names the right origin.
    // With cursor 0 at 50 and cursor 1 at 20, the range is 20 to 50 and its start comes from
    // srcCursor2.
    if (r.XMin > r.XMax) {
        std::swap(r.XMin, r.XMax);
        std::swap(r.SourceMin, r.SourceMax);
    }
    return r;
}

std::string IntegralRangeText(const TDataBase& DataBase, const TIntegralRange& Range, bool bEnd)
{
    const TRangeSource src = bEnd ? Range.SourceMax : Range.SourceMin;
    std::string s = bEnd ? DataBase.GetXValueStr(3, Range.XMax) : DataBase.GetXValueStr(2, Range.XMin);
    s += "    ";
    switch (src) {
    case srcCursor1: s += rsIntegralCursor.Text() + " 0)"; break;
    case srcCursor2: s += rsIntegralCursor.Text() + " 1)"; break;
    default: s += rsIntegralAxis.Text(); break;
    }
    return s;
}

std::vector<int> IntegralCurves(const TDataBase& DataBase, bool bFlow)
{
    std::vector<int> r;
    for (int k = 0; k < DataBase.Curve_Count(); ++k)
        if (bFlow ? DataBase.IsFlowCurve(k) : DataBase.Curve_IsActive(k)) r.push_back(k);
    return r;
}

// Trapezoidal rule over the straight lines between neighbouring points, cut off at XMin and XMax.
// Progress may be empty; otherwise it gets percentages of the point index and is called only when
// the whole number changes.
double Integrate(const TChartSeries& S, double XMin, double XMax, const std::function<void(int)>& Progress)
{
    const std::size_t n = S.Count();
    double sum = 0;
    int shown = -1;
    auto progress = [&](std::size_t i) {
        if (!Progress || n == 0) return;
        const int p = static_cast<int>(static_cast<double>(i) * 100.0 / static_cast<double>(n));
        if (p != shown) {
            shown = p;
            Progress(p);
        }
    };
    std::size_t j = S.LowerBound(XMin);
    progress(j);
    // j is the right end of an interval and j - 1 is read below, so it must be at least 1.
    if (j == 0) j = 1;
    for (; j < n; ++j) {
        const double xa = S.X(j - 1), xb = S.X(j);
        if (xa >= XMax) break;
        progress(j);
        const double lo = std::max(xa, XMin), hi = std::min(xb, XMax);
        // Also skips two points with the same time, which keeps xb - xa from being zero in the
        // slope.
        if (!(hi > lo)) continue;
        // An interval touching a gap mark at either end adds nothing; the curve is not bridged
        // across it.
        if (S.Kind(j - 1) == pkGap || S.Kind(j) == pkGap) continue;
        const double ya = S.Y(j - 1), yb = S.Y(j);
        const double slope = (yb - ya) / (xb - xa);
        // Values at the cut ends are interpolated. For points (0, 0) and (10, 20) with XMin 5, the
        // slope is 2, ylo is 10 and yhi is 20, which adds 15 * 5 = 75.
        const double ylo = ya + slope * (lo - xa), yhi = ya + slope * (hi - xa);
        sum += (ylo + yhi) / 2 * (hi - lo);
    }
    // Reports completion even if the loop stopped at XMax or the series is empty.
    if (Progress && shown != 100) Progress(100);
    return sum;
}

std::string IntegralResultText(double Sum, bool bFlow, const std::string& sUnit)
{
    const TFormatSettings fs = PointFormat();
    // Sum is value times seconds, so a flow in litres per minute is divided by 60: 30 l/min over
    // 120 s sums to 3600 and shows 60 l.
    if (bFlow) return FormatFloat(cStdFormat, Sum / 60, fs) + " l";
    return FormatFloat(cStdFormat, Sum, fs) + " " + TDataBase::AddUnit("", sUnit) + " * s";
}

std::string IntegralText(const TDataBase& DataBase, int Curve, const TIntegralRange& Range, bool bFlow,
                         const std::function<void(int)>& Progress)
{
    if (!DataBase.Curve_IsValid(Curve)) return "?";
    const double sum = Integrate(*DataBase.Chart().Series[Curve], Range.XMin, Range.XMax, Progress);
    return IntegralResultText(sum, bFlow, DataBase.Curve_UnitGet(Curve));
}
