#include "setup/qirta/ui/uQirTaSetupMain.h"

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
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/uQirID.h"
#include "device/uQirPortList.h"
#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirTa.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "setup/common/ui/uForecast.h"
#include "setup/qirta/uQirTaSetupTexts.h"
#include "setup/qirta/uQirTaLimits.h"
#include "setup/common/uSetupJobs.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/uSetupStartStop.h"

using namespace qirta;

namespace qirtasetup {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TfrmSetupQirTa::TfrmSetupQirTa(TBuild Build, QWidget* parent)
    : QWidget(parent), FBuild(Build), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmMain");
    // The image, then the job thread's identity object.
    if (!QirTaImage) CreateQirTaGlobals(QirList());
    BuildFrame();
    FPortCombo = std::make_unique<TPortComboBox>(cbxInterfacePort);
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FDeviceTimer = setupui::StartPortWatch(this, FPortSearch, *FPortWatcher, FHandle, FShowInterfaceList);
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });
    FForecast = new TfrmForecast(TForecastVariant::QirTa, this);

    // ---- FormCreate ----
    const TBuildConfig& cfg = BuildConfig(FBuild);
    FCaption = ValidatedCaption(cfg.Title + GetFileVersionStr(ExeName()));
    setWindowTitle(Q(FCaption));
    LoadLanguageRes();
    RestoreLimitsAll();
    SetupPages->setVisible(false);
    FInternal = setup::SetupInternalMode(false);
    SetupPages->setTabVisible(pgIntern, FInternal);
    for (QLabel* l : {lblType, lblName, lblState, lblSN, lblVersion, lblFreeMemory, lblTimeDiff}) l->setText("?");
    for (size_t r = 0; r < size_t(cRows); ++r) {
        if (lblCHName[r]) lblCHName[r]->clear();
        if (lblCH[r]) lblCH[r]->clear();
    }
    SetBusy(false);
    ShowStatus("");
    SetValidClassCount(1);
    SetValidClass(0, cfg.IdClass, 0, 0);
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

TfrmSetupQirTa::~TfrmSetupQirTa()
{
    FDeviceTimer->stop();
    FPortSearch.End();
    WaitForThread();
    *FAlive = false;
}

void TfrmSetupQirTa::WaitForThread()
{
    if (FCommThread) FCommThread->Terminate();
    for (int i = 0; FCommThread && i < 12000; ++i) CheckSynchronize(5);
}

void TfrmSetupQirTa::BuildFrame()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    top->addLayout(head);

    gbxGeneral = new QGroupBox(this);
    gbxGeneral->setObjectName("gbxGeneral");
    auto* g = new QGridLayout(gbxGeneral);
    g->addWidget(new QLabel(Q(rsSetType), gbxGeneral), 0, 0);
    lblType = new QLabel(gbxGeneral);
    lblType->setObjectName("lblType");
    g->addWidget(lblType, 0, 1, 1, 2);
    lblDispName = new QLabel(Q(rsSetName), gbxGeneral);
    lblDispName->setObjectName("lblDispName");
    g->addWidget(lblDispName, 1, 0);
    lblName = new QLabel(gbxGeneral);
    lblName->setObjectName("lblName");
    g->addWidget(lblName, 1, 1, 1, 2);
    g->addWidget(new QLabel(Q(rsSetPort), gbxGeneral), 2, 0);
    cbxInterfacePort = new QComboBox(gbxGeneral);
    cbxInterfacePort->setObjectName("cbxInterfacePort");
    cbxInterfacePort->setMinimumWidth(260);
    g->addWidget(cbxInterfacePort, 2, 1);
    sbnInterfaceRefresh = new QToolButton(gbxGeneral);
    sbnInterfaceRefresh->setObjectName("sbnInterfaceRefresh");
    sbnInterfaceRefresh->setText("...");
    g->addWidget(sbnInterfaceRefresh, 2, 2);
    head->addWidget(gbxGeneral, 1);

    gbxCommands = new QGroupBox(this);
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
    head->addWidget(gbxCommands);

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
    pair(2, Q(rsSetCardSlot), lblVersion, "lblVersion");
    pair(3, Q(rsSetSN), lblSN, "lblSN");
    pair(4, Q(rsSetFreeCapacity), lblFreeMemory, "lblFreeMemory");
    pair(5, Q(rsSetTimeDiff), lblTimeDiff, "lblTimeDiff");
    // Rows 0..12 and the marker and battery rows 16 and 17 (labels 13 and 14).
    int k = 0;
    for (int r = 0; r < cRows; ++r) {
        if (r >= 13 && r <= 15) continue;
        const int label = r <= 12 ? r : r - 3;
        lblCHName[size_t(r)] = new QLabel(gbxInfo);
        lblCHName[size_t(r)]->setObjectName(Q("lblCH" + std::to_string(label) + "Name"));
        lblCH[size_t(r)] = new QLabel(gbxInfo);
        lblCH[size_t(r)]->setObjectName(Q("lblCH" + std::to_string(label)));
        i->addWidget(lblCHName[size_t(r)], k % 8, 2 + 2 * (k / 8));
        i->addWidget(lblCH[size_t(r)], k % 8, 3 + 2 * (k / 8));
        ++k;
    }
    for (int col : {1, 3, 5, 7}) i->setColumnStretch(col, 1);
    top->addWidget(gbxInfo);

    SetupPages = new QTabWidget(this);
    SetupPages->setObjectName("SetupPages");
    Pages[pgRecording] = BuildRecordingPage();
    SetupPages->addTab(Pages[pgRecording], Q(rsSetPage0));
    BuildOtherPages();
    top->addWidget(SetupPages, 1);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    top->addWidget(StatusBar1);

    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (FCommThread) FCommThread->Terminate();
    });
    connect(chkFreeze, &QCheckBox::clicked, this, [this] { chkFreezeClick(); });
    setupui::ConnectPortRefresh(sbnInterfaceRefresh, this, FPortSearch, FHandle, FShowInterfaceList);
    connect(SetupPages, &QTabWidget::currentChanged, this, [this](int i) { PageChanging(i); });
}

void TfrmSetupQirTa::LoadLanguageRes()
{
    gbxGeneral->setTitle(Q(rsSetGeneral));
    gbxInfo->setTitle(Q(rsSetInfo));
    btnExit->setText(Q(rsSetExit));
    btnCancel->setText(Q(rsSetCancel));
    btnRead->setText(Q(rsSetRead));
    chkFreeze->setText(Q(rsSetFreeze));
    chkFreeze->setToolTip(Q(rsSetFreezeHint));
    OtherPagesLanguage();
}

void TfrmSetupQirTa::ShowStatus(const std::string& Text) { StatusBar1->setText(Q(Text)); }
std::string TfrmSetupQirTa::StatusText() const { return StatusBar1->text().toStdString(); }

void TfrmSetupQirTa::SendAuditWithSN(const std::string& Prefix, const std::string& Text)
{
    setup::SendSetupAudit(QirTaDevice ? QirTaDevice->SN : QirTaImage->SN, Prefix + Text);
}

// ---- start ----

void TfrmSetupQirTa::ApplicationEvents1Idle()
{
    if (FIdleDone) return;
    FIdleDone = true;
    const std::string v = GetParamValue("r:", "");
    if (v == "s" || v == "f") {
        FShowFormat = v == "f";
        btnReadClick();
    } else if (v == "d") {
        FDemoMode = true;
        SetupPages->setTabVisible(pgIntern, false);
        FInternal = false;
        FCaption += " [" + rsSetDemoMode.Text() + "]";
        setWindowTitle(Q(FCaption));
        QirTaImage->FillDemoMode();
        PostMessage(FHandle, WM_COMM_THREAD, tmDONE, cJobReadAll);
    } else {
        FPortSearch.StartListOnce(FHandle);
    }
}

void TfrmSetupQirTa::btnReadClick()
{
    if (FForecast) FForecast->hide();
    StartJob(rsSetReading, cJobReadAll);
}

std::string TfrmSetupQirTa::PortName() const
{
    std::string sPort;
    GetSelectedPortName(*FPortCombo, sPort);
    return sPort;
}

void TfrmSetupQirTa::StartJob(const std::string& Text, int Job)
{
    if (FDemoMode) {
        QirDlg.ShowMsg(rsSetDemoRefused, mtInformation);
        return;
    }
    if (FCommThread) return;
    SetBusy(true);
    ShowStatus(Text);
    auto* t = new TSetupCommThread_QirTa(FHandle, nullptr, PortName());
    std::weak_ptr<bool> alive = FAlive;
    t->OnTerminate = [this, alive](TThread* done) {
        auto a = alive.lock();
        if (a && *a && static_cast<TThread*>(FCommThread) == done) FCommThread = nullptr;
    };
    FCommThread = t;
    t->Start(Job);
}

void TfrmSetupQirTa::SetBusy(bool Busy)
{
    if (Busy) setCursor(Qt::WaitCursor);
    else unsetCursor();
    for (QWidget* w : std::initializer_list<QWidget*>{cbxInterfacePort, btnRead, chkFreeze, SetupPages})
        w->setEnabled(!Busy);
    SetPagesBusy(Busy);
    btnCancel->setVisible(Busy);
    btnExit->setVisible(!Busy);
}

// ---- messages ----

void TfrmSetupQirTa::OnMessage(const TMessage& m)
{
    try {
        if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
        else if (m.Msg == WM_PORT_SEARCH) WMPortSearch();
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TfrmSetupQirTa::WMPortSearch()
{
    setupui::ShowPortSearchResult(*FPortCombo, cbxInterfacePort, FShowInterfaceList);
}

void TfrmSetupQirTa::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        const int job = static_cast<int>(m.lParam);
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        SetBusy(false);
        ShowStatus(setup::QirPeJobDoneText(job));
        switch (job) {
        case cJobReadAll: case cJobWriteRecordSetup: case cJobStopAndRead: case cJobWriteConfig:
            SetupPages->setCurrentIndex(pgRecording);
            SetupPages->setVisible(true);
            CommitLimitEdit();
            AssignChannelRows();
            EnableRecordingControls();
            ShowOtherPages(-1); // the layouts of the limits table and the settings page
            ShowDeviceInfo();
            if (job == cJobReadAll && ShockModeWarning(*QirTaImage)) QirDlg.ShowMsg(rsTaShockMode, mtWarning);
            ShowChannelValues();
            if (!chkFreeze->isChecked()) {
                ShowRecording();
                LimitsAfterRead(true);
                UpdateLimitControls(true);
                UpdateAckAlarm();
            }
            ShowOtherPages(job);
            if (job == cJobReadAll) SendAuditWithSN("", "Read settings");
            if (job == cJobStopAndRead) SendAuditWithSN("", "Stop record");
            if (job == cJobWriteRecordSetup || job == cJobWriteConfig) {
                qirtapages::SendSettingsAudit(job == cJobWriteRecordSetup ? "Write settings: " : "Write config: ",
                                              *QirTaImage, QirTaDevice ? QirTaDevice->SN : QirTaImage->SN, FLogs);
            }
            if (job == cJobReadAll && FShowFormat) SetupPages->setCurrentIndex(pgFormat);
            break;
        case cJobFormat:
            FormatDone();
            break;
        case cJobCheckSerialNo:
            ShowOtherPages(job);
            SendAuditWithSN("", "Read internal settings");
            break;
        case cJobWriteFactory:
            ShowDeviceInfo();
            SendAuditWithSN("", "Write internal settings");
            break;
        default: QirDlg.ShowMsg("ERROR MSG_OK", mtInformation); break;
        }
        FShowFormat = false;
    } else if (m.wParam == tmERROR) {
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        FShowFormat = false;
        FLogs.Clear();
        QApplication::beep();
        const setup::TJobError e = setup::JobErrorReport(static_cast<int>(m.lParam));
        ShowStatus(e.Text);
        SetBusy(false);
        if (e.Box) QirDlg.ShowErrMsg(e.Text);
    } else if (m.wParam == tmPROGRESS) {
        FormatProgress(static_cast<int>(m.lParam));
    }
}

// ---- info box ----

void TfrmSetupQirTa::ShowDeviceInfo()
{
    TQirTa& q = *QirTaImage;
    lblType->setText(Q(q.GetName() + " V" + VersionToStr(q.ID_VER)));
    lblName->setText(Q(q.NAME));
    const setup::TRecordingStateText s =
        setup::RecordingStateText(q.STATE, q.REC_CTRL, q.REC_STARTMODE, q.REC_STARTTIME);
    lblState->setText(Q(s.State));
    lblStateEx->setText(Q(s.Detail));
    lblVersion->setText(Q(q.IsSDCard() ? rsSetPresent : rsSetNotPresent));
    lblSN->setText(Q(std::to_string(q.SN)));
    lblFreeMemory->setText(Q(FreeMemoryText(q)));
    lblTimeDiff->setText(Q(setup::TimeDiffText(q.VALID_DIFFTIME, q.DIFFTIME)));
}

void TfrmSetupQirTa::AssignChannelRows()
{
    FDispChannelPos = qirtasetup::AssignChannelRows(*QirTaImage);
    for (size_t r = 0; r < size_t(cRows); ++r) {
        if (lblCHName[r]) lblCHName[r]->clear();
        if (lblCH[r]) lblCH[r]->clear();
    }
    for (int c = 0; c < cChannels; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r >= cRows || !lblCH[r]) continue;
        lblCHName[r]->setText(Q(QirTaImage->GetChName(uint8_t(c))));
        lblCH[r]->setText("?");
    }
}

void TfrmSetupQirTa::ShowChannelValues()
{
    for (int c = 0; c < cChannels; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r >= cRows || !lblCH[r]) continue;
        lblCH[r]->setText(Q(ChannelValueText(*QirTaImage, c)));
    }
}

// ---- freezing and pages ----

void TfrmSetupQirTa::chkFreezeClick()
{
    if (chkFreeze->isChecked()) {
        SetupPages->setCurrentIndex(pgRecording);
        Panel7->setStyleSheet("#Panel7 { background-color: #8ED2F0; }");
        Panel7->setEnabled(false);
    } else {
        Panel7->setStyleSheet("");
        Panel7->setEnabled(true);
        UpdateLimitControls(false);
        UpdateAckAlarm();
    }
}

void TfrmSetupQirTa::PageChanging(int Index)
{
    // While frozen only the recording page may be shown.
    if (!PageChangeAllowed(Index)) return;
    if (Index == pgRecording) {
        UpdateLimitControls(false);
        UpdateAckAlarm();
    }
}

void TfrmSetupQirTa::closeEvent(QCloseEvent* e)
{
    CommitLimitEdit();
    TRecordingForm f = RecordingForm();
    SaveWindowState(f, RegQirTaSetup);
    SaveLimits();
    WriteSettings("qirta_set_up.exe");
    e->accept();
    // A closed window looks for no more ports, and its probes must not outlive it.
    FDeviceTimer->stop();
    FPortSearch.End();
}

} // namespace qirtasetup
