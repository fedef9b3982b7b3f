/*
 * Runs the main window, whose pages lead from scanning a logger's channels, through ticking some
 * of them, to polling them into a live chart. Device work runs on one job thread at a time; its
 * end arrives in OnMessage, and WMCommThread passes it to the scan, the poll cycle or the error
 * path. ScanResult fills the full channel list, btnShowClick makes the used list with one graph
 * per channel at the same index, and PollResult writes by that index. ShowPage switches pages
 * together with their menus and buttons. Polling and the job thread must end before the window
 * goes.
 */
#include "online/ui/uOnlineMain.h"
#include "foundation/uStreamErrors.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uScreenPlace.h"
#include "foundation/ui/uSingleInstance.h"
#include "foundation/ui/uQtMessages.h"
#include "online/uOnlineTexts.h"
#include "online/uSaveFileThread.h"
#include "online/ui/uOnlineChart.h"

namespace online {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Colours of new curves, in turn.
const QColor cCurveColors[] = {Qt::red,        Qt::darkGreen, Qt::blue,      QColor(255, 128, 0), Qt::magenta,
                               Qt::darkCyan,   Qt::darkRed,   Qt::darkBlue,  Qt::darkYellow,      Qt::darkMagenta,
                               QColor(0, 160, 255), Qt::black};

// A button of a page's button row, named as the form names it.
QPushButton* AddButton(QWidget* Page, QHBoxLayout* Row, const char* Name)
{
    auto* b = new QPushButton(Page);
    b->setObjectName(Name);
    Row->addWidget(b);
    return b;
}
} // namespace

// The poll cycle's way to the window's job thread.
class TForm1::TPollJobs : public IPollJobs {
public:
    explicit TPollJobs(TForm1& Form) : F(Form) {}
    // Returns whether a job really started. It is false while another job thread exists, and also
    // when the program supplied no thread factory, because StartJob then leaves FCommThread null.
    bool StartPollJob() override
    {
        if (F.FCommThread) return false;
        F.StartJob(F.FParts.PollJob);
        return F.FCommThread != nullptr;
    }
    void EndPollJob() override { F.EndJob(); }

private:
    TForm1& F;
};

TForm1::TForm1(TOnlineParts Parts, QWidget* parent)
    : QMainWindow(parent), FAlive(std::make_shared<bool>(true)), FParts(std::move(Parts))
{
    setObjectName("Form1");
    // A program can bring its own kind of channel list; without one the crc8 list is used.
    if (!FParts.NewChannelList)
        FParts.NewChannelList = [](bool bOwns) { return std::make_unique<online_crc8::TChannelList>(bOwns); };

    // ---- FormCreate ----
    FsTitle = FParts.sTitle + rsOnlV.Text() + GetFileVersionStr(ExeName());
    setWindowTitle(Q(FsTitle));
    setWindowIconText(Q(FParts.sTitle));

    OvcNotebook1 = new QStackedWidget(this);
    OvcNotebook1->setObjectName("OvcNotebook1");
    OvcNotebook1->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(OvcNotebook1);
    // The pages go onto the stack in the order of the pg constants, because ShowPage uses those
    // constants as stack indexes.
    BuildSearchPage();
    BuildOnlinePage();
    BuildSavePage();
    OvcNotebook1->addWidget(BuildCfgPage());
    BuildMonitorPage();
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusBar1, 1);

    // The job threads and the port search get this handle as the target of their messages, so it
    // must exist before either is started.
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
    FPortCombo = std::make_unique<TPortComboBox>(cbxPort);
    // The port of "p:" stands in the box before any search has ended.
    ShowRememberedPort(*FPortCombo);
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FDeviceTimer = new QTimer(this);
    FDeviceTimer->setInterval(1000);
    connect(FDeviceTimer, &QTimer::timeout, this, [this] {
        if (FPortSearch.Poll(*FPortWatcher, FHandle)) FShowInterfaceList = false;
    });
    if (FParts.bPortSearch) FDeviceTimer->start();

    // The full list owns its channels. The used list holds pointers to the same objects and must
    // not outlast their stay in the full list.
    FAllChannelList = FParts.NewChannelList(true);
    FUsedChannelList = FParts.NewChannelList(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    FOnlineTimer = std::make_unique<TOnlineTimer>(Timer1);
    FChart = std::make_unique<TOnlineChart>(Chart1);
    FSettings = std::make_unique<TSettings>(FChart.get(), FUsedChannelList.get(), FOnlineTimer.get(),
                                            FParts.SettingsBuild);
    const int rate = FParts.sSettingsSection == "qirxa_online.exe" ? RegQirXaOnline.Rate : RegOnline.Rate;
    // The stored rate is raised to the smallest one the build allows: a stored 1 with a smallest
    // rate of 2 gives 2.
    FSettings->FOnlineRate.Value = std::max(rate, FParts.SettingsBuild.SmallestRate);
    FPollJobs = std::make_unique<TPollJobs>(*this);
    // The rate is passed as a function, so the cycle reads the current setting whenever it asks
    // and need not be made anew after a change.
    FPoll = std::make_unique<TPollCycle>(FOnlineTimer.get(), *FPollJobs,
                                         [this] { return FSettings->FOnlineRate.Value; });

    // The menus must exist before ShowPage runs, since it enables and disables their entries.
    BuildMenus();
    LoadLanguageRes();
    ShowPage(pgSearch, 0);
    UpdateSelectButton(-1);
    FDataFile = RegCommon.sRegFileDir;
    FTemplateFile = RegCommon.sRegTemplateFile;
    RestoreWindowSize();
    meGraphDisptimeClick();

    FiOnlineAutostart = 0;
    SetValidClassCount(static_cast<int>(FParts.Classes.size()));
    for (size_t i = 0; i < FParts.Classes.size(); ++i)
        SetValidClass(static_cast<int>(i), FParts.Classes[i].id_class, FParts.Classes[i].id_ver_pc_from,
                      FParts.Classes[i].id_ver_pc_until);
    // 0 means no autostart, 1 the command line and 2 the stored setting. The setting is tested
    // last, so it wins when both apply.
    if (GetParamValue("r:", "") == "o") FiOnlineAutostart = 1;
    if (FParts.bAutostartSetting && RegOnline.Autostart) FiOnlineAutostart = 2;
    // After the window is made, as the first thing its event loop does.
    QTimer::singleShot(0, this, [this] { StartUp(); });
}

TForm1::~TForm1()
{
    // Covers a window that is deleted without having been closed. What can start new work stops
    // first, then the running job is ended, and last the save is cancelled and waited for, all
    // while the members still exist.
    FDeviceTimer->stop();
    FPortSearch.End();
    FPoll->Stop();
    EndJob();
    btnCancelClick();
    for (int i = 0; FSaveFileThread && i < 12000; ++i) CheckSynchronize(5);
    *FAlive = false;
}

void TForm1::StartUp()
{
    // Autostart only starts the scan, on the port of "p:" (the port list is
    // still empty); the port list is searched once that scan has ended.
    if (!FParts.bPortSearch) RefreshPortList();
    if (FiOnlineAutostart > 0) btnScanStopClick();
    else if (FParts.bPortSearch) FPortSearch.StartListOnce(FHandle);
}

// ---- pages ----

void TForm1::BuildSearchPage()
{
    auto* page = new QWidget(OvcNotebook1);
    page->setObjectName("PageSearch");
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(page);
    Label1->setObjectName("Label1");
    row->addWidget(Label1);
    sbnInterfaceRefresh = new QToolButton(page);
    sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    sbnInterfaceRefresh->setText("...");
    row->addWidget(sbnInterfaceRefresh);
    cbxPort = new QComboBox(page);
    cbxPort->setObjectName("cbxPort");
    cbxPort->setMinimumWidth(300);
    row->addSpacing(1);
    row->addWidget(cbxPort, 1);
    v->addLayout(row);
    ListView1 = new QTreeWidget(page);
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    // The rows must stay in the order of FAllChannelList, because btnShowClick takes row i as
    // channel i. Sorting would tie ticks to the wrong channels.
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (auto [col, w] : {std::pair{0, 100}, {1, 200}, {2, 100}, {3, 100}}) ListView1->setColumnWidth(col, w);
    v->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name) { b = AddButton(page, buttons, name); };
    button(btnScanStop, "btnScanStop");
    button(btnSelect, "btnSelect");
    buttons->addStretch(1);
    button(btnShow, "btnShow");
    button(btnExit0, "btnExit0");
    v->addLayout(buttons);
    FSearchButtons = buttons;
    OvcNotebook1->addWidget(page);

    connect(btnScanStop, &QPushButton::clicked, this, [this] { btnScanStopClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    connect(btnExit0, &QPushButton::clicked, this, [this] { close(); });
    connect(ListView1, &QTreeWidget::itemChanged, this, [this] { ListViewChange(); });
    connect(sbnInterfaceRefresh, &QToolButton::clicked, this, [this] {
        if (!FParts.bPortSearch) return RefreshPortList();
        FShowInterfaceList = true;
        FPortSearch.Start(FHandle, mptLIST);
    });
}

void TForm1::BuildOnlinePage()
{
    auto* page = new QWidget(OvcNotebook1);
    page->setObjectName("PageOnline");
    auto* v = new QVBoxLayout(page);
    Chart1 = new QCustomPlot(page);
    Chart1->setObjectName("Chart1");
    Chart1->setInteractions(QCP::iSelectLegend);
    Chart1->legend->setVisible(true);
    Chart1->yAxis2->setVisible(false);
    // The new row 0 pushes the curves down to row 1. The title then goes into row 0, the foot into
    // row 2 and the legend's column beside the curves at row 1, column 1.
    Chart1->plotLayout()->insertRow(0);
    ChartLegendTitle = new QCPTextElement(Chart1, "", QFont(font().family(), 9, QFont::Bold));
    Chart1->plotLayout()->addElement(0, 0, ChartLegendTitle);
    ChartLegendTitle->setVisible(false);
    Chart1->plotLayout()->addElement(2, 0, ChartFoot = new QCPTextElement(Chart1, " "));
    // The legend lies right of the curves, at the top, as wide as its lines:
    // a long list of curves does not cover them.
    auto* legendColumn = new QCPLayoutGrid;
    // A layout element belongs to one layout at a time, so the legend leaves the inset layout of
    // the axis rectangle before it joins the new column.
    Chart1->axisRect()->insetLayout()->take(Chart1->legend);
    Chart1->plotLayout()->addElement(1, 1, legendColumn);
    legendColumn->addElement(0, 0, Chart1->legend);
    // This empty element takes up the spare height below the legend, while the tiny stretch
    // factors hold the legend's row and column near their minimum size.
    legendColumn->addElement(1, 0, new QCPLayoutElement(Chart1));
    legendColumn->setRowStretchFactor(0, 0.001);
    legendColumn->setMargins(QMargins(0, 6, 6, 0));
    Chart1->plotLayout()->setColumnStretchFactor(1, 0.001);
    connect(Chart1, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
                auto* pi = qobject_cast<QCPPlottableLegendItem*>(item);
                // A click on the legend beside its entries brings no plottable item and is
                // ignored.
                if (!pi) return;
                for (int i = 0; i < Chart1->graphCount(); ++i)
                    if (Chart1->graph(i) == pi->plottable()) ChartLegendClick(i);
            });
    v->addWidget(Chart1, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name) { b = AddButton(page, buttons, name); };
    button(btnBack, "btnBack");
    buttons->addStretch(1);
    button(btnStartStop, "btnStartStop");
    button(btnExit, "btnExit");
    v->addLayout(buttons);
    OvcNotebook1->addWidget(page);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnStartStop, &QPushButton::clicked, this, [this] { btnStartStopClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TForm1::BuildSavePage()
{
    auto* page = new QWidget(OvcNotebook1);
    page->setObjectName("PageSave");
    auto* v = new QVBoxLayout(page);
    v->addStretch(1);
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    v->addWidget(ProgressBar1);
    btnCancel = new QPushButton("&Abbruch", page);
    btnCancel->setObjectName("btnCancel");
    v->addWidget(btnCancel, 0, Qt::AlignHCenter);
    v->addStretch(1);
    OvcNotebook1->addWidget(page);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

// Needs the pages to be built, as it writes to their widgets. The texts of btnScanStop,
// btnStartStop and btnSelect are not set here because they change with the state; ShowPage and
// UpdateSelectButton set them.
void TForm1::LoadLanguageRes()
{
    ListView1->setHeaderLabels({Q(rsOnlColSelect), Q(rsOnlColModul), Q(rsOnlColSensor), Q(rsOnlColUnit)});
    Label1->setText(Q(rsOnlPort));
    btnExit0->setText(Q(rsOnlExit));
    btnExit->setText(Q(rsOnlExit));
    btnShow->setText(Q(rsOnlNext));
    btnBack->setText(Q(rsOnlBack));
    btnCfgOK->setText(Q(rsOnlBack));
    btnCancel->setText(Q(rsOnlSaveCancel));
}

int TForm1::Page() const { return OvcNotebook1->currentIndex(); }
std::string TForm1::StatusText() const { return StatusBar1->text().toStdString(); }
void TForm1::SetStatusText(const std::string& Text) { StatusBar1->setText(Q(Text)); }
int TForm1::DispTime() const { return FSettings->FDispTime.Value; }

void TForm1::SetCaptionSuffix(const std::string& Text)
{
    // Only the closing bracket is added here, so sCaptionPrefix has to bring the opening one. An
    // empty text restores the plain title.
    setWindowTitle(Q(Text.empty() ? FsTitle : FsTitle + FParts.sCaptionPrefix + Text + "]"));
}

// Swaps the timer in the settings and in the poll cycle together, so that both act on the same
// one. Null goes back to the window's own timer. A timer passed in is not owned and must live as
// long as it is set.
void TForm1::SetPollTimer(IPollTimer* Timer)
{
    IPollTimer* t = Timer ? Timer : FOnlineTimer.get();
    FSettings->FTimer = t;
    FPoll->SetTimer(t);
}

// State selects the buttons within a page. On pgSearch 0 is idle, 1 scanning and 2 idle with
// channels to show; on pgOnline 0 is stopped and 1 polling. Other values leave the buttons and the
// stored state alone. An unknown page returns before the minimum size and the status line are
// touched.
void TForm1::ShowPage(int Page, int State)
{
    // Pages 1 to 4 show the serial number of the logger the last scan read.
    auto sn = [this] { return std::to_string(FParts.Device ? FParts.Device->SerialNumber() : 0); };
    auto menus = [this](bool file, bool graph, bool view, bool monitor) {
        meFile->setEnabled(file);
        meGraph->setEnabled(graph);
        meView->setEnabled(view);
        meMonitor->setEnabled(monitor);
        for (QMenu* m : {meFile, meGraph, meView, meMonitor}) m->menuAction()->setEnabled(m->isEnabled());
    };
    switch (Page) {
    case pgSearch:
        OvcNotebook1->setCurrentIndex(pgSearch);
        SetCaptionSuffix("");
        menus(true, false, false, false);
        meFileTemplateUse->setEnabled(true);
        meFileTemplateSaveAs->setEnabled(false);
        meFileSaveAs->setEnabled(false);
        if (State == 0 || State == 1 || State == 2) {
            // btnScanStopClick reads this state to decide whether a click starts a scan or aborts
            // the running one.
            FScanState = State == 1 ? 1 : 0;
            btnScanStop->setText(Q(State == 1 ? rsOnlStop : rsOnlSearch));
            btnShow->setEnabled(State == 2);
            btnExit0->setEnabled(State != 1);
        }
        break;
    case pgOnline:
        OvcNotebook1->setCurrentIndex(pgOnline);
        SetCaptionSuffix(sn());
        menus(true, true, true, false);
        if (State == 0 || State == 1) {
            const bool stopped = State == 0;
            btnBack->setEnabled(stopped);
            FStartStopState = stopped ? 0 : 1;
            // StartTime is -1 until the first poll result arrives. A stopped page therefore offers
            // to continue once a result has come, and to start before that.
            btnStartStop->setText(Q(!stopped ? rsOnlStop : FSettings->StartTime != -1 ? rsOnlContinue : rsOnlStart));
            for (QAction* a : {meGraphClear, meFileSaveAs, meFileTemplateUse, meFileTemplateSaveAs})
                a->setEnabled(stopped);
            btnExit->setEnabled(stopped);
        }
        break;
    case pgSave:
        OvcNotebook1->setCurrentIndex(pgSave);
        SetCaptionSuffix(sn());
        menus(false, false, false, false);
        ProgressBar1->setValue(0);
        break;
    case pgCfg:
        OvcNotebook1->setCurrentIndex(pgCfg);
        SetCaptionSuffix(sn());
        menus(false, false, false, false);
        PrepareCfgPage();
        break;
    case pgMonitor:
        OvcNotebook1->setCurrentIndex(pgMonitor);
        SetCaptionSuffix(sn());
        menus(false, false, true, true);
        ShowMonitorRows();
        break;
    default: return;
    }
    SetPageConstraints(Page);
    // Each change of page or state clears the status line, so a text that is to stay must be set
    // after ShowPage.
    SetStatusText("");
}

void TForm1::SetPageConstraints(int Page)
{
    // The minimum follows the page: the chart can shrink to 350 by 250 and the monitor freely. Qt
    // enlarges a window that is smaller than its new minimum.
    if (Page == pgOnline) setMinimumSize(350, 250);
    else if (Page == pgMonitor) setMinimumSize(0, 0);
    else setMinimumSize(600, 500);
}

// ---- channel list ----

void TForm1::AddChannelRow(int Number, const std::string& ModulName, const std::string& ChannelName,
                           const std::string& UnitName)
{
    // Without the blocker each new row would emit itemChanged and so run ListViewChange and
    // ShowPage while the table is still being filled.
    const QSignalBlocker block(ListView1);
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, QString::number(Number));
    item->setData(0, Qt::UserRole, Number);
    item->setText(1, Q(ModulName));
    item->setText(2, Q(ChannelName));
    item->setText(3, Q(UnitName));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Unchecked);
}

// Mode 0 ticks every row, 1 clears every tick, -1 resets only the button, and another value such
// as -2 just updates whether it is enabled. btnSelectClick passes FSelectState, so clicks
// alternate: 0 ticks all and stores 1, then 1 clears all and stores 0.
void TForm1::UpdateSelectButton(int Mode)
{
    auto tickAll = [this](Qt::CheckState s) {
        const QSignalBlocker block(ListView1);
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setCheckState(0, s);
    };
    if (Mode == -1 || Mode == 1) {
        if (Mode == 1) tickAll(Qt::Unchecked);
        FSelectState = 0;
        btnSelect->setText(Q(rsOnlAllOn));
    } else if (Mode == 0) {
        tickAll(Qt::Checked);
        FSelectState = 1;
        btnSelect->setText(Q(rsOnlAllOff));
    }
    btnSelect->setEnabled(ListView1->topLevelItemCount() > 0);
}

void TForm1::btnSelectClick()
{
    UpdateSelectButton(FSelectState);
    ListViewChange();
}

void TForm1::ListViewChange()
{
    UpdateSelectButton(-2);
    bool ticked = false;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ticked = ticked || ListView1->topLevelItem(i)->checkState(0) == Qt::Checked;
    // Both states also set FScanState back to 0. That is how the page leaves its scanning state
    // when ScanResult calls this method.
    ShowPage(pgSearch, ticked ? 2 : 0);
}

// ---- jobs ----

std::string TForm1::SelectedPort() const
{
    std::string sPort;
    GetSelectedPortName(*FPortCombo, sPort);
    return sPort;
}

void TForm1::StartJob(int Job)
{
    // Refusing a second job keeps the port to one thread at a time. Callers that must know the
    // outcome look at FCommThread afterwards, as StartPollJob does.
    if (FCommThread || !FParts.NewJobThread) return;
    TCommThreadBase* t = FParts.NewJobThread(FHandle, SelectedPort());
    // The thread is tracked before it starts, so even a very short job cannot end before
    // FCommThread knows of it.
    TrackThread(FCommThread, t);
    t->Start(Job);
}

void TForm1::EndJob()
{
    if (FCommThread) FCommThread->Terminate();
    // The wait relies on FCommThread becoming null while CheckSynchronize runs. It gives up after
    // 12000 rounds, so a thread that hangs does not hold the window for ever.
    for (int i = 0; FCommThread && i < 12000; ++i) CheckSynchronize(5);
}

void TForm1::btnScanStopClick()
{
    // During a scan the click only asks the job to end. The page and the button change later, when
    // the job's end message arrives.
    if (FScanState == 1) {
        if (FCommThread) FCommThread->Terminate(); // the job ends with the user abort
        return;
    }
    // A poll job still running would make StartJob refuse the scan, so polling is stopped first.
    FPoll->Stop();
    ShowPage(pgSearch, 1);
    {
        const QSignalBlocker block(ListView1);
        ListView1->clear();
    }
    UpdateSelectButton(-1);
    StartJob(FParts.ScanJob);
}

void TForm1::OnMessage(const TMessage& m)
{
    // Exceptions from the handlers stop here, because they must not pass through Qt's event loop.
    // The user gets a message and the window goes on.
    try {
        if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
        else if (m.Msg == WM_WORK_THREAD) WMWorkThread(m);
        else if (m.Msg == WM_PORT_SEARCH) WMPortSearch();
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TForm1::WMPortSearch()
{
    FillPortCombo(*FPortCombo);
    // The refresh button sets the flag, and a search begun by the device timer clears it, so the
    // box does not open by itself when a port comes or goes. An empty list stays closed.
    if (FShowInterfaceList && cbxPort->count() > 0) cbxPort->showPopup();
}

void TForm1::WMCommThread(const TMessage& m)
{
    if (m.wParam != tmDONE && m.wParam != tmERROR) return;
    // The first port-list search, deferred while an autostart scan held the port.
    if (FParts.bPortSearch) FPortSearch.StartListOnce(FHandle);
    // While a poll job is outstanding every other job is refused, so an end
    // message then is the poll job's.
    const bool poll = FPoll->Busy();
    // For a finished job lParam is the job number; for a failed one it is the error code.
    if (m.wParam == tmDONE) {
        const int job = static_cast<int>(m.lParam);
        if (poll) {
            // The points are charted only when the cycle reports a result; with any other answer
            // the finished job's data is left unused.
            if (FPoll->JobEnded(true) == TPollEnd::Result) PollResult();
        } else if (job == FParts.ScanJob) {
            ScanResult();
        } else {
            OtherJobDone(job);
        }
        return;
    }
    // A failed poll that the cycle reports as dropped ends here, without a message and without
    // leaving the current page.
    if (poll && FPoll->JobEnded(false) == TPollEnd::Dropped) return;
    JobError(static_cast<int>(m.lParam), m.sText);
}

void TForm1::JobError(int Code, const std::string& sText)
{
    FPoll->Stop();
    // ShowPage does not touch this state for the search page. Left at 1, it would make
    // btnStartStopClick take the next click for a stop.
    FStartStopState = 0;
    // Code 3 brings no message, yet polling stops and the search page is shown as for any other
    // code.
    if (Code != 3) QirDlg.ShowErrMsg(sText.empty() ? GetExceptionText(Code) : GetExceptionText(Code, sText));
    ShowPage(pgSearch, 0);
}

// Receives the number of each finished job that is neither a poll nor the scan; this window does
// nothing with it.
void TForm1::OtherJobDone(int) {}

void TForm1::ScanResult()
{
    // The used list goes first, since it points to channels that clearing the full list deletes.
    FUsedChannelList->Clear();
    FAllChannelList->Clear();
    FMonitorRow.clear();
    FCurveValue.clear();
    const TScanResult r = ReadScanResult(*FParts.Device, RegCommon.sQir);
    SetLegendTitle(r.bLegendTitle ? r.LegendLines : std::vector<std::string>{});
    ChartLegendTitle->setVisible(r.bLegendTitle);
    for (const online_crc8::TChannel& c : r.Channels) FAllChannelList->AddBase(new online_crc8::TChannel(c));
    for (int k = 0; k < FAllChannelList->Count(); ++k) {
        const TChannelBase& c = *FAllChannelList->Channel(k);
        // Row k belongs to channel k, while the number shown starts at 1. This relies on
        // btnScanStopClick having emptied the table before the scan.
        AddChannelRow(k + 1, c.sModulName, c.sChannelName, c.sUnitName);
    }
    ListViewChange();
}

void TForm1::SetLegendTitle(const std::vector<std::string>& Lines)
{
    QStringList l;
    for (const std::string& s : Lines) l << Q(s);
    ChartLegendTitle->setText(l.join('\n'));
}

void TForm1::SetFootText(const std::string& Text) { ChartFoot->setText(Q(Text)); }

// ---- view and polling ----

std::string TForm1::SeriesStartTitle(const TChannelBase& Channel) const { return Channel.sChannelName + "= ?"; }
std::string TForm1::MonitorName(const TChannelBase& Channel) const { return Channel.sChannelName + "  "; }

int TForm1::DeviceChannel(const TChannelBase& Channel) const
{
    const auto* c = dynamic_cast<const online_crc8::TChannel*>(&Channel);
    // A channel of another type carries no device number here and yields 0.
    return c ? c->ChannelNo : 0;
}

// Builds a new view from the ticked rows. Graphs, used channels, FMonitorRow and FCurveValue
// follow the same order, so one index means the same curve in each of them.
void TForm1::btnShowClick()
{
    Chart1->clearGraphs();
    FSettings->StartTime = -1;
    FUsedChannelList->Clear();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        TChannelBase* c = FAllChannelList->Channel(i);
        if (!c || ListView1->topLevelItem(i)->checkState(0) != Qt::Checked) continue;
        FUsedChannelList->AddBase(c);
        QCPGraph* g = Chart1->addGraph(Chart1->xAxis, Chart1->yAxis);
        const int n = Chart1->graphCount() - 1;
        // The colour follows the count of curves, not the row number. There are 12 colours, so the
        // 13th curve, with n = 12, is red again.
        g->setPen(QPen(cCurveColors[size_t(n) % std::size(cCurveColors)], 1));
        g->setName(Q(SeriesStartTitle(*c)));
        g->setVisible(true);
    }
    // The channel objects outlive a view in the full list, so an axis left over from an earlier
    // view is reset before the template is read.
    for (int i = 0; i < FUsedChannelList->Count(); ++i) FUsedChannelList->Channel(i)->Axis = 1;
    FMonitorRow.assign(size_t(FUsedChannelList->Count()), -1);
    FCurveValue.assign(size_t(FUsedChannelList->Count()), "?");
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            if (auto* it = StringGrid1->item(r, c)) it->setText("");
    ViewSeriesMade();
    try {
        // The graphs and used channels must exist by now, and the refresh, the rate menu and the
        // rescaling follow, so that they work with the settings the template leaves.
        FSettings->FileOpen(FTemplateFile, false);
    } catch (const std::exception&) {
        // A template that cannot be read leaves the curves as they are.
    }
    FSettings->Refresh(true);
    SyncRateMenu();
    RescaleChart();
    // Set to stopped so that the click below counts as a start. If BeforeViewStart returns false,
    // the page opens without polling.
    FStartStopState = 0;
    if (BeforeViewStart()) btnStartStopClick();
    else ShowPage(pgOnline, 0);
}

void TForm1::btnStartStopClick()
{
    if (FStartStopState == 1) {
        // Ends a poll job that is still running, so that nothing holds the port.
        FPoll->Stop();
        ShowPage(pgOnline, 0);
    } else {
        // ShowPage sets the running state and clears the status line, so it comes before a poll
        // can write its record state there.
        ShowPage(pgOnline, 1);
        FPoll->Start();
    }
}

void TForm1::btnBackClick()
{
    FPoll->Stop();
    // The ticks are still in the table, so state 2 keeps btnShow enabled for going forward again.
    ShowPage(pgSearch, 2);
}

void TForm1::PollResult()
{
    TSettings& s = *FSettings;
    // The first result, not the click on start, fixes time zero. A stop and restart keep
    // StartTime, so the curves go on along the same time axis.
    if (s.StartTime == -1) {
        s.StartTime = FPoll->PollTime();
        SetFootText(rsOnlStartTime.Text() + " " + FormatDateTime("ddddd tt", s.StartTime));
    }
    if (FParts.Device) RecordStatusText(FParts.Device->RecordState());
    const int n = s.Curve_Count();
    FCurveValue.resize(size_t(n), "?");
    for (int i = 0; i < n; ++i) {
        const TChannelBase& c = *FUsedChannelList->Channel(i);
        const TCurvePoll p = PollCurve(*FParts.Device, DeviceChannel(c), c.sChannelName, c.sUnitName,
                                       FPoll->PollTime(), s.StartTime);
        // An invalid reading adds no point, but the title, the value and the monitor cell are
        // still updated below.
        if (p.bValid) Chart1->graph(i)->addData(p.X, p.Y);
        Chart1->graph(i)->setName(Q(p.sTitle));
        FCurveValue[size_t(i)] = p.sValue;
        SetMonitorCell(i, p.sCell);
    }
    RescaleChart();
}

void TForm1::RecordStatusText(TRecordState State)
{
    // With no state to report, the status line keeps its text.
    if (State == TRecordState::None) return;
    const TResString& t = State == TRecordState::Active      ? rsOnlActive
                          : State == TRecordState::Preparing ? rsOnlPreparing
                                                             : rsOnlInactive;
    SetStatusText(rsOnlRecordState.Text() + " " + t.Text());
}

void TForm1::RescaleChart()
{
    // While the bottom axis is automatic, this fits it to all points again, so the time window has
    // to be applied afterwards on each call.
    FChart->RescaleAutomatic();
    // The time window: once the points span it, the bottom axis shows only the
    // last DispTime seconds; its minimum only moves forward.
    const double lo = FChart->AxisMinimum(caBottom), hi = FChart->AxisMaximum(caBottom);
    const double shown = Chart1->property("qirWindowMin").isValid() ? Chart1->property("qirWindowMin").toDouble() : lo;
    double m = 0;
    // With a remembered start of 40 and a fitted minimum of 0, 40 is passed on, so the window
    // cannot slide back. The property is written only when a new minimum results.
    if (TimeWindowMinimum(std::max(lo, shown), hi, DispTime(), m)) Chart1->setProperty("qirWindowMin", m);
    if (Chart1->property("qirWindowMin").isValid()) {
        const double wm = Chart1->property("qirWindowMin").toDouble();
        // A start at or beyond the newest point would give an empty or reversed range, so the axis
        // then stays as it is.
        if (wm < hi) FChart->SetAxisRange(caBottom, wm, hi);
    }
    // A curve switched off stays in the legend, in grey.
    for (int i = 0; i < Chart1->graphCount(); ++i)
        if (QCPAbstractLegendItem* item = Chart1->legend->itemWithPlottable(Chart1->graph(i)))
            item->setTextColor(Chart1->graph(i)->visible() ? Qt::black : Qt::gray);
    Chart1->replot();
}

std::vector<std::string> TForm1::CurveValues() const { return FCurveValue; }

void TForm1::ChartLegendClick(int Series)
{
    // The legend's items stand for check boxes: a click switches the curve on or off.
    FChart->SetSeriesActive(Series, !FChart->SeriesActive(Series));
    FSettings->Refresh(false);
    RescaleChart();
}

void TForm1::btnClearClick()
{
    // Only the points go. The graphs stay with their pens, axes and visibility, so the next start
    // draws on the same curves.
    for (int i = 0; i < Chart1->graphCount(); ++i) Chart1->graph(i)->data()->clear();
    // Lets the next poll result set a new time zero. It has to precede ShowPage, which reads it to
    // choose between start and continue.
    FSettings->StartTime = -1;
    // An invalid variant removes the property. A leftover start of 40 would cut the first 40
    // seconds off the new curves once they ran past that point.
    Chart1->setProperty("qirWindowMin", QVariant());
    SetFootText(" ");
    ShowPage(pgOnline, 0);
    Chart1->replot();
}

void TForm1::btnPropertiesClick() { ShowPage(pgCfg, 0); }

// ---- window state and closing ----

void TForm1::RestoreWindowSize()
{
    const bool qirxa = FParts.sSettingsSection == "qirxa_online.exe";
    const bool full = qirxa ? RegQirXaOnline.ScreenFull : RegOnline.ScreenFull;
    if (full) {
        setWindowState(Qt::WindowMaximized);
    } else {
        resize(qirxa ? RegQirXaOnline.ScreenWidth : RegOnline.ScreenWidth,
               qirxa ? RegQirXaOnline.ScreenHeight : RegOnline.ScreenHeight);
        // Comes after the resize, so that it deals with the restored size and not the earlier one.
        KeepOnScreen(this);
    }
}

void TForm1::StoreWindowSize()
{
    const bool qirxa = FParts.sSettingsSection == "qirxa_online.exe";
    bool& full = qirxa ? RegQirXaOnline.ScreenFull : RegOnline.ScreenFull;
    full = isMaximized();
    // While maximised, the stored width and height stay as they were, so the last normal size is
    // not overwritten by that of the screen.
    if (full) return;
    (qirxa ? RegQirXaOnline.ScreenWidth : RegOnline.ScreenWidth) = width();
    (qirxa ? RegQirXaOnline.ScreenHeight : RegOnline.ScreenHeight) = height();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // A save is waited for (it can be cancelled on its page); a device job is
    // ended first, so no thread outlives the objects it writes.
    if (FSaveFileThread && ClosingOnSignal()) {
        // A stop (a logout, a script) cancels the save as its Cancel button
        // does, and the window closes once the save thread has gone.
        btnCancelClick();
        // The retry enters this method again. As long as the save thread exists, it ignores the
        // event and waits another 50 ms.
        QTimer::singleShot(50, this, [this] { close(); });
        e->ignore();
        return;
    }
    // Nothing has been stopped up to here, so a refused close leaves polling and the port search
    // running.
    if (FSaveFileThread || !CloseQuery()) {
        e->ignore();
        return;
    }
    // The cycle stops before EndJob waits, or a timer tick could start a new job in the meantime.
    FPoll->Stop();
    EndJob();
    FDeviceTimer->stop();
    FPortSearch.End();
    // The size must be in the settings record before WriteSettings stores it, or the former size
    // would be saved.
    StoreWindowSize();
    WriteSettings(FParts.sSettingsSection);
    e->accept();
}

} // namespace online
