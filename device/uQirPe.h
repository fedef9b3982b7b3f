#pragma once
// The model of the QirPe logger family: QirPeB (class $6601) and the two QirRi
// loggers ($6603 QirRiA, $6604 QirRiB), which share its settings layout. One
// object holds the settings image of one logger as the job thread reads and
// writes it, and converts the raw 16-bit channel values to physical ones and
// back. The set-up and online programs keep two objects: QirPeImage (the
// settings the window edits and the job thread writes) and QirPeDevice
// (identity and layout of the logger connected now).
#include "device/uLimitRec.h"
#include "device/uQir.h"
#include "device/uSmallSet.h"

#include <cstdint>
#include <string>

namespace qirpe {

constexpr uint16_t cClassQirPeB = 0x6601;
constexpr uint16_t cClassQirRiA = 0x6603;
constexpr uint16_t cClassQirRiB = 0x6604;
constexpr int cChannels = 15;
constexpr int cGroups = 16;
constexpr int cTimers = 8;

// Versions are major * 256 + minor (4.02 = $0402).
constexpr uint16_t MakeVersion(uint8_t Major, uint8_t Minor) { return static_cast<uint16_t>(Major << 8 | Minor); }

// Internal configuration; the ordinal is the bit number in the device word.
enum TINT_CFG {
    cINT_MS_14BAR,   // pressure in whole mbar instead of tenths
    cINT_MS_TC,
    cINT_MS_NEG,
    cINT_T_DS620,    // digital temperature sensor on channel 7
    cINT_SMB_PEAK,
    cINT_REC_INP,    // record input present
    cINT_LIGHT,      // light sensor on analog input 1
    cINT_EXTREF,     // external analog reference
    cINT_T_EXT0,     // external temperature input mode (GetTMode)
    cINT_T_EXT1,
    cINT_G1,
    cINT_LIGHT_SFH,
    cINT_SDCARD,
    cINT_P_OFS,
    cINT_MAX31855,   // thermocouple converter with 14-bit output
};
using T_INT_CFG = TSmallSet<TINT_CFG>;

// Acceleration sensor options.
enum TSMB_CFG { cSMB_HIGH_G, cSMB_FAST, cSMB_PEAK };
using T_SMB_CFG = TSmallSet<TSMB_CFG>;

enum TA4_MODE { cA4_MODE_NONE, cA4_MODE_4, cA4_MODE_X };
enum TAPRE_MODE { cAPRE_NONE, cAPRE_8, cAPRE_16 };
enum TACC_MODE { cACC_SMB365, cACC_SMB380, cACC_ADXL345 };
enum TAREF_MODE { cAREF_FIX, cAREF_INT, cAREF_EXT };
enum TT_MODE { cT_NONE, cT_STD, cT_LIGHT, cT_THERMO1, cT_THERMO4 };

// TQirPe for class $6601 with a known PC version (1.00-1.08, 2.00, 3.00-3.14,
// 4.00-4.04, 5.00-5.28), otherwise the plain model.
TQirModelClass QirPeModelClass(uint16_t IdClass, uint16_t Version);

// One analog input's user fields (n = 1..4, channel 8 + n).
struct TAnalogInput {
    std::string& Name;
    float& Ofs;
    float& Gain;
    std::string& Unit;
    uint8_t& Fmt;
};

class TQirPe : public TQir {
public:
    uint8_t STATE = 0;            // bit 0: the programmed start and stop times are not read back
    bool VALID_DIFFTIME = false;
    int32_t DIFFTIME = 0;         // PC time minus logger clock, whole seconds
    double REC_STARTTIME = 0;
    double REC_STOPTIME = 0;
    uint8_t REC_STARTMODE = 0;    // 1 at once, 2 at REC_STARTTIME, 3 push-button, 4 record input
    uint8_t REC_STOPMODE = 0;     // 0 none, 2 at REC_STOPTIME, 3 push-button, 4 record input
    uint8_t REC_CTRL = 0;         // bits 0-1 non-zero: recording; bit 1: no late restart
    uint8_t REC_OPT = 0;
    uint16_t REC_PAGE = 0;
    uint16_t START_PAGE = 0;
    uint16_t STOP_PAGE = 0;
    uint8_t MARKER_CFG = 0;
    uint8_t MARKER_OPT = 0;
    uint8_t TASK[cGroups] = {};   // per sensor group: 0 off, k = 1..8 on timer k - 1
    uint32_t TMR[cTimers] = {};   // timer periods in 1/512 s
    uint16_t FASTADC = 0;
    uint16_t CH_MASK = 0;
    uint16_t CH_MASK2 = 0;
    int16_t CH[cChannels] = {};
    bool CH_EN[cChannels] = {};
    bool CH_ONL[cChannels] = {};
    T_INT_CFG INT_CFG;
    T_SMB_CFG SMB_CFG;
    uint8_t SMB_CAL_STEP = 0;
    float X2G_OFS_INT = 0, X2G_GAIN_INT = 0, Y2G_OFS_INT = 0, Y2G_GAIN_INT = 0, Z2G_OFS_INT = 0, Z2G_GAIN_INT = 0;
    float X10G_OFS_INT = 0, X10G_GAIN_INT = 0, Y10G_OFS_INT = 0, Y10G_GAIN_INT = 0, Z10G_OFS_INT = 0,
          Z10G_GAIN_INT = 0;
    float X2G_OFS_USR = 0, X2G_GAIN_USR = 0, Y2G_OFS_USR = 0, Y2G_GAIN_USR = 0, Z2G_OFS_USR = 0, Z2G_GAIN_USR = 0;
    float X10G_OFS_USR = 0, X10G_GAIN_USR = 0, Y10G_OFS_USR = 0, Y10G_GAIN_USR = 0, Z10G_OFS_USR = 0,
          Z10G_GAIN_USR = 0;
    std::string A1_NAME_USR, A2_NAME_USR;
    float A1_OFS_USR = 0, A1_GAIN_USR = 0, A2_OFS_USR = 0, A2_GAIN_USR = 0;
    std::string A1_UNIT_USR, A2_UNIT_USR;
    uint8_t A1_FMT = 0, A2_FMT = 0;
    std::string A3_NAME_USR, A4_NAME_USR;
    float A3_OFS_USR = 0, A3_GAIN_USR = 0, A4_OFS_USR = 0, A4_GAIN_USR = 0;
    std::string A3_UNIT_USR, A4_UNIT_USR;
    uint8_t A3_FMT = 0, A4_FMT = 0;
    uint16_t AIN_PRETIME = 0;
    std::string NAME;
    std::string CAL_INFO;
    double CAL_DATE = 0;
    bool CAL_RH = false, CAL_T_RH = false, CAL_T = false;
    float CAL_RH_SET_LO = 0, CAL_RH_ACT_LO = 0, CAL_RH_SET_HI = 0, CAL_RH_ACT_HI = 0;
    float CAL_T_SET_LO = 0, CAL_T_ACT_LO = 0, CAL_T_SET_HI = 0, CAL_T_ACT_HI = 0;
    uint8_t VALIDATE = 0;
    uint8_t LIMITS_MODE = 0;      // 0 none, 1 standard coding, 2 extended coding
    TLimitRec LIMITS[cChannels];
    uint16_t ACCU = 0;
    bool FASTPRESSURE = false;
    int16_t INT_POFS = 0;         // -1: the logger has none
    uint8_t RTC = 0;

    using TQir::GetChValue;
    std::string GetChName(uint8_t ch) override;
    std::string GetChUnit(uint8_t ch) override;
    std::string GetChFileUnit(uint8_t ch) override;
    float GetChValue(uint8_t chn) override;
    float CalcChValue(uint8_t chn, int16_t x) override;
    bool IsValidValue(uint8_t ch, float value) override;
    std::string GetValueStr(uint8_t ch, float value) override;
    int16_t GetInvLimitValue(uint8_t ch, float y) override;
    float GetLimitValue(uint8_t ch, int16_t x) override;
    void FillDemoMode() override;
    void SaveToFile() override; // "<program>.ini" next to the program
    std::string GetName() override;
    bool IsKnownVersion(uint16_t ModulClass, uint16_t ModulVersion) override;

    // The settings dump of SaveToFile into a named file; std::runtime_error
    // when it cannot be written.
    void SaveToFileName(const std::string& FileName);

    // Capabilities by class and firmware version (ID_VER).
    bool IsQir_1S() const;
    bool LimitExists() const;
    bool MarkerExists() const;
    bool RecInputExists() const;
    bool FastADCExists() const;
    bool T2Exists() const;
    bool IsExtended() const;
    bool MarkerOptionExists() const;
    bool IsAnalogExtended() const;
    bool POfsExists() const;
    TA4_MODE IsAnalog4(bool bInternSetup) const;
    TACC_MODE IsAcc() const;
    bool Is2ChannelMasks() const;
    TAPRE_MODE IsAnalogPreTimeMode() const;
    bool IsAccuCapacity() const;
    bool IsLightSensor() const;
    TAREF_MODE GetARefMode() const;
    TT_MODE GetTMode() const;
    bool IsT4Hz() const;
    bool IsSDCard() const;
    bool IsFastPressure() const;
    bool IsExtendedRTC() const { return RTC != 0; }

    // ret = the low 14 bits as a 14-bit two's complement number; the result is
    // bit 14 of inp (measured in the high-g range).
    static bool ConvertSMB(int16_t& ret, int16_t inp);
    // A thermocouple word; false (ret = -8000) on a sensor fault.
    bool ConvertThermo(int16_t& ret, int16_t inp) const;
    // Switches a two-point calibration off whose set or actual points coincide.
    void CheckCalMode();
    void ClearLimits();
    void SetLimit(uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2);

    TAnalogInput AnalogInput(int n); // n = 1..4
    // The acceleration calibration values in field order (X2G_OFS .. Z10G_GAIN).
    float* AccUsr(int i);
    float* AccInt(int i);
    float AccUsr(int i) const { return *const_cast<TQirPe*>(this)->AccUsr(i); }
    float AccInt(int i) const { return *const_cast<TQirPe*>(this)->AccInt(i); }

private:
    bool IsRi() const { return ID_CLASS == cClassQirRiA || ID_CLASS == cClassQirRiB; }
    bool IsPe() const { return ID_CLASS == cClassQirPeB; }
    std::string AnalogName(int n);
    // The two-point user calibration (RH or T points), when the logger is
    // extended and bOn; inverse: from the reference scale back to the measured one.
    double Cal(double v, bool bOn, bool bRH, bool bInverse) const;
};

// Registers TQirPe with the model-class lookup. Programs and tests call it at
// start (a static initialiser in a static library may never run).
void RegisterQirPeModel();

// The programs' two objects; a program that uses them makes them with
// CreateQirPeGlobals, which adds them to its model list (image first).
extern TQirPe* QirPeImage;
extern TQirPe* QirPeDevice;
void CreateQirPeGlobals(TQirList& List);

} // namespace qirpe

using qirpe::TQirPe;
