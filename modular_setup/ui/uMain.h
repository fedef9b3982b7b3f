#pragma once
// The window of qirka_set_up: the port, Read, Write and Exit (Stop while a job
// runs) above one tab per module of the logger, each with the module's frame
// (0 the base module, 1 the interface, 2.. the plug-in modules in bus order).
// A read runs the job thread's detection (job 4) and then reads every frame's
// addresses (job 1); a write detects again with the password decision (job 5)
// and then writes every frame's list (job 2). One job thread at a time; while
// the chain runs only Stop is offered and the window cannot be closed; a stop
// by SIGTERM, SIGINT or SIGHUP ends the job as Stop does and then closes it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uResString.h"
#include "modular_setup/uAccessMode.h"
#include "modular_setup/uSetupCommThread.h"
#include "modular_setup/uSetupMain.h"
#include "setup/common/ui/uSetupFrame.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace modsetup {

class TBaseFrame;

extern TResString rsLComPort, rsBtnRead, rsBtnWrite, rsBtnExit, rsBtnStop, rsStepCount, rsStepRead, rsStepReady,
    rsStepCheck, rsStepWrite, rsNotCompatible, rsInvalidEntries, rsWrongModule, rsAutostartCaption,
    rsAutostartQuestion;

// "QirKa Setup": the application and single-instance title.
extern const char* const cQirKaSetupTitle;

class TMain : public setupui::TSetupWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    TAccessMode Mode() const { return FMode; }
    // From a click of Read or Write to the chain's last message.
    bool JobRunning() const { return FBusy; }
    const std::vector<TBaseFrame*>& ModuleFrames() const { return FModuleFramesList; }
    const TModuleVersionList& ModulesFound() const { return FModulesFoundList; }
    std::string StepText() const;
    int MeterPosition() const;

    void btnReadClick();
    void btnWriteClick();
    void btnStopClick();

    QLabel* LComPort;
    QComboBox* ComboBoxCom;
    QLabel* LProgress;
    QProgressBar* OvcMeter1;
    QPushButton *btnRead, *btnWrite, *BtnExit, *btnStop;
    QTabWidget* PageControl1;

    // The job's dialogs (the password dialog and its boxes); tests may script them.
    std::shared_ptr<ISetupJobDialogs> JobDialogs;
    // Called for every beep.
    std::function<void()> OnBeep;

protected:
    void WMCommThread(const TMessage& m) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void LoadLanguageRes();
    void ReadSwitches();
    void SetBusy();
    void SetIdle();
    void SetStep(const TResString& Text);
    void SetMeter(int Percent);
    void StartJob(int Job);
    // After a stop: the window closes once no job runs.
    void CloseIfStopped();
    TBaseFrame* AddModuleSheet(int Index);
    TBaseFrame* CreateModuleFrame(int Index, QWidget* Sheet);
    void ClearSheets();
    void Done(int Job);
    void DetectDone();
    void RecordActiveDone();
    void ReadDone();
    void CheckDone();
    // The base frame's part of the write: the reset flag, the autostart
    // question, the password letter; false when the user cancels.
    bool BaseFrameSteps();
    void Refuse(const std::string& Text);
    void ShowFrameError(const std::exception& e);
    void PlainBox(const std::string& Text);
    void Beep();

    std::vector<TBaseFrame*> FModuleFramesList;
    TModuleVersionList FModulesFoundList;
    std::vector<uint16_t> FLastReadClasses; // the classes of the last completed read
    bool FbWriteAllowed = false;
    bool FBusy = false;
    bool FCloseWhenIdle = false; // a stop came while a job ran
    int FJob = 0;
    bool FRecordActive = false; // the last job found a record running
    uint32_t FwProgresMax = 0;
    TSubstitution FSubstitution;
    TAccessMode FMode = TAccessMode::Normal;
    std::string FTitle;
};

} // namespace modsetup
