#pragma once
// The online window frame (TForm1): the one window of the CRC-8 online
// programs, and the base of the QirKa online window. Five pages without
// tabs: search (port, scan, channel list), online (live chart and the
// start/stop command), save (progress of "Speichern unter.."), chart
// properties and the value monitor; menus Datei, Graph, Ansicht and Monitor,
// and the status bar.
//
// A build supplies its parts (TOnlineParts): the job thread class and its
// scan and poll jobs, the model the window reads after a job (IOnlineDevice),
// the loggers the port search accepts, the title, the settings section and
// the rates. Builds that differ further (QirXa's sensors, QirKa's own thread
// and channels) derive and override the virtual steps.
//
// Every device action is one job thread on the chosen port; the window reads
// the model only after the thread's done message. Polling runs through
// TPollCycle (online/uOnlinePoll.h): at most one poll job at a time, and
// stop, back, a new scan and closing end an outstanding job and wait for it.
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "device/uCommThreadBase.h"
#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "online/uOnlineDevice.h"
#include "online/uOnlinePoll.h"
#include "online/uSettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QCPTextElement;
class QCustomPlot;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TPortComboBox;
class TValidateEdit;

namespace online {

class TOnlineChart;
class TOnlineTimer;
class TSaveFileThread;

// Makes a job thread of the build (suspended) that reports to hWindow on sPort.
using TOnlineJobThreadFactory = std::function<TCommThreadBase*(HWND hWindow, const std::string& sPort)>;

struct TOnlineParts {
    std::string sTitle;                   // start of the window title: "QirTa Online "
    std::string sCaptionPrefix = " [QIR"; // before the serial number in the caption
    int ScanJob = 1;
    int PollJob = 5;
    TOnlineJobThreadFactory NewJobThread;
    std::shared_ptr<IOnlineDevice> Device;
    TValidQirClasses Classes;             // accepted by the port search
    TSettingsBuild SettingsBuild = cCrc8Build;
    std::string sSettingsSection = "online";
    bool bAutostartSetting = true;        // the registry value Autostart starts a scan
    bool bHideFastestRate = false;        // the "1 s" item is hidden (QirWe OEM)
    // The port box is filled by the port search (identified loggers of the
    // accepted classes); without it the build fills the box (RefreshPortList).
    bool bPortSearch = true;
    // The channel lists (owning: all channels of a scan; not owning: the used
    // ones); the CRC-8 channel records when not set.
    std::function<std::unique_ptr<TChannelListBase>(bool bOwns)> NewChannelList;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(TOnlineParts Parts, QWidget* parent = nullptr);
    ~TForm1() override;

    enum TPage { pgSearch = 0, pgOnline = 1, pgSave = 2, pgCfg = 3, pgMonitor = 4 };

    HWND Handle() const { return FHandle; }
    const TOnlineParts& Parts() const { return FParts; }
    TSettings& Settings() { return *FSettings; }
    TOnlineChart& Chart() { return *FChart; }
    TPollCycle& Poll() { return *FPoll; }
    const TChannelListBase& AllChannels() const { return *FAllChannelList; }
    const TChannelListBase& UsedChannels() const { return *FUsedChannelList; }
    int Page() const;
    std::string StatusText() const;
    // A device job or a save is running.
    bool JobRunning() const { return FCommThread != nullptr; }
    bool SaveRunning() const { return FSaveFileThread != nullptr; }
    int ScanButtonState() const { return FScanState; }
    int StartStopState() const { return FStartStopState; }
    const std::string& DataFile() const { return FDataFile; }
    const std::string& TemplateFile() const { return FTemplateFile; }
    int DispTime() const;

    // Tests run the poll cycle on a timer of their own.
    void SetPollTimer(IPollTimer* Timer);

    // QirXa adds the states of its reset button.
    virtual void ShowPage(int Page, int State);
    void SetCaptionSuffix(const std::string& Text);
    void SetStatusText(const std::string& Text);

    // ---- commands (also what the buttons and menu items call) ----
    void btnScanStopClick();
    void btnSelectClick();
    void btnShowClick();
    void btnStartStopClick();
    void btnBackClick();
    void btnClearClick();
    void btnPropertiesClick();
    void btnCfgOKClick();
    void meFileSaveAsClick();
    void btnCancelClick();
    void meFileTemplateUseClick();
    void meFileTemplateSaveAsClick();
    void ApplyTemplateChoice();
    void meRateClick(int Rate);
    void meDTClick(QAction* Item);
    void meGraphRateClick();
    void meGraphDisptimeClick();

    // The last result of a poll per curve (the legend texts' values), for tests.
    std::vector<std::string> CurveValues() const;

    // ---- controls (object names as the form names them) ----
    QStackedWidget* OvcNotebook1;
    QLabel *Label1, *StatusBar1;
    QToolButton* sbnInterfaceRefresh;
    QComboBox* cbxPort;
    QTreeWidget* ListView1;
    QPushButton *btnScanStop, *btnSelect, *btnShow, *btnExit0;
    QCustomPlot* Chart1;
    QCPTextElement *ChartLegendTitle, *ChartFoot;
    QPushButton *btnBack, *btnStartStop, *btnExit;
    QProgressBar* ProgressBar1;
    QPushButton* btnCancel;
    QTableWidget* StringGrid1;
    QTimer* Timer1;
    // Page 3.
    QTableWidget* otbCurveCfg;
    QTabWidget* PageControl1;
    std::array<TValidateEdit*, 3> vedCfgAxisMin{}, vedCfgAxisMax{}, vedCfgAxisInc{};
    std::array<QCheckBox*, 3> chkCfgAxisAuto{};
    std::array<QComboBox*, 3> cbxCfgAxisFormat{};
    QPushButton* btnCfgOK;
    // Menus.
    QMenu *meFile, *meGraph, *meView, *meMonitor, *meGraphGrid, *meGraphRate, *meGraphDisptime;
    QAction *meFileTemplateUse, *meFileTemplateSaveAs, *meFileSaveAs;
    QAction *meViewGraph, *meViewMonitor;
    QAction *meGraphClear, *meGraphProperties, *meGraphGridLeft, *meGraphGridRight, *meGraphLegend,
        *meGraphStarttime, *meDTAuto, *meDTManual;
    QAction* meMonitorFont;

protected:
    // ---- what a build may do differently ----
    // Done with the scan job: the channel list from the model.
    virtual void ScanResult();
    // Done with the poll job: points, legend titles, grid, record state.
    virtual void PollResult();
    // Done with a job other than the scan and the poll job.
    virtual void OtherJobDone(int Job);
    // The title of a new series: the channel name and "= ?".
    virtual std::string SeriesStartTitle(const TChannelBase& Channel) const;
    // The text of the value grid's first column for a channel.
    virtual std::string MonitorName(const TChannelBase& Channel) const;
    // The device channel a curve's channel reads (the CRC-8 channel number).
    virtual int DeviceChannel(const TChannelBase& Channel) const;
    // A job ended with an error (not the poll job the window ended itself):
    // polling is off; the error box unless the user stopped it, then the
    // search page.
    virtual void JobError(int Code, const std::string& sText);
    // The view's series are made (one per used channel), before the template
    // is read into them.
    virtual void ViewSeriesMade() {}
    // Before the view starts polling (false: it does not start).
    virtual bool BeforeViewStart() { return true; }
    // The save thread has written the file and the template.
    virtual void SaveDone();
    // A close is asked for; false keeps the window open.
    virtual bool CloseQuery() { return true; }
    // Without the port search: fills the port box (at start and by the refresh button).
    virtual void RefreshPortList() {}
    // The port the next job uses.
    virtual std::string SelectedPort() const;

    void closeEvent(QCloseEvent* e) override;

    // Starts a job of the build's thread on the selected port.
    void StartJob(int Job);
    // Ends the running job and waits until its thread is gone.
    void EndJob();
    // Keeps Thread in Slot until it ends: its OnTerminate (on the UI thread,
    // before the thread is freed) clears the slot, and does nothing once the
    // window has gone.
    template <class T>
    void TrackThread(T*& Slot, T* Thread)
    {
        std::weak_ptr<bool> alive = FAlive;
        T** slot = &Slot;
        Thread->OnTerminate = [slot, alive](TThread* done) {
            auto a = alive.lock();
            if (a && *a && static_cast<TThread*>(*slot) == done) *slot = nullptr;
        };
        Slot = Thread;
    }
    void AddChannelRow(int Number, const std::string& ModulName, const std::string& ChannelName,
                       const std::string& UnitName);
    void UpdateSelectButton(int Mode);
    void ListViewChange();
    void RecordStatusText(TRecordState State);
    void SetFootText(const std::string& Text);
    void SetLegendTitle(const std::vector<std::string>& Lines);
    // After new points: automatic axes, the time window, the legend's colours.
    void RescaleChart();
    // The value grid's cell of a curve (when it has a row).
    void SetMonitorCell(int Curve, const std::string& Text);

    std::shared_ptr<bool> FAlive; // false once the window goes: late thread ends touch nothing
    QHBoxLayout* FSearchButtons = nullptr; // the search page's button row (builds add theirs)
    TOnlineParts FParts;
    std::unique_ptr<TChannelListBase> FAllChannelList, FUsedChannelList;
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TOnlineChart> FChart;
    std::unique_ptr<TPollCycle> FPoll;
    std::string FsTitle;
    std::string FDataFile, FTemplateFile;
    int FiOnlineAutostart = 0;
    std::vector<std::string> FCurveValue; // the last value text per curve

private:
    class TPollJobs;
    void BuildSearchPage();
    void BuildOnlinePage();
    void BuildSavePage();
    void BuildMonitorPage();
    void BuildMenus();
    void LoadLanguageRes();
    void OnMessage(const TMessage& m);
    void WMCommThread(const TMessage& m);
    void WMWorkThread(const TMessage& m);
    void WMPortSearch();
    void SetPageConstraints(int Page);
    void SyncRateMenu();
    void RestoreWindowSize();
    void StoreWindowSize();
    void StartUp();
    void ChartLegendClick(int Series);

    // ---- the value grid (uOnlineMonitor.cpp) ----
    void ShowMonitorRows();
    void FitMonitorGrid();
    void meMonitorFontClick();

    // ---- page 3 (uOnlineCfgPage.cpp) ----
    QWidget* BuildCfgPage();
    void PrepareCfgPage();
    void PrepareCurveTable();
    bool ApplyAxisTab(int Tab);
    void CfgAxisAutoClick(int Tab);
    void CfgCurveChanged(int Row, int Col);
    bool RejectInvalidEdit(TValidateEdit* Edit);
    bool RejectInvalidRange(TValidateEdit* EditMin, TValidateEdit* EditMax);

    HWND FHandle = 0;
    TCommThreadBase* FCommThread = nullptr;
    TSaveFileThread* FSaveFileThread = nullptr;
    std::unique_ptr<TPollJobs> FPollJobs;
    std::unique_ptr<TOnlineTimer> FOnlineTimer;
    std::unique_ptr<TPortComboBox> FPortCombo;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;
    QTimer* FDeviceTimer = nullptr;
    bool FShowInterfaceList = false;
    int FScanState = 0, FSelectState = 0, FStartStopState = 0;
    int FDrawMonitorGrid = 2;
    int FCfgTab = 0;
    bool FCfgFilling = false;
    std::vector<int> FMonitorRow;        // grid row per curve, -1 none
    std::vector<QAction*> FRateItems, FDTItems;
    TPortSearchOwner FPortSearch; // ended before the window goes: the probes post to it
};

} // namespace online
