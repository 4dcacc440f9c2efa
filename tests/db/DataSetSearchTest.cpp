// Locate and Lookup with their options, FieldValues over several fields, calculated and lookup
// fields filled on every read, and filtering through OnFilterRecord.
#include "TestLink.h"
#include "db/DBErrors.h"

namespace {

/// People: ID, Name, Code (a reference into the codes table).
struct TPeople {
  // Rows 2 and 3 differ by letter case and by suffix, so the case and partial-key options pick
  // different records. Row 4 is null in both Name and Code.
  TPeople() {
    Data.SetName(QStringLiteral("People"));
    Data.AddColumn(QStringLiteral("ID"), ftInteger);
    Data.AddColumn(QStringLiteral("Name"), ftString, 20);
    Data.AddColumn(QStringLiteral("Code"), ftInteger);
    Data.AddRow({1, QStringLiteral("Иванов"), 10});
    Data.AddRow({2, QStringLiteral("Петров"), 20});
    Data.AddRow({3, QStringLiteral("петрович"), 10});
    Data.AddRow({4, Null(), Null()});
    Data.AddRow({5, QStringLiteral("Сидоров"), 30});
  }
  int CurrentId() { return Data.FieldByName(QStringLiteral("ID"))->GetAsInteger(); }
  TVectorDataSet Data;
};

}  // namespace

TEST(DataSetSearch, LocateHonoursCaseAndPartialKeyOptions) {
  struct TCase {
    const char* Fields;
    Variant Keys;
    TLocateOptions Options;
    int Found;  // ID of the record found, 0 for none
  };
  const TCase cases[] = {
      {"Name", QStringLiteral("Петров"), {}, 2},
      {"Name", QStringLiteral("петров"), {}, 0},
      {"Name", QStringLiteral("петров"), {loCaseInsensitive}, 2},
      {"Name", QStringLiteral("Петр"), {}, 0},
      {"Name", QStringLiteral("Петр"), {loPartialKey}, 2},
      {"Name", QStringLiteral("пет"), {loPartialKey}, 3},
      {"Name", QStringLiteral("ПЕТРОВИЧ"), {loCaseInsensitive}, 3},
      {"Name", QStringLiteral("пЕт"), {loCaseInsensitive, loPartialKey}, 2},
      {"Name", Null(), {}, 4},
      {"ID", 5, {}, 5},
      {"ID", QStringLiteral("3"), {}, 3},
      {"ID", 42, {}, 0},
      {"ID;Name", VarArrayOf({3, QStringLiteral("петрович")}), {}, 3},
      {"ID;Name", VarArrayOf({3, QStringLiteral("Петров")}), {}, 0},
      {"Code; Name", VarArrayOf({10, QStringLiteral("ИВАН")}), {loCaseInsensitive, loPartialKey}, 1},
  };
  for (const TCase& c : cases) {
    TPeople p;
    p.Data.Open();
    // Starting on the last record (ID 5) shows whether a failed Locate moved the cursor.
    p.Data.Last();
    bool found = p.Data.Locate(QString::fromUtf8(c.Fields), c.Keys, c.Options);
    // The fields and the key are printed so a failing case can be identified.
    EXPECT_EQ(found, c.Found != 0) << c.Fields << " " << VarToStr(c.Keys).toStdString();
    // Not found leaves the cursor where it was.
    EXPECT_EQ(p.CurrentId(), c.Found != 0 ? c.Found : 5) << c.Fields << " " << VarToStr(c.Keys).toStdString();
  }
}

TEST(DataSetSearch, LocateCentresTheFoundRecordInTheWindowAndScrollsOnce) {
  TPeople p;
  TDataSource source;
  source.SetDataSet(&p.Data);
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&source);
  p.Data.Open();
  p.Data.LogEvents();
  // With a 3-row window, finding ID 4 centres it: the window is {3,4,5} with active row 1, one
  // scroll pair runs, and the link gets a single DataSetChanged.
  ASSERT_TRUE(p.Data.Locate(QStringLiteral("ID"), 4, {}));
  EXPECT_EQ(p.Data.Log, (QStringList{QStringLiteral("BeforeScroll"), QStringLiteral("AfterScroll")}));
  EXPECT_EQ(link.GetActiveRecord(), 1);
  EXPECT_EQ(WindowIds(link, p.Data.FieldByName(QStringLiteral("ID"))), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(link.Log().count(QStringLiteral("DataSetChanged")), 1);
}

TEST(DataSetSearch, LookupReturnsValuesWithoutMovingTheCursor) {
  TPeople p;
  p.Data.Open();
  // The cursor is on ID 2. The Lookup calls below must leave both its position and its field
  // values alone.
  p.Data.Next();
  EXPECT_EQ(p.Data.Lookup(QStringLiteral("ID"), 5, QStringLiteral("Name")).ToString(), QStringLiteral("Сидоров"));
  // Several result fields come back as an array in the order listed: ID 3, then Code 10.
  Variant both = p.Data.Lookup(QStringLiteral("Name"), QStringLiteral("петрович"), QStringLiteral("ID;Code"));
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(both.GetElement(0).ToInteger(), 3);
  EXPECT_EQ(both.GetElement(1).ToInteger(), 10);
  // A key that no record has gives Null rather than an error.
  EXPECT_TRUE(VarIsNull(p.Data.Lookup(QStringLiteral("ID"), 99, QStringLiteral("Name"))));
  EXPECT_EQ(p.CurrentId(), 2);
  EXPECT_EQ(p.Data.FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("Петров"));
}

TEST(DataSetSearch, FieldValuesReadsAndWritesSeveralFieldsAsAnArray) {
  TPeople p;
  p.Data.Open();
  // Two field names give an array bounded 0..1, one element per name, in the order the names are
  // given.
  Variant v = p.Data.GetFieldValue(QStringLiteral("ID;Name"));
  ASSERT_TRUE(VarIsArray(v));
  EXPECT_EQ(v.LowBound(), 0);
  EXPECT_EQ(v.HighBound(), 1);
  EXPECT_EQ(v.GetElement(1).ToString(), QStringLiteral("Иванов"));
  p.Data.Edit();
  // The array elements are written to Name and Code in order. The Null clears Code, as the next
  // checks show.
  p.Data.SetFieldValue(QStringLiteral("Name;Code"), VarArrayOf({QStringLiteral("Новиков"), Null()}));
  p.Data.Post();
  EXPECT_EQ(p.Data.Rows[0][1].ToString(), QStringLiteral("Новиков"));
  EXPECT_TRUE(VarIsNull(p.Data.Rows[0][2]));
  EXPECT_EQ(p.Data.GetFieldValue(QStringLiteral("ID")).ToInteger(), 1);
}

TEST(DataSetSearch, CalculatedAndLookupFieldsAreFilledOnEveryReadAndAfterEachChange) {
  TVectorDataSet codes;
  codes.AddColumn(QStringLiteral("Code"), ftInteger);
  codes.AddColumn(QStringLiteral("Text"), ftString, 20);
  codes.AddRow({10, QStringLiteral("десять")});
  codes.AddRow({20, QStringLiteral("двадцать")});
  codes.Open();

  TPeople p;
  // Persistent fields: the data fields, a calculated one and a lookup one.
  auto addData = [&](TField* f, const char* name) {
    f->SetFieldName(QString::fromLatin1(name));
    f->SetDataSet(&p.Data);
  };
  // These persistent fields are attached before Open, so the dataset uses them instead of creating
  // default fields.
  addData(new TIntegerField(nullptr), "ID");
  auto* name = new TStringField(nullptr);
  name->SetSize(20);
  addData(name, "Name");
  addData(new TIntegerField(nullptr), "Code");
  auto* twice = new TIntegerField(nullptr);
  twice->SetFieldKind(fkCalculated);
  addData(twice, "Twice");
  auto* text = new TStringField(nullptr);
  text->SetFieldKind(fkLookup);
  // The lookup takes this record's Code and finds the codes row with the same Code, returning that
  // row's Text.
  text->SetKeyFields(QStringLiteral("Code"));
  text->SetLookupDataSet(&codes);
  text->SetLookupKeyFields(QStringLiteral("Code"));
  text->SetLookupResultField(QStringLiteral("Text"));
  addData(text, "CodeText");
  int calcs = 0;
  p.Data.OnCalcFields = [&](TDataSet* ds) {
    ++calcs;
    TField* id = ds->FieldByName(QStringLiteral("ID"));
    // A null ID leaves Twice unset instead of computing from it.
    if (!id->IsNull()) ds->FieldByName(QStringLiteral("Twice"))->SetAsInteger(id->GetAsInteger() * 2);
  };

  TDataSource source;
  source.SetDataSet(&p.Data);
  TTestLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&source);
  p.Data.Open();
  // The 5-row window reads IDs 1 to 5, and each read runs the handler once.
  EXPECT_EQ(calcs, 5);  // one per record read into the window
  EXPECT_EQ(WindowIds(link, twice), (std::vector<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(text->GetAsString(), QStringLiteral("десять"));
  p.Data.Next();
  EXPECT_EQ(text->GetAsString(), QStringLiteral("двадцать"));
  // From ID 2, MoveBy(2) reaches ID 4, whose Code is null.
  p.Data.MoveBy(2);
  EXPECT_TRUE(text->IsNull());  // no key, no lookup
  // ID 5 has Code 30, which the codes table lacks, so the lookup is null.
  p.Data.Next();
  EXPECT_TRUE(text->IsNull());  // a key the codes table does not have

  p.Data.First();
  p.Data.Edit();
  p.Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(21);
  EXPECT_EQ(twice->GetAsInteger(), 42);  // recalculated as soon as a data field changes
  p.Data.FieldByName(QStringLiteral("Code"))->SetAsInteger(20);
  EXPECT_EQ(text->GetAsString(), QStringLiteral("двадцать"));
  EXPECT_FALSE(twice->GetCanModify());
  // Cancel restores ID 1 and Code 10, and both derived fields follow: Twice is 2, and the text is
  // that of Code 10.
  p.Data.Cancel();
  EXPECT_EQ(twice->GetAsInteger(), 2);
  EXPECT_EQ(text->GetAsString(), QStringLiteral("десять"));
}

TEST(DataSetSearch, OnFilterRecordHidesRecordsFromNavigation) {
  TPeople p;
  p.Data.SetOnFilterRecord([](TDataSet* ds, bool& accept) {
    // Only records with Code 10 pass, which are IDs 1 and 3.
    accept = ds->FieldByName(QStringLiteral("Code"))->GetAsInteger() == 10;
  });
  p.Data.SetFiltered(true);
  p.Data.Open();
  std::vector<int> seen;
  // Next skips rejected records, so the loop sees only the accepted ones before Eof.
  while (!p.Data.Eof()) {
    seen.push_back(p.CurrentId());
    p.Data.Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(p.Data.GetState(), dsBrowse);
}
