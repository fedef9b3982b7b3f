#pragma once
// The job plumbing of the file tools whose workers post WM_WORK_THREAD to a
// window (the concatenation, the resampler, the calculated channels): the
// control a window and its worker share, the worker's body that turns a job's
// end into its last message, and the creator fields of the files it writes.
#include "foundation/uExceptions1V0.h"
#include "foundation/uStreamErrors.h"
#include "foundation/uThreads.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Shared by a window and its worker; the window never touches the worker,
// which frees itself after its last message.
struct TJobControl {
    std::atomic<bool> bTerminate{false};
    std::atomic<bool> bDone{false}; // the worker has ended (and no longer uses what the window lent it)
};

// The body of a job's worker: Run (a job object with OnTerminated and
// OnProgress) is given the worker's stop request and its progress posted to
// hWindow, then Body runs it; tmDONE with nDoneParam follows, or tmERROR with
// the code and message of what ended it. Control->bDone is set before that
// last message.
template <class TRun, class TBody>
void RunAndPost(TRun& Run, const TThread& Thread, HWND hWindow, TJobControl* Control, TBody&& Body, int nDoneParam)
{
    Run.OnTerminated = [&Thread, Control] { return Thread.Terminated() || (Control && Control->bTerminate); };
    Run.OnProgress = [hWindow](int Msg, int Count) { PostMessage(hWindow, WM_WORK_THREAD, Msg, Count); };
    int msg = tmDONE, code = nDoneParam;
    std::string text;
    try {
        Body();
    } catch (...) {
        msg = tmERROR;
        code = CatchExceptionCode(std::current_exception(), text);
    }
    if (Control) Control->bDone = true;
    PostMessage(hWindow, WM_WORK_THREAD, msg, code, text);
}

// The same for a job whose Execute does the whole work; tmDONE carries 0.
template <class TRun>
void RunAndPost(TRun& Run, const TThread& Thread, HWND hWindow, TJobControl* Control)
{
    RunAndPost(Run, Thread, hWindow, Control, [&Run] { Run.Execute(); }, 0);
}

// A worker of such a job: it posts to its window and stops on its own
// Terminate or on the control's request.
class TJobThread : public TThread {
protected:
    TJobThread(HWND hWindow, std::shared_ptr<TJobControl> Control)
        : FhWindow(hWindow), FControl(std::move(Control))
    {
    }
    // Starts a new worker that frees itself after its last message. When no
    // thread can be started (a process or memory limit) the worker is freed
    // and its window still gets a last message: tmERROR as StartFailure
    // words it; null is returned.
    template <class TWorker>
    static TWorker* StartFree(TWorker* Worker)
    {
        Worker->FreeOnTerminate = true;
        try {
            Worker->Start();
        } catch (...) {
            Worker->PostStartFailure(std::current_exception());
            delete Worker;
            return nullptr;
        }
        return Worker;
    }
    // The code and text of tmERROR for a job whose thread could not start;
    // by default code 0 with the system's reason.
    virtual void StartFailure(const std::string& sReason, int& Code, std::string& sText)
    {
        Code = 0;
        sText = sReason;
    }
    template <class TRun>
    void RunAndPost(TRun& Run)
    {
        ::RunAndPost(Run, *this, FhWindow, FControl.get());
    }
    template <class TRun, class TBody>
    void RunAndPost(TRun& Run, TBody&& Body, int nDoneParam)
    {
        ::RunAndPost(Run, *this, FhWindow, FControl.get(), std::forward<TBody>(Body), nDoneParam);
    }

private:
    void PostStartFailure(std::exception_ptr Why)
    {
        std::string reason = StreamErrorReason(Why), text;
        int code = 0;
        StartFailure(reason, code, text);
        if (FControl) FControl->bDone = true;
        PostMessage(FhWindow, WM_WORK_THREAD, tmERROR, code, text);
    }

    HWND FhWindow;
    std::shared_ptr<TJobControl> FControl;
};

// Fills the running program's name and version into a job's creator fields.
void SetOwnProgram(std::string& sProgramName, uint16_t& wMajor, uint16_t& wMinor);
