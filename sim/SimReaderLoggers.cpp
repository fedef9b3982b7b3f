// GCC 12 takes the reply vectors of the reader memory (one status byte, then
// the page inserted behind it) for an out-of-bounds copy; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include "sim/SimReaderLoggers.h"

#include <cmath>
#include <stdexcept>

#include "foundation/uDateTime.h"

namespace sim {

int16_t SimTemperatureRaw(int Row) { return static_cast<int16_t>(215 + Row % 40); }

int16_t SimHumidityRaw(int Row) { return static_cast<int16_t>(4000 + (Row * 7) % 1000); }

double SimDays(int Year, int Month, int Day, int Hour, int Min, int Sec)
{
    return EncodeDate(Year, Month, Day) + EncodeTime(Hour, Min, Sec, 0) - Date2000;
}

namespace {

// Lays the recordings into the model's ring and points its newest page at the
// newest recording's last page.
template <class TModel>
void WriteRecordings(TModel& m, TSimPageFormat Format, const std::vector<TSimRecordingPlan>& Plans)
{
    m.RecCtrl = 0;
    m.PageWords = 0;
    // From page 1 on: a logger at rest with newest page 0 would answer 2/1 with
    // eight zero bytes, which the link takes for no answer.
    uint16_t first = 1;
    uint16_t last = 0;
    for (const TSimRecordingPlan& p : Plans) {
        const int64_t start = static_cast<int64_t>(std::llround(p.StartDays * 86400.0)) * 1024000;
        if (p.PeriodTicks <= 0 || p.PeriodTicks % 2000 != 0) throw std::invalid_argument("period");
        std::vector<TSimSample> samples;
        for (int i = 0; i < p.Rows; ++i) {
            const int64_t t = start + i * p.PeriodTicks;
            samples.push_back({1, SimTemperatureRaw(i), t});
            samples.push_back({5, SimHumidityRaw(i), t});
        }
        const TSimRecording r = WriteRecording(*m.Ring, Format, first, start, samples);
        last = r.LastReal;
        first = m.Ring->Next(r.LastReal);
    }
    m.LastPage = last;
}

} // namespace

std::shared_ptr<TSimQirTaMemory> MakeQirTaWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans,
                                                          uint16_t IdClass)
{
    auto m = std::make_shared<TSimQirTaMemory>();
    m->IdClass = IdClass;
    m->SerialNumber = Serial;
    m->ChPresent.fill(false);
    m->ChPresent[1] = true;
    m->ChPresent[5] = true;
    WriteRecordings(*m, TSimPageFormat::QirTa, Plans);
    return m;
}

std::shared_ptr<TSimQirPeMemory> MakeQirPeWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans)
{
    auto m = std::make_shared<TSimQirPeMemory>();
    m->SerialNumber = Serial;
    m->Present.fill(false);
    m->Present[1] = true;
    m->Present[5] = true;
    WriteRecordings(*m, TSimPageFormat::QirPe, Plans);
    return m;
}

} // namespace sim
