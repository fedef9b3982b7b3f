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

// Where the times of samples are: the dense run in a row, the others through
// their indexes.
struct TDenseTimes {
    const double* T;
    double operator()(std::size_t i) const { return T[i]; }
};
struct TIndexedTimes {
    const double* T;
    const uint32_t* Idx;
    std::size_t Dense;
    double operator()(std::size_t i) const { return T[Idx[i - Dense]]; }
};

// Turns samples into the points to draw: pixel = a * x + b, c * y + d.
struct TLine {
    std::vector<QPointF>& Points;
    double a, b, c, d;
    const float* Y;
    const uint8_t* K; // kinds, null when every sample is a value

    bool IsGap(std::size_t i) const { return K && ((K[i >> 2] >> ((i & 3) * 2)) & 3) == pkGap; }

    template <typename XAt>
    void All(std::size_t From, std::size_t To, const XAt& X)
    {
        for (std::size_t i = From; i < To; ++i) {
            if (IsGap(i)) Points.emplace_back(cNaN, cNaN);
            else Points.emplace_back(a * X(i) + b, c * Y[i] + d);
        }
    }

    // Each pixel column to its first, lowest, highest and last value.
    template <typename XAt>
    void Reduce(std::size_t From, std::size_t To, const XAt& X)
    {
        std::size_t i = From;
        while (i < To) {
            if (IsGap(i)) {
                Points.emplace_back(cNaN, cNaN);
                ++i;
                continue;
            }
            // truncation: only the one point beyond the left edge can be negative
            const double col = static_cast<double>(static_cast<long>(std::clamp(a * X(i) + b, -1e9, 1e9)));
            const double xEnd = (col + 1 - b) / a; // where the next column starts
            float first = Y[i], lo = first, hi = first, last = first;
            for (++i; i < To && X(i) < xEnd && !IsGap(i); ++i) {
                const float y = Y[i];
                lo = std::min(lo, y);
                hi = std::max(hi, y);
                last = y;
            }
            Points.emplace_back(col, c * first + d);
            if (lo != first) Points.emplace_back(col, c * lo + d);
            if (hi != lo) Points.emplace_back(col, c * hi + d);
            if (last != hi) Points.emplace_back(col, c * last + d);
        }
    }
};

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
    FReduced = false;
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

    const double width = std::abs(kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower));
    const bool bReduce = static_cast<double>(i1 - i0) > 2 * width && a > 0;
    FPoints.reserve(bReduce ? static_cast<std::size_t>(4 * width + 16) : i1 - i0);

    FReduced = bReduce;
    TLine line{FPoints, a, b, c, d, s->Values(), s->Kinds()};
    // the dense run reads its times in a row, the rest through the indexes
    const std::size_t dense = s->DenseCount();
    const std::size_t split = std::clamp(dense, i0, i1);
    const TDenseTimes dt{s->Times() + s->FirstTime()};
    const TIndexedTimes it{s->Times(), s->Indexes(), dense};
    if (bReduce) {
        line.Reduce(i0, split, dt);
        line.Reduce(split, i1, it);
    } else {
        line.All(i0, split, dt);
        line.All(split, i1, it);
    }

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
        // columns of vertical strokes gain nothing from smoothing, and it is slow
        if (FReduced) Painter->setAntialiasing(false);
        else applyDefaultAntialiasingHint(Painter);
        Painter->setPen(mPen);
        Painter->setBrush(Qt::NoBrush);
        // one polyline per stretch between gap marks
        std::size_t start = 0;
        for (std::size_t i = 0; i <= FPoints.size(); ++i) {
            if (i < FPoints.size() && !std::isnan(FPoints[i].x())) continue;
            if (i - start >= 2) {
                Painter->drawPolyline(FPoints.data() + start, static_cast<int>(i - start));
            } else if (i - start == 1 && !FMarks) {
                // a sample alone between two gaps has no line: it shows as a dot
                const double r = std::max(1.5, mPen.widthF());
                Painter->setBrush(mPen.color());
                Painter->drawEllipse(FPoints[start], r, r);
                Painter->setBrush(Qt::NoBrush);
            }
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
