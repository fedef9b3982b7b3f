// Pages 1 to 4 of the QirTa set-up window (limits, settings, format,
// factory data) on the window's notebook, and what the window asks of them.
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/uQirReg1V0.h"
#include "setup/common/ui/uDialogJob.h"
#include "setup/qirta/ui/uQirTaSetupMain.h"
#include "setup/qirta/uQirTaSetupTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "setup/qirta/uQirTaPagesTexts.h"

using namespace qirta;

namespace qirtasetup {

namespace {
// fromStdString reads the bytes as UTF-8, so the texts passed in must be UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

// Must run before the methods below that use the pages, since they reach them through FPages or
// Pages.
void TfrmSetupQirTa::BuildOtherPages()
{
    FPages = std::make_unique<TPages>();
    qirtaui::TQirTaPagesContext ctx;
    ctx.Image = QirTaImage;
    ctx.Logs = &FLogs;
    // Port, serial number and demo mode are passed as functions, so a page gets the value of the
    // moment it asks, not the one at build time. Without a device the serial number is 0.
    ctx.Port = [this] { return PortName(); };
    ctx.SerialNumber = [] { return QirTaDevice ? QirTaDevice->SN : 0u; };
    ctx.DemoMode = [this] { return FDemoMode; };
    ctx.Threads = QirTaJobThreads();
    ctx.MainForm = this;
    // addTab below passes the ownership of the pages to the tab widget.
    FPages->Limits = new qirtaui::TfrmQirTaLimitsPage(ctx);
    FPages->Settings = new qirtaui::TfrmQirTaSettingsPage(ctx);
    FPages->Format = new qirtaui::TfrmQirTaFormatPage(ctx);
    FPages->Intern = new qirtaui::TfrmQirTaInternPage(ctx);
    Pages[pgLimits] = FPages->Limits;
    Pages[pgSettings] = FPages->Settings;
    Pages[pgFormat] = FPages->Format;
    Pages[pgIntern] = FPages->Intern;
    const std::string titles[4] = {rsTaPage1, rsTaPage2, rsTaPage3, "Intern"};
    // The tabs are appended in page order so that a page number is also its tab index, which
    // setCurrentIndex(pgIntern) relies on. The titles start at page 1: p = 1 takes titles[0], p =
    // 4 takes "Intern".
    for (int p = pgLimits; p <= pgIntern; ++p) {
        SetupPages->addTab(Pages[size_t(p)], Q(titles[p - 1]));
        // The cast is unchecked, so each entry from pgLimits to pgIntern must really be a
        // TQirTaPage.
        connect(static_cast<qirtaui::TQirTaPage*>(Pages[size_t(p)]), &qirtaui::TQirTaPage::StartJobRequested, this,
                [this](int Job, const QString& Text) { StartJob(Text.toStdString(), Job); });
    }
    qirtaui::TQirTaPage0Controls c;
    c.chkLimitEn = chkLimitEn;
    c.chkLimit = chkLimit;
    c.chkAckAlarm = chkAckAlarm;
    c.chkFreeze = chkFreeze;
    c.cbx1 = cbx[chAcc];
    c.cbx4 = cbx[chAnalog];
    c.SetupPages = SetupPages;
    FPages->Limits->BindPage0(c);
    connect(FPages->Limits, &qirtaui::TfrmQirTaLimitsPage::OpenPageRequested, this,
            [this](int Index) { SetupPages->setCurrentIndex(Index); });
}

void TfrmSetupQirTa::OtherPagesLanguage()
{
    for (int p = pgLimits; p <= pgIntern; ++p) static_cast<qirtaui::TQirTaPage*>(Pages[size_t(p)])->LoadLanguageRes();
}

void TfrmSetupQirTa::ShowOtherPages(int Job)
{
    switch (Job) {
    case -1: // the layouts after a read or write
        FPages->Limits->LayoutLimitTable();
        FPages->Settings->LayoutSettingsPage();
        break;
    // These jobs refresh only the settings page here; the limits page takes its data through
    // LimitsAfterRead.
    case cJobReadAll: case cJobWriteRecordSetup: case cJobStopAndRead: case cJobWriteConfig:
        FPages->Settings->Show();
        break;
    case cJobCheckSerialNo:
        FPages->Intern->Show();
        SetupPages->setCurrentIndex(pgIntern);
        break;
    default: break;
    }
}

void TfrmSetupQirTa::LimitsAfterRead(bool) { FPages->Limits->LimitsFromLogger(); }
bool TfrmSetupQirTa::ChannelHasLimit(int Channel) const { return FPages->Limits->ChannelHasLimit(Channel); }
void TfrmSetupQirTa::CollectLimits() { FPages->Limits->CollectLimits(); }
void TfrmSetupQirTa::UpdateLimitFastMode() { FPages->Limits->UpdateLimitFastMode(); }
void TfrmSetupQirTa::FormatProgress(int Percent) { FPages->Format->FormatProgress(Percent); }
void TfrmSetupQirTa::FormatDone() { FPages->Format->FormatDone(); }
void TfrmSetupQirTa::CommitLimitEdit() { FPages->Limits->CommitEdit(); }
void TfrmSetupQirTa::SaveLimits() { FPages->Limits->SaveLimitDefaults(RegQirTaSetup); }

// LastPage holds the last accepted page. With LastPage 1 and Index 3, a refusal by PageChanging
// puts tab 1 back, returns false and leaves LastPage at 1; otherwise LastPage becomes 3 and
// PageChanged(3) runs.
bool TfrmSetupQirTa::PageChangeAllowed(int Index)
{
    // A frozen window keeps page 0; leaving the limits commits their cell.
    const int from = FPages->LastPage;
    if (from != Index && !FPages->Limits->PageChanging(from, Index)) {
        // Putting the tab back would emit currentChanged again; the blocker keeps that from
        // whatever is connected to SetupPages.
        QSignalBlocker b(SetupPages);
        SetupPages->setCurrentIndex(from);
        return false;
    }
    FPages->LastPage = Index;
    FPages->Limits->PageChanged(Index);
    return true;
}

void TfrmSetupQirTa::SetPagesBusy(bool Busy)
{
    // Before BuildOtherPages there are no pages, and a busy change is dropped.
    if (!FPages) return;
    for (int p = pgLimits; p <= pgIntern; ++p) static_cast<qirtaui::TQirTaPage*>(Pages[size_t(p)])->SetBusy(Busy);
}

void TfrmSetupQirTa::RestoreLimitsAll()
{
    // The stored defaults of both kinds, then the empty table.
    FPages->Limits->LoadLimitDefaults(0, RegQirTaSetup);
    FPages->Limits->LoadLimitDefaults(1, RegQirTaSetup);
    FPages->Limits->InitLimitTable();
}

} // namespace qirtasetup
