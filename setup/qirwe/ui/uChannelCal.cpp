/*
 * Edits the two calibration points of one channel and can fill an actual value by measuring on the
 * logger. Prepare copies the channel's Cal from the model into the fields, and StoreResult, called
 * by Execute after OK, writes the fields back. A measurement runs on a job thread that is given
 * the same model object and reports through WMCommThread, which relies on FCh, FQuantity and FMODE
 * as they were set before the start. The measure buttons and OK are off until it reports.
 */
#include "setup/qirwe/ui/uChannelCal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "device/uSetupCommThreadQirWe.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/qirwe/uQirWePagesTexts.h"
#include "setup/common/uSetupJobs.h"

namespace qirwe {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

TfrmChannelCal::TfrmChannelCal(QWidget* Parent)
    : QDialog(Parent), FJob(this, [this](const TMessage& m) { WMCommThread(m); })
{
    setObjectName("frmChannelCal");
    setModal(true);
    auto* v = new QVBoxLayout(this);
    // Builds one point's box. The members come in by reference because the lambda itself creates
    // the widgets and stores them there.
    auto point = [&](QGroupBox*& box, QLabel*& ls, QLineEdit*& es, QLabel*& li, QLineEdit*& ei, QPushButton*& m,
                     int n) {
        box = new QGroupBox(this);
        auto* g = new QGridLayout(box);
        ls = new QLabel(box);
        li = new QLabel(box);
        es = new QLineEdit(box);
        es->setObjectName(n == 0 ? "edtS1" : "edtS2");
        ei = new QLineEdit(box);
        ei->setObjectName(n == 0 ? "edtI1" : "edtI2");
        // Point n owns the unit labels 2n (set) and 2n + 1 (actual), so P2 with n = 1 gets 2 and
        // 3.
        lblUnit[size_t(2 * n)] = new QLabel(box);
        lblUnit[size_t(2 * n + 1)] = new QLabel(box);
        m = new QPushButton(box);
        m->setObjectName(n == 0 ? "btnMeasure1" : "btnMeasure2");
        g->addWidget(ls, 0, 0);
        g->addWidget(es, 0, 1);
        g->addWidget(lblUnit[size_t(2 * n)], 0, 2);
        g->addWidget(li, 1, 0);
        g->addWidget(ei, 1, 1);
        g->addWidget(lblUnit[size_t(2 * n + 1)], 1, 2);
        g->addWidget(m, 1, 3);
        v->addWidget(box);
    };
    point(gbxP1, lblS1, edtS1, lblI1, edtI1, btnMeasure1, 0);
    point(gbxP2, lblS2, edtS2, lblI2, edtI2, btnMeasure2, 1);
    gbxGeneral = new QGroupBox(this);
    auto* gg = new QVBoxLayout(gbxGeneral);
    chkEnabled = setupui::Named<QCheckBox>(gbxGeneral, "chkEnabled");
    gg->addWidget(chkEnabled);
    v->addWidget(gbxGeneral);
    btnOK = setupui::Named<QPushButton>(this, "btnOK");
    btnCancel = setupui::Named<QPushButton>(this, "btnCancel");
    v->addLayout(setupui::ButtonRow({btnOK, btnCancel}));
    connect(btnMeasure1, &QPushButton::clicked, this, [this] { btnMeasureClick(0); });
    connect(btnMeasure2, &QPushButton::clicked, this, [this] { btnMeasureClick(1); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
}

TfrmChannelCal::~TfrmChannelCal()
{
    // A measuring job must not outlive the dialog's receiver.
    FJob.Terminate();
    QElapsedTimer t;
    t.start();
    // Terminate alone does not end the wait: messages and synchronized calls are still served
    // here, so a thread waiting for the main thread can finish. The wait lasts ten seconds at
    // most.
    while (FJob.ThreadAlive() && t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        CheckSynchronize(5);
    }
}

void TfrmChannelCal::LoadLanguageRes()
{
    gbxP1->setTitle(Q(rsPointP1));
    gbxP2->setTitle(Q(rsPointP2));
    gbxGeneral->setTitle(Q(rsCalGeneral));
    for (QLabel* l : {lblS1, lblS2}) l->setText(Q(rsSetValue));
    for (QLabel* l : {lblI1, lblI2}) l->setText(Q(rsActualValue));
    for (QPushButton* b : {btnMeasure1, btnMeasure2}) b->setText(Q(rsCalMeasureBtn));
    btnOK->setText(Q(rsOK));
    btnCancel->setText(Q(rsCancel));
    chkEnabled->setText(Q(rsCalUse));
}

void TfrmChannelCal::Prepare(const TChannelCalData& Data)
{
    FPort = Data.sPort;
    // Keeps every later CHANNELS[FCh] access in range. FCh counts from 0, and the caption shows it
    // plus 1.
    FCh = std::clamp(Data.nChannel, 0, cChannels - 1);
    const TQir& m = Model();
    FQuantity = CalQuantity(m, FCh);
    for (QLabel* l : lblUnit) l->setText(Q(FQuantity.Unit));
    const TQirChannelCal& c = m.CHANNELS[FCh].Cal;
    edtS1->setText(Q(FormatValue(FQuantity.Fmt, c.P1S)));
    edtI1->setText(Q(FormatValue(FQuantity.Fmt, c.P1I)));
    edtS2->setText(Q(FormatValue(FQuantity.Fmt, c.P2S)));
    edtI2->setText(Q(FormatValue(FQuantity.Fmt, c.P2I)));
    chkEnabled->setChecked(c.bEnabled);
    setWindowTitle(Q(rsCalCaption.Text() + " " + std::to_string(FCh + 1) + " : " + FQuantity.Name));
    // A job still ending from an earlier showing keeps the buttons off; its message turns them on
    // again.
    EnableButtons(!FJob.ThreadAlive());
}

void TfrmChannelCal::StoreResult()
{
    TQirChannelCal& c = Model().CHANNELS[FCh].Cal;
    c.bEnabled = chkEnabled->isChecked();
    // The model keeps these as float, so digits beyond that precision are lost.
    c.P1S = float(NumberOrZero(edtS1->text().toStdString()));
    c.P1I = float(NumberOrZero(edtI1->text().toStdString()));
    c.P2S = float(NumberOrZero(edtS2->text().toStdString()));
    c.P2I = float(NumberOrZero(edtI2->text().toStdString()));
}

bool TfrmChannelCal::Execute(TChannelCalData& Data)
{
    Prepare(Data);
    if (exec() != QDialog::Accepted) return false;
    StoreResult();
    return true;
}

void TfrmChannelCal::reject()
{
    // The measuring job ends with the dialog; its answer is no longer wanted.
    FJob.Terminate();
    QDialog::reject();
}

// Cancel is left out on purpose: it stays usable during a measurement and ends the job through
// reject.
void TfrmChannelCal::EnableButtons(bool bOn)
{
    btnMeasure1->setEnabled(bOn);
    btnMeasure2->setEnabled(bOn);
    btnOK->setEnabled(bOn);
}

void TfrmChannelCal::btnMeasureClick(int Point)
{
    if (QirWeDemoMode) {
        QirDlg.ShowMsg(rsDemoRefused, mtInformation);
        return;
    }
    if (FJob.ThreadAlive()) return;
    EnableButtons(false);
    // Remembers which field gets the answer: 0 stands for P1, 2 for P2.
    FMODE = Point == 0 ? 0 : 2;
    TQir* model = &Model();
    // One bit per task, with the number held to 0..7 so the shift fits: task 3 gives mask 8.
    const uint16_t mask = uint16_t(1u << (model->CHANNELS[FCh].nTask & 7));
    // The factory captures the model pointer and the mask by value, so it does not depend on
    // locals of this method.
    FJob.Start(
        [model, mask](HWND h, const std::string& port) -> TCommThreadBase* {
            auto* t = new TSetupCommThread_QirWe(h, nullptr, port, *model);
            t->TaskMask = mask;
            return t;
        },
        FPort, cJobMeasureTask);
}

void TfrmChannelCal::WMCommThread(const TMessage& m)
{
    // Comes before the checks below so that the buttons also recover when the message itself is
    // ignored.
    EnableButtons(true);
    // After a cancel the answer may still arrive; a hidden dialog drops it.
    if (!isVisible()) return;
    if (m.Msg != WM_COMM_THREAD) return;
    if (m.wParam == tmDONE) {
        if (m.lParam != cJobMeasureTask) return;
        const std::string t = MeasuredText(FQuantity, Model().CHANNELS[FCh].iValue);
        (FMODE == 0 ? edtI1 : edtI2)->setText(Q(t));
    } else if (m.wParam == tmERROR) {
        QApplication::beep();
        // An error that has no box text of its own is shown with the general text for code -1.
        const setup::TJobError e = setup::JobErrorReport(int(m.lParam));
        QirDlg.ShowErrMsg(e.Box ? e.Text : std::string(setup::JobErrorReport(-1).Text));
    }
}

} // namespace qirwe
