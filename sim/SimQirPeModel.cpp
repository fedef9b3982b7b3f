/*
 * Plays the logger's side of the serial protocol: Answer turns one request into one reply through
 * a switch on command and sub-command. Set requests store their data bytes in the public fields
 * and the matching get requests build replies from the same fields, so state lasts from call to
 * call and tests can inspect it. Words travel low byte first and floats as three bytes. Requests
 * the switch does not know, and clock reads without a usable running clock, go on to
 * TSimCrc8Model::Answer. An erase is a sequence: the erase request resets the poll counter that
 * the later status polls advance.
 */
#include "sim/SimQirPeModel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "device/DeviceConstants.h"
#include "device/uQirClock.h"
#include "sim/SimClock.h"

namespace sim {

namespace {
// The 32-bit parameter lets the same helper split a timer: Lo(t >> 16) is byte 2 of t, Hi(t >> 16)
// byte 3.
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
// Undoes Lo and Hi: Word(0x34, 0x12) is 0x1234. The shift is done in int, so the high byte is not
// lost before the cast.
uint16_t Word(uint8_t lo, uint8_t hi) { return static_cast<uint16_t>(lo | hi << 8); }
} // namespace

TSimQirPe::TSimQirPe()
{
    IdClass = 0x6601;
    IdVersion = 0x0410;
    IdVersionPc = 0x0404;
    IdType = 2;
    HighestSpeed = 4;
    SerialNumber = 200013;
    SnFlag = 1;
    LastPage = 0x0123;
    Present.fill(true);
    // The one absent channel: request 7/1 answers 255 for it and the channel's own number for the
    // other fourteen.
    Present[13] = false;
    // Six parts of four characters. Request 4/5 writes by index without growing the string, so
    // this length must stay at least 24.
    TextArea = std::string(24, ' ');
}

// Drops the lowest 8 mantissa bits, so values needing more than 16 of the 24 bits come back
// slightly changed. 1.0 is 0x3F800000 and gives 00 80 3F exactly; 0.1 is 0x3DCCCCCD, gives CC CC
// 3D and returns as 0x3DCCCC00.
std::array<uint8_t, 3> TSimQirPe::Float3(float v)
{
    const uint32_t b = std::bit_cast<uint32_t>(v);
    return {static_cast<uint8_t>(b >> 8), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 24)};
}

// The lost low byte is filled with zero, so converting the result with Float3 again yields the
// same three bytes.
float TSimQirPe::FromFloat3(const std::array<uint8_t, 3>& b)
{
    return std::bit_cast<float>(uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24);
}

double TSimQirPe::ClockDaysAt(double Now) const
{
    double d = 0;
    const auto& c = ClockBytes;
    // ClockBytes run from seconds up to the year, while the decoder takes the year first, hence
    // the falling indexes.
    if (!qirclock::FromDeviceBytes(c[5], c[4], c[3], c[2], c[1], c[0], d)) return std::nan("");
    // Both times are in days, so the difference is simply added. A NaN ClockSetAt must be tested
    // first, as it would turn the sum into NaN instead of a standing clock.
    return std::isnan(ClockSetAt) ? d : d + (Now - ClockSetAt);
}

// Bytes and set time belong together: changing just one would make ClockDaysAt add the elapsed
// time to the wrong base.
void TSimQirPe::SetClock(double Days)
{
    ClockBytes = ClockReply(Days);
    ClockSetAt = SimNow();
}

// The erase request sends the pair as G2, G1 and passes swapped = true; factory access and restart
// send G1, G2.
bool TSimQirPe::Guard(uint8_t a, uint8_t b, bool swapped) const
{
    return swapped ? (a == device::cGuardG2 && b == device::cGuardG1)
                   : (a == device::cGuardG1 && b == device::cGuardG2);
}

std::optional<TBytes> TSimQirPe::Answer(const TSimRequest& Req, TSimLine& Line)
{
    const int d0 = Req.D(0);
    // Maps channels 9 to 12 to Analog[0] to Analog[3]. Other channels give null, which the callers
    // must turn into a refusal before they use the pointer.
    auto analog = [&]() -> TAnalog* { return d0 >= 9 && d0 <= 12 ? &Analog[static_cast<size_t>(d0 - 9)] : nullptr; };
    auto float3 = [&](int from) { return std::array<uint8_t, 3>{Req.D(from), Req.D(from + 1), Req.D(from + 2)}; };
    // The command is the high byte of the key and the sub-command the low one, so request 8/12 is
    // case 0x080C.
    switch (Req.Cmd() * 256 + Req.Sub()) {
    // ---- state ----
    case 0x0200: return Reply(0, 0, 0, 0, 0, State);
    case 0x0202: {
        // Channels from 15 on read as 0 rather than being refused, since one request asks for
        // three channels at once. Negative values go out in two's complement.
        auto v = [&](int i) -> uint16_t {
            const int c = Req.D(i);
            return c < 15 ? static_cast<uint16_t>(Values[static_cast<size_t>(c)]) : 0;
        };
        return Reply(Lo(v(0)), Hi(v(0)), Lo(v(1)), Hi(v(1)), Lo(v(2)), Hi(v(2)));
    }
    case 0x0203: return Reply(Lo(StartPage), Hi(StartPage), Lo(StopPage), Hi(StopPage));
    case 0x0701: {
        TBytes r = Reply();
        for (int i = 0; i < 5; ++i) {
            const int c = Req.D(i);
            // The answers start at byte 2, in the order asked. The range test comes before the
            // lookup, so a channel number beyond the table also gives 255.
            r[static_cast<size_t>(2 + i)] = c < 15 && Present[static_cast<size_t>(c)] ? static_cast<uint8_t>(c) : 255;
        }
        return r;
    }
    // ---- recording set-up ----
    case 0x0300:
        if (d0 > 7) return Refuse();
        return Reply(0, 0, 0, 0, Lo(TimerMasks[static_cast<size_t>(d0)]), Hi(TimerMasks[static_cast<size_t>(d0)]));
    case 0x0400:
        if (d0 > 7) return Refuse();
        TimerModes[static_cast<size_t>(d0)] = Req.D(1);
        // The mask is taken from D3 and D4, which leaves D2 unused. Reading with 3/0 returns this
        // mask but not the mode stored above.
        TimerMasks[static_cast<size_t>(d0)] = Word(Req.D(3), Req.D(4));
        return Reply();
    case 0x0301: {
        if (d0 > 7) return Refuse();
        const uint32_t t = Timers[static_cast<size_t>(d0)];
        return Reply(0, 0, Lo(t), Hi(t), Lo(t >> 16), Hi(t >> 16));
    }
    case 0x0401:
        if (d0 > 7) return Refuse();
        Timers[static_cast<size_t>(d0)] =
            uint32_t(Req.D(1)) | uint32_t(Req.D(2)) << 8 | uint32_t(Req.D(3)) << 16 | uint32_t(Req.D(4)) << 24;
        return Reply();
    case 0x0302: return Reply(0, StartMode, StopMode, RecOpt);
    case 0x0402:
        StartMode = Req.D(0);
        StopMode = Req.D(1);
        RecOpt = Req.D(2);
        return Reply();
    case 0x0303: return Reply(0, 0, 0, 0, FastAdcOn ? 0x80 : 0, 0);
    case 0x0403:
        FastAdcOn = d0 != 0;
        return Reply();
    case 0x0304:
        if (d0 != 7) return Refuse();
        return Reply(0, 0, Lo(FastAdc), Hi(FastAdc));
    case 0x0404:
        if (d0 != 7) return Refuse();
        FastAdc = Word(Req.D(1), Req.D(2));
        return Reply();
    case 0x0306: return Reply(0, 0, Lo(Accu), Hi(Accu));
    case 0x0406:
        Accu = Word(Req.D(1), Req.D(2));
        ++FactoryWrites;
        return Reply();
    case 0x0405: { // name and calibration block, four bytes at a time
        if (d0 > 5) return Refuse();
        // Part d0 covers characters 4 * d0 to 4 * d0 + 3: part 2 writes 8 to 11, and part 5, the
        // last one accepted, writes 20 to 23.
        for (int i = 0; i < 4; ++i) TextArea[static_cast<size_t>(4 * d0 + i)] = static_cast<char>(Req.D(1 + i));
        ++ConfigWrites;
        return Reply();
    }
    case 0x0808: return Reply(0, MarkerCfg, MarkerOpt);
    case 0x0908:
        MarkerCfg = Req.D(0);
        MarkerOpt = Req.D(1);
        return Reply();
    case 0x0C03: return Reply(0, StartTime[0], StartTime[1], StartTime[2], StartTime[3], StartTime[4]);
    case 0x0C04: return Reply(0, StopTime[0], StopTime[1], StopTime[2], StopTime[3], StopTime[4]);
    case 0x0D02:
    case 0x0D04: {
        auto& t = Req.Sub() == 2 ? StartTime : StopTime;
        for (int i = 0; i < 5; ++i) t[static_cast<size_t>(i)] = Req.D(i);
        return Reply();
    }
    case 0x0D00: { // clock: minute, hour + 32 (s & 7), day - 1 + 32 ((s >> 3) & 7), month - 1, year - 2000
        // The seconds are split over the top three bits of D1 and D2. For 45 s at 14 h on day 15
        // both bytes are 14 + 5 * 32 = 174; 174 >> 5 is 5, and 5 | 5 << 3 gives 45 again.
        const uint8_t sec = static_cast<uint8_t>((Req.D(1) >> 5) | ((Req.D(2) >> 5) << 3));
        ClockBytes = {sec, Req.D(0), static_cast<uint8_t>(Req.D(1) & 31), static_cast<uint8_t>(Req.D(2) & 31),
                      Req.D(3), Req.D(4)};
        // The bytes were stored unchecked. If they form no date, ClockDaysAt gives NaN and request
        // 12/0 falls back to the base model.
        ClockSetAt = SimNow();
        return Reply();
    }
    case 0x0C00: { // the clock, running since it was set
        if (std::isnan(ClockSetAt)) return TSimCrc8Model::Answer(Req, Line);
        const double now = ClockDaysAt(SimNow());
        if (std::isnan(now)) return TSimCrc8Model::Answer(Req, Line);
        const auto c = ClockReply(now);
        return Reply(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    case 0x0600:
        // An immediate start records at once; the other modes wait for their start.
        RecCtrl = StartMode == 1 ? 3 : 1;
        return Reply();
    case 0x0603:
        MeasureMasks.push_back(Req.D(1));
        return Reply();
    // ---- configuration ----
    case 0x0506:
        ConfigOpen = true;
        return Reply();
    case 0x0508:
        ConfigOpen = false;
        return Reply();
    case 0x0806: return Reply(0, 0, Lo(IntCfg), Hi(IntCfg));
    case 0x0906:
        IntCfg = Word(Req.D(1), Req.D(2));
        ++FactoryWrites;
        return Reply();
    case 0x0800: return Reply(0, 0, Lo(ChMask), Hi(ChMask), Lo(ChMask2), Hi(ChMask2));
    case 0x0900:
        ChMask = Word(Req.D(1), Req.D(2));
        ChMask2 = Word(Req.D(3), Req.D(4));
        ++FactoryWrites;
        return Reply();
    case 0x0801: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        return Reply(a->Fmt, 0, uint8_t(a->Name[0]), uint8_t(a->Name[1]), uint8_t(a->Name[2]), uint8_t(a->Name[3]));
    }
    case 0x0803: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        return Reply(0, 0, uint8_t(a->Unit[0]), uint8_t(a->Unit[1]), uint8_t(a->Unit[2]), uint8_t(a->Unit[3]));
    }
    case 0x0804: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        return Reply(a->Ofs[0], a->Ofs[1], a->Ofs[2], a->Gain[0], a->Gain[1], a->Gain[2]);
    }
    case 0x0901:
    case 0x0903: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        std::string& s = Req.Sub() == 1 ? a->Name : a->Unit;
        for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(Req.D(1 + i));
        ++ConfigWrites;
        return Reply();
    }
    case 0x0902: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        a->Fmt = Req.D(1);
        ++ConfigWrites;
        return Reply();
    }
    case 0x0904:
    case 0x0905: {
        TAnalog* a = analog();
        if (!a) return Refuse();
        (Req.Sub() == 4 ? a->Ofs : a->Gain) = float3(1);
        ++ConfigWrites;
        return Reply();
    }
    case 0x0807:
        if (d0 == 0) return Reply(0, 0, SmbBits);
        // A read returns floats d0 and d0 + 1 together, so d0 must be even; 24 is the last start,
        // as it already reaches element 25.
        if (d0 < 2 || d0 > 24 || (d0 & 1)) return Refuse();
        return Reply(AccFloats[static_cast<size_t>(d0)][0], AccFloats[static_cast<size_t>(d0)][1],
                     AccFloats[static_cast<size_t>(d0)][2], AccFloats[static_cast<size_t>(d0 + 1)][0],
                     AccFloats[static_cast<size_t>(d0 + 1)][1], AccFloats[static_cast<size_t>(d0 + 1)][2]);
    case 0x0907:
        if (d0 == 0) {
            const uint8_t bit = Req.D(1) == 0 ? 1 : 2; // d1 0: range, 1: fast / peak option
            // Clears the chosen bit and sets it again if D2 is not zero, leaving the other alone:
            // SmbBits 1 with D1 = 1, D2 = 1 becomes 3.
            SmbBits = static_cast<uint8_t>((SmbBits & ~bit) | (Req.D(2) ? bit : 0));
            return Reply();
        }
        if (d0 < 2 || d0 > 25) return Refuse();
        // Unlike the read, a write carries a single float, so odd indexes are accepted too. From
        // 14 on it counts as a factory write.
        AccFloats[static_cast<size_t>(d0)] = float3(1);
        ++(d0 >= 14 ? FactoryWrites : ConfigWrites);
        return Reply();
    case 0x080C:
    case 0x080D: {
        // Looks up with find, so that reading an unknown channel does not create an entry in the
        // map.
        auto it = CalPoints.find(d0);
        if (it == CalPoints.end()) return Reply();
        // Sub 12 is the low point, words 0 and 1; sub 13 is the high point, words 2 and 3. Each
        // pair is the set value, then the actual one.
        const size_t k = Req.Sub() == 12 ? 0 : 2;
        const uint16_t set = static_cast<uint16_t>(it->second[k]), act = static_cast<uint16_t>(it->second[k + 1]);
        return Reply(0, 0, Lo(set), Hi(set), Lo(act), Hi(act));
    }
    case 0x090C:
    case 0x090D: {
        // The first write for a channel creates its entry with four zeros, so the point not yet
        // written reads as 0.
        auto& p = CalPoints[d0];
        const size_t k = Req.Sub() == 12 ? 0 : 2;
        p[k] = static_cast<int16_t>(Word(Req.D(1), Req.D(2)));
        p[k + 1] = static_cast<int16_t>(Word(Req.D(3), Req.D(4)));
        ++ConfigWrites;
        return Reply();
    }
    case 0x080E: return Reply(0, Lo(AinPretime), Hi(AinPretime));
    case 0x090E:
        // This word starts at D0, not at D1 as in most word writes here, because the request has
        // no index byte.
        AinPretime = Word(Req.D(0), Req.D(1));
        ++ConfigWrites;
        return Reply();
    case 0x080F: return Reply(FastPressure ? 1 : 0);
    case 0x090F:
        FastPressure = d0 & 1;
        return Reply();
    case 0x0814: return Reply(0, 0, Lo(uint16_t(POfs)), Hi(uint16_t(POfs)));
    case 0x0914:
        POfs = static_cast<int16_t>(Word(Req.D(1), Req.D(2)));
        ++FactoryWrites;
        return Reply();
    // ---- limits ----
    case 0x0809: return Reply(0, 0, Lo(LimitMask), Hi(LimitMask));
    case 0x0909:
        // Only four $FF bytes clear the mask and the limits. Other contents are acknowledged and
        // change nothing.
        if (Req.D(1) == 0xFF && Req.D(2) == 0xFF && Req.D(3) == 0xFF && Req.D(4) == 0xFF) {
            LimitMask = 0;
            Limits = {};
        }
        return Reply();
    case 0x080A: {
        if (d0 > 14) return Refuse();
        const TLimit& l = Limits[static_cast<size_t>(d0)];
        // The extended coding has the code in byte 1 and both values; the short one moves the code
        // to byte 3 and leaves Value2 out.
        if (ExtendedLimits) return Reply(l.Code, 0, Lo(l.Value1), Hi(l.Value1), Lo(l.Value2), Hi(l.Value2));
        return Reply(0, 0, l.Code, 0, Lo(l.Value1), Hi(l.Value1));
    }
    case 0x090A:
    case 0x090B: {
        if (d0 > 14) return Refuse();
        TLimit& l = Limits[static_cast<size_t>(d0)];
        if (Req.Sub() == 10) {
            l.Code = Req.D(1);
            l.Value1 = Word(Req.D(3), Req.D(4));
            // Writing the code and first value switches the limit on in the mask: d0 = 5 sets
            // 0x0020. Sub 11 stores just Value2 and leaves the mask as it is.
            LimitMask = static_cast<uint16_t>(LimitMask | (1u << d0));
        } else {
            l.Value2 = Word(Req.D(3), Req.D(4));
        }
        return Reply();
    }
    // ---- erase ----
    case 0x0A01:
    case 0x0A02:
        return Reply();
    case 0x0A06: {
        if (!Guard(Req.D(3), Req.D(4), true)) return Refuse();
        ErasedPages.push_back(Word(Req.D(1), Req.D(2)));
        // The count starts anew for this page; otherwise polls made for the page before would
        // shorten its busy time.
        FPolls = 0;
        return Reply();
    }
    case 0x0A03: {
        const bool never = !ErasedPages.empty() && ErasedPages.back() == NeverReadyPage;
        const auto busy = ErasedPages.empty() ? BusyPolls.end() : BusyPolls.find(ErasedPages.back());
        // Compares before counting, so BusyPolls of 2 gives busy, busy, ready. A page without an
        // entry, or a poll before any erase, is ready at once.
        const bool ready = !never && FPolls++ >= (busy == BusyPolls.end() ? 0 : busy->second);
        return Reply(ready ? 0x80 : 0, 1);
    }
    // ---- factory data and restart ----
    case 0x0507:
    case 0x0509:
        if (!Guard(Req.D(1), Req.D(2), false)) return Refuse();
        FactoryOpen = Req.Sub() == 7;
        return Reply();
    case 0x050A:
        SnFlag = d0;
        SerialNumber = uint32_t(Req.D(1)) | uint32_t(Req.D(2)) << 8 | uint32_t(Req.D(3)) << 16 |
                       uint32_t(Req.D(4)) << 24;
        ++FactoryWrites;
        return Reply();
    case 0x050B:
        IdType = Word(Req.D(1), Req.D(2));
        ++FactoryWrites;
        return Reply();
    case 0x0502:
        if (Guard(Req.D(1), Req.D(2), false)) {
            // With the right guard the restart ends the recording and puts the logger back to 9600
            // baud, so the caller must change its line speed too. No reply is sent in either case.
            ++Restarts;
            RecCtrl = 0;
            Line.LoggerBaud = 9600;
        }
        return std::nullopt;
    // ---- memory ----
    case 0x0B00: {
        const uint16_t size = Word(Req.D(3), Req.D(4));
        TBytes r{GoodStatus};
        if (d0 == 1) {
            r.insert(r.end(), LivePage.begin(), LivePage.end());
            // The reply is the status byte plus exactly the size asked for: longer contents are
            // cut, shorter ones filled with $FF. A size of 1056 gives 1057 bytes.
            r.resize(1 + size, 0xFF);
        } else {
            auto it = Pages.find(Word(Req.D(1), Req.D(2)));
            if (it != Pages.end()) r.insert(r.end(), it->second.begin(), it->second.end());
            r.resize(1 + size, 0xFF);
        }
        return r;
    }
    default:
        return TSimCrc8Model::Answer(Req, Line);
    }
}

} // namespace sim
