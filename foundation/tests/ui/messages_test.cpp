// The Qt side of the message layer: posted messages reach the form on the UI
// thread in order, a closed form's handle refuses posts, and Synchronize calls
// of worker threads run on the UI thread.
#include "foundation/ui/uQtMessages.h"
#include "UiTestHelpers.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct TPoster : TThread {
    HWND h;
    int n;
    TPoster(HWND h, int n) : h(h), n(n) {}
    void Execute() override
    {
        PostMessage(h, WM_WORK_THREAD, tmSTARTED, 0);
        for (int i = 0; i < n; ++i) PostMessage(h, WM_WORK_THREAD, tmPROGRESS, i, "p" + std::to_string(i));
        PostMessage(h, WM_WORK_THREAD, tmDONE, 7);
    }
};

} // namespace

TEST(QtMessages, WorkerMessagesArriveOnUiThreadInOrder)
{
    QWidget form;
    std::vector<TMessage> got;
    bool allOnUi = true;
    const auto ui = std::this_thread::get_id();
    HWND h = RegisterQtWindow(&form, [&](const TMessage& m) {
        allOnUi = allOnUi && std::this_thread::get_id() == ui;
        got.push_back(m);
    });
    TPoster t(h, 500);
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(got.empty()) << "posting only queues";
    ASSERT_TRUE(SpinUntil([&] { return got.size() == 502; }));
    EXPECT_TRUE(allOnUi);
    EXPECT_EQ(got.front().wParam, tmSTARTED);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(got[i + 1].wParam, tmPROGRESS);
        ASSERT_EQ(got[i + 1].lParam, i);
        ASSERT_EQ(got[i + 1].sText, "p" + std::to_string(i));
    }
    EXPECT_EQ(got.back().wParam, tmDONE);
    EXPECT_EQ(got.back().lParam, 7);
    EXPECT_EQ(got.back().hWnd, h);
}

TEST(QtMessages, ClosedFormRefusesPostsAndDropsQueuedOnes)
{
    int delivered = 0;
    HWND h;
    {
        QWidget form;
        h = RegisterQtWindow(&form, [&](const TMessage&) { ++delivered; });
        EXPECT_TRUE(PostMessage(h, WM_COMM_THREAD, tmPROGRESS, 1));
    } // destroyed with a message still queued
    EXPECT_FALSE(PostMessage(h, WM_COMM_THREAD, tmDONE, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(QtMessages, SynchronizeRunsOnUiThreadWhileLoopRuns)
{
    InstallQtSynchronize();
    const auto ui = std::this_thread::get_id();
    std::thread::id ranOn;
    bool finished = false;
    std::thread worker([&] {
        SynchronizeCall([&] { ranOn = std::this_thread::get_id(); });
        finished = true; // after the call came back
    });
    ASSERT_TRUE(SpinUntil([&] { return ranOn != std::thread::id(); }));
    worker.join();
    EXPECT_EQ(ranOn, ui);
    EXPECT_TRUE(finished);
}
