/*
 * Checks the viewer's text formatting by comparing exact strings: numbers, dates, comma lists,
 * times relative to a start, units joined to names, and the X value texts of a TDataBase. Most
 * tests loop over a table of inputs and expected texts, and stream the input into the assertion so
 * that a failure names its row. The free functions and AddUnit are called without set-up, while
 * the last test configures a new TDataBase for each row.
 */
#include "viewer/DataBase.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"
#include "foundation/uNumbers.h"

#include <gtest/gtest.h>

namespace {

// Halves round away from zero: 2.5 gives 3 and 12.25 gives 12.3, where rounding to even would give
// 2 and 12.2. An empty pattern writes the number without fixed decimals.
TEST(ViewerTexts, FormatFloatPatterns)
{
    struct {
        const char* f;
        double v;
        const char* want;
    } cases[] = {
        {"0.000", 3725, "3725.000"},
        {"0.000", -1.2346, "-1.235"},
        {"0.000", -0.0001, "0.000"}, // rounds to nothing: no sign
        {"0.00000E+00", 120, "1.20000E+02"},
        {"0.00000E+00", 1.2909944487358056, "1.29099E+00"},
        {"0.0E+00", 0.00123, "1.2E-03"},
        {"0.0000E+00", -5, "-5.0000E+00"},
        {"0.0E-00", 1500, "1.5E03"},
        {"#.#", 0.5, ".5"},
        {"#.0", 12.25, "12.3"},
        {"0", 2.5, "3"},
        {"0.0", 7, "7.0"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.0 'V'", 1.25, "1.3 V"},
        {"0.0;(0.0)", -2, "(2.0)"},
        {"", 3725, "3725"},
        {"", 0.1, "0.1"},
        {"", 1e-5, "1E-5"},
        {"", 1e20, "1E20"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.f, c.v), c.want) << c.f << " " << c.v;
}

TEST(ViewerTexts, FormatDateTimePatterns)
{
    double t = Date2000 + 1.5 + 0.25 / 86400; // 2000-01-02 12:00:00.250
    EXPECT_EQ(FormatDateTime("dd.mm.yy hh:nn:ss", t), "02.01.00 12:00:00");
    // The text "mm" means the month after "dd." but minutes after "hh:", hence 01 and 00 here;
    // "nn" above is minutes.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:mm:ss.zzz", t), "02.01.2000 12:00:00.250");
    EXPECT_EQ(FormatDateTime("dd hh:mm:ss", t), "02 12:00:00");
    EXPECT_EQ(FormatDateTimeType(1, t), "2000-01-02 12:00:00.250");
    // This time is about 9 microseconds before midnight, so rounding has to carry into the date;
    // cutting digits off would show 23:59:59 of the day before.
    EXPECT_EQ(FormatDateTimeType(0, Date2000 + 0.9999999999), "2000-01-02 00:00:00");
    EXPECT_EQ(FormatDateTime("", Date2000), "2000-01-01");
}

TEST(ViewerTexts, CommaTextRoundTrip)
{
    // An empty list and a list with one empty item must get different texts, or one of them could
    // not come back from the round trip.
    std::vector<std::vector<std::string>> lists = {
        {}, {""}, {"Title"}, {"two words", "x,y", "say \"hi\"", ""}, {"a", "", "b"}};
    for (const auto& l : lists) EXPECT_EQ(CommaTextToList(ListToCommaText(l)), l);
    EXPECT_EQ(ListToCommaText({"Messung 1", "Halle"}), "\"Messung 1\",Halle");
    // Unquoted blanks separate items, as the platform's comma text does.
    EXPECT_EQ(CommaTextToList("a b,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CommaTextToList("a,"), (std::vector<std::string>{"a", ""}));
}

TEST(ViewerTexts, RelativeTimeStyles)
{
    double d = 1 + (2 * 3600 + 3 * 60 + 4.5) / 86400.0; // 1 day 02:03:04.500
    // The index is the style. Without a day part the days go into the next unit: 24 + 2 = 26
    // hours, and 26 * 60 + 3 = 1563 minutes.
    const char* want[] = {"1+02:03:04.500", "26:03:04.500", "1563:04.500", "1+02:03:04",
                          "26:03:04",       "1563:04",      "1+02:03",     "1+02"};
    for (int s = 0; s <= 7; ++s) EXPECT_EQ(FormatRelativeTime(s, d), want[s]) << s;
    // An unknown style falls back to style 0.
    EXPECT_EQ(FormatRelativeTime(99, d), want[0]);
    EXPECT_EQ(FormatRelativeTime(0, 123 + (4 * 3600 + 5 * 60 + 6) / 86400.0), "123+04:05:06.000");
    // Rounded to the millisecond as a whole: no hour 24, no 59.999.
    EXPECT_EQ(FormatRelativeTime(0, 0.99999999999), "1+00:00:00.000");
}

// Before the file's start every style keeps the sign: -1.25 days is not the
// text of +1.25 days, and less than a day before is not after.
TEST(ViewerTexts, RelativeTimeBeforeTheStartKeepsItsSign)
{
    // The sign stands before the split magnitude: -1.25 days is minus (1 day 6 hours), not -2 days
    // plus 18 hours. Coarse styles cut rather than round, so 90.5 s shows as 00:01, and keep the
    // sign even when only zeros remain.
    const struct {
        double Days;
        const char* Want[8];
    } cases[] = {
        {-1.25, {"-1+06:00:00.000", "-30:00:00.000", "-1800:00.000", "-1+06:00:00", "-30:00:00", "-1800:00",
                 "-1+06:00", "-1+06"}},
        {-90.5 / 86400, {"-0+00:01:30.500", "-0:01:30.500", "-1:30.500", "-0+00:01:30", "-0:01:30", "-1:30",
                         "-0+00:01", "-0+00"}},
    };
    for (const auto& c : cases)
        for (int s = 0; s <= 7; ++s) EXPECT_EQ(FormatRelativeTime(s, c.Days), c.Want[s]) << c.Days << " " << s;
    EXPECT_EQ(FormatRelativeTime(1, -1e-12), "0:00:00.000"); // no sign on a zero
}

TEST(ViewerTexts, AddUnit)
{
    // A comma joins name and unit, but a blank does if either already brings a comma. If one is
    // empty, the other stands alone.
    EXPECT_EQ(TDataBase::AddUnit("Temp", "°C"), "Temp,°C");
    EXPECT_EQ(TDataBase::AddUnit("M1, T1,", "°C"), "M1, T1, °C");
    EXPECT_EQ(TDataBase::AddUnit("", "V"), "V");
    EXPECT_EQ(TDataBase::AddUnit(" Temp ", ""), "Temp");
    EXPECT_EQ(TDataBase::AddUnit("p", ",bar"), "p ,bar");
}

struct TXCase {
    int nXType;
    const char* sFormat;
    int nType;
    double Sec;
    const char* want;
};

// For X type 1 the axis format is a style number: "4" turns 3725 s into 1:02:05, and "x", not
// being a number, gives style 0. An X type of 3 or an nType of 6 yields an empty text.
TEST(ViewerTexts, GetXValueStrTable)
{
    TXCase cases[] = {
        {1, "", 4, -90.5, "-0+00:01:30.500"},
        {1, "4", 0, 3725, "1:02:05"},
        {1, "x", 0, 3725, "0+01:02:05.000"},
        {1, "4", 1, 3725, "0+01:02:05.000"}, // the table always shows style 0
        {1, "4", 5, 60, "0+00:01:00.000"},
        {0, "0.0", 0, 3725, "3725.0"},
        {0, "0.0", 1, 3725, "3725.0"},
        {0, "0.0", 2, 1.25, "1.250"}, // cursor formats "0.000" by default
        {0, "0.0", 5, 1.25, "1.3"},
        {2, "dd.mm.yy hh:nn:ss", 0, 3600, "02.01.00 01:00:00"},
        {2, "dd.mm.yy hh:nn:ss", 1, 3600.25, "2000-01-02 01:00:00.250"},
        {2, "", 4, -60, "-0+00:01:00.000"},
        {3, "", 1, 1, ""},
        {0, "", 6, 1, ""},
    };
    // A new object per row keeps one row's axis type and format from leaking into the next.
    for (const auto& c : cases) {
        TDataBase db(nullptr, nullptr);
        db.SetStartTime(1.0); // 2000-01-02
        db.Ini_Update();      // cursor formats from the default settings
        db.Axis_XTypeSet(c.nXType);
        db.Axis_FormatSet(0, c.sFormat);
        EXPECT_EQ(db.GetXValueStr(c.nType, c.Sec), c.want) << c.nXType << " " << c.sFormat << " " << c.nType;
    }
}

} // namespace
