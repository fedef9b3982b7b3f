/*
 * Runs one set-up job on a logger: ExecuteCmd picks the steps by job number, and the steps
 * exchange requests and replies while filling or sending the caller's record. A step sends a
 * request and then takes bytes and words out of the reply by position, so values must be fetched
 * before the next request goes out. Except for the value poll, Identify runs first and stores the
 * class and versions, and later steps choose addresses and formats by them. ZebType must likewise
 * be known before the rates are interpreted. A failed check throws EQir, which ends the job at
 * that step and leaves fields already stored in the record.
 */
#include "modular/zeb/uZebSetupCommThread.h"

#include <algorithm>
#include <stdexcept>

#include "device/uQirClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uExceptions1V0.h"

namespace zeb {

std::atomic<bool> bTypeQuery{true};

namespace {

// Words travel low byte first, so callers pass Lo before Hi. Both cut off everything above bit 15.
uint8_t Lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t Hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// Date-times here count days, so one second is 1/86400.
constexpr double cSecond = 1.0 / 86400.0;

} // namespace

// Identify refuses a pair that is not listed here. Versions 284 and 288 exist for class 102 only
// and also matter elsewhere: from 284 on, a combined logger has its measuring rate as a 16-bit
// number of seconds.
bool IsKnownZebVersion(uint16_t IdClass, uint16_t IdVerPc)
{
    switch (IdClass) {
    case 100:
    case 101:
        return IdVerPc == 1 || IdVerPc == 256;
    case 102:
        return IdVerPc == 1 || IdVerPc == 256 || IdVerPc == 284 || IdVerPc == 288;
    default:
        return false;
    }
}

// Puts the tens in the high four bits: 59 becomes 5 * 16 + 9 = 0x59. The argument must be 0 to 99
// for the result to be valid BCD.
uint8_t BinToBcd(int v) { return static_cast<uint8_t>((v / 10) * 16 + v % 10); }

// Reverses BinToBcd: 0x59 gives 59. Digits above 9 are not rejected (0x1F gives 25), and flag bits
// must be masked off by the caller.
int BcdToBin(uint8_t b) { return (b / 16) * 10 + b % 16; }

// Counts whole four-year blocks of 1461 days, then the remaining years, months and days. 1 March
// 2024 arrives as 24, 2, 0: 6 * 1461 + 59 = 8825, plus the leap day makes 8826. The limits keep
// the month index inside the table.
int DaysSince2000(int Year, int Month, int Day)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int y = std::clamp(Year, 0, 99);
    const int m = std::clamp(Month, 0, 11);
    const int d = std::clamp(Day, 0, 30);
    int r = (y / 4) * 1461 + (y % 4) * 365 + before[m] + d;
    // Day 0 of each four years is in the leap year 2000 + 4k: one day more
    // from its March on, and in the three years after it.
    if (y % 4 != 0 || m > 1) r += 1;
    return r;
}

// The year is carried over before the month length is looked up, so that February gets the length
// of the right year. The day is shortened before encoding: 31 January 2023 goes to 28 February,
// since 31 February could not be encoded. The time of day is kept to the second.
double AddOneMonth(double DateTime)
{
    int y, mo, d, h, mi, s;
    qirclock::Decode(DateTime, y, mo, d, h, mi, s);
    if (++mo > 12) {
        mo = 1;
        ++y;
    }
    d = std::min(d, DaysInMonth(y, mo));
    double r = DateTime;
    qirclock::TryEncode(y, mo, d, h, mi, s, r);
    return r;
}

// ---- requests ----

TSetupData& TZebSetupCommThread::Data() const
{
    // Parameters must have been called before the job starts; without it the first access to the
    // record throws here instead of dereferencing a null pointer.
    if (!FSetupData) throw std::logic_error("no set-up record");
    return *FSetupData;
}

// Splits the combined request number: 0x070B is sent as command 0x07 with sub-command 0x0B,
// followed by the data bytes.
void TZebSetupCommThread::Request(int Req, uint8_t D0, uint8_t D1, uint8_t D2, uint8_t D3, uint8_t D4)
{
    Command8(static_cast<uint8_t>(Req >> 8), static_cast<uint8_t>(Req & 0xFF), D0, D1, D2, D3, D4);
}

// For requests the logger does not answer. Since no reply arrives, nothing may be read with the Rx
// functions afterwards; the callers here send it as their last step.
void TZebSetupCommThread::RequestNoReply(int Req, uint8_t D0)
{
    Command(static_cast<uint8_t>(Req >> 8), 0, static_cast<uint8_t>(Req & 0xFF), D0);
}

void TZebSetupCommThread::InfoRead(uint16_t Address) { Request(req::InfoRead, Lo(Address), Hi(Address)); }

// The address and the word both go out low byte first.
void TZebSetupCommThread::InfoWrite(uint16_t Address, uint16_t Word)
{
    Request(req::InfoWrite, Lo(Address), Hi(Address), Lo(Word), Hi(Word));
}

// Only meaningful right after InfoRead(addr::Type), where word 1 is the type and the serial number
// follows. Low word 2 and high word 1 give 65538; the mask drops bit 31.
uint32_t TZebSetupCommThread::RxSerialNo() const
{
    return (uint32_t(RxWord(5)) << 16 | RxWord(3)) & 0x7FFFFFFF;
}

// ---- steps ----

void TZebSetupCommThread::Identify()
{
    TSetupData& d = Data();
    Sync();
    Sync();
    Request(req::IdentityPc);
    d.ID_CLASS = RxWord(2);
    d.ID_VER_PC = RxWord(4);
    // Class and PC version are already in the record when this throws, while ID_VER still has its
    // former value.
    if (!IsKnownZebVersion(d.ID_CLASS, d.ID_VER_PC)) throw EQir(30);
    Request(req::Identity);
    d.ID_VER = RxWord(4);
}

void TZebSetupCommThread::ReadType(bool CompareWithChosen)
{
    InfoRead(addr::Type);
    // A type chosen (or read before) is not silently replaced by another
    // logger's: the user is told, and reads that logger's type anew.
    const uint16_t type = RxWord(1);
    // Only types 0 to 2 count as chosen, so ztNone accepts whatever the logger reports. The throw
    // comes before the assignment, which leaves the chosen type in the record.
    if (CompareWithChosen && Data().ZebType <= ztCombined && type != Data().ZebType) throw EQir(60);
    Data().ZebType = type;
}

// Unlike ReadType it never changes the record, and ztNone gets no exemption: a record without a
// type fails against a logger that reports 0, 1 or 2.
void TZebSetupCommThread::CheckType()
{
    InfoRead(addr::Type);
    if (RxWord(1) != Data().ZebType) throw EQir(60);
}

void TZebSetupCommThread::CheckSameLogger()
{
    // SN 0: no logger was read into the record yet.
    if (Data().SN == 0) return;
    // The read at the type address also returns the serial number, so one request is enough.
    InfoRead(addr::Type);
    if (RxSerialNo() != Data().SN) throw EQir(42);
}

// Asks the logger itself instead of using RECORD_CTRL from the record, because the state may have
// changed since the last read.
bool TZebSetupCommThread::IsRecordOn()
{
    Request(req::Status);
    return (RxByte(6) & 1) != 0;
}

// Needs ZebType and ID_VER_PC in the record, since they decide how bytes 1 and 4 of the status are
// read.
void TZebSetupCommThread::ParseRates()
{
    TSetupData& d = Data();
    Request(req::Status);
    if (d.ZebType == ztCombined && d.ID_VER_PC >= 284) {
        d.RECRATE = 1;
        // Byte 1 is the high and byte 4 the low part of the seconds: 1 and 44 give 300. The limits
        // turn 0 into 1, so the rate is never zero.
        const int rate = RxByte(1) * 256 + RxByte(4);
        d.MEASRATE = static_cast<uint16_t>(std::clamp(rate, 1, 46799));
    } else {
        // A single byte cannot hold 256, so 0 stands for it. WriteSetup produces the same code,
        // because the low byte of 256 is 0.
        d.RECRATE = RxByte(1) == 0 ? 256 : RxByte(1);
        d.MEASRATE = RxByte(4) == 0 ? 256 : RxByte(4);
    }
    d.CFG = RxByte(2);
    d.CHCFG = RxByte(3);
    d.CTRL = RxByte(5);
    d.RECORD_CTRL = RxByte(6);
}

// All checks come before the first change to the logger. The clock, start time and rates then have
// to be in place before RecordOn, which is sent last. Of the checks, bTypeQuery can switch off
// only the type comparison.
void TZebSetupCommThread::WriteSetup()
{
    TSetupData& d = Data();
    if (bTypeQuery) CheckType();
    CheckSameLogger();
    if (IsRecordOn()) throw EQir(7);

    // The time is taken once, so that the logger's clock and a start derived from it rest on the
    // same moment.
    const double now = Now();
    double start = d.AlarmTime;
    if (d.ZebType == ztCombined && d.MODE == 0) {
        int y, mo, dd, h, mi, s;
        qirclock::Decode(now, y, mo, dd, h, mi, s);
        // Only minutes are sent for the start, so adding 60 s at 12:30:20 gives 12:31. From second
        // 50 on, 120 s are added: 12:30:52 gives 12:32 rather than 12:31, which would be only 8 s
        // away. By whole seconds the lead is thus 11 to 70 s.
        start = now + (s >= 50 ? 120 : 60) * cSecond;
    }
    int y, mo, dd, h, mi, s;
    qirclock::Decode(now, y, mo, dd, h, mi, s);
    // The seconds take the place of the sub-command here, which is why this bypasses Request.
    Command8(static_cast<uint8_t>(req::ClockSet >> 8), BinToBcd(s), BinToBcd(mi), BinToBcd(h), BinToBcd(dd),
             BinToBcd(mo), BinToBcd(y - 2000));

    qirclock::Decode(start, y, mo, dd, h, mi, s);
    // The start time goes out in two forms: BCD minute, hour and day of the month, then binary
    // minute and hour with a day count. The first form has no month, which ReadAll has to work out
    // when reading it back.
    Request(req::StartCalendar, BinToBcd(mi), BinToBcd(h), BinToBcd(dd));
    const int days = DaysSince2000(y - 2000, mo - 1, dd - 1);
    Request(req::StartDays, static_cast<uint8_t>(mi), static_cast<uint8_t>(h), Lo(uint32_t(days)),
            Hi(uint32_t(days)));

    // Mirrors ParseRates. For a combined logger from version 284 on, 300 s is sent as high byte 1
    // here and low byte 44 in the last argument, and RECRATE is not sent. Otherwise this byte is
    // RECRATE, with 256 going out as 0.
    const uint8_t rate = d.ZebType == ztCombined && d.ID_VER_PC >= 284 ? Hi(d.MEASRATE) : Lo(d.RECRATE);
    Command8(static_cast<uint8_t>(req::Config >> 8), rate, d.CFG, d.CHCFG, Lo(d.MEASRATE));
    Request(req::RecordOn);
}

// Fills the record from the logger in dependent steps: the status bytes come before the state and
// the clock, the clock before the start time. The two Valid flags are cleared first and set only
// after a successful conversion, so old times are not taken for new ones.
void TZebSetupCommThread::ReadAll()
{
    TSetupData& d = Data();
    if (bTypeQuery) CheckType();
    Request(req::ValuesDone);
    InfoRead(addr::Type);
    // Storing the serial number is what makes CheckSameLogger effective in later set-up and format
    // jobs.
    d.SN = RxSerialNo();
    InfoRead(addr::BatSoll);
    d.BatSoll = RxWord(1);
    d.BatIst = RxWord(3);
    d.Intersema = RxWord(5);
    ParseRates();
    if (Is102()) {
        InfoRead(addr::RecTime102);
        d.RecTime = RxWord(1);
        d.RECORD_PAGE = RxWord(3);
        InfoRead(addr::RecordStart102);
        d.RECORD_START = RxWord(1);
    } else {
        InfoRead(addr::RecTimeZeb);
        d.RecTime = RxWord(1);
        d.RECORD_PAGE = RxWord(3);
    }
    d.State = 0;
    // Bit 5 counts only while bit 0 is set: 0x21 gives 1 (waiting), 0x01 gives 2 (recording), and
    // 0x20 alone stays 0.
    if (d.RECORD_CTRL & 1) d.State = (d.RECORD_CTRL & 0x20) ? 1 : 2;

    d.ValidDiffTime = false;
    double logger = 0;
    int year = 0, month = 0;
    // With the power-on reset bit set the clock is not read, so neither the time difference nor
    // the start time becomes valid.
    if ((d.CFG & 1) == 0) {
        Request(req::ClockRead);
        // The masks leave only the BCD digits of each field; a seconds byte of 0xD9 becomes 0x59
        // and then 59.
        const int sec = BcdToBin(RxByte(1) & 0x7F), min = BcdToBin(RxByte(2) & 0x7F);
        const int hour = BcdToBin(RxByte(3) & 0x3F), day = BcdToBin(RxByte(4) & 0x3F);
        month = BcdToBin(RxByte(5) & 0x1F);
        year = BcdToBin(RxByte(6)) + 2000;
        if (qirclock::TryEncode(year, month, day, hour, min, sec, logger)) {
            int32_t diff = 0;
            if (qirclock::ClockDifference(Now(), logger, diff)) {
                d.DiffTime = diff;
                d.ValidDiffTime = true;
            }
        }
    }

    d.ValidAlarmTime = false;
    // ValidDiffTime is required because the start time borrows the year and month just read from
    // the logger's clock, and is compared with that clock.
    if (d.State == 1 && d.ValidDiffTime) {
        Request(req::StartRead);
        const int min = BcdToBin(RxByte(2) & 0x7F), hour = BcdToBin(RxByte(3) & 0x3F);
        const int day = BcdToBin(RxByte(4) & 0x3F);
        double start = 0;
        if (qirclock::TryEncode(year, month, day, hour, min, 0, start)) {
            // The reply gives only day, hour and minute, so the logger's current month is tried
            // first. If the clock says 30 January and the start day is 2, 2 January has passed and
            // the start becomes 2 February.
            if (start < logger) start = AddOneMonth(start);
            d.AlarmTime = start;
            d.ValidAlarmTime = true;
        }
    }
    Pause(1000);
    ReadValues();
}

// Refreshes only the rates and the control bytes; the serial number, state, clock and measured
// values in the record stay as they were.
void TZebSetupCommThread::ReadRecordSetup()
{
    CheckType(); // whatever bTypeQuery says
    Request(req::ValuesDone);
    ParseRates();
}

// An info reply holds three words, so the address moves on by 6 bytes per read. The layout depends
// on ID_CLASS, which the value job does not read itself: the record must come from an earlier job
// that identified the logger. For classes 100 and 101, CH6 to CH9 are left unchanged.
void TZebSetupCommThread::ReadValues()
{
    TSetupData& d = Data();
    if (Is102()) {
        InfoRead(addr::Values102);
        d.BAT = RxSmallint(1), d.CH1 = RxSmallint(3), d.CH2 = RxSmallint(5);
        InfoRead(addr::Values102 + 6);
        d.CH3 = RxSmallint(1), d.CH4 = RxSmallint(3), d.CH5 = RxSmallint(5);
        InfoRead(addr::Values102 + 12);
        d.CH6 = RxSmallint(1), d.CH7 = RxSmallint(3), d.CH8 = RxSmallint(5);
        InfoRead(addr::Values102 + 18);
        d.CH9 = RxSmallint(1);
    } else {
        InfoRead(addr::ValuesZeb);
        d.BAT = RxSmallint(1), d.CH1 = RxSmallint(3), d.CH2 = RxSmallint(5);
        InfoRead(addr::ValuesZeb + 6);
        d.CH3 = RxSmallint(1), d.CH4 = RxSmallint(3), d.CH5 = RxSmallint(5);
    }
    Request(req::ValuesDone);
}

// Both checks run before the memory is touched: the logger must be the one read, and it must not
// be recording.
void TZebSetupCommThread::Format()
{
    CheckSameLogger();
    if (IsRecordOn()) throw EQir(7);
    Request(req::MemoryOn);
    Pause(10);
    // Class 102: 1024 blocks, ready when bit 7 is set; the others: 16 blocks
    // of 256 pages, ready when bit 0 is clear.
    const bool b102 = Is102();
    const int last = b102 ? 1023 : 15;
    for (int i = 0; i <= last; ++i) {
        // Erasing runs from the highest block down to 0. Class 102 gets block numbers 1023 to 0;
        // the others get the first page of each block, 15 * 256 = 3840 down to 0.
        const uint16_t block = static_cast<uint16_t>(b102 ? last - i : (last - i) * 256);
        Request(req::Erase, Lo(block), Hi(block));
        // Posted once the block's erase has been requested, so 100 percent appears while block 0
        // may still be busy; tmDONE marks the real end.
        Post(tmPROGRESS, i * 100 / last);
        bool done = false;
        // Waits per block for up to 20 polls, which is about 2 s of pauses for class 102 and 10 s
        // for the others, before giving up with EQir 41.
        for (int poll = 0; poll < 20 && !done; ++poll) {
            Request(req::MemoryPoll);
            done = b102 ? (RxByte(2) & 0x80) != 0 : (RxByte(2) & 1) == 0;
            if (!done) Pause(b102 ? 100 : 500);
        }
        if (!done) throw EQir(41);
    }
    RequestNoReply(req::Restart);
}

void TZebSetupCommThread::ReadIntern()
{
    TSetupData& d = Data();
    InfoRead(addr::Type);
    // Type and serial number go to their own fields, so that reading or editing the internal page
    // does not alter the ZebType and SN used by the checks.
    d.InternType = RxWord(1);
    d.InternSN = RxSerialNo();
    InfoRead(addr::BatSoll);
    d.BatSoll = RxWord(1);
    d.BatIst = RxWord(3);
    d.Intersema = RxWord(5);
    // Starting 2 bytes further skips RecTime, so words 1 and 3 are the page and the position.
    InfoRead(Is102() ? addr::RecTime102 + 2 : addr::RecTimeZeb + 2);
    d.RECORD_PAGE = RxWord(1);
    d.RECORD_POS = RxWord(3);
    // The memory is switched on just for reading its ID and off again afterwards.
    Request(req::MemoryOn);
    Request(req::MemoryId);
    d.MemID = RxWord(2);
    Request(req::MemoryOff);
    InfoRead(addr::SmbX);
    d.SMB_X = RxSmallint(1);
    d.SMB_Y = RxSmallint(3);
    d.SMB_Z = RxSmallint(5);
}

void TZebSetupCommThread::WriteIntern()
{
    const TSetupData& d = Data();
    Request(req::InfoUnlock, Lo(addr::Type), Hi(addr::Type));
    // The order is the memory layout from 0x1000 on, two bytes per word: index 3 lands on BatSoll
    // at 0x1006 and index 6 on SmbX at 0x100C. The serial number is split low word first, as
    // RxSerialNo expects it. A change here needs the same change in ReadIntern and in the loop
    // count.
    const uint16_t words[] = {d.InternType,
                              static_cast<uint16_t>(d.InternSN & 0xFFFF),
                              static_cast<uint16_t>(d.InternSN >> 16),
                              d.BatSoll,
                              d.BatIst,
                              d.Intersema,
                              static_cast<uint16_t>(d.SMB_X),
                              static_cast<uint16_t>(d.SMB_Y),
                              static_cast<uint16_t>(d.SMB_Z)};
    for (int i = 0; i < 9; ++i) InfoWrite(static_cast<uint16_t>(addr::Type + 2 * i), words[i]);
    // Comes after the last word, since no reply follows it.
    RequestNoReply(req::Restart);
}

void TZebSetupCommThread::ExecuteCmd()
{
    FZeb = true;
    // The poll skips identification to stay short, and so depends on the class already in the
    // record.
    if (FiCmd == cJobValues) return ReadValues();
    Identify();
    switch (FiCmd) {
    case cJobReadType:
        // Takes over the logger's type without comparison; this is how a user changes to a logger
        // of another type.
        ReadType(false);
        break;
    case cJobWriteSetup:
        WriteSetup();
        break;
    case cJobStop:
        Request(req::RecordOff);
        break;
    case cJobFormat:
        Format();
        break;
    case cJobReadIntern:
        ReadIntern();
        break;
    case cJobWriteIntern:
        WriteIntern();
        break;
    case cJobSleep:
        // For other classes nothing is sent, and the job still ends without an error.
        if (Is102()) Request(req::Sleep);
        break;
    case cJobReadAll:
        // With the type query on, a different type ends the job before ReadAll overwrites anything
        // else; with it off, the logger's type replaces the chosen one.
        ReadType(bTypeQuery);
        ReadAll();
        break;
    case cJobReadRecordSetup:
        // Compares regardless of bTypeQuery, because the values polled afterwards are interpreted
        // by the type in the record.
        ReadType(true);
        ReadRecordSetup();
        break;
    default:
        crc8::TCommThread::ExecuteCmd(); // EQir 4
    }
}

} // namespace zeb
