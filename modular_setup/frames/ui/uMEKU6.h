#pragma once
// The page of the analog input module (class 5): measuring interval, record
// settings, and per channel name, unit, limits with their decimal point and
// the calibration. The bytes go through the codec of uMEKU6Data.h. The flow
// module's page (uMDRUV.h) is this page with a switch per channel.
#include <array>
#include <span>

#include "foundation/uLanguage1V1.h"

#include "modular_setup/frames/uMEKU6Data.h"
#include "modular_setup/ui/uBaseFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace modsetup {

// The page's rows of the text table: the shared captions, the channel
// titles and the notes on the valid ranges.
std::span<const language1v1::TLanguageRes> MEKU6Texts();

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
    void LoadLanguageRes() override;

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
    QGroupBox *GrBoxMeas, *GrBoxRecord, *GrBoxFull, *GrBoxChannels, *GrBoxTest;
    QComboBox* CBoxRate;
    QCheckBox* ChkBoxRecActive;
    QLabel *LMeasrate, *LRecAfter, *LRecMeas, *LMem, *LMemSize, *LCalibration;
    TValidateEdit* RecRate;
    QRadioButton *RBtnOverwrite, *RBtnStop;
    std::array<TChannelControls, cMEKU6Channels> Channels{};
    // The column titles: labels, or on the flow module's page the channel
    // switches ChBoxCh1..ChBoxCh4 (then the labels are null).
    std::array<QLabel*, cMEKU6Channels> LChannel{};
    std::array<QCheckBox*, cMEKU6Channels> ChBoxCh{};
    // Name, unit, minimum, maximum, decimal point, zero point, sensitivity.
    std::array<QLabel*, 7> LRows{};
    std::array<QLabel*, 4> LNotes{};
    QCheckBox* ChkBoxRamp;

protected:
    // ChannelSwitches: check boxes as the column titles.
    TMEKU6(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
           const char* FrameName, bool ChannelSwitches);
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    void ShowFields(const TMEKU6Fields& F);
    // The fields as the controls hold them; afterwards the name and unit
    // edits show the texts trimmed, or padded to four characters with
    // FShowPadded.
    TMEKU6Fields Fields();
    bool FShowPadded = false;

private:
    void ShowInterval(uint32_t Interval);
    // The channel and whether the edit is one of its calibration pair; -1: none.
    int ChannelOf(const TValidateEdit* Edit, bool& Calibration) const;
};

} // namespace modsetup
