// TCustomADODataSet: the in-memory static cursor shared by TADOTable and TADOQuery, and the
// write-through of edits to SQLite.
//
// Rows are read once when the dataset opens (and again on Refresh/Requery). FRows holds them in
// the order the database returned them; FView is the ordered, master-filtered list the cursor
// walks. Every row carries an id of its own, which is what bookmarks hold; a refresh gives a row
// that is still in the database its old id back, so bookmarks survive it.

#include "db/DBConsts.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace DBConsts;
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "sql/ADODataSetRows.h"
#include "sql/SqlConsts.h"
#include "system/ScopeGuard.h"
#include "system/ShownText.h"

namespace {

// The alias the table's select gives the row id. ReadColumns takes a column of this name as the
// row id only when it is the last column and the dataset has an update table; otherwise it stays
// an ordinary data column.
const char* const kRowIdAlias = "_rowid_";
// The key column that edits locate their row by. When the select has no column of this name, the
// row id serves as the key.
const char* const kKeyColumn = "Ключ";

// Splits on ';', trims each piece and drops empty ones. For example, "A; ;B " gives ["A", "B"].
QStringList SplitNames(const String& names) {
  QStringList result;
  for (const String& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const String name = part.trimmed();
    if (!name.isEmpty()) result << name;
  }
  return result;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// These are the types ValueToBuffer and ValueFromBuffer handle as zero-terminated UTF-16 text.
bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftGuid || type == ftWideString || type == ftFixedWideChar;
}

// Ordering for IndexFieldNames: Null first, texts by the locale without regard to case.
int CompareForIndex(const Variant& a, const Variant& b) {
  // Null sorts before any value. Both Null gives 0, only a Null gives -1, and only b Null gives 1.
  if (a.IsClear() || b.IsClear()) return int(b.IsClear()) - int(a.IsClear()) == 0 ? 0 : (a.IsClear() ? -1 : 1);
  if (a.IsStr() && b.IsStr()) return AnsiCompareText(a.ToString(), b.ToString());
  // Any result other than less or greater counts as equal, and the stable sort then keeps such
  // rows in their read order.
  switch (VarCompareValue(a, b)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

// Matches a master value against a detail value. Null matches nothing, not even another Null, so a
// detail row with a Null link field is hidden and a master with a Null key shows no detail rows.
// Texts compare without regard to case.
bool SameKeyValue(const Variant& a, const Variant& b) {
  if (a.IsClear() || b.IsClear()) return false;
  if (a.IsStr() && b.IsStr()) return AnsiSameText(a.ToString(), b.ToString());
  return VarCompareValue(a, b) == vrEqual;
}

// ---- native buffers (see db/Fields.h) ----

TDateTime DateFromNative(TFieldType type, const void* buffer) {
  TDateTimeRec rec;
  // A date-time native value is an 8-byte double of milliseconds; a date (day count) or a time
  // (milliseconds of the day) is a 4-byte integer.
  std::memcpy(&rec, buffer, type == ftDateTime ? sizeof(double) : sizeof(std::int32_t));
  switch (type) {
    // Subtracted as a double: the lowest stored day counts would overflow an int.
    case ftDate: return TDateTime(double(rec.Date) - DateDelta);
    // Milliseconds of the day divided by MSecsPerDay give the day fraction; for example, 43200000
    // gives 0.5.
    case ftTime: return TDateTime(double(rec.Time) / MSecsPerDay);
    default: {
      // A date-time counts milliseconds from the native day origin. It is split into whole days,
      // truncated toward zero, plus the millisecond remainder, and the days are moved to the
      // TDateTime origin by DateDelta.
      const double msecs = rec.DateTime;
      // NaN and infinities are passed on unchanged, since splitting them into days and time means
      // nothing.
      if (!std::isfinite(msecs)) return TDateTime(msecs);
      const double days = std::trunc(msecs / MSecsPerDay);
      const double time = msecs - days * MSecsPerDay;
      const double date = days - DateDelta;
      // A negative TDateTime keeps its time of day as a fraction away from zero. Day -1 at 06:00
      // is -1.25, so the fraction is subtracted, not added.
      return TDateTime(date < 0 ? date - time / MSecsPerDay : date + time / MSecsPerDay);
    }
  }
}

// The inverse of DateFromNative. For example, -1.25 gives date = -1 + DateDelta and time =
// round(0.25 * 86400000) = 21600000, which DateFromNative turns back into -1.25.
void DateToNative(TField* field, TDateTime value, void* buffer) {
  const TFieldType type = field->GetDataType();
  const double v = value.Value();
  const double date = std::trunc(v) + DateDelta;
  // An infinite value keeps no time of day: it stays infinite through the millisecond count.
  const double time = std::isfinite(v) ? std::round(std::fabs(v - std::trunc(v)) * MSecsPerDay) : 0;
  // A day count or a time of day is a 32-bit integer: a value no calendar date stands for does
  // not fit and would become another date.
  if (type != ftDateTime && (!IsDecodableDateTime(value) || std::fabs(date) > double(INT32_MAX)))
    UnshowableDateTimeError(field, v);
  TDateTimeRec rec;
  switch (type) {
    case ftDate:
      rec.Date = std::int32_t(date);
      std::memcpy(buffer, &rec.Date, sizeof rec.Date);
      return;
    case ftTime:
      rec.Time = std::int32_t(time);
      std::memcpy(buffer, &rec.Time, sizeof rec.Time);
      return;
    default:
      // Whole days in milliseconds plus the time of day, the layout DateFromNative splits apart
      // again.
      rec.DateTime = date * MSecsPerDay + time;
      std::memcpy(buffer, &rec.DateTime, sizeof rec.DateTime);
      return;
  }
}

// Writes Value into Buffer in the field's format (native, or TDateTime for dates when not).
void ValueToBuffer(TField* field, const Variant& value, void* buffer, bool nativeFormat) {
  // The buffer must hold GetSize() characters plus the terminator. Longer text is cut to the field
  // size, and a negative size is treated as 0.
  const TFieldType type = field->GetDataType();
  if (IsTextType(type)) {
    const String text = value.ToString().left(std::max(field->GetSize(), 0));
    auto* out = static_cast<char16_t*>(buffer);
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    out[text.size()] = 0;
    return;
  }
  switch (type) {
    // A plain narrowing cast. Keeping values inside the narrow range is the job of ReadRows and
    // CheckFits, which test each value against CheckedType.
    case ftSmallint: { const std::int16_t v = std::int16_t(value.ToInteger()); std::memcpy(buffer, &v, sizeof v); return; }
    case ftWord: { const std::uint16_t v = std::uint16_t(value.ToInteger()); std::memcpy(buffer, &v, sizeof v); return; }
    case ftInteger:
    case ftAutoInc: { const std::int32_t v = value.ToInteger(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftLargeint: { const std::int64_t v = value.ToInt64(); std::memcpy(buffer, &v, sizeof v); return; }
    // A boolean is a 16-bit 0 or 1.
    case ftBoolean: { const std::int16_t v = value.ToBoolean() ? 1 : 0; std::memcpy(buffer, &v, sizeof v); return; }
    case ftFloat:
    case ftCurrency: { const double v = value.ToDouble(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftBCD:
    case ftFMTBcd: { const Currency v = value.ToCurrency(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftDate:
    case ftTime:
    case ftDateTime:
      // Outside native format a date value is the TDateTime double itself, so nothing is rounded
      // to milliseconds.
      if (!nativeFormat) {
        const double v = value.ToDateTime().Value();
        std::memcpy(buffer, &v, sizeof v);
        return;
      }
      DateToNative(field, value.ToDateTime(), buffer);
      return;
    case ftTimeStamp: { const TSQLTimeStamp v = DateTimeToSQLTimeStamp(value.ToDateTime()); std::memcpy(buffer, &v, sizeof v); return; }
    default:
      *static_cast<Variant*>(buffer) = value;
      return;
  }
}

// The inverse of ValueToBuffer. Text is read up to its zero terminator, and every integer size
// comes back as an int Variant except ftLargeint, which comes back as a 64-bit one.
Variant ValueFromBuffer(TField* field, const void* buffer, bool nativeFormat) {
  const TFieldType type = field->GetDataType();
  if (IsTextType(type)) return Variant(String::fromUtf16(static_cast<const char16_t*>(buffer)));
  switch (type) {
    case ftSmallint: { std::int16_t v; std::memcpy(&v, buffer, sizeof v); return Variant(int(v)); }
    case ftWord: { std::uint16_t v; std::memcpy(&v, buffer, sizeof v); return Variant(int(v)); }
    case ftInteger:
    case ftAutoInc: { std::int32_t v; std::memcpy(&v, buffer, sizeof v); return Variant(int(v)); }
    case ftLargeint: { std::int64_t v; std::memcpy(&v, buffer, sizeof v); return Variant(static_cast<long long>(v)); }
    case ftBoolean: { std::int16_t v; std::memcpy(&v, buffer, sizeof v); return Variant(v != 0); }
    case ftFloat:
    case ftCurrency: { double v; std::memcpy(&v, buffer, sizeof v); return Variant(v); }
    case ftBCD:
    case ftFMTBcd: { Currency v; std::memcpy(&v, buffer, sizeof v); return Variant(v); }
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (!nativeFormat) {
        double v;
        std::memcpy(&v, buffer, sizeof v);
        return Variant(TDateTime(v));
      }
      return Variant(DateFromNative(type, buffer));
    case ftTimeStamp: { TSQLTimeStamp v; std::memcpy(&v, buffer, sizeof v); return Variant(SQLTimeStampToDateTime(v)); }
    default:
      return *static_cast<const Variant*>(buffer);
  }
}

}  // namespace

// ==== construction and properties ====

TCustomADODataSet::TCustomADODataSet(TComponent* aOwner) : TDataSet(aOwner) {
  // The dataset owns the link and deletes it in the destructor. A change or a disabling of the
  // master both filter the rows again.
  FMasterLink = new TMasterDataLink(this);
  FMasterLink->OnMasterChange = [this](TObject*) { MasterChanged(); };
  FMasterLink->OnMasterDisable = [this](TObject*) { MasterChanged(); };
}

// The dataset is closed first so that its rows and fields are dropped while the link and the
// connection are still there.
TCustomADODataSet::~TCustomADODataSet() {
  if (GetActive()) {
    try {
      Close();
    } catch (...) {
      // A dataset that dies never throws; its rows are gone with it.
    }
  }
  // The link is deleted before the dataset leaves the connection's list, and the pointer is
  // cleared.
  delete FMasterLink;
  FMasterLink = nullptr;
  if (FConnection) FConnection->UnregisterDataSet(this);
}

// The dataset closes first, since its rows came from the old connection. The free notification
// lets Notification clear FConnection when the connection is destroyed.
void TCustomADODataSet::SetConnection(TADOConnection* value) {
  if (value == FConnection) return;
  if (GetActive()) Close();
  if (FConnection) {
    FConnection->UnregisterDataSet(this);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = value;
  if (FConnection) {
    FConnection->RegisterDataSet(this);
    FConnection->FreeNotification(this);
  }
}

// When its connection is being destroyed, the dataset closes and forgets it. When the master's
// data source goes, the link is emptied, and that disables the master filter.
void TCustomADODataSet::Notification(TComponent* aComponent, TOperation operation) {
  TDataSet::Notification(aComponent, operation);
  if (operation != opRemove) return;
  if (aComponent == FConnection) {
    if (GetActive()) Close();
    FConnection = nullptr;
  }
  if (FMasterLink && aComponent == FMasterLink->GetDataSource()) FMasterLink->SetDataSource(nullptr);
}

// Called by the connection when it closes, so no dataset keeps rows of a closed database.
void TCustomADODataSet::ConnectionClosing() {
  if (GetActive()) Close();
}

// Raises without a connection. CheckHandle opens the connection when it is closed, so opening a
// dataset opens its connection.
sqlite3* TCustomADODataSet::Database() const {
  if (!FConnection) DatabaseError(String::fromUtf8(SqlConsts::SMissingConnection), this);
  return FConnection->CheckHandle();
}

// Setting the same value is a no-op even while open. A different value needs the dataset closed,
// and CheckInactive raises otherwise.
void TCustomADODataSet::SetCursorType(TCursorType value) {
  if (value == FCursorType) return;
  CheckInactive();
  FCursorType = value;
}

void TCustomADODataSet::SetLockType(TADOLockType value) {
  if (value == FLockType) return;
  CheckInactive();
  FLockType = value;
}

void TCustomADODataSet::SetCursorLocation(TCursorLocation value) {
  if (value == FCursorLocation) return;
  CheckInactive();
  FCursorLocation = value;
}

// While open, ColumnIndexes raises on an unknown name before FIndexFieldNames changes. Then any
// edit is ended, the view is re-sorted with the cursor kept on its row, and the record buffers are
// refilled.
void TCustomADODataSet::SetIndexFieldNames(const String& value) {
  if (value == FIndexFieldNames) return;
  if (GetActive()) ColumnIndexes(value);  // an unknown name is refused before anything changes
  FIndexFieldNames = value;
  if (!GetActive()) return;
  CheckBrowseMode();
  RebuildView(CursorRowId());
  Resync({});
}

TDataSource* TCustomADODataSet::GetMasterSource() const { return FMasterLink->GetDataSource(); }

void TCustomADODataSet::SetMasterSource(TDataSource* value) {
  if (value == GetMasterSource()) return;
  // Refused when the master's dataset is this one or is already linked to it, which would make the
  // filtering loop.
  if (value && (value->GetDataSet() == this || IsLinkedTo(value))) DatabaseError(String::fromUtf8(SCircularDataLink), this);
  if (GetMasterSource()) GetMasterSource()->RemoveFreeNotification(this);
  FMasterLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  // While open, the rows are filtered again and the cursor goes to the first visible record.
  if (GetActive()) MasterChanged();
}

void TCustomADODataSet::SetMasterFields(const String& value) {
  if (value == FMasterFields) return;
  FMasterFields = value;
  FMasterLink->SetFieldNames(value);
  if (GetActive()) MasterChanged();
}

// Edits need a table to write to, a lock type and connection mode that allow writing, and a way to
// locate the row: the key column or the row id.
bool TCustomADODataSet::GetCanModify() const {
  if (FLockType == ltReadOnly || UpdateTableName().isEmpty()) return false;
  if (FConnection && FConnection->GetMode() == cmRead) return false;
  return FKeyColumn >= 0 || FHasRowId;
}

// ==== opening and closing ====

void TCustomADODataSet::ReadColumns(TSqlStatement& statement) {
  FColumns.clear();
  FKeyColumn = -1;
  FHasRowId = false;
  for (int i = 0; i < statement.ColumnCount(); ++i) {
    const TSqlColumnInfo info = statement.DescribeColumn(i);
    // Only the last column and only with an update table. A query selecting a column of this name
    // keeps it as data.
    if (info.Name == QLatin1String(kRowIdAlias) && i == statement.ColumnCount() - 1 && !UpdateTableName().isEmpty()) {
      FHasRowId = true;
      continue;
    }
    if (info.Name == String::fromUtf8(kKeyColumn)) FKeyColumn = int(FColumns.size());
    FColumns << info;
  }
}

std::unique_ptr<TSqlStatement> TCustomADODataSet::PrepareSelect() {
  sqlite3* db = Database();  // open first: the select text may look at the database
  // SelectCommandText is called only after the database is open. For a table it may look at the
  // schema.
  auto statement = std::make_unique<TSqlStatement>(db, SelectCommandText(), this);
  BindSelectParameters(*statement);
  // A statement that yields no columns is not a select. It is refused here, and a query runs such
  // text through ExecSQL instead.
  if (statement->ColumnCount() == 0) DatabaseError(String::fromUtf8(SqlConsts::SNoResultSet), this);
  ReadColumns(*statement);
  return statement;
}

// Types the columns for field definitions without loading rows. Declared columns come from the
// statement, and undeclared ones from the union of the storage classes of all their values.
void TCustomADODataSet::ReadColumnTypes() {
  const std::unique_ptr<TSqlStatement> statement = PrepareSelect();
  // The declarations type the other columns without a row; a column of none is typed by the
  // storage classes of its values, which one pass tells without keeping a row.
  QVector<int> untyped;
  for (int i = 0; i < FColumns.size(); ++i)
    if (FColumns[i].DataType == ftUnknown) untyped << i;
  // When every column is declared, no row is stepped at all.
  if (untyped.isEmpty()) return;
  QVector<unsigned> classes(untyped.size(), 0);
  while (statement->Step())
    for (int k = 0; k < untyped.size(); ++k) classes[k] |= SqlStorageBit(statement->ColumnStorageClass(untyped[k]));
  // For example, a column holding integers and NULLs gets the bits of both, and TypeColumnByValues
  // picks its type from them.
  for (int k = 0; k < untyped.size(); ++k) TypeColumnByValues(FColumns[untyped[k]], classes[k]);
}

void TCustomADODataSet::InternalInitFieldDefs() {
  // An open cursor has its columns typed by the rows it read.
  if (!FCursorOpen) ReadColumnTypes();
  GetFieldDefs()->Clear();
  for (int i = 0; i < FColumns.size(); ++i) {
    const TSqlColumnInfo& column = FColumns[i];
    // An autoincrement column is not marked required, because the database fills it on insert.
    TFieldDef* def = GetFieldDefs()->Add(column.Name, column.DataType, column.Size, column.Required && !column.AutoInc);
    if (column.AutoInc) def->SetAttributes(def->GetAttributes() + faReadonly);
    // A column of NULLs alone has no type to check, so a persistent field of any type may bind to
    // it.
    def->SetFitsAnyField(column.OnlyNulls);
  }
}

// The order matters. Rows are read first, which types FColumns. FCursorOpen is set before the
// definitions update so InternalInitFieldDefs uses those types without another pass. Fields are
// created and bound before TakeBoundFieldTypes reads their types.
void TCustomADODataSet::InternalOpen() {
  // Only OnFilterRecord filters rows; a Filter expression is refused.
  if (GetFiltered() && !GetFilter().trimmed().isEmpty())
    DatabaseError(String::fromUtf8(SqlConsts::SFilterNotSupported), this);
  LoadRows();
  FCursorOpen = true;
  GetFieldDefs()->SetUpdated(false);
  GetFieldDefs()->Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  TakeBoundFieldTypes();
  // A bookmark is the row's 32-bit Id.
  SetBookmarkSize(int(sizeof(std::int32_t)));
  // No row is kept, so the cursor starts before the first visible row.
  RebuildView(0);
}

void TCustomADODataSet::TakeBoundFieldTypes() {
  // A column of NULLs alone was bound to a field of any type: from now on it is read as that
  // field's, by a refresh and when a written row is read back.
  for (TSqlColumnInfo& column : FColumns) {
    if (!column.OnlyNulls) continue;
    const TField* field = FindField(column.Name);
    if (!field || field->GetFieldKind() != fkData) continue;
    column.DataType = field->GetDataType();
    column.Size = field->GetSize();
  }
}

// Rows and the view are dropped but FColumns is kept. FNextRowId is not reset, so ids given out
// before a reopen are not handed out again by LoadRows.
void TCustomADODataSet::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
  FRows.clear();
  FView.clear();
  FViewIndex.clear();
  FCursor = -1;
  FCursorOpen = false;
}

// Only a ftLargeint column can be narrowed. For example, a 64-bit column bound to a ftSmallint
// data field has its values checked against the smallint range.
TFieldType TCustomADODataSet::CheckedType(int column) const {
  const TFieldType type = FColumns[column].DataType;
  if (type != ftLargeint) return type;
  const TField* field = FindField(FColumns[column].Name);
  return field && field->GetFieldKind() == fkData && IsNarrowIntegerFieldType(field->GetDataType())
             ? field->GetDataType()
             : type;
}

void TCustomADODataSet::ValueDoesNotFit(const String& value, int column, int rowNumber, const String& range,
                                        bool undone) {
  // The message names the update table, or the SQL text of a query that has none.
  const String source = UpdateTableName().isEmpty() ? SelectCommandText() : UpdateTableName();
  // A zero byte in it would cut the message short of the field, row and table.
  const String message = QString::fromUtf8(SqlConsts::SValueDoesNotFit)
                             .arg(ShownText(value), FColumns[column].Name, String::number(rowNumber), source, range);
  // Always raises. With `undone`, the message is wrapped in the change-not-saved text.
  DatabaseError(undone ? QString::fromUtf8(SqlConsts::SChangeNotSaved).arg(message) : message, this);
}

void TCustomADODataSet::CheckFits(const TSqlStatement& statement, int column, TFieldType type, int rowNumber,
                                  bool undone) {
  // ColumnMisfit gives the range the value falls outside of, or an empty string when it fits.
  const String range = statement.ColumnMisfit(column, type);
  if (!range.isEmpty()) ValueDoesNotFit(statement.ColumnText(column), column, rowNumber, range, undone);
}

// A column typed by its values once all of them are read (`classes`: their storage classes): each
// value is given the column's type, and a refresh keeps the type the fields were bound to.
void TCustomADODataSet::TypeColumnRead(int i, unsigned classes, const QList<TSqlColumnInfo>& opened,
                                       std::vector<std::unique_ptr<Row>>& rows) {
  TSqlColumnInfo& column = FColumns[i];
  TypeColumnByValues(column, classes);
  // NULLs are dropped. A mask with more than one bit left means values of several storage classes.
  // For example, integer plus text gives 2 bits, and every value is converted to the column's
  // type.
  const unsigned values = classes & ~SqlStorageBit(SQLITE_NULL);
  bool convert = (values & (values - 1)) != 0;  // values of several classes: each in the column's type
  // A refresh keeps the type the fields were bound to when the dataset opened. A column of
  // NULLs alone has the type of the form's field bound to it, which its values now must fit as
  // they would at binding.
  if (i < opened.size()) {
    // On refresh, a column that was NULLs alone when opened and now has values is checked against
    // the persistent field bound to it, as binding would have checked it.
    const bool bindsAgain = opened[i].OnlyNulls && !column.OnlyNulls && !GetDefaultFields();
    const TField* field = bindsAgain ? FindField(column.Name) : nullptr;
    if (field && field->GetFieldKind() == fkData) CheckFieldFitsDef(field, column.DataType, column.Size);
    // A refresh keeps the type the fields were bound to, so every value is converted to it.
    if (opened[i].DataType != column.DataType) {
      column.DataType = opened[i].DataType;
      column.Size = opened[i].Size;
      convert = true;
    }
  }
  // An integer column's values are all integers, unless a refresh brought others; a narrower
  // field on it needs each in its range.
  qint64 low = 0, high = 0;
  const TFieldType checkedType = CheckedType(i);
  const bool integer = IntegerTypeRange(checkedType, low, high);
  // The pass over the rows is skipped when there is nothing to convert and no narrower integer
  // range to check.
  if (!convert && (!integer || checkedType == column.DataType)) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    Variant& value = rows[r]->Values[i];
    if (value.IsClear()) continue;
    // A non-integer type converts each value. An integer type only checks: a non-ordinal value, or
    // one outside low..high, raises and names the row counted from 1.
    if (!integer)
      value = ValueOfColumnType(value, column.DataType);
    else if (!value.IsOrdinal() || value.ToInt64() < low || value.ToInt64() > high)
      ValueDoesNotFit(ValueOfColumnType(value, ftWideString).ToString(), i, int(r) + 1, IntegerRangeText(low, high));
  }
}

std::vector<std::unique_ptr<TCustomADODataSet::Row>> TCustomADODataSet::ReadRows() {
  // On first open there is nothing to compare against, so TypeColumnRead applies no refresh rules.
  const QList<TSqlColumnInfo> opened = FCursorOpen ? FColumns : QList<TSqlColumnInfo>();
  // A refresh that fails keeps the open rows: their columns stay as they were read, too.
  bool read = false;
  // PrepareSelect rewrites FColumns. If the refresh fails, the open rows keep the column types
  // they were read with.
  auto keepOpened = Finally([&] {
    if (!read && FCursorOpen) FColumns = opened;
  });
  const std::unique_ptr<TSqlStatement> select = PrepareSelect();
  TSqlStatement& statement = *select;
  bool hasRow = statement.Step();

  const int columnCount = int(FColumns.size());
  // A value its field cannot hold would be cut to another value: it is named instead. A column
  // typed by its values keeps each value in its own class's type until all of them are known.
  QVector<TFieldType> checked(columnCount);
  QVector<unsigned> classes(columnCount, 0);
  // Checked types are worked out once per read rather than once per value. Columns without a type
  // are only typed after the loop.
  for (int i = 0; i < columnCount; ++i) checked[i] = FColumns[i].DataType == ftUnknown ? ftUnknown : CheckedType(i);
  std::vector<std::unique_ptr<Row>> rows;
  for (int rowNumber = 1; hasRow; hasRow = statement.Step(), ++rowNumber) {
    auto row = std::make_unique<Row>();
    row->Values.resize(columnCount);
    for (int i = 0; i < columnCount; ++i) {
      TFieldType type = FColumns[i].DataType;
      // An undeclared column reads each value in the type of its own storage class. It collects
      // the classes for TypeColumnRead.
      if (type == ftUnknown) {
        int size = 0;
        const unsigned storage = SqlStorageBit(statement.ColumnStorageClass(i));
        classes[i] |= storage;
        type = FieldTypeOfValues(storage, size);
      } else {
        // Checked before the value is read, so a value outside the field's range raises instead of
        // being cut to another value.
        CheckFits(statement, i, checked[i], rowNumber);
      }
      row->Values[i] = statement.Column(i, type);
    }
    // The row id sits just past the data columns, at index columnCount of the statement.
    if (FHasRowId) row->RowId = statement.Column(columnCount, ftLargeint);
    rows.push_back(std::move(row));
  }

  for (int i = 0; i < columnCount; ++i)
    if (FColumns[i].DataType == ftUnknown) TypeColumnRead(i, classes[i], opened, rows);
  // Set last, so the guard restores the old columns whenever anything above raised.
  read = true;
  return rows;
}

// Ids are matched by database row id. If rowid 7 had Id 3 before a refresh, it keeps 3; a rowid
// not seen before gets FNextRowId. Without a row id (queries), every row gets a new id, so older
// bookmarks stop matching.
void TCustomADODataSet::LoadRows() {
  std::vector<std::unique_ptr<Row>> rows = ReadRows();
  // Rows still in the database keep their ids, so bookmarks stay valid across a refresh.
  QHash<qint64, int> oldIds;
  if (FHasRowId)
    for (const auto& row : FRows) oldIds.insert(row->RowId.ToInt64(), row->Id);
  for (auto& row : rows) {
    if (FHasRowId) row->Id = oldIds.value(row->RowId.ToInt64(), 0);
    if (row->Id == 0) row->Id = FNextRowId++;
  }
  FRows = std::move(rows);
}

// ==== the view: master filter and order ====

QList<int> TCustomADODataSet::ColumnIndexes(const String& fieldNames) const {
  QList<int> indexes;
  for (const String& name : SplitNames(fieldNames)) {
    int found = -1;
    for (int i = 0; i < FColumns.size(); ++i)
      if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0) DatabaseError(String::fromUtf8(SFieldNotFound).replace(QLatin1String("%s"), name), this);
    indexes << found;
  }
  return indexes;
}

QList<int> TCustomADODataSet::DetailColumns() const {
  // The detail side of the link is IndexFieldNames when it is set, else the master field names
  // themselves.
  return ColumnIndexes(FIndexFieldNames.trimmed().isEmpty() ? FMasterFields : FIndexFieldNames);
}

bool TCustomADODataSet::RowVisible(const Row& r) const {
  // Without an active master or master fields, every row is visible.
  if (!FMasterLink->GetActive() || FMasterFields.trimmed().isEmpty()) return true;
  const QList<TField*>& masterFields = FMasterLink->Fields();
  const QList<int> detail = DetailColumns();
  // Pairs are compared up to the shorter list; extra names on either side are ignored.
  const int count = std::min<int>(masterFields.size(), detail.size());
  for (int i = 0; i < count; ++i)
    if (!SameKeyValue(masterFields[i]->GetAsVariant(), r.Values[detail[i]])) return false;
  return true;
}

void TCustomADODataSet::SortView() {
  const QList<int> order = ColumnIndexes(FIndexFieldNames);
  if (order.isEmpty()) return;
  // A stable sort, so rows with equal keys keep the order the database returned them in. An empty
  // IndexFieldNames leaves that order as it is.
  std::stable_sort(FView.begin(), FView.end(), [&order](const Row* a, const Row* b) {
    for (int column : order) {
      const int c = CompareForIndex(a->Values[column], b->Values[column]);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

int TCustomADODataSet::CursorRowId() const {
  // Returns 0 when the cursor is before the first or after the last row. RebuildView treats 0 as
  // "keep no row".
  return FCursor >= 0 && FCursor < int(FView.size()) ? FView[FCursor]->Id : 0;
}

// Rebuilds the view from all rows: master filter, then order, then the id index. The cursor goes
// to the kept row, or to -1 when that row is not visible.
void TCustomADODataSet::RebuildView(int keepRowId) {
  const int currentId = keepRowId;
  FView.clear();
  for (const auto& row : FRows)
    if (RowVisible(*row)) FView.push_back(row.get());
  SortView();
  ReindexView();
  FCursor = currentId ? FViewIndex.value(currentId, -1) : -1;
}

// Must follow every change of FView's order. Bookmarks, RecNo and the cursor all look positions up
// here.
void TCustomADODataSet::ReindexView() {
  FViewIndex.clear();
  for (int i = 0; i < int(FView.size()); ++i) FViewIndex.insert(FView[i]->Id, i);
}

int TCustomADODataSet::ViewIndexOf(int rowId) const { return FViewIndex.value(rowId, -1); }

// Any edit is ended first, because the record being edited may leave the view. The cursor then
// goes to the first row of the new master's details.
void TCustomADODataSet::MasterChanged() {
  if (!GetActive()) return;
  CheckBrowseMode();
  RebuildView(0);
  First();
}

void TCustomADODataSet::DoOnNewRecord() {
  // A new detail record belongs to the master's current record.
  if (FMasterLink->GetActive() && !FMasterFields.trimmed().isEmpty()) {
    const QList<TField*>& masterFields = FMasterLink->Fields();
    const QList<int> detail = DetailColumns();
    for (int i = 0; i < std::min<int>(masterFields.size(), detail.size()); ++i)
      if (TField* field = FindField(FColumns[detail[i]].Name)) field->SetAsVariant(masterFields[i]->GetAsVariant());
  }
  TDataSet::DoOnNewRecord();
}

// Turning filtering on is refused while a Filter text is set. After any change the cursor goes to
// the first record that passes.
void TCustomADODataSet::SetFiltered(bool value) {
  if (value && GetActive() && !GetFilter().trimmed().isEmpty())
    DatabaseError(String::fromUtf8(SqlConsts::SFilterNotSupported), this);
  TDataSet::SetFiltered(value);
  if (GetActive()) First();
}

void TCustomADODataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
  TDataSet::SetOnFilterRecord(value);
  if (GetActive() && GetFiltered()) First();
}

// Ends any edit, then reads the rows again through Refresh and InternalRefresh.
void TCustomADODataSet::Requery() {
  CheckBrowseMode();
  Refresh();
}

void TCustomADODataSet::InternalRefresh() {
  // The current row's id is taken before LoadRows replaces the rows, so RebuildView can find that
  // row again by its kept id.
  const int current = CursorRowId();
  LoadRows();  // the view still points at the old rows: rebuild it at once
  RebuildView(current);
}

// Nothing is undone here; an exception leaves the cursor as it was.
void TCustomADODataSet::InternalHandleException() {}

// ==== record buffers ====

TRecordBuffer TCustomADODataSet::AllocRecordBuffer() {
  // The RecBuf pointer itself serves as the record buffer. Rec casts it back.
  auto* buffer = new RecBuf;
  buffer->Values.resize(FColumns.size());
  buffer->Calc.resize(CalcFieldsSize());
  return reinterpret_cast<TRecordBuffer>(buffer);
}

void TCustomADODataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete Rec(buffer);
  buffer = 0;
}

// RowId 0 marks a record not yet stored. GetBookmarkData then returns InsertBefore.
void TCustomADODataSet::InternalInitRecord(TRecordBuffer buffer) {
  RecBuf* rec = Rec(buffer);
  rec->Values.fill(Null(), FColumns.size());
  rec->Calc.fill(Null(), CalcFieldsSize());
  rec->RowId = 0;
  rec->InsertBefore.clear();
}

void TCustomADODataSet::ClearCalcFields(TRecordBuffer buffer) { Rec(buffer)->Calc.fill(Null(), CalcFieldsSize()); }

// The values are copied, so edits in the buffer leave the Row untouched until it is posted. RowId
// holds the Row's own Id, not the database row id.
void TCustomADODataSet::FillBuffer(RecBuf* buffer, const Row& r) {
  buffer->Values = r.Values;
  buffer->Calc.fill(Null(), CalcFieldsSize());
  buffer->RowId = r.Id;
  buffer->Flag = bfCurrent;
  buffer->InsertBefore.clear();
}

// Moves FCursor and fills the buffer. For example, with 3 rows and FCursor 2, gmNext sets FCursor
// to 3 and returns grEOF; with FCursor 0, gmPrior sets -1 and returns grBOF.
TGetResult TCustomADODataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  const int count = int(FView.size());
  for (;;) {
    switch (getMode) {
      case gmNext:
        if (FCursor >= count - 1) {
          FCursor = count;
          return grEOF;
        }
        ++FCursor;
        break;
      case gmPrior:
        if (FCursor <= 0) {
          FCursor = -1;
          return grBOF;
        }
        --FCursor;
        break;
      case gmCurrent:
        if (FCursor < 0 || FCursor >= count) {
          if (doCheck) DatabaseError(String::fromUtf8(SRecordNotFound), this);
          return grError;
        }
        break;
    }
    RecBuf* rec = Rec(buffer);
    FillBuffer(rec, *FView[FCursor]);
    GetCalcFields(buffer);
    if (!GetFiltered() || !GetOnFilterRecord()) return grOK;
    // ReadSlot in dsFilter reads this buffer while OnFilterRecord runs.
    FFilterBuffer = rec;
    const bool accepted = RecordFilterAccepts(buffer);
    FFilterBuffer = nullptr;
    if (accepted) return grOK;
    // A rejected record is skipped in the direction of travel. gmCurrent turns into gmNext, so the
    // next accepted record is taken, or grEOF is returned.
    if (getMode == gmCurrent) getMode = gmNext;  // the current record is filtered out: look on
  }
}

// ==== navigation and bookmarks ====

void TCustomADODataSet::InternalFirst() { FCursor = -1; }
// Set after the last row, so the following gmPrior lands on the last one.
void TCustomADODataSet::InternalLast() { FCursor = int(FView.size()); }

void TCustomADODataSet::InternalSetToRecord(TRecordBuffer buffer) {
  // A buffer whose row is no longer in the view leaves the cursor where it was.
  const int index = ViewIndexOf(Rec(buffer)->RowId);
  if (index >= 0) FCursor = index;
}

void TCustomADODataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  // A bookmark other than a 4-byte Id, or one whose row is not in the view (filtered out or gone),
  // raises.
  if (bookmark.size() != int(sizeof(std::int32_t))) DatabaseError(String::fromUtf8(SRecordNotFound), this);
  std::int32_t id;
  std::memcpy(&id, bookmark.constData(), sizeof id);
  const int index = ViewIndexOf(id);
  if (index < 0) DatabaseError(String::fromUtf8(SRecordNotFound), this);
  FCursor = index;
}

TBookmark TCustomADODataSet::GetBookmarkData(TRecordBuffer buffer) {
  const std::int32_t id = Rec(buffer)->RowId;
  // A record not yet posted has no Id. It reports the bookmark of the record it was begun at.
  if (id == 0) return Rec(buffer)->InsertBefore;
  return TBookmark(reinterpret_cast<const char*>(&id), sizeof id);
}

void TCustomADODataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) {
  RecBuf* rec = Rec(buffer);
  // A new record keeps the bookmark it is given as the position it was begun at, and its RowId
  // stays 0.
  if (rec->Flag == bfInserted || rec->RowId == 0) {
    rec->InsertBefore = data;  // a new record remembers the record it was begun at
    return;
  }
  if (data.size() == int(sizeof(std::int32_t))) std::memcpy(&rec->RowId, data.constData(), sizeof(std::int32_t));
}

TBookmarkFlag TCustomADODataSet::GetBookmarkFlag(TRecordBuffer buffer) { return Rec(buffer)->Flag; }
void TCustomADODataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) { Rec(buffer)->Flag = value; }

bool TCustomADODataSet::BookmarkValid(const TBookmark& bookmark) {
  // Valid only while open, and only for a row in the current view. A row hidden by the master
  // filter counts as invalid.
  if (!GetActive() || bookmark.size() != int(sizeof(std::int32_t))) return false;
  std::int32_t id;
  std::memcpy(&id, bookmark.constData(), sizeof id);
  return ViewIndexOf(id) >= 0;
}

int TCustomADODataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  // An empty bookmark sorts first, and two empty ones are equal.
  if (bookmark1.isEmpty() || bookmark2.isEmpty()) return int(!bookmark1.isEmpty()) - int(!bookmark2.isEmpty());
  std::int32_t a = 0, b = 0;
  std::memcpy(&a, bookmark1.constData(), std::min<size_t>(sizeof a, size_t(bookmark1.size())));
  std::memcpy(&b, bookmark2.constData(), std::min<size_t>(sizeof b, size_t(bookmark2.size())));
  const int ia = ViewIndexOf(a), ib = ViewIndexOf(b);
  // View positions are compared when both rows are in the view, else the raw ids. For example, ids
  // 5 and 2 at positions 0 and 1 give -1, even though 5 > 2.
  const int x = ia >= 0 && ib >= 0 ? ia : a;
  const int y = ia >= 0 && ib >= 0 ? ib : b;
  return x < y ? -1 : (x > y ? 1 : 0);
}

TCustomADODataSet::RecBuf* TCustomADODataSet::CurrentRec() const {
  const TRecordBuffer active = ActiveBuffer();
  return active ? Rec(active) : nullptr;
}

// The count of the master-filtered view. Records rejected by OnFilterRecord are still counted.
int TCustomADODataSet::GetRecordCount() const {
  CheckActive();
  return int(FView.size());
}

int TCustomADODataSet::GetRecNo() const {
  CheckActive();
  // -1 while inserting or when empty; otherwise the 1-based view position of the active record.
  if (GetState() == dsInsert || IsEmpty()) return -1;
  RecBuf* buffer = CurrentRec();
  if (!buffer) return -1;
  const int index = ViewIndexOf(buffer->RowId);
  return index < 0 ? -1 : index + 1;
}

void TCustomADODataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Out of range, or already on that record, does nothing and fires no scroll events.
  if (value < 1 || value > int(FView.size()) || value == GetRecNo()) return;
  DoBeforeScroll();
  FCursor = value - 1;
  Resync({rmCenter});
  DoAfterScroll();
}

TUpdateStatus TCustomADODataSet::UpdateStatus() const {
  if (GetState() == dsInsert) return usInserted;
  if (GetState() == dsEdit && GetModified()) return usModified;
  return usUnmodified;
}

// ==== field data ====

const Variant* TCustomADODataSet::ReadSlot(TField* field) const {
  RecBuf* buffer = nullptr;
  switch (GetState()) {
    case dsCalcFields:
    case dsInternalCalc:
      buffer = CalcBuffer() ? Rec(CalcBuffer()) : nullptr;
      break;
    case dsFilter:
      buffer = FFilterBuffer ? FFilterBuffer : (TempBuffer() ? Rec(TempBuffer()) : nullptr);
      break;
    case dsOldValue:
    case dsCurValue: {
      if (field->GetFieldNo() <= 0) break;  // calculated values have no old version
      RecBuf* current = CurrentRec();
      if (!current) return nullptr;
      const int index = ViewIndexOf(current->RowId);
      if (index < 0) return nullptr;
      // Old and current values come from the stored Row as it was read or last posted, not from
      // the edit buffer.
      return &FView[index]->Values[field->GetFieldNo() - 1];
    }
    default:
      // A browsed empty dataset has no record, so every field reads as Null.
      if (IsEmpty() && GetState() == dsBrowse) return nullptr;
      buffer = CurrentRec();
      break;
  }
  if (!buffer) return nullptr;
  if (field->GetFieldNo() > 0) {
    const int index = field->GetFieldNo() - 1;
    return index < buffer->Values.size() ? &buffer->Values[index] : nullptr;
  }
  const int offset = field->GetOffset();
  if (offset < 0) return nullptr;
  // Calc grows on demand when a calculated field's offset lies beyond it.
  if (buffer->Calc.size() <= offset) buffer->Calc.resize(std::max<int>(offset + 1, CalcFieldsSize()));
  return &buffer->Calc[offset];
}

// Lets the setters write through the same lookup the getters use.
Variant* TCustomADODataSet::FieldSlot(TField* field) const { return const_cast<Variant*>(ReadSlot(field)); }

bool TCustomADODataSet::GetFieldData(TField* field, void* buffer) { return GetFieldData(field, buffer, true); }

bool TCustomADODataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  const Variant* slot = ReadSlot(field);
  // Null reports false. A null buffer only asks whether a value is there.
  if (!slot || slot->IsClear()) return false;
  if (buffer) ValueToBuffer(field, *slot, buffer, nativeFormat);
  return true;
}

void TCustomADODataSet::SetFieldData(TField* field, const void* buffer) { SetFieldData(field, buffer, true); }

void TCustomADODataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  // Only the write states may set values. A null buffer stores Null.
  if (!dsWriteModes.Contains(GetState())) DatabaseError(String::fromUtf8(SNotEditing), this);
  const Variant value = buffer ? ValueFromBuffer(field, buffer, nativeFormat) : Null();
  // Validation sees the native form, as the field's OnValidate expects.
  if (buffer && !nativeFormat && IsDateType(field->GetDataType())) {
    double native = 0;
    // A double is wide enough for either the 4-byte or the 8-byte native date form.
    DateToNative(field, value.ToDateTime(), &native);
    StoreFieldValue(field, value, &native);
    return;
  }
  StoreFieldValue(field, value, buffer);
}

void TCustomADODataSet::StoreFieldValue(TField* field, const Variant& value, const void* nativeBuffer) {
  Variant* slot = FieldSlot(field);
  if (!slot) DatabaseError(String::fromUtf8(SNotEditing), this);
  // Validation runs before the store, so an OnValidate that raises leaves the old value in place.
  if (field->GetFieldKind() == fkData && (GetState() == dsEdit || GetState() == dsInsert)) field->Validate(nativeBuffer);
  *slot = value;
  // Calculating, filtering and new-value states send no field-change event.
  if (GetState() != dsCalcFields && GetState() != dsInternalCalc && GetState() != dsFilter && GetState() != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TCustomADODataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  // Dates convert between the TDateTime double and the native form; every other type goes to the
  // base DataConvert.
  if (!IsDateType(field->GetDataType())) {
    TDataSet::DataConvert(field, source, dest, toNative);
    return;
  }
  if (toNative) {
    double value;
    std::memcpy(&value, source, sizeof value);
    DateToNative(field, TDateTime(value), dest);
  } else {
    const double value = DateFromNative(field->GetDataType(), source).Value();
    std::memcpy(dest, &value, sizeof value);
  }
}
