/*
 * Builds and serves a page for analog input channels: measuring interval, recording, and name,
 * unit, limits and calibration per channel. TMEKU6Fields is the hub: ShowFields spreads one over
 * the controls, Fields collects one back, and the codec functions convert it from and to
 * FModuleDataList. FInterval and FFlagsByte hold state that the controls do not carry themselves;
 * ShowFields sets them and Fields reads them. ValidInput judges single edits, and ValidateSaveData
 * runs those checks in a fixed order before a write. A derived page reuses the layout through the
 * second constructor.
 */
#include "modular_setup/frames/ui/uMEKU6.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The size is passed along, so a zero code point inside the text does not end it early.
QString Q32(const std::u32string& s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }

// Runs parallel to cMEKU6Intervals: CBoxRateExit compares the text of the box with these strings
// and takes the interval at the same index. Order and spacing therefore matter. Intervals count in
// 1/1024 s, so 2 is shown as 500/s, rounded from 512.
const char* const cRateItems[cMEKU6IntervalItems] = {
    "  500/s       (    2/1024s)", "  350/s       (    3/1024s)", "  250/s       (    4/1024s)",
    "  200/s       (    5/1024s)", "  150/s       (    7/1024s)", "  100/s       (  10/1024s)",
    "    50/s       (  20/1024s)", "    20/s       (  51/1024s)", "    10/s       (102/1024s)",
    "      5/s       (205/1024s)", "      2/s",                   "      1/s"};
// The index is the number of decimals: item 0 has none, item 3 is 00.000 with three. ValidInput
// passes the index on as it is.
const char* const cMEKU6DPItems[] = {" 00000", "0000.0", "000.00", "00.000", "0.0000"};

// The object name decides the length: names with Min or Max get six characters, just enough for
// -32000, the others count as calibration values. A new or renamed edit has to follow this naming.
TValidateEdit* FloatEdit(QWidget* Parent, const QString& Name)
{
    auto* e = new TValidateEdit(Parent);
    e->setObjectName(Name);
    e->SetMode(vmFloat);
    if (Name.contains("Min") || Name.contains("Max")) {
        e->setMaxLength(6);
        return e;
    }
    // A calibration value is shown with up to 15 digits and an exponent: it must fit whole.
    e->setMaxLength(100);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-0.000000000000000"));
    return e;
}
} // namespace

TResString rsCapChannel1("Kanal 1"), rsCapChannel2("Kanal 2"), rsCapChannel3("Kanal 3"), rsCapChannel4("Kanal 4");
TResString rsNoteLimits("g\u00fcltiger Wertebereich f\u00fcr Minimum, Maximum und Dezimalpunkt:");
TResString rsNoteLimitRule("abs(Min. oder Max.) * 10^ (Anzahl Nachkommastellen) <= 32000");
TResString rsNoteCalibration("g\u00fcltiger Wertebereich: abs(Messwert * Empf. + Nullpunkt) <= 32000");
TResString rsNoteReadings("Messwertebereich: 0 ..1023");

namespace {
// Pointers rather than texts, so LoadLanguageRes reads the text that is current at the time of the
// call.
TResString* const cChannelCaptions[cMEKU6Channels] = {&rsCapChannel1, &rsCapChannel2, &rsCapChannel3, &rsCapChannel4};
TResString* const cNotes[4] = {&rsNoteLimits, &rsNoteLimitRule, &rsNoteCalibration, &rsNoteReadings};
// Has to stay in the order of col in the constructor, or the row captions stand beside the wrong
// edits.
TResString* const cRowCaptions[7] = {&rsCapName, &rsCapUnit, &rsCapMin, &rsCapMax, &rsCapDP, &rsCapZero, &rsCapSens};
} // namespace

std::span<const language1v1::TLanguageRes> MEKU6Texts()
{
    // Built once on the first call and kept, because the returned span points into the vector. The
    // shared frame captions come first, then the page's own rows.
    static const std::vector<language1v1::TLanguageRes> rows = [] {
        // The iterators come from two calls but form one range, so both calls must refer to the
        // same storage.
        std::vector<language1v1::TLanguageRes> r(FrameCaptionTexts().begin(), FrameCaptionTexts().end());
        const language1v1::TLanguageRes own[] = {
            {&rsCapChannel1, "Kanal 1", "Channel 1"},
            {&rsCapChannel2, "Kanal 2", "Channel 2"},
            {&rsCapChannel3, "Kanal 3", "Channel 3"},
            {&rsCapChannel4, "Kanal 4", "Channel 4"},
            {&rsNoteLimits, "g\u00fcltiger Wertebereich f\u00fcr Minimum, Maximum und Dezimalpunkt:",
             "valid range of minimum, maximum and decimal point:"},
            {&rsNoteLimitRule, "abs(Min. oder Max.) * 10^ (Anzahl Nachkommastellen) <= 32000",
             "abs(min. or max.) * 10^ (number of decimals) <= 32000"},
            {&rsNoteCalibration, "g\u00fcltiger Wertebereich: abs(Messwert * Empf. + Nullpunkt) <= 32000",
             "valid range: abs(reading * sens. + zero point) <= 32000"},
            {&rsNoteReadings, "Messwertebereich: 0 ..1023", "range of readings: 0 ..1023"},
        };
        r.insert(r.end(), std::begin(own), std::end(own));
        return r;
    }();
    return rows;
}

TMEKU6::TMEKU6(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TMEKU6(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode, "TMEKU6",
             false)
{
}

// Does the whole layout for this page and for derived ones. ChannelSwitches decides whether a
// channel is headed by a check box in ChBoxCh or by a label in LChannel; just one of the two is
// created.
TMEKU6::TMEKU6(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
               const char* FrameName, bool ChannelSwitches)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode)
{
    setObjectName(FrameName);
    auto* grid = new QGridLayout(Body);

    GrBoxMeas = new QGroupBox("Messung", Body);
    GrBoxMeas->setObjectName("GrBoxMeas");
    auto* lm = new QGridLayout(GrBoxMeas);
    CBoxRate = new QComboBox(GrBoxMeas);
    CBoxRate->setObjectName("CBoxRate");
    for (const char* s : cRateItems) CBoxRate->addItem(s);
    CBoxRate->setMaxVisibleItems(13);
    LMeasrate = new QLabel("Messrate", GrBoxMeas);
    LMeasrate->setObjectName("LMeasrate");
    lm->addWidget(LMeasrate, 0, 0);
    lm->addWidget(CBoxRate, 0, 1);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // ShowInterval and CBoxRateExit can set the index without calling this handler again.
    connect(CBoxRate, &QComboBox::activated, this, [this] { CBoxRateExit(); });

    GrBoxRecord = new QGroupBox("Record", Body);
    GrBoxRecord->setObjectName("GrBoxRecord");
    auto* lr = new QGridLayout(GrBoxRecord);
    ChkBoxRecActive = new QCheckBox("Modul speichert", GrBoxRecord);
    ChkBoxRecActive->setObjectName("ChkBoxRecActive");
    LRecAfter = new QLabel("Nach ", GrBoxRecord);
    LRecAfter->setObjectName("LSaveAfter");
    RecRate = new TValidateEdit(GrBoxRecord);
    RecRate->setObjectName("RecRate");
    RecRate->SetMode(vmUnsigned);
    RecRate->setMaxLength(3);
    RecRate->setMaximumWidth(RecRate->fontMetrics().horizontalAdvance("00000"));
    LRecMeas = new QLabel("Messungen", GrBoxRecord);
    LRecMeas->setObjectName("LMeasurements");
    LMem = new QLabel(QString::fromUtf8("Speichergrösse"), GrBoxRecord);
    LMem->setObjectName("LMem");
    LMemSize = new QLabel("1Mio. Messwerte", GrBoxRecord);
    LMemSize->setObjectName("LMemSize");
    GrBoxFull = new QGroupBox("Verhalten bei vollem Speicher", GrBoxRecord);
    GrBoxFull->setObjectName("GrBoxFull");
    auto* lf = new QVBoxLayout(GrBoxFull);
    RBtnOverwrite = new QRadioButton(QString::fromUtf8("fährt weiter (älteste Messdaten werden überschrieben)"), GrBoxFull);
    RBtnOverwrite->setObjectName("RBtnOverwrite");
    RBtnStop = new QRadioButton(QString::fromUtf8("stoppt und hält alle anderen Module auch an"), GrBoxFull);
    RBtnStop->setObjectName("RBtnStop");
    lf->addWidget(RBtnOverwrite);
    lf->addWidget(RBtnStop);
    lr->addWidget(ChkBoxRecActive, 0, 0, 1, 3);
    lr->addWidget(LRecAfter, 1, 0);
    lr->addWidget(RecRate, 1, 1);
    lr->addWidget(LRecMeas, 1, 2);
    lr->addWidget(LMem, 2, 0);
    lr->addWidget(LMemSize, 2, 1, 1, 2);
    lr->addWidget(GrBoxFull, 3, 0, 1, 3);
    // The clicked signal is not sent by setChecked, which is why ShowFields calls
    // ChkBoxRecActiveClick itself.
    connect(ChkBoxRecActive, &QCheckBox::clicked, this, [this] { ChkBoxRecActiveClick(); });

    GrBoxChannels = new QGroupBox(QString::fromUtf8("Kanäle"), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* lc = new QGridLayout(GrBoxChannels);
    // Row 6 carries the calibration's heading.
    auto row = [](int r) { return r < 5 ? r + 1 : r + 2; };
    // Grid row 0 holds the channel headings. Captions 0 to 4 go to rows 1 to 5, the calibration
    // heading takes row 6, captions 5 and 6 go to rows 7 and 8, and the notes follow from row 9.
    for (int r = 0; r < 7; ++r) {
        LRows[size_t(r)] = new QLabel(QString::fromStdString(cRowCaptions[r]->German()), GrBoxChannels);
        lc->addWidget(LRows[size_t(r)], row(r), 0);
    }
    LCalibration = new QLabel("Kalibrierwerte", GrBoxChannels);
    lc->addWidget(LCalibration, 6, 0, 1, cMEKU6Channels + 1);
    for (int c = 0; c < cMEKU6Channels; ++c) {
        // Object names count from 1 while the arrays count from 0: channel 0 gets CH1Min,
        // CBoxCH1DP and ZeroCH1.
        const QString p = QString("CH%1").arg(c + 1);
        TChannelControls& ch = Channels[size_t(c)];
        const QString title = QString::fromStdString(cChannelCaptions[c]->German());
        if (ChannelSwitches) {
            ChBoxCh[size_t(c)] = new QCheckBox(title, GrBoxChannels);
            ChBoxCh[size_t(c)]->setObjectName(QString("ChBoxCh%1").arg(c + 1));
            lc->addWidget(ChBoxCh[size_t(c)], 0, c + 1);
        } else {
            LChannel[size_t(c)] = new QLabel(title, GrBoxChannels);
            lc->addWidget(LChannel[size_t(c)], 0, c + 1);
        }
        ch.Name = new QLineEdit(GrBoxChannels);
        ch.Name->setObjectName(p + "Name");
        ch.Unit = new QLineEdit(GrBoxChannels);
        ch.Unit->setObjectName(p + "Unit");
        for (QLineEdit* e : {ch.Name, ch.Unit}) {
            // Four is also the width to which Fields pads names and units.
            e->setMaxLength(4);
            UseNameKeyFilter(e);
        }
        ch.Min = FloatEdit(GrBoxChannels, p + "Min");
        ch.Max = FloatEdit(GrBoxChannels, p + "Max");
        ch.DP = new QComboBox(GrBoxChannels);
        ch.DP->setObjectName("CBox" + p + "DP");
        for (const char* s : cMEKU6DPItems) ch.DP->addItem(s);
        ch.Zero = FloatEdit(GrBoxChannels, "Zero" + p);
        ch.Sens = FloatEdit(GrBoxChannels, "Sens" + p);
        QWidget* col[] = {ch.Name, ch.Unit, ch.Min, ch.Max, ch.DP, ch.Zero, ch.Sens};
        for (int r = 0; r < 7; ++r) lc->addWidget(col[r], row(r), c + 1);
        // Connected after the items are in, since adding the first one moves the index from -1 to
        // 0 and would already call CBoxDPChange.
        connect(ch.DP, &QComboBox::currentIndexChanged, this, [this, c] { CBoxDPChange(c); });
        for (TValidateEdit* e : {ch.Min, ch.Max, ch.Zero, ch.Sens}) {
            e->OnValidInput = [this](TValidateEdit* snd, std::string& t, bool& x, bool& v) { ValidInput(snd, t, x, v); };
            connect(e, &QLineEdit::editingFinished, this, [this, c, e] {
                // The other edit of a calibration pair shares the verdict.
                TChannelControls& k = Channels[size_t(c)];
                if (e == k.Zero) k.Sens->IsValid();
                if (e == k.Sens) k.Zero->IsValid();
            });
        }
    }
    for (int n = 0; n < 4; ++n) {
        LNotes[size_t(n)] = new QLabel(QString::fromStdString(cNotes[n]->German()), GrBoxChannels);
        lc->addWidget(LNotes[size_t(n)], 9 + n, 0, 1, cMEKU6Channels + 1);
    }
    RecRate->OnValidInput = [this](TValidateEdit* snd, std::string& t, bool& x, bool& v) { ValidInput(snd, t, x, v); };

    GrBoxTest = new QGroupBox("Testrampe", Body);
    GrBoxTest->setObjectName("GrBoxTest");
    auto* lt = new QVBoxLayout(GrBoxTest);
    ChkBoxRamp = new QCheckBox("Erzeugen", GrBoxTest);
    ChkBoxRamp->setObjectName("ChkBoxRamp");
    lt->addWidget(ChkBoxRamp);

    grid->addWidget(GrBoxMeas, 0, 0);
    grid->addWidget(GrBoxRecord, 1, 0);
    grid->addWidget(GrBoxTest, 2, 0);
    grid->addWidget(GrBoxChannels, 0, 1, 3, 1);
    grid->setRowStretch(3, 1);
    // Has to come last, because ShowFields writes to nearly all the controls created above.
    ShowFields(TMEKU6Fields{});
}

void TMEKU6::LoadLanguageRes()
{
    TBaseFrame::LoadLanguageRes();
    const std::pair<QWidget*, const TResString*> captions[] = {
        {GrBoxMeas, &rsCapMeasurement}, {LMeasrate, &rsCapMeasRate},   {GrBoxRecord, &rsCapRecord},
        {ChkBoxRecActive, &rsCapRecActive}, {LRecAfter, &rsCapSaveAfter}, {LRecMeas, &rsCapMeasurements},
        {LMem, &rsCapMem},               {LMemSize, &rsCapMemSize},    {GrBoxFull, &rsCapFull},
        {RBtnOverwrite, &rsCapOverwrite}, {RBtnStop, &rsCapStop},       {GrBoxChannels, &rsCapChannels},
        {LCalibration, &rsCapCalibration}, {GrBoxTest, &rsCapTest},     {ChkBoxRamp, &rsCapRamp},
    };
    for (const auto& [w, t] : captions) SetCaption(w, *t);
    for (int r = 0; r < 7; ++r) SetCaption(LRows[size_t(r)], *cRowCaptions[r]);
    for (int c = 0; c < cMEKU6Channels; ++c) {
        // The constructor fills only one of these two arrays, so SetCaption also receives the
        // pointers that were not set.
        SetCaption(LChannel[size_t(c)], *cChannelCaptions[c]);
        SetCaption(ChBoxCh[size_t(c)], *cChannelCaptions[c]);
    }
    for (int n = 0; n < 4; ++n) SetCaption(LNotes[size_t(n)], *cNotes[n]);
}

// First drops an extra item left by an earlier value, so there is at most one. A listed interval
// selects its row. An unlisted one, say 300, is appended as item 12 in internal mode; in the other
// modes it is replaced.
void TMEKU6::ShowInterval(uint32_t Interval)
{
    while (CBoxRate->count() > cMEKU6IntervalItems) CBoxRate->removeItem(cMEKU6IntervalItems);
    const int i = MEKU6IntervalIndex(Interval);
    if (i >= 0) {
        FInterval = Interval;
        CBoxRate->setCurrentIndex(i);
    } else if (Internal()) {
        FInterval = Interval;
        CBoxRate->addItem(QString::number(Interval));
        CBoxRate->setCurrentIndex(cMEKU6IntervalItems);
    } else {
        // The box offers just the listed rates here, so an unlisted interval becomes 1024, the 1/s
        // row. Fields then collects 1024 and not the loaded value.
        FInterval = 1024;
        CBoxRate->setCurrentIndex(11);
    }
}

// Works from the text and not the index, because in internal mode the box is editable and its text
// need not be an item. An exact item text gives its interval; anything else is read as a plain
// number of 1/1024 s and becomes the single extra item.
void TMEKU6::CBoxRateExit()
{
    const QString text = CBoxRate->currentText();
    for (int i = 0; i < cMEKU6IntervalItems; ++i)
        if (text == cRateItems[i]) {
            FInterval = cMEKU6Intervals[i];
            return;
        }
    int64_t n = 0;
    // 300 stays 300, while 0, 70000 or text that is no number all become 65536.
    FInterval = TryStrToInt(text.toStdString(), n) && n >= 1 && n <= 65536 ? uint32_t(n) : 65536;
    while (CBoxRate->count() > cMEKU6IntervalItems) CBoxRate->removeItem(cMEKU6IntervalItems);
    CBoxRate->addItem(QString::number(FInterval));
    CBoxRate->setCurrentIndex(cMEKU6IntervalItems);
}

// Just greys out the controls. The number in RecRate is kept, and it is still checked and
// collected while recording is off.
void TMEKU6::ChkBoxRecActiveClick()
{
    const bool on = ChkBoxRecActive->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LRecAfter, RecRate, LRecMeas}) w->setEnabled(on);
}

// Writes both limits back with the number they already hold, since their valid range depends on
// the chosen decimals. Zero point and sensitivity are left alone, as their check does not use the
// index.
void TMEKU6::CBoxDPChange(int Channel)
{
    TChannelControls& ch = Channels[size_t(Channel)];
    ch.Min->SetFloatValue(ch.Min->FloatValue());
    ch.Max->SetFloatValue(ch.Max->FloatValue());
}

void TMEKU6::ShowFields(const TMEKU6Fields& F)
{
    // The flags byte is kept whole, so that Fields and BtnDefaultClick can hand it on to the
    // codec.
    FFlagsByte = F.Flags;
    ChkBoxRamp->setChecked(F.Ramp);
    ShowInterval(F.Interval);
    RecRate->setText(QString::number(F.RecRate));
    ChkBoxRecActive->setChecked(F.RecActive);
    (F.Overwrite ? RBtnOverwrite : RBtnStop)->setChecked(true);
    ChkBoxRecActiveClick();
    for (int c = 0; c < cMEKU6Channels; ++c) {
        const TMEKU6Channel& v = F.Channels[size_t(c)];
        TChannelControls& ch = Channels[size_t(c)];
        ch.Name->setText(Q32(v.Name));
        ch.Unit->setText(Q32(v.Unit));
        // Blocked because currentIndexChanged also fires on changes by the program and would run
        // CBoxDPChange on limits that still belong to the previous data. The index is set before
        // the limits, as their check reads it.
        ch.DP->blockSignals(true);
        ch.DP->setCurrentIndex(v.DP);
        KeepStoredDP(ch.DP, v.StoredDP);
        ch.DP->blockSignals(false);
        ch.Sens->setText(Q(FloatToText(v.Sens)));
        ch.Zero->setText(Q(FloatToText(v.Zero)));
        ch.Min->SetFloatValue(v.Min);
        ch.Max->SetFloatValue(v.Max);
        // Checked only after both texts are set: each verdict uses the other edit, and an earlier
        // check would pair the new sensitivity with the old zero point.
        ch.Sens->IsValid();
        ch.Zero->IsValid();
    }
}

// Collects the page, but also changes it: the rate box is settled and names and units are
// rewritten. It is therefore not const.
TMEKU6Fields TMEKU6::Fields()
{
    // Takes over a rate that was typed but not yet confirmed; without it FInterval could still be
    // the previous one.
    CBoxRateExit();
    TMEKU6Fields f;
    f.Flags = FFlagsByte;
    f.Ramp = ChkBoxRamp->isChecked();
    f.Interval = FInterval;
    f.RecRate = uint32_t(EditNumber(RecRate));
    f.RecActive = ChkBoxRecActive->isChecked();
    f.Overwrite = RBtnOverwrite->isChecked();
    for (int c = 0; c < cMEKU6Channels; ++c) {
        TChannelControls& ch = Channels[size_t(c)];
        TMEKU6Channel& v = f.Channels[size_t(c)];
        v.Name = EditCodePoints(ch.Name);
        v.Unit = EditCodePoints(ch.Unit);
        // The page shows the name as collected, padded to four places if FShowPadded is set. The
        // collected value itself stays unpadded.
        ch.Name->setText(Q32(FShowPadded ? PadText(v.Name, 4) : v.Name));
        ch.Unit->setText(Q32(FShowPadded ? PadText(v.Unit, 4) : v.Unit));
        // A box without a selection reports -1, which counts as no decimals.
        v.DP = std::max(0, ch.DP->currentIndex());
        v.StoredDP = StoredDPOf(ch.DP);
        v.Min = ch.Min->FloatValue();
        v.Max = ch.Max->FloatValue();
        v.Sens = ch.Sens->FloatValue();
        v.Zero = ch.Zero->FloatValue();
    }
    return f;
}

// Returns -1 for an edit outside the channels, such as RecRate. Calibration is set anew in each
// pass, so it fits the returned channel and is false after -1.
int TMEKU6::ChannelOf(const TValidateEdit* Edit, bool& Calibration) const
{
    for (int c = 0; c < cMEKU6Channels; ++c) {
        const TChannelControls& ch = Channels[size_t(c)];
        Calibration = Edit == ch.Zero || Edit == ch.Sens;
        if (Calibration || Edit == ch.Min || Edit == ch.Max) return c;
    }
    return -1;
}

// Takes the number of the sender from Text and that of its partner from the control. The verdict
// on RecRate replaces the one from the base class; those on channel edits can only tighten it.
void TMEKU6::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    if (Sender == RecRate) {
        int64_t n = 0;
        Valid = TryStrToInt(Text, n) && ValidMEKU6RecRate(n);
        return;
    }
    bool calibration = false;
    const int c = ChannelOf(Sender, calibration);
    if (c < 0) return;
    double v = 0;
    // Unreadable text goes into the range check as 0; an earlier refusal still stands, because the
    // results below are combined with Valid.
    if (!TryTextToFloat(Text, v)) v = 0;
    const TChannelControls& ch = Channels[size_t(c)];
    if (calibration) {
        const double s = Sender == ch.Sens ? v : ch.Sens->FloatValue();
        const double z = Sender == ch.Zero ? v : ch.Zero->FloatValue();
        // By the notes on the page, readings go up to 1023: sensitivity 30 with zero point 1000
        // gives 31690 and fits, with zero point 1400 it gives 32090 and exceeds 32000.
        Valid = Valid && ValidMEKU6Calibration(s, z);
    } else {
        // By the rule in the notes, 3200 with one decimal gives 32000 and fits, while 3201 gives
        // 32010 and does not.
        Valid = Valid && ValidMEKU6Limit(v, ch.DP->currentIndex());
    }
}

void TMEKU6::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    // The defaults are built with the flags byte last shown, and ShowFields then stores the byte
    // they contain.
    ShowFields(MEKU6Defaults(FFlagsByte));
}

void TMEKU6::GetAddresses()
{
    TBaseFrame::GetAddresses();
    MEKU6Addresses(FModuleDataList);
}

std::string TMEKU6::GetModuleName() { return NameBytesText(); }

void TMEKU6::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(Q(LoadResText(rsLModName)));
    EdModName->setText(Q(GetModuleName()).trimmed());
    ShowFields(DecodeMEKU6(FModuleDataList));
}

void TMEKU6::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    GrBoxTest->setVisible(Internal());
    // Has to precede the use of lineEdit() below, which returns null while the box is not
    // editable.
    CBoxRate->setEditable(Internal());
    if (Internal()) {
        // Otherwise Enter would add the typed text as an item of its own, beside the one extra
        // item that CBoxRateExit manages.
        CBoxRate->setInsertPolicy(QComboBox::NoInsert);
        connect(CBoxRate->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBoxRateExit(); });
    }
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
    } else {
        DisableFrame({GrBoxMeas, GrBoxRecord, GrBoxChannels, GrBoxTest});
    }
}

// Stops at the first refused edit and brings it into view. The order is recording rate, then the
// limits of all channels, then the calibration pairs, so a bad limit of channel 4 is reported
// before a bad zero point of channel 1. The base class is asked once these have passed.
bool TMEKU6::ValidateSaveData()
{
    std::vector<TValidateEdit*> order{RecRate};
    for (auto& ch : Channels) order.insert(order.end(), {ch.Min, ch.Max});
    for (auto& ch : Channels) order.insert(order.end(), {ch.Zero, ch.Sens});
    for (TValidateEdit* e : order)
        if (!e->IsValid()) {
            BringIntoView(e);
            return false;
        }
    return TBaseFrame::ValidateSaveData();
}

void TMEKU6::GetWriteData()
{
    TBaseFrame::GetWriteData();
    // Nothing is checked at this point. Since Fields settles the controls while collecting, the
    // page shows the interval that is handed to the encoder.
    EncodeMEKU6(Fields(), Internal(), FModuleDataList);
}

} // namespace modsetup
