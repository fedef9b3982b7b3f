#pragma once
// The main window of the readers of the small loggers (QirTa, QirPe, QirSu): a
// wizard of pages without tabs. The user picks the port, READ INFO finds the
// recordings, the user picks some (or the newest is taken at once), the window
// names the files, READ DATA downloads each chosen recording and the save
// thread writes it; then the CSV converter and/or the viewer are started. In
// multiple-logger mode several loggers whose recordings started together are
// read one after the other into one file.
//
// The worker threads report by posted messages (WM_COMM_THREAD, WM_WORK_THREAD,
// WM_PORT_SEARCH) and through the AddReport/AddSaveInfo callbacks; the window
// never waits for them except when it is destroyed.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "foundation/uResString.h"
#include "foundation/uThreads.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TReaderCommThread;
class TSaveFileThread;
class TPortComboBox;
class TPortChangeWatcher;

// What makes one reader program differ from the others.
struct TReaderProgram {
    std::string sProgramTitle;     // window title base, "QirTa Reader  "
    std::string sAppTitle;         // application title, "QirTa Reader "
    TValidQirClasses ValidClasses; // device classes the port search accepts
    bool bAccelerationNote = false; // Label1 on the finish page
    // The program's reader thread (suspended) on a port.
    std::function<TReaderCommThread*(HWND hWindow, TAddReport AddReport, const std::string& sPort)> CreateReaderThread;
    // The save thread (suspended) for the active logger's device class.
    std::function<TSaveFileThread*(uint16_t IdClass, HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo)>
        CreateSaveThread;
};

TReaderProgram QirTaReaderProgram();
TReaderProgram QirPeReaderProgram();
TReaderProgram QirSuReaderProgram();

// The window's texts (rows of the programs' language tables).
extern TResString rsLabel5, rsBtnStart, rsBtnExit, rsBtnStartReport, rsLabel7, rsReadInfo, rsReadData, rsLabel8,
    rsRecordListError, rsLabel6, rsBtnInfoSelect, rsBtnInfoDeselect, rsColRecord, rsColStartTime, rsColPages,
    rsColStatus, rsOK, rsCbxMultipleQir, rsOnlyOneRecord, rsCbxInfoDetails, rsLblNextTitle, rsBtnNextContinue,
    rsBtnNextSave, rsCancel, rsNoMatchingRecord, rsAlreadyRead, rsLabel2, rsAccelerationNote, rsNoRecordChecked,
    rsNoFreeFileName, rsNoAnswer;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(TReaderProgram Program, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Pages of the notebook.
    enum TPage { pgStart = 0, pgInfo, pgFinish, pgProgress, pgReport, pgSave, pgNext };
    int ActivePage() const;
    HWND Handle() const { return FHandle; }
    // The application title the window shows now (progress, or the short title).
    const std::string& AppTitle() const { return FAppTitle; }

    // Starts a program of the suite from the reader's own folder (when its file
    // exists) with the parameters as separate arguments; tests replace it.
    std::function<bool(const std::string& ProgramName, const std::vector<std::string>& Params)> RunProgram;
    // While the link retries, the progress page says after this long that the
    // logger does not answer (tests shorten it).
    int64_t NoAnswerAfterMs = 10000;

    // The language texts onto the controls.
    virtual void LoadLanguageRes();

protected:
    void closeEvent(QCloseEvent* e) override;

    // Event handlers of the form (a reader of another data model replaces the
    // virtual ones).
    void ApplicationEvents1Idle();
    void CloseTimerTimer();
    void btnStartClick();
    void btnExitClick();
    void btnStartReportClick();
    void PortChange();
    void sbnInterfaceRefreshClick();
    virtual void btnInfoOkClick();
    void btnInfoCancelClick();
    void btnInfoSelectClick();
    void btnInfoDeselectClick();
    void btnNextContinueClick();
    void btnNextSaveClick();
    void btnNextCancelClick();
    void btnFinishOkClick();
    void btnProgressCancelClick();
    void btnReportOKClick();
    void btnSaveCancelClick();

    // Callbacks of the threads (called on the worker thread; they queue).
    void AddReport(const std::string& sText);
    void AddSaveInfo(const std::string& sText);

    // Message methods.
    void OnMessage(const TMessage& m);
    virtual void WMCommThread(const TMessage& m);
    virtual void WMWorkThread(const TMessage& m);
    void WMPortSearch(const TMessage& m);
    void WMDeviceChange();

    void ShowPage(int Page);
    void SetCaptionText(const std::string& sText);
    virtual bool FillRecordList();
    virtual void StartFirstLogger(const std::string& sPort, const std::string& sText);
    virtual void StartInfoThread(const std::string& sPort, const std::string& sText);
    void StartReadData();
    void StartDataThread();
    void StartReaderJob(int Job);
    // Callbacks for the threads that post to this window, and the stop question.
    TAddReport ReportPoster() const;
    TAddReport SaveInfoPoster() const;
    static bool AskStopRecordingBox();
    // Stores a started thread in Field, which is cleared when the thread ends.
    void KeepThread(TThread* Thread, TThread* TfrmMain::*Field);
    // Link-watch: no answer from the logger for a while is shown on the progress page.
    void WatchReport(const std::string& sText);
    void CheckNoAnswer();
    void AutoFileNames();
    void AskFileNames();
    virtual void StartSave();
    void StartAfterSavePrograms();
    void RestoreTitle();
    void ShowTitleProgress(int Percent);
    void SetAppTitle(const std::string& sTitle);
    void ShowError(int iCode, const std::string& sMsg);
    void ShowErrorText(const std::string& sText);
    // Multiple-logger mode: forget the newest logger and its buffers.
    void RemoveLastLogger();
    virtual bool MultipleMode() const;
    void WaitForThreads();

    TReaderProgram FProgram;
    HWND FHandle = 0;
    bool FShowInterfaceList = false;
    // The port searches this window starts; on close it cancels its own and
    // waits for the probes, so none outlives the window.
    TPortSearchOwner FPortSearch;
    std::string FTitle;
    int FCanClose = 0;
    TThread* FReaderCommThread = nullptr;
    TThread* FSaveFileThread = nullptr;
    std::string FsPort;
    int FChangeBR = 0;
    bool F9600 = false; // switch "b:" with "l": the line stays at 9600 baud
    int FCompleteLoggers = 0; // multiple-logger mode: loggers whose data are in the read list
    int FStartTag = 0; // the idle event's tag: 1 starts a read at once
    int64_t FNoAnswerSinceMs = -1; // the first failed exchange of a run of failures
    bool FNoAnswerShown = false;
    QString FJobText; // lblInfo's text before the no-answer note
    std::string FAppTitle;
    // Guards the threads' callbacks against a window that is gone.
    std::shared_ptr<bool> FAlive;
    std::unique_ptr<TPortComboBox> FPortCombo, FPortCombo2;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;

    // Controls.
    QStackedWidget* OvcNotebook1;
    QLabel *Label5, *Label6, *Label2, *Label1, *lblInfo, *lblBaudrate, *Label7, *Label8, *lblNextTitle;
    QToolButton *sbnInterfaceRefresh, *sbnInterfaceRefresh2;
    QComboBox *cbxPort, *cbxPort2;
    QPushButton *btnStart, *btnExit, *btnStartReport, *btnInfoSelect, *btnInfoDeselect, *btnInfoOK, *btnInfoCancel,
        *btnFinishOk, *btnProgressCancel, *btnReportOK, *btnSaveCancel, *btnNextContinue, *btnNextSave,
        *btnNextCancel;
    QTreeWidget* lvwInfoRecords;
    QCheckBox *cbxInfoDetails, *cbxMultipleQir;
    QPlainTextEdit *oedResult, *oedReport, *oedNext;
    QProgressBar *omeProgress, *omeSave;
    QTimer *CloseTimer, *FDeviceTimer, *FNoAnswerTimer;
};
