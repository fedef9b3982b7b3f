#pragma once
// The erase job of the format program: it walks over the plug-in modules of a
// QirKa and clears each module's ring memory from its end page down to page 0,
// clears the logger's password and stops recording. One job, one thread, which
// frees itself; it reports through WM_COMM_THREAD: started, done, error, and
// tmPROGRESS with a module number times 256 (a module begins) or the overall
// percentage 0..100.
//
// The erase method follows the interface's firmware version: below 2.12 each
// page is programmed from the module's page buffer filled with $FF, up to
// 2.14 blocks are erased through their transfer page, above that eight pages
// at a time by page number. Either erase is finished when the device says so;
// the job polls it without a time limit (only a stop request ends the wait).
#include <cstdint>
#include <memory>
#include <string>

#include "device/uCommThread1V0.h"

namespace modular {

class TMemory;

// FVariation: the erase method.
enum : int { cErasePageProgram = -1, cEraseBlock = 0, cEraseEightPages = 1 };

// The erase method for the interface's firmware version word.
int EraseVariation(uint16_t Version);

// One erase step of a method with P the page to handle: the next page to
// handle, the pages it counts for the progress, and whether it handled page 0
// (the module's last step).
struct TEraseStep {
    uint16_t Next;
    int Pages;
    bool bLast;
};
TEraseStep NextEraseStep(int Variation, uint16_t P);

// The percentage of Done out of Total pages, never above 100 (an eight-page
// step counts eight pages even where fewer are left).
int ErasePercent(int64_t Done, int64_t Total);

// The module number of the single-module mode is valid for Count modules: 0
// (every module) needs at least one module, another number one of 1..Count.
bool IsModuleChoiceValid(int nModul, int Count);

class TFormatCommThread : public TCommThread {
public:
    TFormatCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort);

    // FnModul := nModul (0 every module, else only that one), then the job.
    void Start(int nModul);

    int Variation() const { return FVariation; }
    int ProgressPages() const { return FnProgressPages; }

protected:
    void ExecuteCmd() override;

private:
    using TCommThreadBase::Start;
    // The module's identity and memory geometry as its memory object.
    std::unique_ptr<TMemory> ModuleMemory(uint8_t Module);
    void MemoryAccess(uint8_t Module, bool bExternal);
    void EraseModule(uint8_t Module);
    // Polls a state request until bit 7 of its byte 5 says the erase is over.
    void WaitErased(uint8_t Cmd, uint8_t P1);
    void PostPercent();

    int FnModul = 0;
    int FVariation = cEraseEightPages;
    int FnProgressPages = 0;
    int FnProgress = 0;
    int FLastPercent = 0;
};

} // namespace modular
