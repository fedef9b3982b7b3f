/*
 * Puts a QCustomPlot behind the chart interface and a QTimer behind the poll timer interface.
 * Series calls go straight to the graph with the same index, and the plot holds that state. What
 * the plot's axes do not hold, namely the automatic flags, the bounds without margin and the
 * number patterns, sits in arrays indexed by axis. Ranges set by a caller and ranges fitted to the
 * data both pass through ShowRange. No setter redraws, so the caller replots when it is done.
 */
#include "online/ui/uOnlineChart.h"

#include "foundation/uFormat.h"
#include "foundation/ui/uChartTicker.h"
#include "foundation/ui/uQirDlg1V0.h"

#include <QTimer>
#include <qcustomplot.h>

namespace online {

namespace {
const char* const cFormatProperty = "qirFormat";
// The share of a value axis' range shown beyond each of its bounds.
constexpr double cValueMargin = 0.02;
} // namespace

TOnlineChart::TOnlineChart(QCustomPlot* Plot) : FPlot(Plot)
{
    // The index is cast to TChartAxis, so the three axes must have the values 0 to 2; the arrays
    // indexed by axis rely on this as well.
    for (int a = 0; a < 3; ++a) {
        auto t = QSharedPointer<TChartTicker>::create();
        // Labels in the axis' number pattern; an empty one is the general form.
        t->Label = [this, a](double v) { return QString::fromStdString(FormatFloat(FFormats[a], v)); };
        // The axis holds the shared pointer. This plain one is valid only until another ticker is
        // set on that axis.
        FTickers[a] = t.data();
        Axis(TChartAxis(a))->setTicker(t);
        FRange[a] = {Axis(TChartAxis(a))->range().lower, Axis(TChartAxis(a))->range().upper};
    }
}

TOnlineChart::~TOnlineChart() = default;

QCPAxis* TOnlineChart::Axis(TChartAxis Axis) const
{
    switch (Axis) {
    case caLeft: return FPlot->yAxis;
    case caRight: return FPlot->yAxis2;
    default: return FPlot->xAxis;
    }
}

QCPGraph* TOnlineChart::Graph(int Index) const { return FPlot->graph(Index); }

void TOnlineChart::RescaleAutomatic()
{
    for (TChartAxis a : {caBottom, caLeft, caRight}) {
        if (!FAuto[a]) continue;
        QCPAxis* axis = Axis(a);
        bool found = false;
        QCPRange range;
        for (int i = 0; i < FPlot->graphCount(); ++i) {
            QCPGraph* g = FPlot->graph(i);
            // Hidden graphs do not count. For the bottom axis each visible graph counts, for a
            // value axis only those attached to it.
            if (!g->visible() || (a != caBottom && g->valueAxis() != axis)) continue;
            bool ok = false;
            const QCPRange r = a == caBottom ? g->getKeyRange(ok) : g->getValueRange(ok);
            if (!ok) continue;
            // Joins the ranges: 2 to 5 and 4 to 9 give 2 to 9. The first range found replaces the
            // default one, which would otherwise pull 0 in.
            range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
            found = true;
        }
        if (!found) continue;
        // A single point or a flat curve has no extent, and a range of zero width cannot be drawn.
        // A constant 20 becomes 19.5 to 20.5.
        if (range.size() == 0) range = QCPRange(range.lower - 0.5, range.upper + 0.5);
        ShowRange(a, range.lower, range.upper);
    }
}

int TOnlineChart::SeriesCount() const { return FPlot->graphCount(); }
bool TOnlineChart::SeriesActive(int Index) const { return Graph(Index)->visible(); }
void TOnlineChart::SetSeriesActive(int Index, bool bActive) { Graph(Index)->setVisible(bActive); }

TChartAxis TOnlineChart::SeriesVertAxis(int Index) const
{
    return Graph(Index)->valueAxis() == FPlot->yAxis2 ? caRight : caLeft;
}

void TOnlineChart::SetSeriesVertAxis(int Index, TChartAxis Axis)
{
    Graph(Index)->setValueAxis(Axis == caRight ? FPlot->yAxis2 : FPlot->yAxis);
}

TColor TOnlineChart::SeriesColor(int Index) const { return QColorToTColor(Graph(Index)->pen().color()); }

void TOnlineChart::SetSeriesColor(int Index, TColor Color)
{
    // The pen comes as a copy, so it is changed and set back; its other attributes are kept.
    QPen p = Graph(Index)->pen();
    p.setColor(TColorToQColor(Color));
    Graph(Index)->setPen(p);
}

int TOnlineChart::SeriesWidth(int Index) const { return Graph(Index)->pen().width(); }

void TOnlineChart::SetSeriesWidth(int Index, int Width)
{
    QPen p = Graph(Index)->pen();
    p.setWidth(Width);
    Graph(Index)->setPen(p);
}

std::string TOnlineChart::SeriesFormat(int Index) const
{
    return Graph(Index)->property(cFormatProperty).toString().toStdString();
}

void TOnlineChart::SetSeriesFormat(int Index, const std::string& sFormat)
{
    Graph(Index)->setProperty(cFormatProperty, QString::fromStdString(sFormat));
}

std::string TOnlineChart::SeriesTitle(int Index) const { return Graph(Index)->name().toStdString(); }

void TOnlineChart::SetSeriesTitle(int Index, const std::string& sTitle)
{
    Graph(Index)->setName(QString::fromStdString(sTitle));
}

std::vector<TChartPoint> TOnlineChart::SeriesPoints(int Index) const
{
    const QSharedPointer<QCPGraphDataContainer> data = Graph(Index)->data();
    std::vector<TChartPoint> r;
    r.reserve(static_cast<std::size_t>(data->size()));
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) r.push_back({it->key, it->value});
    return r;
}

bool TOnlineChart::AxisAutomatic(TChartAxis Axis) const { return FAuto[Axis]; }
void TOnlineChart::SetAxisAutomatic(TChartAxis Axis, bool bAutomatic) { FAuto[Axis] = bAutomatic; }
double TOnlineChart::AxisMinimum(TChartAxis Axis) const { return FRange[Axis][0]; }
double TOnlineChart::AxisMaximum(TChartAxis Axis) const { return FRange[Axis][1]; }
void TOnlineChart::SetAxisRange(TChartAxis Axis, double Min, double Max) { ShowRange(Axis, Min, Max); }

void TOnlineChart::ShowRange(TChartAxis Axis, double Min, double Max)
{
    // The bounds are stored without the margin, so reading them and setting them again does not
    // widen the axis. On a value axis 0 to 100 is stored and -2 to 102 is drawn.
    FRange[Axis] = {Min, Max};
    const double margin = Axis == caBottom ? 0 : (Max - Min) * cValueMargin;
    this->Axis(Axis)->setRange(Min - margin, Max + margin);
}
double TOnlineChart::AxisIncrement(TChartAxis Axis) const { return FTickers[Axis]->Inc; }
void TOnlineChart::SetAxisIncrement(TChartAxis Axis, double Inc) { FTickers[Axis]->Inc = Inc; }
std::string TOnlineChart::AxisFormat(TChartAxis Axis) const { return FFormats[Axis]; }
void TOnlineChart::SetAxisFormat(TChartAxis Axis, const std::string& sFormat) { FFormats[Axis] = sFormat; }
bool TOnlineChart::AxisGrid(TChartAxis Axis) const { return this->Axis(Axis)->grid()->visible(); }
void TOnlineChart::SetAxisGrid(TChartAxis Axis, bool bGrid) { this->Axis(Axis)->grid()->setVisible(bGrid); }
void TOnlineChart::SetAxisVisible(TChartAxis Axis, bool bVisible) { this->Axis(Axis)->setVisible(bVisible); }

TOnlineTimer::TOnlineTimer(QTimer* Timer) : FTimer(Timer)
{
    // OnTimer is read at each tick, so it can be set or replaced after construction. The lambda
    // holds a plain this, so this object must live as long as the timer can tick.
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
        if (OnTimer) OnTimer();
    });
}

int TOnlineTimer::Interval() const { return FTimer->interval(); }
bool TOnlineTimer::Enabled() const { return FTimer->isActive(); }

void TOnlineTimer::SetEnabled(bool bEnabled)
{
    if (bEnabled) FTimer->start();
    else FTimer->stop();
}
void TOnlineTimer::SetInterval(int Ms) { FTimer->setInterval(Ms); }

} // namespace online
