// Typing into a data grid's cell, as a user types: F2, End, "x", Enter. Whatever the column's
// kind, the text typed is either stored in the field or never taken by the cell: no editor shows
// a change that is then dropped. Memo text (narrow and wide alike) is shown and edited only under
// DrawMemoText; other large objects are never edited as text.
#include "EditTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

/// The key pressed and released on the window that has the focus, with the text it types.
void PressOnFocus(int qtKey, const QString& text = QString()) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
  QApplication::sendEvent(focus, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
  if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
  Settle();
}

enum class TSource { File, Query, Memory };

/// A SQLite file with one row whose text columns all hold "beta": a short string, a long one
/// (past a string field's size: a wide memo), a text of no length (a wide memo too) and a
/// large object; the table opened as it is written back, row by row; and an in-memory table of
/// the narrow and wide kinds.
struct TypedCellFixture : TGridWindowFixture<TVAZideRu> {
  QTemporaryDir Dir;
  std::unique_ptr<TADOConnection> Connection;
  std::unique_ptr<TADOTable> FileTable;
  std::unique_ptr<TADOQuery> Query;

  void SetUp() override {
    const String path = Dir.filePath(QStringLiteral("typed.db"));
    // The key column by its usual name: the table writes each row back by it.
    CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE T (Ключ INTEGER PRIMARY KEY, Short VARCHAR(20), "
                                                  "Long VARCHAR(10000), Note TEXT, Data BLOB);"
                                                  "INSERT INTO T VALUES (1, 'beta', 'beta', 'beta', X'62657461');"));
    Connection = std::make_unique<TADOConnection>(nullptr);
    Connection->SetConnectionString(QStringLiteral("Data Source=") + path);
    FileTable = std::make_unique<TADOTable>(nullptr);
    FileTable->SetConnection(Connection.get());
    FileTable->SetTableName(QStringLiteral("T"));
    FileTable->Open();
    // A query names no table to write to: it is read-only.
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Connection.get());
    Query->GetSQL()->SetText(QStringLiteral("SELECT Ключ, Short, Long, Note FROM T"));
    Query->Open();
    OpenWindow(500, 200);
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    t->GetFieldDefs()->Add(QStringLiteral("Str"), ftString, 20);
    t->GetFieldDefs()->Add(QStringLiteral("WideStr"), ftWideString, 20);
    t->GetFieldDefs()->Add(QStringLiteral("Memo"), ftMemo);
    t->GetFieldDefs()->Add(QStringLiteral("WideMemo"), ftWideMemo);
    t->GetFieldDefs()->Add(QStringLiteral("Blob"), ftBlob);
    t->CreateDataSet();
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
    for (const char* name : {"Str", "WideStr", "Memo", "WideMemo", "Blob"})
      t->FieldByName(QString::fromLatin1(name))->SetAsString(QStringLiteral("beta"));
    t->Post();
    Table = std::move(t);
  }
  void TearDown() override {
    TGridWindowFixture::TearDown();
    Query.reset();
    FileTable.reset();
    Connection.reset();
  }
  TDataSet* DataSet(TSource source) const {
    if (source == TSource::File) return FileTable.get();
    if (source == TSource::Query) return Query.get();
    return Table.get();
  }
  /// The field's value as the file holds it, or as the in-memory table does.
  String StoredValue(TSource source, const char* field) {
    if (source == TSource::Memory) return TextOf(Table->FieldByName(QString::fromLatin1(field)));
    TADOQuery check(nullptr);
    check.SetConnection(Connection.get());
    check.GetSQL()->SetText(QStringLiteral("SELECT %1 FROM T WHERE Ключ = 1").arg(QString::fromLatin1(field)));
    check.Open();
    return TextOf(check.GetFields()->GetField(0));
  }
  /// A text field's text; a large object's bytes read as Latin-1.
  static String TextOf(TField* field) {
    if (field->IsBlob() && field->GetDataType() == ftBlob) return QString::fromLatin1(field->GetAsBytes());
    return field->GetAsString();
  }
};

}  // namespace

TEST_F(TypedCellFixture, TypingIsStoredOrNeverTaken) {
  const struct {
    const char* Name;
    TSource Source;
    const char* Field;
    TFieldType Type;
    bool MemoText;
    bool Stores;
    const char* Shown;
  } cases[] = {
      {"a short text column of the file", TSource::File, "Short", ftWideString, false, true, "beta"},
      {"a short text column of the file, memo text on", TSource::File, "Short", ftWideString, true, true, "beta"},
      {"a text column of 10000", TSource::File, "Long", ftWideMemo, false, false, "(WIDEMEMO)"},
      {"a text column of 10000, memo text on", TSource::File, "Long", ftWideMemo, true, true, "beta"},
      {"a text column of no length", TSource::File, "Note", ftWideMemo, false, false, "(WIDEMEMO)"},
      {"a text column of no length, memo text on", TSource::File, "Note", ftWideMemo, true, true, "beta"},
      {"a large object of the file", TSource::File, "Data", ftBlob, false, false, "(BLOB)"},
      {"a large object of the file, memo text on", TSource::File, "Data", ftBlob, true, false, "(BLOB)"},
      {"a short text column of a query", TSource::Query, "Short", ftWideString, false, false, "beta"},
      {"a text column of 10000 of a query, memo text on", TSource::Query, "Long", ftWideMemo, true, false, "beta"},
      {"a text column of no length of a query", TSource::Query, "Note", ftWideMemo, false, false, "(WIDEMEMO)"},
      {"a string", TSource::Memory, "Str", ftString, false, true, "beta"},
      {"a string, memo text on", TSource::Memory, "Str", ftString, true, true, "beta"},
      {"a wide string", TSource::Memory, "WideStr", ftWideString, false, true, "beta"},
      {"a wide string, memo text on", TSource::Memory, "WideStr", ftWideString, true, true, "beta"},
      {"a memo", TSource::Memory, "Memo", ftMemo, false, false, "(MEMO)"},
      {"a memo, memo text on", TSource::Memory, "Memo", ftMemo, true, true, "beta"},
      {"a wide memo", TSource::Memory, "WideMemo", ftWideMemo, false, false, "(WIDEMEMO)"},
      {"a wide memo, memo text on", TSource::Memory, "WideMemo", ftWideMemo, true, true, "beta"},
      {"a large object", TSource::Memory, "Blob", ftBlob, false, false, "(BLOB)"},
      {"a large object, memo text on", TSource::Memory, "Blob", ftBlob, true, false, "(BLOB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataSet* ds = DataSet(c.Source);
    TField* field = ds->FieldByName(QString::fromLatin1(c.Field));
    EXPECT_EQ(field->GetDataType(), c.Type) << "the column's kind";
    if (field->GetDataType() != c.Type) continue;
    // Each row starts from "beta"; a query's rows are reset through the table beneath it.
    if (c.Type != ftBlob) {
      TDataSet* writer = c.Source == TSource::Memory ? ds : FileTable.get();
      writer->First();
      writer->Edit();
      writer->FieldByName(QString::fromLatin1(c.Field))->SetAsString(QStringLiteral("beta"));
      writer->Post();
    }
    ds->Refresh();
    Grid->SetDataSource(nullptr);
    Grid->GetColumns()->Clear();
    Grid->GetColumns()->Add()->SetFieldName(ds->GetFields()->GetField(0)->GetFieldName());
    TColumnEh* column = Grid->GetColumns()->Add();
    column->SetFieldName(QString::fromLatin1(c.Field));
    Grid->SetDrawMemoText(c.MemoText);
    Source->SetDataSet(ds);
    Grid->SetDataSource(Source);
    Grid->SetSelectedIndex(1);
    Grid->SetFocus();
    ASSERT_TRUE(SpinUntil([this] { return Grid->Focused(); }));
    EXPECT_EQ(column->DisplayText(), QString::fromUtf8(c.Shown));
    EXPECT_EQ(column->GetWordWrap(), c.Type != ftBlob) << "text of every kind wraps";

    PressOnFocus(Qt::Key_F2);
    PressOnFocus(Qt::Key_End);
    PressOnFocus(Qt::Key_X, QStringLiteral("x"));
    TInplaceEdit* editor = Grid->InplaceEditor();
    const bool shown = editor && editor->EditorVisible();
    EXPECT_EQ(shown && editor->GetText().contains(QLatin1Char('x')), c.Stores) << "the editor took the key";
    if (shown) EXPECT_EQ(editor->GetReadOnly(), !c.Stores) << "an editor that takes no typing is read-only";
    PressOnFocus(Qt::Key_Return, QStringLiteral("\r"));
    if (ds->GetState() == dsEdit) ds->Post();

    EXPECT_EQ(TextOf(field), QString::fromLatin1(c.Stores ? "betax" : "beta"));
    EXPECT_EQ(StoredValue(c.Source, c.Field), QString::fromLatin1(c.Stores ? "betax" : "beta"));
    Grid->SetEditorMode(false);
  }
}
