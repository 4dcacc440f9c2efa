// Sort order of the in-memory table against the library's own comparison rules: texts in the
// Russian collation (plain Latin-and-digit texts take a shortcut that must agree with it) and
// integer columns with Nulls in both directions.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/MemTableEh.h"
#include "system/String.h"

namespace {

std::unique_ptr<TMemTableEh> MakeNamesTable() {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("N"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->CreateDataSet();
  return T;
}

QStringList ColumnTexts(TMemTableEh* T, const char* Field) {
  QStringList Out;
  for (T->First(); !T->Eof(); T->Next())
    Out << T->FieldByName(QString::fromLatin1(Field))->GetAsString();
  return Out;
}

TEST(MemTableSort, TextOrderAgreesWithTheCollationForPlainAndCyrillicTexts) {
  // Long shared prefixes (beyond eight characters), prefixes of each other, digits against letters,
  // and Cyrillic or capitalised texts mixed in with the plain ones.
  const QStringList Names = {"abcdefgh1", "abcdefgh0", "abcdefgh",  "abcdefg",  "abcdefghz9", "a",
                             "",          "1",         "10",        "9",        "09",         "ab",
                             "Ab1",       "борис",     "Анна",      "ёж",       "ель",        "zz",
                             "z0",        "abcdefgi",  "abcdefghi", "0abc",     "Жук",        "m2m"};
  auto T = MakeNamesTable();
  int N = 0;
  for (const QString& Name : Names) {
    T->Append();
    T->FieldByName(QStringLiteral("N"))->SetAsInteger(++N);
    T->FieldByName(QStringLiteral("Name"))->SetAsString(Name);
    T->Post();
  }
  QStringList Expected = Names;
  std::stable_sort(Expected.begin(), Expected.end(),
                   [](const QString& A, const QString& B) { return AnsiCompareStr(A, B) < 0; });

  T->SetSortOrder(QStringLiteral("Name"));
  EXPECT_EQ(ColumnTexts(T.get(), "Name"), Expected);

  T->SetSortOrder(QStringLiteral("Name DESC"));
  std::reverse(Expected.begin(), Expected.end());
  EXPECT_EQ(ColumnTexts(T.get(), "Name"), Expected);
}

TEST(MemTableSort, IntegerColumnWithNullsInBothDirections) {
  auto T = MakeNamesTable();
  const struct {
    const char* Name;
    bool IsNull;
    int Value;
  } Rows[] = {{"five", false, 5}, {"none1", true, 0}, {"minus", false, -3}, {"big", false, 2000000000},
              {"none2", true, 0}, {"zero", false, 0}};
  for (const auto& R : Rows) {
    T->Append();
    if (!R.IsNull) T->FieldByName(QStringLiteral("N"))->SetAsInteger(R.Value);
    T->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(R.Name));
    T->Post();
  }
  T->SetSortOrder(QStringLiteral("N"));
  const QStringList Ascending = ColumnTexts(T.get(), "Name");
  ASSERT_EQ(Ascending.size(), 6);
  EXPECT_EQ(Ascending.mid(2), (QStringList{"minus", "zero", "five", "big"}));
  EXPECT_TRUE(Ascending.mid(0, 2).contains("none1") && Ascending.mid(0, 2).contains("none2"));

  T->SetSortOrder(QStringLiteral("N DESC"));
  const QStringList Descending = ColumnTexts(T.get(), "Name");
  EXPECT_EQ(Descending.mid(0, 4), (QStringList{"big", "five", "zero", "minus"}));
  EXPECT_TRUE(Descending.mid(4).contains("none1") && Descending.mid(4).contains("none2"));
}

}  // namespace
