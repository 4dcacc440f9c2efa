// Locate through an index over a text field finds what a search through every shown row finds:
// the first shown row whose text has the very characters looked up, and no row for a text that
// only sorts alike (other case, a longer text with the same start). It goes on doing so after
// records were inserted, appended, edited and deleted under the index, in a sorted or filtered
// view, and while a record's row holds a value its index item has not heard of.
#include "grid/memtable/MemTableEh.h"
#include "system/TextSortKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const String kFieldId = QStringLiteral("Id");
const String kFieldName = QStringLiteral("Name");

struct TTable {
  std::unique_ptr<TMemTableEh> Table = std::make_unique<TMemTableEh>(nullptr);
  TMTIndexEh* Index = nullptr;

  TTable() {
    Table->GetFieldDefs()->Add(kFieldId, ftInteger);
    Table->GetFieldDefs()->Add(kFieldName, ftString, 60);
    Table->GetFieldDefs()->Add(QStringLiteral("Note"), ftString, 200);
    Table->CreateDataSet();
  }

  TRecordsListEh* List() const { return Table->GetMemTableData()->GetRecordsList(); }

  void Add(int id, const Variant& name) {
    Table->Append();
    Table->FieldByName(kFieldId)->SetAsInteger(id);
    Table->FieldByName(kFieldName)->SetAsVariant(name);
    Table->Post();
  }

  void AddIndex() {
    Table->Close();
    Table->GetIndexDefs()->Add(QStringLiteral("ByName"), kFieldName, {});
    Table->Open();
    Index = List()->IndexesItems()->GetIndexForFields(kFieldName);
    ASSERT_TRUE(Index && Index->GetActive());
  }

  int Id() const { return Table->FieldByName(kFieldId)->GetAsInteger(); }

  // The row the search through every shown row finds (1-based, as RecNo), nullopt for none.
  std::optional<int> ScannedRow(const String& text) {
    std::optional<int> row;
    Table->DisableControls();
    const int saved = Table->GetRecNo();
    for (Table->First(); !Table->Eof() && !row; Table->Next()) {
      TField* f = Table->FieldByName(kFieldName);
      if (!f->IsNull() && f->GetAsString() == text)
        row = Table->GetRecNo();
    }
    if (saved > 0)
      Table->SetRecNo(saved);
    Table->EnableControls();
    return row;
  }

  // Locates every text, each against the scan and with the cursor and the record it shows.
  void ExpectLocatesLikeScan(const std::vector<String>& texts) {
    for (const String& text : texts) {
      SCOPED_TRACE(text.toStdString());
      const std::optional<int> expected = ScannedRow(text);
      const int before = Table->GetRecNo();
      const bool found = Table->Locate(kFieldName, Variant(text), {});
      ASSERT_EQ(found, expected.has_value());
      if (found) {
        EXPECT_EQ(Table->GetRecNo(), *expected);
        EXPECT_EQ(Table->FieldByName(kFieldName)->GetAsString(), text);
      } else {
        EXPECT_EQ(Table->GetRecNo(), before) << "a failed search leaves the cursor";
      }
    }
  }
};

// Texts that share long starts (one sorting code for several keys), differ in case or a
// character's form only, repeat, lie outside code page 1251 (kept as UTF-8 or as UTF-16 units),
// are empty or blank.
const std::vector<String>& Names() {
  static const std::vector<String> kNames = {
      QStringLiteral("Иванов"),          QStringLiteral("Иванова"),  QStringLiteral("Иванов Пётр Ильич"),
      QStringLiteral("Иванов Пётр Иванович"), QStringLiteral("иванов"),  QStringLiteral("ИВАНОВ"),
      QStringLiteral("Ёлкин"),           QStringLiteral("Елкин"),    QStringLiteral("Ivanov 2"),
      QStringLiteral("ivanov 2"),        QStringLiteral("Ωμέγα 日本"), String(QChar(0xD800)) + QStringLiteral("x"),
      QStringLiteral("Сидоров"),         QStringLiteral("Сидоров"),  QStringLiteral(" "),
      QStringLiteral("Петров Олег"),     QStringLiteral("Яковлев"),  QStringLiteral("0042"),
  };
  return kNames;
}

std::vector<String> Lookups() {
  std::vector<String> texts = Names();
  texts.push_back(QStringLiteral("Иванов Пётр"));  // a start of keys only
  texts.push_back(QStringLiteral("Нет такого"));
  texts.push_back(QStringLiteral("ΩΜΈΓΑ 日本"));
  texts.push_back(QStringLiteral("Сидоров "));
  texts.push_back(QStringLiteral("Петров Олеж"));  // a key's code and length, another letter
  texts.push_back(String(QChar(0xD800)) + QStringLiteral("y"));
  return texts;
}

// The names in order; with a Null among them the index cannot order its keys by code alone.
void Load(TTable& t, bool withNull) {
  int id = 1;
  for (const String& name : Names())
    t.Add(id++, Variant(name));
  if (withNull)
    t.Add(id++, Null());
}

class MemTableIndexLocateTest : public testing::TestWithParam<bool> {};

TEST_P(MemTableIndexLocateTest, FindsWhatTheScanFindsAsKeysChange) {
  TTable t;
  Load(t, GetParam());
  t.AddIndex();
  const std::vector<String> lookups = Lookups();
  t.ExpectLocatesLikeScan(lookups);

  struct TStep {
    const char* What;
    std::function<void(TTable&)> Change;
  };
  const TStep steps[] = {
      {"records inserted before others move them along the list",
       [](TTable& t) {
         t.Table->First();
         t.Table->Insert();
         t.Table->FieldByName(kFieldId)->SetAsInteger(100);
         t.Table->FieldByName(kFieldName)->SetAsString(QStringLiteral("Нет такого"));
         t.Table->Post();
         t.Table->SetRecNo(5);
         t.Table->Insert();
         t.Table->FieldByName(kFieldId)->SetAsInteger(101);
         t.Table->FieldByName(kFieldName)->SetAsString(QStringLiteral("Сидоров"));
         t.Table->Post();
       }},
      {"a key edited, and another record's row grown and moved by a long note",
       [](TTable& t) {
         ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Яковлев")), {}));
         t.Table->Edit();
         t.Table->FieldByName(kFieldName)->SetAsString(QStringLiteral("Иванов Пётр"));
         t.Table->Post();
         ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Ёлкин")), {}));
         t.Table->Edit();
         t.Table->FieldByName(QStringLiteral("Note"))->SetAsString(String(150, QLatin1Char('n')));
         t.Table->Post();
       }},
      {"records deleted", [](TTable& t) {
         ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Иванова")), {}));
         t.Table->Delete();
         t.Table->First();
         t.Table->Delete();
       }},
      {"the view sorted the other way", [](TTable& t) { t.Table->SetSortOrder(QStringLiteral("Id DESC")); }},
      {"rows filtered out", [](TTable& t) {
         t.Table->SetSortOrder(String());
         t.Table->SetFilter(QStringLiteral("Id > 3"));
         t.Table->SetFiltered(true);
       }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change(t);
    t.ExpectLocatesLikeScan(lookups);
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutNull, MemTableIndexLocateTest, testing::Bool());

// A key that one item alone was filed under is answered from the index's own arrays, the keys of
// the items sharing its code and the record: the record named there is the key's, at its list
// position, through every change.
TEST(MemTableIndexLocate, SoleKeysNameTheirRecordAndPlace) {
  TTable t;
  Load(t, false);
  t.AddIndex();
  auto expectSole = [&](const String& text) {
    SCOPED_TRACE(text.toStdString());
    TMemoryRecordEh* rec = nullptr;
    int place = -1;
    ASSERT_TRUE(t.Index->FindSoleRecord(Variant(text), rec, place));
    EXPECT_EQ(rec->GetIndex(), place);
    EXPECT_EQ(t.List()->GetRec(place), rec);
    EXPECT_EQ(rec->Value(1).ToString(), text);
  };
  // Texts sharing a code with others (other case, the same start) are told apart by their
  // characters.
  ASSERT_EQ(AnsiSortPrefix(QStringLiteral("Иванов")) >> 8, AnsiSortPrefix(QStringLiteral("ИВАНОВ")) >> 8);
  const std::vector<String> sole = {QStringLiteral("Петров Олег"), QStringLiteral("Яковлев"), QStringLiteral("0042"),
                                    QStringLiteral("Иванов"),      QStringLiteral("ИВАНОВ"),  QStringLiteral("Иванов Пётр Ильич")};
  for (const String& text : sole)
    expectSole(text);
  // A text several records hold, and texts the index lacks (one sharing the code of others), are
  // left to the full search.
  for (const String& text : {QStringLiteral("Сидоров"), QStringLiteral("Нет такого"), QStringLiteral("Иванов Пётр")}) {
    SCOPED_TRACE(text.toStdString());
    TMemoryRecordEh* rec = nullptr;
    int place = -1;
    EXPECT_FALSE(t.Index->FindSoleRecord(Variant(text), rec, place));
  }

  t.Table->First();
  const String inserted[] = {QStringLiteral("Жуков"), QStringLiteral("Зайцев"), QStringLiteral("Комаров")};
  for (int i = 0; i < 3; i++) {
    t.Table->Insert();
    t.Table->FieldByName(kFieldId)->SetAsInteger(200 + i);
    t.Table->FieldByName(kFieldName)->SetAsString(inserted[i]);
    t.Table->Post();
  }
  ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Петров Олег")), {}));
  t.Table->Edit();
  t.Table->FieldByName(QStringLiteral("Note"))->SetAsString(String(150, QLatin1Char('n')));
  t.Table->Post();
  ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(QStringLiteral("Зайцев")), {}));
  t.Table->Delete();
  for (const String& text : sole)
    expectSole(text);
  expectSole(QStringLiteral("Жуков"));
  expectSole(QStringLiteral("Комаров"));
}

// Many texts sharing one code, differing past a long common start, in case only, or repeated:
// each is found in its own row, as the scan finds it, however many share the code.
TEST(MemTableIndexLocate, KeysSharingACodeAreFoundByTheirCharacters) {
  const String kStart = QStringLiteral("Иванов Пётр Ильич ");
  for (const int sharing : {2, 5, 16, 17, 40}) {
    SCOPED_TRACE(sharing);
    TTable t;
    std::vector<String> lookups;
    for (int i = 0; i < sharing; i++) {
      // Every third text repeats the one before, in another case.
      const String text = i % 3 == 2 ? lookups.back().toUpper() : kStart + String::number(i);
      ASSERT_EQ(AnsiSortPrefix(text) >> 8, AnsiSortPrefix(kStart) >> 8) << "the texts share their code";
      t.Add(i + 1, Variant(text));
      lookups.push_back(text);
    }
    t.Add(100, Variant(kStart + QStringLiteral("1")));  // a text held twice
    t.Add(101, Variant(QStringLiteral("Петров")));
    t.AddIndex();
    lookups.push_back(kStart + QStringLiteral("x"));  // shares the code, held by none
    lookups.push_back(kStart.toLower() + QStringLiteral("0"));
    t.ExpectLocatesLikeScan(lookups);
    t.Table->SetFilter(QStringLiteral("Id > 1"));
    t.Table->SetFiltered(true);
    t.ExpectLocatesLikeScan(lookups);
  }
}

// A record put in another's place in the list without a notice, the other freed: the index's
// entry for the freed record is not read, and the lookup goes by the items as it always did.
TEST(MemTableIndexLocate, ARecordReplacedWithoutANoticeIsNotReadThroughItsEntry) {
  const String kName = QStringLiteral("Иванов Пётр Ильич");
  TTable t;
  t.Add(1, Variant(QStringLiteral("Петров")));
  t.Add(2, Variant(kName));
  t.AddIndex();
  TMemoryRecordEh* old = t.List()->GetRec(1);
  TMemoryRecordEh* fresh = t.List()->NewRecord();
  fresh->SetDataValue(0, dvvValueEh, Variant(3));
  fresh->SetDataValue(1, dvvValueEh, Variant(kName));
  t.List()->SetRec(1, fresh);
  old->Free();
  TMemoryRecordEh* rec = nullptr;
  int place = -1;
  EXPECT_FALSE(t.Index->FindSoleRecord(Variant(kName), rec, place));
  EXPECT_EQ(rec, nullptr);
  std::vector<TMemoryRecordEh*> matches;
  t.Index->FillMatchedRecsList(Variant(kName), matches);
  EXPECT_EQ(matches, std::vector<TMemoryRecordEh*>{fresh});
}

// While a record's row holds a value its index item was not told of, the index answers by the
// item's key, as it always did: the row does not stand in for it.
TEST(MemTableIndexLocate, ARowTheIndexHasNotHeardOfIsNotTakenForTheKey) {
  const String kFiled = QStringLiteral("Иванов Пётр Ильич");
  const String kOther = QStringLiteral("Иванов Пётр Иванович");
  struct TCase {
    const char* What;
    bool ByHand;  // the item, not the row, takes kOther
    // Changes the row of the record filed under kFiled to kOther (a text of the same code) the
    // index is not told of, or gives its item kOther by hand; returns what undoes the state.
    std::function<std::function<void()>(TTable&, TMemoryRecordEh*)> Apart;
  };
  const TCase cases[] = {
      {"inside an update of the records list", false,
       [&](TTable& t, TMemoryRecordEh* rec) -> std::function<void()> {
         t.List()->BeginUpdate();
         rec->SetDataValue(1, dvvValueEh, Variant(kOther));
         return [&t] { t.List()->EndUpdate(); };
       }},
      {"while the record is being edited", false,
       [&](TTable&, TMemoryRecordEh* rec) -> std::function<void()> {
         rec->Edit();
         rec->SetDataValue(1, dvvValueEh, Variant(kOther));
         return [rec] { rec->Post(); };
       }},
      {"a key given by hand", true,
       [&](TTable& t, TMemoryRecordEh* rec) -> std::function<void()> {
         int i = 0;
         while (t.Index->Items(i)->ListIndex != rec->GetIndex())
           i++;
         t.Index->SetKeyValue(i, Variant(kOther));
         return [&t] { t.Index->RebuildIndex(); };
       }},
  };
  ASSERT_EQ(AnsiSortPrefix(kFiled), AnsiSortPrefix(kOther)) << "the texts share their code";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTable t;
    t.Add(1, Variant(QStringLiteral("Петров")));
    t.Add(2, Variant(kFiled));
    t.AddIndex();
    TMemoryRecordEh* rec = t.List()->GetRec(1);
    t.Table->First();
    const std::function<void()> undo = c.Apart(t, rec);
    const bool byHand = c.ByHand;
    // The item keeps kFiled (or was given kOther by hand); the row holds kOther (or still kFiled).
    EXPECT_EQ(t.Table->Locate(kFieldName, Variant(kOther), {}), byHand);
    EXPECT_EQ(t.Table->Locate(kFieldName, Variant(kFiled), {}), !byHand);
    undo();
    // Told at last (or rebuilt from the rows), the index follows the row.
    const String now = byHand ? kFiled : kOther;
    ASSERT_TRUE(t.Table->Locate(kFieldName, Variant(now), {}));
    EXPECT_EQ(t.Id(), 2);
  }
}

}  // namespace
