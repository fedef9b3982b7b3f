#pragma once
// The model of the QirTa logger (class $6606) and of the QirSu logger ($6607),
// which share one settings layout: the settings image as the job thread reads
// and writes it, and the conversions of the 18 channels from raw device values
// to physical ones. The set-up, online and shock programs keep two objects,
// QirTaImage (the settings the window edits) and QirTaDevice (identity and
// layout of the connected logger).
#include "device/uLimitRec.h"
#include "device/uQir.h"
#include "device/uSmallSet.h"

#include <cstdint>
#include <string>

namespace qirta {

constexpr uint16_t cClassQirTa = 0x6606;
constexpr uint16_t cClassQirSu = 0x6607;
constexpr int cChannels = 18;

// Raw value of a channel that has no value because it is busy in a fast mode.
constexpr int16_t cRawFastBusy = 32002;
// Raw value the fast-data assembly writes as a gap marker.
constexpr int16_t cRawGap = 0x7FF0;

// Internal configuration; on the device the members are the bits 0, 1, 2, 4, 6
// and 7 of one byte.
enum TINT_CFG { cINT_MS_14BAR, cINT_MS_TC, cINT_MS_NEG, cINT_EXT_SHOCK, cINT_LIGHT, cINT_SDCARD };
using TSET_INT_CFG = TSmallSet<TINT_CFG>;
uint8_t IntCfgToDevice(TSET_INT_CFG Cfg);
TSET_INT_CFG IntCfgFromDevice(uint8_t Bits);

enum TOPTIONS { cOPT_MARKER, cOPT_ACKALARM, cOPT_RECLED };
using TSET_OPTIONS = TSmallSet<TOPTIONS>;

// Fast recording modes; the ordinal is the device code 0..4.
enum TFAST_MODE : uint8_t { cFAST_OFF, cFAST_SHOCK, cFAST_ACC, cFAST_ADC, cPEAK_ACC };
// Device code 1..4 gives its mode, anything else cFAST_OFF.
TFAST_MODE FastModeFromDevice(uint8_t Code);

enum TADC_MODE { cADC_NONE, cADC_LIGHT, cADC_A4 };
enum TLIMIT { cLT_STD, cLT_ADC, cLT_ACC };

// Versions are major * 256 + minor.
constexpr uint16_t MakeVersion(uint8_t Major, uint8_t Minor) { return static_cast<uint16_t>(Major << 8 | Minor); }

// Which classes IsKnownVersion accepts: 1 only QirTa, 2 only QirSu, any other
// value both. Every program of the suite accepts both.
constexpr int cAcceptedClassSelect = 0;
bool IsAcceptedClass(int Select, uint16_t IdClass);

// TQirTa for a QirTa or QirSu with a known PC version (0.00, 0.01, 1.00..1.34),
// otherwise the plain model.
TQirModelClass QirTaModelClass(uint16_t IdClass, uint16_t Version);

// One analog input's user fields (n = 1..4, channel 8 + n).
struct TAnalogInput {
    std::string& Name;
    float& Ofs;
    float& Gain;
    std::string& Unit;
    uint8_t& Fmt;
};

class TQirTa : public TQir {
public:
    uint16_t STATE = 0;           // bit 0: the programmed start and stop times are not read back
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
    TFAST_MODE REC_FAST = cFAST_OFF;
    uint8_t REC_FAST_MASK = 0;
    uint16_t REC_STD_MASK = 0;
    uint8_t REC_FAST_RATE = 0;
    uint16_t REC_STD_RATE = 0;
    TSET_OPTIONS OPTIONS;
    uint8_t LIMIT_ON = 0;         // trigger levels of the shock mode
    uint8_t LIMIT_OFF = 0;
    uint16_t CH_MASK = 0;
    uint16_t CH_MASK2 = 0;
    int16_t CH[cChannels] = {};
    bool CH_EN[cChannels] = {};
    bool CH_ONL[cChannels] = {};
    TSET_INT_CFG INT_CFG;
    uint8_t SMB_CAL_STEP = 0;
    float X2G_OFS_INT = 0, X2G_GAIN_INT = 0, Y2G_OFS_INT = 0, Y2G_GAIN_INT = 0, Z2G_OFS_INT = 0, Z2G_GAIN_INT = 0;
    float X2G_OFS_USR = 0, X2G_GAIN_USR = 0, Y2G_OFS_USR = 0, Y2G_GAIN_USR = 0, Z2G_OFS_USR = 0, Z2G_GAIN_USR = 0;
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
    TLimitRec LIMITS[cChannels];
    uint16_t ACCU = 0;
    uint8_t SDCARD = 0;
    uint8_t RTC = 0;

    using TQir::GetChValue;
    std::string GetChName(uint8_t ch) override;
    std::string GetChUnit(uint8_t ch) override;
    std::string GetChFileUnit(uint8_t ch) override;
    float GetChValue(uint8_t chn) override;
    float CalcChValue(uint8_t chn, int16_t x) override;
    bool GetChValue(uint8_t ch, float& value, std::string& text) override;
    std::string GetValueStr(uint8_t ch, float value) override;
    int16_t GetInvLimitValue(uint8_t ch, float y) override;
    float GetLimitValue(uint8_t ch, int16_t x) override;
    void FillDemoMode() override;
    void SaveToFile() override; // "<program>.ini" next to the program
    std::string GetName() override;
    bool IsKnownVersion(uint16_t ModulClass, uint16_t ModulVersion) override;
    bool IsGAPValue(uint8_t ch, int16_t value) override;

    // The settings dump of SaveToFile into a named file; raises
    // std::runtime_error when it cannot be written.
    void SaveToFileName(const std::string& FileName);

    bool RecInputExists() const;
    TADC_MODE GetAdcMode() const;
    void SetInternAdcMode(TADC_MODE Mode);
    TLIMIT IsLimit(uint8_t ch) const;
    bool IsSDCard() const { return ID_VER_PC >= MakeVersion(1, 2) && INT_CFG.Contains(cINT_SDCARD); }
    bool IsLightSFH() const { return ID_VER >= MakeVersion(1, 14); }
    bool IsExtendedRTC() const { return RTC != 0; }
    bool IsExtendedState() const { return ID_VER >= MakeVersion(1, 34); }
    bool IsPeakACC() const { return ID_VER >= MakeVersion(1, 29); }
    void CheckCalMode();
    void SetLimit(uint8_t ch, uint8_t AL, uint8_t RL, float Limit1, float Limit2);
    void ClearLimits();

    TAnalogInput AnalogInput(int n); // n = 1..4

    // Which channels carry gap markers depends on the program: the readers count
    // the acceleration channels 2-4 and the analog inputs 9-12; the set-up,
    // online and shock programs only 2-4. Each program sets it once at start.
    static void SetAnalogGapChannels(bool bAnalog);
    static bool AnalogGapChannels();

private:
    float AccGain(uint8_t ch) const;
    float AccOfs(uint8_t ch) const;
    float CalRH(float v) const;
    float CalT(float v) const;
};

// Registers TQirTa with the model-class lookup (also done when the unit loads).
void RegisterQirTaModel();

// The programs' two objects; a program that uses them makes them with
// CreateQirTaGlobals, which adds them to its model list (image first).
extern TQirTa* QirTaImage;
extern TQirTa* QirTaDevice;
void CreateQirTaGlobals(TQirList& List);

} // namespace qirta

using qirta::TQirTa;
