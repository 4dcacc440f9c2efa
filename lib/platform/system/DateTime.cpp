// Encoding and decoding of TDateTime: whole days since 30.12.1899 plus the fraction of the day.
// Decoding rounds to the millisecond first, so 0.99999999 is the next midnight, not 23:59:59.999.
#include "system/DateTime.h"

#include "system/Exceptions.h"

#include <cmath>

namespace {

// Cumulative days before each month, indexed 1..12 with slot 0 unused; row 1 is for leap years and
// differs from March on, e.g. [1][3] = 60 against [0][3] = 59.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr std::int64_t kMSecsPerDay = 86400000;

// A decoded moment held as two integers, so that every date and time decoder shares one rounding
// of the double.
struct TTimeStamp {
  std::int64_t Date;  // days since 01.01.0001, that day being 1
  std::int64_t Time;  // milliseconds since midnight
};

// Beyond about 100 million years the milliseconds no longer fit 64 bits: such a value is no
// moment at all, and reading it raises as the runtime's rounding does.
constexpr double kMaxDecodableDays = 1e11;

TTimeStamp ToTimeStamp(TDateTime value) {
  // The bound check must come before llround: 1e11 days times 86400000 is 8.64e18, still below the
  // int64 limit of about 9.22e18.
  if (!IsDecodableDateTime(value)) throw EInvalidOp();
  const std::int64_t msecs = static_cast<std::int64_t>(std::llround(value.Value() * double(kMSecsPerDay)));
  // Date takes the days truncated toward zero and Time the remainder of the absolute count, so
  // Time is never negative; for -1.5, msecs = -129600000 gives Date = DateDelta - 1 and Time =
  // 43200000, which is 12:00 on 29.12.1899. A value within half a millisecond below midnight
  // rounds to a full 86400000 and becomes the next day with Time 0.
  return {DateDelta + msecs / kMSecsPerDay, (msecs < 0 ? -msecs : msecs) % kMSecsPerDay};
}

// Days since 01.01.0001 (that day being 1) -> year, month, day.
void DaysToDate(std::int64_t days, int& year, int& month, int& day) {
  // Days up to 0 lie before 01.01.0001 and decode as year, month and day 0.
  if (days <= 0) {
    year = month = day = 0;
    return;
  }
  // Peels 400-, 100-, 4- and 1-year cycles off the zero-based day count, adding their years to y.
  std::int64_t t = days - 1;
  int y = 1;
  constexpr std::int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  y += int(t / d400) * 400;
  t %= d400;
  std::int64_t i = t / d100;
  std::int64_t dd = t % d100;
  // The last day of a 400-year cycle gives i == 4; clamping to 3 keeps it as the 36525th day of
  // the fourth century, and for t = 146096 this ends at year 400, dd = 365, which is 31 December.
  if (i == 4) {
    i = 3;
    dd += d100;
  }
  y += int(i) * 100;
  y += int(dd / d4) * 4;
  dd %= d4;
  i = dd / 365;
  dd %= 365;
  // Likewise the 1461st day of a four-year cycle gives i == 4 and becomes dd = 365, day 366 of the
  // leap fourth year.
  if (i == 4) {
    i = 3;
    dd += 365;
  }
  y += int(i);
  const int leap = IsLeapYear(y) ? 1 : 0;
  // The month comes from scanning the cumulative table, and the day is what remains plus 1.
  int m = 1;
  while (m < 12 && dd >= kDaysBeforeMonth[leap][m + 1]) ++m;
  year = y;
  month = m;
  day = int(dd - kDaysBeforeMonth[leap][m]) + 1;
}

}  // namespace

// NaN and infinities compare false here and so are never decodable.
bool IsDecodableDateTime(TDateTime value) { return std::fabs(value.Value()) < kMaxDecodableDays; }

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

int DaysInAMonth(int year, int month) {
  // A month out of 1..12 yields 0, so TryEncodeDate rejects every day for it.
  if (month < 1 || month > 12) return 0;
  static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  const int leap = IsLeapYear(year) ? 1 : 0;
  const std::int64_t y = year - 1;
  // Days since 01.01.0001 under the Gregorian leap rule, shifted by DateDelta; for 01.01.1900, y =
  // 1899 gives 693135 + 474 - 18 + 4 + 0 + 1 - 693594 = 2.
  const std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[leap][month] + day - DateDelta;
  date = TDateTime(double(days));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(SDateEncodeError);
  return d;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000) return false;
  // The largest count, 23:59:59.999, is 86399999 ms, well inside int.
  time = TDateTime(double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / double(kMSecsPerDay));
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
  // A time belongs to its day: before 30.12.1899 the fraction is subtracted.
  value = d.Value() < 0 ? TDateTime(d.Value() - t.Value()) : TDateTime(d.Value() + t.Value());
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime v;
  // The date is tried alone first only so that a bad date gets the date message; once it passes, a
  // failure of the combined call can only come from the time.
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError(SDateEncodeError);
  if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, v)) throw EConvertError(STimeEncodeError);
  return v;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) { DaysToDate(ToTimeStamp(date).Date, year, month, day); }

bool DecodeDateFully(TDateTime date, int& year, int& month, int& day, int& dow) {
  const TTimeStamp ts = ToTimeStamp(date);
  DaysToDate(ts.Date, year, month, day);
  // Day 1 (01.01.0001) is a Monday, so 30.12.1899, day 693594, gives 693594 % 7 + 1 = 7, Saturday;
  // days up to 0 get 0.
  dow = ts.Date <= 0 ? 0 : int(ts.Date % 7) + 1;
  // The flag says whether the decoded year is a leap year, and is false for the year 0 given to
  // days before 01.01.0001.
  return year > 0 && IsLeapYear(year);
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  std::int64_t t = ToTimeStamp(time).Time;
  msec = int(t % 1000);
  t /= 1000;
  sec = int(t % 60);
  t /= 60;
  min = int(t % 60);
  // Time stays below 86400000, so hour stays in 0..23.
  hour = int(t / 60);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime date) {
  const std::int64_t days = ToTimeStamp(date).Date;
  // The double modulo keeps the result in 1..7 for days before 01.01.0001, where % gives negative
  // remainders.
  return int(((days % 7) + 7) % 7) + 1;
}

int YearOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}

int MonthOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}

int DayOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

int HourOf(TDateTime value) { return int(ToTimeStamp(value).Time / 3600000); }
int MinuteOf(TDateTime value) { return int(ToTimeStamp(value).Time / 60000 % 60); }
int SecondOf(TDateTime value) { return int(ToTimeStamp(value).Time / 1000 % 60); }
int MilliSecondOf(TDateTime value) { return int(ToTimeStamp(value).Time % 1000); }

// Both go through ToTimeStamp, so they round to the millisecond just as the decoders do:
// 0.9999999999 gives DateOf 1 and TimeOf 0.
TDateTime DateOf(TDateTime value) { return TDateTime(double(ToTimeStamp(value).Date - DateDelta)); }
TDateTime TimeOf(TDateTime value) { return TDateTime(double(ToTimeStamp(value).Time) / double(kMSecsPerDay)); }

TDateTime QDateToDateTime(const QDate& date) {
  // Julian day numbers give an exact offset from 30.12.1899 for any QDate.
  return TDateTime(double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
  const double days = QDateToDateTime(value.date()).Value();
  const double time = double(value.time().msecsSinceStartOfDay()) / double(kMSecsPerDay);
  // Negative dates subtract the time, as TryEncodeDateTime does, so decoding gives back the same
  // day and time of day.
  return TDateTime(days < 0 ? days - time : days + time);
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  const TTimeStamp ts = ToTimeStamp(value);
  const QDate date = QDate(1899, 12, 30).addDays(ts.Date - DateDelta);
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ts.Time)));
}

TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
TDateTime Date() { return QDateToDateTime(QDate::currentDate()); }
TDateTime Time() { return TDateTime(double(QTime::currentTime().msecsSinceStartOfDay()) / double(kMSecsPerDay)); }

TDateTime IncMonth(TDateTime date, int months) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Months are counted from year 0 so that adding and clipping are plain integer steps: 31.01.2024
  // plus one month gives total 24289, ny 2024, nm 2 and nd = min(31, 29) = 29.
  const int total = y * 12 + (m - 1) + months;
  const int ny = total / 12;
  const int nm = total % 12 + 1;
  const int nd = std::min(d, DaysInAMonth(ny, nm));
  // EncodeDate raises EConvertError when the target year leaves 1..9999.
  const TDateTime newDate = EncodeDate(ny, nm, nd);
  const double time = TimeOf(date).Value();
  return TDateTime(newDate.Value() < 0 ? newDate.Value() - time : newDate.Value() + time);
}

TDateTime IncDay(TDateTime value, int days) { return TDateTime(value.Value() + days); }

std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
  const double days = std::fabs(a.Value() - b.Value());
  // The negated test also rejects NaN, and the bound keeps the llround product inside int64.
  if (!(days < kMaxDecodableDays)) throw EInvalidOp();
  return std::llround(days * double(kMSecsPerDay));
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }

// The distance is absolute, and part days are truncated, so 1.9 days gives 1.
int DaysBetween(TDateTime a, TDateTime b) { return int(MilliSecondsBetween(a, b) / kMSecsPerDay); }
