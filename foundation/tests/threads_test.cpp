#include "foundation/uThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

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
    std::vector<LPARAM> next(4, 0);
    for (auto& m : all) {
        EXPECT_EQ(m.lParam, next[m.wParam]) << "sender " << m.wParam;
        next[m.wParam] = m.lParam + 1;
    }
}

TEST(Messages, PostToClosedWindowFails)
{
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
    CheckSynchronize(0);
    EXPECT_EQ(t.order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : t.ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

class TSelfFree : public TThread {
public:
    explicit TSelfFree(TQueueWindow& win) : FHandle(win.Handle()) { FreeOnTerminate = true; }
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
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
}

} // namespace
