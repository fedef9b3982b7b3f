/*
 * Translates between the logger model TQir and the plain form records of the set-up pages and
 * channel dialogs, with no window code involved. A page is filled from the model by a Fill or Show
 * function, edited by the user, and written back by the matching Collect function. Texts that are
 * no usable number fall back to 0 in some fields, while CollectInternal can refuse the whole page.
 * Channels are zero-based here and are checked against cChannels before they index the model. The
 * channel dialogs work on three stacked quantities: device, base over it, and display on top.
 */
#include "setup/qirwe/uQirWePages.h"

#include <cmath>
#include <limits>

#include "device/uDeviceSettings.h"
#include "foundation/uFormat.h"
#include "setup/common/uCalibration.h"
#include "setup/qirwe/uQirWePagesTexts.h"

namespace qirwe {

namespace {

// A whole number typed into an edit; false for anything else.
bool ParseWhole(const std::string& s, int64_t& v)
{
    // Blanks are cut at both ends only, so " 42 " gives 42 while "4 2" fails at the inner blank.
    // On failure v keeps the caller's value.
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    const std::string t = s.substr(a, b - a + 1);
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A lone sign is refused, and so are more than 18 digits: any 18-digit number fits into
    // int64_t, so std::stoll below cannot throw for overflow.
    if (i == t.size() || t.size() - i > 18) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    v = std::stoll(t);
    return true;
}

} // namespace

// ---- page 2 ----

void FillSettings(const TQir& q, TSettingsForm& f)
{
    f.Name = q.NAME;
    f.CalInfo = q.CAL_INFO;
    f.CalDate = q.CAL_DATE;
    f.AnalogVisible = q.ADC_MODE != 0;
    // With analog mode off the form's text stays untouched, and CollectSettings in turn leaves
    // ADC_PRETIME as it was. Both sides must keep the same condition.
    if (f.AnalogVisible) f.PreTime = std::to_string(q.ADC_PRETIME);
    f.PowerDown = q.USR_CFG.Contains(cUSR_POWER_DOWN);
}

uint16_t PreTimeValue(const std::string& s)
{
    int64_t v = 0;
    if (!ParseWhole(s, v) || v < 0) return 0;
    // The limit has to come before the narrowing: 70000 becomes 60000 here, but a bare cast to 16
    // bits would wrap it to 4464.
    return v > 60000 ? 60000 : uint16_t(v);
}

void CollectSettings(TQir& q, const TSettingsForm& f)
{
    q.NAME = f.Name;
    q.CAL_INFO = f.CalInfo;
    q.CAL_DATE = f.CalDate;
    if (f.AnalogVisible) q.ADC_PRETIME = PreTimeValue(f.PreTime);
    q.USR_CFG = f.PowerDown ? sTUSR_CFG{cUSR_POWER_DOWN} : sTUSR_CFG{};
}

std::vector<int> ChannelListChannels(const TQir& q)
{
    std::vector<int> r;
    for (int c = 0; c < cChannels; ++c)
        if (q.CHANNELS[c].bEnabled && q.CHANNELS[c].DeviceInfo.nOption < 3) r.push_back(c);
    return r;
}

// The list also holds channels with option 1 or 2; those are shown but cannot be adjusted.
// ChannelRowText uses the same test for its last column.
bool ChannelAdjustable(const TQir& q, int Ch)
{
    return Ch >= 0 && Ch < cChannels && q.CHANNELS[Ch].DeviceInfo.nOption == 0;
}

// The topmost quantity in use supplies the texts: display, then base, then device. The first two
// count as changed by the user. A channel out of range gives a row of empty texts.
TChannelRowText ChannelRowText(const TQir& q, int Ch)
{
    TChannelRowText r;
    if (Ch < 0 || Ch >= cChannels) return r;
    const TQirChannel& c = q.CHANNELS[Ch];
    // Users count channels from 1, the model from 0: index 0 is shown as "1".
    r.Caption = std::to_string(Ch + 1);
    const TQirChannelInfo* shown;
    if (InfoInUse(c.DispInfo)) {
        shown = &c.DispInfo;
        r.Changed = rsYes;
    } else if (!InfoInUse(c.BaseInfo)) {
        shown = &c.DeviceInfo;
        r.Changed = rsNo;
    } else {
        shown = &c.BaseInfo;
        r.Changed = rsYes;
    }
    r.Name = shown->sName;
    r.Unit = shown->sUnit;
    r.Format = GetFormatPattern(shown->nDispFmt);
    if (c.DeviceInfo.nOption != 0)
        r.Adjust = rsNotChangeable;
    else
        r.Adjust = c.Cal.bEnabled ? rsYes.Text() : rsNo.Text();
    return r;
}

// ---- page 3 ----

TDispLine DecodeDispLine(uint8_t Code, const std::vector<int>& Channels)
{
    TDispLine l;
    // The empty line has both kind bits set; it is a plain line without a channel.
    if (Code == cDispEmptyLine) return l;
    // A channel that is not in the list leaves Channel at -1, and EncodeDispLine then writes the
    // empty line. Showing and collecting the page therefore drops lines of disabled channels.
    for (int ch : Channels)
        if (ch == (Code & 0x0F)) {
            l.Channel = ch;
            break;
        }
    // Bit 7 is tested first and wins if both bits are set. Code 0x83 is channel 3 with its L1
    // value, 0x45 is channel 5 with its L2 value.
    if (Code & 0x80)
        l.Kind = dkL1;
    else if (Code & 0x40)
        l.Kind = dkL2;
    return l;
}

uint8_t EncodeDispLine(const TDispLine& l)
{
    // Checked before the cast, because -1 would otherwise become 0xFF. The channel number must fit
    // into the low 4 bits to stay clear of the kind bits added below.
    if (l.Channel < 0 || l.Channel >= cChannels) return cDispEmptyLine;
    uint8_t c = uint8_t(l.Channel);
    if (l.Kind == dkL1) c |= 0x80;
    if (l.Kind == dkL2) c |= 0x40;
    return c;
}

// Unlike ChannelListChannels this applies no limit on the factory option.
std::vector<int> DisplayChannels(const TQir& q)
{
    std::vector<int> r;
    for (int c = 0; c < cChannels; ++c)
        if (q.CHANNELS[c].bEnabled) r.push_back(c);
    return r;
}

void ShowDisplaySettings(const TQir& q, TDisplayForm& f)
{
    const std::vector<int> chs = DisplayChannels(q);
    f.GroupView = (q.VW_CTRL & 1) != 0;
    // The stored group is the zero-based combo index; a value above 3 has no item and selects the
    // first group.
    f.Group = q.VW_DMV_VIEW <= 3 ? q.VW_DMV_VIEW : 0;
    // The start-up combo has no empty item: no match selects its first channel.
    f.StartChannel = chs.empty() ? -1 : chs.front();
    for (int ch : chs)
        if (ch == (q.VW_DMC_CHANNEL & 0x0F)) {
            f.StartChannel = ch;
            break;
        }
    for (int i = 0; i < 16; ++i) f.Lines[size_t(i)] = DecodeDispLine(q.VW_VIEWS[i], chs);
}

void CollectDisplaySettings(TQir& q, const TDisplayForm& f)
{
    q.VW_CTRL = f.GroupView ? 1 : 0;
    // Without a start channel (-1) the model gets channel 0, since the field has no code for
    // "none" here.
    q.VW_DMC_CHANNEL = f.StartChannel < 0 ? 0 : uint8_t(f.StartChannel);
    q.VW_DMV_VIEW = f.Group < 0 ? 0 : uint8_t(f.Group);
    for (int i = 0; i < 16; ++i) q.VW_VIEWS[i] = EncodeDispLine(f.Lines[size_t(i)]);
}

// ---- page 5 ----

std::string InternalItemText(int Item, bool bOem)
{
    switch (Item) {
    case 0: return "p, T (p)";
    case 1: return "x, y, z";
    case 2: return "RH, T (RH)";
    case 3: return bOem ? "RH2, T (RH2)" : "T";
    case 4: return "Light";
    case 5: return "A1..4";
    default: return "";
    }
}

// The masks do not overlap, and bit n stands for channel n: item 1 covers bits 2 to 4. In the OEM
// edition item 3 also takes bit 8, which no item covers otherwise.
uint16_t InternalItemMask(int Item, bool bOem)
{
    switch (Item) {
    case 0: return 0x0003;
    case 1: return 0x001C;
    case 2: return 0x0060;
    case 3: return bOem ? 0x0180 : 0x0080;
    case 4: return 0x0200;
    case 5: return 0x3C00;
    default: return 0;
    }
}

namespace {
// Bit 14 lies outside the item masks, so CollectInternal has to add it itself to both channel
// words.
constexpr uint16_t cBatteryChannel = 0x4000;
}

void FillInternal(const TQir& q, TInternalForm& f, bool bOem)
{
    // The request for default values is cleared at each fill, so it has to be ticked anew before
    // it reaches the model.
    f.Default = false;
    f.SN = std::to_string(q.SN);
    for (int i = 0; i < cInternalItems; ++i) {
        const uint16_t m = InternalItemMask(i, bOem);
        // An item is ticked only if its whole mask is set: with 0x0001 alone, item 0 (mask 0x0003)
        // stays clear.
        f.Available[size_t(i)] = (q.FM_INT_CHANNEL_ACTIVE & m) == m;
        f.Hardware[size_t(i)] = (q.FM_INT_CHANNEL_HW & m) == m;
    }
    f.Bar14 = q.FM_INT_CFG.Contains(cINT_MS_14BAR);
    f.TC = q.FM_INT_CFG.Contains(cINT_MS_TC);
    f.Neg = q.FM_INT_CFG.Contains(cINT_MS_NEG);
    f.Accu = std::to_string(q.FM_ACCU);
    f.UserName = q.FM_INT_CFG.Contains(cINT_USER_NAME);
    f.LogName = q.LOG_NAME;
    f.LogModel = q.LOG_MODEL;
}

std::string CollectInternal(TQir& q, const TInternalForm& f, bool bOem)
{
    // The changes are made on a copy that replaces the model in the last step, so both refusals
    // can return early without leaving it half written.
    TQir w = q;
    // Emptied first, because the code below only includes flags; a box that is not ticked would
    // otherwise keep its old flag.
    w.FM_INT_CFG = {};
    int64_t sn = 0;
    if (!ParseWhole(f.SN, sn) || sn < 0 || sn > int64_t(std::numeric_limits<uint32_t>::max()))
        return rsIntBadSN;
    w.FM_SN = uint32_t(sn);
    w.FM_INT_CHANNEL_HW = cBatteryChannel;
    w.FM_INT_CHANNEL_ACTIVE = cBatteryChannel;
    for (int i = 0; i < cInternalItems; ++i) {
        const uint16_t m = InternalItemMask(i, bOem);
        if (f.Available[size_t(i)]) w.FM_INT_CHANNEL_ACTIVE |= m;
        if (f.Hardware[size_t(i)]) w.FM_INT_CHANNEL_HW |= m;
    }
    // An active sensor must also exist as hardware. With "Light" available but not fitted the
    // words are 0x4200 and 0x4000; bit 0x0200 is left over and the page is refused.
    if (w.FM_INT_CHANNEL_ACTIVE & ~w.FM_INT_CHANNEL_HW) return rsIntNoSensor;
    if (f.Bar14) w.FM_INT_CFG.Include(cINT_MS_14BAR);
    if (f.TC) w.FM_INT_CFG.Include(cINT_MS_TC);
    if (f.Neg) w.FM_INT_CFG.Include(cINT_MS_NEG);
    int64_t accu = 0;
    if (f.AccuEnabled && ParseWhole(f.Accu, accu) && accu > 0)
        // The device keeps a word: five digits are limited to its range.
        w.FM_ACCU = accu > 0xFFFF ? 0xFFFF : uint16_t(accu);
    else
        w.FM_ACCU = 0;
    if (f.UserName) w.FM_INT_CFG.Include(cINT_USER_NAME);
    w.LOG_NAME = f.LogName;
    w.LOG_MODEL = f.LogModel;
    w.bDefault = f.Default;
    q = w;
    return "";
}

// ---- channel dialogs ----

std::vector<std::string> FormatList()
{
    std::vector<std::string> r{GetFormatPattern(0)};
    for (uint8_t i = 1; i < 8; ++i) {
        std::string p = GetFormatPattern(i);
        // The list ends at the first code whose pattern repeats that of code 0, so the number of
        // formats follows GetFormatPattern.
        if (p == r.front()) break;
        r.push_back(p);
    }
    return r;
}

std::string SixPositions(const std::string& s)
{
    // Positions are characters, not bytes (a unit may hold "°").
    std::string r;
    int n = 0;
    for (size_t i = 0; i < s.size() && n < 6;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the UTF-8 character; a stray byte counts as one
        // position. "°C" is three bytes but two positions, so four blanks follow.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off at the end of the text takes just the bytes that are left.
        if (i + len > s.size()) len = s.size() - i;
        r.append(s, i, len);
        i += len;
        ++n;
    }
    r.append(size_t(6 - n), ' ');
    return r;
}

namespace {
uint8_t FormatIndex(uint8_t nDispFmt)
{
    // Masks out the in-use flag in bit 7 and keeps the result a valid index of FormatList; a code
    // beyond the list selects its first entry.
    const uint8_t i = nDispFmt & 7;
    return i < FormatList().size() ? i : 0;
}
} // namespace

TChannelFormatData ChannelFormatData(const TQir& q, int Ch, int Mode)
{
    TChannelFormatData d;
    d.mode = Mode;
    d.channel = Ch;
    if (Ch < 0 || Ch >= cChannels) return d;
    const TQirChannel& c = q.CHANNELS[Ch];
    // The lower quantity is what the user's gain and offset start from. The display editor builds
    // on the base quantity if that is in use, else directly on the device quantity.
    const TQirChannelInfo& base = Mode == 0 ? c.DeviceInfo : (InfoInUse(c.BaseInfo) ? c.BaseInfo : c.DeviceInfo);
    const TQirChannelInfo& user = Mode == 0 ? c.BaseInfo : c.DispInfo;
    d.sBaseName = base.sName;
    d.sBaseUnit = base.sUnit;
    d.nBaseFmt = FormatIndex(base.nDispFmt);
    d.bUserName = InfoInUse(user);
    d.sUserName = user.sName;
    d.sUserUnit = user.sUnit;
    d.dGain = user.dGain;
    d.dOfs = user.dOfs;
    d.nUserFmt = FormatIndex(user.nDispFmt);
    return d;
}

void ApplyChannelFormat(TQir& q, const TChannelFormatData& d)
{
    if (d.channel < 0 || d.channel >= cChannels || (d.mode != 0 && d.mode != 1)) return;
    TQirChannel& c = q.CHANNELS[d.channel];
    TQirChannelInfo& l = d.mode == 0 ? c.BaseInfo : c.DispInfo;
    l.sName = d.sUserName;
    l.sUnit = d.sUserUnit;
    l.dGain = d.dGain;
    l.dOfs = d.dOfs;
    // The user's data is stored even when it is switched off; bit 7 alone takes the layer out of
    // use. Format 2 without the tick is stored as 0x82, so the entries reappear when the dialog is
    // opened again.
    l.nDispFmt = uint8_t((d.nUserFmt & 7) | (d.bUserName ? 0 : 0x80));
}

bool FahrenheitAvailable(bool bOem, int Mode, int Ch)
{
    return bOem && Mode == 0 && (Ch == 1 || Ch == 6 || Ch == 7 || Ch == 8);
}

bool CalcChannelLine(double S1, double I1, double S2, double I2, double& Gain, double& Ofs)
{
    // The same line as the analog inputs' two points: the actual values are
    // the lower quantity, the set values the user quantity.
    return calib::CalcAnalogTwoPoint(I1, S1, I2, S2, Gain, Ofs);
}

double NumberOrZero(const std::string& s)
{
    double v = 0;
    // The finite test keeps infinity and NaN out of the line calculation should the conversion
    // accept them.
    return TryStrToFloat(s, v) && std::isfinite(v) ? v : 0;
}

TCalQuantity CalQuantity(const TQir& q, int Ch)
{
    TCalQuantity r;
    if (Ch < 0 || Ch >= cChannels) return r;
    const TQirChannel& c = q.CHANNELS[Ch];
    r.Name = c.DeviceInfo.sName;
    r.Unit = c.DeviceInfo.sUnit;
    r.Gain = c.DeviceInfo.dGain;
    r.Ofs = c.DeviceInfo.dOfs;
    r.Fmt = c.DeviceInfo.nDispFmt;
    if (InfoInUse(c.BaseInfo)) {
        r.Name = c.BaseInfo.sName;
        r.Unit = c.BaseInfo.sUnit;
        // The base line is applied to the result of the device line. Device gain 0.1 and offset 5
        // under base gain 1.8 and offset 32 give offset 1.8 * 5 + 32 = 41 and gain 0.18; raw 200
        // then reads 77.
        r.Ofs = c.BaseInfo.dGain * r.Ofs + c.BaseInfo.dOfs;
        r.Gain = r.Gain * c.BaseInfo.dGain;
        r.Fmt = c.BaseInfo.nDispFmt;
    }
    return r;
}

std::string MeasuredText(const TCalQuantity& q, int16_t Raw) { return FormatValue(q.Fmt, Raw * q.Gain + q.Ofs); }

} // namespace qirwe
