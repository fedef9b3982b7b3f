/*
 * Shows live values of a logger as a chart, fed by a timer that starts one poll thread after
 * another. A tick creates a message handle and a thread; the end message reaches PollMessage,
 * which frees the handle and lets AddValues draw from the record. FPollHandle marks a running
 * poll, and FTag holds the closing stage: 0 polls, 1 and 2 count the ticks until the view closes.
 * A close during a poll is normally refused at first and then carried out by the timer.
 */
#include "modular/zeb/ui/uZebOnline.h"
#include "foundation/ui/uChartTicker.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "modular/zeb/uZebSetupCommThread.h"
#include "modular/zeb/uZebSetupView.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace zeb;

namespace zebui {

namespace {
// Asks the poll thread to end and serves its calls until it has gone (a
// minute at the most).
void EndPoll(TZebSetupCommThread*& Slot)
{
    if (Slot) Slot->Terminate();
    // Slot is a reference, so the loop sees it cleared while CheckSynchronize runs; 12000 rounds
    // of 5 ms are the limit.
    for (int i = 0; Slot && i < 12000; ++i) CheckSynchronize(5);
}

// The series in their order with their colours.
const QColor cColors[9] = {Qt::red,  Qt::blue,           QColor(0, 0, 128), Qt::gray,    Qt::gray,
                           QColor(192, 192, 192), Qt::green, QColor(0, 128, 128), Qt::black};
} // namespace

TfrmOnline::TfrmOnline(QWidget* parent) : QDialog(parent), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmOnline");
    setWindowTitle("Online");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Chart1 = new QCustomPlot(this);
    Chart1->setObjectName("Chart1");
    Chart1->setBackground(Qt::white);
    Chart1->legend->setVisible(true);
    Chart1->xAxis->grid()->setVisible(false);
    Chart1->yAxis2->grid()->setVisible(false);
    UseGeneralFormLabels(Chart1);
    Chart1->setInteractions(QCP::iSelectLegend);
    l->addWidget(Chart1);
    // A click on a legend entry shows or hides its line.
    connect(Chart1, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
        // A click beside the entries gives no item, and the cast then yields null.
        auto* p = qobject_cast<QCPPlottableLegendItem*>(item);
        if (!p) return;
        QCPAbstractPlottable* g = p->plottable();
        g->setVisible(!g->visible());
        p->setTextColor(g->visible() ? Qt::black : Qt::gray);
        Chart1->replot();
    });
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });
    resize(800, 500);
}

TfrmOnline::~TfrmOnline()
{
    Timer1->stop();
    EndPoll(FZebSetupCommThread);
    *FAlive = false;
}

void TfrmOnline::SetTimerInterval(int Ms) { Timer1->setInterval(Ms); }

void TfrmOnline::Start(const std::string& Port, PSetupData SetupData)
{
    sPort = Port;
    FSetupData = SetupData;
    if (!FSetupData || FSetupData->ID_CLASS != 102) return;
    CreateSeries();
    FTime = 0;
    FTag = 0;
    FAutoMinimum = true;
    Chart1->xAxis->setRange(0, 1);
    Timer1->start();
    setWindowState(windowState() | Qt::WindowMaximized);
    // Queued with 0 ms, it runs inside the event loop that exec opens below; called directly it
    // would come before the view is shown.
    if (OnShown) QTimer::singleShot(0, this, [this] { OnShown(); });
    exec();
}

void TfrmOnline::CreateSeries()
{
    Chart1->clearGraphs();
    const auto ch = OnlineChannels(*FSetupData, false);
    for (size_t k = 0; k < ch.size(); ++k) {
        QCPGraph* g = Chart1->addGraph();
        g->setPen(QPen(cColors[k]));
        g->setName(QString::fromStdString(OnlineTitle(ch[k], false)));
    }
}

void TfrmOnline::TimerTick()
{
    if (FTag == 0) {
        // Time advances even while a poll is still running, so a slow answer leaves out points and
        // does not shift the axis.
        ++FTime;
        if (Polling()) return;
        // The callback has to know its own handle, which does not exist yet when the lambda is
        // made; the shared slot is filled right after.
        auto self = std::make_shared<TQtWindowHandle*>(nullptr);
        auto* h = new TQtWindowHandle(this, [this, self](const TMessage& m) { PollMessage(*self, m); });
        *self = h;
        FPollHandle = h;
        auto* t = new TZebSetupCommThread(h->Handle(), nullptr, sPort);
        t->Parameters(FSetupData);
        setupui::TrackJobThread(FZebSetupCommThread, FAlive, t);
        t->Start(cJobValues);
    } else if (FTag == 1) {
        FTag = 2;
    } else {
        Finish();
        QDialog::reject();
    }
}

void TfrmOnline::PollMessage(TQtWindowHandle* Source, const TMessage& m)
{
    if (Source != FPollHandle || m.Msg != WM_COMM_THREAD) return;
    if (m.wParam != tmDONE && m.wParam != tmERROR) return;
    FPollHandle = nullptr;
    // Deleted later, because this code is still running inside the handle's own callback.
    Source->deleteLater();
    AddValues(m.wParam == tmDONE);
}

void TfrmOnline::AddValues(bool Valid)
{
    const auto ch = OnlineChannels(*FSetupData, RegCommon.iRegTest == 1);
    for (size_t k = 0; k < ch.size(); ++k) {
        QCPGraph* g = Chart1->graph(int(k));
        const bool has = Valid && ((FSetupData->CHCFG >> ch[k].Bit) & 1);
        if (has) g->addData(FTime, ch[k].Value);
        g->setName(QString::fromStdString(OnlineTitle(ch[k], has)));
    }
    if (!Valid) {
        Chart1->replot();
        return;
    }
    // The bottom axis scales itself until it spans 1800 s; from then on its
    // minimum stays 1800 s before the newest point and older points go.
    const double hi = FTime;
    double lo = hi;
    if (FAutoMinimum) {
        for (int k = 0; k < Chart1->graphCount(); ++k)
            if (!Chart1->graph(k)->data()->isEmpty()) lo = std::min(lo, Chart1->graph(k)->data()->begin()->key);
    } else {
        lo = Chart1->xAxis->range().lower;
    }
    // With the first point at 1 and hi at 1801, lo stays 1 and the window starts to slide; at 1802
    // the axis begins at 2 and the point at 1 goes.
    if (hi - cSpan >= lo) {
        FAutoMinimum = false;
        lo = hi - cSpan;
        for (int k = 0; k < Chart1->graphCount(); ++k) Chart1->graph(k)->data()->removeBefore(lo);
    }
    // lo + 1 keeps the range from being empty at the first point, where lo equals hi.
    Chart1->xAxis->setRange(lo, std::max(hi, lo + 1));
    Chart1->yAxis->rescale();
    Chart1->replot();
}

bool TfrmOnline::CloseRequest()
{
    if (FTag == 2 || (FTag == 0 && !Polling())) return true;
    // A stop does not wait two ticks: the poll is ended at once (Finish).
    if (ClosingOnSignal()) return true;
    if (FTag == 0) {
        // The running poll ends first; the timer closes the view two ticks on.
        FTag = 1;
        if (FZebSetupCommThread) FZebSetupCommThread->Terminate();
    }
    return false;
}

void TfrmOnline::Finish()
{
    // The timer goes first, so that no tick starts a new poll while the old one is ended.
    Timer1->stop();
    // The record belongs to the set-up window: no poll may write it afterwards.
    EndPoll(FZebSetupCommThread);
    if (FPollHandle) {
        FPollHandle->deleteLater();
        FPollHandle = nullptr;
    }
}

void TfrmOnline::reject()
{
    if (!CloseRequest()) return;
    Finish();
    QDialog::reject();
}

void TfrmOnline::closeEvent(QCloseEvent* e)
{
    if (!CloseRequest()) {
        e->ignore();
        return;
    }
    Finish();
    // QDialog::closeEvent calls reject for a visible dialog, so Finish can run twice in one close;
    // the second run normally finds the poll gone.
    QDialog::closeEvent(e);
}

} // namespace zebui
