// Dates written into an in-memory table at and beyond what its date, time and time-stamp fields
// hold (an import with "All" writes whatever its source gives): a value the field holds is
// stored and read back, one it does not hold raises the dataset's conversion error and leaves
// the record as it was.
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableEh.h"
#include "system/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kFirstDay = double(INT32_MIN) - DateDelta;
constexpr double kLastDay = double(INT32_MAX) - DateDelta;

std::unique_ptr<TMemTableEh> MakeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->SetName(QStringLiteral("Dates"));
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("Tm"), ftTime);
  t->GetFieldDefs()->Add(QStringLiteral("TS"), ftTimeStamp);
  t->CreateDataSet();
  return t;
}

// The error text of setting the field, empty when it was set.
String SetError(TField* field, double value) {
  try {
    field->SetAsVariant(Variant(TDateTime(value)));
  } catch (const EDatabaseError& e) {
    return e.GetMessage();
  }
  return String();
}

}  // namespace

TEST(MemTableDateEdges, ValuesAtAndBeyondWhatTheFieldsHold) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    double Value;
    bool DateHeld;   // the date and time fields hold it
    double Date;     // the date field's value back
    double Time;     // the time field's value back
    bool StampHeld;  // the time-stamp field holds it
  } cases[] = {
      {"an ordinary day", 45000.75, true, 45000, 0.75, true},
      {"just below -2^31", -2147483649.0, true, -2147483649.0, 0, false},
      {"first day", kFirstDay, true, kFirstDay, 0, false},
      {"day before the first", kFirstDay - 1, false, 0, 0, false},
      {"last day, noon", kLastDay + 0.5, true, kLastDay, 0.5, false},
      {"day after the last", kLastDay + 1, false, 0, 0, false},
      {"first day of year 1", EncodeDate(1, 1, 1).Value(), true, EncodeDate(1, 1, 1).Value(), 0, true},
      {"year 10000", EncodeDate(9999, 12, 31).Value() + 1, true, EncodeDate(9999, 12, 31).Value() + 1, 0, false},
      {"no calendar date", 1e11, false, 0, 0, false},
      {"infinite", -inf, false, 0, 0, false},
      {"not a number", nan, false, 0, 0, false},
  };
  auto t = MakeTable();
  TField* date = t->FieldByName(QStringLiteral("D"));
  TField* time = t->FieldByName(QStringLiteral("Tm"));
  TField* stamp = t->FieldByName(QStringLiteral("TS"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    t->Append();
    const String dateError = SetError(date, c.Value);
    const String timeError = SetError(time, c.Value);
    const String stampError = SetError(stamp, c.Value);
    if (c.DateHeld) {
      EXPECT_EQ(dateError, String());
      EXPECT_EQ(timeError, String());
      EXPECT_EQ(date->GetAsDateTime().Value(), c.Date);
      EXPECT_NEAR(time->GetAsDateTime().Value(), c.Time, 1e-9);
    } else {
      EXPECT_TRUE(dateError.contains(QStringLiteral("поля \"D\""))) << dateError.toStdString();
      EXPECT_TRUE(timeError.contains(QStringLiteral("поля \"Tm\""))) << timeError.toStdString();
      EXPECT_TRUE(date->IsNull()) << "nothing of the value was stored";
      EXPECT_TRUE(time->IsNull());
    }
    if (c.StampHeld) {
      EXPECT_EQ(stampError, String());
      EXPECT_NEAR(stamp->GetAsDateTime().Value(), c.Value, 1e-9);
    } else {
      EXPECT_EQ(stampError, String::fromUtf8(DBConsts::SInvalidSqlTimeStamp));
      EXPECT_TRUE(stamp->IsNull());
    }
    t->Cancel();
  }
}
