/*
 * Routes the chart's mouse events to a cursor drag or to the zoom, and paints the measuring
 * cursors and the zoom rectangle over the curves. The tools object builds the cursor and zoom
 * logic on a geometry that converts between pixels and values through the chart's axes. It hangs
 * callbacks on both: a cursor change rewrites the labels and replots the overlay layer, a change
 * of the axes refreshes the whole chart. The overlay keeps no copy of what it paints but reads the
 * model and the zoom at each draw, so it has to go before the zoom object does.
 */
#include "viewer/ui/uChartTools.h"

#include "viewer/ui/uQirChart.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

TMouseButton Button(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    default: return mbMiddle;
    }
}

// A cursor is never drawn solid: a style other than dash-dot-dot comes out dashed.
Qt::PenStyle CursorPen(TPenStyle s) { return s == psDashDotDot ? Qt::DashDotDotLine : Qt::DashLine; }

} // namespace

// ---- geometry ----

QCPAxis* TQirChartGeometry::Axis(int Axis) const { return Axis == 3 ? FChart->xAxis2 : FChart->ChartAxis(Axis); }
double TQirChartGeometry::PixelToValue(int A, double Pixel) const { return Axis(A)->pixelToCoord(Pixel); }
double TQirChartGeometry::ValueToPixel(int A, double Value) const { return Axis(A)->coordToPixel(Value); }
// The range test has to come first: ChartAxis() answers an unknown number with the x axis, so -1
// would report that axis's visibility.
bool TQirChartGeometry::AxisVisible(int A) const { return A >= 0 && A <= 3 && Axis(A)->visible(); }
TRect TQirChartGeometry::PlotRect() const
{
    QRect r = FChart->axisRect()->rect();
    // QRect's right and bottom are the last pixels inside: a plot 100 wide from 10 gives 109, not
    // 110.
    return {r.left(), r.top(), r.right(), r.bottom()};
}
int TQirChartGeometry::Width() const { return FChart->width(); }
int TQirChartGeometry::Height() const { return FChart->height(); }

// ---- overlay ----

TChartOverlay::TChartOverlay(TQirChart* Chart, const TDataBase& DataBase, const TZoomAndScroll& Zoom)
    : QCPLayerable(Chart, QStringLiteral("overlay")), FChart(Chart), FDataBase(DataBase), FZoom(Zoom)
{
}

void TChartOverlay::applyDefaultAntialiasingHint(QCPPainter* Painter) const { Painter->setAntialiasing(false); }

void TChartOverlay::draw(QCPPainter* Painter)
{
    const QRect plot = FChart->axisRect()->rect();
    Painter->save();
    Painter->setClipRect(plot);
    for (int k = 0; k < 2; ++k) {
        const TChartCursor& c = FDataBase.Chart().Cursors[k];
        if (!c.bShown) continue;
        QPen pen(ChartColor(c.nColor), c.nPenWidth, CursorPen(c.nPenStyle));
        Painter->setPen(pen);
        const double x = FChart->xAxis->coordToPixel(c.X);
        const double y = FChart->ChartAxis(c.nVertAxis == 2 ? 2 : 1)->coordToPixel(c.Y);
        // A line outside the visible range is not drawn: not every device
        // clips (a chart picture in SVG).
        if (x >= plot.left() && x <= plot.right()) Painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (y >= plot.top() && y <= plot.bottom()) Painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Ends the clipping to the plot, so the zoom rectangle below is not cut at its edges.
    Painter->restore();
    if (FZoom.RectVisible()) {
        const TPoint a = FZoom.RectP0(), b = FZoom.RectP1();
        Painter->setPen(QPen(FZoom.RectBigEnough() ? Qt::black : Qt::red, 1, Qt::SolidLine));
        Painter->setBrush(Qt::NoBrush);
        const QPoint pts[] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}, {a.x, a.y}};
        Painter->drawPolyline(pts, 5);
    }
}

// ---- tools ----

TChartTools::TChartTools(TDataBase& DataBase, TQirChart* Chart, QLabel* const Labels[6])
    : FDataBase(DataBase), FChart(Chart), FGeometry(Chart)
{
    for (int i = 0; i < 6; ++i) FLabels[i] = Labels[i];
    FCrossHair = std::make_unique<TCrossHair>(DataBase, &FGeometry);
    FZoom = std::make_unique<TZoomAndScroll>(DataBase, &FGeometry, FCrossHair.get());
    // Only a buffered layer can be replotted alone; otherwise RedrawOverlay() would replot the
    // whole chart with its curves.
    Chart->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    FOverlay = new TChartOverlay(Chart, DataBase, *FZoom);
    FCrossHair->OnChange = [this] {
        ShowLabels();
        RedrawOverlay();
    };
    FZoom->OnRectChange = [this] { RedrawOverlay(); };
    FZoom->OnAxesChange = [this] { FChart->Refresh(); };
    FChart->OnPrintColor = [this](bool bOn) { FCrossHair->SetCursorPrintColor(bOn); };
    ShowLabels();
}

TChartTools::~TChartTools()
{
    delete FOverlay; // it reads this object's zoom state
    FCrossHair->OnChange = nullptr;
    FZoom->OnRectChange = nullptr;
    FZoom->OnAxesChange = nullptr;
    // The chart can live longer than this object, and printing calls the callback whenever it is
    // set.
    FChart->OnPrintColor = nullptr;
}

void TChartTools::ShowLabels()
{
    for (int i = 0; i < 6; ++i)
        if (FLabels[i]) FLabels[i]->setText(QString::fromStdString(FCrossHair->Label(i)));
}

void TChartTools::RedrawOverlay() { FChart->layer(QStringLiteral("overlay"))->replot(); }

void TChartTools::MouseDown(QMouseEvent* Event)
{
    const QPoint p = Event->pos();
    // presses on the legend or on a cursor are no zoom
    if (FChart->LegendRect().contains(p)) return;
    if (Event->button() == Qt::LeftButton && FCrossHair->DragStart(p.x(), p.y())) return;
    // A press on a cursor that started no drag, such as one with the right button, ends here.
    if (FCrossHair->IsClicked(p.x(), p.y())) return;
    FZoom->MouseDown(Button(Event->button()), p.x(), p.y());
}

void TChartTools::MouseMove(QMouseEvent* Event)
{
    const QPoint p = Event->pos();
    if (FCrossHair->Dragging()) {
        FCrossHair->DragMove(p.x(), p.y());
        return;
    }
    FZoom->MouseMove(p.x(), p.y());
}

bool TChartTools::MouseUp(QMouseEvent* Event)
{
    // The zoom never saw the press that began this drag, so it does not get the release either;
    // the view is unchanged.
    if (FCrossHair->Dragging()) {
        FCrossHair->DragEnd();
        return false;
    }
    const QPoint p = Event->pos();
    return FZoom->MouseUp(Button(Event->button()), p.x(), p.y());
}

void TChartTools::SetCursorState(int Cursor, bool bOn)
{
    // Axis -1 stands for a hidden cursor.
    FCrossHair->SetCursor(Cursor, bOn ? FDataBase.Cursor_AxisGet(Cursor) : -1);
    FCrossHair->SetWidth(Cursor, FDataBase.Cursor_WidthGet(Cursor));
}
