// Pages "Basis-Einstellungen" and "Limite" of the QirWe set-up window and the
// shock level preset.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "device/uQirWe.h"
#include "device/uSetupCommThreadQirWe.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/uQuendal.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uForecast.h"
#include "setup/common/ui/uShock.h"
#include "setup/qirwe/uQirWeSetupTexts.h"
#include "setup/qirwe/ui/uQirWeSetupMain.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/ui/uSetupWidgets.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace qirwe;
using namespace qirwesetup;

namespace qirweui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The order is that of the table headings. FillLimitTable reaches the alarm column as colRec + 1,
// so colAlarm must follow colRec directly.
enum { colName, colRec, colAlarm, colL1, colL2, colUnit };
// The position in this list is the code stored in FLimits.RL, for example 2 for ">L2". Entries
// must not be reordered, or limits already stored would change their meaning.
QStringList RecItems()
{
    return {Q(rsSetInactive), "<L2", ">L2", Q(rsSetLimAnd), Q(rsSetLimShock), Q(rsSetLimStartStop),
            Q(rsSetLimStartStop2)};
}
// The same rule holds for FLimits.AL, with five entries and the codes 0 to 4.
QStringList AlarmItems() { return {Q(rsSetInactive), "<L1", ">L1", Q(rsSetLimAnd), Q(rsSetLimOr)}; }
const char* cInactiveCell = "background-color: #EBEBEB;";

} // namespace

QWidget* TfrmMain::BuildSetupPage()
{
    auto* page = new QWidget;
    // Sets Panel7, which becomes the parent of the groups below.
    auto* outer = setupui::BuildPanel(page, Panel7);
    auto* grid = new QGridLayout(Panel7);

    auto* groups = setupui::Named<QGroupBox>(Panel7, "gbxSensors", Q(rsSetSensors));
    auto* cg = new QGridLayout(groups);
    cg->addWidget(new QLabel(Q(rsSetPage1), groups), 0, 2);
    for (int r = 0; r < cRows; ++r) {
        const size_t k = size_t(r);
        lblGroup[k] = new QLabel(groups);
        lblGroup[k]->setObjectName(Q("lblGroup" + std::to_string(r)));
        cbx[k] = new QComboBox(groups);
        cbx[k]->setObjectName(Q("cbx" + std::to_string(r)));
        cbx[k]->addItems({Q(rsSetOff), "t1", "t2"});
        // Only row 1 has a fourth entry, index 3, so the rows differ in their count. SetSetupForm
        // checks an index against the count of its own row for that reason.
        if (r == 1) cbx[k]->addItem(Q(rsWeFastPeak));
        chkLimit[k] = new QCheckBox(groups);
        chkLimit[k]->setObjectName(Q("chkLimit" + std::to_string(r)));
        connect(chkLimit[k], &QCheckBox::clicked, this, [this, k](bool on) {
            // The boxes only show which groups have limits; a click opens the table.
            QSignalBlocker b(chkLimit[k]);
            // The click has already toggled the box, so writing back !on restores what it showed
            // before.
            chkLimit[k]->setChecked(!on);
            SetupPages->setCurrentIndex(pgLimits);
        });
    }
    // Puts the rows into the grid for the first time. They were created without a position, and as
    // FModel is still null all of them count as present.
    CompactGroupRows();
    grid->addWidget(groups, 0, 0, 2, 1);

    auto* rate =
        setupui::BuildRateGroup(Panel7, {vedH, vedM, vedS, vedH2, vedM2, vedS2, Rate2Fields, Label14});
    Label14->hide();
    grid->addWidget(rate, 0, 1);

    QVBoxLayout* og = nullptr;
    auto* options = setupui::BuildOptionsGroup(Panel7, CheckBox1, CheckBox2, og);
    chkAckAlarm = setupui::Named<QCheckBox>(options, "chkAckAlarm", Q(rsSetAckAlarm));
    chkAckAlarm->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, chkAckAlarm}) og->addWidget(w);
    og->addStretch();
    grid->addWidget(options, 1, 1);

    QGridLayout* kg = nullptr;
    auto* control = setupui::BuildStartGroup(Panel7,
                                             {rbnRecStart0, rbnRecStart1, rbnRecStart2, rbnRecStart3,
                                              DateTimePicker1, DateTimePicker2, chkStopTime, DateTimePicker3,
                                              DateTimePicker4, chkOnlyStart, cbxRecLevel, chkLimitEn, btnShock},
                                             Q(GetDateTimeFormat(4)), Q(GetDateTimeFormat(5)), kg);
    btnForecast = setupui::Named<QPushButton>(control, "btnForecast", Q(rsWeForecast));
    kg->addWidget(btnShock, 5, 1);
    kg->addWidget(btnForecast, 5, 2);
    grid->addWidget(control, 2, 0, 1, 2);

    setupui::AddRecordButtons(page, outer, btnRecStart, btnRecStop);

    QRadioButton* radios[4] = {rbnRecStart0, rbnRecStart1, rbnRecStart2, rbnRecStart3};
    // clicked is raised by the user only, not by setChecked. Code that sets these controls must
    // therefore call UpdateStartControls itself, as SetSetupForm does.
    for (QRadioButton* r : radios) connect(r, &QRadioButton::clicked, this, [this] { UpdateStartControls(); });
    connect(chkStopTime, &QCheckBox::clicked, this, [this] { UpdateStartControls(); });
    // Passes false because the change comes from the box and not from the limit table.
    connect(chkLimitEn, &QCheckBox::clicked, this, [this] { SyncLimitBoxes(false); });
    connect(btnRecStart, &QPushButton::clicked, this, [this] { btnRecStartClick(); });
    connect(btnRecStop, &QPushButton::clicked, this, [this] { StartJob(rsSetStopping, cJobStopAndRead); });
    connect(btnShock, &QPushButton::clicked, this, [this] { btnShockClick(); });
    connect(btnForecast, &QPushButton::clicked, this, [this] { btnForecastClick(); });
    // Gives the controls a defined state before a logger is read. It must follow the creation of
    // every control the form covers.
    SetSetupForm(TSetupForm{});
    return page;
}

void TfrmMain::CompactGroupRows()
{
    // The rows present move up into the first positions, so no gap is left.
    auto* grid = static_cast<QGridLayout*>(cbx[0]->parentWidget()->layout());
    // Row 0 holds the heading, so the groups start at 1.
    int row = 1;
    for (size_t r = 0; r < size_t(cRows); ++r) {
        // Taking a widget out of the layout neither deletes nor hides it, so a row left out now
        // can return at a later call. With row 1 hidden, row 0 stays at grid row 1 and row 2 moves
        // up to grid row 2.
        for (QWidget* w : std::initializer_list<QWidget*>{lblGroup[r], cbx[r], chkLimit[r]}) grid->removeWidget(w);
        // isHidden() gives the row's own state. isVisible() would be false for every row as long
        // as the page itself is not on the screen.
        const bool shown = !cbx[r]->isHidden() || !FModel;
        if (!shown) continue;
        grid->addWidget(lblGroup[r], row, 0);
        grid->addWidget(cbx[r], row, 1);
        grid->addWidget(chkLimit[r], row, 2);
        ++row;
    }
    grid->setRowStretch(row, 1);
}

// Takes a snapshot of the recording page. The start rules, the collecting, the forecast and the
// saving all work on this form instead of on the controls.
TSetupForm TfrmMain::SetupForm() const
{
    TSetupForm f;
    for (size_t r = 0; r < size_t(cRows); ++r) {
        f.Item[r] = cbx[r]->currentIndex();
        f.Enabled[r] = setupui::OwnEnabled(cbx[r]);
    }
    setupui::ReadRecordingGroups(*this, f);
    setupui::ReadRate2(*this, f);
    f.OnlyStart = chkOnlyStart->isChecked();
    return f;
}

// Writes a form back to the controls. The enabled flags in f.Item's companion array f.Enabled are
// not applied to the group boxes here; AdaptGroups does that.
void TfrmMain::SetSetupForm(const TSetupForm& f)
{
    for (size_t r = 0; r < size_t(cRows); ++r) {
        QSignalBlocker b(cbx[r]);
        // An index the row does not have falls back to 0, which is off: 3 is kept in row 1 with
        // its four entries, but becomes 0 in a row with three.
        cbx[r]->setCurrentIndex(f.Item[r] >= 0 && f.Item[r] < cbx[r]->count() ? f.Item[r] : 0);
    }
    setupui::ShowRecordingGroups(*this, f);
    setupui::ShowRate2(*this, f);
    UpdateStartControls();
}

// Asks StartControls what the present choice allows and only enables or disables controls. Their
// values stay, so a date comes back unchanged when its option is chosen again.
void TfrmMain::UpdateStartControls()
{
    const TStartControls c = StartControls(SetupForm());
    chkStopTime->setEnabled(c.StopAt);
    DateTimePicker1->setEnabled(c.StartPickers);
    DateTimePicker2->setEnabled(c.StartPickers);
    DateTimePicker3->setEnabled(c.StopPickers);
    DateTimePicker4->setEnabled(c.StopPickers);
    chkOnlyStart->setEnabled(c.OnlyStart);
    cbxRecLevel->setEnabled(c.Level);
}

void TfrmMain::AdaptGroups()
{
    const qirwe::TQir& q = *FModel;
    TSetupForm f = SetupForm();
    // The rules change the local copy f, and only its enabled flags are carried to the controls
    // below. The selected items are left to ShowSetup.
    qirwesetup::AdaptGroups(q, f, QuendalEdition);
    for (size_t r = 0; r < size_t(cRows); ++r) {
        cbx[r]->setEnabled(f.Enabled[r]);
        // One flag decides both whether a group can be used and whether it is shown.
        for (QWidget* w : std::initializer_list<QWidget*>{lblGroup[r], cbx[r], chkLimit[r]}) w->setVisible(f.Enabled[r]);
        lblGroup[r]->setText(Q(RowLabel(q, int(r), QuendalEdition)));
    }
    chkAckAlarm->hide();
    // The shock preset selects an entry in row 1, so its button follows that row.
    btnShock->setEnabled(f.Enabled[1]);
    rbnRecStart3->setEnabled(f.InputStartEnabled);
    Rate2Fields->show();
    Label14->hide();
    // Needs the visibility set in the loop above, because it places only rows that are not hidden.
    CompactGroupRows();
    UpdateStartControls();
}

void TfrmMain::ShowSetup()
{
    const qirwe::TQir& q = *FModel;
    // Starts from the current form, so the enabled flags set by AdaptGroups are there for the
    // rules.
    TSetupForm f = SetupForm();
    // Only the lowest bit counts: a STATE of 5 takes the saved set-up, a STATE of 4 the one in the
    // logger.
    if (q.STATE & 1) ShowSavedSetup(q, RegQirWeSetup, f, Now(), QuendalEdition);
    else ShowLoggerSetup(q, f, QuendalEdition);
    SetSetupForm(f);
}

void TfrmMain::btnRecStartClick()
{
    FLogs.Clear();
    // Writes the form into the model and gathers the audit pieces on the way. An empty answer
    // means accepted.
    const std::string refused = CollectSetup(*FModel, SetupForm(), Now(), FLogs, QuendalEdition);
    if (!refused.empty()) {
        QirDlg.ShowErrMsg(refused);
        // Pieces gathered before the refusal belong to no recording and must not reach a later
        // audit line.
        FLogs.Clear();
        return;
    }
    // Done only after the set-up has been accepted, so a refused start never gets as far as the
    // limits.
    CollectLimits(*FModel, FLimits, chkLimitEn->isChecked(), FLimitTableBuilt, FLogs);
    // FLogs is not cleared here, since JobDone still builds the audit line from it.
    StartJob(rsSetStarting, cJobWriteRecordSetup);
}

void TfrmMain::btnShockClick()
{
    double level = 0;
    // A cancelled dialog leaves limits, group and boxes as they were.
    if (!FShock->Execute(level)) return;
    ShockPreset(FLimits, level);
    // The preset changes only the arrays, so the table has to be filled from them again.
    FillLimitTable();
    // This entry exists in row 1 alone; BuildSetupPage adds it there.
    cbx[1]->setCurrentIndex(riFastPeak);
    {
        QSignalBlocker b(chkLimitEn);
        chkLimitEn->setChecked(true);
    }
    // The blocked change above triggers nothing, so the boxes and the limit tab are brought in
    // line here.
    SyncLimitBoxes(false);
}

void TfrmMain::btnForecastClick()
{
    int errors = 0;
    const qirwe::TForecastData d = PageForecastData(SetupForm(), errors);
    // errors is a count, so two errors give two messages. The forecast opens in either case.
    for (int i = 0; i < errors; ++i) QirDlg.ShowMsg(forecast::rsForecastInternalError, mtInformation);
    FForecast->Execute(d, FModel->ACCU);
}

void TfrmMain::SaveWindowState()
{
    // Goes to the same place from which LoadWindowLimits and ShowSavedSetup read.
    qirwesetup::SaveWindowState(SetupForm(), chkLimitEn->isChecked(), FLimits, RegQirWeSetup);
    WriteSettings("qirwe_set_up.exe");
}

// ---- page 1 ----

QWidget* TfrmMain::BuildLimitsPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // The row number is the channel number everywhere in this table and in FLimits.
    LimitTable = new QTableWidget(cChannels, 6, page);
    LimitTable->setObjectName("LimitTable");
    LimitTable->setHorizontalHeaderLabels(
        {Q(rsSetChannel), Q(rsSetRecordLimit), Q(rsSetAlarmLimit), Q(rsSetLimitL1), Q(rsSetLimitL2), Q(rsSetUnit)});
    setupui::KeepLimitRowsSized(LimitTable);
    LimitTable->verticalHeader()->hide();
    LimitTable->setSelectionMode(QAbstractItemView::NoSelection);
    const int widths[6] = {81, 154, 154, 81, 81, 81};
    for (int c = 0; c < 6; ++c) LimitTable->setColumnWidth(c, widths[c]);
    for (int r = 0; r < cChannels; ++r) {
        for (int c : {colName, colUnit}) {
            // BuildLimitTable uses these items without a check, so each row must get both of them
            // here. The flags leave out editing.
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled);
            LimitTable->setItem(r, c, it);
        }
        for (int c : {colRec, colAlarm}) {
            auto* box = new QComboBox(LimitTable);
            box->addItems(c == colRec ? RecItems() : AlarmItems());
            LimitTable->setCellWidget(r, c, box);
            // An edit goes into the arrays at once.
            connect(box, &QComboBox::activated, this, [this, r, c, box](int i) {
                (c == colRec ? FLimits.RL : FLimits.AL)[size_t(r)] = uint8_t(i);
                // The box raises activated only for a choice of the user, so this colour has to be
                // set in FillLimitTable as well. Index 0 is the inactive entry.
                box->setStyleSheet(i == 0 ? cInactiveCell : "");
            });
        }
        // Edited values go straight into FLimits too, so there is no separate step that takes over
        // the table.
        setupui::AddLimitValueCells(LimitTable, r, colL1, colL2, [this, r](int c, float v) {
            (c == colL1 ? FLimits.Value1 : FLimits.Value2)[size_t(r)] = v;
        });
    }
    v->addWidget(LimitTable, 1);
    btnLimitsBack = setupui::AddLimitsBackButton(page, v);
    // Changing the tab also runs PageChanging, which brings the group boxes in line with the
    // edited limits.
    connect(btnLimitsBack, &QPushButton::clicked, this, [this] { SetupPages->setCurrentIndex(pgSetup); });
    return page;
}

void TfrmMain::BuildLimitTable()
{
    const qirwe::TQir& q = *FModel;
    // Loaded at the first run only. Every full refresh comes through here, and loading again would
    // discard limits changed since.
    if (!FLimitTableBuilt) {
        LoadWindowLimits(RegQirWeSetup, FLimits);
        FLimitTableBuilt = true;
    }
    const auto shown = LimitRowsShown(q, QuendalEdition);
    for (int c = 0; c < cChannels; ++c) {
        // Rows are hidden, not removed, so the row number remains the channel number.
        LimitTable->setRowHidden(c, !shown[size_t(c)]);
        LimitTable->item(c, colName)->setText(Q(q.GetChName(uint8_t(c))));
        LimitTable->item(c, colUnit)->setText(Q(" " + q.GetChUnit(uint8_t(c))));
    }
    setupui::SizeLimitRows(LimitTable);
    chkLimitEn->setEnabled(FLimitTableBuilt);
}

void TfrmMain::FillLimitTable()
{
    const qirwe::TQir& q = *FModel;
    for (int c = 0; c < cChannels; ++c) {
        const size_t i = size_t(c);
        const uint8_t codes[2] = {FLimits.RL[i], FLimits.AL[i]};
        for (int k = 0; k < 2; ++k) {
            auto* box = static_cast<QComboBox*>(LimitTable->cellWidget(c, colRec + k));
            // A code beyond the list is shown as inactive: an alarm code of 5 selects 0, as the
            // list ends at 4. Setting the index from code does not raise activated, so FLimits
            // keeps its value.
            box->setCurrentIndex(codes[k] < box->count() ? codes[k] : 0);
            box->setStyleSheet(box->currentIndex() == 0 ? cInactiveCell : "");
        }
        // The model formats the values by channel, so the cells show them as that channel's
        // readings are written.
        setupui::SetLimitValueCells(LimitTable, c, colL1, colL2, q.GetValueStr(uint8_t(c), FLimits.Value1[i]),
                           q.GetValueStr(uint8_t(c), FLimits.Value2[i]));
    }
}

// Passes the limits, the model and chkLimitEn to the rules and shows their answer. FromLimits
// tells them whether the limits or the box gave rise to the call.
void TfrmMain::SyncLimitBoxes(bool FromLimits)
{
    const TLimitBoxes b = qirwesetup::SyncLimitBoxes(*FModel, FLimits, FLimitTableBuilt, chkLimitEn->isChecked(),
                                                     FromLimits, QuendalEdition);
    {
        // Keeps this correction from being taken for a new change of the box.
        QSignalBlocker s(chkLimitEn);
        chkLimitEn->setChecked(b.LimitEn);
    }
    SetupPages->setTabEnabled(pgLimits, b.PageEnabled);
    for (size_t g = 0; g < size_t(cRows); ++g) {
        // In this edition the box of row 5 is left untouched, in its enabled state as well as its
        // check mark.
        if (QuendalEdition && g == 5) continue;
        // A click on an enabled box opens the limit page, so this also decides from which groups
        // it can be reached.
        chkLimit[g]->setEnabled(b.Enabled[g]);
        QSignalBlocker s(chkLimit[g]);
        chkLimit[g]->setChecked(b.Checked[g]);
    }
}

} // namespace qirweui
