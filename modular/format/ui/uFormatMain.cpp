/*
 * Shows the format window and runs one erase job at a time from it. The constructor builds the
 * widgets and then calls FormCreate, which fills in texts, title and ports. A click on Start
 * passes through the event filter, which notes the held keys, to btnStartClick, which asks for
 * confirmation or a module number and starts the thread. The thread answers by messages, which
 * WMCommThread turns into meter, status and button changes. FJobRunning ties this together: it is
 * set at the start and cleared only by the job's end message, not by Stop.
 */
#include "modular/format/ui/uFormatMain.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uResString.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "modular/format/uFormatCommThread.h"

namespace modformat {

// The trailing space separates the name from the version that FormCreate appends for the window
// title.
const char* const cFormatTitle = "QirKa Format ";

namespace {
constexpr const char* cWarning = "ACHTUNG\n"
                     "Es werden alle Daten im QIR unwiderruflich gelöscht !\n"
                     "Dieser Vorgang dauert ca. 15 s pro Modul und darf nicht abgebrochen werden !\n"
                     "Nach einem Abbruch kann der QIR nicht mehr korrekt speichern, daher muss vor einer Benutzung "
                     "des QIRs das Formatieren unbedingt erfolgreich abgeschlossen werden !";
TResString rsWarning(cWarning);
constexpr const char* cCloseQuestion = "Die Formatierung ist noch nicht beendet !\n\rMöchten Sie trotzdem das Programm beenden ?";
TResString rsCloseQuestion(cCloseQuestion);
constexpr const char* cStartQuestion = "Möchten Sie wirklich alle im QIR gespeicherten Daten löschen ?";
TResString rsStartQuestion(cStartQuestion);
constexpr const char* cStopQuestion = "Die Formatierung ist noch nicht beendet !\n\rMöchten Sie trotzdem abbrechen ?";
TResString rsStopQuestion(cStopQuestion);
constexpr const char* cExit = "Be&enden";
TResString rsExit(cExit);
constexpr const char* cStart = "&Start";
TResString rsStart(cStart);
constexpr const char* cStop = "Ab&bruch";
TResString rsStop(cStop);
constexpr const char* cFormatModule = "Formatiere Modul %s ..";
TResString rsFormatModule(cFormatModule);
constexpr const char* cFormatDone = "Formatierung erfolgreich beendet.";
TResString rsFormatDone(cFormatDone);
constexpr const char* cFormatCancelled = "Formatierung abgebrochen.";
TResString rsFormatCancelled(cFormatCancelled);
constexpr const char* cModuleCaption = "ACHTUNG: Interne Funktion !";
TResString rsModuleCaption(cModuleCaption);
constexpr const char* cModulePrompt = "Adresse (1..126) des zu formatierenden Moduls :";
TResString rsModulePrompt(cModulePrompt);
constexpr const char* cBadModule = "fehlerhafte Adress-Angabe";
TResString rsBadModule(cBadModule);
constexpr const char* cSerialPort = "Serieller Port";
TResString rsSerialPort(cSerialPort);
// The caption's version prefix, alike in both languages.
const char* const cVersionPrefix = "V";

// Each row ties a resource to its German default and its English text. A new resource string needs
// its own row here to have an English text.
const language1v1::TLanguageRes cTexts[] = {
    {&rsWarning, cWarning,
     "All data stored in the QIR will be permanently deleted! This process takes approx. 15s per module and must not "
     "be interrupted! The QIR will no longer be able to save properly following an abort and for this reason "
     "formatting must be successfully completed before the QIR can be used!"},
    {&rsCloseQuestion, cCloseQuestion, "Formatting is not complete! Are you sure you want to exit the program?"},
    {&rsStartQuestion, cStartQuestion, "Are you sure you want to delete all data saved in the QIR? "},
    {&rsStopQuestion, cStopQuestion, "Formatting not complete! Do you still want to cancel now?"},
    {&rsExit, cExit, "E&xit"},
    {&rsStart, cStart, "&Start"},
    {&rsStop, cStop, "&Cancel"},
    {&rsFormatModule, cFormatModule, "Formatting module %s"},
    {&rsFormatDone, cFormatDone, "Formatting successfully completed."},
    {&rsFormatCancelled, cFormatCancelled, "Formatting cancelled."},
    {&rsModuleCaption, cModuleCaption, "Attention: Internal function!"},
    {&rsModulePrompt, cModulePrompt, "Address (1..126) of the module to be formatted:"},
    {&rsBadModule, cBadModule, "Address error "},
    {&rsSerialPort, cSerialPort, "Serial port"},
};

constexpr TColor clLime = 0x00FF00;
// A TColor holds red in its lowest byte, the reverse of the usual RRGGBB notation, so 0x0000FF is
// red and not blue.
constexpr TColor clRed = 0x0000FF;
constexpr int cCloseDelayMs = 2000;
// All three keys must be held together for the single-module mode; btnStartClick compares the
// whole mask.
const Qt::KeyboardModifiers cInternalKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// fromStdString reads the bytes as UTF-8, which the umlauts in the texts need.
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The two lines of a message end in a line feed and a carriage return, as the
// texts are stored; on the screen that is one line break.
QString Lines(const std::string& s)
{
    QString t = Q(s);
    t.replace("\n\r", "\n");
    return t;
}
} // namespace

// The span points at a static table, so it stays valid after the call.
std::span<const language1v1::TLanguageRes> FormatLanguageTable() { return cTexts; }

TForm1::TForm1(QWidget* parent) : TReaderWindow(parent)
{
    setObjectName("Form1");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    CloseTimer->setObjectName("Timer1");
    CloseTimer->setInterval(cCloseDelayMs);

    auto* layout = new QVBoxLayout(this);
    auto* portRow = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    cbxPort = new QComboBox(this);
    cbxPort->setObjectName("cbxPort");
    // Editable so that a port missing from the list can be typed, and so that setCurrentText in
    // FormCreate can show such a port; a fixed list would ignore it.
    cbxPort->setEditable(true);
    cbxPort->setInsertPolicy(QComboBox::InsertAlphabetically);
    cbxPort->setMinimumWidth(200);
    Label1->setBuddy(cbxPort);
    portRow->addWidget(Label1);
    portRow->addWidget(cbxPort, 1);
    layout->addLayout(portRow);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet("QPlainTextEdit { color: #ff0000; font-weight: bold; }");
    Memo1->setMinimumHeight(120);
    layout->addWidget(Memo1);

    OvcMeter1 = new QProgressBar(this);
    OvcMeter1->setObjectName("OvcMeter1");
    OvcMeter1->setRange(0, 100);
    OvcMeter1->setFormat("%p %");
    layout->addWidget(OvcMeter1);

    auto* buttons = new QGridLayout;
    btnStart = new QPushButton(this);
    btnStart->setObjectName("btnStart");
    btnStop = new QPushButton(this);
    btnStop->setObjectName("btnStop");
    btnExit = new QPushButton(this);
    btnExit->setObjectName("btnExit");
    // Start and Stop share their place; one of them is shown.
    buttons->addWidget(btnStart, 0, 0);
    // Both buttons lie in the same grid cell, so whoever shows one must hide the other, as
    // ShowStart and btnStartClick do.
    buttons->addWidget(btnStop, 0, 0);
    buttons->setColumnStretch(1, 1);
    buttons->addWidget(btnExit, 0, 2);
    layout->addLayout(buttons);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(StatusBar1);

    // The clicked signal does not tell which modifier keys were held, so the filter has to pick
    // them up from the button's own events.
    btnStart->installEventFilter(this);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });

    // Comes after all widgets exist, because it writes to the labels, buttons, port box and meter.
    FormCreate();
    resize(520, sizeHint().height());
    // The size is frozen only now, because the height hint depends on the texts that FormCreate
    // has just set.
    setFixedSize(size());
}

TForm1::~TForm1() = default;

// Sets the texts that stay on the window. Status lines and questions are loaded at the moment they
// are shown.
void TForm1::LoadLanguageRes()
{
    Label1->setText(Q(LoadResText(rsSerialPort)));
    Memo1->setPlainText(Q(LoadResText(rsWarning)));
    btnExit->setText(Q(LoadResText(rsExit)));
    btnStart->setText(Q(LoadResText(rsStart)));
    btnStop->setText(Q(LoadResText(rsStop)));
}

void TForm1::FormCreate()
{
    CloseTimer->stop();
    LoadLanguageRes();
    FTitle = std::string(cFormatTitle) + cVersionPrefix + GetFileVersionStr(ExeName());
    setWindowTitle(Q(FTitle));
    SetAppTitle(cFormatTitle);

    FillPlainPortBox(cbxPort, RegCommon.sRegPort);

    ShowStart();
    SetMeter(0);
    SetStatus("");
    const std::string port = GetParamValue("p:", "");
    // Comes after the port box is filled, so a port given on the command line with p: replaces the
    // preselected one.
    if (!port.empty()) cbxPort->setCurrentText(Q(NormalPortName(port)));
}

std::string TForm1::StatusText() const { return StatusBar1->text().toStdString(); }

int TForm1::MeterPosition() const { return OvcMeter1->value(); }

void TForm1::SetStatus(const std::string& sText) { StatusBar1->setText(Q(sText)); }

// QProgressBar ignores a value outside its range and would keep the old position; clamped, 150
// shows as 100.
void TForm1::SetMeter(int Percent) { OvcMeter1->setValue(std::clamp(Percent, 0, 100)); }

void TForm1::SetMeterColor(TColor Color)
{
    FMeterColor = Color;
    OvcMeter1->setStyleSheet(QString("QProgressBar::chunk { background-color: %1; }")
                                 .arg(TColorToQColor(Color).name()));
}

// Runs after success and failure alike: the bar goes to its end in both cases, and only colour and
// status text tell them apart. The application title loses its percentage, and a minimized or
// covered window is brought forward.
void TForm1::FinishMeter()
{
    SetMeter(100);
    SetAppTitle(cFormatTitle);
    if (isMinimized()) showNormal();
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
}

// Called twice around a cancelled job: btnStopClick shows Start disabled, and the end message,
// having cleared FJobRunning, enables it.
void TForm1::ShowStart()
{
    btnStop->hide();
    btnStart->show();
    // A stopped job still ends at its next request: until its message has
    // come no second job is started on the logger.
    btnStart->setEnabled(!FJobRunning);
}

// Anything but an explicit yes counts as no.
bool TForm1::AskYesNo(const std::string& sText)
{
    return QirDlg.ShowMsgBox(Lines(sText).toStdString(), mtWarning, mbYesNo, mbNo) == mrYes;
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event)
{
    // The keys held when Start is clicked or pressed.
    if (Watched == btnStart) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        // A button emits clicked while it handles the release, and the filter sees that event
        // first, so btnStartClick finds the keys held at the release.
        case QEvent::MouseButtonRelease: FClickModifiers = static_cast<QMouseEvent*>(Event)->modifiers(); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: FClickModifiers = static_cast<QKeyEvent*>(Event)->modifiers(); break;
        default: break;
        }
    }
    // The event is only observed here; the base class decides whether it goes on to the button.
    return TReaderWindow::eventFilter(Watched, Event);
}

// Returns false when the dialog is cancelled or the text is no number, and then leaves nModul as
// it was. An entered 0 is accepted and means every module.
bool TForm1::AskModule(int& nModul)
{
    QInputDialog d(this);
    d.setObjectName("ModuleInput");
    d.setInputMode(QInputDialog::TextInput);
    d.setWindowTitle(Q(LoadResText(rsModuleCaption)));
    d.setLabelText(Q(LoadResText(rsModulePrompt)));
    d.setTextValue("");
    if (d.exec() != QDialog::Accepted) return false;
    int64_t v = 0;
    // The range is tested on the 64-bit value before the cast below: 3000000000 is reported as an
    // error instead of turning into another number.
    if (!TryStrToInt(d.textValue().toStdString(), v) || v < INT32_MIN || v > INT32_MAX) {
        QirDlg.ShowErrMsg(LoadResText(rsBadModule));
        return false;
    }
    // The job checks the number against the modules the logger has.
    nModul = static_cast<int>(v);
    return true;
}

void TForm1::btnStartClick()
{
    // Taken and cleared at once, so that keys noted for this click cannot count for a later one
    // that brings no key state of its own.
    const Qt::KeyboardModifiers keys = FClickModifiers;
    FClickModifiers = Qt::NoModifier;
    if (FJobRunning) return;
    SetMeter(0);
    SetAppTitle("0 %");
    SetStatus("");
    int nModul = 0;
    if ((keys & cInternalKeys) == cInternalKeys && !AskModule(nModul)) return;
    // Asked whenever every module would be erased, also after a 0 in the module dialog. A module
    // number such as 5 starts without this question.
    if (nModul == 0 && !AskYesNo(LoadResText(rsStartQuestion))) return;
    btnStart->hide();
    btnStop->show();
    SetMeterColor(clLime);
    auto* t = new modular::TFormatCommThread(FHandle, nullptr, PlainPortBoxPort(cbxPort));
    KeepThread(t, FJobThread);
    // Set before the thread starts, so that the end message, which clears it, cannot come first
    // and leave Start disabled.
    FJobRunning = true;
    t->Start(nModul);
}

void TForm1::btnStopClick()
{
    if (!AskYesNo(LoadResText(rsStopQuestion))) return;
    // The job may have ended while the question was open: its outcome stays.
    if (!FJobRunning) return;
    // Terminate only requests the end. FJobRunning stays true, so the ShowStart below leaves Start
    // disabled until the job has reported.
    if (FJobThread) FJobThread->Terminate();
    ShowStart();
    SetMeterColor(clRed);
    SetStatus(LoadResText(rsFormatCancelled));
}

// Tells whether the window may close: at once when no job runs, otherwise only if the user says
// yes.
bool TForm1::StopJobsForClose()
{
    // The job's end message is on its way: nothing to ask.
    if (!FJobRunning) return true;
    return AskYesNo(LoadResText(rsCloseQuestion));
}

void TForm1::OnMessage(const TMessage& m)
{
    if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
}

void TForm1::WMCommThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmDONE:
    case tmERROR: {
        // Must be cleared before ShowStart, which enables Start according to it.
        FJobRunning = false;
        const bool ok = m.wParam == tmDONE;
        ShowStart();
        FinishMeter();
        // Success leaves the colour alone, so the bar keeps the lime set when the job began.
        if (!ok) SetMeterColor(clRed);
        SetStatus(LoadResText(ok ? rsFormatDone : rsFormatCancelled));
        // A port that cannot be opened is named, so the user can pick the
        // right one; the job's other errors only end it.
        if (m.wParam == tmERROR && m.lParam == 2) QirDlg.ShowErrMsg(GetExceptionText(2, m.sText));
        break;
    }
    case tmPROGRESS: {
        // The low word carries two kinds of progress: 768 >> 8 is 3, so module 3 begins, while 57
        // >> 8 is 0, so 57 is the overall percentage. Even module 255 gives 65280 and fits the
        // mask.
        const int v = static_cast<int>(m.lParam & 0xFFFF);
        if (v >> 8) {
            SetStatus(FilledText(LoadResText(rsFormatModule), std::to_string(v >> 8)));
        } else {
            SetMeter(v);
            ShowTitleProgress(v);
        }
        break;
    }
    default: break;
    }
}

} // namespace modformat
