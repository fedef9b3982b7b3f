// The codecs of the base and interface module frames against fixed bytes.
#include <gtest/gtest.h>

#include <vector>

#include "modular_setup/frames/uMBaseData.h"
#include "modular_setup/frames/uMBaseRSData.h"

namespace {

using namespace modsetup;

// Flattens a list to address and value pairs in list order, so one comparison checks the bytes and
// the order they are written in.
std::vector<std::pair<int, int>> Items(const TDataList& l)
{
    std::vector<std::pair<int, int>> r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

// A read list as the job fills it: the frame's addresses with the bytes of Mem
// (negative addresses from Clock).
TDataList ReadList(void (*Addresses)(TDataList&), const uint8_t (&Mem)[256], const uint8_t (&Clock)[6])
{
    TDataList l;
    for (int16_t a = 0; a <= 4; ++a) l.Add(a);
    Addresses(l);
    // Clock bytes run downwards from address -2: -2 takes Clock[0] and -7 takes Clock[5]. Address
    // -1 has no source and gets 0; an address below -7 would read past the array.
    for (auto& d : l) d->FValue = d->FAddr >= 0 ? Mem[d->FAddr] : d->FAddr <= -2 ? Clock[-2 - d->FAddr] : 0;
    return l;
}

// ---- base module ----

TEST(MBaseCodec, SerialNumberInBCD)
{
    // Each nibble has to be a decimal digit: 0x1A fails on its low nibble, 0xA0 on its high one.
    // Leading zeros are valid, so 0, 0, 7 gives 7.
    struct {
        uint8_t b5, b6, b7;
        bool valid;
        uint32_t serial;
    } shown[] = {{0x12, 0x34, 0x56, true, 123456}, {0x1A, 0x00, 0x00, false, 0}, {0x00, 0x00, 0x07, true, 7},
                 {0x99, 0x99, 0x99, true, 999999}, {0x00, 0xA0, 0x01, false, 0}};
    for (auto& c : shown) {
        // Starting at 1 shows that a refused number overwrites the output with 0 instead of
        // leaving it alone.
        uint32_t s = 1;
        EXPECT_EQ(SerialFromBCD(c.b5, c.b6, c.b7, s), c.valid) << std::hex << int(c.b5);
        EXPECT_EQ(s, c.serial);
    }
    struct {
        uint32_t serial;
        std::vector<std::pair<int, int>> bytes;
    } written[] = {{7, {{5, 0x00}, {6, 0x00}, {7, 0x07}}}, {999999, {{5, 0x99}, {6, 0x99}, {7, 0x99}}},
                   {123456, {{5, 0x12}, {6, 0x34}, {7, 0x56}}}};
    for (auto& c : written) {
        TMBaseEntries e;
        e.SerialNumber = c.serial;
        TDataList l;
        EncodeMBase(e, true, l);
        auto items = Items(l);
        // In internal mode the serial number bytes head the list; what the default entries add
        // behind them does not matter here.
        items.resize(3);
        EXPECT_EQ(items, c.bytes) << c.serial;
    }
    EXPECT_EQ(ToBCD(100), 0);
    EXPECT_EQ(ToBCD(42), 0x42);
}

TEST(MBaseCodec, WriteListInTheModulesOrder)
{
    TMBaseEntries e;
    e.SerialNumber = 654321;
    e.Revision = 9;
    e.SyncClock = true;
    e.TimeShift = -5;
    e.Autostart = true;
    e.BreakAnyTime = false;
    e.Countdown = 2;
    e.BackLight = 0xF0;
    e.Backlight = true;
    e.Contrast = 7;
    e.Brightness = 63;
    e.MemDisplay = mdFreePages;
    e.UpdateInterval = 30;
    e.PageOfModule = 3;
    e.LoggerName = U" Hall 3 ";
    e.FileChars = U"X";
    TDataList internal;
    EncodeMBase(e, true, internal);
    // Three entries change on the way: the shift of -5 becomes 128 + 5 = 133, the countdown of 2
    // is raised to 4, and the backlight switch goes into bit 0 of 0xF0, giving 0xF1. Byte 16
    // carries autostart in bit 0, so it is 1 with the break flag off.
    std::vector<std::pair<int, int>> want = {{5, 0x65}, {6, 0x43}, {7, 0x21}, {8, 9},  {-1, 133}, {16, 1},
                                             {17, 4},   {24, 0xF1}, {32, 7},  {33, 63}, {48, 1},   {49, 30},
                                             {50, 3}};
    // Outer blanks are removed before the name is padded to 16, so address 80 holds the H and not
    // the blank typed before it.
    const std::u32string name = U"Hall 3          ";
    for (int i = 0; i < 16; ++i) want.push_back({80 + i, int(name[size_t(i)])});
    want.push_back({96, 'X'});
    want.push_back({97, ' '});
    EXPECT_EQ(Items(internal), want);
    EXPECT_EQ(e.Countdown, 4u); // the edit then shows 4
    // The encoder writes the padded name back into the entries, so the second encoding below
    // starts from these changed entries.
    EXPECT_EQ(e.LoggerName, name);

    // Outside the internal mode: no serial number, revision or memory display;
    // without the clock box no clock item.
    e.SyncClock = false;
    TDataList normal;
    EncodeMBase(e, false, normal);
    std::vector<int> addrs;
    for (auto& [a, v] : Items(normal)) addrs.push_back(a);
    std::vector<int> wantAddrs = {16, 17, 24, 32, 33};
    for (int a = 80; a <= 97; ++a) wantAddrs.push_back(a);
    EXPECT_EQ(addrs, wantAddrs);
}

TEST(MBaseCodec, TimeShiftAndClock)
{
    // Sign and magnitude, not two's complement: bit 7 marks a negative shift, so -23 is 128 + 23 =
    // 151, where a plain cast to a byte would give 233.
    EXPECT_EQ(TimeShiftByte(-5), 133);
    EXPECT_EQ(TimeShiftByte(23), 23);
    EXPECT_EQ(TimeShiftByte(-23), 151);
    EXPECT_EQ(TimeShiftByte(0), 0);
    const TDateTime now = EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0);
    // TDateTime counts in days, so this is one second. A difference of two seconds either way is
    // tolerated, three are reported; the module's time is the first argument.
    const double s = 1.0 / 86400;
    EXPECT_TRUE(CompareClock(now + 3 * s, now).Off);
    EXPECT_TRUE(CompareClock(now + 3 * s, now).ModuleAhead);
    EXPECT_FALSE(CompareClock(now - 2 * s, now).Off);
    EXPECT_FALSE(CompareClock(now - 2 * s, now).ModuleAhead);
    EXPECT_FALSE(CompareClock(now + 2 * s, now).Off);
}

TEST(MBaseCodec, DecodedFields)
{
    uint8_t mem[256] = {};
    mem[5] = 0x12, mem[6] = 0x34, mem[7] = 0x56, mem[8] = 3;
    mem[16] = 3, mem[17] = 25, mem[24] = 0x81, mem[32] = 5, mem[33] = 40;
    mem[48] = 2, mem[49] = 15, mem[50] = 1;
    const char* name = "  Line 4\x10       ";
    for (int i = 0; i < 16; ++i) mem[80 + i] = uint8_t(name[i]);
    mem[96] = 'A', mem[97] = ' ';
    mem[250] = 'a', mem[251] = 'b', mem[252] = ' ', mem[253] = ' ', mem[254] = ' ';
    // The year counts from 2000, month and day from zero: 26, 2, 0 is 1 March 2026. Hour, minute
    // and second are taken as they are.
    const uint8_t clock[6] = {26, 2, 0, 10, 20, 30};
    TMBaseFields f = DecodeMBase(ReadList(MBaseAddresses, mem, clock));
    EXPECT_EQ(f.SerialNumber, 123456u);
    EXPECT_EQ(f.Revision, 3);
    EXPECT_TRUE(f.Autostart);
    EXPECT_TRUE(f.BreakAnyTime);
    EXPECT_EQ(f.Countdown, 25);
    EXPECT_EQ(f.BackLight, 0x81);
    EXPECT_EQ(f.Contrast, 5);
    EXPECT_EQ(f.Brightness, 40);
    EXPECT_EQ(f.MemDisplay, mdFreePercent);
    EXPECT_EQ(f.LoggerName, U"Line 4\u00B0");
    EXPECT_EQ(f.FileChars, U"A");
    EXPECT_EQ(f.Password, "ab");
    EXPECT_TRUE(f.TimeValid);
    EXPECT_EQ(f.ModuleTime, EncodeDate(2026, 3, 1) + EncodeTime(10, 20, 30, 0));

    // Byte 48: bit 0 before bit 1; month byte 12 is no month; five NUL: no password.
    mem[48] = 3;
    for (int i = 250; i < 255; ++i) mem[i] = 0;
    // Months run from 0 to 11, so 12 makes the time invalid; the other fields are still decoded
    // from the same list.
    const uint8_t badClock[6] = {26, 12, 0, 10, 20, 30};
    f = DecodeMBase(ReadList(MBaseAddresses, mem, badClock));
    EXPECT_EQ(f.MemDisplay, mdFreePages);
    EXPECT_FALSE(f.TimeValid);
    EXPECT_EQ(f.Password, "");

    // A list without the file-name bytes: the missing address is named.
    TDataList l = ReadList(MBaseAddresses, mem, clock);
    for (int i = 0; i < l.Count(); ++i)
        if (l.GetItem(i)->FAddr == 96) l.Delete(i);
    // Caught by hand so that the text can be compared too: it names address 96 in hexadecimal, as
    // 60. ADD_FAILURE is reached when nothing is thrown.
    try {
        DecodeMBase(l);
        ADD_FAILURE() << "no error";
    } catch (const EAddressNotFound& e) {
        EXPECT_STREQ(e.what(), "EEPROM-Adresse $ \"60\" nicht gefunden !");
    }
}

TEST(MBaseCodec, EntryRanges)
{
    EXPECT_TRUE(ValidSerialNumber(999999));
    EXPECT_FALSE(ValidSerialNumber(1000000));
    EXPECT_TRUE(ValidByteEntry(255));
    EXPECT_FALSE(ValidByteEntry(256));
}

// ---- interface module ----

TEST(MBaseRSCodec, CapacitiesCurrentsAndVoltagesFromRegisters)
{
    uint8_t reg[256] = {};
    auto put32 = [&](int a, uint32_t v) {
        for (int i = 0; i < 4; ++i) reg[a + i] = uint8_t(v >> (24 - 8 * i));
    };
    // Capacities are stored as 225000 units per mAh: 173338960 / 225000 is about 770.4, which
    // reads as 770.
    put32(128, 0x0A54F150); // 173338960: 770 mAh
    put32(132, 616 * 225000 + 112500); // a half rounds to the even neighbour: 616
    put32(136, 461 * 225000 + 112500); // 462
    put32(140, 308 * 225000);
    put32(144, 154 * 225000);
    // The currents at 148 and 152 are divided by 1000 with the same rounding, so 500.499 gives
    // 500. The four values from 156 on are taken unscaled.
    put32(148, 500499);
    put32(152, 30500); // 30
    put32(156, 20);
    put32(160, 5000);
    put32(164, 10000);
    put32(168, 4294967295u);
    reg[172] = 0x02, reg[173] = 0x87; // 647: 3799 mV
    // Register 5 stands for 0 mV, so 4 comes out slightly negative and wraps at 16 bits: 65536 - 6
    // = 65530.
    reg[174] = 0x00, reg[175] = 0x04; // 4: 65530 mV
    reg[8] = 90;
    const uint8_t clock[6] = {};
    uint8_t lowBat = 0;
    const TMBaseRSValues v = DecodeMBaseRS(ReadList(MBaseRSAddresses, reg, clock), lowBat);
    EXPECT_EQ(v, (TMBaseRSValues{770, 616, 462, 308, 154, 500, 30, 20, 5000, 10000, 4294967295u, 3799, 65530}));
    EXPECT_EQ(lowBat, 90);
    EXPECT_EQ(RegisterToMV(5), 0);
    // 3800 mV is written as 647, yet 647 reads back as 3799: a register step is wider than 1 mV,
    // so a round trip may shift a voltage.
    EXPECT_EQ(MVToRegister(3800), 647);
}

TEST(MBaseRSCodec, WriteListAndRegisterRules)
{
    TMBaseRSValues v = MBaseRSDefaults();
    TDataList l;
    EncodeMBaseRS(v, 530, 90, true, true, true, l);
    auto items = Items(l);
    // Register 9 leads, then come eleven values of four bytes, two voltages of two bytes and the
    // reset item.
    ASSERT_EQ(items.size(), 1u + 44u + 4u + 1u);
    EXPECT_EQ(items.front(), (std::pair<int, int>{9, 0}));
    // 770 mAh x 225000 = 0x0A5395D0, high byte first.
    EXPECT_EQ(std::vector(items.begin() + 1, items.begin() + 5),
              (std::vector<std::pair<int, int>>{{128, 0x0A}, {129, 0x53}, {130, 0x95}, {131, 0xD0}}));
    // 500 mA x 1000 = 0x0007A120; 15000 uA = 0x00003A98.
    EXPECT_EQ(items[21], (std::pair<int, int>{148, 0x00}));
    EXPECT_EQ(items[23], (std::pair<int, int>{150, 0xA1}));
    EXPECT_EQ(items[43], (std::pair<int, int>{170, 0x3A}));
    EXPECT_EQ(items[44], (std::pair<int, int>{171, 0x98}));
    // 3800 mV -> 647 = 0x0287; 3200 mV -> 546 = 0x0222.
    EXPECT_EQ(std::vector(items.begin() + 45, items.begin() + 49),
              (std::vector<std::pair<int, int>>{{172, 0x02}, {173, 0x87}, {174, 0x02}, {175, 0x22}}));
    EXPECT_EQ(items.back(), (std::pair<int, int>{-1, 1}));

    // The reset item is 0 without a reset, 1 for a reset with takeOver and 2 for one without it.
    // The count is 1 + 44 + 1 = 46, and internal mode adds the four voltage bytes to make 50.
    struct {
        uint16_t pc;
        uint8_t reg8;
        bool internal, reset, takeOver;
        int reg9, resetItem;
        size_t count;
    } cases[] = {
        {528, 90, false, true, false, 1, 2, 46}, // register 9 is 0 only from PC version 530
        {530, 89, false, false, true, 1, 0, 46}, // no reset after the autostart answer No
        {512, 0, true, true, true, 1, 1, 50},
    };
    for (auto& c : cases) {
        TDataList w;
        EncodeMBaseRS(v, c.pc, c.reg8, c.internal, c.reset, c.takeOver, w);
        SCOPED_TRACE(c.pc);
        EXPECT_EQ(w.Count(), int(c.count));
        EXPECT_EQ(w.GetValue(9), c.reg9);
        EXPECT_EQ(w.GetValue(-1), c.resetItem);
    }
}

TEST(MBaseRSCodec, EntryRules)
{
    const TMBaseRSValues d = MBaseRSDefaults();
    for (int e = 0; e < rsEntryCount; ++e) EXPECT_TRUE(MBaseRSValid(TMBaseRSEntry(e), d)) << e;
    EXPECT_EQ(MBaseRSRefusedEntry(d, true), rsEntryCount);
    struct {
        TMBaseRSEntry changed;
        // Wider than the 32-bit registers, so that values overflowing them can be entered: 19089 x
        // 225000 = 4295025000 exceeds 4294967295, and so does 4294968 x 1000.
        uint64_t value;
        // The entry that fails need not be the one changed, since some rules compare two entries.
        // The refused one is what the whole check reports first, with rsEntryCount meaning that
        // none is refused.
        TMBaseRSEntry invalid;
        bool internal;
        TMBaseRSEntry refused;
    } cases[] = {
        {rsCap80, 770, rsCap100, false, rsCap100},          // 4 bars equal to full charge
        {rsCap100, 19089, rsCap100, false, rsCap100},       // beyond 32 bits once multiplied
        {rsCap20, 800, rsCap40, false, rsCap20},            // above full charge: 2 bars fail too, 1 bar is shown
        {rsChargeFast, 4294968, rsChargeFast, false, rsChargeFast},
        {rsChargeTrickle, 500, rsChargeTrickle, false, rsChargeTrickle},
        {rsDischargeFast, 4294967296u, rsDischargeFast, false, rsDischargeFast},
        {rsDischargeOn, 10000, rsDischargeRec, false, rsDischargeRec},
        {rsRecharge, 6001, rsRecharge, true, rsRecharge},
        {rsLowBat, 6001, rsLowBat, false, rsEntryCount},     // voltages are checked in internal mode only
    };
    for (auto& c : cases) {
        TMBaseRSValues v = d;
        v[c.changed] = c.value;
        SCOPED_TRACE(int(c.changed));
        EXPECT_FALSE(MBaseRSValid(c.invalid, v));
        EXPECT_EQ(MBaseRSRefusedEntry(v, c.internal), c.refused);
    }
}

} // namespace
