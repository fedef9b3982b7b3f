/*
 * Checks the TQirPe logger model: which capabilities follow from class, firmware version and
 * configuration, how raw counts become physical values and limits turn back into counts, how
 * numbers are printed, and how the settings are dumped to an INI file. Models come either from
 * Make, which sets just class and version, or from Logger, which starts from the demo data. Many
 * tests then change fields of one object between expectations, so the order of statements inside a
 * test matters. Language and range checking are hooks in shared device settings, and the tests
 * that replace them call ResetDeviceSettings afterwards so that later tests are not affected. The
 * dump tests share a fixture that supplies a temporary directory and reads the written file back
 * as lines.
 */
#include "device/uQirPe.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "device/uDeviceSettings.h"
#include "device/uNumberText.h"
#include "device/uQirID.h"

namespace {

using namespace qirpe;

// The "no value" pattern has all exponent bits set and is therefore a NaN, which compares unequal
// even to itself. Comparing the bit patterns is what lets EXPECT_EQ check for it.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
constexpr uint32_t cNoValueBits = 0xFFFFFFFF;

// Channels and configuration stay as the constructor leaves them, so a capability seen on such a
// model comes from class and version until the test sets more.
std::unique_ptr<TQirPe> Make(uint16_t cls, uint16_t ver)
{
    auto m = std::make_unique<TQirPe>();
    m->ID_CLASS = cls;
    m->ID_VER = ver;
    return m;
}

TEST(QirPeModel, KnownPcVersionsAndModelClass)
{
    RegisterQirPeModel();
    TQirPe m;
    // These versions include the last known minor of each major, and the next loop holds the first
    // unknown one after it: 0x0108 against 0x0109, 0x030E against 0x030F, 0x051C against 0x051D. A
    // newly supported version means moving both sides.
    for (uint16_t v : {0x0100, 0x0108, 0x0200, 0x0300, 0x030E, 0x0404, 0x0500, 0x051C}) {
        EXPECT_TRUE(m.IsKnownVersion(cClassQirPeB, v)) << std::hex << v;
        EXPECT_EQ(QirPeModelClass(cClassQirPeB, v), TQirModelClass::mcQirPe);
    }
    for (uint16_t v : {0x0000, 0x0109, 0x0201, 0x030F, 0x0405, 0x051D, 0x0600, 0x0700})
        EXPECT_FALSE(m.IsKnownVersion(cClassQirPeB, v)) << std::hex << v;
    // The QirRi classes share the layout, but no PC version of theirs is known.
    for (uint16_t cls : {cClassQirRiA, cClassQirRiB}) {
        EXPECT_FALSE(m.IsKnownVersion(cls, 0x0306));
        EXPECT_EQ(QirPeModelClass(cls, 0x0306), TQirModelClass::mcQir);
    }
    // Goes through the class lookup and the factory instead of constructing TQirPe directly, so
    // the cast proves that the registration above leads to the right concrete type.
    auto made = CreateModel(FindModelClass(cClassQirPeB, 0x0306));
    EXPECT_NE(dynamic_cast<TQirPe*>(made.get()), nullptr);
    EXPECT_EQ(Make(cClassQirPeB, 0)->GetName(), "QirPeB");
    EXPECT_EQ(Make(cClassQirRiA, 0)->GetName(), "QirRiA");
    EXPECT_EQ(Make(cClassQirRiB, 0)->GetName(), "QirRiB");
    EXPECT_EQ(Make(0x6606, 0)->GetName(), "?");
}

// One letter per Boolean capability, '1' or '0':
// IsQir_1S LimitExists MarkerExists T2Exists IsExtended MarkerOptionExists
// POfsExists Is2ChannelMasks IsAccuCapacity IsFastPressure
std::string Flags(const TQirPe& m)
{
    std::string s;
    // The order of this list fixes the digit positions in the table below. For 0x0107 the text
    // "1110000000" means IsQir_1S, LimitExists and MarkerExists; inserting a call in the middle
    // would shift every later digit in all rows.
    for (bool b : {m.IsQir_1S(), m.LimitExists(), m.MarkerExists(), m.T2Exists(), m.IsExtended(),
                   m.MarkerOptionExists(), m.POfsExists(), m.Is2ChannelMasks(), m.IsAccuCapacity(),
                   m.IsFastPressure()})
        s += b ? '1' : '0';
    return s;
}

TEST(QirPeModel, CapabilityTable)
{
    // Capabilities do not simply pile up with the version, so rows cannot be interpolated.
    // IsAccuCapacity is on at 0x030D and 0x03F0, off from 0x0400 to 0x0402 and on again at 0x0404;
    // MarkerOptionExists is off at 0x03F0 although its neighbours have it.
    struct {
        uint16_t cls, ver;
        const char* flags;
        TA4_MODE a4;
        TACC_MODE acc;
        TAPRE_MODE pre;
    } cases[] = {
        {cClassQirRiA, 0x0100, "1111110000", cA4_MODE_4, cACC_SMB380, cAPRE_8},
        {cClassQirRiB, 0x0600, "1111110001", cA4_MODE_4, cACC_SMB380, cAPRE_8},
        {cClassQirPeB, 0x0100, "0000000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0101, "0010000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0103, "0110000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0107, "1110000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0200, "1111000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0305, "1111000000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0306, "1111110000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x030C, "1111110000", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x030D, "1111110010", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x03F0, "1111100010", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
        {cClassQirPeB, 0x0400, "1111110000", cA4_MODE_4, cACC_SMB380, cAPRE_NONE},
        {cClassQirPeB, 0x0401, "1111110000", cA4_MODE_NONE, cACC_SMB380, cAPRE_NONE},
        {cClassQirPeB, 0x0402, "1111110100", cA4_MODE_X, cACC_SMB380, cAPRE_16},
        {cClassQirPeB, 0x0404, "1111110110", cA4_MODE_X, cACC_SMB380, cAPRE_16},
        {cClassQirPeB, 0x0500, "1111110110", cA4_MODE_X, cACC_ADXL345, cAPRE_16},
        {cClassQirPeB, 0x0518, "1111110111", cA4_MODE_X, cACC_ADXL345, cAPRE_16},
        {cClassQirPeB, 0x051A, "1111111111", cA4_MODE_X, cACC_ADXL345, cAPRE_16},
        // Another class: false and the first enumerators, except the tests on
        // the firmware version alone.
        {0x6606, 0x051A, "0000000001", cA4_MODE_NONE, cACC_SMB365, cAPRE_NONE},
    };
    for (auto& c : cases) {
        auto m_p = Make(c.cls, c.ver); TQirPe& m = *m_p;
        // Names the failing row, since all rows share the same expectations. std::hex stays in
        // force on the stream, so class and version both appear in hexadecimal.
        SCOPED_TRACE(testing::Message() << std::hex << c.cls << " " << c.ver);
        EXPECT_EQ(Flags(m), c.flags);
        EXPECT_EQ(m.IsAnalog4(false), c.a4);
        EXPECT_EQ(m.IsAcc(), c.acc);
        EXPECT_EQ(m.IsAnalogPreTimeMode(), c.pre);
        // These two capabilities have no column of their own; in each row they must agree with a
        // digit already checked through Flags.
        EXPECT_EQ(m.IsLightSensor(), m.IsAccuCapacity());
        EXPECT_EQ(m.IsAnalogExtended(), m.MarkerOptionExists());
    }
}

TEST(QirPeModel, CapabilitiesThatLookAtChannelsAndConfiguration)
{
    // Analog 4: 3.10 up to $03F0 with the internal set-up or channel 11.
    auto m_p = Make(cClassQirPeB, 0x030A); TQirPe& m = *m_p;
    EXPECT_EQ(m.IsAnalog4(false), cA4_MODE_NONE);
    EXPECT_EQ(m.IsAnalog4(true), cA4_MODE_4);
    m.CH_EN[11] = true;
    EXPECT_EQ(m.IsAnalog4(false), cA4_MODE_4);
    // One version below the lower bound, where even the internal set-up gives no fourth analog
    // input.
    EXPECT_EQ(Make(cClassQirPeB, 0x0309)->IsAnalog4(true), cA4_MODE_NONE);

    // Record input and fast ADC.
    auto ri_p = Make(cClassQirRiA, 0); TQirPe& ri = *ri_p;
    EXPECT_FALSE(ri.RecInputExists());
    ri.CH_EN[9] = true;
    EXPECT_TRUE(ri.RecInputExists());
    EXPECT_TRUE(ri.FastADCExists());
    auto pe_p = Make(cClassQirPeB, 0x0108); TQirPe& pe = *pe_p;
    pe.CH_EN[9] = true;
    EXPECT_FALSE(pe.RecInputExists());
    EXPECT_FALSE(pe.FastADCExists());
    // Channel 9 stays enabled while the version moves, so the version alone explains the change:
    // 0x0108 offers neither feature, 0x0109 the record input, 0x0200 the fast ADC as well.
    pe.ID_VER = 0x0109;
    EXPECT_TRUE(pe.RecInputExists());
    pe.ID_VER = 0x0200;
    EXPECT_TRUE(pe.FastADCExists());
    pe.ID_VER = 0x0402; // from 4.02 the configuration bit decides
    EXPECT_FALSE(pe.RecInputExists());
    pe.INT_CFG.Include(cINT_REC_INP);
    // With channel 9 off again, only the configuration bit can make the record input exist.
    pe.CH_EN[9] = false;
    EXPECT_TRUE(pe.RecInputExists());

    // Reference, temperature mode, 4 Hz timer, SD card.
    auto t_p = Make(cClassQirPeB, 0x050B); TQirPe& t = *t_p;
    // All bits are set from the start, yet firmware 0x050B ignores them. The version steps that
    // follow show when the reference bit and the temperature bits begin to count.
    t.INT_CFG = T_INT_CFG{cINT_EXTREF, cINT_T_EXT0, cINT_T_EXT1, cINT_SDCARD};
    EXPECT_EQ(t.GetARefMode(), cAREF_FIX);
    EXPECT_EQ(t.GetTMode(), cT_NONE);
    t.ID_VER = 0x050C;
    EXPECT_EQ(t.GetARefMode(), cAREF_EXT);
    t.ID_VER = 0x050E;
    EXPECT_EQ(t.GetTMode(), cT_THERMO4);
    // The two temperature bits work as a pair: both give cT_THERMO4, EXT0 alone cT_LIGHT, EXT1
    // alone cT_THERMO1, and an empty configuration cT_STD.
    t.INT_CFG.Exclude(cINT_T_EXT1);
    EXPECT_EQ(t.GetTMode(), cT_LIGHT);
    t.INT_CFG = T_INT_CFG{cINT_T_EXT1};
    EXPECT_EQ(t.GetTMode(), cT_THERMO1);
    EXPECT_EQ(t.GetARefMode(), cAREF_INT);
    t.INT_CFG.Clear();
    EXPECT_EQ(t.GetTMode(), cT_STD);
    // The configuration is set once and the version raised under it. The card bit is present at
    // 0x0511 but IsSDCard still says no, because the firmware must support it too.
    t.INT_CFG = T_INT_CFG{cINT_T_EXT1, cINT_SDCARD};
    t.ID_VER = 0x0510;
    EXPECT_FALSE(t.IsT4Hz());
    t.ID_VER = 0x0511;
    EXPECT_TRUE(t.IsT4Hz());
    EXPECT_FALSE(t.IsSDCard());
    t.ID_VER = 0x0518;
    EXPECT_TRUE(t.IsSDCard());
    EXPECT_EQ(Make(cClassQirRiA, 0x0600)->GetTMode(), cT_NONE);
}

// A logger of firmware 5.20 with the calibration values of the demo data.
std::unique_ptr<TQirPe> Logger(std::initializer_list<TINT_CFG> cfg = {})
{
    // FillDemoMode writes INT_CFG itself, so the configuration has to be assigned after it. The
    // set is replaced as a whole: an empty list also removes the demo's cINT_MS_TC.
    auto m = std::make_unique<TQirPe>();
    m->FillDemoMode();
    m->ID_VER = 0x0514;
    m->INT_CFG = T_INT_CFG(cfg);
    return m;
}

TEST(QirPeModel, ChannelNamesAndUnits)
{
    // Replacing the hook is not enough by itself here; UpdateLanguageFlag follows each change of
    // CurrentLanguage so that the model's texts go by the new language.
    DeviceSettings().CurrentLanguage = [] { return 1; };
    UpdateLanguageFlag();
    auto m_p = Logger(); TQirPe& m = *m_p;
    m.A1_NAME_USR = "Volt";
    m.A2_UNIT_USR = "mA";
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break the C would become part of \xB0C.
    const std::string deg = "\xC2\xB0" "C";
    struct { uint8_t ch; const char* name; std::string unit; } std_[] = {
        {0, "p", "mbar"}, {1, "T(p)", deg}, {2, "ACC x", "g"}, {4, "ACC z", "g"}, {5, "RH", "%"},
        {6, "T(RH)", deg}, {7, "T", deg}, {8, "Marker", ""}, {9, "Volt", "mV"}, {10, "", "mA"},
        {13, "FSC", ""}, {14, "BAT", "V"}, {15, "", ""}, {200, "", ""},
    };
    for (auto& c : std_) {
        EXPECT_EQ(m.GetChName(c.ch), c.name) << int(c.ch);
        EXPECT_EQ(m.GetChUnit(c.ch), c.unit) << int(c.ch);
        // the files keep the English "G" of acceleration
        EXPECT_EQ(m.GetChFileUnit(c.ch), c.ch >= 2 && c.ch <= 4 ? "G" : c.unit) << int(c.ch);
    }
    // Before 4.02 the analog inputs have fixed names; a light sensor names input 1.
    m.ID_VER = 0x0401;
    EXPECT_EQ(m.GetChName(9), "A1");
    EXPECT_EQ(m.GetChName(12), "A4");
    m.ID_VER = 0x0404;
    // A1_NAME_USR still holds "Volt", so this also shows that the light sensor's name wins over
    // the user's name.
    m.INT_CFG.Include(cINT_LIGHT);
    EXPECT_EQ(m.GetChName(9), "L1");

    auto thermo_p = Logger({cINT_T_EXT0, cINT_T_EXT1}); TQirPe& thermo = *thermo_p;
    EXPECT_EQ(thermo.GetChName(7), "T1");
    EXPECT_EQ(thermo.GetChName(11), "T3");
    EXPECT_EQ(thermo.GetChUnit(12), deg);
    EXPECT_EQ(Logger({cINT_T_EXT1})->GetChName(7), "T");
    EXPECT_EQ(Logger({cINT_T_EXT0})->GetChName(7), "L1");
    EXPECT_EQ(Logger({cINT_T_EXT0})->GetChUnit(7), "lux");

    DeviceSettings().CurrentLanguage = [] { return 0; };
    UpdateLanguageFlag();
    EXPECT_EQ(m.GetChUnit(3), "g");
    DeviceSettings().UserPrimaryLanguage = [] { return 17; };
    // UpdateLanguageFlag is not called after this hook changes, and the unit still switches to the
    // plain ASCII form.
    EXPECT_EQ(m.GetChUnit(1), "*C");
    // Puts the hooks back first and refreshes the flag from them second; the reverse order would
    // leave the flag on this test's language.
    ResetDeviceSettings();
    UpdateLanguageFlag();
}

TEST(QirPeModel, RawToPhysical)
{
    auto m_p = Logger(); TQirPe& m = *m_p;
    // Gain and offset apply as raw * gain + offset, so 430 on channel 10 gives 430 * 0.5 - 1 =
    // 214.
    m.A2_GAIN_USR = 0.5f;
    m.A2_OFS_USR = -1;
    // Without temperature bits, channel 7 has two raw formats told apart by bit 0x4000. With it,
    // the low bits are signed sixteenths of a degree: 0x4010 is 16 / 16 = 1 and 0x5FFF is -1 / 16
    // = -0.0625. Without it, 0..2047 spans -10..60 degrees. Humidity is clamped to 0..100, so
    // 10037 gives 100 and -12 gives 0.
    struct { uint8_t ch; int16_t raw; double expect; } cases[] = {
        {0, 9487, 948.7}, {1, 250, 25.0}, {5, 3935, 39.35}, {5, 10037, 100}, {5, -12, 0}, {6, 2505, 25.05},
        {7, 0x5FFF, -0.0625}, {7, 0x4010, 1.0}, {7, 0x07FF, 60}, {7, 0, -10}, {7, 1031, 1031 / 2047.0 * 70 - 10},
        {8, 3, 3}, {9, 413, 413}, {10, 430, 214}, {13, -7, -7}, {14, 2669, 2669 * 2 / 4095.0 * 3}, {20, 5, 5},
        // Acceleration: the 2 g pair, or the 10 g pair when the range bit is set.
        {2, 16432 & 0x3FFF, 48 * 0.00389862061 - 0.255355835},
        {2, 16432, 48 * 0.0190472603 - 0.676177979},
        {3, 0x3FFF, -1 * 0.0039447546 - 0.151870728},
    };
    for (auto& c : cases)
        EXPECT_NEAR(m.CalcChValue(c.ch, c.raw), c.expect, 1e-4) << int(c.ch) << " " << c.raw;
    // Bit 0x2000 without 0x4000 fits neither format of channel 7 and yields the "no value"
    // pattern.
    EXPECT_EQ(Bits(m.CalcChValue(7, 0x2000)), cNoValueBits);
    // GetChValue takes its count from CH, where CalcChValue is handed one. Full scale on the
    // battery channel is 4095 * 2 / 4095 * 3 = 6 V, and channel 15 lies past the table and reads
    // 0.
    m.CH[14] = 4095;
    EXPECT_NEAR(m.GetChValue(14), 6, 1e-6);
    EXPECT_EQ(m.GetChValue(15), 0);

    auto bar_p = Logger({cINT_MS_14BAR}); TQirPe& bar = *bar_p;
    // With this sensor a count is a whole mbar, not a tenth, so 9487 stays 9487 instead of
    // becoming 948.7.
    EXPECT_EQ(bar.CalcChValue(0, 9487), 9487);

    // Thermocouples: a fault gives -8000 without calibration.
    auto t_p = Logger({cINT_T_EXT0, cINT_T_EXT1}); TQirPe& t = *t_p;
    // Counts are quarter degrees, so 100 gives 25.
    EXPECT_EQ(t.CalcChValue(7, 100), 25);
    EXPECT_EQ(t.CalcChValue(7, -32001), -8000);
    EXPECT_EQ(t.CalcChValue(11, 0x1004), 1); // 12 bits: $004 / 4
    EXPECT_EQ(t.CalcChValue(12, -32001), -8000);
    // This bit changes the raw format of the same channel: the value is now 14 bits with sign, and
    // bit 0x4000 reports the fault in place of the count -32001.
    t.INT_CFG.Include(cINT_MAX31855);
    EXPECT_EQ(t.CalcChValue(7, 0x3FFC), -1);  // 14-bit -4
    EXPECT_EQ(t.CalcChValue(7, 0x4000), -8000);
    // In light mode one count stands for 4 lux: 250 * 4 = 1000.
    EXPECT_EQ(Logger({cINT_T_EXT0})->CalcChValue(7, 250), 1000);

    int16_t r = 0;
    // The result tells whether range bit 0x4000 is set, and the reference parameter receives the
    // low 14 bits with their sign extended. For 0x6000 that leaves 0x2000, which is -8192; 0x1FFF
    // has no range bit and stays 8191.
    EXPECT_TRUE(TQirPe::ConvertSMB(r, 0x6000));
    EXPECT_EQ(r, -8192);
    EXPECT_FALSE(TQirPe::ConvertSMB(r, 0x1FFF));
    EXPECT_EQ(r, 8191);
}

TEST(QirPeModel, TwoPointCalibration)
{
    auto m_p = Logger(); TQirPe& m = *m_p;
    m.CAL_RH = true;
    // Measured 10 / 90 are the references 12 / 88.
    m.CAL_RH_ACT_LO = 10;
    m.CAL_RH_SET_LO = 12;
    m.CAL_RH_ACT_HI = 90;
    m.CAL_RH_SET_HI = 88;
    // The line through both points has slope (88 - 12) / (90 - 10) = 0.95, so a measured 50 gives
    // 12 + 40 * 0.95 = 50: the correction vanishes in the middle and is largest at the ends.
    EXPECT_NEAR(m.CalcChValue(5, 5000), 50, 1e-4);
    EXPECT_NEAR(m.CalcChValue(5, 1000), 12, 1e-4);
    EXPECT_NEAR(m.GetLimitValue(5, 9000), 88, 1e-4);
    // The inverse has to undo the calibration before scaling: 88 goes back to 90, then to 9000
    // counts.
    EXPECT_EQ(m.GetInvLimitValue(5, 88), 9000);
    // Not an extended logger: no calibration.
    m.ID_VER = 0x0305;
    EXPECT_NEAR(m.CalcChValue(5, 1000), 10, 1e-4);

    // Four zero points pass the value; one point twice gives NoValue.
    auto t_p = Logger(); TQirPe& t = *t_p;
    t.CAL_T = true;
    EXPECT_NEAR(t.CalcChValue(7, 0x4010), 1.0, 1e-6);
    // Equal measured points with a set point that is not zero leave the slope undefined. Forward
    // conversion reports that as "no value", while the inverse returns 0 because a count cannot
    // hold a NaN.
    t.CAL_T_ACT_LO = t.CAL_T_ACT_HI = 5;
    t.CAL_T_SET_LO = 1;
    EXPECT_EQ(Bits(t.CalcChValue(7, 0x4010)), cNoValueBits);
    EXPECT_EQ(t.GetInvLimitValue(7, 20), 0);

    // CheckCalMode switches off what has coinciding points.
    auto c_p = Logger(); TQirPe& c = *c_p;
    c.CAL_RH = c.CAL_T = c.CAL_T_RH = true;
    c.CAL_RH_SET_LO = 1;
    c.CAL_RH_SET_HI = 2;
    c.CAL_RH_ACT_LO = c.CAL_RH_ACT_HI = 3;
    c.CAL_T_SET_LO = 1;
    c.CAL_T_SET_HI = 2;
    c.CAL_T_ACT_LO = 3;
    c.CAL_T_ACT_HI = 4;
    // For humidity it is the measured points that coincide, although the set points differ.
    c.CheckCalMode();
    EXPECT_FALSE(c.CAL_RH);
    EXPECT_TRUE(c.CAL_T && c.CAL_T_RH);
    // Now the set points coincide while the measured ones differ, which is also enough. CAL_T and
    // CAL_T_RH share one set of points and therefore go off together.
    c.CAL_T_SET_HI = 1;
    c.CheckCalMode();
    EXPECT_FALSE(c.CAL_T || c.CAL_T_RH);
}

TEST(QirPeModel, LimitConversionsBothWays)
{
    auto m_p = Logger({cINT_T_DS620}); TQirPe& m = *m_p;
    m.SMB_CFG.Include(cSMB_HIGH_G);
    struct { uint8_t ch; float y; int16_t raw; } cases[] = {
        {0, 1013.2f, 10132}, {1, -12.5f, -125}, {5, 105, 10500}, {6, 20, 2000}, {7, 25, 400},
        {9, 1.5f, 2}, {14, 3, 2048}, {2, 0, 36} /* 0.676 / 0.019 */,
    };
    for (auto& c : cases) {
        EXPECT_EQ(m.GetInvLimitValue(c.ch, c.y), c.raw) << int(c.ch);
        // On these channels the wanted value falls between two counts and is rounded, so the way
        // back is not exact: 1.5 on channel 9 becomes 2, and 0 g becomes 36 counts, which reads as
        // about 0.0095 g.
        if (c.ch != 9 && c.ch != 2 && c.ch != 14) {
            EXPECT_NEAR(m.GetLimitValue(c.ch, c.raw), c.y, 1e-3) << int(c.ch);
        }
    }
    // The RH limit is not clamped to 0..100.
    EXPECT_NEAR(m.GetLimitValue(5, 10500), 105, 1e-4);
    // The acceleration limit takes the pair of the range setting, not of a bit of the value.
    EXPECT_NEAR(m.GetLimitValue(2, 100), 100 * 0.0190472603 - 0.676177979, 1e-5);
    m.SMB_CFG.Clear();
    EXPECT_NEAR(m.GetLimitValue(2, 100), 100 * 0.00389862061 - 0.255355835, 1e-5);
    EXPECT_EQ(m.GetInvLimitValue(2, 100 * 0.00389862061f - 0.255355835f), 100);
    // Channel 7 by mode.
    EXPECT_EQ(Logger()->GetInvLimitValue(7, 60), 2047);
    EXPECT_NEAR(Logger()->GetLimitValue(7, 2047), 60, 1e-4);
    EXPECT_EQ(Logger({cINT_T_EXT0})->GetInvLimitValue(7, 1000), 250);
    EXPECT_EQ(Logger({cINT_T_EXT1})->GetInvLimitValue(7, 25), 100);
    EXPECT_NEAR(Logger({cINT_T_EXT1})->GetLimitValue(7, 100), 25, 1e-6);
    EXPECT_EQ(Logger({cINT_T_EXT0, cINT_T_EXT1})->GetInvLimitValue(11, 25), 100);
    EXPECT_NEAR(Logger({cINT_T_EXT0, cINT_T_EXT1})->GetLimitValue(11, 100), 25, 1e-6);

    // Clamped to +-32000; channels 8, 13 and beyond 14 give 0; a failed
    // computation gives 0.
    auto p_p = Logger(); TQirPe& p = *p_p;
    // 5000 mbar would be 50000 counts, above the bound. The clamp keeps the result inside int16_t,
    // whereas a value too large to round at all falls to 0 two lines further on.
    EXPECT_EQ(p.GetInvLimitValue(0, 5000), 32000);
    EXPECT_EQ(p.GetInvLimitValue(0, -5000), -32000);
    EXPECT_EQ(p.GetInvLimitValue(0, 1e6f), 32000);
    EXPECT_EQ(p.GetInvLimitValue(0, 1e30f), 0); // beyond what rounding can take
    for (uint8_t ch : {8, 13, 15, 99}) EXPECT_EQ(p.GetInvLimitValue(ch, 12), 0) << int(ch);
    // A zero gain leaves the inverse with a division by zero, one of the failures that end as 0.
    p.A1_GAIN_USR = 0;
    EXPECT_EQ(p.GetInvLimitValue(9, 12), 0);
    EXPECT_EQ(p.GetInvLimitValue(0, std::nanf("")), 0);
    // Halves go to the even neighbour.
    auto b_p = Logger({cINT_MS_14BAR}); TQirPe& b = *b_p;
    EXPECT_EQ(b.GetInvLimitValue(0, 2.5f), 2);
    EXPECT_EQ(b.GetInvLimitValue(0, 3.5f), 4);
    EXPECT_EQ(b.GetInvLimitValue(0, -2.5f), -2);
    // Tenths of a degree turn 0.25 into 2.5 counts, again a tie that goes to the even 2.
    EXPECT_EQ(b.GetInvLimitValue(1, 0.25f), 2);
}

TEST(QirPeModel, ValidValuesAndTexts)
{
    auto m_p = Logger(); TQirPe& m = *m_p;
    EXPECT_FALSE(m.IsValidValue(0, std::bit_cast<float>(cNoValueBits)));
    // Another NaN pattern than the "no value" one. Channel 9 has no range, as 1e9 in the table
    // shows, so the rejection comes from the NaN test alone.
    EXPECT_FALSE(m.IsValidValue(9, std::bit_cast<float>(0xFFFFFFFEu)));
    EXPECT_FALSE(m.IsValidValue(9, std::nanf("")));
    struct { uint8_t ch; float v; bool ok; } cases[] = {
        {0, 14000, true}, {0, 14001, false}, {5, -5, true}, {5, 105.5f, false}, {6, 123.7f, true},
        {6, 123.8f, false}, {7, 60, true}, {7, 61, false}, {14, 10, true}, {14, -0.1f, false}, {9, 1e9f, true},
        {2, -20, true}, {4, 21, false},
    };
    for (auto& c : cases) EXPECT_EQ(m.IsValidValue(c.ch, c.v), c.ok) << int(c.ch) << " " << c.v;
    EXPECT_TRUE(Logger({cINT_T_DS620})->IsValidValue(7, -55));
    // In the thermocouple modes the range must admit -8000, the value a sensor fault is converted
    // to.
    EXPECT_TRUE(Logger({cINT_T_EXT1})->IsValidValue(7, -8000));
    EXPECT_TRUE(Logger({cINT_T_EXT0, cINT_T_EXT1})->IsValidValue(7, -8000));
    // Turning range checking off lifts the limits but not the NaN test.
    DeviceSettings().CheckRange = [] { return false; };
    EXPECT_TRUE(m.IsValidValue(0, 1e9f));
    EXPECT_FALSE(m.IsValidValue(0, std::nanf("")));
    ResetDeviceSettings();

    m.A1_FMT = 3;
    m.A3_FMT = 9;
    // Values arrive as float, and the stored number decides the rounding: 39.35f lies just below
    // 39.35 and prints as 39.3. Channel 13 has no fixed format and shows the widened float with 15
    // significant digits.
    struct { uint8_t ch; float v; const char* text; } texts[] = {
        {0, 948.75f, "948.8"}, {2, -0.2551f, "-0.255"}, {5, 39.36f, "39.4"}, {5, 39.35f, "39.3"}, {7, 24.96f, "25.0"},
        {8, 3, "3"}, {9, 0.125f, "0.13"}, {10, 2.25f, "2.3"}, {11, 12345, "1.235E+04"}, {13, 0.1f, "0.100000001490116"},
        {14, 3.9107f, "3.91"}, {30, 2, "2"},
    };
    for (auto& t : texts) EXPECT_EQ(m.GetValueStr(t.ch, t.v), t.text) << int(t.ch);
    EXPECT_EQ(Logger({cINT_MS_14BAR})->GetValueStr(0, 948.7f), "949");
    EXPECT_EQ(Logger({cINT_T_EXT1})->GetValueStr(7, 24.6f), "25");
    EXPECT_EQ(Logger({cINT_T_EXT0, cINT_T_EXT1})->GetValueStr(12, 24.4f), "24");
}

TEST(QirPeModel, NumberTexts)
{
    using numtext::FloatToStr;
    using numtext::FormatFloat;
    // Exact ties round away from zero here, unlike the limit conversion, which goes to the even
    // neighbour.
    EXPECT_EQ(FormatFloat("0.00", 0.125), "0.13");
    EXPECT_EQ(FormatFloat("0.00", 2.675), "2.67"); // the double lies below 2.675
    // A negative number that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatFloat("0", -0.4), "0");
    EXPECT_EQ(FormatFloat("0.0", -0.04), "0.0");
    EXPECT_EQ(FormatFloat("0.0", 99.96), "100.0");
    EXPECT_EQ(FormatFloat("0.0000", -1.23456), "-1.2346");
    // The mantissa 9.9996 rounds up to 10.000, so it has to be shifted back to 1.000 and the
    // exponent raised from -04 to -03.
    EXPECT_EQ(FormatFloat("0.000E+00", 0.00099996), "1.000E-03");
    EXPECT_EQ(FormatFloat("0.000E+00", -5), "-5.000E+00");
    EXPECT_EQ(FormatFloat("0.000E+00", 0), "0.000E+00");
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    EXPECT_EQ(FloatToStr(1e-5), "1E-5");
    EXPECT_EQ(FloatToStr(1.5e20), "1.5E20");
    EXPECT_EQ(FloatToStr(39568.5927405787), "39568.5927405787");
    EXPECT_EQ(FloatToStr(-3), "-3");
}

TEST(QirPeModel, LimitsAndDemoData)
{
    TQirPe m;
    // The alarm setting AL comes before RL in the argument list, while the dump writes RL first.
    m.SetLimit(3, 2, 1, 1.5f, 2.5f);
    EXPECT_TRUE(m.LIMITS[3].READ);
    EXPECT_EQ(m.LIMITS[3].AL, 2);
    EXPECT_EQ(m.LIMITS[3].RL, 1);
    EXPECT_EQ(m.LIMITS[3].VALUE2, 2.5f);
    m.SetLimit(15, 1, 1, 1, 1); // beyond the table: ignored
    // Clearing only resets READ; the limit's settings and values stay in place. FillDemoMode goes
    // further and sets RL back to 0, as checked below.
    m.ClearLimits();
    EXPECT_FALSE(m.LIMITS[3].READ);
    EXPECT_EQ(m.LIMITS[3].RL, 1);
    EXPECT_EQ(m.LIMITS[3].VALUE1, 1.5f);

    m.CH_MASK2 = 7;
    m.FillDemoMode();
    EXPECT_EQ(m.ID_CLASS, 0x6601);
    EXPECT_EQ(m.ID_VER_PC, 0x0306);
    EXPECT_EQ(m.SN, 200013u);
    EXPECT_EQ(m.REC_PAGE, 3015);
    EXPECT_TRUE(m.CH_EN[10] && m.CH_EN[14] && !m.CH_EN[11] && !m.CH_EN[13]);
    EXPECT_EQ(m.INT_CFG, T_INT_CFG{cINT_MS_TC});
    EXPECT_EQ(m.Z10G_GAIN_INT, 0.0186915398f);
    EXPECT_EQ(m.Z10G_GAIN_USR, 0.0186915398f);
    EXPECT_EQ(m.A4_FMT, 2);
    EXPECT_EQ(m.A3_UNIT_USR, "mV");
    EXPECT_EQ(m.CAL_DATE, 36526);
    EXPECT_EQ(m.VALIDATE, 255);
    EXPECT_EQ(m.CH_MASK2, 7); // not part of the demo data
    EXPECT_FALSE(m.LIMITS[3].READ);
    EXPECT_EQ(m.LIMITS[3].RL, 0);
    EXPECT_NEAR(m.GetChValue(0), 948.7, 1e-3);
    EXPECT_EQ(m.GetValueStr(6, m.GetChValue(6)), "25.0"); // the Single of 25.05 lies below
}

// The process id in the directory name keeps test processes running at the same time apart. SetUp
// only builds the file's path, so a test starts without a file unless it writes one.
class QirPeDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("qirpe_dump_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "qirpeb_set_up.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Reads in binary so that bytes of the file's code page arrive unchanged, which means the
    // carriage returns must be cut off by hand. Blank lines are dropped, so callers may look at
    // the first character without a check.
    std::vector<std::string> Lines() const
    {
        std::ifstream f(file, std::ios::binary);
        std::vector<std::string> r;
        std::string l;
        while (std::getline(f, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty()) r.push_back(l);
        }
        return r;
    }
    std::filesystem::path dir;
    std::string file;
};

TEST_F(QirPeDump, SectionsAndKeysInOrder)
{
    TQirPe m;
    m.FillDemoMode();
    m.INT_CFG = T_INT_CFG{cINT_MS_TC, cINT_SMB_PEAK, cINT_LIGHT}; // only members 0..4 are dumped
    m.SMB_CFG = T_SMB_CFG{cSMB_HIGH_G, cSMB_PEAK};
    m.NAME = "Kühlhaus";
    m.SetLimit(2, 1, 2, -1.5f, 0.25f);
    m.SaveToFileName(file);

    std::vector<std::string> expect;
    // The helpers build the expected list of section headers and keys in file order; values are
    // checked separately afterwards.
    auto sec = [&](const std::string& s) { expect.push_back("[" + s + "]"); };
    auto keys = [&](std::initializer_list<std::string> k) { expect.insert(expect.end(), k); };
    auto indexed = [&](const std::string& k, int n) {
        for (int i = 0; i < n; ++i) expect.push_back(k + std::to_string(i));
    };
    sec("A");
    keys({"ID_CLASS", "ID_VER", "ID_VER_PC", "ID_TYPE", "SN", "SN_NEW"});
    sec("B");
    keys({"STATE", "VALID_DIFFTIME", "DIFFTIME", "REC_STARTTIME", "REC_STOPTIME", "REC_STARTMODE", "REC_STOPMODE",
          "REC_CTRL", "REC_OPT", "REC_PAGE", "START_PAGE", "STOP_PAGE"});
    sec("C");
    keys({"MARKER_CFG", "MARKER_OPT"});
    sec("D");
    indexed("TASK", 16);
    indexed("TMR", 8);
    sec("E");
    keys({"FASTADC"});
    sec("F");
    keys({"CH_MASK"});
    indexed("CH", 15);
    indexed("CH_EN", 15);
    indexed("CH_ONL", 15);
    // MARKER_OPT is written in two sections, which is why the lookup below puts the section in
    // front of the key.
    sec("G");
    keys({"MARKER_OPT"});
    sec("H");
    keys({"INT_CFG"});
    sec("I");
    keys({"SMB_CFG", "SMB_CAL_STEP"});
    for (const char* suffix : {"_INT", "_USR"})
        for (const char* a : {"X2G_OFS", "X2G_GAIN", "Y2G_OFS", "Y2G_GAIN", "Z2G_OFS", "Z2G_GAIN", "X10G_OFS",
                              "X10G_GAIN", "Y10G_OFS", "Y10G_GAIN", "Z10G_OFS", "Z10G_GAIN"})
            expect.push_back(std::string(a) + suffix);
    sec("J");
    for (int n = 1; n <= 4; ++n) {
        const std::string p = "A" + std::to_string(n) + "_";
        keys({p + "OFS_USR", p + "GAIN_USR", p + "UNIT_USR", p + "FMT"});
    }
    sec("K");
    keys({"NAME", "CAL_INFO", "CAL_DATE", "CAL_RH", "CAL_T_RH", "CAL_T", "CAL_RH_SET_LO", "CAL_RH_ACT_LO",
          "CAL_RH_SET_HI", "CAL_RH_ACT_HI", "CAL_T_SET_LO", "CAL_T_ACT_LO", "CAL_T_SET_HI", "CAL_T_ACT_HI", "VALIDATE"});
    sec("L");
    keys({"LIMITS_MODE"});
    for (int i = 0; i < 15; ++i) {
        sec("L" + std::to_string(i));
        keys({"READ", "RL", "AL", "VALUE1", "VALUE2"});
    }

    std::vector<std::string> names, lines = Lines();
    std::map<std::string, std::string> values;
    std::string section;
    for (auto& l : lines) {
        if (l[0] == '[') {
            section = l;
            names.push_back(l);
            continue;
        }
        const auto eq = l.find('=');
        names.push_back(l.substr(0, eq));
        // Keys look like "[A]ID_CLASS". A missing key would read as an empty string in the
        // expectations below and so fail them.
        values[section + l.substr(0, eq)] = l.substr(eq + 1);
    }
    EXPECT_EQ(names, expect);
    EXPECT_EQ(values["[A]ID_CLASS"], "26113");
    EXPECT_EQ(values["[B]VALID_DIFFTIME"], "1");
    EXPECT_EQ(values["[B]REC_STARTTIME"], "39568.5927405787");
    EXPECT_EQ(values["[F]CH2"], "16432");
    EXPECT_EQ(values["[F]CH_EN11"], "0");
    // Sets are written as a bit mask by member position: 18 = 2 + 16, so two of the three members
    // set above lie within 0..4 and the third is left out.
    EXPECT_EQ(values["[H]INT_CFG"], "18");
    EXPECT_EQ(values["[I]SMB_CFG"], "5");
    // A float is widened to double before printing, so 15 digits show its stored value and not the
    // shorter decimal it was written from.
    EXPECT_EQ(values["[I]X2G_OFS_INT"], "-0.255355834960938");
    EXPECT_EQ(values["[J]A2_UNIT_USR"], "mV");
    // The u umlaut takes two bytes in the UTF-8 name but the single byte FC in the file.
    EXPECT_EQ(values["[K]NAME"], "K\xFChlhaus"); // the file's code page
    EXPECT_EQ(values["[K]CAL_DATE"], "36526");
    EXPECT_EQ(values["[L2]READ"], "1");
    EXPECT_EQ(values["[L2]RL"], "2");
    EXPECT_EQ(values["[L2]VALUE1"], "-1.5");
    EXPECT_EQ(values["[L2]VALUE2"], "0.25");
}

TEST_F(QirPeDump, ExistingFileKeepsOtherKeysAndGetsNewValues)
{
    {
        std::ofstream f(file, std::ios::binary);
        f << "[A]\r\nSN=1\r\nOWN=keep\r\n[Z]\r\nX=1\r\n";
    }
    TQirPe m;
    m.SN = 42;
    m.SaveToFileName(file);
    auto lines = Lines();
    // Stops the test here if the file is too short, since the lines below index into it.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[A]");
    EXPECT_EQ(lines[1], "SN=42");
    EXPECT_EQ(lines[2], "OWN=keep");
    // Existing keys are updated where they stand and new ones go to the end of their section, so
    // ID_CLASS follows OWN although it comes first in a fresh file.
    EXPECT_EQ(lines[3], "ID_CLASS=0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Z]"), lines.end());
    // The dump does not create missing directories; it reports the failure by throwing.
    EXPECT_THROW(m.SaveToFileName((dir / "missing" / "x.ini").string()), std::runtime_error);
}

} // namespace
