/*
 * Averages each channel's values over periods that lie on the absolute microsecond scale.
 * SetPeriod has to come first, because AddData divides by its PeriodMicros and places averages
 * relative to its StartMicros. A period is closed by the first value of a different one, so a
 * channel's values must come in time order, or one period would yield two averages. InitAll closes
 * the last periods after the input has ended.
 */
#include "tools/resample/uResampleData.h"

#include <cmath>
#include <stdexcept>

namespace resample {

int64_t FloorToPeriod(int64_t Value, int64_t Period)
{
    // Division cuts toward zero: -7 / 5 gives -1, and the step down to -2 makes the result -10,
    // the start of the period that holds -7.
    int64_t q = Value / Period;
    if (Value % Period != 0 && Value < 0) --q;
    return q * Period;
}

void TDataChannel::Close(int64_t OutStart)
{
    if (bOpen && sumN > 0) {
        DefValue = sumV / sumN;
        Items.push_back(TData{OpenTime(OutStart), static_cast<float>(DefValue)});
        if (!bFirst) FirstValue = Items.back().Value;
        bFirst = true;
    }
    bOpen = false;
    sumV = 0;
    sumN = 0;
}

void TDataChannel::Init(int64_t OutStart)
{
    Close(OutStart);
    DefValue = bFirst ? static_cast<double>(FirstValue) : static_cast<double>(NoValue);
}

void TDataChannels::SetPeriod(double Period, double FileStart)
{
    // Written as a negation so that a NaN is refused too.
    if (!(Period > 0) || !std::isfinite(Period)) throw std::invalid_argument("period must be positive");
    TimePeriod = Period;
    PeriodMicros = DaysToMicros(Period);
    // A period too short for one microsecond becomes 0 here and would make FloorToPeriod divide by
    // zero.
    if (PeriodMicros <= 0) throw std::invalid_argument("period must be positive");
    StartMicros = FloorToPeriod(DaysToMicros(FileStart), PeriodMicros);
    dStartTime = static_cast<double>(StartMicros) / cMicrosPerDay;
}

bool TDataChannels::AddData(int FileChannel, int64_t AbsMicros, float Value)
{
    TMergeChannel* m = this->FileChannel(FileChannel);
    // A channel that was not taken over has no entry; its values are dropped.
    if (!m) return true;
    auto& c = static_cast<TDataChannel&>(*m);
    const int64_t b = FloorToPeriod(AbsMicros, PeriodMicros);
    if (!c.bOpen || b != c.LastTime) {
        c.Close(StartMicros);
        c.bOpen = true;
        c.LastTime = b;
        c.sumV = Value;
        c.sumN = 1;
    } else {
        c.sumV += Value;
        ++c.sumN;
    }
    return true;
}

void TDataChannels::InitAll()
{
    for (int i = 0; i < Count(); ++i) Items(i).Init(StartMicros);
}

} // namespace resample
