#pragma once
// The image of one Zeb logger in the set-up program: the job thread fills it
// from the logger and sends it back, the window shows and edits it, the online
// view polls its current values. A plain record, copied as a whole.
#include <cstdint>

namespace zeb {

// Logger types (info word $1000).
enum TZebType : uint16_t {
    ztHumidity = 0,   // humidity/temperature logger
    ztAccPressure = 1, // acceleration/air-pressure logger
    ztCombined = 2,   // combined logger
    ztNone = 0xFFFF,  // no type read or chosen yet
};

struct TSetupData {
    int32_t State = 0;        // 0 no recording, 1 waiting for its start time, 2 recording
    uint16_t ZebType = ztNone;
    uint32_t SN = 0;          // 31 bits
    uint16_t ID_CLASS = 0;    // 100, 101, 102
    uint16_t ID_VER = 0;
    uint16_t ID_VER_PC = 0;
    uint8_t CFG = 0;          // bit 0 power-on reset, bit 1 flashing LED
    uint8_t CTRL = 0;         // bit 4 oscillator calibrated
    uint8_t RECORD_CTRL = 0;  // bit 0 on, bit 5 waiting, bit 3 memory error, bit 1 per type
    uint16_t RECORD_PAGE = 0;
    uint16_t RECORD_POS = 0;
    uint16_t RECORD_START = 0; // class 102 only
    uint8_t CHCFG = 0;        // channel groups recorded
    uint16_t MEASRATE = 0;    // seconds
    uint16_t RECRATE = 0;     // every n-th measurement
    int32_t MODE = 0;         // type 2: 0 next full minute, 1 at AlarmTime
    int16_t BAT = 0;
    int16_t CH1 = 0, CH2 = 0, CH3 = 0, CH4 = 0, CH5 = 0, CH6 = 0, CH7 = 0, CH8 = 0, CH9 = 0;
    bool ValidDiffTime = false;
    int32_t DiffTime = 0;     // PC minus logger, whole seconds
    bool ValidAlarmTime = false;
    double AlarmTime = 0;     // days since 1899-12-30
    uint16_t RecTime = 0;     // minutes
    uint16_t InternType = 0;
    uint32_t InternSN = 0;
    uint16_t MemID = 0;
    uint16_t BatSoll = 0;     // mV
    uint16_t BatIst = 0;      // mV
    uint16_t ACC_Freq = 0;
    uint16_t Intersema = 0;   // bit 0 14 bar, bit 1 2nd-order compensation, bit 7 range 10 g
    int16_t SMB_X = 0, SMB_Y = 0, SMB_Z = 0;
};

using PSetupData = TSetupData*;

} // namespace zeb
