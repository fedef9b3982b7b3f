#pragma once
// The page of the pressure module of class 12: the record groups with the
// interleave of temperature and pressure measurements (which picks the rate
// column), a pressure and a temperature column and the eight sensors; the
// bytes go through the codec of uMGV9Data.h.
#include <memory>
#include <span>

#include "modular_setup/frames/uMGV9Data.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/frames/ui/uPressureSensors.h"
#include "modular_setup/ui/uBaseFrame.h"

class QGroupBox;

namespace modsetup {

std::span<const language1v1::TLanguageRes> MGV9Texts();

class TMGV9 : public TBaseFrame {
    Q_OBJECT
public:
    TMGV9(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
          const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void GetAddresses() override;
    std::string GetModuleName() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    // The rate of the chosen entry in the column of the interleave.
    void CBoxRateExit();

    TRecordControls Rec;
    std::unique_ptr<TInterleaveControls> Ratio; // in the record group
    QGroupBox* GrBoxChannels;
    TChannelControls Press, Temp;
    std::unique_ptr<TPressureSensors> Sensors;
    uint8_t FCFG = 0;

private:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    TGV9Interleave Interleave() const;
    void ShowRateItem(const TRateShown& R);
};

} // namespace modsetup
