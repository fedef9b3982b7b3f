/*
 * Carries out the request and reply exchanges of the modular protocol. Transfer does one exchange,
 * Command repeats it until a reply passes the checks, and CommandWait also polls until the device
 * has finished. Request and reply share FacBuffer, so a reply must be read before the next
 * exchange overwrites it.
 */
#include "device/uCommThread1V0.h"

#include "device/DeviceConstants.h"
#include "foundation/uExceptions1V0.h"

namespace modular {

namespace {
constexpr uint8_t cExcBusy = 4;
constexpr uint8_t cPollCmd = 10;
constexpr uint16_t cWaitReplyLen = 6;
enum : uint8_t { cmdHello = 0, cmdIdentify = 1, cmdBusReset = 11, cmdBusEcho = 32 };
} // namespace

// Returning normally means busy, and callers rely on that to try again. Codes without a case of
// their own, 0 included, become error 14 with the code attached.
void RaiseDeviceException(uint8_t Code)
{
    switch (Code) {
    case 1: throw EQir(9);
    case 2: throw EQir(10);
    case 3: throw EQir(11);
    case cExcBusy: return;
    case 5: throw EQir(13);
    default: throw EQir(14, static_cast<int>(Code));
    }
}

char32_t QirByteToChar(uint8_t B)
{
    if (B == 16) return U'\u00B0';
    if ((B >= 32 && B <= 95) || (B >= 97 && B <= 125)) return B;
    return U' ';
}

std::string TCommThread::RxChar(uint16_t Pos) const
{
    const char32_t c = QirByteToChar(FacBuffer[Pos]);
    if (c == U'\u00B0') return "\u00B0";
    return std::string(1, static_cast<char>(c));
}

bool TCommThread::Transfer(uint8_t Cmd, uint16_t ReplyLen, uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4,
                           uint8_t P5)
{
    BeginFrame();
    ClearAndPurge();
    uint32_t expect = ReplyLen + 2u;
    CheckReplyLen(expect);
    // The command takes the low six bits and bit 7 marks a request, so command 10 is sent as 8A. A
    // reply must have bit 7 clear, which lets CheckReply reject an echo of the request.
    FacBuffer[0] = static_cast<uint8_t>(0x80 | (Cmd & 0x3F));
    FacBuffer[1] = P1;
    FacBuffer[2] = P2;
    FacBuffer[3] = P3;
    FacBuffer[4] = P4;
    FacBuffer[5] = P5;
    uint16_t crc = CalcCRC16(FacBuffer, 6);
    FacBuffer[6] = static_cast<uint8_t>(crc >> 8);
    FacBuffer[7] = static_cast<uint8_t>(crc & 0xFF);
    WriteFrame(FacBuffer);
    return EndReply(CheckReply(ReplyLen));
}

// The CRC follows the data: for ReplyLen 6 it covers bytes 0 to 5 and is compared with bytes 6
// (high) and 7 (low).
bool TCommThread::CheckReply(uint16_t ReplyLen)
{
    if (!ReadReply(ReplyLen + 2u)) return false;
    uint16_t crc = CalcCRC16(FacBuffer, ReplyLen);
    if (FacBuffer[ReplyLen] != static_cast<uint8_t>(crc >> 8)) {
        Report("bad crc H");
        return false;
    }
    if (FacBuffer[ReplyLen + 1] != static_cast<uint8_t>(crc & 0xFF)) {
        Report("bad crc L");
        return false;
    }
    if (FacBuffer[0] & 0x80) {
        Report("no answer bit");
        return false;
    }
    return true;
}

void TCommThread::Command(uint8_t Cmd, uint16_t ReplyLen, uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4,
                          uint8_t P5)
{
    while (!Terminated()) {
        if (Transfer(Cmd, ReplyLen, P1, P2, P3, P4, P5)) return;
        Pause(100);
        Report("Sleep 0");
    }
    throw EQir(3);
}

void TCommThread::CheckException()
{
    uint8_t code = FacBuffer[5];
    Report("Exception= " + std::to_string(code));
    RaiseDeviceException(code);
}

// Works in two stages: the request is repeated until accepted, then only the poll command is sent,
// so a lost poll reply does not start the job again. An exception other than busy leaves either
// loop as an error.
void TCommThread::CommandWait(uint8_t Cmd, uint8_t P1, uint8_t P2, uint8_t P3, uint8_t P4, uint8_t P5)
{
    for (;;) {
        if (Terminated()) throw EQir(3);
        if (Transfer(Cmd, cWaitReplyLen, P1, P2, P3, P4, P5)) {
            if (!IsException()) break;
            CheckException(); // busy falls through: the request is sent again
        }
        Pause(100);
        Report("Sleep 1");
    }
    while (!Terminated()) {
        if (Transfer(cPollCmd, cWaitReplyLen)) {
            if (!IsException()) return;
            // Busy returns normally here and means the job is still running, so polling goes on
            // after 10 ms.
            CheckException();
        }
        Pause(10);
        Report("Sleep 3");
    }
    throw EQir(3);
}

TGreeting TCommThread::GreetInterface(const std::function<bool(uint16_t Class, uint16_t PCVersion)>& InterfaceKnown)
{
    const auto& e = device::cEchoRequest;
    // Looks at whatever reply is in FacBuffer, so it must be called right after the exchange it
    // judges.
    auto echoed = [this] { return RxByte(1) == device::cEchoReply[0] && RxByte(2) == device::cEchoReply[1]; };
    TGreeting g;
    Command(cmdHello, cWaitReplyLen, e[0], e[1], e[2], e[3], e[4]);
    g.bInterface = echoed();
    // Without the echo no further requests are sent, and the caller sees bInterface false instead
    // of an error.
    if (!g.bInterface) return g;
    Command(cmdIdentify, cWaitReplyLen, 0, 0, 0, 0, 1);
    // Both words are big endian: bytes 1 and 4 make 260.
    if (!InterfaceKnown(RxWord(2), RxWord(4))) throw EQir(30);
    Command(cmdBusReset, cWaitReplyLen);
    CommandWait(cmdBusEcho, e[0], e[1], e[2], e[3], e[4]);
    g.bBase = echoed();
    return g;
}

} // namespace modular
