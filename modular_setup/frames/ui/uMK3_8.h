#pragma once
// The page of the four-channel analog input module (class 20): the record
// groups with the memory size, and the group "ADC" with one column per
// channel (recorded, input, gain, name, unit, limits, decimal point, zero
// point, gain factor). The bytes go through the codec of uMK3_8Data.h.
#include <array>
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMK3_8Data.h"
#include "modular_setup/frames/ui/uFloatFramePage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace modsetup {

class TMK3_8 : public TFloatFramePage {
    Q_OBJECT
public:
    TMK3_8(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    // Each change of a limit field: checked, red with its range as hint when invalid.
    void CheckEditChange(TValidateEdit* Edit);
    // A new decimal point of channel Channel (0..3).
    void CBoxDP4Change(int Channel);

    struct TColumn {
        QCheckBox* CBoxCh;
        QComboBox *CBoxIN, *CBoxG, *CBoxDP;
        TValidateEdit *EdName, *EdUnit, *EdMin, *EdMax, *EdZero, *EdSens;
    };

    QGroupBox* GrBoxADC;
    QLabel *LGrBoxADC, *LAktiv, *LEingang, *LVerst, *LChannelName, *LChannelUnit, *LChannelMin, *LChannelMax,
        *LChannelDP, *Label1, *Label2;
    std::array<TColumn, cK3_8Channels> Columns{};

private:
    int ChannelOf(const TValidateEdit* Edit) const;
    void ShowFields(const TK3_8Fields& F);
    TK3_8Fields Fields() const;
    TK3_8Fields FRead; // what the controls do not hold: input bytes, calibration bytes
};

std::span<const language1v1::TLanguageRes> MK3_8Texts();

} // namespace modsetup
