#pragma once
// The page of the acceleration module (class 3): interval, record, three
// axes with names (units, limits and decimal points in internal mode), the
// user calibration and, in internal mode, the factory calibration.
#include "modular_setup/frames/uMAccelData.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

// The items of the interval list (MAccelIntervals()); 1/s is item 3.
const QStringList& MAccelRateItems();

class TMAccel : public TSensorFrame {
    Q_OBJECT
public:
    TMAccel(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
            const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;

    QGroupBox* GrBoxChannels;
    TChannelRow Axis[3];
    TValidateEdit *Sens[3], *Zero[3], *FACSens[3], *FACZero[3];
    std::vector<QWidget*> InternalOnly; // the scale and factory columns with their labels
};

} // namespace modsetup
