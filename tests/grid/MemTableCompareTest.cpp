// Direct comparisons of the in-memory table against the general variant rules: filter operators
// over stored values (numbers and texts compared in place) must select exactly what the same
// operators select over computed values, and key indexes that search by packed text codes must
// find exactly what a plain scan under the database ordering finds.
#include "grid/MemTableEh.h"

#include "grid/ToolCtrlsEhInterfaces.h"

#include <gtest/gtest.h>

namespace {

int Sign(int C) { return C < 0 ? -1 : (C > 0 ? 1 : 0); }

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
  const std::vector<Variant> Values = MixedValues();
  for (const Variant& A : Values)
    for (const Variant& B : Values) {
      int Order = 99;
      if (!CompareFilterValuesEh(A, B, true, Order))
        continue;
      const bool Texts = A.IsStr() && B.IsStr();
      int Expected = 0;
      if (Texts) {
        Expected = Sign(AnsiCompareStr(A.ToString(), B.ToString()));
      } else {
        const TVariantRelationship R = VarCompareValue(A, B);
        ASSERT_NE(R, vrNotEqual) << VarToStr(A).toStdString() << " / " << VarToStr(B).toStdString();
        Expected = R == vrLessThan ? -1 : (R == vrGreaterThan ? 1 : 0);
      }
      EXPECT_EQ(Order, Expected) << VarToStr(A).toStdString() << " / " << VarToStr(B).toStdString();
    }
}

TEST(MemTableCompare, PairsOutsideNumbersAndTextsAreLeftToTheGeneralRules) {
  int Order = 99;
  EXPECT_FALSE(CompareFilterValuesEh(Null(), Variant(1), true, Order));
  EXPECT_FALSE(CompareFilterValuesEh(Unassigned(), Variant(1), true, Order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant(true), Variant(1), true, Order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant(Currency(1)), Variant(1), true, Order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant("1"), Variant(1), true, Order));
  EXPECT_FALSE(CompareFilterValuesEh(Variant("a"), Variant("b"), false, Order));
  EXPECT_EQ(Order, 99);
}

// A table whose columns hold mixed values: Id (integer), Name (string), Price (float), D (date),
// V (variant).
std::unique_ptr<TMemTableEh> MixedTable() {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  T->FieldDefs()->Add(QStringLiteral("D"), ftDate);
  T->FieldDefs()->Add(QStringLiteral("V"), ftVariant);
  T->CreateDataSet();
  struct Row {
    int Id;
    Variant Name, Price, D, V;
  };
  const Row Rows[] = {
      {1, Variant("abc"), Variant(1.5), Variant(TDateTime(45000)), Variant(3)},
      {2, Variant(String()), Variant(-2.0), Variant(TDateTime(44000.25)), Variant("abc")},
      {3, Variant(QStringLiteral("абв")), Null(), Null(), Variant(2.5)},
      {4, Variant(QStringLiteral("Абв")), Variant(1e10), Variant(TDateTime(45000)), Null()},
      {5, Null(), Variant(0.0), Variant(TDateTime(1)), Variant(QStringLiteral("Ёж"))},
      {6, Variant("ABC"), Variant(1.5), Variant(TDateTime(2)), Variant(TDateTime(45000))},
      {7, Variant("ab"), Variant(3.0), Variant(TDateTime(45001)), Variant(String())},
  };
  for (const Row& R : Rows) {
    T->Append();
    T->FieldByName(QStringLiteral("Id"))->SetAsInteger(R.Id);
    T->FieldByName(QStringLiteral("Name"))->SetAsVariant(R.Name);
    T->FieldByName(QStringLiteral("Price"))->SetAsVariant(R.Price);
    T->FieldByName(QStringLiteral("D"))->SetAsVariant(R.D);
    T->FieldByName(QStringLiteral("V"))->SetAsVariant(R.V);
    T->Post();
  }
  return T;
}

std::vector<int> FilteredIds(TMemTableEh* T, const String& Filter, bool CaseInsensitive) {
  T->SetFiltered(false);
  T->SetFilterOptions(CaseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
  T->SetFilter(Filter);
  T->SetFiltered(true);
  std::vector<int> Out;
  for (T->First(); !T->Eof(); T->Next())
    Out.push_back(T->FieldByName(QStringLiteral("Id"))->GetAsInteger());
  T->SetFiltered(false);
  return Out;
}

// Each operand is written once as stored (a field or a constant: compared in place) and once
// computed through an expression that keeps its value (compared by the general rules). Fields
// meet constants of their own kind (the parser checks the kinds of a field and a constant), and a
// text field's "=" is left out where the filter is case-insensitive (the parser makes that a
// comparison node of its own).
TEST(MemTableCompare, FiltersOverStoredAndComputedOperandsSelectTheSameRows) {
  auto T = MixedTable();
  const std::vector<const char*> Numbers = {"2", "2.5", "-2", "0", "1.5", "45000", "-1e300"};
  const std::vector<const char*> Texts = {"''", "'abc'", "'ab'", "'abd'", "'ABC'", "'абв'", "'Абв'", "'АБВ'", "'b'", "'9'"};
  struct Operand {
    const char* Stored;
    const char* Computed;
    const std::vector<const char*>* Right;
  };
  const Operand Left[] = {{"Id", "(Id + 0)", &Numbers},
                          {"Price", "(Price + 0)", &Numbers},
                          {"D", "(D + 0)", &Numbers},
                          {"Name", "TRIM(Name)", &Texts}};
  const char* Ops[] = {"=", "<>", "<", ">", "<=", ">="};
  for (const Operand& L : Left)
    for (const char* R : *L.Right)
      for (const char* Op : Ops)
        for (bool CaseInsensitive : {false, true}) {
          if (CaseInsensitive && L.Right == &Texts && String::fromLatin1(Op) == QLatin1String("="))
            continue;
          const String Tail = QLatin1Char(' ') + QString::fromUtf8(Op) + QLatin1Char(' ') + QString::fromUtf8(R);
          const String Stored = QString::fromUtf8(L.Stored) + Tail;
          const String Computed = QString::fromUtf8(L.Computed) + Tail;
          EXPECT_EQ(FilteredIds(T.get(), Stored, CaseInsensitive), FilteredIds(T.get(), Computed, CaseInsensitive))
              << Stored.toStdString() << (CaseInsensitive ? " (case-insensitive)" : "");
        }
}

TEST(MemTableCompare, FilterResultsOnNullEmptyAndCyrillicValues) {
  auto T = MixedTable();
  struct Case {
    const char* Filter;
    bool CaseInsensitive;
    std::vector<int> Expected;
  };
  const Case Cases[] = {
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
  for (const Case& C : Cases)
    EXPECT_EQ(FilteredIds(T.get(), QString::fromUtf8(C.Filter), C.CaseInsensitive), C.Expected) << C.Filter;
}

// Where a key belongs under DBVarCompareValue, found by looking at every item.
std::pair<bool, int> ScanFor(TMTIndexEh* I, const Variant& Key) {
  int Less = 0;
  bool Found = false;
  for (int K = 0; K < I->Count(); K++) {
    const int C = DBVarCompareValue(I->KeyValue(K), Key);
    Less += C == DBVarLessEh;
    Found = Found || C == DBVarEqualEh;
  }
  return {Found, Less};
}

// The index is in key order, and every search finds what a scan finds.
void ExpectSearchesMatchScan(TMTIndexEh* I, const std::vector<String>& Keys) {
  for (int K = 0; K + 1 < I->Count(); K++)
    EXPECT_NE(DBVarCompareValue(I->KeyValue(K), I->KeyValue(K + 1)), DBVarGreaterEh) << K;
  for (const String& Key : Keys) {
    int Pos = -1;
    const bool Found = I->FindKeyValueIndex(Variant(Key), Pos);
    const auto Expected = ScanFor(I, Variant(Key));
    EXPECT_EQ(Found, Expected.first) << Key.toStdString();
    EXPECT_EQ(Pos, Expected.second) << Key.toStdString();
  }
}

void AppendText(TMemTableEh& T, const String& Text) {
  T.Append();
  T.FieldByName(QStringLiteral("s"))->SetAsString(Text);
  T.Post();
}

TEST(MemTableCompare, IndexSearchesFindWhatAScanFinds) {
  const char* Stored[] = {"abcdefgh1", "abcdefgh2", "abcdefgh", "abc",  "ab",   "",     "zz9",
                          "0",         "10",        "9",        "abc",  "m",    "abcdefgh2"};
  const std::vector<String> Searched = {
      "abcdefgh1", "abcdefgh15", "abcdefgh", "abcdefg", "abc", "abd", "", "a", "zz9", "zzz", "00", "10", "m",
      "abcdefgh3", QStringLiteral("абв"), "ABC", "ab-c"};
  // The second table holds a key the codes cannot order, so that its searches take the general
  // path over the same plain keys.
  for (bool WithUncodedKey : {false, true}) {
    TMemTableEh T(nullptr);
    T.FieldDefs()->Add(QStringLiteral("s"), ftString, 20);
    T.CreateDataSet();
    for (const char* S : Stored)
      AppendText(T, QString::fromLatin1(S));
    if (WithUncodedKey)
      AppendText(T, QStringLiteral("Жук"));
    TMTIndexEh* I = T.GetMemTableData()->GetRecordsList()->IndexesItems()->Add();
    I->SetFields(QStringLiteral("s"));
    I->SetActive(true);
    ASSERT_EQ(I->Count(), T.GetRecordCount());
    ExpectSearchesMatchScan(I, Searched);
    // Records added, changed and deleted later keep the codes in step with the items.
    AppendText(T, QStringLiteral("abcdefgh0"));
    ASSERT_TRUE(T.Locate(QStringLiteral("s"), Variant("abc"), {}));
    T.Edit();
    T.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("zz"));
    T.Post();
    ASSERT_TRUE(T.Locate(QStringLiteral("s"), Variant("m"), {}));
    T.Delete();
    ExpectSearchesMatchScan(I, Searched);
    EXPECT_TRUE(T.Locate(QStringLiteral("s"), Variant("abcdefgh0"), {}));
    EXPECT_TRUE(T.Locate(QStringLiteral("s"), Variant("zz"), {}));
    EXPECT_FALSE(T.Locate(QStringLiteral("s"), Variant("m"), {}));
    int Abc = 0;
    for (T.First(); !T.Eof(); T.Next())
      Abc += T.FieldByName(QStringLiteral("s"))->GetAsString() == QLatin1String("abc");
    EXPECT_EQ(Abc, 1);
  }
}

}  // namespace
