#pragma once
// The main window of QirZeb_set_up: identifies a Zeb logger, shows its state,
// settings and current values, writes a recording set-up and starts it, stops
// it, formats the memory, sends a class-102 logger to sleep, reads and writes
// the internal page (internal mode only) and opens the online view. Every
// device action is one TZebSetupCommThread job on the window's set-up record;
// what the window shows of it and how it collects it are the plain rules of
// modular/zeb/uZebSetupView.h. The window's groups stand one below the
// other around the port box of the set-up window frame (TSetupWindow).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "foundation/uThreads.h"
#include "modular/zeb/uSetupData.h"
#include "setup/common/ui/uSetupFrame.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class TQtWindowHandle;
class TValidateEdit;

namespace zebui {

class TfrmOnline;

class TfrmMain : public setupui::TSetupWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    const zeb::TSetupData& SetupData() const { return FSetupData; }
    // A job runs: from its start until its done or error message was handled,
    // and between the online read and what follows it (the view, the read).
    bool Busy() const { return FJobHandle != nullptr || FOnlineNext; }
    bool OnlineMode() const { return bOnlineMode; }
    TfrmOnline* Online() const { return FOnline; }
    // The view shown: the type selection or the main view.
    bool TypeSelectionShown() const;
    // Called when "r:o" has shown its online view: the program ends then.
    std::function<void()> OnOnlineModeEnd;

    // Button states 0 to 3.
    void SetButtons(int State);

protected:
    void closeEvent(QCloseEvent* e) override;
    void Closing() override;
    void WMCommThread(const TMessage& m) override;

private:
    // ---- uZebSetupMain.cpp ----
    void FormCreate();
    void ApplicationIdle();
    void StartJob(int Job, int State, const std::string& Status);
    void JobMessage(TQtWindowHandle* Source, const TMessage& m);
    void JobDone(int Job);
    void JobError(int Code, const std::string& sText);
    void SetZebType(int Type);
    // After a job that read the type: sets it; false for a type not known.
    bool SetTypeRead();
    void ShowTypeSelection();
    void ShowMainView();
    void ShowGroups(bool Main);
    void btnStartClick();
    void btnFormatClick();
    void btnInternWriteClick();
    void btnSelectTypeClick();
    void LoadUiState();
    void SaveUiState();
    void TimerTick();

    // ---- uZebSetupGroups.cpp ----
    void BuildGroups();
    void BuildInfoGroup();
    void BuildRecordGroup();
    void BuildInternGroup();
    void LoadLanguageRes();
    void LayOutForType(int Type);
    void ShowSetupData();
    void ShowInternPage();
    void GetSetupData();
    void SetStartLimits(bool FromRecord);

    zeb::TSetupData FSetupData{};
    bool bOnlineMode = false;
    int iSetupIntern = 0;
    bool FInternal = false;
    bool FIdleDone = false;
    bool FFormatRead = false; // the read after a format: its bar stays full
    bool FOnlineNext = false; // the online read is done, its view or read is yet to come
    int FButtonState = 0;
    // The view the window's height was last set for: 0 the type selection,
    // 1 + the logger's type the main view, -1 none yet.
    int FSizedView = -1;
    // Each job posts to a handle of its own, which goes with the job's end:
    // what a finished or cancelled thread still posts reaches no one.
    TQtWindowHandle* FJobHandle = nullptr;
    TfrmOnline* FOnline = nullptr;
    QTimer* FClock = nullptr;

public:
    // Controls (named as the form names them; tests find them by name).
    QGroupBox *gbxGeneral = nullptr, *gbxInfo = nullptr, *gbxRecord = nullptr, *gbxFormat = nullptr,
              *gbxIntern = nullptr, *gbxSelectType = nullptr;
    QLabel* lblType = nullptr;
    QPushButton *btnExit = nullptr, *btnCancel = nullptr;
    // Info
    QLabel *lblState1 = nullptr, *lblState = nullptr, *lblSN = nullptr, *lblVersion = nullptr, *lblFree = nullptr,
           *lblDiffTime = nullptr, *lblLED = nullptr, *lblReset = nullptr, *lblOscName = nullptr, *lblOsc = nullptr,
           *lblMeasRateName = nullptr, *lblMeasRate = nullptr, *lblRecRateName = nullptr, *lblRecRate = nullptr,
           *lblBat = nullptr, *lblRecTimeName = nullptr, *lblRecTime = nullptr;
    std::array<QLabel*, 9> lblCHName{}, lblCH{};
    QPushButton *btnRead = nullptr, *btnOnline = nullptr;
    // Record
    std::array<QCheckBox*, 6> chkCH{};
    QStackedWidget* onbRecord = nullptr;
    QWidget *pgEmpty = nullptr, *pgZeb = nullptr, *pgQir = nullptr;
    QComboBox *cbxRate = nullptr, *cbxRecRate = nullptr;
    QLabel* lblRate = nullptr;
    QCheckBox* chkLED = nullptr;
    QDateEdit* dtpDate = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QLineEdit *edtDate = nullptr, *edtTime = nullptr;
    TValidateEdit* ValidateEdit4 = nullptr;
    QLabel* lblRange255 = nullptr;
    QWidget* pnlInterval = nullptr;
    QSpinBox *osfHr = nullptr, *osfMin = nullptr, *osfSec = nullptr;
    QRadioButton *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QTimeEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton *btnStart = nullptr, *btnStop = nullptr;
    // Format
    QProgressBar* pgbFormat = nullptr;
    QPushButton* btnFormat = nullptr;
    // Intern
    QSpinBox *osfType = nullptr, *osfSN = nullptr, *osfBatIst = nullptr, *osfBatSoll = nullptr;
    QLabel *lblMemID = nullptr, *lblRecPage = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TValidateEdit *ValidateEdit1 = nullptr, *ValidateEdit2 = nullptr, *ValidateEdit3 = nullptr;
    QCheckBox* chkSMBRange = nullptr;
    QPushButton *btnInternRead = nullptr, *btnInternWrite = nullptr, *btnSleep = nullptr;
    // Type selection
    QListWidget* lbxSelectType = nullptr;
    QPushButton *btnSelectRead = nullptr, *btnSelectType = nullptr;
};

} // namespace zebui
