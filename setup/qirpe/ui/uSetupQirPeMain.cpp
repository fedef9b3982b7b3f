/*
 * Connects the set-up window to the logger image, the page rules and the job threads. The
 * constructor builds the frame, creates the shared image and device objects and then the dialogs
 * that use them. Jobs report back through JobDone, which refreshes the pages from the image and
 * sends the audit text for the job. The channel row table and the limit arrays are window state
 * shared by several of these steps, so the order of the refresh matters.
 */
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

// The global image and device must exist before CreateDialogs, which dereferences both. Saved
// limits and valid logger classes are set before StartFrame, so they are in place when the frame
// starts.
TfrmSetupQirPe::TfrmSetupQirPe(QWidget* parent) : TSetupFrame(parent)
{
    setObjectName("frmMain");
    TFrameLayout layout;
    layout.VersionCaption = rsSetCardSlot;
    BuildFrame(layout);
    btnOnline = new QPushButton(gbxCommands);
    btnOnline->hide(); // reachable only through a start switch, with the online chart
    connect(btnOnline, &QPushButton::clicked, this, [this] { btnOnlineClick(); });

    // ---- FormCreate ----
    CreateQirPeGlobals(QirList());
    CreateDialogs();
    SetCaption(ValidatedCaption("QirPeB Setup V" + GetFileVersionStr(ExeName())));
    LoadLanguageRes();
    setup::RestoreLimits(RegQirPeBSetup, FLimits);
    // The count matches the three entries below, indexed 0 to 2; a further class needs both
    // changed.
    SetValidClassCount(3);
    SetValidClass(0, cClassQirPeB, 0x0001, 0x05FF);
    SetValidClass(1, cClassQirRiA, 0, 0);
    SetValidClass(2, cClassQirRiB, 0, 0);
    StartFrame();
}

TfrmSetupQirPe::~TfrmSetupQirPe()
{
    EndWindow();
    DeleteInternPage(FIntern); // the pointers only; the page owns the controls
}

// Pages, titles and object names are matched by index, and tabs are added in that order, so a page
// constant also serves as tab index in JobDone. The object names do not follow the tab order: the
// second tab is "Page5".
void TfrmSetupQirPe::BuildPages()
{
    Pages[pgRecording] = BuildRecordingPage();
    Pages[pgLimits] = BuildLimitsPage();
    Pages[pgSettings] = BuildSettingsPage();
    Pages[pgFormat] = BuildFormatPage();
    Pages[pgIntern] = BuildInternPage();
    const std::string titles[5] = {rsSetPage0, rsSetPage1, rsSetPage2, rsSetPage3, "Intern"};
    const char* names[5] = {"Page1", "Page5", "pageSettings", "Page3", "Page4"};
    for (int p = 0; p < 5; ++p) {
        Pages[size_t(p)]->setObjectName(names[p]);
        SetupPages->addTab(Pages[size_t(p)], Q(titles[p]));
    }
}

void TfrmSetupQirPe::AddChannelLabels(QGridLayout* Grid)
{
    // Fifteen rows fill two blocks of up to eight: row 9 lands in grid row 1, column 4, and row 7
    // in grid row 7, column 2.
    for (int r = 0; r < 15; ++r)
        AddChannelLabel(Grid, r, r % 8, 2 + 2 * (r / 8), lblCHName[size_t(r)], lblCH[size_t(r)]);
    for (int col : {1, 3, 5}) Grid->setColumnStretch(col, 1);
}

void TfrmSetupQirPe::LoadLanguageRes()
{
    FrameLanguage();
    btnOnline->setText(Q(rsSetOnline));
}

void TfrmSetupQirPe::Audit(uint32_t SN, const std::string& Text) { setup::SendSetupAudit(SN, Text); }

// ---- jobs ----

void TfrmSetupQirPe::OnlineStart() { btnOnlineClick(); }

// Fills the image without a logger and returns the code of a full read, the job for which JobDone
// refreshes every page.
int TfrmSetupQirPe::FillDemo()
{
    QirPeImage->FillDemoMode();
    ShowDemoLogger(rsSetDemoMode, QirPeImage->SN, QirPeImage->IsExtended() ? QirPeImage->NAME : "");
    return cJobReadAll;
}

void TfrmSetupQirPe::ReadClick()
{
    // The forecast was given rates from the recording page when it opened, and the read may
    // replace them.
    frmForecast->close();
    StartJob(rsSetReading, cJobReadAll);
}

TCommThreadBase* TfrmSetupQirPe::NewJobThread(const std::string& Port)
{
    return new TSetupCommThread_QirPeB(FHandle, nullptr, Port);
}

// The online chart runs its own job on the same image and device, so it must not be opened while
// another job is running.
void TfrmSetupQirPe::BusyChanged(bool Busy) { btnOnline->setEnabled(!Busy); }

void TfrmSetupQirPe::JobProgress(int Percent) { FormatProgress(Percent); }

// Reads and writes of the set-up share one refresh of the whole window. Format, serial check and
// factory write update only their own part, and an unknown job code is reported in a message.
void TfrmSetupQirPe::JobDone(int job)
{
    switch (job) {
    case cJobReadAll: case cJobWriteSetup: case cJobStopAndRead: case cJobWriteConfig:
        SetupPages->setCurrentIndex(pgRecording);
        ShowPages();
        // Fills FDispChannelPos, which ShowChannelValues uses below to place the values; run
        // later, the values would follow the previous logger's rows.
        AssignChannelRows();
        EnableRecordingControls();
        PrepareLimitTable();
        // Must come before ShowSettings, because the layout decides which fields are filled.
        ArrangeSettingsPage();
        ShowDeviceInfo();
        ShowChannelValues();
        ShowLoggerInPortBox(QirPeImage->SN, QirPeImage->IsExtended() ? QirPeImage->NAME : "");
        // With the freeze box checked, the recording choices and limits on screen survive the job.
        // Device info, channel values and the settings page are refreshed either way.
        if (!chkFreeze->isChecked()) {
            ShowRecording();
            // Loads the arrays first, since the table and the controls after it show their
            // contents.
            setup::LimitsFromDevice(*QirPeImage, FLimits);
            FillLimitTable();
            UpdateLimitControls(true);
            UpdateMarkerAlarm();
        }
        ShowSettings();
        if (job == cJobReadAll) Audit(QirPeImage->SN, "Read settings");
        if (job == cJobStopAndRead) Audit(QirPeImage->SN, "Stop record");
        if (job == cJobWriteSetup || job == cJobWriteConfig) {
            // The pieces gathered while collecting the pages are joined here, with channel names
            // and units taken from the image.
            const std::string text = FLogs.Compose([](int c) { return QirPeImage->GetChName(uint8_t(c)); },
                                                   [](int c) { return QirPeImage->GetChUnit(uint8_t(c)); });
            Audit(QirPeDevice->SN, (job == cJobWriteSetup ? "Write settings: " : "Write config: ") + text);
            // Without this the next write would report these pieces again.
            FLogs.Clear();
        }
        // Comes last because the recording page was selected at the start of the refresh.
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
}

// ---- info box ----

void TfrmSetupQirPe::ShowDeviceInfo()
{
    TQirPe& q = *QirPeImage;
    lblType->setText(Q(q.GetName() + " V" + VersionToStr(q.ID_VER)));
    lblDispName->setVisible(q.IsExtended());
    lblName->setVisible(q.IsExtended());
    // Other loggers keep the old text in the label, which is hidden for them.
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
    // The array has 16 entries, but the window has 15 label rows, hence first(15) here and for the
    // values.
    FDispChannelPos = setup::AssignChannelRows(*QirPeImage);
    ShowChannelNames(lblCHName, lblCH, std::span(FDispChannelPos).first(15),
                     [](int c) { return QirPeImage->GetChName(uint8_t(c)); });
}

void TfrmSetupQirPe::ShowChannelValues()
{
    TQirPe& q = *QirPeImage;
    TSetupFrame::ShowChannelValues(lblCH, std::span(FDispChannelPos).first(15), [&q](int c) {
        const float v = q.GetChValue(uint8_t(c));
        // The question mark stays when the channel has no name or its value is not valid, so the
        // label reads "= ?" instead of a misleading number.
        std::string text = "?";
        if (!q.GetChName(uint8_t(c)).empty() && q.IsValidValue(uint8_t(c), v))
            text = q.GetValueStr(uint8_t(c), v) + " " + q.GetChUnit(uint8_t(c));
        return "= " + text;
    });
}

// ---- freezing and closing ----

void TfrmSetupQirPe::RecordingPageShown()
{
    UpdateLimitControls(true);
    UpdateMarkerAlarm();
}

void TfrmSetupQirPe::Closing()
{
    // The registry record must be filled before WriteSettings. Its limits are what the constructor
    // restores at the next start.
    setup::SaveWindowState(RecordingForm(), chkLimitEn->isChecked(), FLimits, RegQirPeBSetup);
    WriteSettings("qirpeb_set_up.exe");
}

} // namespace setupui
