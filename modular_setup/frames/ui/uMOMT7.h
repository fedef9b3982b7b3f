#pragma once
// The page of the acceleration module from PC version 1.20 (class 3 @ 276):
// interval, record and memory size, names of the three axes (units and
// decimal points in internal mode), the measuring range 2g / 10g, and the
// calibration of the selected range in use next to its factory values. The
// frame keeps both ranges' values (FFields) between the read and the write,
// so a range switch keeps what was typed for the other range. The bytes go
// through the codec of uMOMT7Data.h.
#include <array>
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMOMT7Data.h"
#include "modular_setup/frames/ui/uSensorFrame.h"

namespace modsetup {

extern TResString rsCapFAC, rsCapFACZero;
std::span<const language1v1::TLanguageRes> MOMT7Texts();

class TMOMT7 : public TSensorFrame {
    Q_OBJECT
public:
    TMOMT7(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    // A click on either range button: the values shown go into the range
    // shown so far, then the newly selected range is shown.
    void rbn2g_10gClick();
    // The six values in use and the six factory values of one range into
    // the edits, and back (the factory values only in internal mode; an edit
    // without a number gives 0).
    void ShowCalibration(bool Range2g);
    void StoreCalibration(bool Range2g);

    QGroupBox* GrBoxChannels;
    std::array<QLabel*, cOMT7Axes> LAxis{}; // LXAxis, LYAxis, LZAxis
    QLabel *LChannelName, *LChannelUnit, *LChannelDP, *Label1, *LCalibration, *LZero, *LSens, *LFAC, *LFACZero,
        *LFACSens;
    std::array<TValidateEdit*, cOMT7Axes> Name{}, Unit{}; // XName, XUnit, ...
    std::array<QComboBox*, cOMT7Axes> DP{};               // CBoxXDP, ...
    QRadioButton *rbn2g, *rbn10g;
    std::array<TValidateEdit*, cOMT7Axes> Zero{}, Sens{}, FACZero{}, FACSens{}; // ZeroX, SensX, FACZeroX, ...

    TMOMT7Fields FFields;
    bool FShown2g = true; // the range whose values the edits hold

private:
    static float EditCalibration(const TValidateEdit* Edit);
    bool IsCalibrationEdit(const TValidateEdit* Edit) const;
};

} // namespace modsetup
