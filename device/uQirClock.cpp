/*
 * Converts between TDateTime values and the offset byte fields of the loggers. Reading goes
 * through FromDeviceBytes to TryEncode, which checks the fields; writing splits the value with
 * Decode and then packs it. No state is shared.
 */
#include "device/uQirClock.h"

#include <cmath>

namespace qirclock {

bool TryEncode(int Year, int Month, int Day, int Hour, int Min, int Sec, TDateTime& Value)
{
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(Year, Month, Day, date) || !TryEncodeTime(Hour, Min, Sec, 0, time)) return false;
    Value = date + time;
    return true;
}

void Decode(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec)
{
    int ms = 0;
    DecodeDateTime(Value, Year, Month, Day, Hour, Min, Sec, ms);
}

bool FromDeviceBytes(uint8_t Year, uint8_t Month, uint8_t Day, uint8_t Hour, uint8_t Min, uint8_t Sec,
                     TDateTime& Value)
{
    return TryEncode(Year + 2000, Month + 1, Day + 1, Hour, Min, Sec, Value);
}

std::array<uint8_t, 5> TimeBytes(TDateTime Value)
{
    int y, mo, d, h, mi, s;
    Decode(Value, y, mo, d, h, mi, s);
    return {uint8_t(mi), uint8_t(h), uint8_t(d - 1), uint8_t(mo - 1), uint8_t(y - 2000)};
}

std::array<uint8_t, 5> ClockBytes(TDateTime Value)
{
    int y, mo, d, h, mi, s;
    Decode(Value, y, mo, d, h, mi, s);
    // The seconds travel in the top three bits of two bytes. For 14:13:50 on day 30, 50 & 7 = 2
    // gives 14 + 64 = 78, and 50 >> 3 = 6 gives 29 + 192 = 221.
    return {uint8_t(mi), uint8_t(h + 32 * (s & 7)), uint8_t((d - 1) + 32 * ((s >> 3) & 7)), uint8_t(mo - 1),
            uint8_t(y - 2000)};
}

std::array<uint8_t, 3> CalDateBytes(TDateTime Value)
{
    int y, mo, d, h, mi, s;
    Decode(Value, y, mo, d, h, mi, s);
    if (y < 2000 || y > 2099) return {0, 0, 0};
    return {uint8_t(y - 2000), uint8_t(mo - 1), uint8_t(d - 1)};
}

TDateTime CalDateFromBytes(uint8_t Year, uint8_t Month, uint8_t Day)
{
    TDateTime v = Date2000;
    // The result can be ignored: on failure v keeps Date2000.
    FromDeviceBytes(Year, Month, Day, 0, 0, 0, v);
    return v;
}

bool ClockDifference(TDateTime Pc, TDateTime Logger, int32_t& Seconds)
{
    const double d = std::nearbyint((Pc - Logger) * MSecsPerDay) / 1000.0;
    // The negated less-than refuses NaN too, and the bound keeps the cast below in range.
    if (!(std::fabs(d) < 864000)) return false;
    Seconds = static_cast<int32_t>(std::trunc(d));
    return true;
}

} // namespace qirclock
