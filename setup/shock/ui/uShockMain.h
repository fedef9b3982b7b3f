#pragma once
// The window of the shock program: reads a QirTa, shows its configuration as a
// two-column tree, changes it through the wizard, writes it and starts the
// recording, or stops a recording. Every device action is one job thread; the
// window reads the image only after the thread's done message.
#include <functional>
#include <memory>
#include <string>

#include "setup/common/ui/uSetupFrame.h"

class QTreeWidget;

namespace shock {

class TDlgWizard;

class TForm1 : public setupui::TSetupWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    bool JobRunning() const { return Busy(); }
    TDlgWizard& Wizard() { return *FWizard; }
    std::function<void()> OnBeep;
    // The PC's time for the start and stop check; tests set it.
    std::function<double()> Now;

private:
    void ApplicationEvents1Idle();
    void btnReadClick();
    void btnWriteClick();
    void btnStopClick();
    void btnWizardClick();
    void WMCommThread(const TMessage& m) override;
    // False when refused (demo mode, a job running).
    bool StartJob(const std::string& sText, int Job);
    // A job that ends with a new read: the tree is emptied when it starts.
    void StartReadingJob(const std::string& sText, int Job);
    void SetBusy(bool bBusy);
    void FillTree();

    QTreeWidget* VT;
    QPushButton *btnRead, *btnCancel, *btnExit, *btnWizard, *btnWrite, *btnStop;
    QWidget* Panel2;
    std::unique_ptr<TDlgWizard> FWizard;

    std::string FTitle;
};

} // namespace shock
