/*
 * Decides which boxes the settings page shows for a logger, fills the form from the image and
 * collects it again. The layout is worked out first and stored in the form, because showing,
 * defaults and collecting all use it to choose rows and fields. Numbers are shown as rounded text,
 * so the collect compares each text with what the image would show and keeps the exact stored
 * value when they match. It parses every number in a first pass and changes settings only in a
 * second one.
 */
#include "setup/qirpe/uSetupQirPeSettings.h"

#include "setup/common/uSetupTexts.h"
#include <algorithm>
#include <cmath>

#include "foundation/uFormat.h"

using namespace qirpe;

namespace setup {

namespace {

// Also gives 2 for abNone, so callers must rule out that box first.
int RowCount(TAnalogBox b) { return b == abAnalog5 ? 1 : (b == abAnalog3 || b == abAnalog4) ? 4 : 2; }

std::string PointText(TQirPe& q, uint8_t ch, float v) { return q.GetValueStr(ch, v); }

} // namespace

// At most one analog box is chosen. The RiA and RiB classes always show the page and get box 3
// with its start-up time when channel 9 is on; for the others the page depends on the enabled
// channels or an extended logger.
TSettingsLayout ArrangeSettingsPage(TQirPe& q, bool Validated)
{
    TSettingsLayout l;
    const bool ri = q.ID_CLASS == cClassQirRiA || q.ID_CLASS == cClassQirRiB;
    if (ri) {
        l.PageVisible = true;
        l.Info = l.Cal = true;
        if (q.CH_EN[9]) {
            l.Analog = abAnalog3;
            l.PreTime3 = true;
        }
    } else {
        l.PageVisible = q.CH_EN[9] || q.CH_EN[10] || q.CH_EN[11] || q.CH_EN[12] || q.CH_EN[2] || q.IsExtended();
        l.Info = l.Cal = q.IsExtended();
        // Tested before channel 9, because the light sensor on A1 needs its own one-row box
        // whatever the analog mode is.
        if (q.IsLightSensor() && q.INT_CFG.Contains(cINT_LIGHT)) {
            l.Analog = abAnalog5;
        } else if (q.CH_EN[9]) {
            const TA4_MODE m = q.IsAnalog4(false);
            // Box 3 chosen here leaves PreTime3 false, so the collect neither reads nor writes the
            // start-up time for it.
            if (m == cA4_MODE_4) l.Analog = abAnalog3;
            else if (m == cA4_MODE_X) l.Analog = abAnalog4;
            else l.Analog = q.IsAnalogExtended() ? abAnalog2 : abAnalog;
        }
    }
    l.Acc = q.CH_EN[2];
    l.RhT = q.IsExtended() && !Validated;
    const TACC_MODE acc = q.IsAcc();
    l.HighRange = acc == cACC_SMB380 ? 8 : acc == cACC_ADXL345 ? 16 : 10;
    return l;
}

void ShowSettings(TQirPe& q, TSettingsForm& f)
{
    const TSettingsLayout& l = f.Layout;
    if (l.Analog != abNone) {
        for (int n = 1; n <= RowCount(l.Analog); ++n) {
            TAnalogRow& r = f.Rows[size_t(n - 1)];
            TAnalogInput a = q.AnalogInput(n);
            // Only box 4 can have single inputs switched off. Row n belongs to channel 8 + n, so
            // row 1 follows channel 9 and row 4 channel 12.
            r.Enabled = l.Analog != abAnalog4 || q.CH_EN[8 + n];
            if (!r.Enabled) {
                r = TAnalogRow{};
                r.Enabled = false;
                continue;
            }
            // Shown to five digits; the collect keeps the logger's value
            // while a field reads as shown.
            r.Ofs = FormatExp(a.Ofs);
            r.Gain = FormatExp(a.Gain);
            r.Unit = a.Unit;
            r.Name = l.Analog == abAnalog4 ? a.Name : std::string();
            // A format index above 5 falls back to 0, which keeps the index within the range the
            // collect accepts.
            r.Fmt = a.Fmt <= 5 ? a.Fmt : 0;
        }
        if (l.Analog == abAnalog3 || l.Analog == abAnalog4) f.PreTime = std::to_string(q.AIN_PRETIME);
    }
    f.HighG = q.SMB_CFG.Contains(cSMB_HIGH_G);
    f.Name = q.NAME;
    f.CalInfo = q.CAL_INFO;
    f.CalDate = q.CAL_DATE;
    f.LightT = q.GetTMode() == cT_LIGHT;
    f.RhItem = q.CAL_RH ? 1 : 0;
    // Stored points are shown only while their calibration is active; otherwise the fields start
    // at "0".
    if (q.CAL_RH) {
        f.Points[0] = PointText(q, 5, q.CAL_RH_SET_LO);
        f.Points[1] = PointText(q, 5, q.CAL_RH_ACT_LO);
        f.Points[2] = PointText(q, 5, q.CAL_RH_SET_HI);
        f.Points[3] = PointText(q, 5, q.CAL_RH_ACT_HI);
    } else {
        for (size_t i = 0; i < 4; ++i) f.Points[i] = "0";
    }
    // CAL_T wins if both flags are set, as the form has one choice for the two.
    f.TItem = q.CAL_T ? 1 : q.CAL_T_RH ? 2 : 0;
    if (f.TItem) {
        // The channel decides how the points are formatted. The collect must use the same one, or
        // an untouched field would no longer match its shown text.
        const uint8_t ch = f.TItem == 1 ? 7 : 6;
        f.Points[4] = PointText(q, ch, q.CAL_T_SET_LO);
        f.Points[5] = PointText(q, ch, q.CAL_T_ACT_LO);
        f.Points[6] = PointText(q, ch, q.CAL_T_SET_HI);
        f.Points[7] = PointText(q, ch, q.CAL_T_ACT_HI);
    } else {
        for (size_t i = 4; i < 8; ++i) f.Points[i] = "0";
    }
}

void AnalogDefaults(TSettingsForm& f)
{
    for (int n = 1; n <= 4; ++n) {
        TAnalogRow& r = f.Rows[size_t(n - 1)];
        // Inputs that are off keep their cleared row.
        if (!r.Enabled) continue;
        r.Ofs = FormatExp(0);
        r.Gain = FormatExp(1);
        r.Unit = "cnts";
        r.Fmt = 1;
        if (f.Layout.Analog == abAnalog4) r.Name = "A" + std::to_string(n);
    }
    if (f.Layout.Analog == abAnalog4) f.PreTime = "1";
}

std::string CollectSettings(TQirPe& q, const TSettingsForm& f, TAuditPieces& Logs)
{
    const TSettingsLayout& l = f.Layout;
    struct TRow {
        float Ofs, Gain;
    };
    std::array<TRow, 4> rows{};
    std::array<float, 8> points{};
    int64_t pre = 0;
    // Every number is read first, so a refusal writes nothing.
    if (l.Analog != abNone)
        for (int n = 1; n <= RowCount(l.Analog); ++n) {
            const TAnalogRow& r = f.Rows[size_t(n - 1)];
            if (!r.Enabled) continue;
            const TAnalogInput a = q.AnalogInput(n);
            // An unchanged text returns the stored float instead of its rounded form, so opening
            // and writing the page does not wear down the precision.
            if (!ReadKeptFloat(r.Ofs, FormatExp(a.Ofs), a.Ofs, rows[size_t(n - 1)].Ofs) ||
                !ReadKeptFloat(r.Gain, FormatExp(a.Gain), a.Gain, rows[size_t(n - 1)].Gain))
                return rsSetNumberInvalid.Text();
        }
    if ((l.Analog == abAnalog3 && l.PreTime3) || l.Analog == abAnalog4) {
        double d = 0;
        if (!TryStrToFloat(f.PreTime, d) || !std::isfinite(d)) return rsSetNumberInvalid.Text();
        // Clamped before the cast, since converting a huge double to int64_t is undefined. The
        // fraction is cut: 2.7 gives 2.
        pre = static_cast<int64_t>(std::clamp(d, -1.0, 1e9));
    }
    if (l.RhT) {
        const float held[8] = {q.CAL_RH_SET_LO, q.CAL_RH_ACT_LO, q.CAL_RH_SET_HI, q.CAL_RH_ACT_HI,
                               q.CAL_T_SET_LO,  q.CAL_T_ACT_LO,  q.CAL_T_SET_HI,  q.CAL_T_ACT_HI};
        // Follows the choice on the page, not the one in the image, so it fits the points being
        // read.
        const uint8_t tch = f.TItem == 1 ? 7 : 6;
        for (size_t i = 0; i < 8; ++i) {
            // Fields of an inactive calibration are not parsed, so unreadable text in them does
            // not refuse the page.
            const bool used = i < 4 ? f.RhItem == 1 : f.TItem != 0;
            // A point kept from the logger only while its choice is the one read.
            const bool same = i < 4 ? q.CAL_RH : (f.TItem == 1 ? q.CAL_T : q.CAL_T_RH);
            // Looks at the calibration flags still held in the image, so it must run before they
            // are overwritten further down.
            const std::string shown = same ? PointText(q, i < 4 ? 5 : tch, held[i]) : std::string();
            if (used && !ReadKeptFloat(f.Points[i], shown, held[i], points[i])) return rsSetNumberInvalid.Text();
        }
    }

    std::string p;
    if (l.Analog != abNone) {
        for (int n = 1; n <= RowCount(l.Analog); ++n) {
            const TAnalogRow& r = f.Rows[size_t(n - 1)];
            if (!r.Enabled) continue;
            TAnalogInput a = q.AnalogInput(n);
            if (l.Analog == abAnalog4) a.Name = r.Name.substr(0, cAnalogNameLength);
            a.Ofs = rows[size_t(n - 1)].Ofs;
            a.Gain = rows[size_t(n - 1)].Gain;
            a.Unit = r.Unit;
            // Box abAnalog is left out, so the format chosen in the form has no effect there.
            if (l.Analog != abAnalog) a.Fmt = uint8_t(std::clamp(r.Fmt, 0, 5));
            p += (n == 1 ? "A1" : ", A" + std::to_string(n)) + ":ofs=" + FloatToStr(a.Ofs) +
                 ", gain=" + FloatToStr(a.Gain) + ", unit=" + a.Unit;
        }
        // Box 3 takes 0 to 255 and box 4 0 to 60000. An entry of 300 is stored as 255 in the first
        // and as 300 in the second, without a refusal.
        if (l.Analog == abAnalog3 && l.PreTime3) q.AIN_PRETIME = uint16_t(std::clamp<int64_t>(pre, 0, 255));
        if (l.Analog == abAnalog4) q.AIN_PRETIME = uint16_t(std::clamp<int64_t>(pre, 0, 60000));
    }
    if (l.Acc) {
        if (f.HighG) q.SMB_CFG.Include(cSMB_HIGH_G);
        else q.SMB_CFG.Exclude(cSMB_HIGH_G);
        p += std::string(p.empty() ? "" : ", ") + (f.HighG ? "SMB:10g" : "SMB:2g");
    }
    if (l.Info) {
        q.NAME = f.Name;
        p += std::string(p.empty() ? "" : ", ") + "NAME:" + q.NAME;
    }
    if (l.Cal) {
        q.CAL_INFO = f.CalInfo;
        // Keeps the date and drops the time of day: 45000.75 becomes 45000.
        q.CAL_DATE = std::floor(f.CalDate);
    }
    if (l.RhT) {
        // Switching the calibration off clears only the flag; the four stored points stay in the
        // image.
        q.CAL_RH = f.RhItem == 1;
        if (q.CAL_RH) {
            q.CAL_RH_SET_LO = points[0];
            q.CAL_RH_ACT_LO = points[1];
            q.CAL_RH_SET_HI = points[2];
            q.CAL_RH_ACT_HI = points[3];
        }
        // Both temperature choices share one set of CAL_T points, and deriving the flags from one
        // index keeps them from being set together.
        q.CAL_T = f.TItem == 1;
        q.CAL_T_RH = f.TItem == 2;
        if (q.CAL_T || q.CAL_T_RH) {
            q.CAL_T_SET_LO = points[4];
            q.CAL_T_ACT_LO = points[5];
            q.CAL_T_SET_HI = points[6];
            q.CAL_T_ACT_HI = points[7];
        }
    }
    Logs.Add(-1, p);
    return {};
}

void UseFactoryAccCalibration(TQirPe& q)
{
    // Copies the twelve values through the pointers, so the previous user calibration is
    // overwritten and the factory values stay as they are.
    for (int i = 0; i < 12; ++i) *q.AccUsr(i) = *q.AccInt(i);
}

} // namespace setup
