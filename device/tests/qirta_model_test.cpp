/*
 * Checks the TQirTa model on its own, with no thread, port or logger: which versions and classes
 * it knows, how raw channel values and limits become physical ones and back, how they are shown as
 * text, and what the ini file holds. Most tests set a few fields of a fresh TQirTa and then walk a
 * table of inputs and expected results. DeviceSettings, the language flag and the gap rule set
 * through TQirTa::SetAnalogGapChannels outlive a single test. A test that changes one of them
 * therefore has to put it back before it ends.
 */
#include "device/uDeviceSettings.h"
#include "device/uQirID.h"
#include "device/uQirTa.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qirta;

namespace {

// Gives a float's bit pattern. The NoValue pattern 0xFFFFFFFF is a NaN, which compares unequal
// even to itself, so it can only be checked as an integer.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(QirTaModel, VersionTableAndAcceptedClasses)
{
    // The rows sit on both sides of each edge: 0x0001 is known and 0x0002 is not, 0x0122 is known
    // and 0x0123 is not. 0x00FF shows that the known versions are not one unbroken range.
    struct { uint16_t cls, ver; bool known; } cases[] = {
        {0x6606, 0x0000, true},  {0x6606, 0x0001, true},  {0x6606, 0x0002, false},
        {0x6606, 0x0100, true},  {0x6606, 0x0122, true},  {0x6606, 0x0123, false},
        {0x6607, 0x0115, true},  {0x6607, 0x0200, false}, {0x6606, 0x00FF, false},
        {0x6601, 0x0100, false}, {0x6605, 0x0100, false},
    };
    TQirTa q;
    for (auto& c : cases) {
        EXPECT_EQ(QirTaModelClass(c.cls, c.ver) == TQirModelClass::mcQirTa, c.known) << std::hex << c.cls << " " << c.ver;
        EXPECT_EQ(q.IsKnownVersion(c.cls, c.ver), c.known) << std::hex << c.cls << " " << c.ver;
    }
    // The first argument narrows the choice: 1 takes 0x6606, 2 takes 0x6607 and 0 takes either,
    // but 0 still turns 0x6601 down.
    EXPECT_TRUE(IsAcceptedClass(1, 0x6606));
    EXPECT_FALSE(IsAcceptedClass(1, 0x6607));
    EXPECT_TRUE(IsAcceptedClass(2, 0x6607));
    EXPECT_FALSE(IsAcceptedClass(2, 0x6606));
    EXPECT_TRUE(IsAcceptedClass(0, 0x6607));
    EXPECT_FALSE(IsAcceptedClass(0, 0x6601));

    // The class lookup creates the model.
    auto m = CreateModel(FindModelClass(0x6607, 0x0122));
    // An ASSERT, because m is dereferenced next. The cast also gives null when no model was
    // created.
    ASSERT_NE(dynamic_cast<TQirTa*>(m.get()), nullptr);
    // The name follows ID_CLASS and not the C++ type, so the same TQirTa can answer "QirSu",
    // "QirTa" or "?".
    m->ID_CLASS = 0x6607;
    EXPECT_EQ(m->GetName(), "QirSu");
    q.ID_CLASS = 0x6606;
    EXPECT_EQ(q.GetName(), "QirTa");
    q.ID_CLASS = 0x6601;
    EXPECT_EQ(q.GetName(), "?");
}

struct ConvCase {
    uint8_t ch;
    int16_t raw;
    float value;
};

TEST(QirTaModel, RawToPhysical)
{
    TQirTa q;
    // The scalings differ from axis to axis, so a mixed-up channel shows. Channel 2 gives -8192 *
    // 0.5 + 1 = -4095, channel 9 gives 10 * 2 + 3 = 23.
    q.X2G_GAIN_USR = 0.5f; q.X2G_OFS_USR = 1;
    q.Y2G_GAIN_USR = 0.25f; q.Y2G_OFS_USR = 0;
    q.Z2G_GAIN_USR = 1; q.Z2G_OFS_USR = -1;
    q.A1_GAIN_USR = 2; q.A1_OFS_USR = 3;
    q.A4_GAIN_USR = 0.5f; q.A4_OFS_USR = -1;
    // Channel 7 uses the low 13 bits as two's complement in steps of 1/16: 0x1FFF is -1 and gives
    // -0.0625, while 0xEFFF loses its upper bits, leaves 0x0FFF and gives 4095 / 16 = 255.9375.
    const ConvCase cases[] = {
        {0, 9487, 948.7f}, {0, -5, -0.5f}, {1, 250, 25.0f}, {1, -105, -10.5f},
        {2, 0x2000, -4095.0f},            // 14-bit two's complement: -8192
        {2, 0x1FFF, 4096.5f},             // 8191
        {3, static_cast<int16_t>(0xC004), 1.0f}, // bits 14, 15 ignored: 4
        {4, 0x3FFF, -2.0f},               // -1
        {5, 10150, 101.5f},               // no clamping
        {5, -12, -0.12f}, {6, 2505, 25.05f},
        {7, 0x1FFF, -0.0625f}, {7, 0x0FFF, 255.9375f}, {7, static_cast<int16_t>(0xEFFF), 255.9375f},
        {7, 0x1000, -256.0f}, {7, 16, 1.0f},
        {8, 100, 400.0f}, {9, 10, 23.0f}, {12, 10, 4.0f},
        {13, 77, 77.0f}, {14, -3, -3.0f}, {16, 1, 1.0f}, {17, 4095, 6.0f}, {17, 2669, 3.91062271f},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(q.CalcChValue(c.ch, c.raw), c.value) << int(c.ch) << " " << c.raw;

    // This flag drops the factor 0.1 on channel 0, so raw 9487 now reads 9487 and not 948.7.
    q.INT_CFG.Include(cINT_MS_14BAR);
    EXPECT_EQ(q.CalcChValue(0, 9487), 9487.0f);
}

TEST(QirTaModel, UserCalibrationsApplyWheneverTheirFlagIsSet)
{
    TQirTa q;
    // act 10 -> set 20, act 90 -> set 80: y = 0.75 x + 12.5.
    q.CAL_RH_ACT_LO = 10; q.CAL_RH_SET_LO = 20; q.CAL_RH_ACT_HI = 90; q.CAL_RH_SET_HI = 80;
    q.CAL_T_ACT_LO = 0; q.CAL_T_SET_LO = 1; q.CAL_T_ACT_HI = 10; q.CAL_T_SET_HI = 21; // y = 2x + 1
    // The calibration points alone change nothing; the flags below are what bring them in.
    EXPECT_FLOAT_EQ(q.CalcChValue(5, 3000), 30.0f);
    EXPECT_FLOAT_EQ(q.CalcChValue(6, 300), 3.0f);
    EXPECT_FLOAT_EQ(q.CalcChValue(7, 16), 1.0f);
    q.CAL_RH = true;
    q.CAL_T_RH = true;
    EXPECT_FLOAT_EQ(q.CalcChValue(5, 3000), 35.0f);
    EXPECT_FLOAT_EQ(q.CalcChValue(6, 300), 7.0f);
    EXPECT_FLOAT_EQ(q.CalcChValue(7, 16), 1.0f); // channel 7 follows CAL_T only
    q.CAL_T = true;
    EXPECT_FLOAT_EQ(q.CalcChValue(7, 16), 3.0f);
    // Limits go through the same calibrations and back.
    EXPECT_FLOAT_EQ(q.GetLimitValue(5, 3000), 35.0f);
    // Backwards through the calibration first, then the scaling: (35 - 12.5) / 0.75 = 30, which is
    // raw 3000.
    EXPECT_EQ(q.GetInvLimitValue(5, 35.0f), 3000);
    EXPECT_EQ(q.GetInvLimitValue(7, 3.0f), 16);

    // Equal low and high points switch a calibration off.
    q.CAL_T_SET_HI = q.CAL_T_SET_LO;
    // CAL_T and CAL_T_RH use the same points and go off together, while CAL_RH has points of its
    // own. Equal set values are enough here, equal actual values further down; the latter would
    // mean a division by zero in the slope.
    q.CheckCalMode();
    EXPECT_TRUE(q.CAL_RH);
    EXPECT_FALSE(q.CAL_T);
    EXPECT_FALSE(q.CAL_T_RH);
    q.CAL_RH_ACT_HI = q.CAL_RH_ACT_LO;
    q.CheckCalMode();
    EXPECT_FALSE(q.CAL_RH);
}

TEST(QirTaModel, LimitConversions)
{
    TQirTa q;
    q.X2G_GAIN_USR = 0.001f; q.X2G_OFS_USR = 0;
    q.A2_GAIN_USR = 0.5f; q.A2_OFS_USR = 1;
    // The raw value is (y - offset) / gain, rounded and held within -32000 to 32000: channel 10
    // gives (3 - 1) / 0.5 = 4. Infinity gives 0 and not the upper bound, and so do channels
    // without a conversion.
    struct { uint8_t ch; float y; int16_t raw; } inv[] = {
        {0, 5000, 32000},     // clamped
        {0, -4000, -32000},
        {0, 100.25f, 1002},   // 1002.5 ties to even
        {1, 2.25f, 22},       // 22.5 ties to even
        {1, 2.35f, 23},        // the Single below 2.35
        {1, 2.375f, 24},
        {2, 1.0f, 1000}, {5, 45.5f, 4550}, {6, -1.5f, -150}, {7, 1.0f, 16}, {7, -0.0625f, -1},
        {8, 100, 25}, {10, 3.0f, 4}, {17, 6.0f, 4095},
        {13, 5, 0}, {14, 5, 0}, {16, 5, 0}, {18, 5, 0},
        {3, 1.0f, 0},          // gain 0
        {0, INFINITY, 0},
    };
    for (auto& c : inv) EXPECT_EQ(q.GetInvLimitValue(c.ch, c.y), c.raw) << int(c.ch) << " " << c.y;

    // Limits are plain 16-bit numbers. Raw 0x2000 on channel 2 is 8192 * 0.001 = 8.192 here,
    // whereas CalcChValue would take it as -8192.
    struct { uint8_t ch; int16_t raw; float y; } fwd[] = {
        {0, 1002, 100.2f}, {2, 0x2000, 8.192f}, // no 14-bit conversion
        {5, 10150, 101.5f}, {7, 0x1FFF, 511.9375f}, {7, -16, -1.0f}, {8, 25, 100.0f},
        {10, 4, 3.0f}, {17, 4095, 6.0f}, {13, 9, 9.0f},
    };
    for (auto& c : fwd) EXPECT_FLOAT_EQ(q.GetLimitValue(c.ch, c.raw), c.y) << int(c.ch) << " " << c.raw;

    // 3e38 * 30000 is beyond the range of a float.
    q.Y2G_GAIN_USR = 3e38f;
    EXPECT_EQ(Bits(q.GetLimitValue(3, 30000)), 0xFFFFFFFFu); // overflow gives NoValue
}

TEST(QirTaModel, ChannelValueTexts)
{
    ResetDeviceSettings();
    TQirTa q;
    q.FillDemoMode();
    float v = 1;
    std::string t;

    EXPECT_TRUE(q.GetChValue(0, v, t));
    EXPECT_FLOAT_EQ(v, 948.7f);
    EXPECT_EQ(t, "948.7 mbar");

    // The name decides, not the raw value: v must go back to 0 from the 948.7 of the call before.
    q.CH[14] = 5; // a channel without a name
    EXPECT_FALSE(q.GetChValue(14, v, t));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(t, "?");

    // The busy code has a text of its own on channel 3, but on channel 9 it only gives "?".
    q.CH[3] = cRawFastBusy;
    EXPECT_FALSE(q.GetChValue(3, v, t));
    EXPECT_EQ(t, "shock mode");
    q.CH[9] = cRawFastBusy;
    EXPECT_FALSE(q.GetChValue(9, v, t));
    EXPECT_EQ(t, "?");

    // The service columns have names but no raw value.
    for (uint8_t ch : {18, 20, 22, 255}) {
        EXPECT_FALSE(q.GetChValue(ch, v, t)) << int(ch);
        EXPECT_EQ(t, "?");
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(q.GetChValue(uint8_t(40)), 0.0f);

    q.CH[5] = 10150; // 101.5 % RH: out of range only when the range check is on
    EXPECT_FALSE(q.GetChValue(5, v, t));
    DeviceSettings().CheckRange = [] { return false; };
    EXPECT_TRUE(q.GetChValue(5, v, t));
    EXPECT_EQ(t, "101.5 %");
    ResetDeviceSettings();
}

TEST(QirTaModel, NamesUnitsAndFormats)
{
    TQirTa q;
    EXPECT_EQ(q.GetChName(9), "A1");
    q.A1_NAME_USR = "Pump";
    EXPECT_EQ(q.GetChName(9), "Pump");
    // The light configuration beats the user's name on channel 9, while channel 12 keeps "A4".
    q.INT_CFG.Include(cINT_LIGHT);
    EXPECT_EQ(q.GetChName(9), "L1");
    EXPECT_EQ(q.GetChName(12), "A4");
    for (uint8_t ch : {14, 15, 23, 200}) EXPECT_EQ(q.GetChName(ch), "") << int(ch);
    EXPECT_EQ(q.GetChName(18), "qir time");
    EXPECT_EQ(q.GetChName(22), "block dt");

    // The unit texts follow the flag that UpdateLanguageFlag sets, so each change of the language
    // needs that call, the reset below included.
    DeviceSettings().CurrentLanguage = [] { return 0; };
    UpdateLanguageFlag();
    EXPECT_EQ(q.GetChUnit(2), "g");
    EXPECT_EQ(q.GetChFileUnit(2), "g");
    // English shows "g" too; the files keep the "G" they have always carried
    DeviceSettings().CurrentLanguage = [] { return 1; };
    UpdateLanguageFlag();
    EXPECT_EQ(q.GetChUnit(4), "g");
    EXPECT_EQ(q.GetChFileUnit(4), "G");
    EXPECT_EQ(q.GetChFileUnit(0), "mbar");
    ResetDeviceSettings();
    UpdateLanguageFlag();
    const std::string deg = q.GetChUnit(7);
    // The literal is split because C is a hex digit and would otherwise become part of the escape.
    EXPECT_TRUE(deg == "\xC2\xB0" "C" || deg == "*C");
    EXPECT_EQ(q.GetChUnit(1), deg);
    EXPECT_EQ(q.GetChUnit(0), "mbar");
    EXPECT_EQ(q.GetChUnit(8), "lux");
    EXPECT_EQ(q.GetChUnit(17), "V");
    EXPECT_EQ(q.GetChUnit(13), "");

    // Halves round away from zero here (2.5 gives "3"), unlike the limits, which round to even. A
    // value that rounds to zero loses its minus sign. On channel 9 the formats 1 to 5 stand for 0
    // to 4 decimals; 0, 6 and 7 give the exponent form.
    struct { uint8_t ch; uint8_t fmt; float v; const char* text; } cases[] = {
        {0, 0, 948.75f, "948.8"}, {1, 0, -0.04f, "0.0"}, {2, 0, 1.0005f, "1.000"}, {3, 0, -0.0625f, "-0.063"},
        {8, 0, 2.5f, "3"}, {16, 0, 1, "1"}, {17, 0, 3.91062271f, "3.91"},
        {9, 1, 2.5f, "3"}, {9, 2, 2.25f, "2.3"}, {9, 3, 1.5f, "1.50"}, {9, 4, 1.5f, "1.500"},
        {9, 5, 1.5f, "1.5000"}, {9, 0, 1234.5f, "1.235E+03"}, {9, 6, -0.5f, "-5.000E-01"}, {9, 7, 9.9995f, "1.000E+01"}, {9, 0, 0, "0.000E+00"},
        {13, 0, 0.5f, "0.5"}, {14, 0, 12, "12"}, {15, 0, 1e-5f, "9.99999974737875E-6"},
    };
    for (auto& c : cases) {
        q.A1_FMT = c.fmt;
        EXPECT_EQ(q.GetValueStr(c.ch, c.v), c.text) << int(c.ch) << " " << c.v;
    }
    q.INT_CFG.Include(cINT_MS_14BAR);
    EXPECT_EQ(q.GetValueStr(0, 948.5f), "949");
}

TEST(QirTaModel, GapValuesDependOnTheProgram)
{
    TQirTa q;
    ASSERT_TRUE(TQirTa::AnalogGapChannels()); // the readers' rule is the default
    EXPECT_TRUE(q.IsGAPValue(10, cRawGap));
    EXPECT_TRUE(q.IsGAPValue(2, cRawGap));
    EXPECT_FALSE(q.IsGAPValue(2, 0));
    EXPECT_FALSE(q.IsGAPValue(13, cRawGap));
    // Only the analog channel 10 loses its gap value; channel 4 keeps it under either rule.
    TQirTa::SetAnalogGapChannels(false); // set-up, online and shock programs
    EXPECT_FALSE(q.IsGAPValue(10, cRawGap));
    EXPECT_TRUE(q.IsGAPValue(4, cRawGap));
    // The rule is static and would carry over into later tests.
    TQirTa::SetAnalogGapChannels(true);
}

TEST(QirTaModel, AdcModesAndMasks)
{
    TQirTa q;
    EXPECT_EQ(q.GetAdcMode(), cADC_NONE);
    for (int c = 9; c <= 12; ++c) q.CH_EN[c] = true;
    EXPECT_TRUE(q.RecInputExists());
    EXPECT_EQ(q.GetAdcMode(), cADC_A4);

    // 0x1E00 is bits 9 to 12, the four analog channels.
    q.SetInternAdcMode(cADC_A4);
    EXPECT_EQ(q.CH_MASK, 0x1E00);
    EXPECT_EQ(q.CH_MASK2, 0x1E00);
    q.SetInternAdcMode(cADC_LIGHT);
    EXPECT_TRUE(q.INT_CFG.Contains(cINT_LIGHT));
    EXPECT_EQ(q.CH_MASK, 0x1E00);
    EXPECT_EQ(q.GetAdcMode(), cADC_LIGHT);
    // A bit outside the analog group, to show that switching the inputs off clears bits 9 to 12
    // and leaves the others. Light mode then adds bit 9 alone, which gives 0x0201.
    q.CH_MASK |= 0x0001;
    q.SetInternAdcMode(cADC_NONE);
    EXPECT_FALSE(q.INT_CFG.Contains(cINT_LIGHT));
    EXPECT_EQ(q.CH_MASK, 0x0001);
    EXPECT_EQ(q.CH_MASK2, 0x0000);
    q.SetInternAdcMode(cADC_LIGHT);
    EXPECT_EQ(q.CH_MASK, 0x0201);
}

TEST(QirTaModel, LimitKindsAndCapabilities)
{
    TQirTa q;
    // Mode and channel decide together: channels 2 to 4 have their own kind in shock and
    // acceleration mode, 9 to 12 in fast analog mode. Peak mode keeps the standard kind.
    struct { TFAST_MODE mode; uint8_t ch; TLIMIT kind; } cases[] = {
        {cFAST_SHOCK, 2, cLT_ACC}, {cFAST_ACC, 4, cLT_ACC}, {cPEAK_ACC, 3, cLT_STD}, {cFAST_ADC, 2, cLT_STD},
        {cFAST_ADC, 9, cLT_ADC},   {cFAST_ADC, 12, cLT_ADC}, {cFAST_ADC, 13, cLT_STD}, {cFAST_OFF, 9, cLT_STD},
        {cFAST_SHOCK, 5, cLT_STD},
    };
    for (auto& c : cases) {
        q.REC_FAST = c.mode;
        EXPECT_EQ(q.IsLimit(c.ch), c.kind) << int(c.mode) << " " << int(c.ch);
    }

    q.ID_VER = MakeVersion(1, 28);
    EXPECT_FALSE(q.IsPeakACC());
    q.ID_VER = MakeVersion(1, 29);
    EXPECT_TRUE(q.IsPeakACC());
    EXPECT_FALSE(q.IsExtendedState());
    q.ID_VER = MakeVersion(1, 34);
    EXPECT_TRUE(q.IsExtendedState());
    EXPECT_TRUE(q.IsLightSFH());
    // The memory card is a matter of the PC version and the configuration.
    q.ID_VER_PC = MakeVersion(1, 1);
    q.INT_CFG.Include(cINT_SDCARD);
    EXPECT_FALSE(q.IsSDCard());
    q.ID_VER_PC = MakeVersion(1, 2);
    EXPECT_TRUE(q.IsSDCard());

    EXPECT_EQ(FastModeFromDevice(4), cPEAK_ACC);
    EXPECT_EQ(FastModeFromDevice(1), cFAST_SHOCK);
    EXPECT_EQ(FastModeFromDevice(5), cFAST_OFF);
    EXPECT_EQ(FastModeFromDevice(255), cFAST_OFF);
}

TEST(QirTaModel, ConfigurationBitsAndLimitCodes)
{
    // The device bits leave gaps, so the set cannot be copied as a number. The last row is 0x01 +
    // 0x10 + 0x80 = 0x91.
    struct { TSET_INT_CFG cfg; uint8_t bits; } cases[] = {
        {{}, 0x00},
        {{cINT_MS_14BAR}, 0x01}, {{cINT_MS_TC}, 0x02}, {{cINT_MS_NEG}, 0x04},
        {{cINT_EXT_SHOCK}, 0x10}, {{cINT_LIGHT}, 0x40}, {{cINT_SDCARD}, 0x80},
        {{cINT_MS_14BAR, cINT_EXT_SHOCK, cINT_SDCARD}, 0x91},
    };
    for (auto& c : cases) {
        EXPECT_EQ(IntCfgToDevice(c.cfg), c.bits);
        EXPECT_EQ(IntCfgFromDevice(c.bits), c.cfg);
    }
    EXPECT_TRUE(IntCfgFromDevice(0x28).Empty()); // bits 3 and 5 are unused

    // The code is alarm * 8 + record with three bits for each: 2 and 5 give 21, or 0x15. Larger
    // numbers lose their upper bits, so 8 and 9 become 0 and 1.
    struct { uint8_t al, rl, code; } codes[] = {
        {0, 0, 0x00}, {1, 0, 0x08}, {0, 1, 0x01}, {2, 5, 0x15}, {7, 7, 0x3F}, {8, 9, 0x01},
    };
    for (auto& c : codes) EXPECT_EQ(EncodeLimitCode(c.al, c.rl), c.code) << int(c.al) << " " << int(c.rl);
    uint8_t al, rl;
    DecodeLimitCode(0xFF, al, rl);
    EXPECT_EQ(al, 7);
    EXPECT_EQ(rl, 7);
    DecodeLimitCode(0x15, al, rl);
    EXPECT_EQ(al, 2);
    EXPECT_EQ(rl, 5);
}

TEST(QirTaModel, LimitsDemoFillAndClear)
{
    TQirTa q;
    // The alarm code comes before the record code in the call, as the checks of AL = 1 and RL = 2
    // show.
    for (uint8_t ch = 0; ch < 18; ++ch) q.SetLimit(ch, 1, 2, ch, -ch);
    q.SetLimit(18, 1, 1, 5, 5); // outside: ignored
    q.CH_EN[16] = q.CH_EN[17] = true; // marker and battery of a logger read before
    EXPECT_TRUE(q.LIMITS[17].READ);
    EXPECT_EQ(q.LIMITS[17].RL, 2);
    EXPECT_EQ(q.LIMITS[17].AL, 1);
    EXPECT_FLOAT_EQ(q.LIMITS[17].VALUE2, -17);

    q.FillDemoMode(); // clears the first 15 only
    EXPECT_FALSE(q.LIMITS[14].READ);
    EXPECT_EQ(q.LIMITS[14].RL, 0);
    EXPECT_TRUE(q.LIMITS[15].READ);
    q.ClearLimits(); // all 18, READ only
    for (auto& l : q.LIMITS) EXPECT_FALSE(l.READ);
    EXPECT_EQ(q.LIMITS[16].RL, 2);

    EXPECT_EQ(q.ID_CLASS, 0x6606);
    EXPECT_EQ(q.SN, 200013u);
    EXPECT_EQ(q.REC_PAGE, 3015);
    EXPECT_EQ(q.CH[14], 2669);
    EXPECT_TRUE(q.CH_EN[14]);
    EXPECT_FALSE(q.CH_EN[8]);
    EXPECT_FALSE(q.CH_EN[13]);
    EXPECT_TRUE(q.CH_EN[12]);
    EXPECT_TRUE(q.CH_EN[16]); // the demo fill leaves channels 15 to 17 alone
    EXPECT_TRUE(q.CH_EN[17]);
    EXPECT_FALSE(q.CH_EN[15]);
    EXPECT_EQ(q.INT_CFG, TSET_INT_CFG{cINT_MS_TC});
    EXPECT_EQ(q.A2_FMT, 2);
    EXPECT_EQ(q.A3_UNIT_USR, "mV");
    EXPECT_FLOAT_EQ(q.Z2G_GAIN_INT, 0.00378066301f);
    EXPECT_EQ(q.X2G_OFS_USR, q.X2G_OFS_INT);
}

TEST(QirTaModel, SaveToFileWritesTheSectionsInOrder)
{
    TQirTa q;
    q.FillDemoMode();
    q.INT_CFG = {cINT_MS_14BAR, cINT_MS_NEG, cINT_LIGHT}; // only members 0..2 are written
    q.NAME = "Kühlraum";
    // The process id keeps test runs that go on side by side from sharing a file.
    const auto file = std::filesystem::temp_directory_path() / ("qirta_save_" + std::to_string(getpid()) + ".ini");
    q.SaveToFileName(file.string());
    // Binary mode keeps the \r\n line ends, which are checked below.
    std::ifstream f(file, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string s = ss.str();
    // Removed before the checks, so a failed ASSERT leaves no file behind.
    std::filesystem::remove(file);

    std::vector<std::string> order = {"[A]", "[B]", "[F]", "[H]", "[I]", "[J]", "[K]", "[L0]", "[L17]"};
    // Each search starts where the last section was found, so a section out of order is not found.
    size_t pos = 0;
    for (auto& sec : order) {
        const size_t p = s.find(sec, pos);
        ASSERT_NE(p, std::string::npos) << sec;
        pos = p;
    }
    EXPECT_NE(s.find("[A]\r\nID_CLASS=26118\r\n"), std::string::npos);
    EXPECT_NE(s.find("[H]\r\nINT_CFG=5\r\n"), std::string::npos);
    EXPECT_NE(s.find("CH_ONL17=0\r\n"), std::string::npos);
    EXPECT_NE(s.find("NAME=K\xFC" "hlraum\r\n"), std::string::npos); // stored in the ANSI code page
    EXPECT_NE(s.find("REC_STARTTIME=39568.5927405787\r\n"), std::string::npos);
    EXPECT_EQ(s.find("REC_FAST"), std::string::npos);
    EXPECT_EQ(s.find("ACCU"), std::string::npos);
    EXPECT_EQ(s.find("[L18]"), std::string::npos);
}

} // namespace
