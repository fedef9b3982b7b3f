/*
 * Checks the parts of the model layer that need no connection: naming and classifying a logger by
 * its class and version words, the base TQir's range check and line conversions, the list of
 * models, and byte packing. Much of it runs tables of literal inputs, with edge values placed on
 * both sides of a limit. The settings hooks and the model class registry outlive a single test, so
 * a test that changes one puts it back before it ends, or later tests in the process would see the
 * change.
 */
#include "device/uConvert1V0.h"
#include "device/uDeviceSettings.h"
#include "device/uQir.h"
#include "device/uQirTa.h"
#include "device/uQirID.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

// Compares by bit pattern, because the "no value" float is a NaN and a NaN never equals itself in
// EXPECT_EQ.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(QirIdentification, DeviceTypeNames)
{
    // A class without a name is shown with its number in decimal: 0x6609 gives "? [26121]".
    struct { uint16_t cls; const char* name; } cases[] = {
        {1, "QirKa"}, {0x6400, "Zeb HT"}, {0x6500, "Zeb AP"}, {26000, "Qir Prototype"},
        {0x6600, "QirPeA"}, {0x6601, "QirPeB"}, {0x6602, "QirMu"}, {0x6603, "QirRiA"},
        {0x6604, "QirRiB"}, {0x6605, "QirWe"}, {0x6606, "QirTa"}, {0x6607, "QirSu"},
        {0x6608, "QirXa BS"}, {0x660B, "QirLo"}, {0x660C, "QirNe"}, {0x660E, "QirVo"},
        {0xC800, "Jx"}, {0xC801, "Jx2"}, {0x6609, "? [26121]"}, {0, "? [0]"}, {0xFFFF, "? [65535]"},
    };
    for (auto& c : cases) EXPECT_EQ(DeviceTypeName(c.cls), c.name) << c.cls;

    // The setting is asked during the call, so the switch shows at once for the same class 0x660E.
    DeviceSettings().QuendalEdition = [] { return true; };
    EXPECT_EQ(DeviceTypeName(0x660E), "JOV-FYN");
    ResetDeviceSettings();
}

TEST(QirIdentification, VersionTexts)
{
    // The high byte is the major and the low byte the minor number, in decimal with at least two
    // digits: 0x0122 is 1 and 34, so "1.34"; 0x0105 gives "1.05".
    struct { uint16_t v; const char* text; } cases[] = {
        {0x0105, "1.05"}, {0x020C, "2.12"}, {0x0000, "0.00"}, {0x0122, "1.34"}, {0xFFFF, "255.255"}, {0x0A64, "10.100"},
    };
    for (auto& c : cases) EXPECT_EQ(VersionToStr(c.v), c.text);
}

TEST(QirIdentification, FindModelClassByClassAndPcVersion)
{
    using M = TQirModelClass;
    // The pairs sit on the limits. Every major version of 0x6601 has its own highest minor: 0x051C
    // still gives mcQirPe, 0x051D falls back to mcQir.
    struct { uint16_t cls, ver; M expect; } cases[] = {
        {0x6601, 0x0100, M::mcQirPe}, {0x6601, 0x0108, M::mcQirPe}, {0x6601, 0x0109, M::mcQir},
        {0x6601, 0x0200, M::mcQirPe}, {0x6601, 0x0201, M::mcQir},   {0x6601, 0x030E, M::mcQirPe},
        {0x6601, 0x030F, M::mcQir},   {0x6601, 0x0404, M::mcQirPe}, {0x6601, 0x0405, M::mcQir},
        {0x6601, 0x051C, M::mcQirPe}, {0x6601, 0x051D, M::mcQir},   {0x6601, 0x0600, M::mcQir},
        {0x6601, 0x0000, M::mcQir},
        {0x6606, 0x0000, M::mcQirTa}, {0x6606, 0x0001, M::mcQirTa}, {0x6606, 0x0002, M::mcQir},
        {0x6607, 0x0122, M::mcQirTa}, {0x6607, 0x0123, M::mcQir},   {0x6606, 0x0200, M::mcQir},
        {0x6603, 0x0306, M::mcQir},   {0x6605, 0x0101, M::mcQir},   {1, 0x0100, M::mcQir},
    };
    for (auto& c : cases)
        EXPECT_EQ(FindModelClass(c.cls, c.ver), c.expect) << std::hex << c.cls << " " << c.ver;
}

// Differs from the base by its name, which shows whether the registered factory was used.
class TFakeTa : public TQir {
public:
    std::string GetName() override { return "fake"; }
};

TEST(QirIdentification, CreateModelUsesRegisteredClassElsePlainQir)
{
    // Expects no factory for mcQirPe at this point in the process; CreateModel then returns a
    // plain TQir instead of null.
    auto plain = CreateModel(TQirModelClass::mcQirPe);
    EXPECT_EQ(plain->GetName(), "?");
    EXPECT_FALSE(plain->IsKnownVersion(0x6601, 0x0100));
    RegisterModelClass(TQirModelClass::mcQirTa, [] { return std::unique_ptr<TQir>(new TFakeTa); });
    EXPECT_EQ(CreateModel(TQirModelClass::mcQirTa)->GetName(), "fake");
    // A null factory removes the registration, so the plain model comes back.
    RegisterModelClass(TQirModelClass::mcQirTa, nullptr);
    EXPECT_EQ(CreateModel(TQirModelClass::mcQirTa)->GetName(), "?");
    // Put the real class back for the tests that run after this one in the same process.
    RegisterModelClass(TQirModelClass::mcQirTa, [] { return std::unique_ptr<TQir>(new TQirTa); });
}

TEST(QirModel, BaseBehaviour)
{
    TQir q;
    // Starts at 5 to prove that a failed GetChValue overwrites the output with 0.
    float v = 5;
    std::string t;
    EXPECT_FALSE(q.GetChValue(3, v, t));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(t, "?");
    EXPECT_EQ(q.CalcChValue(0, -123), -123.0f);
    EXPECT_EQ(q.GetChName(0), "?");
    EXPECT_EQ(q.GetValueStr(0, 1), "?");
    EXPECT_FALSE(q.IsGAPValue(2, 0x7FF0));
}

TEST(QirModel, IsValidValueRangesAndCheckRangeSetting)
{
    TQir q;
    // Both patterns are NaNs, refused even on channel 8, which takes infinity and so has no range
    // of its own.
    const float nan = std::bit_cast<float>(uint32_t(0xFFFFFFFF));
    const float gap = std::bit_cast<float>(uint32_t(0xFFFFFFFE));
    // Limits belong to the channel. Channel 0 still accepts its upper end 14000, while channel 6
    // accepts 123.7 but refuses 123.8.
    struct { uint8_t ch; float v; bool valid; } cases[] = {
        {6, 123.7f, true}, {6, 123.9f, false}, {6, 123.8f, false}, {6, -40.0f, true},
        {0, 0.0f, true}, {0, 14000.0f, true}, {0, 14000.5f, false}, {0, -0.1f, false},
        {1, 125.0f, true}, {1, -40.1f, false}, {3, -20.0f, true}, {4, 20.1f, false},
        {5, 100.0f, true}, {5, 100.1f, false}, {7, -55.0f, true}, {7, -55.1f, false},
        {17, 10.0f, true}, {17, 10.5f, false}, {8, 1e9f, true}, {16, -1e9f, true},
        {6, INFINITY, false}, {8, INFINITY, true},
    };
    for (auto& c : cases) EXPECT_EQ(q.IsValidValue(c.ch, c.v), c.valid) << int(c.ch) << " " << c.v;
    EXPECT_FALSE(q.IsValidValue(8, nan));
    EXPECT_FALSE(q.IsValidValue(8, gap));

    // Switching the setting off drops the range limits, but a NaN stays invalid.
    DeviceSettings().CheckRange = [] { return false; };
    EXPECT_TRUE(q.IsValidValue(6, 123.7f));
    EXPECT_TRUE(q.IsValidValue(6, 123.9f));
    EXPECT_FALSE(q.IsValidValue(6, nan));
    ResetDeviceSettings();
}

TEST(QirModel, Conversions)
{
    // Four zero parameters mean "no conversion" and pass the value through, although X1 equals X0
    // there.
    EXPECT_EQ(TQir::CalcX(5, 0, 0, 0, 0), 5.0f);
    EXPECT_EQ(TQir::CalcY(5, 0, 0, 0, 0), 5.0f);
    EXPECT_EQ(TQir::CalcX(5, 0, 0, 100, 50), 10.0f);
    EXPECT_EQ(TQir::CalcY(10, 0, 0, 100, 50), 5.0f);
    // The short form takes offset and gain: 1 + 3 * 2 = 7, and back (7 - 1) / 2 = 3.
    EXPECT_EQ(TQir::CalcY(3, 1, 2), 7.0f);
    EXPECT_EQ(TQir::CalcX(7, 1, 2), 3.0f);
    // Two-point line through (10, 20) and (20, 40): y = 2x.
    EXPECT_FLOAT_EQ(TQir::CalcY(15, 10, 20, 20, 40), 30.0f);
    EXPECT_FLOAT_EQ(TQir::CalcX(30, 10, 20, 20, 40), 15.0f);
}

TEST(QirModel, ConversionsWithoutDivisorGiveNoValueOrZero)
{
    // Without a usable result CalcY gives the all-ones pattern, CalcX gives 0.
    EXPECT_EQ(Bits(TQir::CalcY(5, 10, 1, 10, 7)), 0xFFFFFFFFu); // X1 = X0
    EXPECT_EQ(TQir::CalcX(5, 10, 1, 10, 7), 0.0f);
    EXPECT_EQ(TQir::CalcX(5, 0, 3, 10, 3), 0.0f);               // flat line: gain 0
    EXPECT_EQ(TQir::CalcX(5, 1, 0), 0.0f);
    EXPECT_EQ(Bits(TQir::CalcY(3e38f, 0, 10)), 0xFFFFFFFFu);    // overflow
    EXPECT_EQ(TQir::CalcX(3e38f, -3e38f, 1e-30f), 0.0f);
}

TEST(QirModel, ConvertADXL)
{
    // Only the low 14 bits count, as two's complement: 0x5FFF keeps 0x1FFF = 8191, and 0x2000 is
    // the lowest value, -8192.
    struct { int16_t in, out; } cases[] = {
        {0x2000, -8192}, {0x1FFF, 8191}, {0, 0}, {0x3FFF, -1},
        {static_cast<int16_t>(0xC001), 1}, {static_cast<int16_t>(0xFFFF), -1}, {0x5FFF, 8191},
    };
    for (auto& c : cases) {
        int16_t r = 0;
        EXPECT_TRUE(TQir::ConvertADXL(r, c.in));
        EXPECT_EQ(r, c.out) << c.in;
    }
}

TEST(QirList, ActiveIsTheLastAddedAndTheListOwnsItsModels)
{
    TQirList list;
    EXPECT_EQ(list.Active(), nullptr);
    EXPECT_EQ(list.ActiveNo(), -1);
    // Add returns a plain pointer while the list keeps ownership, so b must not be used after
    // Delete(1).
    TQir* a = list.Add(std::make_unique<TQir>());
    TQir* b = list.Add(std::make_unique<TQir>());
    EXPECT_EQ(list.Active(), b);
    EXPECT_EQ(list.ActiveNo(), 1);
    EXPECT_EQ(list.GetItem(0), a);
    EXPECT_EQ(list.GetItem(2), nullptr);
    list.Delete(1);
    EXPECT_EQ(list.Active(), a);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Packing, ByteOrders)
{
    EXPECT_EQ(BytesToWord(0x12, 0x34), 0x1234);
    EXPECT_EQ(BytesToSmallint(0xFF, 0xFE), -2);
    EXPECT_EQ(BytesToSmallint(0x80, 0x00), -32768);
    EXPECT_EQ(BytesToLong(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    uint8_t h, l, b3, b2, b1, b0;
    WordToBytes(0xABCD, h, l);
    EXPECT_EQ(h, 0xAB);
    EXPECT_EQ(l, 0xCD);
    SmallintToBytes(-2, h, l);
    EXPECT_EQ(h, 0xFF);
    EXPECT_EQ(l, 0xFE);
    SmallintToBytes(0x12345, h, l); // upper bits dropped
    EXPECT_EQ(h, 0x23);
    EXPECT_EQ(l, 0x45);
    LongToBytes(0xDEADBEEF, b3, b2, b1, b0);
    EXPECT_EQ(b3, 0xDE);
    EXPECT_EQ(b2, 0xAD);
    EXPECT_EQ(b1, 0xBE);
    EXPECT_EQ(b0, 0xEF);
    uint16_t w = 0;
    StoreWord(w, 0x01, 0x02);
    EXPECT_EQ(w, 0x0102);
    // The long lies in every second byte, lowest first; the 0xFF fillers would show up if they
    // were read. The array ends at byte 6, so neither function may read beyond it.
    const uint8_t p[7] = {0x78, 0xFF, 0x56, 0xFF, 0x34, 0xFF, 0x12};
    EXPECT_EQ(WordsToLong(p), 0x12345678u);
    EXPECT_EQ(PtrToLong(p), 0x12345678u);
}

TEST(Packing, DeviceFloats)
{
    // 1.5f = 0x3FC00000; 123.8f = 0x42F7999A.
    EXPECT_EQ(BytesToSingle(0x3F, 0xC0, 0x00), 1.5f);
    EXPECT_EQ(BytesToSingle4(0x42, 0xF7, 0x99, 0x9A), 123.8f);
    uint8_t b3, b2, b1;
    // The three-byte form keeps the upper bytes of the float: 0x42F7999A comes back as 0x42F79900,
    // slightly below 123.8.
    SingleToBytes(123.8f, b3, b2, b1);
    EXPECT_EQ(b3, 0x42);
    EXPECT_EQ(b2, 0xF7);
    EXPECT_EQ(b1, 0x99);
    EXPECT_EQ(Bits(BytesToSingle(b3, b2, b1)), 0x42F79900u); // lowest byte dropped
}

TEST(Packing, FormatExp)
{
    // Four decimals and an exponent of at least two digits, which grows to three for 1e100.
    EXPECT_EQ(FormatExp(0), "0.0000E+00");
    EXPECT_EQ(FormatExp(1234.5), "1.2345E+03");
    EXPECT_EQ(FormatExp(-0.00012345), "-1.2345E-04");
    EXPECT_EQ(FormatExp(1e100), "1.0000E+100");
}

} // namespace
