#pragma once
// One series of the model drawn by QCustomPlot straight from the model's
// arrays, without a copy of the samples. Each pixel column of the visible range
// is reduced to the first, lowest, highest and last value that fall into it,
// so a redraw costs the samples in view, and a zoomed-in view only its own.
// A gap mark breaks the line; the value after it starts the next stretch.
#include "viewer/ChartState.h"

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

    const TChartSeries* FSeries;
    bool FLine = true;
    bool FMarks = false;
    bool FReduced = false; // the last drawing reduced the samples to columns
    std::vector<QPointF> FPoints;
};
