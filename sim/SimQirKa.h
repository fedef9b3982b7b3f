#pragma once
// A simulated QirKa: the interface module that answers the PC (class 1), the
// base module behind it (class 0, 17 or 18) and N plug-in modules on the bus,
// each with its identity and a parameter memory of 256 bytes; the plug-in
// modules also carry channels (name, unit, decimal point, current raw value),
// a serial number and a paged ring memory. It answers every request of the
// set-up job thread, the reader, the format program and the online program.
//
// Immediate requests (answered at once): 0 hello, 1 interface identity
// (P5 0: class and version, 1: class and PC version), 7/8 interface registers,
// 11 bus reset, 16 reset / record stop, 20/21 page reads, 22 eight-page erase
// and its state, 25 erase state, 27 page-buffer fill, 29 page programming,
// 30 block erase (29 and 30 by transfer page, 22 by memory type and page; an
// erase of a module without the PC's memory access, or 22 with another memory
// type, is refused with device exception 3). Every other request is long-running: its first reply is a
// plain accept whose data bytes are AcceptFill (not the result), and the
// result comes with the poll (request 10) that ends it, after BusyPolls busy
// answers: 32 bus echo, 33 base identity, 39/40 base memory, 42 module count,
// 43 record state, 44 lock, 45 mode, 52/53 clock, 47 module requests
// [m, sub, ...] with sub 1 identity, 2 serial number, 10 name, 11 name number,
// 22/23 parameter byte, 25 channel count, 26 channel description, 27 value,
// 30 newest page, 33 release, 34 memory geometry, 36 memory access, 40.
// A module number outside 1..N is refused with device exception 3, an unknown
// request or sub-request with 2.
//
// Fault switches: the link faults of TSimLogger::Inject (Drop = silence for
// one reply, CorruptCrc, SwapCrc, NoAnswerBit, Short, Delay, Status,
// Exception, HangUp) and TSimLogger::SetSilent; BusyPolls and BusyRequests
// (busy answers to the poll and to the request); HelloEcho and BusEcho off
// (no interface / no base module answers the echo); Mode 9 (configuration
// mode); RecordState and RecordStarted; CountBytes (bytes 4 and 5 of the
// module count); ErasePolls (erase states that are not finished yet); and
// OnRequest, called before each answer, to change the logger midway (a record
// started, another password, a module exchanged).
//
// The logger lives in time (SimClock.h): command 16 resets it, which ends a
// running record or its countdown; from rest, with Autostart (base byte 16
// bit 0) a countdown of byte 17 seconds begins, as at power-on, and then the
// record. The countdown gives the person at the logger time to abort, so it
// lasts its seconds of the PC's time at any simulated speed. Each plug-in
// module with "Modul speichert" (byte 32 bit 0) then records rows of its
// channels at its measure interval (16-17) and divider (20) into its ring,
// from the page after its newest one on, with the room's values of ValueAt;
// a module that stops when full (byte 32 bit 1 clear) and finds no erased
// page ends the record of every module, one that overwrites goes on over the
// oldest pages. The memory is caught up to the simulated now before every
// answer (and by CatchUp). PressKey is the logger's key: it ends a countdown,
// and a running record when byte 16 bit 1 lets it ("Jederzeit"). Record
// state 43 then answers bit 1 during the countdown and bit 0 while recording;
// 43 [.., 0] tells that a record began since the last lock (44). A model
// that no reset has started stays as a test set it.
//
// Everything the programs did to the logger is logged: parameter and register
// writes, command 16, bus resets, clock sets, erases, page programs, locks,
// memory accesses and releases.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimCrc16Model.h"

namespace sim {

// A recording in a module's ring (SimQirKaRecordings.h lays it out in pages).
struct TSimKaRecording {
    uint8_t Mask = 0x01;       // channel mask of the pages (channels 0..7)
    int64_t StartUnits = 0;    // time of the first row in 1/1024 s since 2000-01-01
    uint16_t Interval = 1024;  // header's measure interval in 1/1024 s (0: 65536)
    uint8_t Divider = 1;       // header's divider (0: 256); rows lie Divider x Interval apart
    uint8_t Flags = 0;         // header byte 0 besides the start bit (8: group page)
    uint8_t WordsPerChannel = 1; // a group page may give a channel several words
    // The words of each row, channel after channel in bit order of Mask.
    std::vector<std::vector<int16_t>> Rows;
    // 1/1024 s from one row to the next.
    int64_t RowUnits() const { return int64_t(Divider ? Divider : 256) * (Interval ? Interval : 65536); }
};

class TSimQirKa : public TSimCrc16Model {
public:
    struct TChannel {
        std::string Name;     // device bytes (16 = the degree sign), padded with blanks to 4
        std::string Unit;
        uint8_t DecimalPoint = 0;
        int16_t Value = 0;    // current raw value (47/27)
    };
    struct TModule {
        uint16_t IdClass = 2;
        uint16_t IdVersion = 0x0100;
        uint16_t IdVersionPc = 0x0100;
        uint32_t Serial = 0;  // 24 bits reach the PC
        std::string Name = "MOD ";
        uint8_t NameNumber = 0;
        std::array<uint8_t, 256> Params{};
        std::vector<TChannel> Channels;
        uint8_t MemType = 2;
        uint16_t EndPage = 63;
        uint16_t NewestPage = 0;
        std::map<uint16_t, TBytes> Pages; // a page not held reads as erased ($FF)
        bool External = false;            // the PC has the memory (47/36 P5 1)
        int Releases = 0;                 // 47/33
        // The descriptions of the recorded channels (47/25 and 47/26 with P3
        // 1), by the channel numbers of the module's page decoder; empty: the
        // same as Channels.
        std::vector<TChannel> RecordChannels;
    };
    // A recording a reset started: module m (1..N) from its page FirstPage on,
    // as far as it has come.
    struct TRecorded {
        int Module;
        uint16_t FirstPage;
        TSimKaRecording Rec;
        size_t FirstRow = 0; // the row Rec.Rows[0] is: older ones were overwritten in the ring
    };
    enum class TKey { NoRecord, CountdownAborted, RecordEnded, OnlyDuringCountdown };
    // A write the programs made: Target -1 an interface register, 0 the base
    // module's parameter memory, m plug-in module m.
    struct TWrite {
        int Target;
        uint8_t Addr;
        uint8_t Value;
        bool operator==(const TWrite&) const = default;
    };
    // A request that set the clock: 53 [0, Selector, A, B, C].
    struct TClockSet {
        uint8_t Selector, A, B, C;
        bool operator==(const TClockSet&) const = default;
    };
    // Pages a request cleared: Kind 'E' eight-page erase (22), 'B' block erase
    // (30), 'P' a page programmed from the page buffer (29).
    struct TErase {
        int Module;
        char Kind;
        uint16_t First, Last;
        bool operator==(const TErase&) const = default;
    };

    TSimQirKa();

    // The interface's identity is the base class's IdClass, IdVersion and
    // IdVersionPc; its registers:
    std::array<uint8_t, 256> Registers{};
    // The base module; its parameter memory is Params.
    uint16_t BaseClass = 0;
    uint16_t BaseVersion = 0x0100;
    uint16_t BaseVersionPc = 0x0100;
    std::vector<TModule> Modules;

    bool HelloEcho = true;     // the interface answers the hello with 2, 12
    bool BusEcho = true;       // the base module answers the echo over the bus
    uint8_t RecordState = 0;   // 43 [.., 1] byte 5: bits 0-1 a record pending or running
    uint8_t RecordStarted = 0; // 43 [.., 0] byte 5: a record was started meanwhile
    uint8_t Mode = 0;          // 45 byte 5: 9 = configuration mode
    std::optional<std::array<uint8_t, 2>> CountBytes; // 42 bytes 4, 5; else 0 and the number of modules
    int ErasePolls = 0;        // erase states that answer "not finished" before the finished bit
    double ClockOffsetDays = 0; // the logger clock runs with the PC's (Now()) plus this

    std::function<void(TSimQirKa&, const TSimRequest&)> OnRequest;
    // The physical value of channel c of plug-in module m (0-based) at a
    // simulated time (SimNow's days) that a recording stores, scaled by the
    // channel's decimal point; unset: the channel's current Value.
    std::function<double(size_t Module, size_t Channel, double Days)> ValueAt;

    // The log.
    std::vector<TWrite> Writes;
    std::vector<uint8_t> Resets;     // P5 of every command 16, in order
    int BusResets = 0;               // command 11
    std::vector<TClockSet> ClockSets;
    std::vector<TErase> Erases;
    std::vector<std::array<uint8_t, 2>> Locks; // P1 and P5 of every command 44
    int Programs = 0;                // page programs (29)
    std::vector<TRecorded> Recorded; // the recordings resets started, oldest first

    // Brings the countdown, the record and the memories up to SimNow().
    void CatchUp();
    // The logger's key (after a catch-up).
    TKey PressKey();
    // Erased pages of a module's ring.
    static int FreePages(const TModule& M);

    // The logger clock now, as year, month, day, hour, minute, second.
    std::array<int, 6> ClockNow() const;
    // Bytes per page of a memory type.
    static uint16_t PageSize(uint8_t MemType);
    // A module's page as stored (erased pages are $FF).
    TBytes Page(const TModule& M, uint16_t PageNo) const;

    std::optional<TBytes> Answer(const TSimRequest& Req, TSimLine& Line) override;

private:
    // A module's part of the running record.
    struct TLive {
        size_t Module = 0;      // index in Modules
        size_t Log = 0;         // index in Recorded
        std::vector<size_t> Channels;
        bool Aggregate = false; // each row: average, minimum, maximum of Divider measurements
        int64_t Measure = 0;    // 1/1024 s between two measurements
        int64_t Divider = 1;    // measurements a row takes
        int64_t FirstDue = 0;   // when row 0 is complete
        bool Overwrite = false;
        size_t PagesUsable = 0; // pages of the recording found writable so far
    };
    enum class TRun { Idle, Countdown, Recording };
    void Reset();
    void StartRecord(double Days);
    void Record(int64_t Limit);
    void EndRecord();
    int64_t RecordUnits(double Days) const;
    double RecordDays(int64_t Units) const;
    int16_t RecordValue(size_t Module, size_t Channel, int64_t Units) const;
    std::vector<int16_t> RecordRow(const TLive& L, size_t Row) const;
    bool PageUsable(const TLive& L, size_t Index) const;

    std::optional<TBytes> Module(const TSimRequest& Req);
    std::optional<TBytes> ReadPage(const TSimRequest& Req);
    TModule* ExternalModule();
    int ModuleNumber(const TModule* M) const;
    uint16_t PageOfTx(const TModule& M, uint16_t Tx) const;
    void EraseEight(TModule& M, uint16_t LastPage, char Kind);
    TBytes EraseState();

    int FEraseLeft = -1; // -1: no erase running
    std::vector<uint8_t> FPageBuffer;

    TRun FRun = TRun::Idle;
    double FCountdownEnd = 0;  // SimNow's days
    double FRecordOffset = 0;  // the logger clock's offset when the record began
    bool FStartedLive = false; // RecordStarted set by a record that began
    std::vector<TLive> FLive;
};

// A logger with a base module (class 0, PC version 1.00, named "QirKa Demo"
// with serial number 123456 in BCD), the interface (class 1, version 2.18,
// PC version 2.18) and two plug-in modules: a pressure module (class 2, PC
// version 1.34; channels "P" in mbar and "T" in °C) and a humidity module
// (class 8, PC version 1.24; "RH" in %rH, "T" in °C).
std::shared_ptr<TSimQirKa> MakeQirKa();

} // namespace sim
