#pragma once
// Comm-thread base of the modular family (QirKa): 8-byte requests with a
// CRC-16 sent high byte first, replies of n bytes followed by their CRC-16
// (high, low), a fixed 115200 baud, and long-running requests whose end the PC
// polls with request 10. A job thread derives from modular::TCommThread and
// overrides ExecuteCmd.
#include "device/uCommThreadBase.h"

namespace modular {

class TCommThread : public TCommThreadBase {
public:
    using TCommThreadBase::TCommThreadBase;

    // Words of a reply are big endian.
    uint16_t RxWord(uint16_t Pos) const { return static_cast<uint16_t>(256 * FacBuffer[Pos] + FacBuffer[Pos + 1]); }
    // A reply byte as a text character (UTF-8): 16 is the degree sign, 32..95
    // and 97..125 stand for themselves, anything else is a blank.
    std::string RxChar(uint16_t Pos) const;
    // A module's serial number in the reply to its request 47/2: bytes 1, 3
    // and 5, least significant first (the byte a fourth step would take is
    // the reply's CRC, never part of the number).
    uint32_t RxModuleSerial() const
    {
        return uint32_t(FacBuffer[1]) | uint32_t(FacBuffer[3]) << 8 | uint32_t(FacBuffer[5]) << 16;
    }

protected:
    // One exchange: the request and a reply of ReplyLen bytes plus its CRC-16.
    bool Transfer(uint8_t Cmd, uint16_t ReplyLen, uint8_t P1 = 0, uint8_t P2 = 0, uint8_t P3 = 0, uint8_t P4 = 0,
                  uint8_t P5 = 0);
    // Repeated every 100 ms until a reply passes; EQir 3 when terminated. A
    // device-exception reply (status and $C0 = $40) counts as a reply here:
    // callers that can get one check it.
    void Command(uint8_t Cmd, uint16_t ReplyLen, uint8_t P1 = 0, uint8_t P2 = 0, uint8_t P3 = 0, uint8_t P4 = 0,
                 uint8_t P5 = 0);
    // A request the device executes over time (reply length 6); returns when
    // the device reports it finished, with that reply in the buffer.
    void CommandWait(uint8_t Cmd, uint8_t P1 = 0, uint8_t P2 = 0, uint8_t P3 = 0, uint8_t P4 = 0, uint8_t P5 = 0);

    int OpenBaud() const override { return 115200; }
    uint8_t OpenMode() const override { return cPortModeModular; }

private:
    // Reads and checks a reply of ReplyLen bytes and its CRC-16.
    bool CheckReply(uint16_t ReplyLen);
    bool IsException() const { return (FacBuffer[0] & 0xC0) == 0x40; }
    // Logs the exception code of the reply; raises its error unless it is busy.
    void CheckException();
};

// A byte of a module text as a character: 16 is the degree sign (U+00B0),
// 32..95 and 97..125 stand for themselves, anything else is a blank.
char32_t QirByteToChar(uint8_t B);

// The error of a device exception code (4, busy, is none: returns normally).
void RaiseDeviceException(uint8_t Code);

} // namespace modular
