/*
 * Serves a logger's requests from a settings image held in the members of TSimQirWe. Answer splits
 * each request into command and sub-command, then packs image fields into a reply or stores the
 * request's data bytes back into the same fields, so a later read shows what was written. Writes
 * to protected fields need their block opened first by a guarded request, and the open state lasts
 * until a close or a restart. Requests the switch leaves unanswered go on to TSimCrc8Model.
 * TSimQirWeLogger looks at the status of the finished reply and does the actual recording and
 * erasing.
 */
#include "sim/SimQirWe.h"
#include "sim/SimClock.h"

#include <bit>

#include "device/DeviceConstants.h"
#include "device/uCommThreadCrc8.h"
#include "device/uQirClock.h"
#include "foundation/uDateTime.h"

namespace sim {

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
// Low byte first: Word(0x34, 0x12) is 0x1234, as the shift binds tighter than the or.
uint16_t Word(uint8_t lo, uint8_t hi) { return static_cast<uint16_t>(lo | hi << 8); }
uint32_t Long(const TSimRequest& q)
{
    // Data byte 0 is left out because it carries an index in the requests that use this. The casts
    // come before the shifts, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return uint32_t(q.D(1)) | uint32_t(q.D(2)) << 8 | uint32_t(q.D(3)) << 16 | uint32_t(q.D(4)) << 24;
}
// Reinterprets the bits and converts nothing: data bytes 00 00 80 3F give 0x3F800000, which is
// 1.0.
float Single(const TSimRequest& q) { return std::bit_cast<float>(Long(q)); }

// The four bytes of a Single, lowest first, at b3..b6.
void PutSingle(TBytes& r, float v)
{
    const auto b = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) r[size_t(3 + i)] = uint8_t(b >> (8 * i));
}

// Checks data bytes 1 and 2 only, which leaves byte 0 free for a block number. The page erase 10/6
// has its page number there, so it compares bytes 3 and 4 itself.
bool Guard(const TSimRequest& q, uint8_t a, uint8_t b) { return q.D(1) == a && q.D(2) == b; }
} // namespace

// Filler of the reply bytes that carry nothing (see the header).
constexpr uint8_t F = 0xEE;

TSimQirWe::TSimQirWe()
{
    IdClass = 0x6605;
    IdVersion = 0x0203;
    IdVersionPc = 0x010E;
    // 48 bytes make twelve slots of four: 4/5 writes slots 0-5 (bytes 0-23) and 15/20 writes slots
    // 6-11 (bytes 24-47). Both index the string directly, so it must keep this length.
    TextArea = std::string(48, ' ');
    // Distinct values from 100 to 114 show which channel a reply came from, and keep a 2/2 reply
    // for valid channels from being all 0, which would count as no reply.
    for (size_t i = 0; i < Values.size(); ++i) Values[i] = int16_t(100 + i);
}

TBytes TSimQirWe::Ack() const { return Reply(F, F, F, F, F, F); }

std::array<uint8_t, 6> TSimQirWe::ClockNow() const
{
    // The simulated time is in days, hence the division. Only the offset is stored, so the clock
    // keeps running between requests.
    return ClockReply(SimNow() + ClockOffsetSec / 86400.0);
}

// Field 0 name, 1 unit, 2 format and gain, 3 option and offset.
TBytes TSimQirWe::LayerReply(const TLayer& l, int Field) const
{
    TBytes r = Reply(F, F, F, F, F, F);
    switch (Field) {
    case 0:
    case 1: {
        const std::string& s = Field == 0 ? l.Name : l.Unit;
        // Texts shorter than six characters are padded with blanks, longer ones are cut.
        for (size_t i = 0; i < 6; ++i) r[1 + i] = i < s.size() ? uint8_t(s[i]) : ' ';
        break;
    }
    case 2: r[1] = l.Fmt; PutSingle(r, l.Gain); break;
    default: r[1] = l.Option; PutSingle(r, l.Ofs); break;
    }
    return r;
}

// Field 0 format and name 0-2, 1 option and name 3-5, 2 unit 0-2, 3 unit 3-5, 4 gain, 5 offset.
bool TSimQirWe::SetLayer(TLayer& l, int Field, const TSimRequest& q) const
{
    // A request has room for three characters beside the format or option byte, so a name or unit
    // takes two writes, at 0 and at 3. The resize makes sure that all six positions exist,
    // whatever length a test has set.
    auto put = [&](std::string& s, size_t at) {
        s.resize(6, ' ');
        for (size_t i = 0; i < 3; ++i) s[at + i] = char(q.D(2 + int(i)));
    };
    switch (Field) {
    case 0: l.Fmt = q.D(1); put(l.Name, 0); return true;
    case 1: l.Option = q.D(1); put(l.Name, 3); return true;
    case 2: put(l.Unit, 0); return true;
    case 3: put(l.Unit, 3); return true;
    case 4: l.Gain = Single(q); return true;
    case 5: l.Ofs = Single(q); return true;
    default: return false;
    }
}

std::optional<TBytes> TSimQirWe::Answer(const TSimRequest& q, TSimLine& Line)
{
    const uint8_t d0 = q.D(0);
    // Null when data byte 0 is 15 or more. That is no error yet, because many commands use this
    // byte for something else; the channel commands refuse it themselves.
    TChannel* ch = d0 < Channels.size() ? &Channels[d0] : nullptr;
    // Block 0 covers the user text, the analog pretime and UserCfg, block 1 the Vw fields, block 2
    // the Base layer, block 3 the calibration points and block 4 the Disp layer.
    auto blockOpen = [&](int n) { return (OpenBlocks >> n) & 1; };
    // Factory block 1 covers the masks, IntCfg, FmAccu, the serial number and the factory text,
    // block 2 the Device layer. Both also need the internal access.
    auto factoryOpen = [&](int n) { return InternalOpen && ((OpenFactoryBlocks >> n) & 1); };
    const int sub = q.Sub();

    switch (q.Cmd()) {
    case 1:
        if (sub == 4) return Reply(Lo(Accu), Hi(Accu), Lo(IntCfg), Hi(IntCfg), F, F);
        break;
    case 2:
        switch (sub) {
        case 0: return Reply(F, F, F, F, F, State);
        case 2: {
            TBytes r = Reply();
            for (int i = 0; i < 3; ++i) {
                const uint8_t c = q.D(i);
                // An index outside the 15 channels reads as 0 and does not refuse the request, so
                // the other values of the triple still arrive.
                const auto v = uint16_t(c < Values.size() ? Values[c] : 0);
                r[size_t(1 + 2 * i)] = Lo(v);
                r[size_t(2 + 2 * i)] = Hi(v);
            }
            return r;
        }
        case 3: return Reply(Lo(StartPage), Hi(StartPage), Lo(StopPage), Hi(StopPage), F, F);
        }
        break;
    case 3:
        switch (sub) {
        case 0:
            if (d0 >= TaskMasks.size()) return Refuse();
            return Reply(F, F, F, F, Lo(TaskMasks[d0]), Hi(TaskMasks[d0]));
        case 1: {
            if (d0 >= Tmr.size()) return Refuse();
            const uint32_t t = Tmr[d0];
            // Lowest byte first: a Tmr of 5120 (0x1400) goes out as 00 14 00 00. TSimQirWeLogger
            // counts it in 1/512 s, so this is a sample every 10 seconds.
            return Reply(F, F, uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24));
        }
        case 2: return Reply(F, StartMode, StopMode, RecOpt, F, F);
        case 6: return Reply(VwMode, F, VwCtrl, VwView, VwChannel, F);
        case 7:
            if (d0 > 3) return Refuse();
            return Reply(F, F, VwViews[4 * d0], VwViews[4 * d0 + 1], VwViews[4 * d0 + 2], VwViews[4 * d0 + 3]);
        case 8: return Reply(AccMode, AccSpeed, F, F, F, F);
        case 10: // the rest means nothing without fast analog sampling
            if (AdcMode != 1) return Reply(AdcMode, F, F, F, F, F);
            return Reply(AdcMode, AdcFast, Lo(AdcRate), Hi(AdcRate), Lo(AdcPretime), Hi(AdcPretime));
        case 14: return Reply(F, F, Lo(UserCfg), Hi(UserCfg), F, F);
        }
        break;
    case 4:
        switch (sub) {
        case 0:
            if (d0 >= TaskMasks.size()) return Refuse();
            TaskCtrl[d0] = q.D(1);
            TaskMasks[d0] = Word(q.D(3), q.D(4));
            return Ack();
        case 1:
            if (d0 >= Tmr.size()) return Refuse();
            Tmr[d0] = Long(q);
            return Ack();
        case 2:
            StartMode = q.D(0);
            StopMode = q.D(1);
            RecOpt = q.D(2);
            return Ack();
        case 5: { // user part of the text area: slots 0-5
            if (!blockOpen(0) || d0 > 5) return Refuse();
            for (int i = 0; i < 4; ++i) TextArea[size_t(4 * d0 + i)] = char(q.D(1 + i));
            return Ack();
        }
        case 6:
            if (!blockOpen(1)) return Refuse();
            VwCtrl = q.D(1);
            VwView = q.D(2);
            VwChannel = q.D(3);
            return Ack();
        case 7:
            if (!blockOpen(1) || d0 > 3) return Refuse();
            for (int i = 0; i < 4; ++i) VwViews[size_t(4 * d0 + i)] = q.D(1 + i);
            return Ack();
        case 8: AccSpeed = q.D(1); return Ack();
        case 10:
            // Byte 0 selects the value: 0 sets the rate, which needs no open block and also
            // derives AdcFast; anything else sets the pretime and needs block 0. AdcMode is not
            // touched, so 3/10 shows the new rate only if the image has AdcMode at 1.
            if (d0 == 0) {
                AdcRate = Word(q.D(1), q.D(2));
                AdcFast = AdcRate != 0 ? 1 : 0;
                return Ack();
            }
            if (!blockOpen(0)) return Refuse();
            AdcPretime = Word(q.D(1), q.D(2));
            return Ack();
        case 12: QuendalSpeed = q.D(1); return Ack();
        case 14:
            if (!blockOpen(0)) return Refuse();
            UserCfg = q.D(1);
            return Ack();
        }
        break;
    case 5:
        switch (sub) {
        case 2: // restart: no reply
            // A wrong guard changes nothing, and the caller gets no reply either way; Restarts
            // tells the two apart. The settings survive a restart, but every block has to be
            // opened again.
            if (Guard(q, device::cGuardR1, device::cGuardR2)) {
                ++Restarts;
                OpenBlocks = 0;
                InternalOpen = false;
                OpenFactoryBlocks = 0;
            }
            return std::nullopt;
        case 5:
        case 4:
            // The range check comes first and keeps the shifts below within bits 0 to 4. Sub 5
            // opens and sub 4 closes; closing a block that is not open is refused.
            if (d0 > 4 || !Guard(q, device::cGuardB1, device::cGuardB2)) return Refuse();
            if (sub == 4 && !blockOpen(d0)) return Refuse();
            if (sub == 5) OpenBlocks = uint8_t(OpenBlocks | 1u << d0);
            else OpenBlocks = uint8_t(OpenBlocks & ~(1u << d0));
            return Ack();
        }
        break;
    case 6:
        switch (sub) {
        case 0:
            ++Starts;
            // 3 stands for a running recording and 1 for one waiting for its start, the same
            // values TSimQirWeLogger uses when it arms and begins.
            RecCtrl = StartMode == 1 ? 3 : 1;
            return Ack();
        case 1: RecCtrl = 0; return Ack();
        case 3:
            ++Measurements;
            LastMeasureMask = Word(q.D(1), q.D(2));
            return Ack();
        case 4: SwitchedOff = true; return Ack();
        }
        break;
    case 7:
        if (sub == 0) return Reply(Lo(ChannelMask), Hi(ChannelMask), F, F, F, F);
        if (!ch) return Refuse();
        if (sub == 1) return Reply(F, ch->Task, ch->Device.Option, F, F, F);
        if (sub >= 2 && sub <= 5) return LayerReply(ch->Info, sub - 2);
        if (sub >= 6 && sub <= 9) return LayerReply(ch->Device, sub - 6);
        break;
    case 8:
        // The masks span all channels, so this is answered before the check that byte 0 names a
        // channel.
        if (sub == 20) return Reply(F, F, Lo(LimitMask), Hi(LimitMask), Lo(LimitMask2), Hi(LimitMask2));
        if (!ch) return Refuse();
        switch (sub) {
        case 0: return LayerReply(ch->Base, 0);
        case 2: return LayerReply(ch->Base, 1);
        case 4: return LayerReply(ch->Base, 2);
        case 5: return LayerReply(ch->Base, 3);
        case 6: return LayerReply(ch->Disp, 0);
        case 8: return LayerReply(ch->Disp, 1);
        case 10: return LayerReply(ch->Disp, 2);
        case 11: return LayerReply(ch->Disp, 3);
        case 12: case 13: case 14: case 15: {
            // Bit 7 of the first byte is set while the calibration is off, and only sub 12 reports
            // it.
            TBytes r = Reply(sub == 12 ? (ch->CalOn ? 0x00 : 0x80) : F, F);
            const float p[4] = {ch->P1S, ch->P1I, ch->P2S, ch->P2I};
            PutSingle(r, p[sub - 12]);
            return r;
        }
        case 21:
            return Reply(ch->LimitCtrl, F, Lo(uint16_t(ch->Limit1)), Hi(uint16_t(ch->Limit1)),
                         Lo(uint16_t(ch->Limit2)), Hi(uint16_t(ch->Limit2)));
        }
        break;
    case 9:
        if (sub == 20) {
            // Only four bytes of 0xFF clear the masks; other data is acknowledged without effect.
            // The limit values of the channels stay as they are.
            if (q.D(1) == 0xFF && q.D(2) == 0xFF && q.D(3) == 0xFF && q.D(4) == 0xFF) LimitMask = LimitMask2 = 0;
            return Ack();
        }
        if (!ch) return Refuse();
        if (sub == 21) {
            // A limit pair takes two requests: byte 1 = 0 brings the control byte and the first
            // limit and sets the channel's mask bit, any other value brings the second limit
            // alone. Limits are signed: bytes CE FF make 0xFFCE, which is -50.
            if (q.D(1) == 0) {
                ch->LimitCtrl = q.D(2);
                ch->Limit1 = int16_t(Word(q.D(3), q.D(4)));
                LimitMask = uint16_t(LimitMask | 1u << d0);
            } else {
                ch->Limit2 = int16_t(Word(q.D(3), q.D(4)));
            }
            return Ack();
        }
        // The block is tested first, so a closed block leaves the layer unchanged.
        if (sub <= 5) return blockOpen(2) && SetLayer(ch->Base, sub, q) ? Ack() : Refuse();
        if (sub <= 11) return blockOpen(4) && SetLayer(ch->Disp, sub - 6, q) ? Ack() : Refuse();
        if (sub <= 16) {
            if (!blockOpen(3)) return Refuse();
            // Subs 15 and 16 both store P2I; they differ in that 15 switches the calibration off
            // and 16 switches it on.
            float* p[5] = {&ch->P1S, &ch->P1I, &ch->P2S, &ch->P2I, &ch->P2I};
            *p[sub - 12] = Single(q);
            if (sub >= 15) ch->CalOn = sub == 16;
            return Ack();
        }
        break;
    case 10:
        switch (sub) {
        case 1: case 2: return Ack();
        case 6: {
            // The guard pair stands in reverse order here compared with 15/6 and 15/7.
            if (q.D(3) != device::cGuardG2 || q.D(4) != device::cGuardG1) return Refuse();
            // TSimQirWeLogger takes this number as a block of eight pages, so 3 erases pages 24 to
            // 31. ErasedPages therefore counts requests.
            const int page = Word(q.D(1), q.D(2));
            if (FirstErasedPage < 0) FirstErasedPage = page;
            LastErasedPage = page;
            ++ErasedPages;
            // Each erase restarts the count of polls: with PollsUntilReady at 3, the first two
            // 10/3 requests answer 0x00 and the third 0x80.
            FPolls = 0;
            return Ack();
        }
        case 3:
            ++ErasePolls;
            ++FPolls;
            return Reply(PollsUntilReady > 0 && FPolls >= PollsUntilReady ? 0x80 : 0x00, F, F, F, F, F);
        }
        break;
    case 12:
        switch (sub) {
        case 0: {
            auto c = ClockNow();
            return Reply(c[0], c[1], c[2], c[3], c[4], c[5]);
        }
        case 3: return Reply(F, StartTime[0], StartTime[1], StartTime[2], StartTime[3], StartTime[4]);
        case 4: return Reply(F, StopTime[0], StopTime[1], StopTime[2], StopTime[3], StopTime[4]);
        }
        break;
    case 13:
        switch (sub) {
        case 0: { // set the clock; the seconds ride in the top bits of d1 and d2
            // Seconds need six bits, three above the hour and three above the day. For 14:xx:45 on
            // the 10th, d1 is 174 (5 * 32 + 14) and d2 is 169 (5 * 32 + 9), which gives 5 + 5 * 8
            // = 45.
            const int sec = (q.D(1) >> 5) | ((q.D(2) >> 5) << 3);
            double t = 0;
            if (!qirclock::TryEncode(q.D(4) + 2000, q.D(3) + 1, (q.D(2) & 31) + 1, q.D(1) & 31, q.D(0), sec, t))
                return Refuse();
            // Reached only if the time could be encoded; a refused request leaves the clock as it
            // was.
            ClockOffsetSec = (t - SimNow()) * 86400.0;
            return Ack();
        }
        // Stored unchecked. TSimQirWeLogger::TimeCount later returns -1 for a time that cannot be
        // encoded.
        case 2: for (int i = 0; i < 5; ++i) StartTime[size_t(i)] = q.D(i); return Ack();
        case 4: for (int i = 0; i < 5; ++i) StopTime[size_t(i)] = q.D(i); return Ack();
        }
        break;
    case 15:
        switch (sub) {
        case 0:
            // The guard pair opens the internal access, five zero bytes close it together with the
            // factory blocks, and anything else is refused without a change.
            if (Guard(q, device::cGuardI1, device::cGuardI2)) InternalOpen = true;
            else if (q.D(0) == 0 && q.D(1) == 0 && q.D(2) == 0 && q.D(3) == 0 && q.D(4) == 0) {
                InternalOpen = false;
                OpenFactoryBlocks = 0;
            } else return Refuse();
            return Ack();
        case 1:
            if (!InternalOpen) return Refuse();
            return Reply(F, F, Lo(HwMask), Hi(HwMask), Lo(ActiveMask), Hi(ActiveMask));
        case 3:
            if (!InternalOpen) return Refuse();
            return Reply(F, F, Lo(IntCfg), Hi(IntCfg), Lo(FmAccu), Hi(FmAccu));
        case 7:
        case 6:
            if (!InternalOpen || (d0 != 1 && d0 != 2) || !Guard(q, device::cGuardG1, device::cGuardG2))
                return Refuse();
            if (sub == 6 && !factoryOpen(d0)) return Refuse();
            if (sub == 7) OpenFactoryBlocks = uint8_t(OpenFactoryBlocks | 1u << d0);
            else OpenFactoryBlocks = uint8_t(OpenFactoryBlocks & ~(1u << d0));
            return Ack();
        case 2:
            if (!factoryOpen(1)) return Refuse();
            HwMask = Word(q.D(1), q.D(2));
            ActiveMask = Word(q.D(3), q.D(4));
            return Ack();
        case 4:
            if (!factoryOpen(1)) return Refuse();
            IntCfg = Word(q.D(1), q.D(2));
            FmAccu = Word(q.D(3), q.D(4));
            return Ack();
        case 5:
            if (!factoryOpen(1)) return Refuse();
            SerialNumber = Long(q);
            return Ack();
        case 20: // factory part of the text area: slots 6-11
            if (!factoryOpen(1) || d0 < 6 || d0 > 11) return Refuse();
            for (int i = 0; i < 4; ++i) TextArea[size_t(4 * d0 + i)] = char(q.D(1 + i));
            return Ack();
        case 11: case 12: case 13: case 14: case 15: case 16:
            if (!factoryOpen(2) || !ch) return Refuse();
            // The result can be ignored, as subs 11 to 16 map to the fields 0 to 5 that SetLayer
            // accepts.
            SetLayer(ch->Device, sub - 11, q);
            return Ack();
        }
        break;
    }
    // Reached by a break or an unlisted command; refusals above return at once and do not get
    // here.
    return TSimCrc8Model::Answer(q, Line);
}

} // namespace sim
