#pragma once
// The status dialog of a running command; the worker posts its lines to its
// window handle, and its cancel button asks the worker to stop.
#include <QDialog>

#include "foundation/uThreads.h"

class QLabel;
class QPushButton;

namespace cardtool {

class TStatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStatusDlg(QWidget* parent = nullptr);
    ~TStatusDlg() override;
    // Places the dialog, empties its lines and shows it modal; returns at once.
    void Execute(bool bProgress, int _left, int _top);
    void Stop();
    HWND Handle() const { return FHandle; }
    // While its command runs the dialog goes only through Stop: Escape and
    // the window's close do nothing (a hidden dialog would let a second
    // command start under the first).
    void reject() override;

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void WMStatus(const TMessage& m);
    HWND FHandle = 0;
    bool FRunning = false;
};

} // namespace cardtool
