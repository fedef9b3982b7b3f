#pragma once
// The page of the base module (classes 0, 17, 18): start behaviour, display,
// memory display, clock and identification. The bytes go through the codec
// of uMBaseData.h; the frame moves them to and from its controls.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMBaseData.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace modsetup {

// The design texts of the base module page for the program's table.
std::span<const language1v1::TLanguageRes> MBaseTexts();

class TMBase : public TBaseFrame {
    Q_OBJECT
public:
    TMBase(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    bool GetAutostart() override;
    bool GetPwdStatus() override;
    void GetAddresses() override;
    std::string GetModuleName() override;
    void ValidateLoadedData() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;
    virtual void EnableCountDown();

    void RBtnPageClick();
    void Timer1Timer();

    double FDiffTime = 0;
    uint16_t FSign = 0;
    bool FTimeValid = false;
    uint8_t FBackLight = 0;

    QGroupBox *GrBoxAutostart, *GrBoxCntDown, *GrBoxLCD, *GrBoxRecState, *GrBoxRTC, *GrBoxName;
    QCheckBox *ChkBoxAuto, *CBoxBacklight, *ChkBoxSync, *CBoxPwd;
    QRadioButton *RBtnBreakRec, *RBtnCntdown, *RBtnPercentFree, *RBtnFree, *RBtnPage;
    TValidateEdit *Countdown, *PageOfModule, *UpdateInterv, *EdQir_Name, *EdSN, *EdSNLo, *EdFile;
    QLabel *LCountdown, *LSek, *LPageOfModule, *LDate, *LQirDate, *LQirTime, *LSNCustom, *LSNLoCustom;
    QSlider *OvcContrast, *OvcBrightness;
    QSpinBox* OvcTimeShift;
    QTimer* Timer1;

private:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
};

} // namespace modsetup
