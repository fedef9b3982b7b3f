#pragma once
// The frames of the set-up windows.
//
// TSetupWindow is what every set-up window has around its own controls: the
// port box with its list, the port watch and the refresh button, the
// one-time search, the window's message handle, the one job thread at a time
// with its bookkeeping, demo mode and the status bar. The QirXa and shock
// set-ups derive from it directly.
//
// TSetupFrame is the whole frame of the small loggers' set-up windows (QirPe,
// QirTa and QirSu, QirWe): the general group (type, name, port), the commands
// (exit, cancel, read, freeze), the info box with its state rows, the page
// notebook and the status bar; the start switches ("r:s", "r:f", "r:o",
// "r:d"), the job's start, done, error and progress messages, the busy state,
// the error boxes, freezing and the internal-mode gate. A family's window
// derives from it and supplies its pages, its channel rows, its job thread
// and what it does after each job.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/uPortSearchOwner.h"
#include "foundation/uThreads.h"
#include "setup/common/ui/uSetupWidgets.h"

class QCloseEvent;
class QShowEvent;
class QTabWidget;
class TCommThreadBase;

namespace setupui {

class TSetupWindow : public QWidget {
    Q_OBJECT
public:
    ~TSetupWindow() override;

    HWND Handle() const { return FHandle; }
    bool DemoMode() const { return FDemoMode; }
    // A job thread runs.
    bool Busy() const { return FJobThread != nullptr; }
    std::string StatusText() const;
    // The port the jobs and dialogs use.
    std::string PortName() const;

protected:
    explicit TSetupWindow(QWidget* parent);

    // Once the port box and its refresh button are made: the box's port list,
    // the watch for ports that come or go, the message handle and the refresh.
    void AttachPorts(QComboBox* Box, QToolButton* Refresh);
    // A window whose port box is the plain list of the system's serial ports
    // (no search, no watch): the settings' port shown when the system has it,
    // else the first port; PortName() is then the box's text.
    void AttachPortList(QComboBox* Box);
    // The window's destructor calls it before its own members go: no more
    // port looks, the job ended and nothing it posts
    // afterwards reaches the window.
    void EndWindow();
    // The closed window looks for no more ports, and its probes end.
    void StopPorts();
    void StartListOnce() { FPortSearch.StartListOnce(FHandle); }
    // Demo mode: the port box names the demo logger (DemoText, its serial
    // number and name, as a found logger is named), and no port is looked at
    // or searched while the window lives.
    void ShowDemoLogger(const std::string& DemoText, uint32_t Sn, const std::string& Name);
    // After a job that read the logger on the window's port: the port box
    // names it with the serial number and name it has now (a name just
    // written, another logger on the same port).
    void ShowLoggerInPortBox(uint32_t Sn, const std::string& Name);

    // Keeps the job thread until it ends; TrackJob before it starts.
    void TrackJob(TThread* Thread);
    void CancelJob();
    // Ends the job, then serves its calls to the window until it has ended;
    // a job on a silent port ends at its next look at the cancel.
    void WaitForJob();

    void ShowStatus(const std::string& Text);
    // Grows the window to what its controls ask for, as far as the screen
    // has room (never smaller than it is), and keeps it on the screen.
    void FitContent();
    // The first time only (the first pages a read brings): FitContent. Later
    // calls keep the size and place the user gave the window.
    void FitContentOnce();
    // The first show keeps the window on the screen, at most as large as its room.
    void showEvent(QShowEvent* e) override;

    // The done, error and progress messages of the job thread.
    virtual void WMCommThread(const TMessage& m) = 0;
    // What closing does before the window goes; by default it waits for the job.
    virtual void Closing();
    void closeEvent(QCloseEvent* e) override;

    HWND FHandle = 0;
    bool FDemoMode = false;
    bool FShowInterfaceList = false;
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    QTimer* FDeviceTimer = nullptr;
    TThread* FJobThread = nullptr;
    bool FPlainPortList = false;
    bool FPlaced = false;
    bool FContentFitted = false;
    // The port searches this window starts; it ends them before it goes, so
    // no probe posts to a window that is gone.
    TPortSearchOwner FPortSearch;

public:
    QComboBox* cbxInterfacePort = nullptr;
    QToolButton* sbnInterfaceRefresh = nullptr;
    QLabel* StatusBar1 = nullptr;

private:
    void OnMessage(const TMessage& m);
};

class TSetupFrame : public TSetupWindow {
    Q_OBJECT
public:
    bool InternalMode() const { return FInternal; }
    // Starts a job of the window's job thread with its status text; refused in
    // demo mode (with the message) and while a job runs.
    void StartJob(const std::string& Text, int Job);

protected:
    struct TFrameLayout {
        int PortBoxWidth = 260;
        int InternPage = 4;            // the factory page, shown only in the internal mode
        bool InfoBesideGeneral = false; // the info box under the general group, the commands beside both
        bool NameShown = false;         // the logger's name row from the start
        std::string VersionCaption;     // the caption of lblVersion
    };
    explicit TSetupFrame(QWidget* parent);

    // Builds the frame around the family's pages (BuildPages) and channel
    // rows (AddChannelLabels); the derived window's constructor calls it.
    void BuildFrame(const TFrameLayout& Layout);
    // The frame's texts in the chosen language.
    void FrameLanguage();
    void SetCaption(const std::string& Caption);
    // The end of the constructor: the pages hidden until a read, the
    // internal mode, unknown values, the frame idle and the start switch
    // looked at once the event loop runs.
    void StartFrame();
    void SetBusy(bool Busy);
    // Shows the page notebook (after a read); the first time the window
    // grows to show the pages as far as the screen has room.
    void ShowPages();
    // The recording page's panel (Panel7) while frozen: coloured and locked,
    // its texts readable, the other tabs unavailable.
    void FreezePanel(bool Frozen);
    // The same for Area on the notebook's page Page (no Area: the tabs only,
    // for a page that freezes its own controls).
    void FreezePage(QWidget* Area, int Page, bool Frozen);
    // While frozen: every tab but the frozen page's unavailable again.
    void KeepOtherTabsFrozen();

    // The channel rows of the info box: the name and value labels of row r
    // are Names[r] and Values[r] (rows without labels are null); Pos gives
    // the row of each channel (beyond the rows: not shown).
    static void AddChannelLabel(QGridLayout* Grid, int Number, int Row, int Col, QLabel*& Name, QLabel*& Value);
    static void ShowChannelNames(std::span<QLabel* const> Names, std::span<QLabel* const> Values,
                                 std::span<const uint8_t> Pos, const std::function<std::string(int)>& Name);
    static void ShowChannelValues(std::span<QLabel* const> Values, std::span<const uint8_t> Pos,
                                  const std::function<std::string(int)>& Text);

    // ---- what the family supplies ----
    virtual void BuildPages() = 0;
    virtual void AddChannelLabels(QGridLayout* Grid) = 0;
    virtual TCommThreadBase* NewJobThread(const std::string& Port) = 0;
    virtual void ReadClick() = 0;
    // Fills the model with the demo logger; returns the read job whose done
    // message then shows it.
    virtual int FillDemo() = 0;
    virtual void JobDone(int Job) = 0;
    virtual std::string JobDoneText(int Job) const;
    virtual void JobFailed() {}
    virtual void JobProgress(int Percent);
    // "r:o": by default as without a switch.
    virtual void OnlineStart();
    virtual void BusyChanged(bool Busy);
    // The recording page is shown again or thawed: its controls follow the limits.
    virtual void RecordingPageShown() {}
    virtual void chkFreezeClick();
    virtual void PageChanging(int Index);

    void WMCommThread(const TMessage& m) override;

    bool FShowFormat = false;
    bool FInternal = false;
    std::string FCaption;

public:
    // Controls (named as the forms of the suite name them; tests find them by name).
    QGroupBox *gbxGeneral = nullptr, *gbxInfo = nullptr, *gbxCommands = nullptr;
    QLabel *lblType = nullptr, *lblName = nullptr, *lblDispName = nullptr, *lblState = nullptr,
           *lblStateEx = nullptr, *lblVersion = nullptr, *lblSN = nullptr, *lblFreeMemory = nullptr,
           *lblTimeDiff = nullptr;
    QPushButton *btnExit = nullptr, *btnCancel = nullptr, *btnRead = nullptr;
    QCheckBox* chkFreeze = nullptr;
    QTabWidget* SetupPages = nullptr;
    // The recording page's panel and the groups every family has there (the
    // rate t1, the start and options groups, the page's buttons), made by
    // the builders of uSetupWidgets.h.
    QWidget* Panel7 = nullptr;
    TValidateEdit *vedH = nullptr, *vedM = nullptr, *vedS = nullptr;
    QRadioButton *rbnRecStart0 = nullptr, *rbnRecStart1 = nullptr, *rbnRecStart2 = nullptr, *rbnRecStart3 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker3 = nullptr;
    QTimeEdit *DateTimePicker2 = nullptr, *DateTimePicker4 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *chkStopTime = nullptr, *chkOnlyStart = nullptr,
              *chkLimitEn = nullptr;
    QComboBox* cbxRecLevel = nullptr;
    QPushButton *btnShock = nullptr, *btnForecast = nullptr, *btnRecStart = nullptr, *btnRecStop = nullptr;

private:
    void ApplicationEvents1Idle();
    bool FIdleDone = false;
    int FInternPage = 4;
    bool FNameShown = false;
    bool FFitPending = false;
    std::vector<bool> FTabsBeforeFreeze;
    int FFrozenPage = -1;
};

} // namespace setupui
