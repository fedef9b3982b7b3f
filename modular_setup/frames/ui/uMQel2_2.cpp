/*
 * Presents a humidity and temperature page with four short names per channel, eight sensors and
 * two threshold events, on top of the record controls of TSensorFrame. ShowData decodes
 * FModuleDataList into a TMQel2_2Values and spreads it over the controls; GetWriteData collects
 * the same structure and encodes it back. Both rely on the same index rules for sensors, event
 * channels and thresholds, so a change in one needs its counterpart in the other. Thresholds are
 * checked while typing and again before saving.
 */
#include "modular_setup/frames/ui/uMQel2_2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"

namespace modsetup {

namespace {
// Has to run parallel to MQel2_2Intervals(), which the constructor hands to the base class
// together with these captions.
const QStringList cRateItems = {"      1/s", "alle 10s", "alle 30s", "alle 60s"};
// First index 0 is humidity and 1 temperature; the second follows the headings: name, average,
// minimum, maximum. HumNames and TempNames use the same order.
const char* const cNameEdits[2][4] = {{"EdHumName", "EdHumAVG", "EdHumMin", "EdHumMax"},
                                      {"EdTempName", "EdTempAVG", "EdTempMin", "EdTempMax"}};
} // namespace

std::span<const language1v1::TLanguageRes> Qel2_2Texts()
{
    static const TDesignTexts texts{
        {"speichern", "save"},
        {"Feuchte von Sensor 1 statt Sensor 8", "Humidity of sensor 1 instead of sensor 8"},
    };
    return texts.Rows();
}

TMQel2_2::TMQel2_2(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                   const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, MQel2_2Intervals(), false)
{
    setObjectName("TMQel2_2");
    GrBoxTest->setTitle("Debug");
    ChkBoxRamp->setText("Testrampe");
    GrBoxChannels = new QGroupBox(QString::fromUtf8("Kan\u00e4le"), Body);
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    const char* heads[] = {"Name", "Durchschnitt", "Minimum", "Maximum", "Einheit", "Minimum", "Maximum", "Dezimalpunkt"};
    for (int c = 0; c < 8; ++c) {
        auto* l = new QLabel(heads[c], GrBoxChannels);
        g->addWidget(l, 0, c + 1);
        // From index 4 on the headings belong to unit, limits and decimal point. They go into
        // InternalOnly with their edits, so DisableInternalItems greys out caption and field
        // together.
        if (c >= 4) InternalOnly.push_back(l);
    }
    const char* rows[2] = {"Rel. Feuchte", "Temperatur"};
    for (int r = 0; r < 2; ++r) {
        g->addWidget(new QLabel(rows[r], GrBoxChannels), r + 1, 0);
        TValidateEdit** names = r == 0 ? HumNames : TempNames;
        for (int n = 0; n < 4; ++n) {
            auto* e = new TValidateEdit(GrBoxChannels);
            e->setObjectName(cNameEdits[r][n]);
            // The names have three characters, so the edit refuses a fourth.
            e->setMaxLength(3);
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance("WWWWW"));
            UseNameKeyFilter(e);
            g->addWidget(e, r + 1, n + 1);
            names[n] = e;
        }
        TChannelRow& row = r == 0 ? Hum : Temp;
        row = AddChannelRow(g, r + 1, 4, r == 0 ? "Hum" : "Temp", 0);
        // The casts give the braced list one element type; without them the differing widget
        // pointers would not form a list the loop can run over.
        for (QWidget* w : {static_cast<QWidget*>(row.Unit), static_cast<QWidget*>(row.Min), static_cast<QWidget*>(row.Max),
                           static_cast<QWidget*>(row.DP)})
            InternalOnly.push_back(w);
    }
    CBoxTempRec = new QCheckBox("speichern", GrBoxChannels);
    CBoxTempRec->setObjectName("CBoxTempRec");
    g->addWidget(CBoxTempRec, 2, 9);
    CBoxHum1 = new QCheckBox("Feuchte von Sensor 1 statt Sensor 8", GrBoxChannels);
    CBoxHum1->setObjectName("CBoxHum1");
    g->addWidget(CBoxHum1, 3, 1, 1, 4);
    auto* sensors = new QGridLayout;
    g->addLayout(sensors, 4, 0, 1, 10);
    sensors->addWidget(new QLabel("Sensor", GrBoxChannels), 0, 0);
    sensors->addWidget(new QLabel("Aktiv", GrBoxChannels), 1, 0);
    for (int i = 0; i < 8; ++i) {
        sensors->addWidget(new QLabel(QString::number(i + 1), GrBoxChannels), 0, i + 1);
        ChkBCH[i] = new QCheckBox(GrBoxChannels);
        ChkBCH[i]->setObjectName(QString("ChkBCH%1").arg(i + 1));
        sensors->addWidget(ChkBCH[i], 1, i + 1);
    }
    g->setRowStretch(5, 1);

    GrBoxEvents = new QGroupBox("Ereignis-Steuerung", Body);
    GrBoxEvents->setObjectName("GrBoxEvents");
    auto* ev = new QGridLayout(GrBoxEvents);
    // Each event takes three grid rows, starting at 3 * e: the channel choice, the upper threshold
    // and the lower one. The second event therefore begins at row 3.
    for (int e = 0; e < 2; ++e) {
        const QString n = QString::number(e + 1);
        ev->addWidget(new QLabel(QString::fromUtf8("l\u00f6st aus wenn:"), GrBoxEvents), 3 * e, 0);
        CBoxEv[e] = new QComboBox(GrBoxEvents);
        CBoxEv[e]->setObjectName("CBoxEv" + n);
        // Humidity and temperature alternate, so the index is 2 * (s - 1), plus 1 for temperature:
        // Hum1 is 0, Temp1 is 1 and Temp3 is 5. This index is stored as the event's Channel, so
        // the order must not change.
        for (int s = 1; s <= 8; ++s) CBoxEv[e]->addItems({QString("Hum%1").arg(s), QString("Temp%1").arg(s)});
        ev->addWidget(CBoxEv[e], 3 * e, 1);
        CBoxBig[e] = new QCheckBox(QString::fromUtf8("gr\u00f6sser als:"), GrBoxEvents);
        CBoxBig[e]->setObjectName("CBoxA" + n + "1");
        CBoxSma[e] = new QCheckBox("kleiner als:", GrBoxEvents);
        CBoxSma[e]->setObjectName("CBoxA" + n + "2");
        EdBig[e] = new TValidateEdit(GrBoxEvents);
        EdBig[e]->setObjectName("EdA" + n + "Big");
        EdSma[e] = new TValidateEdit(GrBoxEvents);
        EdSma[e]->setObjectName("EdA" + n + "Sma");
        for (TValidateEdit* t : {EdBig[e], EdSma[e]}) {
            t->SetMode(vmSigned);
            // Six characters are enough for a signed 16-bit number such as -32768.
            t->setMaxLength(6);
            t->setText("-10");
            t->OnValidInput = [this](TValidateEdit* s, std::string& x, bool& c, bool& v) { ValidInput(s, x, c, v); };
            // Qt emits textEdited for typing but not for setText, so values filled in by ShowData
            // or the defaults do not start this check.
            connect(t, &QLineEdit::textEdited, t, [t] { t->IsValid(); });
        }
        ev->addWidget(CBoxBig[e], 3 * e + 1, 0);
        ev->addWidget(EdBig[e], 3 * e + 1, 1);
        ev->addWidget(new QLabel("counts", GrBoxEvents), 3 * e + 1, 2);
        ev->addWidget(CBoxSma[e], 3 * e + 2, 0);
        ev->addWidget(EdSma[e], 3 * e + 2, 1);
        ev->addWidget(new QLabel("counts", GrBoxEvents), 3 * e + 2, 2);
    }
    BodyGrid->addWidget(GrBoxChannels, 0, 1, 2, 1);
    BodyGrid->addWidget(GrBoxEvents, 2, 1, 2, 1);
}

void TMQel2_2::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    SetRecordDefaults(1024, 0);
    for (int e = 0; e < 2; ++e) {
        CBoxEv[e]->setCurrentIndex(0);
        CBoxBig[e]->setChecked(false);
        CBoxSma[e]->setChecked(false);
        EdBig[e]->setText("0");
        EdSma[e]->setText("0");
    }
    CBoxTempRec->setChecked(false);
    CBoxHum1->setChecked(false);
    // The channels are read from the controls first, so that replacing decimal point and limits
    // leaves the other fields, such as the unit, as they are.
    TChannelFields h = Channel(Hum), t = Channel(Temp);
    h.DP = 2, h.Min = 0, h.Max = 100;
    t.DP = 1, t.Min = 0, t.Max = 50;
    ShowChannel(Hum, h, false);
    ShowChannel(Temp, t, false);
    for (QCheckBox* c : ChkBCH) c->setChecked(false);
}

void TMQel2_2::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    // The base class judges first; for the four threshold edits its verdict is then replaced. Text
    // that is no number, a lone minus sign for instance, fails in TryStrToInt and never reaches
    // ValidThreshold.
    TSensorFrame::ValidInput(Sender, Text, Changed, Valid);
    for (int e = 0; e < 2; ++e)
        if (Sender == EdBig[e] || Sender == EdSma[e]) {
            int64_t n = 0;
            Valid = TryStrToInt(Text, n) && ValidThreshold(n);
        }
}

void TMQel2_2::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MQel2_2Addresses(FModuleDataList);
}

void TMQel2_2::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TMQel2_2Values v = DecodeMQel2_2(FModuleDataList);
    ShowRecord(v.Rec);
    // The interval is matched against the same list the frame was built with, so the item found
    // fits the captions.
    ShowInterval(ChooseInterval(MQel2_2Intervals(), v.Rec.Interval, Internal(), 0));
    CBoxTempRec->setChecked(v.TempRec);
    CBoxHum1->setChecked(v.Hum1);
    for (int e = 0; e < 2; ++e) {
        CBoxBig[e]->setChecked(v.Ev[e].Above);
        CBoxSma[e]->setChecked(v.Ev[e].Below);
        CBoxEv[e]->setCurrentIndex(v.Ev[e].Channel);
        // Thr holds the lower threshold of an event before the upper one, the reverse of the order
        // on the page: event 1 uses 0 and 1, event 2 uses 2 and 3.
        EdSma[e]->setText(QString::number(v.Thr[2 * e]));
        EdBig[e]->setText(QString::number(v.Thr[2 * e + 1]));
    }
    for (int n = 0; n < 4; ++n) {
        HumNames[n]->setText(QString::fromStdU32String(v.HumNames[n]));
        TempNames[n]->setText(QString::fromStdU32String(v.TempNames[n]));
    }
    ShowChannel(Hum, v.Hum, false);
    ShowChannel(Temp, v.Temp, false);
    // Bit i stands for sensor i + 1, so a mask of 0x81 ticks sensors 1 and 8.
    for (int i = 0; i < 8; ++i) ChkBCH[i]->setChecked(v.Active & (1 << i));
}

void TMQel2_2::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    if (!Internal()) {
        for (QWidget* w : InternalOnly) w->setEnabled(false);
        // Hidden but not cleared: the tick keeps the value from the last read, and GetWriteData
        // passes it on unchanged.
        CBoxHum1->hide();
    }
    ApplyAccessMode({GrBoxChannels, GrBoxEvents});
}

bool TMQel2_2::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // Outside internal mode these edits are disabled, so a customer could not correct a limit that
    // was refused.
    if (Internal() && !CheckEdits({Hum.Min, Hum.Max, Temp.Min, Temp.Max})) return false;
    // A threshold that does not fit its 16 bits would turn into another one.
    if (!CheckEdits({EdSma[0], EdBig[0], EdSma[1], EdBig[1]})) return false;
    return TSensorFrame::ValidateSaveData();
}

void TMQel2_2::GetWriteData()
{
    TSensorFrame::GetWriteData();
    TMQel2_2Values v;
    v.Rec = Record();
    for (int i = 0; i < 8; ++i)
        if (ChkBCH[i]->isChecked()) v.Active |= uint8_t(1 << i);
    v.TempRec = CBoxTempRec->isChecked();
    v.Hum1 = CBoxHum1->isChecked();
    for (int e = 0; e < 2; ++e) {
        // A box without a selection reports -1, which becomes channel 0. The braces follow the
        // member order Channel, Above, Below.
        v.Ev[e] = {std::max(0, CBoxEv[e]->currentIndex()), CBoxBig[e]->isChecked(), CBoxSma[e]->isChecked()};
        int64_t n = 0;
        // Text that is no number gives 0. On the save path ValidateSaveData has to run first, so
        // that such text is refused instead of being turned into a zero threshold.
        v.Thr[2 * e] = TryStrToInt(EdSma[e]->text().toStdString(), n) ? n : 0;
        v.Thr[2 * e + 1] = TryStrToInt(EdBig[e]->text().toStdString(), n) ? n : 0;
    }
    for (int n = 0; n < 4; ++n) {
        v.HumNames[n] = EditCodePoints(HumNames[n]);
        v.TempNames[n] = EditCodePoints(TempNames[n]);
    }
    v.Hum = Channel(Hum);
    v.Temp = Channel(Temp);
    // The encoder is told whether the page is in internal mode, because the structure always
    // carries the internal fields too, whether or not the user could edit them.
    EncodeMQel2_2(v, Internal(), FModuleDataList);
}

} // namespace modsetup
