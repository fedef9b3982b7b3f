#pragma once
// The main window of the QirTa and QirSu set-up programs: a frame (logger
// type, name and port, state and current values, commands, status bar) over
// five pages: recording set-up, limits, settings ("Diverses"), memory format
// and, in the internal mode, the factory data. Every device action is one
// TSetupCommThread_QirTa job; the window fills its pages from the logger image
// after a job and writes the pages into it before a write job, through the
// rules of setup/qirta/uQirTaSetup.h.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"
#include "setup/qirta/uQirTaSetup.h"
#include "setup/common/uSetupAudit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class TPortComboBox;
class TPortChangeWatcher;
class TValidateEdit;
class TSetupCommThread_QirTa;
class TfrmForecast;
namespace qirtaui {
class TfrmQirTaLimitsPage;
class TfrmQirTaSettingsPage;
class TfrmQirTaFormatPage;
class TfrmQirTaInternPage;
} // namespace qirtaui

namespace qirtasetup {

class TfrmSetupQirTa : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSetupQirTa(TBuild Build = bQirTa, QWidget* parent = nullptr);
    ~TfrmSetupQirTa() override;

    enum TPageIndex { pgRecording = 0, pgLimits, pgSettings, pgFormat, pgIntern };
    HWND Handle() const { return FHandle; }
    TBuild Build() const { return FBuild; }
    bool DemoMode() const { return FDemoMode; }
    bool Busy() const { return FCommThread != nullptr; }
    bool InternalMode() const { return FInternal; }
    std::string StatusText() const;

    // The page values as the rules see them (tests read them).
    TRecordingForm RecordingForm() const;
    void SetRecordingForm(const TRecordingForm& f);

    // Starts a job of the job thread with its status text (the pages ask for
    // theirs through it); refused in demo mode.
    void StartJob(const std::string& Text, int Job);
    // The port the jobs and dialogs use.
    std::string PortName() const;
    TfrmForecast* Forecast() const { return FForecast; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // ---- frame (uQirTaSetupMain.cpp) ----
    void BuildFrame();
    void LoadLanguageRes();
    void ApplicationEvents1Idle();
    void OnMessage(const TMessage& m);
    void WMCommThread(const TMessage& m);
    void WMPortSearch();
    void SetBusy(bool Busy);
    void ShowStatus(const std::string& Text);
    void ShowDeviceInfo();
    void AssignChannelRows();
    void ShowChannelValues();
    void btnReadClick();
    void chkFreezeClick();
    void PageChanging(int Index);
    void WaitForThread();
    void SendAuditWithSN(const std::string& Prefix, const std::string& Text);

    // ---- page 0 (uQirTaSetupPageRecording.cpp) ----
    QWidget* BuildRecordingPage();
    void EnableRecordingControls();
    void ShowRecording();
    void UpdateStopTimeControls();
    void UpdateAckAlarm();
    void UpdateLimitControls(bool FromDevice);
    void cbx1Change();
    void cbx4Change();
    void UpdateLimitFastMode();
    void btnRecStartClick();
    void btnForecastClick();
    void FillChoiceLists();

    // ---- pages 1 to 4 (uQirTaSetupPages.cpp) ----
    void BuildOtherPages();
    void OtherPagesLanguage();
    void LimitsAfterRead(bool FromDevice);
    bool ChannelHasLimit(int Channel) const;
    void CollectLimits();
    void ShowOtherPages(int Job);
    void FormatProgress(int Percent);
    void FormatDone();
    void RestoreLimitsAll();
    void SaveLimits();
    void CommitLimitEdit();
    bool PageChangeAllowed(int Index);
    void SetPagesBusy(bool Busy);

    TBuild FBuild;
    HWND FHandle = 0;
    bool FDemoMode = false;
    bool FShowFormat = false;
    bool FShowInterfaceList = false;
    bool FIdleDone = false;
    bool FInternal = false;
    TSetupCommThread_QirTa* FCommThread = nullptr;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    QTimer* FDeviceTimer = nullptr;
    std::array<uint8_t, qirta::cChannels> FDispChannelPos{};
    setup::TAuditPieces FLogs{qirta::cChannels};
    TRecordingForm FRecording; // the enabling and lists of the last read
    std::string FCaption;
    TfrmForecast* FForecast = nullptr;
    TPortSearchOwner FPortSearch; // ended before the window goes: the probes post to it
    // Pages 1 to 4 (the notebook owns them).
    struct TPages {
        qirtaui::TfrmQirTaLimitsPage* Limits = nullptr;
        qirtaui::TfrmQirTaSettingsPage* Settings = nullptr;
        qirtaui::TfrmQirTaFormatPage* Format = nullptr;
        qirtaui::TfrmQirTaInternPage* Intern = nullptr;
        int LastPage = 0;
    };
    std::unique_ptr<TPages> FPages;

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    QGroupBox *gbxGeneral, *gbxInfo, *gbxCommands;
    QLabel *lblType, *lblName, *lblDispName, *lblState, *lblStateEx, *lblVersion, *lblSN, *lblFreeMemory,
        *lblTimeDiff, *StatusBar1;
    // Rows 0..12 are lblCH0..lblCH12, row 16 lblCH13, row 17 lblCH14; 13..15 have none.
    std::array<QLabel*, cRows> lblCHName{}, lblCH{};
    QComboBox* cbxInterfacePort;
    QToolButton* sbnInterfaceRefresh;
    QPushButton *btnExit, *btnCancel, *btnRead;
    QCheckBox* chkFreeze;
    QTabWidget* SetupPages;
    std::array<QWidget*, 5> Pages{};
    // Page 0.
    QWidget* Panel7;
    std::array<QComboBox*, cChoices> cbx{}; // cbx0 .. cbx4, cbx4b, cbx4c
    QLabel *Label24, *Label34;
    std::array<QCheckBox*, 5> chkLimit{};
    QCheckBox *CheckBox1, *CheckBox2, *chkMarker, *chkAckAlarm, *chkStopTime, *chkOnlyStart, *chkLimitEn;
    TValidateEdit *vedH, *vedM, *vedS;
    QRadioButton *rbnRecStart0, *rbnRecStart1, *rbnRecStart2, *rbnRecStart3;
    QDateEdit *DateTimePicker1, *DateTimePicker3;
    QTimeEdit *DateTimePicker2, *DateTimePicker4;
    QComboBox* cbxRecLevel;
    QPushButton *btnShock, *btnRecStart, *btnRecStop, *btnForecast;
};

} // namespace qirtasetup
