#pragma once
// The close request of the reader windows: the first request asks the running
// workers to stop and lets the close timer close again once they had time;
// further requests are refused meanwhile. CanClose: 0 normal, 1 closing,
// 10 close now.
#include <QTimer>
#include <functional>

inline bool ReaderCloseQuery(int& CanClose, bool bBusy, const std::function<void()>& TerminateWorkers,
                             QTimer* CloseTimer)
{
    if (CanClose == 10) return true;
    if (CanClose == 1) return false;
    CanClose = 1;
    if (!bBusy) return true;
    TerminateWorkers();
    CloseTimer->start();
    return false;
}
