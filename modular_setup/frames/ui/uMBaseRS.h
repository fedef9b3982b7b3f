#pragma once
// The page of the interface module (class 1): the battery's capacity display,
// charging, consumption figures and voltage thresholds, and whether a write
// ends with the reset that takes the new parameters over. The registers go
// through the codec of uMBaseRSData.h.
#include <array>

#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMBaseRSData.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QGroupBox;

namespace modsetup {

// The design texts of the interface module page for the program's table.
std::span<const language1v1::TLanguageRes> MBaseRSTexts();

class TMBaseRS : public TBaseFrame {
    Q_OBJECT
public:
    TMBaseRS(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    bool GetWriteCommand() override;
    void GetAddresses() override;
    std::string GetModuleName() override;
    void ValidateLoadedData() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    uint8_t FLowBatStart = 0;

    QGroupBox *GrBoxCAP, *GrBoxCharge, *GrBoxConsumption, *GrBoxLevels;
    // In the order of TMBaseRSEntry: EdCAP100, EdCAP80, EdCAP60, EdCAP40,
    // EdCAP20, EdCH_Fast, EdCH_Trickle, EdDCH_OFF, EdDCH_ON, EdDCH_REC,
    // EdDCH_FAST, EdRecharge, EdLoBat.
    std::array<TValidateEdit*, rsEntryCount> Edits{};
    QCheckBox* CBoxWrite;
    QLabel* LWarning;

private:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    TMBaseRSValues Values() const;
    void ShowValues(const TMBaseRSValues& V);
    // Checks the edits of one group again, so their colours follow a change.
    void CheckGroup(int First, int Last);
};

} // namespace modsetup
