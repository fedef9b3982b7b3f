/*
 * Tests worker threads against the message queue and the calls handed to the main thread. Workers
 * post numbered messages to a queue window, or hand over lambdas that run once the test thread
 * calls CheckSynchronize or WaitFor. Tests of handed-over calls first name their own thread as the
 * main one with SetMainThread. Results are recorded inside those calls, so the vectors they fill
 * need no lock.
 */
#include "foundation/uThreads.h"

#include "foundation/uClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sends its id as wParam and a running number as lParam, so the receiver can check each sender's
// order on its own.
class TPoster : public TThread {
public:
    TPoster(HWND h, int id, int count) : FHandle(h), FId(id), FCount(count) {}
    void Execute() override
    {
        for (int i = 0; i < FCount; ++i) PostMessage(FHandle, WM_COMM_THREAD, FId, i);
    }

private:
    HWND FHandle;
    int FId, FCount;
};

TEST(Messages, PostedInOrderPerSenderFromSeveralThreads)
{
    TQueueWindow win;
    std::vector<std::unique_ptr<TPoster>> threads;
    for (int t = 0; t < 4; ++t) threads.push_back(std::make_unique<TPoster>(win.Handle(), t, 200));
    for (auto& t : threads) t->Start();
    for (auto& t : threads) t->WaitFor();
    auto all = win.Queue().Drain();
    ASSERT_EQ(all.size(), 800u);
    // next[s] is the number expected from sender s. Senders may interleave: (0,0), (2,0), (0,1)
    // passes, while (0,1) before (0,0) fails.
    std::vector<LPARAM> next(4, 0);
    for (auto& m : all) {
        EXPECT_EQ(m.lParam, next[m.wParam]) << "sender " << m.wParam;
        // Counting on from the number received makes one gap fail once, not for every later
        // message of that sender.
        next[m.wParam] = m.lParam + 1;
    }
}

TEST(Messages, PostToClosedWindowFails)
{
    // Declared outside the block so that the handle outlives its window.
    HWND h;
    {
        TQueueWindow win;
        h = win.Handle();
        EXPECT_TRUE(PostMessage(h, WM_WORK_THREAD, tmDONE, 0));
    }
    EXPECT_FALSE(PostMessage(h, WM_WORK_THREAD, tmDONE, 0));
}

class TSyncer : public TThread {
public:
    std::thread::id ranOn;
    void Execute() override { Synchronize([this] { ranOn = std::this_thread::get_id(); }); }
};

TEST(Threads, SynchronizeRunsOnMainThread)
{
    // Synchronize holds the worker until its call has run, so this thread must keep calling
    // CheckSynchronize until the worker has finished.
    SetMainThread(std::this_thread::get_id());
    TSyncer t;
    t.Start();
    while (!t.Finished()) CheckSynchronize(10);
    t.WaitFor();
    EXPECT_EQ(t.ranOn, std::this_thread::get_id());
}

// Queued calls do not wait for the main thread and run there in order, mixed
// in order with waiting ones.
class TQueuer : public TThread {
public:
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    // Atomic because the main thread polls it while the worker runs.
    std::atomic<bool> bQueued{false};
    void Execute() override
    {
        for (int i = 0; i < 3; ++i) QueueCall([this, i] { Ran(i); });
        bQueued = true; // reached without the main thread running anything
        Synchronize([this] { Ran(3); });
        QueueCall([this] { Ran(4); });
    }
    void Ran(int i)
    {
        order.push_back(i);
        ranOn.push_back(std::this_thread::get_id());
    }
};

TEST(Threads, QueueCallRunsOnTheMainThreadInOrderWithoutWaiting)
{
    SetMainThread(std::this_thread::get_id());
    TQueuer t;
    t.Start();
    while (!t.bQueued) std::this_thread::yield();
    EXPECT_TRUE(t.order.empty());
    while (!t.Finished()) CheckSynchronize(10);
    t.WaitFor();
    // The worker does not wait for its last queued call, so the loop may end with Ran(4) still
    // queued; this takes it.
    CheckSynchronize(0);
    EXPECT_EQ(t.order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : t.ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

// Posted answers: a newer transient one replaces one not yet shown, the others
// all come in order after it, a transient one is held while the last call ran
// less than the interval ago, and the waiting one comes after all of them.
TEST(Threads, PostedAnswersKeepTheLatestTransientAndEveryOther)
{
    SetMainThread(std::this_thread::get_id());
    auto clock = std::make_shared<TFakeClock>();
    SetClock(clock);
    std::vector<std::string> shown;
    TPostedAnswers posted(100);
    auto show = [&shown](std::string s) { return [&shown, s] { shown.push_back(s); }; };
    // Joins before returning, so a post that waited for the main thread would hang here.
    auto onWorker = [](const std::function<void()>& f) { std::thread(f).join(); };

    onWorker([&] {
        // 602 posts leave four calls: block 500 replaces the 499 before it, and A and B keep it
        // apart from the later run, which shrinks to block 600.
        for (int i = 1; i <= 500; ++i) posted.Transient(show("block " + std::to_string(i)));
        posted.Post(show("A"));
        posted.Post(show("B"));
        for (int i = 501; i <= 600; ++i) posted.Transient(show("block " + std::to_string(i)));
    });
    EXPECT_TRUE(shown.empty()) << "nothing waited for the main thread";
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(shown, (std::vector<std::string>{"block 500", "A", "B", "block 600"}));
    EXPECT_FALSE(CheckSynchronize(0)) << "one call took them all";

    shown.clear();
    onWorker([&] { posted.Transient(show("block 601")); });
    EXPECT_FALSE(CheckSynchronize(0)) << "held: the last call ran just now";
    // The clock moves by exactly the interval, which is enough to end the hold; block 602 has
    // replaced the held 601 by then.
    clock->Advance(100);
    onWorker([&] { posted.Transient(show("block 602")); });
    EXPECT_TRUE(CheckSynchronize(0));
    EXPECT_EQ(shown, (std::vector<std::string>{"block 602"}));

    shown.clear();
    std::atomic<bool> ended{false};
    // Not onWorker: Wait returns only after the main thread has run its call, so joining at once
    // would hang. The clock stands still here, yet Wait brings out the held block 603 first.
    std::thread worker([&] {
        posted.Transient(show("block 603"));
        posted.Wait(show("done"));
        ended = true;
    });
    while (!ended) CheckSynchronize(10);
    worker.join();
    EXPECT_EQ(shown, (std::vector<std::string>{"block 603", "done"}));
    SetClock(nullptr);
}

class TSelfFree : public TThread {
public:
    explicit TSelfFree(TQueueWindow& win) : FHandle(win.Handle()) { FreeOnTerminate = true; }
    // The message posted here is the only sign the test gets that the object was deleted.
    ~TSelfFree() override { PostMessage(FHandle, WM_WORK_THREAD, tmDONE, 0); }
    void Execute() override {}

private:
    HWND FHandle;
};

TEST(Threads, FreeOnTerminateDeletesItself)
{
    TQueueWindow win;
    (new TSelfFree(win))->Start();
    TMessage m;
    EXPECT_TRUE(win.Queue().WaitFor(WM_WORK_THREAD, tmDONE, m, 10000));
}

TEST(Threads, WaitForOnTheUiThreadServesSynchronize)
{
    SetMainThread(std::this_thread::get_id());
    TSyncer t;
    bool terminated = false;
    // Set before Start, as the thread could otherwise end first. The flag stays false if the
    // handler runs on another thread or not at all.
    t.OnTerminate = [&](TThread*) { terminated = IsMainThread(); };
    t.Start();
    t.WaitFor(); // would never return if it did not run the queued calls
    EXPECT_EQ(t.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(terminated);
}

class TLooper : public TThread {
public:
    void Execute() override
    {
        while (!Terminated()) std::this_thread::yield();
        ReturnValue = 7;
    }
};

TEST(Threads, TerminateAndWaitFor)
{
    TLooper t;
    t.Start();
    // Only asks the thread to stop: Execute ends when it next looks at Terminated, and WaitFor
    // then hands back its ReturnValue.
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
}

} // namespace
