#pragma once
// Pages 2 to 5 of the QirWe set-up window: the logger's own settings and its
// channel list ("Diverses"), its display ("Anzeige"), the memory formatting
// ("Speicher formatieren") and the factory settings ("Intern").
//
// How the window drives them:
// - A page's buttons emit StartJobRequested(job, status text); the window
//   starts the job (and refuses it in demo mode). A write button collects the
//   page into the model first (Collect) and emits nothing when that refuses.
//   The format page emits job 10 only after the user confirmed; the window
//   sends "Start format" before it starts the job.
// - At tmDONE of a page's read job the window calls Show(model); the page
//   fills itself and shows its sub-pages and write button.
// - SetNew(true) (a new or different logger) hides the sub-pages of pages 2
//   and 3 and disables their write buttons until their own read has run.
// - The channel dialogs of page 2 change the model given to SetModel only;
//   job 5 writes them to the logger.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "device/uQirWe.h"
#include "setup/qirwe/uQirWePages.h"
#include "setup/common/uSetupAudit.h"

namespace qirwe {

class TfrmChannelFormat;
class TfrmChannelCal;

class TQirWePage : public QWidget {
    Q_OBJECT
public:
    explicit TQirWePage(QWidget* Parent = nullptr) : QWidget(Parent) {}
    // Fill from the model after the page's read job.
    virtual void Show(const TQir& Qir) { (void)Qir; }
    // Copy the page into the model before its write job; false: no job (the
    // page has told the user why).
    virtual bool Collect(TQir& Qir, setup::TAuditPieces& Audit)
    {
        (void)Qir;
        (void)Audit;
        return true;
    }
    // A new or different logger (bNEW): sub-pages hidden until read.
    virtual void SetNew(bool bNew) { (void)bNew; }

    // The object the page's own actions work on (the window's model); a page
    // without one uses CurrentQirWe.
    void SetModel(TQir* Model) { FModel = Model; }
    TQir* Model() const { return FModel ? FModel : CurrentQirWe; }

signals:
    void StartJobRequested(int Job, const std::string& Text);

protected:
    // Collect into the model and request the job; nothing when refused.
    void RequestWrite(int Job, const std::string& Text);
    TQir* FModel = nullptr;
};

// Page 2 "Diverses": jobs 4 (read), 5 (write) and 16 (switch off, not shown).
class TQirWeSettingsPage : public TQirWePage {
    Q_OBJECT
public:
    explicit TQirWeSettingsPage(QWidget* Parent = nullptr);
    void Show(const TQir& Qir) override;
    bool Collect(TQir& Qir, setup::TAuditPieces& Audit) override;
    void SetNew(bool bNew) override;
    void LoadLanguageRes();

    // The port the calibration dialog measures on (the window's port choice).
    std::function<std::string()> SelectedPort;

    // The selected row's channel, -1 without a selection.
    int SelectedChannel() const;
    void btnCfgBaseClick();
    void btnCfgShowClick();
    void btnCfgCalClick();

    QLabel* lblCfgHint;        // "Bitte Konfigurationsdaten einlesen.."
    QTabWidget* CfgPages;      // "Allgemeines", "Kanäle"
    QPushButton *btnCfgRead, *btnCfgWrite, *btnCfgPowerOff;
    QGroupBox *gbxInfo, *gbxCal, *gbxAnalog, *gbxPower;
    QLineEdit *edtName, *edtCalInfo, *edtPreTime;
    QDateEdit* dtpCalDate;
    QCheckBox* chkPowerDown;
    QTreeWidget* lvChannels;
    QPushButton *btnCfgBase, *btnCfgCal, *btnCfgShow;
    TfrmChannelFormat* ChannelFormat() const { return FFormat; }
    TfrmChannelCal* ChannelCal() const { return FCal; }

private:
    void FillSettings(const TQir& Qir);
    void FillChannelList(const TQir& Qir);
    void ShowChannelRow(QTreeWidgetItem* Row, const TQir& Qir);
    void EditChannelInfo(int Mode);
    void RedrawSelectedRow();
    TfrmChannelFormat* FFormat;
    TfrmChannelCal* FCal;
};

// Page 3 "Anzeige": jobs 6 (read) and 7 (write).
class TQirWeDisplayPage : public TQirWePage {
    Q_OBJECT
public:
    explicit TQirWeDisplayPage(QWidget* Parent = nullptr);
    void Show(const TQir& Qir) override;
    bool Collect(TQir& Qir, setup::TAuditPieces& Audit) override;
    void SetNew(bool bNew) override;
    // The freeze mode while this page is shown: the sub-pages coloured and
    // disabled, the read button off; false restores them.
    void SetFrozen(bool bFrozen);
    void LoadLanguageRes();

    QLabel* lblDispHint;       // "Bitte Anzeigedaten einlesen.."
    QTabWidget* DispPages;     // "Start-up", "Gruppenanzeigen"
    QPushButton *btnDispRead, *btnDispWrite;
    QGroupBox* gbxStartup;
    QRadioButton *rbGroupView, *rbChannelView;
    QComboBox *cbxStartGroup, *cbxStartChannel;
    std::array<QGroupBox*, 4> gbxGroups{};
    std::array<QComboBox*, 16> cbxLineChannel{}; // 4 (g - 1) + (l - 1)
    std::array<QComboBox*, 16> cbxLineKind{};

private:
    void FillDisplayLists(const TQir& Qir);
    void RadioClick();
};

// Page 4 "Speicher formatieren": job 10.
class TQirWeFormatPage : public TQirWePage {
    Q_OBJECT
public:
    explicit TQirWeFormatPage(QWidget* Parent = nullptr);
    // The job's progress messages (percent).
    void SetProgress(int Percent);
    // Job 10 done: the bar at its end.
    void FormatDone();
    void LoadLanguageRes();

    QPlainTextEdit* memFormat;
    QProgressBar* pbFormat;
    QPushButton* btnFormat;

private:
    void btnFormatClick();
};

// Page 5 "Intern" (internal mode only): jobs 12 (read) and 13 (write).
class TQirWeInternalPage : public TQirWePage {
    Q_OBJECT
public:
    explicit TQirWeInternalPage(QWidget* Parent = nullptr);
    void Show(const TQir& Qir) override;
    // Refuses available sensors that are no hardware sensors (with a message).
    bool Collect(TQir& Qir, setup::TAuditPieces& Audit) override;
    void LoadLanguageRes();

    QLineEdit* edtSN;
    QListWidget *clbAvailable, *clbHardware;
    QRadioButton *rbBarometer, *rb14Bar;
    QCheckBox *chkTC, *chkNeg;
    QGroupBox* gbxAccu;
    QLineEdit* edtAccu;
    QLineEdit *edtLogName, *edtLogModel;
    QCheckBox *chkUserName, *chkDefault;
    QLabel* lblHint;
    QPushButton *btnInternRead, *btnInternWrite;

private:
    void ToForm(TInternalForm& f) const;
    void FromForm(const TInternalForm& f);
};

} // namespace qirwe
