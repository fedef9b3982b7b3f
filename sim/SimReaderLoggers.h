#pragma once
// Simulated QirTa, QirSu and QirPe loggers with recordings in their ring memory, for
// the reader programs' tests and the demo: each recording holds rows of a
// temperature (channel 1) and a humidity (channel 5) sample at a fixed
// period. The recordings lie one after the other from page 1 on, oldest
// first; the newest page is the last page of the newest recording, and the
// logger is not recording.
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/SimQirPeModel.h"
#include "sim/SimQirTa.h"
#include "sim/SimQirWe.h"
#include "sim/SimReaderMemory.h"
#include "sim/SimRecordingMemory.h"

namespace sim {

// QirTa, QirSu and QirPe record what a set-up starts (SimRecordingMemory.h).
using TSimQirTaMemory = TSimRecordingMemory<TSimQirTa>;
using TSimQirPeMemory = TSimRecordingMemory<TSimQirPe>;
using TSimQirWeMemory = TSimReaderMemory<TSimQirWe>;

struct TSimRecordingPlan {
    double StartDays = 0;          // days since 2000-01-01, whole seconds
    int Rows = 100;                // sample times
    int64_t PeriodTicks = 1024000; // 1 s; a multiple of 2000 ticks
};

// The temperature and humidity raw values of row i.
int16_t SimTemperatureRaw(int Row);
int16_t SimHumidityRaw(int Row);

// A logger of class IdClass ($6606 QirTa, $6607 QirSu) with serial number Serial.
std::shared_ptr<TSimQirTaMemory> MakeQirTaWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans,
                                                          uint16_t IdClass = 0x6606);

// The acceleration sensor of a QirTa (the shock set-up's logger): the axes
// x, y, z present, calibrated to g (cSimAccRawPerG).
void AddAccelerationSensor(TSimQirTa& M);

// A QirPe (class $6601) with serial number Serial.
std::shared_ptr<TSimQirPeMemory> MakeQirPeWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans);

// A QirWe (class $6605) with serial number Serial, at rest, with pressure,
// temperature, humidity and battery channels in their factory scaling, a
// display and an erased memory.
std::shared_ptr<TSimQirWeMemory> MakeQirWe(uint32_t Serial);
// The same QirWe with the recordings of Plans (temperature on channel 1,
// humidity on channel 5) in its memory.
std::shared_ptr<TSimQirWeMemory> MakeQirWeWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans);

// Days since 2000-01-01 of a date and time (for plans).
double SimDays(int Year, int Month, int Day, int Hour, int Min, int Sec);

} // namespace sim
