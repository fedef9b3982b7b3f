// The groups of the Zeb set-up window, their layout per logger type and what
// they show of the set-up record.
#include "modular/zeb/ui/uZebSetupMain.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uQirReg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular/zeb/uZebSetupCommThread.h"
#include "modular/zeb/uZebSetupTexts.h"
#include "modular/zeb/uZebSetupView.h"
#include "setup/common/ui/uSetupWidgets.h"

using namespace zeb;

namespace zebui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* Caption(QWidget* Parent, const std::string& Text) { return new QLabel(Q(Text), Parent); }

QDate ToQDate(double d)
{
    int y, m, dd;
    DecodeDate(d, y, m, dd);
    return QDate(y, m, dd);
}

// Milliseconds are read but dropped, so a time taken from Now() is up to a second early.
QTime ToQTime(double d)
{
    int h, mi, s, ms;
    DecodeTime(d, h, mi, s, ms);
    return QTime(h, mi, s);
}

// The date and the time of day stay separate numbers here; zeb::GetSetupData joins them into
// AlarmTime.
double FromQDate(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }
double FromQTime(const QTime& t) { return EncodeTime(t.hour(), t.minute(), t.second(), 0); }

} // namespace

// Builds the groups once for all logger types; LayOutForType later shows and hides rows, boxes and
// pages. Buttons and group titles stay blank until LoadLanguageRes has run, so that call has to
// follow. The connections come last because the buttons of the inner groups exist only after their
// Build methods.
void TfrmMain::BuildGroups()
{
    auto* top = new QVBoxLayout(this);
    top->setSpacing(2);
    // The window cannot be made smaller than its layout needs, also after rows have been shown or
    // hidden.
    top->setSizeConstraint(QLayout::SetMinimumSize);

    gbxGeneral = setupui::Named<QGroupBox>(this, "gbxGeneral");
    auto* g = new QGridLayout(gbxGeneral);
    g->addWidget(Caption(gbxGeneral, rsZebTypeLabel), 0, 0);
    lblType = setupui::Named<QLabel>(gbxGeneral, "lblType");
    g->addWidget(lblType, 0, 1, 1, 2);
    g->addWidget(Caption(gbxGeneral, rsZebPort), 1, 0);
    auto* ports = setupui::Named<QComboBox>(gbxGeneral, "cbxInterfacePort");
    ports->setMinimumWidth(240);
    g->addWidget(ports, 1, 1);
    auto* refresh = setupui::Named<QToolButton>(gbxGeneral, "sbnInterfaceRefresh");
    refresh->setText("...");
    g->addWidget(refresh, 1, 2);
    AttachPorts(ports, refresh);
    btnExit = setupui::Named<QPushButton>(gbxGeneral, "btnExit");
    btnCancel = setupui::Named<QPushButton>(gbxGeneral, "btnCancel");
    // Both buttons share one cell, so one of them has to be hidden while the other is shown, or
    // they lie on top of each other.
    g->addWidget(btnExit, 0, 3, 2, 1);
    g->addWidget(btnCancel, 0, 3, 2, 1);
    g->setColumnStretch(1, 1);
    top->addWidget(gbxGeneral);

    BuildInfoGroup();
    top->addWidget(gbxInfo);
    BuildRecordGroup();
    top->addWidget(gbxRecord);

    gbxFormat = setupui::Named<QGroupBox>(this, "gbxFormat");
    auto* f = new QHBoxLayout(gbxFormat);
    pgbFormat = setupui::Named<QProgressBar>(gbxFormat, "pgbFormat");
    pgbFormat->setRange(0, 100);
    btnFormat = setupui::Named<QPushButton>(gbxFormat, "btnFormat");
    f->addWidget(pgbFormat, 1);
    f->addWidget(btnFormat);
    top->addWidget(gbxFormat);

    BuildInternGroup();
    top->addWidget(gbxIntern);

    gbxSelectType = setupui::Named<QGroupBox>(this, "gbxSelectType");
    auto* s = new QVBoxLayout(gbxSelectType);
    lbxSelectType = setupui::Named<QListWidget>(gbxSelectType, "lbxSelectType");
    lbxSelectType->setMaximumHeight(70);
    s->addWidget(lbxSelectType);
    auto* sb = new QHBoxLayout;
    btnSelectRead = setupui::Named<QPushButton>(gbxSelectType, "btnSelectRead");
    btnSelectType = setupui::Named<QPushButton>(gbxSelectType, "btnSelectType");
    sb->addStretch(1);
    sb->addWidget(btnSelectRead);
    sb->addWidget(btnSelectType);
    s->addLayout(sb);
    top->addWidget(gbxSelectType);

    StatusBar1 = setupui::AddStatusBar(this, top);
    top->addStretch(1);

    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelJob(); });
    connect(btnRead, &QPushButton::clicked, this, [this] { StartJob(cJobReadAll, 3, rsZebStatusRead); });
    connect(btnOnline, &QPushButton::clicked, this, [this] { StartJob(cJobReadRecordSetup, 3, rsZebStatusRead); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StartJob(cJobStop, 3, rsZebStatusStop); });
    connect(btnFormat, &QPushButton::clicked, this, [this] { btnFormatClick(); });
    connect(btnInternRead, &QPushButton::clicked, this, [this] { StartJob(cJobReadIntern, 3, rsZebStatusRead); });
    connect(btnInternWrite, &QPushButton::clicked, this, [this] { btnInternWriteClick(); });
    connect(btnSleep, &QPushButton::clicked, this, [this] { StartJob(cJobSleep, 3, rsZebStatusWrite); });
    connect(btnSelectRead, &QPushButton::clicked, this, [this] { StartJob(cJobReadType, 1, rsZebStatusType); });
    connect(btnSelectType, &QPushButton::clicked, this, [this] { btnSelectTypeClick(); });
    connect(lbxSelectType, &QListWidget::itemDoubleClicked, this, [this] { btnSelectTypeClick(); });
}

// Fills a grid of four columns: captions and values of the logger on the left, channels and
// battery on the right. The left side takes rows 0 to 10, so row ends at 11 and the buttons lie
// below both sides.
void TfrmMain::BuildInfoGroup()
{
    gbxInfo = setupui::Named<QGroupBox>(this, "gbxInfo");
    auto* i = new QGridLayout(gbxInfo);
    int row = 0;
    auto pair = [&](QLabel*& caption, const char* capName, const std::string& text, QLabel*& value,
                    const char* name) {
        caption = setupui::Named<QLabel>(gbxInfo, capName);
        caption->setText(Q(text));
        value = setupui::Named<QLabel>(gbxInfo, name);
        i->addWidget(caption, row, 0);
        i->addWidget(value, row, 1);
        ++row;
    };
    // Takes the captions that need no member of their own. Each call overwrites it, which loses
    // nothing, as the labels belong to gbxInfo.
    QLabel* unused = nullptr;
    pair(lblState1, "lblState1", rsZebStateRecord, lblState, "lblState");
    pair(unused, "lblSNName", rsZebSerialNo, lblSN, "lblSN");
    pair(unused, "lblVersionName", rsZebVersion, lblVersion, "lblVersion");
    pair(unused, "lblFreeName", rsZebFreeMemory, lblFree, "lblFree");
    pair(unused, "lblDiffTimeName", rsZebTimeDiff, lblDiffTime, "lblDiffTime");
    pair(unused, "lblLEDName", rsZebLedRow, lblLED, "lblLED");
    pair(unused, "lblResetName", rsZebPowerOnReset, lblReset, "lblReset");
    pair(lblOscName, "lblOscName", rsZebOscCalibrated, lblOsc, "lblOsc");
    pair(lblMeasRateName, "lblMeasRateName", rsZebMeasRate, lblMeasRate, "lblMeasRate");
    pair(lblRecRateName, "lblRecRateName", rsZebRecRate, lblRecRate, "lblRecRate");
    pair(lblRecTimeName, "lblRecTimeName", rsZebRecDuration, lblRecTime, "lblRecTime");
    // The channel rows and the battery in the right half.
    for (int k = 0; k < 9; ++k) {
        lblCHName[size_t(k)] = setupui::Named<QLabel>(gbxInfo, ("lblCH" + std::to_string(k + 1) + "Name").c_str());
        lblCH[size_t(k)] = setupui::Named<QLabel>(gbxInfo, ("lblCH" + std::to_string(k + 1)).c_str());
        i->addWidget(lblCHName[size_t(k)], k, 2);
        i->addWidget(lblCH[size_t(k)], k, 3);
    }
    i->addWidget(Caption(gbxInfo, rsZebBattery), 9, 2);
    lblBat = setupui::Named<QLabel>(gbxInfo, "lblBat");
    i->addWidget(lblBat, 9, 3);
    i->setColumnStretch(1, 1);
    i->setColumnStretch(3, 1);
    i->setColumnMinimumWidth(1, 150);
    auto* b = new QHBoxLayout;
    btnRead = setupui::Named<QPushButton>(gbxInfo, "btnRead");
    btnOnline = setupui::Named<QPushButton>(gbxInfo, "btnOnline");
    b->addStretch(1);
    b->addWidget(btnRead);
    b->addWidget(btnOnline);
    i->addLayout(b, row, 0, 1, 4);
}

// Lays the six channel boxes beside a stack of pages: pgZeb for ztHumidity and ztAccPressure,
// pgQir for ztCombined. The boxes are shared, so their names and the CHCFG bits they stand for
// change with the type; the other entries are held apart per page, and GetSetupData reads just the
// page that fits.
void TfrmMain::BuildRecordGroup()
{
    gbxRecord = setupui::Named<QGroupBox>(this, "gbxRecord");
    auto* r = new QGridLayout(gbxRecord);
    auto* boxes = new QVBoxLayout;
    for (int k = 0; k < 6; ++k) {
        chkCH[size_t(k)] = setupui::Named<QCheckBox>(gbxRecord, ("chkCH" + std::to_string(k + 1)).c_str());
        boxes->addWidget(chkCH[size_t(k)]);
    }
    boxes->addStretch(1);
    r->addLayout(boxes, 0, 0);
    onbRecord = setupui::Named<QStackedWidget>(gbxRecord, "onbRecord");
    // The first page added is the one a stack shows, so the entries stay out of sight until
    // LayOutForType picks a page.
    pgEmpty = setupui::Named<QWidget>(onbRecord, "pgEmpty");
    onbRecord->addWidget(pgEmpty);

    pgZeb = setupui::Named<QWidget>(onbRecord, "pgZeb");
    auto* z = new QGridLayout(pgZeb);
    lblRate = Caption(pgZeb, rsZebMeasRate);
    z->addWidget(lblRate, 0, 0);
    cbxRate = setupui::Named<QComboBox>(pgZeb, "cbxRate");
    z->addWidget(cbxRate, 0, 1, 1, 2);
    z->addWidget(Caption(pgZeb, rsZebRecRate), 1, 0);
    cbxRecRate = setupui::Named<QComboBox>(pgZeb, "cbxRecRate");
    z->addWidget(cbxRecRate, 1, 1, 1, 2);
    z->addWidget(Caption(pgZeb, rsZebLed), 2, 0);
    chkLED = setupui::Named<QCheckBox>(pgZeb, "chkLED");
    z->addWidget(chkLED, 2, 1);
    z->addWidget(Caption(pgZeb, rsZebStartTime), 3, 0);
    dtpDate = setupui::Named<QDateEdit>(pgZeb, "dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat("yyyy-MM-dd"); // the suite's date, not the system's
    dtpTime = setupui::Named<QTimeEdit>(pgZeb, "dtpTime");
    dtpTime->setDisplayFormat("HH:mm:ss");
    z->addWidget(dtpDate, 3, 1);
    z->addWidget(dtpTime, 3, 2);
    z->addWidget(Caption(pgZeb, rsZebPcTime), 4, 0);
    edtDate = setupui::Named<QLineEdit>(pgZeb, "edtDate");
    edtTime = setupui::Named<QLineEdit>(pgZeb, "edtTime");
    edtDate->setReadOnly(true);
    edtTime->setReadOnly(true);
    z->addWidget(edtDate, 4, 1);
    z->addWidget(edtTime, 4, 2);
    onbRecord->addWidget(pgZeb);

    pgQir = setupui::Named<QWidget>(onbRecord, "pgQir");
    auto* q = new QGridLayout(pgQir);
    q->addWidget(Caption(pgQir, rsZebMeasRate), 0, 0);
    auto* interval = new QHBoxLayout;
    ValidateEdit4 = setupui::Named<TValidateEdit>(pgQir, "ValidateEdit4");
    ValidateEdit4->SetMode(vmUnsigned);
    ValidateEdit4->setMaximumWidth(60);
    // Can only turn valid off: an entry the edit itself has refused stays refused. The limits 1 to
    // 255 are those zeb::GetSetupData tests again before it takes the value.
    ValidateEdit4->OnValidInput = [](TValidateEdit*, std::string& s, bool&, bool& valid) {
        int64_t v = 0;
        valid = valid && TryStrToInt(s, v) && v >= 1 && v <= 255;
    };
    lblRange255 = setupui::Named<QLabel>(pgQir, "lblRange255");
    interval->addWidget(ValidateEdit4);
    interval->addWidget(lblRange255);
    pnlInterval = setupui::Named<QWidget>(pgQir, "pnlInterval");
    auto* hms = new QHBoxLayout(pnlInterval);
    hms->setContentsMargins(0, 0, 0, 0);
    auto spin = [&](QSpinBox*& s, const char* name, int max, const char* unit) {
        s = setupui::Named<QSpinBox>(pnlInterval, name);
        s->setRange(0, max);
        hms->addWidget(s);
        hms->addWidget(new QLabel(unit, pnlInterval));
    };
    // The longest interval is 12 * 3600 + 59 * 60 + 59 = 46799 s, which fits the 16 bits of
    // MEASRATE. The hour limit can grow to 17 at most (64799 s) before the value wraps.
    spin(osfHr, "osfHr", 12, "h");
    spin(osfMin, "osfMin", 59, "min");
    spin(osfSec, "osfSec", 59, "s");
    interval->addWidget(pnlInterval);
    interval->addStretch(1);
    q->addLayout(interval, 0, 1, 1, 2);
    // Radio buttons with the same parent exclude each other, so this pair is independent of the
    // pair in gbxIntern. Only RadioButton4 is read when the entries are collected.
    RadioButton3 = setupui::Named<QRadioButton>(pgQir, "RadioButton3");
    q->addWidget(RadioButton3, 1, 0, 1, 3);
    RadioButton4 = setupui::Named<QRadioButton>(pgQir, "RadioButton4");
    q->addWidget(RadioButton4, 2, 0);
    DateTimePicker1 = setupui::Named<QDateEdit>(pgQir, "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker2 = setupui::Named<QTimeEdit>(pgQir, "DateTimePicker2");
    DateTimePicker2->setDisplayFormat("HH:mm:ss");
    q->addWidget(DateTimePicker1, 2, 1);
    q->addWidget(DateTimePicker2, 2, 2);
    q->addWidget(Caption(pgQir, rsZebLed), 3, 0);
    CheckBox2 = setupui::Named<QCheckBox>(pgQir, "CheckBox2");
    q->addWidget(CheckBox2, 3, 1);
    onbRecord->addWidget(pgQir);
    r->addWidget(onbRecord, 0, 1);

    auto* b = new QHBoxLayout;
    btnStart = setupui::Named<QPushButton>(gbxRecord, "btnStart");
    btnStop = setupui::Named<QPushButton>(gbxRecord, "btnStop");
    b->addStretch(1);
    b->addWidget(btnStart);
    b->addWidget(btnStop);
    r->addLayout(b, 1, 0, 1, 2);
    r->setColumnStretch(1, 1);
}

// Puts numbers and plain values in columns 0 and 1, switches and offsets in columns 2 and 3; row 7
// holds the buttons below both. ShowInternPage fills the fields, and the limits set here decide
// what it can show, as a spin box cuts a value to its range.
void TfrmMain::BuildInternGroup()
{
    gbxIntern = setupui::Named<QGroupBox>(this, "gbxIntern");
    auto* n = new QGridLayout(gbxIntern);
    auto spin = [&](QSpinBox*& s, const char* name, const std::string& caption, int min, int max, int row,
                    int col) {
        s = setupui::Named<QSpinBox>(gbxIntern, name);
        s->setRange(min, max);
        n->addWidget(Caption(gbxIntern, caption), row, col);
        n->addWidget(s, row, col + 1);
    };
    spin(osfType, "osfType", rsZebTypeLabel, 0, 65535, 0, 0);
    // A spin box works with int, so 0x7FFFFFFF is the largest serial number it can hold;
    // ShowInternPage masks the number to match.
    spin(osfSN, "osfSN", rsZebSerialNo, 0, 0x7FFFFFFF, 1, 0);
    spin(osfBatSoll, "osfBatSoll", rsZebBatSoll, 0, 4000, 2, 0);
    spin(osfBatIst, "osfBatIst", rsZebBatIst, 0, 4000, 3, 0);
    n->addWidget(Caption(gbxIntern, rsZebMemId), 4, 0);
    lblMemID = setupui::Named<QLabel>(gbxIntern, "lblMemID");
    n->addWidget(lblMemID, 4, 1);
    n->addWidget(Caption(gbxIntern, rsZebRecPage), 5, 0);
    lblRecPage = setupui::Named<QLabel>(gbxIntern, "lblRecPage");
    n->addWidget(lblRecPage, 5, 1);
    RadioButton1 = setupui::Named<QRadioButton>(gbxIntern, "RadioButton1");
    RadioButton2 = setupui::Named<QRadioButton>(gbxIntern, "RadioButton2");
    CheckBox1 = setupui::Named<QCheckBox>(gbxIntern, "CheckBox1");
    n->addWidget(RadioButton1, 0, 2);
    n->addWidget(RadioButton2, 1, 2);
    n->addWidget(CheckBox1, 2, 2, 1, 2);
    auto offset = [&](TValidateEdit*& e, const char* name, const char* caption, int row) {
        e = setupui::Named<TValidateEdit>(gbxIntern, name);
        e->SetMode(vmSigned);
        // The limits are those of a signed 16-bit number. v is compared only after TryStrToInt has
        // succeeded, so a text that is no number is refused before the range counts.
        e->OnValidInput = [](TValidateEdit*, std::string& s, bool&, bool& valid) {
            int64_t v = 0;
            valid = valid && TryStrToInt(s, v) && v >= -32768 && v <= 32767;
        };
        n->addWidget(new QLabel(caption, gbxIntern), row, 2);
        n->addWidget(e, row, 3);
    };
    offset(ValidateEdit1, "ValidateEdit1", "x / 4", 3);
    offset(ValidateEdit2, "ValidateEdit2", "y / 4", 4);
    offset(ValidateEdit3, "ValidateEdit3", "z / 4", 5);
    chkSMBRange = setupui::Named<QCheckBox>(gbxIntern, "chkSMBRange");
    n->addWidget(chkSMBRange, 6, 2);
    auto* b = new QHBoxLayout;
    btnInternRead = setupui::Named<QPushButton>(gbxIntern, "btnInternRead");
    btnInternWrite = setupui::Named<QPushButton>(gbxIntern, "btnInternWrite");
    btnSleep = setupui::Named<QPushButton>(gbxIntern, "btnSleep");
    b->addStretch(1);
    for (auto* w : {btnInternRead, btnInternWrite, btnSleep}) b->addWidget(w);
    n->addLayout(b, 7, 0, 1, 4);
}

// Sets the texts of widgets that were created blank, so BuildGroups has to run first. Labels made
// with Caption and the captions on the left of the info group got theirs when they were built;
// channel and box names come from LayOutForType.
void TfrmMain::LoadLanguageRes()
{
    // The state caption changes with the state: room for the longer one.
    const QFontMetrics fm(lblState1->font());
    lblState1->setMinimumWidth(
        std::max(fm.horizontalAdvance(Q(rsZebStateWaiting)), fm.horizontalAdvance(Q(rsZebStateRecord))) + 4);
    gbxGeneral->setTitle(Q(rsZebGeneral));
    gbxInfo->setTitle(Q(rsZebInfo));
    gbxRecord->setTitle(Q(rsZebRecord));
    gbxFormat->setTitle(Q(rsZebFormat));
    gbxIntern->setTitle(Q(rsZebIntern));
    gbxSelectType->setTitle(Q(rsZebSelectType));
    btnExit->setText(Q(rsZebExit));
    btnCancel->setText(Q(rsZebCancel));
    btnRead->setText(Q(rsZebRead));
    btnOnline->setText(Q(rsZebOnline));
    btnStart->setText(Q(rsZebStart));
    btnStop->setText(Q(rsZebStop));
    btnFormat->setText(Q(rsZebFormat));
    btnInternRead->setText(Q(rsZebRead));
    btnInternWrite->setText(Q(rsZebWrite));
    btnSleep->setText(Q(rsZebSleep));
    btnSelectRead->setText(Q(rsZebRead));
    btnSelectType->setText(Q(rsZebNext));
    lblRange255->setText(Q(rsZebRange255));
    RadioButton3->setText(Q(rsZebNextMinute));
    RadioButton4->setText(Q(rsZebStartAt));
    RadioButton1->setText(Q(rsZebBarometer));
    RadioButton2->setText(Q(rsZeb14Bar));
    CheckBox1->setText(Q(rsZebTComp));
    chkSMBRange->setText(Q(rsZeb10g));
}

// ---- layout per type ----

void TfrmMain::SetStartLimits(bool FromRecord)
{
    // The pickers accept today up to the day AddOneMonth returns for yesterday. With FromRecord,
    // the start stored in a ztCombined record is shown if it lies in that span; in all other cases
    // the pickers go to the present time.
    const double now = Now();
    const double latest = AddOneMonth(now - 1);
    if (FSetupData.ZebType == ztCombined) {
        // The range comes before the date, because a date edit holds a date to the limits set at
        // that moment.
        DateTimePicker1->setDateRange(ToQDate(now), ToQDate(latest));
        double v = now;
        // The last day counts in full: with latest at 10:00, a start at 18:00 on that day is still
        // taken over, as the picker limits dates and not times. A start before now is replaced by
        // now.
        if (FromRecord && FSetupData.ValidAlarmTime && FSetupData.AlarmTime >= now &&
            FSetupData.AlarmTime <= std::floor(latest) + EncodeTime(23, 59, 59, 999))
            v = FSetupData.AlarmTime;
        DateTimePicker1->setDate(ToQDate(v));
        DateTimePicker2->setTime(ToQTime(v));
    } else {
        dtpDate->setDateRange(ToQDate(now), ToQDate(latest));
        dtpDate->setDate(ToQDate(now));
        dtpTime->setTime(ToQTime(now));
    }
}

// Resets the window for a logger type before a record is shown: values of the logger shown before
// go back to "?", then rows, boxes and entry page follow the type. ID_VER_PC and ZebType in
// FSetupData have to be current, since the interval entry and SetStartLimits depend on them and
// not on Type alone.
void TfrmMain::LayOutForType(int Type)
{
    for (QLabel* l : {lblState, lblSN, lblVersion, lblFree, lblDiffTime, lblLED, lblReset, lblOsc, lblMeasRate,
                      lblRecRate, lblBat, lblRecTime})
        l->setText("?");
    for (QLabel* l : lblCH) l->setText("?");
    pgbFormat->setValue(0);
    lblType->setText(Q(TypeLabelText(Type)));
    onbRecord->setCurrentWidget(Type == ztCombined ? pgQir : pgZeb);
    // For ztCombined the interval appears in the recording row instead: RecRateText prints
    // MEASRATE there.
    lblMeasRateName->setVisible(Type != ztCombined);
    lblMeasRate->setVisible(Type != ztCombined);
    lblRecTimeName->setVisible(Type == ztAccPressure);
    lblRecTime->setVisible(Type == ztAccPressure);
    lblOscName->setVisible(Type != ztHumidity);
    lblOsc->setVisible(Type != ztHumidity);
    const auto rows = InfoRowNames(Type);
    for (size_t k = 0; k < rows.size(); ++k) {
        lblCHName[k]->setText(Q(rows[k]));
        lblCHName[k]->setVisible(!rows[k].empty());
        lblCH[k]->setVisible(!rows[k].empty());
    }
    const auto boxes = RecordBoxNames(Type);
    for (size_t k = 0; k < boxes.size(); ++k) {
        chkCH[k]->setText(Q(boxes[k]));
        chkCH[k]->setVisible(!boxes[k].empty());
    }
    if (Type != ztCombined) {
        // Each item carries its number as item data, which GetSetupData reads with currentData;
        // the text is for display only.
        auto fill = [](QComboBox* c, const std::vector<TRateEntry>& entries) {
            c->clear();
            for (const auto& e : entries) c->addItem(Q(e.Text), e.Value);
            c->setCurrentIndex(0);
        };
        // Read before fill clears the boxes and with them the choice. A "restore" property, where
        // one is set, goes before the present index.
        const int meas = cbxRate->property("restore").isValid() ? cbxRate->property("restore").toInt()
                                                                : cbxRate->currentIndex();
        const int rec = cbxRecRate->property("restore").isValid() ? cbxRecRate->property("restore").toInt()
                                                                  : cbxRecRate->currentIndex();
        fill(cbxRate, MeasRateEntries());
        fill(cbxRecRate, RecRateEntries(Type));
        // An index the new list does not have is dropped: index 2 chosen for ztAccPressure finds
        // only one recording entry with ztHumidity, so the box stays at 0. An empty box gives -1
        // and is caught too.
        if (meas >= 0 && meas < cbxRate->count()) cbxRate->setCurrentIndex(meas);
        if (rec >= 0 && rec < cbxRecRate->count()) cbxRecRate->setCurrentIndex(rec);
        // An invalid QVariant removes the property, so a restored index is used once and later
        // calls keep the user's choice.
        cbxRate->setProperty("restore", QVariant());
        cbxRecRate->setProperty("restore", QVariant());
    } else {
        // Same limit as in zeb::GetSetupData: below 284 the number field is read, from 284 on
        // hours, minutes and seconds. If the two differed, the hidden entry would be stored.
        const bool old = FSetupData.ID_VER_PC < 284;
        ValidateEdit4->setVisible(old);
        lblRange255->setVisible(old);
        pnlInterval->setVisible(!old);
    }
    SetStartLimits(false);
}

// ---- record shown and collected ----

void TfrmMain::ShowSetupData()
{
    // Only reads the record; the text functions do the formatting, so where a "?" or a unit
    // appears in these rows is decided there. ZebType has to fit the type given to LayOutForType,
    // as the same row index stands for a different channel in each type.
    const TSetupData& d = FSetupData;
    lblState1->setText(Q(StateCaption(d)));
    lblState->setText(Q(StateText(d)));
    // While the logger waits, the text can hold a date and time, so the tip repeats it in full;
    // other states clear a tip left from before.
    lblState->setToolTip(d.State == 1 ? lblState->text() : QString());
    lblSN->setText(Q(std::to_string(d.SN)));
    lblVersion->setText(Q(VersionText(d)));
    lblFree->setText(Q(FreeCapacityText(d)));
    lblDiffTime->setText(Q(DiffTimeText(d)));
    lblLED->setText(Q(YesNo(d.CFG & 2)));
    lblReset->setText(Q(YesNo(d.CFG & 1)));
    lblOsc->setText(Q(YesNo(d.CTRL & 0x10)));
    lblMeasRate->setText(Q(MeasRateText(d)));
    lblRecRate->setText(Q(RecRateText(d)));
    lblRecTime->setText(Q(RecDurationText(d)));
    const auto values = ChannelTexts(d, RegCommon.iRegTest == 1);
    for (size_t k = 0; k < values.size(); ++k) lblCH[k]->setText(Q(values[k]));
    lblBat->setText(Q(BatteryText(d)));
    // Only the pickers of ztCombined follow the start stored in the record; the others keep what
    // they show.
    if (d.ZebType == ztCombined) SetStartLimits(true);
}

void TfrmMain::ShowInternPage()
{
    const TSetupData& d = FSetupData;
    osfType->setValue(d.InternType);
    // Clears the top bit, which would make the int negative and the spin box show its minimum 0:
    // 0x80000005 is shown as 5.
    osfSN->setValue(static_cast<int>(d.InternSN & 0x7FFFFFFF));
    osfBatSoll->setValue(d.BatSoll);
    osfBatIst->setValue(d.BatIst);
    // Four hex digits, filled up with zeros: 0x2F reads 002F.
    lblMemID->setText(QString("%1").arg(d.MemID, 4, 16, QChar('0')).toUpper());
    lblRecPage->setText(Q(std::to_string(d.RECORD_PAGE) + "/" + std::to_string(d.RECORD_POS)));
    ValidateEdit1->SetIntValue(d.SMB_X);
    ValidateEdit2->SetIntValue(d.SMB_Y);
    ValidateEdit3->SetIntValue(d.SMB_Z);
    // Both calls are needed: the checked radio button of a pair ignores setChecked(false), so when
    // bit 0 is 0 it is the call on RadioButton1 that clears RadioButton2.
    RadioButton2->setChecked(d.Intersema & 1);
    RadioButton1->setChecked(!(d.Intersema & 1));
    CheckBox1->setChecked(d.Intersema & 2);
    chkSMBRange->setChecked(d.Intersema & 0x80);
}

// Collects the entries from the page of the current type and lets zeb::GetSetupData write them
// into FSetupData. Fields that belong to the other page keep the defaults of TRecordEntries, which
// zeb::GetSetupData does not read for this type.
void TfrmMain::GetSetupData()
{
    TRecordEntries e;
    for (size_t k = 0; k < 6; ++k) e.CH[k] = chkCH[k]->isChecked();
    if (FSetupData.ZebType == ztCombined) {
        e.Led = CheckBox2->isChecked();
        // Both forms of the interval are passed on; ID_VER_PC decides which one counts.
        e.IntervalValid = ValidateEdit4->IsValid();
        e.Interval = ValidateEdit4->IntValue();
        e.Hours = osfHr->value();
        e.Minutes = osfMin->value();
        e.Seconds = osfSec->value();
        e.StartAt = RadioButton4->isChecked();
        e.StartDate = FromQDate(DateTimePicker1->date());
        e.StartTime = FromQTime(DateTimePicker2->time());
    } else {
        e.Led = chkLED->isChecked();
        e.MeasRate = cbxRate->currentData().toInt();
        e.RecRate = cbxRecRate->currentData().toInt();
        e.StartDate = FromQDate(dtpDate->date());
        e.StartTime = FromQTime(dtpTime->time());
    }
    // The qualifier is needed: inside this class the plain name finds the member itself and not
    // the function in zeb.
    zeb::GetSetupData(e, FSetupData);
}

} // namespace zebui
