/*
 * Runs the settings page of a module that measures ECG, pulse or both. TMUZDFields is the hub:
 * ShowFields spreads it over the controls and Fields collects it again, while DecodeMUZD and
 * EncodeMUZD convert between it and FModuleDataList. The debug group exists in all modes, though
 * it is visible only in debug mode, because its edits also hold the record rates that the ordinary
 * combo boxes choose. Debug values are passed on for writing only when their box is ticked, and
 * that tick lasts for a single write.
 */
#include "modular_setup/frames/ui/uMUZD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"

namespace modsetup {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q32(const std::u32string& s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }

// The item order is significant, since callers use the index as the stored value or as an index
// into a rate table.
QComboBox* Combo(QWidget* Parent, const char* Name, std::initializer_list<const char*> Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Name);
    for (const char* s : Items) c->addItem(s);
    return c;
}
// Four characters is the full length of a name or unit; Fields pads shorter ones with blanks.
QLineEdit* NameEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setMaxLength(4);
    return e;
}
// The length limits only the digits, so three of them still allow 999. The real range check is
// ValidInput, which the constructor attaches.
TValidateEdit* Number(QWidget* Parent, const char* Name, int Len)
{
    auto* e = new TValidateEdit(Parent);
    e->setObjectName(Name);
    e->SetMode(vmUnsigned);
    e->setMaxLength(Len);
    return e;
}
QCheckBox* Check(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), Parent);
    c->setObjectName(Name);
    return c;
}
QSlider* Slider(QWidget* Parent, const char* Name)
{
    auto* s = new QSlider(Qt::Horizontal, Parent);
    s->setObjectName(Name);
    s->setRange(0, 31);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}
} // namespace

// The table is static because the returned span must stay valid after the call.
std::span<const language1v1::TLanguageRes> MUZDTexts()
{
    static const TDesignTexts texts{
        {"Nur EKG", "ECG only"},
        {"Nur Puls", "Pulse only"},
        {"EKG & Puls", "ECG & pulse"},
        {"Filter aus", "Filter off"},
        {"Filter 1", "Filter 1"},
        {"Messart", "Measurement type"},
        {"Speicherrate", "Storage rate"},
        {"EKG", "ECG"},
        {"Signalanpassung", "Signal adjustment"},
        {"Puls", "Pulse"},
        {"Name (gefiltert)", "Name (filtered)"},
        {"Testrampe erzeugen", "Generate test ramp"},
        {"Debug Werte schreiben", "Write debug values"},
        {"1. Kanal aktiv", "1st channel active"},
        {"2. Kanal aktiv", "2nd channel active"},
        {"1. Kanal neg. Eingang", "1st channel neg. input"},
        {"2. Kanal neg. Eingang", "2nd channel neg. input"},
        {"Recordrate", "Record rate"},
        {"Recordrate nur Puls", "Record rate pulse only"},
        {"Filtertiefe", "Filter depth"},
        {"Anzeige auf QIR / Speicherung", "Display on QIR / storage"},
        {"EKG anzeigen", "Show ECG"},
        {"Durchschn. Puls anzeigen", "Show average pulse"},
        {"Puls anzeigen", "Show pulse"},
        {"EKG speichern", "Save ECG"},
        {"Durchschn. Puls speichern", "Save average pulse"},
        {"Puls speichern", "Save pulse"},
    };
    return texts.Rows();
}

// Builds the groups, then the connections, and fills the controls from default fields at the very
// end. ShowFields touches nearly every control, so none may be created after it.
TMUZD::TMUZD(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode)
{
    setObjectName("TMUZD");
    auto* grid = new QGridLayout(Body);

    GrBoxMeas = new QGroupBox("Messung", Body);
    auto* lm = new QGridLayout(GrBoxMeas);
    LRateValue = new QLabel("200 Hz", GrBoxMeas);
    CBoxMeasType = Combo(GrBoxMeas, "CBoxMeasType", {"Nur EKG", "Nur Puls", "EKG & Puls"});
    CBoxFilter = Combo(GrBoxMeas, "CBoxFilter", {"Filter aus", "Filter 1"});
    lm->addWidget(new QLabel("Messrate", GrBoxMeas), 0, 0);
    lm->addWidget(LRateValue, 0, 1);
    lm->addWidget(new QLabel("Messart", GrBoxMeas), 1, 0);
    lm->addWidget(CBoxMeasType, 1, 1);
    lm->addWidget(CBoxFilter, 2, 1);
    // Both combo boxes share one handler, which looks only at the measurement type; a change of
    // filter alone leaves the visibility as it was.
    connect(CBoxMeasType, &QComboBox::currentIndexChanged, this, [this] { CBoxMeasTypeChange(); });
    connect(CBoxFilter, &QComboBox::currentIndexChanged, this, [this] { CBoxMeasTypeChange(); });

    GrBoxRecord = new QGroupBox("Record", Body);
    auto* lr = new QGridLayout(GrBoxRecord);
    ChkBoxRecActive = Check(GrBoxRecord, "ChkBoxRecActive", "Modul speichert");
    LRecRate = new QLabel("Speicherrate", GrBoxRecord);
    CBoxRecRate = Combo(GrBoxRecord, "CBoxRecRate", {"    200/s", "    100/s", "      50/s"});
    CBoxRecRateHRonly = Combo(GrBoxRecord, "CBoxRecRateHRonly", {"      1/s", "alle 10s", "alle 30s", "alle 60s"});
    // The sizes are not in ascending order, and must not be sorted: the index itself is what
    // MemSize stores, so 8 million is 1 and 4 million is 2.
    CBoxMemSize = Combo(GrBoxRecord, "CBoxMemSize", {"  1 Mio. Messwerte", "  8 Mio. Messwerte", "  4 Mio. Messwerte"});
    LMemSize = new QLabel(GrBoxRecord);
    LMemSize->setObjectName("LMemSize");
    auto* full = new QGroupBox("Verhalten bei vollem Speicher", GrBoxRecord);
    auto* lf = new QVBoxLayout(full);
    RBtnOverwrite = new QRadioButton(QString::fromUtf8("fährt weiter (älteste Messdaten werden überschrieben)"), full);
    RBtnOverwrite->setToolTip(QString::fromUtf8("Achtung: Auch nicht ausgelesene Daten werden überschrieben!"));
    RBtnStop = new QRadioButton(QString::fromUtf8("stoppt und hält alle anderen Module auch an"), full);
    RBtnStop->setToolTip(QString::fromUtf8("Vorsicht: Nicht gelesene Daten belegen immer Speicher"));
    lf->addWidget(RBtnOverwrite);
    lf->addWidget(RBtnStop);
    lr->addWidget(ChkBoxRecActive, 0, 0, 1, 2);
    lr->addWidget(LRecRate, 1, 0);
    lr->addWidget(CBoxRecRate, 1, 1);
    lr->addWidget(CBoxRecRateHRonly, 2, 1);
    lr->addWidget(new QLabel(QString::fromUtf8("Speichergrösse"), GrBoxRecord), 3, 0);
    lr->addWidget(CBoxMemSize, 3, 1);
    lr->addWidget(LMemSize, 4, 1);
    lr->addWidget(full, 5, 0, 1, 2);
    // A click signal is not sent by setChecked, which is why ShowFields calls the handler itself.
    connect(ChkBoxRecActive, &QCheckBox::clicked, this, [this] { ChkBoxRecActiveClick(); });
    // The choice is copied into the debug edit, and Fields reads the rate from there, not from the
    // combo box. Without this connection a newly chosen rate would never be saved.
    connect(CBoxRecRate, &QComboBox::activated, this,
            [this](int i) { EdRecRate->setText(QString::number(cMUZDRecRates[i])); });
    // Works like the connection above, with the pulse rates going to their own edit.
    connect(CBoxRecRateHRonly, &QComboBox::activated, this,
            [this](int i) { EdRecRateHRonly->setText(QString::number(cMUZDPulseRates[i])); });

    GrBoxECG = new QGroupBox("EKG", Body);
    auto* le = new QGridLayout(GrBoxECG);
    EdECG1Name = NameEdit(GrBoxECG, "EdECG1Name");
    EdECG1Unit = NameEdit(GrBoxECG, "EdECG1Unit");
    OvcZero0 = Slider(GrBoxECG, "OvcZero0");
    OvcSens0 = Slider(GrBoxECG, "OvcSens0");
    LZero = new QLabel(GrBoxECG);
    LZero->setObjectName("LZero");
    LSens = new QLabel(GrBoxECG);
    LSens->setObjectName("LSens");
    le->addWidget(new QLabel("Name", GrBoxECG), 0, 0);
    le->addWidget(EdECG1Name, 0, 1);
    le->addWidget(new QLabel("Einheit", GrBoxECG), 1, 0);
    le->addWidget(EdECG1Unit, 1, 1);
    le->addWidget(new QLabel("Signalanpassung", GrBoxECG), 2, 0, 1, 2);
    le->addWidget(LZero, 3, 0);
    le->addWidget(OvcZero0, 3, 1);
    le->addWidget(LSens, 4, 0);
    le->addWidget(OvcSens0, 4, 1);
    connect(OvcZero0, &QSlider::valueChanged, this, [this] { OvcZero0Change(); });
    connect(OvcSens0, &QSlider::valueChanged, this, [this] { OvcSens0Change(); });

    GrBoxHR = new QGroupBox("Puls", Body);
    auto* lh = new QGridLayout(GrBoxHR);
    EdHRAVGName = NameEdit(GrBoxHR, "EdHRAVGName");
    EdHRName = NameEdit(GrBoxHR, "EdHRName");
    EdHRUnit = NameEdit(GrBoxHR, "EdHRUnit");
    lh->addWidget(new QLabel("Name (gefiltert)", GrBoxHR), 0, 0);
    lh->addWidget(EdHRAVGName, 0, 1);
    lh->addWidget(new QLabel("Name", GrBoxHR), 1, 0);
    lh->addWidget(EdHRName, 1, 1);
    lh->addWidget(new QLabel("Einheit", GrBoxHR), 2, 0);
    lh->addWidget(EdHRUnit, 2, 1);

    GrBoxDebug = new QGroupBox("Debug", Body);
    GrBoxDebug->setObjectName("GrBoxDebug");
    auto* ld = new QGridLayout(GrBoxDebug);
    ChkBoxRamp = Check(GrBoxDebug, "ChkBoxRamp", "Testrampe erzeugen");
    CBoxWriteDebug = Check(GrBoxDebug, "CBoxWriteDebug", "Debug Werte schreiben");
    MeasRate = Number(GrBoxDebug, "MeasRate", 5);
    EdRecRate = Number(GrBoxDebug, "EdRecRate", 3);
    EdRecRateHRonly = Number(GrBoxDebug, "EdRecRateHRonly", 5);
    EdFilter = Number(GrBoxDebug, "EdFilter", 3);
    ChkBCH1 = Check(GrBoxDebug, "ChkBCH1", "1. Kanal aktiv");
    ChkBCH2 = Check(GrBoxDebug, "ChkBCH2", "2. Kanal aktiv");
    ChkBoxNeg1 = Check(GrBoxDebug, "ChkBoxNeg1", "1. Kanal neg. Eingang");
    ChkBoxNeg2 = Check(GrBoxDebug, "ChkBoxNeg2", "2. Kanal neg. Eingang");
    EdECG2Name = NameEdit(GrBoxDebug, "EdECG2Name");
    EdECG2Unit = NameEdit(GrBoxDebug, "EdECG2Unit");
    Zero1 = new QSpinBox(GrBoxDebug);
    Zero1->setObjectName("Zero1");
    Sens1 = new QSpinBox(GrBoxDebug);
    Sens1->setObjectName("Sens1");
    for (QSpinBox* s : {Zero1, Sens1}) {
        s->setRange(0, 31);
        s->findChild<QLineEdit*>()->setReadOnly(true); // stepped only
    }
    // These eight rows start below the two check boxes and fill grid rows 2 to 9. The display
    // group in column 2 begins at row 4 and spans six rows, so both end level.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Messrate", MeasRate},       {"Recordrate", EdRecRate}, {"Recordrate nur Puls", EdRecRateHRonly},
        {"Filtertiefe", EdFilter},    {"Name", EdECG2Name},      {"Einheit", EdECG2Unit},
        {"Nullpunkt", Zero1},         {"Empfindlichkeit", Sens1}};
    ld->addWidget(ChkBoxRamp, 0, 0, 1, 2);
    ld->addWidget(CBoxWriteDebug, 1, 0, 1, 2);
    int r = 2;
    for (auto [caption, w] : rows) {
        ld->addWidget(new QLabel(caption, GrBoxDebug), r, 0);
        ld->addWidget(w, r++, 1);
    }
    ld->addWidget(ChkBCH1, 0, 2);
    ld->addWidget(ChkBCH2, 1, 2);
    ld->addWidget(ChkBoxNeg1, 2, 2);
    ld->addWidget(ChkBoxNeg2, 3, 2);
    auto* show = new QGroupBox("Anzeige auf QIR / Speicherung", GrBoxDebug);
    auto* ls = new QVBoxLayout(show);
    // The order here is the bit order of the Display byte: showing ECG is bit 0, storing pulse is
    // bit 5. ShowFields and Fields both depend on it.
    const char* const showNames[6][2] = {{"ChkBoxShowECG", "EKG anzeigen"},     {"ChkBoxShowMW", "Durchschn. Puls anzeigen"},
                                         {"ChkBoxShowHR", "Puls anzeigen"},     {"ChkBoxRecECG", "EKG speichern"},
                                         {"ChkBoxRecMW", "Durchschn. Puls speichern"}, {"ChkBoxRecHR", "Puls speichern"}};
    for (size_t i = 0; i < 6; ++i) {
        ChkBoxShow[i] = Check(show, showNames[i][0], showNames[i][1]);
        ls->addWidget(ChkBoxShow[i]);
    }
    ld->addWidget(show, 4, 2, 6, 1);
    for (TValidateEdit* e : {MeasRate, EdRecRate, EdRecRateHRonly, EdFilter})
        e->OnValidInput = [this](TValidateEdit* snd, std::string& t, bool& x, bool& v) { ValidInput(snd, t, x, v); };
    for (QCheckBox* c : {ChkBCH2, ChkBoxShow[3]}) connect(c, &QCheckBox::clicked, this, [this] { ChkBoxRecActiveClick(); });

    grid->addWidget(GrBoxMeas, 0, 0);
    grid->addWidget(GrBoxRecord, 1, 0, 2, 1);
    grid->addWidget(GrBoxECG, 0, 1);
    grid->addWidget(GrBoxHR, 1, 1);
    grid->addWidget(GrBoxDebug, 0, 2, 3, 1);
    grid->setRowStretch(3, 1);
    ShowFields(TMUZDFields{});
}

// A pulse-only measurement uses the slow rates, the other types the rates per second, so one of
// the two combo boxes is visible at a time. The filter is hidden for ECG alone. Hidden choices
// keep their value and are still collected by Fields.
void TMUZD::CBoxMeasTypeChange()
{
    const int t = CBoxMeasType->currentIndex();
    CBoxRecRateHRonly->setVisible(t == mtPulseOnly);
    CBoxRecRate->setVisible(t != mtPulseOnly);
    CBoxFilter->setVisible(t != mtECGOnly);
}

void TMUZD::ChkBoxRecActiveClick()
{
    const bool on = ChkBoxRecActive->isChecked();
    // Both rate boxes are switched, including the one currently hidden, so the state is right when
    // the measurement type changes.
    for (QWidget* w : std::initializer_list<QWidget*>{LRecRate, CBoxRecRate, CBoxRecRateHRonly}) w->setEnabled(on);
}

// The slider runs from 0 to 31 but is shown around its middle: 0 reads -15, 15 reads 0 and 31
// reads 16.
void TMUZD::OvcZero0Change() { LZero->setText(ResText(rsCapZero) + QString::number(OvcZero0->value() - 15)); }
void TMUZD::OvcSens0Change() { LSens->setText(ResText(rsCapSens) + QString::number(OvcSens0->value())); }

// Shows a complete set of fields and brings the dependent parts into line. Handlers tied to user
// clicks are called directly, since setting a control from code does not trigger them.
void TMUZD::ShowFields(const TMUZDFields& F)
{
    // The flags byte has no control of its own; it is kept here and handed back unchanged by
    // Fields.
    FFlagsByte = F.Flags;
    CBoxMeasType->setCurrentIndex(F.MeasType);
    CBoxFilter->setCurrentIndex(F.Filter1 ? 1 : 0);
    CBoxMeasTypeChange();
    // Setting the index does not send the activated signal, so the debug edit is not overwritten.
    // It gets the exact rate further down, and a rate without an item of its own therefore
    // survives.
    CBoxRecRate->setCurrentIndex(MUZDRecRateItem(F.RecRate));
    CBoxRecRateHRonly->setCurrentIndex(MUZDPulseRateItem(F.PulseRate));
    ChkBoxRecActive->setChecked(F.RecActive);
    (F.Overwrite ? RBtnOverwrite : RBtnStop)->setChecked(true);
    ChkBoxRecActiveClick();
    CBoxMemSize->setCurrentIndex(F.MemSize);
    LMemSize->setText(CBoxMemSize->currentText());
    EdECG1Name->setText(Q32(F.ECG1Name));
    EdECG1Unit->setText(Q32(F.ECG1Unit));
    EdECG2Name->setText(Q32(F.ECG2Name));
    EdECG2Unit->setText(Q32(F.ECG2Unit));
    EdHRAVGName->setText(Q32(F.HRAVGName));
    EdHRName->setText(Q32(F.HRName));
    EdHRUnit->setText(Q32(F.HRUnit));
    OvcZero0->setValue(F.ZeroSlider);
    OvcSens0->setValue(F.SensSlider);
    // The sliders report only a change of value. Without these calls the labels would stay empty
    // or out of date when the new value equals the old one.
    OvcZero0Change();
    OvcSens0Change();
    // Showing data withdraws the permission to write debug values, so it has to be given afresh.
    CBoxWriteDebug->setChecked(false);
    ChkBoxRamp->setChecked(F.Ramp);
    MeasRate->setText(QString::number(F.MeasRate));
    EdRecRate->setText(QString::number(F.RecRate));
    EdRecRateHRonly->setText(QString::number(F.PulseRate));
    EdFilter->setText(QString::number(F.Filter));
    Sens1->setValue(F.Sens1);
    Zero1->setValue(F.Zero1);
    QCheckBox* inputs[] = {ChkBCH1, ChkBCH2, ChkBoxNeg1, ChkBoxNeg2};
    // Bits 0 and 1 are the two active channels, bits 2 and 3 their negative inputs. A value of 5,
    // 1 + 4, ticks channel 1 active and its negative input.
    for (int i = 0; i < 4; ++i) inputs[i]->setChecked((F.Inputs >> i) & 1);
    for (size_t i = 0; i < 6; ++i) ChkBoxShow[i]->setChecked((F.Display >> i) & 1);
}

// Collects the page, but is not a pure read: the names and units are padded in the edits as well.
TMUZDFields TMUZD::Fields()
{
    TMUZDFields f;
    f.Flags = FFlagsByte;
    f.Ramp = ChkBoxRamp->isChecked();
    f.MeasRate = uint32_t(EditNumber(MeasRate));
    // Both rates come from the debug edits in every mode, since the combo boxes write their choice
    // there.
    f.RecRate = uint32_t(EditNumber(EdRecRate));
    f.PulseRate = uint32_t(EditNumber(EdRecRateHRonly));
    f.RecActive = ChkBoxRecActive->isChecked();
    f.Overwrite = RBtnOverwrite->isChecked();
    // No selection gives index -1, which would turn into 255 in a byte; it is taken as the first
    // item instead.
    f.MemSize = uint8_t(std::max(0, CBoxMemSize->currentIndex()));
    QCheckBox* inputs[] = {ChkBCH1, ChkBCH2, ChkBoxNeg1, ChkBoxNeg2};
    f.Inputs = 0;
    for (int i = 0; i < 4; ++i) f.Inputs |= uint8_t(inputs[i]->isChecked() << i);
    f.Display = 0;
    // The inverse of ShowFields: box i sets bit i, so the first and the fourth box together give 1
    // + 8 = 9.
    for (size_t i = 0; i < 6; ++i) f.Display |= uint8_t(ChkBoxShow[i]->isChecked() << i);
    f.MeasType = TMUZDMeasType(std::max(0, CBoxMeasType->currentIndex()));
    f.Filter1 = CBoxFilter->currentIndex() == 1;
    f.ZeroSlider = OvcZero0->value();
    f.SensSlider = OvcSens0->value();
    f.Sens1 = uint8_t(Sens1->value());
    f.Zero1 = uint8_t(Zero1->value());
    // The cast keeps the low eight bits, so 300 would become 44; ValidInput holds this edit to
    // ValidMUZDByte.
    f.Filter = uint8_t(EditNumber(EdFilter));
    // Fills a short entry with blanks up to four characters, so "HR" gains two, and writes the
    // result back so that the edit shows what is collected. Longer text is not cut here; the
    // edit's own length limit covers that.
    auto take = [](QLineEdit* e) {
        std::u32string s = EditCodePoints(e);
        if (s.size() < 4) s.resize(4, U' ');
        e->setText(QString::fromUcs4(s.data(), qsizetype(s.size())));
        return s;
    };
    f.ECG1Name = take(EdECG1Name);
    f.ECG1Unit = take(EdECG1Unit);
    f.ECG2Name = take(EdECG2Name);
    f.ECG2Unit = take(EdECG2Unit);
    f.HRAVGName = take(EdHRAVGName);
    f.HRName = take(EdHRName);
    f.HRUnit = take(EdHRUnit);
    return f;
}

// For the four debug edits the verdict of the base class is replaced, not combined: the text must
// be a whole number and pass the check for its kind. For any other sender the base verdict stands.
void TMUZD::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    int64_t n = 0;
    const bool number = TryStrToInt(Text, n);
    if (Sender == MeasRate || Sender == EdRecRateHRonly) Valid = number && ValidMUZDMeasRate(n);
    if (Sender == EdRecRate || Sender == EdFilter) Valid = number && ValidMUZDByte(n);
}

// Works on the collected fields and shows them once at the end, which also rebuilds the labels and
// clears the tick for debug writing.
void TMUZD::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    // What the defaults leave alone stays as entered.
    TMUZDFields d = Fields();
    const TMUZDFields defaults;
    d.MeasRate = defaults.MeasRate;
    d.MeasType = defaults.MeasType;
    d.RecActive = true;
    d.Overwrite = false;
    d.RecRate = defaults.RecRate;
    d.PulseRate = defaults.PulseRate;
    d.ECG1Name = defaults.ECG1Name, d.ECG1Unit = defaults.ECG1Unit;
    d.HRName = defaults.HRName, d.HRAVGName = defaults.HRAVGName, d.HRUnit = defaults.HRUnit;
    // The middle position reads as zero 0 on the one slider and as sensitivity 15 on the other.
    d.ZeroSlider = d.SensSlider = 15;
    // Sets bits 0 and 2, channel 1 active with its negative input, and leaves the two bits of
    // channel 2 as they are.
    d.Inputs |= 5;
    ShowFields(d);
}

void TMUZD::GetAddresses()
{
    TBaseFrame::GetAddresses();
    MUZDAddresses(FModuleDataList);
}

std::string TMUZD::GetModuleName() { return NameBytesText(); }

void TMUZD::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(Q(LoadResText(rsLModName)));
    // The name is trimmed for display, so padding blanks do not appear in the edit.
    EdModName->setText(Q(GetModuleName()).trimmed());
    ShowFields(DecodeMUZD(FModuleDataList));
}

void TMUZD::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    GrBoxDebug->setVisible(FCustomerCode == TAccessMode::Debug);
    const bool normal = FCustomerCode == TAccessMode::Normal;
    const bool readOnly = FCustomerCode == TAccessMode::ReadOnly;
    // Exactly one of the two is shown: the label in normal and read-only mode, the combo box in
    // the others.
    CBoxMemSize->setVisible(!normal && !readOnly);
    LMemSize->setVisible(normal || readOnly);
    if (readOnly)
        DisableFrame({GrBoxMeas, GrBoxRecord, GrBoxECG, GrBoxHR, GrBoxDebug});
    else
        BtnDefault->setEnabled(true);
}

// The debug fields are checked only where they are written.
bool TMUZD::ValidateSaveData()
{
    // Stops at the first refused edit and puts the focus there. Without the tick these edits do
    // not hold up saving, and the base class alone decides.
    if (CBoxWriteDebug->isChecked())
        for (TValidateEdit* e : {MeasRate, EdRecRate, EdRecRateHRonly, EdFilter})
            if (!e->IsValid()) {
                e->setFocus();
                return false;
            }
    return TBaseFrame::ValidateSaveData();
}

void TMUZD::GetWriteData()
{
    TBaseFrame::GetWriteData();
    // The tick is passed to the encoder first and cleared afterwards; the other way round, debug
    // values would never be written. The next write needs a new tick.
    EncodeMUZD(Fields(), CBoxWriteDebug->isChecked(), FModuleDataList);
    CBoxWriteDebug->setChecked(false);
}

} // namespace modsetup
