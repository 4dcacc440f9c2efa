// TDateTime: days since 30 December 1899 as a double, the fraction being the time of day.
// The date routines read and write dates in the program's fixed Russian settings
// (dd.mm.yyyy, h:nn:ss), never the machine's locale.
#pragma once

#include "system/String.h"

#include <QDateTime>

#include <cstdint>

class TDateTime {
public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double value) : FValue(value) {}
  constexpr operator double() const { return FValue; }
  constexpr double Value() const { return FValue; }

  TDateTime& operator+=(double days) { FValue += days; return *this; }
  TDateTime& operator-=(double days) { FValue -= days; return *this; }

private:
  double FValue = 0.0;
};

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
/// Days between 01.01.0001 and 30.12.1899.
constexpr int DateDelta = 693594;
/// The smallest and largest dates the routines accept (01.01.0100 and 31.12.9999).
constexpr double MinDateTime = -657434.0;
constexpr double MaxDateTime = 2958465.99999;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

/// Raises EConvertError "Invalid argument to date encode" for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
/// Raises EConvertError "Invalid argument to time encode" for an invalid time.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);
/// False for values no calendar date stands for (not finite, or beyond about 100 million years):
/// DecodeDateTime, FormatDateTime and the other decoders raise EInvalidOp for them.
bool IsDecodableDateTime(TDateTime value);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
/// Also gives the day of the week, 1 = Sunday .. 7 = Saturday; false when the year is not a leap year.
bool DecodeDateFully(TDateTime date, int& year, int& month, int& day, int& dow);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
/// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);
/// The whole-day part (toward zero) and the time part (always the positive fraction).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

/// Today, the current moment and the current time of day, in local time.
TDateTime Date();
TDateTime Now();
TDateTime Time();

/// Adds months keeping the day, clipped to the last day of the target month; keeps the time.
TDateTime IncMonth(TDateTime date, int months = 1);
TDateTime IncDay(TDateTime value, int days = 1);

/// The whole milliseconds between two moments, and the like.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
int DaysBetween(TDateTime a, TDateTime b);

/// The runtime's date patterns: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss
/// z zzz t tt c am/pm a/p ampm / : "quoted" 'quoted'; "/" and ":" give the date and time separators.
String FormatDateTime(const String& format, TDateTime value);
/// dd.mm.yyyy
String DateToStr(TDateTime date);
/// h:nn:ss, the Russian long time format
String TimeToStr(TDateTime time);
/// The date, followed by the time when it is not midnight.
String DateTimeToStr(TDateTime value);

/// Reads d.m.y (two-digit years in the runtime's century window); raises EConvertError
/// "'%s' is not a valid date".
TDateTime StrToDate(const String& text);
bool TryStrToDate(const String& text, TDateTime& value);
TDateTime StrToDateDef(const String& text, TDateTime defaultValue);
TDateTime StrToTime(const String& text);
bool TryStrToTime(const String& text, TDateTime& value);
/// A date, optionally followed by a time; raises EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const String& text);
bool TryStrToDateTime(const String& text, TDateTime& value);
TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue);

/// Conversions to and from Qt's types (local time), for the platform's edges.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime QDateToDateTime(const QDate& date);
