/*
 * Answers the requests made to a simulated logger and to the modules behind it. Answer is the
 * entry: it calls CatchUp and the OnRequest hook, then picks the reply by command; command 47 goes
 * on to Module, and a command without a case here goes to TSimCrc16Model. The page commands (20,
 * 21, 22, 29, 30) act on the first module marked External, so one must be marked, as command 47
 * with P2 36 does. Writes, erases, locks and clock settings are also logged in lists. MakeQirKa
 * builds an example with two modules.
 */
#include "sim/SimQirKa.h"
#include "sim/SimClock.h"

#include <algorithm>

#include "device/DeviceConstants.h"
#include "foundation/uDateTime.h"

namespace sim {

namespace {
constexpr uint8_t cUnknownRequest = 2;
constexpr uint8_t cBadArgument = 3;
constexpr uint8_t cFiller = 0xEE; // reply bytes a request leaves undefined
constexpr uint8_t cEraseDone = 0x80;
uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
// Past the end of s comes a space, so short names and units still fill their four reply bytes.
uint8_t Char(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : ' '; }
TBytes Chars(const std::string& s) { return {0, 0, Char(s, 0), Char(s, 1), Char(s, 2), Char(s, 3)}; }
TBytes Plain() { return {0, 0, 0, 0, 0, 0}; }
// The channels a description request (47/25, 47/26) names: with P3 1 those of
// the recordings.
const std::vector<TSimQirKa::TChannel>& Described(const TSimQirKa::TModule& M, uint8_t P3)
{
    return P3 == 1 && !M.RecordChannels.empty() ? M.RecordChannels : M.Channels;
}
} // namespace

TSimQirKa::TSimQirKa()
{
    IdClass = 1;
    IdVersion = 0x0212;
    IdVersionPc = 0x0212;
    AcceptFill = 0xA5;
    Registers.fill(0);
    FPageBuffer.assign(1056, 0);
}

uint16_t TSimQirKa::PageSize(uint8_t MemType)
{
    switch (MemType) {
    case 0: return 528;
    case 1:
    case 2: return 1056;
    default: return 264;
    }
}

// A page never stored reads as $FF throughout, and a stored one is filled up or cut to the page
// size. The result is a copy: reading adds nothing to Pages.
TBytes TSimQirKa::Page(const TModule& M, uint16_t PageNo) const
{
    auto it = M.Pages.find(PageNo);
    TBytes p = it != M.Pages.end() ? it->second : TBytes{};
    p.resize(PageSize(M.MemType), 0xFF);
    return p;
}

std::array<int, 6> TSimQirKa::ClockNow() const
{
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(SimNow() + ClockOffsetDays, y, mo, d, h, mi, s, ms);
    return {y, mo, d, h, mi, s};
}

// The module the page commands work on: the first one marked, or null, which they answer with
// cBadArgument.
TSimQirKa::TModule* TSimQirKa::ExternalModule()
{
    for (auto& m : Modules)
        if (m.External) return &m;
    return nullptr;
}

int TSimQirKa::ModuleNumber(const TModule* M) const { return static_cast<int>(M - Modules.data()) + 1; }

// A Tx covers 132 bytes whatever the memory: 4 make a page of 528 bytes, 8 one of 1056, 2 one of
// 264. With type 2, Tx 80 to 87 all fall in page 10.
uint16_t TSimQirKa::PageOfTx(const TModule& M, uint16_t Tx) const
{
    switch (M.MemType) {
    case 0: return static_cast<uint16_t>(Tx / 4);
    case 1: // pages as large as type 2's, numbered alike
    case 2: return static_cast<uint16_t>(Tx / 8);
    default: return static_cast<uint16_t>(Tx / 2);
    }
}

// Erases the eight pages that end with LastPage, fewer at the start of memory: LastPage 5 takes
// pages 0 to 5. Erased pages leave the map, so Page gives $FF for them. Setting FEraseLeft makes
// EraseState report the erase as still running for a while.
void TSimQirKa::EraseEight(TModule& M, uint16_t LastPage, char Kind)
{
    uint16_t first = LastPage >= 7 ? static_cast<uint16_t>(LastPage - 7) : 0;
    // Counted in 32 bits, since a 16-bit counter would never pass a LastPage of 65535.
    for (uint32_t p = first; p <= LastPage; ++p) M.Pages.erase(static_cast<uint16_t>(p));
    Erases.push_back({ModuleNumber(&M), Kind, first, LastPage});
    FEraseLeft = ErasePolls;
}

// Each poll uses up one count: with ErasePolls 3, three polls get zeros and the fourth gets 0x80
// in byte 5. A poll with no erase under way gets 0x80 at once.
TBytes TSimQirKa::EraseState()
{
    if (FEraseLeft > 0) {
        --FEraseLeft;
        return Plain();
    }
    FEraseLeft = -1;
    return {0, 0, 0, 0, 0, cEraseDone};
}

std::optional<TBytes> TSimQirKa::ReadPage(const TSimRequest& Req)
{
    TModule* m = ExternalModule();
    if (!m) return Exception(cBadArgument);
    // The request gives the length less 2: P4 P5 of 0x041E (1054) asks for 1056 bytes.
    const size_t n = (size_t(Req.P(4)) << 8 | Req.P(5)) + 2;
    // Command 20 names the page by a Tx in P1 P2, command 21 by its number in P2 P3.
    const uint16_t word = static_cast<uint16_t>(Req.P(Req.Cmd() == 20 ? 1 : 2) << 8 | Req.P(Req.Cmd() == 20 ? 2 : 3));
    const uint16_t pageNo = Req.Cmd() == 20 ? PageOfTx(*m, word) : word;
    TBytes page = Page(*m, pageNo);
    // A read longer than the page goes on with $FF; without this the copy below would run past the
    // end.
    page.resize(std::max(n, page.size()), 0xFF);
    TBytes r{0};
    r.insert(r.end(), page.begin(), page.begin() + static_cast<long>(n));
    return r;
}

std::optional<TBytes> TSimQirKa::Module(const TSimRequest& Req)
{
    const uint8_t no = Req.P(1);
    // Numbers run from 1, so 0 must be refused before the subtraction below.
    if (no < 1 || no > Modules.size()) return Exception(cBadArgument);
    TModule& m = Modules[no - 1];
    const uint8_t p3 = Req.P(3), p4 = Req.P(4), p5 = Req.P(5);
    switch (Req.P(2)) {
    case 1:
        return Accept({0, 0, Hi(m.IdClass), Lo(m.IdClass), Hi(p5 == 1 ? m.IdVersionPc : m.IdVersion),
                       Lo(p5 == 1 ? m.IdVersionPc : m.IdVersion)});
    case 2: // least significant byte first, in bytes 1, 3 and 5
        // Serial 100201 (0x018769) goes out as 69, 87, 01; bits above the lowest 24 are not sent.
        return Accept({0, static_cast<uint8_t>(m.Serial), cFiller, static_cast<uint8_t>(m.Serial >> 8), cFiller,
                       static_cast<uint8_t>(m.Serial >> 16)});
    case 10: return Accept(Chars(m.Name));
    case 11: return Accept({0, 0, 0, 0, 0, m.NameNumber});
    case 22: return Accept({0, 0, 0, m.Params[p4], 0, 0});
    case 23:
        m.Params[p4] = p5;
        // The first field is the module number here, 0 for the logger's own parameters (command
        // 40) and -1 for registers (command 8).
        Writes.push_back({no, p4, p5});
        return Accept(Plain());
    case 25: return Accept({0, 0, 0, 0, 0, static_cast<uint8_t>(Described(m, p3).size())});
    case 26: {
        const std::vector<TChannel>& described = Described(m, p3);
        if (p5 >= described.size()) return Exception(cBadArgument);
        const TChannel& c = described[p5];
        if (p4 == 0) return Accept(Chars(c.Name));
        if (p4 == 1) return Accept(Chars(c.Unit));
        return Accept({0, 0, 0, c.DecimalPoint, 0, 0});
    }
    case 27: {
        if (p5 >= m.Channels.size()) return Exception(cBadArgument);
        // Taken from Channels whatever P3 says, unlike the descriptions; a negative value goes out
        // as two's complement.
        const uint16_t v = static_cast<uint16_t>(m.Channels[p5].Value);
        return Accept({0, 0, 0, 0, Hi(v), Lo(v)});
    }
    case 30: return Accept({0, 0, 0, 0, Hi(m.NewestPage), Lo(m.NewestPage)});
    case 33:
        ++m.Releases;
        m.External = false;
        return Accept(Plain());
    case 34: return Accept({0, 0, 0, m.MemType, Hi(m.EndPage), Lo(m.EndPage)});
    case 36:
        m.External = p5 == 1;
        return Accept(Plain());
    case 40: return Accept(Plain());
    default: return Exception(cUnknownRequest);
    }
}

std::optional<TBytes> TSimQirKa::Answer(const TSimRequest& Req, TSimLine& Line)
{
    CatchUp();
    // Called before the reply is made, so what the hook changes in the model already shows in this
    // answer.
    if (OnRequest) OnRequest(*this, Req);
    auto isEcho = [&] {
        for (int i = 0; i < 5; ++i)
            if (Req.P(i + 1) != device::cEchoRequest[i]) return false;
        return true;
    };
    const TBytes echo{0, device::cEchoReply[0], device::cEchoReply[1], 0, 0, 0};
    const uint8_t p2 = Req.P(2), p5 = Req.P(5);
    switch (Req.Cmd()) {
    case 0: return HelloEcho && isEcho() ? echo : Plain();
    case 1:
        return TBytes{0, 0, Hi(IdClass), Lo(IdClass), Hi(p5 == 1 ? IdVersionPc : IdVersion),
                      Lo(p5 == 1 ? IdVersionPc : IdVersion)};
    case 7: return TBytes{0, 0, Registers[p2], 0, 0, 0};
    case 8:
        Registers[p2] = p5;
        Writes.push_back({-1, p2, p5});
        return Plain();
    case 11: ++BusResets; return Plain();
    case 16:
        Resets.push_back(p5);
        Reset();
        return Plain();
    case 20:
    case 21: return ReadPage(Req);
    case 22: {
        TModule* m = ExternalModule();
        if (!m) return Exception(cBadArgument);
        // The memory type names the module's memory: 0, 1, 2, or 132 for any other.
        if (Req.P(1) != (m->MemType <= 2 ? m->MemType : 132)) return Exception(cBadArgument);
        // P2 2 starts an erase whose last page is in P3 P4; any other value only polls.
        if (p2 == 2) {
            EraseEight(*m, static_cast<uint16_t>(Req.P(3) << 8 | Req.P(4)), 'E');
            return Plain();
        }
        return EraseState();
    }
    case 25: return EraseState();
    case 27: {
        const size_t a = size_t(p2) << 8 | Req.P(3);
        if (a < FPageBuffer.size()) FPageBuffer[a] = p5;
        return Plain();
    }
    case 29:
    case 30: {
        TModule* m = ExternalModule();
        if (!m) return Exception(cBadArgument);
        const uint16_t page = PageOfTx(*m, static_cast<uint16_t>(Req.P(1) << 8 | p2));
        // Both commands name the page by a Tx. Only the erase starts the polling count;
        // programming takes effect at once and leaves the buffer as it was, ready for another
        // page.
        if (Req.Cmd() == 30) {
            EraseEight(*m, page, 'B');
        } else {
            m->Pages[page] = TBytes(FPageBuffer.begin(), FPageBuffer.begin() + PageSize(m->MemType));
            Erases.push_back({ModuleNumber(m), 'P', page, page});
            ++Programs;
        }
        return Plain();
    }
    case 32: return Accept(BusEcho && isEcho() ? echo : Plain());
    case 33:
        return Accept({0, 0, Hi(BaseClass), Lo(BaseClass), Hi(p5 == 1 ? BaseVersionPc : BaseVersion),
                       Lo(p5 == 1 ? BaseVersionPc : BaseVersion)});
    case 40:
        Params[p2] = p5;
        Writes.push_back({0, p2, p5});
        return Accept(Plain());
    case 42: {
        auto b = CountBytes.value_or(std::array<uint8_t, 2>{0, static_cast<uint8_t>(Modules.size())});
        return Accept({0, 0, 0, 0, b[0], b[1]});
    }
    case 43: return Accept({0, 0, 0, 0, 0, p5 == 1 ? RecordState : RecordStarted});
    case 44:
        Locks.push_back({Req.P(1), p5});
        if (Req.P(1) == 0 && FStartedLive) { // a job begins: a record begun before it is no news
            RecordStarted = 0;
            FStartedLive = false;
        }
        return Accept(Plain());
    case 45: return Accept({0, 0, 0, 0, 0, Mode});
    case 47: return Module(Req);
    case 52: {
        auto c = ClockNow();
        // P2 3 asks for the date, with month and day counted from 0: 17 March 2024 goes out as 24,
        // 2, 16. Any other P2 gives the time.
        if (p2 == 3)
            return Accept({0, 0, 0, static_cast<uint8_t>(c[0] - 2000), static_cast<uint8_t>(c[1] - 1),
                           static_cast<uint8_t>(c[2] - 1)});
        return Accept({0, 0, 0, static_cast<uint8_t>(c[3]), static_cast<uint8_t>(c[4]), static_cast<uint8_t>(c[5])});
    }
    case 53: {
        auto c = ClockNow();
        TDateTime date = 0, time = 0;
        bool ok;
        // A request sets only the date or only the time, so the other half is taken from the
        // running clock.
        if (p2 == 3)
            ok = TryEncodeDate(2000 + Req.P(3), Req.P(4) + 1, Req.P(5) + 1, date) &&
                 TryEncodeTime(c[3], c[4], c[5], 0, time);
        else
            ok = TryEncodeDate(c[0], c[1], c[2], date) && TryEncodeTime(Req.P(3), Req.P(4), Req.P(5), 0, time);
        // Refused before the clock is touched: P3 to P5 of 24, 1, 30 would be 31 February.
        if (!ok) return Exception(cBadArgument);
        // Kept as an offset to SimNow, so the clock goes on from the new time.
        ClockOffsetDays = date + time - SimNow();
        ClockSets.push_back({p2, Req.P(3), Req.P(4), Req.P(5)});
        return Accept(Plain());
    }
    default: return TSimCrc16Model::Answer(Req, Line);
    }
}

std::shared_ptr<TSimQirKa> MakeQirKa()
{
    auto k = std::make_shared<TSimQirKa>();
    const std::string name = "QirKa Demo";
    for (size_t i = 0; i < 16; ++i) k->Params[80 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
    k->Params[1] = 'W';
    k->Params[2] = 'E';
    k->Params[3] = 'K';
    k->Params[4] = 'O';
    k->Params[5] = 0x12; // serial number 123456 in BCD
    k->Params[6] = 0x34;
    k->Params[7] = 0x56;
    k->Params[8] = 3; // revision
    k->Params[96] = 'Q';
    k->Params[97] = 'K';
    k->Registers[1] = 'Z';
    k->Registers[2] = 'I';
    k->Registers[3] = 'L';
    k->Registers[4] = 'T';
    auto module = [](uint16_t cls, uint16_t pc, uint32_t sn, const std::string& name, std::vector<TSimQirKa::TChannel> ch) {
        TSimQirKa::TModule m;
        m.IdClass = cls;
        m.IdVersion = pc;
        m.IdVersionPc = pc;
        m.Serial = sn;
        m.Name = name;
        for (size_t i = 0; i < 4; ++i) m.Params[1 + i] = Char(name, i);
        m.Channels = std::move(ch);
        return m;
    };
    // The unit is split into two literals because a hex escape takes in every hex digit that
    // follows, and C is one.
    k->Modules.push_back(module(2, 0x0122, 100201, "GV5 ", {{"P", "mbar", 1, 10132}, {"T", "\x10" "C", 2, 2150}}));
    k->Modules.push_back(module(8, 0x0118, 100802, "QEL2", {{"RH", "%rH", 1, 455}, {"T", "\x10" "C", 2, 2175}}));
    for (size_t i = 0; i < k->Modules.size(); ++i) k->Modules[i].Params[0] = static_cast<uint8_t>(i + 1);
    return k;
}

} // namespace sim
