#pragma once
// The main window of the QirPe set-up program: a frame (logger type and port,
// state and current values, commands, status bar) over five pages: recording
// set-up, limits, settings, memory format and, in the internal mode, the
// factory data. Every device action is one job thread; the window fills its
// pages from the logger image after a job and writes the pages into it before
// a write job, through the rules of setup/qirpe/uSetupQirPe.h.
#include <array>
#include <memory>
#include <string>

#include "foundation/uLanguage1V2.h"
#include "setup/common/ui/uDialogJob.h"
#include "setup/common/uSetupAudit.h"
#include "setup/common/ui/uSetupFrame.h"
#include "setup/qirpe/uSetupQirPe.h"
#include "setup/qirpe/uSetupQirPeSettings.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class TfrmAnalog;
class TfrmAnalog3;
class TfrmAnalogLight;
class TfrmCal;
class TfrmForecast;
class TfrmOnline;
class TfrmShock;

namespace setupui {

struct TInternPage;
// Frees the record of the factory page's control pointers (not the controls).
void DeleteInternPage(TInternPage* Page);

class TfrmSetupQirPe : public TSetupFrame {
    Q_OBJECT
public:
    explicit TfrmSetupQirPe(QWidget* parent = nullptr);
    ~TfrmSetupQirPe() override;

    enum TPageIndex { pgRecording = 0, pgLimits, pgSettings, pgFormat, pgIntern };

    // The page values as the rules see them (tests read them).
    setup::TRecordingForm RecordingForm() const;
    void SetRecordingForm(const setup::TRecordingForm& f);
    setup::TSettingsForm SettingsForm() const;

protected:
    // ---- frame (uSetupQirPeMain.cpp) ----
    void BuildPages() override;
    void AddChannelLabels(QGridLayout* Grid) override;
    TCommThreadBase* NewJobThread(const std::string& Port) override;
    void ReadClick() override;
    int FillDemo() override;
    void JobDone(int Job) override;
    void JobProgress(int Percent) override;
    void OnlineStart() override;
    void BusyChanged(bool Busy) override;
    void RecordingPageShown() override;
    void Closing() override;

private:
    void LoadLanguageRes();
    void ShowDeviceInfo();
    void AssignChannelRows();
    void ShowChannelValues();
    void Audit(uint32_t SN, const std::string& Text);
    std::string ChosenPort() const { return PortName(); }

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
    void UpdatePeak();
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

    std::array<uint8_t, 16> FDispChannelPos{};
    setup::TLimitArrays FLimits;
    setup::TLimitMode FLimitMode = setup::cLM_NEW;
    setup::TAuditPieces FLogs{15};
    setup::TRecordingForm FRecording; // the enabling and lists of the last read
    setup::TSettingsLayout FSettingsLayout;
    TInternPage* FIntern = nullptr; // the controls of page 4 (the page owns them)
    TJobThreadFactory FThreads;     // the dialogs' job threads on the image and device objects

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    std::array<QLabel*, 15> lblCHName{}, lblCH{};
    QPushButton* btnOnline;
    std::array<QWidget*, 5> Pages{};
    // Page 0 (its panel and the groups every family has are the frame's).
    std::array<QComboBox*, 5> cbx{};
    QLabel *Label24, *Label34, *Label14;
    std::array<QCheckBox*, 5> chkLimit{};
    QCheckBox *chk1Peak, *chkMarker, *chkMarkerAlarm;
    TValidateEdit *vedH2, *vedM2, *vedS2;
    QWidget* Rate2Fields;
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
