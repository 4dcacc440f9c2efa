// TADOTable over real SQLite files: cursors, order, master-detail, calculated fields, and edits
// written through at once so that a second connection and the sqlite3 tool see them.

#include "SqlTestSupport.h"
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "sql/SqlConsts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Four rows go into Станции, keyed 1 to 4 by AUTOINCREMENT in insert order, so the next insert
// gets 5. 'альфа' and 'Альфа' differ only in case, which lets the ordering tests show the
// collation. Гамма is the only row with a NULL Ток. The Тип values of Точки match the master's К
// and Д, and БезКлюча declares no key column.
const char* const kSchema = R"(
CREATE TABLE "Станции" ("Ключ" INTEGER PRIMARY KEY AUTOINCREMENT, "Имя" VARCHAR(40), "Тип" VARCHAR(10),
                        "Ток" DOUBLE, "Вкл" BIT, "Дата" DATETIME, "Номер" INTEGER);
INSERT INTO "Станции" ("Имя","Тип","Ток","Вкл","Дата","Номер") VALUES
  ('Бета','К',1.5,1,44532,20), ('альфа','Д',2.5,0,-728,10), ('Гамма','К',NULL,1,2958101.25,30), ('Альфа','К',0.5,0,0,40);
CREATE TABLE "Точки" ("Ключ" INTEGER PRIMARY KEY AUTOINCREMENT, "Тип" VARCHAR(10), "Значение" DOUBLE);
INSERT INTO "Точки" ("Тип","Значение") VALUES ('К',1), ('Д',2), ('К',3), ('Д',4), ('Д',5);
CREATE TABLE "БезКлюча" ("a" INTEGER, "b" VARCHAR(5));
INSERT INTO "БезКлюча" VALUES (1,'x'), (2,'y');
)";

// Each test gets a fresh temporary directory holding BD.mdb, built from kSchema, with FConnection
// already open on it before the test body runs.
class ADOTableTest : public ::testing::Test {
protected:
  // The connection string must be set before Open. The file is made first, so Open finds the
  // schema and rows in place.
  void SetUp() override {
    FPath = FDir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(FPath, QString::fromUtf8(kSchema));
    FConnection.SetConnectionString(ConnectionStringFor(FPath));
    FConnection.SetLoginPrompt(false);
    FConnection.Open();
  }

  // Returns a table that is not yet open, bound to FConnection unless `on` names another
  // connection. FTables owns it, so tests never delete the tables they make.
  TADOTable* Table(const char* name, TADOConnection* on = nullptr) {
    auto* table = new TADOTable(nullptr);
    FTables.emplace_back(table);
    table->SetConnection(on ? on : &FConnection);
    table->SetTableName(QString::fromUtf8(name));
    return table;
  }

  // Walks from First to Eof, so it leaves the cursor past the last record. Callers that edit
  // afterwards reposition first, as with table->First() before Edit below. On a detail it reads
  // only the rows the master currently selects.
  static QStringList Column(TDataSet* set, const char* field) {
    QStringList values;
    set->First();
    while (!set->Eof()) {
      values << set->FieldByName(QString::fromUtf8(field))->GetAsString();
      set->Next();
    }
    return values;
  }

  // Reads the file by path rather than through FConnection. The expected strings show its output
  // form: '|' between columns and a newline between rows.
  String Tool(const char* sql) { return Sqlite3Tool(FPath, QString::fromUtf8(sql)); }

  QTemporaryDir FDir;
  String FPath;
  TADOConnection FConnection{nullptr};
  // Members are destroyed in reverse order, so the tables in FTables go before FConnection, which
  // they point to.
  std::vector<std::unique_ptr<TADOTable>> FTables;
};

// Each cursor type gets its own table, opened and then closed at the end of the pass. The value
// written, 100 + int(type), differs per type, so a pass that fails to write cannot be masked by
// the previous pass's value.
TEST_F(ADOTableTest, EveryCursorTypeScrollsBothWaysAndWritesThrough) {
  const TCursorType types[] = {ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic};
  for (TCursorType type : types) {
    SCOPED_TRACE(int(type));
    TADOTable* table = Table("Станции");
    table->SetCursorType(type);
    table->Open();
    EXPECT_EQ(table->GetRecordCount(), 4);
    EXPECT_EQ(Column(table, "Имя"), (QStringList{"Бета", "альфа", "Гамма", "Альфа"}));
    QStringList backwards;
    // Starts at Last and steps back until Bof, so the names come in reverse insert order.
    for (table->Last(); !table->Bof(); table->Prior()) backwards << table->FieldByName("Имя")->GetAsString();
    EXPECT_EQ(backwards, (QStringList{"Альфа", "Гамма", "альфа", "Бета"}));

    table->First();
    table->Next();
    EXPECT_EQ(table->GetRecNo(), 2);
    // The bookmark is taken on record 2 ('альфа') and must bring the cursor back there from Last.
    const TBookmark mark = table->GetBookmark();
    table->Last();
    table->GotoBookmark(mark);
    EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("альфа"));
    // Record numbers start at 1, so 3 is Гамма, the third row inserted.
    table->SetRecNo(3);
    EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Гамма"));

    table->Edit();
    table->FieldByName("Номер")->SetAsInteger(100 + int(type));
    table->Post();
    // The tool reads the file right after Post, with no commit in between, so Post must reach the
    // file by itself.
    EXPECT_EQ(Tool("SELECT \"Номер\" FROM \"Станции\" WHERE \"Имя\" = 'Гамма'"), String::number(100 + int(type)));
    table->Close();
  }
}

// Shows how declared SQL types map to field types, in declaration order: INTEGER PRIMARY KEY
// AUTOINCREMENT to ftAutoInc, VARCHAR to ftWideString, DOUBLE to ftFloat, BIT to ftBoolean,
// DATETIME to ftDateTime, and INTEGER to ftInteger.
TEST_F(ADOTableTest, FieldsHaveTheColumnsTypesAndValues) {
  TADOTable* table = Table("Станции");
  table->Open();
  struct TExpected {
    const char* Name;
    TFieldType Type;
  };
  const TExpected expected[] = {{"Ключ", ftAutoInc}, {"Имя", ftWideString}, {"Тип", ftWideString}, {"Ток", ftFloat},
                               {"Вкл", ftBoolean},  {"Дата", ftDateTime},  {"Номер", ftInteger}};
  ASSERT_EQ(table->FieldCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(table->GetFields()->Fields(i)->GetFieldName(), QString::fromUtf8(expected[i].Name));
    EXPECT_EQ(table->GetFields()->Fields(i)->GetDataType(), expected[i].Type) << expected[i].Name;
  }
  // The size of a string field is the declared length, VARCHAR(40).
  EXPECT_EQ(table->FieldByName("Имя")->GetSize(), 40);
  // Locate with no options finds Гамма. Its NULL Ток reads as null, and the stored number
  // 2958101.25 comes back unchanged as the TDateTime value.
  table->Locate("Имя", Variant(QStringLiteral("Гамма")), {});
  EXPECT_TRUE(table->FieldByName("Ток")->IsNull());
  EXPECT_TRUE(table->FieldByName("Вкл")->GetAsBoolean());
  EXPECT_EQ(table->FieldByName("Дата")->GetAsDateTime().Value(), 2958101.25);
  EXPECT_EQ(table->FieldByName("Ключ")->GetAsInteger(), 3);
}

// A character column declared longer than a string field holds opens as a memo, as a TEXT of no
// declared length does, and its long texts read whole; one within the limit stays a string field
// of the declared size.
TEST_F(ADOTableTest, TextColumnsDeclaredLongerThanAStringFieldAreMemos) {
  // hex(zeroblob(20000)) gives 40000 '0' characters. Replacing each '00' with 'ж' leaves 20000
  // 'ж', the same text as `text`, stored in all eight columns.
  const String text = String(20000, QChar(u'ж'));
  Tool(
      "CREATE TABLE \"Тексты\" (a VARCHAR(8192), b VARCHAR(8193), c NVARCHAR(2147483647), d VARCHAR(99999999999),"
      " e TEXT, f TEXT(100), g CHAR(8192), h VARCHAR(99999999999999999999));"
      "INSERT INTO \"Тексты\" SELECT t, t, t, t, t, t, t, t"
      " FROM (SELECT replace(hex(zeroblob(20000)), '00', 'ж') AS t);");

  // a, b and g set the limit at 8192: a length of 8192 stays a string field, while 8193 becomes a
  // memo. Lengths too large for 32 bits (c is the 32-bit maximum, and h is beyond even 64 bits)
  // and an unsized TEXT also become memos. TEXT(100) stays a string of size 100. Memos report size
  // 0.
  const struct {
    const char* Name;
    TFieldType Type;
    int Size;
  } columns[] = {{"a", ftWideString, 8192}, {"b", ftWideMemo, 0},     {"c", ftWideMemo, 0},      {"d", ftWideMemo, 0},
                 {"e", ftWideMemo, 0},      {"f", ftWideString, 100}, {"g", ftWideString, 8192}, {"h", ftWideMemo, 0}};
  TADOTable* table = Table("Тексты");
  table->Open();
  ASSERT_EQ(table->FieldCount(), int(std::size(columns)));
  // Every type first: a string field past the limit is not read.
  for (const auto& c : columns) ASSERT_EQ(table->FieldByName(c.Name)->GetDataType(), c.Type) << c.Name;
  for (const auto& c : columns) {
    SCOPED_TRACE(c.Name);
    TField* field = table->FieldByName(c.Name);
    EXPECT_EQ(field->GetSize(), c.Size);
    // A string field gives back only its first Size characters, for example 8192 'ж' from column
    // a. A memo gives all 20000.
    EXPECT_EQ(field->GetAsString(), c.Size > 0 ? text.left(c.Size) : text);
  }
}

TEST_F(ADOTableTest, IndexFieldNamesOrderTheRows) {
  TADOTable* table = Table("Станции");
  // A space after the semicolon in the list of field names is accepted.
  table->SetIndexFieldNames(QStringLiteral("Тип; Имя"));
  table->Open();
  // Texts order by the Russian collation without regard to case; equal keys keep table order.
  EXPECT_EQ(Column(table, "Имя"), (QStringList{"альфа", "Альфа", "Бета", "Гамма"}));
  // With Бета current, the order changes to Ток. Гамма, whose Ток is NULL, comes first, then 0.5
  // Альфа, 1.5 Бета and 2.5 альфа.
  table->Locate("Имя", Variant(QStringLiteral("Бета")), {});
  table->SetIndexFieldNames(QStringLiteral("Ток"));
  EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Бета")) << "the current record stays";
  EXPECT_EQ(Column(table, "Имя"), (QStringList{"Гамма", "Альфа", "Бета", "альфа"})) << "Null first";
  // An empty list restores table order, shown by Номер in insert order: 20, 10, 30, 40.
  table->SetIndexFieldNames(QString());
  EXPECT_EQ(Column(table, "Номер"), (QStringList{"20", "10", "30", "40"}));
  // An unknown column throws, and afterwards the empty ordering and all four rows are still there.
  EXPECT_THROW(table->SetIndexFieldNames(QStringLiteral("Нет")), EDatabaseError);
  EXPECT_EQ(table->GetRecordCount(), 4);
  EXPECT_EQ(table->GetIndexFieldNames(), QString());
}

// The detail is ordered by Тип and linked to the master's Тип through the data source. The master
// is opened first, so the detail opens already filtered to Бета's type.
TEST_F(ADOTableTest, DetailFollowsTheMastersScrolling) {
  TADOTable* master = Table("Станции");
  TDataSource source(nullptr);
  source.SetDataSet(master);
  TADOTable* detail = Table("Точки");
  detail->SetIndexFieldNames(QStringLiteral("Тип"));
  detail->SetMasterFields(QStringLiteral("Тип"));
  detail->SetMasterSource(&source);
  master->Open();
  detail->Open();

  EXPECT_EQ(Column(detail, "Значение"), (QStringList{"1", "3"}));  // master on "Бета", type К
  master->Next();                                                   // "альфа", type Д
  EXPECT_EQ(Column(detail, "Значение"), (QStringList{"2", "4", "5"}));
  // The last master row is Альфа, of type К, so the detail holds the two К points.
  master->Last();
  EXPECT_EQ(detail->GetRecordCount(), 2);

  // A new detail record belongs to the master's record.
  detail->Append();
  // Append fills the linking field from the master's current record, which is Альфа's К.
  EXPECT_EQ(detail->FieldByName("Тип")->GetAsString(), QStringLiteral("К"));
  detail->FieldByName("Значение")->SetAsFloat(6);
  detail->Post();
  EXPECT_EQ(Tool("SELECT \"Тип\" FROM \"Точки\" WHERE \"Значение\" = 6"), QStringLiteral("К"));
  master->First();
  // The master is back on Бета, also of type К, so the new point 6 appears in its list.
  EXPECT_EQ(Column(detail, "Значение"), (QStringList{"1", "3", "6"}));

  master->Close();
  // Five original points plus the one appended.
  EXPECT_EQ(detail->GetRecordCount(), 6) << "without an open master every row shows";
}

// Declaring fields before Open limits the table to those three, which the FieldCount check
// confirms. Номер and Имя must be among them for the handler's FieldByName calls to work. The
// fields are created with the table as their owner.
TEST_F(ADOTableTest, CalculatedFieldsAreComputedForEveryRecord) {
  TADOTable* table = Table("Станции");
  auto* name = new TWideStringField(table);
  name->SetFieldName(QStringLiteral("Имя"));
  name->SetSize(40);
  name->SetDataSet(table);
  auto* number = new TIntegerField(table);
  number->SetFieldName(QStringLiteral("Номер"));
  number->SetDataSet(table);
  auto* label = new TWideStringField(table);
  label->SetFieldName(QStringLiteral("Метка"));
  label->SetSize(20);
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(table);
  int calls = 0;
  table->OnCalcFields = [&](TDataSet* set) {
    ++calls;
    const int n = set->FieldByName("Номер")->GetAsInteger();
    // Номер 30 (Гамма) gets no label, so its Метка reads as the empty string in the expected
    // column.
    if (n != 30) set->FieldByName("Метка")->SetAsString(set->FieldByName("Имя")->GetAsString() + QStringLiteral("#") + String::number(n));
  };
  table->Open();
  EXPECT_EQ(table->FieldCount(), 3);
  EXPECT_EQ(Column(table, "Метка"), (QStringList{"Бета#20", "альфа#10", "", "Альфа#40"}));
  // Only checks that the handler ran, not how many times.
  EXPECT_GT(calls, 0);

  // An edit recalculates from the new value and the new value is written.
  table->First();
  table->Edit();
  table->FieldByName("Номер")->SetAsInteger(21);
  table->Post();
  // After Post, Метка is calculated again from the new Номер 21.
  EXPECT_EQ(table->FieldByName("Метка")->GetAsString(), QStringLiteral("Бета#21"));
  EXPECT_EQ(Tool("SELECT \"Номер\" FROM \"Станции\" WHERE \"Имя\" = 'Бета'"), QStringLiteral("21"));
}

// 'альфа' has key 2. The new name holds apostrophes, which must reach the file intact. The date is
// negative and fractional. The tool prints the boolean as 1.
TEST_F(ADOTableTest, EditsAreSeenByASecondConnectionAndTheTool) {
  TADOTable* table = Table("Станции");
  table->Open();
  table->Locate("Имя", Variant(QStringLiteral("альфа")), {});
  table->Edit();
  table->FieldByName("Имя")->SetAsString(QStringLiteral("Альфа-2 'кавычка'"));
  table->FieldByName("Ток")->SetAsFloat(3.25);
  table->FieldByName("Вкл")->SetAsBoolean(true);
  table->FieldByName("Дата")->SetAsDateTime(TDateTime(-700.5));
  table->Post();
  EXPECT_EQ(Tool("SELECT \"Имя\", \"Ток\", \"Вкл\", \"Дата\" FROM \"Станции\" WHERE \"Ключ\" = 2"),
            QStringLiteral("Альфа-2 'кавычка'|3.25|1|-700.5"));

  // Insert: the auto-increment key comes back from the database.
  table->Append();
  table->FieldByName("Имя")->SetAsString(QStringLiteral("Дельта"));
  table->FieldByName("Номер")->SetAsInteger(50);
  table->Post();
  // Keys 1 to 4 exist, so AUTOINCREMENT gives 5, and the field shows it after Post.
  EXPECT_EQ(table->FieldByName("Ключ")->GetAsInteger(), 5);
  EXPECT_EQ(table->GetRecordCount(), 5);
  EXPECT_EQ(Tool("SELECT \"Ключ\" || ':' || \"Имя\" FROM \"Станции\" WHERE \"Номер\" = 50"), QStringLiteral("5:Дельта"));

  // A record inserted in the middle joins the end of the cursor, as it does the table, and
  // stays the current one.
  table->First();
  table->Next();
  table->Insert();
  table->FieldByName("Имя")->SetAsString(QStringLiteral("Вставка"));
  table->Post();
  // The four original rows plus Дельта plus Вставка give 6.
  EXPECT_EQ(table->GetRecNo(), 6);
  EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Вставка"));
  EXPECT_EQ(Column(table, "Имя").last(), QStringLiteral("Вставка"));

  // Delete, and a cancelled edit that writes nothing.
  table->Locate("Имя", Variant(QStringLiteral("Гамма")), {});
  table->Delete();
  EXPECT_EQ(Tool("SELECT count(*) FROM \"Станции\" WHERE \"Имя\" = 'Гамма'"), QStringLiteral("0"));
  table->First();
  table->Edit();
  table->FieldByName("Имя")->SetAsString(QStringLiteral("не записано"));
  table->Cancel();
  // Cancel discards the unposted name, so the first record shows Бета again.
  EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Бета"));

  // A second connection on the same file, ordered by key, sees every change: key 3 (Гамма) is gone
  // and Дельта and Вставка follow Альфа.
  TADOConnection second(nullptr);
  second.SetConnectionString(ConnectionStringFor(FPath));
  TADOTable* other = Table("Станции", &second);
  other->SetIndexFieldNames(QStringLiteral("Ключ"));
  other->Open();
  EXPECT_EQ(Column(other, "Имя"), (QStringList{"Бета", "Альфа-2 'кавычка'", "Альфа", "Дельта", "Вставка"}));
  other->Locate("Ключ", Variant(2), {});
  EXPECT_EQ(other->FieldByName("Дата")->GetAsDateTime().Value(), -700.5);
}

TEST_F(ADOTableTest, RefreshSeesOtherWritersAndConflictsAreNotOverwritten) {
  TADOTable* table = Table("Станции");
  table->Open();
  // The bookmark is taken on key 1 before the tool changes that row's Номер to 99 behind the
  // table's back.
  const TBookmark first = table->GetBookmark();
  Tool("UPDATE \"Станции\" SET \"Номер\" = 99 WHERE \"Ключ\" = 1");

  // Changing a column someone else changed since it was read fails and writes nothing.
  table->Edit();
  table->FieldByName("Номер")->SetAsInteger(7);
  // The table still holds the Номер it read before the change, so the write is refused.
  EXPECT_THROW(table->Post(), EDatabaseError);
  // Cancel leaves edit state. The tool check then confirms the file kept 99.
  table->Cancel();
  EXPECT_EQ(Tool("SELECT \"Номер\" FROM \"Станции\" WHERE \"Ключ\" = 1"), QStringLiteral("99"));

  // Refresh re-reads the rows. After it, the record shows 99, so the same edit now posts.
  table->Refresh();
  EXPECT_TRUE(table->BookmarkValid(first)) << "bookmarks survive a refresh";
  EXPECT_EQ(table->FieldByName("Номер")->GetAsInteger(), 99);
  table->Edit();
  table->FieldByName("Номер")->SetAsInteger(7);
  table->Post();
  EXPECT_EQ(Tool("SELECT \"Номер\" FROM \"Станции\" WHERE \"Ключ\" = 1"), QStringLiteral("7"));

  Tool("DELETE FROM \"Станции\" WHERE \"Ключ\" = 2");
  // The cursor still holds key 2, which the tool has just deleted, so Delete finds no row and
  // throws.
  table->Next();
  EXPECT_THROW(table->Delete(), EDatabaseError);
}

TEST_F(ADOTableTest, ReadOnlyLockTypeRefusesEdits) {
  TADOTable* table = Table("Станции");
  // The lock type is set before Open. Both Edit and Append must then throw.
  table->SetLockType(ltReadOnly);
  table->Open();
  EXPECT_FALSE(table->GetCanModify());
  EXPECT_THROW(table->Edit(), EDatabaseError);
  EXPECT_THROW(table->Append(), EDatabaseError);
}

// With no key column, the edit of the last row still changes only that row: 'x' stays and 'y'
// becomes 'z'.
TEST_F(ADOTableTest, TableWithoutKeyColumnIsKeyedByRowId) {
  TADOTable* table = Table("БезКлюча");
  table->Open();
  table->Last();
  table->Edit();
  table->FieldByName("b")->SetAsString(QStringLiteral("z"));
  table->Post();
  EXPECT_EQ(Tool("SELECT group_concat(b, ',') FROM \"БезКлюча\""), QStringLiteral("x,z"));
}

TEST_F(ADOTableTest, MissingTableOrColumnIsNamed) {
  TADOTable* table = Table("Нет такой");
  try {
    table->Open();
    FAIL() << "opened a missing table";
  } catch (const EDatabaseError& e) {
    // The message must hold the table name in single quotes.
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("'Нет такой'"))) << e.GetMessage().toStdString();
  }

  TADOTable* withField = Table("Точки");
  // The dataset's Name, set here, prefixes the message below.
  withField->SetName(QStringLiteral("tPoints"));
  auto* missing = new TFloatField(withField);
  missing->SetFieldName(QStringLiteral("Отсутствует"));
  missing->SetDataSet(withField);
  try {
    withField->Open();
    FAIL() << "opened with a field the table lacks";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("tPoints: Field 'Отсутствует' not found"));
  }
  // A failed Open leaves the table inactive.
  EXPECT_FALSE(withField->GetActive());
}

TEST_F(ADOTableTest, LocateAndLookupFindByKeys) {
  TADOTable* table = Table("Станции");
  table->Open();
  // Field names separated by ';' are paired in order with the values of the array.
  // loCaseInsensitive lets 'к' match К. The only К row with Номер 40 is Альфа.
  EXPECT_TRUE(table->Locate(QStringLiteral("Тип;Номер"), VarArrayOf({Variant(QStringLiteral("к")), Variant(40)}),
                            {loCaseInsensitive}));
  EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Альфа"));
  // No Д row has Номер 40, so Locate returns false.
  EXPECT_FALSE(table->Locate(QStringLiteral("Тип;Номер"), VarArrayOf({Variant(QStringLiteral("Д")), Variant(40)}), {}));
  // Lookup returns Имя of the row whose Номер is 30, Гамма, without moving to it, as the next line
  // checks.
  EXPECT_EQ(table->Lookup(QStringLiteral("Номер"), Variant(30), QStringLiteral("Имя")).ToString(), QStringLiteral("Гамма"));
  EXPECT_EQ(table->FieldByName("Имя")->GetAsString(), QStringLiteral("Альфа")) << "Lookup leaves the cursor";
}

}  // namespace

namespace {

// A control's end of the data source, reading its window of records the way a grid does.
class TWindowLink : public TDataLink {
public:
  // Saves the link's active record, reads every buffered record of the window (the link's count,
  // not the table's), then restores it so later checks see the same active record.
  QStringList Rows(const char* field) {
    QStringList rows;
    const int saved = GetActiveRecord();
    for (int i = 0; i < GetRecordCount(); ++i) {
      SetActiveRecord(i);
      rows << GetDataSet()->FieldByName(QString::fromUtf8(field))->GetAsString();
    }
    SetActiveRecord(saved);
    return rows;
  }
  int Changes = 0;

protected:
  // Counts each notice that a record changed, so a test can compare the count before and after a
  // post.
  void RecordChanged(TField*) override { ++Changes; }
};

TEST_F(ADOTableTest, GridLinkSeesItsWindowOfRecords) {
  TADOTable* table = Table("Станции");
  TDataSource source(nullptr);
  source.SetDataSet(table);
  TWindowLink link;
  // A window of three records over the four rows.
  link.SetBufferCount(3);
  link.SetDataSource(&source);
  table->Open();
  EXPECT_EQ(link.Rows("Имя"), (QStringList{"Бета", "альфа", "Гамма"}));
  table->Last();
  // At Last the window slides to the final three rows, and the active record is the third, index 2
  // counting from 0.
  EXPECT_EQ(link.Rows("Имя"), (QStringList{"альфа", "Гамма", "Альфа"}));
  EXPECT_EQ(link.GetActiveRecord(), 2);

  const int before = link.Changes;
  table->Edit();
  table->FieldByName("Имя")->SetAsString(QStringLiteral("Омега"));
  table->Post();
  // Only checks that Post gave at least one notice.
  EXPECT_GT(link.Changes, before);
  EXPECT_EQ(link.Rows("Имя"), (QStringList{"альфа", "Гамма", "Омега"}));
  link.SetDataSource(nullptr);
}

// A stored value its field cannot hold is not cut to another value: opening fails naming the
// table, the field and the row. Values that fit read as stored.
TEST_F(ADOTableTest, ValuesTheirFieldCannotHoldAreNamedWithTableFieldAndRow) {
  // Rewrites FPath with tables whose stored values do not fit their field types.
  // 9223372036854775807 does not fit the AUTOINCREMENT key field. -5000 does not fit BYTE, and
  // 40000 exceeds SMALLINT's 32767. 4294967296 is 2^32, beyond INTEGER's 2147483647, and 'abc' is
  // not a number. Row 1 of Ключи holds the boundary values 255, -32768 and 2147483647.
  MakeSQLiteFile(
      FPath,
      QStringLiteral("CREATE TABLE \"Ключи\" (\"Ключ\" INTEGER PRIMARY KEY AUTOINCREMENT, \"b\" BYTE, \"s\" SMALLINT, "
                     "\"i\" INTEGER);"
                     "CREATE TABLE \"Байт\" (\"b\" BYTE); CREATE TABLE \"Малое\" (\"s\" SMALLINT);"
                     "CREATE TABLE \"Целое\" (\"i\" INTEGER); CREATE TABLE \"Дробь\" (\"i\" INTEGER);"
                     "INSERT INTO \"Ключи\" VALUES (1, 255, -32768, 2147483647), (9223372036854775807, 0, 0, 0);"
                     "INSERT INTO \"Байт\" VALUES (7), (-5000); INSERT INTO \"Малое\" VALUES (40000);"
                     "INSERT INTO \"Целое\" VALUES (1), (2), (4294967296); INSERT INTO \"Дробь\" VALUES ('abc');"));
  struct TCase {
    const char* Table;
    const char* Message;  // a piece of it
  };
  // Row numbers count from 1 in table order: -5000 is the second row of Байт, and 4294967296 the
  // third of Целое.
  const TCase cases[] = {
      {"Ключи", "Значение 9223372036854775807 поля \"Ключ\" в строке 2 таблицы \"Ключи\""},
      {"Байт", "Значение -5000 поля \"b\" в строке 2 таблицы \"Байт\""},
      {"Малое", "Значение 40000 поля \"s\" в строке 1 таблицы \"Малое\""},
      {"Целое", "Значение 4294967296 поля \"i\" в строке 3 таблицы \"Целое\""},
      {"Дробь", "Значение abc поля \"i\" в строке 1 таблицы \"Дробь\""},
  };
  for (const TCase& c : cases) {
    TADOTable* table = Table(c.Table);
    try {
      table->Open();
      ADD_FAILURE() << c.Table << " opened";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.GetMessage().contains(QString::fromUtf8(c.Message))) << e.GetMessage().toStdString();
    }
    // A failed Open leaves each table inactive.
    EXPECT_FALSE(table->GetActive()) << c.Table;
  }
  // A query on row 1 alone shows that the boundary values fit and read exactly.
  TADOQuery query(nullptr);
  query.SetConnection(&FConnection);
  query.GetSQL()->SetText(QStringLiteral("SELECT \"b\", \"s\", \"i\" FROM \"Ключи\" WHERE \"Ключ\" = 1"));
  query.Open();
  EXPECT_EQ(query.FieldByName(QStringLiteral("b"))->GetAsInteger(), 255);
  EXPECT_EQ(query.FieldByName(QStringLiteral("s"))->GetAsInteger(), -32768);
  EXPECT_EQ(query.FieldByName(QStringLiteral("i"))->GetAsInteger(), 2147483647);
}

// A post reads its row back as the database holds it (a trigger or a default may have set a
// column): a value the field cannot hold is refused there too, never cut. The write is undone,
// the message says so, and the record keeps what it showed; a field that holds it reads it whole.
TEST_F(ADOTableTest, APostedRowReadBackWithAValueItsFieldCannotHoldIsUndoneAndNamed) {
  // In Груз, triggers set Weight to 5000000000 after an insert and after a change of Name. In
  // Склад, a default supplies it on insert. In Счет, an INTEGER column defaults to 4294967296.
  // Both numbers exceed 2147483647.
  Tool(
      "CREATE TABLE \"Груз\" (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Weight BIGINT);"
      "INSERT INTO \"Груз\" VALUES (1, 'Болт', 7);"
      "CREATE TRIGGER GoodsIn AFTER INSERT ON \"Груз\" BEGIN"
      "  UPDATE \"Груз\" SET Weight = 5000000000 WHERE Id = new.Id; END;"
      "CREATE TRIGGER GoodsEdit AFTER UPDATE OF Name ON \"Груз\" BEGIN"
      "  UPDATE \"Груз\" SET Weight = 5000000000 WHERE Id = new.Id; END;"
      "CREATE TABLE \"Склад\" (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Weight BIGINT DEFAULT 5000000000);"
      "INSERT INTO \"Склад\" VALUES (1, 'Болт', 7);"
      "CREATE TABLE \"Счет\" (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Weight INTEGER DEFAULT 4294967296);"
      "INSERT INTO \"Счет\" VALUES (1, 'Болт', 7);");
  // With DefaultField no fields are declared, so the table builds them from the columns. Груз's
  // BIGINT column then reads 5000000000, while Счет's INTEGER column refuses 4294967296 with the
  // 32-bit range.
  enum TWeight { DefaultField, IntegerField, LargeintField };
  const char* const kInt32 = "-2147483648 .. 2147483647";
  const struct {
    const char* Table;
    bool Insert;  // else an edit of the first row
    TWeight Weight;
    const char* Value;  // the value the database holds after the write
    const char* Range;  // the range it is refused by; none when it is read
  } cases[] = {
      {"Груз", true, IntegerField, "5000000000", kInt32},    {"Груз", false, IntegerField, "5000000000", kInt32},
      {"Груз", true, LargeintField, "5000000000", nullptr},  {"Груз", false, LargeintField, "5000000000", nullptr},
      {"Груз", true, DefaultField, "5000000000", nullptr},   {"Склад", true, IntegerField, "5000000000", kInt32},
      {"Склад", true, LargeintField, "5000000000", nullptr}, {"Счет", true, DefaultField, "4294967296", kInt32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + (c.Insert ? " insert" : " edit") + ", weight field " +
                 std::to_string(c.Weight));
    const String tableName = QString::fromUtf8(c.Table);
    TADOTable* table = Table(c.Table);
    // Only Name and Weight are declared. Id is left out, so the default or trigger alone decides
    // Weight.
    if (c.Weight != DefaultField) {
      auto* name = new TWideStringField(table);
      name->SetFieldName(QStringLiteral("Name"));
      name->SetSize(20);
      name->SetDataSet(table);
      TField* weight = c.Weight == IntegerField ? static_cast<TField*>(new TIntegerField(table))
                                                : static_cast<TField*>(new TLargeintField(table));
      weight->SetFieldName(QStringLiteral("Weight"));
      weight->SetDataSet(table);
    }
    table->Open();
    TField* weight = table->FieldByName("Weight");
    if (c.Insert)
      table->Append();
    else
      table->Edit();
    // Changing Name is what fires the update trigger on Груз.
    table->FieldByName("Name")->SetAsString(QStringLiteral("Новый"));
    const String stored = QStringLiteral("SELECT Name, Weight FROM \"%1\" ORDER BY Id").arg(tableName);
    // With no range, the value fits. The Weight field shows the value read back after Post, from
    // the trigger or default, not anything the test set.
    if (!c.Range) {
      table->Post();
      EXPECT_EQ(weight->GetAsString(), QString::fromUtf8(c.Value));
      EXPECT_EQ(Sqlite3Tool(FPath, stored).toStdString(),
                std::string(c.Insert ? "Болт|7\nНовый|" : "Новый|") + c.Value);
      table->Close();
      // The first row as it was (its name first: that sets the weight again).
      Sqlite3Tool(FPath, QStringLiteral("DELETE FROM \"%1\" WHERE Id > 1; UPDATE \"%1\" SET Name = 'Болт';"
                                        " UPDATE \"%1\" SET Weight = 7")
                             .arg(tableName));
      continue;
    }
    try {
      table->Post();
      ADD_FAILURE() << "posted; the file holds " << Sqlite3Tool(FPath, stored).toStdString();
    } catch (const EDatabaseError& e) {
      // The expected message wraps the fit message in the not-saved message. Its arguments are the
      // value, the Weight field, row 2 for the appended record or row 1 for the edited one, the
      // table and the range.
      EXPECT_EQ(e.GetMessage().toStdString(),
                QString::fromUtf8(SqlConsts::SChangeNotSaved)
                    .arg(QString::fromUtf8(SqlConsts::SValueDoesNotFit)
                             .arg(QString::fromUtf8(c.Value), QStringLiteral("Weight"),
                                  String::number(c.Insert ? 2 : 1), tableName, QString::fromUtf8(c.Range)))
                    .toStdString());
    }
    // Nothing was written, and the record still shows what it did before the post.
    EXPECT_EQ(Sqlite3Tool(FPath, stored).toStdString(), "Болт|7");
    // The refused Post leaves the dataset in insert or edit state. Cancel below is what returns it
    // to browsing.
    EXPECT_EQ(table->GetState(), c.Insert ? dsInsert : dsEdit);
    EXPECT_EQ(table->FieldByName("Name")->GetAsString(), QStringLiteral("Новый"));
    // On insert Weight was never set, so it shows empty. On an edit it still shows the row's 7.
    EXPECT_EQ(weight->GetAsString(), c.Insert ? QString() : QStringLiteral("7"));
    table->Cancel();
    // After Cancel only the original Болт row remains.
    EXPECT_EQ(table->GetRecordCount(), 1);
    table->First();
    EXPECT_EQ(table->FieldByName("Name")->GetAsString(), QStringLiteral("Болт"));
    EXPECT_EQ(weight->GetAsString(), QStringLiteral("7"));
    table->Close();
  }
}

// A view opened as a table shows its rows and cannot be changed; a change names the view.
TEST_F(ADOTableTest, ViewOpensAsAReadOnlyTable) {
  // The view is created through FConnection, so the table opened on it uses the same connection.
  FConnection.Execute(QStringLiteral("CREATE VIEW \"Вид\" AS SELECT \"Имя\", \"Номер\" FROM \"Станции\""));
  TADOTable* view = Table("Вид");
  view->Open();
  EXPECT_EQ(view->GetRecordCount(), 4);
  EXPECT_FALSE(view->GetCanModify());
  try {
    view->Edit();
    ADD_FAILURE() << "a view was edited";
  } catch (const EDatabaseError& e) {
    EXPECT_FALSE(e.GetMessage().isEmpty());
  }
}

// Column and table names may hold what a text formatter would take for its own marks ("%4",
// quotes, brackets); every value is written into its own column, by an update and an insert.
TEST_F(ADOTableTest, NamesThatLookLikePlaceholdersKeepTheirValuesApart) {
  // Each name holds a character that would be misread if it reached SQL text or QString::arg
  // unescaped. c%1 to c%9 are exactly the markers arg replaces.
  QStringList names{"v2", "v%4", "[b]", "q\"d", "a'p"};
  for (int i = 1; i <= 9; i++) names << QStringLiteral("c%") + String::number(i);
  QStringList columns;
  QStringList zeros;
  for (const String& name : names) {
    String quoted = name;
    // A double quote inside a quoted identifier is written twice, so q"d becomes "q""d".
    columns << QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    zeros << QStringLiteral("'0'");
  }
  // The table name itself holds %1 and brackets.
  FConnection.Execute(QStringLiteral("CREATE TABLE \"t%1 [x]\" (\"Ключ\" INTEGER PRIMARY KEY, ") +
                      columns.join(QStringLiteral(" VARCHAR(20), ")) + QStringLiteral(" VARCHAR(20))"));
  FConnection.Execute(QStringLiteral("INSERT INTO \"t%1 [x]\" VALUES (1, ") + zeros.join(QStringLiteral(", ")) +
                      QStringLiteral(")"));
  // All columns are joined with ',' so one row compares as a single string.
  const String select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(" || ',' || ")) +
                        QStringLiteral(" FROM \"t%1 [x]\" WHERE \"Ключ\" = ");
  auto* table = new TADOTable(nullptr);
  FTables.emplace_back(table);
  table->SetConnection(&FConnection);
  table->SetTableName(QStringLiteral("t%1 [x]"));
  table->Open();

  // One column changed at a time: only that column takes the new value.
  for (int i = 0; i < names.size(); i++) {
    table->First();
    table->Edit();
    // Each value starts with "%1 '", so a stray arg() call or an unescaped apostrophe would show
    // up in it.
    table->FieldByName(names[i])->SetAsString(QStringLiteral("%1 '") + names[i]);
    table->Post();
    QStringList expected;
    // The changes add up across passes: columns up to i hold their new values, and the rest still
    // hold 0.
    for (int j = 0; j < names.size(); j++) expected << (j <= i ? QStringLiteral("%1 '") + names[j] : QStringLiteral("0"));
    EXPECT_EQ(Sqlite3Tool(FPath, select + QStringLiteral("1")), expected.join(QLatin1Char(','))) << names[i].toStdString();
  }

  table->Append();
  // Ключ is a plain INTEGER PRIMARY KEY, so the test supplies 2 itself.
  table->FieldByName("Ключ")->SetAsInteger(2);
  for (const String& name : names) table->FieldByName(name)->SetAsString(name);
  table->Post();
  EXPECT_EQ(Sqlite3Tool(FPath, select + QStringLiteral("2")), names.join(QLatin1Char(',')));
}

}  // namespace

namespace {

// A text or blob in a number column reads as no number (NaN), never as SQLite's 0; the value
// as stored is at hand for a message, and editing another column of the row leaves it as it is.
TEST_F(ADOTableTest, ATextOrBlobInANumberColumnReadsAsNoNumberAndKeepsItsValue) {
  // Row 1's Значение becomes the text 'abc' and row 2's a blob. SQLite keeps both as stored, even
  // in a DOUBLE column.
  Tool("UPDATE \"Точки\" SET \"Значение\" = 'abc' WHERE \"Ключ\" = 1;"
       "UPDATE \"Точки\" SET \"Значение\" = X'00FF98' WHERE \"Ключ\" = 2");
  TADOTable* points = Table("Точки");
  points->Open();
  TField* value = points->FieldByName(QStringLiteral("Значение"));
  struct TCase {
    int Key;
    bool NoNumber;
    const char* Stored;
  } cases[] = {{1, true, "abc"}, {2, true, "X'00FF98'"}, {4, false, "4.0"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    ASSERT_TRUE(points->Locate(QStringLiteral("Ключ"), Variant(c.Key), {}));
    EXPECT_EQ(std::isnan(value->GetAsFloat()), c.NoNumber);
    EXPECT_EQ(points->StoredText(value), QString::fromUtf8(c.Stored));
  }
  // Only Тип is edited on rows 1 and 2.
  for (int key : {1, 2}) {
    ASSERT_TRUE(points->Locate(QStringLiteral("Ключ"), Variant(key), {}));
    points->Edit();
    points->FieldByName(QStringLiteral("Тип"))->SetAsString(QStringLiteral("Z"));
    points->Post();
  }
  // typeof and quote show that Значение kept its text and blob values, so Post did not write the
  // NaN back.
  EXPECT_EQ(Tool("SELECT \"Тип\", typeof(\"Значение\"), quote(\"Значение\") FROM \"Точки\" WHERE \"Ключ\" <= 2"),
            QString::fromUtf8("Z|text|'abc'\nZ|blob|X'00FF98'"));
}

// A file moved over the open database: the next write names that, not a read-only file.
TEST_F(ADOTableTest, AWriteAfterTheFileWasReplacedSaysSo) {
  TADOTable* points = Table("Точки");
  points->Open();
  const String replacement = FDir.filePath(QStringLiteral("new.mdb"));
  // The replacement is built from the same schema, so only the file's identity differs.
  MakeSQLiteFile(replacement, QString::fromUtf8(kSchema));
  // Replaces the file under FPath while the table is still open on the old one. The ASSERT stops
  // the test if the rename fails.
  ASSERT_EQ(::rename(replacement.toUtf8().constData(), FPath.toUtf8().constData()), 0);
  points->Edit();
  points->FieldByName(QStringLiteral("Тип"))->SetAsString(QStringLiteral("Z"));
  try {
    points->Post();
    ADD_FAILURE() << "the write went to a file no longer under its name";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().startsWith(QString::fromUtf8("Файл базы данных \"%1\" заменен или удален").arg(FPath)))
        << e.GetMessage().toStdString();
    EXPECT_FALSE(e.GetMessage().contains(QString::fromUtf8("только для чтения"))) << e.GetMessage().toStdString();
  }
  points->Cancel();
  // The tool reads the replacement file, now under FPath, and finds no 'Z'.
  EXPECT_EQ(Tool("SELECT count(*) FROM \"Точки\" WHERE \"Тип\" = 'Z'"), QStringLiteral("0"));
}

}  // namespace
