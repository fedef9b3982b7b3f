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
#include <algorithm>
#include <string>
#include <type_traits>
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

// A growable array of plain values for millions of samples. It stays one
// contiguous block; a large one grows by remapping its pages, so growing copies
// nothing and never holds the old and the new block at once, and capacity not
// yet written takes no memory.
class TSampleBuffer {
public:
    TSampleBuffer() = default;
    ~TSampleBuffer();
    TSampleBuffer(TSampleBuffer&& o) noexcept;
    TSampleBuffer& operator=(TSampleBuffer&& o) noexcept;
    TSampleBuffer(const TSampleBuffer&) = delete;
    TSampleBuffer& operator=(const TSampleBuffer&) = delete;

    void* Data() const { return FData; }
    std::size_t Capacity() const { return FCapacity; }
    // At least Bytes of capacity; keeps the contents. std::bad_alloc when the
    // system refuses.
    void Reserve(std::size_t Bytes);
    void Free();

private:
    void* FData = nullptr;
    std::size_t FCapacity = 0;
    bool FMapped = false;
};

template <typename T>
class TSampleArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    const T* data() const { return static_cast<const T*>(FBuf.Data()); }
    T* data() { return static_cast<T*>(FBuf.Data()); }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& back() const { return data()[FSize - 1]; }
    // Room for n elements without growing again.
    void reserve(std::size_t n)
    {
        // Geometric growth keeps appends cheap; unwritten pages of a large
        // block cost nothing.
        std::size_t cap = FBuf.Capacity() / sizeof(T);
        if (n > cap) FBuf.Reserve(std::max(n, cap < 16 ? 16 : cap * 2) * sizeof(T));
    }
    void push_back(T v)
    {
        if (FSize == FBuf.Capacity() / sizeof(T)) reserve(FSize + 1);
        data()[FSize++] = v;
    }
    // Within the capacity only: the elements up to n were written through data().
    void resize(std::size_t n) { FSize = std::min(n, FBuf.Capacity() / sizeof(T)); }
    void clear()
    {
        FBuf.Free();
        FSize = 0;
    }
    // Bytes the elements take.
    std::size_t Bytes() const { return FSize * sizeof(T); }

private:
    TSampleBuffer FBuf;
    std::size_t FSize = 0;
};

// Lowest and highest value of a series in blocks at several levels, so the
// extremes of any range of samples cost a few hundred reads however long the
// range is. Level 0 holds one entry per cBlock samples, each further level one
// per cFan entries of the level below; only complete blocks are entered, the
// samples after the last one are read themselves. Gap marks are no values and
// a NaN never becomes an end: a block without a value holds +inf and -inf.
// 8 bytes per cBlock samples at level 0, a sixteenth of that above.
class TSeriesSummary {
public:
    static constexpr std::size_t cBlock = 128;
    static constexpr std::size_t cFan = 16;

    // Enters the complete blocks of the Count samples that are not entered yet
    // (Kinds as TChartSeries::Kinds(), null when every sample is a value).
    void Extend(const float* Y, const uint8_t* Kinds, std::size_t Count);
    // Widens Lo and Hi by the values of samples From .. To-1.
    void Widen(const float* Y, const uint8_t* Kinds, std::size_t From, std::size_t To, float& Lo, float& Hi) const;
    void Clear() { FLevels.clear(); }
    std::size_t Bytes() const;
    // Samples in complete blocks.
    std::size_t Entered() const { return FLevels.empty() ? 0 : FLevels[0].size() / 2 * cBlock; }

private:
    // Layer 0 are the samples, layer L > 0 the entries of level L-1.
    void Span(const float* Y, const uint8_t* Kinds, std::size_t Layer, std::size_t From, std::size_t To, float& Lo,
              float& Hi) const;
    void Push(std::size_t Level, float Lo, float Hi);
    // per level the pairs low, high
    std::vector<TSampleArray<float>> FLevels;
};

// The record times of a group of curves that share them (the curves of one
// file): X in seconds after the file's start time, one per record.
struct TTimeBase {
    TSampleArray<double> T;
};

// One series: its samples are indexes into a time base with one Single value
// and a point kind each. The samples of a channel usually are the records from
// its first sample on without a hole (a dense run that needs no index); after
// the first record it skips, each further sample keeps the index of its time.
class TChartSeries {
public:
    TChartSeries();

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

    // ---- samples: i in 0 .. Count()-1, X ascending as the records come ----
    std::size_t Count() const { return FY.size(); }
    double X(std::size_t i) const { return FTimes->T[TimeIndex(i)]; }
    float Y(std::size_t i) const { return FY[i]; }
    TPointKind Kind(std::size_t i) const
    {
        return FKinds.empty() ? pkValue : static_cast<TPointKind>((FKinds[i >> 2] >> ((i & 3) * 2)) & 3);
    }
    bool IsNull(std::size_t i) const { return Kind(i) != pkValue; }
    // Index of sample i's time in the time base.
    std::size_t TimeIndex(std::size_t i) const { return i < FDense ? FFirst + i : FIndex[i - FDense]; }
    // First sample with X >= x (Count() when none), by halving; X is taken as
    // ascending, and times out of order give some index, never a fault.
    std::size_t LowerBound(double x) const;

    // The raw arrays, for drawing and scanning millions of samples: samples
    // 0 .. DenseCount()-1 have the times Times()[FirstTime() + i], the others
    // Times()[Indexes()[i - DenseCount()]]; Kinds() holds 2 bits per sample,
    // null when every sample is a value.
    const double* Times() const { return FTimes->T.data(); }
    std::size_t FirstTime() const { return FFirst; }
    std::size_t DenseCount() const { return FDense; }
    const uint32_t* Indexes() const { return FIndex.data(); }
    const float* Values() const { return FY.data(); }
    const uint8_t* Kinds() const { return FKinds.empty() ? nullptr : FKinds.data(); }
    // The extremes of the values in blocks, kept up to date as samples come.
    const TSeriesSummary& Summary() const { return FSummary; }
    // Lowest and highest value of samples From .. To-1 through the summary
    // (gap marks and NaN left out): false when none of them is a value.
    bool ValueRange(std::size_t From, std::size_t To, float& Lo, float& Hi) const;

    // ---- filling ----
    // The times this series indexes; a new series has a time base of its own.
    const std::shared_ptr<TTimeBase>& TimeBase() const { return FTimes; }
    void SetTimeBase(std::shared_ptr<TTimeBase> Times);
    // A sample at the time base's entry TimeIdx (not below the last sample's),
    // whose time is x. Inline: the loader adds millions.
    void AddAt(std::size_t TimeIdx, double x, float y, TPointKind k)
    {
        const std::size_t n = FY.size();
        if (FDense == n && (n == 0 || TimeIdx == FFirst + n)) {
            if (n == 0) FFirst = TimeIdx;
            ++FDense;
        } else {
            AddIndex(TimeIdx);
        }
        FY.push_back(y);
        if (k != pkValue || !FKinds.empty()) SetKind(n, k);
        if ((n + 1) % TSeriesSummary::cBlock == 0) FSummary.Extend(FY.data(), Kinds(), n + 1);
        if (n == 0 || x < FXMin) FXMin = x;
        if (n == 0 || x > FXMax) FXMax = x;
        if (k != pkGap) {
            if (y < FYMin) FYMin = y;
            if (y > FYMax) FYMax = y;
        }
    }
    // Count plain values (no gap, no missing value) at the consecutive time
    // entries TimeIdx0 .. TimeIdx0 + Count - 1, whose times lie in XLo .. XHi;
    // the values are Stride apart (a column of records).
    void AddRun(std::size_t TimeIdx0, const float* Values, std::size_t Stride, std::size_t Count, double XLo,
                double XHi);
    // A sample at a time of its own: x is appended to the time base.
    void AddPoint(double x, float y) { Add(x, y, pkValue); }
    void AddGap(double x) { Add(x, 0.0f, pkGap); }
    void AddAfterGap(double x, float y) { Add(x, y, pkAfterGap); }
    // Room for n more samples (at most n of them at skipped records).
    void Reserve(std::size_t n);
    void Clear();
    // Changes whenever the samples are dropped, so what was drawn from them
    // is not taken for the new ones.
    std::size_t Generation() const { return FGeneration; }
    // Bytes the samples take (values, indexes, kinds, summary; not the time base).
    std::size_t Bytes() const { return FY.Bytes() + FIndex.Bytes() + FKinds.Bytes() + FSummary.Bytes(); }

    // Ranges over the stored points (0 and 0 when empty); gap marks do not widen
    // the value range, their 0 is no measured value.
    double XMin() const { return Count() ? FXMin : 0.0; }
    double XMax() const { return Count() ? FXMax : 0.0; }
    bool HasValues() const { return FYMin <= FYMax; }
    double YMin() const { return HasValues() ? FYMin : 0.0; }
    double YMax() const { return HasValues() ? FYMax : 0.0; }

private:
    void Add(double x, float y, TPointKind k);
    void AddIndex(std::size_t TimeIdx);
    void SetKind(std::size_t i, TPointKind k);

    std::shared_ptr<TTimeBase> FTimes;
    TSampleArray<float> FY;
    TSampleArray<uint32_t> FIndex; // times of the samples after the dense run
    TSampleArray<uint8_t> FKinds;  // empty while every sample is a value
    TSeriesSummary FSummary;
    std::size_t FGeneration = 0;
    std::size_t FFirst = 0;        // time index of sample 0
    std::size_t FDense = 0;        // samples in the dense run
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

// A measuring cursor: a vertical and a horizontal line through (X, Y), Y on
// the value axis nVertAxis (1 left, 2 right). XValue is the last X reported to
// the read-out (the integral's and the report's bound).
struct TChartCursor {
    bool bShown = false;
    double X = 0, Y = 0;
    double XValue = 0;
    int nVertAxis = 1;
    int nPenWidth = 2;
    TPenStyle nPenStyle = psDash;
    TColor nColor = clBlack;
};

struct TChartState {
    std::vector<std::unique_ptr<TChartSeries>> Series;
    TChartCursor Cursors[2];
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
