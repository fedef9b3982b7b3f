#pragma once
// One series of the model drawn by QCustomPlot straight from the model's
// arrays, without a copy of the samples. When the view holds more samples than
// pixels, each pixel column is reduced to the first, lowest, highest and last
// value that fall into it (SeriesColumns.h, from the series' summary, so the
// cost follows the columns, not the samples), kept while the time range and
// the width stay, and drawn as one vertical bar per column. A gap mark breaks
// the line; the value after it starts the next stretch.
#include "viewer/SeriesColumns.h"

#include <qcustomplot.h>

#include <vector>

class TQirSeriesPlot : public QCPAbstractPlottable {
    Q_OBJECT
public:
    // The series must outlive the plottable (the chart drops its plottables
    // before the model changes its series).
    TQirSeriesPlot(QCPAxis* KeyAxis, QCPAxis* ValueAxis, const TChartSeries* Series);

    const TChartSeries* Series() const { return FSeries; }
    int dataCount() const { return FSeries ? static_cast<int>(FSeries->Count()) : 0; }
    // The value drawn at sample i: NaN at a gap mark, where the line breaks.
    double DrawnValue(int i) const;

    void SetLine(bool bLine) { FLine = bLine; }
    void SetMarks(bool bMarks) { FMarks = bMarks; }
    bool Line() const { return FLine; }
    bool Marks() const { return FMarks; }

    // The points of the last drawing (pixels, NaN between stretches).
    const std::vector<QPointF>& DrawnPoints() const { return FPoints; }

    double selectTest(const QPointF& Pos, bool OnlySelectable, QVariant* Details = nullptr) const override;
    QCPRange getKeyRange(bool& FoundRange, QCP::SignDomain InSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& FoundRange, QCP::SignDomain InSignDomain = QCP::sdBoth,
                           const QCPRange& InKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* Painter) override;
    void drawLegendIcon(QCPPainter* Painter, const QRectF& Rect) const override;

private:
    void BuildPoints();
    void DrawColumns(QCPPainter* Painter);

    const TChartSeries* FSeries;
    bool FLine = true;
    bool FMarks = false;
    bool FReduced = false; // the last drawing reduced the samples to columns
    std::vector<QPointF> FPoints;
    // the columns of the last reduction and what they were reduced for
    std::vector<TColumnSpan> FColumns;
    struct TColumnsKey {
        double Lower = 0, Upper = 0, A = 0, B = 0;
        std::size_t From = 0, To = 0, Count = 0, Generation = 0;
        bool operator==(const TColumnsKey&) const = default;
    } FColumnsKey;
    double FC = 0, FD = 0; // value to pixel of the last reduction: c * y + d
    std::vector<QRect> FBars, FRects;
    std::vector<QLineF> FJoins;
    std::vector<QPointF> FRun; // a piece of a line cut at the plot's edge
};
