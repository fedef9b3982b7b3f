#include "readers/ui/uMain.h"
#include "readers/ui/uCloseQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "device/uBufferData.h"
#include "device/uQir.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uLogging.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "readers/uReaderCommThread.h"
#include "readers/uRecord.h"
#include "readers/uSaveFileThread.h"

TResString rsLabel5("Serieller Port");
TResString rsBtnStart("&Start");
TResString rsBtnExit("Be&enden");
TResString rsBtnStartReport("&Report");
TResString rsLabel7("Report :");
TResString rsReadInfo("Kopfinformationen werden eingelesen ..");
TResString rsReadData("Daten werden eingelesen ..");
TResString rsLabel8("Erstelle Datei(en)..");
TResString rsRecordListError("Kann Record-Liste nicht erstellen !");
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
TResString rsNoFreeFileName("Es ist kein freier Dateiname für \"%s\" mehr vorhanden !");
TResString rsNoAnswer("Der Logger antwortet nicht !");

namespace {

// Log lines and names of saved files travel from the workers to the window as
// posted messages, so a callback never touches a window that is gone.
constexpr unsigned WM_READER_REPORT = WM_USER + 100;
constexpr unsigned WM_READER_SAVE_INFO = WM_USER + 101;

// Multiple-logger mode: recordings that started less than this apart belong together.
constexpr double cMultipleQirWindowSec = 300.0;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A failure the window shows with its own text.
class EReaderWindow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string FilledText(const std::string& sPattern, const std::string& sValue)
{
    std::string s = sPattern;
    const auto pos = s.find("%s");
    if (pos != std::string::npos) s.replace(pos, 2, sValue);
    return s;
}

QPushButton* Button(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

QLabel* Label(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QPlainTextEdit* Editor(const char* name, QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    return e;
}

QProgressBar* Meter(const char* name, QWidget* parent)
{
    auto* m = new QProgressBar(parent);
    m->setObjectName(name);
    m->setRange(0, 100);
    m->setValue(0);
    return m;
}

QToolButton* RefreshButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("↻"));
    return b;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool bStretchFirst = false)
{
    auto* row = new QHBoxLayout;
    if (bStretchFirst) row->addStretch(1);
    for (QWidget* w : widgets) row->addWidget(w);
    return row;
}

} // namespace

TfrmMain::TfrmMain(TReaderProgram Program, QWidget* parent)
    : QWidget(parent), FProgram(std::move(Program)), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmMain");
    RunProgram = [](const std::string& sName, const std::vector<std::string>& Params) {
        return RunSuiteProgram(sName, Params);
    };

    // ---- the pages ----
    OvcNotebook1 = new QStackedWidget(this);
    OvcNotebook1->setObjectName("OvcNotebook1");
    auto* top = new QVBoxLayout(this);
    top->addWidget(OvcNotebook1);

    auto page = [this](const char* name) {
        auto* w = new QWidget(OvcNotebook1);
        w->setObjectName(name);
        OvcNotebook1->addWidget(w);
        return w;
    };

    QWidget* pgStart = page("pgStart");
    Label5 = Label("Label5", pgStart);
    sbnInterfaceRefresh = RefreshButton("sbnInterfaceRefresh", pgStart);
    cbxPort = new QComboBox(pgStart);
    cbxPort->setObjectName("cbxPort");
    cbxPort->setMinimumWidth(320);
    btnStart = Button("btnStart", pgStart);
    btnExit = Button("btnExit", pgStart);
    btnStartReport = Button("btnStartReport", pgStart);
    {
        auto* l = new QVBoxLayout(pgStart);
        l->addWidget(Label5);
        // Each port box lies right of its refresh button, as high as the button.
        auto* portRow = Row({sbnInterfaceRefresh, cbxPort});
        portRow->setStretch(1, 1);
        l->addLayout(portRow);
        l->addStretch(1);
        l->addLayout(Row({btnStartReport, btnStart, btnExit}, true));
    }

    QWidget* pgInfo = page("pgInfo");
    Label6 = Label("Label6", pgInfo);
    lvwInfoRecords = new QTreeWidget(pgInfo);
    lvwInfoRecords->setObjectName("lvwInfoRecords");
    lvwInfoRecords->setRootIsDecorated(false);
    lvwInfoRecords->setColumnCount(4);
    lvwInfoRecords->header()->setSectionsClickable(false);
    btnInfoSelect = Button("btnInfoSelect", pgInfo);
    btnInfoDeselect = Button("btnInfoDeselect", pgInfo);
    btnInfoOK = Button("btnInfoOK", pgInfo);
    btnInfoCancel = Button("btnInfoCancel", pgInfo);
    cbxInfoDetails = new QCheckBox(pgInfo);
    cbxInfoDetails->setObjectName("cbxInfoDetails");
    cbxInfoDetails->hide();
    cbxMultipleQir = new QCheckBox(pgInfo);
    cbxMultipleQir->setObjectName("cbxMultipleQir");
    {
        auto* l = new QVBoxLayout(pgInfo);
        l->addWidget(Label6);
        l->addWidget(lvwInfoRecords, 1);
        l->addWidget(cbxInfoDetails);
        l->addWidget(cbxMultipleQir);
        auto* buttons = Row({btnInfoSelect, btnInfoDeselect});
        buttons->addStretch(1);
        buttons->addWidget(btnInfoOK);
        buttons->addWidget(btnInfoCancel);
        l->addLayout(buttons);
    }

    QWidget* pgFinish = page("pgFinish");
    Label2 = Label("Label2", pgFinish);
    Label1 = Label("Label1", pgFinish);
    Label1->setWordWrap(true);
    Label1->setVisible(FProgram.bAccelerationNote);
    oedResult = Editor("oedResult", pgFinish);
    btnFinishOk = Button("btnFinishOk", pgFinish);
    {
        auto* l = new QVBoxLayout(pgFinish);
        l->addWidget(Label2);
        l->addWidget(oedResult, 1);
        l->addWidget(Label1);
        l->addLayout(Row({btnFinishOk}, true));
    }

    QWidget* pgProgress = page("pgProgress");
    omeProgress = Meter("omeProgress", pgProgress);
    lblInfo = Label("lblInfo", pgProgress);
    lblBaudrate = Label("lblBaudrate", pgProgress);
    btnProgressCancel = Button("btnProgressCancel", pgProgress);
    {
        auto* l = new QVBoxLayout(pgProgress);
        l->addStretch(1);
        l->addWidget(lblInfo);
        l->addWidget(omeProgress);
        l->addWidget(lblBaudrate);
        l->addStretch(1);
        l->addLayout(Row({btnProgressCancel}, true));
    }

    QWidget* pgReport = page("pgReport");
    Label7 = Label("Label7", pgReport);
    oedReport = Editor("oedReport", pgReport);
    btnReportOK = Button("btnReportOK", pgReport);
    {
        auto* l = new QVBoxLayout(pgReport);
        l->addWidget(Label7);
        l->addWidget(oedReport, 1);
        l->addLayout(Row({btnReportOK}, true));
    }

    QWidget* pgSave = page("pgSave");
    Label8 = Label("Label8", pgSave);
    omeSave = Meter("omeSave", pgSave);
    btnSaveCancel = Button("btnSaveCancel", pgSave);
    {
        auto* l = new QVBoxLayout(pgSave);
        l->addStretch(1);
        l->addWidget(Label8);
        l->addWidget(omeSave);
        l->addStretch(1);
        l->addLayout(Row({btnSaveCancel}, true));
    }

    QWidget* pgNext = page("pgNext");
    lblNextTitle = Label("lblNextTitle", pgNext);
    oedNext = Editor("oedNext", pgNext);
    sbnInterfaceRefresh2 = RefreshButton("sbnInterfaceRefresh2", pgNext);
    cbxPort2 = new QComboBox(pgNext);
    cbxPort2->setObjectName("cbxPort2");
    btnNextContinue = Button("btnNextContinue", pgNext);
    btnNextSave = Button("btnNextSave", pgNext);
    btnNextCancel = Button("btnNextCancel", pgNext);
    {
        auto* l = new QVBoxLayout(pgNext);
        l->addWidget(lblNextTitle);
        l->addWidget(oedNext, 1);
        auto* portRow = Row({sbnInterfaceRefresh2, cbxPort2});
        portRow->setStretch(1, 1);
        l->addLayout(portRow);
        l->addLayout(Row({btnNextContinue, btnNextSave, btnNextCancel}, true));
    }
    // The port boxes take the height of their refresh buttons.
    for (QToolButton* b : {sbnInterfaceRefresh, sbnInterfaceRefresh2})
        b->setFixedHeight(cbxPort->sizeHint().height());

    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName("CloseTimer");
    CloseTimer->setInterval(1000);
    FDeviceTimer = new QTimer(this);
    FDeviceTimer->setInterval(1000);
    FNoAnswerTimer = new QTimer(this);
    FNoAnswerTimer->setInterval(500);

    FPortCombo = std::make_unique<TPortComboBox>(cbxPort);
    FPortCombo2 = std::make_unique<TPortComboBox>(cbxPort2);
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });

    // Every handler shows its failure as the suite does: the text of an EQir
    // code (none for a user abort), the general text for anything else.
    auto guarded = [this](void (TfrmMain::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const EQir& e) {
                if (e.iException != 3 && e.iException != 21) ShowError(e.iException, e.what());
            } catch (const EReaderWindow& e) {
                ShowErrorText(e.what());
            } catch (const std::exception& e) {
                ShowErrorText(GetOtherExceptionText(e.what()));
            }
        };
    };
    connect(btnStart, &QPushButton::clicked, this, guarded(&TfrmMain::btnStartClick));
    connect(btnExit, &QPushButton::clicked, this, guarded(&TfrmMain::btnExitClick));
    connect(btnStartReport, &QPushButton::clicked, this, guarded(&TfrmMain::btnStartReportClick));
    connect(cbxPort, &QComboBox::currentIndexChanged, this, guarded(&TfrmMain::PortChange));
    connect(sbnInterfaceRefresh, &QToolButton::clicked, this, guarded(&TfrmMain::sbnInterfaceRefreshClick));
    connect(sbnInterfaceRefresh2, &QToolButton::clicked, this, guarded(&TfrmMain::sbnInterfaceRefreshClick));
    connect(btnInfoOK, &QPushButton::clicked, this, guarded(&TfrmMain::btnInfoOkClick));
    connect(btnInfoCancel, &QPushButton::clicked, this, guarded(&TfrmMain::btnInfoCancelClick));
    connect(btnInfoSelect, &QPushButton::clicked, this, guarded(&TfrmMain::btnInfoSelectClick));
    connect(btnInfoDeselect, &QPushButton::clicked, this, guarded(&TfrmMain::btnInfoDeselectClick));
    connect(btnNextContinue, &QPushButton::clicked, this, guarded(&TfrmMain::btnNextContinueClick));
    connect(btnNextSave, &QPushButton::clicked, this, guarded(&TfrmMain::btnNextSaveClick));
    connect(btnNextCancel, &QPushButton::clicked, this, guarded(&TfrmMain::btnNextCancelClick));
    connect(btnFinishOk, &QPushButton::clicked, this, guarded(&TfrmMain::btnFinishOkClick));
    connect(btnProgressCancel, &QPushButton::clicked, this, guarded(&TfrmMain::btnProgressCancelClick));
    connect(btnReportOK, &QPushButton::clicked, this, guarded(&TfrmMain::btnReportOKClick));
    connect(btnSaveCancel, &QPushButton::clicked, this, guarded(&TfrmMain::btnSaveCancelClick));
    connect(CloseTimer, &QTimer::timeout, this, guarded(&TfrmMain::CloseTimerTimer));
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
    FTitle = ValidatedCaption(FProgram.sProgramTitle + "V" + GetFileVersionStr(ExeName()) + FTitle);
    SetCaptionText("");
    SetAppTitle(FProgram.sAppTitle);

    btnStartReport->setVisible(RegReader.Report);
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

    if (GetParamValue("r:", "") == "r") {
        lblInfo->setText(Q(rsReadInfo));
        ShowPage(TfrmMain::pgProgress);
        FStartTag = 1;
    } else {
        ShowPage(TfrmMain::pgStart);
        FStartTag = 0;
    }
    // The port the loader found ("p:", "n:") stands in the box and the caption
    // at once, not only after the first search.
    if (const std::string sPort = RememberedPort(); !sPort.empty()) {
        const std::string sText = RememberedPortText().empty() ? sPort : RememberedPortText();
        if (cbxPort->count() == 0) {
            cbxPort->addItem(Q(sText), -1);
            cbxPort->setCurrentIndex(0);
        }
        SetCaptionText("[" + sText + "]");
    }
    FNoAnswerTimer->start();
    // The first idle moment: the event loop runs this once the window is up.
    QTimer::singleShot(0, this, guarded(&TfrmMain::ApplicationEvents1Idle));
    FDeviceTimer->start();
    resize(560, 400);
}

TfrmMain::~TfrmMain()
{
    FDeviceTimer->stop();
    FNoAnswerTimer->stop();
    CloseTimer->stop();
    FPortSearch.End();
    WaitForThreads();
    *FAlive = false;
    if (!IsValidatedBuild) RegReader.MultipleQir = cbxMultipleQir->isChecked();
}

void TfrmMain::WaitForThreads()
{
    // The threads free themselves; their OnTerminate (run on this thread) clears
    // the fields, so waiting means serving the synchronised calls until then.
    if (FReaderCommThread) FReaderCommThread->Terminate();
    if (FSaveFileThread) FSaveFileThread->Terminate();
    for (int i = 0; (FReaderCommThread || FSaveFileThread) && i < 12000; ++i) CheckSynchronize(5);
}

int TfrmMain::ActivePage() const { return OvcNotebook1->currentIndex(); }

void TfrmMain::LoadLanguageRes()
{
    Label5->setText(Q(rsLabel5));
    btnStart->setText(Q(rsBtnStart));
    btnExit->setText(Q(rsBtnExit));
    btnStartReport->setText(Q(rsBtnStartReport));
    Label7->setText(Q(rsLabel7));
    Label8->setText(Q(rsLabel8));
    Label6->setText(Q(rsLabel6));
    btnInfoSelect->setText(Q(rsBtnInfoSelect));
    btnInfoDeselect->setText(Q(rsBtnInfoDeselect));
    lvwInfoRecords->setHeaderLabels({Q(rsColRecord), Q(rsColStartTime), Q(rsColPages), Q(rsColStatus)});
    btnInfoOK->setText(Q(rsOK));
    btnFinishOk->setText(Q(rsOK));
    btnReportOK->setText(Q(rsOK));
    btnInfoCancel->setText(Q(rsCancel));
    btnProgressCancel->setText(Q(rsCancel));
    btnSaveCancel->setText(Q(rsCancel));
    btnNextCancel->setText(Q(rsCancel));
    cbxMultipleQir->setText(Q(rsCbxMultipleQir));
    cbxInfoDetails->setText(Q(rsCbxInfoDetails));
    lblNextTitle->setText(Q(rsLblNextTitle));
    btnNextContinue->setText(Q(rsBtnNextContinue));
    btnNextSave->setText(Q(rsBtnNextSave));
    Label2->setText(Q(rsLabel2));
    Label1->setText(Q(rsAccelerationNote));
}

// ---- pages and titles ----

void TfrmMain::ShowPage(int Page)
{
    switch (Page) {
    case pgStart:
        unsetCursor();
        btnStart->setEnabled(true);
        btnStartReport->setEnabled(true);
        FPortSearch.StartListOnce(FHandle);
        setWindowTitle(Q(FTitle + "  "));
        break;
    case pgInfo:
        unsetCursor();
        for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(true);
        cbxInfoDetails->setChecked(false);
        break;
    case pgFinish:
        unsetCursor();
        btnFinishOk->setEnabled(true);
        break;
    case pgProgress:
        setCursor(Qt::WaitCursor);
        btnProgressCancel->setEnabled(true);
        omeProgress->setValue(0);
        break;
    case pgSave:
        setCursor(Qt::WaitCursor);
        btnSaveCancel->setEnabled(true);
        omeSave->setValue(0);
        break;
    case pgNext:
        unsetCursor();
        for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(true);
        break;
    default:
        break;
    }
    OvcNotebook1->setCurrentIndex(Page);
    QWidget* focus[] = {btnStart, btnInfoOK, btnFinishOk, btnProgressCancel, btnReportOK, btnSaveCancel};
    if (Page >= 0 && Page < 6) focus[Page]->setFocus();
}

void TfrmMain::SetCaptionText(const std::string& sText)
{
    std::string s = FTitle + "  " + sText;
    if (!RegCommon.bRegCheckRange) s += " *";
    setWindowTitle(Q(s));
}

void TfrmMain::SetAppTitle(const std::string& sTitle)
{
    // The text of the program's task-bar entry: the icon name of its window.
    FAppTitle = sTitle;
    setWindowIconText(Q(sTitle));
}

void TfrmMain::ShowTitleProgress(int Percent)
{
    if (Percent >= 0 && Percent <= 100) SetAppTitle(std::to_string(Percent) + " %");
}

void TfrmMain::RestoreTitle()
{
    SetAppTitle(FProgram.sAppTitle);
    if (isMinimized()) showNormal();
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
}

void TfrmMain::ShowError(int iCode, const std::string& sMsg) { ShowErrorText(GetExceptionText(iCode, sMsg)); }

void TfrmMain::ShowErrorText(const std::string& sText) { QirDlg.ShowErrMsg(sText); }

// ---- start ----

void TfrmMain::ApplicationEvents1Idle()
{
    if (FStartTag != 1) return;
    FStartTag = 0;
    btnStartClick();
}

void TfrmMain::btnStartClick()
{
    SendAuditLog("s");
    btnStart->setEnabled(false);
    btnStartReport->setEnabled(false);
    oedReport->clear();
    oedNext->clear();
    std::string sText, sPort;
    GetSelectedPort(*FPortCombo, sText, sPort);
    StartFirstLogger(sPort, sText);
}

void TfrmMain::StartFirstLogger(const std::string& sPort, const std::string& sText)
{
    QirList().Clear();
    RecInfoList().Clear();
    ReadBufferList().ClearAll();
    // A new read-out begins outside multiple-logger mode; OK on the record page
    // decides again.
    ReadBufferList().MultipleQir = TMultipleQir{};
    StartInfoThread(sPort, sText);
}

void TfrmMain::StartInfoThread(const std::string& sPort, const std::string& sText)
{
    FsPort = sPort;
    SetCaptionText("[" + sText + "]");
    StartReaderJob(cmdREAD_INFO);
}

TAddReport TfrmMain::ReportPoster() const
{
    return [h = FHandle](const std::string& s) { PostMessage(h, WM_READER_REPORT, 0, 0, s); };
}

TAddReport TfrmMain::SaveInfoPoster() const
{
    return [h = FHandle](const std::string& s) { PostMessage(h, WM_READER_SAVE_INFO, 0, 0, s); };
}

bool TfrmMain::AskStopRecordingBox()
{
    return QirDlg.ShowMsgBox(rsRecordActive, mtConfirmation, mbYesNo, mbNo) == mrYes;
}

void TfrmMain::KeepThread(TThread* Thread, TThread* TfrmMain::*Field)
{
    // The thread frees itself; its OnTerminate runs on this thread just before.
    std::weak_ptr<bool> alive = FAlive;
    Thread->OnTerminate = [this, alive, Field](TThread* done) {
        auto a = alive.lock();
        if (a && *a && this->*Field == done) this->*Field = nullptr;
    };
    this->*Field = Thread;
}

void TfrmMain::StartReaderJob(int Job)
{
    TReaderCommThread* t = FProgram.CreateReaderThread(FHandle, ReportPoster(), FsPort);
    t->bLowSpeed = F9600;
    t->OnAskStopRecording = AskStopRecordingBox;
    KeepThread(t, &TfrmMain::FReaderCommThread);
    t->Start(Job);
}

bool TfrmMain::MultipleMode() const { return ReadBufferList().MultipleQir.bActive; }

// ---- messages ----

void TfrmMain::OnMessage(const TMessage& m)
{
    try {
        switch (m.Msg) {
        case WM_COMM_THREAD: WMCommThread(m); break;
        case WM_WORK_THREAD: WMWorkThread(m); break;
        case WM_PORT_SEARCH: WMPortSearch(m); break;
        case WM_READER_REPORT:
            WatchReport(m.sText);
            AddReport(m.sText);
            break;
        case WM_READER_SAVE_INFO: AddSaveInfo(m.sText); break;
        default: break;
        }
    } catch (const EQir& e) {
        if (e.iException != 3 && e.iException != 21) ShowError(e.iException, e.what());
    } catch (const EReaderWindow& e) {
        ShowErrorText(e.what());
    } catch (const std::exception& e) {
        ShowErrorText(GetOtherExceptionText(e.what()));
    }
}

void TfrmMain::AddReport(const std::string& sText)
{
    if (RegReader.Report) oedReport->appendPlainText(Q(sText));
}

void TfrmMain::AddSaveInfo(const std::string& sText) { oedResult->appendPlainText(Q(sText)); }

void TfrmMain::RemoveLastLogger()
{
    TQir* last = QirList().Active();
    if (!last) return;
    ReadBufferList().RemoveQir(last);
    if (ReadBufferList().ActiveQir == last) ReadBufferList().ActiveQir = nullptr;
    QirList().Delete(QirList().ActiveNo());
}

void TfrmMain::WatchReport(const std::string& sText)
{
    // The link logs each failed exchange as "#<count>" and the recovery as
    // "ok <attempts>".
    if (!sText.empty() && sText[0] == '#') {
        if (FNoAnswerSinceMs < 0) FNoAnswerSinceMs = NowMs();
    } else if (sText.rfind("ok ", 0) == 0) {
        FNoAnswerSinceMs = -1;
        if (FNoAnswerShown) {
            FNoAnswerShown = false;
            lblInfo->setText(FJobText);
        }
    }
}

void TfrmMain::CheckNoAnswer()
{
    if (!FReaderCommThread) FNoAnswerSinceMs = -1;
    if (FNoAnswerSinceMs < 0 || FNoAnswerShown || ActivePage() != pgProgress) return;
    if (NowMs() - FNoAnswerSinceMs < NoAnswerAfterMs) return;
    FNoAnswerShown = true;
    FJobText = lblInfo->text();
    lblInfo->setText(Q(rsNoAnswer));
}

void TfrmMain::WMCommThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmSTARTED:
        lblInfo->setText(Q(m.lParam == 2 ? rsReadData : rsReadInfo));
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
        ++FChangeBR;
        lblBaudrate->setText(Q("BR= " + std::to_string(m.lParam) + " /" + std::to_string(FChangeBR)));
        break;
    case tmSERIAL_NO:
        SendAuditLogSN(static_cast<int>(m.lParam), "Read data");
        break;
    case tmERROR: {
        FReaderCommThread = nullptr;
        RestoreTitle();
        if (m.lParam != 3) ShowError(static_cast<int>(m.lParam), m.sText);
        if (MultipleMode()) {
            // Only the loggers read completely stay: the one that failed goes
            // with whatever buffers it had filled.
            while (QirList().Count() > FCompleteLoggers) RemoveLastLogger();
            RecInfoList().Clear();
            ShowPage(FCompleteLoggers >= 1 ? pgNext : pgStart);
        } else {
            ShowPage(pgStart);
        }
        break;
    }
    case tmDONE:
        FReaderCommThread = nullptr;
        RestoreTitle();
        if (m.lParam == 1) {
            if (MultipleMode() && FCompleteLoggers >= 1) {
                // A further logger: it must be another one, with a recording
                // that started together with the first logger's.
                TQir* newest = QirList().Active();
                bool bReadBefore = false;
                for (int i = 0; i < QirList().Count() - 1; ++i)
                    if (QirList().GetItem(i)->SN == newest->SN) bReadBefore = true;
                int found = -1;
                if (!bReadBefore) {
                    const double ref = ReadBufferList().MultipleQir.StartTime;
                    for (int i = 0; i < RecInfoList().Count() && found < 0; ++i) {
                        auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().GetItem(i));
                        if (r && std::fabs(r->StartTime() - ref) * 86400.0 < cMultipleQirWindowSec - 1e-6)
                            found = i;
                    }
                }
                if (found >= 0) {
                    for (int i = 0; i < RecInfoList().Count(); ++i) RecInfoList().GetItem(i)->Selected = i == found;
                    RecInfoList().SetActiveRecNo(found);
                    StartDataThread();
                } else {
                    ShowErrorText(bReadBefore ? rsAlreadyRead : rsNoMatchingRecord);
                    RecInfoList().Clear();
                    RemoveLastLogger();
                    ShowPage(pgNext);
                }
            } else if (RegReader.FileMode != 0) {
                if (FillRecordList()) {
                    ShowPage(pgInfo);
                } else {
                    ShowErrorText(rsRecordListError);
                    ShowPage(pgStart);
                }
            } else {
                if (RecInfoList().Count() == 0) {
                    ShowError(20, "");
                    ShowPage(pgStart);
                    return;
                }
                for (int i = 0; i < RecInfoList().Count(); ++i) RecInfoList().GetItem(i)->Selected = i == 0;
                StartReadData();
            }
        } else if (m.lParam == 2) {
            if (MultipleMode()) {
                if (FCompleteLoggers == 0)
                    if (auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().ActiveRec()))
                        ReadBufferList().MultipleQir.StartTime = r->StartTime();
                ++FCompleteLoggers;
                RecInfoList().Clear();
                if (TQir* q = QirList().Active()) oedNext->appendPlainText(Q("SN" + std::to_string(q->SN)));
                ShowPage(pgNext);
            } else {
                StartSave();
            }
        }
        break;
    default:
        break;
    }
}

bool TfrmMain::FillRecordList()
{
    lvwInfoRecords->clear();
    if (RecInfoList().Count() == 0) return false;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        auto* r = dynamic_cast<TRecInfoQir*>(RecInfoList().GetItem(i));
        if (!r) return false;
        auto* item = new QTreeWidgetItem(lvwInfoRecords);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(0, QString::number(i + 1));
        item->setText(1, Q(FormatDateTimeType(0, Date2000 + r->StartTime())));
        item->setText(2, QString::number(r->GetPageCount()));
        item->setText(3, Q(rsOK));
        item->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    QTreeWidgetItem* first = lvwInfoRecords->topLevelItem(0);
    lvwInfoRecords->setCurrentItem(first);
    first->setSelected(true);
    for (int c = 0; c < 4; ++c) lvwInfoRecords->resizeColumnToContents(c);
    return true;
}

// ---- the record page ----

void TfrmMain::btnInfoOkClick()
{
    int checked = 0;
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        if (lvwInfoRecords->topLevelItem(i)->checkState(0) == Qt::Checked) ++checked;
    if (cbxMultipleQir->isChecked() && checked > 1) {
        ShowErrorText(rsOnlyOneRecord);
        return;
    }
    // Without a checked row there is nothing to read.
    if (checked == 0) {
        ShowErrorText(rsNoRecordChecked);
        return;
    }
    ReadBufferList().MultipleQir.bActive = cbxMultipleQir->isChecked();
    FCompleteLoggers = 0;
    for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(false);
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        QTreeWidgetItem* item = lvwInfoRecords->topLevelItem(i);
        RecInfoList().GetItem(i)->Selected = item && item->checkState(0) == Qt::Checked;
    }
    StartReadData();
}

void TfrmMain::btnInfoCancelClick()
{
    for (QPushButton* b : {btnInfoSelect, btnInfoDeselect, btnInfoOK, btnInfoCancel}) b->setEnabled(false);
    ShowPage(pgStart);
}

void TfrmMain::btnInfoSelectClick()
{
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        lvwInfoRecords->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TfrmMain::btnInfoDeselectClick()
{
    for (int i = 0; i < lvwInfoRecords->topLevelItemCount(); ++i)
        lvwInfoRecords->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// ---- reading the data ----

void TfrmMain::StartReadData()
{
    oedResult->clear();
    RecInfoList().Start();
    try {
        if (RegReader.FileMode == 2)
            AskFileNames();
        else
            AutoFileNames();
    } catch (...) {
        ShowPage(pgStart);
        throw;
    }
    if (MultipleMode())
        if (TRecInfo* r = RecInfoList().ActiveRec()) ReadBufferList().FileNameEx = r->FileNameEx;
    StartDataThread();
}

void TfrmMain::StartDataThread()
{
    ReadBufferList().ActiveQir = QirList().Active();
    StartReaderJob(cmdREAD_DATA);
}

namespace {
// The automatic name of a record's file; false when every variant is taken.
bool AutoFileName(TRecInfo& Rec, bool bMultiple)
{
    TQir* qir = QirList().Active();
    auto* r = dynamic_cast<TRecInfoQir*>(&Rec);
    TFileNameEx& f = Rec.FileNameEx;
    f.path = RegCommon.sRegFileDir;
    f.name = MakeTimeFileName(RegCommon.sQir, qir ? qir->SN : 0, bMultiple ? "x" : "", r ? r->StartTime() : 0);
    f.cnt.clear();
    f.ext = RegCommon.sRegFileExt;
    return MakeUniqueFileName(f);
}
} // namespace

void TfrmMain::AutoFileNames()
{
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        TRecInfo* rec = RecInfoList().GetItem(i);
        if (!rec->Selected) continue;
        // Never overwrite an earlier read-out.
        if (!AutoFileName(*rec, MultipleMode()))
            throw EReaderWindow(FilledText(rsNoFreeFileName, GetFileNameEx(rec->FileNameEx)));
        CreateFileNameEx(rec->FileNameEx);
    }
}

void TfrmMain::AskFileNames()
{
    std::string sDir;
    for (int i = 0; i < RecInfoList().Count(); ++i) {
        TRecInfo* rec = RecInfoList().GetItem(i);
        if (!rec->Selected) continue;
        // The proposal is reserved only once the user has taken a name, so a
        // changed name leaves no empty file behind.
        AutoFileName(*rec, MultipleMode());
        if (!sDir.empty()) rec->FileNameEx.path = sDir;
        std::string sFile;
        if (!QirDlg.SaveQirFile(GetFileNameEx(rec->FileNameEx), false, sFile)) throw EQir(21);
        if (SplitFileNameEx(rec->FileNameEx, sFile)) CreateFileNameEx(rec->FileNameEx);
        sDir = rec->FileNameEx.path;
    }
}

// ---- saving ----

void TfrmMain::StartSave()
{
    ShowPage(pgSave);
    TBufferDataList& read = ReadBufferList();
    if (!MultipleMode())
        if (TRecInfo* r = RecInfoList().ActiveRec()) read.FileNameEx = r->FileNameEx;
    TBufferDataList& save = SaveBufferList();
    save.ClearAll();
    for (int i = 0; i < read.Count(); ++i) save.Add(read.GetItem(i));
    save.CopyFrom(read);
    TQir* qir = QirList().Active();
    TSaveFileThread* t =
        FProgram.CreateSaveThread(qir ? qir->ID_CLASS : 0, FHandle, ReportPoster(), SaveInfoPoster());
    t->sQir = RegCommon.sQir;
    t->bValidated = IsValidatedBuild;
    t->ProgramFile = ExeName();
    KeepThread(t, &TfrmMain::FSaveFileThread);
    t->Start();
}

void TfrmMain::WMWorkThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmPROGRESS:
        omeSave->setValue(static_cast<int>(m.lParam));
        ShowTitleProgress(static_cast<int>(m.lParam));
        break;
    case tmERROR:
        FSaveFileThread = nullptr;
        RestoreTitle();
        if (m.lParam != 3 && m.lParam != 21) ShowError(static_cast<int>(m.lParam), m.sText);
        ShowPage(pgStart);
        break;
    case tmDONE:
        FSaveFileThread = nullptr;
        RestoreTitle();
        ReadBufferList().ClearAll();
        if (!MultipleMode() && RecInfoList().Next()) {
            StartDataThread();
        } else {
            try {
                StartAfterSavePrograms();
            } catch (...) {
                // A program that cannot be started is no failure of the read-out.
            }
            ShowPage(pgFinish);
        }
        break;
    default:
        break;
    }
}

void TfrmMain::StartAfterSavePrograms()
{
    const int mode = RegReader.OutputMode;
    const bool bCsv = mode == 1 || mode == 3;
    const bool bViewer = mode == 2 || mode == 3;
    if (!bCsv && !bViewer) return;
    std::vector<std::string> files;
    if (MultipleMode()) {
        files.push_back(GetFileNameEx(ReadBufferList().FileNameEx));
    } else {
        for (int i = 0; i < RecInfoList().Count(); ++i)
            if (RecInfoList().GetItem(i)->Selected) files.push_back(GetFileNameEx(RecInfoList().GetItem(i)->FileNameEx));
    }
    QCoreApplication::processEvents();
    int viewers = 0;
    for (const std::string& f : files) {
        // Names go as arguments of their own: no shell, no quoting.
        if (bCsv) RunProgram("qir2csv.exe", {f, ReplaceFileExt(f, ".csv")});
        if (bViewer && viewers < 11) {
            RunProgram("qir_viewer.exe", {f});
            ++viewers;
        }
    }
}

// ---- the other pages ----

void TfrmMain::btnNextContinueClick()
{
    for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(false);
    std::string sText, sPort;
    GetSelectedPort(*FPortCombo2, sText, sPort);
    StartInfoThread(sPort, sText);
}

void TfrmMain::btnNextSaveClick()
{
    for (QPushButton* b : {btnNextContinue, btnNextSave, btnNextCancel}) b->setEnabled(false);
    StartSave();
}

void TfrmMain::btnNextCancelClick() { ShowPage(pgStart); }

void TfrmMain::btnFinishOkClick()
{
    btnFinishOk->setEnabled(false);
    ShowPage(pgStart);
}

void TfrmMain::btnProgressCancelClick()
{
    btnProgressCancel->setEnabled(false);
    if (FReaderCommThread) FReaderCommThread->Terminate();
}

void TfrmMain::btnSaveCancelClick()
{
    btnSaveCancel->setEnabled(false);
    if (FSaveFileThread) FSaveFileThread->Terminate();
}

void TfrmMain::btnStartReportClick()
{
    btnStartReport->setEnabled(false);
    ShowPage(pgReport);
}

void TfrmMain::btnReportOKClick() { ShowPage(pgStart); }

void TfrmMain::btnExitClick() { close(); }

// ---- ports ----

void TfrmMain::PortChange() { RegCommon.sRegPort = cbxPort->currentText().toStdString(); }

void TfrmMain::sbnInterfaceRefreshClick()
{
    FShowInterfaceList = true;
    FPortSearch.Start(FHandle, mptLIST);
}

void TfrmMain::WMDeviceChange() { FShowInterfaceList = false; }

void TfrmMain::WMPortSearch(const TMessage&)
{
    FillPortCombo(*FPortCombo);
    cbxPort2->clear();
    for (int i = 0; i < cbxPort->count(); ++i) cbxPort2->addItem(cbxPort->itemText(i), cbxPort->itemData(i));
    if (cbxPort2->count() > 0) cbxPort2->setCurrentIndex(0);
    if (FShowInterfaceList) {
        if (ActivePage() == pgStart && cbxPort->count() > 0) cbxPort->showPopup();
        if (ActivePage() == pgNext && cbxPort2->count() > 0) cbxPort2->showPopup();
    }
}

// ---- closing ----

void TfrmMain::closeEvent(QCloseEvent* e)
{
    btnExit->setEnabled(false);
    const bool ok = ReaderCloseQuery(
        FCanClose, FReaderCommThread || FSaveFileThread,
        [this] {
            if (FReaderCommThread) FReaderCommThread->Terminate();
            if (FSaveFileThread) FSaveFileThread->Terminate();
        },
        CloseTimer);
    e->setAccepted(ok);
    if (ok) {
        // A closed window looks for no more ports.
        FDeviceTimer->stop();
        FPortSearch.End();
    }
}

void TfrmMain::CloseTimerTimer()
{
    CloseTimer->stop();
    FCanClose = 10;
    close();
}
