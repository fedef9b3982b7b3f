// The worker body of the file tools: what reaches the window in which order,
// and that the control says the worker is done before its last message.
#include "tools/common/uToolJob.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Takes the place of a tool's run object. Work receives the run itself, so a case can call both
// callbacks from inside the job; they have to be set before Execute(), since calling an empty
// std::function throws std::bad_function_call.
struct TFakeRun {
    std::function<bool()> OnTerminated;
    std::function<void(int Msg, int Count)> OnProgress;
    std::function<void(TFakeRun&)> Work;
    void Execute() { Work(*this); }
};

class TFakeThread : public TJobThread {
public:
    static TFakeThread* Create(HWND hWindow, std::shared_ptr<TJobControl> Control, std::function<void(TFakeRun&)> Work,
                               int nDoneParam)
    {
        return StartFree(new TFakeThread(hWindow, std::move(Control), std::move(Work), nDoneParam));
    }

protected:
    void Execute() override
    {
        TFakeRun run;
        run.Work = FWork;
        // Zero selects the short form of RunAndPost, any other value the form that takes the job
        // as a callable and a done parameter, so the table reaches both. With 1, the second case
        // expects tmDONE to carry 1 in lParam.
        if (FDoneParam == 0) RunAndPost(run);
        else RunAndPost(run, [&run] { run.Execute(); }, FDoneParam);
    }

private:
    TFakeThread(HWND hWindow, std::shared_ptr<TJobControl> Control, std::function<void(TFakeRun&)> Work, int nDoneParam)
        : TJobThread(hWindow, std::move(Control)), FWork(std::move(Work)), FDoneParam(nDoneParam)
    {
    }
    std::function<void(TFakeRun&)> FWork;
    int FDoneParam;
};

TEST(ToolJob, ProgressThenTheLastMessageWithItsCodeAndText)
{
    struct TCase {
        const char* sName;
        bool bStop;
        int nDoneParam;
        std::function<void(TFakeRun&)> Work;
        WPARAM Msg;
        LPARAM Code;
        std::string sText;
    };
    const auto progress = [](TFakeRun& r) {
        r.OnProgress(tmPROGRESS, 1);
        r.OnProgress(tmCALC_PROGRESS, 2);
    };
    // The throwing cases hold progress by reference, so it has to outlive every worker that runs
    // them.
    const std::vector<TCase> cases = {
        {"done", false, 0, progress, tmDONE, 0, ""},
        {"done with the job's mode", false, 1, progress, tmDONE, 1, ""},
        {"an EQir code",
         false,
         0,
         [&](TFakeRun& r) {
             progress(r);
             throw EQir(40);
         },
         tmERROR,
         40,
         ""},
        {"another exception",
         false,
         0,
         [&](TFakeRun& r) {
             progress(r);
             // An exception without a code of its own is expected as code 0 plus its what() text,
             // whereas EQir(40) above arrives as code 40.
             throw std::runtime_error("disk gone");
         },
         tmERROR,
         0,
         "disk gone"},
        {"stopped by the window",
         true,
         0,
         [&](TFakeRun& r) {
             progress(r);
             if (r.OnTerminated()) throw EQir(3);
         },
         tmERROR,
         3,
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        TQueueWindow w;
        auto control = std::make_shared<TJobControl>();
        // Set before the thread starts, so OnTerminated() answers the same however the threads are
        // scheduled.
        control->bTerminate = c.bStop;
        TFakeThread::Create(w.Handle(), control, c.Work, c.nDoneParam);
        TMessage m;
        ASSERT_TRUE(w.Queue().WaitFor(WM_WORK_THREAD, c.Msg, m, 10000));
        // Checked at once, without waiting for the thread: this holds reliably only if the worker
        // sets bDone before it posts.
        EXPECT_TRUE(control->bDone);
        EXPECT_EQ(m.lParam, c.Code);
        // An empty sText in the table means the text is not compared, not that it must be empty.
        if (!c.sText.empty()) { EXPECT_EQ(m.sText, c.sText); }
        const std::vector<TMessage> seen = w.Queue().Seen();
        // Fatal on a mismatch, because the lines below index three entries.
        ASSERT_EQ(seen.size(), 3u); // with the last one
        EXPECT_EQ(seen[0].wParam, WPARAM(tmPROGRESS));
        EXPECT_EQ(seen[0].lParam, 1);
        EXPECT_EQ(seen[1].wParam, WPARAM(tmCALC_PROGRESS));
        EXPECT_EQ(seen[1].lParam, 2);
        EXPECT_EQ(seen[2].wParam, c.Msg);
    }
    // The loop waits for messages only, so a worker may still be finishing here.
    WaitForThreadsToEnd(10000);
}

} // namespace
