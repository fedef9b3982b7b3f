// The codecs of the analog/digital module (PC 1.4) and the four-channel
// analog input module against fixed bytes: read lists, decoding, checks and
// the write lists per mode, with their four-byte calibration floats.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "foundation/tests/CommaLocale.h"
#include "foundation/uFormat.h"
#include "modular_setup/frames/tests/CodecTestLists.h"
#include "modular_setup/frames/uCalibValue.h"
#include "modular_setup/frames/uMK3_8Data.h"
#include "modular_setup/frames/uMK7W3Data.h"

namespace {

using namespace modsetup;
using namespace codectest;
using TMem = std::array<uint8_t, 256>;

// The frame's read list filled from Mem.
TDataList ReadList(void (*Addresses)(TDataList&), const TMem& Mem)
{
    // FAddr is the index into the 256 bytes without a check, so the address functions may only
    // name 0 to 255.
    TDataList l;
    Addresses(l);
    for (auto& d : l) d->FValue = Mem[size_t(d->FAddr)];
    return l;
}
// Keyed by address, so the list's order is lost and a repeated address keeps its last value; order
// and repeats show only in Addrs.
std::map<int, int> Bytes(const TDataList& l)
{
    std::map<int, int> r;
    for (auto& d : l) r[d->FAddr] = d->FValue;
    return r;
}
void Put(TMem& m, int a, std::initializer_list<int> bytes)
{
    for (int b : bytes) m[size_t(a++)] = uint8_t(b);
}
void PutText(TMem& m, int a, const char* s)
{
    for (; *s; ++s) m[size_t(a++)] = uint8_t(*s);
}

// ---- the calibration value ----

TEST(CalibValue, ShownAsTheShortestTextOfTheSingle)
{
    // The first byte is the exponent with bias 127, the top bit of the second the sign, the other
    // 23 bits the mantissa. 7D 38 A8 6D gives 2^-2 * (1 + 0x38A86D / 2^23) = 0.25 * 1.44264 =
    // 0.36066. The last two cases differ by one in the third byte, which is 256 steps of the
    // mantissa and shows in the sixth decimal.
    struct {
        std::array<uint8_t, 4> bytes;
        const char* text;
    } cases[] = {{{0x7D, 0x38, 0xA8, 0x6D}, "0.36066"}, {{0x85, 0xF6, 0x27, 0x6D}, "-123.077"},
                 {{0x7F, 0x00, 0x00, 0x00}, "1"},       {{0x00, 0x00, 0x00, 0x00}, "0"},
                 {{0x7B, 0x4C, 0xCC, 0xCD}, "0.1"},     {{0x7B, 0x4C, 0xCD, 0xCD}, "0.10000191"}};
    TCommaLocale comma; // the same texts on a German desktop
    ASSERT_TRUE(comma.Active()) << "no de_DE.UTF-8 or fr_FR.UTF-8 locale: run scripts/setup";
    for (auto& c : cases) {
        TDataList l;
        for (int i = 0; i < 4; ++i) l.Add(int16_t(10 + i), c.bytes[size_t(i)]);
        const TCalibValue v = ReadCalibValue(l, 10);
        EXPECT_EQ(CalibText(v.Value), c.text);
        float back = 0;
        ASSERT_TRUE(CalibFromText(CalibText(v.Value), back));
        EXPECT_EQ(back, v.Value) << c.text; // the text reads back as the same single
    }
    float f = 0;
    EXPECT_FALSE(CalibFromText("1e39", f)); // beyond a single
    EXPECT_FALSE(CalibFromText("abc", f));
    EXPECT_TRUE(CalibFromText("-3.4e38", f));
}

TEST(CalibValue, AValueLeftAsReadGoesBackAsTheBytesRead)
{
    // The rounded form would raise 7B 4C CD CD at every write; the value read
    // and left alone keeps its bytes in both forms.
    TDataList in;
    const uint8_t read[4] = {0x7B, 0x4C, 0xCD, 0xCD};
    for (int i = 0; i < 4; ++i) in.Add(int16_t(i), read[i]);
    TCalibValue v = ReadCalibValue(in, 0);
    for (TCalibForm form : {TCalibForm::Rounded, TCalibForm::Cut}) {
        TDataList out;
        // Written to other addresses than it was read from: what counts is that the value is
        // unchanged, not where it goes.
        AddCalibValue(out, 64, v, form);
        EXPECT_EQ(Bytes(out), (std::map<int, int>{{64, 0x7B}, {65, 0x4C}, {66, 0xCD}, {67, 0xCD}}));
    }
    // A typed value: the rounded form raises the upper bytes by the lowest.
    struct {
        // 0.1 is 7B 4C CC CD: the rounded form lets the lowest byte CD raise CC to CD and still
        // writes it as CD, the cut form leaves CC. 1.99999988 is 7F 7F FF FF, where the carry runs
        // through the mantissa into the exponent: 80 00 00, then FF.
        float value;
        TCalibForm form;
        std::array<int, 4> bytes;
    } typed[] = {{0.1f, TCalibForm::Rounded, {0x7B, 0x4C, 0xCD, 0xCD}},
                 {0.1f, TCalibForm::Cut, {0x7B, 0x4C, 0xCC, 0xCD}},
                 {1.0f, TCalibForm::Rounded, {0x7F, 0x00, 0x00, 0x00}},
                 {-2.0f, TCalibForm::Rounded, {0x80, 0x80, 0x00, 0x00}},
                 {0.0f, TCalibForm::Rounded, {0x00, 0x00, 0x00, 0x00}},
                 {0.36066f, TCalibForm::Cut, {0x7D, 0x38, 0xA8, 0x6D}},
                 // all ones above the lowest byte: the next exponent, the lowest byte kept
                 {1.99999988f, TCalibForm::Rounded, {0x80, 0x00, 0x00, 0xFF}}};
    for (auto& c : typed) {
        TDataList out;
        // v is still the object filled by ReadCalibValue; a changed Value alone has to make the
        // writer form new bytes.
        v.Value = c.value;
        AddCalibValue(out, 0, v, c.form);
        EXPECT_EQ(Bytes(out), (std::map<int, int>{{0, c.bytes[0]}, {1, c.bytes[1]}, {2, c.bytes[2]}, {3, c.bytes[3]}}))
            << c.value;
    }
}

// ---- four-channel analog input ----

TMem K3_8Memory()
{
    TMem m{};
    m[9] = 0x81;
    Put(m, 16, {0x00, 205});
    m[20] = 1;
    m[32] = 1;
    m[35] = 7; // no such size: entry 0
    // Only the low four bits are channels, here 1 and 2; the high ones are set to show that
    // writing drops them.
    m[96] = 0xF3;
    Put(m, 99, {5, 0x09, 6, 2, 0, 5, 3, 0});
    for (int c = 0; c < 4; ++c) {
        PutText(m, 128 + 4 * c, "CH  ");
        PutText(m, 152 + 4 * c, "mV  ");
        // The decimal point with its minimum takes three bytes a channel, the maximum two and the
        // two calibration values eight. Numbers are stored high byte first, $FF38 being -200 in
        // two's complement.
        m[size_t(172 + 3 * c)] = uint8_t(c);
        Put(m, 173 + 3 * c, {0xFF, 0x38}); // -200
        Put(m, 184 + 2 * c, {0x01, 0xF4}); // 500
        Put(m, 192 + 8 * c, {0x7D, 0x38, 0xA8, 0x6D});
        Put(m, 196 + 8 * c, {0x85, 0xF6, 0x27, 0x6D});
    }
    // Texts other than the ones the encoder puts here, so the write test can tell that they are
    // replaced, not copied.
    PutText(m, 144, "XXXXYYYY");
    PutText(m, 168, "ZZZZ");
    return m;
}

// The expected list goes channel by channel, not by rising address: 144 to 151 come within the
// first channel's part, 168 to 171 within the second's. Comparing vectors makes order and repeats
// count.
TEST(K3_8Codec, ReadListInTheModulesOrder)
{
    TDataList l;
    K3_8Addresses(l);
    EXPECT_EQ(Addrs(l), Cat({{9, 16, 17, 20, 32, 35}, Range(80, 85), Range(87, 91), {96, 97, 98}, Range(99, 106), {111},
                             Range(128, 131), Range(152, 155), Range(144, 147), Range(148, 151), Range(172, 174),
                             Range(184, 185), Range(192, 199), Range(224, 227),
                             Range(132, 135), Range(156, 159), Range(168, 171), Range(175, 177), Range(186, 187),
                             Range(200, 207), Range(228, 231),
                             Range(136, 139), Range(160, 163), Range(178, 180), Range(188, 189), Range(208, 215),
                             Range(232, 235),
                             Range(140, 143), Range(164, 167), Range(181, 183), Range(190, 191), Range(216, 223),
                             Range(236, 239)}));
}

TEST(K3_8Codec, GainCodes)
{
    // Only the low three bits count; 5 shows 16, 6 and 7 show 0.5.
    const int entry[16] = {1, 2, 3, 4, 5, 5, 0, 0, 1, 2, 3, 4, 5, 5, 0, 0};
    // The two directions are not inverse: 5 reads as entry 5, which is written as 4, and 6 reads
    // as entry 0, written as 7.
    for (int code = 0; code < 16; ++code) EXPECT_EQ(GainEntryOfCode(uint8_t(code)), entry[code]) << code;
    const int written[6] = {7, 0, 1, 2, 3, 4};
    for (int e = 0; e < 6; ++e) EXPECT_EQ(GainCodeOfEntry(e), written[e]) << cK3_8Gains[e];
    EXPECT_EQ(GainCodeOfEntry(-1), 0);
}

TEST(K3_8Codec, ReadThenWrittenAsTheModuleExpects)
{
    const TMem m = K3_8Memory();
    TK3_8Fields f = DecodeK3_8(ReadList(K3_8Addresses, m));
    EXPECT_EQ(f.MemSize, 0);
    EXPECT_EQ(ShowRate(cK3_8Rates, f.Record.Interval, false, cK3_8RateFallback).Item, 7); // 205/1024 s
    const bool active[4] = {true, true, false, false};                                  // $F3
    const int gain[4] = {5, 0, 1, 4};
    const int input[4] = {1, 2, -1, 0}; // $09: input 2; 5: no input
    for (int c = 0; c < 4; ++c) {
        const auto& ch = f.Channels[size_t(c)];
        EXPECT_EQ(ch.Active, active[c]) << c;
        EXPECT_EQ(ch.Gain, gain[c]) << c;
        EXPECT_EQ(ch.Input, input[c]) << c;
        EXPECT_EQ(ch.Limits.DP, c);
        // The stored -200 is the same in the four channels; the decimal points 0 to 3 make it
        // -200, -20, -2 and -0.2.
        EXPECT_DOUBLE_EQ(ch.Limits.Min, -200 / std::pow(10, c));
        EXPECT_EQ(CalibText(ch.Sens.Value), "0.36066");
        EXPECT_EQ(CalibText(ch.Zero.Value), "-123.077");
    }
    EXPECT_EQ(f.Channels[0].Limits.Name, U"CH");

    f.Channels[0].Limits.Name = U" A ";
    f.Channels[3].Limits.Min = -32; // DP 3: -32000
    float typed = 0;
    ASSERT_TRUE(CalibFromText("0.5", typed));
    f.Channels[1].Zero.Value = typed;
    EXPECT_FALSE(CheckK3_8(f));
    TDataList out;
    EncodeK3_8(f, false, out);
    // The field now holds the text as written: outer blanks cut, then filled up to four.
    EXPECT_EQ(f.Channels[0].Limits.Name, U"A   ");

    // 18 and 19 repeat the interval of 16 and 17. The four gains go out before the four inputs,
    // although they alternate in memory.
    std::vector<int> order = Cat({{9, 16, 17, 18, 19, 20, 32, 35, 96, 99, 101, 103, 105, 100, 102, 104, 106}});
    auto channel = [&order](int c) {
        for (auto r : {Range(128 + 4 * c, 131 + 4 * c), Range(152 + 4 * c, 155 + 4 * c), Range(172 + 3 * c, 174 + 3 * c),
                       Range(184 + 2 * c, 185 + 2 * c), Range(192 + 8 * c, 199 + 8 * c)})
            order.insert(order.end(), r.begin(), r.end());
    };
    channel(0);
    order = Cat({order, Range(144, 151), Range(168, 171)});
    for (int c = 1; c < 4; ++c) channel(c);
    EXPECT_EQ(Addrs(out), order);

    std::map<int, int> want;
    // Starts from the bytes read, so whatever a write changes has to be named below.
    for (int a : order) want[a] = m[size_t(a)];
    want[9] = 0x01; // the ramp bit outside internal mode
    want[18] = 0x00, want[19] = 205;
    want[35] = 0;
    want[96] = 0x03;
    want[99] = 4, want[101] = 7, want[103] = 0, want[105] = 3; // 5 -> 16 -> 4; 6 -> 0.5 -> 7
    want[100] = 1, want[102] = 2, want[104] = 5, want[106] = 0; // 5 selects nothing: as read
    want[128] = 'A', want[129] = ' ', want[130] = ' ', want[131] = ' ';
    // The fourth channel's three bytes start at 181 = 172 + 3 * 3; -32000 is 65536 - 32000 =
    // $8300.
    want[181 + 1] = 0x83, want[181 + 2] = 0x00; // -32000
    want[204] = 0x7E, want[205] = 0x00, want[206] = 0x00, want[207] = 0x00; // 0.5
    for (int i = 0; i < 4; ++i) want[144 + i] = "Trig"[i], want[148 + i] = "t   "[i], want[168 + i] = "ms  "[i];
    EXPECT_EQ(Bytes(out), want);
}

TEST(K3_8Codec, ChecksInEveryModeAndDefaults)
{
    TK3_8Fields f;
    K3_8Defaults(f);
    EXPECT_FALSE(CheckK3_8(f));
    f.Channels[2].Limits.DP = 3;
    f.Channels[2].Limits.Min = -50; // bound -32
    EXPECT_EQ(CheckK3_8(f), "EdMin3");
    // The earlier faults are left in, and the new one is reported instead: the first channel is
    // checked before the third, and the rate before both.
    f.Channels[0].Limits.Max = 32001;
    EXPECT_EQ(CheckK3_8(f), "EdMax1");
    f.Record.Divider = 0;
    EXPECT_EQ(CheckK3_8(f), "RecRate");

    TK3_8Fields d;
    d.MemSize = 2;
    // Internal mode lets the ramp bit through to address 9, so the 0 found there comes from the
    // defaults, not from the mode.
    d.Record.Cfg = 0x80;
    K3_8Defaults(d);
    EXPECT_EQ(d.MemSize, 2);
    TDataList out;
    EncodeK3_8(d, true, out);
    const auto b = Bytes(out);
    EXPECT_EQ(b.at(9), 0x00); // the ramp off
    EXPECT_EQ(b.at(16) << 8 | b.at(17), 1024);
    EXPECT_EQ(b.at(96), 0x0F);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(b.at(99 + 2 * c), 0) << c;   // gain 1
    for (int c = 0; c < 4; ++c) EXPECT_EQ(b.at(100 + 2 * c), c) << c;  // inputs 1..4
    // Third channel: the sensitivity is at 208 = 192 + 8 * 2, the zero point behind it; 178 and
    // 188 are its decimal point and maximum, where 1600 with two places is 16.
    EXPECT_EQ(std::vector<int>({b.at(208), b.at(209), b.at(210), b.at(211)}), std::vector<int>({0x7D, 0x38, 0xA8, 0x6D}));
    EXPECT_EQ(std::vector<int>({b.at(212), b.at(213), b.at(214), b.at(215)}), std::vector<int>({0x85, 0xF6, 0x27, 0x6D}));
    EXPECT_EQ(b.at(178), 2);
    EXPECT_EQ(b.at(188) << 8 | b.at(189), 1600);
}

// ---- analog/digital, PC 1.4 ----

TMem K7W3Memory()
{
    TMem m{};
    m[9] = 0x03;
    Put(m, 16, {0x00, 0x66}); // 102: 10/s
    m[20] = 4;
    m[32] = 2;
    m[35] = 1;
    m[48] = 0x20;                   // A2 minimum only
    m[49] = 0x80 | 0x04 | 0x20;     // scaling, D3, D6
    Put(m, 64, {0x7F, 0x00, 0x00, 0x00});
    Put(m, 68, {0x00, 0x00, 0x00, 0x00});
    Put(m, 72, {0x7B, 0x4C, 0xCD, 0xCD});
    Put(m, 76, {0x80, 0x80, 0x00, 0x00}); // -2
    m[96] = 0x80 | 0x30 | 6;              // ">=" on A2 minimum; bits 4-5 set
    m[97] = 0x40 | 15;                    // "<=" on a source above 13: D6
    Put(m, 98, {0xEC, 0x78});             // -5000
    Put(m, 100, {0x13, 0x88});            // 5000
    Put(m, 102, {0x00, 0x07});
    Put(m, 104, {0xFF, 0xF9});
    // Fourteen names of four bytes: A1's four from 128, A2's four from 144, D1 to D6 from 160; the
    // text ends at 183, right before the first unit.
    PutText(m, 128, "A1  Avg1Min1Max1A2  Avg2Min2Max2D1  D2  D3  D4  D5  D6  ");
    PutText(m, 184, "cnts");
    // A group takes 12 bytes: the unit at offset 0, the decimal point at 5, the minimum at 6 and
    // the maximum at 10. $D8F0 is -10000, so -10 with three places.
    m[189] = 3;
    Put(m, 190, {0xD8, 0xF0}); // -10000
    Put(m, 194, {0x27, 0x10});
    PutText(m, 196, "V   ");
    m[201] = 3;
    Put(m, 202, {0xD8, 0xF0});
    Put(m, 206, {0x27, 0x10});
    PutText(m, 208, "x   ");
    m[213] = 0;
    Put(m, 214, {0x00, 0x00});
    Put(m, 218, {0x00, 0x01});
    return m;
}

TEST(K7W3Codec, ReadListAndDecoding)
{
    TDataList l;
    K7W3Addresses(l);
    EXPECT_EQ(Addrs(l), Cat({{9, 16, 17, 20, 32, 35, 48, 49}, Range(64, 79), Range(96, 105), Range(128, 219)}));

    const TK7W3Fields f = DecodeK7W3(ReadList(K7W3Addresses, K7W3Memory()));
    EXPECT_EQ(ShowRate(cK7W3Rates, f.Record.Interval, false, cK7W3RateFallback).Item, 1);
    EXPECT_EQ(f.MemSize, 1);
    // Divider 4: any of bits 5-7 marks all three of A2's average, minimum, maximum.
    EXPECT_EQ(f.Analog[0].Out, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(f.Analog[1].Out, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_TRUE(f.Scaling);
    EXPECT_FALSE(f.Distance);
    EXPECT_EQ(f.Digital, (std::array<bool, 6>{false, false, true, false, false, true}));
    EXPECT_EQ(CalibText(f.Analog[1].Sens.Value), "0.10000191");
    EXPECT_EQ(f.Analog[1].Zero.Value, -2.0f);
    // The byte is $B6: the low four bits are source 6, bits 4 and 5 are ignored, bit 7 is Above;
    // bit 6 would be Below.
    EXPECT_EQ(f.Events[0].Source, 6);
    EXPECT_TRUE(f.Events[0].Above);
    EXPECT_FALSE(f.Events[0].Below);
    EXPECT_DOUBLE_EQ(f.Events[0].Lower, -5); // -5000 in the A2 group's thousandths
    EXPECT_DOUBLE_EQ(f.Events[0].Upper, 5);
    EXPECT_EQ(f.Events[1].Source, 13);
    EXPECT_TRUE(f.Events[1].Below);
    EXPECT_DOUBLE_EQ(f.Events[1].Upper, -7); // digital group: DP 0
    EXPECT_EQ(f.Analog[0].Names[3], U"Max1");
    EXPECT_EQ(f.DNames[5], U"D6");
    EXPECT_EQ(f.Groups[kgA2].Unit, U"V");
    EXPECT_DOUBLE_EQ(f.Groups[kgA1].Min, -10);

    // Divider 1 with only average/minimum/maximum bits: nothing is checked.
    TMem m = K7W3Memory();
    m[20] = 1;
    m[48] = 0x0E;
    const TK7W3Fields one = DecodeK7W3(ReadList(K7W3Addresses, m));
    EXPECT_EQ(one.Analog[0].Out, (std::array<bool, 4>{false, false, false, false}));
    TK7W3Fields w = one;
    TDataList out;
    EncodeK7W3(w, false, out);
    EXPECT_EQ(Bytes(out).at(48), 0x00);
}

TEST(K7W3Codec, OutputsFollowTheDivider)
{
    TK7W3Fields f;
    K7W3Defaults(f); // A1 and A2 instantaneous at divider 1
    f.Analog[1].Out = {};
    f.Record.Divider = 10;
    // Has to follow a change of the divider, which on its own leaves the boxes alone:
    // instantaneous turns into average, minimum and maximum, and back again at 1.
    K7W3DividerChanged(f);
    EXPECT_EQ(f.Analog[0].Out, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(f.Analog[1].Out, (std::array<bool, 4>{})); // nothing recorded stays so
    // Above 1 the three toggle one by one and the instantaneous box is refused.
    EXPECT_EQ(ActivateOutput(f, 0, koNow), ovOnlyAtOne);
    EXPECT_EQ(ActivateOutput(f, 0, koMin), ovToggled);
    EXPECT_EQ(f.Analog[0].Out, (std::array<bool, 4>{false, true, false, true}));
    TDataList out;
    EncodeK7W3(f, false, out);
    // $0A is bits 1 and 3: a box cleared by itself stays clear in the byte written, unlike a read,
    // which marks the three together.
    EXPECT_EQ(Bytes(out).at(48), 0x0A);
    f.Record.Divider = 1;
    K7W3DividerChanged(f);
    EXPECT_EQ(f.Analog[0].Out, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(ActivateOutput(f, 1, koAvg), ovOnlyAboveOne);
    EXPECT_EQ(ActivateOutput(f, 1, koNow), ovToggled);
    out.Clear();
    EncodeK7W3(f, false, out);
    EXPECT_EQ(Bytes(out).at(48), 0x11);
}

TEST(K7W3Codec, EventSourcesAndChecks)
{
    TK7W3Fields f;
    K7W3Defaults(f);
    EXPECT_FALSE(CheckK7W3(f));
    // Sources 0 to 3 are A1's outputs, 4 to 7 those of A2 and 8 to 13 the inputs D1 to D6, so 10
    // looks at Digital[2]. The cases start from the defaults, where only the two instantaneous
    // outputs are recorded.
    struct {
        int source;
        std::function<void(TK7W3Fields&)> record;
        bool active;
    } cases[] = {
        {4, [](TK7W3Fields& x) { x.Analog[1].Out[koNow] = false; }, false},
        // "A1, Durchschn." goes by the maximum's box, even with the average's clear.
        {1, [](TK7W3Fields& x) { x.Analog[0].Out[koMax] = true; }, true},
        {3, [](TK7W3Fields& x) { x.Analog[0].Out[koAvg] = true; }, false},
        {4, [](TK7W3Fields&) {}, true},
        {10, [](TK7W3Fields&) {}, false}, // D3 clear: refused whatever its boxes
        {10, [](TK7W3Fields& x) { x.Digital[2] = true; }, true},
        {13, [](TK7W3Fields& x) { x.Digital[5] = true; }, true},
    };
    for (auto& c : cases) {
        TK7W3Fields g = f;
        g.Events[1].Source = c.source;
        c.record(g);
        EXPECT_EQ(SourceActive(g, 1), c.active) << c.source;
        EXPECT_EQ(CheckK7W3(g), c.active ? std::nullopt : std::optional<std::string>("CBoxEv2")) << c.source;
    }
    // Thresholds by the source group's decimal point (3 in the defaults: +-32).
    TK7W3Fields g = f;
    // The bound is 32000 / 10^3 = 32. The lower fault stays in when the upper one is added, so
    // EdA1Big shows that the upper threshold is checked first.
    g.Events[0].Lower = -33;
    EXPECT_EQ(CheckK7W3(g), "EdA1Sma");
    g.Events[0].Upper = 40;
    EXPECT_EQ(CheckK7W3(g), "EdA1Big");
    g.Events[0].Source = 8; // digital, DP 3 as well
    // With decimal point 0 the bound is 32000 and the same -33 and 40 pass; D1 must be recorded,
    // or the source itself would be refused.
    g.Groups[kgDigital].DP = 0;
    g.Digital[0] = true;
    EXPECT_FALSE(CheckK7W3(g));
    g = f;
    g.Groups[kgA2].Min = 40; // normal mode too
    EXPECT_EQ(CheckK7W3(g), "Ch2Min");
    g.Record.Divider = 257;
    EXPECT_EQ(CheckK7W3(g), "RecRate");
}

TEST(K7W3Codec, WriteListInTheModulesOrder)
{
    const TMem m = K7W3Memory();
    TK7W3Fields f = DecodeK7W3(ReadList(K7W3Addresses, m));
    f.Events[0].Lower = -5;
    f.Events[0].Upper = 31.9996; // thousandths: 32000 after rounding
    f.Analog[0].Sens.Value = 0.1f; // typed: the upper bytes rounded, the lowest kept
    f.Analog[0].Names[1] = U" A ";
    TDataList out;
    EncodeK7W3(f, false, out);
    EXPECT_EQ(f.Analog[0].Names[1], U"A   ");
    // Events go out before the outputs at 48 and 49, and the names of an analog input are followed
    // by its group. Of a group, offsets 4, 8 and 9 are read but not written.
    const std::vector<int> order = Cat({{9, 16, 17, 18, 19, 20, 32, 35, 96, 97}, Range(98, 105), {48, 49}, Range(64, 79),
                                        Range(128, 143), Range(184, 187), {189, 190, 191, 194, 195}, Range(144, 159),
                                        Range(196, 199), {201, 202, 203, 206, 207}, Range(160, 183), Range(208, 211),
                                        {213, 214, 215, 218, 219}});
    EXPECT_EQ(Addrs(out), order);
    std::map<int, int> want;
    for (int a : order) want[a] = m[size_t(a)];
    want[18] = 0x00, want[19] = 0x66;
    want[96] = 0x86;       // bits 4-5 written 0
    want[97] = 0x40 | 13;  // never above 13
    // The first event's upper threshold: 31.9996 * 1000 = 31999.6, rounded to 32000 = $7D00;
    // cutting would give $7CFF.
    want[100] = 0x7D, want[101] = 0x00;
    want[48] = 0xE0;       // the three A2 bits together
    // A typed 0.1 is 7B 4C CC CD, raised in the third byte. A2's bytes at 72 were left as read, so
    // they need no entry here.
    want[64] = 0x7B, want[65] = 0x4C, want[66] = 0xCD, want[67] = 0xCD;
    want[132] = 'A', want[133] = ' ', want[134] = ' ', want[135] = ' ';
    EXPECT_EQ(Bytes(out), want);
}

TEST(K7W3Codec, DefaultsKeepTheMemorySize)
{
    // Starting from decoded memory, not from empty fields, shows that the defaults overwrite the
    // rest, such as interval 102 and divider 4, while size 1 at 35 stays.
    TK7W3Fields f = DecodeK7W3(ReadList(K7W3Addresses, K7W3Memory()));
    K7W3Defaults(f);
    TDataList out;
    EncodeK7W3(f, false, out);
    const auto b = Bytes(out);
    EXPECT_EQ(b.at(35), 1);
    EXPECT_EQ(b.at(16) << 8 | b.at(17), 1024);
    EXPECT_EQ(b.at(20), 1);
    EXPECT_EQ(b.at(32), 1);
    EXPECT_EQ(b.at(48), 0x11);
    EXPECT_EQ(b.at(49), 0x40); // digital distance on, no input, no scaling
    EXPECT_EQ(b.at(96), 0);
    EXPECT_EQ(std::vector<int>({b.at(64), b.at(65), b.at(66), b.at(67)}), std::vector<int>({0x7F, 0, 0, 0}));
    EXPECT_EQ(b.at(189), 3);
    EXPECT_EQ(b.at(190) << 8 | b.at(191), 0xD8F0); // -10 in thousandths
    EXPECT_EQ(std::vector<int>({b.at(208), b.at(209)}), std::vector<int>({'x', ' '}));
    EXPECT_EQ(std::vector<int>({b.at(164), b.at(165)}), std::vector<int>({'D', '2'}));
}

} // namespace
