// The codecs of the flow module and of the acceleration module from PC
// version 1.20 (calibration as rounded three-byte floats) against fixed bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/uFormat.h"
#include "modular_setup/frames/tests/CodecTestLists.h"
#include "modular_setup/frames/uMDRUVData.h"
#include "modular_setup/frames/uMOMT7Data.h"

namespace {

using namespace modsetup;
using namespace codectest;

template <class F>
TDataList ReadList(F Addresses, const std::array<uint8_t, 256>& Mem)
{
    TDataList l;
    Addresses(l);
    for (auto& d : l) d->FValue = Mem[size_t(d->FAddr)];
    return l;
}

void Put3(std::array<uint8_t, 256>& m, int a, uint8_t e, uint8_t m2, uint8_t m1)
{
    m[size_t(a)] = e, m[size_t(a + 1)] = m2, m[size_t(a + 2)] = m1;
}

TItems Bytes3(int a, uint8_t e, uint8_t m2, uint8_t m1) { return {{a, e}, {a + 1, m2}, {a + 2, m1}}; }

void Append(TItems& to, const TItems& more) { to.insert(to.end(), more.begin(), more.end()); }

// ---- flow module ----

TEST(MDRUVCodec, ReadListHasTheMaskBetweenCalibrationAndBlocks)
{
    TDataList l;
    MDRUVAddresses(l);
    std::vector<int> want = {9, 16, 17, 20, 32};
    for (int a : Range(48, 71)) want.push_back(a);
    want.push_back(78);
    for (int a : Range(128, 191)) want.push_back(a);
    EXPECT_EQ(Addrs(l), want);
}

TEST(MDRUVCodec, ReadsMaskAndCalibration)
{
    std::array<uint8_t, 256> m{};
    m[78] = 0xF5; // channels 1 and 3; the high bits belong to no channel
    Put3(m, 51, 0x80, 0x80, 0x00); // sensitivity 2: -2
    Put3(m, 66, 0x7B, 0x4C, 0xCD); // zero point 3: 0.1 rounded
    const TMDRUVFields f = DecodeMDRUV(ReadList(MDRUVAddresses, m));
    EXPECT_EQ(f.Active, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(f.Channels[1].Sens, -2);
    EXPECT_EQ(f.Channels[0].Sens, 0);
    EXPECT_EQ(f.Channels[2].Zero, (0x8000 + 0x4CCD) / 32768.0 / 16); // 16 mantissa bits
}

// The write list, the same in every mode apart from the ramp bit: the
// calibration interleaved per channel, the mask, then every block in full.
TEST(MDRUVCodec, WriteListPerMode)
{
    TMDRUVFields f = MDRUVDefaults(0x85);
    f.Ramp = true;
    f.Active[1] = false; // cleared: its settings are still written
    f.Channels[1].Name = U"Q";
    f.Channels[0].Sens = 1, f.Channels[0].Zero = 0;
    f.Channels[1].Sens = -2, f.Channels[1].Zero = 0.1;
    f.Channels[2].Sens = 1 + 0x7FFFFF / 8388608.0; // all ones: the next exponent
    f.Channels[2].Zero = -32000;
    for (bool internal : {false, true}) {
        TDataList l;
        EncodeMDRUV(f, internal, l);
        TItems want = {{9, internal ? 0x85 : 0x05}, {16, 4}, {17, 0}, {18, 4}, {19, 0}, {20, 1}, {32, 1}};
        Append(want, Bytes3(48, 0x7F, 0x00, 0x00));
        Append(want, Bytes3(60, 0x00, 0x00, 0x00));
        Append(want, Bytes3(51, 0x80, 0x80, 0x00));
        Append(want, Bytes3(63, 0x7B, 0x4C, 0xCD));
        Append(want, Bytes3(54, 0x80, 0x00, 0x00));
        Append(want, Bytes3(66, 0x8D, 0xFA, 0x00));
        Append(want, Bytes3(57, 0x7F, 0x00, 0x00));
        Append(want, Bytes3(69, 0x00, 0x00, 0x00));
        want.push_back({78, 0x0D});
        for (int c = 0; c < 4; ++c) {
            const int b = 128 + 16 * c;
            const char* name = c == 1 ? "Q   " : c == 0 ? "CH1 " : c == 2 ? "CH3 " : "CH4 ";
            for (int i = 0; i < 4; ++i) want.push_back({b + i, name[i]});
            for (int i = 0; i < 4; ++i) want.push_back({b + 4 + i, "cnts"[i]});
            Append(want, {{b + 9, 0}, {b + 10, 0xD8}, {b + 11, 0xF0}, {b + 14, 0x27}, {b + 15, 0x10}});
        }
        EXPECT_EQ(Items(l), want) << "internal " << internal;
    }
}

TEST(MDRUVCodec, CalibrationKeepsReadings0And1023Within32000)
{
    struct {
        double s, z;
        bool valid;
    } cases[] = {
        {31.25, 0, true}, // 31968.75
        {31.3, 0, false}, // 32019.9
        {0, -32000, true},
        {0, -32001, false},
        {-0.0001, -32001, false},
        {-31.3, 32000, true}, // -19.9 at 1023
    };
    for (const auto& c : cases) EXPECT_EQ(ValidMEKU6Calibration(c.s, c.z), c.valid) << c.s << " " << c.z;
}

// ---- acceleration module, PC version 1.20 ----

TEST(MOMT7Codec, ReadList)
{
    TDataList l;
    MOMT7Addresses(l);
    std::vector<int> want = {9, 16, 17, 20, 32, 35};
    for (auto [a, b] : {std::pair{48, 65}, {72, 72}, {96, 113}, {128, 175}, {208, 243}})
        for (int x : Range(a, b)) want.push_back(x);
    EXPECT_EQ(Addrs(l), want);
}

// Every value from its own address, the range bit, and the bytes outside the
// lists' items mapped to their first item.
TEST(MOMT7Codec, ReadsEveryCalibrationFromItsAddress)
{
    std::array<uint8_t, 256> m{};
    // Each value is a different power of two: 2^k has the exponent byte 127 + k.
    const int blocks[] = {48, 96, 208, 226};
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 6; ++i) m[size_t(blocks[b] + 3 * i)] = uint8_t(100 + 6 * b + i);
    m[72] = 0xFF;
    m[35] = 3;
    m[137] = 2, m[153] = 5, m[169] = 4;
    for (int i = 0; i < 4; ++i) m[size_t(144 + i)] = uint8_t(" Y  "[i]), m[size_t(148 + i)] = uint8_t("m/s2"[i]);
    const TMOMT7Fields f = DecodeMOMT7(ReadList(MOMT7Addresses, m));
    EXPECT_TRUE(f.Range10g);
    EXPECT_EQ(f.Rec.MemSize, 0);
    EXPECT_EQ(f.Axes[0].DP, 2);
    EXPECT_EQ(f.Axes[1].DP, 0);
    EXPECT_EQ(f.Axes[2].DP, 4);
    EXPECT_EQ(f.Axes[1].Name, U"Y");
    EXPECT_EQ(f.Axes[1].Unit, U"m/s2");
    const std::array<TOMT7Calibration, 2>* sets[] = {&f.InUse, &f.InUse, &f.Factory, &f.Factory};
    for (int b = 0; b < 4; ++b) {
        const TOMT7Calibration& c = (*sets[b])[size_t(b % 2)];
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(c.Sens[size_t(a)], std::ldexp(1.0f, 100 + 6 * b + 2 * a - 127)) << b << a;
            EXPECT_EQ(c.Zero[size_t(a)], std::ldexp(1.0f, 100 + 6 * b + 2 * a + 1 - 127)) << b << a;
        }
    }
    m[72] = 0xFE;
    EXPECT_FALSE(DecodeMOMT7(ReadList(MOMT7Addresses, m)).Range10g);
}

TEST(MOMT7Codec, WriteListPerModeAndAnswer)
{
    std::array<uint8_t, 256> m{};
    m[9] = 0x81, m[16] = 0x04, m[20] = 2, m[32] = 3, m[35] = 1, m[72] = 0xFF;
    for (int c = 0; c < 3; ++c) {
        m[size_t(128 + 16 * c)] = uint8_t("XYZ"[c]);
        for (int i = 1; i < 4; ++i) m[size_t(128 + 16 * c + i)] = ' ';
        m[size_t(132 + 16 * c)] = 'g';
        for (int i = 1; i < 4; ++i) m[size_t(132 + 16 * c + i)] = ' ';
        m[size_t(137 + 16 * c)] = 3;
    }
    Put3(m, 48, 0x7F, 0x00, 0x00);  // X 2g sensitivity 1
    Put3(m, 99, 0x7B, 0x4C, 0xCD);  // X 10g zero point 0.1
    Put3(m, 208, 0x7F, 0x00, 0x00);
    Put3(m, 229, 0x7B, 0x4C, 0xCD);
    TMOMT7Fields f = DecodeMOMT7(ReadList(MOMT7Addresses, m));
    ASSERT_TRUE(MOMT7CalibrationEqual(f));

    auto calib = [&](int base) {
        TItems r;
        for (int a : Range(base, base + 17)) r.push_back({a, m[size_t(a)]});
        return r;
    };
    const TItems rec = {{9, 0x01}, {16, 4}, {17, 0}, {18, 4}, {19, 0}, {20, 2}, {32, 3}, {35, 1}};
    auto tail = [&](bool internal) {
        TItems r;
        for (int c = 0; c < 3; ++c) {
            const int b = 128 + 16 * c;
            Append(r, {{b, "XYZ"[c]}, {b + 1, ' '}, {b + 2, ' '}, {b + 3, ' '}});
            if (internal) Append(r, {{b + 4, 'g'}, {b + 5, ' '}, {b + 6, ' '}, {b + 7, ' '}, {b + 9, 3}});
        }
        r.push_back({72, 1}); // $FF read: 10g, written as 1
        return r;
    };
    struct {
        bool internal;
        TCalibWrite calib;
        std::vector<int> blocks;
    } cases[] = {
        {false, TCalibWrite::User, {48, 96}},
        {true, TCalibWrite::FactoryAndUser, {208, 226, 48, 96}},
        {true, TCalibWrite::None, {}},
    };
    for (const auto& c : cases) {
        TDataList l;
        EncodeMOMT7(f, c.internal, c.calib, l);
        TItems want;
        for (int b : c.blocks) Append(want, calib(b));
        Append(want, rec);
        if (c.internal) want[want.size() - rec.size()].second = 0x81;
        Append(want, tail(c.internal));
        EXPECT_EQ(Items(l), want) << c.internal << " " << int(c.calib);
    }
}

// What the edits show of a value read is the same single again, so an
// unchanged value still equals its factory twin; a changed one is stored
// rounded in the third byte.
TEST(MOMT7Codec, SinglesSurviveTheTextRoundTrip)
{
    const uint8_t read[][3] = {{0x7B, 0x4C, 0xCD}, {0x88, 0x7A, 0x12}, {0x6A, 0xD5, 0x55}, {0x7F, 0x7F, 0xFF}};
    for (const auto& b : read) {
        const float v = float(Bytes3ToFloat(b[0], b[1], b[2]));
        double typed = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v), typed));
        EXPECT_EQ(CalibrationValue(typed), v) << FloatToStr(v);
        TDataList l;
        AddFloat3(l, 48, CalibrationValue(typed));
        EXPECT_EQ(Items(l), Bytes3(48, b[0], b[1], b[2])) << FloatToStr(v);
    }
    TDataList l;
    AddFloat3(l, 48, CalibrationValue(1.0 + 0x80 / 8388608.0)); // fourth byte $80: up
    EXPECT_EQ(Items(l), Bytes3(48, 0x7F, 0x00, 0x01));
    EXPECT_TRUE(ValidMOMT7Calibration(CalibrationValue(-3e38)));
    EXPECT_FALSE(ValidMOMT7Calibration(CalibrationValue(1e39)));
    EXPECT_FALSE(ValidMOMT7Calibration(CalibrationValue(-5e38)));
}

} // namespace
