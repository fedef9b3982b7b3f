/*
 * Converts raw 16-bit channel values of a QirTa or QirSu logger to physical values and text, and
 * physical limits back to raw ones. A reading goes from CH through CalcChValue, which applies the
 * offsets, gains and calibration points of the same object, and then through GetValueStr.
 * GetLimitValue and GetInvLimitValue are a separate pair, because raw limits on the acceleration
 * and T channels are coded differently from readings. The settings themselves are public fields
 * that other methods fill, switch or dump to an INI file.
 */
#include "device/uQirTa.h"

#include "device/uIniFile.h"
#include "device/uQirID.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

namespace qirta {

namespace {

// All 32 bits set make a NaN, which compares unequal even to itself: test for it with isnan, not
// with ==.
float NoValue()
{
    return std::bit_cast<float>(uint32_t(0xFFFFFFFF));
}

// The check follows the narrowing, so a double too large for a float, which becomes infinity, also
// ends as NoValue.
float PhysicalOrNoValue(double y)
{
    const float f = static_cast<float>(y);
    return std::isfinite(f) ? f : NoValue();
}

// Channel patterns "0", "0.0" .. "0.0000" by number of decimals.
std::string FormatFixed(double v, int decimals)
{
    return FormatFloat(decimals > 0 ? "0." + std::string(size_t(decimals), '0') : std::string("0"), v);
}

// Codes 1 to 5 mean 0 to 4 decimals, so code 3 prints 1.5 as 1.50; other codes give scientific
// notation.
std::string FormatByCode(uint8_t Fmt, double v)
{
    if (Fmt >= 1 && Fmt <= 5) return FormatFixed(v, Fmt - 1);
    return FormatFloat("0.000E+00", v);
}

// One flag for the whole process, not per object; atomic, so one thread may set it while another
// is in IsGAPValue.
std::atomic<bool> gAnalogGap{true};

// The dump's writer: keys go to the current section of the INI file.
struct TIniWriter {
    explicit TIniWriter(const std::string& FileName) : File(FileName) {}
    TIniFile File;
    std::string Current;
    void Section(const std::string& s) { Current = s; }
    void Str(const std::string& k, const std::string& v) { File.WriteString(Current, k, v); }
    void Int(const std::string& k, long long v) { File.WriteInteger(Current, k, v); }
    void Bool(const std::string& k, bool v) { File.WriteBool(Current, k, v); }
    void Float(const std::string& k, double v) { File.WriteFloat(Current, k, v); }
    void Save() const { File.UpdateFile(); }
};

} // namespace

// Bits come from the table, not the ordinal: cINT_LIGHT has ordinal 4 but becomes bit 6, so alone
// it gives 0x40.
uint8_t IntCfgToDevice(TSET_INT_CFG Cfg)
{
    static constexpr uint8_t bits[] = {0, 1, 2, 4, 6, 7};
    uint8_t b = 0;
    for (int m = 0; m < 6; ++m)
        if (Cfg.Contains(static_cast<TINT_CFG>(m))) b |= uint8_t(1u << bits[m]);
    return b;
}

// The table must match the one in IntCfgToDevice. Bits 3 and 5 have no member and are dropped:
// 0x48 goes back as 0x40.
TSET_INT_CFG IntCfgFromDevice(uint8_t Bits)
{
    static constexpr uint8_t bits[] = {0, 1, 2, 4, 6, 7};
    TSET_INT_CFG c;
    for (int m = 0; m < 6; ++m)
        if (Bits & (1u << bits[m])) c.Include(static_cast<TINT_CFG>(m));
    return c;
}

TFAST_MODE FastModeFromDevice(uint8_t Code)
{
    return Code >= 1 && Code <= 4 ? static_cast<TFAST_MODE>(Code) : cFAST_OFF;
}

bool IsAcceptedClass(int Select, uint16_t IdClass)
{
    switch (Select) {
    case 1: return IdClass == cClassQirTa;
    case 2: return IdClass == cClassQirSu;
    default: return IdClass == cClassQirTa || IdClass == cClassQirSu;
    }
}

TQirModelClass QirTaModelClass(uint16_t IdClass, uint16_t Version)
{
    if ((IdClass == cClassQirTa || IdClass == cClassQirSu) && IsKnownQirTaVersion(Version))
        return TQirModelClass::mcQirTa;
    return TQirModelClass::mcQir;
}

// ---- channels ----

std::string TQirTa::GetChName(uint8_t ch)
{
    switch (ch) {
    case 0: return "p";
    case 1: return "T(p)";
    case 2: return "ACC x";
    case 3: return "ACC y";
    case 4: return "ACC z";
    case 5: return "RH";
    case 6: return "T(RH)";
    case 7: return "T";
    case 8: return "L";
    case 9:
        if (INT_CFG.Contains(cINT_LIGHT)) return "L1";
        return A1_NAME_USR.empty() ? "A1" : A1_NAME_USR;
    case 10: return A2_NAME_USR.empty() ? "A2" : A2_NAME_USR;
    case 11: return A3_NAME_USR.empty() ? "A3" : A3_NAME_USR;
    case 12: return A4_NAME_USR.empty() ? "A4" : A4_NAME_USR;
    case 13: return "FSC";
    case 16: return "Marker";
    case 17: return "BAT";
    case 18: return "qir time";
    case 19: return "link";
    case 20: return "pretrigger";
    case 21: return "page time";
    case 22: return "block dt";
    // Channels 14 and 15 end here; their empty name makes the text overload of GetChValue refuse
    // them.
    default: return "";
    }
}

std::string TQirTa::GetChUnit(uint8_t ch)
{
    switch (ch) {
    case 0: return "mbar";
    case 1: case 6: case 7: return ::TemperatureUnit();
    case 2: case 3: case 4: return ::AccelerationUnit();
    case 5: return "%";
    case 8: return "lux";
    case 9: return A1_UNIT_USR;
    case 10: return A2_UNIT_USR;
    case 11: return A3_UNIT_USR;
    case 12: return A4_UNIT_USR;
    case 17: return "V";
    default: return "";
    }
}

std::string TQirTa::GetChFileUnit(uint8_t ch)
{
    return ch >= 2 && ch <= 4 ? ::AccelerationFileUnit() : GetChUnit(ch);
}

// The result refers to this object's own fields: assigning to its members changes the settings,
// and it must not outlive the object. Any number other than 1 to 3 selects input 4.
TAnalogInput TQirTa::AnalogInput(int n)
{
    switch (n) {
    case 1: return {A1_NAME_USR, A1_OFS_USR, A1_GAIN_USR, A1_UNIT_USR, A1_FMT};
    case 2: return {A2_NAME_USR, A2_OFS_USR, A2_GAIN_USR, A2_UNIT_USR, A2_FMT};
    case 3: return {A3_NAME_USR, A3_OFS_USR, A3_GAIN_USR, A3_UNIT_USR, A3_FMT};
    default: return {A4_NAME_USR, A4_OFS_USR, A4_GAIN_USR, A4_UNIT_USR, A4_FMT};
    }
}

float TQirTa::AccGain(uint8_t ch) const
{
    return ch == 2 ? X2G_GAIN_USR : ch == 3 ? Y2G_GAIN_USR : Z2G_GAIN_USR;
}

float TQirTa::AccOfs(uint8_t ch) const
{
    return ch == 2 ? X2G_OFS_USR : ch == 3 ? Y2G_OFS_USR : Z2G_OFS_USR;
}

// A measured (act) value onto the reference (set) scale.
float TQirTa::CalRH(float v) const
{
    return CalcY(v, CAL_RH_ACT_LO, CAL_RH_SET_LO, CAL_RH_ACT_HI, CAL_RH_SET_HI);
}

// Serves both T and T(RH), which have separate flags but share these points. GetInvLimitValue
// hands the same points to CalcX, so change both together.
float TQirTa::CalT(float v) const
{
    return CalcY(v, CAL_T_ACT_LO, CAL_T_SET_LO, CAL_T_ACT_HI, CAL_T_SET_HI);
}

float TQirTa::GetChValue(uint8_t chn)
{
    if (chn >= cChannels) return 0;
    return CalcChValue(chn, CH[chn]);
}

float TQirTa::CalcChValue(uint8_t chn, int16_t x)
{
    switch (chn) {
    case 0: return INT_CFG.Contains(cINT_MS_14BAR) ? float(x) : PhysicalOrNoValue(x / 10.0);
    case 1: return PhysicalOrNoValue(x / 10.0);
    case 2: case 3: case 4: {
        int16_t v = 0;
        // Readings need this conversion before offset and gain apply; limits are not coded this
        // way, so GetLimitValue leaves it out.
        ConvertADXL(v, x);
        return CalcY(float(v), AccOfs(chn), AccGain(chn));
    }
    case 5: {
        float v = PhysicalOrNoValue(x / 100.0);
        return CAL_RH ? CalRH(v) : v;
    }
    case 6: {
        float v = PhysicalOrNoValue(x / 100.0);
        return CAL_T_RH ? CalT(v) : v;
    }
    case 7: {
        // Only the low 13 bits count, in two's complement with bit 12 as the sign: 0x1FF0 is 8176,
        // less 8192 gives -16, times 0.0625 gives -1.0.
        int v13 = x & 0x1FFF;
        if (v13 & 0x1000) v13 -= 0x2000;
        float v = PhysicalOrNoValue(v13 * 0.0625);
        return CAL_T ? CalT(v) : v;
    }
    case 8: return PhysicalOrNoValue(x * 4.0);
    case 9: case 10: case 11: case 12: {
        auto a = AnalogInput(chn - 8);
        return CalcY(float(x), a.Ofs, a.Gain);
    }
    // The cast to double keeps the fraction that integer division would lose: 2669 gives about
    // 3.91 V.
    case 17: return PhysicalOrNoValue(double(x) * 2 / 4095 * 3);
    default: return x;
    }
}

// Both outputs are set before the first test, so they are defined on failure too. After false,
// value need not be 0: a number that IsValidValue refused stays in it.
bool TQirTa::GetChValue(uint8_t ch, float& value, std::string& text)
{
    value = 0;
    text.assign(1, '?');
    // The service columns 18 and above have names but no raw value.
    if (ch >= cChannels || GetChName(ch).empty()) return false;
    // Must come before the conversion, which would turn the marker into a plausible number: 32002
    // is 320.02 on an uncalibrated channel 5.
    if (CH[ch] == cRawFastBusy) {
        if (ch >= 2 && ch <= 4) text = "shock mode";
        return false;
    }
    value = GetChValue(ch);
    if (!IsValidValue(ch, value)) return false;
    text = GetValueStr(ch, value) + " " + GetChUnit(ch);
    return true;
}

std::string TQirTa::GetValueStr(uint8_t ch, float value)
{
    switch (ch) {
    case 0: return FormatFixed(value, INT_CFG.Contains(cINT_MS_14BAR) ? 0 : 1);
    case 1: case 5: case 6: case 7: return FormatFixed(value, 1);
    case 2: case 3: case 4: return FormatFixed(value, 3);
    case 8: case 16: return FormatFixed(value, 0);
    case 9: case 10: case 11: case 12: return FormatByCode(AnalogInput(ch - 8).Fmt, value);
    case 17: return FormatFixed(value, 2);
    default: return FloatToStr(value);
    }
}

// Not interchangeable with CalcChValue: acceleration limits skip ConvertADXL, and T limits use all
// 16 bits. Without calibration, raw 0x1FF0 on channel 7 is 511.0 as a limit but -1.0 as a reading.
float TQirTa::GetLimitValue(uint8_t ch, int16_t x)
{
    switch (ch) {
    case 0: case 1: return CalcChValue(ch, x);
    case 2: case 3: case 4: return CalcY(float(x), AccOfs(ch), AccGain(ch));
    case 5: {
        float v = PhysicalOrNoValue(x / 100.0);
        return PhysicalOrNoValue(CAL_RH ? CalRH(v) : v);
    }
    case 6: {
        float v = PhysicalOrNoValue(x / 100.0);
        return PhysicalOrNoValue(CAL_T_RH ? CalT(v) : v);
    }
    case 7: {
        float v = PhysicalOrNoValue(x * 0.0625);
        return PhysicalOrNoValue(CAL_T ? CalT(v) : v);
    }
    case 8: case 9: case 10: case 11: case 12: case 17: return CalcChValue(ch, x);
    default: return x;
    }
}

// Undoes GetLimitValue by removing calibration, then scale, and rounding to a raw step. On an
// uncalibrated channel 7, 21.3 becomes 340.8, then 341, which reads back as 21.3125. A zero gain,
// a non-finite result or a channel without a case gives 0.
int16_t TQirTa::GetInvLimitValue(uint8_t ch, float y)
{
    double r;
    switch (ch) {
    case 0: r = INT_CFG.Contains(cINT_MS_14BAR) ? double(y) : y * 10.0; break;
    case 1: r = y * 10.0; break;
    case 2: case 3: case 4:
        if (AccGain(ch) == 0) return 0;
        r = (double(y) - AccOfs(ch)) / AccGain(ch);
        break;
    case 5: r = (CAL_RH ? CalcX(y, CAL_RH_ACT_LO, CAL_RH_SET_LO, CAL_RH_ACT_HI, CAL_RH_SET_HI) : y) * 100.0; break;
    case 6: r = (CAL_T_RH ? CalcX(y, CAL_T_ACT_LO, CAL_T_SET_LO, CAL_T_ACT_HI, CAL_T_SET_HI) : y) * 100.0; break;
    case 7: r = (CAL_T ? CalcX(y, CAL_T_ACT_LO, CAL_T_SET_LO, CAL_T_ACT_HI, CAL_T_SET_HI) : y) / 0.0625; break;
    case 8: r = y / 4.0; break;
    case 9: case 10: case 11: case 12: {
        auto a = AnalogInput(ch - 8);
        if (a.Gain == 0) return 0;
        r = (double(y) - a.Ofs) / a.Gain;
        break;
    }
    case 17: r = double(y) * 4095 / 2 / 3; break;
    default: return 0;
    }
    // Both range comparisons below are false for a NaN, which would then reach the cast, where its
    // result is undefined.
    if (!std::isfinite(r)) return 0;
    r = std::nearbyint(r); // ties to even
    // The bound lies below the markers cRawFastBusy and cRawGap, so no limit can equal them.
    // 200000 lux gives 50000, is cut to 32000 and reads back as 128000.
    if (r > 32000) r = 32000;
    if (r < -32000) r = -32000;
    return static_cast<int16_t>(r);
}

std::string TQirTa::GetName()
{
    if (ID_CLASS == cClassQirTa) return "QirTa";
    if (ID_CLASS == cClassQirSu) return "QirSu";
    return "?";
}

bool TQirTa::IsKnownVersion(uint16_t ModulClass, uint16_t ModulVersion)
{
    return IsAcceptedClass(cAcceptedClassSelect, ModulClass) &&
           QirTaModelClass(ModulClass, ModulVersion) == TQirModelClass::mcQirTa;
}

// On other channels the same raw number is an ordinary reading. Acceleration counts whatever the
// flag says, analog inputs only while it is on.
bool TQirTa::IsGAPValue(uint8_t ch, int16_t value)
{
    if (value != cRawGap) return false;
    if (ch >= 2 && ch <= 4) return true;
    return gAnalogGap && ch >= 9 && ch <= 12;
}

void TQirTa::SetAnalogGapChannels(bool bAnalog)
{
    gAnalogGap = bAnalog;
}

bool TQirTa::AnalogGapChannels()
{
    return gAnalogGap;
}

// ---- settings ----

bool TQirTa::RecInputExists() const
{
    return CH_EN[9] && CH_EN[10] && CH_EN[11] && CH_EN[12];
}

TADC_MODE TQirTa::GetAdcMode() const
{
    if (INT_CFG.Contains(cINT_LIGHT)) return cADC_LIGHT;
    return RecInputExists() ? cADC_A4 : cADC_NONE;
}

// Changes INT_CFG and the masks but not CH_EN, from which GetAdcMode tells cADC_A4 and cADC_NONE
// apart. cADC_LIGHT leaves mask bits 10 to 12 as they were.
void TQirTa::SetInternAdcMode(TADC_MODE Mode)
{
    switch (Mode) {
    case cADC_LIGHT:
        INT_CFG.Include(cINT_LIGHT);
        CH_MASK |= 0x0200;
        CH_MASK2 |= 0x0200;
        break;
    case cADC_A4:
        INT_CFG.Exclude(cINT_LIGHT);
        CH_MASK |= 0x1E00;
        CH_MASK2 |= 0x1E00;
        break;
    case cADC_NONE:
        INT_CFG.Exclude(cINT_LIGHT);
        // 0x1E00 covers bits 9 to 12, the four analog inputs; the inversion yields an int, hence
        // the cast.
        CH_MASK &= uint16_t(~0x1E00);
        CH_MASK2 &= uint16_t(~0x1E00);
        break;
    }
}

TLIMIT TQirTa::IsLimit(uint8_t ch) const
{
    if (ch >= 2 && ch <= 4 && (REC_FAST == cFAST_SHOCK || REC_FAST == cFAST_ACC)) return cLT_ACC;
    if (ch >= 9 && ch <= 12 && REC_FAST == cFAST_ADC) return cLT_ADC;
    return cLT_STD;
}

// Two points with the same set or act value give no invertible line, so calibration is switched
// off. Flags are only cleared here, so correcting the points later does not turn it back on.
void TQirTa::CheckCalMode()
{
    if (CAL_RH_SET_LO == CAL_RH_SET_HI || CAL_RH_ACT_LO == CAL_RH_ACT_HI) CAL_RH = false;
    if (CAL_T_SET_LO == CAL_T_SET_HI || CAL_T_ACT_LO == CAL_T_ACT_HI) {
        CAL_T = false;
        CAL_T_RH = false;
    }
}

void TQirTa::SetLimit(uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2)
{
    if (ch >= cChannels) return;
    // The record takes RL before AL, the reverse of the parameter order; READ marks the entry as
    // filled.
    LIMITS[ch] = TLimitRec{true, RL, AL, Limit1, Limit2};
}

void TQirTa::ClearLimits()
{
    // Drops only the flag; the old levels and values remain until SetLimit overwrites them.
    for (auto& l : LIMITS) l.READ = false;
}

// Overwrites the object in place. Fields not assigned here, such as CH_MASK2, CH_ONL and the
// analog input names, keep their earlier content.
void TQirTa::FillDemoMode()
{
    ID_CLASS = cClassQirTa;
    ID_VER = ID_VER_PC = MakeVersion(1, 0);
    ID_TYPE = 2;
    SN = 200013;
    SN_NEW = 0;
    STATE = 1;
    VALID_DIFFTIME = true;
    DIFFTIME = 0;
    REC_STARTTIME = REC_STOPTIME = 39568.5927405787;
    REC_STARTMODE = REC_STOPMODE = REC_CTRL = REC_OPT = 0;
    REC_PAGE = 3015;
    START_PAGE = STOP_PAGE = 0;
    OPTIONS.Clear();
    REC_FAST = cFAST_OFF;
    CH_MASK = 0xFFFF;
    // Raw values, not physical ones: CalcChValue turns 9487 into 948.7 mbar, as cINT_MS_14BAR is
    // not set below.
    static constexpr int16_t demo[15] = {9487, 250, 16432, 16404, 16458, 3935, 2505, 1031, 0, 413, 430, 0, 0, 0, 2669};
    for (int i = 0; i < 15; ++i) CH[i] = demo[i];
    // Channels 15 to 17 keep what they had.
    for (int i = 0; i < 15; ++i) CH_EN[i] = (i <= 7) || (i >= 9 && i <= 12) || i == 14;
    INT_CFG = TSET_INT_CFG{cINT_MS_TC};
    SMB_CAL_STEP = 0;
    static constexpr float acc[6] = {-0.255355835f, 0.00389862061f, -0.151870728f,
                                     0.0039447546f, -0.017013073f,  0.00378066301f};
    float* intv[6] = {&X2G_OFS_INT, &X2G_GAIN_INT, &Y2G_OFS_INT, &Y2G_GAIN_INT, &Z2G_OFS_INT, &Z2G_GAIN_INT};
    float* usr[6] = {&X2G_OFS_USR, &X2G_GAIN_USR, &Y2G_OFS_USR, &Y2G_GAIN_USR, &Z2G_OFS_USR, &Z2G_GAIN_USR};
    for (int i = 0; i < 6; ++i) *intv[i] = *usr[i] = acc[i];
    static constexpr uint8_t fmt[4] = {1, 2, 1, 2};
    for (int n = 1; n <= 4; ++n) {
        // The members are references, so these assignments reach the object's own fields.
        auto a = AnalogInput(n);
        a.Ofs = 0;
        a.Gain = 1;
        a.Unit = "mV";
        a.Fmt = fmt[n - 1];
    }
    NAME = "logger";
    CAL_INFO = "cal";
    CAL_DATE = 36526; // 1 January 2000
    CAL_RH = CAL_T_RH = CAL_T = false;
    CAL_RH_SET_LO = CAL_RH_ACT_LO = CAL_RH_SET_HI = CAL_RH_ACT_HI = 0;
    CAL_T_SET_LO = CAL_T_ACT_LO = CAL_T_SET_HI = CAL_T_ACT_HI = 0;
    VALIDATE = 255;
    for (int i = 0; i < 15; ++i) LIMITS[i] = TLimitRec{};
}

void TQirTa::SaveToFile()
{
    SaveToFileName(ReplaceFileExt(ExeName(), ".ini"));
}

// Each key lands in the section named last, so a new key must stand below the right Section call
// and above Save.
void TQirTa::SaveToFileName(const std::string& FileName)
{
    TIniWriter w(FileName);
    w.Section("A");
    w.Int("ID_CLASS", ID_CLASS);
    w.Int("ID_VER", ID_VER);
    w.Int("ID_VER_PC", ID_VER_PC);
    w.Int("ID_TYPE", ID_TYPE);
    w.Int("SN", SN);
    w.Int("SN_NEW", SN_NEW);
    w.Section("B");
    w.Int("STATE", STATE);
    w.Bool("VALID_DIFFTIME", VALID_DIFFTIME);
    w.Int("DIFFTIME", DIFFTIME);
    w.Float("REC_STARTTIME", REC_STARTTIME);
    w.Float("REC_STOPTIME", REC_STOPTIME);
    w.Int("REC_STARTMODE", REC_STARTMODE);
    w.Int("REC_STOPMODE", REC_STOPMODE);
    w.Int("REC_CTRL", REC_CTRL);
    w.Int("REC_OPT", REC_OPT);
    w.Int("REC_PAGE", REC_PAGE);
    w.Int("START_PAGE", START_PAGE);
    w.Int("STOP_PAGE", STOP_PAGE);
    w.Section("F");
    w.Int("CH_MASK", CH_MASK);
    for (int i = 0; i < cChannels; ++i) w.Int("CH" + std::to_string(i), CH[i]);
    for (int i = 0; i < cChannels; ++i) w.Bool("CH_EN" + std::to_string(i), CH_EN[i]);
    for (int i = 0; i < cChannels; ++i) w.Bool("CH_ONL" + std::to_string(i), CH_ONL[i]);
    w.Section("H");
    // The mask keeps three bits, so the file holds 0 to 7 whatever else is configured.
    w.Int("INT_CFG", INT_CFG.Bits() & 7);
    w.Section("I");
    w.Int("SMB_CAL_STEP", SMB_CAL_STEP);
    const std::pair<const char*, float> acc[] = {
        {"X2G_OFS_INT", X2G_OFS_INT}, {"X2G_GAIN_INT", X2G_GAIN_INT}, {"Y2G_OFS_INT", Y2G_OFS_INT},
        {"Y2G_GAIN_INT", Y2G_GAIN_INT}, {"Z2G_OFS_INT", Z2G_OFS_INT}, {"Z2G_GAIN_INT", Z2G_GAIN_INT},
        {"X2G_OFS_USR", X2G_OFS_USR}, {"X2G_GAIN_USR", X2G_GAIN_USR}, {"Y2G_OFS_USR", Y2G_OFS_USR},
        {"Y2G_GAIN_USR", Y2G_GAIN_USR}, {"Z2G_OFS_USR", Z2G_OFS_USR}, {"Z2G_GAIN_USR", Z2G_GAIN_USR},
    };
    for (auto& [k, v] : acc) w.Float(k, v);
    w.Section("J");
    for (int n = 1; n <= 4; ++n) {
        auto a = AnalogInput(n);
        const std::string p = "A" + std::to_string(n) + "_";
        w.Float(p + "OFS_USR", a.Ofs);
        w.Float(p + "GAIN_USR", a.Gain);
        w.Str(p + "UNIT_USR", a.Unit);
        w.Int(p + "FMT", a.Fmt);
    }
    w.Section("K");
    w.Str("NAME", NAME);
    w.Str("CAL_INFO", CAL_INFO);
    w.Float("CAL_DATE", CAL_DATE);
    w.Bool("CAL_RH", CAL_RH);
    w.Bool("CAL_T_RH", CAL_T_RH);
    w.Bool("CAL_T", CAL_T);
    const std::pair<const char*, float> cal[] = {
        {"CAL_RH_SET_LO", CAL_RH_SET_LO}, {"CAL_RH_ACT_LO", CAL_RH_ACT_LO}, {"CAL_RH_SET_HI", CAL_RH_SET_HI},
        {"CAL_RH_ACT_HI", CAL_RH_ACT_HI}, {"CAL_T_SET_LO", CAL_T_SET_LO},   {"CAL_T_ACT_LO", CAL_T_ACT_LO},
        {"CAL_T_SET_HI", CAL_T_SET_HI},   {"CAL_T_ACT_HI", CAL_T_ACT_HI},
    };
    for (auto& [k, v] : cal) w.Float(k, v);
    w.Int("VALIDATE", VALIDATE);
    for (int i = 0; i < cChannels; ++i) {
        w.Section("L" + std::to_string(i));
        w.Bool("READ", LIMITS[i].READ);
        w.Int("RL", LIMITS[i].RL);
        w.Int("AL", LIMITS[i].AL);
        w.Float("VALUE1", LIMITS[i].VALUE1);
        w.Float("VALUE2", LIMITS[i].VALUE2);
    }
    w.Save();
}

// ---- class lookup and the programs' objects ----

void RegisterQirTaModel()
{
    // Registers a factory: each call makes a new TQirTa, owned by whoever receives the pointer.
    RegisterModelClass(TQirModelClass::mcQirTa, [] { return std::unique_ptr<TQir>(new TQirTa); });
}

namespace {
// The comma expression registers the class during static initialization, when globals of other
// source files may not be constructed yet.
const bool gRegistered = (RegisterQirTaModel(), true);
}

TQirTa* QirTaImage = nullptr;
TQirTa* QirTaDevice = nullptr;

// The list owns both objects and the pointers only refer to them. A second call would add another
// pair and move the pointers to it.
void CreateQirTaGlobals(TQirList& List)
{
    QirTaImage = static_cast<TQirTa*>(List.Add(std::make_unique<TQirTa>()));
    QirTaDevice = static_cast<TQirTa*>(List.Add(std::make_unique<TQirTa>()));
}

} // namespace qirta
