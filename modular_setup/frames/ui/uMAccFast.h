#pragma once
// The page of the fast acceleration module (class 4): interval, record, one
// channel with its name (unit, limits and decimal point in internal mode), the
// user calibration and, in internal mode, the factory calibration.
#include "modular_setup/frames/uMAccFastData.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

class TMAccFast : public TSensorFrame {
    Q_OBJECT
public:
    TMAccFast(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
              const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;

    QGroupBox* GrBoxChannels;
    TChannelRow CH;
    TValidateEdit *SensX, *ZeroX, *FACSensX, *FACZeroX;
    std::vector<QWidget*> InternalOnly;
};

} // namespace modsetup
