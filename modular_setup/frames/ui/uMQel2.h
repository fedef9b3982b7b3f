#pragma once
// The frames of the humidity module (class 8) in its layouts 1.0 (two channel
// columns, humidity and temperature) and 1.24 (per channel four names of
// three characters with the value kinds it records, eight sensors, two
// events with thresholds, the memory size). The bytes go through the codec of
// uMQel2Data.h.
#include "modular_setup/frames/uMQel2Data.h"
#include "modular_setup/frames/ui/uRecordFrame.h"

class QGroupBox;

namespace modsetup {

class TMQel2 : public TRecordFrame {
    Q_OBJECT
public:
    TMQel2(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    ~TMQel2() override;

    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    QGroupBox* GrBoxChannels;
    TChannelControls Hum, Temp;

private:
    void ShowFields(const TQel2Fields& F);
};

class TMQel2_3 : public TRecordFrame {
    Q_OBJECT
public:
    TMQel2_3(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
             const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
    ~TMQel2_3() override;

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    // The fields as the controls hold them; a limit or threshold that is no
    // number is NaN (so the checks refuse it).
    TQel2_3Fields Fields() const;

    QComboBox* CBoxMemSize;
    QGroupBox *GrBoxChannels, *GrBoxEvents;
    TChannelControls Hum, Temp;          // the names of the instantaneous values, units, limits
    TValidateEdit *HumNames[4]{}, *TempNames[4]{}; // now (the columns' Name), average, minimum, maximum
    TFocusToggleBox *HumBoxes[4]{}, *TempBoxes[4]{};
    QLabel *LRows[4]{}, *LHeads[2]{};
    QLabel *LSensor = nullptr, *LActive = nullptr, *LSensorNo[8]{};
    QCheckBox *ChkBCH[8]{}, *CBoxHum1 = nullptr;
    QComboBox *CBoxEvSens[2]{}, *CBoxEv[2]{};
    QLabel* LTriggers[2]{};
    QCheckBox *CBoxBig[2]{}, *CBoxSma[2]{};
    TValidateEdit *EdBig[2]{}, *EdSma[2]{};
    QLabel *LUnitBig[2]{}, *LUnitSma[2]{};
    QLabel* LEvHint[2]{}; // the hints of the event's red choices

private:
    // Everything but the record groups.
    void ShowFields(const TQel2_3Fields& F);
    void ShowBoxes(const TQel2_3Fields& F);
    // A value-kind box receives the focus.
    void BoxEntered(TFocusToggleBox* Box);
    void RecRateChange();
    void DPChanged(TChannelControls& C);
    void CheckSensor(int Event);
    void CheckKind(int Event);
    void ShowEventHint(int Event);
    void ShowEventUnits();
};

// The channel titles of both layouts and their rows.
extern TResString rsLHumTitle, rsLTempTitle;
std::span<const language1v1::TLanguageRes> Qel2TitleTexts();

// The rows of the program's text table for the captions and messages of the
// humidity frames.
std::span<const language1v1::TLanguageRes> Qel2Texts();
std::span<const language1v1::TLanguageRes> Qel2_3Texts();

} // namespace modsetup
