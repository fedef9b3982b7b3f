#pragma once
// A dialog that talks to the logger runs its own job thread, reporting to the
// dialog's own window handle, so that the thread's messages reach the dialog
// and not the set-up window. The set-up window passes in how its job threads
// are made (its model objects and thread class) as a factory.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "device/uCommThreadBase.h"
#include "foundation/uThreads.h"

namespace qirpe { class TQirPe; }
using qirpe::TQirPe;

namespace qirta { class TQirTa; }

// Makes a job thread (not yet started) that reports to hWindow on sPort.
using TJobThreadFactory = std::function<TCommThreadBase*(HWND hWindow, const std::string& sPort)>;
// The QirPe job thread on the given image and device objects.
TJobThreadFactory QirPeJobThreads(TQirPe& Image, TQirPe& Device);
// The QirTa job thread on the program's QirTaImage and QirTaDevice.
TJobThreadFactory QirTaJobThreads();

class TDialogJob {
public:
    // onEnd gets tmDONE and tmERROR of the dialog's job (the job is no longer
    // running by then); other messages are dropped.
    TDialogJob(QObject* owner, std::function<void(const TMessage&)> onEnd);
    ~TDialogJob();
    HWND Handle() const { return FHandle; }
    // A thread object exists: from Start until it has freed itself.
    bool ThreadAlive() const { return FThread != nullptr; }
    // Between Start and its end message.
    bool Running() const { return FRunning; }
    void Start(const TJobThreadFactory& Factory, const std::string& sPort, int Job);
    // Asks a running thread to stop; an exception of that request is ignored.
    void Terminate();

private:
    HWND FHandle = 0;
    TCommThreadBase* FThread = nullptr;
    bool FRunning = false;
    std::shared_ptr<bool> FAlive;
};
