// The data grid's own grouping classes: levels bound to the grid's columns by name, with the
// column's and the level's events for keys and texts, and the settings that tie the group tree
// to the grid's in-memory table (rebuilds, sort markers, the group panel).
#include "grid/datagrid/VAZideRu.h"

#include "classes/PropertyRegistry.h"
#include "grid/base/LibConstsEh.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <cassert>

namespace {

// The static flag makes repeated calls do nothing, so the sort-order names are registered only
// once however many times this runs.
void RegisterGroupingClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEnumNames<TSortOrderEh>({"soAscEh", "soDescEh"});
}

// The comma expression runs the registration when this file's statics are initialised; the stored
// value is never read.
const bool kGroupingRegistered = (RegisterGroupingClasses(), true);

}  // namespace

// ---- levels ----

TCustomVAZideRu* TVAZideRuDataGroupLevelEh::GetGrid() const {
  // Null when the level belongs to no grouping settings, so every caller of GetGrid must allow for
  // no grid.
  TGridDataGroupsEh* groups = GetDataGroups();
  return groups ? groups->GetGrid() : nullptr;
}

// A bound column gives its own name; without one, the name kept while loading is returned, so a
// saved name survives until it can be resolved.
String TVAZideRuDataGroupLevelEh::GetColumnName() const {
  if (GetColumn()) return GetColumn()->GetName();
  return FLoadingColumnName;
}

// While there is no grid or the grid is still loading, its columns may not exist yet, so the name
// is only kept; ResetColumnName resolves it later. An empty name unbinds the column.
void TVAZideRuDataGroupLevelEh::SetColumnName(const String& value) {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid || grid->IsLoading()) {
    FLoadingColumnName = value;
    return;
  }
  FLoadingColumnName.clear();
  SetColumn(value.isEmpty() ? nullptr : grid->GetColumns()->FindColumnByName(value));
}

void TVAZideRuDataGroupLevelEh::ResetColumnName() {
  if (FLoadingColumnName.isEmpty()) return;
  // A copy is needed: SetColumnName clears FLoadingColumnName before using its argument, so
  // passing the member itself would bind an empty name.
  const String name = FLoadingColumnName;
  SetColumnName(name);
}

// The base key comes first, then the column's OnGroupGetKeyValue and the level's OnGetKeyValue may
// each replace it, in that order. The level's hook runs only while a column is bound.
Variant TVAZideRuDataGroupLevelEh::GetKeyValue() {
  Variant value = TGridDataGroupLevelEh::GetKeyValue();
  TCustomVAZideRu* grid = GetGrid();
  TColumnEh* column = GetColumn();
  if (column && column->OnGroupGetKeyValue) column->OnGroupGetKeyValue(grid, column, value);
  if (column && OnGetKeyValue) OnGetKeyValue(grid, this, value);
  return value;
}

String TVAZideRuDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* node) {
  TColumnEh* column = GetColumn();
  if (!column) return TGridDataGroupLevelEh::GetKeyValueAsText(node);
  // Called while the group's first record is being read: the column shows its own text.
  String text = column->DisplayText();
  // The column's event and then the level's see the text the previous step left, so the level's
  // event has the last word.
  if (column->OnGroupGetKeyValueAsText) column->OnGroupGetKeyValueAsText(GetGrid(), node, node->KeyValue, text);
  if (OnGetKeyValueAsText) OnGetKeyValueAsText(GetGrid(), node, node->KeyValue, text);
  return text;
}

// With caption "City", key text "Paris" and a node Count of 3 the row reads "City: Paris (3)";
// without a column the caption part is left out. Then the grid's event and, with a column, the
// level's event may rewrite it.
String TVAZideRuDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh* node) {
  TColumnEh* column = GetColumn();
  String text;
  if (column) text = column->GetTitle()->GetCaption() + QStringLiteral(": ");
  text += node->KeyValueAsText + QStringLiteral(" (") + QString::number(node->Count()) + QStringLiteral(")");
  TCustomVAZideRu* grid = GetGrid();
  if (grid && grid->OnDataGroupGetRowText) grid->OnDataGroupGetRowText(grid, node, text);
  if (column && OnGetGroupRowText) OnGetGroupRowText(grid, node, text);
  return text;
}

// ---- settings ----

TVAZideRuDataGroupsEh::TVAZideRuDataGroupsEh(TCustomVAZideRu* grid)
    : TGridDataGroupsEh(grid, TCollectionItemClass::Of<TVAZideRuDataGroupLevelEh>()) {}

bool TVAZideRuDataGroupsEh::IsGroupingWorks() {
  // Grouping needs all of: active, a grid, at least one active level, a grid with MemTableSupport
  // and an active data link.
  if (!FActive || !FGrid || FActiveGroupLevels.empty()) return false;
  return FGrid->MemTableSupport() && FGrid->GetDataLink()->GetActive();
}

void TVAZideRuDataGroupsEh::RebuildActiveGroupLevels() {
  TGridDataGroupsEh::RebuildActiveGroupLevels();
  // The hot title and button indexes point into the old active-level list, so they are reset to
  // none.
  FHotTitleIndex = -1;
  FHotButtonIndex = -1;
  if (FGrid && FGrid->GetDataLink()->GetActive()) FGrid->DoSortMarkingChanged();
}

void TVAZideRuDataGroupsEh::ResortActiveLevel(int index, TSortOrderEh order) {
  TGridDataGroupsEh::ResortActiveLevel(index, order);
  if (FGrid && FGrid->GetDataLink()->GetActive()) FGrid->DoSortMarkingChanged();
}

void TVAZideRuDataGroupsEh::DrawFormatChanged() {
  TGridDataGroupsEh::DrawFormatChanged();
  if (!FGrid) return;
  // Every node, groups and records alike, is marked stale in depth-first order before the grid
  // recomputes all data row heights.
  for (TGroupDataTreeNodeEh* n = FGroupDataTree->GetFirstNode(); n; n = FGroupDataTree->GetNextNode(n))
    n->RowDataChanged();
  FGrid->UpdateAllDataRowHeights();
}

void TVAZideRuDataGroupsEh::ResetGroupLevelNames() {
  for (int i = 0; i < FGroupLevels->GetCount(); i++) GetLevel(i)->ResetColumnName();
}

// When grouping cannot work, the tree is emptied and the flat list rebuilt from it, so the grid
// shows its plain rows with no group indent.
void TVAZideRuDataGroupsEh::StopUnlessWorking() {
  if (IsGroupingWorks()) return;
  // Plain rows again: no group rows, no indent.
  FGroupDataTree->Clear();
  FGroupDataTree->RebuildFlatVisibleList();
  FGrid->SetGroupIndentWidth(0);
}

void TVAZideRuDataGroupsEh::ActiveChanged() {
  if (!FGrid) return;
  // Only at design time, outside loading, does switching grouping on over an active dataset
  // without MemTableSupport show a message; grouping then stays stopped.
  if (FGrid->InState(csDesigning) && !FGrid->IsLoading() && FActive && FGrid->GetDataLink()->GetActive() &&
      !FGrid->MemTableSupport())
    ShowMessage(String::fromUtf8(kSDataSetNotMemTableForGroupingEh));
  StopUnlessWorking();
  FGrid->LinkActive(FGrid->GetDataLink()->GetActive());
  FGrid->GroupPanelVisibleChanged();
  if (FGrid->OnActiveGroupingStructChanged) FGrid->OnActiveGroupingStructChanged(FGrid);
}

void TVAZideRuDataGroupsEh::ActiveGroupingStructChanged() {
  if (!FGrid) return;
  StopUnlessWorking();
  // Row -1 with mtViewDataChangedEh makes the grid treat the whole view as changed and read it
  // again under the new levels.
  FGrid->MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  FGrid->GroupPanelVisibleChanged();
  if (FGrid->OnActiveGroupingStructChanged) FGrid->OnActiveGroupingStructChanged(FGrid);
}

// ---- the grid's side ----

void TCustomVAZideRu::CMFontChanged(TMessage& message) {
  // Layout is bracketed so the font change and the grouping's follow-up are laid out once; Finally
  // ends the layout even if a step throws.
  BeginLayout();
  auto end = Finally([&] { EndLayout(); });
  TCustomGridEh::CMFontChanged(message);
  FDataGrouping->ParentFontColorChanged();
}

void TCustomVAZideRu::CMColorChanged(TMessage& message) {
  TCustomGridEh::CMColorChanged(message);
  FDataGrouping->ParentFontColorChanged();
}

int TCustomVAZideRu::CalcHeightForGroupNode(TGroupDataTreeNodeEh* node) {
  TGridDataGroupLevelEh* level = node->DataGroupLevel;
  TCanvas* c = GetCanvas();
  TFont saved;
  saved.Assign(c->GetFont());
  auto restore = Finally([&] { c->GetFont()->Assign(&saved); });
  if (level) c->GetFont()->Assign(level->GetFont());
  const int text = c->TextHeight(QStringLiteral("Wg"));
  if (HandleAllocated() && level && (level->GetRowHeight() > 0 || level->GetRowLines() > 0))
    return (level->GetRowLines() > 0 ? text * level->GetRowLines() : 0) + level->GetRowHeight();
  // Default: text height plus 1, plus 2 unless flat, plus the grid line width with dgRowLines; 16
  // non-flat with 1-pixel lines gives 20.
  return text + 1 + (GetFlat() ? 0 : 2) + (FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0);
}

TGroupDataTreeNodeEh* TCustomVAZideRu::GroupNodeOfDataRow(int dataRow) const {
  // Data rows map straight onto the flat visible list; null when grouping does not work or the row
  // is outside that list.
  if (!FDataGrouping->IsGroupingWorks()) return nullptr;
  TGridGroupDataTreeEh* tree = FDataGrouping->GetGroupDataTree();
  if (dataRow < 0 || dataRow >= tree->GetVisibleCount()) return nullptr;
  return tree->GetFlatVisibleItem(dataRow);
}
