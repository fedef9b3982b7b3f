/*
 * Forwards port-search calls to the program-wide search and keeps one flag that End consumes, so a
 * second End, such as the destructor's after an explicit one, returns at once.
 */
#include "device/uPortSearchOwner.h"

TPortSearchOwner::~TPortSearchOwner() { End(); }

int TPortSearchOwner::Start(HWND hWindow, TQirPortThreadMode Mode)
{
    const int n = StartPortSearch(hWindow, Mode);
    // A call that starts no thread leaves an earlier note standing.
    if (n > 0) FbStarted = true;
    return n;
}

void TPortSearchOwner::StartListOnce(HWND hWindow)
{
    FbStarted = true;
    StartPortListOnce(hWindow);
}

bool TPortSearchOwner::Poll(TPortChangeWatcher& Watcher, HWND hWindow)
{
    FbStarted = true;
    return Watcher.Poll(hWindow);
}

bool TPortSearchOwner::End(int timeoutMs)
{
    if (!FbStarted) return true;
    FbStarted = false;
    CancelPortSearch();
    return WaitForPortSearch(timeoutMs);
}
