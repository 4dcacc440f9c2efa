// The thin layer between the ADO-style classes and SQLite: statements with Variant binding,
// reading a column as the value of a field type, the mapping of declared column types to field
// types, and SQLite's error texts turned into the data-access errors the program expects
// (a missing table or column is named in the message).
#pragma once

#include "db/DBTypes.h"
#include "system/Variant.h"

#include <sqlite3.h>

class TComponent;

/// One column of a table or result, as the dataset's field definitions need it.
struct TSqlColumnInfo {
  String Name;
  String DeclaredType;
  TFieldType DataType = ftUnknown;
  int Size = 0;          // characters of a wide string, bytes of a byte string, else 0
  bool AutoInc = false;  // filled by the database; read-only for the user
  bool Required = false;
};

/// The field type of a declared SQLite column type (see data/schema.sql for the vocabulary).
/// `size` receives the length of VARCHAR(n), BINARY(n) and the like.
TFieldType FieldTypeFromDeclaredType(const String& declared, int& size);

/// "name" with embedded quotes doubled.
String SqlQuoteName(const String& name);

/// Raises EDatabaseError for the connection's last SQLite error. "no such table" and "no such
/// column" become the data-access texts naming the table or column; `component` prefixes the
/// message with its name.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, const TComponent* component, const String& sql = String());

/// A prepared statement; finalised when destroyed.
class TSqlStatement {
public:
  TSqlStatement(sqlite3* db, const String& sql, const TComponent* component = nullptr);
  ~TSqlStatement();
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;

  /// Binds parameter `index` (1-based): Null/Empty -> NULL, Booleans -> 1/0, dates -> their day
  /// number, byte arrays -> blob, text -> text.
  void Bind(int index, const Variant& value);
  /// The 1-based index of ":name" (0 when the statement has no such parameter).
  int ParameterIndex(const String& name) const;
  int ParameterCount() const;
  /// Runs one step: true while a row is available, false when done; raises on errors.
  bool Step();
  void Reset();
  int ExecuteUpdate();  // runs to completion, returns the number of changed rows

  int ColumnCount() const;
  String ColumnName(int index) const;
  /// The column's declared type, table and origin name (empty for expressions).
  String ColumnDeclaredType(int index) const;
  String ColumnTableName(int index) const;
  String ColumnOriginName(int index) const;
  /// The column of the current row as a value of `type`.
  Variant Column(int index, TFieldType type) const;
  /// Empty when the column of the current row fits `type`; else the range of the type (an
  /// integer field holding a value beyond it, or one that is no whole number).
  String ColumnMisfit(int index, TFieldType type) const;
  /// The column of the current row as stored, for messages.
  String ColumnText(int index) const;
  /// The column of the current row as a number: a text that reads as one, else (a text that is
  /// none, a blob) NaN rather than SQLite's 0.
  double ColumnNumber(int index) const;
  /// The field type a result column takes: its declared type, else the current row's value type.
  TSqlColumnInfo DescribeColumn(int index) const;
  sqlite3_stmt* Handle() const { return FStmt; }

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
  String FSql;
  const TComponent* FComponent;
};

/// The columns of a table in their order; raises the missing-table error when there is none.
QList<TSqlColumnInfo> SqlTableColumns(sqlite3* db, const String& table, const TComponent* component);
