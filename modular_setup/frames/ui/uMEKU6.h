#pragma once
// The page of the analog input module (class 5): measuring interval, record
// settings, and per channel name, unit, limits with their decimal point and
// the calibration. The bytes go through the codec of uMEKU6Data.h.
#include <array>

#include "modular_setup/frames/uMEKU6Data.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace modsetup {

class TMEKU6 : public TBaseFrame {
    Q_OBJECT
public:
    TMEKU6(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    std::string GetModuleName() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;

    // Leaving the interval list: a fixed item sets its interval, any other
    // text a whole number 1..65536 (else 65536) shown as the extra item.
    void CBoxRateExit();
    void ChkBoxRecActiveClick();
    void CBoxDPChange(int Channel);

    uint8_t FFlagsByte = 0;
    uint32_t FInterval = 1024;

    struct TChannelControls {
        QLineEdit *Name, *Unit;
        TValidateEdit *Min, *Max, *Zero, *Sens;
        QComboBox* DP;
    };
    QGroupBox *GrBoxMeas, *GrBoxRecord, *GrBoxChannels, *GrBoxTest;
    QComboBox* CBoxRate;
    QCheckBox* ChkBoxRecActive;
    QLabel *LRecAfter, *LRecMeas, *LMemSize;
    TValidateEdit* RecRate;
    QRadioButton *RBtnOverwrite, *RBtnStop;
    std::array<TChannelControls, cMEKU6Channels> Channels{};
    QCheckBox* ChkBoxRamp;

private:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    void ShowInterval(uint32_t Interval);
    void ShowFields(const TMEKU6Fields& F);
    TMEKU6Fields Fields();
    // The channel and whether the edit is one of its calibration pair; -1: none.
    int ChannelOf(const TValidateEdit* Edit, bool& Calibration) const;
};

} // namespace modsetup
