#pragma once
// The viewer's chart as plain data: series with their samples, three axes, the
// title texts, the legend, the tool list (limit lines, text annotations, the
// legend scroll bar) and the print options. The data model (DataBase.h) is the
// only writer; the chart widget draws from it, and the table, statistics and
// reports read the samples here, so everything is testable without a window.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Colours are kept as the Windows colour value (0x00BBGGRR), the form the
// display-settings files store.
#include "foundation/uColor.h"
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;

// The colour a new series takes from the chart's palette by its position.
TColor DefaultSeriesColor(std::size_t Index);

struct TChartFont {
    std::string Name = "Arial";
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
};

// What a stored point is. A gap mark is the null point (x, 0) written for a gap;
// the first value after a gap is a null point that carries its real value. The
// drawn line breaks at a gap mark and starts again at the value after it.
enum TPointKind : uint8_t {
    pkValue = 0,
    pkGap = 1,
    pkAfterGap = 2,
};

// Line types of a series: line only, line with circle marks, marks only.
enum TSeriesType : int {
    stFastLine = 0,
    stLine = 1,
    stPoint = 2,
};

class TChartSeries {
public:
    // Samples: X in seconds after the file's start time, Y the physical value
    // (the files hold Singles, so float keeps them exactly).
    std::vector<double> X;
    std::vector<float> Y;
    std::vector<uint8_t> Kind;

    std::string sTitle;
    TColor nColor = 0;
    int nWidth = 1;
    TSeriesType nType = stFastLine;
    bool bMarks = false;        // circle marks shown (types 1 and 2)
    bool bActive = true;        // shown
    int nVertAxis = 1;          // 1 left, 2 right
    std::string sValueFormat;   // number format of its values (table, statistics, report)
    int nTag = 0;               // channel index in the file
    bool bBreakAtNulls = false; // set by the first gap: nulls are not painted

    std::size_t Count() const { return X.size(); }
    bool IsNull(std::size_t i) const { return Kind[i] != pkValue; }

    void Reserve(std::size_t n);
    void AddPoint(double x, float y) { Add(x, y, pkValue); }
    void AddGap(double x) { Add(x, 0.0f, pkGap); }
    void AddAfterGap(double x, float y) { Add(x, y, pkAfterGap); }
    void Clear();

    // Ranges over the stored points (0 and 0 when empty); gap marks do not widen
    // the value range, their 0 is no measured value.
    double XMin() const { return Count() ? FXMin : 0.0; }
    double XMax() const { return Count() ? FXMax : 0.0; }
    bool HasValues() const { return FYMin <= FYMax; }
    double YMin() const { return HasValues() ? FYMin : 0.0; }
    double YMax() const { return HasValues() ? FYMax : 0.0; }

private:
    void Add(double x, float y, TPointKind k)
    {
        if (X.empty() || x < FXMin) FXMin = x;
        if (X.empty() || x > FXMax) FXMax = x;
        if (k != pkGap) {
            if (y < FYMin) FYMin = y;
            if (y > FYMax) FYMax = y;
        }
        X.push_back(x);
        Y.push_back(y);
        Kind.push_back(k);
    }
    double FXMin = 0, FXMax = 0;
    double FYMin = std::numeric_limits<double>::infinity();
    double FYMax = -std::numeric_limits<double>::infinity();
};

struct TChartAxis {
    std::string sTitle;
    TChartFont TitleFont;
    TChartFont LabelFont;
    bool bAuto = true;
    bool bAutoRound = false;      // value axes: automatic ends rounded to label steps
    double Min = 0, Max = 0;      // the fixed range (used while not automatic)
    double Inc = 0;               // desired label increment, 0 = automatic
    std::string sFormat;          // number format of the labels
    std::string sDateTimeFormat;  // bottom axis with time types 1 and 2
    bool bGrid = false;
    bool bVisible = false;
    bool bRoundFirstLabel = true; // bottom axis: only for time type 0
    int nLabelSize = 0;           // label area in pixels, 0 = automatic
};

// A title, foot, sub-title or sub-foot: lines of text.
struct TChartText {
    std::vector<std::string> Lines;
    TChartFont Font;
    bool bVisible = true;
};

struct TChartLegend {
    TChartFont Font;
    bool bCheckBoxes = true;
    TChartText Title;            // shown only in the extended views
    int nVertSpacing = 0;        // pixels between items
};

enum TToolKind : int {
    tkLimitLine = 0,
    tkText = 1,
    tkLegendScrollBar = 2,
};

enum TPenStyle : int {
    psSolid = 0,
    psDash = 1,
    psDashDotDot = 4,
};

struct TChartTool {
    TToolKind Kind = tkLimitLine;
    bool bActive = true;
    // limit line: a horizontal line at Value on the vertical axis nVertAxis
    double Value = 0;
    TPenStyle nPenStyle = psSolid;
    int nPenWidth = 1;
    TColor nColor = clBlack;
    int nVertAxis = 1;
    bool bDraggable = false;
    // text annotation: text and the left/top corner in percent of the chart
    std::string sText;
    int nLeft = 0, nTop = 0;
    TChartFont Font;
    int nTag = 0; // 1 while selected for moving
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

struct TChartState {
    std::vector<std::unique_ptr<TChartSeries>> Series;
    TChartAxis Axes[3]; // 0 bottom, 1 left, 2 right
    TChartText Title, Foot, SubTitle, SubFoot;
    TChartLegend Legend;
    std::vector<TChartTool> Tools;
    TRect PrintMargins;
    bool bPrintProportional = true;

    TChartSeries& AddSeries();
    int SeriesCount() const { return static_cast<int>(Series.size()); }
    // The number of tools after the add: the new tool's 1-based position.
    int AddTool(const TChartTool& Tool);
};
