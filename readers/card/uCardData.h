#pragma once
// The card data file "qir.dat" that card-recording loggers fill: N units of
// 1536 bytes back to back. A written unit carries marks, a snapshot of the
// logger's identity and settings, the page number and one memory page:
//
//   0    u16 $E001 start mark (a cleared unit has zero here)
//   2    settings snapshot (u16 at 6, 8, 10, 12 go into the directory trace)
//   68   u16 class, 70 u16 firmware version, 72 u16 PC-interface version
//   74   u32 serial number
//   78   u16 channel mask A, 80 u16 channel mask B (enabled = A AND B)
//   82   internal configuration (QirPe u16, QirTa the low byte)
//   84   4 x 15 bytes analog user channels: name 4, unit 4, offset 3, gain 3
//   144  6 x 3 bytes acceleration calibration, 2 g range (ofs/gain X, Y, Z)
//   162  name (12 characters), calibration date at 168..170
//   171  calibration switches: bit 0 humidity, 1 temperature, 2 T of RH sensor
//   172  calibration note (8 characters)
//   174  4 x s16 humidity points, 182 4 x s16 temperature points (hundredths)
//   190  QirPe acceleration bits (0 high range, 1 fast or peak)
//   192  6 x 3 bytes QirPe acceleration calibration, 10 g range
//   474  $82 page mark; 475 big-endian u16, page number in bits 15-3
//   478  the memory page (1056 bytes); 1534 u16 $E003 end mark
//
// A 3-byte value is a float with its lowest 8 bits zero, stored from bits 8-15
// up. All offsets are fixed inside the unit, so no field can reach past it.
#include "readers/uRecord.h"

#include <array>
#include <cstdint>
#include <string>

class TQir;

namespace card {

constexpr int cUnitSize = 1536;
constexpr int cPageOffset = 478;
constexpr uint16_t cPageBytes = 1056;
constexpr uint16_t cPageCount = 8192;
// Largest time step over a page gap that still continues a recording (5 s).
constexpr int64_t cMaxPageGapTicks = 5120000;

using TCardCluster = std::array<uint8_t, cUnitSize>;

struct TCardClusterInfo {
    uint16_t QIR_CLASS = 0;
    uint16_t QIR_VER = 0;
    uint16_t QIR_VER_PC = 0;
    uint32_t QIR_SN = 0;
    bool bStart = false;
    int64_t Time = 0;
    uint16_t StartPage = 0;
    uint16_t Page = 0;
    // The outcome of the last decode (0, -1, -3, -4, -6) or chaining test (0..9).
    int Code = 0;
};

// One recording on the card: a run of consecutive units.
class TCardRecord : public TRecInfo {
public:
    TCardClusterInfo Info; // head of the first unit
    int FirstCluster = 0;
    int LastCluster = 0;
    uint16_t LastPage = 0;
    int64_t LastTime = 0;
    std::string FileName;
    int Units() const { return LastCluster - FirstCluster + 1; }
};

// The card data file the user chose; both card threads read it.
std::string& CardFileName();

uint16_t UnitWord(const TCardCluster& Buffer, int Offset); // little endian
// The 3-byte float at Offset.
float UnitFloat3(const TCardCluster& Buffer, int Offset);
// Len bytes as text, trimmed of blanks and control characters.
std::string UnitText(const TCardCluster& Buffer, int Offset, int Len);

// The head of one unit; true for a valid, written unit. Info.Code tells why not.
bool DecodeCardCluster(const TCardCluster& Buffer, TCardClusterInfo& Info);
// True when the decoded unit continues Rec (null: none); Info.Code is the
// number of the check that failed. bNoGapAllowance: every page gap ends the
// recording (the directory trace mode).
bool IsNextCardCluster(const TCardRecord* Rec, TCardClusterInfo& Info, bool bNoGapAllowance = false);

// The snapshot into a QirPe or QirTa/QirSu model; false (nothing changed) when
// the model is not of that class.
bool ReadCardSettingsQirPe(const TCardClusterInfo& Info, const TCardCluster& Buffer, TQir* Model);
bool ReadCardSettingsQirTa(const TCardClusterInfo& Info, const TCardCluster& Buffer, TQir* Model);

} // namespace card
