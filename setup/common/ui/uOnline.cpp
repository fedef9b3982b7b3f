/*
 * Plots live channel values from the logger. A one-second timer starts a job whenever the previous
 * thread is gone; its end message builds the series the first time, then adds a point per valid
 * channel and scrolls the axis. FbInit separates the first job from the later ones, and FTag
 * carries the close handshake: 0 measuring, 1 close requested, 2 close on the next tick. Prepare
 * has to run before the window is shown, since it sets the port and resets time and series.
 */
#include "setup/common/ui/uOnline.h"
#include "foundation/ui/uChartTicker.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <limits>
#include <qcustomplot.h>

#include "device/uQirPe.h"
#include "device/uSetupCommThreadQirPe.h"
#include "foundation/uLogging.h"
#include "setup/common/ui/uSetupHelperTexts.h"

namespace {

// Colours of the channels (channel 8, the marker, never gets a series).
QColor ChannelColor(int ch)
{
    switch (ch) {
    case 0: return QColor(255, 0, 0);
    case 1: return QColor(0, 0, 255);
    case 2: return QColor(0, 0, 128);
    case 3:
    case 4: return QColor(128, 128, 128);
    case 5: return QColor(192, 192, 192);
    case 6: return QColor(0, 128, 0);
    case 7: return QColor(128, 128, 0);
    default: return QColor(0, 0, 0);
    }
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TfrmOnline::TfrmOnline(TQirPe& Model, TJobThreadFactory Threads, QWidget* MainForm)
    : QDialog(MainForm), FModel(Model), FThreads(std::move(Threads)),
      FJob(this, [this](const TMessage& m) { WMCommThread(m); })
{
    setObjectName("frmOnline");
    setWindowTitle(Q(rsOnlineCaption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    OnAudit = [](int SN, const std::string& Text) { SendAuditLogSN(SN, Text); };
    Chart1 = setupui::Named<QCustomPlot>(this, "Chart1");
    Chart1->setBackground(Qt::white);
    Chart1->setInteractions(QCP::iSelectLegend);
    Chart1->legend->setVisible(true);
    Chart1->legend->setSelectableParts(QCPLegend::spItems);
    Chart1->xAxis->grid()->setVisible(false);
    Chart1->yAxis2->grid()->setVisible(false);
    UseGeneralFormLabels(Chart1);
    // The legend's items stand in for check boxes: a click shows or hides the series.
    connect(Chart1, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
        // A click on the legend beside its items brings a null item; the cast then yields null as
        // well.
        auto* pi = qobject_cast<QCPPlottableLegendItem*>(item);
        if (!pi) return;
        QCPAbstractPlottable* p = pi->plottable();
        p->setVisible(!p->visible());
        pi->setTextColor(p->visible() ? Qt::black : Qt::gray);
        // Clicking also selects the item; that highlight is taken back because the text colour
        // shows the state.
        pi->setSelected(false);
        // Scales to the visible series only, so hiding a large one gives the others the full
        // height.
        Chart1->yAxis->rescale(true);
        Chart1->replot();
    });
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Chart1);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TfrmOnline::Prepare(const std::string& Port)
{
    sPort = Port;
    // Makes the next tick request cJobOnlineFirst and its result build the series anew.
    FbInit = false;
    FTime = 0;
    FClosing = false;
    Chart1->clearGraphs();
    Chart1->replot();
}

void TfrmOnline::Start(const std::string& Port)
{
    Prepare(Port);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TfrmOnline::showEvent(QShowEvent* e)
{
    FAxis = TOnlineAxis{};
    FTag = 0;
    Timer1->start();
    QDialog::showEvent(e);
}

int TfrmOnline::SeriesCount() const { return Chart1->graphCount(); }
QCPGraph* TfrmOnline::Series(int i) const { return Chart1->graph(i); }
int TfrmOnline::SeriesChannel(int i) const { return Chart1->graph(i)->property("Tag").toInt(); }

void TfrmOnline::Timer1Timer()
{
    switch (FTag) {
    case 0:
        // Counted before the thread check, so the time axis keeps pace when a job takes several
        // ticks. A job started at tick 5 that ends after tick 7 is plotted at 7.
        ++FTime;
        // Asks for the thread object, not the running job: the end message can arrive before the
        // thread has freed itself.
        if (FJob.ThreadAlive()) return;
        FJob.Start(FThreads, sPort, FbInit ? qirpe::cJobValues : qirpe::cJobOnlineFirst);
        break;
    case 1:
        FTag = 2; // the close waits one more tick
        break;
    default:
        FClosing = true;
        close();
        break;
    }
}

void TfrmOnline::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        // Holds back painting until series, values and axis range fit together.
        Chart1->setUpdatesEnabled(false);
        if (!FbInit) {
            BuildSeries();
            FbInit = true;
            if (OnAudit) OnAudit(int(FModel.SN), "Start Online");
        }
        AddValues(true);
        Scroll();
        Chart1->setUpdatesEnabled(true);
        Chart1->replot();
    } else {
        // After a failed job the legend shows "?" and no point is added; before the first success
        // there are no series and nothing happens.
        AddValues(false);
        Chart1->replot();
    }
}

void TfrmOnline::BuildSeries()
{
    Chart1->clearGraphs();
    for (int ch = 0; ch < qirpe::cChannels; ++ch)
        if (ch != 8 && FModel.CH_EN[ch]) AddSeries(ch, ChannelColor(ch));
    // The first series is the active one: shown; the others the user shows from the legend.
    if (Chart1->graphCount() > 0) {
        Chart1->graph(0)->setVisible(true);
        if (auto* li = Chart1->legend->itemWithPlottable(Chart1->graph(0))) li->setTextColor(Qt::black);
    }
}

void TfrmOnline::AddSeries(int ch, const QColor& Color)
{
    QCPGraph* g = Chart1->addGraph();
    g->setName(Q(FModel.GetChName(uint8_t(ch))));
    g->setPen(QPen(Color, 1));
    // The graph index is not the channel number: with channels 0 and 3 enabled, graph 1 is channel
    // 3. AddValues and SeriesChannel read the channel back from this property.
    g->setProperty("Tag", ch);
    g->setAdaptiveSampling(true);
    g->setVisible(false);
    if (auto* li = Chart1->legend->itemWithPlottable(g)) li->setTextColor(Qt::gray);
}

void TfrmOnline::AddValues(bool Valid)
{
    for (int i = 0; i < Chart1->graphCount(); ++i) {
        QCPGraph* g = Chart1->graph(i);
        const uint8_t ch = uint8_t(g->property("Tag").toInt());
        const float v = FModel.GetChValue(ch);
        const std::string prefix = FModel.GetChName(ch) + "= ";
        if (Valid && FModel.IsValidValue(ch, v)) {
            g->setName(Q(prefix + FModel.GetValueStr(ch, v) + " " + FModel.GetChUnit(ch)));
            // Invalid readings add no point, so the graph joins the valid neighbours with a
            // straight line.
            g->addData(FTime, v);
        } else {
            g->setName(Q(prefix + "?"));
        }
    }
}

void TfrmOnline::Scroll()
{
    // The bottom axis follows the data; after 30 minutes it shows the last
    // 1800 ticks and older points are dropped.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int i = 0; i < Chart1->graphCount(); ++i) {
        auto d = Chart1->graph(i)->data();
        if (d->isEmpty()) continue;
        // Graph data is sorted by key, so the first and last points give the time span.
        lo = std::min(lo, d->constBegin()->key);
        hi = std::max(hi, (d->constEnd() - 1)->key);
    }
    // Still the starting values, so no series has a point yet.
    if (hi < lo) return;
    lo = FAxis.Scroll(lo, hi);
    // While AutoMin is set the axis start follows the first point and nothing may be dropped.
    if (!FAxis.AutoMin)
        for (int i = 0; i < Chart1->graphCount(); ++i) Chart1->graph(i)->data()->removeBefore(lo);
    // A single point would give a range of zero width; at tick 1 the axis runs from 1 to 2
    // instead.
    Chart1->xAxis->setRange(lo, hi > lo ? hi : lo + 1);
    Chart1->yAxis->rescale(true);
}

void TfrmOnline::reject()
{
    // Escape and the close button both go through the close handshake.
    close();
}

// With a live thread the first close only asks it to stop and is refused; one tick sets FTag to 2,
// the next sets FClosing and closes for good. Further attempts while FTag is 1 are refused too.
// Without a thread the window closes at once.
void TfrmOnline::closeEvent(QCloseEvent* e)
{
    if (!FClosing) {
        if (FTag == 0 && FJob.ThreadAlive()) {
            FTag = 1;
            FJob.Terminate();
            e->ignore();
            return;
        }
        if (FTag == 1) {
            e->ignore();
            return;
        }
    }
    Timer1->stop();
    if (FbInit && OnAudit) OnAudit(int(FModel.SN), "Stop Online");
    FbInit = false; // "Stop Online" once
    FClosing = false;
    // Calls the base class by name, as the override would call close() again; this ends exec().
    QDialog::reject();
    e->accept();
}
