/*
 * Builds two groups of controls for a page with pressure sensors and converts between them and the
 * stored bytes. TInterleaveControls maps one byte to three radio buttons and a number field;
 * TPressureSensors maps two bit masks to eight columns of sensor controls. In both, Show puts
 * stored values into the controls, and Value or the mask methods read them back. The widgets are
 * children of the page passed as Parent, but their signal handlers point back to these objects,
 * which must therefore stay in place as long as the widgets can signal.
 */
#include "modular_setup/frames/ui/uPressureSensors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QButtonGroup>
#include <QPushButton>

#include "foundation/ui/uInfoForm.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/uMGV9Data.h"

namespace modsetup {

// rsTempAfter and rsTempAfter2 are the two halves of one sentence with the number field between
// them, as in "Nach 5 Druckmessungen eine Temperaturmessung", so a translation has to fit around
// the number.
TResString rsPressOnly("Nur Druck speichern");
TResString rsPressAndTemp("Druck und Temperatur alternierend speichern");
TResString rsTempAfter("Nach");
TResString rsTempAfter2("Druckmessungen eine Temperaturmessung");
TResString rsPressTitle("Druck");
TResString rsTempTitle("Temperatur");
TResString rsShowSensType("Sensortyp im Namen anzeigen (2. Zeichen)");
TResString rsSensorRow("Sensor");
TResString rsActiveRow("Aktiv");
TResString rsIntersemaNote("nur bei Intersema Sensor");
TResString rsBaroRow("\"Baro\"");

namespace {
// Rows refer to their texts by address. The long English text is one string made of quoted pieces
// with commas between them; a new piece needs its own quotes and comma.
const language1v1::TLanguageRes cTexts[] = {
    {&rsPressOnly, "Nur Druck speichern", "Store pressure only"},
    {&rsPressAndTemp, "Druck und Temperatur alternierend speichern", "Store pressure and temperature alternately"},
    {&rsTempAfter, "Nach", "After"},
    {&rsTempAfter2, "Druckmessungen eine Temperaturmessung", "pressure measurements one temperature measurement"},
    {&rsPressTitle, "Druck", "Pressure"},
    {&rsTempTitle, "Temperatur", "Temperature"},
    {&rsShowSensType, "Sensortyp im Namen anzeigen (2. Zeichen)", "Show the sensor type in the name (2nd character)"},
    {&rsSensorRow, "Sensor", "Sensor"},
    {&rsActiveRow, "Aktiv", "Active"},
    {&rsIntersemaNote, "nur bei Intersema Sensor", "only with an Intersema sensor"},
    {&rsBaroRow, "\"Baro\"", "\"Baro\""},
    // the information window of the "?" button
    {&rsInfoFormCaption, "Messgrössen und Messraten", "Measurands and measurement rates"},
    {&rsInfoFormClose, "&Schliessen", "&Close"},
    {&rsInfoFormText, cInfoFormTextGerman,
     "\"Store pressure only:\","
     "\"The temperature is measured only once, at the start of the record.\","
     "\"Suitable for short records or a constant temperature.\","
     "\"\","
     "\"Store pressure and temperature alternately:\","
     "\"The measurement rate of 20 measurements per second is not possible then.\","
     "\"\","
     "\"One temperature measurement after every n pressure measurements:\","
     "\"Each temperature measurement leaves a gap of one value in the pressure record.\""},
};
} // namespace

std::span<const language1v1::TLanguageRes> PressureTexts() { return cTexts; }

// No button is checked until Show runs; Value then reads the empty number field and gives 0. The
// whole group takes a single row of the page's grid, Span columns wide.
TInterleaveControls::TInterleaveControls(QWidget* Parent, QGridLayout* Grid, int Row, int Span,
                                         std::function<void()> OnChange)
    : FOnChange(std::move(OnChange))
{
    RBtnPressOnly = new QRadioButton(ResText(rsPressOnly), Parent);
    RBtnPressOnly->setObjectName("RBtnPressOnly");
    RBtnPandT = new QRadioButton(ResText(rsPressAndTemp), Parent);
    RBtnPandT->setObjectName("RBtnPandT");
    RBtnTafterNP = new QRadioButton(ResText(rsTempAfter), Parent);
    RBtnTafterNP->setObjectName("RBtnTafterNP");
    TafterNP = new TValidateEdit(Parent);
    TafterNP->setObjectName("TafterNP");
    TafterNP->SetMode(vmUnsigned);
    // Three characters still admit numbers up to 999, more than a byte holds, so the range is left
    // to the check below.
    TafterNP->setMaxLength(3);
    TafterNP->setMaximumWidth(TafterNP->fontMetrics().horizontalAdvance("00000"));
    // An earlier refusal stands, and the range is tested only once the text has been converted to
    // a number.
    TafterNP->OnValidInput = [](TValidateEdit*, std::string& t, bool&, bool& v) {
        int n = 0;
        v = v && TryTextToInt(t, n) && ValidTafterNP(n);
    };
    // textEdited reports typing only, not setText, which is why Show validates the field itself.
    QObject::connect(TafterNP, &QLineEdit::textEdited, TafterNP, [e = TafterNP] { e->IsValid(); });
    LTafterNP = new QLabel(ResText(rsTempAfter2), Parent);
    LTafterNP->setObjectName("LTafterNP");
    BtnInfo = new QPushButton("?", Parent);
    BtnInfo->setObjectName("BtnInfo");
    BtnInfo->setMaximumWidth(BtnInfo->fontMetrics().horizontalAdvance("  ?  ") + 12);
    QObject::connect(BtnInfo, &QPushButton::clicked, Parent, [this] { BtnInfoClick(); });
    auto* l = new QGridLayout;
    l->addWidget(RBtnPressOnly, 0, 0, 1, 3);
    l->addWidget(BtnInfo, 0, 3, Qt::AlignRight);
    l->addWidget(RBtnPandT, 1, 0, 1, 4);
    l->addWidget(RBtnTafterNP, 2, 0);
    l->addWidget(TafterNP, 2, 1);
    l->addWidget(LTafterNP, 2, 2, 1, 2);
    l->setColumnStretch(2, 1);
    Grid->addLayout(l, Row, 0, 1, Span);
    auto* group = new QButtonGroup(Parent);
    for (QRadioButton* b : {RBtnPressOnly, RBtnPandT, RBtnTafterNP}) {
        group->addButton(b);
        // A change of choice toggles two buttons, one off and one on; acting only on the one going
        // on gives a single notification.
        QObject::connect(b, &QRadioButton::toggled, Parent, [this](bool on) {
            if (on) RBtnTafterNPClick();
        });
    }
}

bool TInterleaveControls::RBtnPandTChecked() const { return RBtnPandT->isChecked(); }

// 0 selects pressure only, 1 alternating, and anything higher the count: 5 checks RBtnTafterNP and
// shows "5" in an enabled field.
void TInterleaveControls::Show(uint8_t N)
{
    TafterNP->setText(QString::number(N));
    TafterNP->IsValid();
    QRadioButton* chosen = N == 0 ? RBtnPressOnly : N == 1 ? RBtnPandT : RBtnTafterNP;
    {
        // Loading a value must not reach FOnChange as if the user had chosen it. Blocking the
        // chosen button is enough, because the one going off signals false, which the handler
        // ignores. The field's enabled state is then set by hand below.
        const QSignalBlocker b(chosen);
        chosen->setChecked(true);
    }
    TafterNP->setEnabled(chosen == RBtnTafterNP);
}

// Reverses Show. The number field should be valid before this is called: text that is no number
// reads as 0, and 300 would be cut to 44 by the byte.
uint8_t TInterleaveControls::Value() const
{
    if (RBtnPressOnly->isChecked()) return 0;
    if (RBtnPandT->isChecked()) return 1;
    return static_cast<uint8_t>(TafterNP->text().trimmed().toUInt());
}

// Runs for whichever of the three buttons becomes checked. The field is switched first, so
// FOnChange sees the final state; an empty FOnChange is allowed.
void TInterleaveControls::RBtnTafterNPClick()
{
    TafterNP->setEnabled(RBtnTafterNP->isChecked());
    if (FOnChange) FOnChange();
}

void TInterleaveControls::BtnInfoClick()
{
    // The window is modal, so it can live on the stack until exec returns.
    TInfoForm info(BtnInfo->window());
    info.exec();
}

std::vector<QWidget*> TInterleaveControls::Controls() const
{
    return {RBtnPressOnly, RBtnPandT, RBtnTafterNP, TafterNP, LTafterNP, BtnInfo};
}

// Rows decides which lines appear and in what order. With Row 4 the check box lies in grid row 4,
// the note in 5 and the first listed line in 6. Controls of unlisted lines are created too, so the
// other methods can use their pointers, but they get no grid cell.
TPressureSensors::TPressureSensors(QWidget* Parent, QGridLayout* Grid, int Row, std::initializer_list<TRow> Rows)
{
    constexpr int Col = 0;
    ChkBoxShowSensType = new QCheckBox(ResText(rsShowSensType), Parent);
    ChkBoxShowSensType->setObjectName("ChkBoxShowSensType");
    Grid->addWidget(ChkBoxShowSensType, Row++, Col, 1, 9);
    LSensor = new QLabel(ResText(rsSensorRow), Parent);
    LActive = new QLabel(ResText(rsActiveRow), Parent);
    LBaro = new QLabel(ResText(rsBaroRow), Parent);
    L14bar = new QLabel("14 bar", Parent);
    LNote = new QLabel(ResText(rsIntersemaNote), Parent);
    LNote->setObjectName("LNote");
    // The note above the rows, the captions in the first column; each
    // sensor a column of its own, its two type buttons one exclusive group.
    Grid->addWidget(LNote, Row, Col, 1, 9);
    // The column after the eighth sensor takes the spare width and keeps the sensor columns
    // together.
    Grid->setColumnStretch(Col + 9, 1);
    int r = Row + 1;
    for (TRow row : Rows) {
        QLabel* caption = row == srNumber ? LSensor : row == srActive ? LActive : row == srBaro ? LBaro : L14bar;
        Grid->addWidget(caption, r++, Col);
    }
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        // Without a group per sensor, the radio buttons under one Parent would exclude each other
        // across all sensors.
        RPanel[i] = new QButtonGroup(Parent);
        RPanel[i]->setObjectName("RPanel" + n);
        LNumber[i] = new QLabel(n, Parent);
        ChkBCH[i] = new QCheckBox(Parent);
        ChkBCH[i]->setObjectName("ChkBCH" + n);
        RBtnBaro[i] = new QRadioButton(Parent);
        RBtnBaro[i]->setObjectName("RBtnBaro" + n);
        RBtn14bar[i] = new QRadioButton(Parent);
        RBtn14bar[i]->setObjectName("RBtn14bar" + n);
        RPanel[i]->addButton(RBtnBaro[i]);
        RPanel[i]->addButton(RBtn14bar[i]);
        // Back to the first line for each sensor, so that its controls line up with the captions.
        r = Row + 1;
        for (TRow row : Rows) {
            QWidget* w = row == srNumber ? static_cast<QWidget*>(LNumber[i])
                         : row == srActive ? static_cast<QWidget*>(ChkBCH[i])
                         : row == srBaro ? static_cast<QWidget*>(RBtnBaro[i])
                                         : static_cast<QWidget*>(RBtn14bar[i]);
            Grid->addWidget(w, r++, Col + 1 + i, Qt::AlignHCenter);
        }
        QObject::connect(ChkBCH[i], &QCheckBox::toggled, Parent, [this, i] { ChkBCH1Click(i); });
    }
}

// Bit 0 stands for sensor 1. Active 0x05 with Baro 0x01 ticks sensors 1 and 3, sets sensor 1 to
// Baro and the other seven to 14 bar, inactive ones included.
void TPressureSensors::Show(uint8_t Active, uint8_t Baro)
{
    for (int i = 0; i < 8; ++i) {
        ChkBCH[i]->setChecked(Active & (1 << i));
        // toggled stays silent when the tick does not change, so the type buttons are brought into
        // step explicitly.
        ChkBCH1Click(i);
        (Baro & (1 << i) ? RBtnBaro[i] : RBtn14bar[i])->setChecked(true);
    }
}

uint8_t TPressureSensors::ActiveMask() const
{
    uint8_t m = 0;
    for (int i = 0; i < 8; ++i)
        if (ChkBCH[i]->isChecked()) m |= uint8_t(1 << i);
    return m;
}

// Inactive sensors count as well, so their stored type survives a round trip through Show.
uint8_t TPressureSensors::BaroMask() const
{
    uint8_t m = 0;
    for (int i = 0; i < 8; ++i)
        if (RBtnBaro[i]->isChecked()) m |= uint8_t(1 << i);
    return m;
}

// Hiding leaves the checked states alone; BaroMask still returns what Show set.
void TPressureSensors::HideTypes()
{
    for (QWidget* w : {static_cast<QWidget*>(LNote), static_cast<QWidget*>(LBaro), static_cast<QWidget*>(L14bar)}) w->hide();
    for (int i = 0; i < 8; ++i) {
        RBtnBaro[i]->hide();
        RBtn14bar[i]->hide();
    }
}

// i counts from 0. Unticking a sensor only disables its type buttons; the chosen type remains for
// when it is ticked again.
void TPressureSensors::ChkBCH1Click(int i)
{
    const bool on = ChkBCH[i]->isChecked();
    RBtnBaro[i]->setEnabled(on);
    RBtn14bar[i]->setEnabled(on);
}

// Returns 38 widgets, 6 common ones and 4 per sensor, including those HideTypes has hidden: making
// the whole list visible would bring them back.
std::vector<QWidget*> TPressureSensors::Controls() const
{
    std::vector<QWidget*> v = {ChkBoxShowSensType, LSensor, LActive, LNote, LBaro, L14bar};
    for (int i = 0; i < 8; ++i)
        for (QWidget* w : {static_cast<QWidget*>(LNumber[i]),
                           static_cast<QWidget*>(ChkBCH[i]), static_cast<QWidget*>(RBtnBaro[i]),
                           static_cast<QWidget*>(RBtn14bar[i])})
            v.push_back(w);
    return v;
}

} // namespace modsetup
