/*
 * Carries out one job per thread start as a chain of requests to the base station. Each Ask sends
 * one request, and the Rx calls after it read that request's reply, so a reply has to be used or
 * saved before the next Ask. Results go straight into the CurrentQirXa object with no working
 * copy, so a job that fails midway leaves what it stored up to then. Writes to a sensor first hand
 * the values to the base station and then wait in WaitTransfer.
 */
#include "device/uSetupCommThreadQirXa.h"

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "foundation/uClock.h"
#include "foundation/uExceptions1V0.h"

#include <memory>
#include <string>
#include <utility>

namespace qirxa {

namespace {

// The jobs that use FSensorIDX. A new job that calls Sensor() belongs here too, otherwise a stale
// index is noticed only after Identify has talked to the base station.
bool IsSensorJob(int Job)
{
    return Job == cJobWriteSensorIdentity || Job == cJobWriteSensorTiming || Job == cJobReadSensorValues ||
           Job == cJobWriteSensorCal;
}

} // namespace

void TSetupCommThread_QirXa::Start(int iCmd, int SensorIDX)
{
    // Stored before the thread starts, because the job may read it at once.
    FSensorIDX = SensorIDX;
    crc8::TCommThread::Start(iCmd);
}

void TSetupCommThread_QirXa::Ask(TRequest R, uint8_t D0, uint8_t D1, uint8_t D2, uint8_t D3, uint8_t D4)
{
    Command8(R.Cmd, R.Sub, D0, D1, D2, D3, D4);
}

TQirSensor& TSetupCommThread_QirXa::Sensor() const
{
    TQirSensor* s = CurrentQirXa().GetItem(FSensorIDX);
    if (!s) throw EQir(4, "sensor index " + std::to_string(FSensorIDX));
    return *s;
}

void TSetupCommThread_QirXa::ExecuteCmd()
{
    // A stale index is refused before the base station hears anything.
    if (IsSensorJob(FiCmd)) Sensor();
    Identify();
    switch (FiCmd) {
    case cJobReadSensors: ReadSensors(); break;
    case cJobResetRadio: Ask(req::ResetRadio); break;
    case cJobReadAllValues: ReadAllValues(); break;
    case cJobWriteSensorIdentity: WriteSensorIdentity(); break;
    case cJobWriteSensorTiming: WriteSensorTiming(); break;
    case cJobReadSensorValues: MeasureSensor(Sensor()); break;
    case cJobWriteSensorCal: WriteSensorCal(); break;
    case cJobSwitchOff: SwitchOff(); break;
    case cJobWriteBaseSerial: WriteBaseSerial(); break;
    default: crc8::TCommThread::ExecuteCmd(); // unknown job: EQir 4
    }
}

void TSetupCommThread_QirXa::Identify()
{
    TQir& q = CurrentQirXa();
    ReadIdentity(q.ID_CLASS, q.ID_VER, q.ID_VER_PC);
    // Class and PC version decide; ID_VER is read but not tested.
    if (!IsKnownDeviceVersion(q.ID_CLASS, q.ID_VER_PC)) throw EQir(30);
}

void TSetupCommThread_QirXa::ReadSensors()
{
    TQir& q = CurrentQirXa();
    // Emptied before the first request, so a failure further on leaves an empty or partly filled
    // list, not the previous one.
    q.Clear();
    Ask(req::BaseSerial);
    q.SN = RxLong(1);
    Ask(req::SlotCount);
    const int slots = RxByte(1);
    const int channelNumbers = RxByte(2);
    for (int i = 0; i < slots; ++i) {
        const uint8_t slot = static_cast<uint8_t>(i);
        Ask(req::SlotState, slot);
        const uint8_t state = RxByte(1);
        // Skipped slots make list index and slot number differ: with only slots 0 and 3 registered
        // the list holds two sensors. Requests therefore take nSensor, never the list index.
        if (state != cSlotRegistered) continue;
        auto s = std::make_unique<TQirSensor>();
        s->nSensor = slot;
        s->nState = state;
        Ask(req::SensorIdentity, slot);
        s->nType = RxByte(2);
        s->nSN = RxLong(3);
        Ask(req::PowerOff, slot);
        s->nPoweroff = RxWord(3);
        Ask(req::SensorClass, slot);
        s->id_class = RxWord(3);
        s->id_version = RxWord(5);
        q.Add(std::move(s));
    }
    for (int k = 0; k < q.Count(); ++k) {
        TQirSensor& s = *q.GetItem(k);
        ReadChannels(s, channelNumbers);
        ReadCalPoints(s);
    }
}

void TSetupCommThread_QirXa::ReadChannels(TQirSensor& s, int ChannelNumbers)
{
    // The pseudo channel for the radio state must be added first: ReadAllValues writes to item 0,
    // and the other methods take the real channels from item 1 on.
    auto rf = std::make_unique<TQirChannel>();
    rf->nType = ctRfState;
    s.Add(std::move(rf));
    Ask(req::ChannelMasks, s.nSensor);
    s.channelmask = RxWord(3);
    s.activemask = RxWord(5);
    // A channel is listed only when both masks have its bit: 0x0007 and 0x0005 give 0x0005, so
    // channels 0 and 2.
    const uint16_t present = s.channelmask & s.activemask;
    // The masks are words: channel numbers from 16 on have no bit.
    for (int c = 0; c < ChannelNumbers && c < 16; ++c) {
        if (!(present & (1u << c))) continue;
        Ask(req::ChannelType, s.nSensor, static_cast<uint8_t>(c));
        auto ch = std::make_unique<TQirChannel>();
        const uint8_t type = RxByte(4);
        ch->nType = type == cDeviceTypeAcceleration ? uint16_t(ctAcceleration) : uint16_t(type);
        ch->nChannel = static_cast<uint8_t>(c);
        s.Add(std::move(ch));
    }
}

void TSetupCommThread_QirXa::ReadCalPoints(TQirSensor& s)
{
    Ask(req::CalMask, s.nSensor);
    s.calmask = RxWord(3);
    for (int k = 1; k < s.Count(); ++k) {
        TQirChannel& ch = *s.GetItem(k);
        // The mask bit goes by channel number, not by position in the sensor's list. Without a set
        // bit the points are not requested.
        ch.bCal = ch.nChannel < 16 && (s.calmask & (1u << ch.nChannel)) != 0;
        if (!ch.bCal) continue;
        Ask(req::CalPoint1, s.nSensor, ch.nChannel);
        ch.P1soll = RxSmallint(3);
        ch.P1ist = RxSmallint(5);
        Ask(req::CalPoint2, s.nSensor, ch.nChannel);
        ch.P2soll = RxSmallint(3);
        ch.P2ist = RxSmallint(5);
        ch.CalcAB();
    }
}

void TSetupCommThread_QirXa::ReadAllValues()
{
    TQir& q = CurrentQirXa();
    for (int k = 0; k < q.Count(); ++k) {
        TQirSensor& s = *q.GetItem(k);
        if (s.Count() == 0) continue;
        Ask(req::LinkQuality, s.nSensor);
        // A quality of 0 is stored like any other value and the poll goes on, whereas
        // MeasureSensor gives up on it.
        s.GetItem(0)->iValue = RxByte(1);
        // Elapsed ticks, so that the wrap of the 32-bit tick count does not stop
        // the triggers.
        const uint32_t now = static_cast<uint32_t>(Clock().NowMs());
        // With lastTime 4294967000 and now 1800 the unsigned difference is 2096, so a trigger is
        // sent. A difference of exactly 2000 sends none.
        if (now - s.lastTime > cTriggerIntervalMs) {
            Ask(req::Trigger, s.nSensor);
            s.lastTime = now;
        }
        ReadSensorValues(s);
    }
}

// One request covers items 1 to 3 of the sensor's list. For a missing item channel number 0 is
// sent and its part of the reply is ignored; the values are words at reply positions 1, 3 and 5.
void TSetupCommThread_QirXa::ReadSensorValues(TQirSensor& s)
{
    uint8_t ch[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (TQirChannel* c = s.GetItem(i + 1)) ch[i] = c->nChannel;
    Ask(req::Values, s.nSensor, ch[0], ch[1], ch[2]);
    for (int i = 0; i < 3; ++i)
        if (TQirChannel* c = s.GetItem(i + 1)) c->iValue = RxSmallint(static_cast<uint16_t>(1 + 2 * i));
}

void TSetupCommThread_QirXa::MeasureSensor(TQirSensor& s)
{
    // The base station answers for a sensor it cannot hear with what it heard
    // last; a measurement of it fails as a write to it does.
    Ask(req::LinkQuality, s.nSensor);
    if (RxByte(1) == 0) throw EQir(44, "slot " + std::to_string(s.nSensor) + " out of radio reach");
    ReadSensorValues(s);
}

void TSetupCommThread_QirXa::WaitTransfer(const TQirSensor& s, uint8_t Kind)
{
    Ask(req::Transfer, s.nSensor, Kind);
    Ask(req::SlotState, s.nSensor);
    while (RxByte(1) == cSlotTransferring) {
        Pause(cTransferPollMs);
        Ask(req::SlotState, s.nSensor);
    }
    // Saved because the next Ask brings a new reply. The return to normal is requested before the
    // state is judged, so it also happens after a failed transfer.
    const uint8_t state = RxByte(1);
    Ask(req::Transfer, s.nSensor, cTransferNormal);
    if (state != cSlotTransferOk) throw EQir(44, "slot " + std::to_string(s.nSensor) + " state " + std::to_string(state));
}

void TSetupCommThread_QirXa::WriteSensorIdentity()
{
    const TQirSensor& s = Sensor();
    uint8_t b3, b2, b1, b0;
    LongToBytes(s.nSN, b3, b2, b1, b0);
    Ask(req::WriteSerial, s.nSensor, b0, b1, b2, b3);
    Ask(req::WriteType, s.nSensor, s.nType);
    WaitTransfer(s, cTransferIdentity);
}

void TSetupCommThread_QirXa::WriteSensorTiming()
{
    const TQirSensor& s = Sensor();
    Ask(req::WriteFrame, s.nSensor, s.nNewFrame);
    uint8_t hi, lo;
    WordToBytes(s.nPoweroff, hi, lo);
    // Low byte first: a power-off time of 600 (0x0258) goes out as 0x58, 0x02.
    Ask(req::WritePowerOff, s.nSensor, 0, 0, lo, hi);
    WaitTransfer(s, cTransferTiming);
}

void TSetupCommThread_QirXa::WriteSensorCal()
{
    const TQirSensor& s = Sensor();
    // Returns before any transfer is started, and the job ends without an error.
    if (s.Count() < 2) return; // only the pseudo channel: nothing to adjust
    for (int k = 1; k < s.Count(); ++k) {
        const TQirChannel& ch = *s.GetItem(k);
        // The four raw point values are sent for each real channel, whether or not bCal is set.
        const std::pair<TRequest, int16_t> points[] = {
            {req::WriteP1Soll, ch.P1soll}, {req::WriteP1Ist, ch.P1ist},
            {req::WriteP2Soll, ch.P2soll}, {req::WriteP2Ist, ch.P2ist}};
        for (const auto& [r, v] : points) {
            uint8_t hi, lo;
            SmallintToBytes(v, hi, lo);
            Ask(r, s.nSensor, ch.nChannel, 0, lo, hi);
        }
    }
    WaitTransfer(s, cTransferCal);
}

void TSetupCommThread_QirXa::SwitchOff()
{
    Ask(req::SwitchOff, 0, cSwitchOffParam);
    Pause(cSwitchOffWaitMs);
    Ask(req::ResetRadio);
}

// Sends the SN held in CurrentQirXa, which Identify leaves alone but ReadSensors overwrites: a new
// number has to be set after the last read of the list. The write sits between the factory open
// and close requests, both carrying the same guard bytes.
void TSetupCommThread_QirXa::WriteBaseSerial()
{
    uint8_t b3, b2, b1, b0;
    LongToBytes(CurrentQirXa().SN, b3, b2, b1, b0);
    Ask(req::FactoryOpen, 0, device::cGuardG1, device::cGuardG2);
    Ask(req::WriteBaseSerial, 0, b0, b1, b2, b3);
    Ask(req::FactoryClose, 0, device::cGuardG1, device::cGuardG2);
}

} // namespace qirxa
