/*
 * Builds the pressure module's settings page and moves its values between the controls and
 * FModuleDataList. GetAddresses sets up the list for the PC and firmware version, ShowData decodes
 * it into a TMPressValues and fills the controls, and GetWriteData gathers the controls into a new
 * TMPressValues and encodes it back. ShowData also keeps the output word and the corrections as
 * read, which GetWriteData needs, so a read has to come before the write. The same version limits
 * decide what is shown, hidden, checked and defaulted, so they must change together.
 */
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
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"

namespace modsetup {

TResString rsTriggerGroup("Recordsteuerung durch externen Triggereingang");
// One string holds all three items; an item with commas or blanks stands in quotes so that
// CommaTextToLines keeps it whole. A translation needs the same three items in the same order,
// because the item index is what gets stored.
TResString rsTriggerItems("inaktiv,\"Start / , Stopp \\\",\"Start \\ , - Stopp /\"");
TResString rsEventsGroup("Ereignisse");
TResString rsOutput("Ausgang");

namespace {
const QStringList cRateItems = {"    20/s       (  51/1024s)", "    10/s       (102/1024s)", "      2/s", "      1/s",
                                "alle 10s", "alle 30s", "alle 60s"};
// Intervals in 1/1024 s, one per entry of cRateItems and in the same order: item 3, "1/s", is 1024
// and item 4, "alle 10s", is 10240. Inserting a rate means changing both lists.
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

// Returns the widget it names, so creation and naming fit into one expression.
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

std::span<const language1v1::TLanguageRes> MPressTexts()
{
    static const TDesignTexts outputs{
        {"10ms lang high", "high for 10ms"},
        {"100ms lang high", "high for 100ms"},
        {"1s lang high", "high for 1s"},
        {"bleibt high", "stays high"},
    };
    // Static because the returned span points into this vector; a plain local would leave the
    // caller with a dangling view.
    static const std::vector<language1v1::TLanguageRes> rows =
        JoinTexts({FrameCaptionTexts(), cTexts, PressureTexts(), outputs.Rows()});
    return rows;
}

TMPress::TMPress(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TSensorFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cRateItems, cSingleColumn, true)
{
    setObjectName("TMPress");
    // The ratio of pressure and temperature measurements, in the record group.
    Ratio = std::make_unique<TInterleaveControls>(GrBoxRecord, static_cast<QGridLayout*>(GrBoxRecord->layout()), 5, 3,
                                                  [this] { CBoxRateExit(); });

    GrBoxChannels = Named(new QGroupBox(ResText(rsCapChannels), Body), "GrBoxChannels");
    auto* g = new QGridLayout(GrBoxChannels);
    const char* heads[] = {"Name", "Einheit", "Minimum", "Maximum", "Dezimalpunkt"};
    for (int c = 0; c < 5; ++c) {
        auto* l = new QLabel(heads[c], GrBoxChannels);
        g->addWidget(l, 0, c + 1);
        // The heading at index 0, "Name", is left out: ScaleControls is disabled as a block in
        // DisableInternalItems, and the channel names do not belong to that block.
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
    auto* sensors = new QGridLayout;
    g->addLayout(sensors, 3, 0, 2, 6);
    Sensors.reset(new TPressureSensors(GrBoxChannels, sensors, 0,
                                       {TPressureSensors::srNumber, TPressureSensors::srActive, TPressureSensors::srBaro,
                                        TPressureSensors::sr14bar}));
    CheckBox1 = Named(new QCheckBox("P= mp x P + np, T= mt x T + nt", GrBoxChannels), "CheckBox1");
    g->addWidget(CheckBox1, 5, 0, 1, 6);
    auto* corr = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        LCorr[i] = new QLabel(cCorrNames[i], GrBoxChannels);
        // Index 0 to 3 is mp, np, mt, nt here, in cCorrNames and in the arrays FCorrRead and
        // FCorrShown; the object names count from 1, so np is ValidateEdit2.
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
    // Starts without a selection, because addItem would otherwise leave the first entry selected.
    // ShowData selects an entry only for an OutItem of 0 or more.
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

// The interval of a rate item depends on the ratio as well as on the item, so this reads the state
// of the Ratio controls at the time of the call.
uint32_t TMPress::ItemInterval(int Item) { return MPressInterval(Item, Ratio->Alternating()); }

void TMPress::CBoxRateExit()
{
    TSensorFrame::CBoxRateExit();
    const int i = CBoxRate->currentIndex();
    int shown = i;
    // MPressInterval reports through its last argument which item really belongs to the interval.
    // In the alternating column item 0 comes back as 1, and the box is then moved to it. No
    // selection (-1) and items from FixedItems() on are left alone.
    if (i >= 0 && i < FixedItems()) MPressInterval(i, Ratio->Alternating(), &shown);
    if (shown != i) CBoxRate->setCurrentIndex(shown);
}

void TMPress::BtnDefaultClick()
{
    TSensorFrame::BtnDefaultClick();
    // A default-constructed TMPressValues is the source of the ratio, channel and sensor defaults,
    // so changing its initial values changes this button too.
    const TMPressValues d;
    // The ratio is set before the record defaults, because ItemInterval takes the column from it.
    Ratio->Show(d.Ratio);
    SetRecordDefaults(512, cSecondItem);
    ShowChannel(Press, d.Press);
    ShowChannel(Temp, d.Temp);
    Sensors->ChkBoxShowSensType->setChecked(true);
    Sensors->Show(d.Active, d.Baro);
    if (FModuleVersion >= cMPressCorrections) CheckBox1->setChecked(false);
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
    Sensors->ChkBoxShowSensType->setChecked(v.ShowSensType);
    if (F >= cMPressCorrections) CheckBox1->setChecked(v.Correct);
    Ratio->Show(v.Ratio);
    // Ratio 1 means the alternating column, so the interval has to be looked up with the ratio
    // from the same read.
    ShowInterval(MPressChooseInterval(v.Rec.Interval, v.Ratio == 1, Internal()));
    // The output pulse belongs to PC version 286 alone and the trigger input to 290 and later; a
    // version such as 288 has neither. DisableInternalItems hides the two groups by the same
    // limits.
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
            // The text is taken back from the edit after ShowValue, so GetWriteData compares with
            // exactly what the user saw, whatever the formatting did to the number.
            FCorrShown[i] = ValidateEdit[i]->text();
        }
}

void TMPress::DisableInternalItems()
{
    TSensorFrame::DisableInternalItems();
    const uint16_t V = FModulePCVersion, F = FModuleVersion;
    if (V == 276) {
        Sensors->HideTypes();
        // Index 3 to 7 are sensors 4 to 8, so PC version 276 keeps the first three.
        for (int i = 3; i < 8; ++i) {
            Sensors->LNumber[i]->hide();
            Sensors->ChkBCH[i]->hide();
        }
    }
    if (V != 286) GrBoxEvents->hide();
    if (V < 290) GroupBox1->hide();
    // With firmware that has the corrections, units, limits and decimal points stay open to
    // customers too; ValidateSaveData checks the limits under the matching condition.
    if (!Internal() && F < cMPressCorrections)
        for (QWidget* w : ScaleControls) w->setEnabled(false);
    if (F < cMPressCorrections) {
        CheckBox1->hide();
        // A hidden box is still read by GetWriteData, so it is unticked to make Correct false for
        // firmware without corrections.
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
    // The checks stop at the first failure, and the base class has its turn only once the page's
    // own edits have passed.
    if (!CheckEdits({RecRate})) return false;
    // Checked whether or not "Nach" is chosen.
    if (!Ratio->TafterNP->IsValid()) {
        Ratio->TafterNP->setFocus();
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
    v.ShowSensType = Sensors->ChkBoxShowSensType->isChecked();
    v.Correct = CheckBox1->isChecked();
    v.Ratio = Ratio->Value();
    // May be -1 when nothing is selected; the word from the last read goes along in OutWord. The
    // trigger item below is raised to 0 instead, so an empty trigger box counts as its first
    // entry.
    v.OutItem = CoBoxOut->currentIndex();
    v.OutWord = FOutWord;
    v.TriggerItem = std::max(0, ComboBox1->currentIndex());
    v.Active = Sensors->ActiveMask();
    v.Baro = Sensors->BaroMask();
    v.Press = Channel(Press);
    v.Temp = Channel(Temp);
    // The comparison is by text: an edit whose text equals the shown one passes on the double that
    // was read, so saving an untouched page does not round the corrections. Any other text is
    // converted by Value.
    for (int i = 0; i < 4; ++i)
        v.Corr[i] = ValidateEdit[i]->text() == FCorrShown[i] ? FCorrRead[i] : Value(ValidateEdit[i]);
    EncodeMPress(v, FModulePCVersion, FModuleVersion, Internal(), FModuleDataList);
}

} // namespace modsetup
