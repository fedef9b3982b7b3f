#pragma once
// The page of the analog/digital module of PC version 1.4 (class 15): the
// record groups with the memory size; the channel group with the four
// outputs of each analog input, the digital inputs, units, ranges, decimal
// points and the scaling; the event control with two sources and their
// thresholds. The bytes go through the codec of uMK7W3Data.h.
#include <array>
#include <span>

#include "foundation/uLanguage1V1.h"
#include "modular_setup/frames/uMK7W3Data.h"
#include "modular_setup/frames/ui/uFloatFramePage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace modsetup {

extern TResString rsK7W3OnlyAboveOne, rsK7W3OnlyAtOne, rsK7W3NotActive;

// An output box: toggled only by its frame when the user enters it (a click,
// Tab), not when the window gives the focus back after a message.
class TOutputBox : public TFocusToggleBox {
    Q_OBJECT
public:
    using TFocusToggleBox::TFocusToggleBox;

protected:
    void focusInEvent(QFocusEvent* e) override;
};

class TMK7W3 : public TFloatFramePage {
    Q_OBJECT
public:
    TMK7W3(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
           const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);

    void BtnDefaultClick() override;
    void ValidInput(TValidateEdit* Sender, std::string& Text, bool& Changed, bool& Valid) override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    void RecRateChange();
    // The user entered output box Index (0..7: A1 now, avg, min, max, A2 ...).
    void CBoxA1Enter(int Index);
    // A new decimal point of group Group.
    void CBoxDPChange(int Group);
    void Ch1UnitChange();
    // Field check of a limit, threshold or the divider field.
    void CheckEditChange(TValidateEdit* Edit);
    // Both sources: red with a hint when their output is not recorded.
    void CheckSources();

    struct TGroupControls {
        TValidateEdit *Unit, *Min, *Max;
        QComboBox* DP;
    };
    struct TEventControls {
        QComboBox* Source;
        QCheckBox *Big, *Sma; // ">=", "<="
        TValidateEdit *EdBig, *EdSma;
        QLabel *UnitBig, *UnitSma;
    };

    QGroupBox *GrBoxChannels, *GrBoxEvents;
    std::array<TValidateEdit*, 8> OutNames{}; // Ch1Name .. Ch2NameMax
    std::array<TOutputBox*, 8> OutBoxes{};    // CBoxA1 .. CBoxA8
    std::array<TValidateEdit*, 6> DNames{};
    std::array<QCheckBox*, 6> DBoxes{};
    std::array<QLabel*, 6> DLabels{};
    std::array<TGroupControls, 3> Groups{};
    QCheckBox *CBoxLin, *CBoxDistance;
    TValidateEdit *ZeroCh1, *ZeroCh2, *SensCh1, *SensCh2;
    std::array<TEventControls, 2> Events{};

private:
    void ShowFields(const TK7W3Fields& F);
    TK7W3Fields Fields() const;
    int EventOf(const TValidateEdit* Edit) const;
    int GroupOf(const TValidateEdit* Edit) const;
    std::vector<QLabel*> FCaptions; // the channel and event labels
    TK7W3Fields FRead;              // what the controls do not hold
};

std::span<const language1v1::TLanguageRes> MK7W3Texts();

} // namespace modsetup
