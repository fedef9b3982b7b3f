/*
 * Answers a reader's requests as a simulated logger of class 100, 101 or 102. Its readable memory
 * is Info, a map from address to 16-bit word, which the constructor fills by class and the
 * requests read, write and reset. Answer first lets the Measure hook update the model, then picks
 * the reply by command and sub-command, and hands what it does not handle to TSimCrc8Model. Some
 * requests depend on earlier ones: a memory write needs the unlock, the erase status follows the
 * erase requests, and the clock read uses the offset left by the last clock set.
 */
#include "sim/SimZeb.h"
#include "sim/SimClock.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "device/uQirClock.h"
#include "foundation/uDateTime.h"

namespace sim {

namespace {
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
// Holds for 0 to 99: 59 becomes 0x59. Bin reverses it without checking the digits, so 0x1F gives
// 25.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) * 16 + v % 10); }
int Bin(uint8_t b) { return (b / 16) * 10 + b % 16; }
// Stores negative values in two's complement: -4 becomes 0xFFFC.
uint16_t W(int v) { return static_cast<uint16_t>(v); }
} // namespace

TSimZeb::TSimZeb(uint16_t Class)
{
    IdClass = Class;
    IdVersion = Class == 102 ? 0x0120 : 0x0105;
    IdVersionPc = Class == 102 ? 288 : 256;
    GoodStatus = 0x80;
    const uint16_t type = Class == 100 ? 0 : Class == 101 ? 1 : 2;
    Info[0x1000] = type;
    SetSerialNo(4711);
    Info[0x1006] = 3000;
    Info[0x1008] = 3010;
    Info[0x100A] = 0;
    Info[0x100C] = W(-4);
    Info[0x100E] = 8;
    Info[0x1010] = W(-12);
    // Class 102 keeps its live values from 0x2400 on, the others from 0x02EA. The erase request
    // resets words at offsets 2 and 4 of these same blocks, so the layouts must stay in step with
    // it.
    if (Class == 102) {
        Info[0x2400] = 0;      // RecTime
        Info[0x2402] = 150;    // RECORD_PAGE
        Info[0x2404] = 37;     // RECORD_POS
        Info[0x2406] = 20;     // RECORD_START
        Info[0x2408] = 0x0A00; // BAT: 3.75 V
        Info[0x240A] = 0x0170; // T 23.0
        Info[0x240C] = 4550;   // RH 45.50
        Info[0x240E] = 2210;   // T(RH) 22.10
        Info[0x2410] = W(0);
        Info[0x2412] = W(250);
        Info[0x2414] = W(-250);
        Info[0x2416] = 10132;  // p 1013.2
        Info[0x2418] = 215;    // T(p) 21.5
        Info[0x241A] = 1;      // marker
        ChCfg = 0x1F;
        RateByte = 0;
        RateLow = 60;
    } else {
        Info[0x02EA] = 90;     // RecTime
        Info[0x02EC] = 300;    // RECORD_PAGE
        Info[0x02EE] = 12;     // RECORD_POS
        Info[0x02F0] = W(0x4000 + 700);
        if (Class == 100) {
            Info[0x02F2] = 1500; // humidity raw
            Info[0x02F4] = 6460; // 25.0 deg C
            Info[0x02F6] = 368;  // 23.0 deg C
            Info[0x02F8] = 0;
            Info[0x02FA] = 0;
            ChCfg = 0x07;
        } else {
            Info[0x02F2] = W(-3);  // Z_DIFF
            Info[0x02F4] = 512;    // Z
            Info[0x02F6] = 10132;  // 1013.2 mbar
            Info[0x02F8] = 215;    // 21.5 deg C
            Info[0x02FA] = 1;      // marker L
            ChCfg = 0x1F;
        }
    }
}

// An address that was not set reads as 0 and is not added to the map.
uint16_t TSimZeb::Word(uint16_t Address) const
{
    auto it = Info.find(Address);
    return it == Info.end() ? 0 : it->second;
}

void TSimZeb::SetSerialNo(uint32_t Sn)
{
    // The low word goes first: 0x00012345 is stored as 0x2345 at 0x1002 and 0x0001 at 0x1004.
    Info[0x1002] = static_cast<uint16_t>(Sn & 0xFFFF);
    Info[0x1004] = static_cast<uint16_t>(Sn >> 16);
}

// Each call uses up one busy poll, so it may run just once per status request. With FBusy at 2,
// two calls report busy and the third reports ready.
bool TSimZeb::EraseReady()
{
    if (EraseNeverDone) return false;
    if (FBusy > 0) {
        --FBusy;
        return false;
    }
    return true;
}

std::optional<TBytes> TSimZeb::Answer(const TSimRequest& Req, TSimLine& Line)
{
    if (Measure) Measure(*this, SimNow());
    // The first two data bytes, low byte first. Depending on the request they are an address, an
    // unlock code or a block number.
    const uint16_t a = static_cast<uint16_t>(Req.D(0) | Req.D(1) << 8);
    switch (Req.Cmd() * 256 + Req.Sub()) {
    case 0x0100:
        return Reply(0, Lo(IdClass), Hi(IdClass), Lo(IdVersion), Hi(IdVersion), 0);
    case 0x0101:
        return Reply(0, Lo(IdClass), Hi(IdClass), Lo(IdVersionPc), Hi(IdVersionPc), 0);
    case 0x0200:
        return Reply(RateByte, Cfg, ChCfg, RateLow, Ctrl, RecordCtrl);
    case 0x0400:
        return Reply();
    case 0x0401:
        // Assigning the whole byte also clears bit 0x02, which a complete erase sets on classes
        // 100 and 101. The stop request below clears just the bits of 0x21 and keeps the rest.
        RecordCtrl = 0x21; // on, waiting for its start time
        return Reply();
    case 0x0402:
        RecordCtrl = static_cast<uint8_t>(RecordCtrl & ~0x21);
        return Reply();
    case 0x0502:
        ++Restarts;
        // A restart locks the memory again and gives no reply.
        Unlocked = false;
        return std::nullopt;
    case 0x0504:
        if (IdClass != 102) return Refuse();
        Sleeping = true;
        return Reply();
    case 0x0600:
        // Returns three words in a row: reading at 0x1002 yields both halves of the serial number
        // and the word at 0x1006.
        return Reply(Lo(Word(a)), Hi(Word(a)), Lo(Word(a + 2)), Hi(Word(a + 2)), Lo(Word(a + 4)), Hi(Word(a + 4)));
    case 0x070C:
        // A code other than 0x1000 locks the memory again. The unlock otherwise lasts over several
        // writes.
        Unlocked = a == 0x1000;
        return Reply();
    case 0x070B:
        if (!Unlocked) return Refuse();
        Info[a] = static_cast<uint16_t>(Req.D(2) | Req.D(3) << 8);
        return Reply();
    case 0x0800: {
        const bool ready = EraseReady();
        // The two families signal in opposite ways: class 102 sets 0x80 when ready, the others
        // report 1 while busy.
        const uint8_t b2 = IdClass == 102 ? (ready ? 0x80 : 0) : (ready ? 0 : 1);
        return Reply(0, b2);
    }
    case 0x0801:
    case 0x0802:
        return Reply();
    case 0x0803:
        return Reply(0, Lo(MemId), Hi(MemId));
    case 0x0A00: {
        ErasedBlocks.push_back(a);
        FBusy = EraseBusyPolls;
        // Blocks are counted without repeats, so erasing the same one twice does not bring the
        // memory closer to empty.
        std::set<uint16_t> distinct(ErasedBlocks.begin(), ErasedBlocks.end());
        if (static_cast<int>(distinct.size()) >= EraseBlocks()) {
            Recordings = 0;
            const uint16_t base = IdClass == 102 ? 0x2400 : 0x02EA;
            Info[base + 2] = 0;
            Info[base + 4] = 0;
            if (IdClass == 102) Info[0x2406] = 0;
            // A class 100 or 101 says its memory is empty until a recording starts.
            else RecordCtrl = static_cast<uint8_t>(RecordCtrl | 0x02);
        }
        return Reply();
    }
    case 0x0B00: {
        int y, mo, d, h, mi, s;
        // The simulated time moves on by itself; just the offset is kept. At 23 hours and 59
        // seconds the reply carries 0x63 and 0xD9, as the flags lie above the highest BCD digits.
        qirclock::Decode(SimNow() + ClockOffsetSeconds / 86400.0, y, mo, d, h, mi, s);
        // Bits above the BCD digits carry flags of the clock chip.
        return Reply(static_cast<uint8_t>(Bcd(s) | 0x80), Bcd(mi), static_cast<uint8_t>(Bcd(h) | 0x40), Bcd(d),
                     static_cast<uint8_t>(Bcd(mo) | 0x20), Bcd(y - 2000));
    }
    case 0x0D00:
        return Reply(0, Bcd(StartMinute), Bcd(StartHour), Bcd(StartDay));
    case 0x0E00:
        StartMinute = static_cast<uint8_t>(Bin(Req.D(0)));
        StartHour = static_cast<uint8_t>(Bin(Req.D(1)));
        StartDay = static_cast<uint8_t>(Bin(Req.D(2)));
        return Reply();
    case 0x0E01:
        // These bytes are taken as plain binary, unlike the BCD values of the request above, and
        // the days span two bytes.
        StartDaysMinute = Req.D(0);
        StartDaysHour = Req.D(1);
        StartDays = Req.D(2) | Req.D(3) << 8;
        return Reply();
    default:
        break;
    }
    if (Req.Cmd() == 3) { // configuration: the sub-command is the rate byte
        RateByte = Req.Sub();
        // Bit 0 of Cfg keeps its value whatever the request sends: with Cfg 0x01, a byte of 0x06
        // gives 0x07.
        Cfg = static_cast<uint8_t>((Req.D(0) & ~1) | (Cfg & 1));
        ChCfg = Req.D(1);
        RateLow = Req.D(2);
        return Reply();
    }
    if (Req.Cmd() == 12) { // clock set: sub second, d0..d4 minute .. year - 2000, BCD
        double t = 0;
        if (!qirclock::TryEncode(Bin(Req.D(4)) + 2000, Bin(Req.D(3)), Bin(Req.D(2)), Bin(Req.D(1)), Bin(Req.D(0)),
                                 Bin(Req.Sub()), t))
            return Refuse();
        // Kept as whole seconds relative to the simulated time, so a clock set 10 s ahead gives 10
        // and stays ahead by that. A refused date leaves the old offset in place.
        ClockOffsetSeconds = std::nearbyint((t - SimNow()) * 86400.0);
        return Reply();
    }
    return TSimCrc8Model::Answer(Req, Line);
}

std::shared_ptr<TSimZeb> MakeZeb(uint16_t Class, uint32_t Sn)
{
    auto m = std::make_shared<TSimZeb>(Class);
    m->SetSerialNo(Sn);
    return m;
}

} // namespace sim
