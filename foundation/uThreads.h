#pragma once
// Worker threads and the messages they post to the windows that started them.
// A window handle is a number that a receiver registered; posting is thread-safe
// and never blocks on the receiver. The Qt side (foundation/ui) registers forms
// and delivers on the UI thread; tests register a TMessageQueue.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using HWND = intptr_t;
using WPARAM = intptr_t;
using LPARAM = intptr_t;

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_COMM_THREAD = WM_USER;
constexpr unsigned WM_WORK_THREAD = WM_USER + 1;
constexpr unsigned WM_PORT_SEARCH = WM_USER + 2;
constexpr unsigned WM_CARD_DIR_THREAD = WM_USER + 3;
constexpr unsigned WM_CARD_DATA_THREAD = WM_USER + 4;

enum TThreadMsg : int {
    tmSTARTED = 0,
    tmDONE = 1,
    tmERROR = 2,
    tmPROGRESS_MAX = 10,
    tmPROGRESS = 11,
    tmCALC_PROGRESS = 13,
    tmBLOCK_WRITTEN = 14,
    tmBAUDRATE = 20,
    tmFILE_SAVED = 30,
    tmSERIAL_NO = 31,
    tmNEXT_COMMAND = 50,
};

// The log-line callback that comm and save threads call with a text (may be
// empty; called on the worker thread, so the receiver posts or queues it).
using TAddReport = std::function<void(const std::string&)>;

// One posted message. `sText` carries an optional text along (an error message,
// so a window does not depend on a global written by another thread).
struct TMessage {
    HWND hWnd = 0;
    unsigned Msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string sText;
};

class IMessageReceiver {
public:
    virtual ~IMessageReceiver() = default;
    // Called on the posting thread; must only queue.
    virtual void Deliver(const TMessage& msg) = 0;
};

HWND RegisterWindow(std::shared_ptr<IMessageReceiver> receiver);
void UnregisterWindow(HWND hWnd);
// False when the handle is not (or no longer) registered, as with a closed window.
bool PostMessage(HWND hWnd, unsigned Msg, WPARAM wParam, LPARAM lParam, const std::string& sText = {});

// Receiver for tests and headless callers: keeps messages in arrival order.
class TMessageQueue : public IMessageReceiver {
public:
    void Deliver(const TMessage& msg) override;
    // Next message, or false after timeoutMs without one.
    bool Wait(TMessage& msg, int timeoutMs);
    // Waits until a message with this Msg and wParam arrives; earlier ones are
    // kept in `Seen()`. False on timeout.
    bool WaitFor(unsigned Msg, WPARAM wParam, TMessage& msg, int timeoutMs);
    std::vector<TMessage> Seen() const;
    std::vector<TMessage> Drain();

private:
    mutable std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TMessage> FQueue;
    std::vector<TMessage> FSeen;
};

// Registers a fresh queue and unregisters it when destroyed.
class TQueueWindow {
public:
    TQueueWindow();
    ~TQueueWindow();
    TQueueWindow(const TQueueWindow&) = delete;
    TQueueWindow& operator=(const TQueueWindow&) = delete;
    HWND Handle() const { return FHandle; }
    TMessageQueue& Queue() { return *FQueue; }

private:
    std::shared_ptr<TMessageQueue> FQueue;
    HWND FHandle;
};

// ---- Synchronize: a call run on the UI (main) thread ----

// The thread that runs the message loop. Set by the start routine; defaults to
// the thread that first touched this unit.
void SetMainThread(std::thread::id id);
bool IsMainThread();
// The Qt side installs a waker that makes the UI thread call CheckSynchronize soon.
void SetSynchronizeWaker(std::function<void()> waker);
// Runs queued Synchronize calls; called on the main thread. Waits up to
// timeoutMs for one when none is queued. Returns true when it ran at least one.
bool CheckSynchronize(int timeoutMs = 0);
// Runs `call` on the main thread and waits for it (directly when already there).
void SynchronizeCall(const std::function<void()>& call);
// Runs `call` on the main thread without waiting for it (directly when already
// there); queued calls run in the order queued, mixed in order with
// SynchronizeCall. What a queued call throws is dropped.
void QueueCall(std::function<void()> call);

// ---- Answers a worker posts to the main thread without waiting for it ----

// A worker's answers on their way to its window. Transient ones (a block count,
// a "Block N read" line) come faster than anyone reads them: a newer one
// replaces one not yet shown, at most one call is on its way, and the next is
// posted only IntervalMs (by Clock()) after the previous one ran, so a fast
// worker neither floods the window's queue nor waits for it. Every other answer
// is kept and runs in order after what was posted before it, the last transient
// one included. Wait posts what is held, then runs its call and waits for it
// (a final answer: until the window has taken it, it may still stop the
// worker). The calls hold what they need themselves: the worker may be gone
// when they run. Used by one worker thread.
class TPostedAnswers {
public:
    explicit TPostedAnswers(int64_t IntervalMs = 100);
    void Transient(std::function<void()> call);
    void Post(std::function<void()> call);
    // A held transient answer goes on its way now.
    void Flush();
    void Wait(const std::function<void()>& call);

private:
    struct TState;
    void Send(bool bTransient);
    std::shared_ptr<TState> F;
};

// ---- TThread ----

// A thread made suspended; Start runs Execute. With FreeOnTerminate the object
// deletes itself after Execute (never touch it after Start then). An owner that
// deletes a running thread must Terminate and WaitFor first: the derived part is
// gone by the time the base destructor could wait.
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Throws the system's refusal (std::system_error) when no thread can be
    // had; OnTerminate has run by then, on the caller's thread, so an owner
    // waiting for its end does not wait for ever. The object stays for the
    // caller to delete, also with FreeOnTerminate.
    void Start();
    void Resume() { Start(); }
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    bool Finished() const { return FFinished; }
    int WaitFor();

    bool FreeOnTerminate = false;
    // Called on the main thread (through Synchronize) after Execute, like OnTerminate.
    std::function<void(TThread*)> OnTerminate;

protected:
    virtual void Execute() = 0;
    void Synchronize(const std::function<void()>& call) { SynchronizeCall(call); }
    int ReturnValue = 0;

private:
    void Run();
    std::thread FThread;
    std::mutex FStartMutex;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    bool FStarted = false;
};

// Waits until every thread started through TThread has left its Run, the
// self-freeing ones included (a window may let go of such a thread at its
// OnTerminate while its destructor, closing a port or a file, still runs).
// A program or a test process calls it before it ends, so no thread is still
// at work while the process tears down its globals. On the main thread it
// serves synchronised calls meanwhile. False when some are still running
// after the time.
bool WaitForThreadsToEnd(int timeoutMs);
