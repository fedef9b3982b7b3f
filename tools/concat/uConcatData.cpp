#include "tools/concat/uConcatData.h"

#include "foundation/uDateTime.h"

namespace concat {

bool TDataChannels::AddData(int FileChannel, double Time)
{
    const int i = FileChannelIndex(FileChannel);
    return i < 0 || TakeSample(i, Time);
}

bool TDataChannels::TakeSample(int Channel, double Time)
{
    TDataChannel& c = Items(Channel);
    // "No sample yet" is a flag, not a negative last time: samples before the
    // output's start are negative.
    // Whole microseconds: an input that starts at the last record of the one
    // before gives that second back a hair off through the days' difference.
    if (c.bAny && DaysToMicros(Time) <= DaysToMicros(c.EndTime)) return false;
    c.bAny = true;
    c.EndTime = Time;
    return true;
}

} // namespace concat
