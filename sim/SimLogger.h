#pragma once
// Simulated loggers on a pseudo-terminal. The program under test opens
// PortName() as its serial port; the simulator serves the device side on the
// pty master from a thread of its own, one 8-byte request at a time:
// synchronisation frames and frames with a bad CRC get no reply, a request
// goes to the model (one per logger model, see TSimModel), and the model's
// reply goes back with its CRC in the family's byte order. The simulator keeps
// its own slave handle open, so the program can close and reopen the port.
//
// It follows the line speed: the pty master sees the baud the program set on
// the slave; a request that arrives at another speed than the logger's is
// garbled and goes unanswered. Faults can be queued for the next replies, and
// every frame is recorded with the line speed it came at.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

using TBytes = std::vector<uint8_t>;

enum class TFamily { Crc8, Crc16 };

// A pseudo-terminal pair; the slave stays open for the pair's lifetime.
class TSimPty {
public:
    TSimPty();
    ~TSimPty();
    TSimPty(const TSimPty&) = delete;
    TSimPty& operator=(const TSimPty&) = delete;
    int Master() const { return FMaster; }
    const std::string& SlavePath() const { return FSlavePath; }
    // The baud rate the program set on the slave, seen from the master.
    int LineBaud() const;
    // The device goes away: the master closes, and every open slave handle
    // is hung up (poll reports POLLHUP, reads give end of file).
    void CloseMaster();

private:
    int FMaster = -1;
    int FSlave = -1;
    std::string FSlavePath;
};

// One request as it arrived.
struct TSimRequest {
    std::array<uint8_t, 8> Frame{};
    uint8_t Cmd() const { return Frame[0] & 0x3F; }
    // CRC-8 family: sub-command and the data bytes D0..D4.
    uint8_t Sub() const { return Frame[1]; }
    uint8_t D(int i) const { return Frame[2 + i]; }
    // Modular family: the parameters P1..P5.
    uint8_t P(int i) const { return Frame[i]; }
};

// What the model may change of the line while it answers.
struct TSimLine {
    int LoggerBaud = 9600;
    int FrameBaud = 9600; // the speed the request being answered came at
};

// The requests of one logger model. Answer runs on the simulator's thread with
// the simulator's lock held; tests change a model's state through
// TSimLogger::Modify. The lock is re-entrant, so a model's hook (called from
// Answer) may change the logger at that very request through Inject,
// SetSilent or Modify; it must not wait on it (WaitFrames, WaitRequests). A model for a further logger derives from one of the
// family models (SimCrc8Model.h, SimCrc16Model.h) and answers its own requests,
// leaving the rest to its base.
class TSimModel {
public:
    virtual ~TSimModel() = default;
    // The reply without its CRC (status byte first), or nothing for no reply.
    // A CRC-8 reply that would start with eight zero bytes goes out with
    // status $01 (see TSimLogger::Wire).
    virtual std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) = 0;
    // A request that is heard at any line speed (the speed switch: it is sent
    // at the old speed, and the program may have reopened the port before the
    // simulator reads it).
    virtual bool AnySpeed(const TSimRequest&) const { return false; }
};

enum class TFault {
    None,        // this reply as it is (to aim a later fault at a later reply)
    Drop,        // no reply
    CorruptCrc,  // a CRC byte is wrong (Value: its index, 0 the first)
    SwapCrc,     // modular: the CRC bytes low byte first
    Short,       // only the first half of the reply
    AllZero,     // the reply's bytes all 0 (for the CRC-8 family a valid CRC)
    Delay,       // the reply after Value ms (real time)
    Status,      // status byte := Value, CRC right
    NoAnswerBit, // modular: status bit 7 set, CRC right
    Exception,   // modular: status $40 with exception code Value in byte 5
    HangUp,      // instead of this reply the device goes away (the pty closes)
};

enum class TFrameKind { Sync, Request, BadCrc, WrongSpeed };

struct TSimFrame {
    std::array<uint8_t, 8> Bytes{};
    int Baud = 0;
    TFrameKind Kind = TFrameKind::Request;
    bool Answered = false;
};

class TSimLogger {
public:
    TSimLogger(TFamily Family, std::shared_ptr<TSimModel> Model, int LoggerBaud = 9600);
    ~TSimLogger();
    TSimLogger(const TSimLogger&) = delete;
    TSimLogger& operator=(const TSimLogger&) = delete;

    const std::string& PortName() const { return FPty.SlavePath(); }
    int LineBaud() const { return FPty.LineBaud(); }
    int LoggerBaud() const;

    // The next Count replies get the fault (after any queued before); from a
    // model's hook, the reply being made is the first of them.
    void Inject(TFault Kind, int Count = 1, int Value = 0);
    // A silent logger hears and records but never answers (from a model's
    // hook: from the next request on).
    void SetSilent(bool bSilent);
    // The logger has gone away (a HangUp fault was served).
    bool HungUp() const;

    // Runs f under the simulator's lock (to change the model's state).
    template <class F>
    auto Modify(F&& f)
    {
        std::lock_guard<std::recursive_mutex> lock(FMutex);
        return f();
    }

    std::vector<TSimFrame> Frames() const;
    // Requests (good CRC, right speed) with this command (and sub-command / P1).
    int CountRequests(int Cmd, int Sub = -1) const;
    // Waits until pred holds for the recorded frames; false after timeoutMs.
    bool WaitFrames(const std::function<bool(const std::vector<TSimFrame>&)>& pred, int timeoutMs) const;
    bool WaitRequests(int Cmd, int Count, int timeoutMs, int Sub = -1) const;

private:
    struct TFaultItem {
        TFault Kind;
        int Value;
    };
    void Run();
    void HandleFrame(const std::array<uint8_t, 8>& frame);
    bool CheckCrc(const std::array<uint8_t, 8>& frame) const;
    TBytes Wire(TBytes reply, std::optional<TFaultItem> fault, int& delayMs) const;
    int CountLocked(int Cmd, int Sub) const;

    TFamily FFamily;
    std::shared_ptr<TSimModel> FModel;
    TSimPty FPty;
    mutable std::recursive_mutex FMutex;
    mutable std::condition_variable_any FCond;
    TSimLine FLine;
    bool FSilent = false;
    std::deque<TFaultItem> FFaults;
    std::vector<TSimFrame> FFrames;
    bool FbHungUp = false;
    int FStopPipe[2] = {-1, -1};
    std::thread FThread;
};

} // namespace sim
