#pragma once
// Computations over the visible part of the curves: statistics (minimum,
// maximum, average, spread), the time out of and within limits, and the
// integral between two times; with the texts and rows the statistics window,
// the limit window, the integral dialog and the printed report show.
//
// Gap marks (the null points written for a gap) are no measured values: they
// take no part in any of these numbers. The first value after a gap does, it
// carries a real value.
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"
#include "viewer/DataBase.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// ---- texts ----
extern TResString rsCalcCaption;     // "Calculation"
extern TResString rsCalcCurve;       // "Curve"
extern TResString rsCalcParameter;   // "Parameter"
extern TResString rsCalcValue;       // "Value"
extern TResString rsCalcMinimum;     // "Minimum="
extern TResString rsCalcMaximum;     // "Maximum="
extern TResString rsCalcAverage;     // "Average="
extern TResString rsCalcStdDev;      // "STDEF="
extern TResString rsLimitCaption;    // "Limits"
extern TResString rsLimitOut;        // "Out of limits time="
extern TResString rsLimitIn;         // "Within limits time="
extern TResString rsIntegralCaption; // "Numerische Integration"
extern TResString rsFlowCaption;     // "Berechnung des Durchflusses"
extern TResString rsIntegralStart;   // "Beginn"
extern TResString rsIntegralEnd;     // "Ende"
extern TResString rsIntegralSelect;  // "Auswahl der Kurve:"
extern TResString rsIntegralResult;  // "Ergebnis:"
extern TResString rsIntegralCalc;    // "Berechnen"
extern TResString rsIntegralClose;   // "Ende" (the button)
extern TResString rsIntegralAxis;    // "(Zeitachse X)"
extern TResString rsIntegralCursor;  // "(Fadenkreuz"

// The rows of these texts (English, German, French); the viewer adds them to its table.
std::span<const TLanguageRes> CalcLanguageTable();

// ---- the points of the window ----

// The points of a series inside the time window XMin..XMax, both ends
// included, times compared in whole microseconds (a record time a hair off
// the window's edge belongs to it). The chart draws a line on to the first
// point after the window, but a number of the window counts only the points
// it shows. False when there is none.
bool InsidePointRange(const TChartSeries& S, double XMin, double XMax, std::size_t& First, std::size_t& Last);

// ---- statistics ----

struct TCurveStatistics {
    int ShowCalc = 0; // 0 no value in range, 1 one value, 2 full result
    std::size_t Count = 0;
    double Min = 0, Max = 0, Avg = 0;
    double Std = 0; // sample standard deviation; 0 with fewer than two values
};

// Over the values of S from First to Last (gap marks left out). The spread is
// taken around the mean in a second pass, so large offsets keep it exact.
TCurveStatistics CalcPointStatistics(const TChartSeries& S, std::size_t First, std::size_t Last);
// Over the points of S inside XMin..XMax.
TCurveStatistics CalcStatistics(const TChartSeries& S, double XMin, double XMax);
// For curve Curve over the bottom axis' range; the result is also kept in the
// settings curve (ShowCalc, Min, Max, Avg, Std; the texts are not touched).
TCurveStatistics CalcStatistics(TDataBase& DataBase, int Curve);

// ---- limit times ----

struct TCurveLimitTimes {
    bool ShowTime = false;
    double AlarmTime = 0, NormalTime = 0; // seconds out of and within limits
};

// Over the points inside XMin..XMax, from the first of them to the last: each
// state (out of limits or not, by the settings curve's IsAlarm) holds from its
// point up to the next point; the time from a gap mark to the value after it
// belongs to neither. No result without limits (LAlarm 0), with fewer than two
// points inside, or when every point inside is a gap mark.
TCurveLimitTimes CalcLimitTimes(const TChartSeries& S, const TQisSettingsCurve& Limits, double XMin, double XMax);
// For curve Curve over the bottom axis' range; kept in the settings curve
// (ShowTime, AlarmTime, NormalTime).
TCurveLimitTimes CalcLimitTimes(TDataBase& DataBase, int Curve);

// Whole days, "+", the time of day in the long time format: 1.0423727 -> "1+01:01:01".
std::string FormatDuration(double Days);

// ---- window rows ----

using TCalcRow = std::vector<std::string>; // the cell texts of one row
using TCalcRows = std::vector<TCalcRow>;

// Recalculates every shown curve (keeping results and texts in its settings
// curve) and gives the statistics window's rows: per curve with a result the
// name with unit and "Minimum=", then "Maximum=", "Average=", "STDEF=".
TCalcRows StatisticsRows(TDataBase& DataBase);
// The same for the limit window: "Out of limits time=", "Within limits time=".
TCalcRows LimitRows(TDataBase& DataBase);

// Whether a window over the shown curves has to calculate again: the number of
// curves, a curve's flag or the bottom axis' range changed since the last call.
class TViewChangeTracker {
public:
    // The next call reports a change.
    void Clear();
    bool HasViewChanged(const TDataBase& DataBase, const std::function<bool(int Curve)>& Flag);

private:
    std::vector<int> FChannels;
    double FXMin = 0, FXMax = 0;
};

// ---- integral ----

// Where the ends of the integral's range come from.
enum TRangeSource : int {
    srcAxis = 0,    // the time axis
    srcCursor1 = 1, // measuring cursor 1
    srcCursor2 = 2, // measuring cursor 2
};

// The measuring cursors' X values, where a cursor is shown.
struct TCursorPositions {
    bool bShown[2] = {false, false};
    double X[2] = {0, 0};
};

struct TIntegralRange {
    double XMin = 0, XMax = 0;
    TRangeSource SourceMin = srcAxis, SourceMax = srcAxis;
};

// The bottom axis' range narrowed to the shown cursors (cursor 1 the start,
// cursor 2 the end), the ends swapped with their sources when reversed.
TIntegralRange IntegralRange(const TDataBase& DataBase, const TCursorPositions& Cursors);
// The text of the start (bEnd false) or the end of the range with its source.
std::string IntegralRangeText(const TDataBase& DataBase, const TIntegralRange& Range, bool bEnd);
// The curves the dialog offers: the flow curves, or every shown curve.
std::vector<int> IntegralCurves(const TDataBase& DataBase, bool bFlow);

// Trapezoid sum of S over XMin..XMax: each segment is cut to the range with
// linearly interpolated ends, nothing is extrapolated before the first or after
// the last point, and a segment into or out of a gap mark adds nothing.
// Progress, when given, gets the percentage of the points passed whenever it
// changes, and 100 at the end.
double Integrate(const TChartSeries& S, double XMin, double XMax, const std::function<void(int)>& Progress = {});
// "0.00000E+00" of the sum, then " l" for a flow (litres from l/min × s), else
// a blank, the trimmed unit and " * s".
std::string IntegralResultText(double Sum, bool bFlow, const std::string& sUnit);
// The result text of curve Curve over Range.
std::string IntegralText(const TDataBase& DataBase, int Curve, const TIntegralRange& Range, bool bFlow,
                         const std::function<void(int)>& Progress = {});
