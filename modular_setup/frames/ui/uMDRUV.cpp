/*
 * Extends the TMEKU6 page with a switch per channel and a codec of its own. Showing and defaults
 * run the TMEKU6 step first and then set the switches. Addresses and writing call TBaseFrame
 * directly, so the TMEKU6 codec does not work on the list as well.
 */
#include "modular_setup/frames/ui/uMDRUV.h"

#include <QCheckBox>

namespace modsetup {

TMDRUV::TMDRUV(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
               const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode)
    : TMEKU6(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode, "TMDRUV",
             true)
{
    FShowPadded = true;
    ShowActive(TMDRUVFields{}.Active);
}

void TMDRUV::ShowActive(const std::array<bool, cMEKU6Channels>& Active)
{
    for (int c = 0; c < cMEKU6Channels; ++c) ChBoxCh[size_t(c)]->setChecked(Active[size_t(c)]);
}

void TMDRUV::BtnDefaultClick()
{
    TMEKU6::BtnDefaultClick();
    ShowActive(MDRUVDefaults(FFlagsByte).Active);
}

void TMDRUV::GetAddresses()
{
    TBaseFrame::GetAddresses();
    MDRUVAddresses(FModuleDataList);
}

void TMDRUV::ShowData()
{
    TMEKU6::ShowData();
    ShowActive(DecodeMDRUV(FModuleDataList).Active);
}

void TMDRUV::GetWriteData()
{
    TBaseFrame::GetWriteData();
    TMDRUVFields f;
    // Assigns just the inherited part of f; Active is filled from the switches below.
    static_cast<TMEKU6Fields&>(f) = Fields();
    for (int c = 0; c < cMEKU6Channels; ++c) f.Active[size_t(c)] = ChBoxCh[size_t(c)]->isChecked();
    EncodeMDRUV(f, Internal(), FModuleDataList);
}

} // namespace modsetup
