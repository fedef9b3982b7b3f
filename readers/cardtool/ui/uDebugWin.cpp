/*
 * Shows the worker's log lines in a read-only text box. The constructor publishes the window's
 * handle in hDebugWin, the show and hide events keep DebugVisible in step with the window, and
 * WMDebug appends a line, closes the window or clears the text as wParam asks.
 */
#include "readers/cardtool/ui/uDebugWin.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/cardtool/uCmdThread.h"
#include "readers/cardtool/ui/uLanguageText.h"

namespace cardtool {

TDebugWin::TDebugWin(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("DebugWin");
    setWindowTitle("Debug");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(Memo1);
    // Memo1 must exist before this point, because the registered handler writes to it.
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { WMDebug(m); });
    hDebugWin = FHandle;
}

TDebugWin::~TDebugWin()
{
    // Clears the shared state only while it still refers to this window, so a handle published
    // later by another one survives.
    if (hDebugWin.load() == FHandle) {
        DebugVisible = false;
        hDebugWin = 0;
    }
}

void TDebugWin::Execute(int _left, int _top, int _width, int _height)
{
    setGeometry(_left, _top, _width, _height);
    show();
}

void TDebugWin::Stop() { close(); }

void TDebugWin::showEvent(QShowEvent* e)
{
    DebugVisible = true;
    QWidget::showEvent(e);
}

void TDebugWin::hideEvent(QHideEvent* e)
{
    DebugVisible = false;
    QWidget::hideEvent(e);
}

void TDebugWin::WMDebug(const TMessage& m)
{
    switch (m.wParam) {
    case 0: Memo1->appendPlainText(QString::fromStdString(m.sText)); break;
    case 1: Stop(); break;
    case 2: Memo1->clear(); break;
    default: break;
    }
}

} // namespace cardtool
