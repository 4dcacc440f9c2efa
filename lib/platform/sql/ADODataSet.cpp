// TCustomADODataSet: the in-memory static cursor shared by TADOTable and TADOQuery, and the
// write-through of edits to SQLite.
//
// Rows are read once when the dataset opens (and again on Refresh/Requery). FRows holds them in
// the order the database returned them; FView is the ordered, master-filtered list the cursor
// walks. Every row carries an id of its own, which is what bookmarks hold; a refresh gives a row
// that is still in the database its old id back, so bookmarks survive it.

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/DBConsts.h"

using namespace DBConsts;
#include "db/DBErrors.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "sql/ADODB.h"
#include "sql/ADODataSetRows.h"

namespace {

const char* const kRowIdAlias = "_rowid_";
const char* const kKeyColumn = "Ключ";

QStringList splitNames(const String& names) {
  QStringList result;
  for (const String& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const String name = part.trimmed();
    if (!name.isEmpty()) result << name;
  }
  return result;
}

bool isDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

bool isTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftGuid || type == ftWideString || type == ftFixedWideChar;
}

// Ordering for IndexFieldNames: Null first, texts by the locale without regard to case.
int compareForIndex(const Variant& a, const Variant& b) {
  if (a.IsClear() || b.IsClear()) return int(b.IsClear()) - int(a.IsClear()) == 0 ? 0 : (a.IsClear() ? -1 : 1);
  if (a.IsStr() && b.IsStr()) return AnsiCompareText(a.ToString(), b.ToString());
  switch (VarCompareValue(a, b)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

bool sameKeyValue(const Variant& a, const Variant& b) {
  if (a.IsClear() || b.IsClear()) return false;
  if (a.IsStr() && b.IsStr()) return AnsiSameText(a.ToString(), b.ToString());
  return VarCompareValue(a, b) == vrEqual;
}

// ---- native buffers (see db/Fields.h) ----

TDateTime dateFromNative(TFieldType type, const void* buffer) {
  TDateTimeRec rec;
  std::memcpy(&rec, buffer, type == ftDateTime ? sizeof(double) : sizeof(std::int32_t));
  switch (type) {
    case ftDate: return TDateTime(double(rec.Date - DateDelta));
    case ftTime: return TDateTime(double(rec.Time) / MSecsPerDay);
    default: {
      const double msecs = rec.DateTime;
      const double days = std::trunc(msecs / MSecsPerDay);
      const double time = msecs - days * MSecsPerDay;
      const double date = days - DateDelta;
      return TDateTime(date < 0 ? date - time / MSecsPerDay : date + time / MSecsPerDay);
    }
  }
}

void dateToNative(TFieldType type, TDateTime value, void* buffer) {
  const double v = value.Value();
  const double date = std::trunc(v) + DateDelta;
  const double time = std::round(std::fabs(v - std::trunc(v)) * MSecsPerDay);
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
      rec.DateTime = date * MSecsPerDay + time;
      std::memcpy(buffer, &rec.DateTime, sizeof rec.DateTime);
      return;
  }
}

// Writes Value into Buffer in the field's format (native, or TDateTime for dates when not).
void valueToBuffer(TField* field, const Variant& value, void* buffer, bool nativeFormat) {
  const TFieldType type = field->DataType();
  if (isTextType(type)) {
    const String text = value.ToString().left(std::max(field->GetSize(), 0));
    auto* out = static_cast<char16_t*>(buffer);
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    out[text.size()] = 0;
    return;
  }
  switch (type) {
    case ftSmallint: { const std::int16_t v = std::int16_t(value.ToInteger()); std::memcpy(buffer, &v, sizeof v); return; }
    case ftWord: { const std::uint16_t v = std::uint16_t(value.ToInteger()); std::memcpy(buffer, &v, sizeof v); return; }
    case ftInteger:
    case ftAutoInc: { const std::int32_t v = value.ToInteger(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftLargeint: { const std::int64_t v = value.ToInt64(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftBoolean: { const std::int16_t v = value.ToBoolean() ? 1 : 0; std::memcpy(buffer, &v, sizeof v); return; }
    case ftFloat:
    case ftCurrency: { const double v = value.ToDouble(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftBCD:
    case ftFMTBcd: { const Currency v = value.ToCurrency(); std::memcpy(buffer, &v, sizeof v); return; }
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (!nativeFormat) {
        const double v = value.ToDateTime().Value();
        std::memcpy(buffer, &v, sizeof v);
        return;
      }
      dateToNative(type, value.ToDateTime(), buffer);
      return;
    case ftTimeStamp: { const TSQLTimeStamp v = DateTimeToSQLTimeStamp(value.ToDateTime()); std::memcpy(buffer, &v, sizeof v); return; }
    default:
      *static_cast<Variant*>(buffer) = value;
      return;
  }
}

Variant valueFromBuffer(TField* field, const void* buffer, bool nativeFormat) {
  const TFieldType type = field->DataType();
  if (isTextType(type)) return Variant(String::fromUtf16(static_cast<const char16_t*>(buffer)));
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
    case ftFMTBcd: { Currency v; std::memcpy(&v, buffer, sizeof v); return Variant(v.ToDouble()); }
    case ftDate:
    case ftTime:
    case ftDateTime:
      if (!nativeFormat) {
        double v;
        std::memcpy(&v, buffer, sizeof v);
        return Variant(TDateTime(v));
      }
      return Variant(dateFromNative(type, buffer));
    case ftTimeStamp: { TSQLTimeStamp v; std::memcpy(&v, buffer, sizeof v); return Variant(SQLTimeStampToDateTime(v)); }
    default:
      return *static_cast<const Variant*>(buffer);
  }
}

}  // namespace

// ==== construction and properties ====

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner) : TDataSet(AOwner) {
  FMasterLink = new TMasterDataLink(this);
  FMasterLink->OnMasterChange = [this](TObject*) { MasterChanged(); };
  FMasterLink->OnMasterDisable = [this](TObject*) { MasterChanged(); };
}

TCustomADODataSet::~TCustomADODataSet() {
  if (GetActive()) {
    try {
      Close();
    } catch (...) {
      // A dataset that dies never throws; its rows are gone with it.
    }
  }
  delete FMasterLink;
  FMasterLink = nullptr;
  if (FConnection) FConnection->UnregisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  if (GetActive()) Close();
  if (FConnection) {
    FConnection->UnregisterDataSet(this);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterDataSet(this);
    FConnection->FreeNotification(this);
  }
}

void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FConnection) {
    if (GetActive()) Close();
    FConnection = nullptr;
  }
  if (FMasterLink && AComponent == FMasterLink->DataSource()) FMasterLink->SetDataSource(nullptr);
}

void TCustomADODataSet::ConnectionClosing() {
  if (GetActive()) Close();
}

sqlite3* TCustomADODataSet::Database() const {
  if (!FConnection) DatabaseError(QStringLiteral("Missing Connection or ConnectionString"), this);
  return FConnection->CheckHandle();
}

void TCustomADODataSet::SetCursorType(TCursorType Value) {
  if (Value == FCursorType) return;
  CheckInactive();
  FCursorType = Value;
}

void TCustomADODataSet::SetLockType(TADOLockType Value) {
  if (Value == FLockType) return;
  CheckInactive();
  FLockType = Value;
}

void TCustomADODataSet::SetCursorLocation(TCursorLocation Value) {
  if (Value == FCursorLocation) return;
  CheckInactive();
  FCursorLocation = Value;
}

void TCustomADODataSet::SetIndexFieldNames(const String& Value) {
  if (Value == FIndexFieldNames) return;
  if (GetActive()) ColumnIndexes(Value);  // an unknown name is refused before anything changes
  FIndexFieldNames = Value;
  if (!GetActive()) return;
  CheckBrowseMode();
  RebuildView(CursorRowId());
  Resync({});
}

TDataSource* TCustomADODataSet::GetMasterSource() const { return FMasterLink->DataSource(); }

void TCustomADODataSet::SetMasterSource(TDataSource* Value) {
  if (Value == GetMasterSource()) return;
  if (Value && (Value->DataSet() == this || IsLinkedTo(Value))) DatabaseError(String::fromUtf8(SCircularDataLink), this);
  if (GetMasterSource()) GetMasterSource()->RemoveFreeNotification(this);
  FMasterLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  if (GetActive()) MasterChanged();
}

void TCustomADODataSet::SetMasterFields(const String& Value) {
  if (Value == FMasterFields) return;
  FMasterFields = Value;
  FMasterLink->SetFieldNames(Value);
  if (GetActive()) MasterChanged();
}

bool TCustomADODataSet::GetCanModify() const {
  if (FLockType == ltReadOnly || UpdateTableName().isEmpty()) return false;
  if (FConnection && FConnection->GetMode() == cmRead) return false;
  return FKeyColumn >= 0 || FHasRowId;
}

// ==== opening and closing ====

void TCustomADODataSet::ReadColumns(TSqlStatement& Statement) {
  FColumns.clear();
  FKeyColumn = -1;
  FHasRowId = false;
  for (int i = 0; i < Statement.ColumnCount(); ++i) {
    const TSqlColumnInfo info = Statement.DescribeColumn(i);
    if (info.Name == QLatin1String(kRowIdAlias) && i == Statement.ColumnCount() - 1 && !UpdateTableName().isEmpty()) {
      FHasRowId = true;
      continue;
    }
    if (info.Name == String::fromUtf8(kKeyColumn)) FKeyColumn = int(FColumns.size());
    FColumns << info;
  }
}

void TCustomADODataSet::InternalInitFieldDefs() {
  if (!FCursorOpen) {
    sqlite3* db = Database();  // open first: the select text may look at the database
    TSqlStatement statement(db, SelectCommandText(), this);
    BindSelectParameters(statement);
    statement.Step();  // expressions take the type of the first row's value
    ReadColumns(statement);
  }
  FieldDefs()->Clear();
  for (int i = 0; i < FColumns.size(); ++i) {
    const TSqlColumnInfo& column = FColumns[i];
    TFieldDef* def = FieldDefs()->Add(column.Name, column.DataType, column.Size, column.Required && !column.AutoInc);
    if (column.AutoInc) def->SetAttributes(def->GetAttributes() + faReadonly);
  }
}

void TCustomADODataSet::InternalOpen() {
  if (GetFiltered() && !GetFilter().trimmed().isEmpty())
    DatabaseError(QStringLiteral("Filter expressions are not supported here; use OnFilterRecord"), this);
  LoadRows();
  FCursorOpen = true;
  FieldDefs()->SetUpdated(false);
  FieldDefs()->Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(int(sizeof(std::int32_t)));
  RebuildView(0);
}

void TCustomADODataSet::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
  FRows.clear();
  FView.clear();
  FViewIndex.clear();
  FCursor = -1;
  FCursorOpen = false;
}

void TCustomADODataSet::LoadRows() {
  sqlite3* db = Database();  // open first: the select text may look at the database
  TSqlStatement statement(db, SelectCommandText(), this);
  BindSelectParameters(statement);
  bool hasRow = statement.Step();
  if (statement.ColumnCount() == 0) DatabaseError(QStringLiteral("CommandText does not return a result set"), this);
  ReadColumns(statement);

  // Rows still in the database keep their ids, so bookmarks stay valid across a refresh.
  QHash<qint64, int> oldIds;
  if (FHasRowId)
    for (const auto& row : FRows) oldIds.insert(row->RowId.ToInt64(), row->Id);
  std::vector<std::unique_ptr<Row>> rows;
  const int columnCount = int(FColumns.size());
  for (; hasRow; hasRow = statement.Step()) {
    auto row = std::make_unique<Row>();
    row->Values.resize(columnCount);
    for (int i = 0; i < columnCount; ++i) row->Values[i] = statement.Column(i, FColumns[i].DataType);
    if (FHasRowId) {
      row->RowId = statement.Column(columnCount, ftLargeint);
      row->Id = oldIds.value(row->RowId.ToInt64(), 0);
    }
    if (row->Id == 0) row->Id = FNextRowId++;
    rows.push_back(std::move(row));
  }
  FRows = std::move(rows);
}

// ==== the view: master filter and order ====

QList<int> TCustomADODataSet::ColumnIndexes(const String& FieldNames) const {
  QList<int> indexes;
  for (const String& name : splitNames(FieldNames)) {
    int found = -1;
    for (int i = 0; i < FColumns.size(); ++i)
      if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0) DatabaseError(String::fromUtf8(SFieldNotFound).replace(QLatin1String("%s"), name), this);
    indexes << found;
  }
  return indexes;
}

QList<int> TCustomADODataSet::DetailColumns() const {
  return ColumnIndexes(FIndexFieldNames.trimmed().isEmpty() ? FMasterFields : FIndexFieldNames);
}

bool TCustomADODataSet::RowVisible(const Row& R) const {
  if (!FMasterLink->Active() || FMasterFields.trimmed().isEmpty()) return true;
  const QList<TField*>& masterFields = FMasterLink->Fields();
  const QList<int> detail = DetailColumns();
  const int count = std::min<int>(masterFields.size(), detail.size());
  for (int i = 0; i < count; ++i)
    if (!sameKeyValue(masterFields[i]->GetAsVariant(), R.Values[detail[i]])) return false;
  return true;
}

void TCustomADODataSet::SortView() {
  const QList<int> order = ColumnIndexes(FIndexFieldNames);
  if (order.isEmpty()) return;
  std::stable_sort(FView.begin(), FView.end(), [&order](const Row* a, const Row* b) {
    for (int column : order) {
      const int c = compareForIndex(a->Values[column], b->Values[column]);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

int TCustomADODataSet::CursorRowId() const {
  return FCursor >= 0 && FCursor < int(FView.size()) ? FView[FCursor]->Id : 0;
}

void TCustomADODataSet::RebuildView(int KeepRowId) {
  const int currentId = KeepRowId;
  FView.clear();
  for (const auto& row : FRows)
    if (RowVisible(*row)) FView.push_back(row.get());
  SortView();
  ReindexView();
  FCursor = currentId ? FViewIndex.value(currentId, -1) : -1;
}

void TCustomADODataSet::ReindexView() {
  FViewIndex.clear();
  for (int i = 0; i < int(FView.size()); ++i) FViewIndex.insert(FView[i]->Id, i);
}

int TCustomADODataSet::ViewIndexOf(int RowId) const { return FViewIndex.value(RowId, -1); }

void TCustomADODataSet::MasterChanged() {
  if (!GetActive()) return;
  CheckBrowseMode();
  RebuildView(0);
  First();
}

void TCustomADODataSet::DoOnNewRecord() {
  // A new detail record belongs to the master's current record.
  if (FMasterLink->Active() && !FMasterFields.trimmed().isEmpty()) {
    const QList<TField*>& masterFields = FMasterLink->Fields();
    const QList<int> detail = DetailColumns();
    for (int i = 0; i < std::min<int>(masterFields.size(), detail.size()); ++i)
      if (TField* field = FindField(FColumns[detail[i]].Name)) field->SetAsVariant(masterFields[i]->GetAsVariant());
  }
  TDataSet::DoOnNewRecord();
}

void TCustomADODataSet::SetFiltered(bool Value) {
  if (Value && GetActive() && !GetFilter().trimmed().isEmpty())
    DatabaseError(QStringLiteral("Filter expressions are not supported here; use OnFilterRecord"), this);
  TDataSet::SetFiltered(Value);
  if (GetActive()) First();
}

void TCustomADODataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  TDataSet::SetOnFilterRecord(Value);
  if (GetActive() && GetFiltered()) First();
}

void TCustomADODataSet::Requery() {
  CheckBrowseMode();
  Refresh();
}

void TCustomADODataSet::InternalRefresh() {
  const int current = CursorRowId();
  LoadRows();  // the view still points at the old rows: rebuild it at once
  RebuildView(current);
}

void TCustomADODataSet::InternalHandleException() {}

// ==== record buffers ====

TRecordBuffer TCustomADODataSet::AllocRecordBuffer() {
  auto* buffer = new RecBuf;
  buffer->Values.resize(FColumns.size());
  buffer->Calc.resize(CalcFieldsSize());
  return reinterpret_cast<TRecordBuffer>(buffer);
}

void TCustomADODataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete Rec(Buffer);
  Buffer = 0;
}

void TCustomADODataSet::InternalInitRecord(TRecordBuffer Buffer) {
  RecBuf* buffer = Rec(Buffer);
  buffer->Values.fill(Null(), FColumns.size());
  buffer->Calc.fill(Null(), CalcFieldsSize());
  buffer->RowId = 0;
  buffer->InsertBefore.clear();
}

void TCustomADODataSet::ClearCalcFields(TRecordBuffer Buffer) { Rec(Buffer)->Calc.fill(Null(), CalcFieldsSize()); }

void TCustomADODataSet::FillBuffer(RecBuf* Buffer, const Row& R) {
  Buffer->Values = R.Values;
  Buffer->Calc.fill(Null(), CalcFieldsSize());
  Buffer->RowId = R.Id;
  Buffer->Flag = bfCurrent;
  Buffer->InsertBefore.clear();
}

TGetResult TCustomADODataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const int count = int(FView.size());
  for (;;) {
    switch (GetMode) {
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
          if (DoCheck) DatabaseError(String::fromUtf8(SRecordNotFound), this);
          return grError;
        }
        break;
    }
    RecBuf* buffer = Rec(Buffer);
    FillBuffer(buffer, *FView[FCursor]);
    GetCalcFields(Buffer);
    if (!GetFiltered() || !GetOnFilterRecord()) return grOK;
    FFilterBuffer = buffer;
    const bool accepted = RecordFilterAccepts(Buffer);
    FFilterBuffer = nullptr;
    if (accepted) return grOK;
    if (GetMode == gmCurrent) GetMode = gmNext;  // the current record is filtered out: look on
  }
}

// ==== navigation and bookmarks ====

void TCustomADODataSet::InternalFirst() { FCursor = -1; }
void TCustomADODataSet::InternalLast() { FCursor = int(FView.size()); }

void TCustomADODataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  const int index = ViewIndexOf(Rec(Buffer)->RowId);
  if (index >= 0) FCursor = index;
}

void TCustomADODataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.size() != int(sizeof(std::int32_t))) DatabaseError(String::fromUtf8(SRecordNotFound), this);
  std::int32_t id;
  std::memcpy(&id, Bookmark.constData(), sizeof id);
  const int index = ViewIndexOf(id);
  if (index < 0) DatabaseError(String::fromUtf8(SRecordNotFound), this);
  FCursor = index;
}

TBookmark TCustomADODataSet::GetBookmarkData(TRecordBuffer Buffer) {
  const std::int32_t id = Rec(Buffer)->RowId;
  if (id == 0) return Rec(Buffer)->InsertBefore;
  return TBookmark(reinterpret_cast<const char*>(&id), sizeof id);
}

void TCustomADODataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  RecBuf* buffer = Rec(Buffer);
  if (buffer->Flag == bfInserted || buffer->RowId == 0) {
    buffer->InsertBefore = Data;  // a new record remembers the record it was begun at
    return;
  }
  if (Data.size() == int(sizeof(std::int32_t))) std::memcpy(&buffer->RowId, Data.constData(), sizeof(std::int32_t));
}

TBookmarkFlag TCustomADODataSet::GetBookmarkFlag(TRecordBuffer Buffer) { return Rec(Buffer)->Flag; }
void TCustomADODataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Rec(Buffer)->Flag = Value; }

bool TCustomADODataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (!GetActive() || Bookmark.size() != int(sizeof(std::int32_t))) return false;
  std::int32_t id;
  std::memcpy(&id, Bookmark.constData(), sizeof id);
  return ViewIndexOf(id) >= 0;
}

int TCustomADODataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty()) return int(!Bookmark1.isEmpty()) - int(!Bookmark2.isEmpty());
  std::int32_t a = 0, b = 0;
  std::memcpy(&a, Bookmark1.constData(), std::min<size_t>(sizeof a, size_t(Bookmark1.size())));
  std::memcpy(&b, Bookmark2.constData(), std::min<size_t>(sizeof b, size_t(Bookmark2.size())));
  const int ia = ViewIndexOf(a), ib = ViewIndexOf(b);
  const int x = ia >= 0 && ib >= 0 ? ia : a;
  const int y = ia >= 0 && ib >= 0 ? ib : b;
  return x < y ? -1 : (x > y ? 1 : 0);
}

TCustomADODataSet::RecBuf* TCustomADODataSet::CurrentRec() const {
  const TRecordBuffer active = ActiveBuffer();
  return active ? Rec(active) : nullptr;
}

int TCustomADODataSet::GetRecordCount() const {
  CheckActive();
  return int(FView.size());
}

int TCustomADODataSet::GetRecNo() const {
  CheckActive();
  if (State() == dsInsert || IsEmpty()) return -1;
  RecBuf* buffer = CurrentRec();
  if (!buffer) return -1;
  const int index = ViewIndexOf(buffer->RowId);
  return index < 0 ? -1 : index + 1;
}

void TCustomADODataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (Value < 1 || Value > int(FView.size()) || Value == GetRecNo()) return;
  DoBeforeScroll();
  FCursor = Value - 1;
  Resync({rmCenter});
  DoAfterScroll();
}

TUpdateStatus TCustomADODataSet::UpdateStatus() const {
  if (State() == dsInsert) return usInserted;
  if (State() == dsEdit && GetModified()) return usModified;
  return usUnmodified;
}

// ==== field data ====

const Variant* TCustomADODataSet::ReadSlot(TField* Field) const {
  RecBuf* buffer = nullptr;
  switch (State()) {
    case dsCalcFields:
    case dsInternalCalc:
      buffer = CalcBuffer() ? Rec(CalcBuffer()) : nullptr;
      break;
    case dsFilter:
      buffer = FFilterBuffer ? FFilterBuffer : (TempBuffer() ? Rec(TempBuffer()) : nullptr);
      break;
    case dsOldValue:
    case dsCurValue: {
      if (Field->FieldNo() <= 0) break;  // calculated values have no old version
      RecBuf* current = CurrentRec();
      if (!current) return nullptr;
      const int index = ViewIndexOf(current->RowId);
      if (index < 0) return nullptr;
      return &FView[index]->Values[Field->FieldNo() - 1];
    }
    default:
      if (IsEmpty() && State() == dsBrowse) return nullptr;
      buffer = CurrentRec();
      break;
  }
  if (!buffer) return nullptr;
  if (Field->FieldNo() > 0) {
    const int index = Field->FieldNo() - 1;
    return index < buffer->Values.size() ? &buffer->Values[index] : nullptr;
  }
  const int offset = Field->GetOffset();
  if (offset < 0) return nullptr;
  if (buffer->Calc.size() <= offset) buffer->Calc.resize(std::max<int>(offset + 1, CalcFieldsSize()));
  return &buffer->Calc[offset];
}

Variant* TCustomADODataSet::FieldSlot(TField* Field) const { return const_cast<Variant*>(ReadSlot(Field)); }

bool TCustomADODataSet::GetFieldData(TField* Field, void* Buffer) { return GetFieldData(Field, Buffer, true); }

bool TCustomADODataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  const Variant* slot = ReadSlot(Field);
  if (!slot || slot->IsClear()) return false;
  if (Buffer) valueToBuffer(Field, *slot, Buffer, NativeFormat);
  return true;
}

void TCustomADODataSet::SetFieldData(TField* Field, const void* Buffer) { SetFieldData(Field, Buffer, true); }

void TCustomADODataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (!dsWriteModes.Contains(State())) DatabaseError(String::fromUtf8(SNotEditing), this);
  const Variant value = Buffer ? valueFromBuffer(Field, Buffer, NativeFormat) : Null();
  // Validation sees the native form, as the field's OnValidate expects.
  if (Buffer && !NativeFormat && isDateType(Field->DataType())) {
    double native = 0;
    dateToNative(Field->DataType(), value.ToDateTime(), &native);
    StoreFieldValue(Field, value, &native);
    return;
  }
  StoreFieldValue(Field, value, Buffer);
}

void TCustomADODataSet::StoreFieldValue(TField* Field, const Variant& Value, const void* NativeBuffer) {
  Variant* slot = FieldSlot(Field);
  if (!slot) DatabaseError(String::fromUtf8(SNotEditing), this);
  if (Field->FieldKind() == fkData && (State() == dsEdit || State() == dsInsert)) Field->Validate(NativeBuffer);
  *slot = Value;
  if (State() != dsCalcFields && State() != dsInternalCalc && State() != dsFilter && State() != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

void TCustomADODataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) {
  if (!isDateType(Field->DataType())) {
    TDataSet::DataConvert(Field, Source, Dest, ToNative);
    return;
  }
  if (ToNative) {
    double value;
    std::memcpy(&value, Source, sizeof value);
    dateToNative(Field->DataType(), TDateTime(value), Dest);
  } else {
    const double value = dateFromNative(Field->DataType(), Source).Value();
    std::memcpy(Dest, &value, sizeof value);
  }
}
