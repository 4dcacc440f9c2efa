// Direct comparisons of the in-memory table against the general variant rules: filter operators
// over stored values (numbers and texts compared in place) must select exactly what the same
// operators select over computed values, and key indexes that search by packed text codes must
// find exactly what a plain scan under the database ordering finds.
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

std::vector<Variant> MixedValues() {
  return {Null(),
          Unassigned(),
          Variant(0),
          Variant(5),
          Variant(-3),
          Variant(static_cast<std::int16_t>(7)),
          Variant(static_cast<long long>((1LL << 53) + 1)),
          Variant(5.0),
          Variant(-2.5),
          Variant(9007199254740992.0),
          Variant(1e300),
          Variant(TDateTime(45000.5)),
          Variant(TDateTime(5.0)),
          Variant(String()),
          Variant("abc"),
          Variant("abd"),
          Variant("ab"),
          Variant("Abc"),
          Variant(QStringLiteral("абв")),
          Variant(QStringLiteral("Абв")),
          Variant("10"),
          Variant("9"),
          Variant(true),
          Variant(Currency(5))};
}

// Whatever pair the direct comparison answers, it answers as the general rules do: the variant
// ordering for numbers, the locale's case-sensitive ordering for texts.
TEST(MemTableCompare, DirectOrderingAgreesWithTheVariantRules) {
  const std::vector<Variant> values = MixedValues();
  for (const Variant& a : values)
    for (const Variant& b : values) {
      int order = 99;
      if (!CompareFilterValuesEh(a, b, true, order))
        continue;
      const bool texts = a.IsStr() && b.IsStr();
      int expected = 0;
      if (texts) {
        expected = Sign(AnsiCompareStr(a.ToString(), b.ToString()));
      } else {
        const TVariantRelationship r = VarCompareValue(a, b);
        ASSERT_NE(r, vrNotEqual) << VarToStr(a).toStdString() << " / " << VarToStr(b).toStdString();
        expected = r == vrLessThan ? -1 : (r == vrGreaterThan ? 1 : 0);
      }
      EXPECT_EQ(order, expected) << VarToStr(a).toStdString() << " / " << VarToStr(b).toStdString();
    }
}

TEST(MemTableCompare, PairsOutsideNumbersAndTextsAreLeftToTheGeneralRules) {
  int order = 99;
  EXPECT_FALSE(CompareFilterValuesEh(Null(), Variant(1), true, order));
  EXPECT_FALSE(CompareFilterValuesEh(Unassigned(), Variant(1), true, order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant(true), Variant(1), true, order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant(Currency(1)), Variant(1), true, order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant("1"), Variant(1), true, order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant("a"), Variant("b"), false, order));
  EXPECT_EQ(order, 99);
}

// A table whose columns hold mixed values: Id (integer), Name (string), Price (float), D (date),
// V (variant).
std::unique_ptr<TMemTableEh> MixedTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("V"), ftVariant);
  t->CreateDataSet();
  struct TRow {
    int Id;
    Variant Name, Price, D, V;
  };
  const TRow rows[] = {
      {1, Variant("abc"), Variant(1.5), Variant(TDateTime(45000)), Variant(3)},
      {2, Variant(String()), Variant(-2.0), Variant(TDateTime(44000.25)), Variant("abc")},
      {3, Variant(QStringLiteral("абв")), Null(), Null(), Variant(2.5)},
      {4, Variant(QStringLiteral("Абв")), Variant(1e10), Variant(TDateTime(45000)), Null()},
      {5, Null(), Variant(0.0), Variant(TDateTime(1)), Variant(QStringLiteral("Ёж"))},
      {6, Variant("ABC"), Variant(1.5), Variant(TDateTime(2)), Variant(TDateTime(45000))},
      {7, Variant("ab"), Variant(3.0), Variant(TDateTime(45001)), Variant(String())},
  };
  for (const TRow& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(r.Id);
    t->FieldByName(QStringLiteral("Name"))->SetAsVariant(r.Name);
    t->FieldByName(QStringLiteral("Price"))->SetAsVariant(r.Price);
    t->FieldByName(QStringLiteral("D"))->SetAsVariant(r.D);
    t->FieldByName(QStringLiteral("V"))->SetAsVariant(r.V);
    t->Post();
  }
  return t;
}

std::vector<int> FilteredIds(TMemTableEh* t, const String& filter, bool caseInsensitive) {
  t->SetFiltered(false);
  t->SetFilterOptions(caseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
  t->SetFilter(filter);
  t->SetFiltered(true);
  std::vector<int> out;
  for (t->First(); !t->Eof(); t->Next())
    out.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
  t->SetFiltered(false);
  return out;
}

// Each operand is written once as stored (a field or a constant: compared in place) and once
// computed through an expression that keeps its value (compared by the general rules). Fields
// meet constants of their own kind (the parser checks the kinds of a field and a constant), and a
// text field's "=" is left out where the filter is case-insensitive (the parser makes that a
// comparison node of its own).
TEST(MemTableCompare, FiltersOverStoredAndComputedOperandsSelectTheSameRows) {
  auto t = MixedTable();
  const std::vector<const char*> numbers = {"2", "2.5", "-2", "0", "1.5", "45000", "-1e300"};
  const std::vector<const char*> texts = {"''", "'abc'", "'ab'", "'abd'", "'ABC'", "'абв'", "'Абв'", "'АБВ'", "'b'", "'9'"};
  struct TOperand {
    const char* Stored;
    const char* Computed;
    const std::vector<const char*>* Right;
  };
  const TOperand left[] = {{"Id", "(Id + 0)", &numbers},
                          {"Price", "(Price + 0)", &numbers},
                          {"D", "(D + 0)", &numbers},
                          {"Name", "TRIM(Name)", &texts}};
  const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
  for (const TOperand& l : left)
    for (const char* r : *l.Right)
      for (const char* op : ops)
        for (bool caseInsensitive : {false, true}) {
          if (caseInsensitive && l.Right == &texts && String::fromLatin1(op) == QLatin1String("="))
            continue;
          const String tail = QLatin1Char(' ') + QString::fromUtf8(op) + QLatin1Char(' ') + QString::fromUtf8(r);
          const String stored = QString::fromUtf8(l.Stored) + tail;
          const String computed = QString::fromUtf8(l.Computed) + tail;
          EXPECT_EQ(FilteredIds(t.get(), stored, caseInsensitive), FilteredIds(t.get(), computed, caseInsensitive))
              << stored.toStdString() << (caseInsensitive ? " (case-insensitive)" : "");
        }
}

TEST(MemTableCompare, FilterResultsOnNullEmptyAndCyrillicValues) {
  auto t = MixedTable();
  struct TCase {
    const char* Filter;
    bool CaseInsensitive;
    std::vector<int> Expected;
  };
  const TCase cases[] = {
      {"Price > 1 AND Id < 6", false, {1, 4}},
      {"Price < 1", false, {2, 5}},          // a Null price is in no ordering
      {"Price <> 1.5", false, {2, 3, 4, 5, 7}},  // but differs from every number
      {"Id >= 2.5 AND Id <= 4", false, {3, 4}},
      {"D > 44000.5", false, {1, 4, 7}},
      {"Name = ''", false, {2, 5}},          // Null reads as an empty text beside a text
      {"Name > ''", false, {1, 3, 4, 6, 7}},
      {"Name = 'абв'", false, {3}},
      {"Name = 'АБВ'", true, {3, 4}},
      {"Name >= 'абв' AND Name <= 'абв'", false, {3}},
      {"Name > 'ab' AND Name < 'abd'", false, {1, 6}},  // the locale puts "ABC" between them
      {"NOT (Price > 1) OR Name IS NULL", false, {2, 3, 5}},
      {"Price > 1 OR Price < 1", false, {1, 2, 4, 5, 6, 7}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FilteredIds(t.get(), QString::fromUtf8(c.Filter), c.CaseInsensitive), c.Expected) << c.Filter;
}

// Where a key belongs under DBVarCompareValue, found by looking at every item.
std::pair<bool, int> ScanFor(TMTIndexEh* i, const Variant& key) {
  int less = 0;
  bool found = false;
  for (int k = 0; k < i->Count(); k++) {
    const int c = DBVarCompareValue(i->KeyValue(k), key);
    less += c == DBVarLessEh;
    found = found || c == DBVarEqualEh;
  }
  return {found, less};
}

void ExpectInKeyOrder(TMTIndexEh* i) {
  for (int k = 0; k + 1 < i->Count(); k++)
    EXPECT_NE(DBVarCompareValue(i->KeyValue(k), i->KeyValue(k + 1)), DBVarGreaterEh) << k;
}

// The index is in key order, and every search finds what a scan finds. Where keys may repeat,
// a key found is found on one of its items.
void ExpectSearchesMatchScan(TMTIndexEh* i, const std::vector<String>& keys, bool keysRepeat = false) {
  ExpectInKeyOrder(i);
  for (const String& key : keys) {
    int pos = -1;
    const bool found = i->FindKeyValueIndex(Variant(key), pos);
    const auto expected = ScanFor(i, Variant(key));
    EXPECT_EQ(found, expected.first) << key.toStdString();
    if (found && keysRepeat)
      EXPECT_EQ(DBVarCompareValue(i->KeyValue(pos), Variant(key)), DBVarEqualEh) << key.toStdString();
    else
      EXPECT_EQ(pos, expected.second) << key.toStdString();
  }
}

void AppendText(TMemTableEh& t, const String& text) {
  t.Append();
  t.FieldByName(QStringLiteral("s"))->SetAsString(text);
  t.Post();
}

TEST(MemTableCompare, IndexSearchesFindWhatAScanFinds) {
  const char* stored[] = {"abcdefgh1", "abcdefgh2", "abcdefgh", "abc",  "ab",   "",     "zz9",
                          "0",         "10",        "9",        "abc",  "m",    "abcdefgh2"};
  const std::vector<String> searched = {
      "abcdefgh1", "abcdefgh15", "abcdefgh", "abcdefg", "abc", "abd", "", "a", "zz9", "zzz", "00", "10", "m",
      "abcdefgh3", QStringLiteral("абв"), "ABC", "ab-c"};
  // The second table holds a key the codes cannot order, so that its searches take the general
  // path over the same plain keys.
  for (bool withUncodedKey : {false, true}) {
    TMemTableEh t(nullptr);
    t.GetFieldDefs()->Add(QStringLiteral("s"), ftString, 20);
    t.CreateDataSet();
    for (const char* s : stored)
      AppendText(t, QString::fromLatin1(s));
    if (withUncodedKey)
      AppendText(t, QStringLiteral("Жук"));
    TMTIndexEh* i = t.GetMemTableData()->GetRecordsList()->IndexesItems()->Add();
    i->SetFields(QStringLiteral("s"));
    i->SetActive(true);
    ASSERT_EQ(i->Count(), t.GetRecordCount());
    ExpectSearchesMatchScan(i, searched);
    // Records added, changed and deleted later keep the codes in step with the items.
    AppendText(t, QStringLiteral("abcdefgh0"));
    ASSERT_TRUE(t.Locate(QStringLiteral("s"), Variant("abc"), {}));
    t.Edit();
    t.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("zz"));
    t.Post();
    ASSERT_TRUE(t.Locate(QStringLiteral("s"), Variant("m"), {}));
    t.Delete();
    ExpectSearchesMatchScan(i, searched);
    EXPECT_TRUE(t.Locate(QStringLiteral("s"), Variant("abcdefgh0"), {}));
    EXPECT_TRUE(t.Locate(QStringLiteral("s"), Variant("zz"), {}));
    EXPECT_FALSE(t.Locate(QStringLiteral("s"), Variant("m"), {}));
    int abc = 0;
    for (t.First(); !t.Eof(); t.Next())
      abc += t.FieldByName(QStringLiteral("s"))->GetAsString() == QLatin1String("abc");
    EXPECT_EQ(abc, 1);
  }
}


// The records holding the key, as the index gives them and as a scan of the list finds them.
void ExpectMatchesMatchScan(TMTIndexEh* i, TRecordsListEh* list, const std::vector<String>& keys) {
  for (const String& key : keys) {
    std::vector<TMemoryRecordEh*> matched;
    i->FillMatchedRecsList(Variant(key), matched);
    std::vector<TMemoryRecordEh*> expected;
    for (int r = 0; r < list->GetCount(); r++)
      if (list->GetRec(r)->GetDataValue(0, dvvValueEh).ToString() == key)
        expected.push_back(list->GetRec(r));
    std::sort(matched.begin(), matched.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(matched, expected) << key.toStdString();
  }
}

// A table large enough for searches to go through the codes' summary, with long runs of equal
// codes (texts alike in their first characters) and of equal keys that cross its steps.
TEST(MemTableCompare, LargeIndexSearchesFindWhatAScanFinds) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("s"), ftString, 20);
  t.CreateDataSet();
  std::vector<String> stored;
  for (int k = 0; k < 40; k++)
    stored.push_back(QStringLiteral("abcdefgh%1").arg(k * 2, 2, 10, QLatin1Char('0')));
  for (int k = 0; k < 37; k++)
    stored.push_back(QStringLiteral("same"));
  for (int k = 0; k < 5; k++)
    stored.push_back(QStringLiteral("abcdefgh40"));
  for (int k = 0; k < 320; k++)
    stored.push_back(QStringLiteral("w%1").arg((k * 37) % 320 * 3, 3, 10, QLatin1Char('0')));
  for (const char* word : {"Жук", "жук", "ёж", "Ель", "ель", "яблоко", "Яблоко", "abc", "ABC", ""})
    stored.push_back(QString::fromUtf8(word));
  for (const String& s : stored)
    AppendText(t, s);
  TMTIndexEh* i = t.GetMemTableData()->GetRecordsList()->IndexesItems()->Add();
  i->SetFields(QStringLiteral("s"));
  i->SetActive(true);
  ASSERT_EQ(i->Count(), static_cast<int>(stored.size()));

  std::vector<String> searched = stored;
  for (const char* absent : {"abcdefgh", "abcdefgh01", "abcdefgh41", "abcdefgh99", "abcdefgh400", "abcdefg", "sam",
                             "samf", "w000", "w001", "w268", "w270", "w957", "w999", "zzz", "a", "Жу", "жука", "ель0"})
    searched.push_back(QString::fromUtf8(absent));
  std::sort(searched.begin(), searched.end());
  searched.erase(std::unique(searched.begin(), searched.end()), searched.end());
  TRecordsListEh* list = t.GetMemTableData()->GetRecordsList();
  ExpectSearchesMatchScan(i, searched, true);
  ExpectMatchesMatchScan(i, list, searched);

  // Records added into the runs, changed across them and deleted from them.
  const struct {
    const char* Found;  // nullptr: a record appended
    const char* Becomes;  // nullptr: the record is deleted
  } changes[] = {
      {nullptr, "abcdefgh01"}, {nullptr, "abcdefgh99"}, {nullptr, "same"},        {nullptr, "a"},
      {"same", "abcdefgh41"},  {"same", nullptr},       {"abcdefgh00", nullptr},  {"abcdefgh40", "w001"},
      {"abcdefgh78", nullptr}, {"w267", "same"},        {"abcdefgh40", nullptr},  {"Жук", "abcdefgh400"},
      {"w000", nullptr},       {"w903", "w957"},        {"w954", "abcdefgh03"},
  };
  for (const auto& c : changes) {
    if (!c.Found) {
      AppendText(t, QString::fromUtf8(c.Becomes));
    } else {
      ASSERT_TRUE(t.Locate(QStringLiteral("s"), Variant(QString::fromUtf8(c.Found)), {})) << c.Found;
      if (c.Becomes) {
        t.Edit();
        t.FieldByName(QStringLiteral("s"))->SetAsString(QString::fromUtf8(c.Becomes));
        t.Post();
      } else {
        t.Delete();
      }
    }
    ExpectSearchesMatchScan(i, searched, true);
    ExpectMatchesMatchScan(i, list, searched);
  }
  ASSERT_EQ(i->Count(), list->GetCount());
  for (int k = 0; k < i->Count(); k++)
    EXPECT_EQ(list->GetRec(i->Items(k)->ListIndex)->GetDataValue(0, dvvValueEh).ToString(), i->KeyValue(k).ToString())
        << k;
  // Locate lands on a record with the key, or reports none.
  for (const String& key : searched) {
    const bool any = ScanFor(i, Variant(key)).first;
    EXPECT_EQ(t.Locate(QStringLiteral("s"), Variant(key), {}), any) << key.toStdString();
    if (any)
      EXPECT_EQ(t.FieldByName(QStringLiteral("s"))->GetAsString(), key) << key.toStdString();
  }
}

}  // namespace
