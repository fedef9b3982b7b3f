#pragma once
// The main window of the QirPe set-up program: a frame (logger type and port,
// state and current values, commands, status bar) over five pages: recording
// set-up, limits, settings, memory format and, in the internal mode, the
// factory data. Every device action is one job thread; the window fills its
// pages from the logger image after a job and writes the pages into it before
// a write job, through the rules of setup/uSetupQirPe.h.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "foundation/uLanguage1V2.h"
#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"
#include "setup/common/ui/uDialogJob.h"
#include "setup/common/uSetupAudit.h"
#include "setup/qirpe/uSetupQirPe.h"
#include "setup/qirpe/uSetupQirPeSettings.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class QWidget;
class TPortComboBox;
class TPortChangeWatcher;
class TValidateEdit;
namespace qirpe { class TSetupCommThread_QirPeB; }
class TfrmAnalog;
class TfrmAnalog3;
class TfrmAnalogLight;
class TfrmCal;
class TfrmForecast;
class TfrmOnline;
class TfrmShock;

namespace setupui {

struct TInternPage;

class TfrmSetupQirPe : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSetupQirPe(QWidget* parent = nullptr);
    ~TfrmSetupQirPe() override;

    enum TPageIndex { pgRecording = 0, pgLimits, pgSettings, pgFormat, pgIntern };
    HWND Handle() const { return FHandle; }
    bool DemoMode() const { return FDemoMode; }
    bool Busy() const { return FCommThread != nullptr; }

    // The page values as the rules see them (tests read them).
    setup::TRecordingForm RecordingForm() const;
    void SetRecordingForm(const setup::TRecordingForm& f);
    setup::TSettingsForm SettingsForm() const;
    bool InternalMode() const { return FInternal; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // ---- frame (uSetupQirPeMain.cpp) ----
    void BuildFrame();
    void LoadLanguageRes();
    void ApplicationEvents1Idle();
    void OnMessage(const TMessage& m);
    void WMCommThread(const TMessage& m);
    void WMPortSearch();
    void StartJob(const std::string& Text, int Job);
    void SetBusy(bool Busy);
    void ShowStatus(const std::string& Text);
    void ShowDeviceInfo();
    void AssignChannelRows();
    void ShowChannelValues();
    void btnReadClick();
    void chkFreezeClick();
    void PageChanging(int Index);
    void WaitForThread();
    void Audit(uint32_t SN, const std::string& Text);
    std::string ChosenPort() const;

    // ---- the dialogs (uSetupQirPeDialogs.cpp) ----
    void CreateDialogs();
    void btnOnlineClick();
    void btnForecastClick();
    void btnAnalogCalClick();
    void btnUserCalClick(bool Intern);
    void btnUserDefaultSMBClick();
    void ShowAccRange();

    // ---- page 0 and page 1 (uSetupQirPePageRecording.cpp) ----
    QWidget* BuildRecordingPage();
    QWidget* BuildLimitsPage();
    void EnableRecordingControls();
    void ShowRecording();
    void UpdateRateControls();
    void UpdateStartControls();
    void UpdateMarkerAlarm();
    void PrepareLimitTable();
    void FillLimitTable();
    void UpdateLimitControls(bool FromLimits);
    void btnRecStartClick();
    void btnRecStopClick();
    void btnShockClick();

    // ---- page 2, page 3 and page 4 (uSetupQirPePageSettings.cpp) ----
    QWidget* BuildSettingsPage();
    QWidget* BuildFormatPage();
    QWidget* BuildInternPage();
    void ArrangeSettingsPage();
    void ShowSettings();
    void btnCfgWriteClick();
    void btnFormatClick();
    void SetSettingsForm(const setup::TSettingsForm& f);
    void FormatProgress(int Percent);
    void pgbFormatDone();
    void ShowInternSettings();
    void btnInternWriteClick();

    HWND FHandle = 0;
    bool FDemoMode = false;
    bool FShowFormat = false;
    bool FShowInterfaceList = false;
    bool FIdleDone = false;
    bool FInternal = false;
    qirpe::TSetupCommThread_QirPeB* FCommThread = nullptr;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    // The port searches this window starts; on close it cancels its own and
    // waits for the probes, so none outlives the window.
    TPortSearchOwner FPortSearch;
    QTimer* FDeviceTimer = nullptr;
    std::array<uint8_t, 16> FDispChannelPos{};
    setup::TLimitArrays FLimits;
    setup::TLimitMode FLimitMode = setup::cLM_NEW;
    setup::TAuditPieces FLogs{15};
    setup::TRecordingForm FRecording; // the enabling and lists of the last read
    setup::TSettingsLayout FSettingsLayout;
    std::string FCaption;
    TInternPage* FIntern = nullptr; // the controls of page 4 (the page owns them)
    TJobThreadFactory FThreads;     // the dialogs' job threads on the image and device objects

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    QGroupBox *gbxGeneral, *gbxInfo, *gbxCommands;
    QLabel *lblType, *lblName, *lblDispName, *lblState, *lblStateEx, *lblVersion, *lblSN, *lblFreeMemory,
        *lblTimeDiff, *StatusBar1;
    std::array<QLabel*, 15> lblCHName{}, lblCH{};
    QComboBox* cbxInterfacePort;
    QToolButton* sbnInterfaceRefresh;
    QPushButton *btnExit, *btnCancel, *btnRead, *btnOnline;
    QCheckBox* chkFreeze;
    QTabWidget* SetupPages;
    std::array<QWidget*, 5> Pages{};
    // Page 0.
    QWidget* Panel7;
    std::array<QComboBox*, 5> cbx{};
    QLabel *Label24, *Label34, *Label14;
    std::array<QCheckBox*, 5> chkLimit{};
    QCheckBox *chk1Peak, *CheckBox1, *CheckBox2, *chkMarker, *chkMarkerAlarm, *chkStopTime, *chkOnlyStart,
        *chkLimitEn;
    TValidateEdit *vedH, *vedM, *vedS, *vedH2, *vedM2, *vedS2;
    QWidget* Rate2Fields;
    QRadioButton *rbnRecStart0, *rbnRecStart1, *rbnRecStart2, *rbnRecStart3;
    QDateEdit *DateTimePicker1, *DateTimePicker3;
    QTimeEdit *DateTimePicker2, *DateTimePicker4;
    QComboBox* cbxRecLevel;
    QPushButton *btnForecast, *btnShock, *btnRecStart, *btnRecStop;
    // Page 1.
    QTableWidget* LimitTable;
    QPushButton* btnLimitsBack;
    // Page 2.
    QGroupBox *gbxSettingsInfo, *gbxSettingsAnalog, *gbxSettingsACC, *gbxSettingsCal, *gbxSettingsRH_T;
    QLineEdit* edtQIRName;
    std::array<QLabel*, 4> lblAnalogRow{};
    std::array<QLineEdit*, 4> edtAnalogName{}, edtAnalogUnit{};
    std::array<TValidateEdit*, 4> vedAnalogOfs{}, vedAnalogGain{};
    std::array<QComboBox*, 4> cbxAnalogFmt{};
    QLabel* lblAnalogPre;
    TValidateEdit* vedAnalogPre;
    QPushButton *btnAnalogCal, *btnAnalogDefault;
    QRadioButton *rbn2g, *rbn10g;
    QPushButton *btnUserDefaultSMB, *btnUserCal;
    QDateEdit* dtpCal;
    QLineEdit* edtCalInfo;
    QCheckBox* chkSetupCalEn;
    QComboBox *cbxSetupCalRH, *cbxSetupCalT;
    std::array<TValidateEdit*, 8> vedCal{};
    QPushButton* btnCfgWrite;
    // Page 3.
    QPlainTextEdit* Memo1;
    QProgressBar* pgbFormat;
    QPushButton* btnFormat;
    // Page 4.
    QPushButton* btnInternCal = nullptr;

    // The dialogs, made once with the window (their entries keep their values
    // between openings); the window owns them.
    TfrmCal* frmCal = nullptr;
    TfrmOnline* frmOnline = nullptr;
    TfrmForecast* frmForecast = nullptr;
    TfrmAnalog3* frmAnalog3 = nullptr;
    TfrmShock* frmShock = nullptr;
    TfrmAnalogLight* frmAnalogLight = nullptr;
    TfrmAnalog* frmAnalog = nullptr;
};

// The program's language table: the window's rows and those of its dialogs.
std::span<const TLanguageRes> QirPeSetupProgramLanguageTable();

} // namespace setupui
