#pragma once
// What the online programs' template binding and save thread need of a live
// chart: line series (shown or not, drawn against the left or the right axis,
// colour, pen width, value format, title, points) and three axes (bottom, left,
// right: automatic or a fixed range, increment, value format, grid, visibility),
// and of the window's poll timer its interval. A window implements IChart over
// its chart widget (QCustomPlot: one graph per series, xAxis, yAxis, yAxis2)
// and ITimer over its QTimer; tests implement them over plain data.
#include "foundation/uColor.h"

#include <string>
#include <vector>

namespace online {

// The chart's axes, numbered as the template's [Axis Bottom], [Axis Left] and
// [Axis Right].
enum TChartAxis : int { caBottom = 0, caLeft = 1, caRight = 2 };

// One point of a series: x the time in seconds since the view's start time,
// y the physical value.
struct TChartPoint {
    double X = 0;
    double Y = 0;
};

class IChart {
public:
    virtual ~IChart() = default;

    virtual int SeriesCount() const = 0;
    // Series Index is 0 <= Index < SeriesCount() in every call below.
    virtual bool SeriesActive(int Index) const = 0;
    virtual void SetSeriesActive(int Index, bool bActive) = 0;
    // caLeft or caRight: the vertical axis the series is drawn against.
    virtual TChartAxis SeriesVertAxis(int Index) const = 0;
    virtual void SetSeriesVertAxis(int Index, TChartAxis Axis) = 0;
    virtual TColor SeriesColor(int Index) const = 0;
    virtual void SetSeriesColor(int Index, TColor Color) = 0;
    virtual int SeriesWidth(int Index) const = 0; // the line pen's width
    virtual void SetSeriesWidth(int Index, int Width) = 0;
    // The value format pattern of the series ("0.00"); the chart only keeps it.
    virtual std::string SeriesFormat(int Index) const = 0;
    virtual void SetSeriesFormat(int Index, const std::string& sFormat) = 0;
    virtual std::string SeriesTitle(int Index) const = 0;
    virtual void SetSeriesTitle(int Index, const std::string& sTitle) = 0;
    // A copy of the series' points in the order they were added.
    virtual std::vector<TChartPoint> SeriesPoints(int Index) const = 0;

    virtual bool AxisAutomatic(TChartAxis Axis) const = 0;
    virtual void SetAxisAutomatic(TChartAxis Axis, bool bAutomatic) = 0;
    // The range the axis shows now (also while it scales itself).
    virtual double AxisMinimum(TChartAxis Axis) const = 0;
    virtual double AxisMaximum(TChartAxis Axis) const = 0;
    virtual void SetAxisRange(TChartAxis Axis, double Min, double Max) = 0;
    virtual double AxisIncrement(TChartAxis Axis) const = 0; // 0: the chart chooses
    virtual void SetAxisIncrement(TChartAxis Axis, double Inc) = 0;
    virtual std::string AxisFormat(TChartAxis Axis) const = 0;
    virtual void SetAxisFormat(TChartAxis Axis, const std::string& sFormat) = 0;
    virtual bool AxisGrid(TChartAxis Axis) const = 0;
    virtual void SetAxisGrid(TChartAxis Axis, bool bGrid) = 0;
    virtual void SetAxisVisible(TChartAxis Axis, bool bVisible) = 0;
};

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual int Interval() const = 0; // ms
    virtual void SetInterval(int Ms) = 0;
};

} // namespace online
