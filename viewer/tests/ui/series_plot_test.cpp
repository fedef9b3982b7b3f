// The chart's plottable draws the model's samples without a copy: each pixel
// column reduced to its extremes, the line broken at gap marks.
#include "viewer/ui/uQirChart.h"

#include "foundation/uFormat.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct TPlotRun {
    std::size_t points = 0, breaks = 0;
    double top = 1e9, bottom = -1e9; // pixel extremes of the drawn values
};

TPlotRun Drawn(const TQirSeriesPlot& p)
{
    TPlotRun r;
    for (const QPointF& q : p.DrawnPoints()) {
        if (std::isnan(q.x())) {
            ++r.breaks;
            continue;
        }
        ++r.points;
        r.top = std::min(r.top, q.y());
        r.bottom = std::max(r.bottom, q.y());
    }
    return r;
}

class SeriesPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        FChart.SetDataBase(&FDb);
        FChart.resize(800, 500);
        // 200000 samples a second apart: a slow wave with one spike up and one
        // down, and a gap mark at 150000
        TChartSeries& s = FDb.Chart().AddSeries();
        for (int i = 0; i < cCount; ++i) {
            if (i == 150000) {
                s.AddGap(i);
                continue;
            }
            float v = float(std::sin(i / 20000.0));
            if (i == 70001) v = 5;
            if (i == 120003) v = -5;
            s.AddPoint(i, v);
        }
        FDb.Curve_AxisSet(0, 1);
        for (int a = 0; a < 2; ++a) FDb.Chart().Axes[a].bVisible = true;
        FDb.Axis_MinMaxSet(1, -6, 6);
        FChart.Rebuild();
    }
    static constexpr int cCount = 200000;
    TQirChart FChart;
    TDataBase FDb{&FChart, nullptr};
};

TEST_F(SeriesPlot, ReducesToPixelColumnsAndKeepsExtremesAndGaps)
{
    TQirSeriesPlot* p = FChart.SeriesGraph(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dataCount(), cCount);
    EXPECT_EQ(FChart.plottableCount(), 1);
    TPlotRun r = Drawn(*p);
    const double width = FChart.axisRect()->width();
    EXPECT_LE(double(r.points), 4 * (width + 2));
    EXPECT_GT(double(r.points), width);
    EXPECT_EQ(r.breaks, 1u);
    // the one-sample spikes are still drawn
    EXPECT_NEAR(r.top, FChart.yAxis->coordToPixel(5), 0.5);
    EXPECT_NEAR(r.bottom, FChart.yAxis->coordToPixel(-5), 0.5);
    EXPECT_TRUE(std::isnan(p->DrawnValue(150000)));
    EXPECT_EQ(p->DrawnValue(150001), double(FDb.Chart().Series[0]->Y(150001)));
}

// Red (the first series' colour) within a pixel of Pos.
bool RedNear(const QImage& Img, QPoint Pos)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = Img.pixelColor(Pos + QPoint(dx, dy));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
        }
    return false;
}

TEST_F(SeriesPlot, ColumnBarsReachTheOneSampleSpikes)
{
    FDb.Curve_ColorSet(0, 0x0000FF);
    FChart.Rebuild();
    const QImage img = FChart.toPixmap(800, 500).toImage();
    for (auto [x, y] : {std::pair{70001.0, 5.0}, {120003.0, -5.0}})
        EXPECT_TRUE(RedNear(img, QPoint(int(FChart.xAxis->coordToPixel(x)), int(FChart.yAxis->coordToPixel(y)))))
            << y;
    // far from the spikes nothing reaches that high
    EXPECT_FALSE(RedNear(img, QPoint(int(FChart.xAxis->coordToPixel(30000)), int(FChart.yAxis->coordToPixel(5)))));
}

TEST_F(SeriesPlot, AZoomDrawsOnlyItsOwnSamples)
{
    struct TCase {
        double from, to;
        std::size_t points, breaks;
    };
    // the samples in view and one beyond each edge; a gap inside the view breaks it
    for (const TCase& c : {TCase{1000, 1100, 102, 0}, TCase{149990, 150010, 21, 1}, TCase{-50, 10, 11, 0},
                           TCase{199995, 200100, 6, 0}}) {
        FDb.Axis_MinMaxSet(0, c.from, c.to);
        FChart.Refresh();
        TPlotRun r = Drawn(*FChart.SeriesGraph(0));
        EXPECT_EQ(r.points, c.points) << c.from;
        EXPECT_EQ(r.breaks, c.breaks) << c.from;
    }
    // nothing in view
    FDb.Axis_MinMaxSet(0, 300000, 300100);
    FChart.Refresh();
    EXPECT_LE(Drawn(*FChart.SeriesGraph(0)).points, 1u);
}

TEST_F(SeriesPlot, ANewFileDropsThePlottablesBeforeTheModelChanges)
{
    FDb.Repaint(false);
    EXPECT_EQ(FChart.plottableCount(), 0);
    FDb.SetFilename("");
    FDb.Repaint(true);
    EXPECT_EQ(FChart.plottableCount(), 0);
}

// A 400 x 300 chart of one series, red on the left axis once Show runs.
struct TRedChart {
    TQirChart chart;
    TDataBase db{&chart, nullptr};
    TChartSeries& s = db.Chart().AddSeries();
    TRedChart()
    {
        chart.SetDataBase(&db);
        chart.resize(400, 300);
    }
    void Show()
    {
        db.Curve_AxisSet(0, 1);
        db.Curve_ColorSet(0, 0x0000FF);
        for (int a = 0; a < 2; ++a) db.Chart().Axes[a].bVisible = true;
    }
};

} // namespace

// A flat stretch of many samples per column is still a line across the plot,
// though each column's lowest and highest value are one.
TEST(SeriesPlotFlat, DenseFlatStretchIsAnUnbrokenLine)
{
    TRedChart c;
    TQirChart& chart = c.chart;
    for (int i = 0; i < 50000; ++i) c.s.AddPoint(i, 2.3f); // off the axis ticks
    c.Show();
    c.db.Axis_MinMaxSet(1, 0, 4);
    chart.Rebuild();
    const QImage img = chart.toPixmap(400, 300).toImage();
    const int y = int(chart.yAxis->coordToPixel(2.3));
    const QRect plot = chart.axisRect()->rect();
    const int x0 = std::max(plot.left(), int(chart.xAxis->coordToPixel(0))) + 2;
    const int x1 = std::min(plot.right(), int(chart.xAxis->coordToPixel(49999))) - 2;
    ASSERT_GT(x1 - x0, 200);
    int missing = 0;
    for (int x = x0; x <= x1; ++x) missing += !RedNear(img, QPoint(x, y));
    EXPECT_EQ(missing, 0);
}

// A sample alone between two gaps is drawn, though no line reaches it.
TEST(SeriesPlotAlone, SingleSampleBetweenGapsIsADot)
{
    TRedChart c;
    TQirChart& chart = c.chart;
    TDataBase& db = c.db;
    TChartSeries& s = c.s;
    s.AddPoint(0, 1);
    s.AddPoint(1, 2);
    s.AddGap(2);
    s.AddAfterGap(5, 8);
    s.AddGap(6);
    s.AddPoint(9, 1);
    s.AddPoint(10, 2);
    c.Show();
    db.Axis_MinMaxSet(0, 0, 10);
    db.Axis_MinMaxSet(1, 0, 10);
    chart.Rebuild();
    const QImage img = chart.toPixmap(400, 300).toImage();
    const QPoint at(int(chart.xAxis->coordToPixel(5)), int(chart.yAxis->coordToPixel(8)));
    EXPECT_TRUE(RedNear(img, at));
}

namespace {

// The labels an axis drew last.
QStringList AxisLabels(TQirChart& Chart, int Axis)
{
    Chart.replot(QCustomPlot::rpImmediateRefresh);
    return Chart.ChartAxis(Axis)->tickVectorLabels().toList();
}

} // namespace

// Axes without a number format label in the general form with the program's
// decimal separator: a 20-day recording's bottom axis counts plain seconds,
// zoomed in late its ticks stay apart.
TEST(ChartAxisLabels, UnformattedAxesShowTheGeneralForm)
{
    TQirChart chart;
    TDataBase db{&chart, nullptr};
    chart.SetDataBase(&db);
    chart.resize(1000, 500);
    TChartSeries& s = db.Chart().AddSeries();
    for (int i = 0; i <= 20; ++i) s.AddPoint(i * 86400.0, float(i) / 40);
    db.Curve_AxisSet(0, 1);
    for (int a = 0; a < 2; ++a) {
        db.Chart().Axes[a].bVisible = true;
        db.Chart().Axes[a].sFormat.clear();
    }
    db.Axis_MinMaxSet(1, 0, 0.5);

    const struct {
        double Min, Max;
        const char* OneLabel;
    } cases[] = {{0, 20 * 86400.0, "1000000"}, {1000000, 1000010, "1000004"}, {1000000.25, 1000000.75, "1000000.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OneLabel);
        db.Axis_MinMaxSet(0, c.Min, c.Max);
        chart.Rebuild();
        const QStringList labels = AxisLabels(chart, 0);
        ASSERT_GE(labels.size(), 3);
        EXPECT_TRUE(labels.contains(c.OneLabel)) << labels.join(" ").toStdString();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << labels.join(" ").toStdString();
        for (const QString& l : labels) EXPECT_FALSE(l.contains('e', Qt::CaseInsensitive)) << l.toStdString();
    }
    const TFormatSettings kept = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    chart.Rebuild();
    EXPECT_TRUE(AxisLabels(chart, 0).contains("1000000,5"));
    EXPECT_TRUE(AxisLabels(chart, 1).contains("0,3")) << AxisLabels(chart, 1).join(" ").toStdString();
    FormatSettings = kept;
}
