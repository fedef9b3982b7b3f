// The electrocardiogram module's codec against fixed bytes, both write forms.
#include <gtest/gtest.h>

#include <vector>

#include "modular_setup/frames/uMUZDData.h"

namespace {

using namespace modsetup;

// Checks that module bytes decode to the expected field values and that both write forms produce
// the expected addresses and bytes. A 256-byte array stands in for the module memory:
// MUZDAddresses builds the read list, ReadList fills it from the array, and DecodeMUZD turns it
// into fields. In the other direction EncodeMUZD fills a list whose addresses are compared as a
// sequence, so reordering a write fails. The debug write test joins both directions by laying the
// written bytes into an image and decoding it.
TDataList ReadList(const uint8_t (&Mem)[256])
{
    TDataList l;
    MUZDAddresses(l);
    for (auto& d : l) d->FValue = Mem[d->FAddr];
    return l;
}

std::vector<int> Addresses(const TDataList& l)
{
    std::vector<int> r;
    for (auto& d : l) r.push_back(d->FAddr);
    return r;
}

TEST(MUZDCodec, MeasuringTypeAndFilterFromBytes48And49)
{
    // The first and fourth rows share byte 49 = 27 and differ in byte 48 (5 or 4), which turns the
    // type into ECG only. The byte written back is then 9 with or without the filter, so decoding
    // and encoding need not return the byte read.
    struct {
        uint8_t b48, b49;
        TMUZDMeasType type;
        bool filter1;
        uint8_t written;
    } cases[] = {
        {5, 27, mtECGAndPulse, true, 27}, // 9 + 18
        {5, 45, mtECGAndPulse, false, 45}, // 9 + 36
        {5, 9, mtECGOnly, false, 9},
        {4, 27, mtECGOnly, true, 9},      // input 1 off
        {5, 19, mtPulseOnly, true, 19},   // 1 + 18
        {5, 37, mtPulseOnly, false, 37},
    };
    for (const auto& c : cases) {
        uint8_t mem[256] = {};
        mem[48] = c.b48, mem[49] = c.b49;
        const TMUZDFields f = DecodeMUZD(ReadList(mem));
        EXPECT_EQ(f.MeasType, c.type) << int(c.b49);
        EXPECT_EQ(f.Filter1, c.filter1) << int(c.b49);
        EXPECT_EQ(MUZDDisplayByte(f.MeasType, f.Filter1), c.written) << int(c.b49);
    }
}

TEST(MUZDCodec, SlidersListsAndZeroWords)
{
    uint8_t mem[256] = {};
    mem[51] = 31;
    // 0xE7 masked to its low five bits is 7.
    mem[50] = 0xE7; // bits 5-7 are no part of the sensitivity
    mem[20] = 3;
    mem[35] = 5;
    TMUZDFields f = DecodeMUZD(ReadList(mem));
    // The slider runs against the stored byte: 31 reads as 0 and, further down, 0 reads as 31.
    EXPECT_EQ(f.ZeroSlider, 0);
    EXPECT_EQ(f.SensSlider, 7);
    EXPECT_EQ(f.PulseRate, 65536u); // 55-56 = 0
    EXPECT_EQ(f.MeasRate, 65536u);
    EXPECT_EQ(MUZDPulseRateItem(f.PulseRate), 0);
    EXPECT_EQ(MUZDRecRateItem(f.RecRate), 0);
    EXPECT_EQ(MUZDRecRateItem(4), 2);
    EXPECT_EQ(MUZDPulseRateItem(6000), 2);
    // Byte 35 held 5, which comes out as 0 rather than being passed on.
    EXPECT_EQ(f.MemSize, 0);
    mem[51] = 0;
    EXPECT_EQ(DecodeMUZD(ReadList(mem)).ZeroSlider, 31);
    EXPECT_TRUE(ValidMUZDMeasRate(65536));
    EXPECT_FALSE(ValidMUZDMeasRate(0));
    EXPECT_FALSE(ValidMUZDMeasRate(65537));
    EXPECT_TRUE(ValidMUZDByte(255));
    EXPECT_FALSE(ValidMUZDByte(256));
}

TEST(MUZDCodec, NormalWriteOfTheDefaults)
{
    TMUZDFields f; // the page's defaults
    f.MemSize = 2; // as read
    TDataList l;
    EncodeMUZD(f, false, l);
    std::vector<int> order = {16, 17, 49, 48, 32, 20, 55, 56, 35, 50, 51};
    for (int b : {128, 132, 144, 152, 148, 156})
        for (int i = 0; i < 4; ++i) order.push_back(b + i);
    EXPECT_EQ(Addresses(l), order);
    EXPECT_EQ(l.GetValue(16), 0);
    EXPECT_EQ(l.GetValue(17), 5);
    EXPECT_EQ(l.GetValue(49), 9);
    EXPECT_EQ(l.GetValue(48), 5);
    EXPECT_EQ(l.GetValue(20), 1);
    EXPECT_EQ(l.GetValue(55), 0);
    // Two-byte numbers are stored high byte first, so 200 is 0 in 55 and 200 in 56.
    EXPECT_EQ(l.GetValue(56), 200);
    EXPECT_EQ(l.GetValue(35), 2);
    EXPECT_EQ(l.GetValue(51), 16);
    EXPECT_EQ(l.GetValue(32), 1);
    const char unit[] = "bpm ";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.GetValue(int16_t(148 + i)), uint8_t(unit[i]));
        EXPECT_EQ(l.GetValue(int16_t(156 + i)), uint8_t(unit[i]));
    }
}

TEST(MUZDCodec, DebugWriteTakesEveryByteAsEntered)
{
    TMUZDFields f;
    f.Flags = 0x41;
    f.Ramp = true;
    f.MeasRate = 65536;
    f.RecRate = 256; // no divider: 0
    f.PulseRate = 12000;
    f.Inputs = 0x0F;
    f.Display = 0x3F;
    f.Sens1 = 7, f.Zero1 = 30, f.Filter = 200;
    f.ZeroSlider = 0;
    f.ECG2Name = U"E2";
    TDataList l;
    EncodeMUZD(f, true, l);
    std::vector<int> order = {9, 16, 17, 32, 20, 55, 56, 35, 54, 48, 50, 51, 52, 53, 49};
    for (int b : {128, 132, 136, 140, 144, 152})
        for (int i = 0; i < 4; ++i) order.push_back(b + i);
    // The two units are interleaved here, 148, 156, 149, 157 and so on, whereas the normal form
    // finishes one block of four before the next.
    for (int i = 0; i < 4; ++i) order.insert(order.end(), {148 + i, 156 + i});
    EXPECT_EQ(Addresses(l), order);
    // Byte 9 is 0x41 with the ramp bit 0x80 added; 12000 is 0x2EE0; 65536 does not fit two bytes
    // and is written as 0, 0.
    const std::vector<std::pair<int, int>> want = {{9, 0xC1}, {16, 0}, {17, 0}, {20, 0}, {55, 0x2E}, {56, 0xE0},
                                                   {54, 200}, {48, 15}, {51, 31}, {52, 7}, {53, 30}, {49, 0x3F},
                                                   {136, 'E'}, {137, '2'}, {138, ' '}};
    for (auto [a, v] : want) EXPECT_EQ(l.GetValue(int16_t(a)), v) << a;

    // Read back, the debug fields show what was written.
    uint8_t mem[256] = {};
    for (auto& d : l) mem[d->FAddr] = d->FValue;
    const TMUZDFields back = DecodeMUZD(ReadList(mem));
    EXPECT_EQ(back.PulseRate, 12000u);
    EXPECT_EQ(back.MeasRate, 65536u);
    EXPECT_EQ(back.ZeroSlider, 0);
    EXPECT_EQ(back.ECG2Name, U"E2");
    // The blank that pads the unit to four bytes is dropped on reading.
    EXPECT_EQ(back.HRUnit, U"bpm");
    EXPECT_TRUE(back.Ramp);
}

} // namespace
