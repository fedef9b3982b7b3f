/*
 * Describes a logger through a table of channels, each with its own name, unit, gain, offset and
 * display format. Conversions and text output read the Info entry of a channel, while SetDefault
 * fills the device, base and display entries and the calibration. The edition setting selects the
 * accepted class and versions, the plausible ranges and the default rows, so these three must
 * agree. A single shared list owns the logger objects added to it.
 */
#include "device/uQirWe.h"

#include <cmath>
#include <limits>

#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "device/uQirClock.h"
#include "device/uQirID.h"
#include "foundation/uFormat.h"

namespace qirwe {

TQir* CurrentQirWe = nullptr;
bool QirWeDemoMode = false;

// The high byte is the major version, the low byte the minor: 0x010C is 1.12. The standard edition
// takes 1.0 to 1.14, so 0x010E passes and 0x010F does not.
bool IsKnownDeviceVersion(uint16_t IdClass, uint16_t VersionPc)
{
    if (SettingQuendalEdition()) return IdClass == cClassQirVo && VersionPc == 0x010C;
    return IdClass == cClassQirWe && (VersionPc >> 8) == 1 && (VersionPc & 0xFF) <= 14;
}

// Only the low three bits count: 0x0A gives two decimals, and 255 masks to 7, which prints whole
// numbers.
std::string GetFormatPattern(uint8_t nDispFmt)
{
    switch (nDispFmt & 7) {
    case 1: return "0.0";
    case 2: return "0.00";
    case 3: return "0.000";
    case 4: return "0.0000";
    default: return "0";
    }
}

std::string FormatValue(uint8_t nDispFmt, double Value)
{
    return FormatFloat(GetFormatPattern(nDispFmt), Value);
}

namespace {
// Member ordinal to device bit.
constexpr int cCfgBits[] = {0, 1, 2, 5};
} // namespace

// Member 3 goes to bit 5, not bit 3, so alone it gives 0x20.
uint16_t Cfg2Word(sTINT_CFG c)
{
    uint16_t w = 0;
    for (int m = 0; m < 4; ++m)
        if (c.Contains(static_cast<TINT_CFG>(m))) w = static_cast<uint16_t>(w | 1u << cCfgBits[m]);
    return w;
}

// Bits without a member are lost: 0x28 comes back from Cfg2Word as 0x20.
sTINT_CFG Word2Cfg(uint16_t w)
{
    sTINT_CFG c;
    for (int m = 0; m < 4; ++m)
        if (w & (1u << cCfgBits[m])) c.Include(static_cast<TINT_CFG>(m));
    return c;
}

uint16_t UserCfg2Word(sTUSR_CFG c) { return c.Contains(cUSR_POWER_DOWN) ? 1 : 0; }

sTUSR_CFG Word2UserCfg(uint16_t w)
{
    sTUSR_CFG c;
    c.Set(cUSR_POWER_DOWN, (w & 1) != 0);
    return c;
}

// ---- channels ----

std::string TQir::GetChName(uint8_t ch) const { return ch < cChannels ? CHANNELS[ch].Info.sName : std::string(); }
std::string TQir::GetChUnit(uint8_t ch) const { return ch < cChannels ? CHANNELS[ch].Info.sUnit : std::string(); }
uint8_t TQir::GetChFmt(uint8_t ch) const { return ch < cChannels ? CHANNELS[ch].Info.nDispFmt : 0; }

float TQir::CalcValue(int16_t x, float ofs, float gain) { return CalcY(float(x), ofs, gain); }

float TQir::CalcChValue(uint8_t ch, int32_t x) const
{
    if (ch >= cChannels) return 0;
    const TQirChannelInfo& i = CHANNELS[ch].Info;
    return CalcY(float(x), float(i.dOfs), float(i.dGain));
}

float TQir::GetChValue(uint8_t ch) const { return ch < cChannels ? CalcChValue(ch, CHANNELS[ch].iValue) : 0; }

// Takes gain before ofs, the reverse of CalcValue. With gain 0.0625 and no offset, 21.3 gives
// 340.8 and returns 341. The range test precedes the cast because converting an out-of-range
// double is undefined.
int32_t TQir::CalcInvValue(float value, float gain, float ofs)
{
    if (gain == 0) return 0;
    const double r = std::nearbyint((double(value) - ofs) / gain);
    if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(r);
}

int32_t TQir::CalcInvChValue(uint8_t ch, float value) const
{
    if (ch >= cChannels) return 0;
    const TQirChannelInfo& i = CHANNELS[ch].Info;
    return CalcInvValue(value, float(i.dGain), float(i.dOfs));
}

std::string TQir::GetValueStr(uint8_t ch, float value) const { return FormatValue(GetChFmt(ch), value); }

// A NaN fails even with range checking off. Both bounds are inclusive, and a channel without a
// range passes.
bool TQir::IsValidValue(uint8_t ch, float value) const
{
    if (std::isnan(value)) return false;
    if (!SettingCheckRange()) return true;
    float lo = 0, hi = 0;
    const bool oem = SettingQuendalEdition();
    switch (ch) {
    case 0: lo = 0, hi = 14000; break;
    case 1: lo = -40, hi = 125; break;
    case 2: case 3: case 4: lo = -20, hi = 20; break;
    case 14: lo = 0, hi = 10; break;
    case 5: lo = 0, hi = 100; break;
    case 6: lo = -40, hi = 123.8f; break;
    // Channels 7 and 8 change meaning with the edition, as in SetDefault: T and an unnamed channel
    // become RH2 and T2.
    case 7:
        if (oem) lo = 0, hi = 100;
        else lo = -55, hi = 125;
        break;
    case 8:
        if (!oem) return true;
        lo = -40, hi = 123.8f;
        break;
    default: return true;
    }
    return value >= lo && value <= hi;
}

bool TQir::ConvertSMB(int16_t& ret, int16_t inp)
{
    ::TQir::ConvertADXL(ret, inp);
    return (static_cast<uint16_t>(inp) & 0x4000) != 0;
}

// The leading :: reaches the global class; without it these four would call themselves, as this
// class has the same name.
float TQir::CalcY(float x, float ofs, float gain) { return ::TQir::CalcY(x, ofs, gain); }
float TQir::CalcX(float y, float ofs, float gain) { return ::TQir::CalcX(y, ofs, gain); }
float TQir::CalcY(float x, float X0, float Y0, float X1, float Y1) { return ::TQir::CalcY(x, X0, Y0, X1, Y1); }
float TQir::CalcX(float y, float X0, float Y0, float X1, float Y1) { return ::TQir::CalcX(y, X0, Y0, X1, Y1); }

std::string TQir::GetTypeName() const
{
    return FM_INT_CFG.Contains(cINT_USER_NAME) ? LOG_NAME : DeviceTypeName(ID_CLASS);
}

void TQir::SetDefault()
{
    NAME = std::string(12, ' ');
    qirclock::TryEncode(2000, 1, 1, 0, 0, 0, CAL_DATE);
    CAL_INFO = std::string(12, ' ');
    ADC_PRETIME = 0;
    USR_CFG.Clear();

    struct TRow {
        const char* Name;
        const char* Unit;
        double Gain;
        uint8_t Fmt;
        uint8_t Option;
    };
    // The position is the channel number, so the blank row 8 must stay to keep L at channel 9.
    static const TRow standard[cChannels] = {
        {"p", "mbar", 0.1, 1, 0},          {"T_p", "°C", 0.1, 1, 0},        {"ACCx", "g", 0.004, 2, 0},
        {"ACCy", "g", 0.004, 2, 0},        {"ACCz", "g", 0.004, 2, 0},      {"RH", "%rH", 0.01, 2, 0},
        {"T_RH", "°C", 0.01, 2, 0},        {"T", "°C", 0.0625, 2, 0},       {"", "", 1.0, 0, 0},
        {"L", "kLux", 0.004, 2, 0},        {"A1", "V", 0.0006104, 3, 0},    {"A2", "V", 0.0006104, 3, 0},
        {"A3", "V", 0.0006104, 3, 0},      {"A4", "V", 0.0006104, 3, 0},    {"BAT", "V", 0.001465, 2, 3},
    };
    static const TRow oemHumidity[4] = {
        {"RH1", "%rH", 0.1, 1, 2}, {"T1", "°C", 0.1, 1, 2}, {"RH2", "%rH", 0.1, 1, 2}, {"T2", "°C", 0.1, 1, 2}};
    const bool oem = SettingQuendalEdition();

    for (int i = 0; i < cChannels; ++i) {
        TQirChannel& c = CHANNELS[i];
        const TQirChannelInfo user{"", "", 1.0, 0.0, 255, 0};
        c.BaseInfo = user;
        c.DispInfo = user;
        c.Cal = TQirChannelCal{};
        // Works on a copy, so the edition's changes do not stick in the static table.
        TRow r = standard[i];
        if (oem && i >= 5 && i <= 8) r = oemHumidity[i - 5];
        if (oem && i >= 10 && i <= 13) r.Fmt = 2;
        c.DeviceInfo = TQirChannelInfo{r.Name, r.Unit, r.Gain, 0.0, r.Fmt, r.Option};
    }
}

// ---- list ----

TQir* TQirList::Add(std::unique_ptr<TQir> Qir)
{
    // The returned pointer survives growth of the list, since only the owning pointers move, but
    // not Delete of its entry.
    FItems.push_back(std::move(Qir));
    return FItems.back().get();
}

void TQirList::Delete(int Index)
{
    // Destroys the object and moves later entries down by one index; an index out of range is
    // ignored.
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

TQir* TQirList::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

TQirList& QirWeList()
{
    // Built on the first call, so code running during static initialization can already use it.
    static TQirList list;
    return list;
}

} // namespace qirwe
