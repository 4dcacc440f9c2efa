// The in-memory dataset: opening from a structure, navigation and bookmarks, the editing flow
// with cached updates on and off, sorting, key search, filter and aggregate expressions, and
// tables declared in text form resources as the program's windows declare them.
#include "ExceptionTestSupport.h"
#include "classes/FormResource.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// A table with Id (integer), Name (string 20), Price (float), D (date) made from definitions.
std::unique_ptr<TMemTableEh> MakeTable() {
  // Field definitions must be added before CreateDataSet, which turns them into fields and leaves
  // the table open, so callers append straight away with no Open.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->CreateDataSet();
  return t;
}

// Appends and posts one record at a time. Price defaults to Null, so rows given no price hold
// Null, as the null-sorting and aggregate tests need.
void AddRow(TMemTableEh* t, int id, const Variant& name, const Variant& price = Null()) {
  t->Append();
  t->FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(id));
  t->FieldByName(QStringLiteral("Name"))->SetAsVariant(name);
  t->FieldByName(QStringLiteral("Price"))->SetAsVariant(price);
  t->Post();
}

// Walks from First to Eof and so sees only what the view shows, in its sort and filter order. It
// leaves the cursor past the last record, so tests reposition with First or Last afterwards.
std::vector<int> Ids(TMemTableEh* t) {
  std::vector<int> out;
  t->First();
  while (!t->Eof()) {
    out.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    t->Next();
  }
  return out;
}

// A table with no field definitions has no structure, so Open throws this message and the table
// stays inactive.
TEST(MemTable, OpensOnlyWithAStructure) {
  TMemTableEh t(nullptr);
  EXPECT_EQ(MessageOf([&] { t.Open(); }), QStringLiteral("MemTable don't have data."));
  EXPECT_FALSE(t.GetActive());
}

TEST(MemTable, DefaultFieldsFollowTheStructureAndStayVisible) {
  auto t = MakeTable();
  // Fields are made in definition order, so index 1 is Name, the second definition, and the data
  // structure holds one entry per definition.
  ASSERT_EQ(t->FieldCount(), 4);
  EXPECT_EQ(t->GetFields()->Fields(1)->GetFieldName(), QStringLiteral("Name"));
  for (TField* f : *t->GetFields())
    EXPECT_TRUE(f->GetVisible()) << f->GetFieldName().toStdString();
  EXPECT_EQ(t->GetMemTableData()->GetDataStruct()->GetCount(), 4);
}

// On an open table with no records, a field reads as Null instead of throwing.
TEST(MemTable, EmptyTableReadsNullNotAnError) {
  auto t = MakeTable();
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->FieldByName(QStringLiteral("Name"))->IsNull());
  EXPECT_EQ(t->GetRecordCount(), 0);
}

TEST(MemTable, AppendNavigateAndBookmarks) {
  auto t = MakeTable();
  // Prices run 1.5, 3.0, 4.5 and so on, and names run r1 to r5.
  for (int i = 1; i <= 5; i++)
    AddRow(t.get(), i, QStringLiteral("r%1").arg(i), i * 1.5);
  EXPECT_EQ(t->GetRecordCount(), 5);
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 2, 3, 4, 5}));
  t->SetRecNo(3);
  EXPECT_EQ(t->GetRecNo(), 3);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r3"));
  // Record numbers are 1-based and valid only from 1 to the record count, so neither 0 nor 6 moves
  // the cursor off record 3.
  t->SetRecNo(0);
  t->SetRecNo(6);
  EXPECT_EQ(t->GetRecNo(), 3);  // ignored
  // The bookmark is taken on record 3, so GotoBookmark later returns there from the last record.
  const TBookmark b = t->GetBookmark();
  t->Last();
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 5);
  t->GotoBookmark(b);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  // A bookmark built from a record number is valid only inside 1..RecordCount: 0 and 6 fail, 5
  // passes.
  EXPECT_FALSE(t->BookmarkValid(t->RecNoToBookmarkStr(0)));
  EXPECT_FALSE(t->BookmarkValid(t->RecNoToBookmarkStr(6)));
  EXPECT_TRUE(t->BookmarkValid(t->RecNoToBookmarkStr(5)));
  // Two empty bookmarks compare equal, and an empty bookmark orders before a real one.
  EXPECT_EQ(t->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_EQ(t->CompareBookmarks(TBookmark(), b), -1);
  // A bookmark for record 9 of 5 passes no check, and going to it throws.
  EXPECT_EQ(MessageOf([&] { t->GotoBookmark(t->RecNoToBookmarkStr(9)); }), QStringLiteral("Record not found"));
}

TEST(MemTable, FieldValuesOfEveryKind) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  // S holds at most 5 characters, so the longer Cyrillic text assigned below is cut to its first
  // five characters, not bytes.
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 5);
  t->GetFieldDefs()->Add(QStringLiteral("W"), ftWideString, 10);
  t->GetFieldDefs()->Add(QStringLiteral("Sm"), ftSmallint);
  t->GetFieldDefs()->Add(QStringLiteral("L"), ftLargeint);
  t->GetFieldDefs()->Add(QStringLiteral("B"), ftBoolean);
  t->GetFieldDefs()->Add(QStringLiteral("C"), ftCurrency);
  t->GetFieldDefs()->Add(QStringLiteral("Bcd"), ftBCD);
  t->GetFieldDefs()->Add(QStringLiteral("Dt"), ftDateTime);
  t->GetFieldDefs()->Add(QStringLiteral("M"), ftMemo);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("Длинный текст"));
  t->FieldByName(QStringLiteral("W"))->SetAsString(QStringLiteral("Ключ"));
  t->FieldByName(QStringLiteral("Sm"))->SetAsInteger(-12);
  // 5000000000 does not fit in 32 bits, so it is passed as a 64-bit Variant and read back with
  // GetAsLargeInt.
  t->FieldByName(QStringLiteral("L"))->SetAsVariant(Variant(5000000000LL));
  t->FieldByName(QStringLiteral("B"))->SetAsBoolean(true);
  t->FieldByName(QStringLiteral("C"))->SetAsFloat(12.25);
  // The BCD field takes the text "3,5" and reads it back as 3.5, so the comma is taken as the
  // decimal separator.
  t->FieldByName(QStringLiteral("Bcd"))->SetAsVariant(Variant("3,5"));
  // A leap day with seconds round-trips exactly; in the format pattern, nn stands for minutes.
  t->FieldByName(QStringLiteral("Dt"))->SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 10, 0));
  t->FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("memo text"));
  t->Post();
  EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsString(), QStringLiteral("Длинн"));  // at most Size characters
  EXPECT_EQ(t->FieldByName(QStringLiteral("W"))->GetAsString(), QStringLiteral("Ключ"));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Sm"))->GetAsInteger(), -12);
  EXPECT_EQ(t->FieldByName(QStringLiteral("L"))->GetAsLargeInt(), 5000000000LL);
  EXPECT_TRUE(t->FieldByName(QStringLiteral("B"))->GetAsBoolean());
  EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("C"))->GetAsFloat(), 12.25);
  EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("Bcd"))->GetAsFloat(), 3.5);
  EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), t->FieldByName(QStringLiteral("Dt"))->GetAsDateTime()),
            QStringLiteral("29.02.2024 13:45:10"));
  EXPECT_EQ(t->FieldByName(QStringLiteral("M"))->GetAsString(), QStringLiteral("memo text"));
  // What is stored in the record has the descriptor's value type.
  TMemoryRecordEh* r = t->GetRec();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Value(2).VarType(), varSmallint);
  EXPECT_EQ(r->Value(3).VarType(), varInt64);
  EXPECT_EQ(r->Value(6).VarType(), varCurrency);
}

// Texts are stored and read back as written, whatever their first character (a byte-order mark
// included).
TEST(MemTable, TextsAreStoredAsWritten) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("W"), ftWideString, 20);
  t->CreateDataSet();
  // Each text fits the size of 20. They cover the empty string, Cyrillic, a leading U+FEFF or
  // U+FFFE, and surrounding spaces.
  const String texts[] = {String(), QStringLiteral("abc"), QStringLiteral("Ёлка и ёж"), QString(QChar(0xFEFF)) + "x",
                          QString(QChar(0xFFFE)) + "y", QStringLiteral("  padded  ")};
  for (const String& text : texts) {
    t->Append();
    t->FieldByName(QStringLiteral("S"))->SetAsString(text);
    t->FieldByName(QStringLiteral("W"))->SetAsString(text);
    t->Post();
    // Streaming the size makes a failure tell apart texts that differ only in an invisible first
    // character. Each text is checked in the raw record, through the getter and through the
    // Variant.
    EXPECT_EQ(t->GetRec()->Value(0).ToString(), text) << text.size();
    EXPECT_EQ(t->GetRec()->Value(1).ToString(), text) << text.size();
    EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsString(), text);
    EXPECT_EQ(t->FieldByName(QStringLiteral("W"))->GetAsString(), text);
    EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsVariant().ToString(), text);
  }
}

// Edit alone does not copy the record. Until the first field write, fields read the live record,
// so a direct change to Data() shows through.
TEST(MemTable, BufferShowsLiveRecordUntilTheFirstWrite) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a");
  t->Edit();
  TMemoryRecordEh* r = t->GetRec();
  ASSERT_NE(r, nullptr);
  r->Data()[1] = Variant("changed behind");
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("changed behind"));
  // The first write copies the record into the edit buffer. After it, the change made directly to
  // the record below is no longer seen.
  t->FieldByName(QStringLiteral("Price"))->SetAsFloat(1);
  r->Data()[1] = Variant("later");
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("changed behind"));
  // Cancel drops the edit buffer, so nothing from this edit is posted.
  t->Cancel();
}

// With cached updates off, Post writes straight into the record, and its status stays
// usUnmodified.
TEST(MemTable, EditPostCancelDeleteWithoutCachedUpdates) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a");
  AddRow(t.get(), 2, "b");
  t->First();
  t->Edit();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
  t->Post();
  EXPECT_EQ(t->GetRec()->GetDataValue(1, dvvValueEh).ToString(), QStringLiteral("A"));
  EXPECT_EQ(t->GetRec()->GetUpdateStatus(), usUnmodified);
  t->Edit();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("zzz"));
  // Cancel discards "zzz", so the field reads the posted "A" again.
  t->Cancel();
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("A"));
  // Insert places the new row before the current first record, so Id 0 leads. Its Name and Price
  // are left unassigned.
  t->Insert();
  t->FieldByName(QStringLiteral("Id"))->SetAsInteger(0);
  t->Post();
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{0, 1, 2}));
  t->Last();
  // With cached updates off, Delete removes the record outright, so no cached changes remain.
  t->Delete();
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{0, 1}));
  EXPECT_FALSE(t->GetMemTableData()->GetRecordsList()->HasCachedChanges());
}

TEST(MemTable, CachedUpdatesCollectAndApply) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a");
  AddRow(t.get(), 2, "b");
  // Cached updates are turned on only after two rows are posted, so those rows start unmodified.
  t->SetCachedUpdates(true);
  t->First();
  t->Edit();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
  t->Post();
  EXPECT_EQ(t->UpdateStatus(), usModified);
  AddRow(t.get(), 3, "c");
  EXPECT_EQ(t->UpdateStatus(), usInserted);
  t->First();
  t->Next();
  // The second record in view order is Id 2; it is marked deleted and hidden, not removed.
  t->Delete();  // marked: leaves the view
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 3}));
  EXPECT_TRUE(t->GetMemTableData()->GetRecordsList()->HasCachedChanges());
  // CancelUpdates undoes all three cached changes: the edit reverts to "a", the inserted Id 3 goes
  // and the deleted Id 2 returns.
  t->CancelUpdates();
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 2}));
  t->First();
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("a"));

  t->Edit();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("B"));
  t->Post();
  // After applying, the new value is kept, the record counts as unmodified and the list holds no
  // cached changes.
  EXPECT_EQ(t->ApplyUpdates(-1), 0);
  EXPECT_FALSE(t->GetMemTableData()->GetRecordsList()->HasCachedChanges());
  EXPECT_EQ(t->UpdateStatus(), usUnmodified);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("B"));
}

TEST(MemTable, PostingInASortedViewMovesTheCursorWithTheRecord) {
  auto t = MakeTable();
  for (int i : {1, 2, 3})
    AddRow(t.get(), i, QStringLiteral("n"), i * 10.0);
  // Prices are 10, 20 and 30, so descending order shows Ids 3, 2, 1.
  t->SetSortOrder(QStringLiteral("Price DESC"));
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{3, 2, 1}));
  t->Last();  // Id 1
  t->Edit();
  t->FieldByName(QStringLiteral("Price"))->SetAsFloat(99);
  // The posted price of 99 moves the record to the top of the descending view, and the cursor
  // moves with it: RecNo 1, still Id 1.
  t->Post();
  EXPECT_EQ(t->GetRecNo(), 1);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  // Prices are now 99, 20 and 30 for Ids 1 to 3, so a price of 15 places Id 4 last.
  AddRow(t.get(), 4, "n", 15.0);
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 3, 2, 4}));
  // Two field names with no separator fail to parse. The error leaves the previous sort order in
  // place.
  EXPECT_EQ(MessageOf([&] { t->SetSortOrder(QStringLiteral("Price Name")); }), QStringLiteral(" Invalid token - \"Name\""));
  EXPECT_EQ(t->GetSortOrder(), QStringLiteral("Price DESC"));
}

TEST(MemTable, NullsSortFirstAscendingAndLastDescending) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a", 5.0);
  // Id 2 gets no price, so it holds Null for the sorts below.
  AddRow(t.get(), 2, "b");
  AddRow(t.get(), 3, "c", 1.0);
  t->SetSortOrder(QStringLiteral("Price"));
  // Ascending order puts Null first, then 1.0 for Id 3, then 5.0 for Id 1.
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{2, 3, 1}));
  t->SetSortOrder(QStringLiteral("Price DESC"));
  // Descending order reverses this, with Null last.
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{1, 3, 2}));
  // Once the sort order is cleared, the view follows record order. So the result below shows
  // SortByFields moved the records: names c, b, a give Ids 3, 2, 1.
  t->SetSortOrder(String());
  t->SortByFields(QStringLiteral("Name DESC"));  // reorders the records themselves once
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{3, 2, 1}));
}

TEST(MemTable, LocateAndLookup) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "Abc", 1.0);
  AddRow(t.get(), 2, "abd", 2.0);
  AddRow(t.get(), 3, "Ac", 3.0);
  // The partial-key match is case-sensitive, so "Ab" matches only "Abc"; "abd" does not.
  EXPECT_TRUE(t->Locate(QStringLiteral("Name"), Variant("Ab"), {loPartialKey}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  // "Ac" differs in case from "AC " and is shorter than it, so no record matches even as a partial
  // key.
  EXPECT_FALSE(t->Locate(QStringLiteral("Name"), Variant("AC "), {loPartialKey}));
  // The case-insensitive option compares whole values, so "ABD" finds "abd".
  EXPECT_TRUE(t->Locate(QStringLiteral("Name"), Variant("ABD"), {loCaseInsensitive}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2);
  // Several key fields are separated by semicolons, with one value per field in a variant array.
  // Id 3 with Price 3.0 is record 3.
  EXPECT_TRUE(t->Locate(QStringLiteral("Id;Price"), VarArrayOf({3, 3.0}), {}));
  EXPECT_EQ(t->GetRecNo(), 3);
  // Lookup returns the result field of the matching record and leaves the cursor where it was.
  EXPECT_EQ(t->Lookup(QStringLiteral("Id"), Variant(1), QStringLiteral("Name")).ToString(), QStringLiteral("Abc"));
  EXPECT_EQ(t->GetRecNo(), 3);  // the cursor did not move
  // When no key matches, Lookup returns a Variant for which IsEmpty holds.
  EXPECT_TRUE(t->Lookup(QStringLiteral("Id"), Variant(9), QStringLiteral("Name")).IsEmpty());

  // With an index on the key the search goes through it.
  t->Close();
  // Index definitions are added while the table is closed. The records survive Close and Open, as
  // the next Locate shows.
  t->GetIndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("Name"), {});
  t->Open();
  EXPECT_TRUE(t->Locate(QStringLiteral("Name"), Variant("Ac"), {}));
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);

  auto e = MakeTable();
  // Locate on an empty table returns false and does not throw.
  EXPECT_FALSE(e->Locate(QStringLiteral("Id"), Variant(1), {}));
}

TEST(MemTable, FilterExpressions) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "abcd", 1.0);
  AddRow(t.get(), 2, "abc", 5.0);
  AddRow(t.get(), 3, "ab", 10.0);
  AddRow(t.get(), 4, "ABCD", 20.0);
  AddRow(t.get(), 5, Null(), 30.0);
  struct TCase {
    const char* Filter;
    bool CaseInsensitive;
    std::vector<int> Expected;
  };
  // _ matches one character and % any run. Only the case-insensitive option admits ABCD. Patterns
  // made only of wildcards also admit Id 5, whose Name is Null. Price times 2 reaches 40 only for
  // 20 and 30.
  const TCase cases[] = {
      {"Name LIKE 'a_c%'", false, {1, 2}},
      {"Name LIKE 'a_c%'", true, {1, 2, 4}},
      {"Name LIKE '%%'", false, {1, 2, 3, 4, 5}},
      {"Name LIKE '%_'", false, {1, 2, 3, 4, 5}},
      {"Name LIKE '%cd'", false, {1}},
      {"Price > 2 AND Price <= 20", false, {2, 3, 4}},
      {"Name IS NULL", false, {5}},
      {"Name = 'abc' OR Id = 5", false, {2, 5}},
      {"Id IN (1, 3)", false, {1, 3}},
      {"UPPER(SUBSTRING(Name, 1, 2)) = 'AB'", false, {1, 2, 3, 4}},
      {"Price * 2 >= 40", false, {4, 5}},
      {"NOT (Id < 4)", false, {4, 5}},
  };
  for (const TCase& c : cases) {
    // Filtering is switched off before the expression changes and back on after it, so each case
    // is applied afresh together with its case option.
    t->SetFilterOptions(c.CaseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    t->SetFiltered(false);
    t->SetFilter(QString::fromUtf8(c.Filter));
    t->SetFiltered(true);
    EXPECT_EQ(Ids(t.get()), c.Expected) << c.Filter;
  }
  // With filtering off, all five records count again.
  t->SetFiltered(false);
  EXPECT_EQ(t->GetRecordCount(), 5);
}

TEST(MemTable, FilterFollowsEditsAndTheHandler) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a", 1.0);
  AddRow(t.get(), 2, "b", 2.0);
  // Price > 1 hides Id 1, whose price is 1.0.
  t->SetFilter(QStringLiteral("Price > 1"));
  t->SetFiltered(true);
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{2}));
  // A posted record is checked against the active filter right away, and a price of 0.5 hides it.
  AddRow(t.get(), 3, "c", 0.5);  // posted but not shown
  EXPECT_EQ(Ids(t.get()), (std::vector<int>{2}));
  // The handler receives the verdict of the filter expression in accept and narrows it here.
  // Setting the handler refilters at once, so Id 2, named b, goes too.
  t->SetOnFilterRecord([](TDataSet* d, bool& accept) {
    accept = accept && d->FieldByName(QStringLiteral("Name"))->GetAsString() != QStringLiteral("b");
  });
  EXPECT_TRUE(Ids(t.get()).empty());
}

TEST(MemTable, ExpressionEvaluationDetails) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "000", 2.0);
  AddRow(t.get(), 2, Null(), Null());
  AddRow(t.get(), 3, "xyab", 4.0);
  // The parser evaluates records fetched by index from the records list, independent of the cursor
  // and of any filter on the table.
  TDataSetExprParserEh parser(t.get(), dsptFilterEh);
  auto eval = [&](const char* text, int row) {
    parser.ParseExpression(QString::fromUtf8(text));
    return parser.IsCurRecordInFilter(t->GetMemTableData()->GetRecordsList()->GetRec(row));
  };
  // With a second argument, TRIM strips that character, so "000" trims to an empty text.
  EXPECT_TRUE(eval("TRIM(Name, '0') = ''", 0));
  // SUBSTRING with no length, taken from a Null Name, gives Null.
  EXPECT_TRUE(eval("SUBSTRING(Name, 2) IS NULL", 1));
  EXPECT_TRUE(eval("Name + 'x' = 'x'", 1));       // a text plus Null is the text
  EXPECT_TRUE(eval("(Price + Price) IS NULL", 1));  // Null plus Null stays Null
  // The pattern needs "ab" twice after "xy", and "xyab" holds it once, so it fails.
  EXPECT_FALSE(eval("Name LIKE 'xy%ab%ab%'", 2));
  EXPECT_TRUE(eval("Name LIKE '%ab'", 2));
  EXPECT_EQ(MessageOf([&] { eval("SUBSTRING(Name, 1, YEAR(D))", 0); }),
            QStringLiteral("Incorrect number of arguments in function <YEAR>"));

  TDataSetExprParserEh unparsed(t.get(), dsptAggregateEh);
  // A parser with no expression parsed yields a value that converts to false.
  EXPECT_FALSE(unparsed.CalcAggregateValue(t->RecordsView()).ToBoolean());
  TDataSetExprParserEh a(t.get(), dsptAggregateEh);
  a.ParseExpression(QStringLiteral("AVG(Price)"));
  EXPECT_DOUBLE_EQ(a.CalcAggregateValue(t->RecordsView()).ToDouble(), 2.0);
  a.ParseExpression(QStringLiteral("COUNT(Price)"));
  // COUNT of a field skips the Null price, giving 2. COUNT(*) below counts all 3 rows.
  EXPECT_EQ(a.CalcAggregateValue(t->RecordsView()).ToInteger(), 2);
  a.ParseExpression(QStringLiteral("COUNT(*)"));
  EXPECT_EQ(a.CalcAggregateValue(t->RecordsView()).ToInteger(), 3);
  a.ParseExpression(QStringLiteral("MAX(Name)"));
  // MAX over "000", Null and "xyab" gives "xyab".
  EXPECT_EQ(a.CalcAggregateValue(t->RecordsView()).ToString(), QStringLiteral("xyab"));
  a.ParseExpression(QStringLiteral("SUM(Price * 10)"));
  // 2 times 10 plus 4 times 10 gives 60; the Null row adds nothing.
  EXPECT_DOUBLE_EQ(a.CalcAggregateValue(t->RecordsView()).ToDouble(), 60.0);
}

TEST(MemTable, AggregateFieldsFollowInsertsEditsAndDeletes) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t.GetFieldDefs()->Add(QStringLiteral("Qty"), ftFloat);
  t.CreateDataSet();
  t.Close();
  // The default fields are cleared while the table is closed, so the persistent fields created
  // from the definitions replace them. The aggregate field then joins them.
  t.GetFields()->Clear();
  for (const char* name : {"Id", "Qty"}) {
    TField* f = t.GetFieldDefs()->Find(QString::fromLatin1(name)) ? static_cast<TFieldDef*>(t.GetFieldDefs()->Find(QString::fromLatin1(name)))->CreateField(&t) : nullptr;
    ASSERT_NE(f, nullptr);
  }
  auto* total = new TAggregateField(&t);
  total->SetFieldName(QStringLiteral("Total"));
  total->SetExpression(QStringLiteral("SUM(Qty)"));
  total->SetActive(true);
  // SetDataSet attaches the aggregate field to the table. SetAggregatesActive must also be on for
  // it to be computed.
  total->SetDataSet(&t);
  t.SetAggregatesActive(true);
  t.Open();
  auto add = [&t](int id, double qty) {
    t.Append();
    t.FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
    t.FieldByName(QStringLiteral("Qty"))->SetAsFloat(qty);
    t.Post();
  };
  add(1, 2.5);
  add(2, 4);
  // 2.5 plus 4 gives 6.5. After the first row's Qty becomes 10 the total is 14; deleting that row,
  // still current after Post, leaves 4.
  EXPECT_DOUBLE_EQ(total->GetAsVariant().ToDouble(), 6.5);
  t.First();
  t.Edit();
  t.FieldByName(QStringLiteral("Qty"))->SetAsFloat(10);
  t.Post();
  EXPECT_DOUBLE_EQ(total->GetAsVariant().ToDouble(), 14.0);
  t.Delete();
  EXPECT_DOUBLE_EQ(total->GetAsVariant().ToDouble(), 4.0);
}

TEST(MemTable, AnAggregateThatCannotBePreparedStaysInactive) {
  auto t = MakeTable();
  AddRow(t.get(), 1, "a", 2.0);
  t->SetAggregatesActive(true);
  TMTAggregateEh* a = t->RecordsView()->Aggregates()->Add();
  // An inactive aggregate accepts an expression with an unbalanced parenthesis, because nothing is
  // parsed until it is activated.
  a->SetExpression(QStringLiteral("SUM(Price"));  // inactive: not parsed yet
  // Activating parses the expression, which throws, and the aggregate stays inactive.
  EXPECT_FALSE(MessageOf([&] { a->SetActive(true); }).isEmpty());
  EXPECT_FALSE(a->GetActive());
  a->SetExpression(QStringLiteral("SUM(Price)"));
  a->SetActive(true);
  EXPECT_TRUE(a->GetActive());
  // The table holds one row with price 2.0, so the sum is 2.0.
  EXPECT_DOUBLE_EQ(a->Value().ToDouble(), 2.0);
}

TEST(MemTable, RowEventsReachRegisteredReceivers) {
  // The receiver keeps the event type and row number of each view event and ignores the third
  // argument.
  struct TReceiver : TComponent, IMTEventReceiverEh {
    std::vector<std::pair<TMTViewEventTypeEh, int>> Events;
    TReceiver() : TComponent(nullptr) {}
    void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int) override { Events.push_back({event, rowNum}); }
  };
  auto t = MakeTable();
  TReceiver r;
  t->RegisterEventReceiver(&r);
  AddRow(t.get(), 1, "a");
  AddRow(t.get(), 2, "b");
  using P = std::pair<TMTViewEventTypeEh, int>;
  // Append: the pending row, the posted record (counted while the pending row still stands
  // before it), then the pending row goes.
  EXPECT_EQ(r.Events, (std::vector<P>{{mtRowInsertedEh, 0}, {mtRowInsertedEh, 1}, {mtRowDeletedEh, 0},
                                       {mtRowInsertedEh, 1}, {mtRowInsertedEh, 2}, {mtRowDeletedEh, 1}}));
  r.Events.clear();
  // With controls disabled, the twenty appends send no per-row events. EnableControls then sends a
  // single mtViewDataChangedEh with row -1.
  t->DisableControls();
  for (int i = 0; i < 20; i++)
    AddRow(t.get(), 10 + i, "x");
  t->EnableControls();
  EXPECT_EQ(r.Events, (std::vector<P>{{mtViewDataChangedEh, -1}}));
  // The receiver r is destroyed before t, so it is unregistered first and the table keeps no
  // pointer to it.
  t->UnregisterEventReceiver(&r);
}

TEST(MemTable, InstantReadShowsAnyRowWithoutMovingTheCursor) {
  auto t = MakeTable();
  for (int i = 1; i <= 3; i++)
    AddRow(t.get(), i, QStringLiteral("r%1").arg(i));
  t->First();
  // InstantReadEnter takes a 0-based row, so row 2 reads Id 3. Calls nest: each Leave goes back to
  // the previous row, and the last one returns to the cursor's record, Id 1.
  t->InstantReadEnter(2);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  t->InstantReadEnter(1);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2);
  t->InstantReadLeave();
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  t->InstantReadLeave();
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  // A Leave with no matching Enter throws.
  EXPECT_EQ(MessageOf([&] { t->InstantReadLeave(); }), QStringLiteral("TCustomMemTableEh not in instant read mode."));
  EXPECT_EQ(t->InstantReadRowCount(), 3);
}

// ---- tables in text form resources

const char* const kOneRecordForm = R"(object mtMon: TMemTableEh
  Active = True
  object mtMonZadI: TFloatField
    FieldName = 'ZadI'
  end
  object mtMonName: TStringField
    FieldName = 'Name'
    Size = 10
  end
  object MemTableData: TMemTableDataEh
    object DataStruct: TMTDataStructEh
      object ZadI: TMTNumericDataFieldEh
        FieldName = 'ZadI'
        NumericDataType = fdtFloatEh
        Alignment = taLeftJustify
        DisplayWidth = 0
        Required = False
        Visible = False
        currency = False
        Precision = 15
      end
      object Name: TMTStringDataFieldEh
        FieldName = 'Name'
        StringDataType = fdtStringEh
        DisplayWidth = 0
        Required = False
        Visible = False
        Size = 10
      end
    end
    object RecordsList: TRecordsListEh
    end
  end
end
)";

TEST(MemTable, OneRecordTableFromAFormIsEditedByFieldNameAndPosted) {
  // The classes must be registered before reading, so that the reader can create the objects named
  // in the text. The root returned is owned by the unique_ptr below.
  RegisterMemTableEhClasses();
  TComponent* root = ReadComponentText(QByteArray(kOneRecordForm), QStringLiteral("mtMon.txt"), nullptr);
  std::unique_ptr<TComponent> owner(root);
  auto* t = dynamic_cast<TMemTableEh*>(root);
  ASSERT_NE(t, nullptr);
  // Active = True in the form text opens the table as it loads, with no rows stored.
  EXPECT_TRUE(t->GetActive());
  EXPECT_EQ(t->GetRecordCount(), 0);
  t->Edit();  // an empty table appends its record
  EXPECT_EQ(t->GetState(), dsInsert);
  t->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(12.5);
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ток"));
  // Once posted, the single record exists. Each later Edit changes it in place instead of adding
  // another record.
  t->Post();
  ASSERT_EQ(t->GetRecordCount(), 1);
  for (double v : {1.0, 2.0}) {  // the monitoring cycle: edit, assign, post
    t->Edit();
    t->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(v);
    t->Post();
  }
  EXPECT_EQ(t->GetRecordCount(), 1);
  EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("ZadI"))->GetAsFloat(), 2.0);
  // Only ZadI is assigned in the cycle, so Name keeps the value posted first.
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("Ток"));
}

TEST(MemTable, StoredRowsRoundTripThroughAFormResource) {
  RegisterMemTableEhClasses();
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->SetName(QStringLiteral("mtData"));
  t->GetFieldDefs()->Add(QStringLiteral("Key"), ftAutoInc);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Val"), ftFloat);
  t->CreateDataSet();
  // The AutoInc key starts at 1 with step 1, so the three rows posted get keys 1, 2 and 3, and the
  // counter then stands at 4.
  t->GetAutoIncrement()->SetInitValue(1);
  t->GetAutoIncrement()->SetStep(1);
  for (const char* name : {"первый", "second"}) {
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
    t->FieldByName(QStringLiteral("Val"))->SetAsFloat(0.25);
    t->Post();
  }
  t->Append();
  t->Post();  // a row of Nulls apart from its key
  t->Close();
  // The table is written after Close. The text carries the counter and a Data block for the rows.
  const QByteArray text = WriteComponentText(t.get());
  EXPECT_TRUE(text.contains("AutoIncCurValue = 4")) << text.constData();
  EXPECT_TRUE(text.contains("Data = {")) << text.constData();

  std::unique_ptr<TComponent> back(ReadComponentText(text, QStringLiteral("mtData.txt"), nullptr));
  auto* u = dynamic_cast<TMemTableEh*>(back.get());
  ASSERT_NE(u, nullptr);
  // Writing the table read back gives the same text, so the round trip loses nothing.
  EXPECT_EQ(WriteComponentText(u), text);
  u->Open();
  ASSERT_EQ(u->GetRecordCount(), 3);
  u->First();
  EXPECT_EQ(u->FieldByName(QStringLiteral("Key"))->GetAsInteger(), 1);
  EXPECT_EQ(u->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("первый"));
  u->Last();
  EXPECT_TRUE(u->FieldByName(QStringLiteral("Name"))->IsNull());
  u->Append();
  u->Post();
  // The counter read back stands at 4, so the first row appended after three stored rows gets key
  // 4.
  EXPECT_EQ(u->FieldByName(QStringLiteral("Key"))->GetAsInteger(), 4);  // the counter came back
}

// A persistent string field's size in form text: up to the most a string field holds, its text
// is kept whole to that size; past it, as below 0, the size is refused before any record is made.
TEST(MemTable, AStringFieldsSizeInFormTextIsWithinTheStringLimit) {
  RegisterMemTableEhClasses();
  const struct {
    long long Size;
    bool Fits;
  } cases[] = {{1, true}, {dsMaxStringSize, true}, {dsMaxStringSize + 1, false}, {2147483647, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    QByteArray text(kOneRecordForm);
    // QByteArray::replace changes every occurrence, so both the field's Size and the data
    // structure's Size take the new value.
    text.replace("Size = 10", "Size = " + QByteArray::number(c.Size));
    if (!c.Fits) {
      // The result is deleted in case the read returns instead of throwing.
      const String message = MessageOf([&] { delete ReadComponentText(text, QStringLiteral("mtMon.txt"), nullptr); });
      EXPECT_TRUE(message.contains(QStringLiteral("line 8: Error reading mtMonName.Size: Invalid field size")))
          << message.toStdString();
      continue;
    }
    std::unique_ptr<TComponent> root(ReadComponentText(text, QStringLiteral("mtMon.txt"), nullptr));
    auto* t = dynamic_cast<TMemTableEh*>(root.get());
    ASSERT_NE(t, nullptr);
    TField* name = t->FieldByName(QStringLiteral("Name"));
    EXPECT_EQ(name->GetSize(), c.Size);
    String value;
    // The value is Size + 1 characters long, cycling through 32 Cyrillic letters from а, so one
    // character must be cut. For a size of 1, two characters are written and one is kept.
    for (int i = 0; i <= c.Size; ++i) value += QChar(u'а' + i % 32);
    // The loaded table is empty, so Edit inserts its first record, and Post stores the value cut
    // to the field size.
    t->Edit();
    name->SetAsString(value);
    t->Post();
    EXPECT_EQ(name->GetAsString(), value.left(int(c.Size)));
  }
}

TEST(MemTable, EmptyTableWritesNoRows) {
  RegisterMemTableEhClasses();
  auto t = MakeTable();
  t->SetName(QStringLiteral("mtEmpty"));
  t->Close();
  // A table with no rows still writes its data object, but writes no Data block and no counter
  // value.
  const QByteArray text = WriteComponentText(t.get());
  EXPECT_TRUE(text.contains("object MemTableData: TMemTableDataEh"));
  EXPECT_FALSE(text.contains("Data = {"));
  EXPECT_FALSE(text.contains("AutoIncCurValue"));
}

}  // namespace
