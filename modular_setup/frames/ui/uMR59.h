#pragma once
// The frames of the one-channel modules: temperature (class 9) and heart rate
// (class 10). Both hold the record groups and one channel column; the bytes
// go through the codec of uMR59Data.h.
#include "modular_setup/frames/uMR59Data.h"
#include "modular_setup/frames/ui/uRecordFrame.h"

class QGroupBox;

namespace modsetup {

class TMOneChannel : public TRecordFrame {
    Q_OBJECT
public:
    TMOneChannel(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                 const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode,
                 const char* FrameName, const char* Prefix, TOneChannelFields (*Defaults)());
    ~TMOneChannel() override;

    void BtnDefaultClick() override;
    void GetAddresses() override;
    void ShowData() override;
    void DisableInternalItems() override;
    bool ValidateSaveData() override;
    void GetWriteData() override;
    void LoadLanguageRes() override;

    QGroupBox* GrBoxChannel;
    TChannelControls Channel;

private:
    TOneChannelFields (*FDefaults)();
};

class TMR59 : public TMOneChannel {
    Q_OBJECT
public:
    TMR59(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
          const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
};

class TMJW : public TMOneChannel {
    Q_OBJECT
public:
    TMJW(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
         const std::string& ModulePassWord, const std::string& ModuleName, TAccessMode CustomerCode);
};

// The rows of the program's text table the one-channel frames take their
// captions from (the same for both).
std::span<const language1v1::TLanguageRes> OneChannelTexts();

} // namespace modsetup
