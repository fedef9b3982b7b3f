#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/common/ui/uSetupStrings.h"
#include "setup/common/ui/uSetupWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/uQirID.h"
#include "device/uQirPe.h"
#include "device/uQirPortList.h"
#include "device/uSetupCommThreadQirPe.h"
#include "device/ui/uPortCombo.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQirValidateSW.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uQtMessages.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/uSetupJobs.h"
#include "setup/common/uSetupTexts.h"

using namespace qirpe;

namespace setupui {

TfrmSetupQirPe::TfrmSetupQirPe(QWidget* parent) : QWidget(parent), FAlive(std::make_shared<bool>(true))
{
    setObjectName("frmMain");
    BuildFrame();
    FPortCombo = std::make_unique<TPortComboBox>(cbxInterfacePort);
    // A port that comes or goes ends a drop-down the refresh button asked for.
    FPortWatcher = std::make_unique<TPortChangeWatcher>();
    FDeviceTimer = StartPortWatch(this, FPortSearch, *FPortWatcher, FHandle, FShowInterfaceList);
    FHandle = RegisterQtWindow(this, [this](const TMessage& m) { OnMessage(m); });

    // ---- FormCreate ----
    CreateQirPeGlobals(QirList());
    CreateDialogs();
    FCaption = ValidatedCaption("QirPeB Setup V" + GetFileVersionStr(ExeName()));
    setWindowTitle(Q(FCaption));
    LoadLanguageRes();
    setup::RestoreLimits(RegQirPeBSetup, FLimits);
    SetupPages->setVisible(false);
    FInternal = setup::SetupInternalMode(false);
    SetupPages->setTabVisible(pgIntern, FInternal);
    for (QLabel* l : {lblType, lblState, lblSN, lblVersion, lblFreeMemory, lblTimeDiff}) l->setText("?");
    lblDispName->hide();
    lblName->hide();
    SetBusy(false);
    ShowStatus("");
    SetValidClassCount(3);
    SetValidClass(0, cClassQirPeB, 0x0001, 0x05FF);
    SetValidClass(1, cClassQirRiA, 0, 0);
    SetValidClass(2, cClassQirRiB, 0, 0);
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

TfrmSetupQirPe::~TfrmSetupQirPe()
{
    FDeviceTimer->stop();
    FPortSearch.End();
    WaitForThread();
    *FAlive = false;
    delete FIntern; // the pointers only; the page owns the controls
}

void TfrmSetupQirPe::WaitForThread()
{
    EndJobThread(FCommThread);
}

void TfrmSetupQirPe::BuildFrame()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    top->addLayout(head);

    BuildGeneralGroup(this, {gbxGeneral, lblType, lblDispName, lblName, cbxInterfacePort, sbnInterfaceRefresh},
                      260);
    head->addWidget(gbxGeneral, 1);

    gbxCommands = new QGroupBox(this);
    auto* c = new QVBoxLayout(gbxCommands);
    btnExit = new QPushButton(gbxCommands);
    btnExit->setObjectName("btnExit");
    btnCancel = new QPushButton(gbxCommands);
    btnCancel->setObjectName("btnCancel");
    btnRead = new QPushButton(gbxCommands);
    btnRead->setObjectName("btnRead");
    btnOnline = new QPushButton(gbxCommands);
    btnOnline->hide(); // reachable only through a start switch, with the online chart
    chkFreeze = new QCheckBox(gbxCommands);
    chkFreeze->setObjectName("chkFreeze");
    for (QWidget* w : std::initializer_list<QWidget*>{btnExit, btnCancel, btnRead, chkFreeze}) c->addWidget(w);
    head->addWidget(gbxCommands);

    gbxInfo = new QGroupBox(this);
    gbxInfo->setObjectName("gbxInfo");
    auto* i = new QGridLayout(gbxInfo);
    auto pair = [&](int row, int col, const QString& caption, QLabel*& value, const char* name) {
        i->addWidget(new QLabel(caption, gbxInfo), row, col);
        value = new QLabel(gbxInfo);
        value->setObjectName(name);
        i->addWidget(value, row, col + 1);
    };
    pair(0, 0, Q(rsSetState), lblState, "lblState");
    lblStateEx = new QLabel(gbxInfo);
    lblStateEx->setObjectName("lblStateEx");
    i->addWidget(lblStateEx, 1, 1);
    pair(2, 0, Q(rsSetCardSlot), lblVersion, "lblVersion");
    pair(3, 0, Q(rsSetSN), lblSN, "lblSN");
    pair(4, 0, Q(rsSetFreeCapacity), lblFreeMemory, "lblFreeMemory");
    pair(5, 0, Q(rsSetTimeDiff), lblTimeDiff, "lblTimeDiff");
    for (int r = 0; r < 15; ++r) {
        lblCHName[size_t(r)] = new QLabel(gbxInfo);
        lblCHName[size_t(r)]->setObjectName(Q("lblCH" + std::to_string(r) + "Name"));
        lblCH[size_t(r)] = new QLabel(gbxInfo);
        lblCH[size_t(r)]->setObjectName(Q("lblCH" + std::to_string(r)));
        i->addWidget(lblCHName[size_t(r)], r % 8, 2 + 2 * (r / 8));
        i->addWidget(lblCH[size_t(r)], r % 8, 3 + 2 * (r / 8));
    }
    i->setColumnStretch(1, 1);
    i->setColumnStretch(3, 1);
    i->setColumnStretch(5, 1);
    top->addWidget(gbxInfo);

    SetupPages = new QTabWidget(this);
    SetupPages->setObjectName("SetupPages");
    Pages[pgRecording] = BuildRecordingPage();
    Pages[pgLimits] = BuildLimitsPage();
    Pages[pgSettings] = BuildSettingsPage();
    Pages[pgFormat] = BuildFormatPage();
    Pages[pgIntern] = BuildInternPage();
    const std::string titles[5] = {rsSetPage0, rsSetPage1, rsSetPage2, rsSetPage3, "Intern"};
    for (int p = 0; p < 5; ++p) SetupPages->addTab(Pages[size_t(p)], Q(titles[p]));
    top->addWidget(SetupPages, 1);

    StatusBar1 = AddStatusBar(this, top);

    connect(btnRead, &QPushButton::clicked, this, [this] { btnReadClick(); });
    connect(btnOnline, &QPushButton::clicked, this, [this] { btnOnlineClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (FCommThread) FCommThread->Terminate();
    });
    connect(chkFreeze, &QCheckBox::clicked, this, [this] { chkFreezeClick(); });
    ConnectPortRefresh(sbnInterfaceRefresh, this, FPortSearch, FHandle, FShowInterfaceList);
    connect(SetupPages, &QTabWidget::currentChanged, this, [this](int i) { PageChanging(i); });
}

void TfrmSetupQirPe::LoadLanguageRes()
{
    gbxGeneral->setTitle(Q(rsSetGeneral));
    gbxInfo->setTitle(Q(rsSetInfo));
    btnExit->setText(Q(rsSetExit));
    btnCancel->setText(Q(rsSetCancel));
    btnRead->setText(Q(rsSetRead));
    btnOnline->setText(Q(rsSetOnline));
    chkFreeze->setText(Q(rsSetFreeze));
    chkFreeze->setToolTip(Q(rsSetFreezeHint));
}

void TfrmSetupQirPe::ShowStatus(const std::string& Text) { StatusBar1->setText(Q(Text)); }

void TfrmSetupQirPe::Audit(uint32_t SN, const std::string& Text) { setup::SendSetupAudit(SN, Text); }

// ---- start ----

void TfrmSetupQirPe::ApplicationEvents1Idle()
{
    if (FIdleDone) return;
    FIdleDone = true;
    const std::string v = GetParamValue("r:", "");
    if (v == "s" || v == "f") {
        FShowFormat = v == "f";
        btnReadClick();
    } else if (v == "o") {
        btnOnlineClick();
    } else if (v == "d") {
        FDemoMode = true;
        SetupPages->setTabVisible(pgIntern, false);
        FInternal = false;
        FCaption += " [" + rsSetDemoMode.Text() + "]";
        setWindowTitle(Q(FCaption));
        QirPeImage->FillDemoMode();
        PostMessage(FHandle, WM_COMM_THREAD, tmDONE, cJobReadAll);
    } else {
        FPortSearch.StartListOnce(FHandle);
    }
}

void TfrmSetupQirPe::btnReadClick()
{
    frmForecast->close();
    StartJob(rsSetReading, cJobReadAll);
}

void TfrmSetupQirPe::StartJob(const std::string& Text, int Job)
{
    if (FDemoMode) {
        QirDlg.ShowMsg(rsSetDemoRefused, mtInformation);
        return;
    }
    SetBusy(true);
    ShowStatus(Text);
    auto* t = new TSetupCommThread_QirPeB(FHandle, nullptr, ChosenPort());
    TrackJobThread(FCommThread, FAlive, t);
    t->Start(Job);
}

void TfrmSetupQirPe::SetBusy(bool Busy)
{
    SetFrameBusy(this, {cbxInterfacePort, btnRead, btnOnline, chkFreeze, SetupPages}, btnCancel, btnExit, Busy);
}

// ---- messages ----

void TfrmSetupQirPe::OnMessage(const TMessage& m)
{
    try {
        if (m.Msg == WM_COMM_THREAD) WMCommThread(m);
        else if (m.Msg == WM_PORT_SEARCH) WMPortSearch();
    } catch (const std::exception& e) {
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

void TfrmSetupQirPe::WMPortSearch()
{
    ShowPortSearchResult(*FPortCombo, cbxInterfacePort, FShowInterfaceList);
}

void TfrmSetupQirPe::WMCommThread(const TMessage& m)
{
    if (m.wParam == tmDONE) {
        const int job = static_cast<int>(m.lParam);
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        SetBusy(false);
        ShowStatus(setup::QirPeJobDoneText(job));
        switch (job) {
        case cJobReadAll: case cJobWriteSetup: case cJobStopAndRead: case cJobWriteConfig:
            SetupPages->setCurrentIndex(pgRecording);
            SetupPages->setVisible(true);
            AssignChannelRows();
            EnableRecordingControls();
            PrepareLimitTable();
            ArrangeSettingsPage();
            ShowDeviceInfo();
            ShowChannelValues();
            if (!chkFreeze->isChecked()) {
                ShowRecording();
                setup::LimitsFromDevice(*QirPeImage, FLimits);
                FillLimitTable();
                UpdateLimitControls(true);
                UpdateMarkerAlarm();
            }
            ShowSettings();
            if (job == cJobReadAll) Audit(QirPeImage->SN, "Read settings");
            if (job == cJobStopAndRead) Audit(QirPeImage->SN, "Stop record");
            if (job == cJobWriteSetup || job == cJobWriteConfig) {
                const std::string text = FLogs.Compose([](int c) { return QirPeImage->GetChName(uint8_t(c)); },
                                                       [](int c) { return QirPeImage->GetChUnit(uint8_t(c)); });
                Audit(QirPeDevice->SN, (job == cJobWriteSetup ? "Write settings: " : "Write config: ") + text);
                FLogs.Clear();
            }
            if (job == cJobReadAll && FShowFormat) SetupPages->setCurrentIndex(pgFormat);
            break;
        case cJobFormat:
            pgbFormatDone();
            break;
        case cJobCheckSerial:
            ShowInternSettings();
            Audit(QirPeImage->SN, "Read internal settings");
            break;
        case cJobWriteFactory:
            ShowDeviceInfo();
            Audit(QirPeImage->SN, "Write internal settings");
            break;
        default: QirDlg.ShowMsg("ERROR MSG_OK", mtInformation); break;
        }
        FShowFormat = false;
    } else if (m.wParam == tmERROR) {
        if (!FDemoMode) FPortSearch.StartListOnce(FHandle);
        FShowFormat = false;
        ShowJobError(static_cast<int>(m.lParam), [this](const std::string& t) { ShowStatus(t); });
        SetBusy(false);
    } else if (m.wParam == tmPROGRESS) {
        FormatProgress(static_cast<int>(m.lParam));
    }
}

// ---- info box ----

void TfrmSetupQirPe::ShowDeviceInfo()
{
    TQirPe& q = *QirPeImage;
    lblType->setText(Q(q.GetName() + " V" + VersionToStr(q.ID_VER)));
    lblDispName->setVisible(q.IsExtended());
    lblName->setVisible(q.IsExtended());
    if (q.IsExtended()) lblName->setText(Q(q.NAME));
    const setup::TStateText s = setup::StateText(q);
    lblState->setText(Q(s.State));
    lblStateEx->setText(Q(s.Detail));
    lblVersion->setText(Q(q.IsSDCard() ? rsSetPresent : rsSetNotPresent));
    lblSN->setText(Q(std::to_string(q.SN)));
    lblFreeMemory->setText(Q(setup::FreeMemoryText(q)));
    lblTimeDiff->setText(Q(setup::TimeDiffText(q.VALID_DIFFTIME, q.DIFFTIME)));
}

void TfrmSetupQirPe::AssignChannelRows()
{
    FDispChannelPos = setup::AssignChannelRows(*QirPeImage);
    for (size_t r = 0; r < 15; ++r) {
        lblCHName[r]->clear();
        lblCH[r]->clear();
    }
    for (int c = 0; c < 15; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r > 14) continue;
        lblCHName[r]->setText(Q(QirPeImage->GetChName(uint8_t(c))));
        lblCH[r]->setText("?");
    }
}

void TfrmSetupQirPe::ShowChannelValues()
{
    TQirPe& q = *QirPeImage;
    for (int c = 0; c < 15; ++c) {
        const uint8_t r = FDispChannelPos[size_t(c)];
        if (r > 14) continue;
        const float v = q.GetChValue(uint8_t(c));
        std::string text = "?";
        if (!q.GetChName(uint8_t(c)).empty() && q.IsValidValue(uint8_t(c), v))
            text = q.GetValueStr(uint8_t(c), v) + " " + q.GetChUnit(uint8_t(c));
        lblCH[r]->setText(Q("= " + text));
    }
}

// ---- freezing and pages ----

void TfrmSetupQirPe::chkFreezeClick()
{
    if (chkFreeze->isChecked()) {
        SetupPages->setCurrentIndex(pgRecording);
        Panel7->setStyleSheet("#Panel7 { background-color: #8ED2F0; }");
        Panel7->setEnabled(false);
    } else {
        Panel7->setStyleSheet("");
        Panel7->setEnabled(true);
        UpdateLimitControls(true);
        UpdateMarkerAlarm();
    }
}

void TfrmSetupQirPe::PageChanging(int Index)
{
    // While frozen only the recording page may be shown.
    if (chkFreeze->isChecked() && Index != pgRecording) {
        SetupPages->setCurrentIndex(pgRecording);
        return;
    }
    if (Index == pgRecording) {
        UpdateLimitControls(true);
        UpdateMarkerAlarm();
    }
}

void TfrmSetupQirPe::closeEvent(QCloseEvent* e)
{
    setup::SaveWindowState(RecordingForm(), chkLimitEn->isChecked(), FLimits, RegQirPeBSetup);
    WriteSettings("qirpeb_set_up.exe");
    e->accept();
    // A closed window looks for no more ports.
    FDeviceTimer->stop();
    FPortSearch.End();
}

} // namespace setupui
