// Packed rows of the in-memory table's records: every value comes back with exactly the type
// and contents it was stored with (Null and Empty apart, texts in and out of code page 1251,
// number extremes, values of a type the field does not hold natively), neighbours keep their
// values while a text grows and shrinks, old and pre-edit values restore rows exactly, and
// records made before a change of the structure keep reading their own values.
#include "MemTableDataTestSupport.h"
#include "classes/Streams.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableDataEhRowRead.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

enum : int { kSmall, kInt, kLarge, kBool, kFloat, kCurr, kDate, kStr, kWide, kVar, kFieldCount };

// A container with one field of each stored kind, in the order of the enumeration above.
struct TTable {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TTable() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftSmallint, "Small");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Int");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftLargeint, "Large");
    AddDataField(s, &CreateDataFieldOf<TMTBooleanDataFieldEh>, ftBoolean, "Bool");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Float");
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftCurrency, "Curr");
    AddDataField(s, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, ftDate, "Date");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Str")->SetSize(40);
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftWideString, "Wide")->SetSize(40);
    AddDataField(s, &CreateDataFieldOf<TMTVariantDataFieldEh>, ftVariant, "Var");
  }
};

Variant Typed(const String& text, TVarType type) { return Variant(text).AsType(type); }

// The values every field holds before a case writes its own: texts in the text fields, so that
// a case's text replaces one (longer or shorter) between other texts.
std::vector<Variant> Neighbours() {
  return {Variant(short(7)),    Variant(42),
          Variant(123456789012LL), Variant(true),
          Variant(2.5),         Variant(Currency::FromRaw(31415)),
          Variant(TDateTime(45000.5)), Typed(QStringLiteral("сосед Neighbour"), varString),
          Typed(QStringLiteral("широкий wide"), varOleStr), Variant(QStringLiteral("вариант"))};
}

}  // namespace

// Each value is written over a neighbour value into a full record and written back again: it
// reads back as stored, and every other field keeps its own value throughout.
TEST(MemTableRow, ValuesComeBackExactlyAndNeighboursStay) {
  struct TCase {
    const char* Name;
    int Field;
    Variant Value;
  };
  const TCase cases[] = {
      {"smallint extremes", kSmall, Variant(short(SHRT_MIN))},
      {"smallint max", kSmall, Variant(short(SHRT_MAX))},
      {"integer min", kInt, Variant(INT_MIN)},
      {"largeint min", kLarge, Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::min()))},
      {"largeint max", kLarge, Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::max()))},
      {"false", kBool, Variant(false)},
      {"tiny float", kFloat, Variant(std::numeric_limits<double>::denorm_min())},
      {"huge float", kFloat, Variant(-std::numeric_limits<double>::max())},
      {"currency max", kCurr, Variant(Currency::FromRaw(std::numeric_limits<std::int64_t>::max()))},
      {"currency min", kCurr, Variant(Currency::FromRaw(std::numeric_limits<std::int64_t>::min()))},
      {"date and time", kDate, Variant(TDateTime(-693593.25))},
      {"null integer", kInt, Null()},
      {"empty integer", kInt, Variant()},
      {"null text", kStr, Null()},
      {"empty (unassigned) text", kStr, Variant()},
      {"text of no characters", kStr, Variant(String())},
      {"text typed string", kStr, Typed(QStringLiteral("Ёлка и ёж №5"), varString)},
      {"text typed unicode", kStr, Variant(QStringLiteral("Ёлка и ёж №5"))},
      {"text typed wide", kStr, Typed(QStringLiteral("Ёлка"), varOleStr)},
      {"text outside the code page", kStr, Variant(QStringLiteral("Ωμέγα 日本 ÿ €"))},
      {"lone surrogate", kStr, Variant(String(QChar(0xD800)) + QStringLiteral("x"))},
      {"byte-order mark first", kStr, Variant(String(QChar(0xFEFF)) + QStringLiteral("x"))},
      {"unmapped 1251 byte's character", kStr, Variant(String(QChar(0x0098)) + QStringLiteral("?"))},
      {"text of 300 characters", kStr, Variant(QStringLiteral("абв").repeated(100))},
      {"text of 60,000 characters", kWide, Variant(QStringLiteral("日本").repeated(30000))},
      {"text in an integer field", kInt, Variant(QStringLiteral("not a number"))},
      {"integer in a text field", kStr, Variant(5)},
      {"integer beyond a smallint", kSmall, Variant(70000)},
      {"float in a date field", kDate, Variant(1.5)},
      {"double in a variant field", kVar, Variant(0.25)},
      {"null in a variant field", kVar, Null()},
      {"largeint in a variant field", kVar, Variant(-5LL)},
  };
  TTable t;
  const std::vector<Variant> neighbours = Neighbours();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryRecordEh* r = t.List->NewRecord();
    for (int i = 0; i < kFieldCount; i++)
      r->Data()[i] = neighbours[i];
    r->Data()[c.Field] = c.Value;
    for (int i = 0; i < kFieldCount; i++)
      EXPECT_TRUE(SameValue(i == c.Field ? c.Value : neighbours[i], r->Value(i))) << "field " << i;
    t.List->AddRecord(r);
    EXPECT_TRUE(SameValue(c.Value, t.List->GetValue(r->GetIndex(), c.Field)));
    r->Data()[c.Field] = neighbours[c.Field];
    for (int i = 0; i < kFieldCount; i++)
      EXPECT_TRUE(SameValue(neighbours[i], r->Value(i))) << "field " << i << " after writing back";
  }
}

// Pre-edit values (Cancel) and old values (RevertRecord with cached updates) put back every
// value of the row exactly, Null, Empty, texts and values kept aside included.
TEST(MemTableRow, CancelAndRevertRestoreRowsExactly) {
  TTable t;
  t.List->SetCachedUpdates(true);
  std::vector<Variant> original = Neighbours();
  original[kInt] = Variant();
  original[kFloat] = Null();
  original[kStr] = Variant(QStringLiteral("日本 ahead of a longer neighbour"));
  original[kSmall] = Variant(QStringLiteral("aside"));
  TMemoryRecordEh* r = t.List->NewRecord();
  for (int i = 0; i < kFieldCount; i++)
    r->Data()[i] = original[i];
  t.List->AddRecord(r);
  t.List->MergeChangeLog();

  std::vector<Variant> changed = Neighbours();
  changed[kStr] = Variant(QStringLiteral("длинный ").repeated(40));
  changed[kWide] = Null();
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "revert");
    r->Edit();
    for (int i = 0; i < kFieldCount; i++)
      r->SetDataValue(i, dvvValueEh, changed[i]);
    if (cancel) {
      r->Cancel();
    } else {
      r->Post();
      EXPECT_EQ(r->GetUpdateStatus(), usModified);
      EXPECT_TRUE(SameValue(original[kStr], r->GetDataValue(kStr, dvvOldValueEh)));
      t.List->RevertRecord(r->GetIndex());
      EXPECT_EQ(r->GetUpdateStatus(), usUnmodified);
      EXPECT_EQ(r->ChangeLogIndex(), -1);
    }
    for (int i = 0; i < kFieldCount; i++)
      EXPECT_TRUE(SameValue(original[i], r->Value(i))) << "field " << i;
  }
}

// Records made before the structure changed keep their own values and count; records made
// after it store by the new fields.
TEST(MemTableRow, RecordsOutliveAChangeOfTheStructure) {
  TMemTableDataEh data(nullptr);
  TMTDataStructEh* s = data.GetDataStruct();
  TMTDataFieldEh* first = AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "A");
  AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "B")->SetSize(20);
  TRecordsListEh* list = data.GetRecordsList();
  TMemoryRecordEh* before = list->NewRecord();
  before->SetDataValue(0, dvvValueEh, Variant(17));
  before->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("до")));
  list->AddRecord(before);

  // The first field becomes a 64-bit integer and a third field (a float) is added.
  first->AssignDataType(ftLargeint);
  AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "C");
  TMemoryRecordEh* after = list->NewRecord();
  after->SetDataValue(0, dvvValueEh, Variant(1LL << 40));
  after->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("после")));
  after->SetDataValue(2, dvvValueEh, Variant(0.5));
  list->AddRecord(after);

  EXPECT_EQ(before->ValueCount(), 2);
  EXPECT_TRUE(SameValue(Variant(17), before->Value(0)));
  EXPECT_TRUE(SameValue(Variant(QStringLiteral("до")), before->Value(1)));
  EXPECT_EQ(after->ValueCount(), 3);
  EXPECT_TRUE(SameValue(Variant(1LL << 40), after->Value(0)));
  EXPECT_TRUE(SameValue(Variant(0.5), after->Value(2)));
  // The old record takes a value converted to the field's new type, and keeps that type.
  before->SetDataValue(0, dvvValueEh, Variant(1LL << 40));
  EXPECT_TRUE(SameValue(Variant(1LL << 40), before->Value(0)));
  EXPECT_TRUE(SameValue(Variant(QStringLiteral("до")), before->Value(1)));
}

// Date and time fields keep whole days and milliseconds in a narrow slot; every other value of
// such a field (a fraction of a day, a fraction of a millisecond, out of the slot's range, -0,
// not a number) still comes back bit for bit, and a neighbour date stays as it was.
TEST(MemTableRow, DatesAndTimesComeBackBitForBit) {
  TMemTableDataEh data(nullptr);
  TMTDataStructEh* s = data.GetDataStruct();
  for (TFieldType type : {ftDate, ftTime, ftDateTime})
    AddDataField(s, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, type, QStringLiteral("F%1").arg(int(type)));
  TRecordsListEh* list = data.GetRecordsList();
  struct TCase {
    const char* Name;
    double Value;
  };
  const TCase cases[] = {
      {"whole day", 45000},
      {"first day of the calendar", -693593},
      {"day with a fraction", 45000.5},
      {"a millisecond past noon", 0.5 + 1 / MSecsPerDay},
      {"finer than a millisecond", 0.5 + 0.1 / MSecsPerDay},
      {"negative time", -0.25},
      {"negative zero", -0.0},
      {"past a 32-bit day number", 3e9},
      {"past 32-bit milliseconds", 30},
      {"not a number", std::numeric_limits<double>::quiet_NaN()},
      {"infinity", std::numeric_limits<double>::infinity()},
  };
  TMemoryRecordEh* r = list->NewRecord();
  for (int field = 0; field < 3; field++)
    r->Data()[field] = Variant(TDateTime(1.0));
  list->AddRecord(r);
  for (const TCase& c : cases)
    for (int field = 0; field < 3; field++) {
      SCOPED_TRACE(std::string(c.Name) + ", field " + std::to_string(field));
      r->Data()[field] = Variant(TDateTime(c.Value));
      const Variant v = r->Value(field);
      ASSERT_EQ(v.VarType(), varDate);
      const double back = v.ToDouble();
      EXPECT_EQ(std::memcmp(&back, &c.Value, sizeof(double)), 0) << back << " instead of " << c.Value;
      const int other = (field + 1) % 3;
      EXPECT_TRUE(SameValue(Variant(TDateTime(1.0)), r->Value(other)));
      r->Data()[field] = Variant(TDateTime(1.0));
    }
}

// However a record was made (values set one by one, put together in the draft, read from the
// stored rows), a text that outgrows the room the record was made with, and shrinks back, keeps
// every other value, and the pre-edit values still put the row back exactly.
TEST(MemTableRow, TextsOutgrowAndShrinkBackIntoTheirRecord) {
  enum TMade { kOneByOne, kFromDraft, kReadBack };
  struct TCase {
    const char* Name;
    String From;
    String To;
  };
  const TCase cases[] = {
      {"short to long", QStringLiteral("ab"), QStringLiteral("длинный текст ").repeated(30)},
      {"long to short", QStringLiteral("длинный текст ").repeated(30), QStringLiteral("к")},
      {"none to 60,000 characters", String(), QStringLiteral("日本").repeated(30000)},
      {"code page to UTF-8 of the same length", QStringLiteral("абвгд"), QStringLiteral("ωψχφυ")},
  };
  const std::vector<Variant> neighbours = Neighbours();
  for (const TMade made : {kOneByOne, kFromDraft, kReadBack})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", made " + std::to_string(made));
      TTable t;
      std::vector<Variant> values = neighbours;
      values[kStr] = Variant(c.From);
      TMemoryRecordEh* r = nullptr;
      if (made == kOneByOne) {
        r = t.List->NewRecord();
        for (int i = 0; i < kFieldCount; i++)
          r->Data()[i] = values[i];
      } else {
        TMemoryRecordEh* draft = t.List->DraftRecord();
        for (int i = 0; i < kFieldCount; i++)
          draft->Data()[i] = values[i];
        r = t.List->NewRecord(*draft);
        for (int i = 0; i < kFieldCount; i++)
          EXPECT_TRUE(SameValue(Null(), draft->Value(i))) << "the draft is left all Null, field " << i;
      }
      t.List->AddRecord(r);
      if (made == kReadBack) {
        TMemoryStream stream;
        t.List->WriteData(&stream);
        stream.SetPosition(0);
        t.List->ReadData(&stream);
        ASSERT_EQ(t.List->GetCount(), 1);
        r = t.List->GetRec(0);
        values = r->Data().ToVector();  // what the stored rows give back is another test's matter
        values[kStr] = Variant(c.From);
      }
      r->Edit();
      r->SetDataValue(kStr, dvvValueEh, Variant(c.To));
      values[kStr] = Variant(c.To);
      for (int i = 0; i < kFieldCount; i++)
        EXPECT_TRUE(SameValue(values[i], r->Value(i))) << "field " << i;
      r->SetDataValue(kStr, dvvValueEh, Variant(c.From));
      r->SetDataValue(kStr, dvvValueEh, Variant(c.To));
      EXPECT_TRUE(SameValue(values[kStr], r->Value(kStr))) << "grown a second time";
      r->Cancel();
      values[kStr] = Variant(c.From);
      for (int i = 0; i < kFieldCount; i++)
        EXPECT_TRUE(SameValue(values[i], r->Value(i))) << "field " << i << " after cancel";
    }
}

// Records of many structures live side by side (more than a page of layout numbers): each
// keeps reading its own values by its own layout while the structure changes under it.
TEST(MemTableRow, RecordsOfManyStructuresKeepTheirLayouts) {
  TMemTableDataEh data(nullptr);
  TMTDataStructEh* s = data.GetDataStruct();
  TMTDataFieldEh* first = AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "A");
  AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "B")->SetSize(20);
  TRecordsListEh* list = data.GetRecordsList();
  const TFieldType types[] = {ftInteger, ftLargeint, ftFloat, ftSmallint};
  std::vector<TMemoryRecordEh*> recs;
  for (int i = 0; i < 300; i++) {
    first->AssignDataType(types[i % 4]);
    TMemoryRecordEh* draft = list->DraftRecord();
    draft->SetDataValue(0, dvvValueEh, Variant(i));
    draft->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("запись %1").arg(i)));
    TMemoryRecordEh* r = list->NewRecord(*draft);
    list->AddRecord(r);
    recs.push_back(r);
  }
  const TVarType varTypes[] = {varInteger, varInt64, varDouble, varSmallint};
  for (int i = 0; i < 300; i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameValue(Variant(i).AsType(varTypes[i % 4]), recs[i]->Value(0)));
    EXPECT_TRUE(SameValue(Variant(QStringLiteral("запись %1").arg(i)), recs[i]->Value(1)));
  }
}

namespace {

// A value that a field of these tests keeps in its row, natively or as a text, when the row's
// layout is made for the field's type.
Variant ValueFor(const TMTDataFieldEh* field) {
  switch (field->GetDataType()) {
    case ftSmallint: return Variant(short(-5));
    case ftInteger: return Variant(70000);
    case ftLargeint: return Variant(1LL << 40);
    case ftFloat: return Variant(2.5);
    case ftCurrency: return Variant(Currency::FromRaw(31415));
    case ftWideString: return Variant(QStringLiteral("текст Text")).AsType(varOleStr);
    default: return Variant(QStringLiteral("текст Text"));
  }
}

}  // namespace

// However the structure changes after records were made (a descriptor's type set, assigned or
// copied, a field added, removed, deleted, the whole structure built again), a record made next,
// through the draft, value by value or from a list of values, holds the new structure's fields
// in their new types, each kept in its row as the new type keeps it (read natively by the row
// readers of sorts and filters).
TEST(MemTableRow, RecordsMadeAfterAChangeOfTheStructureFollowIt) {
  struct TCase {
    const char* Name;
    std::function<void(TMTDataStructEh*)> Change;
  };
  auto numeric = [](TMTDataStructEh* s) { return static_cast<TMTNumericDataFieldEh*>(s->GetDataField(0)); };
  const TCase cases[] = {
      {"numeric type set", [&](TMTDataStructEh* s) { numeric(s)->SetNumericDataType(fdtFloatEh); }},
      {"data type assigned", [&](TMTDataStructEh* s) { numeric(s)->AssignDataType(ftLargeint); }},
      {"descriptor copied",
       [&](TMTDataStructEh* s) {
         TMTNumericDataFieldEh other(nullptr);
         other.AssignDataType(ftCurrency);
         other.SetFieldName(numeric(s)->GetFieldName());
         numeric(s)->Assign(&other);
       }},
      {"string type set",
       [](TMTDataStructEh* s) { static_cast<TMTStringDataFieldEh*>(s->GetDataField(1))->SetStringDataType(fdtWideStringEh); }},
      {"field added", [](TMTDataStructEh* s) { AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftSmallint, "D"); }},
      {"field removed", [](TMTDataStructEh* s) { s->RemoveField(s->GetDataField(1)); }},
      {"field deleted", [](TMTDataStructEh* s) { delete s->GetDataField(0); }},
      {"built again",
       [](TMTDataStructEh* s) {
         s->Clear();
         AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "A")->SetSize(20);
         AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "B");
         AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "C");
       }},
  };
  enum TMade { kDraft, kOneByOne, kOfValues };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemTableDataEh data(nullptr);
    TMTDataStructEh* s = data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "A");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "B")->SetSize(20);
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "C");
    TRecordsListEh* list = data.GetRecordsList();
    auto make = [&](TMade how) {
      std::vector<Variant> values;
      for (int i = 0; i < s->GetCount(); i++)
        values.push_back(ValueFor(s->GetDataField(i)));
      TMemoryRecordEh* rec = nullptr;
      if (how == kDraft) {
        TMemoryRecordEh* draft = list->DraftRecord();
        for (int i = 0; i < s->GetCount(); i++)
          draft->SetDataValue(i, dvvValueEh, values[i]);
        rec = list->NewRecord(*draft);
      } else if (how == kOneByOne) {
        rec = list->NewRecord();
        for (int i = 0; i < s->GetCount(); i++)
          rec->SetDataValue(i, dvvValueEh, values[i]);
      } else {
        std::vector<const Variant*> pointers;
        for (const Variant& v : values)
          pointers.push_back(&v);
        rec = list->NewRecordOfValues(pointers.data(), s->GetCount());
        if (!rec)
          return ::testing::AssertionFailure() << "no record made of the values";
      }
      list->FetchRecord(rec);
      if (rec->ValueCount() != s->GetCount())
        return ::testing::AssertionFailure() << rec->ValueCount() << " values instead of " << s->GetCount();
      for (int i = 0; i < s->GetCount(); i++) {
        if (auto same = SameValue(values[i], rec->Value(i)); !same)
          return same << " in field " << i;
        if (TRowReaderEh::Read(rec, i).Kind == rvOtherEh)
          return ::testing::AssertionFailure() << "field " << i << " kept aside, not in the row";
      }
      return ::testing::AssertionSuccess();
    };
    // A record made by an outdated layout may also refuse a value of the new structure.
    auto made = [&](TMade how) -> ::testing::AssertionResult {
      try {
        return make(how);
      } catch (const Exception& e) {
        return ::testing::AssertionFailure() << e.GetMessage().toStdString();
      }
    };
    for (TMade how : {kDraft, kOneByOne, kOfValues})
      ASSERT_TRUE(made(how)) << "before, made " << how;
    c.Change(s);
    for (TMade how : {kDraft, kOneByOne, kOfValues})
      EXPECT_TRUE(made(how)) << "after, made " << how;
  }
}

// A text is kept in code page 1251 when every character has a byte there, else in UTF-8,
// wherever the rare character stands (first, last, at either side of each run of eight
// characters), and reads back as it was, stored value by value or from a list of values.
TEST(MemTableRow, TextsTakeTheirEncodingWhereverTheirRareCharacterStands) {
  struct TCase {
    const char* Name;
    QChar Rare;
    TRowTextEncodingEh Encoding;
  };
  const TCase cases[] = {
      {"first letter of the alphabet", QChar(0x0410), rteCp1251Eh},
      {"last letter of the alphabet", QChar(0x044F), rteCp1251Eh},
      {"yo", QChar(0x0451), rteCp1251Eh},
      {"numero sign", QChar(0x2116), rteCp1251Eh},
      {"letter before the alphabet", QChar(0x040F), rteCp1251Eh},
      {"delete (last ASCII)", QChar(0x007F), rteCp1251Eh},
      {"letter past the alphabet", QChar(0x0450), rteUtf8Eh},
      {"first C1 control", QChar(0x0080), rteUtf8Eh},
      {"Greek", QChar(0x03A9), rteUtf8Eh},
  };
  const String filler = QStringLiteral("Запись z9 Ябв Record ");
  TMemTableDataEh data(nullptr);
  AddDataField(data.GetDataStruct(), &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "S")->SetSize(40);
  TRecordsListEh* list = data.GetRecordsList();
  for (const TCase& c : cases)
    for (int length : {1, 7, 8, 9, 16, 17, 25})
      for (int at : {0, 7, 8, 15, 16, length - 1}) {
        if (at >= length)
          continue;
        String text = filler.repeated(2).left(length);
        text[at] = c.Rare;
        const Variant value(text);
        const Variant* values[] = {&value};
        TMemoryRecordEh* oneByOne = list->NewRecord();
        oneByOne->SetDataValue(0, dvvValueEh, value);
        for (TMemoryRecordEh* rec : {list->NewRecordOfValues(values, 1), oneByOne}) {
          SCOPED_TRACE(std::string(c.Name) + ", length " + std::to_string(length) + ", at " + std::to_string(at));
          ASSERT_TRUE(rec);
          list->FetchRecord(rec);
          EXPECT_TRUE(SameValue(value, rec->Value(0)));
          const TRowValueEh v = TRowReaderEh::Read(rec, 0);
          EXPECT_EQ(v.Kind, rvTextEh);
          EXPECT_EQ(v.Encoding, c.Encoding);
        }
      }
}

// A value set into a record is stored as it is when it has the field's own type (or is Null, or
// is a Unicode string for a string field), converted to the field's type otherwise: alike while
// the list's layout knows the structure and right after a change of the structure that it has
// not looked at yet.
TEST(MemTableRow, ValuesSetAreConvertedAsTheirFieldWants) {
  struct TCase {
    const char* Name;
    int Field;
    Variant Value;
    Variant Stored;
  };
  enum : int { kInt, kStr, kWide, kFloat, kDate, kVar };
  const TCase cases[] = {
      {"integer", kInt, Variant(5), Variant(5)},
      {"double into an integer", kInt, Variant(5.0), Variant(5)},
      {"text into an integer", kInt, Variant(QStringLiteral("12")), Variant(12)},
      {"Null", kInt, Null(), Null()},
      {"Unicode string into a string", kStr, Variant(QStringLiteral("Ёж")), Variant(QStringLiteral("Ёж"))},
      {"string into a string", kStr, Typed(QStringLiteral("Ёж"), varString), Typed(QStringLiteral("Ёж"), varString)},
      {"wide string into a string", kStr, Typed(QStringLiteral("Ёж"), varOleStr), Typed(QStringLiteral("Ёж"), varString)},
      {"integer into a string", kStr, Variant(77), Typed(QStringLiteral("77"), varString)},
      {"Unicode string into a wide string", kWide, Variant(QStringLiteral("Ёж")), Typed(QStringLiteral("Ёж"), varOleStr)},
      {"integer into a float", kFloat, Variant(2), Variant(2.0)},
      {"double into a date", kDate, Variant(45000.0), Variant(TDateTime(45000))},
      {"integer into a variant", kVar, Variant(3), Variant(3)},
  };
  TMemTableDataEh data(nullptr);
  TMTDataStructEh* s = data.GetDataStruct();
  auto* integer = static_cast<TMTNumericDataFieldEh*>(
      AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "I"));
  AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "S")->SetSize(20);
  AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftWideString, "W")->SetSize(20);
  AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "F");
  AddDataField(s, &CreateDataFieldOf<TMTDateTimeDataFieldEh>, ftDateTime, "D");
  AddDataField(s, &CreateDataFieldOf<TMTVariantDataFieldEh>, ftVariant, "V");
  TRecordsListEh* list = data.GetRecordsList();
  for (const TCase& c : cases)
    for (bool changed : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (changed ? ", after a change of the structure" : ""));
      TMemoryRecordEh* rec = list->NewRecord();
      if (changed)
        integer->SetNumericDataType(fdtIntegerEh);  // the same type again: a change nonetheless
      rec->SetDataValue(c.Field, dvvValueEh, c.Value);
      EXPECT_TRUE(SameValue(c.Stored, rec->Value(c.Field)));
      list->FetchRecord(rec);
      EXPECT_TRUE(SameValue(c.Stored, rec->Value(c.Field)));
    }
}
