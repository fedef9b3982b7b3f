/*
 * Extends the common online window for QirXa. A scan fills the channel lists, BeforeViewStart asks
 * for the backup file if one is wanted, and each PollResult then feeds the chart, the monitor
 * cells and the backup from a single TQirXaPoll. Two flags carry a decision from one call to a
 * later one: FKeepSearchPage from BeforeViewStart to ShowPage, and FbSaveConv from the menu items
 * to SaveDone.
 */
#include "online/variants/ui/uQirXaOnline.h"
#include "foundation/uStreamErrors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <qcustomplot.h>

#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uSingleInstance.h"
#include "online/variants/ui/uOnlineBuildTexts.h"
#include "online/uOnlineTexts.h"

namespace online {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

TQirXaForm::TQirXaForm(TOnlineParts Parts, std::shared_ptr<TQirXaDevice> Device, int ResetJob, QWidget* parent)
    : TForm1(std::move(Parts), parent), FDevice(std::move(Device)), FResetJob(ResetJob)
{
    QWidget* page = OvcNotebook1->widget(pgSearch);
    btnReset = new QPushButton("Reset", page);
    btnReset->setObjectName("btnReset");
    chkBackupFile = new QCheckBox("Backup file", page);
    chkBackupFile->setObjectName("chkBackupFile");
    // Set before toggled is connected, so loading the setting does not write it back.
    chkBackupFile->setChecked(RegQirXaOnline.BackupFile);
    // After the scan and select buttons.
    FSearchButtons->insertWidget(2, btnReset);
    FSearchButtons->insertWidget(3, chkBackupFile);
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(chkBackupFile, &QCheckBox::toggled, this, [](bool on) { RegQirXaOnline.BackupFile = on; });

    meFileSaveConvAs = new QAction(Q(rsXaSaveConv), this);
    meFileSaveConvAs->setObjectName("meFileSaveConvAs");
    const QList<QAction*> items = meFile->actions();
    const qsizetype at = items.indexOf(meFileSaveAs);
    // insertAction places the new item before the one it is given, so it gets the item that
    // follows "save as". If that is missing or the last one, the new item goes to the end.
    if (at >= 0 && at + 1 < items.size()) meFile->insertAction(items[at + 1], meFileSaveConvAs);
    else meFile->addAction(meFileSaveConvAs);
    // enabledChanged reports later changes only, so the present state is copied first.
    meFileSaveConvAs->setEnabled(meFileSaveAs->isEnabled());
    connect(meFileSaveAs, &QAction::enabledChanged, meFileSaveConvAs, &QAction::setEnabled);
    // Both items run the one save command; the frame's handler runs first for
    // "Speichern unter..", so its flag is cleared right after.
    connect(meFileSaveAs, &QAction::triggered, this, [this] { FbSaveConv = false; });
    connect(meFileSaveConvAs, &QAction::triggered, this, [this] {
        FbSaveConv = true;
        meFileSaveAsClick();
    });
    // Virtual calls made inside the base constructor do not reach this class, so the button states
    // set in ShowPage below need this call.
    ShowPage(pgSearch, 0);
}

void TQirXaForm::ShowPage(int Page, int State)
{
    // After BeforeViewStart has refused, one request for the online page is turned into the search
    // page in state 2. The flag is cleared at once, so the next request goes through.
    if (Page == pgOnline && FKeepSearchPage) {
        FKeepSearchPage = false;
        Page = pgSearch;
        State = 2;
    }
    // The base runs first, so the button states set below have the last word.
    TForm1::ShowPage(Page, State);
    if (!btnReset || Page != pgSearch) return;
    if (State == 0) {
        btnScanStop->setEnabled(true);
        btnReset->setEnabled(true);
    } else if (State == 1 || State == 2) {
        btnScanStop->setEnabled(true);
    } else if (State == 3) {
        // Locks the page while the reset job runs; OtherJobDone leads back to state 0.
        for (QPushButton* b : {btnScanStop, btnReset, btnShow, btnExit0}) b->setEnabled(false);
    }
}

void TQirXaForm::btnResetClick()
{
    if (JobRunning()) return;
    Poll().Stop();
    ShowPage(pgSearch, 3);
    {
        // The handlers of the list stay quiet while its rows go; UpdateSelectButton then sets the
        // button directly.
        const QSignalBlocker block(ListView1);
        ListView1->clear();
    }
    UpdateSelectButton(-1);
    StartJob(FResetJob);
    // If the job did not start, no OtherJobDone will follow and the page would stay locked in
    // state 3.
    if (!JobRunning()) ShowPage(pgSearch, 0);
}

void TQirXaForm::OtherJobDone(int Job)
{
    if (Job == FResetJob) ShowPage(pgSearch, 0);
}

// Polling ends on every error. Code 3 leads back to the search page without a message; the others
// show their text first and then the online page.
void TQirXaForm::JobError(int Code, const std::string& sText)
{
    Poll().Stop();
    if (Code == 3) {
        ShowPage(pgSearch, 0);
        return;
    }
    QirDlg.ShowErrMsg(sText.empty() ? GetExceptionText(Code) : GetExceptionText(Code, sText));
    ShowPage(pgOnline, 0);
}

void TQirXaForm::ScanResult()
{
    FUsedChannelList->Clear();
    FAllChannelList->Clear();
    // The vector ends with this loop, so the list gets a copy of each channel.
    for (const online_qirxa::TChannel& c : FDevice->ScanChannels())
        FAllChannelList->AddBase(new online_qirxa::TChannel(c));
    for (int k = 0; k < FAllChannelList->Count(); ++k) {
        const TChannelBase& c = *FAllChannelList->Channel(k);
        // Rows count from 1 and list places from 0: the channel at place 0 becomes row 1.
        AddChannelRow(k + 1, c.sModulName, c.sChannelName, c.sUnitName);
    }
    ListViewChange();
}

std::string TQirXaForm::SeriesStartTitle(const TChannelBase& Channel) const { return Channel.sTitle + "= ?"; }
std::string TQirXaForm::MonitorName(const TChannelBase& Channel) const { return Channel.sTitle + "  "; }

bool TQirXaForm::BeforeViewStart()
{
    // The file is asked for only when the box is ticked. A cancelled dialog or a file that cannot
    // be made stops the view start.
    if (!chkBackupFile->isChecked() || CreateBackupCsv()) return true;
    FKeepSearchPage = true;
    return false;
}

bool TQirXaForm::CreateBackupCsv()
{
    const std::string proposed = ProposedDataFile(DataFile(), ExeName(), Clock().NowDateTime(), ".csv");
    std::string sFile;
    if (!QirDlg.SaveCsvFile(proposed, false, sFile)) return false;
    FsBCKFile = sFile;
    QApplication::processEvents();
    std::vector<online_qirxa::TBackupColumn> columns;
    // The columns follow the curve order, the same in which PollResult passes the curves to Poll,
    // so head and records match. The used list must hold a channel for each curve.
    for (int i = 0; i < Settings().Curve_Count(); ++i) {
        const TChannelBase& c = *FUsedChannelList->Channel(i);
        columns.push_back({c.sModulName, c.sChannelName, c.sUnitName});
    }
    try {
        FBackupFile.Create(FsBCKFile, online_qirxa::BackupCsvHead(StoredProgramName(ExeName()),
                                                                  GetFileVersionStr(ExeName()),
                                                                  Clock().NowDateTime(), columns));
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(e.what());
        return false;
    }
    // Cleared once the new file exists, so a failure on this file is reported again.
    FBackupFailed = false;
    return true;
}

void TQirXaForm::AppendBackupLine(const std::string& Line)
{
    // Append stands first in the test so that it runs for every line; FBackupFailed just holds
    // back the repeated message.
    if (FBackupFile.Append(Line) || FBackupFailed) return;
    FBackupFailed = true;
    SetStatusText(Format(rsXaBackupFailed.Text(), {FsBCKFile}));
}

void TQirXaForm::PollResult()
{
    TSettings& s = Settings();
    // -1 means that no poll has come in yet. The first poll's time becomes the start, so its
    // points lie at 0 seconds.
    if (s.StartTime == -1) {
        s.StartTime = Poll().PollTime();
        SetFootText(rsOnlStartTime.Text() + " " + FormatDateTime("ddddd tt", s.StartTime));
    }
    const int n = s.Curve_Count();
    std::vector<const online_qirxa::TChannel*> curves;
    static const online_qirxa::TChannel cMissing{};
    for (int i = 0; i < n; ++i) {
        const auto* c = dynamic_cast<const online_qirxa::TChannel*>(FUsedChannelList->Channel(i));
        // An entry of another type gives null in the cast. The static substitute keeps the vector
        // at n entries, so result i still belongs to graph i.
        curves.push_back(c ? c : &cMissing);
    }
    const TQirXaPoll p = FDevice->Poll(curves, Poll().PollTime(), s.StartTime);
    FCurveValue.resize(size_t(n), "?");
    for (int i = 0; i < n; ++i) {
        const TCurvePoll& c = p.Curves[size_t(i)];
        // An invalid value adds no point, yet the title, value and cell below still change to "?".
        if (c.bValid) Chart1->graph(i)->addData(c.X, c.Y);
        Chart1->graph(i)->setName(Q(c.sTitle));
        FCurveValue[size_t(i)] = c.sValue;
        SetMonitorCell(i, c.sCell);
    }
    if (p.bAnyValid && chkBackupFile->isChecked()) AppendBackupLine(p.sLine);
    RescaleChart();
}

void TQirXaForm::SaveDone()
{
    // The data file's name with the ending replaced is the target: "a.x" is converted to "a.csv".
    if (FbSaveConv) {
        QApplication::processEvents();
        // Nothing happens when the converter is not beside the program.
        RunSuiteProgram("qir2csv.exe", {DataFile(), ReplaceFileExt(DataFile(), ".csv")});
    }
    TForm1::SaveDone();
}

bool TQirXaForm::CloseQuery()
{
    // Ended by a signal (a logout, a script): no one would answer; a stop
    // closes as the user's Yes would.
    if (ClosingOnSignal()) return true;
    // Only Yes closes the window; any other result keeps it open.
    return QirDlg.ShowMsgBox(rsXaQuit.Text(), mtConfirmation, mbYesNo, mbNo) == mrYes;
}

} // namespace online
