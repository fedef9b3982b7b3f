#pragma once
// The page of the pressure module (class 2): interval in two columns by the
// pressure/temperature ratio, record, pressure and temperature channel, eight
// sensors, and by PC and firmware version the output pulse, the trigger
// input and the linear corrections.
#include <memory>
#include <span>

#include "modular_setup/frames/uMPressData.h"
#include "modular_setup/frames/ui/uPressureSensors.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

extern TResString rsTriggerGroup, rsTriggerItems, rsCorrections;
std::span<const language1v1::TLanguageRes> MPressTexts();

class TMPress : public TSensorFrame {
    Q_OBJECT
public:
    TMPress(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
            const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    // Item 0 is no rate of the alternating column: it stores 51 with item 1.
    void CBoxRateExit() override;

    std::unique_ptr<TInterleaveControls> Ratio; // in the record group
    QGroupBox *GrBoxChannels, *GrBoxEvents, *GroupBox1;
    TChannelRow Press, Temp;
    std::vector<QWidget*> ScaleControls; // unit, limits and decimal point with their column labels
    std::unique_ptr<TPressureSensors> Sensors;
    QCheckBox* CheckBox1;
    TValidateEdit* ValidateEdit[4]; // mp, np, mt, nt
    QLabel* LCorr[4];
    QComboBox *CoBoxOut, *ComboBox1;

protected:
    uint32_t ItemInterval(int Item) override;

private:
    uint16_t FOutWord = 0;
    // The corrections as read and as shown: an edit left as shown writes
    // the value read, not its shortened decimal text.
    double FCorrRead[4] = {1, 0, 1, 0};
    QString FCorrShown[4];
};

} // namespace modsetup
