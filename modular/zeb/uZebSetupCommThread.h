#pragma once
// The job thread of the Zeb set-up program. A window (or the online view)
// creates one thread per action on a port name, hands it the set-up record
// with Parameters and starts it with a job number; it learns the outcome from
// WM_COMM_THREAD: tmSTARTED, tmPROGRESS (percent, while formatting), then
// tmDONE with the job number or tmERROR with the EQir code. The thread reads
// and writes the caller's record in place; the caller leaves it alone until
// then. Every job runs at 9600 baud.
//
// Every job but the value poll first identifies the logger (EQir 30 for a
// class and PC version it does not know). The jobs that change a logger whose
// state was read (set-up and start, format) first check that the serial
// number is still the one read (EQir 42): another logger on the port keeps
// its recordings and its set-up.
#include <atomic>
#include <cstdint>

#include "device/uCommThreadCrc8.h"
#include "modular/zeb/uSetupData.h"

namespace zeb {

enum TZebJob : int {
    cJobReadType = 1,        // type word
    cJobWriteSetup = 3,      // write the set-up and start the recording
    cJobStop = 4,            // stop the recording
    cJobFormat = 5,          // erase the memory
    cJobReadIntern = 6,      // read the internal page
    cJobWriteIntern = 7,     // write the internal page
    cJobValues = 9,          // current values only (no identification)
    cJobSleep = 10,          // class 102: sleep
    cJobReadAll = 11,        // type, state, settings, clock, values
    cJobReadRecordSetup = 12, // type and record set-up (before the online view)
};

// The requests of the Zeb loggers as command * 256 + sub-command.
namespace req {
constexpr int Identity = 0x0100;      // word 4 firmware version
constexpr int IdentityPc = 0x0101;    // word 2 class, word 4 PC version
constexpr int Status = 0x0200;        // rates, CFG, CHCFG, CTRL, RECORD_CTRL
constexpr int Config = 0x0300;        // sub: rate; d0 CFG, d1 CHCFG, d2 rate low byte
constexpr int ValuesDone = 0x0400;    // ends a read
constexpr int RecordOn = 0x0401;
constexpr int RecordOff = 0x0402;
constexpr int SpeedSwitch = 0x0501;   // no reply
constexpr int Restart = 0x0502;       // no reply
constexpr int Sleep = 0x0504;         // class 102
constexpr int InfoRead = 0x0600;      // d0/d1 address: six bytes
constexpr int InfoWrite = 0x070B;     // d0/d1 address, d2/d3 word
constexpr int InfoUnlock = 0x070C;    // d0/d1 $1000 before the internal writes
constexpr int MemoryPoll = 0x0800;    // erase state in byte 2
constexpr int MemoryOn = 0x0801;
constexpr int MemoryOff = 0x0802;
constexpr int MemoryId = 0x0803;      // word 2
constexpr int Erase = 0x0A00;         // d0/d1 page
constexpr int ClockRead = 0x0B00;     // BCD b1 second .. b6 year - 2000
constexpr int ClockSet = 0x0C00;      // sub second, d0..d4 BCD minute .. year - 2000
constexpr int StartRead = 0x0D00;     // BCD b2 minute, b3 hour, b4 day
constexpr int StartCalendar = 0x0E00; // BCD minute, hour, day
constexpr int StartDays = 0x0E01;     // minute, hour, days since 2000 (word)
} // namespace req

// Info-memory addresses.
namespace addr {
constexpr uint16_t Type = 0x1000;
constexpr uint16_t BatSoll = 0x1006;
constexpr uint16_t SmbX = 0x100C;
constexpr uint16_t RecTime102 = 0x2400;  // RecTime, RECORD_PAGE, RECORD_POS
constexpr uint16_t RecordStart102 = 0x2406;
constexpr uint16_t Values102 = 0x2408;   // BAT, CH1..CH8 in three reads, CH9 at $241A
constexpr uint16_t RecTimeZeb = 0x02EA;  // classes 100 and 101
constexpr uint16_t ValuesZeb = 0x02F0;   // BAT, CH1..CH5 in two reads
} // namespace addr

// Whether the write job and the read-all job compare the logger's type word
// with ZebType first (the switch "t:n" turns it off).
extern std::atomic<bool> bTypeQuery;

// Class and PC version pairs the program knows.
bool IsKnownZebVersion(uint16_t IdClass, uint16_t IdVerPc);

uint8_t BinToBcd(int v);
int BcdToBin(uint8_t b);
// Days since 2000-01-01 of a date of 2000 to 2099 from year - 2000, month - 1
// and day - 1 (limited to 99, 11 and 30).
int DaysSince2000(int Year, int Month, int Day);
// The same date in the following month: the day is kept where the month has
// it, else the month's last day; December goes on to January.
double AddOneMonth(double DateTime);

class TZebSetupCommThread : public crc8::TCommThread {
public:
    TZebSetupCommThread(HWND hWindow, TAddReport pAddReport, const std::string& sPort)
        : crc8::TCommThread(hWindow, std::move(pAddReport), sPort)
    {
    }
    void Parameters(PSetupData SetupData) { FSetupData = SetupData; }

protected:
    void ExecuteCmd() override;

private:
    TSetupData& Data() const;
    bool Is102() const { return Data().ID_CLASS == 102; }
    void Request(int Req, uint8_t D0 = 0, uint8_t D1 = 0, uint8_t D2 = 0, uint8_t D3 = 0, uint8_t D4 = 0);
    void RequestNoReply(int Req, uint8_t D0 = 0);
    void InfoRead(uint16_t Address);
    void InfoWrite(uint16_t Address, uint16_t Word);
    uint32_t RxSerialNo() const; // words 3 (low) and 5 (high) of an info read at $1000

    void Identify();
    void ReadType(bool CompareWithChosen);
    void CheckType();
    void CheckSameLogger();
    bool IsRecordOn();
    void ParseRates();
    void WriteSetup();
    void ReadAll();
    void ReadRecordSetup();
    void ReadValues();
    void Format();
    void ReadIntern();
    void WriteIntern();

    PSetupData FSetupData = nullptr;
};

} // namespace zeb
