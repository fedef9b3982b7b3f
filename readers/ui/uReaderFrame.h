#pragma once
// The frame of the reader windows of serial loggers: a wizard of pages without
// tabs. The user picks the port, READ INFO finds the recordings, the user picks
// some (or the newest is taken at once), READ DATA downloads them and the save
// thread writes the files; then the CSV converter and/or the viewer are
// started. In multiple-logger mode several loggers whose recordings started
// together are read one after the other into one file.
//
// The frame owns the pages, the port boxes with their search and refresh, the
// titles, the link watch, the worker threads and the flows between the pages.
// What depends on a family's data model are the steps below marked "family":
// a reader window derives from the frame and supplies them (TfrmMain of
// uMain.h for the small loggers, qirwe::TfrmMain for QirWe).
//
// The worker threads report by posted messages (WM_COMM_THREAD, WM_WORK_THREAD,
// WM_PORT_SEARCH) and through the AddReport/AddSaveInfo callbacks; the window
// never waits for them except when it is destroyed.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uFiles1V1.h"

#include "device/uPortSearchOwner.h"
#include "device/uQirPortList.h"
#include "foundation/uResString.h"
#include "foundation/uThreads.h"
#include "readers/uReadOut.h"
#include "readers/ui/uReaderWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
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
    std::string sReadAtOnce = "r";  // the value of switch "r:" that starts reading at once
    // The small loggers' reader thread (suspended) on a port.
    std::function<TReaderCommThread*(HWND hWindow, TAddReport AddReport, const std::string& sPort)> CreateReaderThread;
    // The small loggers' save thread (suspended) for the active logger's device class.
    std::function<TSaveFileThread*(uint16_t IdClass, HWND hWindow, TAddReport AddReport, TAddReport AddSaveInfo)>
        CreateSaveThread;
};

// The window's texts (rows of the programs' language tables).
extern TResString rsLabel5, rsBtnStart, rsBtnExit, rsBtnStartReport, rsLabel7, rsReadInfo, rsReadData, rsLabel8,
    rsRecordListError, rsLabel6, rsBtnInfoSelect, rsBtnInfoDeselect, rsColRecord, rsColStartTime, rsColPages,
    rsColStatus, rsOK, rsCbxMultipleQir, rsOnlyOneRecord, rsCbxInfoDetails, rsLblNextTitle, rsBtnNextContinue,
    rsBtnNextSave, rsCancel, rsNoMatchingRecord, rsAlreadyRead, rsLabel2, rsAccelerationNote, rsNoRecordChecked,
    rsNoFreeFileName, rsCannotCreateFile, rsNoAnswer, rsRecordingHasNoData, rsNoPortFound;

class TReaderFrame : public TReaderWindow {
    Q_OBJECT
public:
    explicit TReaderFrame(TReaderProgram Program, QWidget* parent = nullptr);
    ~TReaderFrame() override;

    // Pages of the notebook.
    enum TPage { pgStart = 0, pgInfo, pgFinish, pgProgress, pgReport, pgSave, pgNext };
    int ActivePage() const;

    // Starts a program of the suite from the reader's own folder (when its file
    // exists) with the parameters as separate arguments; tests replace it.
    std::function<bool(const std::string& ProgramName, const std::vector<std::string>& Params)> RunProgram;
    // While the link retries, the progress page says after this long that the
    // logger does not answer (tests shorten it).
    int64_t NoAnswerAfterMs = 10000;

    // The language texts onto the controls.
    virtual void LoadLanguageRes();

protected:
    void CloseAccepted() override;

    // ---- family steps ----
    // Start: forget the last read-out.
    virtual void ClearReadOut() = 0;
    // READ INFO of a (further) logger is about to start.
    virtual void InfoJobStarts() {}
    // The reader thread of the family on FsPort runs Job (ReaderThread helps).
    virtual void StartReaderJob(int Job);
    // READ DATA of the selected recordings of the logger read last.
    virtual void StartDataThread();
    // The record page from the recordings READ INFO found: filled, no
    // recording in the logger, or a list that cannot be made.
    enum class TRecordList { Filled, NoRecording, Failed };
    virtual TRecordList FillRecordList() = 0;
    // Multiple-logger mode: a logger read after the first one; its serial
    // number is that of one read before; its recording that started together
    // with the first logger's (-1: none), which then is selected.
    virtual bool FurtherLogger() const = 0;
    virtual bool NewestLoggerReadBefore() const = 0;
    virtual int SameStartRecord() const = 0;
    virtual void SelectSameStartRecord(int Index) = 0;
    // Multiple-logger mode: forget the logger read last (refused or failed),
    // or every logger not read completely; whether any logger is still held.
    virtual void DropNewestLogger() = 0;
    virtual void DropIncompleteLoggers() = 0;
    virtual bool LoggersHeld() const = 0;
    // Multiple-logger mode: the logger whose data were just read is booked;
    // its line on the next-logger page ("" for none).
    virtual std::string LoggerRead() = 0;
    // File mode 0: select the newest recording; false when there is none.
    virtual bool SelectNewestRecord() = 0;
    // The record page's OK: whether the checked rows may be read (Checked of
    // them; none is refused and the list stays), then the recordings they
    // stand for become the selected ones.
    bool AcceptChoice(int Checked);
    virtual void TakeChoice() = 0;
    // Reads the selected recordings (naming their files first where the
    // family names them before the download).
    virtual void ReadSelectedRecords() = 0;
    virtual bool MultipleMode() const = 0;
    // Names the output files: file mode 2 asks for each name, else automatic.
    void NameFiles();
    virtual void AutoFileNames() = 0;
    virtual void AskFileNames() = 0;
    // The save dialog for one file, starting at Proposal, until the name
    // chosen can be taken (reserved) or the dialog is cancelled (""): a name
    // that cannot be taken (its folder cannot be written, a write-protected
    // file) gets the sCannotCreate box with the reason, and the dialog comes
    // again with it, so nothing read so far is lost for a name.
    std::string AskTakenFileName(const std::string& Proposal, const std::string& sCannotCreate);
    // File mode 2 for Count planned files: AskTakenFileName with Proposal(i)
    // for each; the name taken goes to SetName(i, name). Once a dialog is
    // cancelled every further file is Invalid(i); the first one cancelled, or
    // No to sSaveNamed, ends the naming with EQir 21 and frees the names
    // reserved. FileDir becomes the folder last chosen.
    void AskEachFileName(int Count, const std::function<std::string(int)>& Proposal,
                         const std::function<void(int, const std::string&)>& SetName,
                         const std::function<void(int)>& Invalid, const std::string& sCannotCreate,
                         const std::string& sSaveNamed, std::string& FileDir);
    // The names chosen for a read-out stay reserved (ReserveFileName) until
    // it goes back to the start page or ends.
    virtual void StartSave() = 0;
    // The save thread is done: true when it started reading the next recording.
    virtual bool ContinueAfterSave() { return false; }
    // The save thread finished file Index of its plan.
    virtual void FileSaved(int Index) { (void)Index; }
    // The converter and viewer runs on the saved files.
    virtual std::vector<TAfterSaveProgram> ProgramsAfterSave() const = 0;

    // ---- the frame ----
    // Event handlers of the form.
    void ApplicationEvents1Idle();
    void btnStartClick();
    void btnExitClick();
    void btnStartReportClick();
    void PortChange();
    void sbnInterfaceRefreshClick();
    void btnInfoOkClick();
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

    // Callbacks of the threads, delivered as posted messages.
    void AddReport(const std::string& sText);
    void AddSaveInfo(const std::string& sText);

    // Message methods.
    void OnMessage(const TMessage& m) override;
    void WMCommThread(const TMessage& m);
    void WMWorkThread(const TMessage& m);
    void WMPortSearch(const TMessage& m);
    // The port list of the start page into the page of the loggers read so far, with item Current chosen.
    void CopyPortsToNextPage(int Current);
    void WMDeviceChange();
    void InfoRead();
    void DataRead();

    // The controls of the pages (uReaderFramePages.cpp).
    void BuildPages();
    void ShowPage(int Page);
    // The shown page's lists show all their columns; the window grows to hold
    // them, on the screen.
    void FitPage();
    void SetCaptionText(const std::string& sText);
    void StartFirstLogger(const std::string& sPort, const std::string& sText);
    void StartInfoThread(const std::string& sPort, const std::string& sText);
    // Callbacks for the threads that post to this window, and the stop question.
    TAddReport ReportPoster() const;
    TAddReport SaveInfoPoster() const;
    static bool AskStopRecordingBox();
    // A new reader thread set up as the frame runs them, kept in FReaderCommThread.
    template <class TThreadClass>
    TThreadClass* ReaderThread(TThreadClass* Thread)
    {
        Thread->bLowSpeed = F9600;
        Thread->OnAskStopRecording = [this] {
            const bool bStop = AskStopRecordingBox();
            FRecordingKept = !bStop;
            return bStop;
        };
        KeepThread(Thread, FReaderCommThread);
        return Thread;
    }
    // A new save thread set up as the frame runs them, kept in FSaveFileThread.
    template <class TThreadClass>
    TThreadClass* SaveThread(TThreadClass* Thread)
    {
        Thread->sQir = SaveFamilyWord();
        Thread->bValidated = SaveValidated();
        Thread->ProgramFile = SaveProgramFile();
        KeepThread(Thread, FSaveFileThread);
        return Thread;
    }
    static std::string SaveFamilyWord();
    static bool SaveValidated();
    static std::string SaveProgramFile();
    // Link-watch: no answer from the logger for a while is shown on the progress page.
    void WatchReport(const std::string& sText);
    void CheckNoAnswer();
    void StartAfterSavePrograms();
    void RestoreTitle();

    TReaderProgram FProgram;
    // The user let the logger's recording run on at the stop question of this READ INFO.
    bool FRecordingKept = false;
    TThread*& FReaderCommThread = FJobThread;
    bool FShowInterfaceList = false;
    // The port searches this window starts; on close it cancels its own and
    // waits for the probes, so none outlives the window.
    TPortSearchOwner FPortSearch;
    std::string FsPort;
    int FChangeBR = 0;
    bool F9600 = false; // switch "b:" with "l": the line stays at 9600 baud
    int FStartTag = 0; // the idle event's tag: 1 starts a read at once
    int64_t FNoAnswerSinceMs = -1; // the first failed exchange of a run of failures
    bool FNoAnswerShown = false;
    QString FJobText; // lblInfo's text before the no-answer note
    std::unique_ptr<TPortComboBox> FPortCombo, FPortCombo2;
    std::unique_ptr<TPortChangeWatcher> FPortWatcher;

    // Controls.
    QStackedWidget* OvcNotebook1;
    QLabel *Label5, *lblNoPort, *Label6, *Label2, *Label1, *lblInfo, *lblBaudrate, *Label7, *Label8, *lblNextTitle;
    QToolButton *sbnInterfaceRefresh, *sbnInterfaceRefresh2;
    QComboBox *cbxPort, *cbxPort2;
    QPushButton *btnStart, *btnStartReport, *btnInfoSelect, *btnInfoDeselect, *btnInfoOK, *btnInfoCancel,
        *btnFinishOk, *btnProgressCancel, *btnReportOK, *btnSaveCancel, *btnNextContinue, *btnNextSave,
        *btnNextCancel;
    QTreeWidget* lvwInfoRecords;
    QCheckBox *cbxInfoDetails, *cbxMultipleQir;
    QPlainTextEdit *oedResult, *oedReport, *oedNext;
    QProgressBar *omeProgress, *omeSave;
    QTimer *FDeviceTimer, *FNoAnswerTimer;
};
