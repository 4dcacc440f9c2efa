// SQLite statements, value conversion and error texts (see SQLiteAccess.h).

#include "sql/SQLiteAccess.h"

#include "classes/Component.h"
#include "db/DBConsts.h"
#include "sql/DatabaseFile.h"
#include "sql/SqlConsts.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

using namespace DBConsts;
#include "db/DBErrors.h"

namespace {

// The text SQLite gives after "no such table: " / "no such column: ", without a schema prefix.
String AfterPrefix(const String& message, const char* prefix) {
  // Cuts the fixed prefix, then keeps only what follows the last dot, so "main.Orders" becomes
  // "Orders". A name that starts with a quote is kept whole, because its dots may be part of the
  // quoted name.
  String rest = message.mid(int(std::strlen(prefix)));
  const int dot = rest.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && !rest.startsWith(QLatin1Char('"'))) rest = rest.mid(dot + 1);
  return rest;
}

// The table name fills the %1 placeholder of the SqlConsts text.
String TableMissingText(const String& table) { return String::fromUtf8(SqlConsts::STableMissing).arg(table); }

// Copies the bytes one at a time into a Variant byte array with bounds 0 .. size-1. Bind and
// VariantBytes read this same form back as a blob.
Variant BytesVariant(const void* data, int size) {
  Variant array = VarArrayCreate({0, size - 1}, varByte);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < size; ++i) array.PutElement(i, Variant(bytes[i]));
  return array;
}

// A byte array is read element by element from its low bound to its high bound, each element cut
// to a char. Any other value is bound as the UTF-8 of its text.
QByteArray VariantBytes(const Variant& value) {
  QByteArray bytes;
  if (!value.IsArray()) return value.ToString().toUtf8();
  for (int i = value.LowBound(); i <= value.HighBound(); ++i) bytes.append(char(value.GetElement(i).ToInteger()));
  return bytes;
}

// The type name of a declared type, upper-cased, and the length in its brackets (0 where it has
// none). More digits than a number holds declare a length past any field's.
String DeclaredTypeName(const String& declared, long long& declaredLength) {
  // Upper-casing means the tests in FieldTypeFromDeclaredType need only one spelling. The pattern
  // takes the words before the first "(" and the first digits inside it: "varchar(40)" gives
  // "VARCHAR" and 40, and "DECIMAL(10,2)" gives "DECIMAL" and 10.
  const String upper = declared.trimmed().toUpper();
  static const QRegularExpression kSized(QStringLiteral("^([A-Z ]+?)\\s*\\(\\s*(\\d+)"));
  declaredLength = 0;
  const auto match = kSized.match(upper);
  // A declaration with no bracketed length (such as "INTEGER2", whose digit the pattern does not
  // accept) is returned whole, with length 0.
  if (!match.hasMatch()) return upper;
  bool fits = false;
  declaredLength = match.captured(2).toLongLong(&fits);
  // toLongLong reports no fit when the digits pass 64 bits. The length then becomes the largest
  // long long, so a text type is still recognised as longer than any string field.
  if (!fits) declaredLength = std::numeric_limits<long long>::max();
  return match.captured(1).trimmed();
}

}  // namespace

TFieldType FieldTypeFromDeclaredType(const String& declared, int& size) {
  long long declaredLength = 0;
  const String base = DeclaredTypeName(declared, declaredLength);
  // Past int, no size.
  size = declaredLength <= std::numeric_limits<int>::max() ? int(declaredLength) : 0;
  // The tests run from specific to general. AUTOINCREMENT and BIGINT are caught here, before the
  // later contains("INT") test would make them 32-bit integers.
  if (base.contains(QLatin1String("AUTOINCREMENT")) || base == QLatin1String("COUNTER")) return ftAutoInc;
  if (base == QLatin1String("BIT") || base.startsWith(QLatin1String("BOOL")) || base == QLatin1String("YESNO") ||
      base == QLatin1String("LOGICAL"))
    return ftBoolean;
  // BYTE and TINYINT become ftWord, whose range in IntegerTypeRange is 0 .. 65535.
  if (base == QLatin1String("BYTE") || base == QLatin1String("TINYINT")) return ftWord;
  if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT") || base == QLatin1String("INTEGER2"))
    return ftSmallint;
  if (base == QLatin1String("BIGINT") || base == QLatin1String("INT64") || base == QLatin1String("LARGEINT"))
    return ftLargeint;
  if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG") ||
      base == QLatin1String("INTEGER4"))
    return ftInteger;
  if (base == QLatin1String("MONEY") || base == QLatin1String("CURRENCY")) return ftCurrency;
  // Any name containing DATE or TIME, such as "DATETIME" or "TIMESTAMP", is a date-time. This test
  // runs before the CHAR test below.
  if (base.contains(QLatin1String("DATE")) || base.contains(QLatin1String("TIME"))) return ftDateTime;
  if (base == QLatin1String("GUID") || base == QLatin1String("UNIQUEIDENTIFIER")) {
    // A GUID's size is fixed at 38, whatever length was declared.
    size = 38;
    return ftGuid;
  }
  // Plain TEXT is a memo only when size is 0, meaning no length or one beyond int. "TEXT(50)"
  // falls through to the string branch below.
  if (base == QLatin1String("LONGTEXT") || base == QLatin1String("MEMO") || base == QLatin1String("NOTE") ||
      base == QLatin1String("CLOB") || (base == QLatin1String("TEXT") && size == 0))
    return ftWideMemo;
  // Catches VARCHAR, NCHAR, CHARACTER and the like. "VARCHAR(40)" gives a string of size 40,
  // "VARCHAR" alone gives 255, and a length above dsMaxStringSize gives a memo.
  if (base.contains(QLatin1String("CHAR")) || base == QLatin1String("TEXT") || base == QLatin1String("STRING")) {
    // A text longer than a string field holds is a memo, as a text of no declared length is.
    if (declaredLength > dsMaxStringSize) {
      size = 0;
      return ftWideMemo;
    }
    if (size <= 0) size = 255;
    return ftWideString;
  }
  // A binary type with no length gets the same default of 255 bytes as a string.
  if (base == QLatin1String("BINARY") || base == QLatin1String("VARBINARY")) {
    if (size <= 0) size = 255;
    return ftVarBytes;
  }
  if (base == QLatin1String("LONGBINARY") || base == QLatin1String("BLOB") || base == QLatin1String("IMAGE") ||
      base == QLatin1String("OLEOBJECT") || base == QLatin1String("GENERAL"))
    return ftBlob;
  // Any remaining name containing INT, such as "MEDIUMINT", is read as a 32-bit integer.
  if (base.contains(QLatin1String("INT"))) return ftInteger;
  // Partial matches let REAL, FLOAT, FLOAT8 and DOUBLE PRECISION all become ftFloat. DECIMAL(p,s)
  // and NUMERIC(p,s) arrive here as their bare names.
  if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) ||
      base.contains(QLatin1String("DOUB")) || base == QLatin1String("SINGLE") || base == QLatin1String("NUMBER") ||
      base.startsWith(QLatin1String("DECIMAL")) || base.startsWith(QLatin1String("NUMERIC")))
    return ftFloat;
  // Anything else is ftUnknown, including an empty declaration. TypeColumnByValues later types
  // such a column from its values.
  return ftUnknown;
}

// Doubles each embedded quote and wraps the result in quotes: a"b becomes "a""b". The name then
// stays one identifier in SQL.
String SqlQuoteName(const String& name) {
  String quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Each DatabaseError call raises, so the first check that matches ends the function. The checks
// therefore go from the most specific code to the plain message.
void RaiseSQLiteError(sqlite3* db, const TComponent* component, const String& sql) {
  const String message = String::fromUtf8(sqlite3_errmsg(db));
  // "main" names the connection's primary database, so fileName is the file the connection opened.
  const String fileName = String::fromUtf8(sqlite3_db_filename(db, "main"));
  // The file the connection has open is no longer the one under its name: another program moved
  // a file over it, or removed it. SQLite then refuses writes as read-only, which is not the cause.
  if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
    DatabaseError(QString::fromUtf8(SqlConsts::SDatabaseReplaced).arg(fileName), component);
  // Masking to the low byte maps every extended read-only code to SQLITE_READONLY. The moved-file
  // case has already been handled above.
  if ((sqlite3_extended_errcode(db) & 0xFF) == SQLITE_READONLY) {
    // SQLite's own text names neither the file nor why it is read-only.
    String reason = DatabaseReadOnlyReason(fileName);
    // When neither the file nor its folder looks read-only, SQLite's own text is the only reason
    // left to give.
    if (reason.isEmpty()) reason = message;
    DatabaseError(QString::fromUtf8(SqlConsts::SDatabaseReadOnly).arg(fileName, reason), component);
  }
  if (message.startsWith(QLatin1String("no such table: ")))
    DatabaseError(TableMissingText(AfterPrefix(message, "no such table: ")), component);
  // SFieldNotFound has a printf-style %s placeholder rather than %1, so it is filled with replace
  // instead of arg.
  if (message.startsWith(QLatin1String("no such column: "))) {
    const String column = AfterPrefix(message, "no such column: ");
    DatabaseError(String::fromUtf8(SFieldNotFound).replace(QLatin1String("%s"), column), component);
  }
  // With no SQL text the message stands alone. Otherwise the statement is appended in brackets,
  // e.g. "no such function: X [SELECT X()]".
  if (sql.isEmpty()) DatabaseError(message, component);
  DatabaseError(message + QStringLiteral(" [") + sql + QLatin1Char(']'), component);
}

TSqlStatement::TSqlStatement(sqlite3* db, const String& sql, const TComponent* component)
    : FDb(db), FSql(sql), FComponent(component) {
  // The byte length is passed explicitly. Passing no tail pointer means only the first statement
  // in the text is compiled.
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &FStmt, nullptr) != SQLITE_OK) {
    // Whatever prepare left is finalised and the member cleared before raising. The destructor
    // does not run for an object whose constructor throws.
    sqlite3_finalize(FStmt);
    FStmt = nullptr;
    RaiseSQLiteError(db, component, sql);
  }
  // Text holding no statement, such as whitespace or only a comment, prepares with SQLITE_OK but
  // gives no handle. That case is raised here.
  if (!FStmt) DatabaseError(String::fromUtf8(SqlConsts::SNoStatement).arg(sql), component);
}

TSqlStatement::~TSqlStatement() { sqlite3_finalize(FStmt); }

void TSqlStatement::Bind(int index, const Variant& value) {
  int rc = SQLITE_OK;
  // varTypeMask strips the array flag, leaving a byte array with its element type. That is why
  // arrays are tested before the masked type.
  const TVarType type = value.VarType() & varTypeMask;
  if (value.IsClear()) {
    rc = sqlite3_bind_null(FStmt, index);
  } else if (value.IsArray()) {
    const QByteArray bytes = VariantBytes(value);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is destroyed when this branch
    // ends.
    rc = sqlite3_bind_blob(FStmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  } else if (type == varBoolean) {
    rc = sqlite3_bind_int(FStmt, index, value.ToBoolean() ? 1 : 0);
  } else if (value.IsOrdinal()) {
    rc = sqlite3_bind_int64(FStmt, index, value.ToInt64());
  } else if (type == varDate || value.IsFloat() || type == varCurrency) {
    // A date binds as its day number, a currency as its double. Column reads both back with
    // sqlite3_column_double.
    rc = sqlite3_bind_double(FStmt, index, value.ToDouble());
  } else {
    const QByteArray text = value.ToString().toUtf8();
    rc = sqlite3_bind_text(FStmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) RaiseSQLiteError(FDb, FComponent, FSql);
}

int TSqlStatement::ParameterIndex(const String& name) const {
  // Parameters are looked up with a ':' prefix, so only :name parameters are found, not @name or
  // $name.
  return sqlite3_bind_parameter_index(FStmt, (QLatin1Char(':') + name).toUtf8().constData());
}

int TSqlStatement::ParameterCount() const { return sqlite3_bind_parameter_count(FStmt); }

bool TSqlStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other result, such as SQLITE_BUSY or a constraint failure, raises with the statement's
  // SQL.
  RaiseSQLiteError(FDb, FComponent, FSql);
}

void TSqlStatement::Reset() {
  // Reset rewinds the statement for another run. clear_bindings sets every parameter back to NULL,
  // so a value left from the previous run is never reused.
  sqlite3_reset(FStmt);
  sqlite3_clear_bindings(FStmt);
}

int TSqlStatement::ExecuteUpdate() {
  // Result rows are stepped through and discarded. sqlite3_changes counts the rows changed by the
  // connection's latest completed INSERT, UPDATE or DELETE.
  while (Step()) {
  }
  return sqlite3_changes(FDb);
}

int TSqlStatement::ColumnCount() const { return sqlite3_column_count(FStmt); }

String TSqlStatement::ColumnName(int index) const { return String::fromUtf8(sqlite3_column_name(FStmt, index)); }

String TSqlStatement::ColumnDeclaredType(int index) const {
  // The declared type is null for an expression. It is returned as an empty string, which
  // FieldTypeFromDeclaredType maps to ftUnknown.
  const char* type = sqlite3_column_decltype(FStmt, index);
  return type ? String::fromUtf8(type) : String();
}

String TSqlStatement::ColumnTableName(int index) const {
  const char* name = sqlite3_column_table_name(FStmt, index);
  return name ? String::fromUtf8(name) : String();
}

String TSqlStatement::ColumnOriginName(int index) const {
  const char* name = sqlite3_column_origin_name(FStmt, index);
  return name ? String::fromUtf8(name) : String();
}

Variant TSqlStatement::Column(int index, TFieldType type) const {
  const int stored = sqlite3_column_type(FStmt, index);
  // NULL is tested first, so every field type reads it as Null rather than as the 0 or empty text
  // SQLite would convert it to.
  if (stored == SQLITE_NULL) return Null();
  switch (type) {
    case ftBoolean:
      // A text counts as true when it is "true" in any case or reads as a non-zero number. " 1 "
      // is true; "yes" and "no" both read as 0 and are false.
      if (stored == SQLITE_TEXT) {
        const String text =
            String::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(FStmt, index))).trimmed();
        return Variant(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (text.toDouble() != 0));
      }
      return Variant(sqlite3_column_double(FStmt, index) != 0.0);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      // The 64-bit value is narrowed to int. ColumnMisfit is what reports values outside the
      // field's range.
      return Variant(int(sqlite3_column_int64(FStmt, index)));
    case ftLargeint:
      return Variant(static_cast<long long>(sqlite3_column_int64(FStmt, index)));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      // ColumnNumber is used so that a text that is no number yields NaN instead of 0.
      return Variant(ColumnNumber(index));
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      // The stored double is taken as a day number, the form Bind writes for dates.
      return Variant(TDateTime(sqlite3_column_double(FStmt, index)));
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary: {
      const void* data = sqlite3_column_blob(FStmt, index);
      // The blob pointer is fetched before its byte count, so both describe the same form of the
      // value.
      return BytesVariant(data, sqlite3_column_bytes(FStmt, index));
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, index));
      // The byte count is passed, so the text is not cut at an embedded zero byte.
      return Variant(String::fromUtf8(text, sqlite3_column_bytes(FStmt, index)));
    }
  }
}

namespace {

// The integer a text spells with digits alone (a sign before them at most), all 64 bits of it;
// whole tells whether it is one. Anything else in the text, a zero byte too, makes it none.
qint64 WholeNumberOf(const String& text, bool& whole) {
  whole = false;
  // At most one leading sign is allowed, and a lone sign is no number. toLongLong then clears
  // `whole` on overflow, as for "9223372036854775808".
  const qsizetype start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
  if (text.size() == start) return 0;
  for (qsizetype i = start; i < text.size(); ++i)
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return 0;
  return text.toLongLong(&whole);
}

}  // namespace

// ftAutoInc shares ftInteger's 32-bit range, and ftWord is unsigned: 0 .. 65535.
bool IntegerTypeRange(TFieldType type, qint64& low, qint64& high) {
  switch (type) {
    case ftSmallint:
      low = INT16_MIN, high = INT16_MAX;
      break;
    case ftWord:
      low = 0, high = UINT16_MAX;
      break;
    case ftInteger:
    case ftAutoInc:
      low = INT32_MIN, high = INT32_MAX;
      break;
    case ftLargeint:
      low = INT64_MIN, high = INT64_MAX;
      break;
    default:
      return false;
  }
  return true;
}

// For example, ftSmallint gives "-32768 .. 32767".
String IntegerRangeText(qint64 low, qint64 high) { return QStringLiteral("%1 .. %2").arg(low).arg(high); }

String TSqlStatement::ColumnMisfit(int index, TFieldType type) const {
  qint64 low = 0;
  qint64 high = 0;
  // Non-integer field types have no range here, so they always fit.
  if (!IntegerTypeRange(type, low, high)) return String();
  const int stored = sqlite3_column_type(FStmt, index);
  if (stored == SQLITE_NULL) return String();
  bool fits = true;
  bool whole = false;
  // A text that spells an integer is compared as an integer, which keeps large values exact.
  // "9007199254740993" cannot be represented exactly as a double.
  const qint64 integer = stored == SQLITE_TEXT ? WholeNumberOf(ColumnText(index).trimmed(), whole) : 0;
  if (stored == SQLITE_INTEGER || whole) {
    const qint64 value = stored == SQLITE_INTEGER ? sqlite3_column_int64(FStmt, index) : integer;
    fits = value >= low && value <= high;
  } else {
    // A real or a text in an integer column: it fits when it is a whole number in range (below
    // high + 1, which a double holds exactly even where high itself it does not).
    bool number = stored == SQLITE_FLOAT;
    double value = sqlite3_column_double(FStmt, index);
    if (stored == SQLITE_TEXT) value = ColumnText(index).trimmed().toDouble(&number);
    // For ftInteger, 2147483647.5 fails the floor test and 2147483648.0 fails the upper bound. A
    // text such as "1e3" passes as 1000.
    fits = number && std::floor(value) == value && value >= double(low) && value < double(high) + 1.0;
  }
  return fits ? String() : IntegerRangeText(low, high);
}

double TSqlStatement::ColumnNumber(int index) const {
  const int stored = sqlite3_column_type(FStmt, index);
  if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) return sqlite3_column_double(FStmt, index);
  // SQLite reads a text or blob as 0, which would pass for a real value: a number column that
  // holds no number reads as no number (NaN), and every check of the value then refuses it.
  if (stored == SQLITE_TEXT) {
    bool number = false;
    // " 3.5 " reads as 3.5. "abc" and any blob fall through to NaN.
    const double value = ColumnText(index).trimmed().toDouble(&number);
    if (number) return value;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

String TSqlStatement::ColumnText(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, index));
  return String::fromUtf8(text, sqlite3_column_bytes(FStmt, index));
}

TSqlColumnInfo TSqlStatement::DescribeColumn(int index) const {
  TSqlColumnInfo info;
  info.Name = ColumnName(index);
  info.DeclaredType = ColumnDeclaredType(index);
  // The declaration gives the first type. Passing no database name to the metadata call searches
  // every attached database.
  info.DataType = FieldTypeFromDeclaredType(info.DeclaredType, info.Size);
  const String table = ColumnTableName(index);
  const String origin = ColumnOriginName(index);
  if (!table.isEmpty() && !origin.isEmpty()) {
    int notNull = 0, primaryKey = 0, autoInc = 0;
    if (sqlite3_table_column_metadata(FDb, nullptr, table.toUtf8().constData(), origin.toUtf8().constData(), nullptr,
                                      nullptr, &notNull, &primaryKey, &autoInc) == SQLITE_OK) {
      info.AutoInc = autoInc != 0;
      info.Required = notNull != 0;
      // AUTOINCREMENT overrides the declared type, so "INTEGER PRIMARY KEY AUTOINCREMENT" becomes
      // ftAutoInc rather than ftInteger.
      if (info.AutoInc) info.DataType = ftAutoInc;
    }
  }
  return info;
}

TFieldType FieldTypeOfValues(unsigned storageClasses, int& size) {
  size = 0;
  // A blob field keeps any value as its bytes; a text keeps any but a blob; a real any number.
  if (storageClasses & SqlStorageBit(SQLITE_BLOB)) return ftBlob;
  // The order sets precedence: blob, then text, then real, then integer. Integers mixed with reals
  // give ftFloat; integers mixed with text give a 255-character string.
  if (storageClasses & SqlStorageBit(SQLITE_FLOAT) && !(storageClasses & SqlStorageBit(SQLITE_TEXT))) return ftFloat;
  // SQLite's integers are 64-bit (a sum, a product, a bound Int64): read whole.
  if (storageClasses & SqlStorageBit(SQLITE_INTEGER) && !(storageClasses & SqlStorageBit(SQLITE_TEXT)))
    return ftLargeint;
  // A text column, or one with no class but NULL, becomes a 255-character wide string.
  size = 255;
  return ftWideString;
}

void TypeColumnByValues(TSqlColumnInfo& column, unsigned storageClasses) {
  column.DataType = FieldTypeOfValues(storageClasses, column.Size);
  // OnlyNulls also holds for an empty set, a result with no rows.
  column.OnlyNulls = (storageClasses & ~SqlStorageBit(SQLITE_NULL)) == 0;
}

Variant ValueOfColumnType(const Variant& value, TFieldType type) {
  // Null and Empty pass through unchanged for every type.
  if (value.IsClear()) return value;
  switch (type) {
    case ftFloat: {
      // Integers become doubles (3 becomes 3.0), and reals are kept as they are.
      if (value.IsOrdinal()) return Variant(double(value.ToInt64()));
      if (value.IsFloat()) return value;
      // A text that is no number, or a blob, reads as no number, as a number column's does.
      bool number = false;
      const double result = value.IsArray() ? 0.0 : value.ToString().trimmed().toDouble(&number);
      return Variant(number ? result : std::numeric_limits<double>::quiet_NaN());
    }
    case ftWideString:
    case ftBlob: {
      // A blob read into a text column is decoded as UTF-8. A blob read into a blob column is kept
      // as it is.
      if (value.IsArray()) return type == ftBlob ? value : Variant(String::fromUtf8(VariantBytes(value)));
      String text;
      if (value.IsOrdinal()) {
        text = String::number(value.ToInt64());
      } else if (value.IsFloat()) {
        // SQLite's own text of a real (15 significant digits, a point kept: "3.0").
        char buffer[64];
        sqlite3_snprintf(int(sizeof buffer), buffer, "%!.15g", value.ToDouble());
        text = String::fromUtf8(buffer);
      } else {
        text = value.ToString();
      }
      if (type == ftWideString) return Variant(text);
      // A blob column stores a non-blob value as the UTF-8 of its text: the integer 42 becomes the
      // two bytes of "42".
      const QByteArray bytes = text.toUtf8();
      return BytesVariant(bytes.constData(), int(bytes.size()));
    }
    default:
      // Every other field type returns the value unchanged.
      return value;
  }
}
