/*
 * Exchanges 8-byte requests and checked replies with a logger. Jobs go through Command, which
 * applies a wanted speed, lets Transfer do one exchange and, on failure, resynchronises and
 * repeats. Request and reply share FacBuffer, so a reply must be read before the next request is
 * sent. SetSpeed only notes a speed, while SwitchSpeed changes it at once.
 */
#include "device/uCommThreadCrc8.h"

#include <algorithm>

#include "device/DeviceConstants.h"
#include "device/uConvert1V0.h"
#include "device/uQirClock.h"

#include "foundation/uExceptions1V0.h"

namespace crc8 {

int SpeedToBaud(int Speed)
{
    switch (Speed) {
    case 1: return 19200;
    case 2: return 38400;
    case 3: return 57600;
    case 4: return 115200;
    case 5: return 230400;
    default: return 9600;
    }
}

void TCommThread::ResetLink()
{
    FErrCnt = 0;
    FSpeed = 0;
    FSpeedAct = 0;
    FbOK = true;
}

void TCommThread::PortOpened() { Post(tmBAUDRATE, 9600); }

uint32_t TCommThread::RxLong(uint16_t Pos) const
{
    return uint32_t(RxByte(Pos)) | uint32_t(RxByte(Pos + 1)) << 8 | uint32_t(RxByte(Pos + 2)) << 16 |
           uint32_t(RxByte(Pos + 3)) << 24;
}

float TCommThread::RxFloat(uint16_t Pos) const
{
    // The lowest position holds the least significant byte: 00 80 3F gives 1.0.
    return BytesToSingle(RxByte(Pos + 2), RxByte(Pos + 1), RxByte(Pos));
}

bool TCommThread::RxDeviceTime(double& Value) const
{
    return qirclock::FromDeviceBytes(RxByte(6), RxByte(5), RxByte(4), RxByte(3), RxByte(2), 0, Value);
}

void TCommThread::CommandFloat(uint8_t Cmd, uint8_t Sub, uint8_t D0, float Value)
{
    uint8_t b3, b2, b1;
    SingleToBytes(Value, b3, b2, b1);
    Command8(Cmd, Sub, D0, b1, b2, b3, 0);
}

void TCommThread::RestartLogger()
{
    Command(5, 0, 2, 0, device::cGuardG1, device::cGuardG2);
}

void TCommThread::EraseMemoryPages()
{
    Command8(10, 1);
    Pause(10);
    for (int i = 0; i <= 1023; ++i) {
        const uint16_t page = static_cast<uint16_t>(1023 - i);
        Command8(10, 6, 0, static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>(page >> 8), device::cGuardG2,
                 device::cGuardG1);
        Post(tmPROGRESS, i * 100 / 1023);
        bool ready = false;
        for (int poll = 0; poll < 20 && !ready; ++poll) {
            Command8(10, 3);
            ready = (RxByte(1) & 0x80) != 0;
            if (!ready) Pause(100);
        }
        // A page gets 20 polls, about 2 s of pauses; the exception leaves before 10/2 and the
        // restart are sent.
        if (!ready) throw EQir(41);
    }
    Command8(10, 2);
    Pause(10);
    Restart();
}

bool TCommThread::IsRecording()
{
    Command8(2, 1);
    return (RxByte(1) & 3) != 0;
}

bool TCommThread::ReadClockDifference(double Pc, int32_t& Seconds)
{
    Command8(12, 0);
    double logger = 0;
    return qirclock::FromDeviceBytes(RxByte(6), RxByte(5), RxByte(4), RxByte(3), RxByte(2), RxByte(1), logger) &&
           qirclock::ClockDifference(Pc, logger, Seconds);
}

bool TCommThread::Transfer(uint8_t Cmd, bool bSync, uint16_t ReplyLen, uint8_t Sub, uint8_t D0, uint8_t D1,
                           uint8_t D2, uint8_t D3, uint8_t D4)
{
    BeginFrame();
    ClearAndPurge();
    uint16_t expect = 0;
    if (bSync) {
        std::fill_n(FacBuffer, 8, 0);
    } else {
        CheckReplyLen(ReplyLen);
        // The top bit marks a request and the low six bits carry the command, so command 12 goes
        // out as 0x8C.
        FacBuffer[0] = static_cast<uint8_t>(0x80 | (Cmd & 0x3F));
        FacBuffer[1] = Sub;
        FacBuffer[2] = D0;
        FacBuffer[3] = D1;
        FacBuffer[4] = D2;
        FacBuffer[5] = D3;
        FacBuffer[6] = D4;
        FacBuffer[7] = CalcCRC8(FacBuffer, 7);
        expect = ReplyLen;
    }
    WriteFrame(FacBuffer);
    // Without an expected reply, success only means that the frame was written, so Command never
    // repeats such a request.
    if (expect == 0) return true;
    return EndReply(CheckReply(expect));
}

bool TCommThread::CheckReply(uint16_t Len)
{
    if (!ReadReply(Len)) return false;
    // Running the CRC over the data and its trailing CRC byte gives 0 for an intact reply.
    if (CalcCRC8(FacBuffer, Len) != 0) {
        Report("bad crc8");
        return false;
    }
    // Eight zero bytes pass the CRC test but are no reply.
    if (std::all_of(FacBuffer, FacBuffer + 8, [](uint8_t b) { return b == 0; })) return false;
    return true;
}

void TCommThread::Sync()
{
    if (Terminated()) throw EQir(3);
    Transfer(0, true, 0, 0);
}

void TCommThread::Command(uint8_t Cmd, uint16_t ReplyLen, uint8_t Sub, uint8_t D0, uint8_t D1, uint8_t D2,
                          uint8_t D3, uint8_t D4)
{
    int attempts = 0;
    for (;;) {
        if (Terminated()) throw EQir(3);
        // A wanted speed waits while FbOK is false, so the switch is not tried on a link that has
        // just failed.
        if (FbOK && FSpeed != FSpeedAct) SwitchSpeed(FSpeed);
        if (Transfer(Cmd, false, ReplyLen, Sub, D0, D1, D2, D3, D4)) break;
        FbOK = false;
        ++FErrCnt;
        Report("#" + std::to_string(FErrCnt));
        ++attempts;
        // The fourth failure at a raised speed falls back to 9600. FSpeed keeps the wanted index,
        // so the first Command after a good reply switches up again.
        if (attempts > 3 && FSpeedAct != 0) {
            SwitchSpeed(0);
            Pause(2000);
            Sync();
            Sync();
            Report(">5");
        } else {
            Sync();
            Sync();
            Report("Sleep 0");
        }
    }
    if (ReplyLen > 0) {
        FbOK = true;
        uint8_t status = FacBuffer[0];
        // The two families read the status differently: 0x80 is accepted from a Zeb logger but
        // refused from the others, and 0x05 the other way round. A refusal is not retried, since
        // the link itself worked.
        bool refused = FZeb ? (status & 0xC0) == 0 : (status & 0xE0) != 0;
        if (refused) {
            Report("Exception 1");
            throw EQir(15);
        }
        if (attempts > 0) Report("ok " + std::to_string(attempts));
    }
}

void TCommThread::SetSpeed(int Speed)
{
    if (Terminated()) throw EQir(3);
    if (!OwnsPort()) return;
    // Every index that means 9600 becomes 0, so that comparing FSpeed with FSpeedAct does not see
    // a difference between equal rates.
    if (SpeedToBaud(Speed) == 9600) Speed = 0;
    if (FZeb && Speed != 0) Speed = 4;
    FSpeed = Speed;
}

void TCommThread::SwitchSpeed(int Speed)
{
    if (!OwnsPort()) return;
    // The logger must get this request at the old rate, so it goes out before the port changes. A
    // Zeb logger is told only about index 4.
    if (!FZeb)
        Transfer(5, false, 0, 1, static_cast<uint8_t>(Speed));
    else if (Speed == 4)
        Transfer(5, false, 0, 1, 0);
    // The port stays open across the switch: closing and reopening it would
    // let another program take it in between.
    Pause(100);
    if (!PortSetBaud(FhPort, SpeedToBaud(Speed))) ClosePort(FhPort);
    FSpeedAct = Speed;
    Post(tmBAUDRATE, SpeedToBaud(Speed));
}

void TCommThread::ReadIdentity(uint16_t& IdClass, uint16_t& IdVersion, uint16_t& IdVersionPc)
{
    Sync();
    Sync();
    Command8(1, 0);
    IdClass = static_cast<uint16_t>(FacBuffer[2] * 256 + FacBuffer[3]);
    IdVersion = static_cast<uint16_t>(FacBuffer[4] * 256 + FacBuffer[5]);
    // The two bytes of the PC version are not adjacent: b1 = 1 and b6 = 4 give 260.
    IdVersionPc = static_cast<uint16_t>(FacBuffer[1] * 256 + FacBuffer[6]);
}

} // namespace crc8
