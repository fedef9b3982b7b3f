/*
 * Carries the window shell around a family's set-up pages and turns what background threads report
 * into changes on the screen. Job and port search results reach the window as messages: OnMessage
 * passes job messages to WMCommThread and search results to the port box. StartJob locks the
 * controls, tracks the thread and starts it; the done or error message later unlocks them and
 * calls JobDone or JobFailed. BuildFrame has to run before StartFrame, which writes into the
 * widgets it makes. FJobThread stands for the running job, while FFrozenPage and FTabsBeforeFreeze
 * remember what a freeze has locked.
 */
#include "setup/common/ui/uSetupFrame.h"
#include "foundation/uStreamErrors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "device/uCommThreadBase.h"
#include "device/uQirPortList.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "foundation/ui/uScreenPlace.h"
#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/ui/uSetupStrings.h"
#include "setup/common/ui/uSetupWidgets.h"

namespace setupui {

// ---- TSetupWindow ----

TSetupWindow::TSetupWindow(QWidget* parent) : QWidget(parent), FAlive(std::make_shared<bool>(true)) {}

// Returns at once when the derived destructor has already called EndWindow. That earlier call
// matters because WMCommThread is pure virtual at this level, so a job message served from here
// would find no override.
TSetupWindow::~TSetupWindow() { EndWindow(); }

// Keeps Box and Refresh as plain pointers, so both must live as long as the window uses them.
void TSetupWindow::AttachPorts(QComboBox* Box, QToolButton* Refresh)
{
    cbxInterfacePort = Box;
    sbnInterfaceRefresh = Refresh;
    FPortCombo = std::make_unique<TPortComboBox>(Box);
    // The port of "p:" stands in the box before any search has ended.
    ShowRememberedPort(*FPortCombo);
    // A port that comes or goes ends a drop-down the refresh button asked for.
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FDeviceTimer = StartPortWatch(this, FPortSearch, *FPortWatcher, FHandle, FShowInterfaceList);
    // From here on OnMessage receives what is posted to FHandle: search results, job messages and
    // the done message that demo mode posts to itself.
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
    ConnectPortRefresh(Refresh, this, FPortSearch, FHandle, FShowInterfaceList);
}

// FPortCombo stays null in this mode. PortName therefore tests FPlainPortList before it would
// dereference the combo, and new code that uses FPortCombo has to do the same.
void TSetupWindow::AttachPortList(QComboBox* Box)
{
    cbxInterfacePort = Box;
    FPlainPortList = true;
    FillPlainPortBox(Box, RegCommon.sRegPort);
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
}

// FAlive turns false only after the wait, because the job's bookkeeping shares the flag through
// TrackJob and must still find a live window while WaitForJob serves its last calls. A second call
// finds the flag false and does nothing.
void TSetupWindow::EndWindow()
{
    if (!*FAlive) return;
    StopPorts();
    WaitForJob();
    *FAlive = false;
}

void TSetupWindow::StopPorts()
{
    // The timer exists only after AttachPorts; a window with the plain port list has none.
    if (FDeviceTimer) FDeviceTimer->stop();
    FPortSearch.End();
}

// The timer and the refresh button are switched off before the box is cleared, so that neither
// brings real ports back beside the single demo entry. FDemoMode is not set here: TSetupFrame sets
// it before it calls FillDemo, and OnMessage then drops search results that arrive late.
void TSetupWindow::ShowDemoLogger(const std::string& DemoText, uint32_t Sn, const std::string& Name)
{
    if (FDeviceTimer) FDeviceTimer->stop();
    if (sbnInterfaceRefresh) sbnInterfaceRefresh->setEnabled(false);
    TQirPort demo;
    demo.port = DemoText;
    demo.id_sn = Sn;
    demo.id_name = Name;
    cbxInterfacePort->clear();
    cbxInterfacePort->addItem(Q(GetPortText(demo)), -1);
}

void TSetupWindow::ShowLoggerInPortBox(uint32_t Sn, const std::string& Name)
{
    if (FDemoMode || FPlainPortList) return;
    const int item = cbxInterfacePort->currentIndex();
    if (item < 0) return;
    const std::string text = RenameShownPort(PortName(), Sn, Name, cbxInterfacePort->itemData(item).toInt());
    // An empty text means there is nothing to rename, and the entry keeps its wording.
    if (!text.empty()) cbxInterfacePort->setItemText(item, Q(text));
}

// Busy, CancelJob and WaitForJob all look at FJobThread, so a job started without TrackJob could
// be neither seen, cancelled nor waited for.
void TSetupWindow::TrackJob(TThread* Thread) { TrackJobThread(FJobThread, FAlive, Thread); }

// Only asks the thread to stop and returns. In TSetupFrame the controls stay locked until the
// job's done or error message arrives.
void TSetupWindow::CancelJob()
{
    if (FJobThread) FJobThread->Terminate();
}

void TSetupWindow::WaitForJob()
{
    // The loop below ends once FJobThread is null, which the calls served by CheckSynchronize
    // bring about. At 5 ms a round, 12000 rounds come to about 60 seconds.
    CancelJob();
    // A failsafe only: a cancelled job ends within its next read's wait.
    for (int i = 0; FJobThread && i < 12000; ++i) CheckSynchronize(5);
}

std::string TSetupWindow::StatusText() const { return S(StatusBar1->text()); }

void TSetupWindow::ShowStatus(const std::string& Text) { StatusBar1->setText(Q(Text)); }

std::string TSetupWindow::PortName() const
{
    if (FPlainPortList) return PlainPortBoxPort(cbxInterfacePort);
    std::string sPort;
    GetSelectedPortName(*FPortCombo, sPort);
    return sPort;
}

void TSetupWindow::OnMessage(const TMessage& m)
{
    // An exception from either branch ends in an error box, so that a failing handler does not
    // throw on into the message dispatch.
    try {
        if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
        else if (m.Msg == WM_PORT_SEARCH && !FDemoMode)
            ShowPortSearchResult(*FPortCombo, cbxInterfacePort, FShowInterfaceList);
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TSetupWindow::Closing() { WaitForJob(); }

void TSetupWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window that is hidden and shown again gets another show event; the flag keeps the place
    // the user has given it since.
    if (FPlaced) return;
    // The first show: the window's size at most the screen's room, all of it on the screen.
    FPlaced = true;
    FitOnScreen(this, size());
}

void TSetupWindow::FitContent()
{
    // The layout is activated first so that the size hint counts controls shown or filled just
    // before. expandedTo then takes the larger value of each dimension: a hint of 700 x 500 and a
    // window of 800 x 450 ask for 800 x 500.
    if (layout()) layout()->activate();
    FitOnScreen(this, sizeHint().expandedTo(size()));
}

void TSetupWindow::FitContentOnce()
{
    if (FContentFitted) return;
    FContentFitted = true;
    FitContent();
}

void TSetupWindow::closeEvent(QCloseEvent* e)
{
    // Closing can delay the close but not refuse it, as the event is accepted right after. FAlive
    // stays true here; only EndWindow clears it.
    Closing();
    e->accept();
    StopPorts();
}

// ---- TSetupFrame ----

TSetupFrame::TSetupFrame(QWidget* parent) : TSetupWindow(parent) {}

// BuildPages and AddChannelLabels reach the family's overrides because the family's own
// constructor makes this call; from the constructor of TSetupFrame they would still be pure
// virtual.
void TSetupFrame::BuildFrame(const TFrameLayout& L)
{
    FInternPage = L.InternPage;
    FNameShown = L.NameShown;
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    top->addLayout(head);

    QComboBox* ports = nullptr;
    QToolButton* refresh = nullptr;
    BuildGeneralGroup(this, {gbxGeneral, lblType, lblDispName, lblName, ports, refresh}, L.PortBoxWidth);

    gbxCommands = setupui::Named<QGroupBox>(this, "gbxCommands");
    auto* c = new QVBoxLayout(gbxCommands);
    btnExit = setupui::Named<QPushButton>(gbxCommands, "btnExit");
    btnCancel = setupui::Named<QPushButton>(gbxCommands, "btnCancel");
    btnRead = setupui::Named<QPushButton>(gbxCommands, "btnRead");
    chkFreeze = setupui::Named<QCheckBox>(gbxCommands, "chkFreeze");
    for (QWidget* w : std::initializer_list<QWidget*>{btnExit, btnCancel, btnRead, chkFreeze}) c->addWidget(w);

    gbxInfo = setupui::Named<QGroupBox>(this, "gbxInfo");
    auto* i = new QGridLayout(gbxInfo);
    // Takes the label pointer by reference, so the call both creates the value label and stores it
    // in the member. lblStateEx fills row 1 without a caption, which is why the pairs go from row
    // 0 to row 2.
    auto pair = [&](int row, const QString& caption, QLabel*& value, const char* name) {
        i->addWidget(new QLabel(caption, gbxInfo), row, 0);
        value = new QLabel(gbxInfo);
        value->setObjectName(name);
        i->addWidget(value, row, 1);
    };
    pair(0, Q(rsSetState), lblState, "lblState");
    lblStateEx = setupui::Named<QLabel>(gbxInfo, "lblStateEx");
    i->addWidget(lblStateEx, 1, 1);
    pair(2, Q(L.VersionCaption), lblVersion, "lblVersion");
    pair(3, Q(rsSetSN), lblSN, "lblSN");
    pair(4, Q(rsSetFreeCapacity), lblFreeMemory, "lblFreeMemory");
    pair(5, Q(rsSetTimeDiff), lblTimeDiff, "lblTimeDiff");
    AddChannelLabels(i);

    if (L.InfoBesideGeneral) {
        auto* left = new QVBoxLayout;
        left->addWidget(gbxGeneral);
        left->addWidget(gbxInfo);
        head->addLayout(left, 1);
        c->addStretch();
        head->addWidget(gbxCommands, 0, Qt::AlignTop);
    } else {
        head->addWidget(gbxGeneral, 1);
        head->addWidget(gbxCommands);
        top->addWidget(gbxInfo);
    }

    SetupPages = setupui::Named<QTabWidget>(this, "SetupPages");
    BuildPages();
    // A page taller or wider than the screen's room scrolls inside the notebook.
    ScrollTabPages(SetupPages);
    top->addWidget(SetupPages, 1);

    StatusBar1 = AddStatusBar(this, top);

    AttachPorts(ports, refresh);
    connect(btnRead, &QPushButton::clicked, this, [this] { ReadClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelJob(); });
    connect(chkFreeze, &QCheckBox::clicked, this, [this] { chkFreezeClick(); });
    // Connected after the pages are built: adding the first tab already emits currentChanged,
    // which would call RecordingPageShown on a half-built window.
    connect(SetupPages, &QTabWidget::currentChanged, this, [this](int i) { PageChanging(i); });
}

void TSetupFrame::FrameLanguage()
{
    gbxGeneral->setTitle(Q(rsSetGeneral));
    gbxInfo->setTitle(Q(rsSetInfo));
    btnExit->setText(Q(rsSetExit));
    btnCancel->setText(Q(rsSetCancel));
    btnRead->setText(Q(rsSetRead));
    chkFreeze->setText(Q(rsSetFreeze));
    chkFreeze->setToolTip(Q(rsSetFreezeHint));
}

void TSetupFrame::SetCaption(const std::string& Caption)
{
    // Kept apart from the window title so that demo mode can append its bracketed tag to the plain
    // caption.
    FCaption = Caption;
    setWindowTitle(Q(FCaption));
}

void TSetupFrame::ShowPages()
{
    SetupPages->setVisible(true);
    // The pages come with the first read: once the job's end has filled them
    // the window grows to show them where the screen has room.
    FFitPending = true;
}

void TSetupFrame::StartFrame()
{
    SetupPages->setVisible(false);
    FInternal = setup::SetupInternalMode(false);
    SetupPages->setTabVisible(FInternPage, FInternal);
    for (QLabel* l : {lblType, lblState, lblSN, lblVersion, lblFreeMemory, lblTimeDiff}) l->setText("?");
    if (FNameShown) {
        lblName->setText("?");
    } else {
        lblDispName->hide();
        lblName->hide();
    }
    SetBusy(false);
    ShowStatus("");
    // The zero timer fires from the event loop, after the family's constructor has finished, so
    // ReadClick and FillDemo run on a complete object. With this as context, the call is dropped
    // if the window is gone by then.
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

void TSetupFrame::ApplicationEvents1Idle()
{
    if (FIdleDone) return;
    FIdleDone = true;
    const std::string v = GetParamValue("r:", "");
    // The read cases start no port search here; WMCommThread starts it when the job has ended,
    // well or not.
    if (v == "s" || v == "f") {
        FShowFormat = v == "f";
        ReadClick();
    } else if (v == "o") {
        OnlineStart();
    } else if (v == "d") {
        FDemoMode = true;
        SetupPages->setTabVisible(FInternPage, false);
        FInternal = false;
        SetCaption(FCaption + " [" + rsSetDemoMode.Text() + "]");
        // Posts the same message a finished read would send, so the demo data reaches the screen
        // through the normal done path.
        PostMessage(FHandle, WM_COMM_THREAD, tmDONE, FillDemo());
    } else {
        StartListOnce();
    }
}

void TSetupFrame::OnlineStart() { StartListOnce(); }

void TSetupFrame::StartJob(const std::string& Text, int Job)
{
    if (FDemoMode) {
        QirDlg.ShowMsg(rsSetDemoRefused, mtInformation);
        return;
    }
    if (Busy()) return; // one job at a time
    SetBusy(true);
    ShowStatus(Text);
    TCommThreadBase* t = NewJobThread(PortName());
    // Tracked before the start, so that even a very short job cannot end before FJobThread knows
    // it.
    TrackJob(t);
    t->Start(Job);
}

void TSetupFrame::SetBusy(bool Busy)
{
    SetFrameBusy(this, {cbxInterfacePort, btnRead, chkFreeze, SetupPages}, btnCancel, btnExit, Busy);
    // Called after the common controls are switched, so a family can still adjust them.
    BusyChanged(Busy);
}

void TSetupFrame::BusyChanged(bool) {}

std::string TSetupFrame::JobDoneText(int Job) const { return setup::QirPeJobDoneText(Job); }

void TSetupFrame::JobProgress(int) {}

void TSetupFrame::WMCommThread(const TMessage& m)
{
    // The order counts. Controls are unlocked before JobDone, so the states it sets are not
    // overwritten; KeepOtherTabsFrozen follows because JobDone may enable tabs; FShowFormat is
    // cleared only after JobDone could read it. Fitting comes last, when the pages have their
    // content.
    if (m.wParam == tmDONE) {
        const int job = static_cast<int>(m.lParam);
        if (!FDemoMode) StartListOnce();
        SetBusy(false);
        ShowStatus(JobDoneText(job));
        JobDone(job);
        KeepOtherTabsFrozen();
        FShowFormat = false;
        if (FFitPending) {
            FFitPending = false;
            FitContentOnce();
        }
    } else if (m.wParam == tmERROR) {
        if (!FDemoMode) StartListOnce();
        FShowFormat = false;
        JobFailed();
        ShowJobError(static_cast<int>(m.lParam), [this](const std::string& t) { ShowStatus(t); });
        // Comes after ShowJobError, so the controls stay locked until that call has returned.
        SetBusy(false);
    } else if (m.wParam == tmPROGRESS) {
        JobProgress(static_cast<int>(m.lParam));
    }
}

// ---- freezing and pages ----

void TSetupFrame::FreezePanel(bool Frozen) { FreezePage(Panel7, 0, Frozen); }

void TSetupFrame::FreezePage(QWidget* Area, int Page, bool Frozen)
{
    if (Area) ShowFrozen(Area, Frozen);
    // Only the frozen page can be shown: the other tabs say so.
    FreezeOtherTabs(SetupPages, Page, Frozen, FTabsBeforeFreeze);
    // -1 means that no page is frozen; KeepOtherTabsFrozen returns early on it.
    FFrozenPage = Frozen ? Page : -1;
}

void TSetupFrame::KeepOtherTabsFrozen()
{
    // A job's end may have enabled a tab (the limits follow the rates): it
    // stays unavailable until the thaw, which gives it its state again.
    if (FFrozenPage < 0) return;
    for (int i = 0; i < SetupPages->count(); ++i) {
        if (i == FFrozenPage || !SetupPages->isTabEnabled(i)) continue;
        // Example: page 0 is frozen, tab 2 was unavailable before, and a job now enables it. The
        // saved state of tab 2 becomes true and the tab is disabled again, so the thaw will make
        // it available.
        if (size_t(i) < FTabsBeforeFreeze.size()) FTabsBeforeFreeze[size_t(i)] = true;
        SetupPages->setTabEnabled(i, false);
    }
}

void TSetupFrame::chkFreezeClick()
{
    if (chkFreeze->isChecked()) {
        SetupPages->setCurrentIndex(0);
        FreezePanel(true);
    } else {
        FreezePanel(false);
        // Called directly because thawing does not change the current page, so currentChanged does
        // not fire.
        RecordingPageShown();
    }
}

void TSetupFrame::PageChanging(int Index)
{
    // While frozen only the recording page may be shown.
    if (chkFreeze->isChecked() && Index != 0) {
        // Going back to page 0 emits currentChanged again; that nested call has Index 0 and
        // refreshes the recording page, so this one just returns.
        SetupPages->setCurrentIndex(0);
        return;
    }
    if (Index == 0) RecordingPageShown();
}

// ---- channel rows ----

void TSetupFrame::AddChannelLabel(QGridLayout* Grid, int Number, int Row, int Col, QLabel*& Name, QLabel*& Value)
{
    // Each pair takes two neighbouring columns. Number 3 gives the object names lblCH3Name and
    // lblCH3.
    QWidget* box = Grid->parentWidget();
    Name = new QLabel(box);
    Name->setObjectName(Q("lblCH" + std::to_string(Number) + "Name"));
    Value = new QLabel(box);
    Value->setObjectName(Q("lblCH" + std::to_string(Number)));
    Grid->addWidget(Name, Row, Col);
    Grid->addWidget(Value, Row, Col + 1);
}

void TSetupFrame::ShowChannelNames(std::span<QLabel* const> Names, std::span<QLabel* const> Values,
                                   std::span<const uint8_t> Pos, const std::function<std::string(int)>& Name)
{
    // All rows are emptied first, so a row that no channel uses now shows nothing old. With three
    // rows and Pos {2, 255, 0}, channel 0 goes to row 2, channel 1 is skipped, channel 2 goes to
    // row 0 and row 1 stays blank. Names and Values need the same length and labels in the same
    // rows, as each loop checks the bounds of only one of them.
    for (size_t r = 0; r < Names.size(); ++r) {
        if (Names[r]) Names[r]->clear();
        if (Values[r]) Values[r]->clear();
    }
    for (size_t c = 0; c < Pos.size(); ++c) {
        const size_t r = Pos[c];
        if (r >= Values.size() || !Values[r]) continue;
        Names[r]->setText(Q(Name(int(c))));
        Values[r]->setText("?");
    }
}

void TSetupFrame::ShowChannelValues(std::span<QLabel* const> Values, std::span<const uint8_t> Pos,
                                    const std::function<std::string(int)>& Text)
{
    // Text is called only for channels that have a row, and rows without a channel are left
    // untouched.
    for (size_t c = 0; c < Pos.size(); ++c) {
        const size_t r = Pos[c];
        if (r < Values.size() && Values[r]) Values[r]->setText(Q(Text(int(c))));
    }
}

} // namespace setupui
