// Golden texts of the number and date formatter: every pattern the programs use,
// plus the documented behaviour of sections, optional digits and scientific form.
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

struct TFloatCase {
    // Up to three sections split by semicolons: positive, negative, zero. An empty negative
    // section falls back on the first one with a minus, so "#,##0.00;;Zero" turns -1234 into
    // "-1,234.00". A filled one gets no minus added, hence "(1,234.00)".
    const char* Format;
    // What counts is the binary value, not the decimal digits written here: 1.005 is stored
    // slightly below the half and gives "1.00", while 0.125 is exact and gives "0.13".
    double Value;
    // Compared byte for byte, including the UTF-8 degree sign.
    const char* Expected;
};

// Halves go away from zero: 2.5 gives "3" and -2.5 gives "-3". Sign and section are settled after
// rounding, so -0.04 under "0.0" loses its minus and 0.01 under "0.0;-0.0;\"null\"" takes the zero
// section. The minus stands before leading literal text, as in "-x=2". With E+ the exponent shows
// its sign in both directions, with E- only when negative, and its zeros are a minimum width, so
// 1.5e100 still shows three digits. 1e20 is too large for the fixed form and comes out in the
// general one.
const TFloatCase kFloatCases[] = {
    // plain patterns of file texts, cursors, axes and dialogs
    {"0", 1234, "1234"},
    {"0", -1234, "-1234"},
    {"0", 0.5, "1"},
    {"0", 2.5, "3"},
    {"0", -2.5, "-3"},
    {"0", 1.4999, "1"},
    {"0", 0, "0"},
    {"0.0", 123.45, "123.5"},
    {"0.0", -0.04, "0.0"},
    {"0.00", 1234, "1234.00"},
    {"0.00", 0.5, "0.50"},
    {"0.00", 0.125, "0.13"},
    {"0.00", 1.005, "1.00"},
    {"0.00", -0.001, "0.00"},
    {"0.000", 2, "2.000"},
    {"0.000", 3.14159, "3.142"},
    {"0.000", -0.0005, "-0.001"},
    {"0.0000", 1.23456789, "1.2346"},
    {"0.000000", 1.5, "1.500000"},
    {"00.000", 1.5, "01.500"},
    {"0000.0", 12.34, "0012.3"},
    {"000.00", -1.5, "-001.50"},
    // optional digits
    {"#.##", 1234, "1234"},
    {"#.##", -1234, "-1234"},
    {"#.##", 0.5, ".5"},
    {"#.##", 0, ""},
    {"#.#", 3, "3"},
    {"#.#", 3.25, "3.3"},
    {"#.0", 0.5, ".5"},
    {"#.0", 3, "3.0"},
    {"#", 0, ""},
    {"#", 7.5, "8"},
    {"0.##", 1, "1"},
    // thousands
    {"#,##0.00", 1234, "1,234.00"},
    {"#,##0.00", -1234, "-1,234.00"},
    {"#,##0.00", 0.5, "0.50"},
    {"#,##0.0", 1234567.891, "1,234,567.9"},
    {"#,##0", 999, "999"},
    {"#,##0", 1000, "1,000"},
    // sections
    {"#,##0.00;(#,##0.00)", 1234, "1,234.00"},
    {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
    {"#,##0.00;(#,##0.00)", 0, "0.00"},
    {"#,##0.00;;Zero", 0, "Zero"},
    {"#,##0.00;;Zero", -1234, "-1,234.00"},
    {"0.0;-0.0;\"null\"", 0.01, "null"},
    {"0;\"neg\";\"zero\"", -3, "neg"},
    // scientific
    {"0.000E+00", 1234, "1.234E+03"},
    {"0.000E+00", -1234, "-1.234E+03"},
    {"0.000E+00", 0.5, "5.000E-01"},
    {"0.000E+00", 0, "0.000E+00"},
    {"0.000E+00", 0.001234, "1.234E-03"},
    {"#.###E-0", 1234, "1.234E3"},
    {"#.###E-0", -1234, "-1.234E3"},
    {"#.###E-0", 0.5, "5E-1"},
    {"#.###E-0", 0, "0E0"},
    {"0.0E+00", 1234, "1.2E+03"},
    {"0.0E+00", 0.000123, "1.2E-04"},
    {"0.0000E+00", 2, "2.0000E+00"},
    {"0.0000E+00", 0, "0.0000E+00"},
    {"0.0000E+00", 12345.678, "1.2346E+04"},
    {"0.0000E+00", -0.00123456, "-1.2346E-03"},
    {"0.0000E+00", 9.99995, "1.0000E+01"},
    {"0.0000E+00", 1.5e100, "1.5000E+100"},
    {"0.00000E+00", 1.2909944487358056, "1.29099E+00"},
    {"0.00E-00", 1234, "1.23E03"},
    {"0.00e+0", 0.05, "5.00e-2"},
    // literal text
    {"0.0 \"°C\"", 21.55, "21.6 °C"},
    {"0.00 'V'", 1.5, "1.50 V"},
    {"0%", 5, "5%"},
    {"\"x=\"0", -2, "-x=2"},
    // empty pattern and values the fixed form cannot hold
    {"", 1.5, "1.5"},
    {"0", 1e20, "1E20"},
};

TEST(FormatFloatGolden, Table)
{
    for (const auto& c : kFloatCases)
        EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << "pattern \"" << c.Format << "\" value " << c.Value;
}

TEST(FormatFloatGolden, SeparatorsFromTheSettings)
{
    // Passed along as an argument, so the global settings stay untouched and nothing has to be
    // restored.
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    EXPECT_EQ(FormatFloat("0.000", 2.5, fs), "2,500");
    // In the pattern the comma and the point keep their roles whatever the settings say; only the
    // output changes, from 1,234.5 to 1.234,5.
    EXPECT_EQ(FormatFloat("#,##0.0", 1234.5, fs), "1.234,5");
    EXPECT_EQ(FormatFloat("0.0000E+00", 0.5, fs), "5,0000E-01");
    EXPECT_EQ(FloatToStr(1.5, fs), "1,5");
    EXPECT_EQ(Format("%.2f", {1.5}, fs), "1,50");
    // Takes no settings here and still shows a point, so the comma above has not leaked into the
    // global settings.
    EXPECT_EQ(FormatExp(2), "2.0000E+00");
}

TEST(FormatFloatGolden, NotANumberAndInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The pattern plays no part for these values. Infinity keeps its sign; NaN shows none.
    EXPECT_EQ(FormatFloat("0.000", std::nan("")), "NAN");
    EXPECT_EQ(FormatFloat("0.000", inf), "INF");
    EXPECT_EQ(FormatFloat("0.000", -inf), "-INF");
    EXPECT_EQ(FloatToStr(-inf), "-INF");
}

// Patterns are parsed once per thread and kept in a few slots: more patterns
// than slots, used in turn and from two threads, still give each its own text.
TEST(FormatFloatGolden, ManyPatternsInTurn)
{
    // -74.0625 is exact in binary, so rounding it to three decimals is a true half and gives
    // 74.063. The patterns differ in decimals, padding, sections and literals, so a text made with
    // another pattern's parsed form would show.
    const std::pair<const char*, const char*> cases[] = {
        {"0.000", "-74.063"},     {"0.0", "-74.1"},          {"0", "-74"},
        {"#,##0.00", "-74.06"},   {"0.000E+00", "-7.406E+01"}, {"00000", "-00074"},
        {".0", "-74.1"},          {"0.###;(0.###)", "(74.063)"}, {"0.0000", "-74.0625"},
        {"#.##", "-74.06"},       {"0.00'x'", "-74.06x"},     {"0.000000", "-74.062500"},
    };
    auto run = [&] {
        // From the second round on, a pattern may meet slots that others have taken over in the
        // meantime and has to be parsed again correctly.
        for (int round = 0; round < 3; ++round)
            for (auto& c : cases) EXPECT_EQ(FormatFloat(c.first, -74.0625), c.second) << c.first;
    };
    // Started before the main thread's own run so that the two can overlap. It must be joined
    // before the function ends: the lambda refers to locals, and destroying a joinable std::thread
    // ends the program.
    std::thread other(run);
    run();
    other.join();
}

// The fixed patterns by integers give FormatFloat's bytes: halves and the
// values next to them (float and double), negatives and -0, magnitudes up to
// and past where the integers stop, NaN, the no-value marker and infinities,
// each decimal count, then a sweep of random bit patterns.
TEST(FixedFloatFormat, SameBytesAsFormatFloat)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Includes values whose rounding carries through every digit, such as 0.9999999, which at six
    // decimals becomes 1.000000, and both ends of the float range.
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.0005, -0.0005, 0.00049999999999999999,
                                  0.0015, 0.0025, 1.0005, 2.0005, 123.4565, 9.9995, -9.9995, 0.9999999, 99999.9995,
                                  1e-7, -1e-7, 5e-324, 1e-300, 1e12, 1e13, 123456789012.3456, 9999999999999.9,
                                  1e15, 1e16, 1e17, -1e17, 3.4028234663852886e38, 1e300, inf, -inf, std::nan(""),
                                  -std::nan(""), 0.1, 0.2, 0.3, 1.1, 2.675, 1.005, 1.015, 1.025, 8.345, 4.35,
                                  static_cast<double>(std::numeric_limits<float>::max()),
                                  static_cast<double>(std::numeric_limits<float>::denorm_min())};
    // With all bits set, the exponent is full and the mantissa is not zero, which makes a NaN with
    // its sign bit set. memcpy moves the bits without breaking the aliasing rules.
    uint32_t bits = 0xFFFFFFFFu; // the no-value marker's NaN pattern class
    float nanf;
    std::memcpy(&nanf, &bits, sizeof nanf);
    values.push_back(nanf);
    // halves at every decimal count and their float and double neighbours
    for (int d = 0; d <= 9; ++d)
        for (double k : {0.0, 1.0, 2.0, 7.0, 12.0, 999.0, 123456.0})
            for (double h : {0.5, 0.25, 0.75}) {
                // Puts a half just behind decimal d: k = 12, h = 0.5 and d = 3 give 0.0125,
                // halfway between 0.012 and 0.013. The quotient is seldom exact in binary, so the
                // nearest doubles on both sides are tried as well.
                const double x = (k + h) / std::pow(10.0, d);
                for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
                    values.push_back(y);
                    values.push_back(-y);
                    values.push_back(static_cast<float>(y));
                    // The step is taken in float. One double step would mostly vanish when
                    // narrowed back to float.
                    values.push_back(std::nextafter(static_cast<float>(y), 0.0f));
                    values.push_back(std::nextafter(static_cast<float>(y), 1e30f));
                }
            }
    // A fixed seed makes every run test the same values, so a failure can be repeated. It must not
    // be 0, because shifts and xors of 0 stay 0 for good.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        // Any 32 bits are a float of some kind, so this also reaches denormals, infinities and
        // NaNs.
        const auto b32 = static_cast<uint32_t>(next());
        float f;
        std::memcpy(&f, &b32, sizeof f);
        values.push_back(f);
        // Thousandths from -1,000,000 to 1,000,000. About half of them get 0.0005 on top, which
        // puts them as near as a double allows to a half at three decimals.
        values.push_back(static_cast<double>(static_cast<int64_t>(next() % 2000000001) - 1000000000) / 1000.0 +
                         (next() % 2 ? 0.0005 : 0.0));
        // Shifting by 11 leaves 53 bits, as many as a double's mantissa holds, so the cast is
        // exact. ldexp then scales by 2^0 down to 2^-79 without rounding.
        values.push_back(std::ldexp(static_cast<double>(next() >> 11), -static_cast<int>(next() % 80)));
    }
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    // No decimals up to nine, the whole range the integer path takes; ten are refused further
    // down.
    for (const char* pattern : {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000", "0.0000000",
                                "0.00000000", "0.000000000"}) {
        // Built once per pattern and used for every value and both settings, so the separator has
        // to be read in Append and not kept from here.
        const TFixedFloatFormat fixed(pattern);
        // Append also serves patterns that are not fixed, so without this check the comparisons
        // could pass without the integer path being used.
        ASSERT_TRUE(fixed.Fixed()) << pattern;
        for (double v : values)
            for (const TFormatSettings* fs : {&FormatSettings, &comma}) {
                // Text already in the string must survive, since Append adds to it and does not
                // replace it.
                std::string s = "x;";
                fixed.Append(s, v, *fs);
                // ASSERT stops at the first difference; the loops make more than a million
                // comparisons, and a systematic error would flood the output. hexfloat shows the
                // value exactly, which matters for neighbours one bit apart.
                ASSERT_EQ(s, "x;" + FormatFloat(pattern, v, *fs)) << pattern << " " << std::hexfloat << v;
            }
    }
    // Fixed means a single 0, alone or followed by a point and one to nine zeros. Optional digits,
    // a missing or second leading zero, an exponent and thousands separators all fall outside.
    for (const char* other : {"", "0.0000000000", "#.000", "0.00#", "00.0", "0.0E+00", ".000", "0,000.0"})
        EXPECT_FALSE(TFixedFloatFormat(other).Fixed()) << other;
    std::string s;
    // A pattern that is not fixed can still be used and gives FormatFloat's text.
    TFixedFloatFormat("#.000").Append(s, 2.5, FormatSettings);
    EXPECT_EQ(s, FormatFloat("#.000", 2.5));
}

TEST(FloatToStrGolden, FifteenSignificantDigits)
{
    // Fifteen digits hide the error of 0.1 + 0.2 but show that of 0.1f. Plain notation reaches up
    // to fifteen digits before the point, so 1e15 switches to an exponent, and on the small side
    // the switch lies between 0.0001 and 0.00001.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {12.5, "12.5"},
        {3.14159265358979, "3.14159265358979"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1e100, "1E100"},
        {-1e-100, "-1E-100"},
        {static_cast<double>(0.1f), "0.100000001490116"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(FloatToStr(value), expected) << value;
}

// A Single's shortest text: the digits it was written with, in the general
// form's layout, and different Singles never the same text.
TEST(FloatToStrGolden, SingleShortest)
{
    // Only as many digits as tell a float from its neighbours: 20.1f gives "20.1", where fifteen
    // digits would show its binary error. Above 2^24 = 16,777,216 floats are 2 apart, yet 16777218
    // still needs all its digits. The smallest denormal needs just one, hence "1E-45". Negative
    // zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {20.1f, "20.1"},
        {0.1f, "0.1"},
        {-273.15f, "-273.15"},
        {1.0000001f, "1.0000001"},
        {16777200.0f, "16777200"},
        {16777202.0f, "16777202"},
        {16777218.0f, "16777218"},
        {1e6f, "1000000"},
        {1e15f, "1E15"},
        {1e-5f, "1E-5"},
        {0.0001f, "0.0001"},
        {3.4028235e38f, "3.4028235E38"},
        {1.4e-45f, "1E-45"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN"},
    };
    const TFormatSettings fs;
    for (const auto& [value, expected] : cases) EXPECT_EQ(SingleToStr(value, fs), expected) << value;
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_EQ(SingleToStr(20.1f, comma), "20,1");
    EXPECT_EQ(SingleToStr(1.5e-7f, comma), "1,5E-7");
}

TEST(FormatGolden, Specifiers)
{
    EXPECT_EQ(Format("%d", {42}), "42");
    EXPECT_EQ(Format("%d", {-42}), "-42");
    EXPECT_EQ(Format("%5d|%-5d|", {42, 42}), "   42|42   |");
    // Precision is a minimum count of digits and the minus is not counted, so -7 becomes "-007".
    EXPECT_EQ(Format("%.3d %.3d", {7, -7}), "007 -007");
    // The star takes the width from the arguments, ahead of the value itself.
    EXPECT_EQ(Format("%*d", {5, 42}), "   42");
    EXPECT_EQ(Format("%u", {-1}), "4294967295");
    EXPECT_EQ(Format("%s %s", {"a", std::string("b")}), "a b");
    // For text, precision is a maximum and cuts, while width pads on the left.
    EXPECT_EQ(Format("%.2s|%5s", {"abc", "ab"}), "ab|   ab");
    // The index before the colon counts from 0.
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%x %.4x %x", {255, 255, -1}), "FF 00FF FFFFFFFF");
    // Negative numbers show as many digits as their type holds: 8 for an int, 16 for an int64_t.
    EXPECT_EQ(Format("%x", {int64_t{-1}}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%f", {3.14159}), "3.14");
    // 0.25 is an exact half and goes away from zero, where printf would normally give 0.2.
    EXPECT_EQ(Format("%.1f", {0.25}), "0.3");
    EXPECT_EQ(Format("%.0f", {2.5}), "3");
    EXPECT_EQ(Format("%.3f", {-1.5}), "-1.500");
    // Precision counts all significant digits, not the decimals: 15 when left out, so .3 gives
    // 1.23. The exponent has at least three digits.
    EXPECT_EQ(Format("%e", {1234.5}), "1.23450000000000E+003");
    EXPECT_EQ(Format("%.3e", {1234.5}), "1.23E+003");
    EXPECT_EQ(Format("%g|%g", {1234.5, 0.00001}), "1234.5|1E-5");
    EXPECT_EQ(Format("%n", {1234567.891}), "1,234,567.89");
    EXPECT_EQ(Format("%.0n", {1234.5}), "1,235");
    EXPECT_EQ(Format("100%%", {}), "100%");
    // texts of the programs
    EXPECT_EQ(Format("[%d] V%d.%d", {26121, 1, 2}), "[26121] V1.2");
    EXPECT_EQ(Format("V%d.%d [%d.%d]", {4, 2, 1, 20}), "V4.2 [1.20]");
    EXPECT_EQ(Format("Es ist die Exception %d aufgetreten !", {99}), "Es ist die Exception 99 aufgetreten !");
    EXPECT_EQ(Format("Kann Datei [%s] nicht öffnen !", {"/tmp/ä.qir"}), "Kann Datei [/tmp/ä.qir] nicht öffnen !");
}

TEST(FormatGolden, BadSpecifiersRaise)
{
    // Argument types are not converted: %d refuses text, %s refuses a number and %f refuses even
    // the integer 1. A missing argument, a lone % at the end and an unknown letter raise the same
    // error.
    EXPECT_THROW(Format("%d", {"x"}), EConvertError);
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_THROW(Format("%s", {1}), EConvertError);
    EXPECT_THROW(Format("%f", {1}), EConvertError);
    EXPECT_THROW(Format("abc%", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
}

// Has no value field because all rows format the same moment.
struct TDateCase {
    const char* Format;
    const char* Expected;
};

TEST(FormatDateTimeGolden, PatternsOfThePrograms)
{
    // 2012-05-10 (a Thursday) 14:05:33.045 with the fixed ISO formats
    const TDateTime t = EncodeDate(2012, 5, 10) + EncodeTime(14, 5, 33, 45);
    // Upper and lower case letters mean the same, so HH and hh both give 14. An am/pm mark
    // switches the hour to twelve-hour counting, and the written marks keep their own case:
    // "am/pm" gives "pm", "A/P" gives "P". A single z is not padded, hence 45 against 045.
    const TDateCase cases[] = {
        {"yyyy-MM-dd", "2012-05-10"},
        {"HH:mm:ss", "14:05:33"},
        {"HH:mm", "14:05"},
        {"yyyy-MM-dd HH:mm:ss", "2012-05-10 14:05:33"},
        {"yyyy-MM-dd HH:mm:ss.zzz", "2012-05-10 14:05:33.045"},
        {"yymmdd_hhnnss", "120510_140533"},
        {"ddddd tt", "2012-05-10 14:05:33"},
        {" ddddd HH:mm", " 2012-05-10 14:05"},
        {"ddddd t", "2012-05-10 14:05"},
        {"dd.mm.yy hh:mm:ss", "10.05.12 14:05:33"},
        {"dd.mm.yyyy hh:mm:ss.zzz", "10.05.2012 14:05:33.045"},
        {"dd.mm hh:mm", "10.05 14:05"},
        {"dd hh:mm:ss", "10 14:05:33"},
        // "/" is the date separator of the settings ("-" with the ISO formats)
        {"MM/dd/yyyy HH:mm:ss", "05-10-2012 14:05:33"},
        {"d.m.yy h:n:s z", "10.5.12 14:5:33 45"},
        {"hh:nn am/pm", "02:05 pm"},
        {"h:nn A/P", "2:05 P"},
        {"h ampm", "2 PM"},
        {"dddd, d. mmmm yyyy", "Thursday, 10. May 2012"},
        {"ddd mmm", "Thu May"},
        {"c", "2012-05-10 14:05:33"},
        {"\"Datum\" yyyy 'um' hh", "Datum 2012 um 14"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Format, t), c.Expected) << c.Format;
}

TEST(FormatDateTimeGolden, EdgesOfTheDay)
{
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", 0), "1899-12-30 00:00:00.000");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Date2000), "2000-01-01");
    // 4500.5 days after 2000-01-01 is noon on 2012-04-27.
    EXPECT_EQ(FormatDateTime("yymmdd_hhnnss", Date2000 + 4500.5), "120427_120000");
    // "c" leaves the time out at midnight, and an empty pattern acts the same way here.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2012, 5, 10)), "2012-05-10");
    EXPECT_EQ(FormatDateTime("", EncodeDate(2012, 5, 10)), "2012-05-10");
    // a fraction that rounds to 24:00 is the next day
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Date2000 + 0.9999999999), "2000-01-02 00:00:00.000");
    // Twelve-hour counting has no hour 0: half past midnight is 12 am, half past noon 12 pm.
    EXPECT_EQ(FormatDateTime("hh am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
    EXPECT_EQ(FormatDateTime("hh am/pm", EncodeTime(12, 30, 0, 0)), "12 pm");
    // before 1899-12-30 the time of day is the fraction's absolute value
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
}

} // namespace
