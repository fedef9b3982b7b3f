// The rules the plug-in module frames share and the codecs of the temperature,
// heart-rate, humidity and pressure frames, against fixed bytes.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "modular_setup/frames/tests/CodecTestLists.h"
#include "modular_setup/frames/uFrameRules.h"
#include "modular_setup/frames/uMGV9Data.h"
#include "modular_setup/frames/uMQel2Data.h"
#include "modular_setup/frames/uMR59Data.h"

namespace {

using namespace modsetup;
using namespace codectest;

// A read list filled from a module memory as job 1 does.
TDataList ReadList(void (*Addresses)(TDataList&), const std::map<int, uint8_t>& Mem)
{
    // Addresses missing from Mem read as 0, so a case lists just the bytes it is about. The
    // decoders give that zero a meaning: with 16, 17 and 20 absent the interval is 65536 and the
    // divider 256.
    TDataList l;
    for (int16_t a = 0; a <= 4; ++a) l.Add(a);
    Addresses(l);
    for (auto& d : l) {
        auto it = Mem.find(d->FAddr);
        d->FValue = it == Mem.end() ? 0 : it->second;
    }
    return l;
}

// ---- the rules ----

TEST(FrameRules, LimitsRoundHalfToEvenAndWrapToSixteenBits)
{
    // The value is multiplied by 10 to the power of dp, rounded and stored as two's complement:
    // -10 with dp 2 is -1000, that is 65536 - 1000 = 0xFC18. Scaled to 12.5 and 13.5, the halves
    // go to 12 and 14.
    struct {
        double v;
        int dp;
        uint16_t w;
    } cases[] = {{-10, 2, 0xFC18}, {32, 3, 32000}, {-50, 1, 0xFE0C}, {0.125, 2, 12},  {0.135, 2, 14},
                 {2.5, 0, 2},      {3.5, 0, 4},    {-2.5, 0, 0xFFFE}, {256, 0, 256}, {0.00005, 4, 0}};
    for (auto& c : cases) EXPECT_EQ(ValueToScaled(c.v, c.dp), c.w) << c.v << " dp " << c.dp;
    EXPECT_DOUBLE_EQ(ScaledToValue(static_cast<int16_t>(0xFC18), 2), -10);
    EXPECT_DOUBLE_EQ(ScaledToValue(-500, 1), -50);
}

TEST(FrameRules, LimitBoundsFollowTheDecimalPoint)
{
    // Each decimal place divides 32000 by ten and a remaining fraction is dropped, so 3.2 becomes
    // 3. This keeps a scaled limit within signed 16 bits: 320 with dp 2 is stored as 32000. A
    // negative decimal point counts as 0.
    const int32_t bounds[] = {32000, 3200, 320, 32, 3};
    for (int dp = 0; dp <= 4; ++dp) EXPECT_EQ(LimitBound(dp), bounds[dp]);
    EXPECT_EQ(LimitBound(-1), 32000);
    struct {
        double v;
        int dp;
        bool ok;
    } cases[] = {{320, 2, true}, {-320, 2, true}, {320.01, 2, false}, {-320.5, 2, false}, {256, 2, true},
                 {400, 2, false}, {32.5, 3, false}, {32, 3, true},     {3, 4, true},       {3.0001, 4, false}};
    // The unscaled value is compared with the whole-number bound, so 3.0001 with dp 4 is refused
    // although 30001 would fit 16 bits.
    for (auto& c : cases) EXPECT_EQ(ValidLimit(c.v, c.dp), c.ok) << c.v << " dp " << c.dp;
    EXPECT_EQ(LimitRangeHint(2, "Bereich ", " (Dezimalpunkt berücksichtigen)"),
              "Bereich -320 ..320 (Dezimalpunkt berücksichtigen)");
}

TEST(FrameRules, RateTextOnLeavingTheEditableChoice)
{
    // Listed texts stand for seconds x 1024, so "alle 10s" gives 10240. Other text is read as a
    // number of the same units; zero, negative, too large or unreadable entries end at 65536.
    struct {
        const char* text;
        uint32_t interval;
    } cases[] = {{"alle 10s", 10240}, {"      1/s", 1024}, {"2048", 2048}, {"0", 65536},      {"-5", 65536},
                 {"70000", 65536},    {"zwei", 65536},     {"", 65536},    {"65536", 65536}, {"1", 1}};
    for (auto& c : cases) EXPECT_EQ(RateFromText(cOneChannelRates, c.text), c.interval) << c.text;
}

TEST(FrameRules, RateShownAfterARead)
{
    // Items 0 to 3 are the fixed choices. An interval matching none of them gets its own item 4 in
    // internal mode; otherwise item 0 is shown and the kept interval becomes 1024, so the module's
    // own value is lost.
    struct {
        uint32_t interval;
        bool internal;
        int item;
        const char* extra;
        uint32_t kept;
    } cases[] = {{30720, false, 2, "", 30720}, {65536, true, 4, "65536", 65536}, {65536, false, 0, "", 1024},
                 {2048, true, 4, "2048", 2048}, {61440, true, 3, "", 61440}};
    for (auto& c : cases) {
        const auto r = ShowRate(cOneChannelRates, c.interval, c.internal, 0);
        EXPECT_EQ(r.Item, c.item) << c.interval;
        EXPECT_EQ(r.ExtraItem, c.extra) << c.interval;
        EXPECT_EQ(r.Interval, c.kept) << c.interval;
    }
}

TEST(FrameRules, DividerAndRecordBytes)
{
    // A byte cannot hold 256, so 0 stands for it in both directions. As an entry 0 is still
    // refused, or it would silently mean 256.
    EXPECT_EQ(DividerFromByte(0), 256u);
    EXPECT_EQ(DividerByte(256), 0);
    EXPECT_EQ(DividerByte(10), 10);
    for (int64_t v : {0, 257, -1}) EXPECT_FALSE(ValidDivider(v)) << v;
    for (int64_t v : {1, 256}) EXPECT_TRUE(ValidDivider(v)) << v;
    EXPECT_EQ(RecordFlagsByte(true, true), 3);
    EXPECT_EQ(RecordFlagsByte(false, true), 2);
    // Bit 7 is the ramp flag and stays set when ramp and internal mode are both on; the low bits,
    // 0x05, pass through in all three cases.
    EXPECT_EQ(ConfigByte(0x85, true, false), 0x05);
    EXPECT_EQ(ConfigByte(0x85, true, true), 0x85);
    EXPECT_EQ(ConfigByte(0x85, false, true), 0x05);
}

TEST(FrameRules, TextsArePaddedAndMapped)
{
    TDataList l;
    AddText(l, 132, std::u32string(U" \u00B0C"), 4);
    EXPECT_EQ(Items(l), (TItems{{132, 16}, {133, 'C'}, {134, ' '}, {135, ' '}}));
    EXPECT_EQ(ReadText(l, 132, 4), U"\u00B0C");
    EXPECT_EQ(PadText(U"ABCDE", 4), U"ABCD");
}

// ---- one channel: temperature and heart rate ----

TEST(OneChannelCodec, ReadListAndDecodedFields)
{
    TDataList l;
    OneChannelAddresses(l);
    // Addresses 18 and 19 are not read, although the write lists below contain them.
    EXPECT_EQ(Addrs(l), Cat({{9, 16, 17, 20, 32}, Range(128, 143)}));

    // Limits are signed pairs, high byte first, scaled by the DP at 137: 0xFE0C is -500 and gives
    // -50 with DP 1, while 0x01F4 gives 50.
    const auto f = DecodeOneChannel(ReadList(OneChannelAddresses, {{9, 0x85}, {16, 0}, {17, 0}, {20, 0}, {32, 3},
                                                                   {128, 'T'}, {129, '1'}, {130, ' '}, {131, ' '},
                                                                   {132, 16}, {133, 'C'}, {137, 1}, {138, 0xFE},
                                                                   {139, 0x0C}, {142, 0x01}, {143, 0xF4}}));
    EXPECT_EQ(f.Record.Cfg, 0x85);
    EXPECT_TRUE(f.Record.Ramp);
    EXPECT_EQ(f.Record.Interval, 65536u);
    EXPECT_EQ(f.Record.Divider, 256u);
    EXPECT_TRUE(f.Record.RecActive);
    EXPECT_TRUE(f.Record.Overwrite);
    EXPECT_EQ(f.Channel.Name, U"T1");
    EXPECT_EQ(f.Channel.Unit, U"\u00B0C");
    EXPECT_EQ(f.Channel.DP, 1);
    EXPECT_DOUBLE_EQ(f.Channel.Min, -50);
    EXPECT_DOUBLE_EQ(f.Channel.Max, 50);
}

TEST(OneChannelCodec, DPAboveFourShowsItemZeroUnscaled)
{
    const auto f = DecodeOneChannel(ReadList(OneChannelAddresses, {{137, 7}, {138, 0x01}, {139, 0xF4}}));
    EXPECT_EQ(f.Channel.DP, 0);
    EXPECT_DOUBLE_EQ(f.Channel.Min, 500);
}

TEST(OneChannelCodec, WriteListsPerMode)
{
    // normal mode: ramp bit dropped, 65536 as 0, divider 256 as 0, no unit or limits
    auto f = DecodeOneChannel(ReadList(OneChannelAddresses, {{9, 0x85}, {20, 0}, {32, 1}, {128, 'T'}}));
    f.Record.Interval = 65536;
    TDataList n;
    EncodeOneChannel(f, false, n);
    // Addresses 18 and 19 repeat the interval bytes of 16 and 17, as they do in the internal list
    // below with 4 and 0.
    EXPECT_EQ(Items(n), (TItems{{9, 0x05}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {32, 1},
                                {128, 'T'}, {129, ' '}, {130, ' '}, {131, ' '}}));
    // Encoding pads the name in the fields themselves, so the caller's object changes.
    EXPECT_EQ(f.Channel.Name, U"T   ");

    // internal mode after the heart-rate defaults
    auto jw = JWDefaults();
    TDataList i;
    EncodeOneChannel(jw, true, i);
    EXPECT_EQ(Items(i), (TItems{{9, 0},     {16, 4},    {17, 0},    {18, 4},    {19, 0},    {20, 1},
                                {32, 1},    {128, 'H'}, {129, 'R'}, {130, ' '}, {131, ' '}, {132, 'B'},
                                {133, 'p'}, {134, 'm'}, {135, ' '}, {137, 0},   {138, 0},   {139, 0},
                                {142, 1},   {143, 0}}));
}

TEST(OneChannelCodec, TemperatureDefaults)
{
    auto f = R59Defaults();
    f.Record.Ramp = true; // checked, and internal mode
    TDataList l;
    EncodeOneChannel(f, true, l);
    // The limit 50 with DP 2 is 5000 = 0x1388. The 0x80 at 9 is the ramp bit on a configuration
    // byte that is otherwise 0.
    EXPECT_EQ(Items(l), (TItems{{9, 0x80},  {16, 4},    {17, 0},    {18, 4},   {19, 0},   {20, 1},  {32, 1},
                                {128, 'T'}, {129, ' '}, {130, ' '}, {131, ' '}, {132, 16}, {133, 'C'}, {134, ' '},
                                {135, ' '}, {137, 2},   {138, 0},   {139, 0},   {142, 0x13}, {143, 0x88}}));
}

TEST(OneChannelCodec, ChecksBeforeWritingInOrder)
{
    // Faults are added from the last one checked to the first and left in place, so each new
    // result proves the order: divider, then Min, then Max. The divider is checked in both modes.
    auto f = JWDefaults();
    f.Channel.DP = 2;
    EXPECT_EQ(CheckOneChannel(f, true), std::nullopt); // 256 within ±320
    f.Channel.Max = 400;
    EXPECT_EQ(CheckOneChannel(f, true), "Max");
    EXPECT_EQ(CheckOneChannel(f, false), std::nullopt); // limits are not written
    f.Channel.Min = -321;
    EXPECT_EQ(CheckOneChannel(f, true), "Min");
    f.Record.Divider = 0;
    EXPECT_EQ(CheckOneChannel(f, false), "RecRate");
}

// ---- humidity 1.0 ----

TEST(Qel2Codec, WriteListsPerMode)
{
    TDataList a;
    Qel2Addresses(a);
    // Two channel blocks of 16 bytes follow the record bytes, so the second channel's name, DP and
    // limits lie 16 above the first one's.
    EXPECT_EQ(Addrs(a), Cat({{9, 16, 17, 20, 32, 48}, Range(128, 159)}));

    auto f = Qel2Defaults();
    TDataList n;
    EncodeQel2(f, false, n);
    EXPECT_EQ(Addrs(n), Cat({{9, 16, 17, 18, 19, 20, 32}, Range(128, 131), Range(144, 147)}));

    TDataList i;
    EncodeQel2(f, true, i);
    EXPECT_EQ(Addrs(i), Cat({{9, 16, 17, 18, 19, 20, 32}, Range(128, 135), {137, 138, 139, 142, 143}, Range(144, 151),
                             {153, 154, 155, 158, 159, 48}}));
    const TItems items = Items(i);
    EXPECT_EQ(items.back(), (std::pair<int, int>{48, 255}));
    // The map loses the order, which the address lists above have already checked; it serves to
    // look up single bytes.
    const std::map<int, int> m(items.begin(), items.end());
    EXPECT_EQ(m.at(137), 2);
    EXPECT_EQ(m.at(142) * 256 + m.at(143), 10000); // 100 with DP 2
    EXPECT_EQ(m.at(153), 1);
    EXPECT_EQ(m.at(158) * 256 + m.at(159), 500);   // 50 with DP 1
    EXPECT_EQ(m.at(132), '%');
}

// ---- humidity 1.24 ----

TEST(Qel2_3Codec, ReadList)
{
    TDataList a;
    Qel2_3Addresses(a);
    // Names have three characters on a raster of four, so 131, 135 and the like are left out. The
    // temperature part repeats the humidity layout 28 higher: DP at 149 and at 177.
    EXPECT_EQ(Addrs(a), Cat({{9, 16, 17, 20, 32, 35, 48, 49, 50, 51}, Range(52, 59), Range(128, 130), Range(132, 134),
                             Range(136, 138), Range(140, 142), Range(144, 155), Range(156, 158), Range(160, 162),
                             Range(164, 166), Range(168, 170), Range(172, 183)}));
}

TEST(Qel2_3Codec, UpperThresholdRoundTripsWithHumidityDP)
{
    TDataList r0 = ReadList(Qel2_3Addresses, {{20, 1}, {48, 1}, {149, 2}, {177, 1}});
    auto f = DecodeQel2_3(r0);
    f.Events[0].Kind = 1; // humidity average: needs divider > 1
    f.Events[0].Above = true;
    f.Events[0].Upper = -10;
    f.Record.Divider = 10;
    // Needed after the divider changes: the boxes were decoded for divider 1, where the average is
    // off, and event kind 1 relies on it.
    FollowDivider(f.Hum, 10);
    TDataList w;
    EncodeQel2_3(f, false, w);
    const TItems items = Items(w);
    const std::map<int, int> m(items.begin(), items.end());
    EXPECT_EQ(m.at(54), 0xFC);
    EXPECT_EQ(m.at(55), 0x18);
    EXPECT_EQ(m.at(50), 0x81);

    // Normal mode does not write the decimal points, so 149 and 177 are preset. Without the 2 at
    // 149 the threshold bytes 0xFC18 would read back as -1000 instead of -10.
    std::map<int, uint8_t> mem{{149, 2}, {177, 1}};
    for (auto& [a, v] : items) mem[a] = static_cast<uint8_t>(v);
    const auto back = DecodeQel2_3(ReadList(Qel2_3Addresses, mem));
    EXPECT_DOUBLE_EQ(back.Events[0].Upper, -10);
    EXPECT_TRUE(back.Events[0].Above);
    EXPECT_EQ(back.Events[0].Kind, 1);
}

TEST(Qel2_3Codec, WriteListsPerMode)
{
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{20, 1}, {48, 0x01}, {49, 1}}));
    const auto names = Cat({Range(128, 130), Range(132, 134), Range(136, 138), Range(140, 142)});
    const auto tnames = Cat({Range(156, 158), Range(160, 162), Range(164, 166), Range(168, 170)});
    const auto head = std::vector<int>{9, 16, 17, 18, 19, 20, 32, 35, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 48, 49};
    TDataList n;
    EncodeQel2_3(f, false, n);
    EXPECT_EQ(Addrs(n), Cat({head, names, tnames}));
    TDataList i;
    EncodeQel2_3(f, true, i);
    EXPECT_EQ(Addrs(i), Cat({head, names, Range(144, 147), {149, 150, 151, 154, 155}, tnames, Range(172, 175),
                             {177, 178, 179, 182, 183}}));
    // 49: the temperature is recorded (its now box), Hum1 off
    const TItems items = Items(n);
    const std::map<int, int> m(items.begin(), items.end());
    EXPECT_EQ(m.at(49), 1);
}

TEST(Qel2_3Codec, RecordedKindsFollowTheDivider)
{
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{20, 1}, {49, 0}}));
    // Index 0 is the present value, recorded at divider 1; the other three take its place above 1.
    // Bit 0 of byte 49 switches the temperature on, while humidity is recorded either way.
    EXPECT_EQ(f.Hum.Active, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(f.Temp.Active, (std::array<bool, 4>{false, false, false, false}));
    auto g = DecodeQel2_3(ReadList(Qel2_3Addresses, {{20, 10}, {49, 1}}));
    EXPECT_EQ(g.Hum.Active, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(g.Temp.Active, (std::array<bool, 4>{false, true, true, true}));
}

TEST(Qel2_3Codec, ValueBoxActivation)
{
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{20, 10}, {49, 1}}));
    EXPECT_EQ(ActivateValueBox(f, true, qvAvg), bvHumidityFixed);
    EXPECT_EQ(ActivateValueBox(f, false, qvNow), bvOnlyAtOne);
    EXPECT_FALSE(f.Temp.Active[qvNow]);
    EXPECT_EQ(ActivateValueBox(f, false, qvMin), bvToggled);
    EXPECT_FALSE(f.Temp.Active[qvMin]);
    // Set without FollowDivider, so the boxes stay as they were and the present value is still
    // off. The answers follow the new divider at once, and the toggle below turns that box on.
    f.Record.Divider = 1;
    EXPECT_EQ(ActivateValueBox(f, false, qvMax), bvOnlyAboveOne);
    EXPECT_EQ(ActivateValueBox(f, false, qvNow), bvToggled);
    EXPECT_TRUE(f.Temp.Active[qvNow]);
}

TEST(Qel2_3Codec, EventChecks)
{
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{20, 1}, {48, 0x01}, {49, 0}, {149, 2}, {177, 1}}));
    EXPECT_EQ(CheckQel2_3(f, true), std::nullopt);
    f.Events[0].Kind = 5; // temperature average, its box unchecked
    EXPECT_EQ(CheckQel2_3(f, false), "CBoxEv1");
    f.Events[0].Kind = 0;
    // A threshold is bounded by the DP of the quantity its event watches: kind 0 is humidity with
    // DP 2, so 320 is the most. Each fault is undone before the next, so one stands at a time.
    f.Events[1].Upper = 320.01; // DP 2
    EXPECT_EQ(CheckQel2_3(f, false), "EdA2Big");
    f.Events[1].Upper = 320;
    f.Events[0].Lower = -320.5;
    EXPECT_EQ(CheckQel2_3(f, false), "EdA1Sma");
    f.Events[0].Lower = 0;
    f.Temp.Limits.Max = 3201; // DP 1
    // Channel limits are checked in internal mode alone; with DP 1 the temperature bound is 3200.
    EXPECT_EQ(CheckQel2_3(f, false), std::nullopt);
    EXPECT_EQ(CheckQel2_3(f, true), "TempMax");
}

TEST(Qel2_3Codec, DefaultsTurnEverySensorOffSoWritingIsRefused)
{
    // The bytes differ from the defaults, so that what Qel2_3Defaults keeps in the given fields
    // can be told from what it replaces.
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{9, 0x03}, {20, 7}, {35, 1}, {48, 0xFF}, {49, 3}}));
    Qel2_3Defaults(f);
    EXPECT_EQ(CheckQel2_3(f, false), "CBoxEv1Sens");
    // Switching on the first sensor is enough: bytes 50 and 51 were absent, so both events watch
    // sensor index 0.
    f.Sensors = 0x01;
    EXPECT_EQ(CheckQel2_3(f, false), std::nullopt);
    // kept: memory size, Hum1 and bits 0-6 of 9; the recorded kinds follow divider 1
    EXPECT_EQ(f.MemSize, 1);
    EXPECT_TRUE(f.Hum1);
    EXPECT_EQ(f.Hum.Active, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(f.Temp.Active, (std::array<bool, 4>{true, false, false, false}));
    TDataList w;
    EncodeQel2_3(f, false, w);
    const TItems items = Items(w);
    const std::map<int, int> m(items.begin(), items.end());
    EXPECT_EQ(m.at(9), 0x03);
    EXPECT_EQ(m.at(20), 1);
    EXPECT_EQ(m.at(128), 'R');
    EXPECT_EQ(m.at(134), 'V');
    EXPECT_EQ(f.Hum.Names[1], U"RAV");
}

TEST(Qel2_3Codec, DefaultsResetTheEventsButKeepTheirSensorChoices)
{
    // event 1: sensor 4, humidity maximum, both comparisons, thresholds 5 and 7
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{50, 0xDB}, {53, 5}, {55, 7}}));
    // 0xDB is 11 011 011 in binary: both comparisons, sensor index 3 and kind 3. The assertion
    // comes before the reset because the later check of 3 proves nothing unless the decoder
    // delivered it.
    ASSERT_EQ(f.Events[0].Sensor, 3);
    Qel2_3Defaults(f);
    const auto& e = f.Events[0];
    EXPECT_EQ(e.Sensor, 3);
    EXPECT_EQ(e.Kind, 0);
    EXPECT_FALSE(e.Above || e.Below);
    EXPECT_EQ(e.Lower, 0);
    EXPECT_EQ(e.Upper, 0);
}

TEST(Qel2_3Codec, MemorySizeAboveTwoWrittenAsZero)
{
    auto f = DecodeQel2_3(ReadList(Qel2_3Addresses, {{35, 9}}));
    // The reduction happens on decoding, so the fields already hold 0 before anything is encoded.
    EXPECT_EQ(f.MemSize, 0);
}

// ---- pressure ----

TEST(GV9Codec, RatesPerInterleave)
{
    // The same interval shows a different item when the channels alternate: 51 is item 1 instead
    // of 0, and 1024 keeps item 3 but is cut to 512. The slow 30720 is left alone. An unlisted 777
    // gets the extra item 6 in internal mode.
    struct {
        uint32_t interval;
        bool alt, internal;
        int item;
        uint32_t kept;
    } shown[] = {{1024, true, false, 3, 512}, {1024, false, false, 3, 1024}, {51, true, false, 1, 51},
                 {51, false, false, 0, 51},   {777, false, true, 6, 777},    {30720, true, false, 5, 30720}};
    for (auto& c : shown) {
        const auto r = ShowGV9Rate(c.interval, c.alt, c.internal);
        EXPECT_EQ(r.Item, c.item) << c.interval << " alt " << c.alt;
        EXPECT_EQ(r.Interval, c.kept) << c.interval << " alt " << c.alt;
    }
    // The fastest choice is not offered while alternating, so item 0 moves to item 1 and the
    // interval stays 51.
    const auto twenty = GV9RateFromChoice(0, "", true);
    EXPECT_EQ(twenty.Interval, 51u);
    EXPECT_EQ(twenty.Item, 1);
    EXPECT_EQ(GV9RateFromChoice(3, "", true).Interval, 512u);
    EXPECT_EQ(GV9RateFromChoice(3, "", false).Interval, 1024u);
    // With no item selected, -1, the typed text supplies the interval.
    EXPECT_EQ(GV9RateFromChoice(-1, "2000", false).Interval, 2000u);
}

TEST(GV9Codec, DefaultsWriteList)
{
    auto f = GV9Defaults(0x40);
    TDataList l;
    EncodeGV9(f, true, l);
    const TItems items = Items(l);
    EXPECT_EQ(Addrs(l), Cat({{9, 16, 17, 18, 19, 20, 32, 21}, Range(128, 135), {137, 138, 139, 142, 143},
                             Range(144, 151), {153, 154, 155, 158, 159, 48, 49}}));
    const std::map<int, int> m(items.begin(), items.end());
    // The 0x40 handed to the defaults survives and bit 0 is added to it.
    EXPECT_EQ(m.at(9), 0x41);
    // 512 and not 1024, because the default interleave is alternating, as the 1 at address 21
    // shows.
    EXPECT_EQ(m.at(16) * 256 + m.at(17), 512);
    EXPECT_EQ(m.at(21), 1);
    EXPECT_EQ(m.at(137), 3);
    EXPECT_EQ(m.at(142) * 256 + m.at(143), 14000);
    EXPECT_EQ(m.at(153), 1);
    EXPECT_EQ(m.at(158) * 256 + m.at(159), 500);
    EXPECT_EQ(m.at(48), 0x1F);
    EXPECT_EQ(m.at(49), 0);
    TDataList n;
    EncodeGV9(f, false, n);
    // Unlike the humidity 1.0 frame, which sends 48 in internal mode alone, this one writes 48 and
    // 49 in both modes.
    EXPECT_EQ(Addrs(n), Cat({{9, 16, 17, 18, 19, 20, 32, 21}, Range(128, 131), Range(144, 147), {48, 49}}));
}

TEST(GV9Codec, InterleaveReadAndWritten)
{
    // Byte 21 holds both the mode and the count: 0 and 1 are modes of their own, and from 2 on the
    // byte is the n itself. Writing has to return the byte that was read, up to 255.
    struct {
        uint8_t b21;
        TGV9Interleave shown;
    } cases[] = {{0, giPressOnly}, {1, giAlternate}, {2, giAfterN}, {255, giAfterN}};
    for (auto& c : cases) {
        auto f = DecodeGV9(ReadList(GV9Addresses, {{21, c.b21}}));
        EXPECT_EQ(f.Interleave, c.shown) << int(c.b21);
        EXPECT_EQ(InterleaveByte(f), c.b21);
    }
    auto f = DecodeGV9(ReadList(GV9Addresses, {{21, 5}}));
    // One more than byte 21 can hold; cut to a byte it would become 0, which means pressure only.
    f.TafterNP = 256;
    EXPECT_EQ(CheckGV9(f, false), "TafterNP");
    f.Interleave = giPressOnly; // checked whether or not "after n" is chosen
    EXPECT_EQ(CheckGV9(f, false), "TafterNP");
}

} // namespace
