// TCustomADODataSet: writing edits through to SQLite. Each Post, Delete and Insert is one
// statement inside a transaction of its own (a savepoint within the caller's transaction), so a
// failure leaves neither the database nor the cursor half changed.
//
// Updates are optimistic: the row is located by its key AND the values it had when read, for the
// columns being changed. A row that someone else changed in the meantime is not overwritten.

#include "db/DBConsts.h"

#include <QStringList>

#include <cmath>

using namespace DBConsts;
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "sql/ADODataSetRows.h"
#include "sql/SqlConsts.h"

namespace {

const char* const kRowCannotBeLocated =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";

bool IsNaN(const Variant& v) { return v.VarType() == varDouble && std::isnan(v.ToDouble()); }

bool Differs(const Variant& a, const Variant& b) {
  if (a.IsClear() || b.IsClear()) return a.IsClear() != b.IsClear();
  // A number column holding no number (a text, a blob) reads as NaN on both sides; it is
  // unchanged, and must not be written back (SQLite would store NaN as NULL).
  if (IsNaN(a) || IsNaN(b)) return IsNaN(a) != IsNaN(b);
  if (a.IsStr() || b.IsStr()) return a.ToString() != b.ToString();
  if (a.IsArray() || b.IsArray()) return true;
  return VarCompareValue(a, b) != vrEqual;
}

}  // namespace

String TCustomADODataSet::KeyColumnSql() const {
  return FKeyColumn >= 0 ? SqlQuoteName(FColumns[FKeyColumn].Name) : QStringLiteral("_rowid_");
}

Variant TCustomADODataSet::RowKey(const Row& r) const { return FKeyColumn >= 0 ? r.Values[FKeyColumn] : r.RowId; }

bool TCustomADODataSet::ReadRowByKey(const Variant& key, int rowNumber, QVector<Variant>& values) {
  QStringList columns;
  for (const TSqlColumnInfo& column : FColumns) columns << SqlQuoteName(column.Name);
  const String sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                         .arg(columns.join(QStringLiteral(", ")), SqlQuoteName(UpdateTableName()), KeyColumnSql());
  TSqlStatement statement(Database(), sql, this);
  statement.Bind(1, key);
  if (!statement.Step()) return false;
  values.resize(FColumns.size());
  for (int i = 0; i < FColumns.size(); ++i) {
    // Read as the open reads it: cut to the field's type, the value would show as another.
    CheckFits(statement, i, CheckedType(i), rowNumber, true);
    values[i] = statement.Column(i, FColumns[i].DataType);
  }
  return true;
}

String TCustomADODataSet::StoredText(TField* field) {
  const int column = field->GetFieldNo() - 1;
  RecBuf* current = CurrentRec();
  if (column < 0 || column >= FColumns.size() || current == nullptr || UpdateTableName().isEmpty()) return String();
  const int index = ViewIndexOf(current->RowId);
  if (index < 0) return String();
  const String name = SqlQuoteName(FColumns[column].Name);
  // A blob as SQL writes it; the text of anything else.
  const String sql = QStringLiteral("SELECT CASE typeof(") + name + QStringLiteral(") WHEN 'blob' THEN 'X''' || hex(") +
                     name + QStringLiteral(") || '''' ELSE CAST(") + name + QStringLiteral(" AS TEXT) END FROM ") +
                     SqlQuoteName(UpdateTableName()) + QStringLiteral(" WHERE ") + KeyColumnSql() +
                     QStringLiteral(" = ?1");
  TSqlStatement statement(Database(), sql, this);
  statement.Bind(1, RowKey(*FView[size_t(index)]));
  return statement.Step() ? statement.ColumnText(0) : String();
}

void TCustomADODataSet::InternalEdit() {
  CheckCanModify();
  TDataSet::InternalEdit();
}

void TCustomADODataSet::InternalCancel() {
  // The buffer is simply re-read from the row; nothing was written.
  TDataSet::InternalCancel();
}

void TCustomADODataSet::WriteUpdate(RecBuf* buffer, Row& row) {
  QList<int> changed;
  for (int i = 0; i < FColumns.size(); ++i)
    if (!FColumns[i].AutoInc && Differs(buffer->Values[i], row.Values[i])) changed << i;
  if (changed.isEmpty()) return;
  // ?1..?n the new values, ?n+1 the key, ?n+2.. the values as read (optimistic check).
  const int n = int(changed.size());
  // Built by concatenation: a column name may hold "%4" and must never be read as a placeholder.
  QStringList assignments;
  QStringList conditions;
  for (int i = 0; i < n; ++i) {
    const String name = SqlQuoteName(FColumns[changed[i]].Name);
    assignments << name + QStringLiteral(" = ?") + String::number(i + 1);
    conditions << name + QStringLiteral(" IS ?") + String::number(n + 2 + i);
  }
  const String sql = QStringLiteral("UPDATE ") + SqlQuoteName(UpdateTableName()) + QStringLiteral(" SET ") +
                     assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + KeyColumnSql() +
                     QStringLiteral(" = ?") + String::number(n + 1) + QStringLiteral(" AND ") +
                     conditions.join(QStringLiteral(" AND "));
  const Variant key = RowKey(row);
  const int rowNumber = ViewIndexOf(row.Id) + 1;
  QVector<Variant> stored;
  FConnection->RunInTransaction(
      [&] {
        TSqlStatement statement(Database(), sql, this);
        for (int i = 0; i < n; ++i) {
          statement.Bind(i + 1, buffer->Values[changed[i]]);
          statement.Bind(n + 2 + i, row.Values[changed[i]]);
        }
        statement.Bind(n + 1, key);
        if (statement.ExecuteUpdate() != 1) DatabaseError(String::fromUtf8(kRowCannotBeLocated), this);
        if (!ReadRowByKey(key, rowNumber, stored)) DatabaseError(String::fromUtf8(kRowCannotBeLocated), this);
      },
      this);
  row.Values = stored;
}

TCustomADODataSet::Row* TCustomADODataSet::WriteInsert(RecBuf* buffer) {
  QStringList names;
  QStringList placeholders;
  QList<Variant> values;
  for (int i = 0; i < FColumns.size(); ++i) {
    if (buffer->Values[i].IsClear()) continue;  // the database's default (and the key) apply
    names << SqlQuoteName(FColumns[i].Name);
    values << buffer->Values[i];
    placeholders << QStringLiteral("?") + String::number(values.size());
  }
  const String sql = names.isEmpty()
                         ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlQuoteName(UpdateTableName()))
                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(SqlQuoteName(UpdateTableName()), names.join(QStringLiteral(", ")),
                                    placeholders.join(QStringLiteral(", ")));
  auto row = std::make_unique<Row>();
  FConnection->RunInTransaction(
      [&] {
        sqlite3* db = Database();
        TSqlStatement statement(db, sql, this);
        for (int i = 0; i < values.size(); ++i) statement.Bind(i + 1, values[i]);
        statement.ExecuteUpdate();
        // The new row as the database holds it: the auto-increment key and defaults read back.
        row->RowId = Variant(static_cast<long long>(sqlite3_last_insert_rowid(db)));
        const Variant key = FKeyColumn >= 0 && !FColumns[FKeyColumn].AutoInc && !buffer->Values[FKeyColumn].IsClear()
                                ? buffer->Values[FKeyColumn]
                                : row->RowId;
        // The new row joins the end of the cursor.
        if (!ReadRowByKey(key, int(FView.size()) + 1, row->Values))
          DatabaseError(String::fromUtf8(SRecordNotFound), this);
      },
      this);
  row->Id = FNextRowId++;
  Row* result = row.get();
  FRows.push_back(std::move(row));
  return result;
}

void TCustomADODataSet::InternalPost() {
  TDataSet::InternalPost();  // required fields
  RecBuf* buffer = CurrentRec();
  if (!buffer) DatabaseError(String::fromUtf8(SNotEditing), this);
  if (GetState() == dsEdit) {
    const int index = ViewIndexOf(buffer->RowId);
    if (index < 0) DatabaseError(String::fromUtf8(SRecordNotFound), this);
    WriteUpdate(buffer, *FView[index]);
    FCursor = index;
    return;
  }
  // Insert or append: like the client cursor engine's AddNew, the new row joins the end of the
  // cursor (and the table's natural order), whichever record was current when it was begun.
  Row* row = WriteInsert(buffer);
  FView.push_back(row);
  FViewIndex.insert(row->Id, int(FView.size()) - 1);
  FCursor = int(FView.size()) - 1;
  buffer->RowId = row->Id;
  buffer->Values = row->Values;
  buffer->Flag = bfCurrent;
}

void TCustomADODataSet::InternalDelete() {
  CheckCanModify();
  RecBuf* buffer = CurrentRec();
  const int index = buffer ? ViewIndexOf(buffer->RowId) : -1;
  if (index < 0) DatabaseError(String::fromUtf8(SRecordNotFound), this);
  Row* row = FView[index];
  const String sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(SqlQuoteName(UpdateTableName()), KeyColumnSql());
  const Variant key = RowKey(*row);
  FConnection->RunInTransaction(
      [&] {
        TSqlStatement statement(Database(), sql, this);
        statement.Bind(1, key);
        if (statement.ExecuteUpdate() != 1)
          DatabaseError(String::fromUtf8(SqlConsts::SRowNotLocated), this);
      },
      this);
  FView.erase(FView.begin() + index);
  ReindexView();
  for (auto it = FRows.begin(); it != FRows.end(); ++it)
    if (it->get() == row) {
      FRows.erase(it);
      break;
    }
  FCursor = std::min(index, int(FView.size()));
}

void TCustomADODataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  (void)append;  // new rows always join the end, as in InternalPost
  CheckCanModify();
  Row* row = WriteInsert(Rec(buffer));
  FView.push_back(row);
  FViewIndex.insert(row->Id, int(FView.size()) - 1);
  FCursor = int(FView.size()) - 1;
}
