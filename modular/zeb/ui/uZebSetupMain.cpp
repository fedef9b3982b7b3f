/*
 * Runs the main window of a logger setup program, from choosing a type to reading, starting,
 * formatting and writing internal values over a serial port. Actions end in StartJob, which
 * launches a communication thread on the shared FSetupData record. The thread's messages come back
 * through JobMessage and WMCommThread to JobDone or JobError, which choose the page, the status
 * line and the button state, and may start a follow-up job. FButtonState ties this together: 0 and
 * 1 belong to the type selection, 2 and 3 to the main view, and the odd ones mean a job is
 * running.
 */
#include "modular/zeb/ui/uZebSetupMain.h"
#include "foundation/uStreamErrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uInstallConfig.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular/zeb/uZebSetupCommThread.h"
#include "modular/zeb/uZebSetupTexts.h"
#include "modular/zeb/uZebSetupView.h"
#include "modular/zeb/ui/uZebOnline.h"
#include "device/uQirPortList.h"
#include "foundation/ui/uQtMessages.h"

using namespace zeb;

namespace zebui {

namespace {
// The texts are taken as UTF-8, which is what fromStdString expects.
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : setupui::TSetupWindow(parent)
{
    setObjectName("frmMain");
    BuildGroups();
    FOnline = new TfrmOnline(this);
    FormCreate();
}

// The job ends before the record it writes goes.
TfrmMain::~TfrmMain() { EndWindow(); }

// isHidden tells whether the group itself was hidden, so the answer is right even while the window
// is not yet on screen, when isVisible would be false.
bool TfrmMain::TypeSelectionShown() const { return !gbxSelectType->isHidden(); }

// Brings the window to its starting state. The type list gets its entries before LoadUiState,
// because selecting a row needs the row to exist.
void TfrmMain::FormCreate()
{
    LoadLanguageRes();
    setWindowTitle(Q("ZEB Setup  V" + GetFileVersionStr(ExeName())));
    bTypeQuery = true;
    if (GetParamValue("t:", "") == "n") {
        bTypeQuery = false;
        setWindowTitle(windowTitle() + Q(rsZebNoTypeQuery));
    }
    onbRecord->setCurrentWidget(pgEmpty);
    for (int i = 0; i < 3; ++i) lbxSelectType->addItem(Q(TypeListText(i)));
    for (auto* l : lblCHName) l->hide();
    for (auto* l : lblCH) l->hide();
    for (auto* c : chkCH) c->hide();
    LoadUiState();
    // The port given (or the last one used, when the system still has it)
    // stands in the box until a search fills it.
    std::string port = NormalPortName(GetParamValue("p:", ""));
    if (port.empty()) {
        std::vector<std::string> ports;
        GetSerialPorts(ports);
        const std::string stored = NormalPortName(RegCommon.sRegPort);
        if (std::find(ports.begin(), ports.end(), stored) != ports.end()) port = stored;
    }
    // The entry is added only to an empty box, so a list that is already there is left alone.
    if (cbxInterfacePort->count() == 0 && !port.empty()) cbxInterfacePort->addItem(Q(port), -1);
    // Class 102 ($6600) as well: the program sets up all three.
    SetValidClassCount(3);
    SetValidClass(0, 0x6400, 0, 0);
    SetValidClass(1, 0x6500, 0, 0);
    SetValidClass(2, 0x6600, 0, 0);
    ShowTypeSelection();
    SetButtons(0);
    ShowStatus("");
    bOnlineMode = false;

    FClock = new QTimer(this);
    connect(FClock, &QTimer::timeout, this, [this] { TimerTick(); });
    FClock->start(1000);
    // Called once by hand, otherwise date and time would stay blank until the first timeout a
    // second later.
    TimerTick();
    // A zero timer defers the first job until the event loop runs, so it doesn't start inside the
    // constructor.
    QTimer::singleShot(0, this, [this] { ApplicationIdle(); });
}

// Picks the first action from the "r:" parameter: "s" reads the whole logger, "o" goes straight to
// the online view, and other values or none call StartListOnce. FIdleDone makes a second call do
// nothing.
void TfrmMain::ApplicationIdle()
{
    if (FIdleDone) return;
    FIdleDone = true;
    const std::string r = GetParamValue("r:", "");
    if (r == "s") {
        StartJob(cJobReadAll, 3, rsZebStatusRead);
    } else if (r == "o") {
        bOnlineMode = true;
        StartJob(cJobReadRecordSetup, 3, rsZebStatusRead);
    } else {
        StartListOnce();
    }
}

void TfrmMain::TimerTick()
{
    const double now = Now();
    edtDate->setText(Q(ZebDateText(now)));
    edtTime->setText(Q(FormatDateTime("hh:nn:ss", now)));
}

// ---- jobs ----

void TfrmMain::StartJob(int Job, int State, const std::string& Status)
{
    // After a stop no further job starts (the read after a write, a box that
    // the stop answered with Cancel).
    if (Busy() || ClosingOnSignal()) return;
    SetButtons(State);
    ShowStatus(Status);
    // The callback has to know which handle it belongs to, but it is created before that handle
    // exists. The shared cell starts as null and is filled once the handle is constructed.
    auto self = std::make_shared<TQtWindowHandle*>(nullptr);
    auto* h = new TQtWindowHandle(this, [this, self](const TMessage& m) { JobMessage(*self, m); });
    *self = h;
    FJobHandle = h;
    auto* t = new TZebSetupCommThread(h->Handle(), nullptr, PortName());
    // The thread gets a pointer to FSetupData, not a copy, so the record must outlive the job.
    // State 3 keeps the main view's controls disabled meanwhile.
    t->Parameters(&FSetupData);
    TrackJob(t);
    t->Start(Job);
}

// Passes on messages of the current job only; one that arrives from an earlier job's handle is
// dropped.
void TfrmMain::JobMessage(TQtWindowHandle* Source, const TMessage& m)
{
    if (Source != FJobHandle || m.Msg != WM_COMM_THREAD) return;
    if (m.wParam == tmDONE || m.wParam == tmERROR) {
        // Cleared before the message is handled, because JobDone may start the next job and set
        // FJobHandle anew. Clearing it afterwards would lose that job's messages.
        FJobHandle = nullptr;
        // This code runs in a callback of the handle itself, so the handle is deleted later from
        // the event loop, not here.
        Source->deleteLater();
    }
    WMCommThread(m);
}

// Sets the controls for one of four states: 0 type selection ready, 1 type selection with a job
// running, 2 main view ready, 3 main view with a job running. States 0 and 1 leave the main view's
// controls as they were, and 2 and 3 do the same for the type selection.
void TfrmMain::SetButtons(int State)
{
    FButtonState = State;
    const bool running = State == 1 || State == 3;
    cbxInterfacePort->setEnabled(!running);
    sbnInterfaceRefresh->setEnabled(!running);
    btnCancel->setVisible(running);
    btnExit->setVisible(!running);
    if (State == 2 || State == 3) {
        gbxRecord->setEnabled(State == 2);
        for (QWidget* w : std::initializer_list<QWidget*>{btnRead, btnOnline, btnStart, btnStop, btnFormat,
                                                          btnInternRead, btnInternWrite, btnSleep})
            w->setEnabled(State == 2);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{lbxSelectType, btnSelectRead, btnSelectType})
            w->setEnabled(State == 0);
    }
    if (running) setCursor(Qt::WaitCursor);
    else unsetCursor();
}

// The meaning of lParam depends on wParam: the job number for tmDONE, the error code for tmERROR
// and the bar position for tmPROGRESS.
void TfrmMain::WMCommThread(const TMessage& m)
{
    try {
        if (m.wParam == tmDONE) JobDone(static_cast<int>(m.lParam));
        else if (m.wParam == tmERROR) JobError(static_cast<int>(m.lParam), m.sText);
        else if (m.wParam == tmPROGRESS) pgbFormat->setValue(static_cast<int>(m.lParam));
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TfrmMain::JobDone(int Job)
{
    // Ready state and "OK" are set first, so that the cases below can override them: an unknown
    // type goes back to state 0, a follow-up job to state 3.
    SetButtons(2);
    ShowStatus(rsZebOk);
    switch (Job) {
    case cJobReadType:
        SetTypeRead();
        break;
    case cJobFormat:
        pgbFormat->setValue(pgbFormat->maximum());
        // Remembers the finished format across the read that follows, so that the bar is set to
        // full again when cJobReadAll ends. JobError clears it if that read fails.
        FFormatRead = true;
        [[fallthrough]];
    case cJobWriteSetup:
    case cJobStop:
        // The state, free capacity and remaining time shown are those the
        // logger now has, not the ones read before the change.
        StartJob(cJobReadAll, 3, rsZebStatusRead);
        break;
    case cJobReadIntern:
        ShowInternPage();
        break;
    case cJobReadAll:
        // The values are shown only for a known type; otherwise SetTypeRead has already gone back
        // to the type selection.
        if (SetTypeRead()) ShowSetupData();
        if (FFormatRead) pgbFormat->setValue(pgbFormat->maximum());
        FFormatRead = false;
        break;
    case cJobReadRecordSetup:
        SetTypeRead();
        // The view is modal: open it once this message has been handled. Till
        // then the window stays busy, so that no other job (a Format whose
        // question is open meanwhile) starts between the read and its sequel.
        FOnlineNext = true;
        // SetTypeRead left state 2 for a known type and 0 for an unknown one. Only 2 is raised to
        // 3, and the deferred call below lowers it again.
        SetButtons(FButtonState == 2 ? 3 : FButtonState);
        QTimer::singleShot(0, this, [this] {
            FOnlineNext = false;
            if (ClosingOnSignal()) return;
            if (FButtonState == 3) SetButtons(2);
            FOnline->Start(PortName(), &FSetupData);
            // In online mode the window closes once the view returns, and then the optional
            // callback runs. Otherwise the logger is read again, so that the main view shows its
            // present state.
            if (bOnlineMode) {
                close();
                if (OnOnlineModeEnd) OnOnlineModeEnd();
            } else {
                StartJob(cJobReadAll, 3, rsZebStatusRead);
            }
        });
        break;
    default: // 7, 10
        break;
    }
}

void TfrmMain::JobError(int Code, const std::string& sText)
{
    // The read after a format may be what failed; a flag left set would fill the bar after some
    // later, unrelated read.
    FFormatRead = false;
    QApplication::beep();
    auto box = [](const std::string& s) { QirDlg.ShowErrMsg(s); };
    switch (Code) {
    case 3:
        // A cancelled job gets a status text but no message box.
        ShowStatus(rsZebCancelled);
        break;
    case 2: { // the port cannot be opened: which one
        const std::string text = GetExceptionText(2, sText);
        box(text);
        // The status line takes only the first line of the message: "A\nB" gives "A". Without a
        // line break find returns npos and the whole text is used.
        ShowStatus(text.substr(0, text.find('\n')));
        break;
    }
    case 7:
        box(rsZebRecordOn);
        ShowStatus(rsZebRecordOnStatus);
        break;
    case 30:
        box(rsZebUnknownId);
        ShowStatus(rsZebUnknownIdStatus);
        break;
    case 41:
        box(rsZebFormatError);
        ShowStatus(rsZebFormatError);
        break;
    case 42: { // another logger on the port: read it first
        const std::string text = GetExceptionText(42);
        box(text);
        ShowStatus(text.substr(0, text.find('\n')));
        break;
    }
    case 60:
        box(rsZebOtherType);
        ShowStatus(rsZebOtherTypeStatus);
        // The view laid out does not fit this logger, so the user returns to the type selection,
        // and the return skips the common ending below.
        SetButtons(0);
        ShowTypeSelection();
        return;
    default:
        box(rsZebBadAnswer);
        ShowStatus(rsZebBadAnswer);
        if (TypeSelectionShown()) {
            SetButtons(0);
            ShowTypeSelection();
            return;
        }
        break;
    }
    // The state follows the page on show, so a failed job leaves the user where it was started.
    SetButtons(TypeSelectionShown() ? 0 : 2);
}

// ---- type and views ----

void TfrmMain::SetZebType(int Type)
{
    ShowStatus("");
    // A negative type, as when no list row is selected, is stored as 0xFFFF. Read back it is
    // 65535, which lies above ztCombined and so counts as unknown again.
    FSetupData.ZebType = static_cast<uint16_t>(Type < 0 ? 0xFFFF : Type);
    if (Type >= ztHumidity && Type <= ztCombined) {
        LayOutForType(Type);
        ShowMainView();
        SetButtons(2);
    } else {
        ShowStatus(rsZebUnknownType);
        ShowTypeSelection();
        SetButtons(0);
    }
}

// Applies the type the job put into the record and returns whether it is a known one.
bool TfrmMain::SetTypeRead()
{
    SetZebType(FSetupData.ZebType);
    if (FSetupData.ZebType > ztCombined) return false;
    // The job's "OK" stays: laying the window out clears the line.
    ShowStatus(rsZebOk);
    return true;
}

void TfrmMain::ShowTypeSelection() { ShowGroups(false); }
void TfrmMain::ShowMainView() { ShowGroups(true); }

void TfrmMain::ShowGroups(bool Main)
{
    gbxSelectType->setVisible(!Main);
    gbxInfo->setVisible(Main);
    gbxRecord->setVisible(Main);
    gbxFormat->setVisible(Main);
    gbxIntern->setVisible(Main && FInternal);
    // The window ends below the last group shown, when the view or the
    // logger's type changes what is shown (a read of the same logger keeps
    // the size the user gave the window), as far as the screen has room.
    const int view = Main ? 1 + FSetupData.ZebType : 0;
    // View 0 is the type selection and 1 + type a main view, so type 2 gives view 3. ZebType must
    // therefore be set before this is called, as SetZebType does.
    if (view == FSizedView) return;
    FSizedView = view;
    // Deferred so that the layout can take in the groups just shown or hidden before sizeHint is
    // asked.
    QTimer::singleShot(0, this, [this] {
        // Without this an earlier minimum height could keep the window from shrinking to a smaller
        // view.
        setMinimumHeight(0);
        FitOnScreen(this, QSize(width(), sizeHint().height()));
    });
}

void TfrmMain::btnSelectTypeClick()
{
    const int row = lbxSelectType->currentRow();
    SetZebType(row < 0 ? -1 : TypeOfListIndex(row));
}

// ---- actions ----

void TfrmMain::btnStartClick()
{
    GetSetupData();
    // An empty text means the setup is accepted; any other text is the reason shown to the user,
    // and nothing is sent.
    const std::string refused = CheckSetup(FSetupData, Now());
    if (!refused.empty()) {
        QApplication::beep();
        QirDlg.ShowMsg(refused, mtWarning);
        return;
    }
    StartJob(cJobWriteSetup, 3, rsZebStatusStart);
}

void TfrmMain::btnFormatClick()
{
    QMessageBox box(QMessageBox::Warning, Q(rsZebAttention), Q(rsZebFormatAsk1.Text() + "\n" + rsZebFormatAsk2.Text()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("FormatQuestion");
    // Pressing Enter by habit answers No, so it doesn't start the format.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) return;
    pgbFormat->setValue(0);
    StartJob(cJobFormat, 3, rsZebStatusFormat);
}

void TfrmMain::btnInternWriteClick()
{
    FSetupData.InternType = static_cast<uint16_t>(osfType->value());
    FSetupData.InternSN = static_cast<uint32_t>(osfSN->value());
    FSetupData.BatSoll = static_cast<uint16_t>(osfBatSoll->value());
    FSetupData.BatIst = static_cast<uint16_t>(osfBatIst->value());
    FSetupData.SMB_X = static_cast<int16_t>(ValidateEdit1->IntValue());
    FSetupData.SMB_Y = static_cast<int16_t>(ValidateEdit2->IntValue());
    FSetupData.SMB_Z = static_cast<int16_t>(ValidateEdit3->IntValue());
    // Packs three switches into one value: bit 0 from RadioButton2, bit 1 from CheckBox1, bit 7
    // from chkSMBRange. With RadioButton2 and chkSMBRange set, the result is 1 + 128 = 129.
    FSetupData.Intersema = static_cast<uint16_t>((RadioButton2->isChecked() ? 1 : 0) +
                                                 (CheckBox1->isChecked() ? 2 : 0) +
                                                 (chkSMBRange->isChecked() ? 128 : 0));
    StartJob(cJobWriteIntern, 3, rsZebStatusWrite);
}

// ---- settings ----

void TfrmMain::LoadUiState()
{
    iSetupIntern = RegCommon.iRegIntern;
    FInternal = IsInternAccessCode(iSetupIntern);
    const TRegZebSetup& r = RegZebSetup;
    // A stored row outside 0 to 2 falls back to the first entry.
    lbxSelectType->setCurrentRow(r.Type >= 0 && r.Type < 3 ? r.Type : 0);
    const bool ch[6] = {r.RecCH1, r.RecCH2, r.RecCH3, r.RecCH4, r.RecCH5, r.RecCH6};
    for (int i = 0; i < 6; ++i) chkCH[size_t(i)]->setChecked(ch[i]);
    // An index can be selected only once the box has entries, so the stored one is parked in a
    // property of the widget.
    cbxRate->setProperty("restore", r.MeasRate);
    cbxRecRate->setProperty("restore", r.RecRate);
    chkLED->setChecked(r.RecLED);
    RadioButton4->setChecked(r.Mode == 1);
    RadioButton3->setChecked(r.Mode != 1);
    ValidateEdit4->SetIntValue(r.MeasRate2);
    CheckBox2->setChecked(r.RecLED2);
    osfHr->setValue(r.MeasRateHr);
    osfMin->setValue(r.MeasRateMin);
    osfSec->setValue(r.MeasRateSec);
}

// Counterpart of LoadUiState: copies the controls into the global RegZebSetup and RegCommon
// records.
void TfrmMain::SaveUiState()
{
    TRegZebSetup& r = RegZebSetup;
    r.Type = lbxSelectType->currentRow();
    bool* ch[6] = {&r.RecCH1, &r.RecCH2, &r.RecCH3, &r.RecCH4, &r.RecCH5, &r.RecCH6};
    for (int i = 0; i < 6; ++i) *ch[i] = chkCH[size_t(i)]->isChecked();
    // An empty box has index -1. Skipping it keeps the stored rate when the boxes were not filled
    // in this session.
    if (cbxRate->count() > 0) r.MeasRate = cbxRate->currentIndex();
    if (cbxRecRate->count() > 0) r.RecRate = cbxRecRate->currentIndex();
    r.RecLED = chkLED->isChecked();
    r.Mode = RadioButton4->isChecked() ? 1 : 0;
    r.MeasRate2 = ValidateEdit4->IntValue();
    r.RecLED2 = CheckBox2->isChecked();
    r.MeasRateHr = osfHr->value();
    r.MeasRateMin = osfMin->value();
    r.MeasRateSec = osfSec->value();
    std::string port = PortName();
    // With no port chosen, the last known one stays stored.
    if (!port.empty()) RegCommon.sRegPort = port;
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // A stop (a logout, a script's kill, Ctrl+C) asks nothing: the job ends as
    // Cancel ends it and the window closes.
    if (Busy() && !ClosingOnSignal() && QMessageBox::question(this, windowTitle(), Q(rsZebCloseAsk), QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) != QMessageBox::Yes) {
        // Ignoring the event keeps the window open, and the job runs on.
        e->ignore();
        return;
    }
    // The frame ends the job and waits for it (Closing), then the port search.
    setupui::TSetupWindow::closeEvent(e);
}

// The order matters: SaveUiState fills the records before WriteSettings is called, otherwise the
// settings of this session would be missed. The base class comes last.
void TfrmMain::Closing()
{
    FClock->stop();
    SaveUiState();
    WriteSettings("QirZeb_set_up.exe");
    setupui::TSetupWindow::Closing();
}

} // namespace zebui
