// The analog/digital module's codec (PC version 1.0) against fixed bytes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "modular_setup/frames/uMK7W4Data.h"
#include "modular_setup/uFloatConvert1V0.h"

namespace {

using namespace modsetup;
using TMem = std::array<uint8_t, 256>;

// Fills the addresses requested by MK7W4Addresses from the image. Bytes placed elsewhere, such as
// the standby word at 18, do not take part in decoding.
TDataList ReadList(const TMem& Mem)
{
    TDataList l;
    MK7W4Addresses(l);
    for (auto& d : l) d->FValue = Mem[size_t(d->FAddr)];
    return l;
}

// Encodes into a fresh list and keeps the order of writing, for tests that compare the sequence as
// well as for ValueAt.
std::vector<std::pair<int, int>> Written(const TMK7W4Values& V, bool Internal)
{
    TDataList l;
    EncodeMK7W4(V, Internal, l);
    std::vector<std::pair<int, int>> r;
    for (auto& d : l) r.push_back({d->FAddr, d->FValue});
    return r;
}

// Returns the first value written to the address. A missing address is reported without ending the
// test, and the -1 returned cannot equal an expected byte.
int ValueAt(const std::vector<std::pair<int, int>>& W, int Addr)
{
    for (auto [a, v] : W)
        if (a == Addr) return v;
    ADD_FAILURE() << "address " << Addr << " not written";
    return -1;
}

// Copies exactly four characters and no terminator, so the text must be padded to at least four; a
// shorter literal would be read past its end.
void PutText(TMem& m, int a, const char* s)
{
    for (int i = 0; i < 4; ++i) m[size_t(a + i)] = uint8_t(s[i]);
}

TEST(MK7W4Codec, ReadAddressesInOrder)
{
    TDataList l;
    MK7W4Addresses(l);
    // 18 and 19 are absent although the encoder writes them: the standby word is derived from the
    // interval and not read.
    std::vector<int> want = {9, 16, 17, 20, 32, 48, 49};
    for (int a = 64; a <= 79; ++a) want.push_back(a);
    for (int a = 96; a <= 107; ++a) want.push_back(a);
    for (int a = 128; a <= 219; ++a) want.push_back(a);
    std::vector<int> got;
    for (auto& d : l) got.push_back(d->FAddr);
    EXPECT_EQ(got, want);
}

// Byte 48 holds the instant values with divider 1 and the statistics
// channels with any other divider, on reading by the stored divider byte.
TEST(MK7W4Codec, AnalogRecordBitsFollowTheDivider)
{
    // The low nibble belongs to the first analog channel, the high one to the second. Divider 1
    // uses one bit each, 0x01 and 0x10; any other divider sets three statistics bits each, 0x0E
    // and 0xE0.
    struct {
        uint32_t divider;
        bool a1, a2;
        int byte48;
    } writes[] = {
        {1, true, true, 0x11}, {10, true, true, 0xEE}, {1, false, true, 0x10},
        {10, true, false, 0x0E}, {256, false, true, 0xE0}, {2, false, false, 0x00},
    };
    for (const auto& c : writes) {
        TMK7W4Values v = MK7W4Defaults(0);
        v.Rec.RecRate = c.divider;
        v.Analog[0].Recorded = c.a1;
        v.Analog[1].Recorded = c.a2;
        EXPECT_EQ(ValueAt(Written(v, false), 48), c.byte48) << c.divider;
    }
    // The same byte means different things depending on byte 20: 0x02 is a recorded channel with
    // divider 10 and nothing with divider 1. Since 0 in byte 20 is 256, 0x11 then selects no
    // channel.
    struct {
        uint8_t byte20, byte48;
        bool a1, a2;
    } reads[] = {
        {10, 0x02, true, false}, // one statistics bit is enough
        {1, 0x02, false, false}, {1, 0x10, false, true}, {1, 0xEE, false, false},
        {0, 0x20, false, true},  // 0 stands for 256: statistics bits
        {0, 0x11, false, false},
    };
    for (const auto& c : reads) {
        TMem m{};
        m[20] = c.byte20, m[48] = c.byte48;
        const TMK7W4Values v = DecodeMK7W4(ReadList(m));
        EXPECT_EQ(v.Analog[0].Recorded, c.a1) << int(c.byte20) << " " << int(c.byte48);
        EXPECT_EQ(v.Analog[1].Recorded, c.a2) << int(c.byte20) << " " << int(c.byte48);
    }
}

TEST(MK7W4Codec, DigitalFlagsAndEvents)
{
    TMem m{};
    // Bits 0 to 5 are the recorded digital channels and the top two bits hold Spaced and Scaling,
    // so 0xC1 is the first channel plus both options.
    m[49] = 0xC1;
    m[96] = 0x24, m[97] = 0x05;
    // One event byte per analog channel, 0x80 for above and 0x40 for below. The two values differ
    // so that swapped bits or channels would be noticed.
    m[98] = 0x80, m[99] = 0x40;
    TMK7W4Values v = DecodeMK7W4(ReadList(m));
    EXPECT_TRUE(v.Digital[0].Recorded);
    for (int d = 1; d < 6; ++d) EXPECT_FALSE(v.Digital[d].Recorded) << d;
    EXPECT_TRUE(v.Spaced);
    EXPECT_TRUE(v.Scaling);
    EXPECT_TRUE(v.Digital[2].Event && v.Digital[5].Event && !v.Digital[0].Event);
    EXPECT_TRUE(v.Digital[0].High && !v.Digital[1].High && v.Digital[2].High);
    EXPECT_TRUE(v.Analog[0].EventAbove && !v.Analog[0].EventBelow);
    EXPECT_TRUE(!v.Analog[1].EventAbove && v.Analog[1].EventBelow);
    const auto w = Written(v, false);
    EXPECT_EQ(ValueAt(w, 49), 0xC1);
    EXPECT_EQ(ValueAt(w, 96), 0x24);
    EXPECT_EQ(ValueAt(w, 97), 0x05);
    EXPECT_EQ(ValueAt(w, 98), 0x80);
    EXPECT_EQ(ValueAt(w, 99), 0x40);

    // Changes single flags of decoded values to show that the neighbours stay put. Byte 96 remains
    // 0x24 because the sixth channel's event was set already, while byte 49 drops both options and
    // gains bit 5.
    v.Digital[5].Recorded = v.Digital[5].Event = true;
    v.Spaced = v.Scaling = false;
    v.Analog[1].EventAbove = true;
    const auto w2 = Written(v, false);
    EXPECT_EQ(ValueAt(w2, 49), 0x21);
    EXPECT_EQ(ValueAt(w2, 96), 0x24);
    EXPECT_EQ(ValueAt(w2, 99), 0xC0);
}

TEST(MK7W4Codec, ThresholdsAreWordsReadUnsigned)
{
    TMK7W4Values v = MK7W4Defaults(0);
    // Signed and unsigned entries share one 16-bit word, so a negative one does not come back as
    // typed: -10 is stored as 0xFFF6 and reads as 65526, -32768 as 0x8000 and reads as 32768.
    v.Analog[0].Lower = -10;
    v.Analog[0].Upper = 65535;
    v.Analog[1].Lower = -32768;
    v.Analog[1].Upper = 300;
    TDataList l;
    EncodeMK7W4(v, false, l);
    const std::pair<int, int> want[] = {{100, 0xFF}, {101, 0xF6}, {102, 0xFF}, {103, 0xFF},
                                        {104, 0x80}, {105, 0x00}, {106, 0x01}, {107, 0x2C}};
    for (auto [a, b] : want) EXPECT_EQ(l.GetValue(int16_t(a)), b) << a;
    TMem m{};
    for (auto [a, b] : want) m[size_t(a)] = uint8_t(b);
    const TMK7W4Values r = DecodeMK7W4(ReadList(m));
    EXPECT_EQ(r.Analog[0].Lower, 65526);
    EXPECT_EQ(r.Analog[0].Upper, 65535);
    EXPECT_EQ(r.Analog[1].Lower, 32768);
    EXPECT_EQ(r.Analog[1].Upper, 300);

    struct {
        int64_t v;
        bool valid;
    } cases[] = {{-32768, true}, {-32769, false}, {65535, true}, {65536, false}, {0, true}, {-999999, false}};
    // The accepted range joins that of a signed and that of an unsigned word, from -32768 to
    // 65535.
    for (const auto& c : cases) EXPECT_EQ(ValidMK7W4Threshold(c.v), c.valid) << c.v;
}

// A typed value is rounded on the third byte and keeps the fourth; a value
// left as read goes back as its four bytes (rounding it again would raise it
// at every write).
TEST(MK7W4Codec, CalibrationFloats)
{
    const double ulp = std::ldexp(1.0, -23);
    struct {
        double typed;
        std::array<int, 4> bytes;
    } cases[] = {
        {1.0, {0x7F, 0x00, 0x00, 0x00}},
        {1.0 + 0x7F * ulp, {0x7F, 0x00, 0x00, 0x7F}},
        {1.0 + 0x80 * ulp, {0x7F, 0x00, 0x01, 0x80}},
        {-(1.0 + (0xFF * 256 + 0xC0) * ulp), {0x7F, 0x81, 0x00, 0xC0}},
        {0.0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TMK7W4Values v = MK7W4Defaults(0);
        // The empty second member marks the value as typed, which selects the rounding path. In
        // the negative case the mantissa 00 FF C0 becomes 01 00, and the sign bit makes the second
        // byte 0x81.
        v.Analog[1].Zero = {c.typed, std::nullopt};
        const auto w = Written(v, false);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ValueAt(w, 76 + i), c.bytes[size_t(i)]) << c.typed << " byte " << i;
    }

    TMem m{};
    // The exponent 0x82 is a factor of 8 and 0x20 adds a quarter, hence 10. The fourth byte sits
    // exactly on the half, where rounding would lift the third one.
    const uint8_t sens[4] = {0x82, 0x20, 0x00, 0x80}; // 10 + a little, fourth byte 0x80
    for (int i = 0; i < 4; ++i) m[size_t(64 + i)] = sens[i];
    const TMK7W4Values r = DecodeMK7W4(ReadList(m));
    EXPECT_DOUBLE_EQ(r.Analog[0].Sens.Value, BytesToFloat(0x82, 0x20, 0x00, 0x80));
    const auto w = Written(r, false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ValueAt(w, 64 + i), sens[i]) << i;
    TMK7W4Values typed = r;
    // Dropping the bytes as read turns the same number into a typed one: now the third byte goes
    // from 0x00 to 0x01 while the fourth stays 0x80. An edit of the value must therefore clear
    // AsRead, or the old bytes are written.
    typed.Analog[0].Sens.AsRead.reset();
    EXPECT_EQ(ValueAt(Written(typed, false), 66), 0x01);
    EXPECT_EQ(ValueAt(Written(typed, false), 67), 0x80);
}

// The defaults as the module receives them, address by address in the
// frame's order; the ramp bit only in internal mode.
TEST(MK7W4Codec, DefaultsWriteList)
{
    std::vector<std::pair<int, int>> want = {{9, 0x05},  {16, 0x04}, {17, 0x00}, {18, 0x04}, {19, 0x00},
                                             {20, 1},    {32, 1},    {48, 0x11}, {49, 0x40}};
    const int one[4] = {0x7F, 0, 0, 0};
    // Four bytes each, sensitivity before zero for either channel: 64 and 72 start a sensitivity
    // of 1, 68 and 76 a zero of 0.
    for (int a : {64, 68, 72, 76})
        for (int i = 0; i < 4; ++i) want.push_back({a + i, a == 64 || a == 72 ? one[i] : 0});
    want.push_back({96, 0});
    want.push_back({97, 0x3F});
    for (int a = 98; a <= 107; ++a) want.push_back({a, 0});
    auto text = [&](int a, const char* s) {
        for (int i = 0; i < 4; ++i) want.push_back({a + i, uint8_t(s[i])});
    };
    auto block = [&](int a, const char* unit) {
        text(a, unit);
        // Offsets from the start of the unit text: 5 is the decimals, 6 and 7 the minimum, 10 and
        // 11 the maximum. 0xD8F0 is -10000 and 0x2710 is 10000, which three decimals show as -10
        // and 10. Offsets 4, 8 and 9 are read but not written.
        for (auto [o, b] : {std::pair{5, 3}, {6, 0xD8}, {7, 0xF0}, {10, 0x27}, {11, 0x10}}) want.push_back({a + o, b});
    };
    const char* names[2][4] = {{"A1  ", "Avg1", "Min1", "Max1"}, {"A2  ", "Avg2", "Min2", "Max2"}};
    // The four names of a channel are followed directly by its scale block, so the addresses jump
    // from 143 to 184 and back to 144. The digital names and their common scale come last.
    for (int c = 0; c < 2; ++c) {
        for (int n = 0; n < 4; ++n) text(128 + 16 * c + 4 * n, names[c][n]);
        block(184 + 12 * c, "cnts");
    }
    for (int d = 0; d < 6; ++d) text(160 + 4 * d, (std::string("D") + char('1' + d) + "  ").c_str());
    block(208, "x   ");

    TMK7W4Values v = MK7W4Defaults(0x85);
    EXPECT_EQ(Written(v, false), want);
    v.Rec.Ramp = true;
    want[0].second = 0x85;
    EXPECT_EQ(Written(v, true), want);
}

// A module's memory read and written back unchanged gives its own bytes;
// the fields decode as they are shown.
TEST(MK7W4Codec, ReadAndWrittenBackUnchanged)
{
    TMem m{};
    m[9] = 0x13;
    // The encoder writes the interval to both words, so the image needs equal values at 16 and 18
    // for an unchanged round trip.
    m[16] = m[18] = 0x28; // 10240: "alle 10s", the standby word the same
    m[20] = 0;                  // 256
    m[32] = 0x03;
    // All three statistics bits of the second channel are set. A partial pattern such as 0x20
    // would decode to the same flag but return as 0xE0.
    m[48] = 0xE0;
    m[49] = 0x9E;
    // The second value ends in CC, which is above the half; it survives only because values left
    // as read skip the rounding, otherwise its third byte would become CD.
    const uint8_t cal[16] = {0x81, 0x40, 0x00, 0x00, 0x7B, 0xCC, 0xCC, 0xCC, 0x7F, 0x80, 0x00, 0x00, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) m[size_t(64 + i)] = cal[i];
    m[96] = 0x1F, m[97] = 0x2A, m[98] = 0xC0, m[99] = 0x00;
    m[100] = 0x00, m[101] = 0x64, m[102] = 0xFF, m[103] = 0x9C;
    m[104] = 0x12, m[105] = 0x34, m[106] = 0x80, m[107] = 0x00;
    PutText(m, 128, "Vin "), PutText(m, 132, "AvgV"), PutText(m, 136, "MinV"), PutText(m, 140, "MaxV");
    PutText(m, 144, "Iin "), PutText(m, 148, "AvgI"), PutText(m, 152, "MinI"), PutText(m, 156, "MaxI");
    const char* dn[6] = {"Tuer", "Lamp", "P3  ", "P4  ", "P5  ", "P6x "};
    for (int d = 0; d < 6; ++d) PutText(m, 160 + 4 * d, dn[d]);
    PutText(m, 184, "V   "), m[189] = 2, m[190] = 0xF3, m[191] = 0x8A, m[194] = 0x0C, m[195] = 0x76; // -31.9 .. 31.9
    PutText(m, 196, "mA  "), m[201] = 7, m[202] = 0xFF, m[203] = 0x9C, m[206] = 0x00, m[207] = 0x64; // raw counts
    PutText(m, 208, "on  "), m[213] = 0, m[214] = 0x00, m[215] = 0x00, m[218] = 0x00, m[219] = 0x01;

    const TMK7W4Values v = DecodeMK7W4(ReadList(m));
    EXPECT_EQ(v.Rec.Interval, 10240u);
    EXPECT_EQ(v.Rec.RecRate, 256u);
    EXPECT_FALSE(v.Analog[0].Recorded);
    EXPECT_TRUE(v.Analog[1].Recorded);
    EXPECT_EQ(v.Analog[0].Names[0], U"Vin");
    EXPECT_EQ(v.Analog[1].Names[3], U"MaxI");
    EXPECT_DOUBLE_EQ(v.Analog[0].Sens.Value, 6.0);
    EXPECT_EQ(v.Analog[0].Scale.DP, 2);
    EXPECT_DOUBLE_EQ(v.Analog[0].Scale.Min, -31.9);
    EXPECT_DOUBLE_EQ(v.Analog[0].Scale.Max, 31.9);
    EXPECT_EQ(v.Analog[1].Scale.DP, 0); // a stored 7: item 0 and the counts as they are
    EXPECT_DOUBLE_EQ(v.Analog[1].Scale.Min, -100);
    EXPECT_EQ(v.Digital[5].Name, U"P6x");
    EXPECT_EQ(v.DigitalScale.Unit, U"on");
    // 0xFF9C read as an unsigned word, whereas the same bytes in the scale minimum at 202 are
    // signed and give -100.
    EXPECT_EQ(v.Analog[0].Upper, 65436);

    TDataList l;
    // Walks over the written list, so it covers the addresses the encoder produces, the standby
    // word at 18 included; addresses it leaves out are not compared.
    EncodeMK7W4(v, false, l);
    // The stored 7 at 201 too: no item holds it, and nobody picked one.
    for (auto& d : l) EXPECT_EQ(d->FValue, m[size_t(d->FAddr)]) << "address " << d->FAddr;
}

} // namespace
