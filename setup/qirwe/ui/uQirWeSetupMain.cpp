#include "setup/qirwe/ui/uQirWeSetupMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/uQirPortList.h"
#include "device/uQirWe.h"
#include "device/uSetupCommThreadQirWe.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uQuendal.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uShock.h"
#include "setup/qirwe/ui/uQirWePages.h"
#include "setup/qirwe/uQirWeSetupTexts.h"
#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace qirwe;

namespace qirweui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The colour of a frozen page ($F0D28E as the system's BGR value).
const char* cFrozenStyle = "background-color: #8ED2F0;";
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmMain");
    BuildFrame();
    FPortCombo = std::make_unique<TPortComboBox>(cbxInterfacePort);
    // A port that comes or goes ends a drop-down the refresh button asked for.
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FDeviceTimer = setupui::StartPortWatch(this, FPortSearch, *FPortWatcher, FHandle, FShowInterfaceList);
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
    resize(900, 860);

    // ---- FormCreate ----
    auto model = std::make_unique<qirwe::TQir>();
    model->bNEW = true;
    QirWeList().Clear();
    FModel = QirWeList().Add(std::move(model));
    CurrentQirWe = FModel;
    for (qirwe::TQirWePage* p : std::initializer_list<qirwe::TQirWePage*>{SettingsPage, DisplayPage, FormatPage,
                                                                           InternalPage})
        p->SetModel(FModel);
    FForecast = new TfrmForecast(TForecastVariant::QirWe, this);
    FShock = new TfrmShock([this] { return FModel->GetChUnit(2); }, rsWeShockCaption, this);
    QirWeDemoMode = false;
    LoadLanguageRes();
    qirwesetup::LoadWindowLimits(RegQirWeSetup, FLimits);
    // ---- InitLayout ----
    SetupPages->setVisible(false);
    FInternal = setup::SetupInternalMode(false);
    SetupPages->setTabVisible(pgIntern, FInternal);
    for (QLabel* l : {lblType, lblState, lblSN, lblVersion, lblFreeMemory, lblTimeDiff}) l->setText("?");
    lblDispName->hide();
    lblName->hide();
    for (size_t r = 0; r < 15; ++r) {
        lblCHName[r]->clear();
        lblCH[r]->clear();
    }
    SetupPages->setTabEnabled(pgLimits, false);
    LockControls(false);
    SetStatusText("");
    SetValidClassCount(1);
    SetValidClass(0, QuendalEdition ? cClassQirVo : cClassQirWe, 0x0106, 0);
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

TfrmMain::~TfrmMain()
{
    FDeviceTimer->stop();
    FPortSearch.End();
    WaitForThread();
    *FAlive = false;
    if (CurrentQirWe == FModel) CurrentQirWe = nullptr;
}

void TfrmMain::WaitForThread()
{
    // The job writes the program's QirWe object: closing ends it and waits.
    setupui::EndJobThread(FCommThread);
}

void TfrmMain::BuildFrame()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    top->addLayout(head);

    auto* left = new QVBoxLayout;
    setupui::BuildGeneralGroup(this, {gbxGeneral, lblType, lblDispName, lblName, cbxInterfacePort, sbnInterfaceRefresh},
                      240);
    sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    left->addWidget(gbxGeneral);

    gbxInfo = new QGroupBox(this);
    gbxInfo->setObjectName("gbxInfo");
    auto* i = new QGridLayout(gbxInfo);
    auto pair = [&](int row, const QString& caption, QLabel*& value, const char* name) {
        i->addWidget(new QLabel(caption, gbxInfo), row, 0);
        value = new QLabel(gbxInfo);
        value->setObjectName(name);
        i->addWidget(value, row, 1);
    };
    pair(0, Q(rsSetState), lblState, "lblState");
    lblStateEx = new QLabel(gbxInfo);
    lblStateEx->setObjectName("lblStateEx");
    i->addWidget(lblStateEx, 1, 1);
    pair(2, Q(rsWeVersion), lblVersion, "lblVersion");
    pair(3, Q(rsSetSN), lblSN, "lblSN");
    pair(4, Q(rsSetFreeCapacity), lblFreeMemory, "lblFreeMemory");
    pair(5, Q(rsSetTimeDiff), lblTimeDiff, "lblTimeDiff");
    // Slots 0..13 fill two columns beside the state; slot 14 sits under the
    // time difference.
    for (int r = 0; r < 15; ++r) {
        const size_t k = size_t(r);
        lblCHName[k] = new QLabel(gbxInfo);
        lblCHName[k]->setObjectName(Q("lblCH" + std::to_string(r) + "Name"));
        lblCH[k] = new QLabel(gbxInfo);
        lblCH[k]->setObjectName(Q("lblCH" + std::to_string(r)));
        const int row = r == 14 ? 6 : r % 7, col = r == 14 ? 0 : 2 + 2 * (r / 7);
        i->addWidget(lblCHName[k], row, col);
        i->addWidget(lblCH[k], row, col + 1);
    }
    i->setColumnStretch(1, 1);
    i->setColumnStretch(3, 1);
    i->setColumnStretch(5, 1);
    // A channel name is up to six logger characters; the name columns are
    // filled only after a read, so they keep room for one from the start.
    for (int col : {2, 4}) i->setColumnMinimumWidth(col, gbxInfo->fontMetrics().horizontalAdvance("MMMMMM"));
    left->addWidget(gbxInfo);
    head->addLayout(left, 1);

    gbxCommands = new QGroupBox(this);
    gbxCommands->setObjectName("gbxCommands");
    auto* c = new QVBoxLayout(gbxCommands);
    btnExit = new QPushButton(gbxCommands);
    btnExit->setObjectName("btnExit");
    btnCancel = new QPushButton(gbxCommands);
    btnCancel->setObjectName("btnCancel");
    btnRead = new QPushButton(gbxCommands);
    btnRead->setObjectName("btnRead");
    chkFreeze = new QCheckBox(gbxCommands);
    chkFreeze->setObjectName("chkFreeze");
    for (QWidget* w : std::initializer_list<QWidget*>{btnExit, btnCancel, btnRead, chkFreeze}) c->addWidget(w);
    c->addStretch();
    head->addWidget(gbxCommands, 0, Qt::AlignTop);

    SetupPages = new QTabWidget(this);
    SetupPages->setObjectName("SetupPages");
    Pages[pgSetup] = BuildSetupPage();
    Pages[pgLimits] = BuildLimitsPage();
    SettingsPage = new qirwe::TQirWeSettingsPage;
    DisplayPage = new qirwe::TQirWeDisplayPage;
    FormatPage = new qirwe::TQirWeFormatPage;
    InternalPage = new qirwe::TQirWeInternalPage;
    Pages[pgSettings] = SettingsPage;
    Pages[pgDisplay] = DisplayPage;
    Pages[pgFormat] = FormatPage;
    Pages[pgIntern] = InternalPage;
    for (qirwe::TQirWePage* p : std::initializer_list<qirwe::TQirWePage*>{SettingsPage, DisplayPage, FormatPage,
                                                                           InternalPage})
        ConnectPage(p);
    SettingsPage->SelectedPort = [this] {
        std::string port;
        GetSelectedPortName(*FPortCombo, port);
        return port;
    };
    const std::string titles[6] = {rsSetPage0, rsSetPage1, rsSetPage2, rsWeDisplay, rsSetPage3, "Intern"};
    for (int p = 0; p < 6; ++p) SetupPages->addTab(Pages[size_t(p)], Q(titles[p]));
    top->addWidget(SetupPages, 1);

    StatusBar1 = setupui::AddStatusBar(this, top);

    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (FCommThread) FCommThread->Terminate();
    });
    connect(chkFreeze, &QCheckBox::clicked, this, [this] { chkFreezeClick(); });
    setupui::ConnectPortRefresh(sbnInterfaceRefresh, this, FPortSearch, FHandle, FShowInterfaceList);
    connect(SetupPages, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
}

void TfrmMain::LoadLanguageRes()
{
    FCaption = ValidatedCaption((QuendalEdition ? "Jov-Fyn Setup " : "QirWe Setup ") + std::string("V") +
                                GetFileVersionStr(ExeName()));
    setWindowTitle(Q(FCaption));
    QApplication::setApplicationName(QuendalEdition ? "Setup " : "QirWe Setup ");
    gbxGeneral->setTitle(Q(rsSetGeneral));
    gbxInfo->setTitle(Q(rsSetInfo));
    btnExit->setText(Q(rsSetExit));
    btnCancel->setText(Q(rsSetCancel));
    btnRead->setText(Q(rsSetRead));
    chkFreeze->setText(Q(rsSetFreeze));
    chkFreeze->setToolTip(Q(rsSetFreezeHint));
}

void TfrmMain::ConnectPage(qirwe::TQirWePage* Page)
{
    connect(Page, &qirwe::TQirWePage::StartJobRequested, this, [this](int Job, const std::string& Text) {
        switch (Job) {
        case cJobReadChannelConfig: case cJobReadDisplay: CloseForecast(); break;
        case cJobWriteChannelConfig: case cJobWriteDisplay: FLogs.Clear(); break;
        case cJobFormat:
            if (!FDemoMode) Audit("Start format");
            break;
        default: break;
        }
        StartJob(Text, Job);
    });
}

void TfrmMain::CloseForecast()
{
    if (FForecast && FForecast->isVisible()) FForecast->close();
}

void TfrmMain::SetStatusText(const std::string& Text) { StatusBar1->setText(Q(Text)); }

void TfrmMain::Audit(const std::string& Text) { setup::SendSetupAudit(FModel->SN, Text); }

// ---- start ----

void TfrmMain::ApplicationEvents1Idle()
{
    if (FIdleDone) return;
    FIdleDone = true;
    const std::string v = GetParamValue("r:", "");
    if (v == "s" || v == "f" || v == "o") {
        FShowFormat = v == "f";
        btnReadClick();
    } else if (v == "d") {
        FDemoMode = true;
        QirWeDemoMode = true;
        SetupPages->setTabVisible(pgIntern, false);
        FInternal = false;
        FCaption += " [" + rsSetDemoMode.Text() + "]";
        setWindowTitle(Q(FCaption));
        FModel->FillDemoMode();
        PostMessage(FHandle, WM_COMM_THREAD, tmDONE, cJobRead);
    } else {
        FPortSearch.StartListOnce(FHandle);
    }
}

void TfrmMain::btnReadClick()
{
    CloseForecast();
    StartJob(rsSetReading, cJobRead);
}

void TfrmMain::StartJob(const std::string& Text, int Job)
{
    if (FDemoMode) {
        QirDlg.ShowMsg(rsSetDemoRefused, mtInformation);
        return;
    }
    if (FCommThread) return; // one job at a time
    LockControls(true);
    SetStatusText(Text);
    std::string sPort;
    GetSelectedPortName(*FPortCombo, sPort);
    CurrentQirWe = FModel;
    auto* t = new TSetupCommThread_QirWe(FHandle, nullptr, sPort);
    t->bFreeze = chkFreeze->isChecked();
    setupui::TrackJobThread(FCommThread, FAlive, t);
    t->Start(Job);
}

void TfrmMain::LockControls(bool Busy)
{
    setupui::SetFrameBusy(this, {cbxInterfacePort, btnRead, chkFreeze, SetupPages}, btnCancel, btnExit, Busy);
}

// ---- messages ----

void TfrmMain::OnMessage(const TMessage& m)
{
    try {
        if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
        else if (m.Msg == WM_PORT_SEARCH) WMPortSearch();
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TfrmMain::WMPortSearch()
{
    setupui::ShowPortSearchResult(*FPortCombo, cbxInterfacePort, FShowInterfaceList);
}

void TfrmMain::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        const int job = static_cast<int>(m.lParam);
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        LockControls(false);
        SetStatusText(qirwesetup::JobDoneText(job));
        switch (job) {
        case cJobRead: case cJobWriteRecordSetup: case cJobStopAndRead:
            if (chkFreeze->isChecked() && SetupPages->currentIndex() == pgDisplay) {
                PlaceChannelLabels();
                ShowLoggerInfo();
                ShowChannelValues();
            } else {
                RefreshAll();
            }
            if (job == cJobRead) Audit("Read settings");
            if (job == cJobWriteRecordSetup) {
                Audit(qirwesetup::SetupLogLine(*FModel, FLogs));
                FLogs.Clear();
            }
            if (job == cJobStopAndRead) Audit("Stop record");
            if (job == cJobRead && FShowFormat) SetupPages->setCurrentIndex(pgFormat);
            break;
        case cJobReadChannelConfig:
            SettingsPage->Show(*FModel);
            SetupPages->setCurrentIndex(pgSettings);
            break;
        case cJobWriteChannelConfig: case cJobWriteDisplay: case cJobSwitchOff: break;
        case cJobReadDisplay:
            DisplayPage->Show(*FModel);
            SetupPages->setCurrentIndex(pgDisplay);
            break;
        case cJobFormat:
            FormatPage->FormatDone();
            QirDlg.ShowMsg(rsSetFormatDone, mtInformation);
            Audit("Format: OK");
            break;
        case cJobReadInternal:
            InternalPage->Show(*FModel);
            Audit("Read internal settings");
            break;
        case cJobWriteInternal:
            ShowLoggerInfo();
            Audit("Write internal settings");
            break;
        default: QirDlg.ShowMsg("ERROR MSG_OK", mtInformation); break;
        }
        FShowFormat = false;
    } else if (m.wParam == tmERROR) {
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        FShowFormat = false;
        setupui::ShowJobError(static_cast<int>(m.lParam), [this](const std::string& t) { SetStatusText(t); });
        LockControls(false);
    } else if (m.wParam == tmPROGRESS) {
        FormatPage->SetProgress(static_cast<int>(m.lParam));
    }
}

// ---- info box ----

void TfrmMain::RefreshAll()
{
    if (chkFreeze->isChecked()) {
        PlaceChannelLabels();
        ShowLoggerInfo();
        ShowChannelValues();
        return;
    }
    SetupPages->setCurrentIndex(pgSetup);
    SetupPages->setVisible(true);
    if (FModel->bNEW) {
        // A new or different logger: its settings and display are read anew.
        SettingsPage->SetNew(true);
        DisplayPage->SetNew(true);
    }
    PlaceChannelLabels();
    AdaptGroups();
    BuildLimitTable();
    ShowLoggerInfo();
    ShowChannelValues();
    ShowSetup();
    qirwesetup::TakeLoggerLimits(*FModel, FLimits);
    FillLimitTable();
    SyncLimitBoxes(true);
    FModel->bNEW = false;
}

void TfrmMain::PlaceChannelLabels()
{
    FDispChannelPos = qirwesetup::PlaceChannelLabels(*FModel, QuendalEdition);
    for (size_t r = 0; r < 15; ++r) {
        lblCHName[r]->clear();
        lblCH[r]->clear();
    }
    for (int c = 0; c < 15; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r > 14) continue;
        lblCHName[r]->setText(Q(FModel->GetChName(uint8_t(c))));
        lblCH[r]->setText("?");
    }
}

void TfrmMain::ShowChannelValues()
{
    for (int c = 0; c < 15; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r <= 14) lblCH[r]->setText(Q(qirwesetup::ChannelValueText(*FModel, c)));
    }
}

void TfrmMain::ShowLoggerInfo()
{
    const qirwe::TQir& q = *FModel;
    lblType->setText(Q(q.GetTypeName()));
    lblDispName->show();
    lblName->show();
    lblName->setText(Q(q.NAME));
    const qirwesetup::TStateText s = qirwesetup::StateText(q);
    lblState->setText(Q(s.State));
    lblStateEx->setText(Q(s.Detail));
    lblVersion->setText(Q(qirwesetup::VersionText(q)));
    lblSN->setText(Q(std::to_string(q.SN)));
    lblFreeMemory->setText(Q(qirwesetup::FreeCapacityText(q)));
    lblTimeDiff->setText(Q(setup::TimeDiffText(q.VALID_DIFFTIME, q.DIFFTIME)));
}

// ---- freezing and pages ----

void TfrmMain::chkFreezeClick()
{
    const bool display = SetupPages->currentIndex() == pgDisplay;
    if (chkFreeze->isChecked()) {
        if (display) {
            DisplayPage->SetFrozen(true);
        } else {
            SetupPages->setCurrentIndex(pgSetup);
            Panel7->setStyleSheet(QString("#Panel7 { %1 }").arg(cFrozenStyle));
            Panel7->setEnabled(false);
        }
        return;
    }
    if (display) {
        DisplayPage->SetFrozen(false);
    } else {
        Panel7->setStyleSheet("");
        Panel7->setEnabled(true);
        SyncLimitBoxes(true);
    }
    if (FModel->bNEW) RefreshAll();
}

void TfrmMain::PageChanged(int Index)
{
    // While frozen the display page cannot be left, and no page but the
    // recording set-up can be opened.
    if (chkFreeze->isChecked() && Index != FPage && (FPage == pgDisplay || Index != pgSetup)) {
        QSignalBlocker b(SetupPages);
        SetupPages->setCurrentIndex(FPage);
        return;
    }
    FPage = Index;
    if (Index == pgSetup) SyncLimitBoxes(true);
    if (Index == pgLimits) {
        LayoutLimitRows();
        LimitTable->setFocus();
    }
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    WaitForThread();
    SaveWindowState();
    e->accept();
    // A closed window looks for no more ports, and its probes must not outlive it.
    FDeviceTimer->stop();
    FPortSearch.End();
}

} // namespace qirweui
