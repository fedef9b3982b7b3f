/*
 * Keeps the state of a chart and of a timer in public members behind the online interfaces, so a
 * test can prepare it directly, run code that knows only IChart or ITimer, and inspect the members
 * afterwards. Apart from the series count, each chart method reads or writes one series or axis
 * entry; nothing is drawn, recomputed or signalled. Entries are reached through at(), so a wrong
 * index throws std::out_of_range.
 */
#pragma once
// A chart and a timer over plain data, as a window's chart widget would hold
// them, for the tests of the template binding and the save thread.
#include "online/uChart.h"

#include <array>
#include <string>
#include <vector>

namespace onlinetest {

struct TFakeSeries {
    bool bActive = true;
    online::TChartAxis VertAxis = online::caLeft;
    TColor Color = 0;
    int Width = 1;
    std::string sFormat;
    std::string sTitle;
    std::vector<online::TChartPoint> Points;
};

struct TFakeAxis {
    bool bAuto = true;
    double Min = 0, Max = 0, Inc = 0;
    std::string sFormat;
    bool bGrid = false;
    bool bVisible = true;
};

class TFakeChart : public online::IChart {
public:
    std::vector<TFakeSeries> Series;
    // Indexed by the TChartAxis value itself, so an axis passed in must have a value from 0 to 2.
    std::array<TFakeAxis, 3> Axes;

    // n series with distinct colours.
    explicit TFakeChart(int n = 0)
    {
        for (int i = 0; i < n; ++i) {
            TFakeSeries s;
            // Series 0 gets 0x100000 and series 2 gets 0x100002, so a colour found later tells
            // which series it came from.
            s.Color = 0x100000 + i;
            Series.push_back(s);
        }
    }

    int SeriesCount() const override { return static_cast<int>(Series.size()); }
    bool SeriesActive(int i) const override { return Series.at(i).bActive; }
    void SetSeriesActive(int i, bool b) override { Series.at(i).bActive = b; }
    online::TChartAxis SeriesVertAxis(int i) const override { return Series.at(i).VertAxis; }
    void SetSeriesVertAxis(int i, online::TChartAxis a) override { Series.at(i).VertAxis = a; }
    TColor SeriesColor(int i) const override { return Series.at(i).Color; }
    void SetSeriesColor(int i, TColor c) override { Series.at(i).Color = c; }
    int SeriesWidth(int i) const override { return Series.at(i).Width; }
    void SetSeriesWidth(int i, int w) override { Series.at(i).Width = w; }
    std::string SeriesFormat(int i) const override { return Series.at(i).sFormat; }
    void SetSeriesFormat(int i, const std::string& s) override { Series.at(i).sFormat = s; }
    std::string SeriesTitle(int i) const override { return Series.at(i).sTitle; }
    void SetSeriesTitle(int i, const std::string& s) override { Series.at(i).sTitle = s; }
    // Hands out a copy: points added to the series afterwards do not show up in it.
    std::vector<online::TChartPoint> SeriesPoints(int i) const override { return Series.at(i).Points; }

    bool AxisAutomatic(online::TChartAxis a) const override { return Axes.at(a).bAuto; }
    void SetAxisAutomatic(online::TChartAxis a, bool b) override { Axes.at(a).bAuto = b; }
    double AxisMinimum(online::TChartAxis a) const override { return Axes.at(a).Min; }
    double AxisMaximum(online::TChartAxis a) const override { return Axes.at(a).Max; }
    void SetAxisRange(online::TChartAxis a, double lo, double hi) override
    {
        // The limits are stored as given, not put in order, and bAuto stays as it was, so a test
        // can see whether the caller also switched automatic scaling off.
        Axes.at(a).Min = lo;
        Axes.at(a).Max = hi;
    }
    double AxisIncrement(online::TChartAxis a) const override { return Axes.at(a).Inc; }
    void SetAxisIncrement(online::TChartAxis a, double v) override { Axes.at(a).Inc = v; }
    std::string AxisFormat(online::TChartAxis a) const override { return Axes.at(a).sFormat; }
    void SetAxisFormat(online::TChartAxis a, const std::string& s) override { Axes.at(a).sFormat = s; }
    bool AxisGrid(online::TChartAxis a) const override { return Axes.at(a).bGrid; }
    void SetAxisGrid(online::TChartAxis a, bool b) override { Axes.at(a).bGrid = b; }
    // No method here reads this back; a test looks at bVisible in Axes.
    void SetAxisVisible(online::TChartAxis a, bool b) override { Axes.at(a).bVisible = b; }
};

class TFakeTimer : public online::ITimer {
public:
    int Ms = 0;
    int Sets = 0;
    int Interval() const override { return Ms; }
    void SetInterval(int v) override
    {
        Ms = v;
        // Counts calls, not changes: setting 500 twice leaves Ms at 500 but raises Sets by 2.
        ++Sets;
    }
};

} // namespace onlinetest
