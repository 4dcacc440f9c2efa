// The grid's clipboard commands: Paste (interchange format first, then Unicode text, then
// 8-bit text), Cut, Delete of the selected records or cells, and the standard edit actions with
// the checks that enable them. Delete takes the selected records themselves before the first
// one goes, so a deletion stays on the records that were selected.
#include "VAZideRuImpExp.h"

#include "db/DataSet.h"
#include "grid/base/LibConstsEh.h"
#include "system/ScopeGuard.h"
#include "ui/DBActns.h"
#include "ui/Dialogs.h"
#include "ui/StdActns.h"

namespace {

/// The stream of one clipboard format, positioned at its start.
void ClipboardToStream(TClipboard* clipboard, TClipboardFormat format, TMemoryStream& stream) {
  // When the format's buffer is empty nothing is written, so the stream stays empty at position 0
  // and the importer gets no bytes.
  const QByteArray bytes = clipboard->GetBuffer(format);
  if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
}

/// Clears a field (a lookup field through its key fields) when its dataset lets it be edited.
void ClearField(TField* field) {
  QList<TField*> targets;
  // A lookup field shows a value found through its key fields, so clearing it means clearing those
  // key fields in its own dataset; a plain field is cleared as itself.
  if (field->GetLookup())
    field->GetDataSet()->GetFieldList(targets, field->GetKeyFields());
  else
    targets.append(field);
  for (TField* target : targets) {
    TDataSet* dataSet = target->GetDataSet();
    if (!dataSet->GetCanModify()) continue;
    // Edit is tried only outside edit and insert state; the check below then skips the Clear when
    // Edit did not leave the dataset in a state that accepts changes.
    if (dataSet->GetState() != dsEdit && dataSet->GetState() != dsInsert) dataSet->Edit();
    if (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert) target->Clear();
  }
}

void ClearCells(TColumnsEhList* columns) {
  for (int i = 0; i < columns->Count(); ++i) {
    TColumnEh* column = columns->GetColumn(i);
    // Columns that refuse modification or have no field are passed over, so the other cells of the
    // record are still cleared.
    if (!column->CanModify(false) || !column->GetField()) continue;
    ClearField(column->GetField());
  }
}

/// The question asked before a Delete of the selection; empty for none.
String DeleteQuestion(TVAZideRuSelection* selection, TVAZideRuSelectionType selectionType) {
  // Only record selections and rectangles get a question; the other types return an empty text,
  // which the caller takes as no question.
  switch (selectionType) {
    case gstRecordBookmarks:
      // A count of 0 or 1 marked rows asks the single-record question, 2 or more the
      // multiple-record one.
      return String::fromUtf8(selection->GetRows()->Count() < 2 ? kSDeleteRecordQuestionEh
                                                                : kSDeleteMultipleRecordsQuestionEh);
    case gstRectangle:
      return LoadResStringEh(_SClearSelectedCellsEh);
    case gstColumns:
    case gstAll:
    case gstNon:
      break;
  }
  return String();
}

}  // namespace

// The formats are tried in a fixed order and the first one present wins, so a clipboard holding
// both the interchange format and text is pasted from the interchange format; with none of the
// three present nothing is read. The guard closes the clipboard even when the import throws.
void VAZideRu_DoPasteAction(TCustomVAZideRu* vaZideRu, bool isExportAll) {
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  auto close = Finally([&] { clipboard->Close(); });
  TMemoryStream stream;
  if (clipboard->HasFormat(CF_VCLDBIF())) {
    ClipboardToStream(clipboard, CF_VCLDBIF(), stream);
    ReadVAZideRuFromImportStream(&VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>, vaZideRu, &stream, isExportAll);
  } else if (clipboard->HasFormat(CF_UNICODETEXT)) {
    ClipboardToStream(clipboard, CF_UNICODETEXT, stream);
    ReadVAZideRuFromImportStream(&VAZideRuImportClass<TVAZideRuImportAsUnicodeText>, vaZideRu, &stream, isExportAll);
  } else if (clipboard->HasFormat(CF_TEXT)) {
    ClipboardToStream(clipboard, CF_TEXT, stream);
    ReadVAZideRuFromImportStream(&VAZideRuImportClass<TVAZideRuImportAsText>, vaZideRu, &stream, isExportAll);
  }
}

// The copy runs first so the clipboard holds the data before it is removed; both steps get the
// same flag, so with isExportAll true the whole grid is copied and then every record is deleted.
void VAZideRu_DoCutAction(TCustomVAZideRu* vaZideRu, bool isExportAll) {
  VAZideRu_DoCopyAction(vaZideRu, isExportAll);
  VAZideRu_DoDeleteAction(vaZideRu, isExportAll);
}

void VAZideRu_DoDeleteAction(TCustomVAZideRu* vaZideRu, bool isExportAll) {
  TVAZideRuSelection* selection = vaZideRu->GetSelection();
  // isExportAll replaces the user's selection with gstAll, whatever is selected.
  const TVAZideRuSelectionType selectionType = isExportAll ? gstAll : selection->GetSelectionType();
  TDataSet* dataSet = vaZideRu->GetDataSet();
  // Without a selection, a data source or a dataset there is nothing to act on, and no question is
  // asked.
  if (selectionType == gstNon || !vaZideRu->GetDataSource() || !dataSet) return;
  // Whole columns and the whole grid are acted on without a question.
  const String question = DeleteQuestion(selection, selectionType);
  // The question is asked only when the dgConfirmDelete option is set and there is a question
  // text; Cancel ends with nothing changed, any other answer goes ahead.
  if (vaZideRu->GetOptions().Contains(dgConfirmDelete) && !question.isEmpty() &&
      MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel)
    return;

  // The position is saved before the work; the rectangle and column cases put it back through
  // their guards, while the record and whole-grid cases leave the dataset wherever the deletion
  // ends.
  vaZideRu->SaveBookmark();
  // Controls stay disabled for the whole walk so the grid does not redraw for each record; the
  // guard enables them again even when a step throws.
  dataSet->DisableControls();
  auto enable = Finally([&] { dataSet->EnableControls(); });
  switch (selectionType) {
    case gstRecordBookmarks:
      // The list holds the marked records themselves and follows them while others go.
      selection->GetRows()->Delete();
      // The marked records no longer exist, so the selection is emptied.
      selection->Clear();
      return;
    case gstRectangle: {
      auto restore = Finally([&] { vaZideRu->RestoreBookmark(); });
      TVAZideRuSelectionRect* rect = selection->GetRect();
      TColumnsEhList* visible = vaZideRu->GetVisibleColumns();
      TColumnsEhList columns;
      // The rectangle's bounds are indexes into all columns, and hidden columns inside them are
      // dropped: left 1, right 3 with column 2 hidden clears columns 1 and 3.
      for (int i = rect->GetLeftCol(); i <= rect->GetRightCol(); ++i) {
        TColumnEh* column = vaZideRu->GetColumns()->GetColumn(i);
        if (visible->IndexOf(column) >= 0) columns.Add(column);
      }
      const TBookmark bottom = rect->GetBottomRow();
      dataSet->GotoBookmark(rect->GetTopRow());
      // The walk starts at the top bookmark and stops after the bottom row or at the end of the
      // dataset, so a bottom row never met means clearing to the last record.
      while (!dataSet->Eof()) {
        ClearCells(&columns);
        // The comparison comes after the clearing so that the bottom row itself is cleared.
        if (dataSet->CompareBookmarks(dataSet->GetBookmark(), bottom) == 0) break;
        dataSet->Next();
      }
      // The last record cleared is written like the ones before it.
      if (dataSet->GetState() == dsEdit) dataSet->Post();
      return;
    }
    case gstColumns: {
      auto restore = Finally([&] { vaZideRu->RestoreBookmark(); });
      // A copy of the selected columns is walked, not the selection's own list.
      TColumnsEhList columns = *selection->GetColumns();
      dataSet->First();
      while (!dataSet->Eof()) {
        ClearCells(&columns);
        dataSet->Next();
      }
      if (dataSet->GetState() == dsEdit) dataSet->Post();
      return;
    }
    case gstAll:
      dataSet->First();
      while (!dataSet->IsEmpty()) dataSet->Delete();
      selection->Clear();
      return;
    case gstNon:
      return;
  }
}

// ---- the grid's edit actions ----

bool TCustomVAZideRu::CheckCopyAction() { return FDataLink->GetActive(); }

// Paste needs an active link, a grid that is not read-only, a modifiable dataset, interchange or
// 8-bit text on the clipboard, and either a record being inserted or updates allowed.
bool TCustomVAZideRu::CheckPasteAction() {
  TDataSet* dataSet = GetDataSet();
  if (!FDataLink->GetActive() || FReadOnly || !dataSet || !dataSet->GetCanModify()) return false;
  if (!Clipboard()->HasFormat(CF_VCLDBIF()) && !Clipboard()->HasFormat(CF_TEXT)) return false;
  return dataSet->GetState() == dsInsert || FAllowedOperations.Contains(alopUpdateEh);
}

// Cut is offered only when both its halves, copy and delete, would run.
bool TCustomVAZideRu::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomVAZideRu::CheckSelectAllAction() {
  TDataSet* dataSet = GetDataSet();
  return FDataLink->GetActive() && dataSet && !dataSet->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

// The operation needed follows what Delete does: record and whole-grid selections remove records
// and need alopDeleteEh, rectangles and columns only clear cells and need alopUpdateEh.
bool TCustomVAZideRu::CheckDeleteAction() {
  TDataSet* dataSet = GetDataSet();
  if (!FDataLink->GetActive() || FReadOnly || !dataSet || dataSet->IsEmpty() || !dataSet->GetCanModify()) return false;
  switch (FSelection->GetSelectionType()) {
    case gstRecordBookmarks:
    case gstAll:
      return FAllowedOperations.Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns:
      return FAllowedOperations.Contains(alopUpdateEh);
    case gstNon:
      return false;
  }
  return false;
}

bool TCustomVAZideRu::ExecuteAction(TBasicAction* action) {
  // The dataset actions go to the grid's data source, focused or not.
  const bool handled = DataLinkExecuteAction(FDataLink.get(), action);
  // Dataset actions are handled whatever the focus; the grid's own edit actions run only while it
  // has focus, so an Edit menu acts on the focused control.
  if (handled || !Focused()) return handled;
  // Each edit action runs only when listed in FEditActions and its check passes; otherwise the
  // result is false and the action can go to another target.
  if (dynamic_cast<TEditCopy*>(action) && FEditActions.Contains(geaCopyEh) && CheckCopyAction()) {
    VAZideRu_DoCopyAction(this, false);
    return true;
  }
  if (dynamic_cast<TEditPaste*>(action) && FEditActions.Contains(geaPasteEh) && CheckPasteAction()) {
    VAZideRu_DoPasteAction(this, false);
    return true;
  }
  if (dynamic_cast<TEditCut*>(action) && FEditActions.Contains(geaCutEh) && CheckCutAction()) {
    VAZideRu_DoCutAction(this, false);
    return true;
  }
  if (dynamic_cast<TEditSelectAll*>(action) && FEditActions.Contains(geaSelectAllEh) && CheckSelectAllAction()) {
    // Select All changes only the selection, so it needs no clipboard or dataset step.
    FSelection->SelectAll();
    return true;
  }
  if (dynamic_cast<TEditDelete*>(action) && FEditActions.Contains(geaDeleteEh) && CheckDeleteAction()) {
    VAZideRu_DoDeleteAction(this, false);
    return true;
  }
  return false;
}

bool TCustomVAZideRu::UpdateAction(TBasicAction* action) {
  const bool handled = DataLinkUpdateAction(FDataLink.get(), action);
  if (handled || !Focused()) return handled;
  auto* editAction = dynamic_cast<TEditAction*>(action);
  if (!editAction) return false;
  struct TKind {
    bool Matches;
    TVAZideRuEditAction Member;
    bool (TCustomVAZideRu::*Check)();
  };
  // One row per edit action: whether the action is of that class, the flag that must be in
  // FEditActions, and the check that decides Enabled.
  const TKind kinds[] = {
      {dynamic_cast<TEditCopy*>(action) != nullptr, geaCopyEh, &TCustomVAZideRu::CheckCopyAction},
      {dynamic_cast<TEditPaste*>(action) != nullptr, geaPasteEh, &TCustomVAZideRu::CheckPasteAction},
      {dynamic_cast<TEditCut*>(action) != nullptr, geaCutEh, &TCustomVAZideRu::CheckCutAction},
      {dynamic_cast<TEditSelectAll*>(action) != nullptr, geaSelectAllEh, &TCustomVAZideRu::CheckSelectAllAction},
      {dynamic_cast<TEditDelete*>(action) != nullptr, geaDeleteEh, &TCustomVAZideRu::CheckDeleteAction},
  };
  for (const TKind& kind : kinds) {
    // The first row that matches and is listed decides; an edit action whose kind is left out of
    // FEditActions returns false, so the grid does not claim it.
    if (!kind.Matches || !FEditActions.Contains(kind.Member)) continue;
    editAction->SetEnabled((this->*kind.Check)());
    return true;
  }
  return false;
}

bool TCustomVAZideRu::ClipboardKeyDown(WORD key, TShiftState shift) {
  const bool ctrl = shift.Contains(ssCtrl);
  const bool shiftHeld = shift.Contains(ssShift);
  // Both Ctrl and Shift held, or neither, is no shortcut here, so Ctrl+Shift combinations fall
  // through with false.
  if (ctrl == shiftHeld) return false;
  // Ctrl+C or Ctrl+Insert copies; once a shortcut is recognized and listed in FEditActions the key
  // is taken (true) even when the check fails and nothing is done.
  if ((ctrl && (key == 'C' || key == VK_INSERT)) && FEditActions.Contains(geaCopyEh)) {
    if (CheckCopyAction()) VAZideRu_DoCopyAction(this, false);
    return true;
  }
  // Ctrl+V or Shift+Insert pastes.
  if (((ctrl && key == 'V') || (shiftHeld && key == VK_INSERT)) && FEditActions.Contains(geaPasteEh)) {
    if (CheckPasteAction()) VAZideRu_DoPasteAction(this, false);
    return true;
  }
  // Ctrl+X or Shift+Delete cuts.
  if (((ctrl && key == 'X') || (shiftHeld && key == VK_DELETE)) && FEditActions.Contains(geaCutEh)) {
    if (CheckCutAction()) VAZideRu_DoCutAction(this, false);
    return true;
  }
  if (ctrl && key == 'A' && FEditActions.Contains(geaSelectAllEh)) {
    if (CheckSelectAllAction()) FSelection->SelectAll();
    return true;
  }
  // Ctrl+Delete is claimed only with something selected; without a selection the key is not taken
  // and reaches other handling.
  if (ctrl && key == VK_DELETE && FEditActions.Contains(geaDeleteEh) && FSelection->GetSelectionType() != gstNon) {
    if (CheckDeleteAction()) VAZideRu_DoDeleteAction(this, false);
    return true;
  }
  return false;
}
