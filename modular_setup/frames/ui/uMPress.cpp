#include "modular_setup/frames/ui/uMPress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uInfoForm.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

TResString rsTriggerGroup("Recordsteuerung durch externen Triggereingang");
TResString rsTriggerItems("inaktiv,\"Start / , Stopp \\\",\"Start \\ , - Stopp /\"");
TResString rsEventsGroup("Ereignisse");
TResString rsOutput("Ausgang");

namespace {
const QStringList cRateItems = {"    20/s       (  51/1024s)", "    10/s       (102/1024s)", "      2/s", "      1/s",
                                "alle 10s", "alle 30s", "alle 60s"};
const uint32_t cSingleColumn[] = {51, 102, 512, 1024, 10240, 30720, 61440};
constexpr int cSecondItem = 3;
const char* const cOutItems[] = {"10ms lang high", "100ms lang high", "1s lang high", "bleibt high"};
const char* const cCorrNames[] = {"mp", "np", "mt", "nt"};

const language1v1::TLanguageRes cTexts[] = {
    {&rsTriggerGroup, "Recordsteuerung durch externen Triggereingang", "Record control by the external trigger input"},
    {&rsTriggerItems, "inaktiv,\"Start / , Stopp \\\",\"Start \\ , - Stopp /\"",
     "inactive,\"Start / , Stop \\\",\"Start \\ , - Stop /\""},
    {&rsEventsGroup, "Ereignisse", "Events"},
    {&rsOutput, "Ausgang", "Output"},
};

template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

std::span<const language1v1::TLanguageRes> MPressTexts()
{
    static const std::vector<language1v1::TLanguageRes> rows = [] {
        std::vector<language1v1::TLanguageRes> r(std::begin(cTexts), std::end(cTexts));
        r.insert(r.end(), PressureTexts().begin(), PressureTexts().end());
        return r;
    }();
    return rows;
}

TMPress::TMPress(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, cSingleColumn, true)
{
    setObjectName("TMPress");
    // The ratio of pressure and temperature measurements, in the record group.
    auto* ratio = new QGridLayout;
    RBtnPressOnly = Named(new QRadioButton(ResText(rsPressOnly), GrBoxRecord), "RBtnPressOnly");
    RBtnPandT = Named(new QRadioButton(ResText(rsPressAndTemp), GrBoxRecord), "RBtnPandT");
    RBtnTafterNP = Named(new QRadioButton(ResText(rsTempAfter), GrBoxRecord), "RBtnTafterNP");
    TafterNP = Named(new TValidateEdit(GrBoxRecord), "TafterNP");
    TafterNP->SetMode(vmUnsigned);
    TafterNP->setMaxLength(3);
    TafterNP->setMaximumWidth(TafterNP->fontMetrics().horizontalAdvance("00000"));
    TafterNP->OnValidInput = [this](TValidateEdit* s, std::string& t, bool& c, bool& v) { ValidInput(s, t, c, v); };
    connect(TafterNP, &QLineEdit::textEdited, TafterNP, [this] { TafterNP->IsValid(); });
    LTafterNP = new QLabel(ResText(rsTempAfter2), GrBoxRecord);
    BtnInfo = Named(new QPushButton("?", GrBoxRecord), "BtnInfo");
    BtnInfo->setMaximumWidth(BtnInfo->fontMetrics().horizontalAdvance("  ?  ") + 12);
    connect(BtnInfo, &QPushButton::clicked, this, [this] { BtnInfoClick(); });
    ratio->addWidget(RBtnPressOnly, 0, 0, 1, 3);
    ratio->addWidget(BtnInfo, 0, 3, Qt::AlignRight);
    ratio->addWidget(RBtnPandT, 1, 0, 1, 4);
    ratio->addWidget(RBtnTafterNP, 2, 0);
    ratio->addWidget(TafterNP, 2, 1);
    ratio->addWidget(LTafterNP, 2, 2, 1, 2);
    ratio->setColumnStretch(2, 1);
    static_cast<QGridLayout*>(GrBoxRecord->layout())->addLayout(ratio, 5, 0, 1, 3);
    // A group of their own: the buttons of the full-memory group inside the
    // record group would otherwise count as theirs.
    auto* group = new QButtonGroup(GrBoxRecord);
    for (QRadioButton* b : {RBtnPressOnly, RBtnPandT, RBtnTafterNP}) {
        group->addButton(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) RBtnTafterNPClick();
        });
    }

    GrBoxChannels = Named(new QGroupBox(QString::fromUtf8("Kan\u00e4le"), Body), "GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    const char* heads[] = {"Name", "Einheit", "Minimum", "Maximum", "Dezimalpunkt"};
    for (int c = 0; c < 5; ++c) {
        auto* l = new QLabel(heads[c], GrBoxChannels);
        g->addWidget(l, 0, c + 1);
        if (c > 0) ScaleControls.push_back(l);
    }
    g->addWidget(new QLabel(ResText(rsPressTitle), GrBoxChannels), 1, 0);
    Press = AddChannelRow(g, 1, 1, "Press");
    g->addWidget(new QLabel(ResText(rsTempTitle), GrBoxChannels), 2, 0);
    Temp = AddChannelRow(g, 2, 1, "Temp");
    for (const TChannelRow* r : {&Press, &Temp})
        for (QWidget* w : {static_cast<QWidget*>(r->Unit), static_cast<QWidget*>(r->Min), static_cast<QWidget*>(r->Max),
                           static_cast<QWidget*>(r->DP)})
            ScaleControls.push_back(w);
    ChkBoxShowSensType = Named(new QCheckBox(ResText(rsShowSensType), GrBoxChannels), "ChkBoxShowSensType");
    g->addWidget(ChkBoxShowSensType, 3, 0, 1, 6);
    auto* sensors = new QGridLayout;
    g->addLayout(sensors, 4, 0, 1, 6);
    Sensors = new TPressureSensors(GrBoxChannels, sensors, 0, 0,
                                   {TPressureSensors::srNumber, TPressureSensors::srActive, TPressureSensors::srBaro,
                                    TPressureSensors::sr14bar});
    sensors->setColumnStretch(9, 1);
    CheckBox1 = Named(new QCheckBox("P= mp x P + np, T= mt x T + nt", GrBoxChannels), "CheckBox1");
    g->addWidget(CheckBox1, 5, 0, 1, 6);
    auto* corr = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        LCorr[i] = new QLabel(cCorrNames[i], GrBoxChannels);
        ValidateEdit[i] = AddFloatEdit(GrBoxChannels, ("ValidateEdit" + std::to_string(i + 1)).c_str());
        // Room for the digits a module float shows.
        ValidateEdit[i]->setMaximumWidth(ValidateEdit[i]->fontMetrics().horizontalAdvance("-0.0999999940395355") + 12);
        ValidateEdit[i]->setMinimumWidth(ValidateEdit[i]->maximumWidth());
        corr->addWidget(LCorr[i]);
        corr->addWidget(ValidateEdit[i]);
    }
    corr->addStretch();
    g->addLayout(corr, 6, 0, 1, 6);
    g->setRowStretch(7, 1);

    GrBoxEvents = Named(new QGroupBox(ResText(rsEventsGroup), Body), "GrBoxEvents");
    auto* ev = new QHBoxLayout(GrBoxEvents);
    ev->addWidget(new QLabel(ResText(rsOutput), GrBoxEvents));
    CoBoxOut = Named(new QComboBox(GrBoxEvents), "CoBoxOut");
    for (const char* s : cOutItems) CoBoxOut->addItem(s);
    CoBoxOut->setCurrentIndex(-1);
    ev->addWidget(CoBoxOut);
    ev->addStretch();
    GroupBox1 = Named(new QGroupBox(ResText(rsTriggerGroup), Body), "GroupBox1");
    auto* tr = new QHBoxLayout(GroupBox1);
    ComboBox1 = Named(new QComboBox(GroupBox1), "ComboBox1");
    ComboBox1->addItems(CommaTextToLines(ResText(rsTriggerItems)));
    tr->addWidget(ComboBox1);
    tr->addStretch();

    BodyGrid->addWidget(GrBoxChannels, 0, 1, 3, 1);
    auto* extra = new QVBoxLayout;
    extra->addWidget(GrBoxEvents);
    extra->addWidget(GroupBox1);
    BodyGrid->addLayout(extra, 3, 1);
}

uint32_t TMPress::ItemInterval(int Item) { return MPressInterval(Item, RBtnPandT->isChecked()); }

void TMPress::CBoxRateExit()
{
    TSensorFrame::CBoxRateExit();
    const int i = CBoxRate->currentIndex();
    int shown = i;
    if (i >= 0 && i < FixedItems()) MPressInterval(i, RBtnPandT->isChecked(), &shown);
    if (shown != i) CBoxRate->setCurrentIndex(shown);
}

void TMPress::RBtnTafterNPClick()
{
    TafterNP->setEnabled(RBtnTafterNP->isChecked());
    CBoxRateExit();
}

void TMPress::BtnInfoClick()
{
    TInfoForm info(this);
    info.exec();
}

void TMPress::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    const TMPressValues d;
    {
        const QSignalBlocker b(RBtnPandT);
        RBtnPandT->setChecked(true);
    }
    TafterNP->setText("1");
    TafterNP->setEnabled(false);
    SetRecordDefaults(512, cSecondItem);
    ShowChannel(Press, d.Press);
    ShowChannel(Temp, d.Temp);
    ChkBoxShowSensType->setChecked(true);
    Sensors->Show(d.Active, d.Baro);
    if (FModuleVersion >= cMPressCorrections) CheckBox1->setChecked(false);
}

void TMPress::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TSensorFrame::ValidInput(Sender, Text, Changed, Valid);
    if (Sender == TafterNP) {
        int64_t n = 0;
        Valid = TryStrToInt(Text, n) && n >= 0 && n <= 255;
    }
}

void TMPress::GetAddresses()
{
    TSensorFrame::GetAddresses();
    MPressAddresses(FModulePCVersion, FModuleVersion, FModuleDataList);
}

void TMPress::ShowData()
{
    TSensorFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const uint16_t V = FModulePCVersion, F = FModuleVersion;
    const TMPressValues v = DecodeMPress(FModuleDataList, V, F);
    ShowRecord(v.Rec);
    ChkBoxShowSensType->setChecked(v.ShowSensType);
    if (F >= cMPressCorrections) CheckBox1->setChecked(v.Correct);
    TafterNP->setText(QString::number(v.Ratio));
    {
        QRadioButton* chosen = v.Ratio == 0 ? RBtnPressOnly : v.Ratio == 1 ? RBtnPandT : RBtnTafterNP;
        const QSignalBlocker b(chosen);
        chosen->setChecked(true);
        TafterNP->setEnabled(chosen == RBtnTafterNP);
    }
    ShowInterval(MPressChooseInterval(v.Rec.Interval, v.Ratio == 1, Internal()));
    if (V == 286) {
        FOutWord = v.OutWord;
        if (v.OutItem >= 0) CoBoxOut->setCurrentIndex(v.OutItem);
    } else if (V >= 290) {
        ComboBox1->setCurrentIndex(v.TriggerItem);
    }
    Sensors->Show(v.Active, v.Baro);
    ShowChannel(Press, v.Press);
    ShowChannel(Temp, v.Temp);
    if (F >= cMPressCorrections)
        for (int i = 0; i < 4; ++i) {
            FCorrRead[i] = v.Corr[i];
            ShowValue(ValidateEdit[i], v.Corr[i]);
            FCorrShown[i] = ValidateEdit[i]->text();
        }
}

void TMPress::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    const uint16_t V = FModulePCVersion, F = FModuleVersion;
    if (V == 276) {
        Sensors->HideTypes();
        for (int i = 3; i < 8; ++i) {
            Sensors->LNumber[i]->hide();
            Sensors->ChkBCH[i]->hide();
        }
    }
    if (V != 286) GrBoxEvents->hide();
    if (V < 290) GroupBox1->hide();
    if (!Internal() && F < cMPressCorrections)
        for (QWidget* w : ScaleControls) w->setEnabled(false);
    if (F < cMPressCorrections) {
        CheckBox1->hide();
        CheckBox1->setChecked(false);
        for (int i = 0; i < 4; ++i) {
            ValidateEdit[i]->hide();
            LCorr[i]->hide();
        }
    }
    ApplyAccessMode({GrBoxChannels, GrBoxEvents, GroupBox1});
}

bool TMPress::ValidateSaveData()
{
    if (!CheckEdits({RecRate})) return false;
    // Checked whether or not "Nach" is chosen.
    if (!TafterNP->IsValid()) {
        TafterNP->show();
        TafterNP->setFocus();
        return false;
    }
    const bool corrections = FModuleVersion >= cMPressCorrections;
    if ((Internal() || corrections) && !CheckEdits({Press.Min, Press.Max, Temp.Min, Temp.Max})) return false;
    // The four corrections are written whenever the module has them, so a
    // value beyond the module float is refused even with the box unticked.
    if (corrections && !CheckEdits({ValidateEdit[0], ValidateEdit[1], ValidateEdit[2], ValidateEdit[3]})) return false;
    return TSensorFrame::ValidateSaveData();
}

void TMPress::GetWriteData()
{
    TSensorFrame::GetWriteData();
    TMPressValues v;
    v.Rec = Record();
    v.ShowSensType = ChkBoxShowSensType->isChecked();
    v.Correct = CheckBox1->isChecked();
    v.Ratio = RBtnPressOnly->isChecked() ? 0 : RBtnPandT->isChecked() ? 1 : uint8_t(EditNumber(TafterNP));
    v.OutItem = CoBoxOut->currentIndex();
    v.OutWord = FOutWord;
    v.TriggerItem = std::max(0, ComboBox1->currentIndex());
    v.Active = Sensors->ActiveMask();
    v.Baro = Sensors->BaroMask();
    v.Press = Channel(Press);
    v.Temp = Channel(Temp);
    for (int i = 0; i < 4; ++i)
        v.Corr[i] = ValidateEdit[i]->text() == FCorrShown[i] ? FCorrRead[i] : Value(ValidateEdit[i]);
    EncodeMPress(v, FModulePCVersion, FModuleVersion, Internal(), FModuleDataList);
}

} // namespace modsetup
