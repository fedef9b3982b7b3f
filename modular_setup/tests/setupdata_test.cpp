// Data lists, module float, registry table, character map and access modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/uInstallConfig.h"
#include "modular_setup/uAccessMode.h"
#include "modular_setup/uFloatConvert1V0.h"
#include "modular_setup/uFrameRegistry.h"
#include "modular_setup/uModuleText.h"
#include "modular_setup/uSetupData.h"
#include "modular_setup/uSetupTexts.h"

namespace {

using namespace modsetup;

// Lookup is by address, the first item added wins, and a missing address raises an error that
// names it in hexadecimal. The number has at least two digits, so 4 gives 04, and a negative
// address is widened to 32 bits, so -1 gives FFFFFFFF.
TEST(DataList, GetValueFirstMatchAndMissingAddressText)
{
    TDataList l;
    // Address 95 is the direct neighbour of 96, which has to stay missing below.
    l.Add(96 - 1, 7);
    l.Add(5, 0x1FF); // cut to the low byte
    l.Add(5, 0x22);
    l.Add(-3, 9);
    EXPECT_EQ(l.GetValue(5), 0xFF); // the earlier of two items
    EXPECT_EQ(l.GetValue(-3), 9);
    struct {
        int16_t addr;
        const char* text;
    } missing[] = {{96, "EEPROM-Adresse $ \"60\" nicht gefunden !"},
                   {4, "EEPROM-Adresse $ \"04\" nicht gefunden !"},
                   {255, "EEPROM-Adresse $ \"FF\" nicht gefunden !"},
                   {-1, "EEPROM-Adresse $ \"FFFFFFFF\" nicht gefunden !"}};
    for (auto& c : missing) {
        try {
            l.GetValue(c.addr);
            ADD_FAILURE() << "no error for " << c.addr;
        } catch (const EAddressNotFound& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // Four items were added, so the valid indexes are 0..3 and 4 is the first one outside.
    EXPECT_THROW(l.GetItem(4), std::out_of_range);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(DataList, EnglishText)
{
    language1v1::ApplyLanguage(SetupBaseTexts(), 1);
    TDataList l;
    try {
        l.GetValue(96);
        ADD_FAILURE();
    } catch (const EAddressNotFound& e) {
        EXPECT_STREQ(e.what(), "EEPROM address $ \"60\" not found !");
    }
    // The language applies to the whole process; without switching back, later tests would meet
    // English texts. The checks above do not abort the test, so this line is reached even when
    // they fail.
    language1v1::ApplyLanguage(SetupBaseTexts(), 0);
    EXPECT_EQ(LoadResText(rsAddressNotFound), "EEPROM-Adresse $ \"%s\" nicht gefunden !");
}

// The high byte is the major and the low byte the minor number, both in decimal: 276 is 1 * 256 +
// 20 and gives 1.20, 530 is 2 * 256 + 18 and gives 2.18.
TEST(DataList, VersionText)
{
    EXPECT_EQ(ModuleVersionText(256), "1.0");
    EXPECT_EQ(ModuleVersionText(276), "1.20");
    EXPECT_EQ(ModuleVersionText(290), "1.34");
    EXPECT_EQ(ModuleVersionText(530), "2.18");
}

// Puts the four output bytes of FloatToBytes into an array, so that a whole encoding can be
// compared at once.
std::array<uint8_t, 4> Bytes(double x)
{
    std::array<uint8_t, 4> b{};
    FloatToBytes(x, b[0], b[1], b[2], b[3]);
    return b;
}

// The first byte is the exponent plus 127, the top bit of the second is the sign, and the other 23
// bits are the fraction without its leading 1. So 10 = 1.25 * 2^3 gives 0x82 and 0x20, and -2.5 =
// -1.25 * 2^1 gives 0x80 and 0xA0. Both zeros encode as four zero bytes.
TEST(ModuleFloat, Vectors)
{
    using B = std::array<uint8_t, 4>;
    struct {
        double x;
        B bytes;
    } cases[] = {{1.0, {0x7F, 0, 0, 0}},          {-1.0, {0x7F, 0x80, 0, 0}},     {0.5, {0x7E, 0, 0, 0}},
                 {10.0, {0x82, 0x20, 0, 0}},      {-2.5, {0x80, 0xA0, 0, 0}},     {100.0, {0x85, 0x48, 0, 0}},
                 {0.1, {0x7B, 0x4C, 0xCC, 0xCC}}, {0.0, {0, 0, 0, 0}},            {-0.0, {0, 0, 0, 0}},
                 // the smallest and largest exponents the layout holds
                 {std::ldexp(1.0, -126), {1, 0, 0, 0}}, {std::ldexp(1.0, 128), {0xFF, 0, 0, 0}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Bytes(c.x), c.bytes);
    }
    // The fraction of 0.1 is cut off, not rounded up to 0xCD, so it reads back slightly below 0.1.
    EXPECT_DOUBLE_EQ(BytesToFloat(0x7B, 0x4C, 0xCC, 0xCC), 0.0999999940395355224609375);
    EXPECT_DOUBLE_EQ(BytesToFloat(0x7F, 0x7F, 0xFF, 0xFF), 2.0 - std::ldexp(1.0, -23));
    // An exponent byte of 0 means zero, whatever the sign and fraction bits hold.
    EXPECT_EQ(BytesToFloat(0x00, 0x80, 0x12, 0x34), 0.0);
    EXPECT_EQ(BytesToFloat(0x80, 0xA0, 0, 0), -2.5);
    // The later frames' names are the same routines.
    uint8_t e, b1, b2, b3;
    FloatToDeviceBytes(10.0, e, b1, b2, b3);
    EXPECT_EQ(DeviceBytesToFloat(e, b1, b2, b3), 10.0);
}

// Outside the layout's range nothing wraps into another value.
TEST(ModuleFloat, RangeEnds)
{
    // The largest exponent is 128, so the last number that fits lies just below 2^129.
    EXPECT_TRUE(IsModuleFloatInRange(std::nextafter(std::ldexp(1.0, 129), 0.0)));
    EXPECT_FALSE(IsModuleFloatInRange(std::ldexp(1.0, 129)));
    EXPECT_FALSE(IsModuleFloatInRange(-std::ldexp(1.0, 130)));
    EXPECT_FALSE(IsModuleFloatInRange(NAN));
    EXPECT_FALSE(IsModuleFloatInRange(INFINITY));
    // Too large a magnitude is held at the largest value of the layout, with its sign kept.
    EXPECT_EQ(Bytes(std::ldexp(1.0, 130)), (std::array<uint8_t, 4>{0xFF, 0x7F, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(-std::ldexp(1.0, 130)), (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(1e-40), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    // 2^-127 would need the exponent byte 0, which already stands for zero, so it becomes zero and
    // loses its sign.
    EXPECT_EQ(Bytes(-std::ldexp(1.0, -127)), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(NAN), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// Encoding truncates: reading back is never larger in magnitude and differs by
// less than one unit of the 23rd mantissa bit.
TEST(ModuleFloat, RoundTripWithinOneUnit)
{
    // The fixed seed gives the same numbers on each run with the same library, so a failure can be
    // repeated.
    std::mt19937_64 rng(48);
    std::uniform_real_distribution<double> mant(1.0, 2.0);
    // These exponents cover the bytes 1 to 255, all that a nonzero number can have.
    std::uniform_int_distribution<int> ex(-126, 128);
    for (int i = 0; i < 20000; ++i) {
        const int e = ex(rng);
        const double x = (i % 2 ? -1 : 1) * std::ldexp(mant(rng), e);
        auto b = Bytes(x);
        const double y = BytesToFloat(b[0], b[1], b[2], b[3]);
        ASSERT_LE(std::fabs(y), std::fabs(x));
        ASSERT_LT(std::fabs(x - y), std::ldexp(1.0, e - 23)) << x;
        // Encoding a decoded value gives the same bytes again, so repeated reading and writing
        // does not drift.
        ASSERT_EQ(Bytes(y), b) << x;
    }
}

// The frame depends on the class and the PC version together, and a pair without an entry falls
// back to TBaseFrame. Class 8 shows the steps: 256 finds TMQel2, 276 TMQel2_2, 280 TMQel2_3, and
// 284 is beyond them and falls back.
TEST(FrameRegistry, Lookups)
{
    struct {
        uint16_t cls, pc;
        const char* frame;
    } cases[] = {{2, 300, "TBaseFrame"}, {2, 290, "TMPress"},   {2, 256, "TMPress"},   {0, 256, "TMBase"},
                 {17, 256, "TMBase"},    {18, 257, "TBaseFrame"}, {8, 280, "TMQel2_3"}, {8, 276, "TMQel2_2"},
                 {8, 256, "TMQel2"},     {8, 284, "TBaseFrame"}, {15, 256, "TMK7W4"},   {15, 260, "TMK7W3"},
                 {1, 256, "TMBaseRS"},   {1, 512, "TMBaseRS"},   {1, 528, "TMBaseRS"},  {1, 530, "TMBaseRS"},
                 {1, 531, "TBaseFrame"}, {3, 256, "TMAccel"},    {3, 276, "TMOMT7"},    {4, 264, "TMAccFast"},
                 {6, 256, "TBaseFrame"}, {7, 256, "TBaseFrame"}, {11, 256, "TBaseFrame"}, {19, 256, "TBaseFrame"},
                 {9, 260, "TBaseFrame"}, {12, 276, "TMGV9"},     {20, 256, "TMK3_8"}};
    for (auto& c : cases) EXPECT_EQ(FindFrameName(c.cls, c.pc), c.frame) << c.cls << " @ " << c.pc;
    // The count and both ends pin the table, so adding a registration means changing this number
    // too.
    EXPECT_EQ(FrameRegistrations().size(), 29u);
    EXPECT_STREQ(FrameRegistrations().front().FrameName, "TMBase");
    EXPECT_STREQ(FrameRegistrations().back().FrameName, "TMOMT7");
}

// The position in the list is the class number. Classes without a name, such as 19, 21 and 65535,
// give the number itself as text.
TEST(FrameRegistry, ModuleClassNames)
{
    const char* names[] = {"WEKO", "ZILT", "GV5", "OMT7", "OMTK", "EKU6", "YOFR", "YOLI", "QEL2", "R59", "JW",
                           "VVV",  "GV9",  "LAPK", "UZD", "K7W3", "DRUV", "WEMU", "WEZI", "19",  "K3/8", "21"};
    for (uint16_t c = 0; c < std::size(names); ++c) EXPECT_EQ(GetModuleClassName(c), names[c]);
    EXPECT_EQ(GetModuleClassName(65535), "65535");
}

// Codes 32 to 125 except 96 map to themselves, the degree sign pairs with 16, and everything else
// becomes a space. The loop runs past 255 to cover characters that do not fit in a byte; the way
// back takes a byte and is tested only up to there.
TEST(ModuleText, CharacterMapBothWays)
{
    for (char32_t c = 0; c < 300; ++c) {
        const bool same = (c >= 32 && c <= 95) || (c >= 97 && c <= 125);
        EXPECT_EQ(AsciiToQir(c), same ? c : (c == cDegreeSign ? 16 : 32)) << uint32_t(c);
        if (c < 256) { EXPECT_EQ(QirToAscii(uint8_t(c)), same ? c : (c == 16 ? cDegreeSign : U' ')) << uint32_t(c); }
    }
    EXPECT_EQ(AsciiToQir(U'a'), 97);
    EXPECT_EQ(AsciiToQir(U'`'), 32);
    // A name of four zero bytes shows as empty after trimming.
    std::u32string name;
    for (int i = 0; i < 4; ++i) name += QirToAscii(0);
    EXPECT_EQ(TrimText(name), U"");
    // The length is given because a string built from the literal alone would end at the first
    // zero byte.
    EXPECT_EQ(TrimBytes(std::string("AB\0\0\0", 5)), "AB");
}

// A refused key comes back as 0 with a beep. Backspace and Enter pass, while 96 silently turns
// into a space, in line with the character map.
TEST(ModuleText, KeyFilter)
{
    struct {
        char32_t in, out;
        bool beep;
    } cases[] = {{8, 8, false},      {13, 13, false},  {cDegreeSign, cDegreeSign, false}, {96, U' ', false},
                 {126, 0, true},     {127, 0, true},   {9, 0, true},   {27, 0, true},    {U'\u00E4', 0, true},
                 {32, 32, false},    {U'A', U'A', false}, {125, 125, false}};
    for (auto& c : cases) {
        auto v = FilterNameKey(c.in);
        EXPECT_EQ(v.Key, c.out) << uint32_t(c.in);
        EXPECT_EQ(v.bBeep, c.beep) << uint32_t(c.in);
    }
}

// Only 1 to 4 give a power of ten; values outside that range give the factor 1.
TEST(ModuleText, DecimalPointFactor)
{
    const std::pair<int, double> cases[] = {{1, 10}, {2, 100}, {3, 1000}, {4, 10000}, {0, 1}, {5, 1}, {-1, 1}};
    for (auto& [dp, f] : cases) EXPECT_EQ(DPToFactor(dp), f) << dp;
}

class AccessModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time from sharing a
        // file.
        FFile = std::filesystem::temp_directory_path() / ("qir_install_" + std::to_string(getpid()) + ".ini");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is set.
        std::ofstream(FFile) << "[Access]\nInternCode=1234\nDebugCode=4321\n";
        SetInstallConfigFile(FFile.string());
    }
    void TearDown() override
    {
        SetInstallConfigFile("");
        std::filesystem::remove(FFile);
    }
    std::filesystem::path FFile;
};

// Code 0 is the normal mode, the two codes in the file choose Intern and Debug, and any other
// number tried here gives ReadOnly. FrameAccessMode keeps Debug for 14 but lowers it to Intern for
// 9.
TEST_F(AccessModes, FromTheInstallationCodes)
{
    EXPECT_EQ(AccessModeOf(0), TAccessMode::Normal);
    EXPECT_EQ(AccessModeOf(1234), TAccessMode::Intern);
    EXPECT_EQ(AccessModeOf(4321), TAccessMode::Debug);
    EXPECT_EQ(AccessModeOf(1), TAccessMode::ReadOnly);
    EXPECT_EQ(AccessModeOf(cReadOnlyIntern), TAccessMode::ReadOnly);
    EXPECT_EQ(FrameAccessMode(TAccessMode::Debug, 14), TAccessMode::Debug);
    EXPECT_EQ(FrameAccessMode(TAccessMode::Debug, 9), TAccessMode::Intern);
    EXPECT_EQ(FrameAccessMode(TAccessMode::ReadOnly, 14), TAccessMode::ReadOnly);
    // Without codes in the installation only the normal mode is left.
    std::ofstream(FFile) << "[Access]\n";
    // Opening the stream again emptied the file, so the numbers that chose Intern and Debug above
    // are now unknown codes.
    SetInstallConfigFile(FFile.string());
    EXPECT_EQ(AccessModeOf(1234), TAccessMode::ReadOnly);
    EXPECT_EQ(AccessModeOf(4321), TAccessMode::ReadOnly);
}

} // namespace
