#pragma once
// Date-time values, device ticks and the numbered display formats.
//
// TDateTime counts days since 1899-12-30 00:00, the fraction is the time of day
// (2000-01-01 = 36526). Device ticks are 1/1024000 s. Measurement files count
// days from 2000-01-01 (add Date2000 to show them).
#include <cstdint>
#include <string>

using TDateTime = double;

constexpr TDateTime Date2000 = 36526.0; // 2000-01-01 00:00
constexpr double MSecsPerDay = 86400000.0;
constexpr int64_t TicksPerSecond = 1024000;

// ---- calendar ----

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Value);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Value);
TDateTime EncodeDate(int Year, int Month, int Day); // EConvertError when invalid
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// Date part by truncation, time from the absolute fraction rounded to the
// millisecond (a fraction that rounds to 24:00 moves to the next day).
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec,
                    int& MSec);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
int DayOfWeek(TDateTime Value); // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);
// Combines a date and a time of day the way the platform does for dates before
// 1899-12-30 (negative values carry the time with the sign of the date).
TDateTime CombineDateTime(TDateTime Date, TDateTime Time);

// Local wall-clock time from Clock() (a TFakeClock in tests).
TDateTime Now();

// ---- device ticks and seconds ----

double TicksToDays(int64_t Ticks);   // (Ticks / 86400) / 1024000, each step a double
int64_t DaysToTicks(double Days);    // Days * 86400 * 1024000, truncated toward zero
double SecondsToDays(double S);
double DaysToSeconds(double D);
// Times compared across the days-and-seconds conversion are compared in whole
// microseconds: a whole second stored as days (k / 86400) is not exact in
// binary, and its seconds may come back a hair below or above k. Values beyond
// the range of int64 saturate; NaN gives 0.
inline constexpr double cMicrosPerDay = 86400.0 * 1e6;
int64_t DaysToMicros(double Days);
int64_t SecondsToMicros(double Seconds);

// ---- numbered formats ----

// 0 date + " " + long time; 1 as 0 + decimal separator + "zzz"; 2 long time;
// 3 long time + decimal separator + "zzz"; 4 date; 5 short time; 6 date + " " +
// short time; 7 empty; 8 "MM/dd/yyyy HH:mm:ss"; others empty.
std::string GetDateTimeFormat(uint8_t Type);
// Masked-edit masks: 1 date and time with milliseconds, 7 a time span; others empty.
std::string GetDateTimeEditMask(uint8_t Type);
std::string FormatDateTimeType(uint8_t Type, TDateTime Value);

// Spelled-out month names of FormatSettings (long, then short) are replaced by
// their numbers, then the text is read with the program's formats. Value is -1
// when it cannot be read; the result is Value >= 0.
bool StrToDateTimeEx(const std::string& Text, TDateTime& Value);
