/*
 * Builds a page of numeric battery edits from two tables and moves their numbers between the
 * controls and the register list. One entry index ties it together: it picks the table row, the
 * edit and the value handed to the codec. ShowData decodes FModuleDataList into the edits and
 * GetWriteData encodes them back, both passing FLowBatStart along. The checks compare an edit with
 * its neighbours, so they need the complete set of edits and not just the one that changed.
 * Internal mode decides whether the two voltages take part.
 */
#include "modular_setup/frames/ui/uMBaseRS.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/uFormat.h"
#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Name becomes the Qt object name. MaxLen limits the typed characters and also sets the width of
// the edit.
struct TEditSpec {
    const char* Name;
    const char* Caption;
    const char* Unit;
    int MaxLen;
};
// The rows have to stay in the order of TMBaseRSEntry, because the constructor takes the same
// index for this table, the defaults and Edits. A swapped row would put a caption next to another
// entry's number.
const TEditSpec cEdits[rsEntryCount] = {
    {"EdCAP100", "Volladung ab", "mAh", 5},     {"EdCAP80", "4 Balken ab", "mAh", 5},
    {"EdCAP60", "3 Balken ab", "mAh", 5},       {"EdCAP40", "2 Balken ab", "mAh", 5},
    {"EdCAP20", "1 Balken ab", "mAh", 5},       {"EdCH_Fast", "Ladestrom", "mA", 7},
    {"EdCH_Trickle", "Erhaltungsladung", "mA", 7}, {"EdDCH_OFF", "Selbstentladung", "uA", 10},
    {"EdDCH_ON", "ohne Record", "uA", 10},      {"EdDCH_REC", "mit Record", "uA", 10},
    {"EdDCH_FAST", "Kommunikation", "uA", 10},  {"EdRecharge", "Nachladen bei", "mV", 4},
    {"EdLoBat", "Ausschalten bei", "mV", 4},
};
// The groups as ranges of entries.
struct TGroupSpec {
    const char* Name;
    const char* Caption;
    // Both ends are inclusive: rsCap100 to rsCap20 gives five rows.
    int First, Last;
};
// The position in this table decides which GrBox member a box is assigned to in the constructor.
// The ranges together must cover every entry, since an entry outside them would leave a null
// pointer in Edits, which ShowValues dereferences.
const TGroupSpec cGroups[] = {
    {"GrBoxCAP", "Kapazitätsanzeige", rsCap100, rsCap20},
    {"GrBoxCharge", "Ladeparameter", rsChargeFast, rsChargeTrickle},
    {"GrBoxConsumption", "Verbrauchsangaben", rsDischargeOff, rsDischargeFast},
    {"GrBoxLevels", "Spannung für", rsRecharge, rsLowBat},
};
} // namespace

std::span<const language1v1::TLanguageRes> MBaseRSTexts()
{
    // Static, because the returned span points into this object after the call has ended. The
    // German halves repeat the captions set by the constructor, line breaks included, so a changed
    // caption needs the same change here.
    static const TDesignTexts texts{
        {"Kapazit\u00e4tsanzeige", "Capacity display"},
        {"Volladung ab", "Full charge from"},
        {"4 Balken ab", "4 bars from"},
        {"3 Balken ab", "3 bars from"},
        {"2 Balken ab", "2 bars from"},
        {"1 Balken ab", "1 bar from"},
        {"Ladeparameter", "Charging parameters"},
        {"Ladestrom", "Charge current"},
        {"Erhaltungsladung", "Trickle charge"},
        {"Verbrauchsangaben", "Consumption"},
        {"Selbstentladung", "Self-discharge"},
        {"ohne Record", "without record"},
        {"mit Record", "with record"},
        {"Kommunikation", "Communication"},
        {"Spannung f\u00fcr", "Voltage for"},
        {"Nachladen bei", "Recharge at"},
        {"Ausschalten bei", "Switch off at"},
        {"Neue Parameter \u00fcbernehmen", "Take over the new parameters"},
        {"ACHTUNG: Die neuen Parameter sind nur\nwirksam, wenn der Akku des QIR nach dem\nSchreiben der Daten "
         "vollst\u00e4ndig nachgeladen wird!",
         "ATTENTION: The new parameters only take\neffect when the battery of the QIR is fully\nrecharged after "
         "the data have been written!"},
    };
    return texts.Rows();
}

TMBaseRS::TMBaseRS(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                   const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode)
{
    setObjectName("TMBaseRS");
    auto* grid = new QGridLayout(Body);
    QGroupBox* boxes[4];
    const TMBaseRSValues defaults = MBaseRSDefaults();
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(cGroups[g].Caption), Body);
        box->setObjectName(cGroups[g].Name);
        auto* l = new QGridLayout(box);
        for (int e = cGroups[g].First; e <= cGroups[g].Last; ++e) {
            const TEditSpec& s = cEdits[e];
            auto* edit = new TValidateEdit(box);
            edit->setObjectName(s.Name);
            edit->SetMode(vmUnsigned);
            edit->setMaxLength(s.MaxLen);
            // Two digits more than the limit leave some air: a MaxLen of 5 gives the width of
            // seven zeros.
            edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(s.MaxLen + 2, '0')));
            edit->setText(QString::number(defaults[size_t(e)]));
            // Rows count from the start of the group, so the first entry of each box lands in row
            // 0.
            const int row = e - cGroups[g].First;
            l->addWidget(new QLabel(s.Caption, box), row, 0);
            l->addWidget(edit, row, 1);
            l->addWidget(new QLabel(s.Unit, box), row, 2);
            Edits[size_t(e)] = edit;
            // ValidInput reads all the edits through Values(), so a check may only run once the
            // loops have filled Edits completely.
            edit->OnValidInput = [this](TValidateEdit* snd, std::string& t, bool& c, bool& v) { ValidInput(snd, t, c, v); };
            // Leaving an edit checks its group, so the colours of the related edits follow.
            const int first = cGroups[g].First, last = cGroups[g].Last;
            // The range is captured by value, as first and last no longer exist when the signal
            // fires.
            connect(edit, &QLineEdit::editingFinished, this, [this, first, last] { CheckGroup(first, last); });
        }
        boxes[g] = box;
    }
    // The design values of the voltages are those of the form, not the defaults.
    Edits[rsRecharge]->setText("200");
    // These two texts replace the defaults the loop has just entered; they stay until ShowData or
    // BtnDefaultClick fills the edits again.
    Edits[rsLowBat]->setText("300");
    GrBoxCAP = boxes[0], GrBoxCharge = boxes[1], GrBoxConsumption = boxes[2], GrBoxLevels = boxes[3];
    CBoxWrite = new QCheckBox(QString::fromUtf8("Neue Parameter übernehmen"), Body);
    CBoxWrite->setObjectName("CBoxWrite");
    LWarning = new QLabel(QString::fromUtf8("ACHTUNG: Die neuen Parameter sind nur\nwirksam, wenn der Akku des QIR nach "
                                            "dem\nSchreiben der Daten vollständig nachgeladen wird!"),
                          Body);
    LWarning->setObjectName("LWarning");
    LWarning->setStyleSheet("color: red;");
    grid->addWidget(GrBoxCAP, 0, 0, 2, 1);
    grid->addWidget(GrBoxCharge, 0, 1);
    grid->addWidget(GrBoxLevels, 1, 1);
    grid->addWidget(GrBoxConsumption, 0, 2, 2, 1);
    grid->addWidget(CBoxWrite, 2, 0);
    grid->addWidget(LWarning, 2, 1, 1, 2);
    grid->setRowStretch(3, 1);
}

// Takes the edits as they stand, without judging them. Before a write the numbers are expected to
// have passed ValidateSaveData.
TMBaseRSValues TMBaseRS::Values() const
{
    TMBaseRSValues v{};
    for (size_t e = 0; e < v.size(); ++e) v[e] = EditNumber(Edits[e]);
    return v;
}

void TMBaseRS::ShowValues(const TMBaseRSValues& V)
{
    for (size_t e = 0; e < V.size(); ++e) Edits[e]->setText(QString::number(V[e]));
}

void TMBaseRS::CheckGroup(int First, int Last)
{
    // The verdicts are dropped, as only the recolouring is wanted. After a change in EdCAP60 all
    // five capacity edits are checked again, because a new threshold can also change the verdict
    // on its neighbours.
    for (int e = First; e <= Last; ++e) Edits[size_t(e)]->IsValid();
}

void TMBaseRS::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    ShowValues(MBaseRSDefaults());
    // Defaults are only entered in the edits; the user has to tick the box again before a write
    // takes them over.
    CBoxWrite->setChecked(false);
}

// Judges the text against a snapshot of the whole page. The sender's slot in the snapshot is
// replaced by the number from Text, so the check uses the text under test together with the
// current neighbours.
void TMBaseRS::ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid)
{
    TBaseFrame::ValidInput(Sender, Text, Changed, Valid);
    for (size_t e = 0; e < Edits.size(); ++e) {
        if (Edits[e] != Sender) continue;
        TMBaseRSValues v = Values();
        int64_t n = 0;
        // Negative numbers have to be refused before the cast below: -1 as uint64_t would become
        // 18446744073709551615.
        if (!TryStrToInt(Text, n) || n < 0) {
            Valid = false;
            return;
        }
        v[e] = uint64_t(n);
        // The voltages are only checked where they are written.
        if ((e == rsRecharge || e == rsLowBat) && !Internal()) return;
        // This verdict replaces the one from the base class, whereas the early return for the
        // voltages leaves that one standing.
        Valid = MBaseRSValid(TMBaseRSEntry(e), v);
    }
}

// The same tick also goes to EncodeMBaseRS in GetWriteData, so the command and the encoded data
// agree.
bool TMBaseRS::GetWriteCommand() { return CBoxWrite->isChecked(); }

void TMBaseRS::GetAddresses()
{
    TBaseFrame::GetAddresses();
    MBaseRSAddresses(FModuleDataList);
}

std::string TMBaseRS::GetModuleName()
{
    return NameBytesText();
}

void TMBaseRS::ValidateLoadedData() { TBaseFrame::ValidateLoadedData(); }

void TMBaseRS::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(Q(LoadResText(rsLModName)));
    EdModName->setText(Q(GetModuleName()).trimmed());
    // FLowBatStart goes to the decoder here and to the encoder in GetWriteData, so it must not be
    // changed in between.
    ShowValues(DecodeMBaseRS(FModuleDataList, FLowBatStart));
}

// Normal and internal mode may edit; any other mode gets the whole page disabled. The voltages are
// open in internal mode only, and ValidInput and ValidateSaveData make the same distinction.
void TMBaseRS::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    if (!Internal()) GrBoxLevels->setEnabled(false);
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
    } else {
        DisableFrame({GrBoxCAP, GrBoxCharge, GrBoxConsumption, GrBoxLevels, CBoxWrite, LWarning});
    }
}

bool TMBaseRS::ValidateSaveData()
{
    // Outside internal mode the check ends before the voltages, whose box is disabled, so the user
    // could not correct a refused value there.
    const int last = Internal() ? rsLowBat : rsDischargeFast;
    TValidateEdit* refused = nullptr;
    // Every edit is checked (its colour shows the verdict); the last invalid one is shown.
    for (int e = rsCap100; e <= last; ++e)
        if (!Edits[size_t(e)]->IsValid()) refused = Edits[size_t(e)];
    if (refused) {
        refused->show();
        refused->setFocus();
        return false;
    }
    return TBaseFrame::ValidateSaveData();
}

void TMBaseRS::GetWriteData()
{
    TBaseFrame::GetWriteData();
    // All thirteen values are passed in every mode, the voltages too; Internal() tells the encoder
    // which mode applies.
    EncodeMBaseRS(Values(), FModulePCVersion, FLowBatStart, Internal(), FReset, CBoxWrite->isChecked(),
                  FModuleDataList);
}

void TMBaseRS::LoadLanguageRes() { TBaseFrame::LoadLanguageRes(); }

} // namespace modsetup
