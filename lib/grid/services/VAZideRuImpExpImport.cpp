// The walk of every import over a grid's selection: the receiving records and columns per
// selection kind, the insert loop that appends records for data left over, and the question
// asked when a value cannot be assigned. The formats themselves are read by the subclasses.
#include "VAZideRuImpExp.h"

#include "db/DataSet.h"
#include "grid/base/LibConstsEh.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <cassert>

void TVAZideRuImport::ImportFromFile(const String& fileName, bool isImportAll) {
  TFileStream stream(fileName, fmOpenRead);
  ImportFromStream(&stream, isImportAll);
}

void TVAZideRuImport::ReadRecord(TColumnsEhList* columnsList) {
  for (int i = 0; i < columnsList->Count(); ++i) ReadDataCell(columnsList->GetColumn(i));
}

bool TVAZideRuImport::BeginFieldEdit(TField* field) {
  TDataSet* dataSet = field->GetDataSet();
  if (!dataSet || !dataSet->GetCanModify()) return false;
  if (dataSet->GetState() != dsEdit && dataSet->GetState() != dsInsert) dataSet->Edit();
  return dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert;
}

bool TVAZideRuImport::AskAboutError(const Exception& error) {
  const String text = LoadResStringEh(_SErrorDuringInsertValueEh) + QLatin1Char('\n') + error.GetMessage() +
                      QStringLiteral("\n\n") + LoadResStringEh(_SIgnoreErrorEh);
  const int answer = MessageDlg(text, mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 0);
  if (answer == mrAll) return true;
  if (answer == mrYes) return false;
  Abort();
}

void TVAZideRuImport::InsertLoop(TDataSet* dataSet, bool appendMode) {
  // Records are added only where some receiving column takes a value: otherwise every line left
  // over would become an empty record.
  bool anyModifiable = false;
  for (int i = 0; i < FColumns->Count() && !anyModifiable; ++i)
    anyModifiable = FColumns->GetColumn(i)->CanModify(false);
  if (!anyModifiable) return;
  while (!FEof) {
    if (appendMode)
      dataSet->Append();
    else
      dataSet->Insert();
    ReadRecord(FColumns);
    if (dataSet->GetState() == dsInsert) dataSet->Post();
    if (!appendMode) dataSet->Next();
  }
}

void TVAZideRuImport::AddRectangleColumns(TColumnsEhList& columns, TVAZideRuSelectionRect* rect,
                                          TColumnsEhList* visible) {
  for (int i = rect->GetLeftCol(); i <= rect->GetRightCol(); ++i) {
    TColumnEh* column = FVAZideRu->GetColumns()->GetColumn(i);
    if (visible->IndexOf(column) >= 0) columns.Add(column);
  }
}

void TVAZideRuImport::AddColumnsFromCurrent(TColumnsEhList& columns, TColumnsEhList* visible) {
  TColumnEh* selected = FVAZideRu->GetCurrentColumn();
  const int from = selected ? visible->IndexOf(selected) : -1;
  for (int i = std::max(from, 0); from >= 0 && i < visible->Count(); ++i) columns.Add(visible->GetColumn(i));
}

void TVAZideRuImport::ReadIntoBookmarkedRecords(TDataSet* dataSet, TBookmarkListEh* rows, TColumnsEhList* columns) {
  // The list follows its records, so each item is read afresh after the record before it was
  // written (a posted record may move in a sorted view).
  for (int i = 0; i < rows->Count() && !FEof; ++i) {
    dataSet->GotoBookmark(rows->GetItem(i));
    ReadRecord(columns);
  }
}

void TVAZideRuImport::ReadIntoRectangleRecords(TDataSet* dataSet, TVAZideRuSelectionRect* rect,
                                               TColumnsEhList* columns) {
  const TBookmark bottom = rect->GetBottomRow();
  dataSet->GotoBookmark(rect->GetTopRow());
  while (!dataSet->Eof() && !FEof) {
    ReadRecord(columns);
    if (dataSet->CompareBookmarks(dataSet->GetBookmark(), bottom) == 0) break;
    dataSet->Next();
  }
}

void TVAZideRuImport::ReadIntoAllRecords(TDataSet* dataSet, TColumnsEhList* columns) {
  dataSet->First();
  while (!dataSet->Eof() && !FEof) {
    ReadRecord(columns);
    dataSet->Next();
  }
}

bool TVAZideRuImport::ReadFromCurrentRecord(TDataSet* dataSet, TColumnsEhList* columns) {
  // The walk starts on the current record whenever there is one: a Last before the paste leaves
  // the dataset's end flag set on the record that receives the first line.
  while (!FEof && !dataSet->IsEmpty()) {
    ReadRecord(columns);
    dataSet->Next();
    if (dataSet->Eof()) break;
  }
  return !FEof && FVAZideRu->GetAllowedOperations().Contains(alopAppendEh);
}

void TVAZideRuImport::ImportFromStream(TStream* stream, bool isImportAll) {
  assert(FVAZideRu && "the grid is set before importing");
  FStream = stream;
  FEof = false;
  TDataSet* dataSet = FVAZideRu->GetDataSet();
  if (!dataSet) return;
  TVAZideRuSelection* selection = FVAZideRu->GetSelection();
  if (isImportAll) {
    selection->Clear();
    dataSet->First();
    if (FVAZideRu->GetVisibleColumns()->Count() > 0)
      FVAZideRu->SetSelectedIndex(FVAZideRu->GetVisibleColumns()->GetColumn(0)->GetIndex());
  }
  const TVAZideRuSelectionType selectionType = isImportAll ? gstNon : selection->GetSelectionType();
  bool appendMode = dataSet->Eof();
  bool insertMode = dataSet->GetState() == dsInsert;
  const bool keepPosition = !insertMode;

  TColumnsEhList columns;
  FColumns = &columns;
  {
    dataSet->DisableControls();
    if (keepPosition) FVAZideRu->SaveBookmark();
    auto restore = Finally([&] {
      if (keepPosition) FVAZideRu->RestoreBookmark();
      dataSet->EnableControls();
      FColumns = nullptr;
    });
    TColumnsEhList* visible = FVAZideRu->GetVisibleColumns();
    switch (selectionType) {
      case gstRecordBookmarks:
        columns = *visible;
        ReadPrefix();
        if (!insertMode) ReadIntoBookmarkedRecords(dataSet, selection->GetRows(), &columns);
        break;
      case gstRectangle:
        AddRectangleColumns(columns, selection->GetRect(), visible);
        ReadPrefix();
        if (!insertMode) ReadIntoRectangleRecords(dataSet, selection->GetRect(), &columns);
        break;
      case gstColumns:
      case gstAll:
        columns = selectionType == gstColumns ? static_cast<TColumnsEhList&>(*selection->GetColumns()) : *visible;
        ReadPrefix();
        if (!insertMode) ReadIntoAllRecords(dataSet, &columns);
        break;
      case gstNon:
        AddColumnsFromCurrent(columns, visible);
        ReadPrefix();
        if (!insertMode && ReadFromCurrentRecord(dataSet, &columns)) {
          insertMode = true;
          appendMode = true;
        }
        break;
    }
    if (insertMode) InsertLoop(dataSet, appendMode);
    // The last record filled is written too, so no value of the import is left pending.
    if (dataSet->GetState() == dsEdit) dataSet->Post();
  }
  ReadSuffix();
}

void ReadVAZideRuFromImportStream(TVAZideRuImportClass importClass, TCustomVAZideRu* vaZideRu, TStream* stream,
                                  bool isImportAll) {
  std::unique_ptr<TVAZideRuImport> importer = importClass();
  importer->SetVAZideRu(vaZideRu);
  importer->ImportFromStream(stream, isImportAll);
}

void LoadVAZideRuFromImportFile(TVAZideRuImportClass importClass, TCustomVAZideRu* vaZideRu, const String& fileName,
                                bool isImportAll) {
  std::unique_ptr<TVAZideRuImport> importer = importClass();
  importer->SetVAZideRu(vaZideRu);
  importer->ImportFromFile(fileName, isImportAll);
}
