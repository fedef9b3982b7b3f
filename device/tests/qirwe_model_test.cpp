/*
 * Checks the device model without any communication: version recognition, number formats, scaling,
 * range limits, configuration words, defaults and list ownership. Several tests run a table of
 * inputs and expected results through a function and print the case's values when it fails. The
 * edition and the range check are hooks in the shared device settings, so a test sets them before
 * the call that depends on them. The fixture puts those settings back after each test and supplies
 * a fresh q.
 */
#include "device/uQirWe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device/uDeviceSettings.h"

namespace {

using namespace qirwe;

class QirWeModel : public ::testing::Test {
protected:
    // Runs even after a fatal assertion, so an edition chosen by one test does not carry over into
    // the next.
    ~QirWeModel() override { ResetDeviceSettings(); }
    // The flag is captured by value because the hook is called after this function has returned.
    void Oem(bool b) { DeviceSettings().QuendalEdition = [b] { return b; }; }
    void CheckRange(bool b) { DeviceSettings().CheckRange = [b] { return b; }; }
    TQir q;
};

TEST_F(QirWeModel, KnownDeviceVersionsByEdition)
{
    // Both ends are probed: 0x6605 passes with 0x0100 and 0x010E but not with 0x010F. In the other
    // edition 0x660E passes with 0x010C, while its neighbours 0x010B and 0x010D fail.
    struct { bool oem; uint16_t cls, pc; bool known; } cases[] = {
        {false, 0x6605, 0x0100, true},  {false, 0x6605, 0x010E, true},  {false, 0x6605, 0x010F, false},
        {false, 0x6605, 0x0200, false}, {false, 0x6605, 0x000E, false}, {false, 0x660E, 0x010C, false},
        {false, 0x6606, 0x0101, false}, {true, 0x660E, 0x010C, true},   {true, 0x660E, 0x010B, false},
        {true, 0x660E, 0x010D, false},  {true, 0x6605, 0x010E, false},
    };
    for (auto& c : cases) {
        Oem(c.oem);
        EXPECT_EQ(IsKnownDeviceVersion(c.cls, c.pc), c.known) << std::hex << c.cls << " " << c.pc << " oem " << c.oem;
    }
}

TEST_F(QirWeModel, FormatPatternsByTheLowThreeBits)
{
    // The pattern follows fmt & 7: 10 & 7 = 2 gives "0.00", and 255 & 7 = 7 falls back to "0".
    struct { uint8_t fmt; const char* pattern; } cases[] = {
        {0, "0"}, {1, "0.0"}, {2, "0.00"}, {3, "0.000"}, {4, "0.0000"}, {5, "0"}, {7, "0"},
        {10, "0.00"}, {12, "0.0000"}, {255, "0"},
    };
    for (auto& c : cases) EXPECT_EQ(GetFormatPattern(c.fmt), c.pattern) << int(c.fmt);
    EXPECT_EQ(FormatValue(3, 1.23456), "1.235");
    EXPECT_EQ(FormatValue(255, 2.6), "3");
}

TEST_F(QirWeModel, ChannelConversionsUseTheEffectiveScaling)
{
    TQirChannel& c = q.CHANNELS[7];
    // Raw 400 gives 400 * 0.0625 - 10 = 15, and the way back is (15 + 10) / 0.0625 = 400.
    c.Info = {"T", "°C", 0.0625, -10.0, 2, 0};
    c.DeviceInfo = {"x", "y", 100.0, 100.0, 4, 0}; // not used by the conversions
    c.iValue = 400;
    EXPECT_EQ(q.GetChName(7), "T");
    EXPECT_EQ(q.GetChUnit(7), "°C");
    EXPECT_EQ(q.GetChFmt(7), 2);
    EXPECT_FLOAT_EQ(q.CalcChValue(7, 400), 15.0f);
    EXPECT_FLOAT_EQ(q.GetChValue(7), 15.0f);
    EXPECT_EQ(q.CalcInvChValue(7, 15.0f), 400);
    EXPECT_EQ(q.GetValueStr(7, 15.0f), "15.00");

    // A channel beyond the table gives the neutral results.
    EXPECT_EQ(q.GetChName(15), "");
    EXPECT_EQ(q.GetChUnit(15), "");
    EXPECT_EQ(q.GetChFmt(15), 0);
    EXPECT_EQ(q.CalcChValue(15, 1234), 0.0f);
    EXPECT_EQ(q.GetChValue(200), 0.0f);
    EXPECT_EQ(q.CalcInvChValue(15, 3.0f), 0);
    EXPECT_EQ(q.GetValueStr(15, 12.6f), "13");
}

TEST_F(QirWeModel, InverseConversionRoundsHalvesToEvenAndFailsToZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A zero gain, a non-finite
    // value or a quotient beyond int32_t, such as 1e30 / 1e-10, gives 0. The 40000 case shows that
    // the result is not limited to 16 bits.
    struct { float value, gain, ofs; int32_t raw; } cases[] = {
        {12.0f, 0.1f, 0.0f, 120},  {2.5f, 1.0f, 0.0f, 2},     {3.5f, 1.0f, 0.0f, 4},
        {-2.5f, 1.0f, 0.0f, -2},   {5.0f, 0.0f, 1.0f, 0},     {1e30f, 1e-10f, 0.0f, 0},
        {-1e30f, 1e-10f, 0.0f, 0}, {inf, 1.0f, 0.0f, 0},      {std::nanf(""), 1.0f, 0.0f, 0},
        {40000.0f, 1.0f, 0.0f, 40000},
    };
    for (auto& c : cases) EXPECT_EQ(TQir::CalcInvValue(c.value, c.gain, c.ofs), c.raw) << c.value << " " << c.gain;
    q.CHANNELS[3].Info.dGain = 0;
    EXPECT_EQ(q.CalcInvChValue(3, 12.0f), 0);
    // Here the offset comes before the gain, the reverse of CalcInvValue: -100 * 0.5 + 1.5 =
    // -48.5.
    EXPECT_FLOAT_EQ(TQir::CalcValue(-100, 1.5f, 0.5f), -48.5f);
}

TEST_F(QirWeModel, ValidValuesByChannelAndEdition)
{
    // The limits depend on channel and edition: channel 8 accepts 500 in one edition and refuses
    // 124 in the other. Limits are inclusive, as 100 on channel 5 shows.
    struct { bool oem; uint8_t ch; float v; bool valid; } cases[] = {
        {false, 6, 123.8f, true},  {false, 6, 123.9f, false}, {false, 6, -40.0f, true},  {false, 6, -40.1f, false},
        {false, 0, 14000, true},   {false, 0, -0.1f, false},  {false, 1, 125, true},     {false, 4, -20.5f, false},
        {false, 5, 100, true},     {false, 5, 100.1f, false}, {false, 7, -55, true},     {false, 7, 125.5f, false},
        {false, 8, 500, true},     {false, 14, 10, true},     {false, 14, 10.01f, false}, {false, 13, -1e6f, true},
        {true, 5, 100, true},      {true, 7, -1, false},      {true, 7, 100, true},      {true, 8, 123.8f, true},
        {true, 8, 124, false},     {true, 6, 123.9f, false},
    };
    for (auto& c : cases) {
        Oem(c.oem);
        EXPECT_EQ(q.IsValidValue(c.ch, c.v), c.valid) << int(c.ch) << " " << c.v << " oem " << c.oem;
    }
    CheckRange(false);
    EXPECT_TRUE(q.IsValidValue(6, 123.9f));
    // Switching the range check off lifts the limits, but NaN is still refused.
    EXPECT_FALSE(q.IsValidValue(6, std::nanf("")));
}

TEST_F(QirWeModel, ConfigurationWords)
{
    EXPECT_EQ(Word2Cfg(0x0028), sTINT_CFG{cINT_USER_NAME});
    // Unassigned bits are dropped, so 0xFFFF turns into four flags and goes back as 0x0027, which
    // is bits 0, 1, 2 and 5.
    EXPECT_EQ(Word2Cfg(0xFFFF), (sTINT_CFG{cINT_MS_14BAR, cINT_MS_TC, cINT_MS_NEG, cINT_USER_NAME}));
    EXPECT_EQ(Cfg2Word({cINT_MS_14BAR, cINT_MS_TC, cINT_MS_NEG, cINT_USER_NAME}), 0x0027);
    EXPECT_EQ(TQir::Cfg2Word({cINT_MS_NEG}), 0x0004);
    EXPECT_EQ(UserCfg2Word({cUSR_POWER_DOWN}), 1);
    EXPECT_EQ(Word2UserCfg(0xFFFE), sTUSR_CFG{});
    EXPECT_EQ(TQir::Word2UserCfg(3), sTUSR_CFG{cUSR_POWER_DOWN});
}

TEST_F(QirWeModel, SmbValuesAndTheTwoPointForms)
{
    // The low 14 bits are a two's complement number with bit 13 as its sign, so 0x2000 is -8192.
    // Bit 14 is the return value, and bit 15 is ignored: 0x8001 gives 1.
    struct { uint16_t in; int16_t out; bool bit14; } cases[] = {
        {0x2000, -8192, false}, {0x1FFF, 8191, false}, {0x5FFF, 8191, true}, {0x6000, -8192, true}, {0x8001, 1, false},
    };
    for (auto& c : cases) {
        int16_t r = 0;
        EXPECT_EQ(TQir::ConvertSMB(r, int16_t(c.in)), c.bit14) << std::hex << c.in;
        EXPECT_EQ(r, c.out) << std::hex << c.in;
    }
    // Two coinciding points define no line; the value then passes through unchanged instead of
    // being divided by zero.
    EXPECT_FLOAT_EQ(TQir::CalcX(5, 0, 0, 0, 0), 5);
    // The line through (0, 0) and (100, 50) has slope 0.5, so y = 5 belongs to x = 10.
    EXPECT_FLOAT_EQ(TQir::CalcX(5, 0, 0, 100, 50), 10);
    EXPECT_FLOAT_EQ(TQir::CalcY(10, 0, 0, 100, 50), 5);
    // The short form takes offset, then gain: 3 * 2 + 1 = 7.
    EXPECT_FLOAT_EQ(TQir::CalcY(3, 1, 2), 7);
    EXPECT_FLOAT_EQ(TQir::CalcX(7, 1, 2), 3);
}

TEST_F(QirWeModel, TypeNameAndRecordInput)
{
    q.ID_CLASS = cClassQirWe;
    q.LOG_NAME = "Kuehlkette";
    EXPECT_EQ(q.GetTypeName(), "QirWe");
    q.FM_INT_CFG.Include(cINT_USER_NAME);
    EXPECT_EQ(q.GetTypeName(), "Kuehlkette");
    EXPECT_FALSE(q.RecInputExists());
    q.CHANNELS[10].bEnabled = true;
    EXPECT_TRUE(q.RecInputExists());
}

TEST_F(QirWeModel, DefaultsOfBothEditions)
{
    // Values that differ from the defaults go in first, so the checks below prove that SetDefault
    // overwrites them.
    q.NAME = "old";
    q.CAL_INFO = "old";
    q.ADC_PRETIME = 77;
    q.USR_CFG.Include(cUSR_POWER_DOWN);
    q.CHANNELS[2].Cal = {true, 1, 2, 3, 4};
    q.CHANNELS[2].BaseInfo = {"b", "u", 3, 4, 1, 9};
    q.SetDefault();
    EXPECT_EQ(q.NAME, std::string(12, ' '));
    EXPECT_EQ(q.CAL_INFO, std::string(12, ' '));
    EXPECT_EQ(q.CAL_DATE, 36526.0); // 2000-01-01
    EXPECT_EQ(q.ADC_PRETIME, 0);
    EXPECT_TRUE(q.USR_CFG.Empty());
    const TQirChannelInfo user{"", "", 1.0, 0.0, 255, 0};
    for (const TQirChannel& c : q.CHANNELS) {
        EXPECT_EQ(c.BaseInfo, user);
        EXPECT_EQ(c.DispInfo, user);
        EXPECT_EQ(c.Cal, TQirChannelCal{});
    }
    struct { int ch; TQirChannelInfo info; } standard[] = {
        {0, {"p", "mbar", 0.1, 0, 1, 0}},       {1, {"T_p", "°C", 0.1, 0, 1, 0}},
        {4, {"ACCz", "g", 0.004, 0, 2, 0}},     {6, {"T_RH", "°C", 0.01, 0, 2, 0}},
        {7, {"T", "°C", 0.0625, 0, 2, 0}},      {8, {"", "", 1.0, 0, 0, 0}},
        {9, {"L", "kLux", 0.004, 0, 2, 0}},     {13, {"A4", "V", 0.0006104, 0, 3, 0}},
        {14, {"BAT", "V", 0.001465, 0, 2, 3}},
    };
    for (auto& c : standard) EXPECT_EQ(q.CHANNELS[c.ch].DeviceInfo, c.info) << c.ch;

    Oem(true);
    // The edition is consulted on each call, so the same object now gets the other table: channel
    // 8 changes from unnamed to T2.
    q.SetDefault();
    struct { int ch; TQirChannelInfo info; } oem[] = {
        {5, {"RH1", "%rH", 0.1, 0, 1, 2}}, {6, {"T1", "°C", 0.1, 0, 1, 2}}, {7, {"RH2", "%rH", 0.1, 0, 1, 2}},
        {8, {"T2", "°C", 0.1, 0, 1, 2}},   {10, {"A1", "V", 0.0006104, 0, 2, 0}},
        {14, {"BAT", "V", 0.001465, 0, 2, 3}},
    };
    for (auto& c : oem) EXPECT_EQ(q.CHANNELS[c.ch].DeviceInfo, c.info) << c.ch;
}

TEST_F(QirWeModel, TheListOwnsItsObjects)
{
    TQirList list;
    // Add takes ownership and returns a plain pointer that is valid only until the object is
    // deleted.
    TQir* a = list.Add(std::make_unique<TQir>());
    TQir* b = list.Add(std::make_unique<TQir>());
    EXPECT_TRUE(a->bNEW); // a new object is read completely
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1), b);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    list.Delete(0);
    // Deleting moves later items down, so b is now at index 0 and a must no longer be used.
    EXPECT_EQ(list.GetItem(0), b);
    EXPECT_EQ(&QirWeList(), &QirWeList());
}

} // namespace
