#pragma once
// The debug window with the worker's log lines, made only while it shows.
#include <QWidget>

#include "foundation/uThreads.h"

class QPlainTextEdit;

namespace cardtool {

class TDebugWin : public QWidget {
    Q_OBJECT
public:
    explicit TDebugWin(QWidget* parent = nullptr);
    ~TDebugWin() override;
    void Execute(int _left, int _top, int _width, int _height);
    void Stop();
    HWND Handle() const { return FHandle; }

    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void WMDebug(const TMessage& m);
    HWND FHandle = 0;
};

} // namespace cardtool
