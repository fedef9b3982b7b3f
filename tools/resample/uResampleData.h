#pragma once
// The resampler's channels: per channel one average per period that holds
// values. Periods lie on absolute time, counted in whole microseconds, so a
// value measured at 10:01:10 falls into the minute of 10:01:00 whatever second
// the file started at.
#include "foundation/uDateTime.h"
#include "tools/concat/uMergeData.h"

#include <cstdint>

namespace resample {

// Times and periods are converted to whole microseconds before they are cut
// into periods.
using ::cMicrosPerDay;
using ::DaysToMicros;
// Floor of Value / Period (Period > 0), also for negative values.
int64_t FloorToPeriod(int64_t Value, int64_t Period);

struct TDataChannel : TMergeChannel {
    double DefValue = NoValue; // the fill value of empty places
    bool bOpen = false;        // a period is open
    int64_t LastTime = 0;      // start of the open period, microseconds since 2000-01-01
    double sumV = 0;
    int sumN = 0;
    bool bFirst = false; // the first average is known: FirstValue
    float FirstValue = 0;
    // Closes the open period and sets DefValue to the first average (NoValue without any).
    void Init(int64_t OutStart);
    // Closes the open period: its average is appended when it holds values.
    void Close(int64_t OutStart);
    // The time of the open period's average-to-be, as that of the closed ones.
    double OpenTime(int64_t OutStart) const { return static_cast<double>(LastTime - OutStart) / cMicrosPerDay; }
};

class TDataChannels : public TMergeChannels<TDataChannel> {
public:
    int64_t StartMicros = 0;  // output start, microseconds since 2000-01-01 (a multiple of the period)
    int64_t PeriodMicros = 0; // the period
    double TimePeriod = 0;    // the period in days
    // Sets the period and the output start: the file's start cut down to the period.
    void SetPeriod(double Period, double FileStart);
    // A value of the current file's channel FileChannel at AbsMicros (the
    // file's start plus the record time): averaged into its period. Always true.
    bool AddData(int FileChannel, int64_t AbsMicros, float Value);
    // After the file: every channel's Init.
    void InitAll();
};

} // namespace resample
