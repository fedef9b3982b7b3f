#pragma once
// The page of the analog/digital module in its first PC version (class 15 @
// 256): interval and record settings, two analog inputs (instant value or
// statistics channels, names, unit, limits, scaling), six digital inputs
// (the sixth without controls) and the event control. The bytes go through
// the codec of uMK7W4Data.h.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMK7W4Data.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

class QRadioButton;
class QWidget;

namespace modsetup {

class TMK7W4 : public TSensorFrame {
    Q_OBJECT
public:
    TMK7W4(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    // Leaving the divider: the statistics boxes enabled unless it is 1.
    void RecRateExit();

    struct TAnalogControls {
        TValidateEdit* Names[4]; // Ch1Name, Ch1NameAvg, Ch1NameMin, Ch1NameMax
        QCheckBox* Boxes[4];     // CBoxA1 (shown), CBoxA2..CBoxA4 (hidden statistics boxes)
        TChannelRow Scale;       // Ch1Unit, Ch1Min, Ch1Max, CBoxCh1DP
        TValidateEdit *Zero, *Sens;
        QCheckBox *EvAbove, *EvBelow; // CBoxA11, CBoxA12
        TValidateEdit *Upper, *Lower; // EdA1Big, EdA1Sma
    };
    struct TDigitalControls {
        TValidateEdit* Name; // D1Name
        QCheckBox* Box;      // CBoxD1
        QCheckBox* Ev;       // CBoxD1Ev
        QWidget* Panel;      // PD1 with RBtnD1H, RBtnD1L
        QRadioButton *High, *Low;
    };

    QGroupBox *GrBoxChannels, *GrBoxEvents;
    TAnalogControls Analog[cMK7W4Analog];
    TDigitalControls Digital[cMK7W4Digital];
    TChannelRow DigitalScale; // DUnit, DMin, DMax, CBoxDDP
    QCheckBox *CBoxLin, *CBoxDistance;

private:
    void ShowValues(const TMK7W4Values& V);
    TMK7W4Values Values() const;
    // The DP list's limits set again to their own numbers.
    void CBoxDPChange(const TChannelRow& Row);
    // The calibration floats as the last read or defaults gave them, with the
    // text each edit showed then.
    TMK7W4Float FCalib[2 * cMK7W4Analog];
    QString FCalibText[2 * cMK7W4Analog];
    TValidateEdit* CalibEdit(int i) const;
};

// The page's rows of the program's text table.
std::span<const language1v1::TLanguageRes> MK7W4Texts();

} // namespace modsetup
