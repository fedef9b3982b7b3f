/*
 * Shows the model's chart state with QCustomPlot: curves, axes, titles, legend, limit lines and
 * texts. Refresh() is the centre: it makes the curves anew if the model's series are no longer the
 * ones drawn, applies the state part by part and replots. Curves and legend entries refer to
 * series by position, so the rebuild has to come first. The curves also hold plain pointers into
 * the model, therefore SetPainting(false) must be called before the series are replaced, and
 * SetPainting(true) afterwards. A replot that falls due behind another view is kept for
 * showEvent().
 */
#include "viewer/ui/uQirChart.h"

#include "foundation/uFormat.h"
#include "foundation/ui/uChartTicker.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <cmath>
#include <limits>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Lines(const std::vector<std::string>& l)
{
    QStringList r;
    for (const auto& s : l) r << Q(s);
    return r.join('\n');
}

Qt::PenStyle PenStyle(TPenStyle s)
{
    switch (s) {
    case psDash: return Qt::DashLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Ends of an automatic value axis rounded out to a label step.
void RoundOut(double& Min, double& Max)
{
    double span = Max - Min;
    // Written as a negation so that NaN ends here as well as an empty span, before the logarithm.
    if (!(span > 0)) return;
    // Aims at about five steps. From 3 to 47 the raw step is 8.8 and the power of ten below it 1;
    // the first factor reaching 8.8 is 10, so the ends become 0 and 50.
    double raw = span / 5;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * mag >= raw) {
            step = f * mag;
            break;
        }
    Min = std::floor(Min / step) * step;
    Max = std::ceil(Max / step) * step;
}

} // namespace

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor ChartColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFont ChartFont(const TChartFont& f)
{
    QFont r(Q(f.Name));
    // Qt refuses a point size of 0 or less, so such a font gets 8 points.
    r.setPointSize(f.Size > 0 ? f.Size : 8);
    r.setBold(f.Bold);
    r.setItalic(f.Italic);
    return r;
}

// ---- legend item ----

TQirLegendItem::TQirLegendItem(QCPLegend* Parent, int Series, const QString& Text, const QString& SubText,
                               const QPen& Pen, bool bCheckBox, bool bChecked)
    : QCPAbstractLegendItem(Parent), FSeries(Series), FText(Text), FSubText(SubText), FPen(Pen),
      FCheckBox(bCheckBox), FChecked(bChecked)
{
}

// Reserves the room that draw() uses and must be changed together with it: the box with its gap,
// the line sample, the padding and the wider of the two texts.
QSize TQirLegendItem::minimumOuterSizeHint() const
{
    QFontMetrics fm(mFont);
    QSize icon = mParentLegend->iconSize();
    int w = icon.width() + mParentLegend->iconTextPadding() + fm.horizontalAdvance(FText);
    if (!FSubText.isEmpty()) w = std::max(w, icon.width() + mParentLegend->iconTextPadding() + fm.horizontalAdvance(FSubText));
    if (FCheckBox) w += fm.height() + 4;
    int h = std::max(icon.height(), fm.height() * (FSubText.isEmpty() ? 1 : 2));
    return QSize(w, h) + QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
}

void TQirLegendItem::draw(QCPPainter* Painter)
{
    QFontMetrics fm(mFont);
    QRect r = mRect;
    int x = r.left();
    int lineH = fm.height();
    // with a logger name the item's own text moves up by half a line
    int textTop = FSubText.isEmpty() ? r.top() + (r.height() - lineH) / 2 : r.top();
    if (FCheckBox) {
        // With a line height of 16 the box is 12 wide, and the text starts 20 further right, the
        // same line height plus 4 that the size hint adds.
        int b = lineH - 4;
        QRect box(x, textTop + 2, b, b);
        Painter->setPen(QPen(Qt::black, 1));
        Painter->setBrush(Qt::white);
        Painter->drawRect(box);
        if (FChecked) {
            Painter->setPen(QPen(Qt::black, 2));
            Painter->drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.center().x(), box.bottom() - 2));
            Painter->drawLine(QPointF(box.center().x(), box.bottom() - 2), QPointF(box.right() - 2, box.top() + 2));
        }
        x += lineH + 4;
    }
    QSize icon = mParentLegend->iconSize();
    // Half of the first text line, not of the whole item: with a logger name below, the sample
    // still stands beside the item's own text.
    int iy = textTop + lineH / 2;
    Painter->setPen(FPen);
    Painter->drawLine(QPointF(x, iy), QPointF(x + icon.width(), iy));
    x += icon.width() + mParentLegend->iconTextPadding();
    Painter->setFont(mFont);
    Painter->setPen(QPen(mTextColor));
    Painter->drawText(QRect(x, textTop, r.right() - x, lineH), Qt::AlignLeft | Qt::AlignVCenter, FText);
    if (!FSubText.isEmpty())
        Painter->drawText(QRect(x - 2, textTop + lineH, r.right() - x + 2, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                          FSubText);
}

// ---- chart ----

TQirChart::TQirChart(QWidget* Parent) : QCustomPlot(Parent)
{
    // The entries are made by ApplyLegend(); otherwise each new curve would add one of its own.
    setAutoAddPlottableToLegend(false);
    setInteractions(QCP::Interactions()); // zoom and scroll belong to the viewer
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phCacheLabels, true);
    BuildLayout();
    for (int a = 0; a < 3; ++a) {
        QCPAxis* ax = ChartAxis(a);
        // ApplyAxes() casts the tickers of these three axes back to TChartTicker without a test,
        // so no other kind may be set on them.
        auto t = QSharedPointer<TChartTicker>::create();
        // Labels of one axis: the model's texts (time axis types, number formats).
        t->Label = [this, a](double v) { return AxisLabel(a, v); };
        ax->setTicker(t);
        ax->setVisible(false);
        ax->grid()->setPen(QPen(Qt::gray, 0, Qt::SolidLine));
        ax->grid()->setVisible(false);
    }
    xAxis2->setVisible(false);
    // The callback is looked up at each replot, so it can be set or exchanged at any time after
    // construction.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (OnBeforeDraw) OnBeforeDraw();
    });
}

// Done here while the legend still exists; the base class would otherwise take the curves down in
// the slow order.
TQirChart::~TQirChart() { ClearSeries(); }

void TQirChart::ClearSeries()
{
    // The legend first: each plottable that goes looks for its entry among the
    // legend's items, which with thousands of curves takes seconds.
    legend->clearItems();
    // Deletes the curves, which belong to the plot. FGraphs holds plain pointers to them and has
    // to be emptied along with it.
    clearPlottables();
    FGraphs.clear();
}

// Builds two nested grids: the outer one holds the plot on the left and a side column on the
// right, the column holds the legend title, the legend and an empty filler. Title and foot
// elements stay outside the layout until ApplyTexts() finds something to show in them.
void TQirChart::BuildLayout()
{
    QCPAxisRect* ar = axisRect();
    FTitle = new QCPTextElement(this, QString());
    FSubTitle = new QCPTextElement(this, QString());
    FFoot = new QCPTextElement(this, QString());
    FSubFoot = new QCPTextElement(this, QString());
    FLegendTitle = new QCPTextElement(this, QString());
    for (auto* t : {FFoot, FSubFoot, FSubTitle}) t->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    for (auto* t : {FTitle, FSubTitle, FFoot, FSubFoot, FLegendTitle}) t->setTextColor(Qt::black);
    FLegendTitle->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);

    plotLayout()->take(ar);
    // Removes the cell the axis rectangle has left, so that the outer grid becomes the only row;
    // ApplyTexts() counts on that.
    plotLayout()->simplify();
    FMain = new QCPLayoutGrid;
    plotLayout()->addElement(0, 0, FMain);
    FMain->addElement(0, 0, ar);
    FSide = new QCPLayoutGrid;
    FMain->addElement(0, 1, FSide);
    // A stretch factor must be above 0. This tiny one holds the side column at its minimum width
    // and leaves the rest to the plot.
    FMain->setColumnStretchFactor(1, 0.001);
    // By default the legend floats inside the plot; in the side column it cannot cover curves.
    ar->insetLayout()->take(legend);
    FSide->addElement(0, 0, FLegendTitle);
    FSide->addElement(1, 0, legend);
    // The filler takes the spare height and so keeps the legend at the top.
    FSide->addElement(2, 0, new QCPLayoutElement(this));
    FSide->setRowStretchFactor(0, 0.001);
    FSide->setRowStretchFactor(1, 0.001);
    FSide->setRowStretchFactor(2, 1);
    FSide->setMargins(QMargins(0, 5, 5, 0));
    legend->setVisible(true);
    legend->setBorderPen(QPen(Qt::black));
    legend->setSelectableParts(QCPLegend::spNone);
}

QCPAxis* TQirChart::ChartAxis(int Axis) const
{
    switch (Axis) {
    case 1: return yAxis;
    case 2: return yAxis2;
    // Axis 0 and any unknown number give the x axis, so a caller that must tell them apart has to
    // test the number itself.
    default: return xAxis;
    }
}

TQirSeriesPlot* TQirChart::SeriesGraph(int Series) const
{
    return Series >= 0 && Series < static_cast<int>(FGraphs.size()) ? FGraphs[Series] : nullptr;
}

QString TQirChart::AxisLabel(int Axis, double Value) const
{
    // A replot can also come while the loader fills the model; the labels then stay empty instead
    // of reading it.
    if (!FPainting || !FDataBase) return QString();
    if (Axis == 0 && FDataBase->XType() != 0) return Q(FDataBase->GetXValueStr(0, Value));
    // An empty format is the general form (plain second counts up to 15
    // digits), with the program's decimal separator.
    return Q(FormatFloat(FDataBase->Chart().Axes[Axis].sFormat, Value));
}

void TQirChart::SetPainting(bool bOn)
{
    FPainting = bOn;
    if (bOn) {
        // behind another view of a shown window (a table move): drawn when shown
        FDeferReplot = !isVisible() && window()->isVisible();
        // The flag holds for this call alone: DoReplot() notes a pending replot, and later
        // refreshes draw at once again.
        Rebuild();
        FDeferReplot = false;
        return;
    }
    // The loader fills the state next: let go of everything that reads it.
    ClearSeries();
    // This deletes the text and line items; with the two lists left filled, the next ApplyTools()
    // would remove items that no longer exist.
    clearItems();
    FTextItems.clear();
    FLineItems.clear();
}

void TQirChart::InsertText(const std::string& sText, int X, int Y)
{
    if (OnInsertText) OnInsertText(sText, X, Y);
    else if (FDataBase) FDataBase->AddTextTool(sText, X, Y);
}

int TQirChart::FontHeightPx(const TChartFont& Font) { return QFontMetrics(ChartFont(Font)).height(); }

// On false Min and Max are left as they were, so the caller must not use them.
bool TQirChart::ShownRange(int Axis, double& Min, double& Max)
{
    // Only while the drawn state is the model's.
    if (!FPainting || !FDataBase || SeriesChanged()) return false;
    QCPRange r = ChartAxis(Axis)->range();
    Min = r.lower;
    Max = r.upper;
    return true;
}

// Makes the curves anew even if the series are the same objects, which Refresh() alone would not
// do. Refresh() then finds them matching and does not build them twice.
void TQirChart::Rebuild()
{
    if (!FPainting || !FDataBase) return;
    RebuildSeries();
    Refresh();
}

void TQirChart::RebuildSeries()
{
    ClearSeries();
    // Curve k belongs to series k; the styles are applied by this index. The left axis is
    // provisional until ApplySeriesStyles() picks the right one.
    for (const auto& s : FDataBase->Chart().Series) FGraphs.push_back(new TQirSeriesPlot(xAxis, yAxis, s.get()));
}

// Compares number, order and identity of the series, not their contents: a new colour or title
// needs no new curve, as the styles are applied at each refresh.
bool TQirChart::SeriesChanged() const
{
    const auto& series = FDataBase->Chart().Series;
    if (FGraphs.size() != series.size()) return true;
    for (std::size_t k = 0; k < series.size(); ++k)
        if (FGraphs[k]->Series() != series[k].get()) return true;
    return false;
}

void TQirChart::Refresh()
{
    if (!FPainting || !FDataBase) return;
    if (SeriesChanged()) RebuildSeries();
    ApplySeriesStyles();
    ApplyAxes();
    ApplyTexts();
    ApplyLegend();
    ApplyTools();
    DoReplot();
}

void TQirChart::ApplySeriesStyles()
{
    const TChartState& st = FDataBase->Chart();
    for (std::size_t k = 0; k < FGraphs.size(); ++k) {
        const TChartSeries& s = *st.Series[k];
        TQirSeriesPlot* g = FGraphs[k];
        g->setName(Q(s.sTitle));
        g->setValueAxis(s.nVertAxis == 2 ? yAxis2 : yAxis);
        QPen pen(ChartColor(s.nColor));
        pen.setWidth(std::max(1, s.nWidth));
        g->setPen(pen);
        g->SetLine(s.nType != stPoint);
        // A point series gets marks without a line, a fast line gets a line and marks only when
        // bMarks asks for them, and other types get both.
        g->SetMarks(s.bMarks || s.nType != stFastLine);
        // An inactive series keeps its curve and is merely hidden, so the indexes stay aligned.
        g->setVisible(s.bActive);
    }
}

void TQirChart::ApplyAxes()
{
    const TChartState& st = FDataBase->Chart();
    for (int a = 0; a < 3; ++a) {
        const TChartAxis& s = st.Axes[a];
        QCPAxis* ax = ChartAxis(a);
        ax->setVisible(s.bVisible);
        ax->setLabel(Q(s.sTitle));
        ax->setLabelFont(ChartFont(s.TitleFont));
        ax->setTickLabelFont(ChartFont(s.LabelFont));
        // The grid goes with its axis: a hidden axis shows none, even if bGrid is set.
        ax->grid()->setVisible(s.bGrid && s.bVisible);
        static_cast<TChartTicker*>(ax->ticker().data())->Inc = s.Inc;
        double mn, mx;
        // The range comes from one of three sources: the fixed ends, the model's time span for the
        // x axis, or for a value axis the extremes of its active series.
        if (!s.bAuto) {
            mn = s.Min;
            mx = s.Max;
        } else if (a == 0) {
            FDataBase->GetXMinXMax(mn, mx);
        } else {
            bool any = false;
            mn = mx = 0;
            for (const auto& sr : st.Series) {
                // Series that are hidden, empty or on the other axis have no say, so switching a
                // curve off can narrow the range.
                if (!sr->bActive || (sr->nVertAxis == 2 ? 2 : 1) != a || !sr->HasValues()) continue;
                if (!any || sr->YMin() < mn) mn = sr->YMin();
                if (!any || sr->YMax() > mx) mx = sr->YMax();
                any = true;
            }
            if (s.bAutoRound) RoundOut(mn, mx);
        }
        // Equal ends would leave the axis without extent. A constant 10 is shown from 9 to 11;
        // with no values at all 0 and 0 pass RoundOut() unchanged and become -1 to 1.
        if (!(mx > mn)) {
            double d = std::fabs(mn) > 0 ? std::fabs(mn) * 0.1 : 1.0;
            mn -= d;
            mx += d;
        }
        ax->setRange(mn, mx);
    }
}

void TQirChart::ApplyTexts()
{
    const TChartState& st = FDataBase->Chart();
    struct TRow {
        QCPTextElement* e;
        const TChartText* t;
    };
    const TRow top[] = {{FTitle, &st.Title}, {FSubTitle, &st.SubTitle}};
    const TRow bottom[] = {{FFoot, &st.Foot}, {FSubFoot, &st.SubFoot}};
    // The texts are taken out and the empty rows dropped, so that the chart is the only row again
    // and a repeated call does not pile up rows.
    for (auto* e : {FTitle, FSubTitle, FFoot, FSubFoot})
        if (e->layout() == plotLayout()) plotLayout()->take(e);
    plotLayout()->simplify();
    // rows: title, sub-title, chart with legend, foot, sub-foot; empty ones left out
    int row = 0;
    // Inserts a text at the current row and moves on. One that is hidden or holds nothing but
    // blanks stays outside the layout and takes no space.
    auto put = [&](const TRow& r) {
        QString s = Lines(r.t->Lines);
        r.e->setText(s);
        r.e->setFont(ChartFont(r.t->Font));
        bool show = r.t->bVisible && !s.trimmed().isEmpty();
        r.e->setVisible(show);
        if (!show) return;
        plotLayout()->insertRow(row);
        plotLayout()->addElement(row++, 0, r.e);
    };
    for (const auto& r : top) put(r);
    // Continues below the chart. With a title and a foot alone, the title takes row 0, the chart
    // moves to row 1 and the foot goes into row 2.
    row = plotLayout()->rowCount();
    for (const auto& r : bottom) put(r);
    // The whole spare height goes to the chart; the text rows keep their minimum.
    for (int i = 0; i < plotLayout()->rowCount(); ++i)
        plotLayout()->setRowStretchFactor(i, plotLayout()->element(i, 0) == FMain ? 1 : 0.001);
}

void TQirChart::ApplyLegend()
{
    const TChartState& st = FDataBase->Chart();
    const TChartLegend& lg = st.Legend;
    legend->clearItems();
    legend->setFont(ChartFont(lg.Font));
    legend->setRowSpacing(lg.nVertSpacing);
    TViewExt ext = FDataBase->ViewExt;
    for (int k = 0; k < static_cast<int>(st.Series.size()); ++k) {
        const TChartSeries& s = *st.Series[k];
        // without check boxes only shown series are listed
        if (!lg.bCheckBoxes && !s.bActive) continue;
        // In these two views the series number stands before the title: number 3 and title T give
        // "3,T" before the unit is added.
        std::string text = ext == tvxNO_NAME || ext == tvxDIFF_NAME
                               ? TDataBase::AddUnit(FDataBase->Curve_SNumberGet(k) + "," + s.sTitle,
                                                    FDataBase->Curve_UnitGet(k))
                               : TDataBase::AddUnit(s.sTitle, FDataBase->Curve_UnitGet(k));
        QString sub = lg.nVertSpacing != 0 ? Q(FDataBase->Curve_LoggernameGet(k)) : QString();
        QPen pen(ChartColor(s.nColor));
        pen.setWidth(std::max(1, s.nWidth));
        // The entry carries its series index, because its place may differ: without check boxes
        // and with series 0 hidden, the first entry stands for series 1.
        auto* item = new TQirLegendItem(legend, k, Q(text), sub, pen, lg.bCheckBoxes, s.bActive);
        item->setFont(ChartFont(lg.Font));
        item->setTextColor(Qt::black);
        legend->addItem(item);
    }
    legend->setVisible(legend->itemCount() > 0);
    FLegendTitle->setText(Lines(lg.Title.Lines));
    FLegendTitle->setFont(ChartFont(lg.Title.Font));
    // The title depends on the legend, whose visibility must therefore be settled first.
    bool showTitle = lg.Title.bVisible && !lg.Title.Lines.empty() && legend->visible();
    FLegendTitle->setVisible(showTitle);
    // Taken out and put back in at the top, so the column has two or three rows but never an empty
    // one; the filler stays last and gets the stretch below.
    if (FLegendTitle->layout() == FSide) FSide->take(FLegendTitle);
    FSide->simplify();
    if (showTitle) {
        FSide->insertRow(0);
        FSide->addElement(0, 0, FLegendTitle);
    }
    for (int i = 0; i < FSide->rowCount(); ++i) FSide->setRowStretchFactor(i, i == FSide->rowCount() - 1 ? 1 : 0.001);
}

void TQirChart::ApplyTools()
{
    for (auto* t : FTextItems)
        if (t) removeItem(t);
    for (auto* l : FLineItems)
        if (l) removeItem(l);
    // Both lists get one slot per tool, so a tool's number is also its index here; a slot of
    // another kind stays null.
    FTextItems.assign(FDataBase->Chart().Tools.size(), nullptr);
    FLineItems.assign(FDataBase->Chart().Tools.size(), nullptr);
    const auto& tools = FDataBase->Chart().Tools;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const TChartTool& t = tools[i];
        if (t.Kind == tkLimitLine) {
            auto* l = new QCPItemStraightLine(this);
            QCPAxis* va = t.nVertAxis == 2 ? yAxis2 : yAxis;
            for (auto* p : {l->point1, l->point2}) p->setAxes(xAxis, va);
            // The item runs on beyond its two points, so equal values at x = 0 and 1 give a level
            // line across the plot whatever the time range.
            l->point1->setCoords(0, t.Value);
            l->point2->setCoords(1, t.Value);
            QPen pen(ChartColor(t.nColor));
            pen.setWidth(t.nPenWidth);
            pen.setStyle(PenStyle(t.nPenStyle));
            l->setPen(pen);
            l->setVisible(t.bActive);
            l->setSelectable(false);
            FLineItems[i] = l;
        } else if (t.Kind == tkText) {
            auto* x = new QCPItemText(this);
            // A text may stand outside the plot, since its place is a share of the whole chart and
            // not of the axes.
            x->setClipToAxisRect(false);
            x->position->setType(QCPItemPosition::ptViewportRatio);
            x->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            x->setTextAlignment(Qt::AlignLeft);
            x->setPen(Qt::NoPen);
            x->setBrush(Qt::NoBrush);
            x->setColor(Qt::black);
            x->setSelectable(false);
            // Has to be stored before PlaceText(), which looks the item up by its number.
            FTextItems[i] = x;
            PlaceText(static_cast<int>(i));
        }
    }
}

void TQirChart::PlaceText(int Tool)
{
    QCPItemText* x = TextItem(Tool);
    if (!x) return;
    const TChartTool& t = FDataBase->Chart().Tools[Tool];
    x->setText(Q(t.sText));
    x->setFont(ChartFont(t.Font));
    x->setVisible(t.bActive);
    // The model holds percent: 25 from the left becomes 0.25 of the chart's width, so the text
    // moves along when the window is resized.
    x->position->setCoords(t.nLeft / 100.0, t.nTop / 100.0);
}

QCPItemText* TQirChart::TextItem(int Tool) const
{
    return Tool >= 0 && Tool < static_cast<int>(FTextItems.size()) ? FTextItems[Tool] : nullptr;
}

QCPItemStraightLine* TQirChart::LimitLineItem(int Tool) const
{
    return Tool >= 0 && Tool < static_cast<int>(FLineItems.size()) ? FLineItems[Tool] : nullptr;
}

// Hidden texts are skipped; where two overlap, the one with the lower number is found. -1 means
// none.
int TQirChart::TextToolAt(const QPoint& Pos) const
{
    for (std::size_t i = 0; i < FTextItems.size(); ++i) {
        QCPItemText* x = FTextItems[i];
        if (!x || !x->visible()) continue;
        QRectF r(x->topLeft->pixelPosition(), x->bottomRight->pixelPosition());
        if (r.normalized().contains(Pos)) return static_cast<int>(i);
    }
    return -1;
}

// A hidden legend gives an empty rectangle, which contains no point, so mouse presses there go on
// to the cursors and the zoom.
QRect TQirChart::LegendRect() const { return legend->visible() ? legend->outerRect() : QRect(); }
int TQirChart::LegendItemCount() const { return legend->itemCount(); }
TQirLegendItem* TQirChart::LegendItem(int Index) const
{
    return Index >= 0 && Index < legend->itemCount() ? qobject_cast<TQirLegendItem*>(legend->item(Index)) : nullptr;
}

void TQirChart::showEvent(QShowEvent* Event)
{
    QCustomPlot::showEvent(Event);
    // Makes up for the replot that DoReplot() put off while the chart was hidden.
    if (FReplotPending) DoReplot();
}

void TQirChart::DoReplot()
{
    if (FDeferReplot) {
        FReplotPending = true;
        return;
    }
    FReplotPending = false;
    QElapsedTimer t;
    t.start();
    // Repaints the widget at once instead of queuing it, so the time taken below, in milliseconds,
    // includes the painting.
    replot(QCustomPlot::rpImmediateRefresh);
    FLastReplotMs = t.nsecsElapsed() / 1e6;
}
