/*
 * Runs commands as a chain of messages. A click starts the drive search and leaves the wanted
 * command in FNextCmd; the worker's end message reaches WMCommThread, which sets SelectedDrive and
 * posts the wanted command back to the same window. FRunning lasts from StartCommand to tmDONE or
 * tmERROR and keeps a second worker from starting, while a close request in that time is put off
 * until the end message.
 */
#include "readers/cardtool/ui/uMain.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uSingleInstance.h"
#include "readers/cardtool/uCmdThread.h"
#include "readers/cardtool/ui/uDebugWin.h"
#include "readers/cardtool/ui/uDriveDlg.h"
#include "readers/cardtool/ui/uLanguageText.h"
#include "readers/cardtool/ui/uStatusDlg.h"

#include <QCloseEvent>

namespace cardtool {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    setObjectName("MainForm");
    setWindowTitle(Q("CARD Tool V" + GetFileVersionStr(ExeName())));
    SetApplicationTitle("CARD Tool ");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // btn and label refer to the form's members, so one call fills both; the parents given make Qt
    // delete the widgets with the form.
    auto panel = [&](const char* name, QPushButton*& btn, const char* bname, QLabel*& label, const char* lname,
                     const TResString& caption, const TResString& text, int height) {
        auto* p = new QFrame(this);
        p->setObjectName(name);
        p->setFixedHeight(height);
        auto* row = new QHBoxLayout(p);
        btn = new QPushButton(Q(caption), p);
        btn->setObjectName(bname);
        btn->setFixedSize(120, 39);
        label = new QLabel(Q(text), p);
        label->setObjectName(lname);
        label->setWordWrap(true);
        label->setFixedSize(293, 40);
        row->addWidget(btn);
        row->addWidget(label);
        row->addStretch();
        lay->addWidget(p);
        return p;
    };
    Panel1 = panel("Panel1", btnCheck, "btnCheck", Label1, "Label1", rsBtnCheck, rsLabelCheck, 66);
    Panel2 = panel("Panel2", btnDelete, "btnDelete", Label2, "Label2", rsBtnDelete, rsLabelDelete, 67);
    Panel3 = panel("Panel3", btnCreate, "btnCreate", Label3, "Label3", rsBtnCreate, rsLabelCreate, 67);
    Panel4 = panel("Panel4", btnClose, "btnClose", Label4, "Label4", rsBtnClose, rsLabelClose, 66);
    connect(btnCheck, &QPushButton::clicked, this, [this] { ButtonCommand(cmdCHECK); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { ButtonCommand(cmdDELETE); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { ButtonCommand(cmdCREATE); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    DebugWin = new TDebugWin(this);
    StatusDlg = new TStatusDlg(this);
    DriveDlg = new TDriveDlg(this);
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { WMCommThread(m); });
    // The zero timer fires from the event loop, after the constructor is over, because FirstIdle
    // measures the window's frame.
    QTimer::singleShot(0, this, [this] { FirstIdle(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::FirstIdle()
{
    // The four panels exactly; from here on the window keeps its size.
    setFixedSize(487, 66 + 67 + 67 + 66);
    if (GetParamValue("d:", "") == "y") {
        const QRect f = frameGeometry();
        DebugWin->Execute(f.left(), f.bottom() + 1, f.width(), 200);
    }
    SwitchUnits = ParseSwitchUnits(GetParamValue("s:", ""));
    AddDebugLine("SwitchUnits : " + std::to_string(SwitchUnits.load()));
    raise();
    activateWindow();
    bFirstIdleDone = true;
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    if (!FRunning) {
        QWidget::closeEvent(e);
        return;
    }
    // FRunning is still true here, so the event is refused; WMCommThread calls close() again after
    // clearing FRunning, and that second event gets through.
    AbortFlag = true;
    FCloseWhenDone = true;
    e->ignore();
}

void TMainForm::ButtonCommand(int cmd)
{
    if (FRunning) return;
    PostDebug(2, 0);
    StartCommand(cmdFIND, cmd);
}

void TMainForm::StartCommand(int cmd, int next)
{
    if (FRunning) return;
    // A cancel leaves AbortFlag set, so it is cleared before the worker starts: left set it could
    // stop the new run at once, cleared later it could wipe out a new cancel.
    AbortFlag = false;
    FNextCmd = next;
    FRunning = true;
    TCmdThread::Run(FHandle, cmd);
    const QRect f = frameGeometry();
    // The frame's extra width and height are added to its corner: a frame at 100, 100 of 495 x 296
    // around the 487 x 266 client area gives 108, 130.
    StatusDlg->Execute(true, f.left() + f.width() - width(), f.top() + f.height() - height());
}

// Posting instead of calling lets WMCommThread finish with the search's end before the next run
// begins.
void TMainForm::PostNextCommand(int next) { PostMessage(FHandle, WM_COMM_THREAD, tmNEXT_COMMAND, next); }

void TMainForm::WMCommThread(const TMessage& m)
{
    // Both ends clear FRunning first: with it still set, close() would be refused and the
    // follow-up command could not start. With a close pending, the result or error is not shown
    // and no follow-up is posted.
    if (m.wParam == tmDONE || m.wParam == tmERROR) {
        FRunning = false;
        if (FCloseWhenDone) {
            StatusDlg->Stop();
            close();
            return;
        }
    }
    switch (m.wParam) {
    case tmDONE:
        StatusDlg->Stop();
        switch (m.lParam) {
        case cmdFIND:
            if (DriveList.count() == 0) {
                QirDlg.ShowErrMsg(rsNoDriveFound);
            } else if (DriveList.count() == 1) {
                SelectedDrive = 0;
                // After a click on the check button FNextCmd is cmdCHECK here; that run is then
                // started with -1, so the chain stops after it.
                if (FNextCmd >= 0) PostNextCommand(FNextCmd);
            } else {
                const QRect f = frameGeometry();
                const int i = DriveDlg->Execute(f.left(), f.top(), f.width(), f.height());
                // -1 means no choice: SelectedDrive keeps its value and the wanted command is
                // dropped.
                if (i != -1) {
                    SelectedDrive = i;
                    if (FNextCmd >= 0) PostNextCommand(FNextCmd);
                }
            }
            break;
        case cmdCHECK: QirDlg.ShowMsg(rsCheckDone, mtInformation); break;
        case cmdDELETE: QirDlg.ShowMsg(rsClearDone, mtInformation); break;
        case cmdCREATE: QirDlg.ShowMsg(rsCreateDone, mtInformation); break;
        default: break;
        }
        break;
    case tmERROR:
        StatusDlg->Stop();
        // The text arrives whole, whatever its length.
        QirDlg.ShowErrMsg(m.sText);
        break;
    case tmNEXT_COMMAND:
        if (!FCloseWhenDone) StartCommand(int(m.lParam), -1);
        break;
    default: break;
    }
}

} // namespace cardtool
