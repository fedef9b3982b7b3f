// Page 0 "Basis-Einstellungen" of the QirTa set-up window: the rate choices
// with the limit group boxes, the options, t1 and the start and stop control.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "device/uQirTa.h"
#include "device/uSetupCommThreadQirTa.h"
#include "foundation/uDateTime.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "setup/common/ui/uForecast.h"
#include "setup/qirta/ui/uQirTaSetupMain.h"
#include "setup/qirta/uQirTaSetupTexts.h"
#include "setup/qirta/ui/uQirTaPages.h"
#include "setup/common/uSetupFields.h"
#include "setup/common/uSetupTexts.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace qirta;

using setupui::PickerDateTime;
using setupui::SetPickers;

namespace qirtasetup {

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the text tables must hold UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Entry n is list item n + 2, since items 0 and 1 are "off" and "t1" in each list: item 2 is ~1600
// Hz and item 8 is ~  25 Hz. The same holds for the analog rates below.
const char* const cAccFast[7] = {"~1600 Hz", "~ 800 Hz", "~ 400 Hz", "~ 200 Hz", "~ 100 Hz", "~  50 Hz", "~  25 Hz"};
const char* const cAnalogFast[7] = {"1024 Hz", " 512 Hz", " 256 Hz", " 128 Hz", "  64 Hz", "  32 Hz", "  16 Hz"};

// Builds the items of one choice box. Item numbers are what TRecordingForm stores, so the order
// here is part of the rules' data and must not change alone. Choices other than chAcc and chAnalog
// get just "off" and "t1".
QStringList ChoiceItems(int Choice, int Count)
{
    QStringList l{Q(rsSetOff), "t1"};
    // Count cuts the rate list short for acceleration: a Count of 5 gives "off", "t1" and the
    // first three rates. The bound of 9 keeps i - 2 within the seven entries of cAccFast.
    if (Choice == chAcc)
        for (int i = 2; i < Count && i < 9; ++i) l << cAccFast[i - 2];
    if (Choice == chAcc && Count == cAccItemsPeak) l << "t1 Peak";
    if (Choice == chAnalog)
        for (const char* r : cAnalogFast) l << r;
    return l;
}

// Makes one two-digit field for a part of t1. The range check is hung on the field itself, with
// hours checked by ValidHours and minutes and seconds by ValidMinSec.
TValidateEdit* RateField(QWidget* parent, const char* name, bool Hours)
{
    auto* e = new TValidateEdit(parent);
    e->setObjectName(name);
    e->SetMode(vmUnsigned);
    e->setMaxLength(2);
    e->setFixedWidth(36);
    // Hours is captured by value because the handler runs long after this function has returned.
    e->OnValidInput = [Hours](TValidateEdit*, std::string& s, bool&, bool& valid) {
        valid = Hours ? setup::ValidHours(s) : setup::ValidMinSec(s);
    };
    return e;
}

// Indexed by choice number, so the order must match cbx and TRecordingForm::Item.
const char* const cChoiceNames[cChoices] = {"cbx0", "cbx1", "cbx2", "cbx3", "cbx4", "cbx4b", "cbx4c"};


} // namespace

// Builds page 0 in three steps: the controls, then their lists and first values, then the signal
// connections. The connections come last because their handlers use the limits page through
// FPages, and BuildPages makes pages 1 to 4 only after this one.
QWidget* TfrmSetupQirTa::BuildRecordingPage()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    Panel7 = setupui::Named<QWidget>(page, "Panel7");
    outer->addWidget(Panel7, 1);
    auto* grid = new QGridLayout(Panel7);

    auto* channels = setupui::Named<QGroupBox>(Panel7, "gbxRecChannels", Q(rsSetSensors));
    auto* cg = new QGridLayout(channels);
    cg->addWidget(new QLabel(Q(rsTaLimitColumn), channels), 0, 2);
    // Group g sits in grid row g + 1, below the heading in row 0: its label in column 0, its rate
    // box in column 1 and its limit box in column 2.
    const char* labels[5] = {"p, T(p)", "ACC x, y, z", "RH, T(RH)", "T", "A1..A4"};
    for (int g = 0; g < 5; ++g) {
        auto* l = new QLabel(labels[g], channels);
        if (g == 3) Label24 = l;
        if (g == 4) {
            // Kept because EnableRecordingControls replaces this text with the form's AnalogLabel.
            Label34 = l;
            l->setObjectName("Label34");
        }
        cg->addWidget(l, g + 1, 0);
        chkLimit[size_t(g)] = new QCheckBox(channels);
        chkLimit[size_t(g)]->setObjectName(Q("chkLimit" + std::to_string(g)));
        cg->addWidget(chkLimit[size_t(g)], g + 1, 2);
    }
    // cbx4, cbx4b and cbx4c lie in one place; one of them is shown.
    auto* analog = new QWidget(channels);
    auto* ah = new QHBoxLayout(analog);
    ah->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < cChoices; ++c) {
        // Choices from chAnalog on become children of the shared container, which takes the single
        // grid cell in row 5; the others get a cell of their own. EnableRecordingControls later
        // sets which of them is visible.
        cbx[size_t(c)] = new QComboBox(c >= chAnalog ? analog : channels);
        cbx[size_t(c)]->setObjectName(cChoiceNames[c]);
        cbx[size_t(c)]->setMinimumWidth(110);
        if (c < chAnalog) cg->addWidget(cbx[size_t(c)], c + 1, 1);
        else ah->addWidget(cbx[size_t(c)]);
    }
    cg->addWidget(analog, 5, 1);
    btnForecast = setupui::Named<QPushButton>(channels, "btnForecast", Q(rsTaForecast));
    cg->addWidget(btnForecast, 6, 1);
    // Three columns (sensors; rate over options; recording control), so that
    // the page and its write buttons fit below the window's head on a laptop.
    grid->addWidget(channels, 0, 0, 2, 1);

    auto* options = new QGroupBox(Q(rsSetOptions), Panel7);
    auto* og = new QVBoxLayout(options);
    CheckBox1 = setupui::Named<QCheckBox>(options, "CheckBox1", Q(rsTaStatusDisplay));
    CheckBox2 = setupui::Named<QCheckBox>(options, "CheckBox2", Q(rsSetRingBuffer));
    chkMarker = setupui::Named<QCheckBox>(options, "chkMarker", Q(rsSetMarker));
    chkAckAlarm = setupui::Named<QCheckBox>(options, "chkAckAlarm", Q(rsSetAckAlarm));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox2, chkMarker, chkAckAlarm}) og->addWidget(w);
    og->addStretch();
    grid->addWidget(options, 1, 1);

    auto* rate = new QGroupBox(Q(rsSetMainRate), Panel7);
    auto* rv = new QVBoxLayout(rate);
    auto* rg = new QHBoxLayout;
    rv->addLayout(rg);
    rv->addStretch();
    vedH = RateField(rate, "vedH", true);
    vedM = RateField(rate, "vedM", false);
    vedS = RateField(rate, "vedS", false);
    rg->addWidget(new QLabel("t1=", rate));
    for (auto [e, u] : {std::pair{vedH, "h"}, {vedM, "min"}, {vedS, "s"}}) {
        rg->addWidget(e);
        rg->addWidget(new QLabel(u, rate));
    }
    rg->addStretch();
    grid->addWidget(rate, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* control = new QGroupBox(Q(rsSetRecControl), Panel7);
    auto* kg = new QGridLayout(control);
    rbnRecStart0 = setupui::Named<QRadioButton>(control, "rbnRecStart0", Q(rsSetStartNow));
    rbnRecStart1 = setupui::Named<QRadioButton>(control, "rbnRecStart1", Q(rsSetStartAt));
    DateTimePicker1 = setupui::Named<QDateEdit>(control, "DateTimePicker1");
    DateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker2 = setupui::Named<QTimeEdit>(control, "DateTimePicker2");
    DateTimePicker2->setDisplayFormat("HH:mm");
    chkStopTime = setupui::Named<QCheckBox>(control, "chkStopTime", Q(rsSetStopAt));
    DateTimePicker3 = setupui::Named<QDateEdit>(control, "DateTimePicker3");
    DateTimePicker3->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker4 = setupui::Named<QTimeEdit>(control, "DateTimePicker4");
    DateTimePicker4->setDisplayFormat("HH:mm");
    rbnRecStart2 = setupui::Named<QRadioButton>(control, "rbnRecStart2", Q(rsSetStartButton));
    chkOnlyStart = setupui::Named<QCheckBox>(control, "chkOnlyStart", Q(rsSetOnlyStart));
    rbnRecStart3 = setupui::Named<QRadioButton>(control, "rbnRecStart3", Q(rsSetStartInput));
    cbxRecLevel = setupui::Named<QComboBox>(control, "cbxRecLevel");
    cbxRecLevel->addItems({Q(rsSetLowActive), Q(rsSetHighActive)});
    chkLimitEn = setupui::Named<QCheckBox>(control, "chkLimitEn", Q(rsSetLimitsActive));
    // The button object is needed even though it stays hidden, as EnableRecordingControls sets its
    // enabled state.
    btnShock = setupui::Named<QPushButton>(control, "btnShock", Q(rsSetShock));
    btnShock->hide(); // shock recording has a program of its own
    kg->addWidget(rbnRecStart0, 0, 0);
    kg->addWidget(rbnRecStart1, 1, 0);
    kg->addWidget(DateTimePicker1, 1, 1);
    kg->addWidget(DateTimePicker2, 1, 2);
    kg->addWidget(chkStopTime, 2, 0);
    kg->addWidget(DateTimePicker3, 2, 1);
    kg->addWidget(DateTimePicker4, 2, 2);
    kg->addWidget(rbnRecStart2, 3, 0);
    kg->addWidget(chkOnlyStart, 3, 1);
    kg->addWidget(rbnRecStart3, 4, 0);
    kg->addWidget(cbxRecLevel, 4, 1);
    kg->addWidget(chkLimitEn, 5, 0);
    grid->addWidget(control, 0, 2, 2, 1);

    auto* buttons = new QHBoxLayout;
    btnRecStart = setupui::Named<QPushButton>(page, "btnRecStart", Q(rsSetWriteBasic));
    btnRecStop = setupui::Named<QPushButton>(page, "btnRecStop", Q(rsSetStopRecording));
    buttons->addStretch();
    buttons->addWidget(btnRecStart);
    buttons->addWidget(btnRecStop);
    outer->addLayout(buttons);

    // The lists must be filled before the form is shown: SetRecordingForm turns an item beyond the
    // end of a list into item 0.
    FillChoiceLists();
    {
        TRecordingForm f = FRecording;
        SetRecordingForm(f);
    }

    // A start mode click reads the whole page into a form, lets the rules change it and writes it
    // back, so side effects on other controls show at once. Start by button also goes through
    // SelectKeyUse, as the marker box does with the opposite flag.
    auto modeClick = [this](int mode) {
        TRecordingForm f = RecordingForm();
        if (mode == smButton) SelectKeyUse(f, true);
        SetStartMode(f, mode);
        SetRecordingForm(f);
        if (mode == smButton) UpdateAckAlarm();
    };
    setupui::ConnectStartModes(this, {rbnRecStart0, rbnRecStart1, rbnRecStart2, rbnRecStart3}, modeClick);
    connect(chkStopTime, &QCheckBox::clicked, this, [this] { UpdateStopTimeControls(); });
    // clicked comes from the user and not from setChecked, so the SetRecordingForm call inside
    // cannot start this handler again.
    connect(chkMarker, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            TRecordingForm f = RecordingForm();
            SelectKeyUse(f, false);
            SetRecordingForm(f);
        }
        UpdateAckAlarm();
    });
    // Unlike clicked, currentIndexChanged also fires when code changes the index. That is why each
    // place in this file that sets a combo box once the page is connected blocks its signals
    // first.
    connect(cbx[chAcc], &QComboBox::currentIndexChanged, this, [this] { FastChoiceChange(chAcc, chAnalog); });
    connect(cbx[chAnalog], &QComboBox::currentIndexChanged, this, [this] { FastChoiceChange(chAnalog, chAcc); });
    connect(btnRecStart, &QPushButton::clicked, this, [this] { btnRecStartClick(); });
    connect(btnRecStop, &QPushButton::clicked, this, [this] { StartJob(rsSetStopping, cJobStopAndRead); });
    connect(btnForecast, &QPushButton::clicked, this, [this] { btnForecastClick(); });
    return page;
}

// Refills only those boxes whose number of items differs from what ItemCount gives for FRecording,
// so FRecording must be up to date before the call.
void TfrmSetupQirTa::FillChoiceLists()
{
    for (int c = 0; c < cChoices; ++c) {
        QComboBox* b = cbx[size_t(c)];
        const int count = ItemCount(FRecording, c);
        if (b->count() == count) continue;
        // Clearing and adding items moves the current index, which would run FastChoiceChange on a
        // half-filled list.
        QSignalBlocker block(b);
        const int i = b->currentIndex();
        b->clear();
        b->addItems(ChoiceItems(c, count));
        b->setMaxVisibleItems(count);
        // The old selection is kept if it still fits: item 1 survives a cut from 9 items to 2,
        // while item 5 falls back to 0, as does an empty selection (-1).
        b->setCurrentIndex(i >= 0 && i < count ? i : 0);
    }
}

// Starts from FRecording, so fields no control holds, such as visibility and AnalogLabel, keep
// their values from the last EnableRecordingControls; the values on the page are then laid over
// them.
TRecordingForm TfrmSetupQirTa::RecordingForm() const
{
    TRecordingForm f = FRecording;
    for (size_t c = 0; c < size_t(cChoices); ++c) {
        f.Item[c] = std::max(0, cbx[c]->currentIndex());
        f.Enabled[c] = setupui::OwnEnabled(cbx[c]);
    }
    setupui::ReadRecordingGroups(*this, f);
    f.OnlyStart = chkOnlyStart->isChecked();
    f.Marker = chkMarker->isChecked();
    f.AckAlarm = chkAckAlarm->isChecked();
    f.LimitEn = chkLimitEn->isChecked();
    return f;
}

// Writes a form to the controls without running the fast mode handlers. A caller that changes a
// rate and needs the limits page to follow must call UpdateLimitFastMode itself, as ShowRecording
// does.
void TfrmSetupQirTa::SetRecordingForm(const TRecordingForm& f)
{
    for (size_t c = 0; c < size_t(cChoices); ++c) {
        QSignalBlocker b(cbx[c]);
        cbx[c]->setCurrentIndex(f.Item[c] >= 0 && f.Item[c] < cbx[c]->count() ? f.Item[c] : 0);
    }
    setupui::ShowRecordingGroups(*this, f);
    chkOnlyStart->setChecked(f.OnlyStart);
    chkMarker->setChecked(f.Marker);
    chkAckAlarm->setChecked(f.AckAlarm);
    // Last, because it works from RecordingForm(), which reads back the controls set above.
    UpdateStopTimeControls();
}

void TfrmSetupQirTa::UpdateStopTimeControls()
{
    const TStartControls c = StartControls(RecordingForm());
    chkStopTime->setEnabled(c.StopTime);
    DateTimePicker1->setEnabled(c.StartPickers);
    DateTimePicker2->setEnabled(c.StartPickers);
    // The stop pickers need both flags: they stay disabled when a stop time cannot be chosen, even
    // if StopPickers is true.
    DateTimePicker3->setEnabled(c.StopPickers && c.StopTime);
    DateTimePicker4->setEnabled(c.StopPickers && c.StopTime);
    chkOnlyStart->setEnabled(c.OnlyStart);
    cbxRecLevel->setEnabled(c.RecLevel);
}

void TfrmSetupQirTa::EnableRecordingControls()
{
    TRecordingForm f = RecordingForm();
    qirtasetup::EnableRecordingControls(*QirTaImage, f, FBuild);
    // Stored before FillChoiceLists, which takes the item counts from FRecording.
    FRecording = f;
    FillChoiceLists();
    for (size_t c = 0; c < size_t(cChoices); ++c) {
        cbx[c]->setVisible(f.Visible[c]);
        cbx[c]->setEnabled(f.Enabled[c]);
    }
    Label34->setText(Q(f.AnalogLabel));
    btnShock->setEnabled(f.ShockEnabled);
    rbnRecStart3->setEnabled(f.InputStartEnabled);
    // Refilling a list may have reset its selection, so the form's items are set again now that
    // the lists have their new length.
    SetRecordingForm(f);
}

// Lays the image's recording settings and the stored program settings over what the page holds.
// EnableRecordingControls must have run for the same image, or an item could lie outside its list
// and show as item 0.
void TfrmSetupQirTa::ShowRecording()
{
    TRecordingForm f = RecordingForm();
    qirtasetup::ShowRecording(*QirTaImage, RegQirTaSetup, f, Now());
    SetRecordingForm(f);
    // chkLimitEn is set here only if bit 0 of STATE is set: STATE 3 takes over f.LimitEn, STATE 2
    // skips this step.
    if (QirTaImage->STATE & 1) {
        QSignalBlocker b(chkLimitEn);
        chkLimitEn->setChecked(f.LimitEn);
    }
    // Needed because SetRecordingForm blocked the combo signals, so no handler has told the limits
    // page of the new rates.
    UpdateLimitFastMode();
}

// The box the user changed wins: KeepOneFastMode settles the form in its favour, and only the
// other box is written back.
void TfrmSetupQirTa::FastChoiceChange(int Changed, int Other)
{
    TRecordingForm f = RecordingForm();
    KeepOneFastMode(f, Changed);
    {
        // Without the blocker, setting the other box would call this method again with the roles
        // swapped.
        QSignalBlocker b(cbx[size_t(Other)]);
        cbx[size_t(Other)]->setCurrentIndex(f.Item[size_t(Other)]);
    }
    UpdateLimitFastMode();
}

// The limit boxes of this page follow the limits table.
void TfrmSetupQirTa::UpdateAckAlarm() { FPages->Limits->UpdateAckAlarm(); }
// FromDevice arrives in the limits page as FromTable: JobDone passes true after filling in the
// logger's limits, RecordingPageShown passes false.
void TfrmSetupQirTa::UpdateLimitControls(bool FromDevice) { FPages->Limits->UpdateLimitChecks(FromDevice); }

// Takes the page into the image and starts the write job. The audit pieces gathered in FLogs are
// sent by JobDone when the job succeeds and dropped by JobFailed, so they are cleared first to
// keep out those of an earlier attempt.
void TfrmSetupQirTa::btnRecStartClick()
{
    FLogs.Clear();
    const std::string refused = CollectRecordSettings(*QirTaImage, RecordingForm(), Now(), FLogs);
    // A non-empty text is the reason for refusing; neither the limits are collected nor the job
    // started then.
    if (!refused.empty()) {
        QirDlg.ShowErrMsg(refused);
        return;
    }
    // The limits rely on the fast mode just collected.
    CollectLimits();
    StartJob(rsSetStarting, cJobWriteRecordSetup);
}

void TfrmSetupQirTa::btnForecastClick()
{
    std::string error;
    // Works from the current entries on the page, so a rate can be tried out before it is written
    // to the logger.
    const TForecastData d = ForecastData(*QirTaImage, RecordingForm(), error);
    if (!error.empty()) QirDlg.ShowErrMsg(error);
    FForecast->Execute(d, QirTaImage->ACCU);
}

} // namespace qirtasetup
