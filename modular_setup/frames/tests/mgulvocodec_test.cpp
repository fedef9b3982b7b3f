// The valve test module's codec against fixed bytes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "modular_setup/frames/tests/CodecTestLists.h"
#include "modular_setup/frames/uMGulvoData.h"

namespace {

using namespace modsetup;

using TMem = std::array<uint8_t, 256>;
using namespace codectest;

// Builds the codec's own read list and fills it from the image, so a decode in these tests sees
// just the addresses that MGulvoAddresses requests.
TDataList ReadList(const TMem& Mem)
{
    TDataList l;
    MGulvoAddresses(l);
    for (auto& d : l) d->FValue = Mem[size_t(d->FAddr)];
    return l;
}

// Encodes into a fresh list and returns it as items in write order, which lets a test compare the
// whole sequence at once.
TItems Written(const TMGulvoValues& V, bool Internal)
{
    TDataList l;
    EncodeMGulvo(V, Internal, l);
    return Items(l);
}

// A module as the tester leaves it: 3/2 bistable valve timing "T2 \ 01".
TMem Module()
{
    TMem m{};
    m[9] = 0x83;
    m[16] = 0x00, m[17] = 0x05; // 200/s
    m[20] = 10;
    m[32] = 1;
    m[35] = 1;
    // A value the encoder does not return: 80 is written as 0 whatever was read.
    m[80] = 0x55;
    // Valve type, switching time code and edge. The 0xFF reads as edge 1 and goes back as 1, so
    // the surplus bits are lost on a write.
    m[81] = 3, m[82] = 5, m[83] = 0xFF;
    m[84] = 0x01, m[85] = 0xF4; // 500 ms
    m[87] = 50;
    m[88] = 0x01, m[89] = 0x90; // 400: 4000 mbar
    m[90] = 0x03, m[91] = 0x20; // 800
    m[96] = 0xF5;               // channels 1 and 3; the high bits are the module's
    m[97] = 0x00, m[98] = 0x64;
    const uint8_t gains[4] = {5, 6, 0x0B, 0};
    const uint8_t inputs[4] = {0, 1, 0x0A, 3};
    // Gain and input bytes alternate from 99 on: gains at the odd addresses 99 to 105, inputs at
    // the even ones 100 to 106.
    for (int c = 0; c < 4; ++c) m[size_t(99 + 2 * c)] = gains[c], m[size_t(100 + 2 * c)] = inputs[c];
    m[111] = 20;
    // Eleven texts of four characters, 44 bytes from 128 to 171. The X, Y and Z runs lie at 144,
    // 148 and 168, where the module's own texts belong.
    const char* names = "T1  T2  O1  O2  XXXXYYYYcnt cnt bar bar ZZZZ";
    for (int i = 0; i < 44; ++i) m[size_t(128 + i)] = uint8_t(names[i]);
    for (int c = 0; c < 4; ++c) {
        // Three bytes per channel from 172, the decimals and then the minimum word; the maximum
        // words follow separately from 184. 0x0640 is 1600, which two decimals turn into 16.00.
        m[size_t(172 + 3 * c)] = c < 2 ? 0 : 2;
        m[size_t(173 + 3 * c + 1)] = 0;                            // minimum 0
        m[size_t(184 + 2 * c)] = c < 2 ? 0x0F : 0x06;              // 4095 / 16.00
        m[size_t(185 + 2 * c)] = c < 2 ? 0xFF : 0x40;
        m[size_t(192 + 8 * c)] = 0x7F;                             // sensitivity 1
        // Exponent 0x80 means a factor of 2; 0xA0 is the sign bit plus 0x20, a quarter, so the
        // value is -(1.25 * 2) = -2.5.
        m[size_t(196 + 8 * c)] = 0x80, m[size_t(197 + 8 * c)] = 0xA0; // zero -2.5
        m[size_t(224 + 4 * c + 1)] = 50;
        m[size_t(226 + 4 * c + 1)] = 200;
    }
    return m;
}

TEST(MGulvoCodec, SwitchingTimeListFollowsTheValveType)
{
    // Indexed by valve type. The lists hold codes, not positions: type 3 skips 2 and 3, so its
    // third entry is code 4.
    const std::vector<int> offered[] = {{0, 1}, {0, 1}, {0, 1, 2, 3}, {0, 1, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7}};
    for (int t = 0; t < 5; ++t) {
        const auto c = MGulvoSwitchCodes(t);
        EXPECT_EQ(std::vector<int>(c.begin(), c.end()), offered[t]) << cMGulvoValveTypes[t];
    }
    EXPECT_TRUE(MGulvoSwitchCodes(5).empty());
    EXPECT_TRUE(MGulvoSwitchCodes(-1).empty());
    EXPECT_STREQ(cMGulvoSwitchItems[5], "T2 \\ 01");

    // Maps a remembered code to its position in the list of the given type. Type 3 offers 0, 1, 4,
    // 5, so code 5 is item 3, while code 2 is not offered and falls back to item 0. Without a
    // valve type there is no list to fall back on, and the result is -1.
    struct {
        int type, remembered, item;
    } cases[] = {
        {3, 5, 3},  // "T2 \ 01" is the fourth of "T1 / 01", "T1 \ 01", "T2 / 01", "T2 \ 01"
        {3, 4, 2},  {3, 1, 1},  {3, 2, 0},  // a code the type lacks: the first item
        {2, 5, 0},  {2, 3, 3},  {0, 1, 1},  {1, 2, 0},
        {4, 6, 6},  {4, 0, 0},  {4, -1, 0}, {0, -1, 0}, // nothing was selected
        {5, 1, -1}, {-1, 0, -1},                        // no valve type: the list stays empty
    };
    for (const auto& c : cases) EXPECT_EQ(MGulvoSwitchItem(c.type, c.remembered), c.item) << c.type << " " << c.remembered;
}

TEST(MGulvoCodec, GainBytesShowTheirItemAndWriteItsCode)
{
    // low three bits: 0..3 "1".."8", 4 and 5 "16", 6 and 7 "0.5"
    const char* shown[8] = {"1", "2", "4", "8", "16", "16", "0.5", "0.5"};
    // Two codes share a text, so reading and writing are not inverse: 5 shows "16" and is written
    // as 4, 6 shows "0.5" and is written as 7.
    const uint8_t written[8] = {0, 1, 2, 3, 4, 4, 7, 7};
    for (int b = 0; b < 16; ++b) {
        // From 8 on the whole high nibble is set as well, to show that it has no influence on the
        // item: 0xFD gives the same item as 5.
        const int item = MGulvoGainItem(uint8_t(b | (b & 8 ? 0xF0 : 0)));
        EXPECT_STREQ(cMGulvoGainItems[item], shown[b & 7]) << b;
        EXPECT_EQ(MGulvoGainCode(item), written[b & 7]) << b;
    }
}

TEST(MGulvoCodec, ReadsTheModule)
{
    const TMGulvoValues v = DecodeMGulvo(ReadList(Module()));
    EXPECT_EQ(v.Rec.Interval, 5u);
    EXPECT_EQ(v.Rec.RecRate, 10u);
    EXPECT_EQ(v.Rec.MemSize, 1);
    EXPECT_TRUE(v.Rec.Ramp);
    EXPECT_EQ(v.ValveType, 3);
    EXPECT_EQ(v.SwitchCode, 5);
    EXPECT_EQ(v.Edge, 1);
    EXPECT_EQ(v.SWTime, 500u);
    EXPECT_EQ(v.OutLo, 4000u);
    EXPECT_EQ(v.OutHi, 8000u);
    EXPECT_EQ(v.Timeout, 20u);
    EXPECT_EQ((std::vector<bool>{v.Ch[0].Active, v.Ch[1].Active, v.Ch[2].Active, v.Ch[3].Active}),
              (std::vector<bool>{true, false, true, false}));
    // Items count from "0.5" at 0 up to "16" at 5, so these are positions and not codes: byte 6 is
    // item 0, byte 0x0B has the low bits 3 and is "8", item 4.
    EXPECT_EQ((std::vector<int>{v.Ch[0].Gain, v.Ch[1].Gain, v.Ch[2].Gain, v.Ch[3].Gain}), (std::vector<int>{5, 0, 4, 1}));
    EXPECT_EQ((std::vector<int>{v.Ch[0].Input, v.Ch[1].Input, v.Ch[2].Input, v.Ch[3].Input}),
              (std::vector<int>{0, 1, 2, 3})); // 0x0A: the low three bits
    EXPECT_EQ(v.Ch[2].Scale.Name, U"O1");
    EXPECT_EQ(v.Ch[3].Scale.Unit, U"bar");
    EXPECT_EQ(v.Ch[3].Scale.DP, 2);
    EXPECT_EQ(v.Ch[3].Scale.Max, 16.0);
    EXPECT_EQ(v.Ch[1].Scale.Max, 4095.0);
    EXPECT_EQ(v.Ch[1].Zero, -2.5);
    EXPECT_EQ(v.Ch[1].Sens, 1.0);
    EXPECT_EQ(v.Ch[3].TrigHi, 200u);

    TMem m = Module();
    // 0x0E has the low three bits 6. The stored switching code 3 is valid for other types, but
    // without a type it has no list and decodes to -1 too.
    m[81] = 0x0E, m[82] = 0x03; // type 6: none, so no switching time either
    const TMGulvoValues n = DecodeMGulvo(ReadList(m));
    EXPECT_EQ(n.ValveType, -1);
    EXPECT_EQ(n.SwitchCode, -1);
    m[81] = 2;                  // "5/2 mono" offers 0..3
    EXPECT_EQ(DecodeMGulvo(ReadList(m)).SwitchCode, 3);
}

TEST(MGulvoCodec, ReadListHoldsEveryAddressOnceInItsOrder)
{
    TDataList l;
    MGulvoAddresses(l);
    // The order is written out because it is part of the contract. Within the channel loop the
    // module's texts are read in between: 144 to 151 after the first channel's unit, 168 to 171
    // after the second's. Comparing whole vectors also reveals a repeated address.
    std::vector<int> want = {9, 16, 17, 20, 32, 35, 80, 81, 82, 83, 84, 85, 87, 88, 89, 90, 91};
    for (int a = 96; a <= 106; ++a) want.push_back(a);
    want.push_back(111);
    auto range = [&](int a, int n) {
        for (int i = 0; i < n; ++i) want.push_back(a + i);
    };
    for (int c = 0; c < 4; ++c) {
        range(128 + 4 * c, 4);
        range(152 + 4 * c, 4);
        if (c == 0) range(144, 8);
        if (c == 1) range(168, 4);
        range(172 + 3 * c, 3);
        range(184 + 2 * c, 2);
        range(192 + 8 * c, 8);
        range(224 + 4 * c, 4);
    }
    std::vector<int> got;
    for (auto& d : l) got.push_back(d->FAddr);
    EXPECT_EQ(got, want);
}

// An unedited module: every byte goes back as read except those the frame
// owns (80, the bits it does not keep, the module's own texts).
TEST(MGulvoCodec, WritesTheBytesInTheModulesOrder)
{
    TMem m = Module();
    // Marks the three text fields, so that a write which copied them from the module instead of
    // setting its own texts would show question marks.
    for (int i = 0; i < 4; ++i) m[size_t(144 + i)] = m[size_t(148 + i)] = m[size_t(168 + i)] = uint8_t('?');
    const TMGulvoValues v = DecodeMGulvo(ReadList(m));
    // Several bytes differ from the image on purpose: 9 loses the ramp bit, the interval is
    // repeated at 18 and 19, 80 becomes 0, 83 shrinks from 0xFF to 1 and 96 keeps its low nibble.
    // All gains are written before the first input.
    TItems want = {{9, 0x03}, {16, 0}, {17, 5}, {18, 0}, {19, 5}, {20, 10}, {32, 1}, {35, 1},
                   {80, 0}, {81, 3}, {82, 5}, {83, 1}, {84, 0x01}, {85, 0xF4}, {87, 50},
                   {88, 0x01}, {89, 0x90}, {90, 0x03}, {91, 0x20}, {96, 0x05}, {97, 0}, {98, 100},
                   {99, 4}, {101, 7}, {103, 3}, {105, 0}, {100, 0}, {102, 1}, {104, 2}, {106, 3}, {111, 20}};
    auto channel = [&](int c) {
        for (int i = 0; i < 4; ++i) want.push_back({128 + 4 * c + i, m[size_t(128 + 4 * c + i)]});
        for (int i = 0; i < 4; ++i) want.push_back({152 + 4 * c + i, m[size_t(152 + 4 * c + i)]});
        for (int a : {172 + 3 * c, 173 + 3 * c, 174 + 3 * c, 184 + 2 * c, 185 + 2 * c}) want.push_back({a, m[size_t(a)]});
        // Eight calibration bytes, sensitivity then zero, followed by the two trigger words at 224
        // + 4 * channel.
        for (int i = 0; i < 12; ++i) {
            const int a = i < 8 ? 192 + 8 * c + i : 224 + 4 * c + i - 8;
            want.push_back({a, m[size_t(a)]});
        }
    };
    channel(0);
    const char* texts = "Trigt   ms  ";
    // The offsets cancel the running index: i = 4 gives 148 and i = 8 gives 168. Unlike in the
    // read list, all twelve text bytes follow the complete first channel.
    for (int i = 0; i < 12; ++i) want.push_back({(i < 4 ? 144 : i < 8 ? 148 - 4 : 168 - 8) + i, texts[i]});
    for (int c = 1; c < 4; ++c) channel(c);
    EXPECT_EQ(Written(v, false), want);

    want[0].second = 0x83; // internal mode keeps the test ramp as read
    EXPECT_EQ(Written(v, true), want);
}

TEST(MGulvoCodec, OutputLimitsAreKeptInTensOfMbarHalvesToEven)
{
    TMGulvoValues v = MGulvoDefaults();
    // The word holds mbar / 10. 4005 gives 400.5 and goes down to the even 400, 4015 gives 401.5
    // and goes up to 402; rounding halves upwards would turn 4005 into 401.
    const struct {
        uint32_t mbar;
        int word;
    } cases[] = {{4000, 400}, {4005, 400}, {4015, 402}, {4014, 401}, {16000, 1600}, {5, 0}, {15, 2}};
    for (const auto& c : cases) {
        v.OutLo = c.mbar;
        v.OutHi = c.mbar;
        TDataList l;
        EncodeMGulvo(v, false, l);
        EXPECT_EQ(l.GetValue(88) << 8 | l.GetValue(89), c.word) << c.mbar;
        EXPECT_EQ(l.GetValue(90) << 8 | l.GetValue(91), c.word) << c.mbar;
    }
}

// A list that shows no item writes back what was read.
TEST(MGulvoCodec, ListsWithoutSelectionKeepTheirBytes)
{
    TMem m = Module();
    // Type 7 and input 4 (the low bits of 0x0C) match no item. The complete byte must return, high
    // bits included, whereas a recognised input such as 0x0A is reduced to 2. The decoded values
    // therefore have to carry the original bytes along with the -1.
    m[81] = 7, m[82] = 0x86, m[106] = 0x0C;
    const TMGulvoValues v = DecodeMGulvo(ReadList(m));
    EXPECT_EQ(v.Ch[3].Input, -1);
    TDataList l;
    EncodeMGulvo(v, false, l);
    EXPECT_EQ(l.GetValue(81), 7);
    EXPECT_EQ(l.GetValue(82), 0x86);
    EXPECT_EQ(l.GetValue(106), 0x0C);
}

TEST(MGulvoCodec, CalibrationIsWrittenAsReadWithoutRounding)
{
    TMGulvoValues v = MGulvoDefaults();
    // 0.1 is 1.6 / 16, so the exponent is 123 = 0x7B and the mantissa 4C CC CC with a remainder of
    // 0.8. Rounding to nearest would end in CD.
    v.Ch[0].Sens = 0.1;  // 7B 4C CC CC, truncated
    v.Ch[0].Zero = 100;  // 85 48 00 00
    TDataList l;
    EncodeMGulvo(v, false, l);
    std::vector<int> got;
    for (int a = 192; a < 200; ++a) got.push_back(l.GetValue(int16_t(a)));
    EXPECT_EQ(got, (std::vector<int>{0x7B, 0x4C, 0xCC, 0xCC, 0x85, 0x48, 0x00, 0x00}));
}

TEST(MGulvoCodec, DefaultsWrite)
{
    TDataList l;
    EncodeMGulvo(MGulvoDefaults(), true, l);
    // Looked up by address, so the order here is free. Interval 1024, switching time 1000 and an
    // upper output limit of 400, that is 4000 mbar, are the words at 16, 84 and 90.
    const TItems want = {{16, 0x04}, {17, 0x00}, {20, 1}, {32, 1}, {81, 0}, {82, 0}, {83, 0}, {84, 0x03}, {85, 0xE8},
                         {87, 50}, {88, 0}, {89, 0}, {90, 0x01}, {91, 0x90}, {96, 0x0F}, {97, 0}, {98, 100},
                         {99, 0}, {105, 0}, {100, 0}, {102, 1}, {104, 2}, {106, 3}, {111, 31}, {128, 'T'},
                         {129, '1'}, {131, ' '}, {152, 'c'}, {155, ' '}, {136, 'O'}, {160, 'b'}, {172, 0},
                         {178, 2}, {179, 0}, {180, 0}, {188, 0x06}, {189, 0x40}, {184, 0x0F}, {185, 0xFF},
                         {192, 0x7F}, {196, 0}, {226, 0}, {227, 200}, {236, 0}, {237, 50}};
    for (const auto& [a, b] : want) EXPECT_EQ(l.GetValue(int16_t(a)), b) << a;
    // The defaults have to pass the check themselves, since the cases of the next test start from
    // them and break them.
    EXPECT_EQ(CheckMGulvo(MGulvoDefaults()), std::nullopt);
}

// Every field the module keeps in fewer bits than its edit takes is refused
// beyond its range, the limits in every mode.
TEST(MGulvoCodec, CheckNamesTheFirstInvalidField)
{
    using TEdit = void (*)(TMGulvoValues&);
    // Each edit damages valid defaults, and the check must answer with the name of the edit field,
    // whose channel number counts from 1: Ch[2] is "EdMax3". 1e40 is finite as a double but beyond
    // single precision. The last case breaks two fields and expects the scale before the timeout.
    const struct {
        TEdit edit;
        const char* field;
    } cases[] = {
        {[](TMGulvoValues& v) { v.Rec.RecRate = 257; }, "RecRate"},
        {[](TMGulvoValues& v) { v.Ch[2].Scale.Max = 320.5; }, "EdMax3"},    // decimals 2: -320 ..320
        {[](TMGulvoValues& v) { v.Ch[0].Scale.Min = -32001; }, "EdMin1"},
        {[](TMGulvoValues& v) { v.ADCRate = 4096; }, "EdADCRate"},
        {[](TMGulvoValues& v) { v.SWTime = 30001; }, "EdSWTime"},
        {[](TMGulvoValues& v) { v.Timeout = 32; }, "EdTTimeout"},
        {[](TMGulvoValues& v) { v.Lim = 4; }, "EdLim"},
        {[](TMGulvoValues& v) { v.Lim = 96; }, "EdLim"},
        {[](TMGulvoValues& v) { v.OutHi = 16001; }, "EdOutHi"},
        {[](TMGulvoValues& v) { v.Ch[1].TrigHi = 65536; }, "EdT_Hi2"},
        {[](TMGulvoValues& v) { v.Ch[3].Sens = 1e40; }, "EdSens4"},
        {[](TMGulvoValues& v) { v.Ch[0].Zero = NAN; }, "EdZero1"},
        {[](TMGulvoValues& v) { v.Timeout = 32, v.Ch[0].Scale.Max = 32001; }, "EdMax1"}, // the order holds
    };
    for (const auto& c : cases) {
        TMGulvoValues v = MGulvoDefaults();
        c.edit(v);
        EXPECT_EQ(CheckMGulvo(v), std::optional<std::string>(c.field)) << c.field;
    }
    // The bounds themselves are allowed. With two decimals -320 is the stored word -32000, the
    // lowest one accepted.
    TMGulvoValues edge = MGulvoDefaults();
    edge.ADCRate = 4095, edge.SWTime = 30000, edge.Timeout = 31, edge.Lim = 95, edge.OutLo = 16000;
    edge.Ch[0].TrigLo = 65535, edge.Ch[2].Scale.Min = -320;
    EXPECT_EQ(CheckMGulvo(edge), std::nullopt);
    EXPECT_EQ(GulvoRangeHint(cGulvoADCRate), "Bereich 0 ..4095 (Dezimalpunkt ber\u00fccksichtigen)");
    EXPECT_EQ(GulvoRangeHint(cGulvoLim), "Bereich 5 ..95 (Dezimalpunkt ber\u00fccksichtigen)");
}

} // namespace
