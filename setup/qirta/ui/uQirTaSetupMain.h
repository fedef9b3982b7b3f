#pragma once
// The main window of the QirTa and QirSu set-up programs: a frame (logger
// type, name and port, state and current values, commands, status bar) over
// five pages: recording set-up, limits, settings ("Diverses"), memory format
// and, in the internal mode, the factory data. Every device action is one
// TSetupCommThread_QirTa job; the window fills its pages from the logger image
// after a job and writes the pages into it before a write job, through the
// rules of setup/qirta/uQirTaSetup.h.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "setup/qirta/uQirTaSetup.h"
#include "setup/common/uSetupAudit.h"
#include "foundation/uLanguage1V2.h"
#include "setup/common/ui/uSetupFrame.h"

class TfrmForecast;
namespace qirtaui {
class TfrmQirTaLimitsPage;
class TfrmQirTaSettingsPage;
class TfrmQirTaFormatPage;
class TfrmQirTaInternPage;
} // namespace qirtaui

namespace qirtasetup {

class TfrmSetupQirTa : public setupui::TSetupFrame {
    Q_OBJECT
public:
    explicit TfrmSetupQirTa(TBuild Build = bQirTa, QWidget* parent = nullptr);
    ~TfrmSetupQirTa() override;

    enum TPageIndex { pgRecording = 0, pgLimits, pgSettings, pgFormat, pgIntern };
    TBuild Build() const { return FBuild; }

    // The page values as the rules see them (tests read them).
    TRecordingForm RecordingForm() const;
    void SetRecordingForm(const TRecordingForm& f);

    TfrmForecast* Forecast() const { return FForecast; }

protected:
    // ---- frame (uQirTaSetupMain.cpp) ----
    void BuildPages() override;
    void AddChannelLabels(QGridLayout* Grid) override;
    TCommThreadBase* NewJobThread(const std::string& Port) override;
    void ReadClick() override;
    int FillDemo() override;
    void JobDone(int Job) override;
    void JobFailed() override { FLogs.Clear(); }
    void JobProgress(int Percent) override { FormatProgress(Percent); }
    void BusyChanged(bool Busy) override { SetPagesBusy(Busy); }
    void RecordingPageShown() override;
    void PageChanging(int Index) override;
    void Closing() override;

private:
    void LoadLanguageRes();
    void ShowDeviceInfo();
    void AssignChannelRows();
    void ShowChannelValues();
    void SendAuditWithSN(const std::string& Prefix, const std::string& Text);

    // ---- page 0 (uQirTaSetupPageRecording.cpp) ----
    QWidget* BuildRecordingPage();
    void EnableRecordingControls();
    void ShowRecording();
    void UpdateStopTimeControls();
    void UpdateAckAlarm();
    void UpdateLimitControls(bool FromDevice);
    // cbx1 (acceleration) or cbx4 (analog) changed: only one of them keeps a
    // fast mode, the other follows.
    void FastChoiceChange(int Changed, int Other);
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
    std::array<uint8_t, qirta::cChannels> FDispChannelPos{};
    setup::TAuditPieces FLogs{qirta::cChannels};
    TRecordingForm FRecording; // the enabling and lists of the last read
    TfrmForecast* FForecast = nullptr;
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
    // Rows 0..12 are lblCH0..lblCH12, row 16 lblCH13, row 17 lblCH14; 13..15 have none.
    std::array<QLabel*, cRows> lblCHName{}, lblCH{};
    std::array<QWidget*, 5> Pages{};
    // Page 0 (its panel and the groups every family has are the frame's).
    std::array<QComboBox*, cChoices> cbx{}; // cbx0 .. cbx4, cbx4b, cbx4c
    QLabel *Label24, *Label34;
    std::array<QCheckBox*, 5> chkLimit{};
    QCheckBox *chkMarker, *chkAckAlarm;
};

// The text table the program applies: its window's and pages' rows, the
// dialogs' rows and the device error texts.
std::span<const TLanguageRes> QirTaSetupProgramLanguageTable();

} // namespace qirtasetup
