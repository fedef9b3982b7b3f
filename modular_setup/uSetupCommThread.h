#pragma once
// The job thread of the modular set-up: detect the modules (job 4), read every
// frame's parameter bytes (job 1), detect again before a write and settle the
// base module's password with the user (job 5), and write the parameter bytes,
// set the logger clock and reset the interface (job 2). The window runs 4 then
// 1 for a read and 5 then 2 for a write.
//
// The password dialog and the boxes run on the main thread (Synchronize)
// through ISetupJobDialogs, which the window supplies (ui/uSetupJobDialogs.h)
// and tests script. A password is held one byte per character; it is never
// logged, neither as typed nor as the bytes read with command 39.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/uCommThread1V0.h"
#include "foundation/uResString.h"
#include "modular_setup/uSetupData.h"

namespace modsetup {

constexpr int cJobRead = 1;
constexpr int cJobWrite = 2;
constexpr int cJobDetect = 4;
constexpr int cJobDetectForWrite = 5;

extern TResString rsRecordActiveText, rsRecordActiveCaption, rsPromptDeletePassword, rsPasswordNotDeleted,
    rsPromptNewPassword, rsNoNewPassword, rsNoInputCaption, rsPasswordNotChanged, rsDeviceChangedCaption;

// The dialogs of job 5 (and the record box of jobs 4 and 5), called on the
// main thread.
class ISetupJobDialogs {
public:
    virtual ~ISetupJobDialogs() = default;
    // The password dialog with this prompt; the text of its edit, whichever
    // button closed it.
    virtual std::string AskPassword(const std::string& sPrompt) = 0;
    // A box with the text, the caption and OK.
    virtual void ShowBox(const std::string& sText, const std::string& sCaption) = 0;
};

// The PC version a set-up of this module class can handle (base modules up to
// 256, the interface up to 530, every other class any).
bool IsPCVersionAllowed(uint16_t ModuleClass, uint16_t PCVersion);
bool IsBaseModuleClass(uint16_t ModuleClass);

class TSetupCommThread : public modular::TCommThread {
public:
    TSetupCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort);

    // Jobs 1 and 2: the frames' data lists in frame order (0 base, 1
    // interface, k module k-1).
    void Parameters(std::vector<TDataList*> Frames);
    // Jobs 4 and 5: the window's list of detected modules; for job 5 also the
    // base frame's password box (true: the record data are to be protected).
    // The job empties the list before it starts, so whatever it ends with
    // holds only modules it detected.
    void Parameters(TModuleVersionList* Detected, bool bPasswordWish = false);

    std::shared_ptr<ISetupJobDialogs> Dialogs;
    // Run on the main thread after the box of a running record (jobs 4 and
    // 5), so that the window can tell why it got no modules.
    std::function<void()> OnRecordActive;

protected:
    void ExecuteCmd() override;

private:
    void ReadModuleData();
    void WriteModuleData();
    void DetectModules();
    void DetectModulesForWrite();
    // Record state, lock and base identity (steps 1 to 5 of job 4); false when
    // a record runs (after its box). EQir 30 for a base module this set-up
    // does not know.
    bool DetectBase(uint16_t& Class, uint16_t& Version, uint16_t& PCVersion);
    // The interface and the plug-in modules (steps 8 to 10 of job 4).
    void DetectBus(const std::string& PW);
    std::string ReadPassword();
    void SetClock(int ShiftHours);
    void PostProgress(TThreadMsg Msg, uint32_t Value);
    void ShowBox(const TResString& Text, const TResString& Caption);
    std::string AskPassword(const TResString& Prompt);
    void AskNewPassword();
    void AskDeletePassword();

    std::vector<TDataList*> FFrames;
    TModuleVersionList* FDetected = nullptr;
    bool FbPasswordWish = false;

    bool FWritePW = false;
    char FAddLetter = 'd';
    std::string FwPW;
    std::string FnPW;
};

} // namespace modsetup
