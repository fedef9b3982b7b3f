#pragma once
// The page of the humidity module, PC version 1.20 (class 8): interval,
// record, eight sensors, the names of momentary value, average, minimum and
// maximum per quantity (units, ranges and decimal points in internal mode)
// and two threshold events.
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMQel2_2Data.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

// The design texts of this humidity page for the program's table.
std::span<const language1v1::TLanguageRes> Qel2_2Texts();

class TMQel2_2 : public TSensorFrame {
    Q_OBJECT
public:
    TMQel2_2(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;

    QGroupBox *GrBoxChannels, *GrBoxEvents;
    TChannelRow Hum, Temp;
    TValidateEdit *HumNames[4], *TempNames[4];
    QCheckBox *CBoxTempRec, *CBoxHum1, *ChkBCH[8];
    QComboBox* CBoxEv[2];
    QCheckBox *CBoxBig[2], *CBoxSma[2];
    TValidateEdit *EdBig[2], *EdSma[2];
    std::vector<QWidget*> InternalOnly;
};

} // namespace modsetup
