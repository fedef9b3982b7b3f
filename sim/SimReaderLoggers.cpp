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

void AddAccelerationSensor(TSimQirTa& M)
{
    for (size_t ch : {2, 3, 4}) M.ChPresent[ch] = true;
    // 8/7 and 9/7 with d0 2..7: offset and gain of x, y, z (the user's).
    for (size_t axis = 0; axis < 3; ++axis) {
        M.Acc[2 + 2 * axis] = 0;
        M.Acc[3 + 2 * axis] = float(1 / cSimAccRawPerG);
    }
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

std::shared_ptr<TSimQirWeMemory> MakeQirWe(uint32_t Serial)
{
    auto m = std::make_shared<TSimQirWeMemory>();
    m->SerialNumber = Serial;
    struct {
        int Ch;
        const char* Name;
        const char* Unit;
        uint8_t Fmt, Option;
        float Gain;
        int16_t Value;
    } channels[] = {
        {0, "p     ", "mbar  ", 1, 0, 0.1f, 9874},     {1, "T_p   ", "\xB0" "C    ", 1, 0, 0.1f, 215},
        {5, "RH    ", "%rH   ", 2, 0, 0.01f, 4530},    {6, "T_RH  ", "\xB0" "C    ", 2, 0, 0.01f, 2188},
        {7, "T     ", "\xB0" "C    ", 2, 0, 0.0625f, 349}, {14, "BAT   ", "V     ", 2, 3, 0.001465f, 2480},
    };
    for (auto& c : channels) {
        TSimQirWe::TChannel& ch = m->Channels[size_t(c.Ch)];
        ch.Info = {c.Name, c.Unit, c.Fmt, c.Option, c.Gain, 0};
        ch.Device = ch.Info;
        // As from the factory: the user's base and display quantities hold
        // the logger's own and are not in use (format bit 7 set).
        ch.Base = ch.Disp = {c.Name, c.Unit, uint8_t(c.Fmt | 0x80), 0, 1, 0};
        ch.Task = c.Ch == 14 ? 7 : 0;
        m->ChannelMask = uint16_t(m->ChannelMask | 1u << c.Ch);
        m->Values[size_t(c.Ch)] = c.Value;
    }
    m->TaskMasks[0] = 0x00E3;
    m->TaskMasks[7] = 0x4000;
    m->Tmr = {60, 0, 0, 0, 0, 0, 0, 3600};
    m->StartMode = 1;
    m->TextArea.replace(0, 12, "Simulator   ");
    m->TextArea.replace(36, 12, "QirWe sim   ");
    m->VwMode = 1;
    m->Accu = 3000;
    return m;
}

} // namespace sim

namespace sim {

std::shared_ptr<TSimQirWeMemory> MakeQirWeWithRecordings(uint32_t Serial, const std::vector<TSimRecordingPlan>& Plans)
{
    auto m = MakeQirWe(Serial);
    // QirWe pages have the QirPe layout.
    WriteRecordings(*m, TSimPageFormat::QirPe, Plans);
    return m;
}

} // namespace sim
