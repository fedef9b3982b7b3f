/*
 * Translates the base module's bytes into fields to show, and the user's entries into a write
 * list. DecodeMBase looks its values up by address, so the addresses from MBaseAddresses must have
 * been read first. EncodeMBase is not its exact inverse: it takes another structure, leaves the
 * password out and changes the entries it is given. The helpers for BCD digits, clock shift, clock
 * comparison and countdown keep no state.
 */
#include "modular_setup/frames/uMBaseData.h"

#include <cmath>
#include <cstdlib>

#include "modular_setup/uModuleText.h"

namespace modsetup {

namespace {
constexpr int16_t cAddresses[] = {5,  6,  7,  8,  16, 17, 24, 32, 33, 48, 49, 50, 80, 81, 82, 83, 84, 85, 86, 87, 88,
                                  89, 90, 91, 92, 93, 94, 95, -2, -3, -4, -5, -6, -7, 96, 97, 250, 251, 252, 253, 254};
constexpr int16_t cNameAddr = 80;
constexpr size_t cNameLen = 16;
constexpr int16_t cPasswordAddr = 250;
constexpr size_t cPasswordLen = 5;

std::u32string Text(const TDataList& List, int16_t First, size_t Len)
{
    std::u32string s;
    for (size_t i = 0; i < Len; ++i) s += QirToAscii(List.GetValue(static_cast<int16_t>(First + i)));
    return TrimText(s);
}

void AddText(TDataList& List, int16_t First, const std::u32string& s, size_t Len)
{
    // Exactly Len items are added: a short text is filled up with blanks, so no old characters
    // stay behind it, and a longer one is cut.
    for (size_t i = 0; i < Len; ++i)
        List.Add(static_cast<int16_t>(First + i), i < s.size() ? AsciiToQir(s[i]) : uint8_t(' '));
}
} // namespace

void MBaseAddresses(TDataList& List)
{
    for (int16_t a : cAddresses) List.Add(a);
}

uint8_t ToBCD(uint32_t v)
{
    if (v > 99) return 0;
    return static_cast<uint8_t>((v / 10) * 16 + v % 10);
}

// Sign and magnitude, not two's complement: a shift of -3 gives 128 + 3 = 131, while +3 gives 3.
uint8_t TimeShiftByte(int Hours) { return static_cast<uint8_t>(Hours >= 0 ? Hours : 128 + std::abs(Hours)); }

TClockDiff CompareClock(TDateTime ModuleTime, TDateTime Now)
{
    TClockDiff d;
    d.DiffDays = std::fabs(ModuleTime - Now);
    d.ModuleAhead = ModuleTime > Now;
    // The difference is in days, so 86400e6 turns it into microseconds. Rounding first keeps
    // floating-point noise from deciding; exactly 2000000 is not yet off.
    d.Off = std::llround(d.DiffDays * 86400e6) > 2000000;
    return d;
}

uint32_t StoredCountdown(uint32_t Countdown) { return Countdown < 4 ? 4 : Countdown; }

bool ValidSerialNumber(uint64_t v) { return v <= 999999; }
bool ValidByteEntry(uint64_t v) { return v <= 255; }

TMBaseFields DecodeMBase(const TDataList& L)
{
    TMBaseFields f;
    SerialFromBCD(L.GetValue(5), L.GetValue(6), L.GetValue(7), f.SerialNumber);
    f.Revision = L.GetValue(8);
    const uint8_t start = L.GetValue(16);
    f.Autostart = start & 0x01;
    f.BreakAnyTime = start & 0x02;
    f.Countdown = L.GetValue(17);
    f.BackLight = L.GetValue(24);
    f.Contrast = L.GetValue(32);
    f.Brightness = L.GetValue(33);
    const uint8_t mem = L.GetValue(48);
    // Bit 0 wins when both bits are set, and with neither set the current page is shown.
    f.MemDisplay = (mem & 0x01) ? mdFreePages : (mem & 0x02) ? mdFreePercent : mdCurrentPage;
    f.UpdateInterval = L.GetValue(49);
    f.PageOfModule = L.GetValue(50);
    f.LoggerName = Text(L, cNameAddr, cNameLen);
    TDateTime date = 0, time = 0;
    // Month and day are counted from 0, so the bytes 11 and 30 mean December 31. When the date is
    // refused the time is not tried, and ModuleTime becomes 0.
    f.TimeValid = TryEncodeDate(2000 + L.GetValue(-2), L.GetValue(-3) + 1, L.GetValue(-4) + 1, date) &&
                  TryEncodeTime(L.GetValue(-5), L.GetValue(-6), L.GetValue(-7), 0, time);
    f.ModuleTime = f.TimeValid ? date + time : 0;
    f.FileChars = Text(L, 96, 2);
    for (size_t i = 0; i < cPasswordLen; ++i) {
        const char32_t c = QirToAscii(L.GetValue(static_cast<int16_t>(cPasswordAddr + i)));
        // Password holds single bytes, so a character beyond ASCII becomes a blank.
        f.Password += c < 0x80 ? static_cast<char>(c) : ' ';
    }
    f.Password = TrimBytes(f.Password);
    return f;
}

void EncodeMBase(TMBaseEntries& E, bool Internal, TDataList& L)
{
    if (Internal) {
        const uint32_t s = E.SerialNumber;
        // Two decimal digits go into each byte: 123456 is written as 0x12, 0x34, 0x56. Above
        // 999999 the first pair exceeds 99 and ToBCD turns it into 0, hence the limit in
        // ValidSerialNumber.
        L.Add(5, ToBCD(s / 10000));
        L.Add(6, ToBCD((s % 10000) / 100));
        L.Add(7, ToBCD(s % 100));
        L.Add(8, static_cast<int>(E.Revision));
    }
    if (E.SyncClock) L.Add(cMBaseSetClock, TimeShiftByte(E.TimeShift));
    L.Add(16, (E.Autostart ? 1 : 0) | (E.BreakAnyTime ? 2 : 0));
    // Stored back in E, so the caller sees the value that was really written.
    E.Countdown = StoredCountdown(E.Countdown);
    L.Add(17, static_cast<int>(E.Countdown));
    // Bits 1 to 7 go back as they were read; only bit 0 follows the Backlight switch.
    L.Add(24, (E.BackLight & ~1) | (E.Backlight ? 1 : 0));
    L.Add(32, E.Contrast);
    L.Add(33, E.Brightness);
    if (Internal) {
        L.Add(48, E.MemDisplay == mdFreePages ? 1 : E.MemDisplay == mdFreePercent ? 2 : 0);
        L.Add(49, static_cast<int>(E.UpdateInterval));
        L.Add(50, static_cast<int>(E.PageOfModule));
    }
    E.LoggerName = TrimText(E.LoggerName);
    E.LoggerName.resize(cNameLen, U' ');
    AddText(L, cNameAddr, E.LoggerName, cNameLen);
    AddText(L, 96, TrimText(E.FileChars), 2);
}

} // namespace modsetup
