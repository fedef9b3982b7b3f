#pragma once
// The window of the shock program: reads a QirTa, shows its configuration as a
// two-column tree, changes it through the wizard, writes it and starts the
// recording, or stops a recording. Every device action is one job thread; the
// window reads the image only after the thread's done message.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;
class TPortChangeWatcher;
class TPortComboBox;
class TSetupCommThread_QirTa;

namespace shock {

class TDlgWizard;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    bool JobRunning() const { return FCommThread != nullptr; }
    bool DemoMode() const { return FDemo; }
    std::string StatusText() const;
    TDlgWizard& Wizard() { return *FWizard; }
    std::function<void()> OnBeep;
    // The PC's time for the start and stop check; tests set it.
    std::function<double()> Now;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ApplicationEvents1Idle();
    void btnReadClick();
    void btnWriteClick();
    void btnStopClick();
    void btnWizardClick();
    void sbnInterfaceRefreshClick();
    void OnMessage(const TMessage& m);
    void WMCommThread(const TMessage& m);
    void WMPortSearch(const TMessage& m);
    void StartJob(const std::string& sText, int Job);
    void SetBusy(bool bBusy);
    void SetStatusText(const std::string& sText);
    void FillTree();
    void WaitForJob();

    QComboBox* cbxInterfacePort;
    QToolButton* sbnInterfaceRefresh;
    QTreeWidget* VT;
    QPushButton *btnRead, *btnCancel, *btnExit, *btnWizard, *btnWrite, *btnStop;
    QWidget* Panel2;
    QLabel* StatusBar1;
    std::unique_ptr<TDlgWizard> FWizard;

    HWND FHandle = 0;
    bool FDemo = false;
    bool FShowInterfaceList = false;
    std::string FTitle;
    TSetupCommThread_QirTa* FCommThread = nullptr;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    // The port searches this window starts; on close it cancels its own and
    // waits for the probes, so none outlives the window.
    TPortSearchOwner FPortSearch;
    QTimer* FDeviceTimer;
};

} // namespace shock
