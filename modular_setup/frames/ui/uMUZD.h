#pragma once
// The page of the electrocardiogram module (class 14): measuring type and
// filter, record rates, names and units, the first input's zero point and
// sensitivity, and in debug mode every parameter byte, written instead of the
// derived ones when "Debug Werte schreiben" is ticked. Bytes: uMUZDData.h.
#include <array>

#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMUZDData.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace modsetup {

// The design texts of the electrocardiogram page for the program's table.
std::span<const language1v1::TLanguageRes> MUZDTexts();

class TMUZD : public TBaseFrame {
    Q_OBJECT
public:
    TMUZD(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
          const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    std::string GetModuleName() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;

    void CBoxMeasTypeChange();
    void ChkBoxRecActiveClick();
    void OvcZero0Change();
    void OvcSens0Change();

    uint8_t FFlagsByte = 0;

    QGroupBox *GrBoxMeas, *GrBoxRecord, *GrBoxECG, *GrBoxHR, *GrBoxDebug;
    QLabel *LRateValue, *LRecRate, *LMemSize, *LZero, *LSens;
    QComboBox *CBoxMeasType, *CBoxFilter, *CBoxRecRate, *CBoxRecRateHRonly, *CBoxMemSize;
    QCheckBox* ChkBoxRecActive;
    QRadioButton *RBtnOverwrite, *RBtnStop;
    QLineEdit *EdECG1Name, *EdECG1Unit, *EdHRAVGName, *EdHRName, *EdHRUnit, *EdECG2Name, *EdECG2Unit;
    QSlider *OvcZero0, *OvcSens0;
    QCheckBox *ChkBoxRamp, *CBoxWriteDebug, *ChkBCH1, *ChkBCH2, *ChkBoxNeg1, *ChkBoxNeg2;
    TValidateEdit *MeasRate, *EdRecRate, *EdRecRateHRonly, *EdFilter;
    QSpinBox *Zero1, *Sens1;
    // EKG, average pulse, pulse shown; the same recorded (bits 0..5 of byte 49).
    std::array<QCheckBox*, 6> ChkBoxShow{};

private:
    void ShowFields(const TMUZDFields& F);
    TMUZDFields Fields();
};

} // namespace modsetup
