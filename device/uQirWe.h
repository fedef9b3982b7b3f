#pragma once
// The model of the QirWe logger (class $6605; $660E in the OEM edition): its
// identity, recording and display set-up, fifteen channels with four layers of
// scaling each (effective, factory, the user's base and display scaling),
// calibration points, limits and the factory configuration. The job thread
// (uSetupCommThreadQirWe.h) fills and writes it; the QirWe set-up, online and
// reader programs read it, above all the channel names, units and the linear
// conversion of raw values.
//
// This TQir is a class of its own, unrelated to the model base of QirPe and
// QirTa (device/uQir.h); it lives in the namespace qirwe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/uSmallSet.h"

namespace qirwe {

constexpr uint16_t cClassQirWe = 0x6605;
constexpr uint16_t cClassQirVo = 0x660E; // the logger of the OEM edition
constexpr int cChannels = 15;
constexpr int cTasks = 8;

// Internal configuration bits; cINT_USER_NAME: the logger carries a logger name
// of its own (LOG_NAME). On the device: bits 0, 1, 2 and 5 of a word.
enum TINT_CFG { cINT_MS_14BAR, cINT_MS_TC, cINT_MS_NEG, cINT_USER_NAME };
using sTINT_CFG = TSmallSet<TINT_CFG>;
// User configuration bits; on the device bit 0.
enum TUSR_CFG { cUSR_POWER_DOWN };
using sTUSR_CFG = TSmallSet<TUSR_CFG>;

enum TACC_SPEED : uint8_t { cACC_SLOW, cACC_FAST, cACC_PEAK };
enum TADC_SPEED : uint8_t { cADC_SLOW, cADC_FAST };
enum TQUENDAL_SPEED : uint8_t { cQUENDAL_SLOW, cQUENDAL_FAST };

// One layer of a channel's scaling.
struct TQirChannelInfo {
    std::string sName;      // at most 6 characters on the device
    std::string sUnit;      // at most 6 characters on the device
    double dGain = 0;       // physical value per raw count
    double dOfs = 0;        // physical value at raw 0
    uint8_t nDispFmt = 0;   // low 3 bits: decimals (GetFormatPattern); 255 not set
    uint8_t nOption = 0;    // kept and written back as it is
    bool operator==(const TQirChannelInfo&) const = default;
};

// Two-point calibration: set and actual value of two points.
struct TQirChannelCal {
    bool bEnabled = false;
    float P1S = 0, P1I = 0, P2S = 0, P2I = 0;
    bool operator==(const TQirChannelCal&) const = default;
};

struct TQirChannel {
    bool bEnabled = false;      // bit of CHANNEL_MASK
    int16_t iValue = 0;         // last raw value read
    TQirChannelInfo Info;       // effective scaling: every conversion uses it
    TQirChannelInfo DeviceInfo; // factory scaling
    bool bBaseActive = false;   // (the set-up window's)
    TQirChannelInfo BaseInfo;   // the user's base scaling
    bool bDispActive = false;   // (the set-up window's)
    TQirChannelInfo DispInfo;   // the user's display scaling
    bool bCalActive = false;    // (the set-up window's)
    TQirChannelCal Cal;
    bool bLimit = false;        // bit of LIMIT_MASK
    uint8_t lmRec = 0;          // recording-limit mode 0..7
    uint8_t lmAlarm = 0;        // alarm-limit mode 0..7
    float lmValue1 = 0, lmValue2 = 0; // physical
    uint8_t nTask = 0;          // measuring task 0..7
    bool operator==(const TQirChannel&) const = default;
};

// Standard edition: class $6605 with PC versions 1.00 to 1.14. OEM edition:
// only class $660E with PC version 1.12.
bool IsKnownDeviceVersion(uint16_t IdClass, uint16_t VersionPc);
// By the low 3 bits: 1 "0.0", 2 "0.00", 3 "0.000", 4 "0.0000", else "0".
std::string GetFormatPattern(uint8_t nDispFmt);
std::string FormatValue(uint8_t nDispFmt, double Value);

// Device words of the configuration sets; other bits are ignored.
uint16_t Cfg2Word(sTINT_CFG c);
sTINT_CFG Word2Cfg(uint16_t w);
uint16_t UserCfg2Word(sTUSR_CFG c);
sTUSR_CFG Word2UserCfg(uint16_t w);

class TQir {
public:
    bool bDefault = false;  // job 13 writes the factory defaults as well
    bool bNEW = true;       // read everything at the next read (new or restarted logger)
    uint16_t ID_CLASS = 0;
    uint16_t ID_VER = 0;
    uint16_t ID_VER_PC = 0;
    uint16_t ID_TYPE = 0;   // not used by this model
    uint32_t SN = 0;        // the serial number the object was read from
    uint8_t STATE = 0;      // bit 0: the programmed start and stop times are not read
    bool VALID_DIFFTIME = false;
    int32_t DIFFTIME = 0;   // PC clock minus logger clock, seconds
    double REC_STARTTIME = 0;
    double REC_STOPTIME = 0;
    uint8_t REC_STARTMODE = 0; // 2: at REC_STARTTIME
    uint8_t REC_STOPMODE = 0;  // 2: at REC_STOPTIME
    uint8_t REC_CTRL = 0;      // bits 0-1 not 0: a recording is active
    uint8_t REC_OPT = 0;
    uint16_t REC_PAGE = 0;
    uint16_t START_PAGE = 0;
    uint16_t STOP_PAGE = 0;
    uint8_t TASK[16] = {};     // per channel bit: 0 not sampled, k sampled by task k - 1
    uint32_t TMR[cTasks] = {}; // interval of each task
    sTUSR_CFG USR_CFG;
    std::string NAME;          // 12 characters on the device
    std::string CAL_INFO;      // 8 characters on the device
    double CAL_DATE = 0;
    uint8_t VALIDATE = 0;      // not used by this model
    uint16_t ACCU = 0;         // battery state
    uint16_t CHANNEL_MASK = 0;
    uint16_t BASE_MASK = 0, DISP_MASK = 0, CAL_MASK = 0; // (the set-up window's)
    uint16_t LIMIT_MASK = 0;
    TQirChannel CHANNELS[cChannels];
    uint16_t FM_INT_CHANNEL_HW = 0;
    uint16_t FM_INT_CHANNEL_ACTIVE = 0;
    sTINT_CFG FM_INT_CFG;
    uint32_t FM_SN = 0;        // serial number to write (factory)
    uint16_t FM_ACCU = 0;      // battery capacity (factory)
    uint8_t ADC_MODE = 0;      // 1: fast analog sampling present
    TADC_SPEED ADC_SPEED = cADC_SLOW;
    uint16_t ADC_FASTRATE = 0;
    uint16_t ADC_PRETIME = 0;
    uint8_t ACC_MODE = 0;      // 1: acceleration sensor present
    TACC_SPEED ACC_SPEED = cACC_SLOW;
    uint8_t QUENDAL_MODE = 0;  // 1 for class $660E
    TQUENDAL_SPEED QUENDAL_SPEED = cQUENDAL_SLOW;
    uint8_t VW_MODE = 0;       // 1: display present
    uint8_t VW_CTRL = 0;
    uint8_t VW_DMC_CHANNEL = 0;
    uint8_t VW_DMV_VIEW = 0;
    uint8_t VW_VIEWS[16] = {};
    std::string LOG_NAME;      // logger name of a customised logger (12 characters)
    std::string LOG_MODEL;     // logger model text (12 characters)

    // Monotonic time (Clock().NowMs()) of the last measurement trigger of the
    // current-values read. It stays with the logger's object rather than with
    // one job thread, so a poll soon after the previous one finds the values
    // that poll triggered.
    int64_t FLASTTIME = cNoTrigger;
    static constexpr int64_t cNoTrigger = INT64_MIN / 2;

    // Channels above 14 give the neutral result: empty texts, format 0, value 0.
    std::string GetChName(uint8_t ch) const;
    std::string GetChUnit(uint8_t ch) const;
    // the unit its measurement files carry: the same text
    std::string GetChFileUnit(uint8_t ch) const { return GetChUnit(ch); }
    uint8_t GetChFmt(uint8_t ch) const;
    // x * gain + ofs (NoValue when that is not finite).
    static float CalcValue(int16_t x, float ofs, float gain);
    float CalcChValue(uint8_t ch, int32_t x) const;
    float GetChValue(uint8_t ch) const;
    // (value - ofs) / gain rounded to the nearest integer (halves to even); 0
    // when the division is by zero or the result is no Integer.
    static int32_t CalcInvValue(float value, float gain, float ofs);
    int32_t CalcInvChValue(uint8_t ch, float value) const;
    std::string GetValueStr(uint8_t ch, float value) const;
    // NaN is never valid; with the setting CheckRange on, the channel's range
    // (compared in single precision, so 123.8 itself is inside).
    bool IsValidValue(uint8_t ch, float value) const;
    // ret = the low 14 bits of inp in two's complement; the result is bit 14.
    static bool ConvertSMB(int16_t& ret, int16_t inp);
    // The conversions of the model base of the small loggers.
    static float CalcY(float x, float ofs, float gain);
    static float CalcX(float y, float ofs, float gain);
    static float CalcY(float x, float X0, float Y0, float X1, float Y1);
    static float CalcX(float y, float X0, float Y0, float X1, float Y1);
    static uint16_t Cfg2Word(sTINT_CFG c) { return qirwe::Cfg2Word(c); }
    static sTINT_CFG Word2Cfg(uint16_t w) { return qirwe::Word2Cfg(w); }
    static uint16_t UserCfg2Word(sTUSR_CFG c) { return qirwe::UserCfg2Word(c); }
    static sTUSR_CFG Word2UserCfg(uint16_t w) { return qirwe::Word2UserCfg(w); }
    // LOG_NAME when the logger carries a name of its own, else the class's name.
    std::string GetTypeName() const;
    // The first analog input (channel 10) serves as record input.
    bool RecInputExists() const { return CHANNELS[10].bEnabled; }
    // Factory defaults: empty user texts and layers, calibrations off, and the
    // factory scaling of the edition.
    void SetDefault();
    // Nothing in this model.
    void FillDemoMode() {}
    void SaveToFile() {}

    bool operator==(const TQir&) const = default;
};

// The objects of a program; the list owns them.
class TQirList {
public:
    TQir* Add(std::unique_ptr<TQir> Qir);
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TQir* GetItem(int Index) const; // null outside the list

private:
    std::vector<std::unique_ptr<TQir>> FItems;
};

// The program's list. The window (or the reader thread) makes an object, adds
// it and points CurrentQirWe at it before it starts a job.
TQirList& QirWeList();
extern TQir* CurrentQirWe;
// Set by the set-up window in demonstration mode, where device actions are refused.
extern bool QirWeDemoMode;

} // namespace qirwe
