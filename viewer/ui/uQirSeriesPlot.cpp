#include "viewer/ui/uQirSeriesPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();

// Moves an end point that lies far outside the plot onto the straight line
// to its neighbour, at Bound, so the painter never meets huge coordinates.
void PullIn(QPointF& End, const QPointF& Neighbour, double Bound)
{
    if (std::isnan(End.x()) || std::isnan(Neighbour.x()) || End.x() == Neighbour.x()) return;
    double t = (Bound - Neighbour.x()) / (End.x() - Neighbour.x());
    End = QPointF(Bound, Neighbour.y() + t * (End.y() - Neighbour.y()));
}

} // namespace

TQirSeriesPlot::TQirSeriesPlot(QCPAxis* KeyAxis, QCPAxis* ValueAxis, const TChartSeries* Series)
    : QCPAbstractPlottable(KeyAxis, ValueAxis), FSeries(Series)
{
    setSelectable(QCP::stNone);
}

double TQirSeriesPlot::DrawnValue(int i) const
{
    if (!FSeries || i < 0 || i >= dataCount()) return cNaN;
    return FSeries->Kind(i) == pkGap ? cNaN : FSeries->Y(i);
}

double TQirSeriesPlot::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TQirSeriesPlot::getKeyRange(bool& FoundRange, QCP::SignDomain) const
{
    FoundRange = FSeries && FSeries->Count() > 0;
    return FoundRange ? QCPRange(FSeries->XMin(), FSeries->XMax()) : QCPRange();
}

QCPRange TQirSeriesPlot::getValueRange(bool& FoundRange, QCP::SignDomain, const QCPRange&) const
{
    FoundRange = FSeries && FSeries->HasValues();
    return FoundRange ? QCPRange(FSeries->YMin(), FSeries->YMax()) : QCPRange();
}

void TQirSeriesPlot::BuildPoints()
{
    FPoints.clear();
    const TChartSeries* s = FSeries;
    QCPAxis* kx = mKeyAxis.data();
    QCPAxis* vy = mValueAxis.data();
    if (!s || !kx || !vy || s->Count() == 0) return;
    const QCPRange kr = kx->range(), vr = vy->range();
    if (!(kr.size() > 0) || !(vr.size() > 0)) return;
    const std::size_t n = s->Count();
    // the visible samples and one beyond on each side, so lines reach the edges
    std::size_t i0 = s->LowerBound(kr.lower);
    std::size_t i1 = s->LowerBound(kr.upper);
    if (i0 > 0) --i0;
    if (i1 < n) ++i1;
    if (i0 >= i1) return;

    // linear axes: pixel = a * coordinate + b
    const double a = (kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower)) / kr.size();
    const double b = kx->coordToPixel(kr.lower) - a * kr.lower;
    const double c = (vy->coordToPixel(vr.upper) - vy->coordToPixel(vr.lower)) / vr.size();
    const double d = vy->coordToPixel(vr.lower) - c * vr.lower;

    const double* T = s->Times();
    const std::size_t first = s->FirstTime(), dense = s->DenseCount();
    const uint32_t* idx = s->Indexes();
    const float* Y = s->Values();
    const uint8_t* K = s->Kinds();
    auto isGap = [K](std::size_t i) { return K && ((K[i >> 2] >> ((i & 3) * 2)) & 3) == pkGap; };

    const double width = std::abs(kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower));
    const bool bReduce = static_cast<double>(i1 - i0) > 2 * width;
    FPoints.reserve(bReduce ? static_cast<std::size_t>(4 * width + 16) : i1 - i0);

    // column being reduced: its pixel, first, lowest, highest and last value
    bool bOpen = false;
    long col = 0;
    double fy = 0, mn = 0, mx = 0, ly = 0;
    auto flush = [&] {
        if (!bOpen) return;
        const double px = static_cast<double>(col);
        FPoints.emplace_back(px, c * fy + d);
        if (mn != fy) FPoints.emplace_back(px, c * mn + d);
        if (mx != mn) FPoints.emplace_back(px, c * mx + d);
        if (ly != mx) FPoints.emplace_back(px, c * ly + d);
        bOpen = false;
    };
    auto take = [&](std::size_t i, double x) {
        if (isGap(i)) {
            flush();
            FPoints.emplace_back(cNaN, cNaN);
            return;
        }
        const double y = Y[i];
        if (!bReduce) {
            FPoints.emplace_back(a * x + b, c * y + d);
            return;
        }
        const long cx = static_cast<long>(std::floor(std::clamp(a * x + b, -1e9, 1e9)));
        if (bOpen && cx == col) {
            if (y < mn) mn = y;
            if (y > mx) mx = y;
            ly = y;
            return;
        }
        flush();
        bOpen = true;
        col = cx;
        fy = mn = mx = ly = y;
    };
    // the dense run reads its times in a row, the rest through the indexes
    const std::size_t split = std::clamp(dense, i0, i1);
    for (std::size_t i = i0; i < split; ++i) take(i, T[first + i]);
    for (std::size_t i = split; i < i1; ++i) take(i, T[idx[i - dense]]);
    flush();

    if (FPoints.size() >= 2) {
        const double left = std::min(kx->coordToPixel(kr.lower), kx->coordToPixel(kr.upper)) - 100;
        const double right = std::max(kx->coordToPixel(kr.lower), kx->coordToPixel(kr.upper)) + 100;
        QPointF& f = FPoints.front();
        if (f.x() < left) PullIn(f, FPoints[1], left);
        QPointF& l = FPoints.back();
        if (l.x() > right) PullIn(l, FPoints[FPoints.size() - 2], right);
    }
}

void TQirSeriesPlot::draw(QCPPainter* Painter)
{
    BuildPoints();
    if (FPoints.empty()) return;
    if (FLine && mPen.style() != Qt::NoPen) {
        applyDefaultAntialiasingHint(Painter);
        Painter->setPen(mPen);
        Painter->setBrush(Qt::NoBrush);
        // one polyline per stretch between gap marks
        std::size_t start = 0;
        for (std::size_t i = 0; i <= FPoints.size(); ++i) {
            if (i < FPoints.size() && !std::isnan(FPoints[i].x())) continue;
            if (i - start >= 2) Painter->drawPolyline(FPoints.data() + start, static_cast<int>(i - start));
            start = i + 1;
        }
    }
    if (FMarks) {
        applyScattersAntialiasingHint(Painter);
        QCPScatterStyle mark(QCPScatterStyle::ssCircle, mPen.color(), 5);
        mark.applyTo(Painter, mPen);
        for (const QPointF& p : FPoints)
            if (!std::isnan(p.x())) mark.drawShape(Painter, p);
    }
}

void TQirSeriesPlot::drawLegendIcon(QCPPainter* Painter, const QRectF& Rect) const
{
    Painter->setPen(mPen);
    Painter->drawLine(QLineF(Rect.left(), Rect.center().y(), Rect.right(), Rect.center().y()));
}
