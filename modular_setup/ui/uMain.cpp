/*
 * Runs the main window, which reads and writes a logger's configuration as a chain of background
 * jobs. A read detects the modules, makes a tab page with a frame for each, then fetches their
 * bytes; a write detects again, compares with the last read, gathers the frames' bytes and sends
 * them. The jobs report by messages to WMCommThread, and Done leads from a finished job to the
 * next step. Frames and found modules are matched by index, and the frames' data lists carry the
 * bytes in both directions. Writing opens only after a complete read.
 */
#include "modular_setup/ui/uMain.h"
#include "foundation/uStreamErrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/uFrameRegistry.h"
#include "modular_setup/ui/uBaseFrame.h"
#include "modular_setup/ui/uFrameClassList.h"
#include "modular_setup/ui/uMainTexts.h"
#include "modular_setup/ui/uSetupJobDialogs.h"

namespace modsetup {

const char* const cQirKaSetupTitle = "QirKa Setup";

TResString rsLComPort("Serieller &Port");
TResString rsBtnRead("&Lesen");
TResString rsBtnWrite("&Schreiben");
TResString rsBtnExit("&Beenden");
TResString rsBtnStop("Stopp");
TResString rsStepCount("Anzahl Module lesen");
TResString rsStepRead("Moduldaten lesen");
TResString rsStepReady("Fertig");
TResString rsStepCheck("Module prüfen");
TResString rsStepWrite("Moduldaten schreiben");
TResString rsStepRefused("Schreiben abgelehnt");
TResString rsStepCancelled("Schreiben abgebrochen");
TResString rsNotCompatible("Der angeschlossene QIR ist nicht kompatibel!\nEs wird nichts geschrieben!");
TResString rsInvalidEntries("Ungültige Eingabe(n)!");
TResString rsWrongModule("Modul mit Klasse \"%s\" hat falsche Klasse oder Version.\nDieses Modul wird nicht beschrieben!");
TResString rsAutostartCaption("Autostart");
TResString rsAutostartQuestion("Achtung! Sie haben AUTOSTART gewählt! Soll der Record jetzt gestartet werden?");

namespace {
// Both wordings of rsWrongModule need their "%s", which CheckDone fills with the class number of
// the frame.
const language1v1::TLanguageRes cTexts[] = {
    {&rsLComPort, "Serieller &Port", "Serial &Port"},
    {&rsBtnRead, "&Lesen", "&Read"},
    {&rsBtnWrite, "&Schreiben", "&Write"},
    {&rsBtnExit, "&Beenden", " &Exit"},
    {&rsBtnStop, "Stopp", "Stop"},
    {&rsStepCount, "Anzahl Module lesen", "Read number of modules"},
    {&rsStepRead, "Moduldaten lesen", "Read module data"},
    {&rsStepReady, "Fertig", "Ready"},
    {&rsStepCheck, "Module prüfen", "Check modules"},
    {&rsStepWrite, "Moduldaten schreiben", "Write module data"},
    {&rsStepRefused, "Schreiben abgelehnt", "Write refused"},
    {&rsStepCancelled, "Schreiben abgebrochen", "Write cancelled"},
    {&rsNotCompatible, "Der angeschlossene QIR ist nicht kompatibel!\nEs wird nichts geschrieben!",
     "The connected QIR is incompatible!\nNo data will be written!"},
    {&rsInvalidEntries, "Ungültige Eingabe(n)!", "Invalid entry(ies)!"},
    {&rsWrongModule,
     "Modul mit Klasse \"%s\" hat falsche Klasse oder Version.\nDieses Modul wird nicht beschrieben!",
     "Module with class \"%s\" has false class or version.\nThis module will not be written!"},
    {&rsAutostartCaption, "Autostart", "Autostart"},
    {&rsAutostartQuestion, "Achtung! Sie haben AUTOSTART gewählt! Soll der Record jetzt gestartet werden?",
     "Attention! You have selected AUTOSTART! Should the record be started now?"},
};
constexpr uint16_t cNoModuleCode = 6; // "Keine Module vorhanden !"
constexpr int cStoppedCode = 3;
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const TResString& r) { return Q(LoadResText(r)); }

// A tab names its module by the module's own name; a module without one (four
// blanks or zero bytes) by the name the frame's defaults would give it, the
// one its version line shows.
QString TabCaption(const TBaseFrame& Frame, const QString& Name)
{
    return Name.trimmed().isEmpty() ? Q(Frame.FModuleName) : Name;
}
} // namespace

std::span<const language1v1::TLanguageRes> MainWindowTexts() { return cTexts; }

TMain::TMain(QWidget* parent) : TSetupWindow(parent)
{
    setObjectName("Main");
    JobDialogs = std::make_shared<TQtSetupJobDialogs>(this);
    OnBeep = [] { QApplication::beep(); };

    LComPort = new QLabel(this);
    LComPort->setObjectName("LComPort");
    ComboBoxCom = new QComboBox(this);
    ComboBoxCom->setObjectName("ComboBoxCom");
    ComboBoxCom->setEditable(true);
    ComboBoxCom->setInsertPolicy(QComboBox::InsertAlphabetically);
    ComboBoxCom->setMinimumWidth(180);
    LComPort->setBuddy(ComboBoxCom);
    // A long step text is elided (whole in its tool tip): it never widens the window.
    LProgress = new TElidedLabel(this);
    LProgress->setObjectName("LProgress");
    LProgress->setMinimumWidth(160);
    OvcMeter1 = new QProgressBar(this);
    OvcMeter1->setObjectName("OvcMeter1");
    OvcMeter1->setRange(0, 100);
    OvcMeter1->setFormat("%p %");
    btnRead = new QPushButton(this);
    btnRead->setObjectName("btnRead");
    btnWrite = new QPushButton(this);
    btnWrite->setObjectName("btnWrite");
    BtnExit = new QPushButton(this);
    BtnExit->setObjectName("BtnExit");
    btnStop = new QPushButton(this);
    btnStop->setObjectName("btnStop");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    auto* top = new QHBoxLayout;
    top->addWidget(LComPort);
    top->addWidget(ComboBoxCom);
    auto* progress = new QVBoxLayout;
    progress->addWidget(LProgress);
    progress->addWidget(OvcMeter1);
    top->addLayout(progress, 1);
    top->addWidget(btnRead);
    top->addWidget(btnWrite);
    // Exit and Stop share their place; one of them is shown.
    auto* exitStop = new QHBoxLayout;
    exitStop->setContentsMargins(0, 0, 0, 0);
    exitStop->addWidget(BtnExit);
    exitStop->addWidget(btnStop);
    top->addLayout(exitStop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    // Before a read (no pages) the row stays at the window's top.
    all->setAlignment(top, Qt::AlignTop);
    all->addWidget(PageControl1, 1);
    // The step text is what the status bar of the set-up windows shows.
    StatusBar1 = LProgress;

    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnWrite, &QPushButton::clicked, this, [this] { btnWriteClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });

    // Needs the controls built above, since it sets their texts and states.
    FormCreate();
    resize(900, 620);
}

TMain::~TMain()
{
    EndWindow();
    ClearSheets();
}

void TMain::LoadLanguageRes()
{
    btnStop->setText(Q(rsBtnStop));
    btnRead->setText(Q(rsBtnRead));
    btnWrite->setText(Q(rsBtnWrite));
    LComPort->setText(Q(rsLComPort));
    BtnExit->setText(Q(rsBtnExit));
}

void TMain::FormCreate()
{
    LoadLanguageRes();
    // The mode has to be worked out first, because the next line overwrites the setting it comes
    // from.
    FMode = AccessModeOf(RegCommon.iRegIntern);
    if (FMode == TAccessMode::ReadOnly) RegCommon.iRegIntern = cReadOnlyIntern;
    AttachPortList(ComboBoxCom);
    SetMeter(0);
    SetIdle();
    PageControl1->hide();
    FTitle = std::string(cQirKaSetupTitle) + " V" + GetFileVersionStr(ExeName()) + ModeTitleSuffix(FMode);
    setWindowTitle(Q(FTitle));
    SetApplicationTitle(cQirKaSetupTitle);
    // Comes after the port list is attached, so that a port given by "p:" is entered last.
    ReadSwitches();
}

void TMain::ReadSwitches()
{
    const std::string port = GetParamValue("p:", "");
    if (!port.empty()) ComboBoxCom->setCurrentText(Q(NormalPortName(port)));
    // "n:3,256,276" sets From to class 3, version 256 and PC version 276. The error text is copied
    // into the timer's lambda, because the exception object is gone when the timer runs.
    try {
        const std::string n = GetParamValue("n:", "");
        if (!n.empty()) FSubstitution.From = ParseModuleIdentity(n);
        const std::string d = GetParamValue("d:", "");
        if (!d.empty()) FSubstitution.To = ParseModuleIdentity(d);
    } catch (const std::exception& e) {
        // The later switches are not looked at; the window opens as usual.
        QTimer::singleShot(0, this, [this, text = std::string(e.what())] { QirDlg.ShowErrMsg(text); });
        return;
    }
    // The zero timer starts the read from the event loop, once the constructor has returned.
    if (GetParamValue("r:", "") == "y") QTimer::singleShot(0, this, [this] { btnReadClick(); });
}

std::string TMain::StepText() const { return LProgress->text().toStdString(); }

int TMain::MeterPosition() const { return OvcMeter1->value(); }

void TMain::SetStep(const TResString& Text) { ShowStatus(LoadResText(Text)); }

// QProgressBar ignores a value outside its range, so 105 percent has to be cut to 100 to be shown
// at all.
void TMain::SetMeter(int Percent) { OvcMeter1->setValue(std::clamp(Percent, 0, 100)); }

void TMain::Beep()
{
    if (OnBeep) OnBeep();
}

void TMain::SetBusy()
{
    // Stays set through the whole chain of jobs and blocks closing and a second read or write. A
    // path that ends the chain has to call SetIdle, or the window stays locked.
    FBusy = true;
    ComboBoxCom->setEnabled(false);
    btnStop->show();
    BtnExit->hide();
    btnRead->setEnabled(false);
    btnWrite->setEnabled(false);
    OvcMeter1->setEnabled(true);
}

void TMain::SetIdle()
{
    FBusy = false;
    ComboBoxCom->setEnabled(true);
    btnStop->hide();
    BtnExit->show();
    btnRead->setEnabled(true);
    // Follows the flag and not the idle state alone, so Write stays off after a read that failed.
    btnWrite->setEnabled(FbWriteAllowed);
    OvcMeter1->setEnabled(false);
}

void TMain::closeEvent(QCloseEvent* e)
{
    if (FBusy) {
        // Refused in both cases: on a signal the close is only postponed, otherwise the user hears
        // a beep and has to stop the job first.
        e->ignore();
        if (ClosingOnSignal()) {
            // A stop (a logout, a script's kill, Ctrl+C) ends the job as Stop
            // does; the window closes once the job has given its last message.
            FCloseWhenIdle = true;
            CancelJob();
            return;
        }
        Beep();
        return;
    }
    TSetupWindow::closeEvent(e);
}

void TMain::CloseIfStopped()
{
    // Asked after each message, so the busy flag is needed: between two jobs of a chain the window
    // must stay. The timer lets the current message handler return before the window closes.
    if (FCloseWhenIdle && !FBusy) QTimer::singleShot(0, this, [this] { close(); });
}

void TMain::StartJob(int Job)
{
    // After a stop no further step of the chain starts (a box it answered
    // with Cancel may have let the chain go on).
    if (FCloseWhenIdle || ClosingOnSignal()) {
        FCloseWhenIdle = true;
        SetMeter(0);
        SetIdle();
        CloseIfStopped();
        return;
    }
    auto* t = new TSetupCommThread(FHandle, nullptr, PortName());
    t->Dialogs = JobDialogs;
    // Cleared for each job, so that a record found by an earlier one does not end this chain.
    // DetectDone and CheckDone look at it.
    FRecordActive = false;
    t->OnRecordActive = [this] { FRecordActive = true; };
    if (Job == cJobDetect) {
        t->Parameters(&FModulesFoundList);
    } else if (Job == cJobDetectForWrite) {
        // front() needs at least one frame; btnWriteClick makes sure of that before it starts this
        // job.
        t->Parameters(&FModulesFoundList, FModuleFramesList.front()->GetPwdStatus());
    } else {
        // The job works directly on the frames' own lists, so the frames must stay alive while it
        // runs. A new read, which deletes them, is blocked by FBusy until then.
        std::vector<TDataList*> lists;
        for (TBaseFrame* f : FModuleFramesList) lists.push_back(&f->FModuleDataList);
        t->Parameters(std::move(lists));
    }
    FJob = Job;
    TrackJob(t);
    t->Start(Job);
}

void TMain::ClearSheets()
{
    // The pointers go before the pages that hold the frames, so the list never refers to deleted
    // ones. removeTab only takes a page out of the tab widget, hence the separate delete.
    FModuleFramesList.clear();
    while (PageControl1->count() > 0) {
        QWidget* sheet = PageControl1->widget(0);
        PageControl1->removeTab(0);
        delete sheet;
    }
}

// ---- read ----

void TMain::btnReadClick()
{
    if (FBusy) return;
    SetMeter(0);
    // Write waits for this read: the frames about to be made hold no data yet.
    FbWriteAllowed = false;
    FLastReadClasses.clear();
    SetBusy();
    PageControl1->hide();
    ClearSheets();
    FModulesFoundList.Clear();
    SetStep(rsStepCount);
    StartJob(cJobDetect);
}

TBaseFrame* TMain::CreateModuleFrame(int Index, QWidget* Sheet)
{
    const TModuleVersion& m = *FModulesFoundList.GetItem(Index);
    // The frame stores the substituted identity, while CheckDone compares it with the detected
    // one. A module shown under another class or PC version is therefore left out of a write. The
    // password is still that of the detected module.
    const TModuleIdentity id = SubstituteModule(FSubstitution, {m.FModuleClass, m.FModuleVersion, m.FModulePCVersion});
    return FindFrameClass(id.Class, id.PCVersion)(Sheet, id.Class, id.Version, id.PCVersion, m.FModulePW,
                                                   GetModuleClassName(id.Class), FrameAccessMode(FMode, id.Class));
}

TBaseFrame* TMain::AddModuleSheet(int Index)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QString("TabSheet%1").arg(Index));
    auto* l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    // The tab below starts without a caption, because the module's name is known only after the
    // read; ReadDone fills it in.
    TBaseFrame* f = CreateModuleFrame(Index, sheet);
    l->addWidget(f);
    // A module's frame taller or wider than the window scrolls inside its page.
    PageControl1->addTab(new TPageScroll(sheet), QString());
    return f;
}

// The job found a record running and said so in its box: nothing more to
// say than that, and nothing is read or written.
void TMain::RecordActiveDone()
{
    // Serves both chains. After the first detection there are no frames yet and the loop does
    // nothing; after a write check the pages stay, and Write can be tried again.
    for (TBaseFrame* g : FModuleFramesList) g->FModuleDataList.Clear();
    SetMeter(0);
    SetStep(rsRecordActiveCaption);
    SetIdle();
}

void TMain::DetectDone()
{
    if (FRecordActive) {
        RecordActiveDone();
        return;
    }
    // The pages are left hidden here: btnReadClick hid them, and only ReadDone shows them again.
    if (FModulesFoundList.Count() == 0) {
        // Nothing detected: no sheet, and the user is told.
        ShowStatus(GetExceptionText(cNoModuleCode));
        SetIdle();
        PlainBox(GetExceptionText(cNoModuleCode));
        return;
    }
    SetStep(rsStepRead);
    for (int i = 0; i < FModulesFoundList.Count(); ++i) {
        TBaseFrame* f = AddModuleSheet(i);
        FModuleFramesList.push_back(f);
        // Queues the addresses whose bytes the read job is to fetch. StartJob collects the lists
        // of all frames at once, so it has to wait for the end of this loop.
        f->GetAddresses();
    }
    StartJob(cJobRead);
}

void TMain::ReadDone()
{
    // A frame may throw while it takes its values, for example EAddressNotFound from
    // NameBytesText. The pages then stay hidden and Write stays off, since the lines that change
    // this are not reached.
    try {
        for (size_t i = 0; i < FModuleFramesList.size(); ++i) {
            TBaseFrame* f = FModuleFramesList[i];
            // Reads the name out of the data list, as ShowFrame does with its values, so the lists
            // may be cleared only after this loop.
            PageControl1->setTabText(int(i), TabCaption(*f, Q(f->GetModuleName())));
            f->ShowFrame();
        }
    } catch (const std::exception& e) {
        PassOnShortage();
        ShowFrameError(e);
        return;
    }
    PageControl1->show();
    // The first pages: the window grows to show them where the screen has room.
    FitContentOnce();
    for (TBaseFrame* f : FModuleFramesList) f->FModuleDataList.Clear();
    // A job that came to its end shows it whole beside "Ready".
    SetMeter(100);
    SetStep(rsStepReady);
    // Kept for CheckDone, which refuses a write when the logger found then has other classes or
    // another order.
    FLastReadClasses = ModuleClasses(FModulesFoundList);
    // Must be set before SetIdle, which passes the flag on to the Write button.
    FbWriteAllowed = FMode != TAccessMode::ReadOnly;
    SetIdle();
}

void TMain::ShowFrameError(const std::exception& e)
{
    // The read did not come to its end: Write stays withdrawn.
    SetMeter(0);
    SetIdle();
    QirDlg.ShowErrMsg(e.what());
}

// ---- write ----

void TMain::btnWriteClick()
{
    if (FBusy || !FbWriteAllowed || FModuleFramesList.empty()) return;
    SetMeter(0);
    SetBusy();
    // Only the found modules are emptied; the frames and FLastReadClasses stay as the reference
    // for the comparison.
    FModulesFoundList.Clear();
    SetStep(rsStepCheck);
    StartJob(cJobDetectForWrite);
}

void TMain::Refuse(const std::string& Text)
{
    // Nothing was written: the step says so, not the step it stopped in.
    for (TBaseFrame* g : FModuleFramesList) g->FModuleDataList.Clear();
    SetMeter(0);
    SetStep(rsStepRefused);
    SetIdle();
    QirDlg.ShowMsg(Text, mtWarning);
}

bool TMain::BaseFrameSteps()
{
    // These steps come before the base frame gathers its own data, and false means that the user
    // cancelled the write. Index 1 is the interface module, which a logger may lack, so each use
    // of rs is guarded.
    TBaseFrame* base = FModuleFramesList[0];
    TBaseFrame* rs = FModuleFramesList.size() > 1 ? FModuleFramesList[1] : nullptr;
    // Switched on for each write, so that a No given to an earlier one does not linger.
    if (rs) rs->SetReset(true);
    if (base->GetAutostart()) {
        const bool command = rs && rs->GetWriteCommand();
        QMessageBox box(QMessageBox::Warning, Q(rsAutostartCaption), Q(rsAutostartQuestion),
                        command ? QMessageBox::Ok | QMessageBox::Cancel
                                : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        this);
        box.setObjectName("AutostartBox");
        const int answer = box.exec();
        // With a write command pending only OK goes on. Without one, Yes and No both go on, and No
        // merely turns the interface's reset off. An answer of -1 counts as Cancel.
        if (command ? answer != QMessageBox::Ok : answer == QMessageBox::Cancel || answer == -1) return false;
        if (!command && answer == QMessageBox::No && rs) rs->SetReset(false);
    }
    // Item 0 exists here, because CheckDone has already matched the number of modules with the
    // frames.
    const std::string& pw = FModulesFoundList.GetItem(0)->FModulePW;
    switch (PasswordLetter(pw)) {
    // For "abcdew" the items 250 to 254 carry 'a' to 'e'. They enter the list before GetWriteData
    // adds the frame's other items.
    case 'w': AddPasswordBytes(pw, base->FModuleDataList); break;
    // The check box is not a member of the base class and is found by its object name; if that
    // name changes, this step does nothing and gives no error.
    case 'f':
    case 'x':
        // The change was refused: the box goes back to what the module has.
        if (auto* box = base->findChild<QCheckBox*>("CBoxPwd")) box->setChecked(!box->isChecked());
        break;
    default: break;
    }
    return true;
}

void TMain::CheckDone()
{
    if (FRecordActive) {
        RecordActiveDone();
        return;
    }
    // The count test also protects the loop below, which takes the found modules by frame index.
    if (FModuleFramesList.size() != size_t(FModulesFoundList.Count()) ||
        !SameModules(FLastReadClasses, FModulesFoundList)) {
        Refuse(LoadResText(rsNotCompatible));
        return;
    }
    try {
        // Every page is checked before anything is asked: an Autostart answer
        // is never given for a write that an entry on a later page refuses.
        for (TBaseFrame* f : FModuleFramesList) {
            // A finished write leaves its bytes in the lists, so they are emptied here or they
            // would be sent a second time.
            f->FModuleDataList.Clear();
            if (!f->ValidateSaveData()) {
                Refuse(LoadResText(rsInvalidEntries));
                return;
            }
        }
        for (size_t i = 0; i < FModuleFramesList.size(); ++i) {
            TBaseFrame* f = FModuleFramesList[i];
            const TModuleVersion& m = *FModulesFoundList.GetItem(int(i));
            // The classes already agree with the last read, so a mismatch comes from another PC
            // version or from a substituted module. That module is reported and its list stays
            // empty, while the others are still written.
            if (f->FModuleClass == m.FModuleClass && f->FModulePCVersion == m.FModulePCVersion) {
                // Has to run before the loop reaches frame 1, so that the reset choice is set when
                // that frame gathers its data. A cancel also empties the lists.
                if (i == 0 && !BaseFrameSteps()) {
                    for (TBaseFrame* g : FModuleFramesList) g->FModuleDataList.Clear();
                    SetMeter(0);
                    SetStep(rsStepCancelled);
                    SetIdle();
                    return;
                }
                f->GetWriteData();
            } else {
                PlainBox(Format(LoadResText(rsWrongModule), {std::to_string(f->FModuleClass)}));
            }
        }
    } catch (const std::exception& e) {
        PassOnShortage();
        for (TBaseFrame* g : FModuleFramesList) g->FModuleDataList.Clear();
        ShowFrameError(e);
        return;
    }
    // GetWriteData can change the text in a name edit, for example by filling it with blanks, so
    // the captions are taken from the edits afterwards.
    for (size_t i = 0; i < FModuleFramesList.size(); ++i)
        PageControl1->setTabText(int(i), TabCaption(*FModuleFramesList[i], FModuleFramesList[i]->EdModName->text()));
    // The meter now counts the bytes written.
    SetMeter(0);
    SetStep(rsStepWrite);
    StartJob(cJobWrite);
}

void TMain::btnStopClick()
{
    // The window is not set idle here; it stays busy until a message reports the end of the job.
    CancelJob();
}

void TMain::PlainBox(const std::string& Text)
{
    QMessageBox box(QMessageBox::NoIcon, Q(cQirKaSetupTitle), Q(Text), QMessageBox::Ok, this);
    box.exec();
}

// ---- messages ----

void TMain::Done(int Job)
{
    // A read runs cJobDetect, then cJobRead; a write runs cJobDetectForWrite, then cJobWrite.
    // DetectDone and CheckDone start the second job of their chain or end it early.
    switch (Job) {
    case cJobDetect: DetectDone(); break;
    case cJobRead: ReadDone(); break;
    case cJobDetectForWrite: CheckDone(); break;
    case cJobWrite:
        SetMeter(100);
        SetIdle();
        SetStep(rsStepReady);
        break;
    default: break;
    }
}

void TMain::WMCommThread(const TMessage& m)
{
    switch (m.wParam) {
    case tmDONE: Done(static_cast<int>(m.lParam)); break;
    case tmERROR: {
        const int code = static_cast<int>(m.lParam);
        // An error ends the chain at whatever step it was. FbWriteAllowed is left alone: after a
        // failed read Write stays off, after a failed write it can be pressed again. A stopped job
        // gets no box.
        SetIdle();
        if (code != cStoppedCode) PlainBox(GetExceptionText(code, m.sText));
        break;
    }
    // The maximum holds until another one arrives. With 512 set, a progress value of 128 moves the
    // meter to 25.
    case tmPROGRESS_MAX: FwProgresMax = static_cast<uint32_t>(m.lParam); break;
    case tmPROGRESS: SetMeter(ProgressPercent(static_cast<uint32_t>(m.lParam), FwProgresMax, MeterPosition())); break;
    default: break;
    }
    CloseIfStopped();
}

} // namespace modsetup
