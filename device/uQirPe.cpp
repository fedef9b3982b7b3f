/*
 * Decodes the settings image of a logger: class, version and configuration bits decide which
 * features exist and how a raw channel word is read. CalcChValue turns measured words into
 * physical values, while GetLimitValue and GetInvLimitValue convert limit words, which carry no
 * range or sensor flags and take these from the configuration instead. The conversions read the
 * calibration fields of the same object, so ID_CLASS, ID_VER, INT_CFG and SMB_CFG must be filled
 * before values are converted. A failed computation ends as NoValue, which IsValidValue rejects.
 * The rest fills demo data, dumps the fields to an ini file and creates the two shared objects.
 */
#include "device/uQirPe.h"

#include "device/uDeviceSettings.h"
#include "device/uIniFile.h"
#include "device/uQirID.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"

#include <bit>
#include <cmath>
#include <limits>

namespace qirpe {

namespace {

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();

float NoValue()
{
    // With all bits set the float is a NaN, so std::isnan recognises it; compare with isnan, as ==
    // is false for any NaN.
    return std::bit_cast<float>(uint32_t(0xFFFFFFFF));
}

// A computation that went wrong (a division by zero, an overflow) ends as NaN
// or infinity here; it gives NoValue.
float PhysicalOrNoValue(double y)
{
    // The finite test comes after the narrowing, so a double too large for a float is caught as
    // well.
    const float f = static_cast<float>(y);
    return std::isfinite(f) ? f : NoValue();
}

// The two-point line through (X0, Y0) and (X1, Y1); all four 0 pass the value.
// A line with X1 = X0 gives NaN.
double TwoPoint(double x, float X0, float Y0, float X1, float Y1)
{
    // Four zeros stand for "no points entered". Without this test they would fall into the X1 = X0
    // case below and give NaN.
    if (X0 == 0 && Y0 == 0 && X1 == 0 && Y1 == 0) return x;
    if (X1 == X0) return cNaN;
    // X holds the actual points and Y the set points. With 10 -> 12 and 90 -> 88 the gain is 76 /
    // 80 = 0.95 and the offset 12 - 9.5 = 2.5, so 20 becomes 21.5.
    const double gain = (double(Y1) - Y0) / (double(X1) - X0);
    const double ofs = Y0 - X0 * gain;
    return x * gain + ofs;
}

double TwoPointInverse(double y, float X0, float Y0, float X1, float Y1)
{
    if (X0 == 0 && Y0 == 0 && X1 == 0 && Y1 == 0) return y;
    if (X1 == X0) return cNaN;
    const double gain = (double(Y1) - Y0) / (double(X1) - X0);
    // A flat line maps every x to the same y and has no inverse.
    if (gain == 0) return cNaN;
    const double ofs = Y0 - X0 * gain;
    return (y - ofs) / gain;
}

double Inverse(double y, float ofs, float gain)
{
    if (gain == 0) return cNaN;
    return (y - ofs) / gain;
}

// 14-bit two's complement (bit 13 the sign).
int16_t Signed14(int16_t inp)
{
    uint16_t v = static_cast<uint16_t>(inp) & 0x3FFF;
    // Copies the sign into the two bits above it, so that the 16-bit cast sees a negative number:
    // 0x3FFF becomes 0xFFFF, which is -1.
    if (v & 0x2000) v |= 0xC000;
    return static_cast<int16_t>(v);
}

// 13-bit two's complement (bit 12 the sign).
int16_t Signed13(int16_t inp)
{
    uint16_t v = static_cast<uint16_t>(inp) & 0x1FFF;
    if (v & 0x1000) v |= 0xE000;
    return static_cast<int16_t>(v);
}

std::string FormatOfCode(uint8_t Fmt)
{
    switch (Fmt) {
    case 1: return "0";
    case 2: return "0.0";
    case 3: return "0.00";
    case 4: return "0.000";
    case 5: return "0.0000";
    // Code 0 and codes above 5 give the scientific format.
    default: return "0.000E+00";
    }
}

// Same order as the tables in AccUsr and AccInt, because SaveToFileName pairs names and values by
// index. Offsets sit at even indices, gains at the odd index after them.
const char* const cAccNames[12] = {"X2G_OFS", "X2G_GAIN", "Y2G_OFS", "Y2G_GAIN", "Z2G_OFS", "Z2G_GAIN",
                                   "X10G_OFS", "X10G_GAIN", "Y10G_OFS", "Y10G_GAIN", "Z10G_OFS", "Z10G_GAIN"};

} // namespace

// The two QirRi classes get mcQir here whatever their version, so IsKnownVersion is false for them
// too.
TQirModelClass QirPeModelClass(uint16_t IdClass, uint16_t Version)
{
    return IdClass == cClassQirPeB && IsKnownQirPeVersion(Version) ? TQirModelClass::mcQirPe
                                                                     : TQirModelClass::mcQir;
}

// ---- capabilities ----

bool TQirPe::IsQir_1S() const { return IsRi() || (IsPe() && ID_VER >= MakeVersion(1, 7)); }
// Versions compare as numbers with the major part in the high byte: 3.10 is 0x030A and lies above
// 3.6 at 0x0306. The QirRi classes pass these tests without a version check.
bool TQirPe::LimitExists() const { return IsRi() || (IsPe() && ID_VER >= MakeVersion(1, 3)); }
bool TQirPe::MarkerExists() const { return IsRi() || (IsPe() && ID_VER > MakeVersion(1, 0)); }

// From 4.2 on a configuration bit tells of the input; for versions 1.9 up to that point, and for
// the QirRi classes, the enable flag of channel 9 does. Both fields must be filled before this is
// asked.
bool TQirPe::RecInputExists() const
{
    if (IsRi()) return CH_EN[9];
    if (!IsPe()) return false;
    if (ID_VER >= MakeVersion(4, 2)) return INT_CFG.Contains(cINT_REC_INP);
    return ID_VER > MakeVersion(1, 8) && CH_EN[9];
}

bool TQirPe::FastADCExists() const
{
    if (IsRi()) return CH_EN[9];
    return IsPe() && ID_VER >= MakeVersion(2, 0) && CH_EN[9];
}

bool TQirPe::T2Exists() const { return IsRi() || (IsPe() && ID_VER >= MakeVersion(2, 0)); }
bool TQirPe::IsExtended() const { return IsRi() || (IsPe() && ID_VER >= MakeVersion(3, 6)); }

bool TQirPe::MarkerOptionExists() const
{
    // Major version 3 counts from 3.6, but its minor numbers from 0xF0 up are left out.
    return IsRi() || (IsPe() && (ID_VER >= MakeVersion(4, 0) || (ID_VER >= MakeVersion(3, 6) && ID_VER < 0x03F0)));
}

bool TQirPe::IsAnalogExtended() const { return MarkerOptionExists(); }
bool TQirPe::POfsExists() const { return IsPe() && ID_VER >= MakeVersion(5, 26); }

// bInternSetup matters only for versions 3.10 up to 0x03EF: there it reports the mode even while
// channel 11 is disabled.
TA4_MODE TQirPe::IsAnalog4(bool bInternSetup) const
{
    if (IsRi()) return cA4_MODE_4;
    if (!IsPe()) return cA4_MODE_NONE;
    if (ID_VER >= MakeVersion(4, 2)) return cA4_MODE_X;
    if (ID_VER == MakeVersion(4, 0)) return cA4_MODE_4;
    if (ID_VER >= MakeVersion(3, 10) && ID_VER < 0x03F0 && (bInternSetup || CH_EN[11])) return cA4_MODE_4;
    return cA4_MODE_NONE;
}

TACC_MODE TQirPe::IsAcc() const
{
    if (IsRi()) return cACC_SMB380;
    if (!IsPe()) return cACC_SMB365;
    // Tested from the newest version down; in the other order 5.0 would already match the 4.0
    // test.
    if (ID_VER >= MakeVersion(5, 0)) return cACC_ADXL345;
    if (ID_VER >= MakeVersion(4, 0)) return cACC_SMB380;
    return cACC_SMB365;
}

bool TQirPe::Is2ChannelMasks() const { return IsPe() && ID_VER >= MakeVersion(4, 2); }

TAPRE_MODE TQirPe::IsAnalogPreTimeMode() const
{
    if (IsRi()) return cAPRE_8;
    if (IsPe() && ID_VER >= MakeVersion(4, 2)) return cAPRE_16;
    return cAPRE_NONE;
}

bool TQirPe::IsAccuCapacity() const
{
    // Two separate ranges: 3.13 up to just below 4.0, and 4.4 onward. Versions 4.0 to 4.3 lie
    // between them and give false.
    return IsPe() && (ID_VER >= MakeVersion(4, 4) || (ID_VER > MakeVersion(3, 12) && ID_VER < MakeVersion(4, 0)));
}

bool TQirPe::IsLightSensor() const { return IsAccuCapacity(); }

TAREF_MODE TQirPe::GetARefMode() const
{
    if (!IsPe() || ID_VER < MakeVersion(5, 12)) return cAREF_FIX;
    return INT_CFG.Contains(cINT_EXTREF) ? cAREF_EXT : cAREF_INT;
}

TT_MODE TQirPe::GetTMode() const
{
    if (!IsPe() || ID_VER < MakeVersion(5, 14)) return cT_NONE;
    const bool e0 = INT_CFG.Contains(cINT_T_EXT0), e1 = INT_CFG.Contains(cINT_T_EXT1);
    // The two bits form one code, so the case with both set has to come first; otherwise cT_LIGHT
    // would hide cT_THERMO4. Versions before 5.14 give cT_NONE, which the conversions treat like
    // cT_STD.
    if (e0 && e1) return cT_THERMO4;
    if (e0) return cT_LIGHT;
    if (e1) return cT_THERMO1;
    return cT_STD;
}

bool TQirPe::IsT4Hz() const { return ID_VER > MakeVersion(5, 16) && INT_CFG.Contains(cINT_T_EXT1); }
bool TQirPe::IsSDCard() const { return ID_VER >= MakeVersion(5, 24) && INT_CFG.Contains(cINT_SDCARD); }
bool TQirPe::IsFastPressure() const { return ID_VER >= MakeVersion(5, 24); }

// ---- conversions ----

bool TQirPe::ConvertSMB(int16_t& ret, int16_t inp)
{
    ret = Signed14(inp);
    return (static_cast<uint16_t>(inp) & 0x4000) != 0;
}

bool TQirPe::ConvertThermo(int16_t& ret, int16_t inp) const
{
    ret = -8000;
    if (INT_CFG.Contains(cINT_MAX31855)) {
        // The fault bit is tested on the raw word, since Signed14 drops it. A good word counts
        // quarter degrees: 100 is 25.0.
        if (static_cast<uint16_t>(inp) & 0x4000) return false;
        ret = Signed14(inp);
        return true;
    }
    // Without the converter chip one fixed word marks a fault. Other words keep their low 12 bits
    // as an unsigned count, so 4095 quarter degrees is the largest result and negative
    // temperatures do not occur.
    if (inp == -32001) return false;
    ret = static_cast<int16_t>(inp & 0x0FFF);
    return true;
}

// The result holds references to the members, so writing to a.Gain changes the model; it must not
// outlive the object. Any n other than 1 to 3 selects input 4.
TAnalogInput TQirPe::AnalogInput(int n)
{
    switch (n) {
    case 1: return {A1_NAME_USR, A1_OFS_USR, A1_GAIN_USR, A1_UNIT_USR, A1_FMT};
    case 2: return {A2_NAME_USR, A2_OFS_USR, A2_GAIN_USR, A2_UNIT_USR, A2_FMT};
    case 3: return {A3_NAME_USR, A3_OFS_USR, A3_GAIN_USR, A3_UNIT_USR, A3_FMT};
    default: return {A4_NAME_USR, A4_OFS_USR, A4_GAIN_USR, A4_UNIT_USR, A4_FMT};
    }
}

// Returns a pointer into the object, for reading and writing. The conversions compute i as 6 for
// the high range plus 2 per axis, with the gain at i + 1. The index is not checked and must be 0
// to 11.
float* TQirPe::AccUsr(int i)
{
    float* f[12] = {&X2G_OFS_USR,  &X2G_GAIN_USR,  &Y2G_OFS_USR,  &Y2G_GAIN_USR,  &Z2G_OFS_USR,  &Z2G_GAIN_USR,
                    &X10G_OFS_USR, &X10G_GAIN_USR, &Y10G_OFS_USR, &Y10G_GAIN_USR, &Z10G_OFS_USR, &Z10G_GAIN_USR};
    return f[i];
}

float* TQirPe::AccInt(int i)
{
    float* f[12] = {&X2G_OFS_INT,  &X2G_GAIN_INT,  &Y2G_OFS_INT,  &Y2G_GAIN_INT,  &Z2G_OFS_INT,  &Z2G_GAIN_INT,
                    &X10G_OFS_INT, &X10G_GAIN_INT, &Y10G_OFS_INT, &Y10G_GAIN_INT, &Z10G_OFS_INT, &Z10G_GAIN_INT};
    return f[i];
}

// bRH picks the humidity or the temperature points, bOn is the switch of the channel concerned.
// T(RH) and channel 7 share the temperature points but have separate switches, CAL_T_RH and CAL_T.
// A calibration that is off returns v unchanged in both directions.
double TQirPe::Cal(double v, bool bOn, bool bRH, bool bInverse) const
{
    if (!(IsExtended() && bOn)) return v;
    const float X0 = bRH ? CAL_RH_ACT_LO : CAL_T_ACT_LO, Y0 = bRH ? CAL_RH_SET_LO : CAL_T_SET_LO;
    const float X1 = bRH ? CAL_RH_ACT_HI : CAL_T_ACT_HI, Y1 = bRH ? CAL_RH_SET_HI : CAL_T_SET_HI;
    return bInverse ? TwoPointInverse(v, X0, Y0, X1, Y1) : TwoPoint(v, X0, Y0, X1, Y1);
}

std::string TQirPe::AnalogName(int n)
{
    auto a = AnalogInput(n);
    // User names count from 4.2 on; otherwise the input is shown by number.
    if (IsPe() && ID_VER >= MakeVersion(4, 2)) return a.Name;
    return "A" + std::to_string(n);
}

std::string TQirPe::GetChName(uint8_t ch)
{
    switch (ch) {
    case 0: return "p";
    case 1: return "T(p)";
    case 2: return "ACC x";
    case 3: return "ACC y";
    case 4: return "ACC z";
    case 5: return "RH";
    case 6: return "T(RH)";
    case 7:
        switch (GetTMode()) {
        case cT_LIGHT: return "L1";
        case cT_THERMO4: return "T1";
        default: return "T";
        }
    case 8: return "Marker";
    case 9:
        // The light sensor takes the place of analog input 1, so it is tested before the user's
        // name for that input.
        if (IsLightSensor() && INT_CFG.Contains(cINT_LIGHT)) return "L1";
        return AnalogName(1);
    case 10: case 11: case 12:
        // With four thermocouples channel 7 is T1 and channels 10 to 12 continue as T2 to T4.
        // Without them the same ch - 8 gives the analog input number, 2 to 4.
        if (GetTMode() == cT_THERMO4) return "T" + std::to_string(ch - 8);
        return AnalogName(ch - 8);
    case 13: return "FSC";
    case 14: return "BAT";
    default: return "";
    }
}

std::string TQirPe::GetChUnit(uint8_t ch)
{
    switch (ch) {
    case 0: return "mbar";
    case 1: case 6: return TemperatureUnit();
    case 2: case 3: case 4: return AccelerationUnit();
    case 5: return "%";
    case 7: return GetTMode() == cT_LIGHT ? "lux" : TemperatureUnit();
    case 9: return A1_UNIT_USR;
    case 10: case 11: case 12:
        if (GetTMode() == cT_THERMO4) return TemperatureUnit();
        return AnalogInput(ch - 8).Unit;
    case 14: return "V";
    default: return "";
    }
}

std::string TQirPe::GetChFileUnit(uint8_t ch)
{
    return ch >= 2 && ch <= 4 ? AccelerationFileUnit() : GetChUnit(ch);
}

float TQirPe::GetChValue(uint8_t chn)
{
    // A channel out of range gives 0, not NoValue, so IsValidValue does not reject it as NaN.
    if (chn >= cChannels) return 0;
    return CalcChValue(chn, CH[chn]);
}

// Works on the word passed in, not on CH, so other raw words can be converted with the current
// calibration as well. The flag bits inside the word decide the range or sensor type where a
// channel has them.
float TQirPe::CalcChValue(uint8_t chn, int16_t x)
{
    double v;
    switch (chn) {
    case 0: v = INT_CFG.Contains(cINT_MS_14BAR) ? x : x / 10.0; break;
    case 1: v = x / 10.0; break;
    case 2: case 3: case 4: {
        int16_t r;
        const bool high = ConvertSMB(r, x);
        // Bit 14 of the word chooses the range, so each sample uses the calibration it was
        // measured with. The demo word 16432 is 0x4030: high range, r = 48, k = 6 for x, hence 48
        // * 0.01905 - 0.67618 = 0.238 g.
        const int k = (high ? 6 : 0) + 2 * (chn - 2);
        v = double(r) * *AccUsr(k + 1) + *AccUsr(k);
        break;
    }
    case 5: {
        v = Cal(x / 100.0, CAL_RH, true, false);
        // Limits humidity after calibration, as the correction can push it past either end. NaN
        // fails both comparisons and ends as NoValue.
        if (v < 0) v = 0;
        else if (v > 100) v = 100;
        break;
    }
    case 6: v = Cal(x / 100.0, CAL_T_RH, false, false); break;
    case 7:
        switch (GetTMode()) {
        case cT_LIGHT: v = Cal(x * 4.0, CAL_T, false, false); break;
        case cT_THERMO1: case cT_THERMO4: {
            int16_t r;
            // On a fault the calibration is bypassed, so the marker stays exactly -8000.
            v = ConvertThermo(r, x) ? Cal(r / 4.0, CAL_T, false, false) : -8000;
            break;
        }
        default: {
            const uint16_t w = static_cast<uint16_t>(x);
            // Bit 14 marks a digital reading in steps of 1/16 degree: 0x4190 holds 400, which is
            // 25.0. With bit 14 clear, bit 13 means no value. Otherwise the low 11 bits span -10
            // to 60 degrees: 1031 / 2047 * 70 - 10 = 25.26.
            if (w & 0x4000) v = Cal(Signed13(x) * 0.0625, CAL_T, false, false);
            else if (w & 0x2000) return NoValue();
            else v = Cal((x & 0x7FF) / 2047.0 * 70 - 10, CAL_T, false, false);
        }
        }
        break;
    case 9: v = double(x) * A1_GAIN_USR + A1_OFS_USR; break;
    case 10: case 11: case 12:
        if (GetTMode() == cT_THERMO4) {
            int16_t r;
            v = ConvertThermo(r, x) ? r / 4.0 : -8000;
        } else {
            auto a = AnalogInput(chn - 8);
            v = double(x) * a.Gain + a.Ofs;
        }
        break;
    // The demo word 2669 gives 5338 / 4095 * 3 = 3.91 V.
    case 14: v = x * 2 / 4095.0 * 3; break;
    default: v = x; break;
    }
    return PhysicalOrNoValue(v);
}

// The counterpart of CalcChValue for limit words. Channels whose words need no flags are passed on
// to it; the others are scaled here from the configuration, and humidity is not cut to 0 to 100.
float TQirPe::GetLimitValue(uint8_t ch, int16_t x)
{
    double v;
    switch (ch) {
    case 2: case 3: case 4: {
        // A limit word has no range bit, so the configured range selects the calibration.
        // GetInvLimitValue must use the same choice, or a limit would not read back as it was set.
        const int k = (SMB_CFG.Contains(cSMB_HIGH_G) ? 6 : 0) + 2 * (ch - 2);
        v = double(x) * *AccUsr(k + 1) + *AccUsr(k);
        break;
    }
    case 5: v = Cal(x / 100.0, CAL_RH, true, false); break;
    case 7: {
        switch (GetTMode()) {
        case cT_LIGHT: v = x * 4.0; break;
        case cT_THERMO1: case cT_THERMO4: v = x / 4.0; break;
        // The configuration bit replaces the flag bits a measured word would carry: 400 is 25.0 on
        // the digital scale, while the analog scale reads the same word as about 3.7.
        default: v = INT_CFG.Contains(cINT_T_DS620) ? x * 0.0625 : x / 2047.0 * 70 - 10;
        }
        v = Cal(v, CAL_T, false, false);
        break;
    }
    case 10: case 11: case 12:
        if (GetTMode() == cT_THERMO4) {
            v = x / 4.0;
            break;
        }
        return CalcChValue(ch, x);
    default: return CalcChValue(ch, x);
    }
    return PhysicalOrNoValue(v);
}

// Undoes GetLimitValue: first the user calibration is reversed, then the scaling, the opposite
// order to the forward path. The result is rounded, so reading it back can differ from y by up to
// half a step.
int16_t TQirPe::GetInvLimitValue(uint8_t ch, float y)
{
    double v;
    switch (ch) {
    case 0: v = INT_CFG.Contains(cINT_MS_14BAR) ? double(y) : y * 10.0; break;
    case 1: v = y * 10.0; break;
    case 2: case 3: case 4: {
        const int k = (SMB_CFG.Contains(cSMB_HIGH_G) ? 6 : 0) + 2 * (ch - 2);
        v = Inverse(y, *AccUsr(k), *AccUsr(k + 1));
        break;
    }
    case 5: v = Cal(y, CAL_RH, true, true) * 100; break;
    case 6: v = Cal(y, CAL_T_RH, false, true) * 100; break;
    case 7: {
        const double c = Cal(y, CAL_T, false, true);
        switch (GetTMode()) {
        case cT_LIGHT: v = c / 4; break;
        case cT_THERMO1: case cT_THERMO4: v = c * 4; break;
        // 25 degrees on the analog scale is 35 * 2047 / 70 = 1023.5, which rounds to 1024 in the
        // default rounding mode, where halves go to the even number. On the digital scale it is
        // exactly 400.
        default: v = INT_CFG.Contains(cINT_T_DS620) ? c / 0.0625 : (c + 10) * 2047 / 70;
        }
        break;
    }
    case 9: v = Inverse(y, A1_OFS_USR, A1_GAIN_USR); break;
    case 10: case 11: case 12:
        if (GetTMode() == cT_THERMO4) {
            v = y * 4.0;
        } else {
            auto a = AnalogInput(ch - 8);
            v = Inverse(y, a.Ofs, a.Gain);
        }
        break;
    case 14: v = y * 4095.0 / 2 / 3; break;
    default: return 0; // 8, 13 and channels beyond 14
    }
    // Rounding of a value beyond the integer range fails: 0, as for any
    // failed computation.
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return 0;
    double r = std::nearbyint(v);
    // Clamped before the cast, which could not hold larger values. 4000 mbar in tenths is 40000
    // and is stored as 32000, which reads back as 3200 mbar.
    if (r > 32000) r = 32000;
    if (r < -32000) r = -32000;
    return static_cast<int16_t>(r);
}

bool TQirPe::IsValidValue(uint8_t ch, float value)
{
    // Comes before the setting is asked, so NoValue is invalid even with range checking switched
    // off.
    if (std::isnan(value)) return false;
    if (!SettingCheckRange()) return true;
    double lo, hi;
    switch (ch) {
    case 0: lo = 0; hi = 14000; break;
    case 1: lo = -40; hi = 125; break;
    case 2: case 3: case 4: lo = -20; hi = 20; break;
    case 5: lo = -5; hi = 105; break;
    case 6: lo = -40; hi = 123.8; break;
    case 7:
        switch (GetTMode()) {
        // Only the built-in sensor modes have bounds, which depend on the sensor fitted; light and
        // thermocouple modes accept any number.
        case cT_NONE: case cT_STD:
            if (INT_CFG.Contains(cINT_T_DS620)) {
                lo = -55;
                hi = 125;
            } else {
                lo = -15;
                hi = 60;
            }
            break;
        default: return true;
        }
        break;
    case 14: lo = 0; hi = 10; break;
    default: return true;
    }
    // At full precision: the Single nearest 123.8 lies above the bound.
    const double v = value;
    return v >= lo && v <= hi;
}

// Picks a number pattern by channel and mode. Analog inputs follow the user's format code, except
// that channels 10 to 12 show whole degrees with four thermocouples; channel 13 and unknown
// channels use the general FloatToStr form.
std::string TQirPe::GetValueStr(uint8_t ch, float value)
{
    std::string pattern;
    const bool thermo4 = GetTMode() == cT_THERMO4;
    switch (ch) {
    case 0: pattern = INT_CFG.Contains(cINT_MS_14BAR) ? "0" : "0.0"; break;
    case 1: case 5: case 6: pattern = "0.0"; break;
    case 2: case 3: case 4: pattern = "0.000"; break;
    case 7: {
        const TT_MODE m = GetTMode();
        pattern = (m == cT_LIGHT || m == cT_THERMO1 || m == cT_THERMO4) ? "0" : "0.0";
        break;
    }
    case 8: pattern = "0"; break;
    case 9: pattern = FormatOfCode(A1_FMT); break;
    case 10: case 11: case 12: pattern = thermo4 ? "0" : FormatOfCode(AnalogInput(ch - 8).Fmt); break;
    case 14: pattern = "0.00"; break;
    default: return FloatToStr(value);
    }
    return FormatFloat(pattern, value);
}

void TQirPe::CheckCalMode()
{
    // Equal actual points would make TwoPoint return NaN, and equal set points would leave the
    // line without an inverse. Points that are still zero also count as equal.
    if (CAL_RH_SET_LO == CAL_RH_SET_HI || CAL_RH_ACT_LO == CAL_RH_ACT_HI) CAL_RH = false;
    if (CAL_T_SET_LO == CAL_T_SET_HI || CAL_T_ACT_LO == CAL_T_ACT_HI) {
        CAL_T = false;
        // Both temperature switches go off, since the two channels share these points.
        CAL_T_RH = false;
    }
}

void TQirPe::ClearLimits()
{
    // Only the flag is reset; the old codes and values stay until SetLimit overwrites them.
    for (auto& l : LIMITS) l.READ = false;
}

void TQirPe::SetLimit(uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2)
{
    if (ch >= cChannels) return;
    // The parameters arrive as AL, RL, but the record is filled with RL first. Both are bytes, so
    // a mix-up would compile without notice. A channel out of range is ignored above.
    LIMITS[ch] = TLimitRec{true, RL, AL, Limit1, Limit2};
}

// ---- identity ----

std::string TQirPe::GetName()
{
    switch (ID_CLASS) {
    case cClassQirPeB: return "QirPeB";
    case cClassQirRiA: return "QirRiA";
    case cClassQirRiB: return "QirRiB";
    default: return "?";
    }
}

bool TQirPe::IsKnownVersion(uint16_t ModulClass, uint16_t ModulVersion)
{
    return ModulClass == cClassQirPeB && QirPeModelClass(ModulClass, ModulVersion) == TQirModelClass::mcQirPe;
}

// ---- demo data and dump ----

void TQirPe::FillDemoMode()
{
    ID_CLASS = cClassQirPeB;
    // With 3.6 IsExtended holds, while GetTMode gives cT_NONE and IsAnalog4(false) no fourth
    // input, which fits the disabled channels 11 and 12.
    ID_VER = ID_VER_PC = MakeVersion(3, 6);
    ID_TYPE = 2;
    SN = 200013;
    SN_NEW = 0;
    STATE = 1;
    VALID_DIFFTIME = true;
    DIFFTIME = 0;
    REC_STARTTIME = REC_STOPTIME = 39568.5927405787; // 30 April 2008, 14:13:32
    REC_STARTMODE = REC_STOPMODE = REC_CTRL = REC_OPT = 0;
    REC_PAGE = 3015;
    START_PAGE = STOP_PAGE = 0;
    MARKER_CFG = MARKER_OPT = 0;
    for (auto& t : TASK) t = 0;
    for (auto& t : TMR) t = 0;
    FASTADC = 0;
    CH_MASK = 0xFFFF;
    // Raw words, not physical values: CalcChValue makes 948.7 mbar of 9487, 39.35 % of 3935 and
    // 25.05 degrees of 2505.
    static constexpr int16_t demo[cChannels] = {9487, 250, 16432, 16404, 16458, 3935, 2505, 1031,
                                                0,    413, 430,   0,     0,     0,    2669};
    for (int i = 0; i < cChannels; ++i) {
        CH[i] = demo[i];
        CH_EN[i] = i <= 10 || i == 14;
    }
    INT_CFG = T_INT_CFG{cINT_MS_TC};
    SMB_CFG.Clear();
    SMB_CAL_STEP = 0;
    static constexpr float acc[12] = {-0.255355835f, 0.00389862061f, -0.151870728f, 0.0039447546f,
                                      -0.017013073f, 0.00378066301f, -0.676177979f, 0.0190472603f,
                                      -0.599990845f, 0.0199999809f,  -0.439247131f, 0.0186915398f};
    // The internal and the user calibration start out equal.
    for (int i = 0; i < 12; ++i) *AccInt(i) = *AccUsr(i) = acc[i];
    static constexpr uint8_t fmt[4] = {1, 2, 1, 2};
    for (int n = 1; n <= 4; ++n) {
        auto a = AnalogInput(n);
        // These assignments reach the model's own fields through the references in a.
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
    LIMITS_MODE = 0;
    for (auto& l : LIMITS) l = TLimitRec{};
}

void TQirPe::SaveToFile()
{
    SaveToFileName(ReplaceFileExt(ExeName(), ".ini"));
}

// Writes the fields under one-letter sections with the member names as keys. The numbered keys
// come from the loops, so a changed array size changes the set of keys.
void TQirPe::SaveToFileName(const std::string& FileName)
{
    TIniFile f(FileName);
    std::string s = "A";
    f.WriteInteger(s, "ID_CLASS", ID_CLASS);
    f.WriteInteger(s, "ID_VER", ID_VER);
    f.WriteInteger(s, "ID_VER_PC", ID_VER_PC);
    f.WriteInteger(s, "ID_TYPE", ID_TYPE);
    f.WriteInteger(s, "SN", SN);
    f.WriteInteger(s, "SN_NEW", SN_NEW);
    s = "B";
    f.WriteInteger(s, "STATE", STATE);
    f.WriteBool(s, "VALID_DIFFTIME", VALID_DIFFTIME);
    f.WriteInteger(s, "DIFFTIME", DIFFTIME);
    f.WriteFloat(s, "REC_STARTTIME", REC_STARTTIME);
    f.WriteFloat(s, "REC_STOPTIME", REC_STOPTIME);
    f.WriteInteger(s, "REC_STARTMODE", REC_STARTMODE);
    f.WriteInteger(s, "REC_STOPMODE", REC_STOPMODE);
    f.WriteInteger(s, "REC_CTRL", REC_CTRL);
    f.WriteInteger(s, "REC_OPT", REC_OPT);
    f.WriteInteger(s, "REC_PAGE", REC_PAGE);
    f.WriteInteger(s, "START_PAGE", START_PAGE);
    f.WriteInteger(s, "STOP_PAGE", STOP_PAGE);
    s = "C";
    f.WriteInteger(s, "MARKER_CFG", MARKER_CFG);
    f.WriteInteger(s, "MARKER_OPT", MARKER_OPT);
    s = "D";
    for (int i = 0; i < cGroups; ++i) f.WriteInteger(s, "TASK" + std::to_string(i), TASK[i]);
    for (int i = 0; i < cTimers; ++i) f.WriteInteger(s, "TMR" + std::to_string(i), TMR[i]);
    f.WriteInteger("E", "FASTADC", FASTADC);
    s = "F";
    f.WriteInteger(s, "CH_MASK", CH_MASK);
    for (int i = 0; i < cChannels; ++i) f.WriteInteger(s, "CH" + std::to_string(i), CH[i]);
    for (int i = 0; i < cChannels; ++i) f.WriteBool(s, "CH_EN" + std::to_string(i), CH_EN[i]);
    for (int i = 0; i < cChannels; ++i) f.WriteBool(s, "CH_ONL" + std::to_string(i), CH_ONL[i]);
    f.WriteInteger("G", "MARKER_OPT", MARKER_OPT);
    // The mask leaves out cINT_REC_INP and higher bits, so the dump does not show the temperature
    // mode or the reference source.
    f.WriteInteger("H", "INT_CFG", INT_CFG.Bits() & 0x1F); // members 0 to 4
    s = "I";
    f.WriteInteger(s, "SMB_CFG", SMB_CFG.Bits());
    f.WriteInteger(s, "SMB_CAL_STEP", SMB_CAL_STEP);
    for (int i = 0; i < 12; ++i) f.WriteFloat(s, std::string(cAccNames[i]) + "_INT", *AccInt(i));
    for (int i = 0; i < 12; ++i) f.WriteFloat(s, std::string(cAccNames[i]) + "_USR", *AccUsr(i));
    s = "J";
    for (int n = 1; n <= 4; ++n) {
        auto a = AnalogInput(n);
        const std::string p = "A" + std::to_string(n) + "_";
        f.WriteFloat(s, p + "OFS_USR", a.Ofs);
        f.WriteFloat(s, p + "GAIN_USR", a.Gain);
        f.WriteString(s, p + "UNIT_USR", a.Unit);
        f.WriteInteger(s, p + "FMT", a.Fmt);
    }
    s = "K";
    f.WriteString(s, "NAME", NAME);
    f.WriteString(s, "CAL_INFO", CAL_INFO);
    f.WriteFloat(s, "CAL_DATE", CAL_DATE);
    f.WriteBool(s, "CAL_RH", CAL_RH);
    f.WriteBool(s, "CAL_T_RH", CAL_T_RH);
    f.WriteBool(s, "CAL_T", CAL_T);
    const std::pair<const char*, float> cal[] = {
        {"CAL_RH_SET_LO", CAL_RH_SET_LO}, {"CAL_RH_ACT_LO", CAL_RH_ACT_LO}, {"CAL_RH_SET_HI", CAL_RH_SET_HI},
        {"CAL_RH_ACT_HI", CAL_RH_ACT_HI}, {"CAL_T_SET_LO", CAL_T_SET_LO},   {"CAL_T_ACT_LO", CAL_T_ACT_LO},
        {"CAL_T_SET_HI", CAL_T_SET_HI},   {"CAL_T_ACT_HI", CAL_T_ACT_HI},
    };
    for (auto& [k, v] : cal) f.WriteFloat(s, k, v);
    f.WriteInteger(s, "VALIDATE", VALIDATE);
    f.WriteInteger("L", "LIMITS_MODE", LIMITS_MODE);
    for (int i = 0; i < cChannels; ++i) {
        // Each channel has its own section, L0 to L14, beside the plain L that holds the mode.
        s = "L" + std::to_string(i);
        f.WriteBool(s, "READ", LIMITS[i].READ);
        f.WriteInteger(s, "RL", LIMITS[i].RL);
        f.WriteInteger(s, "AL", LIMITS[i].AL);
        f.WriteFloat(s, "VALUE1", LIMITS[i].VALUE1);
        f.WriteFloat(s, "VALUE2", LIMITS[i].VALUE2);
    }
    f.UpdateFile();
}

// ---- class lookup and the programs' objects ----

void RegisterQirPeModel()
{
    // The pointer is built as the base type because the lambda's return type is deduced from it.
    RegisterModelClass(TQirModelClass::mcQirPe, [] { return std::unique_ptr<TQir>(new TQirPe); });
}

// Null until CreateQirPeGlobals runs. The objects are handed to the list as unique_ptr, so these
// pointers do not own them and must not be deleted or used once the list has released the objects.
TQirPe* QirPeImage = nullptr;
TQirPe* QirPeDevice = nullptr;

// Meant for one call per program: a second one would add two more objects and redirect both
// pointers to them. The casts hold because each object was just made as a TQirPe.
void CreateQirPeGlobals(TQirList& List)
{
    QirPeImage = static_cast<TQirPe*>(List.Add(std::make_unique<TQirPe>()));
    QirPeDevice = static_cast<TQirPe*>(List.Add(std::make_unique<TQirPe>()));
}

} // namespace qirpe
