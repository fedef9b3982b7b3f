/*
 * Moves messages and calls between threads through separately locked stores: a table of receivers
 * by handle, a queue of calls for the main thread, and a count of live threads. SynchronizeCall
 * and QueueCall fill the call queue and CheckSynchronize empties it; TPostedAnswers thins out a
 * worker's answers before they reach QueueCall, and TThread reports its end through
 * SynchronizeCall. The main thread therefore has to keep calling CheckSynchronize, or a worker
 * waiting in SynchronizeCall stays blocked, and with it whoever waits for that worker.
 */
#include "foundation/uThreads.h"

#include "foundation/uClock.h"

#include <chrono>
#include <climits>
#include <exception>
#include <map>

namespace {

std::mutex gWindowsMutex;
std::map<HWND, std::shared_ptr<IMessageReceiver>> gWindows;
// Handles only count up, so a message for a closed window finds no entry rather than the receiver
// of a later window.
HWND gNextHandle = 0x100;

// Shared by the queue and the waiting thread. The error is stored before done is set under
// gSyncMutex, so a waiter that sees done also sees the error.
struct TSyncItem {
    std::function<void()> call;
    bool done = false;
    std::exception_ptr error;
};

std::mutex gSyncMutex;
std::condition_variable gSyncCond;     // a call was queued
std::condition_variable gSyncDoneCond; // a call was run
std::deque<std::shared_ptr<TSyncItem>> gSyncQueue;
std::function<void()> gWaker;
std::thread::id gMainThread = std::this_thread::get_id();

} // namespace

HWND RegisterWindow(std::shared_ptr<IMessageReceiver> receiver)
{
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    HWND h = gNextHandle++;
    gWindows[h] = std::move(receiver);
    return h;
}

void UnregisterWindow(HWND hWnd)
{
    // Declared before the lock because locals are destroyed in reverse order: if this is the last
    // reference, the receiver's destructor runs with the mutex free and may use the table itself.
    std::shared_ptr<IMessageReceiver> keep;
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    auto it = gWindows.find(hWnd);
    if (it != gWindows.end()) {
        keep = std::move(it->second); // released after the lock
        gWindows.erase(it);
    }
}

bool PostMessage(HWND hWnd, unsigned Msg, WPARAM wParam, LPARAM lParam, const std::string& sText)
{
    // This copy keeps the receiver alive if another thread unregisters the window meanwhile, and
    // lets Deliver run without the table's lock.
    std::shared_ptr<IMessageReceiver> receiver;
    {
        std::lock_guard<std::mutex> lock(gWindowsMutex);
        auto it = gWindows.find(hWnd);
        if (it == gWindows.end()) return false;
        receiver = it->second;
    }
    receiver->Deliver(TMessage{hWnd, Msg, wParam, lParam, sText});
    return true;
}

// ---- TMessageQueue ----

void TMessageQueue::Deliver(const TMessage& msg)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FQueue.push_back(msg);
    }
    FCond.notify_all();
}

bool TMessageQueue::Wait(TMessage& msg, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(FMutex);
    if (!FCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !FQueue.empty(); }))
        return false;
    msg = FQueue.front();
    FQueue.pop_front();
    FSeen.push_back(msg);
    return true;
}

bool TMessageQueue::WaitFor(unsigned Msg, WPARAM wParam, TMessage& msg, int timeoutMs)
{
    // One deadline covers the whole wait: with 1000 ms, a message that does not match after 300 ms
    // leaves 700 for the next.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // A wait of 0 still takes messages already queued, so these are looked through even after
        // the deadline.
        if (left < 0) left = 0;
        if (!Wait(msg, static_cast<int>(left))) return false;
        if (msg.Msg == Msg && msg.wParam == wParam) return true;
    }
}

std::vector<TMessage> TMessageQueue::Seen() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FSeen;
}

std::vector<TMessage> TMessageQueue::Drain()
{
    std::lock_guard<std::mutex> lock(FMutex);
    // Moves what is still waiting behind the messages already taken; the result is the whole
    // history, not just the part moved now.
    while (!FQueue.empty()) {
        FSeen.push_back(FQueue.front());
        FQueue.pop_front();
    }
    return FSeen;
}

// FQueue is declared before FHandle in the class and so exists when RegisterWindow receives it.
// Swapping the members would register an empty pointer.
TQueueWindow::TQueueWindow()
    : FQueue(std::make_shared<TMessageQueue>()), FHandle(RegisterWindow(FQueue))
{
}

TQueueWindow::~TQueueWindow() { UnregisterWindow(FHandle); }

// ---- Synchronize ----

void SetMainThread(std::thread::id id)
{
    std::lock_guard<std::mutex> lock(gSyncMutex);
    gMainThread = id;
}

bool IsMainThread()
{
    std::lock_guard<std::mutex> lock(gSyncMutex);
    return std::this_thread::get_id() == gMainThread;
}

void SetSynchronizeWaker(std::function<void()> waker)
{
    std::lock_guard<std::mutex> lock(gSyncMutex);
    gWaker = std::move(waker);
}

bool CheckSynchronize(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(gSyncMutex);
    if (gSyncQueue.empty() && timeoutMs > 0)
        gSyncCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !gSyncQueue.empty(); });
    bool ran = false;
    while (!gSyncQueue.empty()) {
        auto item = gSyncQueue.front();
        gSyncQueue.pop_front();
        // The call runs without the lock so that it can queue further calls and other threads can
        // go on queueing. Calls added meanwhile are run by this same loop.
        lock.unlock();
        try {
            item->call();
        } catch (...) {
            // SynchronizeCall rethrows this on the waiting thread; for an item from QueueCall
            // nobody reads it.
            item->error = std::current_exception();
        }
        lock.lock();
        item->done = true;
        ran = true;
        // Several workers may wait on this one condition, each for its own item, so all are woken
        // and each checks its done.
        gSyncDoneCond.notify_all();
    }
    return ran;
}

void SynchronizeCall(const std::function<void()>& call)
{
    // Queued from the main thread, the call would wait for the very thread that is to run it.
    if (IsMainThread()) {
        call();
        return;
    }
    auto item = std::make_shared<TSyncItem>();
    item->call = call;
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        gSyncQueue.push_back(item);
        // Copied under the lock but called after it, so a waker may use functions here that take
        // gSyncMutex.
        waker = gWaker;
    }
    gSyncCond.notify_all();
    if (waker) waker();
    std::unique_lock<std::mutex> lock(gSyncMutex);
    gSyncDoneCond.wait(lock, [&] { return item->done; });
    if (item->error) std::rethrow_exception(item->error);
}

void QueueCall(std::function<void()> call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    auto item = std::make_shared<TSyncItem>();
    item->call = std::move(call);
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        gSyncQueue.push_back(std::move(item));
        waker = gWaker;
    }
    gSyncCond.notify_all();
    if (waker) waker();
}

// ---- TPostedAnswers ----

struct TPostedAnswers::TState {
    std::mutex Mutex;
    struct TItem {
        bool bTransient;
        std::function<void()> call;
    };
    std::vector<TItem> Pending; // not yet taken by a call on its way
    bool bOnItsWay = false;     // a call is queued and has not taken Pending yet
    int64_t IntervalMs;
    // Far enough back that the first transient answer goes out at once, while half of INT64_MIN
    // leaves room for the subtraction in Send, which the full value would overflow.
    int64_t LastRunMs = INT64_MIN / 2; // when the last call ran (Clock())

    // The queued call: takes what is pending, then runs it.
    static void Run(const std::shared_ptr<TState>& s)
    {
        std::vector<TItem> items;
        {
            std::lock_guard<std::mutex> lock(s->Mutex);
            // Taking the list and clearing bOnItsWay happen under one lock: an answer added before
            // is in this batch, one added later can send a new call. None is left behind believing
            // a call is coming.
            items.swap(s->Pending);
            s->bOnItsWay = false;
            s->LastRunMs = Clock().NowMs();
        }
        for (TItem& i : items) i.call();
    }
};

TPostedAnswers::TPostedAnswers(int64_t IntervalMs) : F(std::make_shared<TState>())
{
    F->IntervalMs = IntervalMs;
}

void TPostedAnswers::Transient(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(F->Mutex);
        // Only the last entry is replaced, which keeps the order around kept answers: transient A,
        // posted B, transient C becomes A, B, D when a transient D arrives.
        if (!F->Pending.empty() && F->Pending.back().bTransient) F->Pending.back().call = std::move(call);
        else F->Pending.push_back({true, std::move(call)});
    }
    Send(true);
}

void TPostedAnswers::Post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(F->Mutex);
        F->Pending.push_back({false, std::move(call)});
    }
    Send(false);
}

void TPostedAnswers::Flush() { Send(false); }

void TPostedAnswers::Wait(const std::function<void()>& call)
{
    Flush();
    SynchronizeCall(call); // runs after every call queued before it
}

void TPostedAnswers::Send(bool bTransient)
{
    {
        std::lock_guard<std::mutex> lock(F->Mutex);
        if (F->bOnItsWay || F->Pending.empty()) return; // the call on its way takes it
        // With an interval of 100 and a last run at 1000, an answer at 1060 stays in Pending and
        // one at 1100 goes. No timer sends a held answer; the next Transient, Post, Flush or Wait
        // does.
        if (bTransient && Clock().NowMs() - F->LastRunMs < F->IntervalMs) return; // held
        F->bOnItsWay = true;
    }
    // The call holds the state and not this object, which may be destroyed before the main thread
    // gets to it.
    QueueCall([s = F] { TState::Run(s); });
}

// ---- TThread ----

namespace {
std::mutex gLiveMutex;
std::condition_variable gLiveCond;
int gLiveThreads = 0; // threads between Start and the end of Run

void ThreadLeft()
{
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        --gLiveThreads;
    }
    gLiveCond.notify_all();
}
} // namespace

bool WaitForThreadsToEnd(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool main = IsMainThread();
    std::unique_lock<std::mutex> lock(gLiveMutex);
    while (gLiveThreads > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (main) {
            // Released while calls are served, since ThreadLeft needs this mutex to count a thread
            // out and a served call may start another thread.
            lock.unlock();
            CheckSynchronize(5);
            lock.lock();
        } else {
            gLiveCond.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    return true;
}

TThread::TThread() = default;

TThread::~TThread()
{
    // Destroying a std::thread that is still joinable ends the program, so it is either detached
    // or joined here.
    if (FThread.joinable()) {
        if (FThread.get_id() == std::this_thread::get_id())
            FThread.detach(); // deleting itself (FreeOnTerminate)
        else {
            FTerminated = true;
            FThread.join();
        }
    }
}

void TThread::Start()
{
    std::exception_ptr failed;
    {
        std::lock_guard<std::mutex> lock(FStartMutex);
        if (FStarted) return;
        FStarted = true;
        {
            std::lock_guard<std::mutex> lock(gLiveMutex);
            // Counted before the thread exists, so WaitForThreadsToEnd cannot miss one that is
            // just starting. ThreadLeft takes the count back if the creation fails.
            ++gLiveThreads;
        }
        try {
            FThread = std::thread([this] { Run(); });
            return;
        } catch (...) {
            failed = std::current_exception();
        }
    }
    ThreadLeft();
    // A thread the system would not give has ended before it began: its owner
    // hears so as from any thread that ended (it stops waiting for it), here
    // and now; the failure then goes on to whoever started it.
    FFinished = true;
    if (OnTerminate) {
        try {
            OnTerminate(this);
        } catch (...) {
        }
    }
    std::rethrow_exception(failed);
}

void TThread::Run()
{
    {
        // Wait until Start has stored the std::thread, so a self-delete can detach it.
        std::lock_guard<std::mutex> lock(FStartMutex);
    }
    try {
        Execute();
    } catch (...) {
        // A thread's Execute reports its own failures; nothing may escape here.
    }
    if (OnTerminate) {
        try {
            // Waits until the main thread has run OnTerminate, so the object is still whole during
            // it; FFinished is set only afterwards.
            SynchronizeCall([this] { OnTerminate(this); });
        } catch (...) {
        }
    }
    FFinished = true;
    if (FreeOnTerminate) delete this;
    ThreadLeft(); // after the self-delete: nothing of the object is touched from here
}

int TThread::WaitFor()
{
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return ReturnValue;
    // On the UI thread, keep serving Synchronize calls while waiting: the thread
    // may need one (or its OnTerminate) before it can end.
    if (IsMainThread())
        while (!FFinished) CheckSynchronize(5);
    // FFinished is set after the last synchronised call in Run, so the main thread does not block
    // here on a call that it would have to serve itself.
    FThread.join();
    return ReturnValue;
}
