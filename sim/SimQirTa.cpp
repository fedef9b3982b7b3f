/*
 * Simulates a logger of class $6606 by answering each request from fields held in memory. Answer
 * dispatches on command and sub-command: set requests store their bytes and return Ack, get
 * requests encode the same fields, and unknown requests go to TSimCrc8Model::Answer. The clock is
 * kept as an offset to the simulated time, and an erase request restarts the poll count that later
 * polls compare with PollsUntilReady. FillQirTaSample loads a settings image for such a simulator.
 */
#include "sim/SimQirTa.h"
#include "sim/SimClock.h"

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "device/uLimitRec.h"
#include "device/uSetupCommThreadQirTa.h"

namespace sim {

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
uint16_t Word(uint8_t lo, uint8_t hi) { return static_cast<uint16_t>(lo | hi << 8); }

// The 3-byte device float: bits 8-15, 16-23, 24-31 of the Single.
void PutFloat(TBytes& r, int pos, float v)
{
    uint8_t b3, b2, b1;
    SingleToBytes(v, b3, b2, b1);
    r[size_t(pos)] = b1;
    r[size_t(pos) + 1] = b2;
    r[size_t(pos) + 2] = b3;
}

// D1 is the lowest of the three bytes and D3 the highest, the order in which PutFloat sends them;
// D0 is left for the channel or index.
float GetFloat(const TSimRequest& q) { return BytesToSingle(q.D(3), q.D(2), q.D(1)); }

std::string Text4(const TSimRequest& q)
{
    // The braces build a string of exactly four characters, zero bytes included. The name and unit
    // replies index characters 0 to 3 and depend on that length.
    return {char(q.D(1)), char(q.D(2)), char(q.D(3)), char(q.D(4))};
}
} // namespace

// A reply with all its first eight bytes 0 counts as no reply on the line, so
// the bytes a reply leaves undefined carry this filler and an acknowledgement
// carries it throughout.
constexpr uint8_t F = 0xEE;

TBytes TSimQirTa::Ack() const { return Reply(F, F, F, F, F, F); }

TSimQirTa::TSimQirTa()
{
    IdClass = 0x6606;
    IdVersion = 0x0122;
    IdVersionPc = 0x0122;
}

// Expects the pair as G1, G2. The erase request carries it the other way round, so its caller
// swaps the arguments.
bool TSimQirTa::GuardOk(uint8_t a, uint8_t b) const
{
    return a == device::cGuardG1 && b == device::cGuardG2;
}

std::array<uint8_t, 6> TSimQirTa::ClockNow() const
{
    // The simulated time counts in days and the offset in seconds, hence the division by 86400.
    return ClockReply(SimNow() + ClockOffsetSec / 86400.0);
}

std::optional<TBytes> TSimQirTa::Answer(const TSimRequest& q, TSimLine& Line)
{
    // Channels 9 to 12 are elements 0 to 3; null for other channels makes the requests below
    // refuse.
    auto analog = [&](uint8_t c) -> TAnalog* { return c >= 9 && c <= 12 ? &Analog[size_t(c - 9)] : nullptr; };
    switch (q.Cmd() * 256 + q.Sub()) {
    // ---- state and values ----
    case 0x0200: return Reply(F, F, F, F, Hi(State), Lo(State));
    case 0x0202: {
        TBytes r = Reply();
        for (int i = 0; i < 3; ++i) {
            const uint8_t ch = q.D(i);
            // A channel beyond the 18 reads as 0, so the other two of the same request still get
            // their values.
            const uint16_t v = ch < 18 ? uint16_t(Ch[ch]) : 0;
            r[size_t(1 + 2 * i)] = Lo(v);
            r[size_t(2 + 2 * i)] = Hi(v);
        }
        return r;
    }
    case 0x0203: return Reply(Lo(StartPage), Hi(StartPage), Lo(StopPage), Hi(StopPage), F, F);
    case 0x0204: return Reply(SdCard, F, F, F, F, F);
    case 0x0701: {
        TBytes r = Reply();
        for (int i = 0; i < 5; ++i) {
            const uint8_t ch = q.D(i);
            // Absent and impossible channels both answer 255; the range test must come first, as
            // it guards the index.
            r[size_t(2 + i)] = ch < 18 && ChPresent[ch] ? ch : 255;
        }
        return r;
    }
    case 0x0C00: {
        auto c = ClockNow();
        return Reply(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    case 0x0C03: return Reply(F, StartTime[0], StartTime[1], StartTime[2], StartTime[3], StartTime[4]);
    case 0x0C04: return Reply(F, StopTime[0], StopTime[1], StopTime[2], StopTime[3], StopTime[4]);

    // ---- recording set-up ----
    case 0x0300: return Reply(F, F, Lo(StdMask), Hi(StdMask), Lo(StdRate), Hi(StdRate));
    case 0x0301: return Reply(F, FastMode, FastMask, FastRate, LimitOn, LimitOff);
    case 0x0302: return Reply(F, StartMode, StopMode, RecOpt, F, F);
    case 0x0303: return Reply(F, Options, F, F, F, F);
    case 0x0306: return Reply(F, F, Lo(Accu), Hi(Accu), F, F);
    case 0x0400:
        StdMask = Word(q.D(1), q.D(2));
        StdRate = Word(q.D(3), q.D(4));
        return Ack();
    case 0x0401:
        FastMode = q.D(0);
        FastMask = q.D(1);
        FastRate = q.D(2);
        LimitOn = q.D(3);
        LimitOff = q.D(4);
        return Ack();
    case 0x0402:
        StartMode = q.D(0);
        StopMode = q.D(1);
        RecOpt = q.D(2);
        return Ack();
    case 0x0403: Options = q.D(2); return Ack();
    case 0x0405: { // text area, four bytes per part
        const size_t pos = size_t(q.D(0)) * 4;
        // The part must fit as a whole: with a text area of 24 characters part 5 writes 20 to 23,
        // and part 6 is refused.
        if (pos + 4 > TextArea.size()) return Refuse();
        for (int i = 0; i < 4; ++i) TextArea[pos + size_t(i)] = char(q.D(1 + i));
        return Ack();
    }
    case 0x0406: Accu = Word(q.D(1), q.D(2)); return Ack();
    case 0x0D00: { // set the clock
        // The low three bits of the seconds sit above the hour and the high three above the day:
        // 45 s comes as 5 and 5, and 5 | 5 << 3 is 45.
        const int sec = (q.D(1) >> 5) | ((q.D(2) >> 5) << 3);
        double t = 0;
        if (!qirta::TryEncodeDateTime(q.D(4) + 2000, q.D(3) + 1, (q.D(2) & 31) + 1, q.D(1) & 31, q.D(0), sec, t))
            return Refuse();
        // Keeping the difference rather than the time lets the clock run on with the simulation. A
        // clock set one hour ahead stores 3600. Fields that could not be encoded were refused
        // above and leave the old offset in force.
        ClockOffsetSec = (t - SimNow()) * 86400.0;
        return Ack();
    }
    case 0x0D02: for (int i = 0; i < 5; ++i) StartTime[size_t(i)] = q.D(i); return Ack();
    case 0x0D04: for (int i = 0; i < 5; ++i) StopTime[size_t(i)] = q.D(i); return Ack();
    case 0x0601:
        RecCtrl = 0;
        return Ack();
    case 0x0600:
        ++Starts;
        // Start mode 1 records at once and gives 3; other modes give 1. The mode must therefore be
        // set with 4/2 before this request.
        RecCtrl = StartMode == 1 ? 3 : 1;
        return Ack();
    case 0x0603:
        ++Measurements;
        LastMeasureMask = q.D(1);
        return Ack();

    // ---- configuration ----
    case 0x0800: return Reply(F, F, Lo(ChMask), Hi(ChMask), Lo(ChMask2), Hi(ChMask2));
    case 0x0900:
        ChMask = Word(q.D(1), q.D(2));
        ChMask2 = Word(q.D(3), q.D(4));
        return Ack();
    case 0x0801:
        if (auto* a = analog(q.D(0))) {
            TBytes r = Reply(a->Fmt, F);
            // The name fills bytes 3 to 6, after the format in byte 1 and a filler in byte 2.
            for (int i = 0; i < 4; ++i) r[size_t(3 + i)] = uint8_t(a->Name[size_t(i)]);
            return r;
        }
        return Refuse();
    case 0x0803:
        if (auto* a = analog(q.D(0))) {
            TBytes r = Reply();
            for (int i = 0; i < 4; ++i) r[size_t(3 + i)] = uint8_t(a->Unit[size_t(i)]);
            return r;
        }
        return Refuse();
    case 0x0804:
        if (auto* a = analog(q.D(0))) {
            TBytes r = Reply();
            PutFloat(r, 1, a->Ofs);
            PutFloat(r, 4, a->Gain);
            return r;
        }
        return Refuse();
    case 0x0901: if (auto* a = analog(q.D(0))) { a->Name = Text4(q); return Ack(); } return Refuse();
    case 0x0902: if (auto* a = analog(q.D(0))) { a->Fmt = q.D(1); return Ack(); } return Refuse();
    case 0x0903: if (auto* a = analog(q.D(0))) { a->Unit = Text4(q); return Ack(); } return Refuse();
    case 0x0904: if (auto* a = analog(q.D(0))) { a->Ofs = GetFloat(q); return Ack(); } return Refuse();
    case 0x0905: if (auto* a = analog(q.D(0))) { a->Gain = GetFloat(q); return Ack(); } return Refuse();
    case 0x0806: return Reply(F, F, Config, F, F, F);
    case 0x0906: Config = q.D(1); return Ack();
    case 0x0807: {
        const uint8_t k = q.D(0);
        // Two neighbouring floats are returned, so the last element cannot be a start index. The
        // sum is made in size_t and cannot wrap for k = 255.
        if (size_t(k) + 1 >= Acc.size()) return Refuse();
        TBytes r = Reply();
        PutFloat(r, 1, Acc[k]);
        PutFloat(r, 4, Acc[k + 1u]);
        return r;
    }
    case 0x0907:
        if (q.D(0) >= Acc.size()) return Refuse();
        Acc[q.D(0)] = GetFloat(q);
        return Ack();
    case 0x080C: case 0x080D: case 0x090C: case 0x090D: {
        auto& cal = q.D(0) == 5 ? CalRh : CalT;
        // Only channels 5 and 7 have calibration points. For others cal already refers to CalT, so
        // this test has to stand before cal is used.
        if (q.D(0) != 5 && q.D(0) != 7) return Refuse();
        // Sub 12 takes words 0 and 1, sub 13 words 2 and 3. With the sample's CalRh, 8/12 returns
        // 1000 and 1100, and 8/13 returns 9000 and 8800.
        const size_t i = (q.Sub() == 12) ? 0 : 2;
        if (q.Cmd() == 8)
            return Reply(F, F, Lo(uint16_t(cal[i])), Hi(uint16_t(cal[i])), Lo(uint16_t(cal[i + 1])),
                         Hi(uint16_t(cal[i + 1])));
        cal[i] = int16_t(Word(q.D(1), q.D(2)));
        cal[i + 1] = int16_t(Word(q.D(3), q.D(4)));
        return Ack();
    }
    case 0x080E: return Reply(F, Lo(AinPretime), Hi(AinPretime), F, F, F);
    case 0x090E: AinPretime = Word(q.D(0), q.D(1)); return Ack();
    case 0x0506: case 0x0508: return Ack(); // begin and end of a configuration write

    // ---- limits ----
    case 0x0809: return Reply(F, F, Lo(LimitMask), Hi(LimitMask), 0, 0);
    case 0x080A: {
        if (q.D(0) >= 18) return Refuse();
        const TLimit& l = Limits[q.D(0)];
        return Reply(l.Code, F, Lo(uint16_t(l.V1)), Hi(uint16_t(l.V1)), Lo(uint16_t(l.V2)), Hi(uint16_t(l.V2)));
    }
    case 0x0909:
        // Four $FF bytes switch all limits off in the mask, but the codes and values in Limits
        // stay readable through 8/10.
        if (q.D(1) == 0xFF && q.D(2) == 0xFF && q.D(3) == 0xFF && q.D(4) == 0xFF) LimitMask = 0;
        return Ack();
    case 0x090A:
        if (q.D(0) >= 18) return Refuse();
        Limits[q.D(0)].Code = q.D(1);
        Limits[q.D(0)].V1 = int16_t(Word(q.D(3), q.D(4)));
        // The mask has 16 bits for 18 channels, so limits of channels 16 and 17 are stored without
        // a mask bit. The shift binds tighter than the or: channels 0 and 5 together give 0x0021.
        if (q.D(0) < 16) LimitMask = uint16_t(LimitMask | 1u << q.D(0));
        return Ack();
    case 0x090B:
        if (q.D(0) >= 18) return Refuse();
        Limits[q.D(0)].V2 = int16_t(Word(q.D(3), q.D(4)));
        return Ack();

    // ---- factory data, restart ----
    case 0x0507: case 0x0509: return GuardOk(q.D(1), q.D(2)) ? Ack() : Refuse();
    case 0x050A:
        SnFlag = q.D(0);
        SerialNumber = uint32_t(q.D(1)) | uint32_t(q.D(2)) << 8 | uint32_t(q.D(3)) << 16 | uint32_t(q.D(4)) << 24;
        return Ack();
    case 0x050B: IdType = Word(q.D(1), q.D(2)); return Ack();
    case 0x0502: // restart: no reply
        // The guard decides only whether the restart is counted; the caller gets no reply either
        // way.
        if (GuardOk(q.D(1), q.D(2))) ++Restarts;
        return std::nullopt;

    // ---- erase ----
    case 0x0A01: case 0x0A02: return Ack();
    case 0x0A06:
        if (!GuardOk(q.D(4), q.D(3))) return Refuse();
        // Records the page while EraseOrder has room. The counter below goes on regardless, so it
        // gives the number of erases even when the list is full.
        if (ErasedPages < int(EraseOrder.size())) EraseOrder[size_t(ErasedPages)] = Word(q.D(1), q.D(2));
        ++ErasedPages;
        FPolls = 0;
        return Ack();
    case 0x0A03:
        ++FPolls;
        // The current poll is already counted: PollsUntilReady = 3 gives busy, busy, ready. With 0
        // or less the erase never reports ready.
        return Reply(PollsUntilReady > 0 && FPolls >= PollsUntilReady ? 0x80 : 0x00, F, F, F, F, F);

    default:
        return TSimCrc8Model::Answer(q, Line);
    }
}

// Overwrites the settings listed here and leaves the rest, such as the erase and restart counters.
// Channel flags are only switched on, so flags set earlier remain.
void FillQirTaSample(TSimQirTa& m)
{
    m.SerialNumber = 200777;
    m.SnFlag = 1;
    m.IdType = 2;
    m.Rtc = 1;
    // Request 2/0 sends this word high byte first, so it appears as 01 in byte 5 and 00 in byte 6.
    m.State = 0x0100;
    m.RecCtrl = 0;
    m.LastPage = 1234;
    m.StartPage = 7;
    m.StopPage = 1233;
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 16, 17}) m.ChPresent[size_t(c)] = true;
    // Indexed by channel number; the four channels not marked present above (8, 13, 14 and 15)
    // hold 0.
    const int16_t ch[18] = {9487, 250, 16432, 16404, 16458, 3935, 2505, 1031, 0, 413, 430, 20, 30, 0, 0, 0, 1, 2669};
    for (int i = 0; i < 18; ++i) m.Ch[size_t(i)] = ch[i];
    m.Config = 0x02; // cINT_MS_TC
    // Names and units are padded to four characters, because the replies read all four without
    // checking the length.
    m.Analog[0] = {3, "Pmp1", "bar ", 0.5f, 2.0f};
    m.Analog[1] = {2, "  A2", "mV  ", 0, 1};
    m.Analog[2] = {1, "Flow", "l/h ", -1.25f, 0.25f};
    m.Analog[3] = {4, "Lvl ", "m   ", 0, 0.001953125f};
    // These numbers need few mantissa bits, so they pass through the 3-byte float unchanged and
    // can be compared exactly.
    const float acc[6] = {-0.25f, 0.00390625f, 0.125f, 0.0078125f, 0, 0.001953125f};
    for (int i = 0; i < 6; ++i) {
        m.Acc[size_t(2 + i)] = acc[i];
        // The second block holds twice the first, so reading the wrong block shows up wherever the
        // value is not 0.
        m.Acc[size_t(14 + i)] = acc[i] * 2;
    }
    // Name, calibration date 2024-03-15, flags (RH), remark.
    m.TextArea = std::string("Lager 7     ") + char(24) + char(2) + char(14) + char(1) + "ok-2024 ";
    // Set and actual value of the low point, then of the high point.
    m.CalRh = {1000, 1100, 9000, 8800};
    // Bits 0 and 5, matching the two limits filled in below; mask and entries have to be changed
    // together.
    m.LimitMask = 0x0021;
    m.Limits[0] = {EncodeLimitCode(2, 1), 9000, 11000};
    m.Limits[5] = {EncodeLimitCode(1, 2), 3000, 7000};
    m.StdMask = 0x00FF;
    m.StdRate = 60;
    m.FastMode = 1;
    m.FastMask = 7;
    m.FastRate = 3;
    m.LimitOn = 32;
    m.LimitOff = 16;
    m.StartMode = 2;
    m.StopMode = 2;
    m.RecOpt = 1;
    // The order is minute, hour, day - 1, month - 1, year - 2000, so 14 and 5 stand for 15 June.
    m.StartTime = {0, 12, 14, 5, 30};  // 2030-06-15 12:00
    m.StopTime = {30, 8, 0, 6, 30};    // 2030-07-01 08:30
    m.Options = 5;
    m.Accu = 2200;
    m.AinPretime = 300;
}

} // namespace sim
