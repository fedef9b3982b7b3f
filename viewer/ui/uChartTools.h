#pragma once
// The measuring cursors and the zoom of the viewer's chart on the window: the
// pixel geometry of the QCustomPlot chart, an overlay that draws both cursors
// and the zoom rectangle from the model's state (on the chart's buffered
// overlay layer, so a drag redraws no curve), the six read-out labels, and the
// mouse routing between cursor drags, zoom and scroll.
#include "viewer/ZoomAndScroll.h"

#include <qcustomplot.h>

#include <memory>

class QLabel;
class QMouseEvent;
class TQirChart;

class TQirChartGeometry : public IChartGeometry {
public:
    explicit TQirChartGeometry(TQirChart* Chart) : FChart(Chart) {}
    double PixelToValue(int Axis, double Pixel) const override;
    double ValueToPixel(int Axis, double Value) const override;
    bool AxisVisible(int Axis) const override;
    TRect PlotRect() const override;
    int Width() const override;
    int Height() const override;

private:
    QCPAxis* Axis(int Axis) const;
    TQirChart* FChart;
};

class TChartOverlay : public QCPLayerable {
public:
    TChartOverlay(TQirChart* Chart, const TDataBase& DataBase, const TZoomAndScroll& Zoom);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* Painter) const override;
    void draw(QCPPainter* Painter) override;

private:
    TQirChart* FChart;
    const TDataBase& FDataBase;
    const TZoomAndScroll& FZoom;
};

class TChartTools {
public:
    // Labels: X1, Y1, X2, Y2, X2-X1, Y2-Y1.
    TChartTools(TDataBase& DataBase, TQirChart* Chart, QLabel* const Labels[6]);
    ~TChartTools();

    TCrossHair& CrossHair() { return *FCrossHair; }
    TZoomAndScroll& ZoomAndScroll() { return *FZoom; }

    // The chart's mouse events outside text mode. Up: true when the view
    // changed.
    void MouseDown(QMouseEvent* Event);
    void MouseMove(QMouseEvent* Event);
    bool MouseUp(QMouseEvent* Event);

    // Shows (on the model's cursor axis) or hides a cursor, with the model's
    // line width.
    void SetCursorState(int Cursor, bool bOn);

private:
    void ShowLabels();
    void RedrawOverlay();

    TDataBase& FDataBase;
    TQirChart* FChart;
    QLabel* FLabels[6];
    TQirChartGeometry FGeometry;
    std::unique_ptr<TCrossHair> FCrossHair;
    std::unique_ptr<TZoomAndScroll> FZoom;
    TChartOverlay* FOverlay = nullptr; // owned by the chart's layer
};
