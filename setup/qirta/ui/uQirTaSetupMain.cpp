/*
 * Carries the set-up window from one job to the next: it builds the frame and pages, starts the
 * read job and, when a job is done, refreshes the controls from QirTaImage. The state its methods
 * share is that image, the row map FDispChannelPos and the audit pieces in FLogs. JobDone is the
 * hub and its order counts: rows are assigned before values are shown, and enabling and choice
 * lists are settled before recording values go in. On closing, the window state and the limits are
 * stored before the settings are written.
 */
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
#include "setup/common/ui/uSetupHelperTexts.h"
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

TfrmSetupQirTa::TfrmSetupQirTa(TBuild Build, QWidget* parent) : TSetupFrame(parent), FBuild(Build)
{
    setObjectName("frmMain");
    // The image, then the job thread's identity object.
    if (!QirTaImage) CreateQirTaGlobals(QirList());
    // The frame is built from this body because virtual calls such as BuildPages reach this
    // class's overrides only after the base constructor has returned.
    TFrameLayout layout;
    layout.NameShown = true;
    layout.VersionCaption = rsSetCardSlot;
    BuildFrame(layout);
    FForecast = new TfrmForecast(TForecastVariant::QirTa, this);

    // ---- FormCreate ----
    const TBuildConfig& cfg = BuildConfig(FBuild);
    SetCaption(ValidatedCaption(cfg.Title + GetFileVersionStr(ExeName())));
    LoadLanguageRes();
    RestoreLimitsAll();
    SetValidClassCount(1);
    SetValidClass(0, cfg.IdClass, 0, 0);
    // Comes last, when the pages, captions, restored limits and the valid identity class are in
    // place.
    StartFrame();
}

TfrmSetupQirTa::~TfrmSetupQirTa() { EndWindow(); }

void TfrmSetupQirTa::BuildPages()
{
    // Tabs are numbered in the order they are added, so the recording page must go in first to
    // match pgRecording = 0, the number JobDone and PageChanging use.
    Pages[pgRecording] = BuildRecordingPage();
    SetupPages->addTab(Pages[pgRecording], Q(rsSetPage0));
    BuildOtherPages();
}

void TfrmSetupQirTa::AddChannelLabels(QGridLayout* Grid)
{
    // Rows 0..12 and the marker and battery rows 16 and 17 (labels 13 and 14).
    int k = 0;
    for (int r = 0; r < cRows; ++r) {
        if (r >= 13 && r <= 15) continue;
        // k counts the labels placed and fills eight grid rows before moving two columns to the
        // right. Row 8 starts the second block at grid row 0, column 4; row 16 has k = 13, so it
        // becomes label 13 in grid row 5, column 4.
        AddChannelLabel(Grid, r <= 12 ? r : r - 3, k % 8, 2 + 2 * (k / 8), lblCHName[size_t(r)], lblCH[size_t(r)]);
        ++k;
    }
    for (int col : {1, 3, 5, 7}) Grid->setColumnStretch(col, 1);
}

void TfrmSetupQirTa::LoadLanguageRes()
{
    FrameLanguage();
    OtherPagesLanguage();
}

void TfrmSetupQirTa::SendAuditWithSN(const std::string& Prefix, const std::string& Text)
{
    // Without a device object, the image's serial number stands in.
    setup::SendSetupAudit(QirTaDevice ? QirTaDevice->SN : QirTaImage->SN, Prefix + Text);
}

// ---- jobs ----

int TfrmSetupQirTa::FillDemo()
{
    QirTaImage->FillDemoMode();
    ShowDemoLogger(rsSetDemoMode, QirTaImage->SN, QirTaImage->NAME);
    return cJobReadAll;
}

void TfrmSetupQirTa::ReadClick()
{
    if (FForecast) FForecast->hide();
    StartJob(rsSetReading, cJobReadAll);
}

TCommThreadBase* TfrmSetupQirTa::NewJobThread(const std::string& Port)
{
    return new TSetupCommThread_QirTa(FHandle, nullptr, Port);
}

void TfrmSetupQirTa::JobDone(int job)
{
    switch (job) {
    case cJobReadAll: case cJobWriteRecordSetup: case cJobStopAndRead: case cJobWriteConfig:
        SetupPages->setCurrentIndex(pgRecording);
        ShowPages();
        // A limits cell still being edited is closed before the table is laid out and filled again
        // below.
        CommitLimitEdit();
        AssignChannelRows();
        EnableRecordingControls();
        ShowOtherPages(-1); // the layouts of the limits table and the settings page
        ShowDeviceInfo();
        if (job == cJobReadAll && ShockModeWarning(*QirTaImage)) QirDlg.ShowMsg(rsTaShockMode, mtWarning);
        ShowChannelValues();
        ShowLoggerInPortBox(QirTaImage->SN, QirTaImage->NAME);
        // While chkFreeze is ticked the entered rates, options and limits are not replaced by the
        // logger's; names, state and measured values are refreshed either way.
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
        // Must follow the switch to pgRecording at the top of this case, which would otherwise
        // win.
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
    // lblVersion shows the card slot here, in line with the caption rsSetCardSlot that the
    // constructor gives the frame.
    lblVersion->setText(Q(q.IsSDCard() ? rsSetPresent : rsSetNotPresent));
    lblSN->setText(Q(std::to_string(q.SN)));
    lblFreeMemory->setText(Q(FreeMemoryText(q)));
    lblTimeDiff->setText(Q(setup::TimeDiffText(q.VALID_DIFFTIME, q.DIFFTIME)));
}

void TfrmSetupQirTa::AssignChannelRows()
{
    // The qualifier picks the free function; a plain call would find this member of the same name,
    // which takes no arguments.
    FDispChannelPos = qirtasetup::AssignChannelRows(*QirTaImage);
    ShowChannelNames(lblCHName, lblCH, FDispChannelPos, [](int c) { return QirTaImage->GetChName(uint8_t(c)); });
}

void TfrmSetupQirTa::ShowChannelValues()
{
    TSetupFrame::ShowChannelValues(lblCH, FDispChannelPos, [](int c) { return ChannelValueText(*QirTaImage, c); });
}

// ---- freezing, pages and closing ----

void TfrmSetupQirTa::RecordingPageShown()
{
    UpdateLimitControls(false);
    UpdateAckAlarm();
}

void TfrmSetupQirTa::PageChanging(int Index)
{
    // While frozen only the recording page may be shown.
    if (!PageChangeAllowed(Index)) return;
    // The limits may have been edited on page 1, so the limit boxes are brought up to date when
    // page 0 returns.
    if (Index == pgRecording) RecordingPageShown();
}

void TfrmSetupQirTa::Closing()
{
    // The open cell goes into the table first so that SaveLimits stores it too.
    CommitLimitEdit();
    TRecordingForm f = RecordingForm();
    SaveWindowState(f, RegQirTaSetup);
    SaveLimits();
    WriteSettings("qirta_set_up.exe");
}

std::span<const TLanguageRes> QirTaSetupProgramLanguageTable()
{
    // Static, because the returned span only points at the rows; they are built on the first call
    // and stay valid afterwards.
    static const std::vector<TLanguageRes> rows = SetupProgramLanguageTable({QirTaSetupLanguageTable()});
    return rows;
}

} // namespace qirtasetup
