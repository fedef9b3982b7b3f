/*
 * Builds the settings page for two analog and six digital inputs and carries the settings between
 * its controls and the module's data list. On reading, ShowData decodes the list into a
 * TMK7W4Values and ShowValues spreads it over the controls; on writing, Values gathers the
 * controls and GetWriteData encodes the result. ShowValues also keeps each calibration number with
 * the text shown for it, and Values compares against that text, so ShowValues has to run before
 * Values. Captions start in German, and LoadLanguageRes finds their translation by that text.
 */
#include "modular_setup/frames/ui/uMK7W4.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

namespace modsetup {

namespace {
// A caption is made from German() of one of these and found again in LoadLanguageRes by comparing
// with German(), so each one used on the page needs a row in MK7W4Texts; without it the caption
// keeps its German text.
TResString rsInstant("Momentanwert"), rsAverage("Durchschnitt"), rsNameActive("Name       Aktiv"),
    rsAnalog1("Analog 1"), rsAnalog2("Analog 2"), rsScaling("Skalierung"), rsDigital("Digital"),
    rsDistance1("Digitale Kan\u00e4le"), rsDistance2("auf der Y-Achse mit"), rsDistance3("Abstand darstellen"),
    rsEvents("Ereignis-Steuerung"), rsTriggers("l\u00f6st aus wenn:"), rsAbove("gr\u00f6sser als:"),
    rsBelow("kleiner als:"), rsCounts("counts");

// The page's own rows; the record, channel and calibration captions are the
// shared ones (FrameCaptionTexts).
const language1v1::TLanguageRes cTexts[] = {
    {&rsInstant, "Momentanwert", "Instant value"},
    {&rsAverage, "Durchschnitt", "Average"},
    {&rsNameActive, "Name       Aktiv", "Name       Active"},
    {&rsAnalog1, "Analog 1", "Analog 1"},
    {&rsAnalog2, "Analog 2", "Analog 2"},
    {&rsScaling, "Skalierung", "Scaling"},
    {&rsDigital, "Digital", "Digital"},
    {&rsDistance1, "Digitale Kan\u00e4le", "Digital channels"},
    {&rsDistance2, "auf der Y-Achse mit", "on the Y axis"},
    {&rsDistance3, "Abstand darstellen", "shown spaced apart"},
    {&rsEvents, "Ereignis-Steuerung", "Event control"},
    {&rsTriggers, "l\u00f6st aus wenn:", "triggers when:"},
    {&rsAbove, "gr\u00f6sser als:", "greater than:"},
    {&rsBelow, "kleiner als:", "less than:"},
    {&rsCounts, "counts", "counts"},
};

const QStringList cRateItems = {"  100/s", "    10/s", "      1/s", "alle 10s", "alle 30s", "alle 60s"};

QString T(const TResString& s) { return QString::fromStdString(s.German()); }
QString Q32(const std::u32string& s) { return QString::fromStdU32String(s); }

// A four-character name edit with the module's key filter.
TValidateEdit* NameEdit(TBaseFrame* Frame, QWidget* Parent, const QString& Name)
{
    auto* e = new TValidateEdit(Parent);
    e->setObjectName(Name);
    e->setMaxLength(4);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance("WWWWWW"));
    Frame->UseNameKeyFilter(e);
    return e;
}

QCheckBox* CheckBox(QWidget* Parent, const QString& Name, const QString& Caption = {})
{
    auto* b = new QCheckBox(Caption, Parent);
    b->setObjectName(Name);
    return b;
}

// A name edit with its check box in one grid cell.
QWidget* NameCell(TBaseFrame* Frame, QWidget* Parent, const QString& Name, const QString& BoxName, TValidateEdit*& Edit,
                  QCheckBox*& Check)
{
    // The cell is the Qt parent of both controls, so hiding it, as the constructor does for the
    // sixth digital input, hides the edit and the box together.
    auto* cell = new QWidget(Parent);
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    Edit = NameEdit(Frame, cell, Name);
    Check = CheckBox(cell, BoxName);
    h->addWidget(Edit);
    h->addWidget(Check);
    h->addStretch(1);
    return cell;
}
} // namespace

std::span<const language1v1::TLanguageRes> MK7W4Texts()
{
    // Joined once, on the first call. The returned span points into this vector, which has to be
    // static: a local one would leave the span dangling.
    static const std::vector<language1v1::TLanguageRes> rows = JoinTexts({FrameCaptionTexts(), cTexts});
    return rows;
}

// Lays out both groups in Body and wires their signals. The channel grid uses fixed rows shared by
// several loops: 0 and 1 headings, 2 and 3 analog inputs, 4 scaling, 5 and 6 calibration, 7 and 8
// digital inputs. The last step shows the defaults, so that FCalib and FCalibText are filled
// before a module has been read.
TMK7W4::TMK7W4(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, MK7W4Intervals(), false)
{
    setObjectName("TMK7W4");
    auto label = [](QWidget* parent, const TResString& s) { return new QLabel(T(s), parent); };

    GrBoxChannels = new QGroupBox(T(rsCapChannels), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    const TResString* heads[] = {&rsInstant, &rsAverage, &rsCapMin, &rsCapMax, &rsCapUnit, &rsCapMin, &rsCapMax, &rsCapDP};
    for (int c = 0; c < 8; ++c) g->addWidget(label(GrBoxChannels, *heads[c]), 0, c + 1);
    for (int c = 0; c < 4; ++c) g->addWidget(label(GrBoxChannels, rsNameActive), 1, c + 1);
    const char* suffix[4] = {"", "Avg", "Min", "Max"};
    for (int a = 0; a < cMK7W4Analog; ++a) {
        TAnalogControls& x = Analog[a];
        const QString ch = QString("Ch%1").arg(a + 1);
        const int row = 2 + a;
        g->addWidget(label(GrBoxChannels, a == 0 ? rsAnalog1 : rsAnalog2), row, 0);
        for (int n = 0; n < 4; ++n) {
            // The boxes are numbered through both inputs by 4 * a + n + 1: the first input has
            // CBoxA1 to CBoxA4, and the minimum of the second (a = 1, n = 2) is CBoxA7.
            g->addWidget(NameCell(this, GrBoxChannels, ch + "Name" + suffix[n], QString("CBoxA%1").arg(4 * a + n + 1),
                                  x.Names[n], x.Boxes[n]),
                         row, n + 1);
            if (n > 0) x.Boxes[n]->hide(); // the statistics channels go with the first box
        }
        x.Scale = AddChannelRow(g, row, 4, ch.toUtf8().constData(), 0); // no name: the unit at column 5
        // currentIndexChanged also fires when code sets the index, so CBoxDPChange can run while
        // values are being shown. The lambda copies a, because the loop variable is gone by then.
        connect(x.Scale.DP, &QComboBox::currentIndexChanged, this, [this, a] { CBoxDPChange(Analog[a].Scale); });
    }
    CBoxLin = CheckBox(GrBoxChannels, "CBoxLin", T(rsScaling));
    g->addWidget(CBoxLin, 4, 0);
    g->addWidget(label(GrBoxChannels, rsCapZero), 4, 1, 1, 2);
    g->addWidget(label(GrBoxChannels, rsCapSens), 4, 3, 1, 2);
    for (int a = 0; a < cMK7W4Analog; ++a) {
        const QString ch = QString("Ch%1").arg(a + 1);
        g->addWidget(label(GrBoxChannels, a == 0 ? rsAnalog1 : rsAnalog2), 5 + a, 0);
        Analog[a].Zero = AddFloatEdit(GrBoxChannels, ("Zero" + ch).toUtf8().constData());
        Analog[a].Sens = AddFloatEdit(GrBoxChannels, ("Sens" + ch).toUtf8().constData());
        for (TValidateEdit* e : {Analog[a].Zero, Analog[a].Sens})
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance("-0.00000000000000E-00")); // 15 digits
        g->addWidget(Analog[a].Zero, 5 + a, 1, 1, 2);
        g->addWidget(Analog[a].Sens, 5 + a, 3, 1, 2);
    }
    g->addWidget(label(GrBoxChannels, rsDigital), 7, 0);
    for (int d = 0; d < cMK7W4Digital; ++d) {
        TDigitalControls& x = Digital[d];
        QWidget* cell = NameCell(this, GrBoxChannels, QString("D%1Name").arg(d + 1), QString("CBoxD%1").arg(d + 1), x.Name, x.Box);
        // Four inputs fit into row 7, columns 1 to 4. The others go to row 8: d = 4 gives column 1
        // and d = 5 column 2, which leaves columns 3 and up to the distance box.
        g->addWidget(cell, d < 4 ? 7 : 8, d < 4 ? d + 1 : d - 3);
        if (d == 5) cell->hide(); // the sixth input keeps what was read
    }
    DigitalScale = AddChannelRow(g, 7, 4, "D", 0);
    connect(DigitalScale.DP, &QComboBox::currentIndexChanged, this, [this] { CBoxDPChange(DigitalScale); });
    auto* spaced = new QWidget(GrBoxChannels);
    auto* sh = new QHBoxLayout(spaced);
    sh->setContentsMargins(0, 0, 0, 0);
    CBoxDistance = CheckBox(spaced, "CBoxDistance", T(rsDistance1));
    sh->addWidget(CBoxDistance);
    sh->addWidget(label(spaced, rsDistance2));
    sh->addWidget(label(spaced, rsDistance3));
    sh->addStretch(1);
    g->addWidget(spaced, 8, 3, 1, 6);
    for (TChannelRow* r : {&Analog[0].Scale, &Analog[1].Scale, &DigitalScale})
        for (TValidateEdit* e : {r->Min, r->Max}) e->setMaxLength(6);

    GrBoxEvents = new QGroupBox(T(rsEvents), Body);
    GrBoxEvents->setObjectName("GrBoxEvents");
    auto* ge = new QGridLayout(GrBoxEvents);
    ge->addWidget(label(GrBoxEvents, rsDigital), 0, 0);
    ge->addWidget(label(GrBoxEvents, rsTriggers), 0, 1);
    for (int d = 0; d < cMK7W4Digital; ++d) {
        TDigitalControls& x = Digital[d];
        const QString n = QString::number(d + 1);
        x.Ev = CheckBox(GrBoxEvents, "CBoxD" + n + "Ev", "D" + n);
        // Radio buttons exclude one another within the same parent widget, so each H/L pair needs
        // a panel of its own. With the group box as parent, choosing H for D2 would clear the
        // choice made for D1.
        x.Panel = new QWidget(GrBoxEvents);
        x.Panel->setObjectName("PD" + n);
        auto* ph = new QHBoxLayout(x.Panel);
        ph->setContentsMargins(0, 0, 0, 0);
        x.High = new QRadioButton("H", x.Panel);
        x.High->setObjectName("RBtnD" + n + "H");
        x.Low = new QRadioButton("L", x.Panel);
        x.Low->setObjectName("RBtnD" + n + "L");
        ph->addWidget(x.High);
        ph->addWidget(x.Low);
        ph->addStretch(1);
        ge->addWidget(x.Ev, 1 + d, 0);
        ge->addWidget(x.Panel, 1 + d, 1);
        // The sixth input has its controls, but hidden: ShowValues fills them and Values reads
        // them back, which carries its settings from a read to the next write.
        if (d == 5) {
            x.Ev->hide();
            x.Panel->hide();
        }
    }
    ge->setColumnMinimumWidth(2, 20);
    for (int a = 0; a < cMK7W4Analog; ++a) {
        TAnalogControls& x = Analog[a];
        const QString n = QString::number(a + 1);
        const int row = 3 * a;
        ge->addWidget(label(GrBoxEvents, a == 0 ? rsAnalog1 : rsAnalog2), row, 3);
        ge->addWidget(label(GrBoxEvents, rsTriggers), row, 4);
        x.EvAbove = CheckBox(GrBoxEvents, "CBoxA" + n + "1", T(rsAbove));
        x.EvBelow = CheckBox(GrBoxEvents, "CBoxA" + n + "2", T(rsBelow));
        auto threshold = [&](const QString& name) {
            auto* e = new TValidateEdit(GrBoxEvents);
            e->setObjectName(name);
            e->SetMode(vmSigned);
            e->setMaxLength(6);
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance("-0000000"));
            // Checks of the thresholds go to the page's ValidInput, which recognises these edits
            // by comparing Sender with the pointers in Analog.
            e->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };
            connect(e, &QLineEdit::textEdited, e, [e] { e->IsValid(); });
            return e;
        };
        x.Upper = threshold("EdA" + n + "Big");
        x.Lower = threshold("EdA" + n + "Sma");
        ge->addWidget(x.EvAbove, row + 1, 3);
        ge->addWidget(x.Upper, row + 1, 4);
        ge->addWidget(label(GrBoxEvents, rsCounts), row + 1, 5);
        ge->addWidget(x.EvBelow, row + 2, 3);
        ge->addWidget(x.Lower, row + 2, 4);
        ge->addWidget(label(GrBoxEvents, rsCounts), row + 2, 5);
    }
    ge->setColumnStretch(6, 1);

    BodyGrid->addWidget(GrBoxChannels, 0, 1, 3, 1);
    BodyGrid->addWidget(GrBoxEvents, 3, 1, 2, 1);
    // editingFinished comes from the user pressing Return or leaving the field, not from text set
    // by code, which is why BtnDefaultClick calls RecRateExit itself.
    connect(RecRate, &QLineEdit::editingFinished, this, [this] { RecRateExit(); });
    ShowValues(MK7W4Defaults(0));
}

// Maps an index of FCalib and FCalibText to its edit: i / 2 is the input, even is the sensitivity,
// odd the zero point. So 0 and 1 are Sens and Zero of the first input and 3 is Zero of the second.
// ShowValues fills FCalib in the same order; both must change together.
TValidateEdit* TMK7W4::CalibEdit(int i) const { return i % 2 == 0 ? Analog[i / 2].Sens : Analog[i / 2].Zero; }

void TMK7W4::RecRateExit()
{
    const bool statistics = EditNumber(RecRate) != 1;
    for (const TAnalogControls& x : Analog)
        for (int n = 1; n < 4; ++n) x.Boxes[n]->setEnabled(statistics);
}

void TMK7W4::CBoxDPChange(const TChannelRow& Row)
{
    Row.Min->SetFloatValue(Row.Min->FloatValue());
    Row.Max->SetFloatValue(Row.Max->FloatValue());
    DPChange(Row);
}

// Serves the defaults and a module's data alike, and renews the calibration snapshot each time.
// BtnDefaultClick and ShowData set the interval afterwards with ShowInterval.
void TMK7W4::ShowValues(const TMK7W4Values& V)
{
    ShowRecord(V.Rec);
    for (int a = 0; a < cMK7W4Analog; ++a) {
        const TMK7W4Analog& v = V.Analog[a];
        TAnalogControls& x = Analog[a];
        for (int n = 0; n < 4; ++n) x.Names[n]->setText(Q32(v.Names[n]));
        x.Boxes[0]->setChecked(v.Recorded);
        ShowChannel(x.Scale, v.Scale, false);
        x.EvAbove->setChecked(v.EventAbove);
        x.EvBelow->setChecked(v.EventBelow);
        x.Upper->SetIntValue(v.Upper);
        x.Lower->SetIntValue(v.Lower);
        FCalib[2 * a] = v.Sens;
        FCalib[2 * a + 1] = v.Zero;
    }
    for (int i = 0; i < 2 * cMK7W4Analog; ++i) {
        ShowValue(CalibEdit(i), FCalib[i].Value);
        CalibEdit(i)->IsValid();
        // Kept after the check, because a check may alter the text (ValidInput gets it by
        // reference). Taken earlier, such a change would look like the user's entry, and Values
        // would drop the number as read.
        FCalibText[i] = CalibEdit(i)->text();
    }
    for (int d = 0; d < cMK7W4Digital; ++d) {
        const TMK7W4Digital& v = V.Digital[d];
        TDigitalControls& x = Digital[d];
        x.Name->setText(Q32(v.Name));
        x.Box->setChecked(v.Recorded);
        x.Ev->setChecked(v.Event);
        (v.High ? x.High : x.Low)->setChecked(true);
    }
    ShowChannel(DigitalScale, V.DigitalScale, false);
    CBoxDistance->setChecked(V.Spaced);
    CBoxLin->setChecked(V.Scaling);
}

TMK7W4Values TMK7W4::Values() const
{
    TMK7W4Values v;
    v.Rec = Record();
    for (int a = 0; a < cMK7W4Analog; ++a) {
        TMK7W4Analog& y = v.Analog[a];
        const TAnalogControls& x = Analog[a];
        for (int n = 0; n < 4; ++n) y.Names[n] = EditCodePoints(x.Names[n]);
        y.Recorded = x.Boxes[0]->isChecked();
        y.Scale = Channel(x.Scale);
        y.EventAbove = x.EvAbove->isChecked();
        y.EventBelow = x.EvBelow->isChecked();
        int64_t n = 0;
        // A text that is no integer counts as 0 here; refusing it is the task of ValidateSaveData.
        // With six characters at most, the number fits into 32 bits.
        y.Upper = TryStrToInt(x.Upper->text().toStdString(), n) ? int32_t(n) : 0;
        y.Lower = TryStrToInt(x.Lower->text().toStdString(), n) ? int32_t(n) : 0;
    }
    for (int i = 0; i < 2 * cMK7W4Analog; ++i) {
        // A field left as it was shown goes back as it was read.
        TMK7W4Float f = FCalib[i];
        // Texts are compared, not numbers: 1.5 retyped as 1.50 counts as changed and is taken from
        // the edit, with the second member empty. An untouched field returns its whole FCalib
        // entry, so the detour over the displayed text cannot alter the number.
        if (CalibEdit(i)->text() != FCalibText[i]) f = {Value(CalibEdit(i)), std::nullopt};
        (i % 2 == 0 ? v.Analog[i / 2].Sens : v.Analog[i / 2].Zero) = f;
    }
    for (int d = 0; d < cMK7W4Digital; ++d) {
        TMK7W4Digital& y = v.Digital[d];
        const TDigitalControls& x = Digital[d];
        y.Name = EditCodePoints(x.Name);
        y.Recorded = x.Box->isChecked();
        y.Event = x.Ev->isChecked();
        y.High = x.High->isChecked();
    }
    v.DigitalScale = Channel(DigitalScale);
    v.Spaced = CBoxDistance->isChecked();
    v.Scaling = CBoxLin->isChecked();
    return v;
}

// The base judges first, but for the four thresholds its verdict is replaced: they must be
// integers that ValidMK7W4Threshold accepts. The && keeps a number that could not be read out of
// the range check.
void TMK7W4::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TSensorFrame::ValidInput(Sender, Text, Changed, Valid);
    for (const TAnalogControls& x : Analog)
        if (Sender == x.Upper || Sender == x.Lower) {
            int64_t n = 0;
            Valid = TryStrToInt(Text, n) && ValidMK7W4Threshold(n);
            return;
        }
    Sender->setToolTip(QString()); // this page shows no hints
}

void TMK7W4::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    const TMK7W4Values d = MK7W4Defaults(FFlagsByte);
    ShowValues(d);
    ShowInterval({cMK7W4SecondItem, d.Rec.Interval, false});
    RecRateExit();
}

void TMK7W4::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MK7W4Addresses(FModuleDataList);
}

void TMK7W4::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TMK7W4Values v = DecodeMK7W4(FModuleDataList);
    ShowValues(v);
    ShowInterval(ChooseInterval(MK7W4Intervals(), v.Rec.Interval, Internal(), cMK7W4SecondItem));
}

void TMK7W4::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    ApplyAccessMode({GrBoxChannels, GrBoxEvents});
}

// Goes from the divider over limits, thresholds and calibration to the base's checks. The first
// group that fails ends the method with false, and the later ones are not looked at.
bool TMK7W4::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // The limits, thresholds and calibration go to the module in every mode.
    if (!CheckEdits({Analog[0].Scale.Min, Analog[0].Scale.Max, Analog[1].Scale.Min, Analog[1].Scale.Max,
                     DigitalScale.Min, DigitalScale.Max}))
        return false;
    if (!CheckEdits({Analog[0].Upper, Analog[0].Lower, Analog[1].Upper, Analog[1].Lower})) return false;
    if (!CheckEdits({Analog[0].Sens, Analog[0].Zero, Analog[1].Sens, Analog[1].Zero})) return false;
    return TSensorFrame::ValidateSaveData();
}

// Encodes what Values gathers and shows the texts again. The calibration snapshot stays as it is:
// a number typed before this write still differs from FCalibText, so the next write takes it from
// the edit again.
void TMK7W4::GetWriteData()
{
    TSensorFrame::GetWriteData();
    const TMK7W4Values v = Values();
    EncodeMK7W4(v, Internal(), FModuleDataList);
    // The edits show the texts as written, trimmed.
    for (int a = 0; a < cMK7W4Analog; ++a) {
        for (int n = 0; n < 4; ++n) Analog[a].Names[n]->setText(Q32(v.Analog[a].Names[n]));
        Analog[a].Scale.Unit->setText(Q32(v.Analog[a].Scale.Unit));
    }
    for (int d = 0; d < cMK7W4Digital; ++d) Digital[d].Name->setText(Q32(v.Digital[d].Name));
    DigitalScale.Unit->setText(Q32(v.DigitalScale.Unit));
}

// Works on everything inside Body, the base's controls there included. findChildren descends
// through all levels, so labels and boxes within cells and panels are reached too. A text without
// a row is left alone.
void TMK7W4::LoadLanguageRes()
{
    TSensorFrame::LoadLanguageRes();
    // Every caption of the page was made with its German text; each takes the
    // text of its row in the program's table.
    auto text = [](const QString& German, QString& Out) {
        // The first row with the same German text wins. Two rows with equal German but different
        // translations cannot be told apart here, so such a caption needs a German text of its
        // own.
        for (const auto& r : MK7W4Texts())
            if (German == QString::fromUtf8(r.P->German().c_str())) {
                Out = QString::fromStdString(LoadResText(*r.P));
                return true;
            }
        return false;
    };
    QString t;
    for (QLabel* l : Body->findChildren<QLabel*>())
        if (text(l->text(), t)) l->setText(t);
    for (QAbstractButton* b : Body->findChildren<QAbstractButton*>())
        if (text(b->text(), t)) b->setText(t);
    for (QGroupBox* g : Body->findChildren<QGroupBox*>())
        if (text(g->title(), t)) g->setTitle(t);
}

} // namespace modsetup
