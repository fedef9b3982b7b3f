// The main window's part of the statistics window, the limit window and the
// integral dialog: switching, placing, idle recalculation and the commands.
#include "foundation/ui/uScreenPlace.h"
#include "viewer/DataBaseCalc.h"
#include "viewer/ui/uCalcDlg.h"
#include "viewer/ui/uViewCalc.h"
#include "viewer/ui/uViewerMain.h"

void TForm1::SetCalcWindowActive(TViewCalcBase* Window, bool bActive)
{
    if (!Window) return;
    const bool was = Window->Active();
    Window->SetActive(bActive);
    if (bActive && !was) {
        // beside the main window's right edge: the statistics window above the limit window
        const QRect m = frameGeometry();
        const bool calc = Window == static_cast<TViewCalcBase*>(FViewCalcWnd);
        Window->move(m.right() - (calc ? 20 : 10), m.top() + (calc ? 40 : 80));
        // Beside a window at the screen's right edge it moves in so it is seen whole.
        KeepOnScreen(Window);
        activateWindow();
    }
    SetBusy(true);
}

bool TForm1::CalcWindowsMayShow() const
{
    return WorkPage() == 0 && ViewState() == 0 && !FPrintReport;
}

void TForm1::HideCalcWindowsOffTheGraph()
{
    if (CalcWindowsMayShow() || !FViewCalcWnd || !FViewLimitWnd) return;
    FViewCalcWnd->Display(false);
    FViewLimitWnd->Display(false);
}

void TForm1::CalcWindowsIdle(bool bWasBusy)
{
    if (bWasBusy) {
        const bool show = CalcWindowsMayShow();
        for (TViewCalcBase* w : {static_cast<TViewCalcBase*>(FViewCalcWnd), static_cast<TViewCalcBase*>(FViewLimitWnd)}) {
            w->Display(show);
            if (show && w->isVisible()) w->ReCalc();
        }
    }
    bool changed = false;
    if (FViewCalcWnd->Active() != FDataBase->ViewCalc) {
        FDataBase->ViewCalc = FViewCalcWnd->Active();
        changed = true;
    }
    if (FViewLimitWnd->Active() != FDataBase->ViewLimit) {
        FDataBase->ViewLimit = FViewLimitWnd->Active();
        changed = true;
    }
    if (changed) SetModified(true);
}

TCursorPositions TForm1::CursorPositions() const
{
    // A shown measuring cursor narrows the range; otherwise the time axis holds.
    TCursorPositions p;
    for (int k = 0; k < 2; ++k) {
        double y = 0;
        p.bShown[k] = FDataBase->Cursor_PositionGet(k, p.X[k], y);
    }
    return p;
}

void TForm1::OpenCalcDlg(bool bFlow)
{
    FCalcDlg->Execute(*FDataBase, CursorPositions(), bFlow);
}
