// TDataSet: Locate and Lookup by scanning the records. The scan reads each record into the
// spare buffer inside the filter state (the state in which descendants read fields from the
// spare buffer), so neither the window nor the controls see it; only a successful Locate moves
// the cursor, through a centred resync.
#include "db/DataSet.h"

#include "db/DBErrors.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <optional>

namespace {

bool IsTextField(const TField* field) {
  switch (field->GetDataType()) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
    case ftMemo: case ftWideMemo: case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

bool FieldMatches(const TField* field, const Variant& key, TLocateOptions options) {
  if (VarIsClear(key)) return field->IsNull();
  if (field->IsNull()) return false;
  if (IsTextField(field) || VarIsStr(key)) {
    String text = field->GetAsString();
    String wanted = VarToStr(key);
    bool caseInsensitive = options.Contains(loCaseInsensitive);
    if (options.Contains(loPartialKey))
      return caseInsensitive ? AnsiStartsText(wanted, text) : text.startsWith(wanted);
    return caseInsensitive ? AnsiSameText(text, wanted) : text == wanted;
  }
  try {
    return VarCompareValue(field->GetValue(), key) == vrEqual;
  } catch (const Exception&) {
    return false;  // a key that cannot be compared with the field's type matches nothing
  }
}

}  // namespace

bool TDataSet::GenericLocate(const String& keyFields, const Variant& keyValues, TLocateOptions options,
                             bool moveCursor, const String& resultFields, Variant* result) {
  CheckBrowseMode();
  QList<TField*> fields;
  GetFieldList(fields, keyFields);
  if (fields.isEmpty()) return false;
  QList<Variant> keys;
  if (fields.size() == 1 && !VarIsArray(keyValues)) {
    keys << keyValues;
  } else {
    int low = keyValues.LowBound();
    for (int i = 0; i < fields.size(); ++i) keys << keyValues.GetElement(low + i);
  }
  CursorPosChanged();
  // Asked while this dataset calculates a record it reads (a lookup field whose lookup dataset
  // is its own): that record keeps the spare buffer it may be read into, the scan gets one of
  // its own, and the cursor goes back onto that record for the reading to go on from there.
  const bool nested = FState == dsCalcFields && TempBuffer() != 0;
  const TRecordBuffer reading = FCalcBuffer;
  TRecordBuffer buffer = nested ? AllocRecordBuffer() : TempBuffer();
  bool found = false;
  {
    const TRecordBuffer spare = TempBuffer();
    if (nested) FBuffers[size_t(FBufferCount)] = buffer;
    auto restoreSpare = Finally([&] {
      if (!nested) return;
      FBuffers[size_t(FBufferCount)] = spare;
      FreeRecordBuffer(buffer);
      if (!moveCursor && reading && GetBookmarkFlag(reading) == bfCurrent) InternalSetToRecord(reading);
    });
    TDataSetState saved = SetTempState(dsFilter);
    auto restore = Finally([&] { RestoreState(saved); });
    // The records scanned calculate only the keys compared, unless a filter handler reads them.
    const bool limited = HasCalcFields() && (!GetFiltered() || !GetOnFilterRecord());
    std::optional<TCalcDemandScope> demand;
    if (limited) demand.emplace(this, fields);
    InternalFirst();
    while (!found && GetRecord(buffer, gmNext, true) == grOK) {
      found = true;
      for (int i = 0; i < fields.size() && found; ++i) found = FieldMatches(fields[i], keys[i], options);
    }
    if (found && result) *result = LocatedResult(buffer, resultFields, limited);
  }
  if (found && moveCursor) {
    Resync({rmExact, rmCenter});
  }
  return found;
}

Variant TDataSet::LocatedResult(TRecordBuffer buffer, const String& resultFields, bool limited) {
  if (limited) {
    QList<TField*> wanted;
    GetFieldList(wanted, resultFields);
    // The scan calculated the keys alone: the record found is read again for what the result needs.
    if (std::any_of(wanted.begin(), wanted.end(), [](const TField* f) { return f->GetFieldKind() != fkData; })) {
      const TCalcDemandScope demand(this, wanted);
      GetRecord(buffer, gmCurrent, false);
    }
  }
  return GetFieldValue(resultFields);
}

bool TDataSet::Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) {
  DoBeforeScroll();
  bool found = GenericLocate(keyFields, keyValues, options, true, String(), nullptr);
  if (found) DoAfterScroll();
  return found;
}

Variant TDataSet::Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) {
  Variant result = Null();
  GenericLocate(keyFields, keyValues, {}, false, resultFields, &result);
  return result;
}
