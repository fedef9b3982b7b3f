#pragma once
// The page of the valve test module (class 13): measuring interval, record
// settings, the tester (valve type, which switching time is taken, edge,
// threshold, output limits, allowed switching time, timeout) and the four ADC
// channels. The bytes go through the codec of uMGulvoData.h.
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMGulvoData.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

class TMGulvo : public TSensorFrame {
    Q_OBJECT
public:
    TMGulvo(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
            const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    // Whatever the user picks, the mode stays "manuell".
    void CBoxModeChange();
    // The switching-time list offers the valve type's codes, keeping the
    // chosen one where it can.
    void CBoxVTypeChange();

    struct TADCChannel {
        QCheckBox* Active;   // CBoxCh1..4
        QComboBox *Input, *Gain;
        TChannelRow Row;     // EdName, EdUnit, EdMin, EdMax, CBoxDP
        TValidateEdit *Zero, *Sens, *TrigLo, *TrigHi;
    };

    QGroupBox *GrBoxADC, *GrBoxTester;
    QComboBox *CBoxMode, *CBoxVType, *CBoxSWTime, *CBoxRamp;
    TValidateEdit *EdOutLo, *EdOutHi, *EdLim, *EdSWTime, *EdTTimeout, *EdADCRate;
    std::array<TADCChannel, cMGulvoChannels> Ch{};

private:
    void FillSwitchList(int ValveType, int Code);
    void ShowValues(const TMGulvoValues& V);
    TMGulvoValues Values() const;
    static double CalibValue(const TValidateEdit* Edit, double Read);
    const TMGulvoRange* RangeOf(const TValidateEdit* Edit) const;

    TMGulvoValues FRead; // as read: the bytes of lists that show no item
    // The captions the text table sets.
    std::vector<std::pair<TResString*, QWidget*>> FCaptions;
};

// The page's rows of the program's text table.
std::span<const language1v1::TLanguageRes> MGulvoTexts();

} // namespace modsetup
