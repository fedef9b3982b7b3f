#pragma once
// The main window of the QirWe set-up program: a frame (logger type and port,
// commands, state and current values, status bar) over six pages: recording
// set-up, limits, the logger's settings, its display, memory format and, in
// the internal mode, the factory data. Every device action is one job of a
// new TSetupCommThread_QirWe on the program's QirWe object; the window locks
// itself while the job runs, fills its pages from the object after the job
// and writes the pages into it before a write job, through the rules of
// setup/qirwe/uQirWeSetup.h.
#include <array>
#include <memory>
#include <span>
#include <string>

#include "setup/qirwe/uQirWeSetup.h"
#include "setup/common/uSetupAudit.h"
#include "foundation/uLanguage1V2.h"
#include "setup/common/ui/uSetupFrame.h"

class TfrmShock;
class TfrmForecast;
namespace qirwe {
class TQir;
class TQirWePage;
class TQirWeSettingsPage;
class TQirWeDisplayPage;
class TQirWeFormatPage;
class TQirWeInternalPage;
} // namespace qirwe

namespace qirweui {

class TfrmMain : public setupui::TSetupFrame {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    enum TPageIndex { pgSetup = 0, pgLimits, pgSettings, pgDisplay, pgFormat, pgIntern };
    qirwe::TQir& Model() const { return *FModel; }

    // The page values as the rules see them (tests read and set them).
    qirwesetup::TSetupForm SetupForm() const;
    void SetSetupForm(const qirwesetup::TSetupForm& f);
    const qirwesetup::TLimitArrays& Limits() const { return FLimits; }

protected:
    // ---- frame (uQirWeSetupMain.cpp) ----
    void BuildPages() override;
    void AddChannelLabels(QGridLayout* Grid) override;
    TCommThreadBase* NewJobThread(const std::string& Port) override;
    void ReadClick() override;
    int FillDemo() override;
    void OnlineStart() override { ReadClick(); }
    std::string JobDoneText(int Job) const override;
    void JobDone(int Job) override;
    void JobProgress(int Percent) override;
    void chkFreezeClick() override;
    void PageChanging(int Index) override;
    void Closing() override;

private:
    void LoadLanguageRes();
    void RefreshAll();
    void PlaceChannelLabels();
    void ShowLoggerInfo();
    void ShowChannelValues();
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
    void FillLimitTable();
    void SyncLimitBoxes(bool FromLimits);
    void btnRecStartClick();
    void btnShockClick();
    void btnForecastClick();
    void SaveWindowState();

    bool FLimitTableBuilt = false; // cLM_EXT once the table is first built
    int FPage = 0;                 // the page shown before the last change
    qirwe::TQir* FModel = nullptr;
    std::array<uint8_t, 15> FDispChannelPos{};
    qirwesetup::TLimitArrays FLimits;
    setup::TAuditPieces FLogs{15};
    TfrmShock* FShock = nullptr;
    TfrmForecast* FForecast = nullptr;

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    std::array<QLabel*, 15> lblCHName{}, lblCH{};
    std::array<QWidget*, 6> Pages{};
    // Page 0 (its panel and the groups every family has are the frame's).
    std::array<QLabel*, qirwesetup::cRows> lblGroup{};
    std::array<QComboBox*, qirwesetup::cRows> cbx{};
    std::array<QCheckBox*, qirwesetup::cRows> chkLimit{};
    QCheckBox* chkAckAlarm;
    TValidateEdit *vedH2, *vedM2, *vedS2;
    QWidget* Rate2Fields;
    QLabel* Label14;
    // Page 1.
    QTableWidget* LimitTable;
    QPushButton* btnLimitsBack;
    // Pages 2 to 5.
    qirwe::TQirWeSettingsPage* SettingsPage;
    qirwe::TQirWeDisplayPage* DisplayPage;
    qirwe::TQirWeFormatPage* FormatPage;
    qirwe::TQirWeInternalPage* InternalPage;
};

// The text table the program applies: its window's and pages' rows, the
// dialogs' rows and the device error texts.
std::span<const TLanguageRes> QirWeSetupProgramLanguageTable();

} // namespace qirweui
