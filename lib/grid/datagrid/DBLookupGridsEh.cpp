// The lookup grid's list and key: resolving the key, list and data fields (also through a lookup
// field), showing and choosing the key, the special row, incremental search, the keys, sizing
// to whole rows and painting the chosen row and the special row. The mouse and the popup form
// live in DBLookupGridsEhPopup.cpp.
#include "grid/datagrid/DBLookupGridsEh.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {

constexpr DWORD kSearchPauseMs = 2000;  // a longer pause starts a new search text
// Longer search texts are not extended: the typed key is dropped.
constexpr int kMaxSearchLength = 31;
// Upper bound of the visible row count. KeyDown also uses kMaxRowCount * 1000 as a marker distance
// meaning "to the end".
constexpr int kMaxRowCount = 100;

// The shared time stamp of the last searched key (one for every lookup grid).
DWORD gLastSearchTick = 0;

// Only stored or internally calculated string fields qualify, since incremental search matches a
// typed partial text against the display field.
bool IsSearchableField(TField* field) {
  if (!field) return false;
  const TFieldKind kind = field->GetFieldKind();
  if (kind != fkData && kind != fkInternalCalc) return false;
  const TFieldType type = field->GetDataType();
  return type == ftString || type == ftWideString;
}

}  // namespace

String JoinFieldNames(const QList<TField*>& fields) {
  QStringList names;
  for (TField* f : fields) names << f->GetFieldName();
  // Joined with ';', the separator GetFieldList splits on, so the result names the same fields
  // again.
  return names.join(QLatin1Char(';'));
}

// No fields give Null, one field gives its plain value, and several give a variant array in field
// order. This is the key shape handed to Locate, SetFieldValue and VarEquals.
Variant FieldsValue(const QList<TField*>& fields) {
  if (fields.isEmpty()) return Null();
  if (fields.size() == 1) return fields.first()->GetAsVariant();
  QList<Variant> values;
  for (TField* f : fields) values << f->GetAsVariant();
  return VarArrayOf(values);
}

// A replaceable clock for search pauses. ProcessSearchKey falls back to GetTickCount when it is
// empty.
std::function<DWORD()> TDBLookupGridEh::SearchTickCount = [] { return GetTickCount(); };

// ---- the base grid's side ----

void TCustomVAZideRu::RecreateColumnsCollection() { FColumns.reset(CreateColumns()); }
// Replaces the column defaults with a new object from the virtual CreateColumnDefValues, releasing
// the previous one.
void TCustomVAZideRu::RecreateColumnDefValues() { FColumnDefValues.reset(CreateColumnDefValues()); }

// ---- a column's cell of the special row ----

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TColumnEh* owner) : FOwner(owner), FFont(std::make_unique<TFont>()) {
  // Any change to the font marks it as the cell's own, except changes made while GetFont copies
  // the default into it.
  FFont->OnChange = [this](TObject*) {
    if (!FFontRefreshing) FFontAssigned = true;
  };
}

TGridColumnSpecCellEh::~TGridColumnSpecCellEh() = default;

TDBLookupGridEh* TGridColumnSpecCellEh::LookupGrid() const {
  auto* column = dynamic_cast<TDBLookupGridColumnEh*>(FOwner);
  // Null when the owner is not a lookup grid column or belongs to no lookup grid.
  return column ? column->GetOwnerLookupGrid() : nullptr;
}

// Text and colour are always copied, and so become assigned here too. The font is copied only if
// the source had a font of its own.
void TGridColumnSpecCellEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TGridColumnSpecCellEh*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  SetText(src->GetText());
  SetColor(src->GetColor());
  if (src->FFontAssigned) SetFont(src->GetFont());
}

// Assigned text comes first. Otherwise the special row's text for this column's index is used, and
// without a grid the stored text.
String TGridColumnSpecCellEh::GetText() const {
  if (FTextAssigned) return FText;
  if (TDBLookupGridEh* grid = LookupGrid()) return grid->GetSpecRow()->GetCellText(FOwner->GetIndex());
  return FText;
}

void TGridColumnSpecCellEh::SetText(const String& value) {
  FText = value;
  FTextAssigned = true;
}

TColor TGridColumnSpecCellEh::GetColor() const {
  if (FColorAssigned) return FColor;
  if (TDBLookupGridEh* grid = LookupGrid()) return grid->GetSpecRow()->GetColor();
  return FColor;
}

void TGridColumnSpecCellEh::SetColor(TColor value) {
  FColor = value;
  FColorAssigned = true;
}

TFont* TGridColumnSpecCellEh::GetFont() {
  if (FFontAssigned) return FFont.get();
  // Not assigned: follow the default again without marking the font as the cell's own.
  FFontRefreshing = true;
  // The flag is cleared even if Assign throws, so later changes to the font still count as the
  // cell's own.
  auto restore = Finally([&] { FFontRefreshing = false; });
  TDBLookupGridEh* grid = LookupGrid();
  if (grid)
    FFont->Assign(grid->GetSpecRow()->GetFont());
  else if (FOwner)
    FFont->Assign(FOwner->GetFont());
  return FFont.get();
}

void TGridColumnSpecCellEh::SetFont(TFont* value) {
  FFont->Assign(value);
  FFontAssigned = true;
}

// ---- lookup grid column ----

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* collection)
    : TColumnEh(collection), FSpecCell(std::make_unique<TGridColumnSpecCellEh>(this)) {}

TDBLookupGridColumnEh::~TDBLookupGridColumnEh() = default;

TDBLookupGridEh* TDBLookupGridColumnEh::GetOwnerLookupGrid() const { return dynamic_cast<TDBLookupGridEh*>(GetGrid()); }

void TDBLookupGridColumnEh::SetWidth(int value) {
  if (!SeenPassthrough()) {
    TColumnEh::SetWidth(value);
    return;
  }
  // A column seen through is sized by the grid: its width stays a default one.
  SetStored(true);
  TColumnEh::SetWidth(value);
  SetStored(false);
}

// Moving a column also moves its special-row cell text. For a column seen through, it also moves
// the display field index and the list field order.
void TDBLookupGridColumnEh::SetIndex(int value) {
  TDBLookupGridEh* grid = GetOwnerLookupGrid();
  const int oldIndex = GetIndex();
  // The grid's own layout places its columns as the list fields say: nothing follows from that.
  if (!grid || grid->GetInLayout() || !grid->GetListActive() || value == oldIndex || value < 0 ||
      value >= GetCollection()->GetCount()) {
    TColumnEh::SetIndex(value);
    return;
  }
  // The special row's cell texts move with the column.
  QStringList cells = grid->GetSpecRow()->GetCellsText().split(QLatin1Char(';'));
  while (cells.size() < GetCollection()->GetCount()) cells << String();
  cells.move(oldIndex, value);
  while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
  grid->GetSpecRow()->SetCellsText(cells.join(QLatin1Char(';')));
  if (!SeenPassthrough()) {
    TColumnEh::SetIndex(value);
    return;
  }
  // The display index follows the shift. With display 2, moving column 0 to 3 shifts the columns
  // after it left, so display becomes 1.
  int display = grid->GetDisplayFieldIndex();
  if (display == oldIndex)
    display = value;
  else if (oldIndex < display && value >= display)
    --display;
  else if (oldIndex > display && value <= display)
    ++display;
  grid->BeginUpdate();
  // EndUpdate runs even on an exception, and the index, display field and list field change under
  // one update.
  auto end = Finally([&] { grid->EndUpdate(); });
  TColumnEh::SetIndex(value);
  grid->SetDisplayFieldIndex(display);
  QStringList names;
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) names << columns->GetColumn(i)->GetFieldName();
  // The list field is rebuilt in the new column order, so ListFieldsChanged keeps that order.
  grid->SetListField(names.join(QLatin1Char(';')));
}

// ---- data link of the key's dataset ----

void TLookupGridDataLinkEh::ActiveChanged() { FGrid->UpdateDataFields(); }

void TLookupGridDataLinkEh::LayoutChanged() { FGrid->UpdateDataFields(); }

void TLookupGridDataLinkEh::RecordChanged(TField* field) { FGrid->DataLinkRecordChanged(field); }

void TLookupGridDataLinkEh::FocusControl(TField** field) {
  // Only fields among the key fields, or whose name occurs in the data field text, are handled.
  // The field pointer is set to null before the grid takes focus.
  if (!field || !*field) return;
  if (!FGrid->GetTargetKeyFields().contains(*field) && !FGrid->GetDataField().contains((*field)->GetFieldName()))
    return;
  if (!FGrid->CanFocus()) return;
  *field = nullptr;
  FGrid->SetFocus();
}

// ---- the lookup grid ----

TDBLookupGridEh::TDBLookupGridEh(TComponent* aOwner)
    : TCustomVAZideRu(aOwner),
      FDataLink(std::make_unique<TLookupGridDataLinkEh>(this)),
      FLookupSource(std::make_unique<TDataSource>(nullptr)),
      FSpecRow(std::make_unique<TSpecRowEh>(this)) {
  // The base grid made its columns before this class existed: make them again as lookup columns.
  RecreateColumnDefValues();
  RecreateColumnsCollection();
  SetParentColor(false);
  // A Null key means no record is chosen.
  FKeyValue = Null();
  FSpecRow->OnChanged = [this](TObject*) { SpecRowChanged(); };
  // Row selection and column lines only; every other base option starts off.
  TCustomVAZideRu::SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
  TVAZideRuOptions eh = GetOptionsEh();
  eh.Include(dghTraceColSizing);
  SetOptionsEh(eh);
  GetHorzScrollBar()->SetTracking(true);
  GetVertScrollBar()->SetTracking(true);
  SetFlat(true);
  SetDrawMemoText(true);
  SetTabStop(false);
  SetVTitleMargin(5);
}

TDBLookupGridEh::~TDBLookupGridEh() {
  // The scroll timer stops before anything else is released.
  KillTimer(kLookupScrollTimerId);
  FDataLink->SetDataSource(nullptr);
  // The list source of lookup mode goes before the base grid: the grid lets go of it first.
  if (TCustomVAZideRu::GetDataSource() == FLookupSource.get()) TCustomVAZideRu::SetDataSource(nullptr);
  // The special row outlives this body and its handler captures this, so the handler is removed
  // first.
  FSpecRow->OnChanged = nullptr;
}

TDBGridColumnsEh* TDBLookupGridEh::CreateColumns() {
  // Columns made by the grid are lookup columns, each with its own special-row cell.
  return new TDBGridColumnsEh(this, TCollectionItemClass::Of<TDBLookupGridColumnEh>());
}

TColumnDefValuesEh* TDBLookupGridEh::CreateColumnDefValues() { return new TDBLookupGridColumnDefValuesEh(this); }

// Sums the widths of visible columns, plus one grid line per column when column lines are on. The
// line is added for hidden columns as well. Two visible columns of 60 with a line width of 1 give
// 122.
int TDBLookupGridEh::GetColumnsWidthToFit() {
  int width = 0;
  const bool lines = TCustomVAZideRu::GetOptions().Contains(dgColLines);
  TDBGridColumnsEh* columns = GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnEh* column = columns->GetColumn(i);
    if (column->GetVisible()) width += column->GetWidth();
    if (lines) width += GetGridLineWidth();
  }
  return width;
}

TDataSet* TDBLookupGridEh::ListDataSet() const {
  TDataSource* source = GetListSource();
  return source ? source->GetDataSet() : nullptr;
}

void TDBLookupGridEh::Notification(TComponent* aComponent, TOperation operation) {
  TCustomVAZideRu::Notification(aComponent, operation);
  if (operation != opRemove) return;
  // Dropping the data source when its component goes away keeps the link from holding a freed
  // pointer.
  if (FDataLink && aComponent == FDataLink->GetDataSource()) SetDataSource(nullptr);
}

void TDBLookupGridEh::CheckNotLookup() {
  // In lookup mode the key field and list source come from the lookup field, so setting them
  // directly raises an error.
  if (FLookupMode) DatabaseError(QString::fromLatin1(DBConsts::SPropDefByLookup), this);
}

void TDBLookupGridEh::SetDataField(const String& value) {
  if (value == FDataFieldName) return;
  FDataFieldName = value;
  UpdateDataFields();
}

void TDBLookupGridEh::SetDataSource(TDataSource* value) {
  // A data source that is the list source, or shares its dataset, would link the grid to itself
  // and is refused. A fixed data source raises an error outside loading, and while loading it is
  // kept without a change. FreeNotification lets Notification clear the source when it is freed.
  if (value && (value == GetListSource() || (value->GetDataSet() && value->GetDataSet() == ListDataSet())))
    DatabaseError(QString::fromLatin1(DBConsts::SCircularDataLink), this);
  if (FDataLink->GetDataSourceFixed() && !IsLoading())
    DatabaseError(QString::fromLatin1(DBConsts::SDataSourceFixed), this);
  if (!FDataLink->GetDataSourceFixed()) FDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TDBLookupGridEh::SetKeyField(const String& value) {
  CheckNotLookup();
  if (value == FKeyFieldName) return;
  FKeyFieldName = value;
  ListFieldsChanged();
}

void TDBLookupGridEh::SetListField(const String& value) {
  if (value == FListFieldName) return;
  FListFieldName = value;
  ListFieldsChanged();
}

void TDBLookupGridEh::ListFieldsChanged() {
  // One layout at the end: default columns are made again from the new list fields.
  BeginLayout();
  auto end = Finally([&] { EndLayout(); });
  // Only default columns are cleared; customised columns are kept as they are.
  if (GetColumns()->GetState() == csDefault) GetColumns()->Clear();
  UpdateListFields();
  UpdateColumnsList();
}

void TDBLookupGridEh::SetListSource(TDataSource* value) {
  CheckNotLookup();
  if (value && value == GetDataSource()) DatabaseError(QString::fromLatin1(DBConsts::SCircularDataLink), this);
  TCustomVAZideRu::SetDataSource(value);
}

void TDBLookupGridEh::SetKeyValue(const Variant& value) {
  // Equal keys under VarEquals skip the update; any other key recomputes the selection and the
  // displayed text.
  if (VarEquals(value, FKeyValue)) return;
  FKeyValue = value;
  KeyValueChanged();
}

// Each lookup option sets or clears the base option with the same role. The row count is applied
// afterwards, because row lines change each row's height.
void TDBLookupGridEh::SetOptions(TDBLookupGridEhOptions value) {
  FLookupOptions = value;
  TDBGridOptions options = TCustomVAZideRu::GetOptions();
  const std::pair<TDBLookupGridEhOption, TDBGridOption> plain[] = {
      {dlgColumnResizeEh, dgColumnResize}, {dlgColLinesEh, dgColLines}, {dlgRowLinesEh, dgRowLines}};
  for (auto [own, base] : plain) {
    if (value.Contains(own))
      options.Include(base);
    else
      options.Exclude(base);
  }
  TVAZideRuOptions eh = GetOptionsEh();
  const std::pair<TDBLookupGridEhOption, TVAZideRuOption> extended[] = {{dlgAutoSortMarkingEh, dghAutoSortMarking},
                                                                        {dlgMultiSortMarkingEh, dghMultiSortMarking}};
  for (auto [own, base] : extended) {
    if (value.Contains(own))
      eh.Include(base);
    else
      eh.Exclude(base);
  }
  TCustomVAZideRu::SetOptions(options);
  SetOptionsEh(eh);
  ApplyRowCount();
}

void TDBLookupGridEh::SetShowTitles(bool value) {
  if (value == GetShowTitles()) return;
  TDBGridOptions options = TCustomVAZideRu::GetOptions();
  if (value)
    options.Include(dgTitles);
  else
    options.Exclude(dgTitles);
  TCustomVAZideRu::SetOptions(options);
  // Titles change the height above the rows, so the whole-row height is applied again.
  ApplyRowCount();
}

void TDBLookupGridEh::SetUseMultiTitle(bool value) {
  TCustomVAZideRu::SetUseMultiTitle(value);
  ApplyRowCount();
}

void TDBLookupGridEh::WriteAutoFitColWidths(bool value) {
  if (value == GetAutoFitColWidths()) return;
  TCustomVAZideRu::WriteAutoFitColWidths(value);
  // The horizontal bar is hidden while columns auto-fit, since they then fit the width.
  GetHorzScrollBar()->SetVisible(!value);
  ApplyRowCount();
  UpdateScrollBar();
  UpdateColumnsList();
}

// ---- fields ----

void TDBLookupGridEh::UpdateDataFields() {
  // Rebuilds the fields that hold the key. A single lookup field switches to lookup mode. In that
  // mode the key fields are the lookup's key fields in the key dataset. The list comes from the
  // lookup dataset through the grid's own FLookupSource, and the list key is the lookup key. Any
  // other field list is itself the key field list.
  FDataFields.clear();
  FTargetKeyFields.clear();
  FTargetKeyNames.clear();
  const bool wasLookup = FLookupMode;
  FLookupMode = false;
  // With an inactive link no fields are found, the key fields stay empty, and
  // DataLinkRecordChanged then nulls the key if a data field is named.
  TDataSet* ds = FDataLink->GetActive() ? FDataLink->GetDataSet() : nullptr;
  if (ds && !FDataFieldName.isEmpty()) {
    ds->GetFieldList(FDataFields, FDataFieldName);
    if (FDataFields.size() == 1 && FDataFields.first()->GetFieldKind() == fkLookup) {
      TField* lookup = FDataFields.first();
      FLookupMode = true;
      FTargetKeyNames = lookup->GetKeyFields();
      ds->GetFieldList(FTargetKeyFields, FTargetKeyNames);
      FLookupSource->SetDataSet(lookup->GetLookupDataSet());
      FKeyFieldName = lookup->GetLookupKeyFields();
      if (TCustomVAZideRu::GetDataSource() != FLookupSource.get()) TCustomVAZideRu::SetDataSource(FLookupSource.get());
    } else {
      FTargetKeyFields = FDataFields;
      FTargetKeyNames = JoinFieldNames(FDataFields);
    }
  }
  if (wasLookup && !FLookupMode) {
    // The list that came with the lookup field goes with it.
    if (TCustomVAZideRu::GetDataSource() == FLookupSource.get()) TCustomVAZideRu::SetDataSource(nullptr);
    FLookupSource->SetDataSet(nullptr);
  }
  UpdateListFields();
  // Reads the key from the key dataset's current record.
  DataLinkRecordChanged(nullptr);
}

void TDBLookupGridEh::UpdateListFields() {
  // The guard runs at every exit, early returns included. An active list has the key located
  // again; otherwise the grid only refreshes.
  auto last = Finally([&] {
    if (FListActive)
      KeyValueChanged();
    else
      ListLinkDataChanged();
  });
  FListActive = false;
  FListKeyFields.clear();
  FListFields.clear();
  FDisplayField = nullptr;
  TDataSet* ds = ListDataSet();
  if (!ds || !TCustomVAZideRu::GetDataLink()->GetActive()) return;
  // In lookup mode the list key name is read from the lookup field each time, so a changed lookup
  // definition is followed.
  if (FLookupMode) FKeyFieldName = FDataFields.first()->GetLookupKeyFields();
  ds->GetFieldList(FListKeyFields, FKeyFieldName);
  ds->GetFieldList(FListFields, FListFieldName);
  // The lookup's result field is always a list field and is the display field, put first when
  // absent. With list fields "Code;Name" and result "Title", the list becomes Title, Code, Name
  // with display index 0.
  if (FLookupMode) {
    TField* result = ds->FieldByName(FDataFields.first()->GetLookupResultField());
    int at = FListFields.indexOf(result);
    if (at < 0) {
      FListFields.prepend(result);
      at = 0;
    }
    FDisplayFieldIndex = at;
  } else if (FListFields.isEmpty()) {
    // With no list fields named, the key fields are shown.
    FListFields = FListKeyFields;
  }
  // An out-of-range index falls back to 0. An empty list leaves the display field null through
  // value().
  if (FDisplayFieldIndex < 0 || FDisplayFieldIndex >= FListFields.size()) FDisplayFieldIndex = 0;
  FDisplayField = FListFields.value(FDisplayFieldIndex, nullptr);
  FListActive = true;
}

void TDBLookupGridEh::DefineFieldMap() {
  // Customised columns keep the base grid's mapping.
  if (GetColumns()->GetState() == csCustomized) {
    TCustomVAZideRu::DefineFieldMap();
    return;
  }
  // Default columns show the list fields only, in their order.
  TGridDataLinkEh* link = TCustomVAZideRu::GetDataLink();
  link->SetSparseMap(false);
  for (TField* f : FListFields) link->AddMapping(f->GetFieldName());
}

void TDBLookupGridEh::GetDatasetFieldList(std::vector<TField*>& fieldList) {
  fieldList.assign(FListFields.begin(), FListFields.end());
}

// Order matters. On activation the list fields are resolved before the base grid builds its
// columns from them, and the key is located after. On deactivation the base grid goes first and
// the list fields are cleared after.
void TDBLookupGridEh::LinkActive(bool value) {
  if (!value) {
    TCustomVAZideRu::LinkActive(value);
    UpdateListFields();
    return;
  }
  // The list fields first: the grid makes its columns of them.
  UpdateListFields();
  TCustomVAZideRu::LinkActive(value);
  KeyValueChanged();
}

void TDBLookupGridEh::DataLinkRecordChanged(TField* field) {
  // Changes to fields other than the key fields are ignored; a null field means the whole record
  // changed.
  if (field && !FTargetKeyFields.contains(field)) return;
  if (!FTargetKeyFields.isEmpty() && FDataLink->GetActive()) {
    SetKeyValue(FieldsValue(FTargetKeyFields));
    return;
  }
  // A grid bound to fields it cannot read has no key; one without a data field keeps its own.
  if (!FDataFieldName.isEmpty()) SetKeyValue(Null());
}

// ---- the key ----

Variant TDBLookupGridEh::CurrentListKey() const { return FieldsValue(FListKeyFields); }

bool TDBLookupGridEh::ReadRecordHasKey() const {
  return !VarIsNull(FKeyValue) && !FListKeyFields.isEmpty() && VarEquals(CurrentListKey(), FKeyValue);
}

// Moves the list dataset to the record whose key fields equal the key. It returns false for a Null
// key, an inactive list, no key field name, or a failed search.
bool TDBLookupGridEh::LocateKey() {
  if (VarIsNull(FKeyValue)) return false;
  TDataSet* ds = ListDataSet();
  if (!ds || !ds->GetActive() || FKeyFieldName.isEmpty()) return false;
  bool found = false;
  try {
    found = ds->Locate(FKeyFieldName, FKeyValue, TLocateOptions());
  } catch (const Exception&) {
    // A key the list cannot search for is a key the list does not hold.
    return false;
  }
  if (found && MemTableSupport() && HandleAllocated()) {
    // The found row is shown in the middle of the list.
    const int row = ds->GetRecNo() - 1 + GetTopDataOffset();
    SafeMoveTop(row - GetVisibleRowCount() / 2, false);
  }
  return found;
}

void TDBLookupGridEh::KeyValueChanged() {
  if (FSpecRow->GetVisible()) {
    // Whether the special row is chosen is settled first, then the list is moved to the key, then
    // the display text is picked.
    FSpecRowSelected = FSpecRow->LocateKey(FKeyValue);
    // With ShowIfNotInKeyList, a key missing from the list chooses the special row. While
    // selecting, the list is not searched, since the row the user picked already holds the choice.
    if (!FSelecting && !FSpecRowSelected && FSpecRow->GetShowIfNotInKeyList()) FSpecRowSelected = !LocateKey();
  } else {
    FSpecRowSelected = false;
  }
  if (FListActive && !FSelecting) {
    if (LocateKey() || FSpecRowSelected)
      ListLinkDataChanged();
    else if (TDataSet* ds = ListDataSet())
      ds->First();
  }
  // The text comes from the special row's cell for the display column, or else from the display
  // field when the current record holds the key. Failing that, the key is located and the display
  // field read. Otherwise the text is empty.
  if (FSpecRow->GetVisible() && FSpecRowSelected)
    FDisplayText = FSpecRow->GetCellText(FDisplayFieldIndex);
  else if (FDisplayField && FListActive && ReadRecordHasKey())
    FDisplayText = FDisplayField->GetDisplayText();
  else if (FDisplayField && FListActive && !VarIsNull(FKeyValue) && LocateKey())
    FDisplayText = FDisplayField->GetDisplayText();
  else
    FDisplayText.clear();
  if (HandleAllocated()) Invalidate();
}

void TDBLookupGridEh::ListLinkDataChanged() {
  if (!HandleAllocated()) return;
  UpdateScrollBar();
  LayoutChanged();
}

void TDBLookupGridEh::DataChanged() {
  TCustomVAZideRu::DataChanged();
  if (HandleAllocated()) Invalidate();
}

// The current record's 0-based row: with MemTableSupport its record number minus one, otherwise
// the data link's active record in its buffer.
int TDBLookupGridEh::ActiveListRow() const {
  TDataSet* ds = ListDataSet();
  if (!FListActive || !ds) return 0;
  if (MemTableSupport()) return std::max(0, ds->GetRecNo() - 1);
  return TCustomVAZideRu::GetDataLink()->GetActiveRecord();
}

// ---- choosing ----

bool TDBLookupGridEh::CanModify() {
  // Without key fields the grid holds the key itself, and only ReadOnly matters. Otherwise the
  // link must be active and writable, and every key field modifiable.
  if (!FListActive) return false;
  if (FTargetKeyFields.isEmpty()) return !GetReadOnly();
  if (!FDataLink->GetActive() || FDataLink->GetReadOnly()) return false;
  return std::all_of(FTargetKeyFields.begin(), FTargetKeyFields.end(), [](TField* f) { return f->GetCanModify(); });
}

void TDBLookupGridEh::SelectKeyValue(const Variant& value) {
  // Without key fields the key is stored directly; otherwise it is written into the key dataset's
  // record. If Edit fails nothing is written, but Click still fires.
  if (FTargetKeyFields.isEmpty()) {
    SetKeyValue(value);
  } else if (FDataLink->Edit()) {
    // The new key comes back through the data link's record change.
    FDataLink->GetDataSet()->SetFieldValue(FTargetKeyNames, value);
  }
  UpdateActive();
  Invalidate();
  Click();
}

void TDBLookupGridEh::SelectCurrent() {
  if (!FListActive) return;
  // FSelecting keeps KeyValueChanged from moving the list away from the chosen row. Choosing the
  // key already held only clears the special row's selection.
  FSelecting = true;
  auto done = Finally([&] { FSelecting = false; });
  const Variant key = CurrentListKey();
  const bool wasSpec = FSpecRowSelected;
  if (!VarEquals(key, FKeyValue)) {
    FSpecRowSelected = false;
    SelectKeyValue(key);
  } else if (wasSpec) {
    FSpecRowSelected = false;
    Invalidate();
  }
  if (FDisplayField && !FSpecRowSelected) FDisplayText = FDisplayField->GetDisplayText();
}

void TDBLookupGridEh::SelectSpecRow() {
  FSelecting = true;
  auto done = Finally([&] { FSelecting = false; });
  // The special row's value is written only when it differs from the key, but the special row is
  // marked chosen either way.
  if (!VarEquals(FSpecRow->GetValue(), FKeyValue)) SelectKeyValue(FSpecRow->GetValue());
  FSpecRowSelected = true;
  FDisplayText = FSpecRow->GetCellText(FDisplayFieldIndex);
  Invalidate();
}

// The special row starts below the title row, plus a line when row lines are on; without titles it
// starts at 0. A 20-pixel title and a 1-pixel line give 21.
int TDBLookupGridEh::SpecRowTop() {
  if (!TCustomVAZideRu::GetOptions().Contains(dgTitles)) return 0;
  // Rows are drawn with lines only with row lines on, the title row as well.
  return GetRowHeights(0) + (TCustomVAZideRu::GetOptions().Contains(dgRowLines) ? GetGridLineWidth() : 0);
}

bool TDBLookupGridEh::PointOnRows(int x, int y) {
  const int top = SpecRowTop();
  // Hits count inside the special row's band, or on a data cell right of the indicator.
  if (FSpecRow->GetVisible() && y >= top && y < top + FSpecRowHeight) return true;
  const TGridCoord cell = MouseCoord(x, y);
  return cell.Y >= GetTopDataOffset() && cell.Y < TCustomGridEh::GetRowCount() && cell.X >= GetIndicatorOffset();
}

void TDBLookupGridEh::SelectItemAt(int x, int y) {
  const int top = SpecRowTop();
  if (FSpecRow->GetVisible() && y >= top && y < top + FSpecRowHeight) {
    SelectSpecRow();
    return;
  }
  // Points above the data that miss the special row, in the title area, are ignored. y is clamped
  // so a drag below the grid picks its last row.
  if (y < top + FSpecRowHeight) return;
  y = std::min(y, GetClientHeight() - 1);
  const TGridCoord cell = MouseCoord(x, y);
  const TGridRect box = DataBox();
  if (cell.X < box.Left || cell.X > box.Right || cell.Y < box.Top || cell.Y > box.Bottom) return;
  TDataSet* ds = ListDataSet();
  if (!FListActive || !ds) return;
  // Moves the list by the screen distance between the clicked row and the current one. Grid row 5
  // with top offset 1 and active row 2 gives MoveBy(2).
  const int distance = cell.Y - GetTopDataOffset() - ActiveListRow();
  if (distance != 0) ds->MoveBy(distance);
  SelectCurrent();
}

// ---- incremental search ----

void TDBLookupGridEh::ProcessSearchKey(Char key) {
  if (!IsSearchableField(FDisplayField)) return;
  // Backspace and Escape clear the search text.
  if (key == Char(8) || key == Char(27)) {
    FSearchText.clear();
    return;
  }
  // Any printable character searches: the lists hold Russian texts, beyond 8-bit codes.
  if (key.unicode() < 32 || !CanModify()) return;
  const DWORD now = SearchTickCount ? SearchTickCount() : GetTickCount();
  // The unsigned subtraction stays correct across tick wraparound. The stamp is shared, so a key
  // typed in any lookup grid restarts the pause.
  if (now - gLastSearchTick > kSearchPauseMs) FSearchText.clear();
  gLastSearchTick = now;
  if (FSearchText.length() >= kMaxSearchLength) return;
  const String text = FSearchText + key;
  TDataSet* ds = ListDataSet();
  if (!ds) return;
  try {
    // Matches a partial, case-insensitive text on the display field. A match chooses that record's
    // key and keeps the longer text. No match leaves the text as it was, so the next key extends
    // the old text.
    if (ds->Locate(FDisplayField->GetFieldName(), Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey})) {
      SelectKeyValue(CurrentListKey());
      FSearchText = text;
    }
  } catch (const Exception&) {
    // The text searched for stays typed: the next key extends it.
    FSearchText = text;
  }
}

// ---- keys ----

void TDBLookupGridEh::KeyDown(WORD& key, TShiftState shift) {
  TDataSet* ds = ListDataSet();
  // Without the right to modify or without a list, keys go to the base grid.
  if (!CanModify() || !ds) {
    TCustomVAZideRu::KeyDown(key, shift);
    return;
  }
  const int page = std::max(1, GetVisibleRowCount());
  // Left and Right move rows only when nothing can scroll sideways; otherwise their distance stays
  // 0 and the base grid gets them.
  const bool horzBarHidden = !GetHorzScrollBar()->GetVisible() || GetAutoFitColWidths();
  int distance = 0;
  switch (key) {
    case VK_PRIOR:
      distance = -page;
      break;
    case VK_NEXT:
      distance = page;
      break;
    case VK_END:
      // End and Home use the marker distance of kMaxRowCount * 1000, which is 100000, rather than
      // a real row count.
      distance = kMaxRowCount * 1000;
      break;
    case VK_HOME:
      distance = -kMaxRowCount * 1000;
      break;
    case VK_UP:
      distance = -1;
      break;
    case VK_DOWN:
      distance = 1;
      break;
    case VK_LEFT:
      distance = horzBarHidden ? -1 : 0;
      break;
    case VK_RIGHT:
      distance = horzBarHidden ? 1 : 0;
      break;
    default:
      TCustomVAZideRu::KeyDown(key, shift);
      return;
  }
  if (distance == 0) {
    TCustomVAZideRu::KeyDown(key, shift);
    return;
  }
  // The key is cleared so the base handlers do not act on it again.
  key = 0;
  FSearchText.clear();
  const bool specVisible = FSpecRow->GetVisible();
  // The list is at its beginning at BOF, or on the first record of a sequenced dataset when that
  // record holds the key.
  const bool atBeginning = ds->GetBOF() || (ds->IsSequenced() && ds->GetRecNo() <= 1 && ReadRecordHasKey());
  // Moving up from the first row, or while on the special row, chooses the special row. Home is
  // excluded and goes to the first record.
  if (distance < 0 && specVisible && (FSpecRowSelected || atBeginning) && distance > -kMaxRowCount * 1000) {
    SelectSpecRow();
    ds->First();
    return;
  }
  // Moving down from the special row lands on the first record, which sits just below it. Home
  // goes there too.
  if ((distance > 0 && FSpecRowSelected && distance < kMaxRowCount * 1000) || distance == -kMaxRowCount * 1000) {
    ds->First();
  } else if (distance == kMaxRowCount * 1000) {
    ds->Last();
  } else {
    if (!ReadRecordHasKey() && !LocateKey()) {
      // The chosen key is not in the list: show the list from its start, choose nothing yet.
      KeyValueChanged();
      distance = 0;
    }
    const int moved = distance != 0 ? ds->MoveBy(distance) : 0;
    // An upward move that went nowhere chooses the special row.
    if (moved == 0 && distance < 0 && specVisible && !FSpecRowSelected) {
      SelectSpecRow();
      return;
    }
  }
  SelectCurrent();
}

bool TDBLookupGridEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  TDataSet* ds = ListDataSet();
  // With MemTableSupport or no list, the base grid scrolls unless a shift key is held. The event
  // counts as handled in every case.
  if (MemTableSupport() || !ds || !FListActive) {
    if (shift.Empty()) TCustomVAZideRu::DoMouseWheelDown(shift, mousePos);
    return true;
  }
  // Moves one record past the last buffered row. With 10 buffered rows and active row 3, MoveBy(7)
  // brings the list to row 10.
  ds->MoveBy(TCustomVAZideRu::GetDataLink()->GetRecordCount() - ActiveListRow());
  return true;
}

bool TDBLookupGridEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  TDataSet* ds = ListDataSet();
  if (MemTableSupport() || !ds || !FListActive) {
    if (shift.Empty()) TCustomVAZideRu::DoMouseWheelUp(shift, mousePos);
    return true;
  }
  // Moves one record above the first buffered row. With active row 3, MoveBy(-4).
  ds->MoveBy(-ActiveListRow() - 1);
  return true;
}

void TDBLookupGridEh::WMVScroll(TWMVScroll& message) {
  FSearchText.clear();
  TDataSet* ds = ListDataSet();
  if (!FListActive || !ds) return;
  if (!MemTableSupport() && !ds->IsSequenced() && message.ScrollCode() == SB_THUMBPOSITION) {
    // The five positions of a list that cannot count its records: ends and a page either way.
    switch (message.ScrollPos()) {
      case 0:
        ds->First();
        break;
      case 1:
        // With 10 buffered rows and active row 3, position 1 moves by -12 and position 3 by 15;
        // position 2 leaves the list where it is.
        TCustomVAZideRu::GetDataLink()->MoveBy(1 - ActiveListRow() - TCustomVAZideRu::GetDataLink()->GetRecordCount());
        break;
      case 3:
        TCustomVAZideRu::GetDataLink()->MoveBy(2 * TCustomVAZideRu::GetDataLink()->GetRecordCount() - ActiveListRow() -
                                               2);
        break;
      case 4:
        ds->Last();
        break;
      default:
        break;
    }
    UpdateScrollBar();
    return;
  }
  TCustomVAZideRu::WMVScroll(message);
}

// ---- the special row ----

void TDBLookupGridEh::SpecRowChanged() {
  ApplyRowCount();
  LayoutChanged();
  KeyValueChanged();
}

int TDBLookupGridEh::GetSubTitleRows() const {
  // The special row counts as one more sub-title row, so it sits between the titles and the data
  // at GetTopDataOffset() - 1.
  return TCustomVAZideRu::GetSubTitleRows() + (FSpecRow && FSpecRow->GetVisible() ? 1 : 0);
}

bool TDBLookupGridEh::CellHave3DRect(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  // The special row is drawn flat, without the raised frame of fixed rows.
  if (FSpecRow->GetVisible() && aRow == GetTopDataOffset() - 1) return false;
  return TCustomVAZideRu::CellHave3DRect(aCol, aRow, aRect, aState);
}

// Draws a special-row cell with its column's cell settings, or the special row's when the column
// has none. A chosen special row uses the highlight colours. Alignment is mirrored for
// right-to-left except when centred. The last column draws a focus rectangle spanning from the
// first data column's left edge.
void TDBLookupGridEh::DrawSubTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  const int dataCol = RawToDataColumn(aCol);
  if (!FSpecRow->GetVisible() || aRow != GetTopDataOffset() - 1 || dataCol < 0 || dataCol >= GetColumns()->GetCount()) {
    TCustomVAZideRu::DrawSubTitleCell(aCol, aRow, aRect, aState);
    return;
  }
  auto* column = dynamic_cast<TDBLookupGridColumnEh*>(GetColumns()->GetColumn(dataCol));
  TCanvas* canvas = CellCanvas();
  TGridColumnSpecCellEh* cell = column ? column->GetSpecCell() : nullptr;
  canvas->GetFont()->Assign(cell ? cell->GetFont() : FSpecRow->GetFont());
  TColor background = cell ? cell->GetColor() : FSpecRow->GetColor();
  if (FSpecRowSelected) {
    background = clHighlight;
    canvas->GetFont()->SetColor(clHighlightText);
  }
  canvas->GetBrush()->SetColor(background);
  canvas->FillRect(aRect);
  TAlignment alignment = column ? column->GetAlignment() : taLeftJustify;
  if (UseRightToLeftAlignment() && alignment != taCenter)
    alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  const String text = cell ? cell->GetText() : FSpecRow->GetCellText(dataCol);
  WriteCellText(column, canvas, aRect, false, SpecRowTextDX(), SpecRowTextDY(), text, alignment, tlTop, false, false,
                0, 0);
  if (FSpecRowSelected && dataCol == GetColumns()->GetCount() - 1) {
    TRect focus = aRect;
    focus.Left = CellRect(GetIndicatorOffset(), aRow).Left;
    canvas->DrawFocusRect(focus);
  }
}

bool TDBLookupGridEh::HighlightDataCellColor(int dataCol, int dataRow, const String& value, TGridDrawState state,
                                             TColor& aColor, TFont* aFont) {
  // The cell is highlighted when the list key fields read the chosen key while drawing. This needs
  // no update lock and the special row not chosen.
  if (FListActive && GetUpdateLockCount() == 0 && !FSpecRowSelected && ReadRecordHasKey()) {
    aColor = clHighlight;
    aFont->SetColor(clHighlightText);
    return true;
  }
  // Other rows keep the window colours, also the list's current record.
  (void)dataCol;
  (void)dataRow;
  (void)value;
  (void)state;
  return false;
}

// ---- size ----

int TDBLookupGridEh::GetDataRowHeight() const {
  // A data row's height includes the line below it when row lines are on.
  const bool lines = TCustomVAZideRu::GetOptions().Contains(dgRowLines);
  return GetDefaultRowHeight() + (lines ? GetGridLineWidth() : 0);
}

int TDBLookupGridEh::SpecRowExtent() {
  // A hidden special row takes no height.
  if (!FSpecRow->GetVisible()) return 0;
  const int row = GetTopDataOffset() - 1;
  const bool lines = TCustomVAZideRu::GetOptions().Contains(dgRowLines);
  const int line = lines ? GetGridLineWidth() : 0;
  // Laid out, the special row has the height the grid gave it; before, the one it will get.
  if (!HandleAllocated() || row < 0 || row >= TCustomGridEh::GetRowCount()) return SpecRowCellHeight() + line;
  return GetRowHeights(row) + line;
}

int TDBLookupGridEh::SpecRowCellHeight() {
  // The height is at least the default row height, and otherwise enough for the text at its
  // offset. A row of 18, an offset of 2, text of 16 and a frame give 19.
  const int rowHeight = GetDefaultRowHeight();
  if (!FSpecRow || !FSpecRow->GetVisible()) return rowHeight;
  TCanvas* canvas = GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  // The canvas font is restored even if measuring throws.
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(FSpecRow->GetFont());
  const int textHeight = canvas->TextHeight(QStringLiteral("Wg"));
  // A fixed row gets a raised frame from the grid (with 3-D looks and lines), whose bottom line
  // lies inside the row: the text goes above it. A flat data row has no pixel to spare for it.
  const TDBGridOptions options = TCustomVAZideRu::GetOptions();
  const bool framed =
      GetDefaultDrawing() && GetCtl3D() && (options.Contains(dgColLines) || options.Contains(dgRowLines));
  return std::max(rowHeight, SpecRowTextDY() + textHeight + (framed ? 1 : 0));
}

// Sizes the grid row that holds the special row and remembers which row and height it set. When
// the special row moves or hides, that row goes back to the default height, but only if its height
// was not changed since.
void TDBLookupGridEh::UpdateRowCount() {
  TCustomVAZideRu::UpdateRowCount();
  int row = FSpecRow && FSpecRow->GetVisible() ? GetTopDataOffset() - 1 : -1;
  // Rows within the titles or past the row count are not sized.
  if (row < GetTitleRows() || row >= TCustomGridEh::GetRowCount()) row = -1;
  // The row that was the special row may be a data row now: it gets a data row's height back.
  if (FSpecRowSizedAt >= 0 && FSpecRowSizedAt != row && FSpecRowSizedAt < TCustomGridEh::GetRowCount() &&
      GetRowHeights(FSpecRowSizedAt) == FSpecRowSizedHeight)
    SetRowHeights(FSpecRowSizedAt, GetDefaultRowHeight());
  FSpecRowSizedAt = -1;
  if (row < 0) return;
  const int height = SpecRowCellHeight();
  if (GetRowHeights(row) != height) SetRowHeights(row, height);
  FSpecRowSizedAt = row;
  FSpecRowSizedHeight = height;
}

void TDBLookupGridEh::WMSize(TWMSize& message) {
  TCustomVAZideRu::WMSize(message);
  // The guards stop the recursion of ApplyRowCount setting the height, which sends a size message
  // again.
  if (HandleAllocated() && !FUpdatingRowCount && !InState(csDestroying) && !IsLoading()) ApplyRowCount();
}

int TDBLookupGridEh::GetBorderSize() const {
  // With a widget, the frame is measured; before one exists, a single border is taken as 4 pixels.
  if (WidgetIfAllocated()) return GetHeight() - GetClientHeight();
  return GetBorderStyle() == bsSingle ? 4 : 0;
}

void TDBLookupGridEh::SetRowCount(int value) {
  // The row count is kept between 1 and 100.
  FRowCount = std::clamp(value, 1, kMaxRowCount);
  ApplyRowCount();
}

void TDBLookupGridEh::ApplyRowCount() {
  // SetHeight leads back here through WMSize and ApplyBounds, so the flag stops a second pass.
  if (FUpdatingRowCount) return;
  FUpdatingRowCount = true;
  auto done = Finally([&] { FUpdatingRowCount = false; });
  FSpecRowHeight = SpecRowExtent();
  const int title = SpecRowTop();
  // The height is the title band, plus the rows, the closing line, the borders and the special
  // row. 21 + 5 * 19 + 1 + 4 + 19 gives 140.
  SetHeight(title + FRowCount * GetDataRowHeight() + ClosingLineWidth() + GetBorderSize() + FSpecRowHeight);
}

int TDBLookupGridEh::ClosingLineWidth() const {
  // With row lines, N rows take N + 1 lines: one more closes the last row.
  return TCustomVAZideRu::GetOptions().Contains(dgRowLines) ? GetGridLineWidth() : 0;
}

void TDBLookupGridEh::ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  // While ApplyRowCount runs, its height passes unchanged.
  if (FSpecRow && !FUpdatingRowCount) {
    FSpecRowHeight = SpecRowExtent();
    const int title = SpecRowTop();
    const int rowHeight = std::max(1, GetDataRowHeight());
    // For example, a requested height of 150 with a 4-pixel border, a 21-pixel title and a
    // 19-pixel special row leaves 106. That fits 5 rows of 19, so the height becomes 140.
    FRowCount = std::clamp((aHeight - GetBorderSize() - title - FSpecRowHeight) / rowHeight, 1, kMaxRowCount);
    // Whole rows only: the height follows the rows that fit.
    aHeight = title + GetBorderSize() + FRowCount * rowHeight + FSpecRowHeight + ClosingLineWidth();
  }
  TCustomVAZideRu::ApplyBounds(aLeft, aTop, aWidth, aHeight);
}

void TDBLookupGridEh::CreateWnd() {
  TCustomVAZideRu::CreateWnd();
  // Heights can be measured once the window exists, so the whole-row height is applied then.
  ApplyRowCount();
}

void TDBLookupGridEh::LayoutChanged() {
  TCustomVAZideRu::LayoutChanged();
  // The row heights follow the fonts: keep showing whole rows.
  if (!GetInLayout() && GetUpdateLockCount() == 0 && HandleAllocated()) ApplyRowCount();
}

void TDBLookupGridEh::UpdateColumnsList() {
  // The flag stops reentry. With auto-fit, each column's base width is first taken from its
  // current width.
  if (FUpdatingColumns) return;
  FUpdatingColumns = true;
  auto done = Finally([&] { FUpdatingColumns = false; });
  if (GetAutoFitColWidths()) {
    for (int i = 0; i < GetColumns()->GetCount(); ++i) {
      TColumnEh* column = GetColumns()->GetColumn(i);
      column->SetAutoFitBaseWidth(column->GetWidth());
    }
  }
  // The list fields may have changed: the default columns follow them.
  LayoutChanged();
  ApplyRowCount();
}

void TDBLookupGridEh::ColWidthsChanged() {
  TCustomVAZideRu::ColWidthsChanged();
  // Acts only while the user drags a column with auto-fit on. The client width becomes the visible
  // widths plus their lines, and each base width takes the dragged width.
  if (!GetAutoFitColWidths() || GetGridState() != gsColSizing) return;
  int width = 0;
  const bool lines = TCustomVAZideRu::GetOptions().Contains(dgColLines);
  for (int i = 0; i < GetVisibleColumns()->Count(); ++i) {
    TColumnEh* column = GetVisibleColumns()->GetColumn(i);
    width += column->GetWidth() + (lines ? GetGridLineWidth() : 0);
    column->SetAutoFitBaseWidth(column->GetWidth());
  }
  SetClientWidth(width);
}
