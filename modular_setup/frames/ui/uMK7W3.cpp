/*
 * Builds the page for two analog inputs with four outputs each, six digital channels and two
 * events, and keeps controls that depend on each other in step. The record rate governs which
 * outputs can be set, the outputs and digital channels decide whether an event source is active,
 * and the source selects the group whose unit and decimal point apply to the event's thresholds.
 * Most handlers take a snapshot of the page with Fields(), let the codec's functions judge or
 * change it, and put the result back into the controls. FRead holds the values as decoded and is
 * the base of each snapshot, so ShowData must set it before anything is shown.
 */
#include "modular_setup/frames/ui/uMK7W3.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uQirDlg1V0.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uSensorFrameData.h"

namespace modsetup {

// The first two are the answers CBoxA1Enter gives when the record rate rules an output out; the
// third is the hint CheckSources puts on an event source.
TResString rsK7W3OnlyAboveOne("Dieser Kanal kann nur bei Recordrate > 1 manipuliert werden");
TResString rsK7W3OnlyAtOne("Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden");
TResString rsK7W3NotActive("Der Kanal ist nicht aktiviert!");

namespace {
TResString rsAnalog1("Analog 1"), rsAnalog2("Analog 2"), rsDigital("Digital"),
    rsNameActive("Name       Aktiv"), rsNow("Momentanwert"), rsAvg("Durchschnitt"), rsScaling("Skalierung"),
    rsDigitalChannels("Digitale Kanäle"),
    rsOnYAxis("auf der Y-Achse mit"), rsSpacing("Abstand darstellen"), rsEvents("Ereignis-Steuerung"),
    rsChannel("Kanal"), rsTriggers("löst aus wenn:");

// Each row ties a string, by its address, to its German and English text. The strings must
// therefore live as long as the table, which their static storage ensures.
const language1v1::TLanguageRes cTexts[] = {
    {&rsAnalog1, "Analog 1", "Analog 1"},
    {&rsAnalog2, "Analog 2", "Analog 2"},
    {&rsDigital, "Digital", "Digital"},
    {&rsNameActive, "Name       Aktiv", "Name       Active"},
    {&rsNow, "Momentanwert", "Instantaneous"},
    {&rsAvg, "Durchschnitt", "Average"},
    {&rsScaling, "Skalierung", "Scaling"},
    {&rsDigitalChannels, "Digitale Kanäle", "Digital channels"},
    {&rsOnYAxis, "auf der Y-Achse mit", "on the y axis with"},
    {&rsSpacing, "Abstand darstellen", "spacing"},
    {&rsEvents, "Ereignis-Steuerung", "Event control"},
    {&rsChannel, "Kanal", "Channel"},
    {&rsTriggers, "löst aus wenn:", "triggers when:"},
    {&rsK7W3OnlyAboveOne, "Dieser Kanal kann nur bei Recordrate > 1 manipuliert werden",
     "This channel can only be changed with a record rate > 1"},
    {&rsK7W3OnlyAtOne, "Dieser Kanal kann nur bei Recordrate = 1 manipuliert werden",
     "This channel can only be changed with a record rate = 1"},
    {&rsK7W3NotActive, "Der Kanal ist nicht aktiviert!", "The channel is not activated!"},
};

QString U(const char* s) { return QString::fromUtf8(s); }

// Indexed by output number, in the same order as TK7W3Output, since CBoxA1Enter casts the same
// number to that type. The parts only form object names: input 1 with suffix 1 gives "Ch2NameAvg".
const char* const cOutSuffix[4] = {"", "Avg", "Min", "Max"};
const char* const cGroupPrefix[3] = {"Ch1", "Ch2", "D"};
const char* const cDivHint = "Bereich 1 ..256";
} // namespace

// Only focus that the user moves here by mouse, Tab or shortcut counts as entering the box. Other
// reasons skip TFocusToggleBox and go straight to QCheckBox. Without this, closing the message
// that CBoxA1Enter shows would hand the focus back, count as a new entry and bring up the message
// again.
void TOutputBox::focusInEvent(QFocusEvent* e)
{
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: TFocusToggleBox::focusInEvent(e); break;
    default: QCheckBox::focusInEvent(e); // the focus given back: no entry
    }
}

TMK7W3::TMK7W3(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TFloatFramePage(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                      cK7W3Rates)
{
    setObjectName("TMK7W3");
    Rec.RecRate->setToolTip(QString());

    // Creates a caption that can change its language later: the label keeps the address of its
    // string in the property "res", and FCaptions lists the label for LoadLanguageRes. Only the
    // address is stored, so the string passed in must outlive the page.
    auto cap = [this](QWidget* P, TResString& R, const char* Name) {
        auto* l = Named(new QLabel(ResText(R), P), U(Name));
        l->setProperty("res", QVariant::fromValue(static_cast<void*>(&R)));
        FCaptions.push_back(l);
        return l;
    };

    // ---- channels ----
    GrBoxChannels = Named(new QGroupBox(ResText(rsCapChannels), Body), "GrBoxChannels");
    // Grid columns: 0 row captions, 1 and 2 the first analog input, 3 and 4 the second, 5 to 7 the
    // digital channels. Rows 2 to 5 hold the analog outputs, 2 to 7 the digital channels, 8 to 11
    // unit, limits and decimal point, 12 to 14 the scaling.
    auto* g = new QGridLayout(GrBoxChannels);
    g->addWidget(cap(GrBoxChannels, rsAnalog1, "LAnalog1"), 0, 1, 1, 2);
    g->addWidget(cap(GrBoxChannels, rsAnalog2, "LAnalog2"), 0, 3, 1, 2);
    g->addWidget(cap(GrBoxChannels, rsDigital, "LDigital"), 0, 6, 1, 2);
    g->addWidget(cap(GrBoxChannels, rsNameActive, "LNameActive1"), 1, 1, 1, 2);
    g->addWidget(cap(GrBoxChannels, rsNameActive, "LNameActive2"), 1, 3, 1, 2);
    g->addWidget(cap(GrBoxChannels, rsNameActive, "LNameActive3"), 1, 6, 1, 2);
    TResString* outRows[4] = {&rsNow, &rsAvg, &rsCapMin, &rsCapMax};
    const char* outRowNames[4] = {"LNow", "LAvg", "LOutMin", "LOutMax"};
    for (int o = 0; o < 4; ++o) g->addWidget(cap(GrBoxChannels, *outRows[o], outRowNames[o]), 2 + o, 0);
    for (int i = 0; i < 8; ++i) {
        // One index runs over both inputs with four outputs each. For i = 6 the input is 1 and o
        // is 2, which gives "Ch2NameMin" and "CBoxA7" in row 4, columns 3 and 4. RecRateChange,
        // ShowFields and Fields() split the index the same way.
        const int input = i / 4, o = i % 4;
        OutNames[size_t(i)] = PageEdit(GrBoxChannels, QString("Ch%1Name%2").arg(input + 1).arg(cOutSuffix[o]), vmString, 4);
        UseNameKeyFilter(OutNames[size_t(i)]);
        auto* box = Named(new TOutputBox(QString(), GrBoxChannels), QString("CBoxA%1").arg(i + 1));
        // The box reports being entered, not being toggled. A setChecked from code therefore does
        // not start CheckSources, and whoever changes these boxes has to call it.
        box->OnEnter = [this, i](TFocusToggleBox*) { CBoxA1Enter(i); };
        OutBoxes[size_t(i)] = box;
        g->addWidget(OutNames[size_t(i)], 2 + o, 1 + 2 * input);
        g->addWidget(box, 2 + o, 2 + 2 * input);
    }
    for (int d = 0; d < 6; ++d) {
        DLabels[size_t(d)] = Named(new QLabel(QString("D%1").arg(d + 1), GrBoxChannels), QString("LD%1").arg(d + 1));
        DNames[size_t(d)] = PageEdit(GrBoxChannels, QString("D%1Name").arg(d + 1), vmString, 4);
        UseNameKeyFilter(DNames[size_t(d)]);
        DBoxes[size_t(d)] = Named(new QCheckBox(GrBoxChannels), QString("CBoxD%1").arg(d + 1));
        g->addWidget(DLabels[size_t(d)], 2 + d, 5);
        g->addWidget(DNames[size_t(d)], 2 + d, 6);
        g->addWidget(DBoxes[size_t(d)], 2 + d, 7);
        // A digital channel can be an event source, so switching one on or off changes the verdict
        // on the events.
        connect(DBoxes[size_t(d)], &QCheckBox::toggled, this, [this] { CheckSources(); });
    }
    // D6 exists in the module but is not offered.
    for (QWidget* w : {static_cast<QWidget*>(DLabels[5]), static_cast<QWidget*>(DNames[5]),
                       static_cast<QWidget*>(DBoxes[5])})
        w->hide();
    TResString* groupRows[4] = {&rsCapUnit, &rsCapMin, &rsCapMax, &rsCapDP};
    const char* groupRowNames[4] = {"LChannelUnit", "LChannelMin", "LChannelMax", "LChannelDP"};
    for (int r = 0; r < 4; ++r) g->addWidget(cap(GrBoxChannels, *groupRows[r], groupRowNames[r]), 8 + r, 0);
    // First grid column of each group; these match the columns of the headings in row 0.
    const int groupCol[3] = {1, 3, 6};
    for (int k = 0; k < 3; ++k) {
        const QString p = U(cGroupPrefix[k]);
        TGroupControls& gc = Groups[size_t(k)];
        gc.Unit = PageEdit(GrBoxChannels, p + "Unit", vmString, 4);
        UseNameKeyFilter(gc.Unit);
        gc.Min = PageEdit(GrBoxChannels, p + "Min", vmFloat, cLimitLen);
        gc.Max = PageEdit(GrBoxChannels, p + "Max", vmFloat, cLimitLen);
        gc.DP = Named(new QComboBox(GrBoxChannels), "CBox" + p + "DP");
        for (const char* s : cDPItems) gc.DP->addItem(U(s));
        gc.DP->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QWidget* cells[] = {gc.Unit, gc.Min, gc.Max, gc.DP};
        for (int r = 0; r < 4; ++r) g->addWidget(cells[r], 8 + r, groupCol[k], 1, 2);
        for (TValidateEdit* e : {gc.Min, gc.Max}) {
            e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& x, bool& v) { ValidInput(s, t, x, v); };
            connect(e, &QLineEdit::textChanged, this, [this, e] { CheckEditChange(e); });
        }
        // Connected only after the entries are in. Adding the first entry selects it, and
        // CBoxDPChange would then reach for event fields that have not been created yet.
        connect(gc.DP, &QComboBox::currentIndexChanged, this, [this, k] { CBoxDPChange(k); });
        // Any of the three units can belong to an event source, so all of them refresh the labels
        // beside the thresholds.
        connect(gc.Unit, &QLineEdit::textChanged, this, [this] { Ch1UnitChange(); });
    }
    CBoxLin = Named(new QCheckBox(ResText(rsScaling), GrBoxChannels), "CBoxLin");
    g->addWidget(CBoxLin, 12, 0);
    g->addWidget(cap(GrBoxChannels, rsCapZero, "LZero"), 13, 0);
    g->addWidget(cap(GrBoxChannels, rsCapSens, "LSens"), 14, 0);
    ZeroCh1 = PageEdit(GrBoxChannels, "ZeroCh1", vmFloat, cCalibLen);
    ZeroCh2 = PageEdit(GrBoxChannels, "ZeroCh2", vmFloat, cCalibLen);
    SensCh1 = PageEdit(GrBoxChannels, "SensCh1", vmFloat, cCalibLen);
    SensCh2 = PageEdit(GrBoxChannels, "SensCh2", vmFloat, cCalibLen);
    for (auto [e, hint] : {std::pair{ZeroCh1, "A1"}, {SensCh1, "A1"}, {ZeroCh2, "A2"}, {SensCh2, "A2"}}) {
        // The hint spells out the conversion for the field's channel: with 1000 counts, a factor
        // of 0.5 and a zero point of 2, A1 is 1000 * 0.5 + 2 = 502.
        e->setToolTip(U(hint) + U(" = Counts * Empfindlichkeit + Nullpunkt"));
        // These fields have their own check because ValidInput knows only group limits and event
        // thresholds and would let them pass. A text refused earlier is not converted again.
        e->OnValidInput = [](TValidateEdit*, std::string& t, bool&, bool& v) {
            float f = 0;
            v = v && CalibFromText(t, f);
        };
    }
    g->addWidget(ZeroCh1, 13, 1, 1, 2);
    g->addWidget(ZeroCh2, 13, 3, 1, 2);
    g->addWidget(SensCh1, 14, 1, 1, 2);
    g->addWidget(SensCh2, 14, 3, 1, 2);
    // The caption runs over three rows: the box carries the first part, and the two labels below
    // continue the sentence.
    CBoxDistance = Named(new QCheckBox(ResText(rsDigitalChannels), GrBoxChannels), "CBoxDistance");
    g->addWidget(CBoxDistance, 12, 5, 1, 3);
    for (QLabel* l : {cap(GrBoxChannels, rsOnYAxis, "LOnYAxis"), cap(GrBoxChannels, rsSpacing, "LSpacing")}) {
        l->setIndent(l->fontMetrics().horizontalAdvance("MM")); // under the box's text
        g->addWidget(l, l->objectName() == "LOnYAxis" ? 13 : 14, 5, 1, 3);
    }
    g->setColumnMinimumWidth(5, 20);
    g->setColumnStretch(8, 1); // the room left goes to the right

    // ---- events ----
    GrBoxEvents = Named(new QGroupBox(ResText(rsEvents), Body), "GrBoxEvents");
    auto* ge = new QGridLayout(GrBoxEvents);
    for (int e = 0; e < 2; ++e) {
        const QString n = QString::number(e + 1);
        TEventControls& ev = Events[size_t(e)];
        // Each event takes three columns: the first uses 0 to 2, the second 3 to 5. The last
        // column of each block gets the stretch below.
        const int c = 3 * e;
        ge->addWidget(cap(GrBoxEvents, rsChannel, e == 0 ? "LChannel1" : "LChannel2"), 0, c);
        ev.Source = Named(new QComboBox(GrBoxEvents), "CBoxEv" + n);
        for (const char* s : cK7W3Sources) ev.Source->addItem(U(s));
        ge->addWidget(ev.Source, 0, c + 1, 1, 2);
        ge->addWidget(cap(GrBoxEvents, rsTriggers, e == 0 ? "LTriggers1" : "LTriggers2"), 1, c, 1, 3);
        ev.Big = Named(new QCheckBox(U(">="), GrBoxEvents), "CBoxA" + n + "1");
        ev.Sma = Named(new QCheckBox(U("<="), GrBoxEvents), "CBoxA" + n + "2");
        ev.EdBig = PageEdit(GrBoxEvents, "EdA" + n + "Big", vmFloat, cLimitLen);
        ev.EdSma = PageEdit(GrBoxEvents, "EdA" + n + "Sma", vmFloat, cLimitLen);
        ev.UnitBig = Named(new QLabel(U("counts"), GrBoxEvents), "LUnitA" + n + "Big");
        ev.UnitSma = Named(new QLabel(U("counts"), GrBoxEvents), "LUnitA" + n + "Sma");
        ge->addWidget(ev.Big, 2, c);
        ge->addWidget(ev.EdBig, 3, c);
        ge->addWidget(ev.UnitBig, 3, c + 1);
        ge->addWidget(ev.Sma, 4, c);
        ge->addWidget(ev.EdSma, 5, c);
        ge->addWidget(ev.UnitSma, 5, c + 1);
        for (TValidateEdit* ed : {ev.EdBig, ev.EdSma}) {
            ed->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& x, bool& v) { ValidInput(s, t, x, v); };
            connect(ed, &QLineEdit::textChanged, this, [this, ed] { CheckEditChange(ed); });
        }
        // The signal activated comes only from a choice by the user, not from setCurrentIndex, so
        // ShowFields has to run these checks itself. A new source can bring another decimal point,
        // which is why both thresholds are judged again.
        connect(ev.Source, &QComboBox::activated, this, [this, e] {
            CheckSources();
            CheckEditChange(Events[size_t(e)].EdBig);
            CheckEditChange(Events[size_t(e)].EdSma);
        });
    }
    ge->setColumnStretch(2, 1);
    ge->setColumnStretch(5, 1);

    // Connected once all controls exist, because RecRateChange reads the whole page through
    // Fields().
    connect(Rec.RecRate, &QLineEdit::textChanged, this, [this] { RecRateChange(); });

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 1, 1);
    grid->addWidget(GrBoxChannels, 2, 0, 1, 2);
    grid->addWidget(GrBoxEvents, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    // Gives the page a consistent start before any module is read; FRead is not changed by it.
    TK7W3Fields d;
    K7W3Defaults(d);
    ShowFields(d);
}

// Returns 0 or 1 for a threshold field and -1 for any other, so the result must be tested before
// it is used as an index.
int TMK7W3::EventOf(const TValidateEdit* E) const
{
    for (int e = 0; e < 2; ++e)
        if (E == Events[size_t(e)].EdBig || E == Events[size_t(e)].EdSma) return e;
    return -1;
}

// Returns 0 to 2 for a Min or Max field and -1 otherwise. Event thresholds belong to no group
// here; their group follows from the source.
int TMK7W3::GroupOf(const TValidateEdit* E) const
{
    for (int k = 0; k < 3; ++k)
        if (E == Groups[size_t(k)].Min || E == Groups[size_t(k)].Max) return k;
    return -1;
}

// Group limits are judged by their own decimal point, event thresholds by the one EventDP finds
// for the current source. Other fields keep their verdict, and a text already refused is not
// looked at again.
void TMK7W3::ValidInput(TValidateEdit* Sender, std::string& Text, bool&, bool& Valid)
{
    if (!Valid) return;
    int dp = -1;
    if (const int k = GroupOf(Sender); k >= 0) dp = Groups[size_t(k)].DP->currentIndex();
    else if (const int e = EventOf(Sender); e >= 0) dp = EventDP(Fields(), e);
    else return;
    double v = 0;
    Valid = TryTextToFloat(Text, v) && ValidLimit(v, dp);
}

void TMK7W3::CheckEditChange(TValidateEdit* E)
{
    // The rate divider has no decimal point, so it gets a fixed hint. The other fields choose
    // theirs by the same rule as ValidInput, so that hint and verdict agree.
    if (E == Rec.RecRate) {
        CheckWithHint(E, cDivHint);
        return;
    }
    int dp = -1;
    if (const int k = GroupOf(E); k >= 0) dp = Groups[size_t(k)].DP->currentIndex();
    else if (const int e = EventOf(E); e >= 0) dp = EventDP(Fields(), e);
    else return;
    CheckWithHint(E, LimitHint(dp));
}

void TMK7W3::CBoxDPChange(int k)
{
    TGroupControls& gc = Groups[size_t(k)];
    CheckEditChange(gc.Min);
    CheckEditChange(gc.Max);
    // Relies on the two checks above: an empty hint means the limit was accepted.
    ShowVerdict(gc.DP, gc.Min->toolTip().isEmpty() && gc.Max->toolTip().isEmpty());
    // Either event may take its source from this group. All four thresholds are checked without
    // asking which, since repeating a check does no harm.
    for (auto& ev : Events) {
        CheckEditChange(ev.EdBig);
        CheckEditChange(ev.EdSma);
    }
}

// Serves all three groups, not just the first: each event shows the unit of the group its source
// belongs to. If the list shows no entry, Fields() supplies the source as read, so the labels
// still follow the stored one.
void TMK7W3::Ch1UnitChange()
{
    const TK7W3Fields f = Fields();
    for (int e = 0; e < 2; ++e) {
        const QString u = Groups[SourceGroup(f.Events[size_t(e)].Source)].Unit->text();
        Events[size_t(e)].UnitBig->setText(u);
        Events[size_t(e)].UnitSma->setText(u);
    }
}

// Marks an event whose source channel is not active and gives the reason as hint. It has to follow
// each change of an output, a digital channel or a source. The units come last because the source
// decides them too.
void TMK7W3::CheckSources()
{
    const TK7W3Fields f = Fields();
    for (int e = 0; e < 2; ++e) {
        const bool active = SourceActive(f, e);
        ShowVerdict(Events[size_t(e)].Source, active);
        Events[size_t(e)].Source->setToolTip(active ? QString() : ResText(rsK7W3NotActive));
    }
    Ch1UnitChange();
}

void TMK7W3::RecRateChange()
{
    // K7W3DividerChanged fits the outputs in the snapshot to the new divider, and only the eight
    // output boxes are written back. They must be set before CheckSources, which takes a fresh
    // snapshot from the controls.
    TK7W3Fields f = Fields();
    K7W3DividerChanged(f);
    for (int i = 0; i < 8; ++i) OutBoxes[size_t(i)]->setChecked(f.Analog[size_t(i / 4)].Out[size_t(i % 4)]);
    CheckSources();
    CheckEditChange(Rec.RecRate);
}

// Index counts 0 to 7 over both inputs: 6 means input 1, output 2. ActivateOutput decides on the
// snapshot; the box changes only when the output was toggled, otherwise a message tells which
// record rate is needed.
void TMK7W3::CBoxA1Enter(int Index)
{
    TK7W3Fields f = Fields();
    const int input = Index / 4;
    const auto out = static_cast<TK7W3Output>(Index % 4);
    switch (ActivateOutput(f, input, out)) {
    case ovToggled: OutBoxes[size_t(Index)]->setChecked(f.Analog[size_t(input)].Out[out]); break;
    case ovOnlyAboveOne: QirDlg.ShowMsg(LoadResText(rsK7W3OnlyAboveOne), mtInformation); break;
    case ovOnlyAtOne: QirDlg.ShowMsg(LoadResText(rsK7W3OnlyAtOne), mtInformation); break;
    }
    CheckSources();
}

// The order matters for the thresholds: event sources and the groups' decimal points are in place
// before the threshold texts arrive, because each text is judged against them as soon as it is
// set.
void TMK7W3::ShowFields(const TK7W3Fields& F)
{
    for (int i = 0; i < 8; ++i) {
        const auto& a = F.Analog[size_t(i / 4)];
        OutBoxes[size_t(i)]->setChecked(a.Out[size_t(i % 4)]);
        OutNames[size_t(i)]->setText(Q32(a.Names[size_t(i % 4)]));
    }
    CBoxLin->setChecked(F.Scaling);
    CBoxDistance->setChecked(F.Distance);
    for (int d = 0; d < 6; ++d) {
        // Otherwise each box would start CheckSources on a half-filled page; one call near the end
        // does it for all.
        const QSignalBlocker b(DBoxes[size_t(d)]);
        DBoxes[size_t(d)]->setChecked(F.Digital[size_t(d)]);
        DNames[size_t(d)]->setText(Q32(F.DNames[size_t(d)]));
    }
    ZeroCh1->setText(QString::fromStdString(CalibText(F.Analog[0].Zero.Value)));
    SensCh1->setText(QString::fromStdString(CalibText(F.Analog[0].Sens.Value)));
    ZeroCh2->setText(QString::fromStdString(CalibText(F.Analog[1].Zero.Value)));
    SensCh2->setText(QString::fromStdString(CalibText(F.Analog[1].Sens.Value)));
    for (TValidateEdit* e : {ZeroCh1, SensCh1, ZeroCh2, SensCh2}) e->IsValid();
    for (int e = 0; e < 2; ++e) {
        const auto& ev = F.Events[size_t(e)];
        auto& c = Events[size_t(e)];
        c.Big->setChecked(ev.Above);
        c.Sma->setChecked(ev.Below);
        // The list does not offer sources from cK7W3LastSource on. They show as no entry, which
        // tells Fields() to keep the stored source.
        c.Source->setCurrentIndex(ev.Source < cK7W3LastSource ? ev.Source : -1);
    }
    for (int k = 0; k < 3; ++k) {
        const auto& l = F.Groups[size_t(k)];
        auto& gc = Groups[size_t(k)];
        gc.Unit->setText(Q32(l.Unit));
        {
            // The new decimal point must not be judged against the old limits still in the fields.
            // The loop at the end runs CBoxDPChange for each group instead.
            const QSignalBlocker b(gc.DP);
            gc.DP->setCurrentIndex(l.DP);
            KeepStoredDP(gc.DP, l.StoredDP);
        }
        gc.Min->setText(ValueText(l.Min));
        gc.Max->setText(ValueText(l.Max));
    }
    for (int e = 0; e < 2; ++e) {
        Events[size_t(e)].EdSma->setText(ValueText(F.Events[size_t(e)].Lower));
        Events[size_t(e)].EdBig->setText(ValueText(F.Events[size_t(e)].Upper));
    }
    CheckSources();
    for (int k = 0; k < 3; ++k) CBoxDPChange(k);
}

// Collects the page without changing a control, so handlers can call it at any time, even while a
// text is half typed. Parts without a control keep their values from FRead.
TK7W3Fields TMK7W3::Fields() const
{
    TK7W3Fields f = FRead;
    f.Record = Rec.Settings(FCFG);
    f.MemSize = std::max(0, CBoxMemSize->currentIndex());
    for (int i = 0; i < 8; ++i) {
        auto& a = f.Analog[size_t(i / 4)];
        a.Out[size_t(i % 4)] = OutBoxes[size_t(i)]->isChecked();
        a.Names[size_t(i % 4)] = EditCodePoints(OutNames[size_t(i)]);
    }
    f.Scaling = CBoxLin->isChecked();
    f.Distance = CBoxDistance->isChecked();
    // Runs to 6 although the last channel is hidden: its controls still carry name and state, so
    // both survive reading and writing.
    for (int d = 0; d < 6; ++d) {
        f.Digital[size_t(d)] = DBoxes[size_t(d)]->isChecked();
        f.DNames[size_t(d)] = EditCodePoints(DNames[size_t(d)]);
    }
    // The result is not looked at here; ValidateSaveData refuses a scaling text that does not
    // convert. Only Value is replaced, the rest stays as read.
    CalibFromText(ZeroCh1->text().trimmed().toStdString(), f.Analog[0].Zero.Value);
    CalibFromText(SensCh1->text().trimmed().toStdString(), f.Analog[0].Sens.Value);
    CalibFromText(ZeroCh2->text().trimmed().toStdString(), f.Analog[1].Zero.Value);
    CalibFromText(SensCh2->text().trimmed().toStdString(), f.Analog[1].Sens.Value);
    for (int k = 0; k < 3; ++k) {
        auto& l = f.Groups[size_t(k)];
        const auto& gc = Groups[size_t(k)];
        l.Unit = EditCodePoints(gc.Unit);
        // No entry is -1 and becomes 0, while StoredDP is fetched from the list separately.
        l.DP = std::max(0, gc.DP->currentIndex());
        l.StoredDP = StoredDPOf(gc.DP);
        EditValue(gc.Min, l.Min);
        EditValue(gc.Max, l.Max);
    }
    for (int e = 0; e < 2; ++e) {
        auto& ev = f.Events[size_t(e)];
        const auto& c = Events[size_t(e)];
        // No entry (a stored D6 or above): the source as read.
        if (c.Source->currentIndex() >= 0) ev.Source = c.Source->currentIndex();
        ev.Above = c.Big->isChecked();
        ev.Below = c.Sma->isChecked();
        EditValue(c.EdBig, ev.Upper);
        EditValue(c.EdSma, ev.Lower);
    }
    return f;
}

void TMK7W3::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    TK7W3Fields d = FRead;
    K7W3Defaults(d);
    // Goes before ShowFields: a changed rate starts RecRateChange, which can alter the output
    // boxes, and ShowFields then sets them to their defaults.
    Rec.Defaults(cK7W3RateFallback, d.Record.Interval);
    ShowFields(d);
}

void TMK7W3::GetAddresses()
{
    TBaseFrame::GetAddresses();
    K7W3Addresses(FModuleDataList);
}

void TMK7W3::ShowData()
{
    // FRead comes first because the head, the record groups and each later snapshot depend on it.
    // ShowFields must be last: setting the rate can start RecRateChange, which may switch output
    // boxes, and only then are they set to the states read.
    FRead = DecodeK7W3(FModuleDataList);
    ShowHeadAndRecord(FRead.Record, FRead.MemSize, cK7W3RateFallback); // the boxes as read
    ShowFields(FRead);
}

void TMK7W3::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ApplyModes({GrBoxChannels, GrBoxEvents});
}

// Checks in a fixed order and stops at the first failure, with the focus on the control concerned:
// divider, event sources, thresholds, group limits, scaling. The sources come before the
// thresholds because a threshold's decimal point depends on its source.
bool TMK7W3::ValidateSaveData()
{
    auto refuse = [](QWidget* w) {
        w->setFocus();
        return false;
    };
    if (!Rec.DividerValid()) return refuse(Rec.RecRate);
    CheckSources();
    // One snapshot serves all checks below, so they judge the same state that CheckK7W3 sees at
    // the end.
    const TK7W3Fields f = Fields();
    for (int e = 0; e < 2; ++e)
        if (!SourceActive(f, e)) return refuse(Events[size_t(e)].Source);
    for (TValidateEdit* ed : {Events[0].EdBig, Events[0].EdSma, Events[1].EdBig, Events[1].EdSma})
        if (!CheckWithHint(ed, LimitHint(EventDP(f, EventOf(ed))))) return refuse(ed);
    const auto& g = Groups;
    if (!FocusFirstInvalid({g[0].Min, g[0].Max, g[1].Min, g[1].Max, g[2].Min, g[2].Max})) return false;
    // The scaling must hold numbers a single can carry.
    if (!FocusFirstInvalid({ZeroCh1, SensCh1, ZeroCh2, SensCh2})) return false;
    // CheckK7W3 reports a problem by a result other than zero; only without one does the base
    // class have its say.
    return !CheckK7W3(f) && TBaseFrame::ValidateSaveData();
}

void TMK7W3::GetWriteData()
{
    TBaseFrame::GetWriteData();
    // Not const, because the texts are taken from f again after encoding: the page then shows
    // names and units as the record holds them, without blanks at the ends.
    TK7W3Fields f = Fields();
    EncodeK7W3(f, Internal(), FModuleDataList);
    for (int i = 0; i < 8; ++i) OutNames[size_t(i)]->setText(Q32(f.Analog[size_t(i / 4)].Names[size_t(i % 4)]).trimmed());
    for (int d = 0; d < 6; ++d) DNames[size_t(d)]->setText(Q32(f.DNames[size_t(d)]).trimmed());
    for (int k = 0; k < 3; ++k) Groups[size_t(k)].Unit->setText(Q32(f.Groups[size_t(k)].Unit).trimmed());
}

void TMK7W3::LoadLanguageRes()
{
    TFloatFramePage::LoadLanguageRes();
    // The property holds the address that the cap helper stored in the constructor. Labels made
    // without that helper, such as D1 to D6, are not listed and keep their text.
    for (QLabel* l : FCaptions) l->setText(ResText(*static_cast<TResString*>(l->property("res").value<void*>())));
    GrBoxChannels->setTitle(ResText(rsCapChannels));
    GrBoxEvents->setTitle(ResText(rsEvents));
    CBoxLin->setText(ResText(rsScaling));
    CBoxDistance->setText(ResText(rsDigitalChannels));
}

std::span<const language1v1::TLanguageRes> MK7W3Texts()
{
    // Joined once, on the first call. The vector is static and never changed afterwards, so the
    // returned span stays valid for the rest of the program.
    static const std::vector<language1v1::TLanguageRes> rows = JoinTexts({FrameCaptionTexts(), cTexts});
    return rows;
}

} // namespace modsetup
