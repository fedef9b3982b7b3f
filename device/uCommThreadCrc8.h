#pragma once
// Comm-thread base of the CRC-8 family (small loggers, QirXa, Zeb): 8-byte
// requests with a CRC-8, replies of the length the request implies ending in
// their CRC-8, retries with resynchronisation, and the line-speed switching.
// A job thread derives from crc8::TCommThread and overrides ExecuteCmd.
#include "device/uCommThreadBase.h"

#include <array>

namespace crc8 {

// Speed indices: 0 = 9600, 1 = 19200, 2 = 38400, 3 = 57600, 4 = 115200,
// 5 = 230400 baud; any other index means 9600.
int SpeedToBaud(int Speed);

class TCommThread : public TCommThreadBase {
public:
    using TCommThreadBase::TCommThreadBase;

    // Words of a reply are little endian.
    uint16_t RxWord(uint16_t Pos) const { return static_cast<uint16_t>(FacBuffer[Pos] + 256 * FacBuffer[Pos + 1]); }
    int16_t RxSmallint(uint16_t Pos) const { return static_cast<int16_t>(RxWord(Pos)); }
    uint32_t RxLong(uint16_t Pos) const; // little endian at bPos..bPos+3
    float RxFloat(uint16_t Pos) const;   // the 3-byte device float at bPos..bPos+2
    // The logger time of a reply without seconds (b6 year - 2000, b5 month - 1,
    // b4 day - 1, b3 hour, b2 minute); false when it is no valid date.
    bool RxDeviceTime(double& Value) const;

    // The logger belongs to the Zeb family (set before Start).
    bool FZeb = false;

protected:
    // One exchange without retry; ReplyLen 0 or a sync frame expects no reply.
    bool Transfer(uint8_t Cmd, bool bSync, uint16_t ReplyLen, uint8_t Sub, uint8_t D0 = 0, uint8_t D1 = 0,
                  uint8_t D2 = 0, uint8_t D3 = 0, uint8_t D4 = 0);
    // Reads and checks a reply of Len bytes (CRC-8, not all zero).
    bool CheckReply(uint16_t Len);
    // One exchange, repeated until it succeeds (or the thread is terminated:
    // EQir 3); a refused request raises EQir 15.
    void Command(uint8_t Cmd, uint16_t ReplyLen, uint8_t Sub, uint8_t D0 = 0, uint8_t D1 = 0, uint8_t D2 = 0,
                 uint8_t D3 = 0, uint8_t D4 = 0);
    void Command8(uint8_t Cmd, uint8_t Sub, uint8_t D0 = 0, uint8_t D1 = 0, uint8_t D2 = 0, uint8_t D3 = 0,
                  uint8_t D4 = 0)
    {
        Command(Cmd, 8, Sub, D0, D1, D2, D3, D4);
    }
    // The same with the five data bytes d0..d4 in one array.
    void Command8(uint8_t Cmd, uint8_t Sub, const std::array<uint8_t, 5>& D)
    {
        Command(Cmd, 8, Sub, D[0], D[1], D[2], D[3], D[4]);
    }
    // A request carrying the 3-byte device float in d1..d3.
    void CommandFloat(uint8_t Cmd, uint8_t Sub, uint8_t D0, float Value);
    // Request 12/0, the logger's clock (b1 second .. b6 year - 2000), against the
    // PC time Pc: PC minus logger in whole seconds; false when the clock is no
    // valid date or 10 days or more off.
    bool ReadClockDifference(double Pc, int32_t& Seconds);
    // The status reads the small loggers share, in this order: clock type and
    // device type (1/2), recording state and page (2/1), start and stop page
    // (2/3), then the clock difference against the PC time Pc.
    template <class TModel>
    void ReadRecordState(TModel& m, double Pc)
    {
        Command8(1, 2);
        m.ID_TYPE = RxWord(1);
        m.RTC = RxByte(4);
        Command8(2, 1);
        m.REC_CTRL = RxByte(1);
        m.REC_PAGE = RxWord(3);
        Command8(2, 3);
        m.START_PAGE = RxWord(1);
        m.STOP_PAGE = RxWord(3);
        m.VALID_DIFFTIME = false;
        m.VALID_DIFFTIME = ReadClockDifference(Pc, m.DIFFTIME);
    }
    // Restart of the logger (5/0 with the write guard).
    void RestartLogger();
    // Erases the 1024 memory pages, last page first (10/1, 10/6 per page, polled
    // with 10/3 up to 20 times 100 ms, 10/2), with tmPROGRESS in percent, and
    // restarts the logger; EQir 41 when a page never reports ready.
    void EraseMemoryPages();
    // One synchronisation frame (8 zero bytes, no reply).
    void Sync();
    // The speed index for the following requests; switched by the next Command
    // after a good exchange. Does nothing on a borrowed port.
    void SetSpeed(int Speed);
    // Switches logger and port now. Does nothing on a borrowed port: the thread
    // must not close and reopen its caller's handle.
    void SwitchSpeed(int Speed);

    // The opening of every set-up job: two synchronisation frames and the
    // identity request 1/0. Class, version and PC version are big endian.
    void ReadIdentity(uint16_t& IdClass, uint16_t& IdVersion, uint16_t& IdVersionPc);

    void ResetLink() override;
    int OpenBaud() const override { return 9600; }
    uint8_t OpenMode() const override { return cPortModeCrc8; }
    void PortOpened() override;

    int FSpeedAct = 0;
    int FSpeed = 0;
    bool FbOK = true;
    uint32_t FErrCnt = 0;
};

} // namespace crc8
