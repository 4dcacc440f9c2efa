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
  bool OnlyNulls = false;  // no declared type and no value but NULL: it fits a field of any type
};

/// The field type of a declared SQLite column type (see data/schema.sql for the vocabulary).
/// `size` receives the length of VARCHAR(n), BINARY(n) and the like.
TFieldType FieldTypeFromDeclaredType(const String& declared, int& size);

/// The bit of SQLite's storage class (SQLITE_INTEGER .. SQLITE_NULL) in a set of classes.
constexpr unsigned SqlStorageBit(int storageClass) { return 1u << storageClass; }

/// The field type that holds every value of a column whose declaration names no type, given the
/// storage classes of its values (NULLs aside): a blob field for blobs, else text when any value
/// is text, a float when any is real, a 64-bit integer when all are integers. A column of NULLs
/// alone is a text. `size` receives the text's length.
TFieldType FieldTypeOfValues(unsigned storageClasses, int& size);

/// Types a column that has no declared type by the storage classes of all its values
/// (FieldTypeOfValues), and marks one that has none but NULL. Every reader of a result types
/// its columns with this.
void TypeColumnByValues(TSqlColumnInfo& column, unsigned storageClasses);

/// A value read in its storage class's type (see FieldTypeOfValues of that class alone) as a value
/// of `type`, the type of a column of several classes, converted as SQLite converts it.
Variant ValueOfColumnType(const Variant& value, TFieldType type);

/// The range of an integer field type; false for any other type.
bool IntegerTypeRange(TFieldType type, qint64& low, qint64& high);
/// A range as messages give it: "low .. high".
String IntegerRangeText(qint64 low, qint64 high);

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
  /// The storage class of the column's value in the current row (SQLITE_INTEGER .. SQLITE_NULL).
  int ColumnStorageClass(int index) const { return sqlite3_column_type(FStmt, index); }
  /// The column of the current row as stored, for messages.
  String ColumnText(int index) const;
  /// The column of the current row as a number: a text that reads as one, else (a text that is
  /// none, a blob) NaN rather than SQLite's 0.
  double ColumnNumber(int index) const;
  /// The name of a result column and the field type its declaration gives; ftUnknown when it
  /// gives none (an expression, a column declared without a known type): such a column is typed
  /// by its values (FieldTypeOfValues), which only the whole result tells.
  TSqlColumnInfo DescribeColumn(int index) const;
  sqlite3_stmt* Handle() const { return FStmt; }

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
  String FSql;
  const TComponent* FComponent;
};
