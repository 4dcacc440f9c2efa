// MemTableEh, companions topic: the sorted value list behind master/detail fetching, the
// distinct-value lists of a field that the grid's in-title filters show, blob streams and
// object-reference fields.
#include "grid/memtable/MemTableEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/base/VeDizVCL.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

// ---------------------------------------------------------------------------------------------
// Sorted value list

bool TSortedVarlistEh::FindValueIndex(const Variant& value, int& index) const {
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    // The sum is taken unsigned so that low + high cannot overflow int before the halving.
    const int middle = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
    const int order = DBVarCompareValue(FItems[middle]->Value, value);
    // Values the comparison cannot order raise, since placing them anywhere would break the list's
    // order.
    if (order == DBVarNotEqualEh)
      throw Exception(MemTableEhConsts::SVarlistNotComparable);
    if (order == DBVarLessEh) {
      low = middle + 1;
      continue;
    }
    high = middle - 1;
    // On a match low becomes middle while high is already below it, so the loop ends at once:
    // index is the probed equal item, which among duplicates need not be the first.
    if (order == DBVarEqualEh) {
      found = true;
      low = middle;
    }
  }
  // Without a match low is the insertion point: for items 1, 3, 5 and value 4, middle 1 moves low
  // to 2, middle 2 moves high to 1, and index is 2.
  index = low;
  return found;
}

bool TSortedVarlistEh::VarInList(const Variant& value) const {
  int index = 0;
  return FindValueIndex(value, index);
}

// The item goes where FindValueIndex points, before any equal item it found, which keeps FItems
// ordered; the result is that position.
int TSortedVarlistEh::Add(TSortedVarItemEh* item) {
  int index = 0;
  FindValueIndex(item->Value, index);
  FItems.insert(FItems.begin() + index, item);
  return index;
}

// The requested position is ignored, since any other place could break the order the search relies
// on.
int TSortedVarlistEh::Insert(int, TSortedVarItemEh* item) { return Add(item); }

void TSortedVarlistEh::Clear() {
  // The list owns its items.
  for (TSortedVarItemEh* item : FItems) delete item;
  FItems.clear();
}

// ---------------------------------------------------------------------------------------------
// Field value lists

TMemTableDataFieldValueListEh::TMemTableDataFieldValueListEh(TDataSet* dataSet)
    : FValues(std::make_unique<TStringList>()),
      FNotificator(std::make_unique<TRecordsListNotificatorEh>()),
      FFilterExpr(std::make_unique<TDataSetExprParserEh>(dataSet, dsptFilterEh)) {
  // Duplicates are dropped as values are added, so each distinct value appears once.
  FValues->SetDuplicates(dupIgnore);
  // Any change in the watched records list calls RecordListChanged; the event's arguments are
  // unused.
  FNotificator->OnDataEvent = [this](TMemoryRecordEh*, int, TRecordsListNotification) { RecordListChanged(); };
}

TMemTableDataFieldValueListEh::~TMemTableDataFieldValueListEh() = default;

TStrings* TMemTableDataFieldValueListEh::GetValues() {
  // Setters that only mark FNeedRefresh are paid for here, at the next read.
  if (FNeedRefresh) RefreshValues();
  return FValues.get();
}

void TMemTableDataFieldValueListEh::SetFieldName(const String& value) {
  if (value == FFieldName) return;
  FNeedRefresh = true;
  FFieldName = value;
  // Unlike the filter and data-object setters, a new field name rebuilds the list at once.
  RefreshValues();
}

void TMemTableDataFieldValueListEh::SetFilter(const String& filter) {
  if (filter == FFilter) return;
  // The expression is parsed before FFilter is stored; the list is only marked for rebuilding.
  FFilterExpr->ParseExpression(filter);
  FNeedRefresh = true;
  FFilter = filter;
}

void TMemTableDataFieldValueListEh::SetDataObject(TComponent* value) {
  FNotificator->SetDataObject(value);
  FNeedRefresh = true;
}

bool TMemTableDataFieldValueListEh::PassesFilter(TMemoryRecordEh* rec) {
  // A record deleted under cached updates is no value of the table any more.
  if (rec->GetUpdateStatus() == usDeleted) return false;
  // An empty filter, or an expression holding no data, lets every remaining record through.
  return FFilter.isEmpty() || !FFilterExpr->HasData() || FFilterExpr->IsCurRecordInFilter(rec);
}

void TMemTableDataFieldValueListEh::RefreshValues() {
  // With no data object or an unknown field name the list stays empty and FNeedRefresh stays set,
  // so the next GetValues tries again.
  FValues->Clear();
  TComponent* object = FNotificator->GetDataObject();
  if (!object) return;
  if (auto* data = dynamic_cast<TMemTableDataEh*>(object)) {
    TMTDataStructEh* s = data->GetDataStruct();
    const int fieldIndex = s->FieldIndex(FFieldName);
    if (fieldIndex < 0) return;
    TRecordsListEh* list = data->GetRecordsList();
    const TFieldType type = s->GetDataField(fieldIndex)->GetDataType();
    // For text columns the sorted, case-insensitive list itself orders the values and discards
    // duplicates.
    if (type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar) {
      FValues->SetCaseSensitive(false);
      FValues->SetSorted(true);
      for (TMemoryRecordEh* rec : list->Records())
        if (PassesFilter(rec)) FValues->Add(VarToStr(rec->Value(fieldIndex)));
    } else {
      // Other types are ordered by a temporary index on the field so equal values come out
      // adjacent; the list keeps that order instead of sorting text, which would put 10 before 9.
      FValues->SetSorted(false);
      TMTIndexEh index(list);
      index.SetFields(FFieldName);
      index.SetActive(true);
      // any keeps a first value whose text is empty from being taken as a repeat of the initial
      // empty last.
      bool any = false;
      String last;
      for (int i = 0; i < index.Count(); i++) {
        TMemoryRecordEh* rec = list->GetRec(index.Items(i)->ListIndex);
        if (!PassesFilter(rec)) continue;
        const String text = VarToStr(index.KeyValue(i));
        if (any && text == last) continue;
        FValues->Add(text);
        last = text;
        any = true;
      }
    }
    FNeedRefresh = false;
    return;
  }
  // A records view gives its filtered records; their texts are sorted case-sensitively and only
  // the first of each run of equal texts is added.
  if (auto* view = dynamic_cast<TRecordsViewEh*>(object)) {
    const int fieldIndex = view->DataStruct() ? view->DataStruct()->FieldIndex(FFieldName) : -1;
    QStringList texts;
    if (fieldIndex >= 0)
      for (TMemoryRecordEh* rec : view->FilteredRecs()) texts << VarToStr(rec->Value(fieldIndex));
    texts.sort();
    FValues->SetSorted(false);
    for (int i = 0; i < texts.size(); i++)
      if (i == 0 || texts[i] != texts[i - 1]) FValues->Add(texts[i]);
  }
  FNeedRefresh = false;
}

// ---------------------------------------------------------------------------------------------
// Blob streams

namespace {

// String types count as text too, so their streams carry UTF-8.
bool IsTextBlob(TFieldType type) {
  return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob || type == ftString ||
         type == ftWideString;
}

}  // namespace

TMemBlobStreamEh::TMemBlobStreamEh(TField* field, TBlobStreamMode mode)
    : FField(field), FDataSet(dynamic_cast<TCustomMemTableEh*>(field->GetDataSet())) {
  // Blob streams work only over this table class; any other dataset raises.
  if (!FDataSet) throw EInvalidCast(QString::fromLatin1(SInvalidCast));
  TRecBuf* b = nullptr;
  // With no active buffer the stream stays empty and FHasBuffer false, so Commit never stores.
  if (!FDataSet->GetActiveRecBuf(b)) return;
  FHasBuffer = true;
  // Read-only and editing checks apply only to streams that may write.
  if (mode != bmRead) {
    if (field->GetReadOnly()) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {field->GetDisplayName()});
    if (!dsEditModes.Contains(FDataSet->GetState()))
      DatabaseError(QString::fromLatin1(DBConsts::SNotEditing), FDataSet);
  }
  // A write-mode stream starts empty and modified, so writing nothing still stores an empty value
  // on commit; other modes load the current value.
  if (mode == bmWrite)
    Truncate();
  else
    ReadBlobData();
}

void TMemBlobStreamEh::ReadBlobData() {
  TRecBuf* b = nullptr;
  if (!FDataSet->GetActiveRecBuf(b)) return;
  Variant value = FDataSet->GetBlobData(FField, b);
  if (FDataSet->OnGetFieldValue) FDataSet->OnGetFieldValue(FDataSet, FField, value);
  // A value cleared, for example by the read handler, leaves the stream empty.
  if (value.IsClear()) return;
  // A text field's bytes are its UTF-8 text; a binary blob stores one character per byte.
  QByteArray bytes;
  if (value.IsArray())
    bytes = VarArrayToBytes(value);
  else if (IsTextBlob(FField->GetDataType()))
    bytes = value.ToString().toUtf8();
  else
    bytes = value.ToString().toLatin1();
  TMemoryStream::Write(bytes.constData(), bytes.size());
  // Rewound so reading starts at the first byte rather than after the loaded data.
  SetPosition(0);
}

std::int64_t TMemBlobStreamEh::Write(const void* buffer, std::int64_t count) {
  const std::int64_t written = TMemoryStream::Write(buffer, count);
  FModified = true;
  return written;
}

void TMemBlobStreamEh::Truncate() {
  Clear();
  FModified = true;
}

void TMemBlobStreamEh::Commit() {
  // Nothing is stored unless the stream was written or truncated and was opened over a buffer.
  if (!FModified || !FHasBuffer) return;
  const QByteArray bytes(static_cast<const char*>(Memory()), static_cast<qsizetype>(GetSize()));
  // The stored value keeps the field's kind: text for text fields, a byte array for byte
  // fields, one character per byte for binary blobs (as the table stores them).
  Variant value;
  const int fieldNo = FField->GetFieldNo();
  TMTDataStructEh* structure = FDataSet->ActiveMemTableData()->GetDataStruct();
  // The structure field's Variant type, not the field's data type, decides whether a byte array is
  // rebuilt.
  const bool byteArray = fieldNo > 0 && fieldNo <= structure->GetCount() &&
                         (structure->GetDataField(fieldNo - 1)->GetVarDataType() & varArray) != 0;
  if (byteArray)
    value = BytesToVarArray(bytes);
  else if (IsTextBlob(FField->GetDataType()))
    value = String::fromUtf8(bytes);
  else
    value = String::fromLatin1(bytes);
  TRecBuf* b = nullptr;
  FDataSet->GetActiveRecBuf(b, true);
  // SetBlobData stores only when b is still the buffer writes go to, and raises in the filter
  // state.
  FDataSet->SetBlobData(FField, b, value);
  // Cleared so a later Commit, such as the destructor's, does not store the same bytes again.
  FModified = false;
}

TMemBlobStreamEh::~TMemBlobStreamEh() {
  try {
    Commit();
  } catch (...) {
    // An exception leaving a destructor would end the program, so a failed commit goes to the
    // dataset's handler.
    FDataSet->InternalHandleException();
  }
}

// ---------------------------------------------------------------------------------------------
// Object-reference fields

TFieldClass TCustomMemTableEh::GetFieldClass(TFieldType fieldType) const {
  // ftUnknown fields become object-reference fields; every other type is left to the base class.
  if (fieldType == ftUnknown) return [](TComponent* aOwner) -> TField* { return new TRefObjectField(aOwner); };
  return TDataSet::GetFieldClass(fieldType);
}

TObject* TRefObjectField::GetValue() const {
  auto* dataSet = dynamic_cast<TCustomMemTableEh*>(GetDataSet());
  // The dataset must be this table class; the result is null with no buffer, a cleared value or a
  // value holding no object.
  if (!dataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  TObject* value = nullptr;
  dataSet->GetFieldDataAsObject(const_cast<TRefObjectField*>(this), value);
  return value;
}

void TRefObjectField::SetValue(TObject* value) {
  auto* dataSet = dynamic_cast<TCustomMemTableEh*>(GetDataSet());
  if (!dataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {GetDisplayName()});
  dataSet->SetFieldDataAsObject(this, value);
}

Variant TRefObjectField::GetAsVariant() const { return RefObjectToVariant(GetValue()); }

void TRefObjectField::SetVarValue(const Variant& value) { SetValue(VariantToRefObject(value)); }

// ---------------------------------------------------------------------------------------------
// Tree-list search

bool TMemTableTreeListEh::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  FDataSet->CheckBrowseMode();
  // Bof and Eof together mean there are no rows to search.
  if (FDataSet->Bof() && FDataSet->Eof()) return false;
  TMemoryTreeListEh* tree = Tree();
  // Options are honoured only for a single key field; with none given, or several fields separated
  // by semicolons, values are compared as Variants.
  const bool byValue = options.Empty() || keyFields.contains(QLatin1Char(';'));
  for (int i = 0; i < tree->AccountableCount(); i++) {
    TMemRecViewEh* node = tree->GetAccountableItem(i);
    if (!node || !node->Rec()) continue;
    const Variant values = node->Rec()->GetDataValues(keyFields, dvvValueEh);
    bool match = false;
    if (byValue) {
      if (values.IsArray() && keyValues.IsArray()) {
        // Arrays match only with equal element counts, then element by element, each indexed from
        // its own lower bound.
        match = values.HighBound(1) - values.LowBound(1) == keyValues.HighBound(1) - keyValues.LowBound(1);
        for (int k = 0; match && k <= values.HighBound(1) - values.LowBound(1); k++)
          match = VarEquals(values.GetElement(values.LowBound(1) + k), keyValues.GetElement(keyValues.LowBound(1) + k));
      } else {
        match = VarEquals(values, keyValues);
      }
    } else {
      String text = VarToStr(values);
      const String key = VarToStr(keyValues);
      // A partial key compares only the record text's first key.size() characters: text Smith with
      // key Sm compares Sm.
      if (options.Contains(loPartialKey)) text = text.left(key.size());
      match = options.Contains(loCaseInsensitive) ? AnsiCompareText(text, key) == 0 : AnsiCompareStr(text, key) == 0;
    }
    if (!match) continue;
    // The node and each ancestor holding a record are expanded so the found row is visible before
    // the cursor moves to it.
    for (TMemRecViewEh* n = node; n && n->Rec(); n = n->NodeParent()) n->SetNodeExpanded(true);
    return FDataSet->SetToRec(node->Rec());
  }
  return false;
}
