/*
 * Drives a read-out from page to page: start, progress, choice of records, next logger, save and
 * finish. Each job runs in a reader or save thread that answers with messages; OnMessage sorts
 * them, a finished job leads on through InfoRead, DataRead or ContinueAfterSave, and an error
 * leads back to an earlier page. Steps that depend on the data model are virtual and are filled in
 * by the derived windows. FReaderCommThread and FSaveFileThread are set to null as soon as a job's
 * last message arrives, so code that uses them tests them first.
 */
#include "readers/ui/uReaderFrame.h"

#include "foundation/uAtomicFile.h"
#include "foundation/uAtomicFileTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "device/uQir.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uListFit.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/uReaderCommThread.h"

TResString rsLabel5("Serieller Port");
TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsBtnStartReport("&Report");
TResString rsLabel7("Report :");
TResString rsReadInfo("Kopfinformationen werden eingelesen ..");
TResString rsReadData("Daten werden eingelesen ..");
TResString rsLabel8("Erstelle Datei(en)..");
TResString rsRecordListError("Kann Record-Liste nicht erstellen !");
TResString rsRecordingHasNoData("Die laufende Datenaufzeichnung hat noch keine Daten gespeichert, und der Speicher enthält "
                                "keine früheren Records. Lesen Sie später noch einmal, oder beenden Sie die Aufzeichnung "
                                "mit Ja auf die Frage beim Lesen.");
TResString rsLabel6("Gewünschte Records auswählen :");
TResString rsBtnInfoSelect("&Alle auswählen");
TResString rsBtnInfoDeselect("&Keinen auswählen");
TResString rsColRecord("Record");
TResString rsColStartTime("Startzeit");
TResString rsColPages("Seiten");
TResString rsColStatus("Status");
TResString rsOK("OK");
TResString rsCbxMultipleQir("mehrere QIR mit gleicher Startzeit auslesen");
TResString rsOnlyOneRecord("Beim Lesen mehrerer QIR kann nur ein Record gewählt werden !");
TResString rsCbxInfoDetails("Record-Details anzeigen");
TResString rsLblNextTitle("Bisher gelesene QIR");
TResString rsBtnNextContinue("Weiter lesen");
TResString rsBtnNextSave("Speichern");
TResString rsCancel("Abbrechen");
TResString rsNoMatchingRecord("Dieser QIR enthält keinen Record mit der gewünschten Startzeit !");
TResString rsAlreadyRead("Dieser QIR wurde schon gelesen !");
TResString rsLabel2("Erzeugte Dateien :");
TResString rsAccelerationNote(
    "Bitte beachten Sie, dass die Messrate des Beschleunigungssensors um ±5% variieren kann. Dies wirkt sich "
    "insbesondere bei Vibrationsmessungen auf die angezeigte Messdauer aus.");
TResString rsNoRecordChecked("Bitte wählen Sie mindestens einen Record aus !");
TResString rsCannotCreateFile("Datei [%s] kann nicht erstellt werden !");
TResString rsNoFreeFileName("Es ist kein freier Dateiname für \"%s\" mehr vorhanden !");
TResString rsNoAnswer("Der Logger antwortet nicht !");
TResString rsNoPortFound("Kein serieller Port gefunden: bitte den Datenlogger anschließen und ↻ drücken, oder seinen "
                         "Port in QIR_EXTRA_PORTS nennen (README).");

namespace {

// Log lines and names of saved files travel from the workers to the window as
// posted messages, so a callback never touches a window that is gone.
constexpr unsigned WM_READER_REPORT = WM_USER + 100;
constexpr unsigned WM_READER_SAVE_INFO = WM_USER + 101;

// The steady clock does not jump when the system time is changed, so the waiting time measured in
// CheckNoAnswer stays a true interval.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TReaderFrame::TReaderFrame(TReaderProgram Program, QWidget* parent)
    : TReaderWindow(parent), FProgram(std::move(Program))
{
    // A function object and not a direct call, so another way of starting programs can be put in
    // its place.
    RunProgram = [](const std::string& sName, const std::vector<std::string>& Params) {
        return RunSuiteProgram(sName, Params);
    };

    // The pages come first because the port boxes and the connections below need their widgets.
    BuildPages();

    // The timers are only set up here. They start at the end of the constructor, when the port and
    // the first page are settled.
    FDeviceTimer = new QTimer(this);
    FDeviceTimer->setInterval(1000);
    FNoAnswerTimer = new QTimer(this);
    FNoAnswerTimer->setInterval(500);

    FPortCombo = std::make_unique<TPortComboBox>(cbxPort);
    FPortCombo2 = std::make_unique<TPortComboBox>(cbxPort2);
    FPortWatcher = std::make_unique<TPortChangeWatcher>();

    // Every handler shows its failure as the suite does (Guarded).
    auto guarded = [this](void (TReaderFrame::*handler)()) {
        // Every button thus shares one way of showing exceptions, and a handler may simply throw
        // to break off.
        return GuardedSlot([this, handler] { (this->*handler)(); });
    };
    connect(btnStart, &QPushButton::clicked, this, guarded(&TReaderFrame::btnStartClick));
    connect(btnExit, &QPushButton::clicked, this, guarded(&TReaderFrame::btnExitClick));
    connect(btnStartReport, &QPushButton::clicked, this, guarded(&TReaderFrame::btnStartReportClick));
    // Qt also sends this signal when code changes the current entry, so filling the box can run
    // PortChange as well as a choice by the user.
    connect(cbxPort, &QComboBox::currentIndexChanged, this, guarded(&TReaderFrame::PortChange));
    connect(sbnInterfaceRefresh, &QToolButton::clicked, this, guarded(&TReaderFrame::sbnInterfaceRefreshClick));
    connect(sbnInterfaceRefresh2, &QToolButton::clicked, this, guarded(&TReaderFrame::sbnInterfaceRefreshClick));
    connect(btnInfoOK, &QPushButton::clicked, this, guarded(&TReaderFrame::btnInfoOkClick));
    connect(btnInfoCancel, &QPushButton::clicked, this, guarded(&TReaderFrame::btnInfoCancelClick));
    connect(btnInfoSelect, &QPushButton::clicked, this, guarded(&TReaderFrame::btnInfoSelectClick));
    connect(btnInfoDeselect, &QPushButton::clicked, this, guarded(&TReaderFrame::btnInfoDeselectClick));
    connect(btnNextContinue, &QPushButton::clicked, this, guarded(&TReaderFrame::btnNextContinueClick));
    connect(btnNextSave, &QPushButton::clicked, this, guarded(&TReaderFrame::btnNextSaveClick));
    connect(btnNextCancel, &QPushButton::clicked, this, guarded(&TReaderFrame::btnNextCancelClick));
    connect(btnFinishOk, &QPushButton::clicked, this, guarded(&TReaderFrame::btnFinishOkClick));
    connect(btnProgressCancel, &QPushButton::clicked, this, guarded(&TReaderFrame::btnProgressCancelClick));
    connect(btnReportOK, &QPushButton::clicked, this, guarded(&TReaderFrame::btnReportOKClick));
    connect(btnSaveCancel, &QPushButton::clicked, this, guarded(&TReaderFrame::btnSaveCancelClick));
    connect(FNoAnswerTimer, &QTimer::timeout, this, [this] { CheckNoAnswer(); });
    connect(FDeviceTimer, &QTimer::timeout, this, [this] {
        if (FPortSearch.Poll(*FPortWatcher, FHandle)) WMDeviceChange();
    });

    // ---- FormCreate ----
    lblBaudrate->clear();
    lblInfo->clear();
    LoadLanguageRes();

    F9600 = false;
    FTitle.clear();
    if (GetParamValue("b:", "") == "l") {
        F9600 = true;
        FTitle = " [9600 Baud]";
    }
    // FTitle holds only the baud rate suffix up to here and becomes the full title now. With the
    // title "QirWe Reader " and version 1.2 the caption is built from "QirWe Reader V1.2 [9600
    // Baud]". SetCaptionText puts FTitle in front of its text, so it has to come later.
    FTitle = ValidatedCaption(FProgram.sProgramTitle + "V" + GetFileVersionStr(ExeName()) + FTitle);
    SetCaptionText("");
    SetAppTitle(FProgram.sAppTitle);

    btnStartReport->setVisible(RegReader.Report);
    // The validated build reads single loggers only. The destructor does not write the setting
    // there, so the forced false does not replace the stored choice.
    if (IsValidatedBuild) {
        cbxMultipleQir->setChecked(false);
        cbxMultipleQir->hide();
    } else {
        cbxMultipleQir->setChecked(RegReader.MultipleQir);
    }

    SetValidClassCount(static_cast<int>(FProgram.ValidClasses.size()));
    for (size_t i = 0; i < FProgram.ValidClasses.size(); ++i) {
        const TValidQirClass& c = FProgram.ValidClasses[i];
        SetValidClass(static_cast<int>(i), c.id_class, c.id_ver_pc_from, c.id_ver_pc_until);
    }

    // With the program's own word behind "r:" the read-out starts by itself: the progress page
    // shows at once, and FStartTag makes the first idle call act like a click on Start.
    if (GetParamValue("r:", "") == FProgram.sReadAtOnce) {
        lblInfo->setText(Q(rsReadInfo));
        ShowPage(TReaderFrame::pgProgress);
        FStartTag = 1;
    } else {
        ShowPage(TReaderFrame::pgStart);
        FStartTag = 0;
    }
    // The port the loader found ("p:", "n:") stands in the box and the caption
    // at once, not only after the first search.
    ShowRememberedPort(*FPortCombo);
    // The descriptive text of the port is preferred; its plain name stands in when there is none.
    if (const std::string sPort = RememberedPort(); !sPort.empty())
        SetCaptionText("[" + (RememberedPortText().empty() ? sPort : RememberedPortText()) + "]");
    FNoAnswerTimer->start();
    // The first idle moment: the event loop runs this once the window is up.
    QTimer::singleShot(0, this, guarded(&TReaderFrame::ApplicationEvents1Idle));
    FDeviceTimer->start();
    resize(560, 400);
    GrowToContents(this);
}

TReaderFrame::~TReaderFrame()
{
    // Timers and port search end before the wait, so that nothing new is set off while the threads
    // finish.
    FDeviceTimer->stop();
    FNoAnswerTimer->stop();
    CloseTimer->stop();
    FPortSearch.End();
    // This covers derived windows that have no lists of their own to protect. A derived destructor
    // that has already waited finds its threads ended here.
    WaitForThreads();
    *FAlive = false;
    if (!IsValidatedBuild) RegReader.MultipleQir = cbxMultipleQir->isChecked();
}

// The notebook's index is compared directly with the page constants, so the order of the pages in
// the notebook has to match them.
int TReaderFrame::ActivePage() const { return OvcNotebook1->currentIndex(); }

// ---- titles ----

void TReaderFrame::SetCaptionText(const std::string& sText)
{
    std::string s = FTitle + "  " + sText;
    // The asterisk at the end of the title shows that RegCommon.bRegCheckRange is off.
    if (!RegCommon.bRegCheckRange) s += " *";
    setWindowTitle(Q(s));
}
void TReaderFrame::RestoreTitle()
{
    // Replaces the title that ShowTitleProgress changed during the job. The window is then brought
    // to the front, since the user may have turned to another program during a long download.
    SetAppTitle(FProgram.sAppTitle);
    if (isMinimized()) showNormal();
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
}
// ---- start ----

void TReaderFrame::ApplicationEvents1Idle()
{
    if (FStartTag != 1) return;
    // Cleared before the click, so the automatic start happens once at most.
    FStartTag = 0;
    btnStartClick();
}

void TReaderFrame::btnStartClick()
{
    SendAuditLog("s");
    btnStart->setEnabled(false);
    btnStartReport->setEnabled(false);
    oedReport->clear();
    oedNext->clear();
    // The page of the loggers read so far offers the port this read takes.
    CopyPortsToNextPage(cbxPort->currentIndex());
    std::string sText, sPort;
    GetSelectedPort(*FPortCombo, sText, sPort);
    StartFirstLogger(sPort, sText);
}

void TReaderFrame::StartFirstLogger(const std::string& sPort, const std::string& sText)
{
    // Only the first logger passes through here. btnNextContinueClick calls StartInfoThread
    // directly, because clearing would throw away the loggers already read.
    ClearReadOut();
    StartInfoThread(sPort, sText);
}

void TReaderFrame::StartInfoThread(const std::string& sPort, const std::string& sText)
{
    // The hook runs before the job so that a derived window can note its lists as they are without
    // the new logger.
    InfoJobStarts();
    FRecordingKept = false;
    // Kept in a member because the later data job for the same logger takes its port from here
    // too.
    FsPort = sPort;
    SetCaptionText("[" + sText + "]");
    StartReaderJob(cmdREAD_INFO);
}

TAddReport TReaderFrame::ReportPoster() const
{
    return [h = FHandle](const std::string& s) { PostMessage(h, WM_READER_REPORT, 0, 0, s); };
}

TAddReport TReaderFrame::SaveInfoPoster() const
{
    return [h = FHandle](const std::string& s) { PostMessage(h, WM_READER_SAVE_INFO, 0, 0, s); };
}

bool TReaderFrame::AskStopRecordingBox()
{
    // Only an explicit Yes allows the recording to be stopped; every other answer lets it run on.
    return QirDlg.ShowMsgBox(rsRecordActive, mtConfirmation, mbYesNo, mbNo) == mrYes;
}

std::string TReaderFrame::SaveFamilyWord() { return RegCommon.sQir; }

bool TReaderFrame::SaveValidated() { return IsValidatedBuild; }

std::string TReaderFrame::SaveProgramFile() { return ExeName(); }

void TReaderFrame::StartReaderJob(int Job)
{
    ReaderThread(FProgram.CreateReaderThread(FHandle, ReportPoster(), FsPort))->Start(Job);
}

void TReaderFrame::StartDataThread() { StartReaderJob(cmdREAD_DATA); }

// ---- messages ----

void TReaderFrame::OnMessage(const TMessage& m)
{
    // Much of the work runs from messages and not from a click. An exception from the naming of
    // files after an automatic choice, for example, is caught here and not passed on to the event
    // loop.
    Guarded([&] {
        switch (m.Msg) {
        case WM_COMM_THREAD: WMCommThread(m); break;
        case WM_WORK_THREAD: WMWorkThread(m); break;
        case WM_PORT_SEARCH: WMPortSearch(m); break;
        case WM_READER_REPORT:
            // Runs for every line, even when the report is switched off and AddReport drops it,
            // because the detection of a silent logger depends on these lines.
            WatchReport(m.sText);
            AddReport(m.sText);
            break;
        case WM_READER_SAVE_INFO: AddSaveInfo(m.sText); break;
        default: break;
        }
    });
}

void TReaderFrame::AddReport(const std::string& sText)
{
    if (RegReader.Report) oedReport->appendPlainText(Q(sText));
}

void TReaderFrame::AddSaveInfo(const std::string& sText) { oedResult->appendPlainText(Q(sText)); }

void TReaderFrame::WatchReport(const std::string& sText)
{
    // The link logs each failed exchange as "#<count>" and the recovery as
    // "ok <attempts>".
    if (!sText.empty() && sText[0] == '#') {
        // Only the first failure of a series sets the time, and -1 means that no failure is open.
        // Failures at 1000, 1500 and 2000 ms leave it at 1000, so the whole silence is measured.
        if (FNoAnswerSinceMs < 0) FNoAnswerSinceMs = NowMs();
    } else if (sText.rfind("ok ", 0) == 0) {
        FNoAnswerSinceMs = -1;
        if (FNoAnswerShown) {
            FNoAnswerShown = false;
            // Puts back the text that CheckNoAnswer saved before it showed its own.
            lblInfo->setText(FJobText);
        }
    }
}

void TReaderFrame::CheckNoAnswer()
{
    // A failure time left over from a job that has ended must not count for the next one.
    if (!FReaderCommThread) FNoAnswerSinceMs = -1;
    if (FNoAnswerSinceMs < 0 || FNoAnswerShown || ActivePage() != pgProgress) return;
    // A short series of failures is not shown, since the link may recover with an "ok" line before
    // the time is up.
    if (NowMs() - FNoAnswerSinceMs < NoAnswerAfterMs) return;
    FNoAnswerShown = true;
    // Has to be saved before the next line overwrites it, for WatchReport to restore.
    FJobText = lblInfo->text();
    lblInfo->setText(Q(rsNoAnswer));
}

void TReaderFrame::WMCommThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmSTARTED:
        lblInfo->setText(Q(m.lParam == 2 ? rsReadData : rsReadInfo));
        // Each job starts without an open failure. The flag goes as well, or the next "ok" line
        // would replace the new text with the one saved in an earlier job.
        FNoAnswerSinceMs = -1;
        FNoAnswerShown = false;
        FChangeBR = 0;
        ShowPage(pgProgress);
        break;
    case tmPROGRESS:
        omeProgress->setValue(static_cast<int>(m.lParam));
        ShowTitleProgress(static_cast<int>(m.lParam));
        break;
    case tmBAUDRATE:
        // The count of changes since the job started follows the rate: if the second change goes
        // to 115200, the label reads "BR= 115200 /2".
        ++FChangeBR;
        lblBaudrate->setText(Q("BR= " + std::to_string(m.lParam) + " /" + std::to_string(FChangeBR)));
        break;
    case tmSERIAL_NO:
        SendAuditLogSN(static_cast<int>(m.lParam), "Read data");
        break;
    case tmERROR:
        // Cleared before any box opens. A box can keep the event loop running, and the cancel
        // button and the no-answer timer must then find no thread.
        FReaderCommThread = nullptr;
        RestoreTitle();
        if (m.lParam != 3) ShowError(static_cast<int>(m.lParam), m.sText);
        if (MultipleMode()) {
            // Only the loggers read completely stay: the one that failed goes
            // with whatever buffers it had filled.
            DropIncompleteLoggers();
            // Asked only after the incomplete logger is gone, so the answer counts complete
            // loggers. With at least one held, the user can go on or save.
            ShowPage(LoggersHeld() ? pgNext : pgStart);
        } else {
            ShowPage(pgStart);
        }
        break;
    case tmDONE:
        FReaderCommThread = nullptr;
        RestoreTitle();
        if (m.lParam == cmdREAD_INFO) InfoRead();
        else if (m.lParam == cmdREAD_DATA) DataRead();
        break;
    default:
        break;
    }
}

void TReaderFrame::InfoRead()
{
    // Three ways lead on from the header information: a further logger is matched by start time, a
    // FileMode other than 0 shows the record page, and FileMode 0 takes the newest record without
    // asking.
    if (MultipleMode() && FurtherLogger()) {
        // A further logger: it must be another one, with a recording that
        // started together with the first logger's.
        const bool bReadBefore = NewestLoggerReadBefore();
        // A logger read before is not searched, as its own recording could match the reference and
        // the same data would be read twice.
        const int found = bReadBefore ? -1 : SameStartRecord();
        if (found >= 0) {
            SelectSameStartRecord(found);
            // A further logger goes straight to the download: its record is already determined,
            // and the common file has its name or gets it when saving.
            StartDataThread();
        } else {
            ShowErrorText(bReadBefore ? rsAlreadyRead : rsNoMatchingRecord);
            // Only the rejected logger goes. Those held stay, and the next page lets the user
            // connect another one.
            DropNewestLogger();
            ShowPage(pgNext);
        }
    } else if (RegReader.FileMode != 0) {
        switch (FillRecordList()) {
        case TRecordList::Filled: ShowPage(pgInfo); break;
        case TRecordList::NoRecording:
            // An empty memory (a freshly formatted logger) is no failure: there is
            // nothing to read. A recording the user let run may have stored
            // nothing yet: the box says what to do.
            ShowErrorText(FRecordingKept ? GetExceptionText(20) + "\n" + rsRecordingHasNoData.Text()
                                         : GetExceptionText(20));
            ShowPage(pgStart);
            break;
        case TRecordList::Failed:
            ShowErrorText(rsRecordListError);
            ShowPage(pgStart);
            break;
        }
    } else if (SelectNewestRecord()) {
        ReadSelectedRecords();
    } else {
        ShowError(20, "");
        ShowPage(pgStart);
    }
}

void TReaderFrame::DataRead()
{
    // A single logger is saved at once. With several, the data wait until Save is pressed on the
    // next page, so that one save takes them all.
    if (!MultipleMode()) {
        StartSave();
        return;
    }
    if (const std::string sLine = LoggerRead(); !sLine.empty()) oedNext->appendPlainText(Q(sLine));
    ShowPage(pgNext);
}

// ---- the record page ----

bool TReaderFrame::AcceptChoice(int Checked)
{
    // Without a checked row there is nothing to read; the list stays for the choice.
    if (Checked > 0) return true;
    ShowErrorText(rsNoRecordChecked);
    return false;
}

void TReaderFrame::btnInfoOkClick()
{
    int checked = 0;
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        if (lvwInfoRecords->topLevelItem(i)->checkState(0) == Qt::Checked) ++checked;
    // The box is asked and not MultipleMode, because a derived window may set its mode only in
    // TakeChoice, which comes later.
    if (cbxMultipleQir->isChecked() && checked > 1) {
        ShowErrorText(rsOnlyOneRecord);
        return;
    }
    if (!AcceptChoice(checked)) return;
    // Disabled only after the choice has passed both tests; before that the user must still be
    // able to correct it.
    for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(false);
    // The ticks have to reach the data model first, as ReadSelectedRecords works on the selection
    // stored there.
    TakeChoice();
    ReadSelectedRecords();
}

void TReaderFrame::btnInfoCancelClick()
{
    for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(false);
    ShowPage(pgStart);
}

void TReaderFrame::btnInfoSelectClick()
{
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        lvwInfoRecords->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TReaderFrame::btnInfoDeselectClick()
{
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        lvwInfoRecords->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// ---- saving ----

void TReaderFrame::NameFiles()
{
    // FileMode 2 asks for each name. The modes 0 and 1 both name automatically and differ only in
    // whether the record page is shown.
    if (RegReader.FileMode == 2)
        AskFileNames();
    else
        AutoFileNames();
}

void TReaderFrame::AskEachFileName(int Count, const std::function<std::string(int)>& Proposal,
                                   const std::function<void(int, const std::string&)>& SetName,
                                   const std::function<void(int)>& Invalid, const std::string& sCannotCreate,
                                   const std::string& sSaveNamed, std::string& FileDir)
{
    // The empty files that reserve the chosen names go again when the naming
    // is cancelled.
    auto cancel = [this] {
        DropReservedFiles();
        throw EQir(21);
    };
    // Turns true when the user stops naming but keeps the files named so far. With five files, a
    // cancel at the third and Yes to the question, files 0 and 1 are saved and 2, 3 and 4 are
    // marked invalid without another dialog.
    bool bRestInvalid = false;
    for (int i = 0; i < Count; ++i) {
        if (bRestInvalid) {
            Invalid(i);
            continue;
        }
        const std::string sChosen = AskTakenFileName(Proposal(i), sCannotCreate);
        if (sChosen.empty()) {
            // At the first file nothing is named yet, so the question is left out. Since cancel
            // throws, the lines below run only after a Yes.
            if (i == 0 || QirDlg.ShowMsgBox(sSaveNamed, mtConfirmation, mbYesNo, mbYes) != mrYes) cancel();
            bRestInvalid = true;
            Invalid(i);
            continue;
        }
        SetName(i, sChosen);
        // Written back to the caller after each name, so its Proposal function can use the folder
        // for the next file.
        FileDir = GetFilePath(sChosen);
    }
}

std::string TReaderFrame::AskTakenFileName(const std::string& Proposal, const std::string& sCannotCreate)
{
    std::string sOffer = Proposal;
    // The loop ends in two ways: the user cancels, which gives an empty name, or the chosen name
    // is reserved. A name that cannot be taken is reported and offered again.
    for (;;) {
        std::string sChosen;
        if (!QirDlg.SaveQirFile(sOffer, false, sChosen)) return {};
        // An existing file keeps its contents until the measurement file
        // replaces it whole; one the user may not write is not taken.
        std::string sWhy;
        if (IsWriteProtected(sChosen)) sWhy = rsAfWriteProtected.Text();
        else if (ReserveFileName(sChosen, &sWhy)) return sChosen;
        ShowErrorText(FilledText(sCannotCreate, sChosen) + (sWhy.empty() ? "" : "\n" + sWhy));
        // The name again, where the dialog can show a folder.
        sOffer = CheckDirExists(GetFilePath(sChosen)) ? sChosen : GetFilePath(Proposal) + GetFileName(sChosen);
    }
}

void TReaderFrame::WMWorkThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmPROGRESS:
        omeSave->setValue(static_cast<int>(m.lParam));
        ShowTitleProgress(static_cast<int>(m.lParam));
        break;
    case tmFILE_SAVED:
        FileSaved(static_cast<int>(m.lParam));
        break;
    case tmERROR:
        // Cleared first for the same reason as the reader thread: the cancel button must find no
        // thread while an error box is open.
        FSaveFileThread = nullptr;
        RestoreTitle();
        // Codes 3 and 21 end the save without a box; 21 is also the code thrown when the naming is
        // cancelled.
        if (m.lParam != 3 && m.lParam != 21) ShowError(static_cast<int>(m.lParam), m.sText);
        ShowPage(pgStart);
        break;
    case tmDONE:
        FSaveFileThread = nullptr;
        RestoreTitle();
        // True means that the next record is already being downloaded. The finish page and the
        // programs wait until the last record is saved.
        if (ContinueAfterSave()) break;
        try {
            StartAfterSavePrograms();
        } catch (...) {
            // A program that cannot be started is no failure of the read-out.
        }
        ShowPage(pgFinish);
        break;
    default:
        break;
    }
}

void TReaderFrame::StartAfterSavePrograms()
{
    // The list is complete before pending events are handled, so an event cannot change it while
    // the programs are being started.
    const std::vector<TAfterSaveProgram> programs = ProgramsAfterSave();
    if (programs.empty()) return;
    QCoreApplication::processEvents();
    // Names go as arguments of their own: no shell, no quoting.
    for (const TAfterSaveProgram& p : programs) RunProgram(p.sProgram, p.Params);
}

// ---- the other pages ----

void TReaderFrame::btnNextContinueClick()
{
    for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(false);
    std::string sText, sPort;
    // The next page has a port box of its own, so a further logger may sit on another port than
    // the first.
    GetSelectedPort(*FPortCombo2, sText, sPort);
    StartInfoThread(sPort, sText);
}

void TReaderFrame::btnNextSaveClick()
{
    for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(false);
    StartSave();
}

// The loggers read so far are not cleared here but by the next click on Start.
void TReaderFrame::btnNextCancelClick() { ShowPage(pgStart); }

void TReaderFrame::btnFinishOkClick()
{
    btnFinishOk->setEnabled(false);
    ShowPage(pgStart);
}

void TReaderFrame::btnProgressCancelClick()
{
    btnProgressCancel->setEnabled(false);
    // The page does not change here; that follows from the thread's last message. The pointer is
    // already null if that message was handled before the click.
    if (FReaderCommThread) FReaderCommThread->Terminate();
}

void TReaderFrame::btnSaveCancelClick()
{
    btnSaveCancel->setEnabled(false);
    if (FSaveFileThread) FSaveFileThread->Terminate();
}

void TReaderFrame::btnStartReportClick()
{
    btnStartReport->setEnabled(false);
    ShowPage(pgReport);
}

void TReaderFrame::btnReportOKClick() { ShowPage(pgStart); }

void TReaderFrame::btnExitClick() { close(); }

// ---- ports ----

void TReaderFrame::PortChange() { RegCommon.sRegPort = cbxPort->currentText().toStdString(); }

void TReaderFrame::sbnInterfaceRefreshClick()
{
    // The search answers later through WMPortSearch, so the wish to see the list has to be
    // remembered until then.
    FShowInterfaceList = true;
    FPortSearch.Start(FHandle, mptLIST);
}

// The list should open only when the user has asked for it, not because a device was plugged in or
// removed.
void TReaderFrame::WMDeviceChange() { FShowInterfaceList = false; }

void TReaderFrame::WMPortSearch(const TMessage&)
{
    FillPortCombo(*FPortCombo);
    CopyPortsToNextPage(0);
    // The hint is for an empty box only: a port the loader handed over ("p:")
    // or the one remembered stands there even when the search missed it.
    lblNoPort->setVisible(cbxPort->count() == 0);
    if (FShowInterfaceList) {
        // Only the box on the visible page opens, and only if it has entries.
        if (ActivePage() == pgStart && cbxPort->count() > 0) cbxPort->showPopup();
        if (ActivePage() == pgNext && cbxPort2->count() > 0) cbxPort2->showPopup();
    }
}

void TReaderFrame::CopyPortsToNextPage(int Current)
{
    cbxPort2->clear();
    for (int i = 0; i < cbxPort->count(); ++i) cbxPort2->addItem(cbxPort->itemText(i), cbxPort->itemData(i));
    // With three ports, 5 becomes 2, and -1, the index of a box without a choice, becomes 0. An
    // empty box is left out because std::clamp needs an upper limit that is not below the lower
    // one.
    if (cbxPort2->count() > 0) cbxPort2->setCurrentIndex(std::clamp(Current, 0, cbxPort2->count() - 1));
}

// ---- closing ----

void TReaderFrame::CloseAccepted()
{
    // A closed window looks for no more ports.
    FDeviceTimer->stop();
    // The destructor ends the search once more, which covers a window that is destroyed without
    // having been closed.
    FPortSearch.End();
}
