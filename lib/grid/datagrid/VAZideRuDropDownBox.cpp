// A column's settings for its drop-down lookup grid. The box keeps only what is its own (fit,
// multi-title, list source and the combo box's looks); columns, column defaults, options and
// local sorting are read from and written into the owner's lookup grid, so they persist between
// drop-downs.
#include "grid/datagrid/VAZideRu.h"

TColumnDropDownBoxEh::TColumnDropDownBoxEh(TPersistent* owner)
    : FOwner(owner), FSpecRow(std::make_unique<TSpecRowEh>(nullptr)) {}

TColumnDropDownBoxEh::~TColumnDropDownBoxEh() = default;

// Answers null whenever LookupOwner gives null, and every grid-backed getter and setter below then
// does nothing or returns an empty value.
TCustomVAZideRu* TColumnDropDownBoxEh::LookupGrid() const {
  ILookupGridOwner* owner = LookupOwner();
  return owner ? owner->GetLookupGrid() : nullptr;
}

// The source is kept in the box as well as handed to the owner, so it is remembered even when
// there is no owner to pass it to.
void TColumnDropDownBoxEh::SetListSource(TDataSource* value) {
  FListSource = value;
  if (ILookupGridOwner* owner = LookupOwner()) owner->SetDropDownBoxListSource(value);
}

// Reads false when there is no lookup grid, so local sorting is off by default.
bool TColumnDropDownBoxEh::GetSortLocal() const {
  TCustomVAZideRu* grid = LookupGrid();
  return grid && grid->GetSortLocal();
}

void TColumnDropDownBoxEh::SetSortLocal(bool value) {
  if (TCustomVAZideRu* grid = LookupGrid()) grid->SetSortLocal(value);
}

TDBGridColumnsEh* TColumnDropDownBoxEh::GetColumns() const {
  TCustomVAZideRu* grid = LookupGrid();
  return grid ? grid->GetColumns() : nullptr;
}

// Columns persist only once the lookup grid's columns are customized; without a grid nothing is
// stored.
bool TColumnDropDownBoxEh::IsColumnsStored() const {
  const TDBGridColumnsEh* columns = GetColumns();
  return columns && columns->GetState() == csCustomized;
}

void TColumnDropDownBoxEh::SetColumns(TDBGridColumnsEh* value) {
  // The box owns no columns: the value is copied into the grid's own collection, and the call is
  // silently dropped without a grid.
  if (TCustomVAZideRu* grid = LookupGrid()) grid->GetColumns()->Assign(value);
}

TColumnDefValuesEh* TColumnDropDownBoxEh::GetColumnDefValues() const {
  TCustomVAZideRu* grid = LookupGrid();
  return grid ? grid->GetColumnDefValues() : nullptr;
}

void TColumnDropDownBoxEh::SetColumnDefValues(TColumnDefValuesEh* value) {
  if (TCustomVAZideRu* grid = LookupGrid()) grid->GetColumnDefValues()->Assign(value);
}

TDBLookupGridEhOptions TColumnDropDownBoxEh::GetOptions() const {
  ILookupGridOwner* owner = LookupOwner();
  // With no owner the options come back empty rather than failing.
  return owner ? owner->GetOptions() : TDBLookupGridEhOptions{};
}

void TColumnDropDownBoxEh::SetOptions(TDBLookupGridEhOptions value) {
  if (ILookupGridOwner* owner = LookupOwner()) owner->SetOptions(value);
}

// Grid-backed parts go through the setters, so on either side they are skipped when no lookup grid
// exists; a source of another class falls to the base Assign.
void TColumnDropDownBoxEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnDropDownBoxEh*>(source);
  if (!s) return TPersistent::Assign(source);
  FAlign = s->FAlign;
  FAutoDrop = s->FAutoDrop;
  FAutoFitColWidths = s->FAutoFitColWidths;
  // Defaults are copied only when the source has a lookup grid to read them from.
  if (TColumnDefValuesEh* defaults = s->GetColumnDefValues()) SetColumnDefValues(defaults);
  TDBGridColumnsEh* columns = s->GetColumns();
  // A source with uncustomized columns clears the target's, so both end on the grid's default
  // columns instead of keeping stale ones.
  if (columns && columns->GetState() == csCustomized)
    SetColumns(columns);
  else if (TDBGridColumnsEh* own = GetColumns())
    own->Clear();
  SetOptions(s->GetOptions());
  FRows = s->FRows;
  FWidth = s->FWidth;
  FSizable = s->FSizable;
  FShowTitles = s->FShowTitles;
  FUseMultiTitle = s->FUseMultiTitle;
  // Set through the setter, not the field, so the owner is told of the new source too.
  SetListSource(s->FListSource);
}
