// The humidity frame of layout 1.24.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uMR59Data.h"
#include "modular_setup/frames/ui/uMQel2.h"

namespace modsetup {

namespace {
// The constructor writes the same German words straight into the captions, and LoadLanguageRes
// replaces them later. The range, sensor, kind and message texts have no fixed caption and are
// looked up at the moment they are shown.
TResString rsNow("Momentanwert"), rsAverage("Durchschnitt"), rsNameActive("Name       Aktiv"), rsActive("Aktiv"),
    rsHum1("Hum1 (statt Qel2)"), rsEvents("Ereignis-Steuerung"), rsTriggers("löst aus wenn:"),
    rsLarger("grösser als:"), rsSmaller("kleiner als:"),
    rsHumFixed("Der Feuchtekanal kann nur via die Recordrate manipuliert werden"),
    rsOnlyAboveOne("Dieser Kanal kann nur bei Recordrate > 1 manipuliert werden"),
    rsOnlyAtOne("Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden"), rsRange("Bereich "),
    rsDPNote(" (Dezimalpunkt berücksichtigen)"), rsSensorOff("Der Sensor ist nicht aktiviert!"),
    rsKindOff("Der Kanal ist nicht aktiviert!");

// Each row ties a string, by its address, to its German and its English wording. Minimum and
// Maximum have no row, so those two labels keep the text given in the constructor.
const language1v1::TLanguageRes cTexts[] = {
    {&rsNow, "Momentanwert", "Instantaneous value"},
    {&rsAverage, "Durchschnitt", "Average"},
    {&rsNameActive, "Name       Aktiv", "Name       Active"},
    {&rsActive, "Aktiv", "Active"},
    {&rsHum1, "Hum1 (statt Qel2)", "Hum1 (instead of Qel2)"},
    {&rsEvents, "Ereignis-Steuerung", "Event control"},
    {&rsTriggers, "löst aus wenn:", "Triggers if:"},
    {&rsLarger, "grösser als:", "larger than:"},
    {&rsSmaller, "kleiner als:", "smaller than:"},
    {&rsHumFixed, "Der Feuchtekanal kann nur via die Recordrate manipuliert werden",
     "The humidity channel can only be manipulated via the record rate"},
    {&rsOnlyAboveOne, "Dieser Kanal kann nur bei Recordrate > 1 manipuliert werden",
     "This channel can only be manipulated when the record rate is > 1"},
    {&rsOnlyAtOne, "Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden",
     "This channel can only be manipulated when the record rate = 1"},
    {&rsRange, "Bereich ", "Range"},
    {&rsDPNote, " (Dezimalpunkt berücksichtigen)", "(Take decimal point into account)"},
    {&rsSensorOff, "Der Sensor ist nicht aktiviert!", "The sensor is not activated!"},
    {&rsKindOff, "Der Kanal ist nicht aktiviert!", "The channel is not activated!"},
};

// The first index is the channel, 0 for humidity and 1 for temperature; the second is momentary
// value, average, minimum, maximum. These become object names, and ValidateSaveData finds a
// refused control by object name, so renaming one here can break that lookup.
const char* const cNameEdits[2][4] = {{"EdHumName", "EdHumAVG", "EdHumMin", "EdHumMax"},
                                      {"EdTempName", "EdTempAVG", "EdTempMin", "EdTempMax"}};
// Same index order as cNameEdits, so one pair of indices gives a name edit and the box beside it.
const char* const cBoxes[2][4] = {{"CBoxHumNow", "CBoxHumAvg", "CBoxHumMin", "CBoxHumMax"},
                                  {"CBoxTempNow", "CBoxTempAvg", "CBoxTempMin", "CBoxTempMax"}};

QString U(const char* s) { return QString::fromUtf8(s); }
QString R(const TResString& s) { return QString::fromStdString(LoadResText(s)); }
QString Q32(const std::u32string& s) { return QString::fromStdU32String(s); }

// An entry that EditValue refuses becomes NaN instead of 0, so an empty or broken field cannot
// pass for a real limit of zero. NaN compares false with every number, which code using these
// values has to allow for.
double Number(const TValidateEdit* Edit)
{
    double v = 0;
    return EditValue(Edit, v) ? v : std::nan("");
}
} // namespace

std::span<const language1v1::TLanguageRes> Qel2_3Texts()
{
    // The rows are static because the returned span only points at them; a local vector would be
    // gone when the caller reads it. They are joined once, on the first call.
    static const std::vector<language1v1::TLanguageRes> rows =
        JoinTexts({FrameCaptionTexts(), Qel2TitleTexts(), cTexts});
    return rows;
}

// Hum and Temp are built on GrBoxChannels, so that member has to be declared before them: C++
// initialises members in declaration order, not in the order of this list. The body then lays out
// the groups, connects the handlers and fills in the defaults last.
TMQel2_3::TMQel2_3(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                   const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TRecordFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cOneChannelRates),
      CBoxMemSize(new QComboBox(Rec.GrBoxRecord)), GrBoxChannels(new QGroupBox(Body)),
      GrBoxEvents(new QGroupBox(Body)), Hum(this, GrBoxChannels, "Hum", 3), Temp(this, GrBoxChannels, "Temp", 3)
{
    setObjectName("TMQel2_3");
    Rec.RecRate->setToolTip("Bereich 1 ..256");
    CBoxMemSize->setObjectName("CBoxMemSize");
    for (const char* s : cQel2MemSizes) CBoxMemSize->addItem(U(s));
    // The cast is unchecked and relies on the record group having a grid layout. The combo box
    // takes row 1 from column 1 on, three columns wide.
    static_cast<QGridLayout*>(Rec.GrBoxRecord->layout())->addWidget(CBoxMemSize, 1, 1, 1, 3);

    // ---- channels: four names with their value-kind boxes per channel ----
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* cg = new QGridLayout(GrBoxChannels);
    const char* rows[4] = {"Momentanwert", "Durchschnitt", "Minimum", "Maximum"};
    for (int r = 0; r < 4; ++r) {
        LRows[r] = new QLabel(U(rows[r]), GrBoxChannels);
        cg->addWidget(LRows[r], r + 2, 0);
    }
    TChannelControls* chans[2] = {&Hum, &Temp};
    for (int c = 0; c < 2; ++c) {
        TChannelControls& ch = *chans[c];
        // Each channel takes two columns, names on the left and boxes on the right: humidity gets
        // columns 1 and 2, temperature 3 and 4. Column 0 holds the row labels.
        const int col = 1 + 2 * c;
        ch.Name->setObjectName(cNameEdits[c][0]);
        ch.Unit->setObjectName(c == 0 ? "EdHumUnit" : "EdTempUnit");
        ch.LName->hide();
        cg->addWidget(ch.LTitle, 0, col, 1, 2);
        LHeads[c] = new QLabel(U("Name       Aktiv"), GrBoxChannels);
        cg->addWidget(LHeads[c], 1, col, 1, 2);
        TValidateEdit** names = c == 0 ? HumNames : TempNames;
        TFocusToggleBox** boxes = c == 0 ? HumBoxes : TempBoxes;
        for (int n = 0; n < 4; ++n) {
            // The first name is the edit the channel column already owns; the other three are
            // created here. HumNames[0] and Hum.Name are therefore the same widget, and likewise
            // for temperature.
            TValidateEdit* e = n == 0 ? ch.Name : new TValidateEdit(GrBoxChannels);
            if (n > 0) {
                e->setObjectName(cNameEdits[c][n]);
                e->setMaxLength(3);
                UseNameKeyFilter(e);
            }
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance("WWWWW"));
            names[n] = e;
            cg->addWidget(e, n + 2, col);
            boxes[n] = new TFocusToggleBox(QString(), GrBoxChannels);
            boxes[n]->setObjectName(cBoxes[c][n]);
            // Entering the box is what triggers the change: BoxEntered decides whether the state
            // may flip and otherwise explains why not.
            boxes[n]->OnEnter = [this](TFocusToggleBox* b) { BoxEntered(b); };
            cg->addWidget(boxes[n], n + 2, col + 1);
        }
        // The tab key walks each channel downwards, from a name to its box and on to the next
        // name, instead of following the order of creation.
        for (int n = 0; n < 4; ++n) {
            QWidget::setTabOrder(names[n], boxes[n]);
            if (n < 3) QWidget::setTabOrder(boxes[n], names[n + 1]);
        }
        // Unit, minimum, maximum and decimal point go to rows 6 to 9, below the four name rows 2
        // to 5.
        int r = 6;
        for (QWidget* w : {static_cast<QWidget*>(ch.Unit), static_cast<QWidget*>(ch.Min),
                           static_cast<QWidget*>(ch.Max), static_cast<QWidget*>(ch.CBoxDP)})
            cg->addWidget(w, r++, col, 1, 2);
        r = 6;
        // One set of labels in column 0 serves both channels, so the temperature labels are hidden
        // rather than placed.
        for (QLabel* l : {ch.LUnit, ch.LMin, ch.LMax, ch.LDP}) {
            if (c == 0) cg->addWidget(l, r++, 0);
            else l->hide();
        }
        for (TValidateEdit* e : {ch.Min, ch.Max}) {
            e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& x, bool& v) { ValidInput(s, t, x, v); };
            connect(e, &QLineEdit::textChanged, e, [e] { e->IsValid(); });
        }
        // Capturing ch by reference is sound after the loop ends, because it refers to the member
        // Hum or Temp and not to a loop variable.
        connect(ch.CBoxDP, &QComboBox::currentIndexChanged, this, [this, &ch] { DPChanged(ch); });
        connect(ch.Unit, &QLineEdit::textChanged, this, [this] { ShowEventUnits(); });
    }
    CBoxHum1 = new QCheckBox(U("Hum1 (statt Qel2)"), GrBoxChannels);
    CBoxHum1->setObjectName("CBoxHum1");
    cg->addWidget(CBoxHum1, 10, 0, 1, 5);
    auto* sensors = new QGridLayout;
    cg->addLayout(sensors, 11, 0, 1, 5);
    LSensor = new QLabel("Sensor", GrBoxChannels);
    LActive = new QLabel(U("Aktiv"), GrBoxChannels);
    sensors->addWidget(LSensor, 0, 0);
    sensors->addWidget(LActive, 1, 0);
    for (int i = 0; i < 8; ++i) {
        LSensorNo[i] = new QLabel(QString(" %1").arg(i + 1), GrBoxChannels);
        sensors->addWidget(LSensorNo[i], 0, i + 1);
        ChkBCH[i] = new QCheckBox(GrBoxChannels);
        ChkBCH[i]->setObjectName(QString("ChkBCH%1").arg(i + 1));
        sensors->addWidget(ChkBCH[i], 1, i + 1);
        // Either event may point at the sensor just switched, so both are checked again.
        connect(ChkBCH[i], &QCheckBox::toggled, this, [this] {
            CheckSensor(0);
            CheckSensor(1);
        });
    }
    cg->setRowStretch(12, 1);

    // ---- events ----
    GrBoxEvents->setObjectName("GrBoxEvents");
    auto* eg = new QGridLayout(GrBoxEvents);
    for (int e = 0; e < 2; ++e) {
        const QString n = QString::number(e + 1);
        // Each event takes three grid rows: rows 0 to 2 for the first, 3 to 5 for the second.
        const int r = 3 * e;
        CBoxEvSens[e] = new QComboBox(GrBoxEvents);
        CBoxEvSens[e]->setObjectName("CBoxEv" + n + "Sens");
        // The items read 1 to 8 while the fields store the item index, so sensor 3 is held as 2.
        for (int s = 1; s <= 8; ++s) CBoxEvSens[e]->addItem(QString::number(s));
        CBoxEv[e] = new QComboBox(GrBoxEvents);
        CBoxEv[e]->setObjectName("CBoxEv" + n);
        // The item order matters: ShowEventUnits takes the first four kinds as humidity and the
        // later ones as temperature.
        for (const char* k : cQel2EventKinds) CBoxEv[e]->addItem(U(k));
        LTriggers[e] = new QLabel(U("löst aus wenn:"), GrBoxEvents);
        CBoxBig[e] = new QCheckBox(U("grösser als:"), GrBoxEvents);
        CBoxBig[e]->setObjectName("CBoxA" + n + "1");
        CBoxSma[e] = new QCheckBox(U("kleiner als:"), GrBoxEvents);
        CBoxSma[e]->setObjectName("CBoxA" + n + "2");
        EdBig[e] = new TValidateEdit(GrBoxEvents);
        EdBig[e]->setObjectName("EdA" + n + "Big");
        EdSma[e] = new TValidateEdit(GrBoxEvents);
        EdSma[e]->setObjectName("EdA" + n + "Sma");
        LUnitBig[e] = new QLabel(GrBoxEvents);
        LUnitSma[e] = new QLabel(GrBoxEvents);
        // Why a choice of the event is red, under the choices.
        LEvHint[e] = new QLabel(GrBoxEvents);
        LEvHint[e]->setObjectName("LEv" + n + "Hint");
        LEvHint[e]->setStyleSheet("color: red;");
        LEvHint[e]->setWordWrap(true);
        LEvHint[e]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        LEvHint[e]->hide();
        for (TValidateEdit* t : {EdBig[e], EdSma[e]}) {
            t->SetMode(vmFloat);
            t->setMaxLength(6);
            t->setMaximumWidth(t->fontMetrics().horizontalAdvance("-000000"));
            t->OnValidInput = [this](TValidateEdit* s, std::string& x, bool& c, bool& v) { ValidInput(s, x, c, v); };
            connect(t, &QLineEdit::textChanged, t, [t] { t->IsValid(); });
        }
        eg->addWidget(CBoxEvSens[e], r, 0);
        eg->addWidget(CBoxEv[e], r, 1);
        eg->addWidget(LTriggers[e], r, 2, 1, 3);
        eg->addWidget(CBoxBig[e], r + 1, 2);
        eg->addWidget(EdBig[e], r + 1, 3);
        eg->addWidget(LUnitBig[e], r + 1, 4);
        eg->addWidget(CBoxSma[e], r + 2, 2);
        eg->addWidget(EdSma[e], r + 2, 3);
        eg->addWidget(LUnitSma[e], r + 2, 4);
        eg->addWidget(LEvHint[e], r + 1, 0, 2, 2);
        // The activated signal comes from a choice by the user, not from setCurrentIndex.
        // ShowFields therefore has to run these checks itself after it has set the choices.
        connect(CBoxEvSens[e], &QComboBox::activated, this, [this, e] { CheckSensor(e); });
        connect(CBoxEv[e], &QComboBox::activated, this, [this, e] { CheckKind(e); });
    }
    eg->setColumnStretch(5, 1);

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 2, 0);
    grid->addWidget(GrBoxEvents, 3, 0);
    grid->addWidget(Rec.GrBoxTest, 4, 0);
    grid->addWidget(GrBoxChannels, 0, 1, 5, 1);
    grid->setRowStretch(5, 1);

    connect(Rec.RecRate, &QLineEdit::textChanged, this, [this] { RecRateChange(); });
    // This has to stay at the end: filling the controls fires the connected handlers, and those
    // read the sensor boxes, event choices and labels, which must all exist by then.
    TQel2_3Fields d;
    Qel2_3Defaults(d);
    ShowFields(d);
}

// Hidden while its controls still live: the focus leaving an edit checks it
// through the frame.
TMQel2_3::~TMQel2_3() { hide(); }

// Gathers the whole page into one value, which the checks, the event verdicts and the encoder work
// on. It accepts unfinished input: numbers that cannot be read come back as NaN, and a combo box
// without a selection, index -1, counts as item 0.
TQel2_3Fields TMQel2_3::Fields() const
{
    TQel2_3Fields f;
    f.Record = Rec.Settings(FCFG);
    f.MemSize = std::max(0, CBoxMemSize->currentIndex());
    for (int i = 0; i < 8; ++i)
        if (ChkBCH[i]->isChecked()) f.Sensors |= uint8_t(1 << i);
    f.Hum1 = CBoxHum1->isChecked();
    for (int e = 0; e < 2; ++e) {
        auto& ev = f.Events[size_t(e)];
        ev.Kind = std::max(0, CBoxEv[e]->currentIndex());
        ev.Sensor = std::max(0, CBoxEvSens[e]->currentIndex());
        ev.Below = CBoxSma[e]->isChecked();
        ev.Above = CBoxBig[e]->isChecked();
        // The "smaller than" edit is the lower threshold and the "larger than" edit the upper one;
        // ShowFields uses the same pairing.
        ev.Lower = Number(EdSma[e]);
        ev.Upper = Number(EdBig[e]);
    }
    auto channel = [](const TChannelControls& C, TValidateEdit* const* Names, TFocusToggleBox* const* Boxes) {
        TQel2_3Channel r;
        for (size_t n = 0; n < 4; ++n) {
            r.Names[n] = EditCodePoints(Names[n]);
            r.Active[n] = Boxes[n]->isChecked();
        }
        // The column supplies the unit and the decimal point. Its name is cleared because Names[0]
        // already carries it, and both limits are replaced by Number so that unreadable text
        // arrives as NaN.
        r.Limits = C.Limits();
        r.Limits.Name.clear();
        r.Limits.Min = Number(C.Min);
        r.Limits.Max = Number(C.Max);
        return r;
    };
    f.Hum = channel(Hum, HumNames, HumBoxes);
    f.Temp = channel(Temp, TempNames, TempBoxes);
    return f;
}

// Kept apart from ShowFields so that RecRateChange can refresh the boxes without rewriting any
// text the user has entered.
void TMQel2_3::ShowBoxes(const TQel2_3Fields& F)
{
    for (size_t n = 0; n < 4; ++n) {
        HumBoxes[n]->setChecked(F.Hum.Active[n]);
        TempBoxes[n]->setChecked(F.Temp.Active[n]);
    }
}

// Fills everything except the record group, which callers show separately. The checks must come
// after all the assignments, since each one reads the full page back through Fields().
void TMQel2_3::ShowFields(const TQel2_3Fields& F)
{
    CBoxMemSize->setCurrentIndex(F.MemSize);
    // The label repeats the chosen size because modes other than internal see the label in place
    // of the combo box.
    Rec.LMemSize->setText(CBoxMemSize->itemText(F.MemSize));
    CBoxHum1->setChecked(F.Hum1);
    for (int i = 0; i < 8; ++i) ChkBCH[i]->setChecked((F.Sensors >> i) & 1);
    Hum.Show(F.Hum.Limits);
    Temp.Show(F.Temp.Limits);
    // The names follow the two Show calls because the first edit is shared with the channel
    // column, and Fields() hands over Limits with an empty name. In the reverse order the first
    // name could be blanked.
    for (size_t n = 0; n < 4; ++n) {
        HumNames[n]->setText(Q32(F.Hum.Names[n]));
        TempNames[n]->setText(Q32(F.Temp.Names[n]));
    }
    ShowBoxes(F);
    for (int e = 0; e < 2; ++e) {
        const auto& ev = F.Events[size_t(e)];
        CBoxBig[e]->setChecked(ev.Above);
        CBoxSma[e]->setChecked(ev.Below);
        CBoxEv[e]->setCurrentIndex(ev.Kind);
        CBoxEvSens[e]->setCurrentIndex(ev.Sensor);
        EdSma[e]->setText(ValueText(ev.Lower));
        EdBig[e]->setText(ValueText(ev.Upper));
    }
    for (int e = 0; e < 2; ++e) {
        CheckKind(e);
        CheckSensor(e);
    }
}

// Starts from the current entries, so whatever Qel2_3Defaults does not set stays as it was. The
// record part needs its own Rec.Show because ShowFields does not touch it.
void TMQel2_3::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    TQel2_3Fields f = Fields();
    Qel2_3Defaults(f);
    Rec.Show(f.Record, Internal(), 0);
    ShowFields(f);
}

// Narrows the verdict of the base class for limits and thresholds. The permitted range depends on
// the decimal point: a channel limit uses that of its own channel, a threshold the one belonging
// to the chosen event kind. For any other sender dp stays -1.
void TMQel2_3::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    int dp = -1;
    if (Sender == Hum.Min || Sender == Hum.Max) dp = Hum.DP();
    else if (Sender == Temp.Min || Sender == Temp.Max) dp = Temp.DP();
    else
        for (int e = 0; e < 2; ++e)
            if (Sender == EdBig[e] || Sender == EdSma[e]) dp = EventDP(Fields(), std::max(0, CBoxEv[e]->currentIndex()));
    double v = 0;
    // The text is parsed only if the base class accepted it, and the range is tested only if
    // parsing worked. Valid can thus turn from true to false here, but not back.
    Valid = Valid && TryTextToFloat(Text, v) && ValidLimit(v, dp);
    Sender->setToolTip(Valid ? QString() : QString::fromStdString(LimitRangeHint(dp, LoadResText(rsRange), LoadResText(rsDPNote))));
}

void TMQel2_3::GetAddresses()
{
    TBaseFrame::GetAddresses();
    Qel2_3Addresses(FModuleDataList);
}

void TMQel2_3::ShowData()
{
    const TQel2_3Fields f = DecodeQel2_3(FModuleDataList);
    ShowRecord(f.Record);
    ShowFields(f);
}

void TMQel2_3::DisableInternalItems()
{
    const bool readOnly = ApplyRecordMode();
    Hum.ApplyMode(FCustomerCode);
    Temp.ApplyMode(FCustomerCode);
    CBoxHum1->setVisible(Internal());
    CBoxMemSize->setVisible(Internal());
    Rec.LMemSize->setVisible(!Internal());
    // In normal mode a ticked CBoxHum1 leaves only sensor 1 on show. The box has to be filled from
    // the module data before this runs, and nothing here brings hidden sensors back.
    if (FCustomerCode == TAccessMode::Normal && CBoxHum1->isChecked())
        for (int i = 1; i < 8; ++i) {
            ChkBCH[i]->hide();
            LSensorNo[i]->hide();
        }
    if (!readOnly) return;
    CBoxMemSize->setEnabled(false);
    for (QGroupBox* g : {GrBoxChannels, GrBoxEvents}) {
        // Each child is disabled by itself as well as the group. In Qt a widget disabled
        // explicitly stays so even when its parent is enabled again.
        for (QWidget* w : g->findChildren<QWidget*>()) w->setEnabled(false);
        g->setEnabled(false);
    }
}

bool TMQel2_3::ValidateSaveData()
{
    // Every check again, so each control shows its verdict; then the first
    // refused one in the order of the checks.
    DividerValid();
    for (int e = 0; e < 2; ++e) {
        CheckSensor(e);
        CheckKind(e);
        EdBig[e]->IsValid();
        EdSma[e]->IsValid();
    }
    // The channel limits are checked again only in internal mode, the mode that is also passed on
    // to the check below.
    if (Internal())
        for (TValidateEdit* l : {Hum.Min, Hum.Max, Temp.Min, Temp.Max}) l->IsValid();
    // The check yields the object name of the refused control, or nothing if all is well. Saving
    // is refused even when no widget of that name is found; then there is just nothing to scroll
    // to.
    if (const auto bad = CheckQel2_3(Fields(), Internal())) {
        if (auto* w = findChild<QWidget*>(QString::fromStdString(*bad))) BringIntoView(w);
        return false;
    }
    return TBaseFrame::ValidateSaveData();
}

// The fields are shown again after encoding, so that the edits agree with f as the encoder leaves
// it. Units are refreshed only in internal mode.
void TMQel2_3::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TQel2_3Fields f = Fields();
    EncodeQel2_3(f, Internal(), FModuleDataList);
    for (size_t n = 0; n < 4; ++n) {
        HumNames[n]->setText(Q32(f.Hum.Names[n]));
        TempNames[n]->setText(Q32(f.Temp.Names[n]));
    }
    if (Internal()) {
        Hum.Unit->setText(Q32(f.Hum.Limits.Unit));
        Temp.Unit->setText(Q32(f.Temp.Limits.Unit));
    }
}

void TMQel2_3::LoadLanguageRes()
{
    TRecordFrame::LoadLanguageRes();
    // Set after the base class has loaded its captions, so that this title is the one that stays.
    Rec.GrBoxTest->setTitle("Debug");
    GrBoxChannels->setTitle(R(rsCapChannels));
    Hum.LoadLanguageRes(rsLHumTitle);
    Temp.LoadLanguageRes(rsLTempTitle);
    LRows[0]->setText(R(rsNow));
    LRows[1]->setText(R(rsAverage));
    for (QLabel* l : LHeads) l->setText(R(rsNameActive));
    LActive->setText(R(rsActive));
    CBoxHum1->setText(R(rsHum1));
    GrBoxEvents->setTitle(R(rsEvents));
    for (int e = 0; e < 2; ++e) {
        LTriggers[e]->setText(R(rsTriggers));
        CBoxBig[e]->setText(R(rsLarger));
        CBoxSma[e]->setText(R(rsSmaller));
    }
}

// The rule is tried on a copy of the fields, and the box changes only if ActivateValueBox answers
// bvToggled. Any other answer leaves it alone and shows a message.
void TMQel2_3::BoxEntered(TFocusToggleBox* Box)
{
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n) {
            if ((c == 0 ? HumBoxes : TempBoxes)[n] != Box) continue;
            TQel2_3Fields f = Fields();
            const TBoxVerdict v = ActivateValueBox(f, c == 0, n);
            // The new state is taken from the temperature fields, which relies on bvToggled not
            // being returned for a humidity box.
            if (v == bvToggled) Box->setChecked(f.Temp.Active[size_t(n)]);
            else
                QirDlg.ShowMsg(LoadResText(v == bvHumidityFixed  ? rsHumFixed
                                           : v == bvOnlyAboveOne ? rsOnlyAboveOne
                                                                 : rsOnlyAtOne),
                               mtInformation);
            // Switching a temperature value on or off can make an event kind valid or invalid, so
            // both events are judged again.
            if (c == 1) {
                CheckKind(0);
                CheckKind(1);
            }
            return;
        }
}

// Runs at each change of the text, so it also sees half-typed rates. DividerChanged adapts the
// active values in the copy, the boxes follow, and only then are the event kinds checked, because
// CheckKind reads the boxes.
void TMQel2_3::RecRateChange()
{
    TQel2_3Fields f = Fields();
    DividerChanged(f);
    ShowBoxes(f);
    CheckKind(0);
    CheckKind(1);
    Rec.RecRate->IsValid();
}

void TMQel2_3::DPChanged(TChannelControls& C)
{
    // Both results are stored first; calling the two checks inside one && would skip the maximum
    // when the minimum fails, and its mark would be out of date.
    const bool minOk = C.Min->IsValid();
    const bool maxOk = C.Max->IsValid();
    ShowChoiceVerdict(C.CBoxDP, minOk && maxOk, QString());
    // Thresholds take their decimal point from a channel too, so both events are checked again
    // whichever channel has changed.
    for (int e = 0; e < 2; ++e) {
        EdBig[e]->IsValid();
        EdSma[e]->IsValid();
    }
}

// The verdict has to be set before the hint, since ShowEventHint reads its text back from the
// combo box.
void TMQel2_3::CheckSensor(int Event)
{
    ShowChoiceVerdict(CBoxEvSens[Event], ValidEventSensor(Fields(), Event), R(rsSensorOff));
    ShowEventHint(Event);
}

// Also refreshes the units, because a new kind may move the event from one channel to the other.
void TMQel2_3::CheckKind(int Event)
{
    ShowChoiceVerdict(CBoxEv[Event], ValidEventKind(Fields(), Event), R(rsKindOff));
    ShowEventHint(Event);
    ShowEventUnits();
}

void TMQel2_3::ShowEventHint(int Event)
{
    // The hints of the event's red choices, each on its line.
    QStringList why;
    // The reasons come from the tooltips left by ShowChoiceVerdict. With both choices refused the
    // sensor's reason stands first; with none the label is emptied and hidden.
    for (QComboBox* c : {CBoxEvSens[Event], CBoxEv[Event]})
        if (!ChoiceValid(c)) why << c->toolTip();
    LEvHint[Event]->setText(why.join('\n'));
    LEvHint[Event]->setVisible(!why.isEmpty());
}

void TMQel2_3::ShowEventUnits()
{
    for (int e = 0; e < 2; ++e) {
        // Index 3 still shows the humidity unit, index 4 the temperature unit. No selection, index
        // -1, also falls to humidity.
        const QString unit = (CBoxEv[e]->currentIndex() < 4 ? Hum : Temp).Unit->text();
        LUnitBig[e]->setText(unit);
        LUnitSma[e]->setText(unit);
    }
}

} // namespace modsetup
