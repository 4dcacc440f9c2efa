// TDateTime: days since 30.12.1899, encoding and decoding, the runtime's date patterns and the
// readers of dd.mm.yyyy and hh:nn:ss text.
#include "system/DateTime.h"

#include "system/Exceptions.h"

#include <QDate>
#include <gtest/gtest.h>

#include <cmath>

TEST(DateTime, KnownDayNumbers) {
  const struct {
    int Y, M, D;
    double Value;
  } cases[] = {
      {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
      {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  // 1900-03-01 is 61 because 1900 has no 29 February: 2 for 1 January, plus 31 and 28 days.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.Y, c.M, c.D).Value(), c.Value) << c.Y << "-" << c.M << "-" << c.D;
    int y, m, d;
    // The decoded parts are joined into one number such as 20240229, so a failure prints a single
    // readable value.
    DecodeDate(TDateTime(c.Value), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D) << c.Value;
  }
  // The time of day is the fraction of a day: 12:00 is half of one, 6:00 a quarter.
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Value(), 0.5);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0).Value(), 0.25);
}

TEST(DateTime, EveryDayRoundTrips) {
  // Every seventh day from 01.01.0001 to 31.12.9999 is about 521,700 days, and every month of
  // every year is still met at least four times; ASSERT stops at the first mismatch.
  for (int day = -693593; day <= 2958465; day += 7) {
    int y, m, d;
    DecodeDate(TDateTime(day), y, m, d);
    ASSERT_DOUBLE_EQ(EncodeDate(y, m, d).Value(), day) << day;
    // Qt's calendar must give the same day number as EncodeDate for the decoded parts.
    ASSERT_EQ(QDateToDateTime(QDate(y, m, d)).Value(), day) << day;
  }
}

TEST(DateTime, InvalidPartsRaise) {
  try {
    // 2023 has no 29 February, so the encoder must raise EConvertError with the text checked
    // below.
    EncodeDate(2023, 2, 29);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Invalid argument to date encode"));
  }
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  // Year 0 is refused: day numbers start at 01.01.0001.
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  // Hours run 0..23 and minutes 0..59, so 24 and 60 raise.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
  TDateTime t;
  EXPECT_TRUE(TryEncodeDate(1900, 2, 28, t));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, t));  // 1900 is no leap year
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, t));
}

TEST(DateTime, DecodingRoundsToTheMillisecond) {
  int y, m, d, h, n, s, z;
  // 0.99999999999 is under a millisecond before day 1, so rounding carries into 31.12.1899 at
  // 00:00:00.000.
  DecodeDateTime(TDateTime(0.99999999999), y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991231);
  EXPECT_EQ(h + n + s + z, 0);
  // Before 30.12.1899 the fraction still counts forward from the day's midnight.
  DecodeDateTime(TDateTime(-1.25), y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  const TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  DecodeTime(v, h, n, s, z);
  // The parts are packed as hhnnsszzz, 70809045 here, so one comparison checks all four.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 7 * 10000000 + 8 * 100000 + 9 * 1000 + 45);
  // DayOfWeek counts Sunday as 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);  // Sunday
}

TEST(DateTime, ValuesThatAreNoMomentRaiseInsteadOfDecodingGarbage) {
  // 1e300 and NaN are no moment: formatting raises EInvalidOp rather than decoding a date.
  EXPECT_THROW(FormatDateTime(QStringLiteral("dd.mm.yyyy"), TDateTime(1e300)), EInvalidOp);
  EXPECT_THROW(DateToStr(TDateTime(std::nan(""))), EInvalidOp);
  // Before 01.01.0001 there is no calendar date, but formatting must not fail on names.
  EXPECT_NO_THROW(FormatDateTime(QStringLiteral("dddd mmmm"), TDateTime(-800000)));
}

TEST(DateTime, FormatDateTimePatterns) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  const TDateTime evening = EncodeDateTime(2024, 3, 5, 19, 0, 0, 0);
  const struct {
    const char* Format;
    TDateTime Value;
    const char* Expected;
  } cases[] = {
      {"dd.mm.yyyy", v, "05.03.2024"},
      {"d.m.yy", v, "5.3.24"},
      {"hh:nn:ss", v, "07:08:09"},
      {"h:n:s", v, "7:8:9"},
      {"hh:mm", v, "07:08"},          // m after h means minutes
      {"hh dd mm", v, "07 05 03"},    // ...but not once another token came between
      {"zzz", v, "045"},
      {"z", v, "45"},
      {"yyyy/mm/dd", v, "2024.03.05"},  // '/' is the date separator
      {"dddd", v, "вторник"},
      {"ddd", v, "Вт"},
      {"mmmm", v, "Март"},
      {"mmm", v, "мар"},
      {"ddddd", v, "05.03.2024"},
      {"c", v, "05.03.2024 7:08:09"},
      {"c", EncodeDate(2024, 3, 5), "05.03.2024"},
      {"t", v, "7:08"},
      {"tt", v, "7:08:09"},
      {"'Дата:' dd", v, "Дата: 05"},
      {"\"mm\" mm", v, "mm 03"},
      {"hh:nn am/pm", v, "07:08 am"},
      {"h AM/PM", evening, "7 PM"},
      {"h a/p", EncodeTime(0, 30, 0, 0), "12 a"},
      {"", v, "05.03.2024 7:08:09"},
  };
  // An empty pattern formats like "c": date, then time, and the time is left out at midnight.
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(String::fromUtf8(c.Format), c.Value), String::fromUtf8(c.Expected)) << c.Format;
  EXPECT_EQ(DateToStr(v), QStringLiteral("05.03.2024"));
  EXPECT_EQ(TimeToStr(v), QStringLiteral("7:08:09"));
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
}

TEST(DateTime, ReadingDates) {
  // The year is taken when the test runs, because "5.3" takes the current year.
  const int thisYear = QDate::currentDate().year();
  const struct {
    const char* Text;
    bool Ok;
    int Y, M, D;
  } cases[] = {
      {"05.03.2024", true, 2024, 3, 5},
      {"5.3.2024", true, 2024, 3, 5},
      {" 5.3.2024 ", true, 2024, 3, 5},
      {"29.02.2024", true, 2024, 2, 29},
      {"5.3", true, thisYear, 3, 5},
      {"31.02.2024", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"05/03/2024", false, 0, 0, 0},
      {"2024-03-05", false, 0, 0, 0},
      {"05.03.2024 x", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TDateTime v;
    // Only day.month[.year] with points is read: slashes, ISO order and text after the date all
    // fail.
    EXPECT_EQ(TryStrToDate(String::fromUtf8(c.Text), v), c.Ok) << c.Text;
    if (c.Ok) EXPECT_EQ(v, EncodeDate(c.Y, c.M, c.D)) << c.Text;
  }
  try {
    StrToDate(QStringLiteral("31.02.2024"));
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The message quotes the text that failed.
    EXPECT_EQ(e.GetMessage(), QStringLiteral("'31.02.2024' is not a valid date"));
  }
}

TEST(DateTime, TwoDigitYearsFallInAHundredYearWindow) {
  // Two-digit years land within the 100 years that start 50 years before the current year.
  const int thisYear = QDate::currentDate().year();
  for (int yy : {0, 24, 49, 50, 75, 99}) {
    // arg(yy, 2, 10, '0') writes 0 as "00" and 24 as "24".
    const TDateTime v = StrToDate(QStringLiteral("01.01.%1").arg(yy, 2, 10, QLatin1Char('0')));
    const int year = YearOf(v);
    EXPECT_EQ(year % 100, yy);
    // The century is chosen so that the year falls inside [thisYear - 50, thisYear + 50).
    EXPECT_GE(year, thisYear - 50);
    EXPECT_LT(year, thisYear + 50);
  }
}

TEST(DateTime, ReadingDatesWithTimes) {
  EXPECT_EQ(StrToDateTime(QStringLiteral("05.03.2024 07:08:09")), EncodeDateTime(2024, 3, 5, 7, 8, 9, 0));
  EXPECT_EQ(StrToDateTime(QStringLiteral("05.03.2024 7:08")), EncodeDateTime(2024, 3, 5, 7, 8, 0, 0));
  EXPECT_EQ(StrToDateTime(QStringLiteral("05.03.2024")), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime(QStringLiteral("12:30")), EncodeTime(12, 30, 0, 0));
  // AM/PM is read as well: 7 PM is 19:00.
  EXPECT_EQ(StrToTime(QStringLiteral("7 PM")), EncodeTime(19, 0, 0, 0));
  TDateTime v;
  // A bare number is no time: "7" without AM/PM fails.
  EXPECT_FALSE(TryStrToTime(QStringLiteral("7"), v));
  EXPECT_FALSE(TryStrToDateTime(QStringLiteral("05.03.2024 25:00"), v));
  try {
    StrToDateTime(QStringLiteral("05.03.2024 25:00"));
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("'05.03.2024 25:00' is not a valid date and time"));
  }
  // What the program writes it reads back.
  for (const TDateTime t : {EncodeDateTime(2023, 12, 31, 23, 59, 59, 0), EncodeDate(1950, 6, 1),
                            EncodeDateTime(1899, 12, 29, 6, 0, 0, 0)})
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t) << DateTimeToStr(t).toStdString();
}

TEST(DateTime, IncMonthClipsToTheMonthsLastDay) {
  // 31 January plus one month would be 31 February, so the day is clipped to 29 in the leap year
  // 2024.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
  // Thirteen months back from 31.03.2023 is February 2022, clipped to its 28 days.
  EXPECT_EQ(IncMonth(EncodeDate(2023, 3, 31), -13), EncodeDate(2022, 2, 28));
  // The time of day is kept, and December plus one month moves into the next year.
  EXPECT_EQ(IncMonth(EncodeDateTime(2023, 12, 15, 10, 0, 0, 0), 1), EncodeDateTime(2024, 1, 15, 10, 0, 0, 0));
}

TEST(DateTime, QtConversionsAndTheClock) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  EXPECT_EQ(DateTimeToQDateTime(v), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45)));
  EXPECT_EQ(QDateTimeToDateTime(DateTimeToQDateTime(v)), v);
  // Date() holds no time of day: its value equals its own whole part.
  EXPECT_EQ(Date().Value(), double(qint64(Date().Value())));
  // Now() and Qt's clock are read a moment apart, so only a gap under a day is asked for.
  const double drift = Now().Value() - QDateTimeToDateTime(QDateTime::currentDateTime()).Value();
  EXPECT_LT(std::abs(drift), 1.0);  // generous: only the epoch and the unit are checked
}
