#pragma once
// The online programs' chart interface over a QCustomPlot: one graph per
// series (its visibility, value axis yAxis or yAxis2, pen colour and width,
// name), xAxis, yAxis and yAxis2 as the bottom, left and right axes. Axis
// labels use the suite's number patterns; an increment above 0 fixes the
// label step while it gives a readable number of labels. QCustomPlot has no
// automatic flag of its own: RescaleAutomatic fits the automatic axes to the
// shown graphs, and the window calls it after adding points. A value axis
// shows a little more than its range, so that a curve at one of its bounds
// is not hidden under the axis line; its minimum and maximum stay as set.
#include "online/uChart.h"
#include "online/uOnlinePoll.h"

#include <array>
#include <string>

class QCustomPlot;
class TChartTicker;
class QCPAxis;
class QCPGraph;
class QTimer;

namespace online {

class TOnlineChart : public IChart {
public:
    explicit TOnlineChart(QCustomPlot* Plot);
    ~TOnlineChart() override;

    QCustomPlot* Plot() const { return FPlot; }
    QCPAxis* Axis(TChartAxis Axis) const;
    QCPGraph* Graph(int Index) const;
    void RescaleAutomatic();

    int SeriesCount() const override;
    bool SeriesActive(int Index) const override;
    void SetSeriesActive(int Index, bool bActive) override;
    TChartAxis SeriesVertAxis(int Index) const override;
    void SetSeriesVertAxis(int Index, TChartAxis Axis) override;
    TColor SeriesColor(int Index) const override;
    void SetSeriesColor(int Index, TColor Color) override;
    int SeriesWidth(int Index) const override;
    void SetSeriesWidth(int Index, int Width) override;
    std::string SeriesFormat(int Index) const override;
    void SetSeriesFormat(int Index, const std::string& sFormat) override;
    std::string SeriesTitle(int Index) const override;
    void SetSeriesTitle(int Index, const std::string& sTitle) override;
    std::vector<TChartPoint> SeriesPoints(int Index) const override;

    bool AxisAutomatic(TChartAxis Axis) const override;
    void SetAxisAutomatic(TChartAxis Axis, bool bAutomatic) override;
    double AxisMinimum(TChartAxis Axis) const override;
    double AxisMaximum(TChartAxis Axis) const override;
    void SetAxisRange(TChartAxis Axis, double Min, double Max) override;
    double AxisIncrement(TChartAxis Axis) const override;
    void SetAxisIncrement(TChartAxis Axis, double Inc) override;
    std::string AxisFormat(TChartAxis Axis) const override;
    void SetAxisFormat(TChartAxis Axis, const std::string& sFormat) override;
    bool AxisGrid(TChartAxis Axis) const override;
    void SetAxisGrid(TChartAxis Axis, bool bGrid) override;
    void SetAxisVisible(TChartAxis Axis, bool bVisible) override;

private:
    // The range of an axis onto the plot, a value axis with its margin.
    void ShowRange(TChartAxis Axis, double Min, double Max);

    QCustomPlot* FPlot;
    std::array<bool, 3> FAuto{true, true, true};
    std::array<std::array<double, 2>, 3> FRange{}; // minimum and maximum as set
    std::array<std::string, 3> FFormats;
    std::array<TChartTicker*, 3> FTickers{}; // owned by the axes' shared pointers
};

// The window's poll timer over a QTimer: its ticks call OnTimer.
class TOnlineTimer : public IPollTimer {
public:
    explicit TOnlineTimer(QTimer* Timer);
    int Interval() const override;
    void SetInterval(int Ms) override;
    bool Enabled() const override;
    void SetEnabled(bool bEnabled) override;

private:
    QTimer* FTimer;
};

} // namespace online
