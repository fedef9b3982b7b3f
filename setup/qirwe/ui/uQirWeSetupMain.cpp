/*
 * Runs the QirWe set-up window around one TQir object, FModel, which the pages, the info box and
 * the job threads share. A button or a page's signal leads to StartJob, NewJobThread supplies the
 * thread, and JobDone brings the result to the screen and writes the audit line. RefreshAll is the
 * full redraw after a read; its steps depend on each other's order. While chkFreeze is checked,
 * only labels, state and values are renewed, and bNEW stays set so that the full redraw can follow
 * when the freeze is lifted.
 */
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
#include "setup/common/ui/uSetupHelperTexts.h"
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
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : TSetupFrame(parent)
{
    setObjectName("frmMain");
    TFrameLayout layout;
    layout.PortBoxWidth = 240;
    layout.InternPage = pgIntern;
    layout.InfoBesideGeneral = true;
    layout.VersionCaption = rsWeVersion;
    // Called from this constructor's body, so the overrides of this class, such as BuildPages, are
    // the ones that run. FModel is still null at this point; code that builds pages must not use
    // it.
    BuildFrame(layout);
    resize(900, 860);

    // ---- FormCreate ----
    auto model = std::make_unique<qirwe::TQir>();
    // Marks the model as new, so that the first full RefreshAll also resets the settings and
    // display pages.
    model->bNEW = true;
    QirWeList().Clear();
    // The list takes over the object, and FModel is only a borrowed pointer to it. It must not be
    // deleted here, and the list has to keep the object as long as the window lives.
    FModel = QirWeList().Add(std::move(model));
    CurrentQirWe = FModel;
    for (qirwe::TQirWePage* p : std::initializer_list<qirwe::TQirWePage*>{SettingsPage, DisplayPage, FormatPage,
                                                                           InternalPage})
        p->SetModel(FModel);
    FForecast = new TfrmForecast(TForecastVariant::QirWe, this);
    // The unit is passed as a function, so it can be asked for after a read has changed the model.
    FShock = new TfrmShock([this] { return FModel->GetChUnit(2); }, rsWeShockCaption, this);
    QirWeDemoMode = false;
    LoadLanguageRes();
    qirwesetup::LoadWindowLimits(RegQirWeSetup, FLimits);
    // ---- InitLayout ----
    SetupPages->setTabEnabled(pgLimits, false);
    SetValidClassCount(1);
    SetValidClass(0, QuendalEdition ? cClassQirVo : cClassQirWe, 0x0106, 0);
    // Last step: the model, the dialogs, the texts and the limits are in place before the frame
    // starts.
    StartFrame();
}

TfrmMain::~TfrmMain()
{
    // The job writes the program's QirWe object: closing ends it and waits.
    EndWindow();
    // The global pointer is cleared only if it still points to this window's model; one set
    // elsewhere is left alone.
    if (CurrentQirWe == FModel) CurrentQirWe = nullptr;
}

// Example: slot 9 goes to row 9 % 7 = 2 and column 2 + 2 * (9 / 7) = 4, slot 3 to row 3 and column
// 2.
void TfrmMain::AddChannelLabels(QGridLayout* Grid)
{
    // Slots 0..13 fill two columns beside the state; slot 14 sits under the
    // time difference.
    for (int r = 0; r < 15; ++r)
        AddChannelLabel(Grid, r, r == 14 ? 6 : r % 7, r == 14 ? 0 : 2 + 2 * (r / 7), lblCHName[size_t(r)],
                        lblCH[size_t(r)]);
    for (int col : {1, 3, 5}) Grid->setColumnStretch(col, 1);
    // A channel name is up to six logger characters; the name columns are
    // filled only after a read, so they keep room for one from the start.
    for (int col : {2, 4}) Grid->setColumnMinimumWidth(col, gbxInfo->fontMetrics().horizontalAdvance("MMMMMM"));
}

void TfrmMain::BuildPages()
{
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
    // Only the four device pages can request jobs; the recording and limit pages are plain widgets
    // of this window.
    for (qirwe::TQirWePage* p : std::initializer_list<qirwe::TQirWePage*>{SettingsPage, DisplayPage, FormatPage,
                                                                           InternalPage})
        ConnectPage(p);
    // Asked anew at each call, because the selected port can change after the pages are built.
    SettingsPage->SelectedPort = [this] { return PortName(); };
    const std::string titles[6] = {rsSetPage0, rsSetPage1, rsSetPage2, rsWeDisplay, rsSetPage3, "Intern"};
    // The tabs are added in the order of TPageIndex, so a pg value is also the tab index. Titles,
    // Pages and the enum must be kept in the same order.
    for (int p = 0; p < 6; ++p) SetupPages->addTab(Pages[size_t(p)], Q(titles[p]));
}

void TfrmMain::LoadLanguageRes()
{
    SetCaption(ValidatedCaption((QuendalEdition ? "Jov-Fyn Setup " : "QirWe Setup ") + std::string("V") +
                                GetFileVersionStr(ExeName())));
    QApplication::setApplicationName(QuendalEdition ? "Setup " : "QirWe Setup ");
    FrameLanguage();
}

void TfrmMain::ConnectPage(qirwe::TQirWePage* Page)
{
    // Some jobs need a step before they start; the switch does it, and then every job goes to
    // StartJob.
    connect(Page, &qirwe::TQirWePage::StartJobRequested, this, [this](int Job, const std::string& Text) {
        switch (Job) {
        case cJobReadChannelConfig: case cJobReadDisplay: CloseForecast(); break;
        // FLogs feeds the audit line of the recording set-up, so pieces left from an earlier
        // attempt are dropped here.
        case cJobWriteChannelConfig: case cJobWriteDisplay: FLogs.Clear(); break;
        case cJobFormat:
            // Written before the job starts, so a format that does not finish still leaves a line.
            // JobDone adds the second one.
            if (!FDemoMode) Audit("Start format");
            break;
        default: break;
        }
        StartJob(Text, Job);
    });
}

void TfrmMain::CloseForecast()
{
    // FForecast is null until the constructor has made the dialog.
    if (FForecast && FForecast->isVisible()) FForecast->close();
}

// The serial number is taken at the moment of the call, so a line written after a read names the
// logger just read.
void TfrmMain::Audit(const std::string& Text) { setup::SendSetupAudit(FModel->SN, Text); }

// ---- jobs ----

int TfrmMain::FillDemo()
{
    QirWeDemoMode = true;
    FModel->FillDemoMode();
    ShowDemoLogger(rsSetDemoMode, FModel->SN, FModel->NAME);
    // The code returned is that of an ordinary read, whose branch in JobDone refreshes the whole
    // window.
    return cJobRead;
}

void TfrmMain::ReadClick()
{
    CloseForecast();
    StartJob(rsSetReading, cJobRead);
}

TCommThreadBase* TfrmMain::NewJobThread(const std::string& Port)
{
    // The thread is given no model, because it works on CurrentQirWe; that pointer must be set to
    // this window's object before the job runs.
    CurrentQirWe = FModel;
    auto* t = new TSetupCommThread_QirWe(FHandle, nullptr, Port);
    // The check box is read here, before the thread is handed over, so the job itself needs no
    // access to the control.
    t->bFreeze = chkFreeze->isChecked();
    return t;
}

std::string TfrmMain::JobDoneText(int Job) const { return qirwesetup::JobDoneText(Job); }

void TfrmMain::JobProgress(int Percent) { FormatPage->SetProgress(Percent); }

void TfrmMain::JobDone(int job)
{
    switch (job) {
    case cJobRead: case cJobWriteRecordSetup: case cJobStopAndRead:
        // With the display page frozen the page must stay open, so only labels, info and values
        // are renewed.
        if (chkFreeze->isChecked() && SetupPages->currentIndex() == pgDisplay) {
            PlaceChannelLabels();
            ShowLoggerInfo();
            ShowChannelValues();
        } else {
            RefreshAll();
        }
        ShowLoggerInPortBox(FModel->SN, FModel->NAME);
        if (job == cJobRead) Audit("Read settings");
        if (job == cJobWriteRecordSetup) {
            // FLogs was filled by btnRecStartClick and had to survive the job. It is cleared once
            // the line is written.
            Audit(qirwesetup::SetupLogLine(*FModel, FLogs));
            FLogs.Clear();
        }
        if (job == cJobStopAndRead) Audit("Stop record");
        // Must come after RefreshAll, which selects the recording page itself.
        if (job == cJobRead && FShowFormat) SetupPages->setCurrentIndex(pgFormat);
        break;
    case cJobReadChannelConfig:
        SettingsPage->Show(*FModel);
        SetupPages->setCurrentIndex(pgSettings);
        break;
    case cJobWriteChannelConfig: ShowLoggerInPortBox(FModel->SN, FModel->NAME); break;
    case cJobWriteDisplay: case cJobSwitchOff: break;
    case cJobReadDisplay:
        DisplayPage->Show(*FModel);
        SetupPages->setCurrentIndex(pgDisplay);
        break;
    case cJobFormat:
        // The bar is filled before the message opens, so it does not stand at an older value
        // behind it.
        FormatPage->FormatDone();
        QirDlg.ShowMsg(rsSetFormatDone, mtInformation);
        Audit("Format: OK");
        break;
    case cJobReadInternal:
        InternalPage->Show(*FModel);
        Audit("Read internal settings");
        break;
    case cJobWriteInternal:
        // The internal page can change the serial number and the name, and both are shown in the
        // info box.
        ShowLoggerInfo();
        Audit("Write internal settings");
        break;
    default: QirDlg.ShowMsg("ERROR MSG_OK", mtInformation); break;
    }
}

// ---- info box ----

void TfrmMain::RefreshAll()
{
    // Returns without clearing bNEW. A new logger read while frozen is thus still marked, and
    // chkFreezeClick calls this method again when the freeze ends.
    if (chkFreeze->isChecked()) {
        PlaceChannelLabels();
        ShowLoggerInfo();
        ShowChannelValues();
        return;
    }
    SetupPages->setCurrentIndex(pgSetup);
    ShowPages();
    if (FModel->bNEW) {
        // A new or different logger: its settings and display are read anew.
        SettingsPage->SetNew(true);
        DisplayPage->SetNew(true);
    }
    PlaceChannelLabels();
    // Has to run before ShowSetup, which starts from the current form and its enabled flags.
    AdaptGroups();
    // Has to run before TakeLoggerLimits: its first run loads the stored limits into FLimits and
    // would overwrite those of the logger.
    BuildLimitTable();
    ShowLoggerInfo();
    ShowChannelValues();
    ShowSetup();
    qirwesetup::TakeLoggerLimits(*FModel, FLimits);
    FillLimitTable();
    SyncLimitBoxes(true);
    // Cleared last, when all pages have been renewed.
    FModel->bNEW = false;
}

void TfrmMain::PlaceChannelLabels()
{
    // The positions are kept for ShowChannelValues, which puts its values into the same slots.
    // After a read the labels must therefore be placed first.
    FDispChannelPos = qirwesetup::PlaceChannelLabels(*FModel, QuendalEdition);
    ShowChannelNames(lblCHName, lblCH, FDispChannelPos, [this](int c) { return FModel->GetChName(uint8_t(c)); });
}

void TfrmMain::ShowChannelValues()
{
    TSetupFrame::ShowChannelValues(lblCH, FDispChannelPos,
                                   [this](int c) { return qirwesetup::ChannelValueText(*FModel, c); });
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
    // Read before any page change below, since setCurrentIndex would alter it.
    const bool display = SetupPages->currentIndex() == pgDisplay;
    if (chkFreeze->isChecked()) {
        if (display) {
            DisplayPage->SetFrozen(true);
            FreezePage(nullptr, pgDisplay, true);
        } else {
            // Freezing from any page but the display goes to the recording page. PageChanging lets
            // this through, although chkFreeze is already checked, because pgSetup is the one
            // target it allows.
            SetupPages->setCurrentIndex(pgSetup);
            FreezePanel(true);
        }
        return;
    }
    if (display) {
        DisplayPage->SetFrozen(false);
        FreezePage(nullptr, pgDisplay, false);
    } else {
        FreezePanel(false);
        SyncLimitBoxes(true);
    }
    // Makes up for the full refresh that was held back while the window was frozen.
    if (FModel->bNEW) RefreshAll();
}

void TfrmMain::PageChanging(int Index)
{
    // While frozen the display page cannot be left, and no page but the
    // recording set-up can be opened.
    if (chkFreeze->isChecked() && Index != FPage && (FPage == pgDisplay || Index != pgSetup)) {
        // Without the blocker, going back would itself raise a page change. Example: frozen on the
        // display, FPage is 3, and a click on tab 0 sets the index back to 3.
        QSignalBlocker b(SetupPages);
        SetupPages->setCurrentIndex(FPage);
        return;
    }
    // Updated only for an accepted change, so it holds the page to return to.
    FPage = Index;
    if (Index == pgSetup) SyncLimitBoxes(true);
    if (Index == pgLimits) LimitTable->setFocus();
}

void TfrmMain::Closing()
{
    // The wait comes first, so that no job is running while the state is saved.
    WaitForJob();
    SaveWindowState();
}

std::span<const TLanguageRes> QirWeSetupProgramLanguageTable()
{
    // Built once at the first call and kept until the program ends, so the returned span stays
    // valid. A span over a local vector would dangle.
    static const std::vector<TLanguageRes> rows = SetupProgramLanguageTable({QirWeSetupLanguageTable()});
    return rows;
}

} // namespace qirweui
