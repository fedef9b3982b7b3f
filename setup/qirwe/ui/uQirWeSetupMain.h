#pragma once
// The main window of the QirWe set-up program: a frame (logger type and port,
// commands, state and current values, status bar) over six pages: recording
// set-up, limits, the logger's settings, its display, memory format and, in
// the internal mode, the factory data. Every device action is one job of a
// new TSetupCommThread_QirWe on the program's QirWe object; the window locks
// itself while the job runs, fills its pages from the object after the job
// and writes the pages into it before a write job, through the rules of
// setup/qirwe/uQirWeSetup.h.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"
#include "setup/qirwe/uQirWeSetup.h"
#include "setup/common/uSetupAudit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class TPortComboBox;
class TPortChangeWatcher;
class TValidateEdit;
class TfrmShock;
class TfrmForecast;
namespace qirwe {
class TQir;
class TSetupCommThread_QirWe;
class TQirWePage;
class TQirWeSettingsPage;
class TQirWeDisplayPage;
class TQirWeFormatPage;
class TQirWeInternalPage;
} // namespace qirwe

namespace qirweui {

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    enum TPageIndex { pgSetup = 0, pgLimits, pgSettings, pgDisplay, pgFormat, pgIntern };
    HWND Handle() const { return FHandle; }
    bool DemoMode() const { return FDemoMode; }
    bool Busy() const { return FCommThread != nullptr; }
    qirwe::TQir& Model() const { return *FModel; }

    // The page values as the rules see them (tests read and set them).
    qirwesetup::TSetupForm SetupForm() const;
    void SetSetupForm(const qirwesetup::TSetupForm& f);
    const qirwesetup::TLimitArrays& Limits() const { return FLimits; }

    // Starts a job unless the program is in demo mode (then only the message).
    void StartJob(const std::string& Text, int Job);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // ---- frame (uQirWeSetupMain.cpp) ----
    void BuildFrame();
    void LoadLanguageRes();
    void ApplicationEvents1Idle();
    void OnMessage(const TMessage& m);
    void WMCommThread(const TMessage& m);
    void WMPortSearch();
    void LockControls(bool Busy);
    void SetStatusText(const std::string& Text);
    void RefreshAll();
    void PlaceChannelLabels();
    void ShowLoggerInfo();
    void ShowChannelValues();
    void btnReadClick();
    void chkFreezeClick();
    void PageChanged(int Index);
    void WaitForThread();
    void Audit(const std::string& Text);
    void ConnectPage(qirwe::TQirWePage* Page);
    void CloseForecast();

    // ---- pages 0 and 1 (uQirWeSetupPageRecording.cpp) ----
    QWidget* BuildSetupPage();
    QWidget* BuildLimitsPage();
    void AdaptGroups();
    void CompactGroupRows();
    void ShowSetup();
    void UpdateStartControls();
    void BuildLimitTable();
    void LayoutLimitRows();
    void FillLimitTable();
    void SyncLimitBoxes(bool FromLimits);
    void btnRecStartClick();
    void btnShockClick();
    void btnForecastClick();
    void SaveWindowState();

    HWND FHandle = 0;
    bool FDemoMode = false;
    bool FShowFormat = false;
    bool FShowInterfaceList = false;
    bool FIdleDone = false;
    bool FInternal = false;
    bool FLimitTableBuilt = false; // cLM_EXT once the table is first built
    int FPage = 0;                 // the page shown before the last change
    int FLimitRows = 0;            // rows of the limits table shown
    qirwe::TQir* FModel = nullptr;
    qirwe::TSetupCommThread_QirWe* FCommThread = nullptr;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    QTimer* FDeviceTimer = nullptr;
    std::array<uint8_t, 15> FDispChannelPos{};
    qirwesetup::TLimitArrays FLimits;
    setup::TAuditPieces FLogs{15};
    std::string FCaption;
    TfrmShock* FShock = nullptr;
    TfrmForecast* FForecast = nullptr;
    // Last, so it is destroyed first: the probes post to this window.
    TPortSearchOwner FPortSearch;

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    QGroupBox *gbxGeneral, *gbxInfo, *gbxCommands;
    QLabel *lblType, *lblName, *lblDispName, *lblState, *lblStateEx, *lblVersion, *lblSN, *lblFreeMemory,
        *lblTimeDiff, *StatusBar1;
    std::array<QLabel*, 15> lblCHName{}, lblCH{};
    QComboBox* cbxInterfacePort;
    QToolButton* sbnInterfaceRefresh;
    QPushButton *btnExit, *btnCancel, *btnRead;
    QCheckBox* chkFreeze;
    QTabWidget* SetupPages;
    std::array<QWidget*, 6> Pages{};
    // Page 0.
    QWidget* Panel7;
    std::array<QLabel*, qirwesetup::cRows> lblGroup{};
    std::array<QComboBox*, qirwesetup::cRows> cbx{};
    std::array<QCheckBox*, qirwesetup::cRows> chkLimit{};
    QCheckBox *CheckBox1, *CheckBox2, *chkAckAlarm, *chkStopTime, *chkOnlyStart, *chkLimitEn;
    TValidateEdit *vedH, *vedM, *vedS, *vedH2, *vedM2, *vedS2;
    QWidget* Rate2Fields;
    QLabel* Label14;
    QRadioButton *rbnRecStart0, *rbnRecStart1, *rbnRecStart2, *rbnRecStart3;
    QDateEdit *DateTimePicker1, *DateTimePicker3;
    QTimeEdit *DateTimePicker2, *DateTimePicker4;
    QComboBox* cbxRecLevel;
    QPushButton *btnShock, *btnForecast, *btnRecStart, *btnRecStop;
    // Page 1.
    QTableWidget* LimitTable;
    QPushButton* btnLimitsBack;
    // Pages 2 to 5.
    qirwe::TQirWeSettingsPage* SettingsPage;
    qirwe::TQirWeDisplayPage* DisplayPage;
    qirwe::TQirWeFormatPage* FormatPage;
    qirwe::TQirWeInternalPage* InternalPage;
};

} // namespace qirweui
