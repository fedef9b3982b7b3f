#pragma once
// Comm-thread base of the CRC-8 family (small loggers, QirXa, Zeb): 8-byte
// requests with a CRC-8, replies of the length the request implies ending in
// their CRC-8, retries with resynchronisation, and the line-speed switching.
// A job thread derives from crc8::TCommThread and overrides ExecuteCmd.
#include "device/uCommThreadBase.h"
#include "device/uQirClock.h"
#include "foundation/uClock.h"

#include <array>
#include <iterator>
#include <type_traits>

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
    // (2/3), then the clock difference against the PC time. The PC time is
    // taken just before the clock request: the requests before it may be
    // retried for seconds.
    template <class TModel, class TPcTime>
    void ReadRecordState(TModel& m, TPcTime PcTime)
    {
        Command8(1, 2);
        m.ID_TYPE = RxWord(1);
        m.RTC = RxByte(4);
        ReadRecordPosition(m);
        m.VALID_DIFFTIME = false;
        m.VALID_DIFFTIME = ReadClockDifference(PcTime(), m.DIFFTIME);
    }
    // Restart of the logger (5/2 with the write guard G1/G2, no reply).
    void RestartLogger();
    // Erases the 1024 memory pages, last page first (10/1, 10/6 per page, polled
    // with 10/3 up to 20 times 100 ms, 10/2), with tmPROGRESS in percent, and
    // restarts the logger (Restart); EQir 41 when a page never reports ready.
    void EraseMemoryPages();

    // ---- job steps of the small loggers (QirPe, QirTa, QirWe) ----
    // The model types share the field names of the settings records.

    // The logger's own restart after a job that changed it; RestartLogger
    // unless a model restarts otherwise.
    virtual void Restart() { RestartLogger(); }
    // A recording is running (2/1, b1 bits 0-1).
    bool IsRecording();
    void StartRecording() { Command8(6, 0); }
    void StopRecording() { Command8(6, 1); }
    // Recording control and current page (2/1), start and stop page (2/3).
    template <class TModel>
    void ReadRecordPosition(TModel& m)
    {
        Command8(2, 1);
        m.REC_CTRL = RxByte(1);
        m.REC_PAGE = RxWord(3);
        Command8(2, 3);
        m.START_PAGE = RxWord(1);
        m.STOP_PAGE = RxWord(3);
    }
    // The tasks' channel masks (3/0 for each task not in SkippedTasks, bit k =
    // task k): TASK[j] = k + 1 for the first task k whose mask has bit j, else
    // 0; the task intervals (3/1); start mode, stop mode and options (3/2).
    template <class TModel>
    void ReadRecordTasks(TModel& m, uint8_t SkippedTasks = 0)
    {
        constexpr int tasks = static_cast<int>(std::extent_v<decltype(TModel::TMR)>);
        uint16_t masks[tasks] = {};
        for (int k = 0; k < tasks; ++k) {
            if (SkippedTasks & (1u << k)) continue;
            Command8(3, 0, static_cast<uint8_t>(k));
            masks[k] = RxWord(5);
        }
        for (size_t j = 0; j < std::size(m.TASK); ++j) {
            m.TASK[j] = 0;
            for (int k = 0; k < tasks; ++k)
                if (masks[k] & (1u << j)) {
                    m.TASK[j] = static_cast<uint8_t>(k + 1);
                    break;
                }
        }
        for (int k = 0; k < tasks; ++k) {
            Command8(3, 1, static_cast<uint8_t>(k));
            m.TMR[k] = RxLong(3);
        }
        Command8(3, 2);
        m.REC_STARTMODE = RxByte(2);
        m.REC_STOPMODE = RxByte(3);
        m.REC_OPT = RxByte(4);
    }
    // The programmed start and stop times (12/3, 12/4), asked only when their
    // mode is 2 (at a time) and bit 0 of STATE is clear; otherwise, or when the
    // logger's date is not valid, the PC time Pc.
    template <class TModel>
    void ReadProgrammedTimes(TModel& m, double Pc)
    {
        const bool timesKept = (m.STATE & 1) == 0;
        auto read = [&](uint8_t Sub, bool bAsk) {
            double t = 0;
            if (!bAsk) return Pc;
            Command8(12, Sub);
            return RxDeviceTime(t) ? t : Pc;
        };
        m.REC_STARTTIME = read(3, m.REC_STARTMODE == 2 && timesKept);
        m.REC_STOPTIME = read(4, m.REC_STOPMODE == 2 && timesKept);
    }
    // The start and stop of a recording set-up: the programmed times for the
    // modes at a time (13/2, 13/4, seconds dropped), the logger clock set to the
    // PC time Pc (13/0), then modes and options (4/2).
    template <class TModel>
    void WriteStartStop(const TModel& m, double Pc)
    {
        if (m.REC_STARTMODE == 2) Command8(13, 2, qirclock::TimeBytes(m.REC_STARTTIME));
        if (m.REC_STOPMODE == 2) Command8(13, 4, qirclock::TimeBytes(m.REC_STOPTIME));
        Command8(13, 0, qirclock::ClockBytes(Pc));
        Command8(4, 2, m.REC_STARTMODE, m.REC_STOPMODE, m.REC_OPT);
    }
    // Per task k the mask of the channels j with TASK[j] = k + 1 (4/0: d1 = 2
    // for the last task, 1 for the others, the mask in d3..d4; all 0 for an
    // empty mask), then the task intervals (4/1).
    template <class TModel>
    void WriteRecordTasks(const TModel& m)
    {
        constexpr int tasks = static_cast<int>(std::extent_v<decltype(TModel::TMR)>);
        for (int k = 0; k < tasks; ++k) {
            uint16_t mask = 0;
            for (size_t j = 0; j < std::size(m.TASK); ++j)
                if (m.TASK[j] == k + 1) mask = static_cast<uint16_t>(mask | (1u << j));
            const auto t = static_cast<uint8_t>(k);
            if (mask != 0)
                Command8(4, 0, t, k == tasks - 1 ? 2 : 1, 0, static_cast<uint8_t>(mask & 0xFF),
                         static_cast<uint8_t>(mask >> 8));
            else
                Command8(4, 0, t);
        }
        for (int k = 0; k < tasks; ++k) {
            const uint32_t v = m.TMR[k];
            Command8(4, 1, static_cast<uint8_t>(k), static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24));
        }
    }
    // A start time that has passed while the logger has not started (REC_CTRL
    // bit 1 clear) and the stop time, if any, is still ahead: stop (6/1), wait
    // 500 ms, start at once (4/2 with start mode 1), start (6/0), wait 200 ms
    // and read the recording control again (2/1).
    template <class TModel>
    void CheckLateStart(TModel& m, double Pc)
    {
        if (m.REC_STARTMODE != 2 || m.REC_STARTTIME > Pc) return;
        if (m.REC_STOPMODE == 2 && Pc > m.REC_STOPTIME) return;
        if (m.REC_CTRL & 2) return;
        StopRecording();
        Pause(500);
        Command8(4, 2, 1, m.REC_STOPMODE, m.REC_OPT);
        StartRecording();
        Pause(200);
        Command8(2, 1);
        m.REC_CTRL = RxByte(1);
    }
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
