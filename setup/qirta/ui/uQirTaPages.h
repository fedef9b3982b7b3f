#pragma once
// The pages 1 to 4 of the QirTa and QirSu set-up window, each a widget the
// window puts on its notebook: "Limite" (the limits table; it also drives the
// limit boxes of page 0), "Diverses" (configuration, job 6), "Speicher
// formatieren" (job 7) and "Intern" (factory data, jobs 9 and 10). A page
// never starts a thread: it asks the window with StartJobRequested, and the
// window (demo mode, busy state, the thread) decides. The window calls Show
// after its jobs and Collect before its writes, as with its own page 0.
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "setup/common/ui/uDialogJob.h"
#include "setup/qirta/uQirTaConfig.h"
#include "setup/qirta/uQirTaLimits.h"
#include "setup/common/uSetupAudit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class TValidateEdit;

namespace qirtaui {

using qirta::TQirTa;

// What the pages use of the window; the window fills it before it makes them.
struct TQirTaPagesContext {
    TQirTa* Image = nullptr;              // the logger image the window edits (QirTaImage)
    setup::TAuditPieces* Logs = nullptr;  // the window's audit collector (18 channels)
    std::function<std::string()> Port;    // the port chosen in the window's port list
    std::function<uint32_t()> SerialNumber; // SN of the logger the job thread talked to
    std::function<bool()> DemoMode;       // demo mode: no dialog talks to a logger
    TJobThreadFactory Threads;            // job threads of the calibration dialogs
    QWidget* MainForm = nullptr;          // owner of the dialogs and message boxes
};

class TQirTaPage : public QWidget {
    Q_OBJECT
public:
    TQirTaPage(const TQirTaPagesContext& Ctx, QWidget* parent);
    // The page from the image (after the window's jobs).
    virtual void Show() {}
    // The captions and lists in the program's language (after ApplyLanguage).
    virtual void LoadLanguageRes() {}
    // While a job runs the page's buttons are disabled.
    virtual void SetBusy(bool Busy);
    const TQirTaPagesContext& Context() const { return FCtx; }

signals:
    // Job: a code of TQirTaJob; the window shows StatusText while it runs.
    void StartJobRequested(int Job, const QString& StatusText);

protected:
    TQirTa& Image() const { return *FCtx.Image; }
    void Audit(const std::string& Text) const; // with the logger's serial number
    std::string Port() const { return FCtx.Port ? FCtx.Port() : std::string(); }
    bool DemoMode() const { return FCtx.DemoMode && FCtx.DemoMode(); }
    bool FBusy = false;
    TQirTaPagesContext FCtx;
};

// ---- page 1 "Limite" ----

// The controls of page 0 and of the window that the limits page drives.
struct TQirTaPage0Controls {
    QCheckBox* chkLimitEn = nullptr;          // "Limite aktiv"
    std::array<QCheckBox*, 5> chkLimit{};     // group boxes p, ACC, RH, T, analog
    QCheckBox* chkAckAlarm = nullptr;         // "Alarm quittieren"
    QCheckBox* chkFreeze = nullptr;           // "Fixieren"
    QComboBox* cbx1 = nullptr;                // acceleration rate
    QComboBox* cbx4 = nullptr;                // analog rate
    QTabWidget* SetupPages = nullptr;         // the notebook (pages 0..4 in this order)
};

class TfrmQirTaLimitsPage : public TQirTaPage {
    Q_OBJECT
public:
    TfrmQirTaLimitsPage(const TQirTaPagesContext& Ctx, QWidget* parent = nullptr);

    // Connects the page-0 boxes: a click on a group box is undone and opens
    // this page; a click on "Limite aktiv" refreshes the boxes.
    void BindPage0(const TQirTaPage0Controls& c);

    // Creation: the stored defaults (Kind 0 and 1) and the empty table.
    void LoadLimitDefaults(int Kind, const TRegSetupQirTa& Reg = RegQirTaSetup);
    void InitLimitTable();
    // After jobs 1, 3, 4 and 6: the rows of the present channels.
    void LayoutLimitTable();
    // After jobs 1, 3, 4 and 6 unless frozen: the logger's limits into the
    // table (then UpdateLimitChecks(true) and UpdateAckAlarm).
    void LimitsFromLogger();
    // Show = LayoutLimitTable, then, unless chkFreeze is ticked,
    // LimitsFromLogger, UpdateLimitChecks(true), UpdateAckAlarm.
    void Show() override;
    // "Basis-Einstellungen schreiben": after the recording page's collect
    // (which sets REC_FAST), the table into the image's LIMITS with its audit
    // pieces. Always true.
    bool CollectLimits();
    // Close: the stored defaults (then the window writes the settings).
    void SaveLimitDefaults(TRegSetupQirTa& Reg = RegQirTaSetup);

    // Whenever cbx1 or cbx4 changes (and when this page opens): the rules
    // from the two combos bound by BindPage0, then UpdateLimitChecks(false).
    void UpdateLimitFastMode();
    // The same with the mode given (0, cFAST_ACC or cFAST_ADC).
    void SetLimitFastMode(uint8_t Mode);
    bool ChannelHasLimit(int Channel) const;
    void UpdateLimitChecks(bool FromTable);
    void UpdateAckAlarm();
    // The notebook's change rules: false refuses the change (frozen window);
    // leaving this page commits the cell being edited.
    bool PageChanging(int FromIndex, int ToIndex);
    void PageChanged(int Index);
    // The cell being edited into the table values.
    void CommitEdit();

    void chkLimitClick(int Box);
    void chkLimitEnClick();
    void btnLimitsBackClick();

    const qirtapages::TLimitTable& Table() const { return FTable; }
    void SetTable(const qirtapages::TLimitTable& t);
    void LoadLanguageRes() override;

    QTableWidget* LimitTable = nullptr;
    QPushButton* btnLimitsBack = nullptr;

signals:
    void OpenPageRequested(int Index);

private:
    void OpenLimitsPage();
    void FillRow(int Channel);
    void SetCellKind(int Channel, qirtapages::TLimitColumn Col);
    void ShadeRow(int Channel);
    static void SetCellEmpty(QWidget* Cell, bool Empty);
    qirtapages::TLimitTable FTable;
    TQirTaPage0Controls FPage0;
};

// ---- page 2 "Diverses" ----

class TfrmQirTaSettingsPage : public TQirTaPage {
    Q_OBJECT
public:
    TfrmQirTaSettingsPage(const TQirTaPagesContext& Ctx, QWidget* parent = nullptr);
    // After jobs 1, 3, 4 and 6: which groups show, and their values.
    void LayoutSettingsPage();
    void Show() override; // ShowSettingsPage
    // Job 6 (the window collects page 0 on its own): the page into the image
    // and the general audit piece.
    bool Collect();
    // "Diverses schreiben": audit lines cleared, the collect, job 6.
    void btnCfgWriteClick();
    void btnUserCalClick();
    void btnUserDefaultSMBClick();
    void btnAnalogCalClick();
    void btnAnalogDefaultClick();
    void btnAnalogCal3and4Click();
    void btnAnalogDefault4Click();
    void chkSetupCalEnClick();
    void LoadLanguageRes() override;
    void SetBusy(bool Busy) override;

    qirtapages::TQirTaSettingsForm Form() const;
    void SetForm(const qirtapages::TQirTaSettingsForm& f);

    QGroupBox *gbxSettingsInfo = nullptr, *gbxSettingsCal = nullptr, *gbxSettingsRH_T = nullptr,
              *gbxSettingsAnalog4 = nullptr, *gbxSettingsAnalog5 = nullptr, *gbxSettingsACC = nullptr;
    QLineEdit* edtQirName = nullptr;
    QDateEdit* dtpCal = nullptr;
    QLineEdit* edtCalInfo = nullptr;
    QCheckBox* chkSetupCalEn = nullptr;
    QComboBox *cbxSetupCalRH = nullptr, *cbxSetupCalT = nullptr;
    // vedCalRH1Set, vedCalRH1Act, vedCalRH2Set, vedCalRH2Act, then vedCalT...
    std::array<TValidateEdit*, 8> vedCal{};
    std::array<QLabel*, 4> stxA{};
    std::array<QLineEdit*, 4> edtA_name_4{}, edtA_unit_4{};
    std::array<TValidateEdit*, 4> vedA_ofs_4{}, vedA_gain_4{};
    std::array<QComboBox*, 4> cbxA_fmt_4{};
    TValidateEdit* vedAnalogPre_4 = nullptr;
    QPushButton *btnAnalogDefault4 = nullptr, *btnAnalogCal4 = nullptr;
    TValidateEdit *vedA1_ofs_5 = nullptr, *vedA1_gain_5 = nullptr;
    QLineEdit* edtA1_unit_5 = nullptr;
    QComboBox* cbxA1_fmt_5 = nullptr;
    QPushButton *btnAnalogDefault5 = nullptr, *btnAnalogCal5 = nullptr;
    QPushButton *btnUserDefaultSMB = nullptr, *btnUserCal = nullptr;
    QRadioButton *rbn2g = nullptr, *rbn10g = nullptr;
    QPushButton* btnCfgWrite = nullptr;
    QWidget* Panel1 = nullptr;

private:
    void Build();
    void Arrange();
    qirtapages::TQirTaSettingsLayout FLayout;
};

// ---- page 3 "Speicher formatieren" ----

class TfrmQirTaFormatPage : public TQirTaPage {
    Q_OBJECT
public:
    TfrmQirTaFormatPage(const TQirTaPagesContext& Ctx, QWidget* parent = nullptr);
    // "Formatieren": the question; Yes sends "Start format" and asks for job 7.
    void btnFormatClick();
    // Job 7's progress messages (percent).
    void FormatProgress(int Percent);
    // Job 7 done: the bar full, the message box, the audit line "Format: OK".
    void FormatDone();
    void LoadLanguageRes() override;
    void SetBusy(bool Busy) override;

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* pgbFormat = nullptr;
    QPushButton* btnFormat = nullptr;
};

// ---- page 4 "Intern" ----

class TfrmQirTaInternPage : public TQirTaPage {
    Q_OBJECT
public:
    TfrmQirTaInternPage(const TQirTaPagesContext& Ctx, QWidget* parent = nullptr);
    void Show() override; // ShowInternPage (after job 9)
    // The page into the image; a refusal shows its message and returns false.
    bool Collect();
    void btnInternReadClick();  // job 9
    void btnInternWriteClick(); // the collect, then job 10
    void btnInternCalClick();
    void LoadLanguageRes() override;
    void SetBusy(bool Busy) override;

    qirtapages::TQirTaInternForm Form() const;
    void SetForm(const qirtapages::TQirTaInternForm& f);

    QLineEdit* osfSN = nullptr;
    QListWidget *CheckListBox1 = nullptr, *CheckListBox2 = nullptr;
    std::array<QRadioButton*, 4> RadioGroup2{};
    QRadioButton *rbnBaro = nullptr, *rbn14 = nullptr;
    QCheckBox *chkInternTK = nullptr, *chkInternNeg = nullptr, *chkInternSD = nullptr, *chkExtShock = nullptr;
    TValidateEdit* vedInternAccu = nullptr;
    QPushButton *btnInternRead = nullptr, *btnInternWrite = nullptr, *btnInternCal = nullptr;
    QGroupBox* gbxADXL = nullptr;
};

} // namespace qirtaui
