/*
 * Runs one job thread for a dialog and forwards its end message to the dialog's callback, while
 * tracking the thread object and the running job separately.
 */
#include "setup/common/ui/uDialogJob.h"

#include "device/uSetupCommThreadQirPe.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/ui/uQtMessages.h"

TJobThreadFactory QirPeJobThreads(TQirPe& Image, TQirPe& Device)
{
    // Holds references, so both objects must outlive the factory.
    return [&Image, &Device](HWND h, const std::string& sPort) -> TCommThreadBase* {
        return new TSetupCommThread_QirPeB(h, nullptr, sPort, Image, Device);
    };
}

TJobThreadFactory QirTaJobThreads()
{
    return [](HWND h, const std::string& sPort) -> TCommThreadBase* {
        return new TSetupCommThread_QirTa(h, nullptr, sPort);
    };
}

TDialogJob::TDialogJob(QObject* owner, std::function<void(const TMessage&)> onEnd)
    : FAlive(std::make_shared<bool>(true))
{
    FHandle = RegisterQtWindow(owner, [this, onEnd](const TMessage& m) {
        if (m.Msg != WM_COMM_THREAD || (m.wParam != tmDONE && m.wParam != tmERROR)) return;
        FRunning = false;
        if (onEnd) onEnd(m);
    });
}

TDialogJob::~TDialogJob() { *FAlive = false; }

void TDialogJob::Start(const TJobThreadFactory& Factory, const std::string& sPort, int Job)
{
    TCommThreadBase* t = Factory(FHandle, sPort);
    // The thread may outlive this object; the weak pointer keeps OnTerminate from touching it
    // then. Comparing with done protects a newer thread's pointer when an older one ends late.
    std::weak_ptr<bool> alive = FAlive;
    t->OnTerminate = [this, alive](TThread* done) {
        auto a = alive.lock();
        if (a && *a && FThread == done) FThread = nullptr;
    };
    FThread = t;
    FRunning = true;
    t->Start(Job);
}

void TDialogJob::Terminate()
{
    try {
        if (FThread) FThread->Terminate();
    } catch (...) {
    }
}
