#include "tools/concat/uConcatData.h"

#include "foundation/uDateTime.h"

namespace concat {

bool TDataChannels::AddData(int FileChannel, double Time, float Value)
{
    TMergeChannel* m = this->FileChannel(FileChannel);
    if (!m) return true;
    auto& c = static_cast<TDataChannel&>(*m);
    // "No sample yet" is the empty list, not a negative last time: samples
    // before the output's start are negative until they are shifted.
    // Whole microseconds: an input that starts at the last record of the one
    // before gives that second back a hair off through the days' difference.
    if (!c.Items.empty() && DaysToMicros(Time) <= DaysToMicros(c.EndTime)) return false;
    c.Items.push_back(TData{Time, Value});
    c.EndTime = Time;
    return true;
}

void TDataChannels::ShiftTimes(double Days)
{
    for (int i = 0; i < Count(); ++i) {
        TDataChannel& c = Items(i);
        for (TData& d : c.Items) d.Time += Days;
        if (!c.Items.empty()) c.EndTime = c.Items.back().Time;
    }
}

bool TDataChannels::FirstTime(double& Time) const
{
    bool any = false;
    for (int i = 0; i < Count(); ++i) {
        const TDataChannel& c = Items(i);
        if (c.Items.empty()) continue;
        if (!any || c.Items.front().Time < Time) Time = c.Items.front().Time;
        any = true;
    }
    return any;
}

} // namespace concat
