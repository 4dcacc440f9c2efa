// A column's reading order and input method, which follow the grid's until assigned, whether
// its field lets a right-to-left grid mirror its alignment, and the events of its drop-down
// box, which are the drop-down lookup grid's own.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/VeDizVCL.h"
#include "grid/datagrid/DBLookupGridsEh.h"

// Returns the column's own mode once one is assigned or when there is no grid; until then it
// returns the grid's current mode, so a change to the grid reaches every column that never set its
// own.
TBiDiMode TColumnEh::GetBiDiMode() const {
  TCustomVAZideRu* grid = GetGrid();
  return FAssignedValues.Contains(cvBiDiMode) || !grid ? FBiDiMode : grid->GetBiDiMode();
}
void TColumnEh::SetBiDiMode(TBiDiMode value) {
  // The early return needs both the assigned flag and an equal value, so assigning the value the
  // grid already has still marks it assigned and detaches the column from later grid changes.
  if (FAssignedValues.Contains(cvBiDiMode) && FBiDiMode == value) return;
  FBiDiMode = value;
  FAssignedValues.Include(cvBiDiMode);
  Changed(false);
}

// A column with no field always mirrors in a right-to-left grid; with a field,
// OkToChangeFieldAlignment decides from that field and the column's alignment.
bool TColumnEh::UseRightToLeftAlignment() const {
  if (GetBiDiMode() != bdRightToLeft) return false;
  TField* field = GetField();
  return !field || OkToChangeFieldAlignment(field, GetAlignment());
}

TImeMode TColumnEh::DefaultImeMode() const {
  TCustomVAZideRu* grid = GetGrid();
  return grid ? grid->GetImeMode() : imDontCare;
}
TImeMode TColumnEh::GetImeMode() const { return FAssignedValues.Contains(cvImeMode) ? FImeMode : DefaultImeMode(); }
void TColumnEh::SetImeMode(TImeMode value) {
  // A value equal to the current default on an unassigned column is not recorded, so the column
  // keeps following the grid; Changed(false) runs either way.
  if (FAssignedValues.Contains(cvImeMode) || value != DefaultImeMode()) {
    FImeMode = value;
    FAssignedValues.Include(cvImeMode);
  }
  Changed(false);
}
// Stored only when assigned and different from the grid's mode: a column assigned the same mode as
// its grid is not stored.
bool TColumnEh::IsImeModeStored() const {
  return FAssignedValues.Contains(cvImeMode) && FImeMode != DefaultImeMode();
}

// Without a grid there is no default input method to name: the desktop chooses it.
TImeName TColumnEh::DefaultImeName() const {
  TCustomVAZideRu* grid = GetGrid();
  return grid ? grid->GetImeName() : TImeName();
}
TImeName TColumnEh::GetImeName() const { return FAssignedValues.Contains(cvImeName) ? FImeName : DefaultImeName(); }
void TColumnEh::SetImeName(const TImeName& value) {
  // Same rule as the input mode: a name equal to the grid's on an unassigned column leaves it
  // following the grid.
  if (FAssignedValues.Contains(cvImeName) || value != DefaultImeName()) {
    FImeName = value;
    FAssignedValues.Include(cvImeName);
  }
  Changed(false);
}
bool TColumnEh::IsImeNameStored() const {
  return FAssignedValues.Contains(cvImeName) && FImeName != DefaultImeName();
}

// ---- the drop-down box's events ----

TCheckTitleEhBtnEvent TColumnEh::GetOnDropDownBoxCheckButton() const {
  // Reading an event with no grid made yet returns an empty event and does not create the grid;
  // each setter creates it through GetDataList.
  return FDataList ? FDataList->OnCheckButton : TCheckTitleEhBtnEvent();
}
void TColumnEh::SetOnDropDownBoxCheckButton(const TCheckTitleEhBtnEvent& value) { GetDataList()->OnCheckButton = value; }

TDrawColumnEhCellEvent TColumnEh::GetOnDropDownBoxDrawColumnCell() const {
  return FDataList ? FDataList->OnDrawColumnCell : TDrawColumnEhCellEvent();
}
void TColumnEh::SetOnDropDownBoxDrawColumnCell(const TDrawColumnEhCellEvent& value) {
  GetDataList()->OnDrawColumnCell = value;
}

TGetCellEhParamsEvent TColumnEh::GetOnDropDownBoxGetCellParams() const {
  return FDataList ? FDataList->OnGetCellParams : TGetCellEhParamsEvent();
}
void TColumnEh::SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& value) {
  GetDataList()->OnGetCellParams = value;
}

TNotifyEvent TColumnEh::GetOnDropDownBoxSortMarkingChanged() const {
  return FDataList ? FDataList->OnSortMarkingChanged : TNotifyEvent();
}
void TColumnEh::SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& value) {
  GetDataList()->OnSortMarkingChanged = value;
}

TTitleEhClickEvent TColumnEh::GetOnDropDownBoxTitleBtnClick() const {
  return FDataList ? FDataList->OnTitleBtnClick : TTitleEhClickEvent();
}
void TColumnEh::SetOnDropDownBoxTitleBtnClick(const TTitleEhClickEvent& value) { GetDataList()->OnTitleBtnClick = value; }
