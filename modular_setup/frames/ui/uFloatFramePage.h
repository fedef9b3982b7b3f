#pragma once
// What the pages of the analog/digital (PC 1.4) and four-channel analog
// modules share: the head, the record groups with the memory size list (in
// internal mode) beside its label, the access modes, the captions they take
// from the program's text table, red or white lists and a hint shown only
// while a field is invalid.
#include <initializer_list>
#include <QString>
#include <span>
#include <string>

#include "foundation/uLanguage1V1.h"
#include "foundation/uResString.h"
#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/ui/uBaseFrame.h"

class QComboBox;
class QWidget;
class TValidateEdit;

namespace modsetup {


// How much the user may type (a value read is shown whole however long):
// limits and thresholds 6 characters, the four-channel page's calibration 9,
// the analog/digital page's calibration, which has no length of its own, 15.
constexpr int cLimitLen = 6;
constexpr int cShortCalibLen = 9;
constexpr int cCalibLen = 15;

// A list or field coloured as valid (white) or not (red).
void ShowVerdict(QWidget* Control, bool Valid);
// Checks the field; its hint is Hint while it is invalid and none otherwise.
bool CheckWithHint(TValidateEdit* Edit, const std::string& Hint);

// The pages' small pieces: a text of code points, an object by its control
// name, an edit of a mode and typing limit (captions: uFrameCaptions.h).
QString Q32(const std::u32string& Text);
template <class W>
W* Named(W* Widget, const QString& Name)
{
    Widget->setObjectName(Name);
    return Widget;
}
TValidateEdit* PageEdit(QWidget* Parent, const QString& Name, int Mode, int MaxLen);

class TFloatFramePage : public TBaseFrame {
    Q_OBJECT
public:
    TFloatFramePage(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                    const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                    std::span<const TRateItem> Rates);

    std::string GetModuleName() override;
    void LoadLanguageRes() override;

    TRecordControls Rec;
    QComboBox* CBoxMemSize;
    uint8_t FCFG = 0; // byte 9 as read

protected:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    // The head and the record groups as read; the memory size also as the label.
    void ShowHeadAndRecord(const TRecordSettings& R, int MemSize, int RateFallback);
    // After the base: the head, the record modes, the memory size list in
    // internal mode only; read only disables the record groups and Groups.
    void ApplyModes(std::initializer_list<QWidget*> Groups);
    // The first of the edits that is invalid gets the focus: false.
    static bool FocusFirstInvalid(std::initializer_list<TValidateEdit*> Edits);
};

} // namespace modsetup
