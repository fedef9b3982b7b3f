#pragma once
// The page of the flow module (class 16): the analog input module's page
// with a switch per channel (ChBoxCh1..ChBoxCh4, the channel mask at 78).
// Every channel setting is edited, checked and written in every mode but
// read only; the test ramp only in internal mode. The bytes go through the
// codec of uMDRUVData.h.
#include "modular_setup/frames/uMDRUVData.h"
#include "modular_setup/frames/ui/uMEKU6.h"

namespace modsetup {

class TMDRUV : public TMEKU6 {
    Q_OBJECT
public:
    TMDRUV(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void GetWriteData() override;

private:
    void ShowActive(const std::array<bool, cMEKU6Channels>& Active);
};

} // namespace modsetup
