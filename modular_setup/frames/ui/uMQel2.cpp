/*
 * Shows and edits the record settings and the humidity and temperature columns of the two-channel
 * layout. The record part comes from TRecordFrame, while each column is a TChannelControls that
 * places, shows and reads itself. ShowData decodes FModuleDataList into a TQel2Fields for both
 * parts, and GetWriteData builds one from the controls and encodes it into the same list.
 */
#include "modular_setup/frames/ui/uMQel2.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"
#include "modular_setup/frames/uMR59Data.h"

namespace modsetup {

TResString rsLHumTitle("Rel. Feuchte"), rsLTempTitle("Temperatur");

namespace {
const language1v1::TLanguageRes cTitles[] = {
    {&rsLHumTitle, "Rel. Feuchte", "Rel. humidity"},
    {&rsLTempTitle, "Temperatur", "Temperature"},
};
} // namespace

std::span<const language1v1::TLanguageRes> Qel2TitleTexts() { return cTitles; }

std::span<const language1v1::TLanguageRes> Qel2Texts()
{
    static const std::vector<language1v1::TLanguageRes> rows =
        JoinTexts({FrameCaptionTexts(), Qel2TitleTexts()});
    return rows;
}

// GrBoxChannels is passed to Hum and Temp, so it must be declared before them in the class:
// members are initialised in declaration order.
TMQel2::TMQel2(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TRecordFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cOneChannelRates),
      GrBoxChannels(new QGroupBox(Body)), Hum(this, GrBoxChannels, "Hum"), Temp(this, GrBoxChannels, "Temp")
{
    setObjectName("TMQel2");
    GrBoxChannels->setObjectName("GrBoxChannels");
    auto* cg = new QGridLayout(GrBoxChannels);
    Hum.Place(cg, 1, true);
    Temp.Place(cg, 2, false);
    cg->setRowStretch(6, 1);
    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 2, 0);
    grid->addWidget(GrBoxChannels, 1, 1, 2, 1);
    grid->setRowStretch(3, 1);
    // Fills the columns with the defaults, so they hold values before the first read.
    ShowFields(Qel2Defaults());
}

// Hidden while its controls still live: the focus leaving an edit checks it
// through the frame.
TMQel2::~TMQel2() { hide(); }

// Covers the two channels; the record settings are shown separately by the callers that change
// them.
void TMQel2::ShowFields(const TQel2Fields& F)
{
    Hum.Show(F.Hum);
    Temp.Show(F.Temp);
}

void TMQel2::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    const TQel2Fields d = Qel2Defaults();
    Rec.Defaults(0, d.Record.Interval);
    ShowFields(d);
}

void TMQel2::GetAddresses()
{
    TBaseFrame::GetAddresses();
    Qel2Addresses(FModuleDataList);
}

void TMQel2::ShowData()
{
    const TQel2Fields f = DecodeQel2(FModuleDataList);
    ShowRecord(f.Record);
    ShowFields(f);
}

void TMQel2::DisableInternalItems()
{
    // ApplyRecordMode handles the record groups and tells whether the page is read-only. The
    // columns get their access mode in either case, and the rest is for read-only pages.
    const bool readOnly = ApplyRecordMode();
    Hum.ApplyMode(FCustomerCode);
    Temp.ApplyMode(FCustomerCode);
    if (!readOnly) return;
    for (TChannelControls* c : {&Hum, &Temp})
        for (QWidget* w : c->ReadOnlyControls()) w->setEnabled(false);
    GrBoxChannels->setEnabled(false);
}

bool TMQel2::ValidateSaveData()
{
    if (!DividerValid()) return false;
    // The limits are checked in internal mode only. If a humidity limit fails, the temperature
    // limits are not looked at.
    if (Internal() && !(Hum.LimitsValid() && Temp.LimitsValid())) return false;
    return TBaseFrame::ValidateSaveData();
}

void TMQel2::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TQel2Fields f{Rec.Settings(FCFG), Hum.Limits(), Temp.Limits()};
    EncodeQel2(f, Internal(), FModuleDataList);
    // Shown after the encoding, so the columns display f as it stands once EncodeQel2 is done with
    // it.
    Hum.ShowWritten(f.Hum);
    Temp.ShowWritten(f.Temp);
}

void TMQel2::LoadLanguageRes()
{
    TRecordFrame::LoadLanguageRes();
    // The group box is created without a title and gets it here, so a language change needs no new
    // frame.
    GrBoxChannels->setTitle(QString::fromStdString(LoadResText(rsCapChannels)));
    Hum.LoadLanguageRes(rsLHumTitle);
    Temp.LoadLanguageRes(rsLTempTitle);
}

} // namespace modsetup
