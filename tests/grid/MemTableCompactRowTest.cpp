// Records whose every value is in its field's usual form (a native number or date, a text of the
// field's type in code page 1251), posted or loaded, keep their rows without state bytes. A value of any other form
// written into such a record (Null, Empty, a value kept aside, a text in UTF-8 or of another
// type, a text too long for the record's chunk) makes it take its states back: every value then
// reads back as stored, by the values and by the row readers of sorts and filters, and so after
// the usual value comes back, after a cancelled edit and after copying rows between records of
// both forms.
#include "MemTableDataTestSupport.h"
#include "grid/memtable/MemTableDataEhRowRead.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

enum : int { kInt, kFloat, kDate, kStr, kWide, kBool, kCurr, kFieldCount };

struct TTable {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TTable() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Int");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Float");
    AddDataField(s, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, ftDate, "Date");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Str")->SetSize(4000);
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftWideString, "Wide")->SetSize(40);
    AddDataField(s, &CreateDataFieldOf<TMTBooleanDataFieldEh>, ftBoolean, "Bool");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftCurrency, "Curr");
  }
  // Records are made as bulk loads make them (NewRecord, its values, FetchRecord) when set.
  bool Fetched = false;
  // A record made the way appended and loaded records are, from the list's draft, or loaded.
  TMemoryRecordEh* Made(const std::vector<Variant>& values) {
    if (Fetched) {
      TMemoryRecordEh* rec = List->NewRecord();
      for (int i = 0; i < kFieldCount; i++)
        rec->SetDataValue(i, dvvValueEh, values[static_cast<std::size_t>(i)]);
      List->FetchRecord(rec);
      return rec;
    }
    TMemoryRecordEh* draft = List->DraftRecord();
    for (int i = 0; i < kFieldCount; i++)
      draft->Data()[i] = values[static_cast<std::size_t>(i)];
    TMemoryRecordEh* rec = List->NewRecord(*draft);
    List->AddRecord(rec);
    return rec;
  }
};

// Values in each field's usual form: the dataset hands a string field Unicode strings.
std::vector<Variant> Usual(int n) {
  return {Variant(40 + n),
          Variant(2.5 * n),
          Variant(TDateTime(45000.0 + n)),
          Variant(QStringLiteral("Запись %1, Record").arg(n)),
          Variant(QStringLiteral("широкий %1").arg(n)).AsType(varOleStr),
          Variant(n % 2 == 0),
          Variant(Currency::FromRaw(31415 + n))};
}

// Every value reads back as expected, and the row readers give what the values give.
::testing::AssertionResult Holds(const TMemoryRecordEh* rec, const std::vector<Variant>& expected) {
  for (int i = 0; i < kFieldCount; i++) {
    const Variant& want = expected[static_cast<std::size_t>(i)];
    if (auto same = SameValue(want, rec->Value(i)); !same)
      return same << " in field " << i;
    const TRowValueEh v = TRowReaderEh::Read(rec, i);
    String scratch;
    bool agrees = true;
    switch (v.Kind) {
      case rvNullEh: agrees = want.IsNull(); break;
      case rvEmptyEh: agrees = want.IsEmpty(); break;
      case rvTextEh: agrees = v.Type == want.VarType() && TRowReaderEh::Text(v, scratch) == want.ToString(); break;
      case rvIntegerEh: case rvBooleanEh: case rvCurrencyEh: agrees = v.Type == want.VarType(); break;
      case rvRealEh: agrees = v.Type == want.VarType() && v.Real == want.ToDouble(); break;
      default: break;  // read the general way
    }
    if (!agrees)
      return ::testing::AssertionFailure() << "the row reader differs in field " << i;
  }
  return ::testing::AssertionSuccess();
}

String Long() { return QStringLiteral("длинный текст ").repeated(200); }

}  // namespace

// A value of another form goes into a compact record, then the usual value comes back.
TEST(MemTableCompactRow, ValuesOfAnotherFormExpandTheRowAndReadBack) {
  struct TCase {
    const char* Name;
    int Field;
    Variant Value;
  };
  const TCase cases[] = {
      {"Null number", kInt, Null()},
      {"Empty date", kDate, Variant()},
      {"integer into a float field (kept aside)", kFloat, Variant(3)},
      {"date with a fraction (kept aside)", kDate, Variant(TDateTime(45000.5))},
      {"text outside code page 1251", kStr, Variant(QStringLiteral("Ωμέγα 日本"))},
      {"text of another type", kStr, Variant(QStringLiteral("abc")).AsType(varString)},
      {"Null text before another text", kStr, Null()},
      {"Null last text", kWide, Null()},
      {"usual text too long for the record", kStr, Variant(Long())},
      {"Null boolean", kBool, Null()},
  };
  for (bool fetched : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (fetched ? ", fetched" : ", posted"));
      TTable t;
      t.Fetched = fetched;
      std::vector<Variant> values = Usual(1);
      TMemoryRecordEh* rec = t.Made(values);
      TMemoryRecordEh* neighbour = t.Made(Usual(2));
      ASSERT_TRUE(Holds(rec, values));
      EXPECT_EQ(rec->GetUpdateStatus(), usUnmodified);
      EXPECT_EQ(t.List->GetRec(0), rec);
      rec->Data()[c.Field] = c.Value;
      values[static_cast<std::size_t>(c.Field)] = c.Value;
      EXPECT_TRUE(Holds(rec, values));
      // A second value of another form in another field, then the first field's usual value back.
      const int other = c.Field == kStr ? kWide : kStr;
      rec->Data()[other] = Null();
      values[static_cast<std::size_t>(other)] = Null();
      EXPECT_TRUE(Holds(rec, values));
      rec->Data()[c.Field] = Usual(3)[static_cast<std::size_t>(c.Field)];
      values[static_cast<std::size_t>(c.Field)] = Usual(3)[static_cast<std::size_t>(c.Field)];
      EXPECT_TRUE(Holds(rec, values));
      EXPECT_TRUE(Holds(neighbour, Usual(2)));
    }
  }
}

// A record filled value by value (its texts growing and shrinking in place while it is new) holds
// every value once it is added, whichever way it is added, and so do its neighbours.
TEST(MemTableCompactRow, RecordsFilledValueByValueHoldTheirValuesOnceAdded) {
  enum TAdd { kFetch, kAppend, kInsertFirst };
  std::vector<Variant> longText = Usual(4);
  longText[kStr] = Variant(Long());
  std::vector<Variant> otherForms = Usual(5);
  otherForms[kStr] = Variant(QStringLiteral("Ωμέγα 日本"));
  otherForms[kWide] = Null();
  std::vector<Variant> noTexts = Usual(6);
  noTexts[kStr] = Null();
  noTexts[kWide] = Variant(QString()).AsType(varOleStr);
  for (TAdd how : {kFetch, kAppend, kInsertFirst}) {
    const std::pair<const char*, std::vector<Variant>> sets[] = {
        {"usual", Usual(1)}, {"long text", longText}, {"other forms", otherForms}, {"no texts", noTexts}};
    for (const auto& [name, values] : sets) {
      SCOPED_TRACE(std::to_string(how) + ", " + name);
      TTable t;
      TMemoryRecordEh* before = t.Made(Usual(2));
      TMemoryRecordEh* rec = t.List->NewRecord();
      // The texts are written long first, then as they are meant to be.
      rec->SetDataValue(kStr, dvvValueEh, Variant(Long()));
      rec->SetDataValue(kWide, dvvValueEh, Variant(QStringLiteral("широкий текст")).AsType(varOleStr));
      for (int i = 0; i < kFieldCount; i++)
        rec->SetDataValue(i, dvvValueEh, values[static_cast<std::size_t>(i)]);
      ASSERT_TRUE(Holds(rec, values));
      if (how == kFetch)
        t.List->FetchRecord(rec);
      else if (how == kAppend)
        t.List->AddRecord(rec);
      else
        t.List->InsertRecord(0, rec);
      EXPECT_TRUE(Holds(rec, values));
      EXPECT_EQ(t.List->GetRec(how == kInsertFirst ? 0 : 1), rec);
      EXPECT_EQ(rec->GetUpdateStatus(), usUnmodified);
      TMemoryRecordEh* after = t.Made(Usual(3));
      EXPECT_TRUE(Holds(before, Usual(2)));
      EXPECT_TRUE(Holds(after, Usual(3)));
      // Values of other forms still go in once the record is added.
      rec->Data()[kStr] = Variant(QStringLiteral("после"));
      std::vector<Variant> changed = values;
      changed[kStr] = Variant(QStringLiteral("после"));
      EXPECT_TRUE(Holds(rec, changed));
    }
  }
}

// An edit of a compact record that is cancelled gives back the row's values; rows are copied
// between a compact record and one with its states, both ways.
TEST(MemTableCompactRow, CancelAndCopiesKeepEveryValue) {
  for (bool fetched : {false, true}) {
    SCOPED_TRACE(fetched ? "fetched" : "posted");
    TTable t;
    t.Fetched = fetched;
    TMemoryRecordEh* compact = t.Made(Usual(1));
    std::vector<Variant> other = Usual(2);
    other[kInt] = Null();
    other[kStr] = Variant(QStringLiteral("日本"));
    TMemoryRecordEh* full = t.Made(other);
    ASSERT_TRUE(Holds(full, other));

    compact->Edit();
    compact->SetDataValue(kStr, dvvValueEh, Variant(QStringLiteral("Ωμέγα")));
    compact->SetDataValue(kFloat, dvvValueEh, Null());
    compact->Cancel();
    EXPECT_TRUE(Holds(compact, Usual(1)));

    compact->RefreshRecord(full);
    EXPECT_TRUE(Holds(compact, other));
    TMemoryRecordEh* second = t.Made(Usual(5));
    full->RefreshRecord(second);
    EXPECT_TRUE(Holds(full, Usual(5)));
    full->Data()[kWide] = Null();
    std::vector<Variant> expected = Usual(5);
    expected[kWide] = Null();
    EXPECT_TRUE(Holds(full, expected));
    EXPECT_TRUE(Holds(second, Usual(5)));
  }
}
