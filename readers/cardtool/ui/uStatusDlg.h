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

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* btnCancel;

private:
    void WMStatus(const TMessage& m);
    HWND FHandle = 0;
};

} // namespace cardtool
