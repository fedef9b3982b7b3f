/*
 * Turns the set-up of a simulated QirTa or QirPe model into what a TSimRecorder needs: the start
 * and stop rules, the limits, and a factory that builds the sampler once the start time is known.
 * Overloads with the same names let the TSimRecordingMemory template serve both models. Each
 * factory holds its own copy of the plan, so a later change of the model's set-up affects the next
 * start and not the recording under way. LoggerDays and RawValues then supply the clock and the
 * values while it runs.
 */
#include "sim/SimRecordingMemory.h"

#include "device/uQirClock.h"

namespace sim {

namespace {

// A start or stop time of the logger (minute, hour, day - 1, month - 1,
// year - 2000) in ticks; 0 when it is no date.
int64_t TimeTicks(const std::array<uint8_t, 5>& b)
{
    double d = 0;
    if (!qirclock::TryEncode(2000 + b[4], b[3] + 1, b[2] + 1, b[1], b[0], 0, d)) return 0;
    return SimTicksOf(d);
}

// The limit of a channel as its start page carries it: {channel, AL, RL, raw 1, raw 2}.
std::vector<int16_t> Limit(int Ch, uint8_t Al, uint8_t Rl, int16_t V1, int16_t V2)
{
    return {int16_t(Ch), int16_t(Al), int16_t(Rl), V1, V2};
}

// Reads the fields that both models name alike. A start time that is no date arrives as 0, which
// start mode 2 treats as already passed.
template <class M>
TSimRecordSetup StartStop(const M& m, TSimPageFormat Format)
{
    TSimRecordSetup s;
    s.Format = Format;
    s.StartMode = m.StartMode;
    s.StopMode = m.StopMode;
    s.StopWhenFull = m.RecOpt & 0x01;
    s.StartTime = TimeTicks(m.StartTime);
    s.StopTime = TimeTicks(m.StopTime);
    return s;
}

} // namespace

// ---- QirTa, QirSu ----

TSimRecordSetup RecordSetup(const TSimQirTa& M)
{
    TSimRecordSetup s = StartStop(M, TSimPageFormat::QirTa);
    s.Marker = M.Options & 0x01;
    for (int i = 0; i < 16; ++i)
        if (M.LimitMask & (1u << i)) {
            // Code 0x0A (binary 001 010) gives AL 1 and RL 2.
            const auto& l = M.Limits[size_t(i)];
            s.Limits.push_back(Limit(i, (l.Code >> 3) & 7, l.Code & 7, l.V1, l.V2));
        }
    return s;
}

TSimRecorder::TMakeSampler RecordSampler(const TSimQirTa& M)
{
    TSimQirTaPlan p;
    for (uint32_t ch = 0; ch < 16; ++ch)
        if ((M.StdMask & (1u << ch)) && M.ChPresent[ch]) p.Channels.push_back(ch);
    // A rate of 0 counts as one second, because the sampler needs a period above zero to move on.
    p.Rate = int64_t(M.StdRate ? M.StdRate : 1) * cSimTicksPerSec;
    p.Fast = M.FastMode <= 4 ? M.FastMode : 0;
    p.FastRate = M.FastRate;
    for (uint32_t ch : {2u, 3u, 4u})
        if (M.ChPresent[ch] && (M.FastMask & (1u << (ch - 2)))) p.FastChannels.push_back(ch);
    // The shock thresholds count 1/16 g.
    p.ShockOn = int16_t(M.LimitOn * cSimAccRawPerG / 16);
    // Both thresholds scale by 256 / 16: a setting of 32, which is 2 g, becomes 512 raw.
    p.ShockOff = int16_t(M.LimitOff * cSimAccRawPerG / 16);
    return [p](int64_t Start) { return MakeQirTaSampler(p, Start); };
}

double LoggerDays(const TSimQirTa& M, double SimDays) { return SimDays + M.ClockOffsetSec / 86400.0; }

const int16_t* RawValues(const TSimQirTa& M) { return M.Ch.data(); }

// ---- QirPe ----

TSimRecordSetup RecordSetup(const TSimQirPe& M)
{
    TSimRecordSetup s = StartStop(M, TSimPageFormat::QirPe);
    s.Marker = M.MarkerCfg == 1;
    for (int i = 0; i < 15; ++i)
        if (M.LimitMask & (1u << i)) {
            const auto& l = M.Limits[size_t(i)];
            if (M.ExtendedLimits) {
                s.Limits.push_back(Limit(i, (l.Code >> 3) & 7, l.Code & 7, int16_t(l.Value1), int16_t(l.Value2)));
            } else {
                // The standard coding: 1 or 3 in bits 0-1 (record), 2-3 (alarm).
                const auto mode = [](int c) -> uint8_t { return c == 1 ? 1 : c == 3 ? 2 : 0; };
                // Code 7 (binary 0111) holds 3 in bits 0-1 and 1 in bits 2-3, so RL becomes 2 and
                // AL 1. A field of 2 counts as off, like 0.
                s.Limits.push_back(Limit(i, mode((l.Code >> 2) & 3), mode(l.Code & 3), int16_t(l.Value1), 0));
            }
        }
    return s;
}

TSimRecorder::TMakeSampler RecordSampler(const TSimQirPe& M)
{
    // The channels of each sensor group (the groups 4 battery, 5 analog inputs).
    static const std::vector<uint32_t> cGroups[16] = {{0, 1}, {2, 3, 4}, {5, 6}, {7}, {14}, {9, 10, 11, 12}};
    const auto present = [&](const std::vector<uint32_t>& chs) {
        std::vector<uint32_t> r;
        for (uint32_t ch : chs)
            if (M.Present[ch]) r.push_back(ch);
        return r;
    };
    std::vector<TSimQirPeTimer> timers;
    for (size_t t = 0; t < 8; ++t) {
        TSimQirPeTimer tm;
        tm.Period = int64_t(M.Timers[t]) * 2000; // 1/512 s
        // The groups from 6 on are empty lists, so their mask bits add no channel. A timer left
        // without channels or with period 0 is still passed on, and the sampler drops it.
        for (int g = 0; g < 16; ++g)
            if (M.TimerMasks[t] & (1u << g))
                for (uint32_t ch : present(cGroups[g])) tm.Channels.push_back(ch);
        timers.push_back(tm);
    }
    if (M.FastAdcOn && M.FastAdc > 0) timers.push_back({int64_t(M.FastAdc) * 2000, present(cGroups[5])});
    return [timers](int64_t Start) { return MakeQirPeSampler(timers, Start); };
}

double LoggerDays(const TSimQirPe& M, double SimDays) { return M.ClockDaysAt(SimDays); }

const int16_t* RawValues(const TSimQirPe& M) { return M.Values.data(); }

} // namespace sim
