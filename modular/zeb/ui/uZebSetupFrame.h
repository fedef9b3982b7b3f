#pragma once
// The frame share of the Zeb set-up window, kept in one place: the port box
// with its search, refresh button and port watch, the one job thread at a
// time with its messages, and the close that ends a running job and waits for
// it. Messages of a thread whose job is over (a cancelled one that still
// reports, or one of an earlier job) are not passed on.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"
#include "modular/zeb/uSetupData.h"

class QComboBox;
class QTimer;
class QToolButton;
class QWidget;
class TPortChangeWatcher;
class TPortComboBox;
class TQtWindowHandle;
namespace zeb {
class TZebSetupCommThread;
}

namespace zebui {

class TZebSetupFrame : public QObject {
public:
    using TJobMessage = std::function<void(const TMessage&)>;
    TZebSetupFrame(QWidget* Window, QComboBox* PortBox, QToolButton* Refresh, TJobMessage OnJobMessage);
    ~TZebSetupFrame() override;

    // The window's handle of the port search.
    HWND Handle() const { return FHandle; }
    // The port of the next job: the box's choice, else "p:".
    std::string PortName() const;
    // Shows a port name in the empty box (the one given at start).
    void ShowPort(const std::string& sPort);
    void StartPortListOnce();
    // The accepted classes of the port search.
    static void SetAcceptedClasses();

    // A job runs from StartJob until its done or error message was handled.
    bool Busy() const { return FJobHandle != nullptr; }
    // Starts Job on a new thread with the record; false while one runs.
    bool StartJob(int Job, zeb::PSetupData Data);
    // Cancel: the thread reports error 3.
    void CancelJob();
    // Ends a running job and waits until its thread has gone.
    void EndJob();
    // A close: asks while a job runs (Question, Yes/No); when it may close,
    // ends the job, the port watch and the search and returns true.
    bool CloseAllowed(const std::string& Question);

private:
    void OnThreadMessage(TQtWindowHandle* Source, const TMessage& m);

    QWidget* FWindow;
    QComboBox* FPortBox;
    TJobMessage FOnJobMessage;
    HWND FHandle = 0;
    bool FShowList = false;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FWatcher;
    QTimer* FWatchTimer = nullptr;
    zeb::TZebSetupCommThread* FThread = nullptr;
    TQtWindowHandle* FJobHandle = nullptr; // the handle the running job posts to
    std::shared_ptr<bool> FAlive;
    TPortSearchOwner FPortSearch; // last: ended before the rest goes
};

} // namespace zebui
