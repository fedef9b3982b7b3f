/*
 * Moves values between a logger image and two window forms, without touching any window. The show
 * functions format image fields as text, and the collect functions parse that text back, keeping
 * the held number where a field still reads as it was shown. For this to work, both directions
 * must format with the same function and channel. The settings form's Layout has to be filled
 * before showing or collecting, since it decides which analog group is handled. The settings
 * collect also builds one audit line, while the intern collect checks its input first and can
 * refuse it.
 */
#include "setup/qirta/uQirTaConfig.h"

#include "foundation/uFormat.h"

namespace qirtapages {

using namespace qirta;

// The position in this array is the stored Fmt value, so reordering entries would change how
// existing settings display. A seventh entry would also need the bound in FmtIndex raised.
const char* const cAnalogFormats[6] = {"0.0E+00", "0", "0.0", "0.00", "0.000", "0.0000"};

namespace {
// Text that does not parse counts as 0, so a cleared field is stored as zero and not refused.
float Number(const std::string& s) { return static_cast<float>(StrToFloatDef(s, 0)); }
// Out-of-range choices fall back to the first format instead of the nearest one: 6 and -1 both
// give 0.
uint8_t FmtIndex(int i) { return uint8_t(i >= 0 && i < 6 ? i : 0); }
// The logger's value while the field reads as it was shown, else the text.
float Kept(const std::string& Text, const std::string& Shown, float Held)
{
    float v = 0;
    // The shown text is rounded, so parsing it back would lose digits on every write. A light gain
    // of 1.23456 shows four significant digits, yet an unedited field gives back 1.23456.
    return setup::ReadKeptFloat(Text, Shown, Held, v) ? v : Number(Text);
}
std::string LightText(float v) { return FormatFloat("0.000E+00", v); }
} // namespace

TQirTaSettingsLayout LayoutSettingsPage(const TQirTa& Image)
{
    TQirTaSettingsLayout l;
    const TADC_MODE m = Image.GetAdcMode();
    // Both flags come from the one ADC mode, so at most one analog group is shown.
    l.Analog5 = m == cADC_LIGHT;
    l.Analog4 = m == cADC_A4;
    l.Acc = Image.CH_EN[2];
    return l;
}

std::string Rbn10gCaption(const std::string& Rbn2gCaption) { return setup::RangeCaption(Rbn2gCaption, 16); }

void ShowAdjustment(TQirTa& Image, TQirTaSettingsForm& f)
{
    // Each refresh locks the adjustment values again, so the user has to re-enable editing after a
    // read.
    f.CalEn = false;
    if (Image.CAL_RH) {
        f.RhItem = 1;
        // The order set low, actual low, set high, actual high is the order of Points and must
        // match the pointer array in CollectAdjustment.
        const float v[4] = {Image.CAL_RH_SET_LO, Image.CAL_RH_ACT_LO, Image.CAL_RH_SET_HI, Image.CAL_RH_ACT_HI};
        for (size_t k = 0; k < 4; ++k) f.Points[k] = Image.GetValueStr(5, v[k]);
    } else {
        f.RhItem = 0;
        for (size_t k = 0; k < 4; ++k) f.Points[k] = "0";
    }
    const float t[4] = {Image.CAL_T_SET_LO, Image.CAL_T_ACT_LO, Image.CAL_T_SET_HI, Image.CAL_T_ACT_HI};
    if (Image.CAL_T || Image.CAL_T_RH) {
        // If both temperature flags are set, CAL_T wins. The channel passed on follows the same
        // choice, 7 for item 1 and 6 for item 2, and CollectAdjustment has to use the same pair.
        f.TItem = Image.CAL_T ? 1 : 2;
        const uint8_t ch = Image.CAL_T ? 7 : 6;
        for (size_t k = 0; k < 4; ++k) f.Points[4 + k] = Image.GetValueStr(ch, t[k]);
    } else {
        f.TItem = 0;
        for (size_t k = 0; k < 4; ++k) f.Points[4 + k] = "0";
    }
}

void ShowSettingsPage(TQirTa& Image, TQirTaSettingsForm& f)
{
    if (f.Layout.Analog4) {
        for (int n = 1; n <= 4; ++n) {
            TQirTaAnalogRow& r = f.Rows[size_t(n - 1)];
            // Input n sits on channel 8 + n, so inputs 1 to 4 test channels 9 to 12.
            r.Enabled = Image.CH_EN[size_t(8 + n)];
            if (r.Enabled) {
                const TAnalogInput a = Image.AnalogInput(n);
                r.Name = a.Name;
                r.Ofs = FormatExp(a.Ofs);
                r.Gain = FormatExp(a.Gain);
                r.Unit = a.Unit;
                r.Fmt = a.Fmt;
            } else {
                // Overwriting the whole row removes texts left from a logger shown earlier.
                r = TQirTaAnalogRow{false, "", "", "", "", 1};
            }
        }
        f.PreTime = std::to_string(Image.AIN_PRETIME);
    } else if (f.Layout.Analog5) {
        f.Light.Ofs = LightText(Image.A1_OFS_USR);
        f.Light.Gain = LightText(Image.A1_GAIN_USR);
        f.Light.Unit = Image.A1_UNIT_USR;
        f.Light.Fmt = Image.A1_FMT;
    }
    f.Name = Image.NAME;
    f.CalInfo = Image.CAL_INFO;
    f.CalDate = Image.CAL_DATE;
    ShowAdjustment(Image, f);
}

// Limits the value before it is narrowed to 16 bits. Without that 70000 would wrap to 4464; here
// it becomes 60000, and -5 becomes 0.
uint16_t ClampPreTime(long long Seconds)
{
    if (Seconds > 60000) return 60000;
    if (Seconds < 0) return 0;
    return uint16_t(Seconds);
}

void CollectAdjustment(TQirTa& Image, const TQirTaSettingsForm& f)
{
    // A point keeps the logger's value while its choice is the one read and
    // its field reads as shown.
    auto point = [&](bool Same, uint8_t Ch, const std::string& Text, float& Value) {
        Value = Kept(Text, Same ? Image.GetValueStr(Ch, Value) : std::string(), Value);
    };
    // The old choice must be read before the next line replaces it, because it tells whether the
    // fields were showing the logger's own points.
    const bool rh = Image.CAL_RH;
    Image.CAL_RH = f.RhItem == 1;
    // With humidity adjustment off, the four stored points stay as they are; only the flag
    // changes.
    if (Image.CAL_RH) {
        float* v[4] = {&Image.CAL_RH_SET_LO, &Image.CAL_RH_ACT_LO, &Image.CAL_RH_SET_HI, &Image.CAL_RH_ACT_HI};
        for (size_t k = 0; k < 4; ++k) point(rh, 5, f.Points[k], *v[k]);
    }
    // Also taken before the flags change. Going from T(RH) to T makes this false when CAL_T was
    // clear, so the points are then not compared with text formatted for the other channel.
    const bool same = f.TItem == 1 ? Image.CAL_T : Image.CAL_T_RH;
    const uint8_t ch = f.TItem == 1 ? 7 : 6;
    Image.CAL_T = f.TItem == 1;
    Image.CAL_T_RH = f.TItem == 2;
    if (Image.CAL_T || Image.CAL_T_RH) {
        float* v[4] = {&Image.CAL_T_SET_LO, &Image.CAL_T_ACT_LO, &Image.CAL_T_SET_HI, &Image.CAL_T_ACT_HI};
        for (size_t k = 0; k < 4; ++k) point(same, ch, f.Points[4 + k], *v[k]);
    }
}

bool CollectSettingsPage(TQirTa& Image, const TQirTaSettingsForm& f, setup::TAuditPieces& Logs)
{
    std::string s;
    auto piece = [&](const std::string& Head, float Ofs, float Gain, const std::string& Unit) {
        s += Head + FloatToStr(Ofs) + ", gain=" + FloatToStr(Gain) + ", unit=" + Unit;
    };
    if (f.Layout.Analog4) {
        for (int n = 1; n <= 4; ++n) {
            const TQirTaAnalogRow& r = f.Rows[size_t(n - 1)];
            // Rows of absent inputs are blank, so collecting them would overwrite the image with
            // empty values.
            if (!r.Enabled) continue;
            TAnalogInput a = Image.AnalogInput(n);
            a.Name = r.Name;
            a.Ofs = Kept(r.Ofs, FormatExp(a.Ofs), a.Ofs);
            a.Gain = Kept(r.Gain, FormatExp(a.Gain), a.Gain);
            a.Unit = r.Unit;
            a.Fmt = FmtIndex(r.Fmt);
            piece(n == 1 ? "A1:ofs=" : ", A" + std::to_string(n) + ":ofs=", a.Ofs, a.Gain, a.Unit);
        }
        // Text that is not a number becomes 0 before the clamp.
        Image.AIN_PRETIME = ClampPreTime(StrToIntDef(f.PreTime, 0));
    } else if (f.Layout.Analog5) {
        // The comparison text must come from LightText, as in ShowSettingsPage. With another
        // format an untouched field would look edited and its rounded text would be stored.
        Image.A1_OFS_USR = Kept(f.Light.Ofs, LightText(Image.A1_OFS_USR), Image.A1_OFS_USR);
        Image.A1_GAIN_USR = Kept(f.Light.Gain, LightText(Image.A1_GAIN_USR), Image.A1_GAIN_USR);
        Image.A1_UNIT_USR = f.Light.Unit;
        Image.A1_FMT = FmtIndex(f.Light.Fmt);
        piece("A1:ofs=", Image.A1_OFS_USR, Image.A1_GAIN_USR, Image.A1_UNIT_USR);
    }
    if (f.Layout.Acc) {
        if (!s.empty()) s += ", ";
        s += f.Rbn10g ? "SMB:10g" : "SMB:2g";
    }
    Image.NAME = f.Name;
    if (!s.empty()) s += ", ";
    s += "NAME:" + f.Name;
    Image.CAL_INFO = f.CalInfo;
    Image.CAL_DATE = f.CalDate;
    CollectAdjustment(Image, f);
    // The name is added in every case, so the general line is never empty. With acceleration alone
    // it reads like "SMB:2g, NAME:abc".
    Logs.Add(-1, s);
    return true;
}

// Changes only the form; the image follows when the page is collected. Rows of absent inputs stay
// blank.
void AnalogDefaults4(TQirTaSettingsForm& f)
{
    for (size_t k = 0; k < 4; ++k) {
        TQirTaAnalogRow& r = f.Rows[k];
        if (!r.Enabled) continue;
        r.Name = "A" + std::to_string(k + 1);
        r.Unit = "cnts";
        r.Fmt = 1;
        r.Ofs = FormatExp(0);
        r.Gain = FormatExp(1);
    }
    f.PreTime = "1";
}

void AnalogDefaultLight(TQirTaSettingsForm& f)
{
    f.Light.Ofs = FormatExp(0);
    f.Light.Gain = FormatExp(1);
    f.Light.Unit = "cnts";
    f.Light.Fmt = 1;
}

// Writes straight into the image, so no form has to be collected for it. Offset and gain of an
// axis belong together and are copied as a pair.
void CopyInternToUserCal(TQirTa& Image)
{
    Image.X2G_OFS_USR = Image.X2G_OFS_INT;
    Image.X2G_GAIN_USR = Image.X2G_GAIN_INT;
    Image.Y2G_OFS_USR = Image.Y2G_OFS_INT;
    Image.Y2G_GAIN_USR = Image.Y2G_GAIN_INT;
    Image.Z2G_OFS_USR = Image.Z2G_OFS_INT;
    Image.Z2G_GAIN_USR = Image.Z2G_GAIN_INT;
}

// ---- page 4 ----

void ShowInternPage(const TQirTa& Image, TQirTaInternForm& f)
{
    f.SN = std::to_string(Image.SN);
    for (size_t k = 0; k < cSensorGroups.size(); ++k) {
        const uint16_t g = cSensorGroups[k];
        // A box is ticked only when every bit of its group is set. For group 0x001C a mask of
        // 0x000C leaves it clear, and collecting it that way clears those two bits as well.
        f.List1[k] = (Image.CH_MASK & g) == g;
        f.List2[k] = (Image.CH_MASK2 & g) == g;
    }
    switch (Image.GetAdcMode()) {
    case cADC_LIGHT: f.AdcItem = 1; break;
    case cADC_A4: f.AdcItem = 2; break;
    default: f.AdcItem = 0; break;
    }
    // Must follow the switch, since it overrides the item chosen from the ADC mode.
    if (Image.IsLightSFH() && (Image.CH_MASK & cLightSFHBit)) f.AdcItem = 3;
    f.Bar14 = Image.INT_CFG.Contains(cINT_MS_14BAR);
    f.TC = Image.INT_CFG.Contains(cINT_MS_TC);
    f.Neg = Image.INT_CFG.Contains(cINT_MS_NEG);
    f.SD = Image.INT_CFG.Contains(cINT_SDCARD);
    f.ExtShock = Image.INT_CFG.Contains(cINT_EXT_SHOCK);
    f.Accu = std::to_string(Image.ACCU);
}

// All checks come before the first write to the image, which is what lets a refusal leave it
// unchanged.
std::string CollectInternPage(TQirTa& Image, const TQirTaInternForm& f)
{
    uint16_t mask = 0, mask2 = 0;
    for (size_t k = 0; k < cSensorGroups.size(); ++k) {
        if (f.List1[k]) mask |= cSensorGroups[k];
        if (f.List2[k]) mask2 |= cSensorGroups[k];
    }
    // Finds bits that are active but not built in. Ticking only the second group in List1 gives
    // 0x001C & ~0, which is not zero, and the page is refused.
    if (mask & ~mask2) return "Nicht vorhandene Sensoren können nicht aktiviert werden !";
    // 64-bit variables let values beyond the 32-bit serial range be parsed and then rejected
    // instead of wrapping.
    int64_t sn = 0, accu = 0;
    if (!TryStrToInt(f.SN, sn) || sn < 0 || sn > 0xFFFFFFFFll) return "Ungültige Seriennummer !";
    if (!TryStrToInt(f.Accu, accu) || accu < 0 || accu > 0xFFFF) return "Ungültige Akku-Kapazität !";

    // Bits 13..15 belong to no group of the page; they go back as they came.
    constexpr uint16_t cKept = 0xE000;
    // Starting from an empty set is what removes unticked options, because the lines below only
    // include members.
    Image.INT_CFG = TSET_INT_CFG();
    // The entered number goes to SN_NEW; SN, which the page displays, is not changed here.
    Image.SN_NEW = uint32_t(sn);
    // With only the first group ticked and an old mask of 0xE1FF this gives 0xE003: bits 13 to 15
    // survive and bits 2 to 12 are cleared.
    Image.CH_MASK2 = uint16_t(mask2 | (Image.CH_MASK2 & cKept));
    Image.CH_MASK = uint16_t(mask | (Image.CH_MASK & cKept));
    Image.SetInternAdcMode(f.AdcItem == 1 ? cADC_LIGHT : f.AdcItem == 2 ? cADC_A4 : cADC_NONE);
    if (f.AdcItem == 3 && Image.IsLightSFH()) {
        // Has to come after the masks are assigned above, which would wipe this bit again. Item 3
        // itself runs with ADC mode none.
        Image.CH_MASK |= cLightSFHBit;
        Image.CH_MASK2 |= cLightSFHBit;
    }
    if (f.Bar14) Image.INT_CFG.Include(cINT_MS_14BAR);
    if (f.TC) Image.INT_CFG.Include(cINT_MS_TC);
    if (f.Neg) Image.INT_CFG.Include(cINT_MS_NEG);
    Image.ACCU = uint16_t(accu);
    if (f.SD) Image.INT_CFG.Include(cINT_SDCARD);
    if (f.ExtShock) Image.INT_CFG.Include(cINT_EXT_SHOCK);
    return "";
}

} // namespace qirtapages
