#pragma once
// The card tool's window: check, clear and create the card files, close. Each
// button runs the drive search first and then its command on the drive found
// or chosen; a modal status dialog shows the worker's progress meanwhile.
#include <QWidget>

#include "foundation/uThreads.h"

class QLabel;
class QPushButton;
class QFrame;

namespace cardtool {

class TDebugWin;
class TDriveDlg;
class TStatusDlg;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void StartCommand(int cmd, int next);
    void PostNextCommand(int next);
    HWND Handle() const { return FHandle; }

    QFrame *Panel1, *Panel2, *Panel3, *Panel4;
    QPushButton *btnCheck, *btnDelete, *btnCreate, *btnClose;
    QLabel *Label1, *Label2, *Label3, *Label4;
    TDebugWin* DebugWin;
    TStatusDlg* StatusDlg;
    TDriveDlg* DriveDlg;
    bool bFirstIdleDone = false;

    bool CommandRunning() const { return FRunning; }

protected:
    // Closing while a command runs stops it and waits for its end.
    void closeEvent(QCloseEvent* e) override;

private:
    void FirstIdle();
    void WMCommThread(const TMessage& m);
    void ButtonCommand(int cmd);

    int FNextCmd = -1;
    HWND FHandle = 0;
    bool FRunning = false;      // a worker runs; no second one starts
    bool FCloseWhenDone = false;
};

} // namespace cardtool
