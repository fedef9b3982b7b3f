/*
 * Carries messages and Synchronize wake-ups from posting threads into Qt's event queue. A sender
 * calls TReceiver::Deliver or the waker, both end in TTarget::Post, and the event loop later hands
 * the queued event to event() of the window handle or the synchronizer. The QObject and its
 * senders share the TTarget through a shared_ptr, so the mutex and the cleared pointer outlive the
 * QObject while a sender still holds them.
 */
#include "foundation/ui/uQtMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <mutex>

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSynchronizeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(const TMessage& msg) : QEvent(kMessageEvent), Msg(msg) {}
    TMessage Msg;
};

// Target of a posting thread. The pointer is cleared under the lock before the
// QObject dies, so a post never reaches a deleted object.
struct TTarget {
    std::mutex Mutex;
    QObject* Object = nullptr;

    // Takes ownership of e either way: without an object it is deleted here, otherwise Qt's queue
    // deletes it. The lock is held across postEvent, so Clear() waits until the event is queued,
    // and the QObject's destructor then discards it.
    bool Post(QEvent* e)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!Object) {
            delete e;
            return false;
        }
        QCoreApplication::postEvent(Object, e);
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Object = nullptr;
    }
};

class TReceiver : public IMessageReceiver {
public:
    explicit TReceiver(std::shared_ptr<TTarget> target) : FTarget(std::move(target)) {}
    void Deliver(const TMessage& msg) override { FTarget->Post(new TMessageEvent(msg)); }

private:
    std::shared_ptr<TTarget> FTarget;
};

class TSynchronizer : public QObject {
public:
    TSynchronizer() : FTarget(std::make_shared<TTarget>())
    {
        FTarget->Object = this;
        std::shared_ptr<TTarget> target = FTarget;
        SetSynchronizeWaker([target] { target->Post(new QEvent(kSynchronizeEvent)); });
    }
    ~TSynchronizer() override
    {
        SetSynchronizeWaker(nullptr);
        FTarget->Clear();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != kSynchronizeEvent) return QObject::event(e);
        CheckSynchronize(0);
        return true;
    }

private:
    std::shared_ptr<TTarget> FTarget;
};

QPointer<TSynchronizer> gSynchronizer;

} // namespace

struct TQtWindowHandle::TState : TTarget {};

TQtWindowHandle::TQtWindowHandle(QObject* owner, THandler handler)
    : QObject(owner), FState(std::make_shared<TState>()), FHandler(std::move(handler))
{
    // Set before RegisterWindow, because a message may arrive as soon as the handle is known and
    // would be dropped while Object is null.
    FState->Object = this;
    FHandle = RegisterWindow(std::make_shared<TReceiver>(FState));
}

TQtWindowHandle::~TQtWindowHandle()
{
    UnregisterWindow(FHandle);
    FState->Clear();
}

bool TQtWindowHandle::event(QEvent* e)
{
    if (e->type() != kMessageEvent) return QObject::event(e);
    if (FHandler) FHandler(static_cast<TMessageEvent*>(e)->Msg);
    return true;
}

HWND RegisterQtWindow(QObject* owner, TQtWindowHandle::THandler handler)
{
    return (new TQtWindowHandle(owner, std::move(handler)))->Handle();
}

void InstallQtSynchronize()
{
    SetMainThread(std::this_thread::get_id());
    // The QPointer turns null when the application deletes the synchronizer, so a later
    // application gets a new one. A repeated call only renews the main thread id.
    if (gSynchronizer || !QCoreApplication::instance()) return;
    gSynchronizer = new TSynchronizer;
    gSynchronizer->setParent(QCoreApplication::instance());
    // Calls queued before the waker existed still run on the first loop turn.
    QCoreApplication::postEvent(gSynchronizer, new QEvent(kSynchronizeEvent));
}
