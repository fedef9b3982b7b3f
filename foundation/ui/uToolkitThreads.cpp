#include "foundation/ui/uToolkitThreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/uStartResources.h"

namespace {
// A paint's share of a fill needs a few kilobytes of stack.
constexpr std::size_t cPoolStackBytes = 512u << 10;
} // namespace

std::string PrepareToolkitThreads(int Wanted)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(static_cast<uint>(cPoolStackBytes));
    pool->setExpiryTimeout(-1);
    const int want = std::clamp(std::min(QThread::idealThreadCount(), Wanted), 1, 16);
    // Each thread waits until all are there, so that every start makes a new one.
    struct TGate {
        QSemaphore Arrived, Go;
    };
    const auto gate = std::make_shared<TGate>();
    int started = 0;
    std::string why;
    while (started < want) {
        // The pool would take a refusal for a thread that will come: ask first.
        if (const int err = TryStartThread(cPoolStackBytes)) {
            why = std::strerror(err);
            break;
        }
        pool->start([gate] {
            gate->Arrived.release();
            gate->Go.acquire();
        });
        if (!gate->Arrived.tryAcquire(1, 10000)) {
            why = std::strerror(EAGAIN);
            break;
        }
        ++started;
    }
    gate->Go.release(want);
    if (started == 0) return why.empty() ? std::string(std::strerror(EAGAIN)) : why;
    pool->setMaxThreadCount(started);
    return {};
}
