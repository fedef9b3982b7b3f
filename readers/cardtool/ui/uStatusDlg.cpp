/*
 * Shows a run's progress and turns a click on cancel into AbortFlag. The constructor registers a
 * window handle and publishes it in hStatusDlg; messages sent there end up in WMStatus. FRunning,
 * set by Execute and cleared by Stop, decides whether Escape and close requests get through.
 */
#include "readers/cardtool/ui/uStatusDlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/cardtool/uCmdThread.h"
#include "readers/cardtool/ui/uLanguageText.h"

namespace cardtool {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TStatusDlg::TStatusDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("StatusDlg");
    setWindowTitle(Q(rsStatusCaption));
    // No border icons: the dialog ends with the command or through its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(372, 63);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    auto* Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::StyledPanel);
    auto* lines = new QVBoxLayout(Bevel1);
    lines->setContentsMargins(6, 2, 6, 2);
    lines->setSpacing(2);
    Label1 = new QLabel(Bevel1);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(Bevel1);
    Label2->setObjectName("Label2");
    lines->addWidget(Label1);
    lines->addWidget(Label2);
    lay->addWidget(Bevel1, 1);
    btnCancel = new QPushButton(Q(rsMsgDlgCancel), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setFixedSize(105, 49);
    lay->addWidget(btnCancel);
    // A click sets the flag but leaves the dialog up until Stop, as the worker may need time to
    // notice. The button's caption with two dots shows that the request was taken.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Label1->setText(btnCancel->text() + "..");
        Label2->clear();
        AbortFlag = true;
    });
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { WMStatus(m); });
    hStatusDlg = FHandle;
}

TStatusDlg::~TStatusDlg()
{
    // Another dialog may have published its handle since, so just the own one is withdrawn.
    if (hStatusDlg.load() == FHandle) hStatusDlg = 0;
}

void TStatusDlg::Execute(bool, int _left, int _top)
{
    move(_left, _top);
    Label1->clear();
    Label2->clear();
    // Modal for the user, but the caller's event handling goes on, so the
    // worker's end can close it whenever it comes.
    setModal(true);
    FRunning = true;
    show();
}

void TStatusDlg::Stop()
{
    FRunning = false;
    hide();
}

void TStatusDlg::reject()
{
    if (!FRunning) QDialog::reject();
}

void TStatusDlg::closeEvent(QCloseEvent* e)
{
    if (FRunning) e->ignore();
    else QDialog::closeEvent(e);
}

void TStatusDlg::WMStatus(const TMessage& m)
{
    // Code 0 begins a new step and empties the second line, so no detail of the step before
    // remains; 1 and 2 replace just that line, 2 from the number in lParam (4096 gives "Position :
    // 4096"). 3 ends the dialog without the main form.
    switch (m.wParam) {
    case 0:
        Label1->setText(Q(m.sText));
        Label2->clear();
        break;
    case 1: Label2->setText(Q(m.sText)); break;
    case 2: Label2->setText("Position : " + QString::number(qlonglong(m.lParam))); break;
    case 3: Stop(); break;
    default: break;
    }
}

} // namespace cardtool
