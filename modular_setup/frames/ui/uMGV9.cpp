/*
 * Builds the settings page of a pressure module and moves its values between the controls and
 * FModuleDataList. ShowData decodes the list into a TGV9Fields and hands its parts to the record,
 * interleave, sensor and channel controls; GetWriteData gathers the same parts and encodes them
 * back. FCFG carries the configuration byte from ShowData to a later default or write. The
 * interval behind a rate entry depends on the interleave, so the constructor hooks CBoxRateExit to
 * both controls.
 */
#include "modular_setup/frames/ui/uMGV9.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

namespace {
constexpr int cRates = 6;   // the fixed entries; an interval outside them is the seventh
constexpr int cOneSecond = 3;
} // namespace

// The joined rows are built on the first call and kept static, so the returned span stays valid.
std::span<const language1v1::TLanguageRes> MGV9Texts()
{
    // Every caption of the page comes from the table: the frame rules' and its own.
    static const std::vector<language1v1::TLanguageRes> rows =
        JoinTexts({FrameCaptionTexts(), PressureTexts()});
    return rows;
}

// Press and Temp take GrBoxChannels as their parent, so it must stay declared ahead of them in the
// class: members are initialised in declaration order, not in the order of this list.
TMGV9::TMGV9(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TBaseFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode),
      Rec(this, cGV9Rates), GrBoxChannels(new QGroupBox(Body)), Press(this, GrBoxChannels, "Press"),
      Temp(this, GrBoxChannels, "Temp")
{
    setObjectName("TMGV9");
    // The interleave, below the divider in the record group.
    Ratio = std::make_unique<TInterleaveControls>(
        Rec.GrBoxRecord, static_cast<QGridLayout*>(Rec.GrBoxRecord->layout()), 2, 4, [this] { CBoxRateExit(); });
    // After the record controls' own handler, which knows one column only.
    connect(Rec.CBoxRate, &QComboBox::activated, this, [this] { CBoxRateExit(); });

    GrBoxChannels->setObjectName("GrBoxChannels");
    GrBoxChannels->setTitle(ResText(rsCapChannels));
    auto* cg = new QGridLayout(GrBoxChannels);
    Press.Place(cg, 1, true);
    Temp.Place(cg, 2, false);
    Press.LTitle->setText(ResText(rsPressTitle));
    Temp.LTitle->setText(ResText(rsTempTitle));
    auto* sg = new QGridLayout;
    cg->addLayout(sg, 6, 0, 2, 3);
    Sensors.reset(new TPressureSensors(GrBoxChannels, sg, 0,
                                       {TPressureSensors::srNumber, TPressureSensors::sr14bar, TPressureSensors::srBaro,
                                        TPressureSensors::srActive}));
    cg->setRowStretch(8, 1);

    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 2, 0);
    grid->addWidget(GrBoxChannels, 1, 1, 3, 1);
    grid->setRowStretch(3, 1);
}

// With neither of the first two buttons checked the answer is giAfterN, so there is no "nothing
// chosen" result.
TGV9Interleave TMGV9::Interleave() const
{
    return Ratio->RBtnPressOnly->isChecked() ? giPressOnly : Ratio->RBtnPandT->isChecked() ? giAlternate : giAfterN;
}

// Trims the list to its six fixed entries before adding a new extra one, so at most one extra
// interval is listed, at index 6. The item must be added before setCurrentIndex can select it.
// Signals are blocked, so the list's own handlers don't run meanwhile.
void TMGV9::ShowRateItem(const TRateShown& R)
{
    QComboBox* c = Rec.CBoxRate;
    const QSignalBlocker b(c);
    while (c->count() > cRates) c->removeItem(c->count() - 1);
    if (!R.ExtraItem.empty()) c->addItem(QString::fromStdString(R.ExtraItem));
    c->setCurrentIndex(R.Item);
    Rec.MeasRate = R.Interval;
}

// Reads the entry or typed text, turns it into an interval for the current interleave and shows
// the result. An empty list text without a selection leaves the page as it is.
void TMGV9::CBoxRateExit()
{
    QComboBox* c = Rec.CBoxRate;
    const int i = c->currentIndex();
    const QString text = c->currentText();
    if (i < 0 && text.isEmpty()) return;
    // In an editable list the index can stay on an entry while other text is typed, so the caption
    // must match too. The extra entry, index 6, also goes by its text: it is passed as -1 with its
    // number.
    const bool item = i >= 0 && i < cRates && text == QString::fromUtf8(cGV9Rates[i].Caption);
    const TGV9RateChoice r = GV9RateFromChoice(item ? i : -1, text.toStdString(), Ratio->Alternating());
    TRateShown shown;
    shown.Item = r.Item;
    shown.Interval = r.Interval;
    if (r.Item == cRates) shown.ExtraItem = std::to_string(r.Interval);
    ShowRateItem(shown);
    if (c->isEditable()) c->setEditText(c->currentText());
}

void TMGV9::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    const TGV9Fields d = GV9Defaults(FCFG);
    Ratio->Show(InterleaveByte(d));
    Rec.Defaults(cOneSecond, d.Record.Interval);
    Sensors->ChkBoxShowSensType->setChecked(d.ShowSensType);
    // Types holds the complement of the mask the sensor controls use. The cast cuts the int that ~
    // yields back to eight bits: 0xF0 becomes 0x0F.
    Sensors->Show(d.Sensors, uint8_t(~d.Types));
    Press.Show(d.Press);
    Temp.Show(d.Temp);
}

void TMGV9::GetAddresses()
{
    TBaseFrame::GetAddresses();
    GV9Addresses(FModuleDataList);
}

std::string TMGV9::GetModuleName() { return NameBytesText(); }

void TMGV9::ShowData()
{
    TBaseFrame::ShowData();
    LModName->setText(QString::fromStdString(LoadResText(rsLModName)));
    EdModName->setText(QString::fromStdString(GetModuleName()).trimmed());
    const TGV9Fields f = DecodeGV9(FModuleDataList);
    FCFG = f.Record.Cfg;
    Rec.Show(f.Record, Internal(), cOneSecond);
    Sensors->ChkBoxShowSensType->setChecked(f.ShowSensType);
    Ratio->Show(static_cast<uint8_t>(f.TafterNP));
    // Follows Rec.Show so that the entry for the decoded interleave is the one left selected.
    ShowRateItem(ShowGV9Rate(f.Record.Interval, f.Interleave == giAlternate, Internal()));
    Sensors->Show(f.Sensors, uint8_t(~f.Types));
    Press.Show(f.Press);
    Temp.Show(f.Temp);
}

void TMGV9::DisableInternalItems()
{
    TBaseFrame::DisableInternalItems();
    ShowModuleHead();
    if (FModulePCVersion == 276) Sensors->HideTypes();
    Rec.ApplyMode(FCustomerCode);
    Press.ApplyMode(FCustomerCode);
    Temp.ApplyMode(FCustomerCode);
    // lineEdit() is null unless the list is editable, so for Intern the list must be editable by
    // this point.
    if (Internal())
        connect(Rec.CBoxRate->lineEdit(), &QLineEdit::editingFinished, this, [this] { CBoxRateExit(); });
    // Normal and Intern keep their controls and get the default button; the remaining access modes
    // fall through to the disabling below.
    if (FCustomerCode == TAccessMode::Normal || Internal()) {
        BtnDefault->setEnabled(true);
        return;
    }
    for (QWidget* w : Rec.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Press.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Temp.ReadOnlyControls()) w->setEnabled(false);
    for (QWidget* w : Sensors->Controls()) w->setEnabled(false);
    for (QWidget* w : Ratio->Controls()) w->setEnabled(false);
    GrBoxChannels->setEnabled(false);
    DisableFrame({});
}

bool TMGV9::ValidateSaveData()
{
    if (!Rec.DividerValid()) {
        Rec.RecRate->setFocus();
        return false;
    }
    // Checked whether or not "Nach" is chosen.
    if (!Ratio->TafterNP->IsValid()) {
        Ratio->TafterNP->setFocus();
        return false;
    }
    // The channel limits are checked for Intern only, and Temp is not looked at once Press has
    // failed.
    if (Internal() && !(Press.LimitsValid() && Temp.LimitsValid())) return false;
    return TBaseFrame::ValidateSaveData();
}

// The fields start from a fresh TGV9Fields, not from the decoded one, so a new field must be
// filled here or it is written with its initial value. Only the configuration byte is carried
// over, through FCFG.
void TMGV9::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TGV9Fields f;
    f.Record = Rec.Settings(FCFG);
    f.ShowSensType = Sensors->ChkBoxShowSensType->isChecked();
    f.Interleave = Interleave();
    f.TafterNP = Ratio->Value();
    f.Sensors = Sensors->ActiveMask();
    f.Types = uint8_t(~Sensors->BaroMask());
    f.Press = Press.Limits();
    f.Temp = Temp.Limits();
    EncodeGV9(f, Internal(), FModuleDataList);
    // Runs after the encoding, so the columns show the limits that were handed to it.
    Press.ShowWritten(f.Press);
    Temp.ShowWritten(f.Temp);
}

} // namespace modsetup
