#pragma once
// The base of the frames whose module records as the temperature module
// does: the rate choice and record groups (TRecordControls), the
// configuration byte 9 as read, and what those frames do alike around their
// own channels when showing, switching modes and checking.
#include "modular_setup/frames/ui/uFrameWidgets.h"
#include "modular_setup/ui/uBaseFrame.h"

namespace modsetup {

class TRecordFrame : public TBaseFrame {
    Q_OBJECT
public:
    TRecordFrame(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                 std::span<const TRateItem> Rates);

    std::string GetModuleName() override;
    // The base captions and those of the record groups.
    void LoadLanguageRes() override;

    TRecordControls Rec;
    uint8_t FCFG = 0;

protected:
    bool Internal() const { return FCustomerCode == TAccessMode::Intern; }
    // The start of ShowData: the base's labels, the name label and field,
    // then byte 9 kept and the record settings shown.
    void ShowRecord(const TRecordSettings& S);
    // The start of DisableInternalItems: the head shown again, the record
    // groups in the mode, Defaults enabled in the normal and internal modes.
    // True in read-only mode, with the head and the record groups disabled.
    bool ApplyRecordMode();
    // The divider as the first check before writing (focused when refused).
    bool DividerValid();
};

} // namespace modsetup
