#include "viewer/ui/uQirSeriesPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// Cuts the segment P -> Q to the part inside R; false when none of it is.
bool ClipSegment(QPointF& P, QPointF& Q, const QRectF& R)
{
    double t0 = 0, t1 = 1;
    const double dx = Q.x() - P.x(), dy = Q.y() - P.y();
    // the part of the segment with p * t <= q
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!edge(-dx, P.x() - R.left()) || !edge(dx, R.right() - P.x()) || !edge(-dy, P.y() - R.top()) ||
        !edge(dy, R.bottom() - P.y()))
        return false;
    const QPointF p0 = P;
    P = QPointF(p0.x() + t0 * dx, p0.y() + t0 * dy);
    Q = QPointF(p0.x() + t1 * dx, p0.y() + t1 * dy);
    return true;
}

// The SVG paint engine ignores the painter's clip: drawn into it, a series
// cuts its lines at the plot's edge itself, so a picture of a zoomed chart
// (the report's, the exported one) shows no curve outside the plot.
bool EngineClips(const QPainter* Painter)
{
    return !Painter->paintEngine() || Painter->paintEngine()->type() != QPaintEngine::SVG;
}

// A polyline drawn as its pieces inside R.
void DrawClippedPolyline(QPainter* Painter, const QPointF* Points, int Count, const QRectF& R,
                         std::vector<QPointF>& Run)
{
    Run.clear();
    const auto flush = [&] {
        if (Run.size() >= 2) Painter->drawPolyline(Run.data(), static_cast<int>(Run.size()));
        Run.clear();
    };
    for (int k = 0; k + 1 < Count; ++k) {
        QPointF a = Points[k], b = Points[k + 1];
        if (!ClipSegment(a, b, R)) {
            flush();
            continue;
        }
        if (Run.empty() || Run.back() != a) {
            flush();
            Run.push_back(a);
        }
        Run.push_back(b);
        if (b != Points[k + 1]) flush(); // it leaves R here
    }
    flush();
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
};

// Bars one pixel wide, left to right, as few rectangles, since filling a bar
// costs a span per row: the rows the column before covered are kept in bands
// that grow to the right while the next column still covers all their rows,
// and the rows a column adds start new bands. A second bar in one column (the
// line broke inside it) stays a rectangle of its own. The filled pixels stay
// the same.
void MergeBars(const std::vector<QRect>& Bars, std::vector<QRect>& Out)
{
    struct TBand {
        int Top, Bottom, X0;
    };
    Out.clear();
    std::vector<TBand> bands, next;
    int prevX = 0;
    auto close = [&](const TBand& b) { Out.emplace_back(QPoint(b.X0, b.Top), QPoint(prevX, b.Bottom)); };
    for (const QRect& bar : Bars) {
        const int x = bar.left(), t = bar.top(), bt = bar.bottom();
        if (!bands.empty() && x == prevX) {
            Out.push_back(bar);
            continue;
        }
        if (!bands.empty() && x != prevX + 1) {
            for (const TBand& b : bands) close(b);
            bands.clear();
        }
        next.clear();
        for (const TBand& b : bands) {
            if (b.Top >= t && b.Bottom <= bt) next.push_back(b);
            else close(b);
        }
        // the kept bands are one block of rows: new bands above and below it
        if (next.empty()) {
            next.push_back({t, bt, x});
        } else {
            if (t < next.front().Top) next.insert(next.begin(), {t, next.front().Top - 1, x});
            if (bt > next.back().Bottom) next.push_back({next.back().Bottom + 1, bt, x});
        }
        // bands begun at the same column are one band
        bands.clear();
        for (const TBand& b : next) {
            if (!bands.empty() && bands.back().X0 == b.X0 && bands.back().Bottom + 1 == b.Top) bands.back().Bottom = b.Bottom;
            else bands.push_back(b);
        }
        prevX = x;
    }
    for (const TBand& b : bands) close(b);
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
    FC = c;
    FD = d;
    if (bReduce) {
        // the columns stay while the time range, the width and the samples do
        const TColumnsKey key{kr.lower, kr.upper, a, b, i0, i1, n, s->Generation()};
        if (!(key == FColumnsKey) || FColumns.empty()) {
            FColumns.clear();
            FColumns.reserve(static_cast<std::size_t>(width) + 16);
            ReduceColumns(*s, i0, i1, a, b, width, FColumns);
            FColumnsKey = key;
        }
        for (const TColumnSpan& p : FColumns) {
            if (p.IsBreak()) {
                FPoints.emplace_back(cNaN, cNaN);
                continue;
            }
            FPoints.emplace_back(p.Col, c * p.First + d);
            if (p.Lo != p.First) FPoints.emplace_back(p.Col, c * p.Lo + d);
            if (p.Hi != p.Lo) FPoints.emplace_back(p.Col, c * p.Hi + d);
            if (p.Last != p.Hi) FPoints.emplace_back(p.Col, c * p.Last + d);
        }
    } else {
        TLine line{FPoints, a, b, c, d, s->Values(), s->Kinds()};
        // the dense run reads its times in a row, the rest through the indexes
        const std::size_t dense = s->DenseCount();
        const std::size_t split = std::clamp(dense, i0, i1);
        line.All(i0, split, TDenseTimes{s->Times() + s->FirstTime()});
        line.All(split, i1, TIndexedTimes{s->Times(), s->Indexes(), dense});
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

// A column is a bar from its lowest to its highest value, stretched to the
// last value of the column before it, which is the line between the two; a
// line joins columns that lie further apart. At least a pen's width each way,
// so a flat stretch shows.
void TQirSeriesPlot::DrawColumns(QCPPainter* Painter)
{
    QCPAxis* kx = mKeyAxis.data();
    const double left = std::min(kx->coordToPixel(kx->range().lower), kx->coordToPixel(kx->range().upper)) - 100;
    const double right = std::max(kx->coordToPixel(kx->range().lower), kx->coordToPixel(kx->range().upper)) + 100;
    const QRect clip = clipRect();
    const int w = std::max(1, static_cast<int>(std::lround(mPen.widthF())));
    const int half = (w - 1) / 2;
    const bool bCut = !EngineClips(Painter);
    const int pad = bCut ? 0 : w;
    FBars.clear();
    FJoins.clear();
    bool bPrev = false;
    double prevCol = 0, prevLast = 0;
    for (const TColumnSpan& p : FColumns) {
        if (p.IsBreak()) {
            bPrev = false;
            continue;
        }
        const double first = FC * p.First + FD, last = FC * p.Last + FD;
        double y0 = FC * p.Lo + FD, y1 = FC * p.Hi + FD;
        if (y0 > y1) std::swap(y0, y1);
        if (!(y0 <= y1)) { // NaN values draw nothing
            bPrev = false;
            continue;
        }
        if (bPrev) {
            if (p.Col - prevCol <= 1) {
                y0 = std::min(y0, prevLast);
                y1 = std::max(y1, prevLast);
            } else if (!std::isnan(prevLast) && !std::isnan(first)) {
                QPointF a(prevCol, prevLast), b(p.Col, first);
                if (a.x() < left) PullIn(a, b, left);
                if (b.x() > right) PullIn(b, a, right);
                if (!bCut || ClipSegment(a, b, QRectF(clip))) FJoins.emplace_back(a, b);
            }
        }
        bPrev = true;
        prevCol = p.Col;
        prevLast = last;
        if (p.Col < clip.left() - pad || p.Col > clip.right() + pad) continue;
        const double top = std::max(y0, double(clip.top() - pad)), bottom = std::min(y1, double(clip.bottom() + pad));
        if (top > bottom) continue;
        const int x = static_cast<int>(p.Col) - half;
        const int yTop = static_cast<int>(std::floor(top)) - half;
        QRect bar(x, yTop, w, static_cast<int>(std::floor(bottom)) - half - yTop + w);
        if (bCut) bar = bar.intersected(clip);
        if (!bar.isEmpty()) FBars.push_back(bar);
    }
    Painter->setAntialiasing(false);
    if (w == 1) MergeBars(FBars, FRects);
    const std::vector<QRect>& rects = w == 1 ? FRects : FBars;
    if (!rects.empty()) {
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(mPen.color());
        Painter->drawRects(rects.data(), static_cast<int>(rects.size()));
    }
    if (!FJoins.empty()) {
        Painter->setPen(mPen);
        Painter->setBrush(Qt::NoBrush);
        Painter->drawLines(FJoins.data(), static_cast<int>(FJoins.size()));
    }
}

void TQirSeriesPlot::draw(QCPPainter* Painter)
{
    BuildPoints();
    if (FPoints.empty()) return;
    const bool bCut = !EngineClips(Painter);
    const QRectF clip(clipRect());
    if (FLine && mPen.style() != Qt::NoPen && FReduced) {
        DrawColumns(Painter);
    } else if (FLine && mPen.style() != Qt::NoPen) {
        applyDefaultAntialiasingHint(Painter);
        Painter->setPen(mPen);
        Painter->setBrush(Qt::NoBrush);
        // one polyline per stretch between gap marks
        std::size_t start = 0;
        for (std::size_t i = 0; i <= FPoints.size(); ++i) {
            if (i < FPoints.size() && !std::isnan(FPoints[i].x())) continue;
            if (i - start >= 2 && bCut) {
                DrawClippedPolyline(Painter, FPoints.data() + start, static_cast<int>(i - start), clip, FRun);
            } else if (i - start >= 2) {
                Painter->drawPolyline(FPoints.data() + start, static_cast<int>(i - start));
            } else if (i - start == 1 && !FMarks && (!bCut || clip.contains(FPoints[start]))) {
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
            if (!std::isnan(p.x()) && (!bCut || clip.contains(p))) mark.drawShape(Painter, p);
    }
}

void TQirSeriesPlot::drawLegendIcon(QCPPainter* Painter, const QRectF& Rect) const
{
    Painter->setPen(mPen);
    Painter->drawLine(QLineF(Rect.left(), Rect.center().y(), Rect.right(), Rect.center().y()));
}
