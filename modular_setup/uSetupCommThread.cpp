/*
 * Runs the set-up jobs as request and reply exchanges with the base module, the interface and the
 * plug-in modules. ExecuteCmd empties the detection list, greets the interface and branches on the
 * job number. Detection adds the base first, then the interface, then the plug-in modules; reading
 * and writing walk the frame lists, whose position decides which command is used. Detection before
 * a write also settles the password, and the Ask methods hand their outcome back through FnPW,
 * FWritePW and FAddLetter. The matching Parameters call has to come before its job.
 */
#include "modular_setup/uSetupCommThread.h"

#include <cmath>

#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"
#include "foundation/uLanguage1V2.h"
#include "modular_setup/uModuleText.h"

namespace modsetup {

TResString rsRecordActiveText("Bitte zuerst den Record beenden.");
TResString rsRecordActiveCaption("Record ist aktiv !");
TResString rsPromptDeletePassword("falsches Passwort");
TResString rsPasswordNotDeleted("Das Passwort wird nicht gelöscht!");
TResString rsPromptNewPassword("geben Sie das neue Passwort ein");
TResString rsNoNewPassword("Es wird kein neues Passwort geschrieben!");
TResString rsNoInputCaption("Keine Eingabe");
TResString rsPasswordNotChanged("Das Passwort wird nicht geändert!");
TResString rsDeviceChangedCaption("Gerät gewechselt");

namespace {
// Requests of the modular set-up: [command, P1..P5] as the job sends them.
enum : uint8_t {
    cmdIdentify = 1,
    cmdReadRegister = 7,
    cmdWriteRegister = 8,
    cmdReset = 16,
    cmdBaseIdentify = 33,
    cmdReadBase = 39,
    cmdWriteBase = 40,
    cmdModuleCount = 42,
    cmdRecordState = 43,
    cmdLock = 44,
    cmdModule = 47,
    cmdReadClock = 52,
    cmdSetClock = 53,
};
// Sub-requests of cmdModule [m, sub, ...].
enum : uint8_t { subIdentify = 1, subReadParam = 22, subWriteParam = 23 };
// Selectors of the clock requests.
enum : uint8_t { clkTime = 0, clkDate = 3 };
// Command is given the reply length explicitly; RxByte(5) and RxWord(4) are the furthest reads
// made here.
constexpr uint16_t cReplyLen = 6;
// Negative addresses are not memory cells but special items, and their meaning depends on the
// list: -1 is the clock shift in the base list and the reset request in the interface list.
constexpr int16_t cAddrSetClock = -1;
constexpr int16_t cAddrReset = -1;
constexpr uint8_t cPasswordAddr = 250;
constexpr size_t cPasswordLen = 5;
constexpr uint16_t cInterfaceClass = 1;

// Keeps the low byte only, so -1 becomes 255. Special addresses must therefore be tested on FAddr
// itself, not on this result.
uint8_t AddrByte(int16_t Addr) { return static_cast<uint8_t>(Addr & 0xFF); }
} // namespace

bool IsBaseModuleClass(uint16_t ModuleClass) { return ModuleClass == 0 || ModuleClass == 17 || ModuleClass == 18; }

bool IsPCVersionAllowed(uint16_t ModuleClass, uint16_t PCVersion)
{
    if (IsBaseModuleClass(ModuleClass)) return PCVersion <= 256;
    if (ModuleClass == cInterfaceClass) return PCVersion <= 530;
    return true;
}

TSetupCommThread::TSetupCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
    : modular::TCommThread(hWindow, std::move(pAddReport), sPort)
{
}

// Only the pointers are kept, so the lists must outlive the job; a read writes its values straight
// into their items.
void TSetupCommThread::Parameters(std::vector<TDataList*> Frames) { FFrames = std::move(Frames); }

void TSetupCommThread::Parameters(TModuleVersionList* Detected, bool bPasswordWish)
{
    FDetected = Detected;
    FbPasswordWish = bPasswordWish;
}

void TSetupCommThread::PostProgress(TThreadMsg Msg, uint32_t Value) { Post(Msg, static_cast<LPARAM>(Value)); }

void TSetupCommThread::ExecuteCmd()
{
    // The detection list leaves the job holding only modules it detected,
    // whatever step ends it.
    if ((FiCmd == cJobDetect || FiCmd == cJobDetectForWrite) && FDetected) FDetected->Clear();
    // An interface this set-up does not know ends the job with the error the
    // window shows, rather than with "done" and nothing detected.
    GreetInterface([](uint16_t cls, uint16_t pc) { return cls == cInterfaceClass && IsPCVersionAllowed(cls, pc); });
    switch (FiCmd) {
    case cJobRead: ReadModuleData(); break;
    case cJobWrite: WriteModuleData(); break;
    case cJobDetect:
    case cJobDetectForWrite:
        if (!FDetected) throw EQir(4); // no list to fill was handed in
        if (FiCmd == cJobDetect)
            DetectModules();
        else
            DetectModulesForWrite();
        break;
    default: modular::TCommThread::ExecuteCmd();
    }
}

// Collects five characters in two overlapping reads: the first gives addresses 250 to 253, the
// second starts at 252 and its third byte is address 254. Five zero bytes mean that no password is
// set and give an empty string.
std::string TSetupCommThread::ReadPassword()
{
    std::string pw;
    CommandWait(cmdReadBase, 0, cPasswordAddr);
    for (uint16_t i = 2; i <= 5; ++i) pw += static_cast<char>(RxByte(i));
    CommandWait(cmdReadBase, 0, cPasswordAddr + 2);
    pw += static_cast<char>(RxByte(4));
    if (pw == std::string(cPasswordLen, '\0')) return {};
    return pw;
}

// False means a running record and lets the job end normally with an empty list, whereas an
// unknown base module ends it by exception.
bool TSetupCommThread::DetectBase(uint16_t& Class, uint16_t& Version, uint16_t& PCVersion)
{
    CommandWait(cmdRecordState, 0, 0, 0, 0, 1);
    Report("Record State= " + std::to_string(RxByte(5)));
    // Either of the two low bits counts as a running record. The check comes before the lock
    // request, so a device that is recording is not sent one.
    if (RxByte(5) & 0x03) {
        ShowBox(rsRecordActiveText, rsRecordActiveCaption);
        if (OnRecordActive) Synchronize([&] { OnRecordActive(); });
        return false;
    }
    CommandWait(cmdLock, 0, 0, 0, 0, 1);
    CommandWait(cmdBaseIdentify, 0, 0, 0, 0, 0);
    Version = RxWord(4);
    // The last parameter selects the half of the identity: 0 gave the version, 1 gives class and
    // PC version.
    CommandWait(cmdBaseIdentify, 0, 0, 0, 0, 1);
    Class = RxWord(2);
    PCVersion = RxWord(4);
    if (!IsBaseModuleClass(Class) || !IsPCVersionAllowed(Class, PCVersion)) throw EQir(30);
    return true;
}

void TSetupCommThread::DetectBus(const std::string& PW)
{
    Command(cmdIdentify, cReplyLen, 0, 0, 0, 0, 0);
    const uint16_t cls = RxWord(2), ver = RxWord(4);
    Command(cmdIdentify, cReplyLen, 0, 0, 0, 0, 1);
    FDetected->Add(cls, ver, RxWord(4), PW);

    CommandWait(cmdModuleCount);
    const uint8_t n = static_cast<uint8_t>(RxByte(4) + RxByte(5));
    PostProgress(tmPROGRESS_MAX, n);
    // The counter is an int because a byte would wrap at 255 and never exceed n = 255. Module
    // numbers start at 1.
    for (int m = 1; m <= n; ++m) {
        const uint8_t no = static_cast<uint8_t>(m);
        CommandWait(cmdModule, no, subIdentify, 0, 0, 0);
        const uint16_t mcls = RxWord(2), mver = RxWord(4);
        CommandWait(cmdModule, no, subIdentify, 0, 0, 1);
        FDetected->Add(mcls, mver, RxWord(4), PW);
        PostProgress(tmPROGRESS, ++FwProgres);
    }
}

void TSetupCommThread::DetectModules()
{
    uint16_t cls = 0, ver = 0, pc = 0;
    if (!DetectBase(cls, ver, pc)) return;
    const std::string pw = ReadPassword();
    FDetected->Add(cls, ver, pc, pw);
    DetectBus(pw);
}

// Reads the stored password, asks the user only if the wish and the stored state differ, and then
// builds the base entry: five password characters plus one letter for the outcome. The letter is w
// for write, d when nothing was asked, f when a question led to no write, and x when the device
// changed.
void TSetupCommThread::DetectModulesForWrite()
{
    FWritePW = false;
    FAddLetter = 'd';
    FwPW.clear();
    FnPW.clear();
    uint16_t cls = 0, ver = 0, pc = 0;
    if (!DetectBase(cls, ver, pc)) return;
    // Trimming drops padding blanks and zero bytes, so the stored password compares equal to a
    // typed entry, which is trimmed too.
    FwPW = TrimBytes(ReadPassword());
    if (FbPasswordWish && FwPW.empty())
        AskNewPassword();
    else if (!FbPasswordWish && !FwPW.empty())
        AskDeletePassword();
    // The password is read again because the device may have been exchanged while a dialog was
    // open. A difference cancels the write, even one the user has just confirmed.
    if (TrimBytes(ReadPassword()) != FwPW) {
        ShowBox(rsPasswordNotChanged, rsDeviceChangedCaption);
        FWritePW = false;
        FAddLetter = 'x';
    }
    std::string pw = TrimBytes(FnPW);
    // Empty stands for deletion or no change and becomes five zero bytes, the form ReadPassword
    // takes as no password. A shorter entry is padded with blanks, so "ab" to be written becomes
    // "ab", three blanks and w.
    if (pw.empty()) pw.assign(cPasswordLen, '\0');
    pw.resize(std::max(pw.size(), cPasswordLen), ' ');
    pw += FWritePW ? 'w' : FAddLetter;
    FDetected->Add(cls, ver, pc, pw);
    // The other modules get the password now stored in the device, not the new one given to the
    // base entry.
    DetectBus(FwPW);
    FnPW.assign(FnPW.size(), '\0');
}

void TSetupCommThread::ShowBox(const TResString& Text, const TResString& Caption)
{
    if (!Dialogs) return;
    const std::string text = LoadResText(Text), caption = LoadResText(Caption);
    // The lambda refers to local strings, so this relies on Synchronize returning only after it
    // has run.
    Synchronize([&] { Dialogs->ShowBox(text, caption); });
}

std::string TSetupCommThread::AskPassword(const TResString& Prompt)
{
    std::string entry;
    // Without dialogs the answer is empty, which the callers treat as no new password or as a
    // failed deletion check.
    if (!Dialogs) return entry;
    const std::string prompt = LoadResText(Prompt);
    Synchronize([&] { entry = Dialogs->AskPassword(prompt); });
    // The dialog takes at most five characters; so does the entry.
    entry = TrimBytes(entry);
    if (entry.size() > cPasswordLen) entry.resize(cPasswordLen);
    return entry;
}

void TSetupCommThread::AskNewPassword()
{
    FnPW = AskPassword(rsPromptNewPassword);
    if (!FnPW.empty()) {
        FWritePW = true;
    } else {
        ShowBox(rsNoNewPassword, rsNoInputCaption);
        FAddLetter = 'f';
    }
}

void TSetupCommThread::AskDeletePassword()
{
    std::string entry = AskPassword(rsPromptDeletePassword);
    // FwPW is not empty here, so an empty entry can never confirm the deletion.
    if (entry == FwPW) {
        FnPW.clear();
        FWritePW = true;
    } else {
        ShowBox(rsPasswordNotDeleted, rsPromptDeletePassword);
    }
    entry.assign(entry.size(), '\0');
    // Set in both cases, but after a confirmed deletion FWritePW takes precedence and the letter
    // becomes w.
    FAddLetter = 'f';
}

void TSetupCommThread::ReadModuleData()
{
    // Counts special items as well, because the loop reports progress for each item, whether or
    // not it sends a request.
    uint32_t total = 0;
    for (auto* list : FFrames) total += static_cast<uint32_t>(list->Count());
    PostProgress(tmPROGRESS_MAX, total);
    for (size_t k = 0; k < FFrames.size(); ++k) {
        for (const auto& item : *FFrames[k]) {
            const uint8_t a = AddrByte(item->FAddr);
            if (k == 0) {
                if (item->FAddr >= 0) {
                    CommandWait(cmdReadBase, 0, a);
                    item->FValue = RxByte(2);
                }
            } else if (k == 1) {
                Command(cmdReadRegister, cReplyLen, 0, a);
                item->FValue = RxByte(2);
            } else {
                // List 2 belongs to module 1, matching the numbering in DetectBus. The value is in
                // reply byte 3 here, not in byte 2 as for the base and the interface.
                CommandWait(cmdModule, static_cast<uint8_t>(k - 1), subReadParam, 0, a, 0);
                item->FValue = RxByte(3);
            }
            PostProgress(tmPROGRESS, ++FwProgres);
        }
    }
    CommandWait(cmdReadClock, 0, clkDate);
    const uint8_t date[3] = {RxByte(3), RxByte(4), RxByte(5)};
    CommandWait(cmdReadClock, 0, clkTime);
    const uint8_t time[3] = {RxByte(3), RxByte(4), RxByte(5)};
    if (!FFrames.empty()) {
        for (const auto& item : *FFrames[0]) {
            // The base loop skipped these addresses; they index the clock replies downwards: -2 is
            // date[0], -4 is date[2], -5 is time[0] and -7 is time[2].
            if (item->FAddr <= -2 && item->FAddr >= -4) item->FValue = date[-2 - item->FAddr];
            if (item->FAddr <= -5 && item->FAddr >= -7) item->FValue = time[-5 - item->FAddr];
        }
    }
    FwProgres = 0;
    PostProgress(tmPROGRESS, 0);
}

void TSetupCommThread::SetClock(int ShiftHours)
{
    TDateTime t = Now();
    const double days = std::floor(t);
    // Rounds to whole seconds, since the milliseconds are not sent: 10:20:29.7 goes out as
    // 10:20:30 instead of 10:20:29. The shift is added before decoding, so it may carry into
    // another day, month or year.
    t = days + std::nearbyint((t - days) * 86400.0) / 86400.0;
    t += ShiftHours / 24.0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    // The year travels as one byte counted from 2000, so 2255 is the last that fits. The check
    // stands before both requests, so a refused date leaves the clock untouched.
    if (!std::isfinite(t) || y < 2000 || y > 2255) throw EQir(25);
    CommandWait(cmdSetClock, 0, clkTime, static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s));
    // Month and day are sent counting from zero: 15 March 2024 becomes 24, 2, 14.
    CommandWait(cmdSetClock, 0, clkDate, static_cast<uint8_t>(y - 2000), static_cast<uint8_t>(mo - 1),
                static_cast<uint8_t>(d - 1));
}

void TSetupCommThread::WriteModuleData()
{
    uint32_t total = 0;
    for (auto* list : FFrames) total += static_cast<uint32_t>(list->Count());
    PostProgress(tmPROGRESS_MAX, total);
    bool bSetClock = false, bResetTakeOver = false, bResetOnly = false;
    int shift = 0;
    for (size_t k = 0; k < FFrames.size(); ++k) {
        for (const auto& item : *FFrames[k]) {
            const uint8_t a = AddrByte(item->FAddr), v = item->FValue;
            if (k == 0) {
                if (item->FAddr >= 0) {
                    CommandWait(cmdWriteBase, 0, a, 0, 0, v);
                } else if (item->FAddr == cAddrSetClock) {
                    bSetClock = true;
                    // Bit 7 is the sign and the rest the number of hours, not two's complement:
                    // 0x82 means -2 and 0x02 means +2.
                    shift = (v & 0x80) ? -(v & 0x7F) : (v & 0x7F);
                }
            } else if (k == 1) {
                // Only remembered here, so that the remaining lists are still written before the
                // interface is reset. Values other than 1 and 2 request nothing.
                if (item->FAddr == cAddrReset) {
                    if (v == 1) bResetTakeOver = true;
                    if (v == 2) bResetOnly = true;
                } else {
                    Command(cmdWriteRegister, cReplyLen, 0, a, 0, 0, v);
                }
            } else {
                CommandWait(cmdModule, static_cast<uint8_t>(k - 1), subWriteParam, 0, a, v);
            }
            PostProgress(tmPROGRESS, ++FwProgres);
        }
    }
    // Set after all parameter bytes, so the time is taken when it is sent and not before a long
    // write.
    if (bSetClock) SetClock(shift);
    FwProgres = 0;
    PostProgress(tmPROGRESS, 0);
    // The resets come last, when nothing else is left to send.
    if (bResetTakeOver) Command(cmdReset, cReplyLen, 0, 0, 0, 0, 1);
    if (bResetOnly) Command(cmdReset, cReplyLen, 0, 0, 0, 0, 0);
}

} // namespace modsetup
