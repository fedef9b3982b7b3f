#pragma once
// The Qt side of the message layer: a form registers as a window handle and
// receives posted messages as queued calls on the UI thread, in posting order;
// Synchronize calls of worker threads run on the UI thread's event loop.
#include "foundation/uThreads.h"

#include <QObject>
#include <functional>
#include <memory>

class TQtWindowHandle : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(const TMessage&)>;
    // Registers a handle; messages posted to it reach `handler` on the thread of
    // `owner` (the UI thread). The handle is a child of `owner` and is
    // unregistered when the owner goes, so later posts return false.
    TQtWindowHandle(QObject* owner, THandler handler);
    ~TQtWindowHandle() override;
    HWND Handle() const { return FHandle; }

protected:
    bool event(QEvent* e) override;

private:
    struct TState;
    std::shared_ptr<TState> FState;
    THandler FHandler;
    HWND FHandle = 0;
};

// Shorthand: registers `owner` and returns its handle (valid while owner lives).
HWND RegisterQtWindow(QObject* owner, TQtWindowHandle::THandler handler);

// Makes the calling thread (the one running QApplication::exec) the main thread
// and lets worker threads' Synchronize calls wake its event loop, which then
// runs them through CheckSynchronize. Undone when the application object goes.
void InstallQtSynchronize();
