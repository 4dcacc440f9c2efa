// Dates and times on their way into and out of the native buffers: a day count the 32-bit buffer
// holds comes back unchanged, one it does not hold raises the dataset's conversion error (never a
// cast out of range), and a time stamp takes only the years it is read back with.
#include "TestLink.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "system/DateTime.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The first and the last whole day a date buffer holds: the buffer counts from 01.01.0001.
constexpr double kFirstDay = double(INT32_MIN) - DateDelta;
constexpr double kLastDay = double(INT32_MAX) - DateDelta;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TDateTable {
  explicit TDateTable(std::vector<Variant> row = {Null(), Null(), Null()}) {
    Data.SetName(QStringLiteral("Dates"));
    Data.AddColumn(QStringLiteral("D"), ftDate);
    Data.AddColumn(QStringLiteral("Tm"), ftTime);
    Data.AddColumn(QStringLiteral("DT"), ftDateTime);
    Data.AddRow(std::move(row));
    Data.Open();
  }
  TField* F(const char* name) { return Data.FieldByName(QString::fromLatin1(name)); }
  TVectorDataSet Data;
};

// What the buffer gives back for the value, or the error's text when the conversion raised.
std::optional<double> ThroughBuffer(TField* field, double value, String& error) {
  try {
    return TDataSet::DateTimeThroughBuffer(field, value);
  } catch (const EDatabaseError& e) {
    error = e.GetMessage();
    return std::nullopt;
  }
}

}  // namespace

// The date and time buffers hold a day count of 32 bits; the date-time buffer counts
// milliseconds in a double and holds every finite value.
TEST(DateConversion, DayCountsAtAndBeyondTheBufferEdges) {
  TDateTable t;
  struct TCase {
    const char* Name;
    double Value;
    bool Held;      // the date and the time buffers hold it
    double Date;    // what the date buffer gives back
    double Time;    // what the time buffer gives back
  } cases[] = {
      {"just below -2^31", -2147483649.0, true, -2147483649.0, 0},
      {"-2^31, a quarter past", -2147483648.25, true, -2147483648.0, 0.25},
      {"last day", kLastDay, true, kLastDay, 0},
      {"last day, noon", kLastDay + 0.5, true, kLastDay, 0.5},
      {"day after the last", kLastDay + 1, false, 0, 0},
      {"first day", kFirstDay, true, kFirstDay, 0},
      {"first day, noon", kFirstDay - 0.5, true, kFirstDay, 0.5},
      {"day before the first", kFirstDay - 1, false, 0, 0},
      {"2^31", 2147483648.0, false, 0, 0},
      {"no calendar date", 1e11, false, 0, 0},
      {"no calendar date, negative", -1e11, false, 0, 0},
      {"far beyond any date", 1e300, false, 0, 0},
      {"infinite", kInf, false, 0, 0},
      {"infinite, negative", -kInf, false, 0, 0},
      {"not a number", std::nan(""), false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* name : {"D", "Tm"}) {
      String error;
      const std::optional<double> back = ThroughBuffer(t.F(name), c.Value, error);
      EXPECT_EQ(back.has_value(), c.Held) << name;
      if (back && c.Held)
        EXPECT_EQ(*back, name[0] == 'D' ? c.Date : c.Time) << name;
      else if (!back)
        EXPECT_TRUE(error.contains(QStringLiteral("не является датой"))) << name << ": " << error.toStdString();
    }
    if (!std::isfinite(c.Value)) continue;
    String error;
    const std::optional<double> back = ThroughBuffer(t.F("DT"), c.Value, error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_NEAR(*back, c.Value, std::fabs(c.Value) * 1e-15);
  }
}

// A buffer filled by a dataset with the lowest day count it can hold reads back without the
// day offset overflowing an int.
TEST(DateConversion, LowestStoredDayCountReadsBack) {
  TDateTable t;
  for (std::int32_t count : {INT32_MIN, INT32_MIN + 1, INT32_MIN + DateDelta - 1, INT32_MAX}) {
    TDateTimeRec native{};
    native.Date = count;
    double value = 0;
    t.Data.DataConvert(t.F("D"), &native, &value, false);
    EXPECT_EQ(value, double(count) - DateDelta) << count;
  }
}

// The field's own read of a stored value goes through the native buffer: a day just below -2^31
// comes back whole, one the buffer cannot hold raises the error that names the field and table.
TEST(DateConversion, StoredDaysReadThroughTheNativeBuffer) {
  TDateTable t({Variant(TDateTime(-2147483649.0)), Variant(TDateTime(-2147483649.25)), Null()});
  TDateTimeRec native{};
  ASSERT_TRUE(t.F("D")->GetData(&native));
  EXPECT_EQ(native.Date, -2147483649LL + DateDelta);
  ASSERT_TRUE(t.F("Tm")->GetData(&native));
  EXPECT_EQ(native.Time, 6 * 3600 * 1000);

  TDateTable beyond({Variant(TDateTime(kFirstDay - 1)), Null(), Null()});
  try {
    beyond.F("D")->GetData(&native);
    FAIL() << "a day the buffer cannot hold was converted";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("\"D\""))) << e.GetMessage().toStdString();
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("\"Dates\""))) << e.GetMessage().toStdString();
  }
}

TEST(DateConversion, TimeStampTakesTheYearsItIsReadBackWith) {
  struct TCase {
    const char* Name;
    double Value;
    bool Held;
  } cases[] = {
      {"first day of year 1", EncodeDate(1, 1, 1).Value(), true},
      {"last moment of year 9999", EncodeDateTime(9999, 12, 31, 23, 59, 59, 999).Value(), true},
      {"a day before year 1", EncodeDate(1, 1, 1).Value() - 1, false},
      {"year 10000", EncodeDate(9999, 12, 31).Value() + 1, false},
      {"year 40000 (beyond 16 bits)", 13908000.0, false},
      {"no calendar date", 1e11, false},
      {"not a number", std::nan(""), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSQLTimeStamp stamp;
    String error;
    try {
      stamp = DateTimeToSQLTimeStamp(TDateTime(c.Value));
    } catch (const EDatabaseError& e) {
      error = e.GetMessage();
    }
    if (!c.Held) {
      EXPECT_EQ(error, String::fromUtf8(DBConsts::SInvalidSqlTimeStamp)) << "the conversion itself refuses it";
      continue;
    }
    EXPECT_EQ(error, String());
    EXPECT_EQ(SQLTimeStampToDateTime(stamp).Value(), c.Value);
  }
}
