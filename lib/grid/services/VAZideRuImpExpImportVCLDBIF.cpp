// The interchange format's import: typed values read one ahead and given to the receiving
// columns by position; a lookup column's value is the comma text of its key fields' texts.
#include "VAZideRuImpExp.h"

#include "classes/Strings.h"
#include "db/DataSet.h"
#include "system/ScopeGuard.h"

void TVAZideRuImportAsVCLDBIF::ImportFromStream(TStream* stream, bool isImportAll) {
  FIgnoreAll = false;
  FReader = std::make_unique<TVCLDBIFReaderEh>(stream);
  auto release = Finally([&] { FReader.reset(); });
  TVAZideRuImport::ImportFromStream(stream, isImportAll);
}

void TVAZideRuImportAsVCLDBIF::ReadPrefix() {
  FReader->ReadPrefix();
  // A stream without columns has no values to read: its records would never end.
  SetEof(FReader->GetEndOfData() || FReader->GetColumnCount() == 0);
}

void TVAZideRuImportAsVCLDBIF::ReadRecord(TColumnsEhList* columnsList) {
  for (int i = 0; i < FReader->GetColumnCount() && !FReader->GetEndOfData(); ++i)
    ReadDataCell(i < columnsList->Count() ? columnsList->GetColumn(i) : nullptr);
}

void TVAZideRuImportAsVCLDBIF::ReadDataCell(TColumnEh* column) {
  const Variant value = FReader->GetLastValue();
  // The next value is read ahead whatever happens to this one, so the columns stay in step.
  auto next = Finally([&] {
    FReader->ReadValue();
    SetEof(FReader->GetEndOfData());
  });
  if (value.IsEmpty() || !column || !column->CanModify(false)) return;
  TField* field = column->GetField();
  if (!field) return;
  if (!field->GetLookup()) {
    TryAssign([&] {
      if (BeginFieldEdit(field)) field->SetAsVariant(value);
    });
    return;
  }
  TStringList keys;
  keys.SetCommaText(value.IsNull() ? String() : value.ToString());
  QList<TField*> keyFields;
  field->GetDataSet()->GetFieldList(keyFields, field->GetKeyFields());
  for (int i = 0; i < keyFields.size(); ++i) {
    // Fewer texts than key fields is the list's index error, which ends the import.
    const String text = keys.Get(i);
    TryAssign([&] {
      if (BeginFieldEdit(keyFields[i])) keyFields[i]->SetAsString(text);
    });
  }
}
