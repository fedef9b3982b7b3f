/*
 * Checks date and time values held as a count of days, with the time of day as the fraction.
 * Encoding, tick and second conversion, numbered formats, parsing and the clock are compared with
 * fixed results. FormatSettings and the installed clock are shared state, so a test that changes
 * one puts it back in its last lines. Parsing depends on the clock too, because a text without a
 * year takes the current one.
 */
#include "foundation/uClock.h"
#include "foundation/uDateTime.h"
#include "foundation/uFormat.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DateTime, CalendarRoundTrip)
{
    // Day 0 is 1899-12-30. Whole days are exact in a double, so plain equality is enough.
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    // 1900 is no leap year although 4 divides it, while 2000 is one; the outer rows are years 1
    // and 9999.
    const int dates[][3] = {{1, 1, 1}, {1900, 2, 28}, {1900, 3, 1}, {2000, 2, 29}, {2012, 4, 27}, {9999, 12, 31}};
    for (const auto& d : dates) {
        int y, m, day;
        DecodeDate(EncodeDate(d[0], d[1], d[2]), y, m, day);
        // Packs the three parts into one number, 2012, 4, 27 giving 20120427, so that one
        // comparison covers them all.
        EXPECT_EQ(y * 10000 + m * 100 + day, d[0] * 10000 + d[1] * 100 + d[2]);
    }
    TDateTime v;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(2012, 13, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    // Days count from Sunday = 1, which makes Saturday 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2012, 5, 10)), 5); // Thursday
    EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30, a Saturday
}

TEST(DateTime, TicksAndSeconds)
{
    // A second is 1,024,000 ticks, so a day is 1,024,000 * 86,400 = 88,473,600,000. That exceeds
    // 32 bits, hence the int64_t factor.
    EXPECT_EQ(TicksToDays(int64_t{1024000} * 86400), 1.0);
    EXPECT_EQ(DaysToTicks(1.0), 88473600000);
    EXPECT_EQ(DaysToTicks(-0.5), -44236800000);
    EXPECT_EQ(TicksToDays(1024000), 1.0 / 86400);
    // truncated toward zero
    EXPECT_EQ(DaysToTicks(1.0 / 88473600000 * 1.5), 1);
    EXPECT_EQ(SecondsToDays(43200), 0.5);
    EXPECT_EQ(DaysToSeconds(0.25), 21600);
}

TEST(DateTime, NumberedFormats)
{
    const TFormatSettings saved = FormatSettings;
    EXPECT_EQ(GetDateTimeFormat(0), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(GetDateTimeFormat(1), "yyyy-MM-dd HH:mm:ss.zzz");
    EXPECT_EQ(GetDateTimeFormat(2), "HH:mm:ss");
    EXPECT_EQ(GetDateTimeFormat(3), "HH:mm:ss.zzz");
    EXPECT_EQ(GetDateTimeFormat(4), "yyyy-MM-dd");
    EXPECT_EQ(GetDateTimeFormat(5), "HH:mm");
    EXPECT_EQ(GetDateTimeFormat(6), "yyyy-MM-dd HH:mm");
    // 7 and 9 give an empty format, though 7 does have an edit mask below.
    EXPECT_EQ(GetDateTimeFormat(7), "");
    EXPECT_EQ(GetDateTimeFormat(8), "MM/dd/yyyy HH:mm:ss");
    EXPECT_EQ(GetDateTimeFormat(9), "");
    EXPECT_EQ(GetDateTimeEditMask(1), "00\\.00\\.0000 00\\:00\\:00\\.000;1;_");
    EXPECT_EQ(GetDateTimeEditMask(7), "000\\+00\\:00\\:00\\.000;1;_");
    EXPECT_EQ(GetDateTimeEditMask(0), "");
    const TDateTime t = EncodeDate(2012, 5, 10) + EncodeTime(14, 5, 33, 45);
    EXPECT_EQ(FormatDateTimeType(0, t), "2012-05-10 14:05:33");
    EXPECT_EQ(FormatDateTimeType(1, t), "2012-05-10 14:05:33.045");
    EXPECT_EQ(FormatDateTimeType(3, t), "14:05:33.045");
    // The separator before the milliseconds comes from the settings at the time of the call, in
    // the format and in the mask alike.
    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(GetDateTimeFormat(1), "yyyy-MM-dd HH:mm:ss,zzz");
    EXPECT_EQ(GetDateTimeEditMask(1), "00\\.00\\.0000 00\\:00\\:00\\,000;1;_");
    FormatSettings = saved;
}

TEST(DateTime, ParseWithTheProgramFormats)
{
    // Pins the current year to 2012; otherwise the row without a year would change its result with
    // the calendar.
    auto clock = std::make_shared<TFakeClock>();
    clock->SetDateTime(EncodeDate(2012, 7, 1));
    SetClock(clock);
    const TDateTime d = EncodeDate(2012, 5, 10);
    const TDateTime t = EncodeTime(14, 5, 33, 0);
    // In the last row the day is -1 and 06:00 is 0.25. Before day 0 the time is subtracted, which
    // gives -1.25 and not -0.75.
    const std::pair<const char*, TDateTime> good[] = {
        {"2012-05-10 14:05:33", d + t},
        {"  2012-5-10   14:05:33 ", d + t},
        {"2012-05-10", d},
        {"14:05:33", t},
        {"14:05", EncodeTime(14, 5, 0, 0)},
        {"14:05:33.5", t + EncodeTime(0, 0, 0, 500)},
        {"2:05 pm", EncodeTime(14, 5, 0, 0)},
        {"05-10", d},           // year left out: the current one
        {"12-05-10", d},        // two-digit year within the century window
        {"1899-12-29 06:00", -1.25},
    };
    for (const auto& [text, value] : good) {
        TDateTime v = 0;
        EXPECT_TRUE(TryStrToDateTime(text, v)) << text;
        EXPECT_DOUBLE_EQ(v, value) << text;
    }
    // An hour alone after a date is not a time, and a fraction of a second has at most three
    // digits.
    for (const char* bad : {"", "abc", "2012-13-01", "2012-05-10x", "25:00", "2012-05-10 14", "14:05:33.1234"}) {
        TDateTime v = 0;
        EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;
    }
    SetClock(nullptr);
}

TEST(DateTime, StrToDateTimeExReadsSpelledOutMonths)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.LongMonthNames = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                     "Juli", "August", "September", "Oktober", "November", "Dezember"};
    FormatSettings.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                      "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    TDateTime byNumber = 0, v = 0;
    ASSERT_TRUE(StrToDateTimeEx("2012-3-10 14:05", byNumber));
    // Upper-case Ä must match the ä of the table, so ignoring case has to work beyond ASCII.
    EXPECT_TRUE(StrToDateTimeEx("2012-MÄRZ-10 14:05", v));
    EXPECT_EQ(v, byNumber);
    EXPECT_TRUE(StrToDateTimeEx("2012-mär-10 14:05", v));
    EXPECT_EQ(v, byNumber);
    ASSERT_TRUE(StrToDateTimeEx("2012-10-01", byNumber));
    EXPECT_TRUE(StrToDateTimeEx("2012-Okt-01", v));
    EXPECT_EQ(v, byNumber);
    EXPECT_FALSE(StrToDateTimeEx("kein Datum", v));
    // A failed read sets the value to -1, which is also the day count of 1899-12-29.
    EXPECT_EQ(v, -1);
    // dates before 1899-12-30 are negative and count as not read
    EXPECT_FALSE(StrToDateTimeEx("1899-12-29", v));
    FormatSettings = saved;
}

TEST(Clock, FakeClockMovesWallTimeWithSleeps)
{
    // The test keeps its own pointer so that it can still set the time and read the slept total
    // after handing the clock over.
    auto clock = std::make_shared<TFakeClock>();
    SetClock(clock);
    EXPECT_EQ(Now(), Date2000);
    clock->SetDateTime(EncodeDate(2012, 5, 10));
    // 43,200,000 ms are 12 hours, so the wall time moves on by 0.5 day.
    Clock().SleepMs(43200000);
    EXPECT_EQ(Now(), EncodeDate(2012, 5, 10) + 0.5);
    EXPECT_EQ(clock->TotalSleptMs(), 43200000);
    SetClock(nullptr);
    // A null clock brings back the real time.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

} // namespace
