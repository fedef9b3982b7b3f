/*
 * Holds the erase conversation with the logger. Start stores the module choice; ExecuteCmd then
 * checks the devices, picks the erase method from the firmware version, refuses while a record
 * runs, and only after that passes the chosen modules one by one to EraseModule. The free
 * functions do the version, step and percentage arithmetic without touching the device. RxByte and
 * RxWord read the latest reply, so a value needed later must be copied before the next request.
 * The erase method and the page total must be set before the first EraseModule, which relies on
 * both.
 */
#include "modular/format/uFormatCommThread.h"

#include <algorithm>
#include <vector>

#include "foundation/uExceptions1V0.h"
#include "modular/uMemory.h"
#include "modular/uVersion.h"

namespace modular {

namespace {
// Requests of the erase job: [command, P1..P5] as it sends them.
enum : uint8_t {
    cmdIdentify = 1,
    cmdEightPages = 22, // [type, 2, page hi, page lo, 0] erase; [type, 0, ...] its state
    cmdEraseState = 25,
    cmdFillBuffer = 27,
    cmdProgramPage = 29,
    cmdEraseBlock = 30,
    cmdStopRecord = 16,
    cmdBaseIdentify = 33,
    cmdWriteBase = 40,
    cmdModuleCount = 42,
    cmdRecordState = 43,
    cmdLock = 44,
    cmdModule = 47,
};
// Sub-requests of cmdModule [m, sub, ...].
enum : uint8_t { subIdentify = 1, subRelease = 33, subMemory = 34, subAccess = 36 };
constexpr uint8_t cEightPagesErase = 2;
constexpr uint8_t cEightPagesState = 0;
constexpr uint8_t cErased = 0x80;
constexpr uint16_t cReplyLen = 6;
constexpr uint16_t cInterfaceClass = 1;
// Both ends are included: ExecuteCmd writes 0 to the five addresses 250, 251, 252, 253 and 254.
constexpr uint8_t cPasswordFirst = 250, cPasswordLast = 254;
constexpr int cFillPauseMs = 1;
constexpr int cPollPauseMs = 1;
constexpr int cProgramPauseMs = 50;
constexpr int cStopPauseMs = 2000;
constexpr uint16_t cFirstFast = 0x020C; // block erase from firmware 2.12
constexpr uint16_t cLastBlock = 0x020E; // eight-page erase above 2.14

uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
} // namespace

// The major number sits in the high byte and the minor in the low one, so a plain comparison
// orders versions: 0x020B (2.11) programs pages, 0x020E (2.14) still erases blocks, 0x020F (2.15)
// erases eight pages.
int EraseVariation(uint16_t Version)
{
    if (Version < cFirstFast) return cErasePageProgram;
    if (Version <= cLastBlock) return cEraseBlock;
    return cEraseEightPages;
}

// Eight-page steps from P = 20 handle 20, 12 and 4 and then end, counting 24 pages for the 21 that
// exist; ErasePercent absorbs the excess.
TEraseStep NextEraseStep(int Variation, uint16_t P)
{
    // Page 0 keeps Next at 0, since P - 1 would wrap to 65535 in the unsigned word.
    if (Variation == cErasePageProgram) return {static_cast<uint16_t>(P == 0 ? 0 : P - 1), 1, P == 0};
    if (P < 8) return {0, 8, true};
    return {static_cast<uint16_t>(P - 8), 8, false};
}

int ErasePercent(int64_t Done, int64_t Total)
{
    // Also keeps the division below from dividing by zero.
    if (Total <= 0) return 100;
    return static_cast<int>(std::min<int64_t>(Done * 100 / Total, 100));
}

bool IsModuleChoiceValid(int nModul, int Count) { return nModul == 0 ? Count > 0 : nModul >= 1 && nModul <= Count; }

TFormatCommThread::TFormatCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : TCommThread(hWindow, std::move(pAddReport), sPort)
{
}

void TFormatCommThread::Start(int nModul)
{
    // Stored before the thread runs.
    FnModul = nModul;
    TCommThreadBase::Start(0);
}

std::unique_ptr<TMemory> TFormatCommThread::ModuleMemory(uint8_t Module)
{
    CommandWait(cmdModule, Module, subIdentify, 0, 0, 0);
    // Copied now because the subMemory request replaces the reply, and bytes 4 and 5 then carry a
    // different value.
    const uint16_t cls = RxWord(2), ver = RxWord(4);
    CommandWait(cmdModule, Module, subMemory, 0, 0, 0);
    return GetMemoryClassByType(TFlavour::QirKa, cls, ver, RxByte(3), RxWord(4));
}

void TFormatCommThread::MemoryAccess(uint8_t Module, bool bExternal)
{
    CommandWait(cmdModule, Module, subAccess, 0, 0, bExternal ? 1 : 0);
}

void TFormatCommThread::WaitErased(uint8_t Cmd, uint8_t P1)
{
    for (;;) {
        // The second parameter has to be the state request here: with cEightPagesErase each poll
        // would order another erase.
        Command(Cmd, cReplyLen, P1, Cmd == cmdEightPages ? cEightPagesState : 0, 0, 0, 0);
        if (RxByte(5) & cErased) return;
        Pause(cPollPauseMs);
    }
}

void TFormatCommThread::PostPercent()
{
    const int percent = ErasePercent(FnProgress, FnProgressPages);
    // Many steps leave the whole percentage unchanged, so the window gets a message only when it
    // moves.
    if (percent == FLastPercent) return;
    FLastPercent = percent;
    Post(tmPROGRESS, percent);
}

void TFormatCommThread::EraseModule(uint8_t Module)
{
    // The module number goes in the high byte, where no percentage reaches: module 3 posts 768,
    // while percentages stay at 100 or below.
    Post(tmPROGRESS, LPARAM(Module) * 256);
    const std::unique_ptr<TMemory> memory = ModuleMemory(Module);
    MemoryAccess(Module, true);
    // One fill per module is enough, as the program requests below send only a page number and
    // reuse the buffer.
    if (FVariation == cErasePageProgram) {
        // The page buffer all $FF: each programmed page comes out erased.
        for (uint32_t a = 0; a < memory->GetPageSize(); ++a) {
            Command(cmdFillBuffer, cReplyLen, 0, Hi(uint16_t(a)), Lo(uint16_t(a)), 0, 0xFF);
            Pause(cFillPauseMs);
        }
    }
    const uint8_t memType = GetMemoryType(*memory);
    uint16_t p = memory->GetEndPage();
    for (;;) {
        // The block and page-program requests address the page by this transfer number; the
        // eight-page request takes p itself.
        const uint16_t tx = memory->GetTxPageNo(p);
        switch (FVariation) {
        case cEraseEightPages:
            Command(cmdEightPages, cReplyLen, memType, cEightPagesErase, Hi(p), Lo(p), 0);
            WaitErased(cmdEightPages, memType);
            break;
        case cEraseBlock:
            Command(cmdEraseBlock, cReplyLen, Hi(tx), Lo(tx), 0, 0, 1);
            WaitErased(cmdEraseState, 0);
            break;
        default:
            Command(cmdProgramPage, cReplyLen, Hi(tx), Lo(tx), 0, 0, 0);
            Pause(cProgramPauseMs);
            break;
        }
        const TEraseStep step = NextEraseStep(FVariation, p);
        // Counted over all modules, so the percentage does not restart with the next one.
        FnProgress += step.Pages;
        PostPercent();
        if (step.bLast) break;
        p = step.Next;
    }
    MemoryAccess(Module, false);
}

void TFormatCommThread::ExecuteCmd()
{
    // 1. The greeting, and the interface and base module this program knows.
    const TGreeting g = GreetInterface([](uint16_t cls, uint16_t pc) {
        return cls == cInterfaceClass && IsVersionSupported(TFlavour::QirKa, cls, pc);
    });
    if (g.bBase) {
        CommandWait(cmdBaseIdentify, 0, 0, 0, 0, 1);
        if (!IsVersionSupported(TFlavour::QirKa, RxWord(2), RxWord(4))) throw EQir(30);
    }
    // 2. The erase method from the interface's firmware version.
    Command(cmdIdentify, cReplyLen, 0, 0, 0, 0, 0);
    FVariation = EraseVariation(RxWord(4));
    // 3. The modules.
    CommandWait(cmdModuleCount);
    // The cast keeps the count within 0..255, so the module numbers taken from it below fit a
    // uint8_t.
    const int count = static_cast<uint8_t>(RxByte(4) + RxByte(5));
    if (!IsModuleChoiceValid(FnModul, count)) throw EQir(6);
    // 4. Nothing is erased while a record runs.
    CommandWait(cmdRecordState, 0, 0, 0, 0, 1);
    // Either of the two lowest bits refuses the job: 0x01 and 0x02 throw, 0x04 passes.
    if (RxByte(5) & 0x03) throw EQir(7);
    CommandWait(cmdLock, 0, 0, 0, 0, 1);
    // 5. The modules to erase, in the logger's hands first.
    std::vector<uint8_t> modules;
    if (FnModul != 0)
        modules.push_back(static_cast<uint8_t>(FnModul));
    else
        for (int m = 1; m <= count; ++m) modules.push_back(static_cast<uint8_t>(m));
    for (uint8_t m : modules) MemoryAccess(m, false);
    // 6. The pages of all of them, for the progress.
    FnProgressPages = 0;
    // Pages run from 0 to the end page, both included: an end page of 20 adds 21.
    for (uint8_t m : modules) FnProgressPages += ModuleMemory(m)->GetEndPage() + 1;
    // 7. The erase, module by module.
    FnProgress = 0;
    FLastPercent = 0;
    for (uint8_t m : modules) EraseModule(m);
    // 8. No password.
    for (uint8_t a = cPasswordFirst; a <= cPasswordLast; ++a) CommandWait(cmdWriteBase, 0, a, 0, 0, 0);
    // 9. Recording stopped and the memories released.
    Command(cmdStopRecord, cReplyLen);
    Pause(cStopPauseMs);
    for (uint8_t m : modules) CommandWait(cmdModule, m, subRelease, 0, 0, 0);
    Command(cmdStopRecord, cReplyLen);
    Pause(cStopPauseMs);
}

} // namespace modular
