/*
 * Walks several curves of time/value points in step along one merged time axis. InitPointers or
 * ClearPointers places the read pointers, GetTime gives the earliest current time, GetValue or
 * Calculate reads the curves there, and Next moves on those that stood at it. Points must be in
 * ascending time order, since nothing here sorts them.
 */
#include "tools/calc/uCalcChannels.h"

#include "foundation/uNumbers.h"

#include <algorithm>
#include <limits>

TCalcErrors CalcErrors;

std::string CalcName(int i)
{
    if (i < 26) return std::string(1, static_cast<char>('A' + i));
    // Index 26 gives "A0", 27 gives "A1".
    return "A" + std::to_string(i - 26);
}

double TCalcChannel::Calculate(double time) const
{
    const TCalc& cur = Points[static_cast<std::size_t>(ReadPtr)];
    if (cur.Time == time) return cur.Value;
    // Before the first point there is no earlier one to interpolate from.
    if (ReadPtr == 0) return 0;
    const TCalc& prev = Points[static_cast<std::size_t>(ReadPtr) - 1];
    const double y0 = prev.Value, y1 = cur.Value;
    // With points (0, 20) and (10, 21) and the pointer on the second, time 5 gives 20 + 1/10 * 5 =
    // 20.5.
    return y0 + (y1 - y0) / (cur.Time - prev.Time) * (time - prev.Time);
}

float TCalcChannel::GetValue(double time) const
{
    if (bUsed && ReadTime == time) return ReadValue;
    return NoValue;
}

// Bisects for the first point at or after the time, or -1 if the curve is empty or ends earlier.
// For times 0, 10, 20, searching 5 narrows to 0 and 1 and returns 1.
int TCalcChannel::Search(double time) const
{
    if (Points.empty()) return -1;
    int low = 0, high = Count() - 1;
    while (high > low + 1) {
        const int middle = (low + high) / 2;
        const double tm = Points[static_cast<std::size_t>(middle)].Time;
        if (tm < time) low = middle;
        else if (tm > time) high = middle;
        else return middle;
    }
    if (time <= Points[static_cast<std::size_t>(low)].Time) return low;
    if (time <= Points[static_cast<std::size_t>(high)].Time) return high;
    return -1;
}

void TCalcChannel::SetReadPtr(int Index)
{
    ReadPtr = Index;
    ReadTime = Points[static_cast<std::size_t>(Index)].Time;
    ReadValue = Points[static_cast<std::size_t>(Index)].Value;
}

void TCalcChannels::AddData(int Pos, double Time, float Value)
{
    if (Pos < 0 || Pos >= Count()) return;
    Items[static_cast<std::size_t>(Pos)].Points.emplace_back(Time, Value);
}

bool TCalcChannels::InitPointers()
{
    double start = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const TCalcChannel& c : Items) {
        if (!c.bUsed) continue;
        // Every used curve needs a point, not only the first one.
        if (c.Points.empty()) return false;
        any = true;
        start = std::min(start, c.Points.front().Time);
    }
    if (!any) return false;
    for (TCalcChannel& c : Items) {
        if (!c.bUsed) continue;
        const int i = c.Search(start);
        if (i < 0) return false;
        c.SetReadPtr(i);
    }
    return true;
}

double TCalcChannels::GetTime() const
{
    double t = std::numeric_limits<double>::infinity();
    for (const TCalcChannel& c : Items)
        if (c.bUsed) t = std::min(t, c.ReadTime);
    return t == std::numeric_limits<double>::infinity() ? 0 : t;
}

bool TCalcChannels::Next(double time, bool bFalseIfAllEmpty)
{
    bool moved = false;
    for (TCalcChannel& c : Items) {
        // Exact comparison works for a time from GetTime, which is a copy of some ReadTime.
        if (!c.bUsed || c.ReadTime != time) continue;
        if (c.ReadPtr + 1 < c.Count()) {
            c.SetReadPtr(c.ReadPtr + 1);
            moved = true;
        } else {
            c.bUsed = false;
            // Curves earlier in the list have already advanced here, later ones have not.
            if (!bFalseIfAllEmpty) return false;
        }
    }
    return bFalseIfAllEmpty ? AnyUsed() : moved;
}

bool TCalcChannels::ClearPointers()
{
    for (TCalcChannel& c : Items) {
        // Also brings back curves that Next dropped at their end.
        c.bUsed = !c.Points.empty();
        if (c.bUsed) c.SetReadPtr(0);
    }
    return true;
}

bool TCalcChannels::AnyUsed() const
{
    return std::any_of(Items.begin(), Items.end(), [](const TCalcChannel& c) { return c.bUsed; });
}
