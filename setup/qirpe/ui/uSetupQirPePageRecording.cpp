// Pages "Basis-Einstellungen" and "Limite" of the QirPe set-up window.
#include "setup/common/uSetupTexts.h"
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

#include "device/uQirPe.h"
#include "device/uSetupCommThreadQirPe.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/qirpe/ui/uSetupQirPeMain.h"
#include "setup/common/ui/uSetupStrings.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace qirpe;
using namespace setup;

namespace setupui {

namespace {

// Builds the recording page and the limits page and carries their values between the controls, the
// form record and the logger image. EnableRecordingControls stores in FRecording what the logger
// allows and rebuilds the item lists; ShowRecording then fills the controls through
// SetRecordingForm, so it relies on those lists. PrepareLimitTable sets FLimitMode, which
// UpdateLimitControls and the start button use. Edits in the limit table go straight into FLimits,
// and the cells are not read back. btnRecStartClick collects both pages into the image and starts
// the write job.
const char* cGroupLabels[5] = {"p, T(p)", "ACC x, y, z", "RH, T(RH)", "T", "A1/A2"};

// The position in the list is the value kept in TRecordingForm::Item, and the peak handlers rely
// on it: 0 is off, 3 is 1 Hz and anything above 3 is faster. The optional entry comes last, so
// adding it moves no other index. Group 2 takes the default branch and has just the four common
// entries. The fractions are intervals: 51/512 s is 0.0996 s, or about 10.04 Hz.
QStringList GroupItems(int g, bool Extra)
{
    QStringList l{Q(rsSetOff), "t1", "t2", "1 Hz"};
    switch (g) {
    case 0:
        l << "~10 Hz (51/512 s)";
        if (Extra) l << "~20 Hz (26/512 s)";
        break;
    case 1: l << "2 Hz" << "~5 Hz (102/512 s)" << "~10 Hz (51/512 s)" << "~20 Hz (26/512 s)" << "~50 Hz (10/512 s)"; break;
    case 3:
        if (Extra) l << "4 Hz";
        break;
    case 4: l << "~10 Hz (51/512 s)" << "~20 Hz (26/512 s)" << "~50 Hz (10/512 s)"; break;
    default: break;
    }
    return l;
}

// Limit table columns.
enum { colName, colRlStd, colAlStd, colRlExt, colAlExt, colL1, colL2, colUnit };
// Built when the table is made, so the items follow the chosen language.
QStringList StdItems() { return {Q(rsSetInactive), "<", ">"}; }
// The index of an entry is stored as the code in FLimits.RL_EXT, so reordering the list would
// change the meaning of stored limits.
QStringList ExtRecItems()
{
    return {Q(rsSetInactive), "<L2", ">L2", Q(rsSetLimAnd), Q(rsSetLimShock), Q(rsSetLimStartStop),
            Q(rsSetLimStartStop2)};
}
// The index is the code in FLimits.AL_EXT. The same code can mean different things in the two
// extended columns: 4 is the shock entry for recording and the "or" entry here.
QStringList ExtAlItems() { return {Q(rsSetInactive), "<L1", ">L1", Q(rsSetLimAnd), Q(rsSetLimOr)}; }

} // namespace

// The item handlers are connected after the lists have been filled, so building the page triggers
// none of them.
QWidget* TfrmSetupQirPe::BuildRecordingPage()
{
    auto* page = new QWidget;
    auto* outer = BuildPanel(page, Panel7);
    auto* grid = new QGridLayout(Panel7);

    auto* channels = new QGroupBox(Q(rsSetSensors), Panel7);
    auto* cg = new QGridLayout(channels);
    cg->addWidget(new QLabel(Q(rsSetPage1), channels), 0, 2);
    for (int g = 0; g < 5; ++g) {
        auto* l = new QLabel(cGroupLabels[g], channels);
        // Label24 and Label34 are kept because their text follows the device: ShowRecording names
        // the first after channel 7, EnableRecordingControls sets the second.
        if (g == 3) Label24 = l;
        if (g == 4) Label34 = l;
        cg->addWidget(l, g + 1, 0);
        cbx[size_t(g)] = new QComboBox(channels);
        cbx[size_t(g)]->setObjectName(Q("cbx" + std::to_string(g)));
        cbx[size_t(g)]->addItems(GroupItems(g, false));
        cg->addWidget(cbx[size_t(g)], g + 1, 1);
        chkLimit[size_t(g)] = new QCheckBox(channels);
        chkLimit[size_t(g)]->setObjectName(Q("chkLimit" + std::to_string(g)));
        cg->addWidget(chkLimit[size_t(g)], g + 1, 2);
        connect(chkLimit[size_t(g)], &QCheckBox::clicked, this, [this, g](bool on) {
            // The boxes only show which groups have limits; a click opens the table.
            QSignalBlocker b(chkLimit[size_t(g)]);
            // The clicked signal arrives when the box has already changed, so !on restores the
            // earlier state: a click on a ticked box delivers false and the tick is put back.
            chkLimit[size_t(g)]->setChecked(!on);
            SetupPages->setCurrentIndex(pgLimits);
        });
    }
    chk1Peak = setupui::Named<QCheckBox>(channels, "chk1Peak", "Peak 1kHz");
    cg->addWidget(chk1Peak, 6, 1);
    btnForecast = setupui::Named<QPushButton>(channels, "btnForecast", Q(rsSetForecastButton));
    cg->addWidget(btnForecast, 6, 0);
    grid->addWidget(channels, 0, 0);

    QVBoxLayout* og = nullptr;
    auto* options = BuildOptionsGroup(Panel7, CheckBox1, CheckBox2, og);
    chkMarker = setupui::Named<QCheckBox>(options, "chkMarker", Q(rsSetMarker));
    chkMarkerAlarm = setupui::Named<QCheckBox>(options, "chkMarkerAlarm", Q(rsSetAckAlarm));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, chkMarker, chkMarkerAlarm}) og->addWidget(w);
    og->addStretch();
    grid->addWidget(options, 1, 0);

    auto* rate = BuildRateGroup(Panel7, {vedH, vedM, vedS, vedH2, vedM2, vedS2, Rate2Fields, Label14});
    grid->addWidget(rate, 0, 1);

    QGridLayout* kg = nullptr;
    auto* control = BuildStartGroup(Panel7,
                                    {rbnRecStart0, rbnRecStart1, rbnRecStart2, rbnRecStart3, DateTimePicker1,
                                     DateTimePicker2, chkStopTime, DateTimePicker3, DateTimePicker4, chkOnlyStart,
                                     cbxRecLevel, chkLimitEn, btnShock},
                                    "yyyy-MM-dd", "HH:mm", kg);
    kg->addWidget(btnShock, 5, 1, 1, 2);
    grid->addWidget(control, 1, 1);

    AddRecordButtons(page, outer, btnRecStart, btnRecStop);

    // Works on a complete form: read the controls, apply the rules, write the result back.
    // ResolveButtonUse gets true here and false from the marker box, which tells it which of the
    // two was just chosen. UpdateMarkerAlarm has to follow because SetRecordingForm does not touch
    // the enabling of the alarm box.
    auto modeClick = [this](int mode) {
        TRecordingForm f = RecordingForm();
        if (mode == smButton) ResolveButtonUse(f, true);
        SetStartMode(f, mode);
        SetRecordingForm(f);
        UpdateMarkerAlarm();
    };
    ConnectStartModes(this, {rbnRecStart0, rbnRecStart1, rbnRecStart2, rbnRecStart3}, modeClick);
    connect(chkStopTime, &QCheckBox::clicked, this, [this] { UpdateStartControls(); });
    connect(chkMarker, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            TRecordingForm f = RecordingForm();
            ResolveButtonUse(f, false);
            SetRecordingForm(f);
        }
        UpdateMarkerAlarm();
    });
    connect(chkLimitEn, &QCheckBox::clicked, this, [this] {
        // False keeps the tick the user has just set; true would work it out again from the limit
        // arrays.
        UpdateLimitControls(false);
        UpdateMarkerAlarm();
    });
    connect(chk1Peak, &QCheckBox::clicked, this, [this](bool on) {
        if (!on) return;
        // Peak and rates above 1 Hz in groups 0 and 4 exclude each other, and the last choice
        // wins. Ticking Peak with group 4 on index 5 (~20 Hz) sets it to 3 (1 Hz). The handler
        // below then sees 3 and leaves the tick alone.
        for (int g : {0, 4})
            if (OwnEnabled(cbx[size_t(g)]) && cbx[size_t(g)]->currentIndex() > 3) cbx[size_t(g)]->setCurrentIndex(3);
    });
    for (int g : {0, 4})
        connect(cbx[size_t(g)], &QComboBox::currentIndexChanged, this, [this](int i) {
            // A tick removed by code emits no clicked signal, so the Peak handler above is not
            // entered again.
            if (FRecording.PeakPossible && chk1Peak->isChecked() && i > 3) chk1Peak->setChecked(false);
        });
    connect(cbx[1], &QComboBox::currentIndexChanged, this, [this] { UpdatePeak(); });
    connect(btnRecStart, &QPushButton::clicked, this, [this] { btnRecStartClick(); });
    connect(btnRecStop, &QPushButton::clicked, this,
            [this] { StartJob(rsSetStopping, cJobStopAndRead); });
    connect(btnShock, &QPushButton::clicked, this, [this] { btnShockClick(); });
    connect(btnForecast, &QPushButton::clicked, this, [this] { btnForecastClick(); });
    return page;
}

// Starts from FRecording because the form also holds facts without a control of their own, such as
// PeakPossible; these must survive each trip from the controls to the form and back.
TRecordingForm TfrmSetupQirPe::RecordingForm() const
{
    TRecordingForm f = FRecording;
    for (size_t g = 0; g < 5; ++g) {
        f.Item[g] = cbx[g]->currentIndex();
        f.Enabled[g] = OwnEnabled(cbx[g]);
    }
    f.Peak = chk1Peak->isChecked();
    ReadRecordingGroups(*this, f);
    ReadRate2(*this, f);
    // A tick left over from another start mode does not count: UpdateStartControls enables this
    // box only with rbnRecStart2.
    f.OnlyStart = chkOnlyStart->isChecked() && OwnEnabled(chkOnlyStart);
    f.Marker = chkMarker->isChecked();
    f.MarkerAlarm = chkMarkerAlarm->isChecked();
    return f;
}

// The combo signals are blocked so that the handlers linking rates and Peak do not act on a
// half-filled page. The dependent enabling is brought up to date at the end instead.
void TfrmSetupQirPe::SetRecordingForm(const TRecordingForm& f)
{
    for (size_t g = 0; g < 5; ++g) {
        QSignalBlocker b(cbx[g]);
        // An item the present list does not have becomes "off". For example, index 5 in group 0
        // needs the optional ~20 Hz entry; without it the list has five entries and 0 is chosen.
        cbx[g]->setCurrentIndex(f.Item[g] < cbx[g]->count() ? f.Item[g] : 0);
    }
    chk1Peak->setChecked(f.Peak);
    ShowRecordingGroups(*this, f);
    ShowRate2(*this, f);
    chkMarker->setChecked(f.Marker);
    chkMarkerAlarm->setChecked(f.MarkerAlarm);
    UpdateStartControls();
    UpdatePeak(); // the choices were set without their signals
}

// "Peak 1kHz" only with the acceleration recorded.
void TfrmSetupQirPe::UpdatePeak()
{
    // Without PeakPossible the box stays disabled, as EnableRecordingControls left it.
    if (FRecording.PeakPossible) chk1Peak->setEnabled(cbx[1]->currentIndex() != 0);
}

// Derives the enabling from the radio buttons, so these must be set first. The stop date and time
// need both the timed start and the stop box.
void TfrmSetupQirPe::UpdateStartControls()
{
    const bool at = rbnRecStart1->isChecked();
    chkStopTime->setEnabled(at);
    DateTimePicker1->setEnabled(at);
    DateTimePicker2->setEnabled(at);
    DateTimePicker3->setEnabled(at && chkStopTime->isChecked());
    DateTimePicker4->setEnabled(at && chkStopTime->isChecked());
    chkOnlyStart->setEnabled(rbnRecStart2->isChecked());
    // The level list follows its radio button only where the logger offers that start mode;
    // otherwise it is off even if the button is still checked.
    if (OwnEnabled(rbnRecStart3)) cbxRecLevel->setEnabled(rbnRecStart3->isChecked());
    else cbxRecLevel->setEnabled(false);
}

void TfrmSetupQirPe::EnableRecordingControls()
{
    TQirPe& q = *QirPeImage;
    TRecordingForm f = RecordingForm();
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // rule function.
    setup::EnableRecordingControls(q, f);
    // Stored before the controls change, because UpdatePeak and the rate handlers read
    // PeakPossible from here.
    FRecording = f;
    {
        // Clearing the list loses the choice and would signal it, so the index is saved, the
        // signals are blocked and the choice is restored if the new list still has it.
        QSignalBlocker b(cbx[0]);
        const int i = cbx[0]->currentIndex();
        cbx[0]->clear();
        cbx[0]->addItems(GroupItems(0, f.FastPressureItem));
        cbx[0]->setCurrentIndex(i < cbx[0]->count() ? i : 0);
    }
    {
        QSignalBlocker b(cbx[3]);
        const int i = cbx[3]->currentIndex();
        cbx[3]->clear();
        cbx[3]->addItems(GroupItems(3, f.T4HzItem));
        cbx[3]->setCurrentIndex(i < cbx[3]->count() ? i : 0);
    }
    for (size_t g = 0; g < 5; ++g) cbx[g]->setEnabled(f.Enabled[g]);
    chk1Peak->setEnabled(f.PeakPossible);
    if (!f.PeakPossible) chk1Peak->setChecked(false);
    // Comes after the general enabling because it narrows it: with the acceleration off, Peak is
    // disabled even on a logger that can do it.
    UpdatePeak();
    chkMarker->setEnabled(f.MarkerEnabled);
    chkMarkerAlarm->setVisible(q.MarkerOptionExists());
    // Off until UpdateMarkerAlarm has checked the marker and the limits.
    chkMarkerAlarm->setEnabled(false);
    btnShock->setEnabled(f.Enabled[1] && q.IsExtended());
    rbnRecStart3->setEnabled(f.InputStartEnabled);
    cbxRecLevel->setEnabled(f.InputStartEnabled);
    chkOnlyStart->setVisible(f.OnlyStartVisible);
    Rate2Fields->setVisible(f.Rate2Visible);
    Label14->setVisible(!f.Rate2Visible);
    if (q.IsLightSensor() && q.INT_CFG.Contains(cINT_LIGHT)) Label34->setText("L1");
    else Label34->setText(q.IsAnalog4(false) != cA4_MODE_NONE ? "A1..A4" : "A1/A2");
}

void TfrmSetupQirPe::ShowRecording()
{
    TQirPe& q = *QirPeImage;
    Label24->setText(Q(q.GetChName(7)));
    TRecordingForm f = RecordingForm();
    // Bit 0 of STATE selects the source: set, the page shows the stored settings in
    // RegQirPeBSetup, with the current time passed along; clear, it shows the values in the logger
    // image.
    if (q.STATE & 1) ShowRecordingFromSettings(q, RegQirPeBSetup, f, Now());
    else ShowRecordingFromDevice(q, f);
    SetRecordingForm(f);
}

// The alarm box needs both the marker and active limits. With only the marker missing it is greyed
// but keeps its tick; without limits, or with rbnRecStart2, the tick is removed too.
void TfrmSetupQirPe::UpdateMarkerAlarm()
{
    const bool limits = OwnEnabled(chkLimitEn) && chkLimitEn->isChecked();
    chkMarkerAlarm->setEnabled(OwnEnabled(chkMarker) && chkMarker->isChecked() && limits);
    if (!limits || rbnRecStart2->isChecked()) chkMarkerAlarm->setChecked(false);
}

// A non-empty text from CollectRecording is the reason for a refusal. It is shown, the audit
// pieces gathered so far are dropped and no job starts. The limits are collected only after the
// recording values were accepted.
void TfrmSetupQirPe::btnRecStartClick()
{
    FLogs.Clear();
    const std::string refused = CollectRecording(*QirPeImage, RecordingForm(), Now(), FLogs);
    if (!refused.empty()) {
        QirDlg.ShowErrMsg(refused);
        FLogs.Clear();
        return;
    }
    CollectLimits(*QirPeImage, FLimits, FLimitMode, chkLimitEn->isChecked(), FLogs);
    StartJob(rsSetStarting, cJobWriteSetup);
}

// ---- page 1 ----

QWidget* TfrmSetupQirPe::BuildLimitsPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // One row per channel, the row number being the channel number. Unused rows are hidden and not
    // removed, so this stays true.
    LimitTable = new QTableWidget(15, 8, page);
    LimitTable->setObjectName("LimitTable");
    LimitTable->setHorizontalHeaderLabels(
        {Q(rsSetChannel), Q(rsSetRecordLimit), Q(rsSetAlarmLimit), Q(rsSetRecordLimit), Q(rsSetAlarmLimit), Q(rsSetLimit),
         Q(rsSetLimitL2), Q(rsSetUnit)});
    LimitTable->verticalHeader()->hide();
    setupui::KeepLimitRowsSized(LimitTable);
    LimitTable->setSelectionMode(QAbstractItemView::NoSelection);
    const int widths[8] = {100, 190, 190, 190, 190, 100, 100, 100};
    for (int c = 0; c < 8; ++c) LimitTable->setColumnWidth(c, widths[c]);
    // Indexed by c - colRlStd, so the order must match the four column constants and the code
    // pointers in the handler below.
    const QStringList lists[4] = {StdItems(), StdItems(), ExtRecItems(), ExtAlItems()};
    for (int r = 0; r < 15; ++r) {
        for (int c : {colName, colUnit}) {
            auto* it = new QTableWidgetItem;
            it->setFlags(Qt::ItemIsEnabled);
            it->setTextAlignment(Qt::AlignCenter);
            LimitTable->setItem(r, c, it);
        }
        for (int c = colRlStd; c <= colAlExt; ++c) {
            auto* box = new QComboBox(LimitTable);
            box->addItems(lists[c - colRlStd]);
            LimitTable->setCellWidget(r, c, box);
            // An edit goes into the arrays at once; the cells that are not
            // edited keep the arrays' values (the cells show them rounded).
            connect(box, &QComboBox::activated, this, [this, r, c, box](int i) {
                // The activated signal comes only from a user's choice. FillLimitTable can
                // therefore set the boxes without writing anything back into the arrays.
                uint8_t* codes[4] = {&FLimits.RL_STD[size_t(r)], &FLimits.AL_STD[size_t(r)],
                                     &FLimits.RL_EXT[size_t(r)], &FLimits.AL_EXT[size_t(r)]};
                *codes[c - colRlStd] = uint8_t(i);
                box->setStyleSheet(i == 0 ? "background-color: #EBEBEB;" : "");
            });
        }
        AddLimitValueCells(LimitTable, r, colL1, colL2, [this, r](int c, float v) {
            (c == colL1 ? FLimits.Value1 : FLimits.Value2)[size_t(r)] = v;
        });
    }
    v->addWidget(LimitTable, 1);
    btnLimitsBack = AddLimitsBackButton(page, v);
    connect(btnLimitsBack, &QPushButton::clicked, this, [this] { SetupPages->setCurrentIndex(pgRecording); });
    return page;
}

// Must run before UpdateLimitControls and before a start, since both use the FLimitMode stored
// here. It chooses columns and rows only; the values come from FillLimitTable.
void TfrmSetupQirPe::PrepareLimitTable()
{
    TQirPe& q = *QirPeImage;
    const TLimitMode mode = LimitModeOf(q);
    FLimitMode = mode;
    LimitTable->setVisible(mode != cLM_NONE);
    const bool ext = mode == cLM_EXT;
    LimitTable->setColumnHidden(colRlStd, ext);
    LimitTable->setColumnHidden(colAlStd, ext);
    LimitTable->setColumnHidden(colRlExt, !ext);
    LimitTable->setColumnHidden(colAlExt, !ext);
    LimitTable->setColumnHidden(colL2, !ext);
    LimitTable->horizontalHeaderItem(colL1)->setText(Q(q.IsExtended() ? rsSetLimitL1 : rsSetLimit));
    for (int c = 0; c < 15; ++c) {
        // Channel 8 and the channels above 12 stay hidden even when they are enabled.
        LimitTable->setRowHidden(c, !(c <= 12 && c != 8 && q.CH_EN[c]));
        LimitTable->item(c, colName)->setText(Q(q.GetChName(uint8_t(c))));
        LimitTable->item(c, colUnit)->setText(Q(" " + q.GetChUnit(uint8_t(c))));
    }
    SizeLimitRows(LimitTable);
    chkLimitEn->setEnabled(mode == cLM_STD || mode == cLM_EXT);
}

void TfrmSetupQirPe::FillLimitTable()
{
    TQirPe& q = *QirPeImage;
    for (int c = 0; c < 15; ++c) {
        const size_t i = size_t(c);
        const uint8_t codes[4] = {FLimits.RL_STD[i], FLimits.AL_STD[i], FLimits.RL_EXT[i], FLimits.AL_EXT[i]};
        for (int k = 0; k < 4; ++k) {
            auto* box = static_cast<QComboBox*>(LimitTable->cellWidget(c, colRlStd + k));
            // A code the list does not know is shown as inactive, while the array keeps it: code 6
            // in the extended alarm column, which has five entries, shows entry 0.
            box->setCurrentIndex(codes[k] < box->count() ? codes[k] : 0);
            box->setStyleSheet(box->currentIndex() == 0 ? "background-color: #EBEBEB;" : "");
        }
        SetLimitValueCells(LimitTable, c, colL1, colL2, q.GetValueStr(uint8_t(c), FLimits.Value1[i]),
                           q.GetValueStr(uint8_t(c), FLimits.Value2[i]));
    }
}

// With FromLimits the main tick is derived from the arrays, as after loading them; otherwise the
// user's tick stands. The tab and the group boxes follow from it.
void TfrmSetupQirPe::UpdateLimitControls(bool FromLimits)
{
    TQirPe& q = *QirPeImage;
    if (FromLimits) {
        bool any = false;
        for (int c = 0; c < 15; ++c) any = any || ChannelHasLimit(q, FLimits, FLimitMode, c);
        QSignalBlocker b(chkLimitEn);
        chkLimitEn->setChecked(any);
    }
    const bool on = (FLimitMode == cLM_STD || FLimitMode == cLM_EXT) && chkLimitEn->isChecked();
    SetupPages->setTabEnabled(pgLimits, on);
    // The limits of group 4 are looked up in channels 9 to 12, but its box is enabled by channel 9
    // or 10 alone.
    const std::vector<int> groups[5] = {{0, 1}, {2, 3, 4}, {5, 6}, {7}, {9, 10, 11, 12}};
    const std::vector<int> enabling[5] = {{0, 1}, {2, 3, 4}, {5, 6}, {7}, {9, 10}};
    for (size_t g = 0; g < 5; ++g) {
        bool en = false, has = false;
        for (int c : enabling[g]) en = en || q.CH_EN[c];
        for (int c : groups[g]) has = has || ChannelHasLimit(q, FLimits, FLimitMode, c);
        chkLimit[g]->setEnabled(on && en);
        QSignalBlocker b(chkLimit[g]);
        chkLimit[g]->setChecked(on && en && has);
    }
}

} // namespace setupui
