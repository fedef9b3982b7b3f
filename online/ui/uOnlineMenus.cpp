// The menus of the online window (Datei, Graph, Ansicht, Monitor), the rate
// and time-window choices, "Speichern unter.." through the save thread and
// the templates.
#include "online/ui/uOnlineMain.h"
#include "foundation/uStreamErrors.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <qcustomplot.h>

#include "foundation/uExceptions1V0.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uWinTools1V4.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "online/uOnlineTexts.h"
#include "online/uSaveFileThread.h"
#include "online/ui/uOnlineChart.h"

namespace online {

namespace {
// fromStdString reads the bytes as UTF-8, so the menu texts have to be UTF-8 too.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Rates of the menu (ms); the first two are hidden.
constexpr std::array<int, 9> cRates{50, 100, 1000, 2000, 5000, 10000, 20000, 30000, 60000};
// Paired with cRates by index: cRates[3] is 2000 and its text is "2 s". A new rate needs an entry
// at the same place in both arrays and a larger size in both.
constexpr std::array<const char*, 9> cRateTexts{"0.05 s", "0.1 s", "1 s",  "2 s", "5 s",
                                                "10 s",   "20 s",  "30 s", "60 s"};
// Time windows of the menu (s).
constexpr std::array<int, 7> cDispTimes{10, 30, 60, 1800, 3600, 21600, 86400};
// Paired with cDispTimes by index in the same way: entry 3 is 1800 s and reads "30 min".
constexpr std::array<const char*, 7> cDispTexts{"10 s", "30 s", "1 min", "30 min", "1 h", "6 h", "24 h"};
} // namespace

// The handlers read FSettings, FChart and FPoll when they run, not while the menus are built.
// Submenus take their ticks from the current state on aboutToShow, so a change made elsewhere
// needs no call into the menu code to show up at the next opening.
void TForm1::BuildMenus()
{
    auto action = [this](QMenu* m, const std::string& text, const char* name, std::function<void()> f) {
        QAction* a = m->addAction(Q(text));
        a->setObjectName(name);
        // An item made with nullptr gets no handler here. The two grid items use this, as their
        // handler gridClick is defined further down and is connected there.
        if (f) connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    meFile = menuBar()->addMenu(Q(rsOnlMenuFile));
    meFile->setObjectName("meFile");
    meFileTemplateUse = action(meFile, rsOnlTemplateUse, "meFileTemplateUse", [this] { meFileTemplateUseClick(); });
    meFileTemplateSaveAs =
        action(meFile, rsOnlTemplateSave, "meFileTemplateSaveAs", [this] { meFileTemplateSaveAsClick(); });
    meFileSaveAs = action(meFile, rsOnlSaveAs, "meFileSaveAs", [this] { meFileSaveAsClick(); });

    meGraph = menuBar()->addMenu(Q(rsOnlGraph));
    meGraph->setObjectName("meGraph");
    meGraphClear = action(meGraph, rsOnlClear, "meGraphClear", [this] { btnClearClick(); });
    meGraphProperties = action(meGraph, rsOnlProperties, "meGraphProperties", [this] { btnPropertiesClick(); });
    meGraphGrid = meGraph->addMenu(Q(rsOnlGridLine));
    meGraphGrid->setObjectName("meGraphGrid");
    meGraphGridLeft = action(meGraphGrid, rsOnlLeft, "meGraphGridLeft", nullptr);
    meGraphGridRight = action(meGraphGrid, rsOnlRight, "meGraphGridRight", nullptr);
    for (QAction* a : {meGraphGridLeft, meGraphGridRight}) a->setCheckable(true);
    connect(meGraphGrid, &QMenu::aboutToShow, this, [this] {
        meGraphGridLeft->setChecked(FSettings->Axes[caLeft].bGrid.Value);
        meGraphGridRight->setChecked(FSettings->Axes[caRight].bGrid.Value);
    });
    auto gridClick = [this](TChartAxis a, QAction* item) {
        const bool flag = item->isChecked(); // the click has toggled it: "not ticked" before
        FSettings->Axes[a].bGrid.Value = flag;
        FChart->SetAxisGrid(a, flag);
        Chart1->replot();
    };
    // gridClick is a local, so the connection keeps its own copy, which still exists after
    // BuildMenus has returned.
    connect(meGraphGridLeft, &QAction::triggered, this, [=, this] { gridClick(caLeft, meGraphGridLeft); });
    connect(meGraphGridRight, &QAction::triggered, this, [=, this] { gridClick(caRight, meGraphGridRight); });
    meGraphLegend = action(meGraph, rsOnlLegend, "meGraphLegend", [this] {
        // The legend's column leaves the plot with it, so the curves take its room.
        const bool show = !Chart1->legend->visible();
        Chart1->legend->setVisible(show);
        // The legend stays inside its column layout even while hidden, so legend->layout() still
        // finds the column. column->layout() is the layout around the column and is null while the
        // column is out of the plot, which keeps it from being added or taken twice.
        if (QCPLayoutElement* column = Chart1->legend->layout()) {
            if (show && !column->layout()) {
                Chart1->plotLayout()->addElement(1, 1, column);
                // simplify() dropped the empty grid column together with its stretch factor, so
                // the narrow factor has to be set again each time the column returns.
                Chart1->plotLayout()->setColumnStretchFactor(1, 0.001);
            } else if (!show && column->layout()) {
                Chart1->plotLayout()->take(column);
                Chart1->plotLayout()->simplify();
                column->setParent(Chart1); // kept for the next show, and freed with the chart
            }
        }
        Chart1->replot();
    });
    // The checkable items have toggled themselves when their handler runs (the
    // menu ticks them from the chart each time it opens): the foot becomes
    // visible when its item was unticked.
    meGraphStarttime = action(meGraph, rsOnlStartTimeItem, "meGraphStarttime", [this] {
        ChartFoot->setVisible(meGraphStarttime->isChecked());
        Chart1->replot();
    });
    for (QAction* a : {meGraphLegend, meGraphStarttime}) a->setCheckable(true);
    connect(meGraph, &QMenu::aboutToShow, this, [this] {
        meGraphLegend->setChecked(Chart1->legend->visible());
        meGraphStarttime->setChecked(ChartFoot->visible());
    });

    meGraphRate = meGraph->addMenu(Q(rsOnlRate));
    meGraphRate->setObjectName("meGraphRate");
    auto* rates = new QActionGroup(this);
    for (size_t i = 0; i < cRates.size(); ++i) {
        QAction* a = meGraphRate->addAction(cRateTexts[i]);
        a->setObjectName(Q("meRate" + std::to_string(cRates[i])));
        a->setData(cRates[i]);
        a->setCheckable(true);
        // 50 and 100 are always hidden, and with bHideFastestRate 1000 as well, so the list then
        // starts at "2 s". Hidden items stay in the group and in FRateItems: a stored rate of 100
        // ticks an item nobody sees.
        a->setVisible(cRates[i] >= 1000 && !(FParts.bHideFastestRate && cRates[i] == 1000));
        rates->addAction(a);
        const int r = cRates[i];
        connect(a, &QAction::triggered, this, [this, r] { meRateClick(r); });
        FRateItems.push_back(a);
    }
    connect(meGraphRate, &QMenu::aboutToShow, this, [this] { meGraphRateClick(); });

    meGraphDisptime = meGraph->addMenu(Q(rsOnlTimeWindow));
    meGraphDisptime->setObjectName("meGraphDisptime");
    auto* times = new QActionGroup(this);
    meDTAuto = meGraphDisptime->addAction(Q(rsOnlAutomatic));
    meDTAuto->setObjectName("meDTAuto");
    // FDTItems holds "automatic" first, then the fixed windows, then "manual". One loop below
    // makes them all checkable, exclusive and connected.
    FDTItems.push_back(meDTAuto);
    for (size_t i = 0; i < cDispTimes.size(); ++i) {
        QAction* a = meGraphDisptime->addAction(cDispTexts[i]);
        a->setObjectName(Q("meDT" + std::to_string(cDispTimes[i])));
        a->setData(cDispTimes[i]);
        FDTItems.push_back(a);
    }
    meDTManual = meGraphDisptime->addAction(Q(rsOnlManual));
    meDTManual->setObjectName("meDTManual");
    FDTItems.push_back(meDTManual);
    for (QAction* a : FDTItems) {
        a->setCheckable(true);
        times->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { meDTClick(a); });
    }
    connect(meGraphDisptime, &QMenu::aboutToShow, this, [this] { meGraphDisptimeClick(); });

    meView = menuBar()->addMenu(Q(rsOnlMenuView));
    meView->setObjectName("meView");
    meViewGraph = action(meView, rsOnlGraph, "meViewGraph", [this] { ShowPage(pgOnline, 2); });
    meViewMonitor = action(meView, rsOnlMonitor, "meViewMonitor", [this] { ShowPage(pgMonitor, 0); });
    for (QAction* a : {meViewGraph, meViewMonitor}) a->setCheckable(true);
    // Clicking the entry of the page already shown toggles its tick off. Setting both ticks from
    // Page() at each opening puts that right.
    connect(meView, &QMenu::aboutToShow, this, [this] {
        meViewGraph->setChecked(Page() == pgOnline);
        meViewMonitor->setChecked(Page() == pgMonitor);
    });

    meMonitor = menuBar()->addMenu(Q(rsOnlMonitor));
    meMonitor->setObjectName("meMonitor");
    meMonitorFont = action(meMonitor, rsOnlFont, "meMonitorFont", [this] { meMonitorFontClick(); });
}

// ---- rates and time window ----

void TForm1::meRateClick(int Rate)
{
    // The ticks are set here as well as by the group, because the command can also be called
    // without a click on the item. RateChanged is passed no rate, so the setting is stored before
    // it is called.
    for (QAction* a : FRateItems) a->setChecked(a->data().toInt() == Rate);
    FSettings->FOnlineRate.Value = Rate;
    FPoll->RateChanged();
}

void TForm1::meGraphRateClick() { SyncRateMenu(); }

void TForm1::SyncRateMenu()
{
    const int r = FSettings->GetOnlineRate();
    // A rate without an item, say 3000, leaves every entry unticked.
    for (QAction* a : FRateItems) a->setChecked(a->data().toInt() == r);
}

// "Manual" and "automatic" both store a window of 0 and differ only in the automatic flag of the
// bottom axis. A fixed window stores its seconds, 1800 for "30 min", and leaves that flag alone.
// RescaleChart comes last because it has to work with the new values.
void TForm1::meDTClick(QAction* Item)
{
    // Setting an invalid QVariant removes the dynamic property, so no window start kept from the
    // previous choice reaches RescaleChart.
    Chart1->setProperty("qirWindowMin", QVariant());
    if (Item == meDTManual) {
        FSettings->FDispTime.Value = 0;
        FChart->SetAxisAutomatic(caBottom, false);
    } else if (Item == meDTAuto) {
        FSettings->FDispTime.Value = 0;
        FChart->SetAxisAutomatic(caBottom, true);
    } else {
        FSettings->FDispTime.Value = Item->data().toInt();
    }
    Item->setChecked(true);
    RescaleChart();
}

void TForm1::meGraphDisptimeClick()
{
    // "Automatic" and "manual" carry no data, and toInt() of an empty QVariant is 0. Without the
    // exclusion a DispTime() of 0 would match "automatic" even when the axis is set by hand.
    for (QAction* a : FDTItems)
        if (a != meDTAuto && a != meDTManual && a->data().toInt() == DispTime()) {
            a->setChecked(true);
            return;
        }
    (FChart->AxisAutomatic(caBottom) ? meDTAuto : meDTManual)->setChecked(true);
    // Reached when no fixed window matches. Merely opening the menu therefore changes the setting:
    // if DispTime() gives 45, the stored window becomes 0.
    FSettings->FDispTime.Value = 0;
}

// ---- saving and templates ----

void TForm1::meFileSaveAsClick()
{
    // The proposal replaces FDataFile before the dialog opens, so it stays there even when the
    // user cancels.
    FDataFile = ProposedDataFile(FDataFile, ExeName(), FSettings->StartTime, RegCommon.sRegFileExt);
    std::string sFile;
    if (!QirDlg.SaveQirFile(FDataFile, false, sFile)) return;
    QApplication::processEvents();
    FDataFile = sFile;
    ShowPage(pgSave, 0);
    auto* t = new TSaveFileThread(FHandle);
    t->sDeviceName = FParts.Device ? FParts.Device->DeviceName() : std::string();
    t->sTemplateExt = RegCommon.sRegTemplateExt;
    // The device name, the extension and the OnTerminate handler set by TrackThread must be in
    // place before Start, since the thread may run and end at any time after it. The window does
    // not delete the thread; FSaveFileThread goes back to null when it ends.
    TrackThread(FSaveFileThread, t);
    t->Start(*FSettings, FDataFile);
}

void TForm1::btnCancelClick()
{
    try {
        // The slot is null when no save runs, and the click then does nothing. It is not cleared
        // here but by the thread's OnTerminate.
        if (FSaveFileThread) FSaveFileThread->Terminate();
    } catch (...) {
    }
}

// wParam tells the kind of message; lParam is the progress value or the error code. Only a
// finished save goes through the virtual SaveDone, so a build that overrides it does not see
// errors.
void TForm1::WMWorkThread(const TMessage& m)
{
    if (m.wParam == tmPROGRESS) {
        ProgressBar1->setValue(static_cast<int>(m.lParam));
    } else if (m.wParam == tmDONE) {
        SaveDone();
    } else if (m.wParam == tmERROR) {
        ShowPage(pgOnline, 0);
        // The message's own text wins; the code in lParam is turned into a text only when there is
        // none.
        QirDlg.ShowErrMsg(m.sText.empty() ? GetExceptionText(static_cast<int>(m.lParam)) : m.sText);
    }
}

void TForm1::SaveDone() { ShowPage(pgOnline, 0); }

void TForm1::meFileTemplateUseClick()
{
    std::string sFile;
    if (!QirDlg.OpenQisFile(FTemplateFile, sFile)) return;
    QApplication::processEvents();
    // The name is kept before the file is read, so it remains even if reading fails. On pages
    // other than search and online, keeping the name is all that happens.
    FTemplateFile = sFile;
    try {
        if (Page() == pgSearch) {
            ApplyTemplateChoice();
        } else if (Page() == pgOnline) {
            FSettings->FileOpen(FTemplateFile, false);
            FSettings->Refresh(true);
            SyncRateMenu();
            RescaleChart();
        }
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

// The used list holds all scanned channels while the template is read, and afterwards each
// channel's Axis decides its tick: axes 1, 0, 2 tick rows 0 and 2. Row i of the list must stand
// for channel i.
void TForm1::ApplyTemplateChoice()
{
    FUsedChannelList->Clear();
    for (int i = 0; i < FAllChannelList->Count(); ++i) FUsedChannelList->AddBase(FAllChannelList->Channel(i));
    try {
        FSettings->FileOpen(FTemplateFile, true);
    } catch (...) {
        // A failed read must not leave every channel in the used list. The exception goes on to
        // the caller, which shows the message.
        FUsedChannelList->Clear();
        throw;
    }
    {
        // Each setCheckState would otherwise signal a change. The block ends with this scope, and
        // ListViewChange then runs once for all rows.
        const QSignalBlocker block(ListView1);
        for (int i = 0; i < ListView1->topLevelItemCount() && i < FAllChannelList->Count(); ++i)
            ListView1->topLevelItem(i)->setCheckState(0, FAllChannelList->Channel(i)->Axis != 0 ? Qt::Checked
                                                                                                 : Qt::Unchecked);
    }
    FUsedChannelList->Clear();
    ListViewChange();
}

void TForm1::meFileTemplateSaveAsClick()
{
    std::string sFile;
    // FTemplateFile only serves as the proposal here; the name chosen for saving is not stored in
    // it.
    if (!QirDlg.SaveQisFile(FTemplateFile, true, sFile)) return;
    QApplication::processEvents();
    try {
        FSettings->FileSave(sFile);
    } catch (const std::exception& e) {
        PassOnShortage();
        QirDlg.ShowErrMsg(GetOtherExceptionText(e.what()));
    }
}

} // namespace online
