/*
 * Translates the logger's factory data between its image and a plain form record. Sensors are bits
 * of CH_MASK and, with two masks, of CH_MASK2, while variants and options are members of INT_CFG.
 * Showing folds groups of bits into check list entries and collecting unfolds them again, so both
 * directions and the list texts must agree on the entry positions. The collect gathers its results
 * in locals and assigns them to the image only after the last check.
 */
#include "setup/qirpe/uSetupQirPeIntern.h"

#include <cmath>

#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"

using namespace qirpe;

namespace setup {

namespace {

// An entry counts as checked only when all its bits are set: 0x000C fails {2, 3, 4} because bit 4
// is missing.
bool Bits(uint16_t m, std::initializer_list<int> b)
{
    for (int i : b)
        if (!(m & (1u << i))) return false;
    return true;
}
// Only adds bits. With on false the mask stays as it is, so callers must start from a cleared
// mask.
void Set(uint16_t& m, std::initializer_list<int> b, bool on)
{
    for (int i : b)
        if (on) m = uint16_t(m | (1u << i));
}
// Bits 2, 3 and 4, the ones behind the "x, y, z" entry.
constexpr uint16_t cAccBits = 0x001C;

} // namespace

// A text's position is its index in List1 or List2. With one mask the analog inputs share entry 5,
// which moves BAT from 9 to 6, and Hardware has no effect.
std::vector<std::string> InternListItems(const TQirPe& q, bool Hardware)
{
    if (q.Is2ChannelMasks()) {
        std::vector<std::string> l{"p, T (p)", "x, y, z", "RH, T (RH)", "T", "Marker", "A1", "A2", "A3", "A4", "BAT"};
        if (Hardware) l.push_back("Record Eingang");
        return l;
    }
    return {"p, T (p)", "x, y, z", "RH, T (RH)", "T", "Marker", "A1, A2, (A3, A4)", "BAT"};
}

void ShowInternSettings(const TQirPe& q, TInternForm& f)
{
    // Drops what a previously shown logger left behind, such as List2 entries that a one-mask
    // logger does not fill.
    f = TInternForm{};
    f.SN = std::to_string(q.SN);
    f.TwoMasks = q.Is2ChannelMasks();
    const uint16_t m = q.CH_MASK;
    f.List1[0] = Bits(m, {0, 1});
    f.List1[1] = Bits(m, {2, 3, 4});
    f.List1[2] = Bits(m, {5, 6});
    f.List1[3] = Bits(m, {7});
    f.List1[4] = Bits(m, {8});
    if (f.TwoMasks) {
        f.List1Count = 10;
        // Analog input i has entry 5 + i and bit 9 + i: A3 (i = 2) is entry 7 and bit 11.
        for (int i = 0; i < 4; ++i) f.List1[size_t(5 + i)] = Bits(m, {9 + i});
        f.List1[9] = Bits(m, {14});
        const uint16_t h = q.CH_MASK2;
        f.List2[0] = Bits(h, {0, 1});
        f.List2[1] = Bits(h, {2, 3, 4});
        f.List2[2] = Bits(h, {5, 6});
        f.List2[3] = Bits(h, {7});
        f.List2[4] = Bits(h, {8});
        for (int i = 0; i < 4; ++i) f.List2[size_t(5 + i)] = Bits(h, {9 + i});
        f.List2[9] = Bits(h, {14});
        // This entry is an option in INT_CFG, not a mask bit, so the collect has to handle it
        // apart from the mask.
        f.List2[10] = q.INT_CFG.Contains(cINT_REC_INP);
    } else {
        // With the light sensor on A1 the collect clears bit 10, so bit 9 alone must count here or
        // the entry would show unchecked.
        const bool light = q.IsLightSensor() && q.INT_CFG.Contains(cINT_LIGHT);
        f.List1[5] = light ? Bits(m, {9}) : Bits(m, {9, 10});
        f.List1[6] = Bits(m, {14});
        f.AnalogModeEnabled = q.ID_CLASS == cClassQirPeB && q.IsAnalog4(true) != cA4_MODE_NONE;
        f.AnalogMode = f.AnalogModeEnabled && Bits(m, {11, 12}) ? 1 : 0;
    }
    f.Bar14 = q.INT_CFG.Contains(cINT_MS_14BAR);
    f.TC = q.INT_CFG.Contains(cINT_MS_TC);
    f.Neg = q.INT_CFG.Contains(cINT_MS_NEG);
    f.TSensor = q.INT_CFG.Contains(cINT_T_DS620) ? 1 : 0;
    f.SmbPeakEnabled = q.IsAcc() == cACC_SMB380 || q.IsAcc() == cACC_ADXL345;
    f.SmbPeak = f.SmbPeakEnabled && q.INT_CFG.Contains(cINT_SMB_PEAK);
    f.LightA1Enabled = q.IsLightSensor();
    f.LightA1 = !q.INT_CFG.Contains(cINT_LIGHT) ? 0 : q.INT_CFG.Contains(cINT_LIGHT_SFH) ? 2 : 1;
    const TAREF_MODE aref = q.GetARefMode();
    f.ExtRefEnabled = aref != cAREF_FIX;
    f.ExtRef = aref == cAREF_EXT;
    f.AccuEnabled = q.IsAccuCapacity();
    f.Accu = f.AccuEnabled ? std::to_string(q.ACCU) : "";
    switch (q.GetTMode()) {
    case cT_STD: f.ExtT = 0; break;
    case cT_LIGHT: f.ExtT = 1; break;
    case cT_THERMO1: f.ExtT = 2; break;
    case cT_THERMO4: f.ExtT = 3; break;
    default: f.ExtT = -1; break;
    }
    f.G1 = q.INT_CFG.Contains(cINT_G1);
    f.SD = q.INT_CFG.Contains(cINT_SDCARD);
    f.POfsOption = q.INT_CFG.Contains(cINT_P_OFS);
    f.Max31855 = q.INT_CFG.Contains(cINT_MAX31855);
    f.POfsVisible = q.POfsExists();
    f.POfs = f.POfsVisible ? FormatFloat("0.0", q.INT_POFS / 10.0) : "";
}

std::string CollectInternSettings(TQirPe& q, const TInternForm& f)
{
    // Replaces INT_CFG as a whole at the end, so an option that is not included below is gone
    // after the collect.
    T_INT_CFG cfg;
    int64_t sn = 0;
    if (!TryStrToInt(f.SN, sn) || sn < 0 || sn > 2147483647) return "Ungültige Seriennummer !";
    // A one-mask logger gets its own CH_MASK2 back unchanged, as only the two-mask branch rebuilds
    // it.
    uint16_t mask = 0, mask2 = q.CH_MASK2;
    auto fromList = [](const auto& l, uint16_t& m, bool two) {
        Set(m, {0, 1}, l[0]);
        Set(m, {2, 3, 4}, l[1]);
        Set(m, {5, 6}, l[2]);
        Set(m, {7}, l[3]);
        Set(m, {8}, l[4]);
        if (two) {
            for (int i = 0; i < 4; ++i)
                if (l[size_t(5 + i)]) m = uint16_t(m | (1u << (9 + i)));
            Set(m, {14}, l[9]);
        }
    };
    std::string refused;
    if (f.TwoMasks) {
        mask2 = 0;
        fromList(f.List2, mask2, true);
        if (f.List2[10]) cfg.Include(cINT_REC_INP);
        // 0x1800 is bits 11 and 12 (A3, A4). Testing the hardware mask is enough, because the
        // enabled sensors must be a subset of it.
        if (q.ID_VER_PC < 0x0500 && (mask2 & 0x1800) && (mask2 & cAccBits))
            return "Analogeingänge A3 und A4 nur ohne ACC-Sensor möglich !";
        fromList(f.List1, mask, true);
        // Enabled bits without hardware are left over here: mask 0x0083 with mask2 0x0003 leaves
        // 0x0080 and is refused.
        if (mask & ~mask2) return "Nicht vorhandene Sensoren können nicht aktiviert werden !";
    } else {
        fromList(f.List1, mask, false);
        if (f.List1[5]) {
            Set(mask, {9, 10}, true);
            if (q.ID_CLASS == cClassQirRiA || q.ID_CLASS == cClassQirRiB) Set(mask, {11, 12}, true);
        }
        Set(mask, {14}, f.List1[6]);
        if (q.ID_CLASS == cClassQirPeB && f.AnalogModeEnabled && f.AnalogMode == 1) {
            // This refusal is only kept for now, so a later check that fails returns its own text
            // first.
            if ((mask & cAccBits) || !Bits(mask, {9, 10}))
                refused = "Option \"4 Analogeingänge\" nur bei aktiven Analog-Eingängen und ausgeschaltetem "
                          "ACC-Sensor möglich !";
            else Set(mask, {11, 12}, true);
        }
    }
    if (f.Bar14) cfg.Include(cINT_MS_14BAR);
    if (f.TC) cfg.Include(cINT_MS_TC);
    if (f.Neg) cfg.Include(cINT_MS_NEG);
    if (f.TSensor == 1) cfg.Include(cINT_T_DS620);
    if (f.SmbPeakEnabled && f.SmbPeak) cfg.Include(cINT_SMB_PEAK);
    if (f.LightA1Enabled && (f.LightA1 == 1 || f.LightA1 == 2)) {
        if (!(mask & (1u << 9))) return "A1 muss aktiviert sein !";
        if (f.TwoMasks) {
            if (mask & 0x1C00) return "A2/A3/A4 dürfen NICHT aktiviert sein !";
        } else {
            if (mask & 0x1800) return "A3/A4 dürfen NICHT aktiviert sein !";
            // The shared entry set bit 10 together with bit 9 and A2 cannot be unchecked alone, so
            // it is cleared here instead of refused.
            mask = uint16_t(mask & ~(1u << 10));
        }
        cfg.Include(cINT_LIGHT);
        if (f.LightA1 == 2) cfg.Include(cINT_LIGHT_SFH);
    }
    if (f.ExtRefEnabled && f.ExtRef) cfg.Include(cINT_EXTREF);
    int64_t accu = 0;
    if (f.AccuEnabled && (!TryStrToInt(f.Accu, accu) || accu < 0 || accu > 65535))
        return "Ungültige Akku-Kapazität !";
    // Two flags encode three choices: 1 sets EXT0, 2 sets EXT1 and 3 sets both. With -1 neither is
    // set and the T channel is not required.
    if (f.ExtT >= 0) {
        if (f.ExtT == 1) {
            if (cfg.Contains(cINT_LIGHT))
                return "Lichtsensor SFH kann nicht gleichzeitig an A1 und als T-Sensor angeschlossen werden !";
            cfg.Include(cINT_T_EXT0);
        }
        if (f.ExtT == 2) cfg.Include(cINT_T_EXT1);
        if (f.ExtT == 3) {
            if (!Bits(mask, {10, 11, 12})) return "A2, A3, A4 müssen für 4xThermoelement aktiviert werden !";
            cfg.Include(cINT_T_EXT0);
            cfg.Include(cINT_T_EXT1);
        }
        if ((cfg.Contains(cINT_T_EXT0) || cfg.Contains(cINT_T_EXT1)) && !(mask & (1u << 7)))
            return "Für den Lichtsensor SFH bzw. das Thermoelement muss der T-Kanal aktiviert sein !";
    }
    if (f.G1) cfg.Include(cINT_G1);
    if (f.SD) cfg.Include(cINT_SDCARD);
    if (f.POfsOption) cfg.Include(cINT_P_OFS);
    if (f.Max31855) cfg.Include(cINT_MAX31855);
    int16_t pofs = q.INT_POFS;
    if (f.POfsVisible) {
        double v = 0;
        // The bounds are the int16_t range in tenths: 3276.7 becomes 32767, -3276.8 becomes
        // -32768. NaN would pass both comparisons, hence the isfinite test.
        if (!TryStrToFloat(f.POfs, v) || !std::isfinite(v) || v < -3276.8 || v > 3276.7) return "Ungültiger p-Offset !";
        pofs = int16_t(Round(v * 10));
    }
    // Last exit before the image changes; a new check belongs above this line.
    if (!refused.empty()) return refused;
    // The typed number goes to SN_NEW, while SN, which the page shows, is not touched here.
    q.SN_NEW = uint32_t(sn);
    q.CH_MASK = mask;
    q.CH_MASK2 = mask2;
    q.INT_CFG = cfg;
    q.ACCU = uint16_t(accu);
    q.INT_POFS = pofs;
    return {};
}

} // namespace setup
