#pragma once
// How long the memory, the memory card and the battery of a small logger last
// with the rates chosen on the recording page. Estimates from fixed per-sensor
// constants, computed on the PC; no device is asked.
//
// Two variants: the QirPe set-up program counts rates in 1/512 s, the QirTa
// (and QirSu) set-up program in seconds, and the constants differ. Every term
// that would divide by zero or by a rate that is off gives 0, as does a result
// that is not a finite number.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/uResString.h"

namespace qirwe { class TQir; }

namespace forecast {

extern TResString rsDays;                 // "Tage"
extern TResString rsForecastInternalError; // "Internal error in forecast"

// "<days> Tage" above two days, "<hours> h" above two hours, else "<minutes> min";
// whole units, truncated. Anything not positive and finite shows "0 min".
std::string FormatForecast(double Seconds);

// The battery capacities offered for a logger: the one it reports first (when
// it reports one), then the built-in list. Rebuilt only when a logger brings
// another capacity than the list was built for, so the user's choice stays
// while the window is open.
class TCapacityList {
public:
    // bSkipReported: a built-in entry equal to the reported capacity is not
    // offered twice (the QirWe list).
    explicit TCapacityList(std::vector<uint16_t> BuiltIn, bool bSkipReported = false)
        : FBuiltIn(std::move(BuiltIn)), FSkipReported(bSkipReported) {}
    // Forget the list; the next Execute rebuilds it (window made or closed).
    void Invalidate() { FCapacity = 0xFFFF; }
    // Accu = $FFFF counts as "no capacity reported" (0). True when rebuilt
    // (the caller then selects item 0).
    bool Execute(uint16_t Accu);
    const std::vector<uint16_t>& Items() const { return FItems; }
    // The capacity in mA·s of list item Index; 0 outside the list.
    double Charge(int Index) const;
    uint16_t Capacity() const { return FCapacity; }

private:
    std::vector<uint16_t> FBuiltIn;
    bool FSkipReported;
    std::vector<uint16_t> FItems;
    uint16_t FCapacity = 0xFFFF;
};

} // namespace forecast

namespace qirpe {

// Rates in 1/512 s (0 = group off), sizes in bytes per measurement.
struct TForecastData {
    int32_t RATE_P = 0, RATE_ACC = 0, RATE_RH = 0, RATE_T = 0, RATE_AN = 0, RATE_LED = 0;
    int32_t SIZE_P = 0, SIZE_ACC = 0, SIZE_RH = 0, SIZE_T = 0, SIZE_AN = 0, SIZE_LED = 0;
    bool LIGHT_SENSOR = false;
};

constexpr double cForecastMemoryBytes = 2138112;

// Amount x 512 / Rate: an amount per measurement as an amount per second.
double PerSecond(int32_t Rate, double Amount);
double GetBytesPerSecond(const TForecastData& Data);
double GetForecastMemory(const TForecastData& Data);            // seconds
double GetForecastBattery(const TForecastData& Data, double Charge); // seconds; Charge in mA·s
// The built-in capacities in mAh (index from 0; 0 past the end).
uint16_t CapacityItem(int Index);
std::vector<uint16_t> BuiltInCapacities();

// Recording-page choices of the set-up window turned into forecast rates.
enum TForecastGroup { fgPressure, fgAcc, fgHumidity, fgTemperature, fgAnalog };
// Rate of a choice box's item index, with t1 and t2 the page's two intervals
// in 1/512 s. False for an index the group does not list (the caller shows
// rsForecastInternalError and counts the group as off).
bool ForecastRate(TForecastGroup Group, int ItemIndex, int32_t t1, int32_t t2, int32_t& Rate);

} // namespace qirpe

namespace qirta {

// Rates in seconds (0 = off; RATE_L is the light sensor "L" of channel 8),
// sizes in bytes per measurement.
struct TForecastData {
    double RATE_P = 0, RATE_ACC = 0, RATE_RH = 0, RATE_T = 0, RATE_AN = 0, RATE_LED = 0, RATE_L = 0;
    int32_t SIZE_P = 0, SIZE_ACC = 0, SIZE_RH = 0, SIZE_T = 0, SIZE_AN = 0, SIZE_LED = 0, SIZE_L = 0;
    bool LIGHT_SENSOR = false;
    bool bCARD = false;
};

constexpr double cForecastMemoryBytes = 4096000;
constexpr double cForecastCardBytes = 1300000000;

// Amount / 2 / Rate.
double PerSecond(double Rate, double Amount);
double GetBytesPerSecond(const TForecastData& Data);
double GetForecastMemory(const TForecastData& Data);
double GetForecastCard(const TForecastData& Data);
double GetForecastBattery(const TForecastData& Data, double Charge);
uint16_t CapacityItem(int Index);
std::vector<uint16_t> BuiltInCapacities();

enum TForecastGroup { fgPressure, fgAcc, fgHumidity, fgTemperature, fgLight, fgLightSensor, fgAnalog };
// t1 in seconds; fgAcc item 9 is the peak mode of loggers that have it.
bool ForecastRate(TForecastGroup Group, int ItemIndex, double t1, double& Rate);

} // namespace qirta

namespace qirwe {

// Rates in 1/512 s (0 = group off), sizes in bytes per measurement. RATE_T,
// SIZE_T and SIZE_LED are carried but not counted.
struct TForecastData {
    int32_t RATE_P = 0, RATE_ACC = 0, RATE_RH = 0, RATE_LIGHT = 0, RATE_AN = 0, RATE_T = 0, RATE_LED = 0;
    int32_t SIZE_P = 0, SIZE_ACC = 0, SIZE_RH = 0, SIZE_LIGHT = 0, SIZE_AN = 0, SIZE_T = 0, SIZE_LED = 0;
};

constexpr double cForecastMemoryBytes = 2138112; // 8192 pages of 261 bytes

// Rates in the same unit as the QirPe's.
using qirpe::PerSecond;
double GetBytesPerSecond(const TForecastData& Data);
double GetForecastMemory(const TForecastData& Data);                 // seconds
double GetForecastBattery(const TForecastData& Data, double Charge); // seconds; Charge in mA·s
std::vector<uint16_t> BuiltInCapacities(); // 2300 mAh

// The data of the logger's own tasks (the free-capacity text of the window):
// the groups of tasks 0, 1, 2, 3 and 5 at the timer each task uses.
TForecastData LoggerForecastData(const TQir& Qir);
// "[" + the memory forecast of LoggerForecastData + "]".
std::string LoggerMemoryForecastText(const TQir& Qir);

// Rate of a recording-page row's item (0 "aus", 1 "t1", 2 "t2"; row 1 item 3
// "Fastpeak" = 10), t1 and t2 in 1/512 s. False for an item the row does not
// list (the caller shows rsForecastInternalError and counts the row as off).
bool ForecastRate(int Row, int ItemIndex, int32_t t1, int32_t t2, int32_t& Rate);

} // namespace qirwe
