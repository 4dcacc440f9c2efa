// Sort order of the in-memory table against the library's own comparison rules: texts in the
// Russian collation (plain Latin-and-digit texts take a shortcut that must agree with it) and
// integer columns with Nulls in both directions.
#include "grid/memtable/MemTableEh.h"
#include "system/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TMemTableEh> MakeNamesTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("N"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  return t;
}

QStringList ColumnTexts(TMemTableEh* t, const char* field) {
  QStringList out;
  for (t->First(); !t->Eof(); t->Next())
    out << t->FieldByName(QString::fromLatin1(field))->GetAsString();
  return out;
}

TEST(MemTableSort, TextOrderAgreesWithTheCollationForPlainAndCyrillicTexts) {
  // Long shared prefixes (beyond eight characters), prefixes of each other, digits against letters,
  // and Cyrillic or capitalised texts mixed in with the plain ones.
  const QStringList names = {"abcdefgh1", "abcdefgh0", "abcdefgh",  "abcdefg",  "abcdefghz9", "a",
                             "",          "1",         "10",        "9",        "09",         "ab",
                             "Ab1",       "борис",     "Анна",      "ёж",       "ель",        "zz",
                             "z0",        "abcdefgi",  "abcdefghi", "0abc",     "Жук",        "m2m"};
  auto t = MakeNamesTable();
  int n = 0;
  for (const QString& name : names) {
    t->Append();
    t->FieldByName(QStringLiteral("N"))->SetAsInteger(++n);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(name);
    t->Post();
  }
  QStringList expected = names;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString& a, const QString& b) { return AnsiCompareStr(a, b) < 0; });

  t->SetSortOrder(QStringLiteral("Name"));
  EXPECT_EQ(ColumnTexts(t.get(), "Name"), expected);

  t->SetSortOrder(QStringLiteral("Name DESC"));
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(ColumnTexts(t.get(), "Name"), expected);
}

TEST(MemTableSort, IntegerColumnWithNullsInBothDirections) {
  auto t = MakeNamesTable();
  const struct {
    const char* Name;
    bool IsNull;
    int Value;
  } rows[] = {{"five", false, 5}, {"none1", true, 0}, {"minus", false, -3}, {"big", false, 2000000000},
              {"none2", true, 0}, {"zero", false, 0}};
  for (const auto& r : rows) {
    t->Append();
    if (!r.IsNull) t->FieldByName(QStringLiteral("N"))->SetAsInteger(r.Value);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(r.Name));
    t->Post();
  }
  t->SetSortOrder(QStringLiteral("N"));
  const QStringList ascending = ColumnTexts(t.get(), "Name");
  ASSERT_EQ(ascending.size(), 6);
  EXPECT_EQ(ascending.mid(2), (QStringList{"minus", "zero", "five", "big"}));
  EXPECT_TRUE(ascending.mid(0, 2).contains("none1") && ascending.mid(0, 2).contains("none2"));

  t->SetSortOrder(QStringLiteral("N DESC"));
  const QStringList descending = ColumnTexts(t.get(), "Name");
  EXPECT_EQ(descending.mid(0, 4), (QStringList{"big", "five", "zero", "minus"}));
  EXPECT_TRUE(descending.mid(4).contains("none1") && descending.mid(4).contains("none2"));
}

TEST(MemTableSort, TextIndexOfMixedTextsFindsEveryKeyAndKeepsTheCollationOrder) {
  // Texts whose collation keys share their first bytes (long common starts), case variants and
  // one key twice: the index must find each, and its items must follow the collation.
  const QStringList names = {"Станция защиты 12", "станция защиты 12", "Станция защиты 120", "Станция защиты 2",
                             "СТАНЦИЯ", "Station 7", "station 7", "ёж", "Ель", "ель", "12 ток",
                             "Станция защиты 12"};
  auto t = MakeNamesTable();
  t->GetIndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("Name"), {});
  t->Close();
  t->Open();
  int n = 0;
  for (const QString& name : names) {
    t->Append();
    t->FieldByName(QStringLiteral("N"))->SetAsInteger(++n);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(name);
    t->Post();
  }
  for (int i = 0; i < names.size(); i++) {
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), Variant(names[i]), {})) << names[i].toStdString();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), names[i]);
  }
  // The twice-given key finds the first record that holds it.
  ASSERT_TRUE(t->Locate(QStringLiteral("Name"), Variant(QStringLiteral("Станция защиты 12")), {}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("N"))->GetAsInteger(), 1);
  EXPECT_FALSE(t->Locate(QStringLiteral("Name"), Variant(QStringLiteral("Станция защиты 1")), {}));

  TMTIndexEh* index = t->GetMemTableData()->GetRecordsList()->IndexesItems()->GetIndexForFields(QStringLiteral("Name"));
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->Count(), names.size());
  for (int i = 1; i < index->Count(); i++)
    EXPECT_LE(AnsiCompareStr(index->KeyValue(i - 1).ToString(), index->KeyValue(i).ToString()), 0) << i;
}


// One row of the multi-field sort cases: a text or Null, an integer or Null.
struct TNamedRow {
  QString Name;
  bool NameNull;
  int N;
  bool NNull;
};

QString RowText(const TNamedRow& r) {
  return (r.NameNull ? QStringLiteral("<null>") : r.Name) + QLatin1Char('|') +
         (r.NNull ? QStringLiteral("<null>") : QString::number(r.N));
}

TEST(MemTableSort, SeveralFieldsFollowTheCollationNullsAndDirectionOfEachField) {
  // Texts equal under the collation but not in their characters (a composed and a decomposed
  // letter), case variants, Latin, digits and Nulls, with ties in either field.
  const QString composed = QString(QChar(0x0451));                        // ё
  const QString decomposed = QString(QChar(0x0435)) + QChar(0x0308);      // е + combining diaeresis
  const std::vector<TNamedRow> rows = {
      {composed, false, 2, false},   {decomposed, false, 2, false}, {decomposed, false, 1, false},
      {"Анна", false, 3, false},     {"анна", false, 3, false},     {"Анна", false, 1, false},
      {"", true, 5, false},          {"", true, 0, true},           {"ель", false, 0, true},
      {"ель", false, -7, false},     {"Station 7", false, 4, false}, {"station 7", false, 4, false},
      {"12 ток", false, 9, false},   {composed, false, 0, true}};
  auto t = MakeNamesTable();
  for (const TNamedRow& r : rows) {
    t->Append();
    if (!r.NNull) t->FieldByName(QStringLiteral("N"))->SetAsInteger(r.N);
    if (!r.NameNull) t->FieldByName(QStringLiteral("Name"))->SetAsString(r.Name);
    t->Post();
  }
  // What the value ordering of sorts says of one field: Nulls first, texts by the collation.
  auto byName = [](const TNamedRow& a, const TNamedRow& b) {
    if (a.NameNull || b.NameNull) return a.NameNull == b.NameNull ? 0 : (a.NameNull ? -1 : 1);
    return AnsiCompareStr(a.Name, b.Name);
  };
  auto byN = [](const TNamedRow& a, const TNamedRow& b) {
    if (a.NNull || b.NNull) return a.NNull == b.NNull ? 0 : (a.NNull ? -1 : 1);
    return a.N < b.N ? -1 : (a.N > b.N ? 1 : 0);
  };
  const struct {
    const char* Order;
    bool NameFirst;
    bool NameDesc;
    bool NDesc;
  } cases[] = {{"Name, N", true, false, false},      {"Name DESC, N", true, true, false},
               {"Name, N DESC", true, false, true},  {"N, Name", false, false, false},
               {"N DESC; Name DESC", false, true, true}};
  for (const auto& c : cases) {
    std::vector<TNamedRow> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), [&](const TNamedRow& a, const TNamedRow& b) {
      const int name = c.NameDesc ? -byName(a, b) : byName(a, b);
      const int n = c.NDesc ? -byN(a, b) : byN(a, b);
      const int first = c.NameFirst ? name : n;
      return (first != 0 ? first : (c.NameFirst ? n : name)) < 0;
    });
    QStringList want;
    for (const TNamedRow& r : expected) want << RowText(r);
    t->SetSortOrder(QString::fromLatin1(c.Order));
    QStringList shown;
    for (t->First(); !t->Eof(); t->Next()) {
      TField* name = t->FieldByName(QStringLiteral("Name"));
      TField* n = t->FieldByName(QStringLiteral("N"));
      shown << RowText({name->GetAsString(), name->IsNull(), n->GetAsInteger(), n->IsNull()});
    }
    EXPECT_EQ(shown, want) << c.Order;
  }
}

}  // namespace

namespace {

// A posted change of the sort key moves its record to the new place in the sorted view, across
// any distance, in either direction, or leaves it where it is; the other records keep their order.
TEST(MemTableSort, AnEditedKeyMovesItsRecordToItsPlaceInTheView) {
  struct TCase {
    int Edited;  // N of the record edited (the keys are 10, 20, ..., 100; N = key / 10)
    int NewKey;
  };
  const TCase cases[] = {{1, 1000}, {10, -5}, {5, 55},  {5, 45}, {5, 50}, {3, 80},
                         {8, 25},   {2, 20},  {2, 30},  {9, 10}, {1, 100}, {10, 10}};
  for (const TCase& c : cases) {
    auto t = MakeNamesTable();
    for (int n = 1; n <= 10; n++) {
      t->Append();
      t->FieldByName(QStringLiteral("N"))->SetAsInteger(n * 10);
      t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::number(n));
      t->Post();
    }
    t->SetSortOrder(QStringLiteral("N"));
    ASSERT_TRUE(t->Locate(QStringLiteral("Name"), Variant(QString::number(c.Edited)), {}));
    t->Edit();
    t->FieldByName(QStringLiteral("N"))->SetAsInteger(c.NewKey);
    t->Post();
    std::vector<std::pair<int, QString>> expected;
    for (int n = 1; n <= 10; n++) expected.emplace_back(n == c.Edited ? c.NewKey : n * 10, QString::number(n));
    std::vector<std::pair<int, QString>> shown;
    for (t->First(); !t->Eof(); t->Next())
      shown.emplace_back(t->FieldByName(QStringLiteral("N"))->GetAsInteger(),
                         t->FieldByName(QStringLiteral("Name"))->GetAsString());
    ASSERT_EQ(shown.size(), expected.size()) << "record " << c.Edited << " to " << c.NewKey;
    EXPECT_TRUE(std::is_permutation(shown.begin(), shown.end(), expected.begin()))
        << "record " << c.Edited << " to " << c.NewKey;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), byKey))
        << "record " << c.Edited << " to " << c.NewKey;
    // Records with equal keys keep the view's order from before the post (the others' order).
    std::vector<QString> others;
    for (const auto& [key, name] : shown)
      if (name != QString::number(c.Edited)) others.push_back(name);
    std::vector<QString> othersBefore;
    for (int n = 1; n <= 10; n++)
      if (n != c.Edited) othersBefore.push_back(QString::number(n));
    EXPECT_EQ(others, othersBefore) << "record " << c.Edited << " to " << c.NewKey;
  }
}

}  // namespace
