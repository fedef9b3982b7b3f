/*
 * Runs the settings page of a module with a single measuring channel, next to the record groups
 * inherited from TRecordFrame. TMOneChannel does all the work; TMR59 and TMJW merely supply an
 * object name, a name prefix and a function for the defaults. Data travels through
 * FModuleDataList: it is decoded into TOneChannelFields for display, and on saving the fields are
 * collected from the controls and encoded back into it.
 */
#include "modular_setup/frames/ui/uMR59.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "foundation/uLanguage1V2.h"
#include "foundation/ui/uValidateEdit1V0.h"

namespace modsetup {

// Defaults is called here for the first display and kept in FDefaults for the default button. Only
// the channel column is filled at this point, not the record groups.
TMOneChannel::TMOneChannel(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                           const char* FrameName, const char* Prefix, TOneChannelFields (*Defaults)())
    : TRecordFrame(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode,
                   cOneChannelRates),
      GrBoxChannel(new QGroupBox(Body)), Channel(this, GrBoxChannel, Prefix), FDefaults(Defaults)
{
    setObjectName(FrameName);
    GrBoxChannel->setObjectName("GrBoxChannel");
    auto* cg = new QGridLayout(GrBoxChannel);
    Channel.Place(cg, 1, true);
    auto* grid = new QGridLayout(Body);
    grid->addWidget(Rec.GrBoxMeas, 0, 0);
    grid->addWidget(Rec.GrBoxTest, 0, 1);
    grid->addWidget(Rec.GrBoxRecord, 1, 0);
    grid->addWidget(Rec.GrBoxFull, 2, 0);
    grid->addWidget(GrBoxChannel, 1, 1, 2, 1);
    grid->setRowStretch(3, 1);
    Channel.Show(Defaults().Channel);
}

// Hidden while its controls still live: the focus leaving an edit checks it
// through the channel column.
TMOneChannel::~TMOneChannel() { hide(); }

TMR59::TMR59(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TMOneChannel(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode, "TMR59",
                   "Temp", R59Defaults)
{
}

TMJW::TMJW(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TMOneChannel(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode, "TMJW",
                   "HR", JWDefaults)
{
}

void TMOneChannel::BtnDefaultClick()
{
    TBaseFrame::BtnDefaultClick();
    const TOneChannelFields d = FDefaults();
    Rec.Defaults(0, d.Record.Interval);
    Channel.Show(d.Channel);
}

void TMOneChannel::GetAddresses()
{
    TBaseFrame::GetAddresses();
    OneChannelAddresses(FModuleDataList);
}

void TMOneChannel::ShowData()
{
    const TOneChannelFields f = DecodeOneChannel(FModuleDataList);
    ShowRecord(f.Record);
    Channel.Show(f.Channel);
}

void TMOneChannel::DisableInternalItems()
{
    const bool readOnly = ApplyRecordMode();
    Channel.ApplyMode(FCustomerCode);
    if (!readOnly) return;
    // Disabled one by one as well as through the group, so enabling the group alone would not make
    // them editable again.
    for (QWidget* w : Channel.ReadOnlyControls()) w->setEnabled(false);
    GrBoxChannel->setEnabled(false);
}

// Stops at the first failure: divider, then channel limits, then the base class. The limits count
// only in internal mode, so a bad limit does not block saving in the other modes.
bool TMOneChannel::ValidateSaveData()
{
    if (!DividerValid()) return false;
    if (Internal() && !Channel.LimitsValid()) return false;
    return TBaseFrame::ValidateSaveData();
}

void TMOneChannel::LoadLanguageRes()
{
    TRecordFrame::LoadLanguageRes();
    GrBoxChannel->setTitle(QString::fromStdString(LoadResText(rsCapChannels)));
    Channel.LoadLanguageRes(rsCapChannel0);
}

std::span<const language1v1::TLanguageRes> OneChannelTexts()
{
    return FrameCaptionTexts();
}

void TMOneChannel::GetWriteData()
{
    TBaseFrame::GetWriteData();
    // Settings and limits are read in one go; after encoding, the column is shown again from f, so
    // it reflects what the encoder left there.
    TOneChannelFields f{Rec.Settings(FCFG), Channel.Limits()};
    EncodeOneChannel(f, Internal(), FModuleDataList);
    Channel.ShowWritten(f.Channel);
}

} // namespace modsetup
