// Data drivers: reading from a provider dataset, applying changes through each error action,
// records whose key is gone, parameters from variant arrays, the generated SQL (golden texts,
// wrapping, OLD_ parameters) and an in-memory table bound to a real SQLite file through the
// database layer, checked by a second connection.
#include "ExceptionTestSupport.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "grid/memtable/ADODataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "sql/DatabaseFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks how data drivers fill an in-memory table and write its changes back, first with another
// in-memory table as provider, then through generated SQL, a logging resolver and real SQLite
// files. MakeProvider builds the three-field table (ID, NAME, QTY) that serves as provider, as the
// source record for generated SQL and as master. ValueOf reads one field by locating an ID, which
// moves the cursor of the table it reads. A table is bound with SetDataDriver before Open; with
// cached updates, edits stay pending until ApplyUpdates. The SQLite tests create each database
// inside a temporary directory and confirm writes through a separate connection.
std::unique_ptr<TMemTableEh> MakeProvider(int rows) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("ID"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("NAME"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("QTY"), ftInteger);
  t->CreateDataSet();
  // Row i holds ID i, NAME "n" followed by i, and QTY i*10, so row 2 is (2, "n2", 20); later tests
  // rely on QTY 20 for ID 2, and a count of zero gives an empty table.
  for (int i = 1; i <= rows; i++) {
    t->Append();
    t->FieldByName(QStringLiteral("ID"))->SetAsInteger(i);
    t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n%1").arg(i));
    t->FieldByName(QStringLiteral("QTY"))->SetAsInteger(i * 10);
    t->Post();
  }
  return t;
}

Variant ValueOf(TDataSet* t, int id, const char* field) {
  // A default-constructed Variant comes back when no row has the ID; on success the cursor of t is
  // left on that row.
  if (!t->Locate(QStringLiteral("ID"), id, {})) return Variant();
  return t->FieldByName(QString::fromLatin1(field))->GetAsVariant();
}

TEST(DataDriver, ReadDataCountsThePassThatMeetsTheEnd) {
  auto provider = MakeProvider(3);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  TMemTableDataEh data(nullptr);
  // Called only for its effect, before the structure is built and the data read; the returned
  // reader is not used.
  driver.GetDataReader();
  driver.BuildDataStruct(data.GetDataStruct());
  // Three rows with room for five: the three records count, plus one for the pass that reached the
  // end, giving 4; only the 3 real records are stored.
  EXPECT_EQ(driver.ReadData(&data, 5), 4);
  EXPECT_EQ(data.GetRecordsList()->GetCount(), 3);
  EXPECT_TRUE(driver.GetProviderEOF());
  // Once the provider is at its end, a further read adds nothing and returns 0.
  EXPECT_EQ(driver.ReadData(&data, 5), 0);
}

TEST(DataDriver, TableReadsItsRecordsOnDemand) {
  auto provider = MakeProvider(5);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.Open();
  // Only an upper bound is checked, because how many rows Open fetches first is up to the driver.
  EXPECT_LT(t.GetMemTableData()->GetRecordsList()->GetCount(), 5) << "records come as the cursor needs them";
  // Moving to the end forces the remaining rows to be fetched, so the count becomes the full 5.
  t.Last();
  EXPECT_EQ(t.GetRecordCount(), 5);
  EXPECT_EQ(ValueOf(&t, 4, "NAME").ToString(), QStringLiteral("n4"));
  // Reopening reads the provider again instead of keeping a second copy.
  t.Close();
  t.Open();
  t.Last();
  // 5 rather than 10 proves that reopening does not keep the rows read before.
  EXPECT_EQ(t.GetRecordCount(), 5);
}

// Edits records 1, 2 and 3 of a table bound to a provider; writing record 2 fails FailTimes
// times with a database error, answered with Action.
struct TApplyOutcome {
  // Stays -1 when ApplyUpdates raised instead of returning.
  int Result = -1;
  // Empty unless ApplyUpdates raised an EDatabaseError, in which case it holds that message.
  String Raised;
  // Indexed by ID minus one, read after applying.
  TUpdateStatus Status[3]{};
  bool HasError[3]{};
  // QTY of ID 2 in the provider after applying: 20 means the edit never arrived, 200 means it was
  // written.
  int Provider2Qty = 0;
};

// Builds a fresh provider and table on each call, so every outcome starts from the same three
// rows.
TApplyOutcome ApplyWith(TUpdateErrorActionEh action, int failTimes) {
  TApplyOutcome out;
  auto provider = MakeProvider(3);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  driver.SetKeyFields(QStringLiteral("ID"));
  // Shared by reference with the hook below; record 2 fails on its first failTimes attempts and
  // succeeds afterwards, which is what lets a retry get through.
  int failures = 0;
  driver.OnUpdateRecord = [&](TDataDriverEh* d, TMemTableDataEh* data, TMemoryRecordEh* rec) {
    // Value index 0 is ID, since MakeProvider adds ID first.
    if (rec->GetDataValue(0, dvvValueEh).ToInteger() == 2 && failures < failTimes) {
      failures++;
      // Raises the database error that OnUpdateError is then asked about; the default write below
      // is skipped on this attempt.
      DatabaseError(QStringLiteral("write refused"));
    }
    // The default write finds the provider row by the key field ID set above and copies the record
    // into it.
    d->DefaultUpdateRecord(data, rec);
  };
  driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& a) {
    // Every error gets the same answer, so a single call tests exactly one action.
    a = action;
  };
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  // Cached updates hold all three edits until ApplyUpdates, which lets one apply see all three
  // records in order.
  t.SetCachedUpdates(true);
  t.Open();
  // QTY becomes id*100, so ID 2 goes from 20 to 200.
  for (int id = 1; id <= 3; id++) {
    EXPECT_TRUE(t.Locate(QStringLiteral("ID"), id, {}));
    t.Edit();
    t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(id * 100);
    t.Post();
  }
  try {
    // The return value is the number of records the walk counted as applied, as the cases below
    // show.
    out.Result = t.ApplyUpdates(-1);
  } catch (const EDatabaseError& e) {
    out.Raised = e.GetMessage();
  }
  for (int id = 1; id <= 3; id++) {
    EXPECT_TRUE(t.Locate(QStringLiteral("ID"), id, {}));
    out.Status[id - 1] = t.UpdateStatus();
    out.HasError[id - 1] = t.GetUpdateError() != nullptr;
  }
  out.Provider2Qty = ValueOf(provider.get(), 2, "QTY").ToInteger();
  return out;
}

TEST(DataDriver, ApplyUpdatesFollowsTheErrorAction) {
  {
    // Raise: record 1 is written and merged, record 2 raises out of ApplyUpdates, and record 3 is
    // never reached.
    const TApplyOutcome o = ApplyWith(ueaBreakRaiseEh, 1);
    EXPECT_EQ(o.Raised, QStringLiteral("write refused"));
    EXPECT_EQ(o.Status[0], usUnmodified);
    EXPECT_EQ(o.Status[1], usModified);
    EXPECT_EQ(o.Status[2], usModified) << "nothing is written after a raise";
  }
  {
    // Abort: only record 1 counts, giving 1, and record 2 keeps its error attached.
    const TApplyOutcome o = ApplyWith(ueaBreakAbortEh, 1);
    EXPECT_EQ(o.Result, 1);
    EXPECT_EQ(o.Status[1], usModified);
    EXPECT_TRUE(o.HasError[1]);
    EXPECT_EQ(o.Status[2], usModified) << "the walk stops at the failed record";
  }
  {
    // Skip: records 1 and 3 are applied, giving 2, while record 2 keeps its edit pending and the
    // provider keeps QTY 20.
    const TApplyOutcome o = ApplyWith(ueaCountinueSkip, 1);
    EXPECT_EQ(o.Result, 2);
    EXPECT_EQ(o.Status[1], usModified) << "the change stays pending";
    EXPECT_TRUE(o.HasError[1]);
    EXPECT_EQ(o.Status[2], usUnmodified);
    EXPECT_EQ(o.Provider2Qty, 20);
  }
  {
    // Continue: record 2 is marked unmodified although its write failed, and the result is still
    // 2.
    const TApplyOutcome o = ApplyWith(ueaCountinueEh, 1);
    EXPECT_EQ(o.Result, 2);
    EXPECT_EQ(o.Status[1], usUnmodified) << "the change is accepted as it stands";
    EXPECT_EQ(o.Status[2], usUnmodified);
  }
  {
    // Retry with two failures: attempts one and two raise, the third writes 200, and all three
    // records count.
    const TApplyOutcome o = ApplyWith(ueaRetryEh, 2);
    EXPECT_EQ(o.Result, 3);
    EXPECT_EQ(o.Status[1], usUnmodified);
    EXPECT_EQ(o.Provider2Qty, 200) << "the third attempt wrote the record";
  }
}

TEST(DataDriver, AChangeWhoseKeyIsGoneIsAnUpdateError) {
  auto provider = MakeProvider(3);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  driver.SetKeyFields(QStringLiteral("ID"));
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.SetCachedUpdates(true);
  t.Open();
  // Fetches every row before the provider changes, so record 2 is already in the table when its
  // source row disappears.
  t.Last();
  // Someone else removes record 2 from the provider.
  ASSERT_TRUE(provider->Locate(QStringLiteral("ID"), 2, {}));
  provider->Delete();
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  t.Edit();
  t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(5);
  t.Post();
  // With key field ID, the driver finds no provider row for ID 2 and raises the not-found message
  // instead of writing elsewhere.
  EXPECT_EQ(MessageOf([&] { t.ApplyUpdates(-1); }), QString::fromLatin1(DataDriverEhConsts::SRecordNotFoundForUpdate));
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  EXPECT_EQ(t.UpdateStatus(), usModified) << "never merged as applied";
  // 2 rows prove the missing record was not inserted again as a fallback.
  EXPECT_EQ(provider->GetRecordCount(), 2);
}

// Without cached updates, each Post or Delete goes to the provider straight away, checked right
// after each step.
TEST(DataDriver, ChangesWithoutCachedUpdatesReachTheProviderAtOnce) {
  auto provider = MakeProvider(2);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  driver.SetKeyFields(QStringLiteral("ID"));
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.Open();
  t.Last();
  t.Append();
  t.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
  t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("new"));
  t.Post();
  // The appended row with ID 3 is already in the provider before any apply.
  EXPECT_EQ(ValueOf(provider.get(), 3, "NAME").ToString(), QStringLiteral("new"));
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 1, {}));
  t.Edit();
  t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("changed"));
  t.Post();
  EXPECT_EQ(ValueOf(provider.get(), 1, "NAME").ToString(), QStringLiteral("changed"));
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  t.Delete();
  // Deleting in the table removes the provider row at once.
  EXPECT_FALSE(provider->Locate(QStringLiteral("ID"), 2, {}));
}

// No key fields are set here, so a refresh has to find the provider row by matching every field of
// the record.
TEST(DataDriver, RefreshWithoutKeyFieldsLocatesByAllFields) {
  auto provider = MakeProvider(2);
  TDataSetDriverEh driver(nullptr);
  driver.SetProviderDataSet(provider.get());
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.Open();
  t.Last();
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 1, {}));
  t.RefreshRecord();  // the provider's row is unchanged: found by all its fields
  ASSERT_TRUE(provider->Locate(QStringLiteral("ID"), 2, {}));
  provider->Delete();
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  // Once the provider row for ID 2 is gone, no row matches all fields and the refresh raises this
  // text.
  EXPECT_EQ(MessageOf([&] { t.RefreshRecord(); }), QStringLiteral("Key is not found in ProviderDataSet"));
}

// The array is read in name/value pairs from its low bound of 1: (ID, 5) overwrites the existing
// parameter and (NAME, "x") creates a new one.
TEST(DataDriver, VarParamsToParamsReadsPairsFromTheArraysLowBound) {
  TParams params(nullptr);
  params.CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetValue(1);
  Variant pairs = VarArrayCreate({1, 4}, varVariant);
  pairs.PutElement(1, QStringLiteral("ID"));
  pairs.PutElement(2, 5);
  pairs.PutElement(3, QStringLiteral("NAME"));
  pairs.PutElement(4, QStringLiteral("x"));
  VarParamsToParams(pairs, &params);
  ASSERT_EQ(params.GetCount(), 2);
  EXPECT_EQ(params.ParamByName(QStringLiteral("ID"))->GetValue().ToInteger(), 5);
  EXPECT_EQ(params.ParamByName(QStringLiteral("NAME"))->GetValue().ToString(), QStringLiteral("x"));
  // A parameter created from a pair is typed input-output, unlike ID, which was created as input.
  EXPECT_EQ(params.ParamByName(QStringLiteral("NAME"))->GetParamType(), ptInputOutput);
  // A Null value adds and changes nothing, so the count stays 2.
  VarParamsToParams(Null(), &params);
  EXPECT_EQ(params.GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Generated SQL

struct SqlFixture {
  // Cached updates keep each record's old values, which the OLD_ parameters and the
  // unchanged-field check depend on.
  std::unique_ptr<TMemTableEh> Table = MakeProvider(2);
  TSQLDataDriverEh Driver{nullptr};
  TServerSpecOperationsEh Operations;

  SqlFixture() {
    Table->SetCachedUpdates(true);
    // Table ORDERS, key ID, update fields NAME and QTY are the settings every golden text below is
    // built from.
    Driver.GetDynaSQLParams()->SetUpdateTable(QStringLiteral("ORDERS"));
    Driver.GetDynaSQLParams()->SetKeyFields(QStringLiteral("ID"));
    Driver.GetDynaSQLParams()->SetUpdateFields(QStringLiteral("NAME,QTY"));
  }
  // Sets QTY on the record with the given ID and returns that record; the Locate result is not
  // checked, so an ID that does not exist edits whatever record is current.
  TMemoryRecordEh* Modified(int id, int qty) {
    Table->Locate(QStringLiteral("ID"), id, {});
    Table->Edit();
    Table->FieldByName(QStringLiteral("QTY"))->SetAsInteger(qty);
    Table->Post();
    return Table->GetRec();
  }
  // Generates into the driver's service command and returns its text one list entry per line, so a
  // golden text compares line by line.
  QStringList Generate(TMemoryRecordEh* rec) {
    TCustomSQLCommandEh* command = Driver.GetServiceCommand();
    Operations.GenerateDynaSQLCommand(&Driver, rec, command);
    QStringList lines;
    for (int i = 0; i < command->GetCommandText()->GetCount(); i++) lines << command->GetCommandText()->Strings(i);
    return lines;
  }
};

TEST(GeneratedSql, UpdateInsertAndDeleteTexts) {
  SqlFixture f;
  // Update lists the update fields under set and finds the row by the key's OLD_ parameter, i.e.
  // its value before the edit.
  EXPECT_EQ(f.Generate(f.Modified(1, 7)),
            (QStringList{"update ORDERS", "set", " NAME = :NAME,", " QTY = :QTY", "where", " ID = :OLD_ID"}));
  EXPECT_EQ(f.Driver.GetServiceCommand()->GetCommandType(), cthUpdateQuery);

  f.Table->Append();
  f.Table->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
  f.Table->Post();
  EXPECT_EQ(f.Generate(f.Table->GetRec()),
            (QStringList{"insert into ORDERS", "  (ID, NAME, QTY)", "values", "  (:ID, :NAME, :QTY)"}));

  f.Table->Locate(QStringLiteral("ID"), 2, {});
  // The record is taken before Delete; with cached updates the deleted record still supplies its
  // old key for the delete text.
  TMemoryRecordEh* deleted = f.Table->GetRec();
  f.Table->Delete();
  EXPECT_EQ(f.Generate(deleted), (QStringList{"delete from ORDERS", "where", " ID = :OLD_ID"}));

  // With two key fields, each gets its own line, joined by "and".
  f.Driver.GetDynaSQLParams()->SetKeyFields(QStringLiteral("ID,NAME"));
  EXPECT_EQ(f.Generate(deleted),
            (QStringList{"delete from ORDERS", "where", " ID = :OLD_ID and", " NAME = :OLD_NAME"}));
}

// ID is both key and update field here, yet the insert column list names it only once.
TEST(GeneratedSql, AnInsertListsAKeyThatIsAlsoAnUpdateFieldOnce) {
  SqlFixture f;
  f.Driver.GetDynaSQLParams()->SetUpdateFields(QStringLiteral("ID,NAME,QTY"));
  f.Table->Append();
  f.Table->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
  f.Table->Post();
  EXPECT_EQ(f.Generate(f.Table->GetRec()),
            (QStringList{"insert into ORDERS", "  (ID, NAME, QTY)", "values", "  (:ID, :NAME, :QTY)"}));
}

TEST(GeneratedSql, SkippingUnchangedFields) {
  SqlFixture f;
  f.Driver.GetDynaSQLParams()->SetSkipUnchangedFields(true);
  // QTY changed from 10 to 7 and NAME did not, so only QTY is set.
  EXPECT_EQ(f.Generate(f.Modified(1, 7)),
            (QStringList{"update ORDERS", "set", " QTY = :QTY", "where", " ID = :OLD_ID"}));
  // A record posted without any change generates nothing.
  EXPECT_EQ(f.Generate(f.Modified(2, 20)), QStringList{});
  // PRICE is not a field of the table, and generation raises an error naming both the field and
  // the whole list.
  f.Driver.GetDynaSQLParams()->SetUpdateFields(QStringLiteral("NAME,PRICE"));
  EXPECT_EQ(MessageOf([&] { f.Generate(f.Modified(1, 8)); }),
            QStringLiteral("Invalid field name \"PRICE\" in field list \"NAME,PRICE\""));
}

// Each name is 27 characters. On the column line "  (" plus three names and two separators reaches
// 88; after name two it was 59, still under 70. The break therefore comes after the line has
// passed 70, and the next name starts a new line with "   , ". The values line does the same at
// 91, since each parameter adds a colon.
TEST(GeneratedSql, LongColumnListsWrapAfterSeventyCharacters) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  QStringList names;
  for (int i = 1; i <= 6; i++) {
    names << QStringLiteral("A_RATHER_LONG_COLUMN_NAME_%1").arg(i);
    t->GetFieldDefs()->Add(names.back(), ftInteger);
  }
  t->CreateDataSet();
  t->SetCachedUpdates(true);
  t->Append();
  // An empty record is posted: the insert lists every column whether or not it holds a value.
  t->Post();
  TSQLDataDriverEh driver(nullptr);
  driver.GetDynaSQLParams()->SetUpdateTable(QStringLiteral("T"));
  // The first name is the key and the other five are update fields, so the insert lists all six in
  // declaration order.
  driver.GetDynaSQLParams()->SetKeyFields(names[0]);
  driver.GetDynaSQLParams()->SetUpdateFields(names.mid(1).join(QLatin1Char(',')));
  TServerSpecOperationsEh ops;
  ops.GenerateDynaSQLCommand(&driver, t->GetRec(), driver.GetServiceCommand());
  const QStringList lines =
      driver.GetServiceCommand()->GetCommandText()->GetText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList expected{
      "insert into T",
      "  (A_RATHER_LONG_COLUMN_NAME_1, A_RATHER_LONG_COLUMN_NAME_2, A_RATHER_LONG_COLUMN_NAME_3",
      "   , A_RATHER_LONG_COLUMN_NAME_4, A_RATHER_LONG_COLUMN_NAME_5, A_RATHER_LONG_COLUMN_NAME_6)",
      "values",
      "  (:A_RATHER_LONG_COLUMN_NAME_1, :A_RATHER_LONG_COLUMN_NAME_2, :A_RATHER_LONG_COLUMN_NAME_3",
      "   , :A_RATHER_LONG_COLUMN_NAME_4, :A_RATHER_LONG_COLUMN_NAME_5, :A_RATHER_LONG_COLUMN_NAME_6)"};
  EXPECT_EQ(lines, expected);
}

TEST(GeneratedSql, OldParametersTakeTheOldestValue) {
  SqlFixture f;
  TCustomSQLCommandEh* update = f.Driver.GetUpdateCommand();
  TStringList text;
  // Three parameters: QTY is a field, old_QTY shows the prefix is also matched in lower case, and
  // NOFIELD matches no field.
  text.Add(QStringLiteral("update ORDERS set QTY = :QTY where QTY = :old_QTY and X = :NOFIELD"));
  update->SetCommandText(&text);
  TParams* params = update->GetParams();
  ASSERT_EQ(params->GetCount(), 3);
  // A value set on a parameter that matches no field must survive RefreshParams untouched.
  params->ParamByName(QStringLiteral("NOFIELD"))->SetValue(7);
  TMemoryRecordEh* rec = f.Modified(1, 11);
  // The same record is edited twice, 10 to 11 and then 11 to 12; old_QTY has to give 10, the value
  // before any change, and not 11.
  f.Modified(1, 12);
  update->RefreshParams(rec, dvvValueEh);
  EXPECT_EQ(params->ParamByName(QStringLiteral("QTY"))->GetValue().ToInteger(), 12);
  EXPECT_EQ(params->ParamByName(QStringLiteral("old_QTY"))->GetValue().ToInteger(), 10);
  EXPECT_EQ(params->ParamByName(QStringLiteral("NOFIELD"))->GetValue().ToInteger(), 7);
  // The parameter takes its data type from the field it is filled from.
  EXPECT_EQ(params->ParamByName(QStringLiteral("QTY"))->GetDataType(), ftInteger);
}

TEST(GeneratedSql, DefaultCommandTypesAndTheParameterCheck) {
  TSQLDataDriverEh driver(nullptr);
  // Select and getrec commands default to select queries, while insert and update default to
  // update queries.
  EXPECT_EQ(driver.GetDefaultCommandTypeFor(driver.GetSelectCommand()), cthSelectQuery);
  EXPECT_EQ(driver.GetDefaultCommandTypeFor(driver.GetGetrecCommand()), cthSelectQuery);
  EXPECT_EQ(driver.GetDefaultCommandTypeFor(driver.GetInsertCommand()), cthUpdateQuery);
  EXPECT_EQ(driver.GetUpdateCommand()->GetCommandType(), cthUpdateQuery);
  auto* select = static_cast<TSQLCommandEh*>(driver.GetSelectCommand());
  // A select whose type equals its default is reported as not stored.
  EXPECT_FALSE(select->IsCommandTypeStored());
  // With the check off, setting the text does not create parameters from its ":ID", so the count
  // stays 0.
  select->SetParamCheck(false);
  TStringList text;
  text.Add(QStringLiteral("select * from T where ID = :ID"));
  select->SetCommandText(&text);
  EXPECT_EQ(select->GetParams()->GetCount(), 0) << "without the check the parameters stay as they were";
}

// ---------------------------------------------------------------------------------------------
// Executing through the registered resolver; server-specific key retrieval

// A resolver that logs every executed text with its parameter values and answers selects with
// one row holding Answer; update statements report RowsChanged.
struct TLoggingResolver {
  // Installed as the default resolver for as long as this object lives.
  TSQLDataDriverResolver Resolver;
  // The resolver that was registered before, restored by the destructor, so fixtures must end in
  // the reverse order of their creation.
  TSQLDataDriverResolver* Previous = nullptr;
  QStringList Log;
  // The single value every select answers with: 42 unless a test changes it.
  Variant Answer = 42;
  // Row count reported for non-select statements; setting it to 0 makes a statement reach no row.
  int RowsChanged = 1;

  TLoggingResolver() {
    Resolver.OnExecuteCommand = [this](TCustomSQLDataDriverEh*, TCustomSQLCommandEh* command, bool& processed, bool&,
                                       TDataSet*& cursor) -> int {
      // Marks the command as handled by this resolver.
      processed = true;
      // Whitespace is collapsed, so multi-line texts log as one line, followed by each parameter
      // as [name=value].
      String line = command->GetCommandText()->GetText().simplified();
      if (TParams* params = command->GetParams())
        for (int i = 0; i < params->GetCount(); i++)
          line += QStringLiteral(" [%1=%2]").arg(params->Items(i)->GetName(), VarToStr(params->Items(i)->GetValue()));
      Log << line;
      // Anything that is not a select only reports its row count and returns no cursor.
      if (command->GetCommandType() != cthSelectQuery) return RowsChanged;
      // A one-field, one-row table carrying Answer, handed over through cursor.
      auto* answer = new TMemTableEh(nullptr);
      answer->GetFieldDefs()->Add(QStringLiteral("V"), ftInteger);
      answer->CreateDataSet();
      answer->AppendRecord({Answer});
      cursor = answer;
      return 1;
    };
    // The caller frees the answer: FreeOnEof is set by the driver's own hook below.
    Previous = RegisterDefaultSQLDataDriverResolver(&Resolver);
  }
  ~TLoggingResolver() { RegisterDefaultSQLDataDriverResolver(Previous); }
};

struct ResolverFixture {
  // Declared first so the resolver is registered before Driver exists and is unregistered only
  // after Driver is destroyed, since members are destroyed in reverse order.
  TLoggingResolver Logging;
  std::unique_ptr<TMemTableEh> Table = MakeProvider(1);
  TSQLDataDriverEh Driver{nullptr};

  ResolverFixture() {
    Table->SetCachedUpdates(true);
    // Answers are owned by whoever asked: the driver frees them.
    Driver.OnExecuteCommand = [](TCustomSQLDataDriverEh* d, TCustomSQLCommandEh* c, TDataSet*& cursor,
                                 bool& freeOnEof) {
      const int result = d->DefaultExecuteCommand(c, cursor, freeOnEof);
      // The caller frees any cursor it gets back: true exactly when the default execution produced
      // one.
      freeOnEof = cursor != nullptr;
      return result;
    };
    TStringList text;
    text.Add(QStringLiteral("insert into ORDERS (ID, NAME) values (:ID, :NAME)"));
    // A fixed insert text whose :ID parameter shows which key value the server-specific step put
    // in.
    Driver.GetInsertSQL()->Assign(&text);
  }
  // Only NAME is set, leaving ID empty for the key retrieval to fill.
  TMemoryRecordEh* Inserted() {
    Table->Append();
    Table->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("new"));
    Table->Post();
    return Table->GetRec();
  }
  // Writes a single record through the driver directly, without going through ApplyUpdates.
  void Write(TMemoryRecordEh* rec) { Driver.UpdateRecord(Table->GetMemTableData(), rec); }
};

TEST(SqlResolver, SequenceKeyIsTakenWithItsNextValueBeforeTheInsert) {
  ResolverFixture f;
  TOracleSpecOperationsEh oracle;
  f.Driver.SetServerSpecOperations(&oracle);
  f.Driver.GetSpecParams()->Add(QStringLiteral("SEQUENCE=ORD_SEQ"));
  f.Driver.GetSpecParams()->Add(QStringLiteral("SEQUENCE_FIELD=ID"));
  TMemoryRecordEh* rec = f.Inserted();
  f.Write(rec);
  // The sequence is read first, and its answer 42 is the ID bound into the insert.
  EXPECT_EQ(f.Logging.Log, (QStringList{"SELECT ORD_SEQ.nextval FROM dual",
                                        "insert into ORDERS (ID, NAME) values (:ID, :NAME) [ID=42] [NAME=new]"}));
  // The fetched key is also copied into the record's ID, value index 0.
  EXPECT_EQ(rec->GetDataValue(0, dvvValueEh).ToInteger(), 42);
}

TEST(SqlResolver, GeneratorKeyBeforeAndItsValueAfterTheInsert) {
  ResolverFixture f;
  TInterbaseSpecOperationsEh interbase;
  f.Driver.SetServerSpecOperations(&interbase);
  f.Driver.GetSpecParams()->Add(QStringLiteral("GENERATOR=GEN_ORD"));
  f.Driver.GetSpecParams()->Add(QStringLiteral("GENERATOR_FIELD=ID"));
  f.Logging.Answer = 7;
  TMemoryRecordEh* rec = f.Inserted();
  f.Write(rec);
  // The generator is advanced by 1 before the insert, giving 7, and read again with step 0 after
  // it.
  EXPECT_EQ(f.Logging.Log, (QStringList{"SELECT GEN_ID(GEN_ORD, 1) FROM RDB$DATABASE",
                                        "insert into ORDERS (ID, NAME) values (:ID, :NAME) [ID=7] [NAME=new]",
                                        "SELECT GEN_ID(GEN_ORD, 0) FROM RDB$DATABASE"}));
  EXPECT_EQ(rec->GetDataValue(0, dvvValueEh).ToInteger(), 7);
}

TEST(SqlResolver, IdentityIsReadOnlyAfterTheInsertCommandNotAfterGeneratedSql) {
  ResolverFixture f;
  TMSSQLSpecOperationsEh mssql;
  f.Driver.SetServerSpecOperations(&mssql);
  f.Driver.GetSpecParams()->Add(QStringLiteral("AUTO_INCREMENT_FIELD=ID"));
  f.Logging.Answer = 99;
  TMemoryRecordEh* rec = f.Inserted();
  f.Write(rec);
  // Two statements: the fixed insert, then the identity query, whose answer 99 becomes the
  // record's ID.
  EXPECT_EQ(f.Logging.Log.size(), 2);
  EXPECT_EQ(f.Logging.Log.value(1), QStringLiteral("SELECT @@IDENTITY"));
  EXPECT_EQ(rec->GetDataValue(0, dvvValueEh).ToInteger(), 99);

  f.Logging.Log.clear();
  f.Driver.GetDynaSQLParams()->SetUpdateTable(QStringLiteral("ORDERS"));
  f.Driver.GetDynaSQLParams()->SetUpdateFields(QStringLiteral("NAME"));
  // With dynamic SQL insert the insert is generated from table ORDERS and field NAME in place of
  // the fixed text.
  f.Driver.GetDynaSQLParams()->SetOptions({dsoDynamicSQLInsertEh});
  f.Write(f.Inserted());
  // Exactly one log line: after a generated insert, no identity query follows.
  EXPECT_EQ(f.Logging.Log, (QStringList{"insert into ORDERS (NAME) values (:NAME) [NAME=new]"}))
      << "no identity query after generated SQL";
}

TEST(SqlResolver, AStatementThatReachesNoRowIsAnUpdateError) {
  ResolverFixture f;
  TStringList text;
  text.Add(QStringLiteral("update ORDERS set QTY = :QTY where ID = :OLD_ID"));
  f.Driver.GetUpdateSQL()->Assign(&text);
  // The update statement reports zero rows changed, as if another user had removed or rekeyed the
  // row.
  f.Logging.RowsChanged = 0;
  f.Table->First();
  f.Table->Edit();
  f.Table->FieldByName(QStringLiteral("QTY"))->SetAsInteger(5);
  f.Table->Post();
  TMemoryRecordEh* rec = f.Table->GetRec();
  EXPECT_EQ(MessageOf([&] { f.Write(rec); }), QString::fromLatin1(DataDriverEhConsts::SRecordNotFoundForUpdate));
  // OLD_ID carries 1, the key before the edit, and QTY the new value 5.
  EXPECT_EQ(f.Logging.Log, (QStringList{"update ORDERS set QTY = :QTY where ID = :OLD_ID [QTY=5] [OLD_ID=1]"}));
}

// Read by ChildBuilder when a driver is built; set during the test and reset afterwards so other
// drivers stay unaffected.
TComponent* GDesignBase = nullptr;
void ParentBuilder(TCustomSQLDataDriverEh*) {}
void ChildBuilder(TCustomSQLDataDriverEh* driver) { driver->SetDesignDataBase(GDesignBase); }

TEST(GeneratedSql, DesignDataBuildersComeFromTheNearestRegisteredClass) {
  // Builders are registered by class meta-object; a lookup returns the builder of the nearest
  // registered class in the ancestry.
  RegisterDesignDataBuilderProcEh(&TBaseSQLDataDriverEh::staticMetaObject, &ParentBuilder);
  RegisterDesignDataBuilderProcEh(&TSQLDataDriverEh::staticMetaObject, &ChildBuilder);
  // The ADO driver is not registered itself, so it gets the builder of the nearest registered
  // ancestor, ChildBuilder.
  EXPECT_EQ(GetDesignDataBuilderProcEh(&TADODataDriverEh::staticMetaObject), &ChildBuilder);
  EXPECT_EQ(GetDesignDataBuilderProcEh(&TBaseSQLDataDriverEh::staticMetaObject), &ParentBuilder);
  // A class above both registrations finds no builder.
  EXPECT_EQ(GetDesignDataBuilderProcEh(&TCustomSQLDataDriverEh::staticMetaObject), nullptr);
  TComponent base(nullptr);
  GDesignBase = &base;
  // The driver is constructed after GDesignBase is set; its design database being &base shows
  // ChildBuilder ran for it.
  TADODataDriverEh driver(nullptr);
  EXPECT_EQ(driver.GetDesignDataBase(), &base);
  UnregisterDesignDataBuilderProcEh(&TSQLDataDriverEh::staticMetaObject);
  UnregisterDesignDataBuilderProcEh(&TBaseSQLDataDriverEh::staticMetaObject);
  // With both registrations removed, the ADO driver's lookup is empty again.
  EXPECT_EQ(GetDesignDataBuilderProcEh(&TADODataDriverEh::staticMetaObject), nullptr);
  GDesignBase = nullptr;
}

TEST(GeneratedSql, DesignCopyCarriesTheFiveCommands) {
  TSQLDataDriverEh driver(nullptr);
  TStringList text;
  text.Add(QStringLiteral("select 1"));
  driver.GetSelectSQL()->Assign(&text);
  // The copy is owned here and freed at the end of the test.
  std::unique_ptr<TCustomSQLDataDriverEh> copy(driver.CreateDesignCopy());
  EXPECT_EQ(copy->GetSelectSQL()->GetText().trimmed(), QStringLiteral("select 1"));
  text.Clear();
  text.Add(QStringLiteral("select 2"));
  copy->GetSelectSQL()->Assign(&text);
  // Changes made in the copy come back to the original through AssignFromDesignDriver.
  driver.AssignFromDesignDriver(copy.get());
  EXPECT_EQ(driver.GetSelectSQL()->GetText().trimmed(), QStringLiteral("select 2"));
}

// ---------------------------------------------------------------------------------------------
// The SQLite binding

struct SqliteFixture {
  // The database file lives in this directory and is removed along with the fixture.
  QTemporaryDir Dir;
  String Path;
  TADOConnection Connection{nullptr};
  TADODataDriverEh Driver{nullptr};

  SqliteFixture() {
    Path = Dir.filePath(QStringLiteral("orders.db"));
    // Three rows whose AUTOINCREMENT keys are 1, 2 and 3, so the next insert gets 4.
    CreateSQLiteDatabaseFile(Path, QStringLiteral("CREATE TABLE Orders (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                  "NAME VARCHAR(40), QTY INTEGER);"
                                                  "INSERT INTO Orders (NAME, QTY) VALUES ('one', 1), ('two', 2), "
                                                  "('three', 3);"));
    Connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(Path));
    Driver.SetADOConnection(&Connection);
    // Replaces the whole text of one of the driver's command lists with a single statement.
    auto set = [](TStrings* target, const char* sql) {
      TStringList text;
      text.Add(QString::fromLatin1(sql));
      target->Assign(&text);
    };
    set(Driver.GetSelectSQL(), "SELECT ID, NAME, QTY FROM Orders ORDER BY ID");
    set(Driver.GetInsertSQL(), "INSERT INTO Orders (NAME, QTY) VALUES (:NAME, :QTY)");
    set(Driver.GetUpdateSQL(), "UPDATE Orders SET NAME = :NAME, QTY = :QTY WHERE ID = :OLD_ID");
    set(Driver.GetDeleteSQL(), "DELETE FROM Orders WHERE ID = :OLD_ID");
    set(Driver.GetGetrecSQL(), "SELECT ID, NAME, QTY FROM Orders WHERE ID = :OLD_ID");
    // The ID of an inserted row is read back from the database after the insert, as the tests show
    // by finding ID 4.
    Driver.GetSpecParams()->Add(QStringLiteral("AUTO_INCREMENT_FIELD=ID"));
  }

  // What a second, independent connection reads: "id:name:qty" per row.
  QStringList Rows() {
    // A fresh connection on each call reads only what has actually reached the file.
    TADOConnection other(nullptr);
    other.SetConnectionString(QStringLiteral("Data Source=%1").arg(Path));
    TADOQuery q(nullptr);
    q.SetConnection(&other);
    TStringList text;
    text.Add(QStringLiteral("SELECT ID, NAME, QTY FROM Orders ORDER BY ID"));
    q.SetSQL(&text);
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
      rows << QStringLiteral("%1:%2:%3")
                  .arg(q.FieldByName(QStringLiteral("ID"))->GetAsString(),
                       q.FieldByName(QStringLiteral("NAME"))->GetAsString(),
                       q.FieldByName(QStringLiteral("QTY"))->GetAsString());
    return rows;
  }

  // Changes the file from outside, through its own connection, as another user would.
  void Exec(const char* sql) {
    TADOConnection other(nullptr);
    other.SetConnectionString(QStringLiteral("Data Source=%1").arg(Path));
    other.Execute(QString::fromLatin1(sql));
  }
};

TEST(SqliteDataDriver, ReadsEditsAndAppliesSeenByASecondConnection) {
  SqliteFixture f;
  TMemTableEh t(nullptr);
  t.SetDataDriver(&f.Driver);
  t.SetCachedUpdates(true);
  t.Open();
  t.Last();
  ASSERT_EQ(t.GetRecordCount(), 3);
  EXPECT_EQ(ValueOf(&t, 2, "NAME").ToString(), QStringLiteral("two"));

  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 1, {}));
  t.Edit();
  // The value contains a quote and a statement fragment; it is bound as a parameter, so it is
  // stored verbatim and the table survives.
  t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("one'); DROP TABLE Orders; --"));
  t.Post();
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  t.Delete();
  t.Append();
  t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("four"));
  t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(4);
  t.Post();
  // With cached updates the update, delete and insert are all still pending.
  EXPECT_EQ(f.Rows(), (QStringList{"1:one:1", "2:two:2", "3:three:3"})) << "nothing written before applying";

  // Three records applied: one update, one delete, one insert.
  EXPECT_EQ(t.ApplyUpdates(-1), 3);
  // Row 2 is gone and the inserted row got ID 4.
  EXPECT_EQ(f.Rows(), (QStringList{"1:one'); DROP TABLE Orders; --:1", "3:three:3", "4:four:4"}));
  // The new record took the key the database gave it.
  t.Last();
  EXPECT_EQ(t.FieldByName(QStringLiteral("NAME"))->GetAsString(), QStringLiteral("four"));
  EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->GetAsInteger(), 4);
  EXPECT_EQ(t.UpdateStatus(), usUnmodified);
}

TEST(SqliteDataDriver, RefreshAndAKeyChangedBySomeoneElse) {
  SqliteFixture f;
  TMemTableEh t(nullptr);
  t.SetDataDriver(&f.Driver);
  t.SetCachedUpdates(true);
  t.Open();
  t.Last();

  // The key stays 3, so refreshing through the getrec text with OLD_ID 3 reads the new QTY of 33.
  f.Exec("UPDATE Orders SET QTY = 33 WHERE ID = 3");
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 3, {}));
  t.RefreshRecord();
  EXPECT_EQ(t.FieldByName(QStringLiteral("QTY"))->GetAsInteger(), 33);

  // The row's key changes from 3 to 30 outside, so the table's record 3 no longer has a row.
  f.Exec("UPDATE Orders SET ID = 30 WHERE ID = 3");
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 3, {}));
  EXPECT_EQ(MessageOf([&] { t.RefreshRecord(); }), QStringLiteral("There are no fresh record on server"));
  t.Edit();
  t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(7);
  t.Post();
  // The update aimed at ID 3 reaches no row; the search is for the not-found text inside the
  // message, not for an exact match.
  EXPECT_NE(
      MessageOf([&] { t.ApplyUpdates(-1); }).indexOf(QString::fromLatin1(DataDriverEhConsts::SRecordNotFoundForUpdate)),
      -1);
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 3, {}));
  EXPECT_EQ(t.UpdateStatus(), usModified);
  // The database still holds the outside edits, QTY 33 under ID 30, and not the 7 posted here.
  EXPECT_EQ(f.Rows(), (QStringList{"1:one:1", "2:two:2", "30:three:33"}));
}

TEST(SqliteDataDriver, WithoutCachedUpdatesEachPostIsWrittenAtOnce) {
  SqliteFixture f;
  TMemTableEh t(nullptr);
  t.SetDataDriver(&f.Driver);
  t.Open();
  t.Last();
  t.Append();
  t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("four"));
  t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(4);
  // Without cached updates the insert runs at Post, and the database-given ID 4 is in the record
  // right away.
  t.Post();
  EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->GetAsInteger(), 4);
  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 1, {}));
  t.Delete();
  // The delete of ID 1 reached the file at once, without any apply.
  EXPECT_EQ(f.Rows(), (QStringList{"2:two:2", "3:three:3", "4:four:4"}));
}

// Unsized text columns, as files of other origins declare them (plain TEXT, and LONGTEXT as a
// converted Jet memo column has it), are part of the table's structure beside the sized ones:
// they are read whole, and an edit goes back whole.
TEST(SqliteDataDriver, UnsizedTextColumnsAreReadAndWrittenWhole) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("BD.mdb"));
  // 17 characters repeated 40 times gives 680, far longer than the 10 of the sized NAME column.
  const String longText = QStringLiteral("Длинная заметка. ").repeated(40);
  CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE Notes (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                "NAME VARCHAR(10), NOTE TEXT, MEMO LONGTEXT, QTY INTEGER);"
                                                "INSERT INTO Notes (NAME, NOTE, MEMO, QTY) VALUES "
                                                "('a', '%1', 'первая', 1), ('b', NULL, '', 2);")
                                     .arg(longText));
  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(path));
  TADODataDriverEh driver(nullptr);
  driver.SetADOConnection(&connection);
  TStringList select;
  select.Add(QStringLiteral("SELECT ID, NAME, NOTE, MEMO, QTY FROM Notes ORDER BY ID"));
  driver.GetSelectSQL()->Assign(&select);
  TStringList update;
  update.Add(QStringLiteral("UPDATE Notes SET NOTE = :NOTE, MEMO = :MEMO WHERE ID = :OLD_ID"));
  // Only NOTE and MEMO are written, keyed by the old ID.
  driver.GetUpdateSQL()->Assign(&update);

  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.SetCachedUpdates(true);
  t.Open();
  QStringList fields;
  for (int i = 0; i < t.FieldCount(); i++) fields << t.GetFields()->Fields(i)->GetFieldName();
  // Both unsized columns appear in the order selected, between the sized ones.
  EXPECT_EQ(fields, (QStringList{"ID", "NAME", "NOTE", "MEMO", "QTY"}));
  ASSERT_NE(t.FindField(QStringLiteral("NOTE")), nullptr);
  ASSERT_NE(t.FindField(QStringLiteral("MEMO")), nullptr);
  EXPECT_EQ(t.FieldByName(QStringLiteral("NOTE"))->GetDataType(), ftWideMemo);
  EXPECT_EQ(t.FieldByName(QStringLiteral("MEMO"))->GetDataType(), ftWideMemo);
  EXPECT_EQ(ValueOf(&t, 1, "NOTE").ToString(), longText) << "read whole, past any string field's size";
  EXPECT_EQ(ValueOf(&t, 1, "MEMO").ToString(), QStringLiteral("первая"));
  EXPECT_EQ(ValueOf(&t, 1, "QTY").ToInteger(), 1) << "the columns after them keep their places";
  // A stored NULL reads as null, not as an empty text.
  EXPECT_TRUE(ValueOf(&t, 2, "NOTE").IsNull());

  ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
  t.Edit();
  // 685 characters in all, written back whole by the apply.
  t.FieldByName(QStringLiteral("NOTE"))->SetAsString(longText + QStringLiteral("конец"));
  t.FieldByName(QStringLiteral("MEMO"))->SetAsString(QStringLiteral("вторая"));
  t.Post();
  EXPECT_EQ(t.ApplyUpdates(-1), 1);
  // Read back over the same connection after the apply.
  TADOQuery check(nullptr);
  check.SetConnection(&connection);
  TStringList text;
  text.Add(QStringLiteral("SELECT NOTE, MEMO FROM Notes WHERE ID = 2"));
  check.SetSQL(&text);
  check.Open();
  EXPECT_EQ(check.FieldByName(QStringLiteral("NOTE"))->GetAsString(), longText + QStringLiteral("конец"));
  EXPECT_EQ(check.FieldByName(QStringLiteral("MEMO"))->GetAsString(), QStringLiteral("вторая"));
}

// A stored date no calendar date stands for shows an error text in its own field of the loaded
// in-memory table; the other rows and fields read as stored.
TEST(SqliteDataDriver, ADateThatCannotBeShownShowsAnErrorInItsFieldOnly) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("BD.mdb"));
  CreateSQLiteDatabaseFile(path,
                           QStringLiteral("CREATE TABLE Dates (ID INTEGER PRIMARY KEY, DT DATETIME, NAME VARCHAR(9));"
                                          "INSERT INTO Dates VALUES (1, 1, 'a'), (2, 1e300, 'b'), (3, 9e999, 'c');"));
  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(path));
  TADODataDriverEh driver(nullptr);
  driver.SetADOConnection(&connection);
  TStringList select;
  select.Add(QStringLiteral("SELECT ID, DT, NAME FROM Dates ORDER BY ID"));
  driver.GetSelectSQL()->Assign(&select);
  TMemTableEh t(nullptr);
  t.SetDataDriver(&driver);
  t.Open();
  QStringList rows;
  for (t.First(); !t.Eof(); t.Next())
    rows << t.FieldByName(QStringLiteral("DT"))->GetDisplayText() + QLatin1Char('|') +
                t.FieldByName(QStringLiteral("NAME"))->GetDisplayText();
  // Each row keeps its NAME; only the DT field of rows 2 and 3 shows the error text with the
  // stored number.
  EXPECT_EQ(rows,
            (QStringList{"31.12.1899|a", "#Ошибка: 1E300 не является датой|b", "#Ошибка: INF не является датой|c"}));
}

// A date-only field holds a 32-bit day count: a value beyond it is refused with an error that
// names the value, the field, the row and the table, and the record keeps its date.
TEST(DataDriver, ADateBeyondADayCountNamesTheFieldRowAndTable) {
  TMemTableEh t(nullptr);
  // The name appears twice in the message: as its prefix and as the table's name.
  t.SetName(QStringLiteral("mtDates"));
  t.GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t.CreateDataSet();
  for (int day = 1; day <= 2; day++) {
    t.Append();
    t.FieldByName(QStringLiteral("Day"))->SetAsFloat(day);
    t.Post();
  }
  // The cursor is on row 2, the last appended, which is why the message names row 2.
  t.Edit();
  EXPECT_EQ(MessageOf([&] { t.FieldByName(QStringLiteral("Day"))->SetAsFloat(1e300); }),
            QStringLiteral("mtDates: Значение 1E300 поля \"Day\" в строке 2 таблицы \"mtDates\" не является датой"));
  // Cancel drops the edit, so the field shows the posted date of row 2 again.
  t.Cancel();
  EXPECT_EQ(t.FieldByName(QStringLiteral("Day"))->GetDisplayText(), QStringLiteral("01.01.1900"));
}

// Orders 1 and 2 in a master table, their items in the database; the detail table reads the
// items of the current order through a select with the order's ID as parameter.
struct MasterDetailFixture {
  // Holds the items database for as long as the fixture lives.
  QTemporaryDir Dir;
  TADOConnection Connection{nullptr};
  TADODataDriverEh Driver{nullptr};
  // Orders 1 and 2, with IDs equal to their row numbers.
  std::unique_ptr<TMemTableEh> Master = MakeProvider(2);
  TDataSource Source{nullptr};
  TMemTableEh Detail{nullptr};
  // Counts executions of the select command only, so a test can tell how often the database was
  // read.
  int Selects = 0;

  explicit MasterDetailFixture(TMasterDetailSideEh side) {
    const String path = Dir.filePath(QStringLiteral("items.db"));
    CreateSQLiteDatabaseFile(
        path, QStringLiteral("CREATE TABLE Items (ITEM_ID INTEGER PRIMARY KEY, ID INTEGER, ITEM VARCHAR(20));"
                             "INSERT INTO Items VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 1, 'c');"));
    Connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(path));
    Driver.SetADOConnection(&Connection);
    TStringList text;
    text.Add(QStringLiteral("SELECT ITEM_ID, ID, ITEM FROM Items WHERE ID = :ID ORDER BY ITEM_ID"));
    Driver.GetSelectSQL()->Assign(&text);
    Driver.OnExecuteCommand = [this](TCustomSQLDataDriverEh* d, TCustomSQLCommandEh* c, TDataSet*& cursor,
                                     bool& freeOnEof) {
      // Commands other than the select run through as well but are not counted.
      if (c == d->GetSelectCommand()) Selects++;
      return d->DefaultExecuteCommand(c, cursor, freeOnEof);
    };
    Source.SetDataSet(Master.get());
    // The master starts on order 1, so the detail's first read uses ID 1.
    Master->First();
    Detail.SetDataDriver(&Driver);
    Detail.SetFetchAllOnOpen(true);
    Detail.SetMasterDetailSide(side);
    Detail.SetMasterFields(QStringLiteral("ID"));
    Detail.SetDetailFields(QStringLiteral("ID"));
    // Every detail setting is made before Open, so the first select already takes the master's ID
    // as its parameter.
    Detail.SetMasterSource(&Source);
    Detail.Open();
  }
  QStringList Items() {
    QStringList out;
    // Walks the detail from its first record, so the list shows only what the detail currently
    // exposes.
    for (Detail.First(); !Detail.Eof(); Detail.Next()) out << Detail.FieldByName(QStringLiteral("ITEM"))->GetAsString();
    return out;
  }
};

TEST(SqliteDataDriver, DetailOnProviderReadsTheMastersRowsAgainOnEveryMasterChange) {
  MasterDetailFixture f(mdsOnProviderEh);
  ASSERT_TRUE(f.Detail.GetActive());
  ASSERT_EQ(f.Detail.FieldCount(), 3);
  EXPECT_EQ(f.Items(), (QStringList{"a", "c"}));
  f.Master->Next();
  EXPECT_EQ(f.Items(), (QStringList{"b"}));
  // Rows read for order 1 are replaced, not kept, when the master moves to order 2.
  EXPECT_EQ(f.Detail.GetMemTableData()->GetRecordsList()->GetCount(), 1) << "only the current master's rows";
  f.Master->First();
  EXPECT_EQ(f.Items(), (QStringList{"a", "c"}));
  // Order 1, order 2, then order 1 again: each master move runs the select, three in all.
  EXPECT_EQ(f.Selects, 3);
}

TEST(SqliteDataDriver, DetailOnSelfAfterProviderReadsEachMasterValueOnce) {
  MasterDetailFixture f(mdsOnSelfAfterProviderEh);
  EXPECT_EQ(f.Items(), (QStringList{"a", "c"}));
  f.Master->Next();
  EXPECT_EQ(f.Items(), (QStringList{"b"}));
  f.Master->First();
  EXPECT_EQ(f.Items(), (QStringList{"a", "c"}));
  // a and c for order 1 and b for order 2 stay loaded; going back to order 1 filters these rows
  // without reading again.
  EXPECT_EQ(f.Detail.GetMemTableData()->GetRecordsList()->GetCount(), 3) << "both masters' rows are kept";
  EXPECT_EQ(f.Selects, 2) << "a master value already read is not read again";
}

}  // namespace
