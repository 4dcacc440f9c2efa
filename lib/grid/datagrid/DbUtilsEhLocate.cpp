// The text search over a grid's records behind the find dialog and the in-place search: one
// column record by record, or every visible column cell by cell, downwards, upwards or from the
// first record, comparing display texts or field texts.
#include "DbUtilsEh.h"

#include "VAZideRu.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

namespace {

bool TextMatches(String cellText, String sought, TLocateTextOptionsEh options, TLocateTextMatchingEh matching) {
  if (options.Contains(ltoCaseInsensitiveEh)) {
    cellText = cellText.toUpper();
    sought = sought.toUpper();
  }
  switch (matching) {
    case ltmAnyPartEh: return cellText.contains(sought);
    case ltmWholeEh: return cellText == sought;
    case ltmFromBegingEh: return cellText.startsWith(sought);
  }
  return false;
}

TColumnEh* StartColumn(TCustomVAZideRu* grid, const String& fieldName) {
  TDBGridColumnsEh* columns = grid->GetColumns();
  if (!fieldName.isEmpty()) {
    for (int i = 0; i < columns->GetCount(); ++i)
      if (columns->GetColumn(i)->GetFieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
        return columns->GetColumn(i);
    return nullptr;
  }
  int index = grid->GetSelectedIndex();
  if (grid->GetOptions().Contains(dgRowSelect)) index = grid->RawToDataColumn(grid->GetCol());
  if (index < 0 || index >= columns->GetCount()) return nullptr;
  return columns->GetColumn(index);
}

}  // namespace

bool LocateDatasetTextEh(TCustomVAZideRu* vaZideRu, const String& fieldName, const String& text,
                         TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                         TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh) {
  TDataSet* dataSet = vaZideRu->GetDataSet();
  if (!dataSet || !dataSet->GetActive()) return false;
  TColumnsEhList* visible = vaZideRu->GetVisibleColumns();
  if (visible->Count() == 0) return false;
  int col = std::max(0, visible->IndexOf(StartColumn(vaZideRu, fieldName)));

  dataSet->DisableControls();
  auto enable = Finally([&] { dataSet->EnableControls(); });
  const TBookmark start = dataSet->GetBookmark();
  const bool down = direction != ltdUpEh;
  const bool allFields = options.Contains(ltoAllFieldsEh);

  // One step to the next cell (all fields) or record; false at the end of the data.
  const auto step = [&]() -> bool {
    if (allFields) {
      col += down ? 1 : -1;
      if (col >= 0 && col < visible->Count()) return true;
      col = down ? 0 : visible->Count() - 1;
    }
    if (down) {
      dataSet->Next();
      return !dataSet->Eof();
    }
    dataSet->Prior();
    return !dataSet->Bof();
  };

  bool more = true;
  if (direction == ltdAllEh)
    dataSet->First();
  else
    more = step();
  while (more && !(down && dataSet->Eof())) {
    TColumnEh* column = visible->GetColumn(col);
    TField* field = column->GetField();
    const String cellText = options.Contains(ltoMatchFormatEh) ? column->DisplayText()
                                                               : (field ? field->GetAsString() : String());
    if (TextMatches(cellText, text, options, matching)) {
      vaZideRu->SetSelectedIndex(column->GetIndex());
      return true;
    }
    more = step();
  }
  dataSet->GotoBookmark(start);
  return false;
}
