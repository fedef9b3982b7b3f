/*
 * Answers the requests of a simulated radio base station and of the sensors in its slots, and
 * builds two ready-made set-ups. Answer first lets a due registration happen, then tries the base
 * station's own requests, then slot state and transfer, and last those that need a registered
 * sensor. Nothing runs in the background: registration and transfers move on only when a request
 * arrives. Sensor writes collect in FPending, and EndTransfer copies them into the slot once its
 * polls are used up. The bookkeeping vectors run parallel to the public Slots and are brought to
 * its length before they are indexed.
 */
#include "sim/SimQirXa.h"
#include "sim/SimClock.h"

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "device/uQirXa.h"
#include "device/uQirXaProtocol.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {
uint8_t Lo(uint32_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint32_t w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
uint8_t ByteOf(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

// Folds command and sub-command into one number that can serve as a case label: 7/0 gives 7 * 256
// + 0 = 1792. It must stay the same formula as key in Answer.
constexpr int Key(qirxa::TRequest r) { return r.Cmd * 256 + r.Sub; }

// A reply of eight zero bytes counts as none on the line, so the bytes a reply
// leaves undefined carry this filler.
constexpr uint8_t F = 0xEE;

// Low byte first; r must reach at least to pos + 1.
void PutWord(TBytes& r, int pos, uint16_t w)
{
    r[size_t(pos)] = Lo(w);
    r[size_t(pos) + 1] = Hi(w);
}
} // namespace

TSimQirXa::TSimQirXa()
{
    IdClass = qirxa::cQirXaClass;
    IdVersion = 0x0102;
    IdVersionPc = qirxa::cQirXaVersionPc;
}

TBytes TSimQirXa::Ack() const { return Reply(F, F, F, F, F, F); }

// Slots is public and can be resized from outside, so the parallel vectors are fitted on demand.
// Entries that remain keep their contents; new ones start with -1 polls, since 0 would mean a
// transfer about to end.
void TSimQirXa::KeepBookOfSlots()
{
    const size_t n = Slots.size();
    if (FPending.size() != n) {
        FPending.resize(n);
        FPollsLeft.resize(n, -1);
        FKind.resize(n, 0);
        FStateBefore.resize(n, 0);
    }
}

// Gives nullptr for a slot number past the end. A non-null result also means that the same index
// is valid in the bookkeeping vectors.
TSimQirXa::TSlot* TSimQirXa::SlotOf(const TSimRequest& Req)
{
    if (Req.D(0) >= Slots.size()) return nullptr;
    KeepBookOfSlots();
    return &Slots[Req.D(0)];
}

void TSimQirXa::RegisterAgain()
{
    // Runs once per reset: the time is cleared before the work, so later requests return here
    // until another reset sets it.
    if (FRegisterAt < 0 || SimNow() < FRegisterAt) return;
    FRegisterAt = -1;
    KeepBookOfSlots();
    // Those heard leave their slots first, so that two sensors may swap frames.
    std::vector<std::pair<size_t, TSlot>> heard;
    for (size_t i = 0; i < Slots.size(); ++i) {
        TSlot& s = Slots[i];
        // Only slots at state 0 take part; a sensor with link quality 0 or switched off is left in
        // place, unregistered.
        if (!s.HasSensor() || s.SwitchedOff || s.LinkQuality == 0 || s.State != 0) continue;
        heard.emplace_back(i, s);
        s = TSlot{};
    }
    std::vector<std::pair<size_t, TSlot>> unheard;
    for (auto& [from, s] : heard) {
        // With frames 1 and 0 in slots 0 and 1, both slots are empty by now, so each sensor finds
        // its new one free. When two want the same frame, the one from the lower slot gets it.
        const size_t to = s.Frame;
        if (to >= Slots.size() || Slots[to].HasSensor()) {
            unheard.emplace_back(from, s); // its frame is not one of this base station's, or taken
            continue;
        }
        Slots[to] = s;
        Slots[to].State = qirxa::cSlotRegistered;
        // Pending writes belong to the sensor that was here before; they must not reach the
        // newcomer with its next transfer.
        FPending[to] = {};
        FPollsLeft[to] = -1;
    }
    // A sensor that is not heard stays where it was, unregistered, while that
    // slot is free; one whose frame clashes with another's is lost to the base station.
    for (auto& [from, s] : unheard)
        if (!Slots[from].HasSensor()) Slots[from] = s;
}

// Called by the poll that finds no polls left. The kind noted at the start decides which group of
// pending values is taken, and the whole group is copied, including those not written since, which
// hold an earlier write or 0.
void TSimQirXa::EndTransfer(size_t i)
{
    TSlot& s = Slots[i];
    const TPending& p = FPending[i];
    FPollsLeft[i] = -1;
    // The base station cannot reach a sensor it does not hear.
    const uint8_t result = s.LinkQuality == 0 ? cTransferFailed : TransferResult;
    s.State = result;
    if (result != qirxa::cSlotTransferOk) return;
    switch (FKind[i]) {
    case qirxa::cTransferIdentity:
        s.Serial = p.Serial;
        s.Type = p.Type;
        break;
    case qirxa::cTransferTiming:
        s.Frame = p.Frame;
        s.PowerOff = p.PowerOff;
        break;
    case qirxa::cTransferCal:
        for (size_t c = 0; c < s.Channels.size(); ++c) {
            s.Channels[c].P1Soll = p.Points[c][0];
            s.Channels[c].P1Ist = p.Points[c][1];
            s.Channels[c].P2Soll = p.Points[c][2];
            s.Channels[c].P2Ist = p.Points[c][3];
        }
        break;
    default:
        break;
    }
}

std::optional<TBytes> TSimQirXa::Answer(const TSimRequest& q, TSimLine& Line)
{
    using namespace qirxa;
    const int key = q.Cmd() * 256 + q.Sub();
    auto guard = [&] { return q.D(1) == device::cGuardG1 && q.D(2) == device::cGuardG2; };
    // Must come before the slots are looked at, so that this very request sees the sensors whose
    // time has come.
    RegisterAgain();

    // Requests of the base station itself.
    switch (key) {
    case Key(req::SlotCount):
        return Reply(static_cast<uint8_t>(Slots.size()), ChannelNumbers, F, F, F, F);
    case Key(req::ResetRadio):
        // The sensors must register again: those in reach do so once they are heard.
        ++Resets;
        KeepBookOfSlots();
        for (size_t i = 0; i < Slots.size(); ++i) {
            Slots[i].State = 0;
            // A transfer under way is dropped, and its values are not taken.
            FPollsLeft[i] = -1;
        }
        // SimNow counts days, so 2 s become 2 / 86400. Another reset before that time starts the
        // wait anew.
        FRegisterAt = SimNow() + RegisterSeconds / 86400.0;
        return Ack();
    case Key(req::SwitchOff):
        ++SwitchOffs;
        SwitchOffParam = q.D(1);
        for (auto& s : Slots)
            if (s.HasSensor()) s.SwitchedOff = true;
        return Ack();
    case Key(req::FactoryOpen):
        if (!guard()) return Refuse();
        FFactoryOpen = true;
        return Ack();
    case Key(req::WriteBaseSerial):
        if (!FFactoryOpen) return Refuse();
        SerialNumber = BytesToLong(q.D(4), q.D(3), q.D(2), q.D(1));
        return Ack();
    case Key(req::FactoryClose):
        if (!guard()) return Refuse();
        FFactoryOpen = false;
        return Ack();
    default:
        break;
    }

    const bool sensorRequest = q.Cmd() == 2 || q.Cmd() == 6 || q.Cmd() == 7 || q.Cmd() == 8 || q.Cmd() == 9;
    if (!sensorRequest) return TSimCrc8Model::Answer(q, Line);
    // Null for a slot past the end, so each use of s, i or channel below must follow a check of s.
    TSlot* s = SlotOf(q);
    const size_t i = q.D(0);
    auto channel = [&](uint8_t c) -> TChannel* { return c < s->Channels.size() ? &s->Channels[c] : nullptr; };

    switch (key) {
    case Key(req::SlotState):
        if (!s) return Refuse();
        // With TransferPolls 2 the first two polls report the transfer as running and leave 1,
        // then 0; the third ends it and reports the result.
        if (FPollsLeft[i] > 0) {
            --FPollsLeft[i];
            ++StatePolls;
            return Reply(cSlotTransferring, F, F, F, F, F);
        }
        if (FPollsLeft[i] == 0) EndTransfer(i);
        return Reply(s->State, F, F, F, F, F);
    case Key(req::Transfer):
        if (!s) return Refuse();
        if (q.D(1) == cTransferNormal) {
            // Ignored, though acknowledged, while polls are left. State 0 stays 0, so a slot
            // unregistered by a reset does not come back this way.
            if (FPollsLeft[i] < 0 && s->State != 0) s->State = FStateBefore[i];
        } else {
            TransferKinds.push_back(q.D(1));
            FKind[i] = q.D(1);
            FStateBefore[i] = s->State;
            s->State = cSlotTransferring;
            FPollsLeft[i] = TransferPolls;
        }
        return Ack();
    default:
        break;
    }

    // Everything else goes to a registered sensor.
    if (!s || s->State != cSlotRegistered) return Refuse();
    TPending& p = FPending[i];
    switch (key) {
    case Key(req::SensorClass): {
        TBytes r = Reply(F, F);
        PutWord(r, 3, s->IdClass);
        PutWord(r, 5, s->IdVersion);
        return r;
    }
    case Key(req::SensorIdentity):
        return Reply(F, s->Type, ByteOf(s->Serial, 0), ByteOf(s->Serial, 1), ByteOf(s->Serial, 2),
                     ByteOf(s->Serial, 3));
    case Key(req::PowerOff):
        return Reply(F, F, Lo(s->PowerOff), Hi(s->PowerOff), F, F);
    case Key(req::ChannelMasks):
        return Reply(F, F, Lo(s->ChannelMask), Hi(s->ChannelMask), Lo(s->ActiveMask), Hi(s->ActiveMask));
    case Key(req::CalMask):
        return Reply(F, F, Lo(s->CalMask), Hi(s->CalMask), F, F);
    case Key(req::ChannelType): {
        TChannel* c = channel(q.D(1));
        if (!c) return Refuse();
        return Reply(F, F, F, c->Type, F, F);
    }
    case Key(req::CalPoint1):
    case Key(req::CalPoint2): {
        TChannel* c = channel(q.D(1));
        if (!c) return Refuse();
        const bool first = key == Key(req::CalPoint1);
        const uint16_t set = static_cast<uint16_t>(first ? c->P1Soll : c->P2Soll);
        const uint16_t act = static_cast<uint16_t>(first ? c->P1Ist : c->P2Ist);
        return Reply(F, F, Lo(set), Hi(set), Lo(act), Hi(act));
    }
    case Key(req::LinkQuality):
        return Reply(s->LinkQuality, F, F, F, F, F);
    case Key(req::Trigger):
        ++s->Triggers;
        return Ack();
    case Key(req::Values): {
        TBytes r = Reply();
        for (int k = 0; k < 3; ++k) {
            // A channel number above 15 yields the value 0 instead of a refusal. The words go to
            // bytes 1, 3 and 5.
            TChannel* c = channel(q.D(1 + k));
            PutWord(r, 1 + 2 * k, static_cast<uint16_t>(c ? c->Value : 0));
        }
        return r;
    }
    case Key(req::WriteSerial):
        p.Serial = BytesToLong(q.D(4), q.D(3), q.D(2), q.D(1));
        return Ack();
    case Key(req::WriteType):
        p.Type = q.D(1);
        return Ack();
    case Key(req::WriteFrame):
        p.Frame = q.D(1);
        return Ack();
    case Key(req::WritePowerOff):
        p.PowerOff = BytesToWord(q.D(4), q.D(3));
        return Ack();
    case Key(req::WriteP1Soll):
    case Key(req::WriteP1Ist):
    case Key(req::WriteP2Soll):
    case Key(req::WriteP2Ist): {
        if (q.D(1) >= p.Points.size()) return Refuse();
        // The distance from WriteP1Soll picks column 0 to 3, the order in which EndTransfer reads
        // them, so the four sub-commands must stay consecutive.
        p.Points[q.D(1)][size_t(q.Sub() - req::WriteP1Soll.Sub)] = BytesToSmallint(q.D(4), q.D(3));
        return Ack();
    }
    default:
        return Refuse();
    }
}

std::shared_ptr<TSimQirXa> MakeQirXaSystem(uint32_t Serial, size_t Slots)
{
    auto m = std::make_shared<TSimQirXa>();
    m->SerialNumber = Serial;
    m->ChannelNumbers = 4;
    // At least four, because slots 2 and 3 are filled below.
    m->Slots.resize(std::max<size_t>(Slots, 4));

    TSimQirXa::TSlot& rh = m->Slots[0];
    rh.State = qirxa::cSlotRegistered;
    rh.Type = 1;
    rh.Serial = 310001;
    rh.IdClass = 0x6609;
    rh.IdVersion = 0x0103;
    // Bits 1 and 2, matching Channels[1] and Channels[2]; CalMask 0x0004 marks channel 2 alone.
    rh.ChannelMask = 0x0006;
    rh.ActiveMask = 0x0006;
    rh.CalMask = 0x0004;
    rh.PowerOff = 600;
    rh.Frame = 0; // each sensor in the slot of its frame
    rh.LinkQuality = 87;
    // In sixteenths of a degree: 0x0170 is 368, and 368 / 16 = 23.0.
    rh.Channels[1] = {0, 0x0170};                       // T 23.0 °C
    rh.Channels[2] = {1, 4870, 5000, 4900, 8000, 7950}; // RH 48.70 %rH, adjusted

    TSimQirXa::TSlot& acc = m->Slots[2];
    acc.State = qirxa::cSlotRegistered;
    acc.Type = 3;
    acc.Serial = 310002;
    acc.IdClass = 0x660A;
    acc.IdVersion = 0x0100;
    acc.ChannelMask = 0x000F;
    acc.ActiveMask = 0x0001;
    acc.PowerOff = 300;
    acc.Frame = 2;
    acc.LinkQuality = 64;
    acc.Channels[0] = {qirxa::cDeviceTypeAcceleration, 0x3C18}; // -1.000 g

    TSimQirXa::TSlot& idle = m->Slots[3];
    idle.State = qirxa::cSlotRegistered;
    idle.Type = 0;
    idle.Serial = 310003;
    idle.IdClass = 0x6609;
    idle.IdVersion = 0x0101;
    idle.ChannelMask = 0x0001;
    idle.ActiveMask = 0x0000;
    idle.PowerOff = 60;
    idle.Frame = 3;
    idle.LinkQuality = 12;
    idle.Channels[0] = {0, 0x0190}; // 25 °C, switched off
    return m;
}

std::shared_ptr<TSimQirXa> MakeQirXaPair(uint32_t Serial, size_t Slots)
{
    auto m = MakeQirXaSystem(Serial);
    // Cutting to two first removes the sensors in slots 2 and 3; growing again then adds empty
    // slots. A single resize to 4 would keep them.
    m->Slots.resize(2);
    m->Slots.resize(std::max<size_t>(Slots, 2));
    TSimQirXa::TSlot& far = m->Slots[1];
    far = {};
    far.State = qirxa::cSlotRegistered;
    far.Type = 0;
    far.Serial = 310004;
    far.IdClass = 0x6609;
    far.IdVersion = 0x0101;
    far.ChannelMask = 0x0002;
    far.ActiveMask = 0x0002;
    far.PowerOff = 60;
    far.Frame = 1;
    // Starts out registered, so its values can be read, but a transfer to it fails and after a
    // reset it does not register again.
    far.LinkQuality = 0;
    far.Channels[1] = {0, 0x00F0}; // 15 °C, not heard
    return m;
}

} // namespace sim
