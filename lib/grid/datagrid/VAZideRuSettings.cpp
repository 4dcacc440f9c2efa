// The settings objects a data grid owns and streams whose behaviour lives in other parts of the
// grid (row panel, row detail panel, in-title filter, indicator title, grouping,
// the column filter), the grid's cell-painting hooks, and the registration
// of the unit's classes for form resources.
#include "grid/datagrid/VAZideRu.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

// ---- settings objects ----

TPersistent* TGridRowPanelEh::GetOwner() const { return FGrid; }
// Nothing happens when the value is unchanged, and a panel with no grid only stores the flag.
// Switching the panel on scrolls the first data column (index GetIndicatorOffset) into the origin
// when the grid has any columns past the indicator. Both switching on and switching off end in
// LayoutChanged so the grid rebuilds its geometry.
void TGridRowPanelEh::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (!FGrid) return;
  // The panel is the grid's one data column: the current column becomes the first data column.
  if (value && FGrid->GetColCount() > FGrid->GetIndicatorOffset()) FGrid->SetOriginCol(FGrid->GetIndicatorOffset());
  FGrid->LayoutChanged();
}
// Only the active flag is taken from another row panel, and it goes through SetActive so the grid
// is laid out again. Any other source falls to TPersistent::Assign.
void TGridRowPanelEh::Assign(TPersistent* source) {
  // Set to nil while a form loads: the panel is switched on, as stored forms expect.
  if (!source && FGrid && FGrid->IsLoading()) return SetActive(true);
  auto* s = dynamic_cast<TGridRowPanelEh*>(source);
  if (!s) return TPersistent::Assign(source);
  SetActive(s->FActive);
}

TPersistent* TSTVAZideRuFilter::GetOwner() const { return FGrid; }
// A real change of location triggers LayoutChanged, which moves the filter between under-title and
// in-title placement; a repeated value costs nothing.
void TSTVAZideRuFilter::SetLocation(TSTFilterLocationEh value) {
  if (value == FLocation) return;
  FLocation = value;
  if (FGrid) FGrid->LayoutChanged();
}
// Hiding stops any filter edit before the relayout so no editor is left over a row that is gone.
// The editor is invalidated only when the window handle exists, so a grid without a handle only
// stores the flag and lays out.
void TSTVAZideRuFilter::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  if (!FGrid) return;
  if (!value) FGrid->StopEditFilter();
  FGrid->LayoutChanged();
  if (FGrid->HandleAllocated()) FGrid->InvalidateEditor();
}
// FLocal is copied as a plain field, while visibility goes through SetVisible so that hiding stops
// editing and relays out.
void TSTVAZideRuFilter::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TSTVAZideRuFilter*>(source);
  if (!s) return TPersistent::Assign(source);
  FLocal = s->FLocal;
  SetVisible(s->FVisible);
}

TPersistent* TVAZideRuIndicatorTitle::GetOwner() const { return FGrid; }
// The four title settings are copied as plain fields with no notification, so the grid is not
// repainted by Assign itself.
void TVAZideRuIndicatorTitle::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TVAZideRuIndicatorTitle*>(source);
  if (!s) return TPersistent::Assign(source);
  FDropdownMenu = s->FDropdownMenu;
  FShowDropDownSign = s->FShowDropDownSign;
  FTitleButton = s->FTitleButton;
  FUseGlobalMenu = s->FUseGlobalMenu;
}

TPersistent* TSTColumnFilterEh::GetOwner() const { return FColumn; }
// Unlike the grid's filter, there is no equality check: each call notifies the owning column with
// ChangedColumn(false), even when the value is the same.
void TSTColumnFilterEh::SetVisible(bool value) {
  FVisible = value;
  if (FColumn) FColumn->ChangedColumn(false);
}
// All six fields, the visible flag among them, are copied directly, then the column is told once.
// This avoids one notification per property.
void TSTColumnFilterEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TSTColumnFilterEh*>(source);
  if (!s) return TPersistent::Assign(source);
  FDataField = s->FDataField;
  FKeyField = s->FKeyField;
  FListField = s->FListField;
  FListSource = s->FListSource;
  FVisible = s->FVisible;
  FExpressionStr = s->FExpressionStr;
  if (FColumn) FColumn->ChangedColumn(false);
}

// ---- footer values ----

String TCustomVAZideRu::GetFooterValue(int row, TColumnEh* column) {
  // UsedFooter(row) picks the footer this column shows on that footer row, and its value type
  // decides the text.
  TColumnFooterEh* f = column->UsedFooter(row);
  switch (f->GetValueType()) {
    case fvtSum:
    case fvtAvg:
    case fvtCount: {
      // Sum, average and count share one path: a null aggregate gives empty text. Otherwise the
      // format is chosen in order: the footer's own DisplayFormat, then "0" for counts (12.0 shows
      // as "12"), then the numeric field's DisplayFormat, and finally FloatToStr.
      Variant v = f->GetSumValue();
      if (v.IsNull()) return String();
      double d = v.ToDouble();
      if (!f->GetDisplayFormat().isEmpty()) return FormatFloat(f->GetDisplayFormat(), d);
      if (f->GetValueType() == fvtCount) return FormatFloat(QStringLiteral("0"), d);
      TField* fld = column->GetField();
      if (auto* n = dynamic_cast<TNumericField*>(fld); n && !n->GetDisplayFormat().isEmpty())
        return FormatFloat(n->GetDisplayFormat(), d);
      return FloatToStr(d);
    }
    case fvtFieldValue: {
      TDataSet* ds = GetDataSet();
      if (!ds || !FDataLink->GetActive()) return String();
      // An empty footer field name falls back to the column's field. The text comes from the
      // dataset's current record, so it follows the cursor. A closed link or an unknown field
      // gives empty text.
      TField* fld = ds->FindField(f->GetFieldName().isEmpty() ? column->GetFieldName() : f->GetFieldName());
      return fld ? fld->GetDisplayText() : String();
    }
    // Static text is returned as stored, with no formatting.
    case fvtStaticText: return f->GetValue();
    // fvtNon, like any unlisted case, ends in the empty string below.
    case fvtNon: break;
  }
  return String();
}

// ---- registration ----

void RegisterVAZideRuClasses() {
  // The static flag makes a second call return at once, so the static initializer below and any
  // explicit call register the names only once.
  static bool done = false;
  if (done) return;
  done = true;
  // The registrations of the units this grid uses run before this unit's own names.
  RegisterToolCtrlsEhClasses();
  RegisterDBSumLstClasses();
  // TDBGridOption is registered both as single enum names and as set names, so properties of
  // either kind can be streamed by name.
  RegisterEnumNames<TDBGridOption>({"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                                    "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                                    "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"});
  RegisterSetNames<TDBGridOption>({"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                                   "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                                   "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"});
  RegisterSetNames<TVAZideRuOption>(
      {"dghFixed3D", "dghFrozen3D", "dghFooter3D", "dghData3D", "dghResizeWholeRightPart", "dghHighlightFocus",
       "dghClearSelection", "dghFitRowHeightToText", "dghAutoSortMarking", "dghMultiSortMarking", "dghEnterAsTab",
       "dghTraceColSizing", "dghIncSearch", "dghPreferIncSearch", "dghRowHighlight", "dghDblClickOptimizeColWidth",
       "dghDialogFind", "dghRecordMoving", "dghShowRecNo", "dghColumnResize", "dghColumnMove", "dghAutoFitRowHeight",
       "dghHotTrack", "dghExtendVertLines"});
  RegisterSetNames<TVAZideRuAllowedOperation>({"alopInsertEh", "alopUpdateEh", "alopDeleteEh", "alopAppendEh"});
  RegisterSetNames<TVAZideRuSelectionType>({"gstRecordBookmarks", "gstRectangle", "gstColumns", "gstAll", "gstNon"});
  RegisterSetNames<TVAZideRuEditAction>({"geaCutEh", "geaCopyEh", "geaPasteEh", "geaDeleteEh", "geaSelectAllEh"});
  RegisterSetNames<TEditButtonsShowOptionEh>({"sebShowOnlyForCurCellEh", "sebShowOnlyForCurRowEh",
                                              "sebShowOnlyWhenGridActiveEh", "sebShowOnlyWhenDataEditingEh"});
  RegisterEnumNames<TColumnButtonStyleEh>(
      {"cbsAuto", "cbsEllipsis", "cbsNone", "cbsUpDown", "cbsDropDown", "cbsAltUpDown", "cbsAltDropDown"});
  RegisterEnumNames<TSortMarkerEh>({"smNoneEh", "smDownEh", "smUpEh"});
  RegisterSetNames<TDBLookupGridEhOption>(
      {"dlgColumnResizeEh", "dlgColLinesEh", "dlgRowLinesEh", "dlgAutoSortMarkingEh", "dlgMultiSortMarkingEh"});
  RegisterEnumNames<TTextOrientationEh>({"tohHorizontal", "tohVertical"});
  RegisterEnumNames<TFooterValueType>({"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
  RegisterEnumNames<TRowPanelNavigationTypeEh>(
      {"rpntUpToDownPriorityEh", "rpntLeftToRightPriorityEh", "rpntRowToRowEh", "rpntCellToCellEh"});
  RegisterEnumNames<TSTFilterLocationEh>({"stflUnderTitleFilterEh", "stflInTitleFilterEh"});
  RegisterEnumNames<TScrollBarVisibleModeEh>({"sbAlwaysShowEh", "sbNeverShowEh", "sbAutoShowEh"});
  // Event types are registered by their parameter lists, so a streamed handler can be matched to
  // its signature.
  RegisterEventType<TObject*, String&, Variant&, bool&, bool&>();
  RegisterEventType<TObject*, bool, TColCellParamsEh*>();
  RegisterEventType<TCustomVAZideRu*, int&>();
  // The published events' signatures.
  RegisterEventType<TCustomVAZideRu*>();
  RegisterEventType<TCustomVAZideRu*, bool&>();
  RegisterEventType<TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh*, const TRect&, TColCellParamsEh&, bool&>();
  RegisterEventType<TCustomVAZideRu*, TGroupDataTreeNodeEh*, String&>();
  RegisterEventType<TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, TVAZideRuDataHintParams&, bool&>();
  RegisterEventType<TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, int&, bool&>();
  RegisterEventType<TCustomVAZideRu*, TColumnEh*, TStrings*, bool&>();
  RegisterEventType<TCustomGridEh*, TGridCoord, TMouseButton, TShiftState, int, int>();
  RegisterEventType<TObject*, TPopupMenu*&>();
  RegisterEventType<TColumnEh*>();
  RegisterEventType<TObject*, int, TColumnEh*, bool&>();
  RegisterEventType<TObject*, int, TColumnEh*>();
  RegisterEventType<TObject*, TPoint, bool&>();
  RegisterEventType<TObject*, TShiftState, int, TPoint, bool&>();
  RegisterEventType<TObject*, const TRect&, int, TColumnEh*, TGridDrawState>();
  RegisterEventType<TObject*, const TRect&, TField*, TGridDrawState>();
  RegisterEventType<TObject*, int, int, TColumnEh*, const TRect&, TGridDrawState>();
  RegisterEventType<TObject*, TColumnEh*, TFont*, TColor&, TSortMarkerEh&, bool>();
  RegisterEventType<TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState>();
  RegisterEventType<TObject*, int, int, TColumnEh*, TFont*, TColor&, TAlignment&, TGridDrawState, String&>();
  // This signature returns bool and is registered through the result variant.
  RegisterResultEventType<bool, TObject*, TBMListEh*, int, int, bool>();
  // The columns' and the group levels' own events.
  RegisterEventType<TObject*, const String&, bool&>();
  RegisterEventType<TCustomVAZideRu*, TColumnEh*, Variant&>();
  RegisterEventType<TCustomVAZideRu*, TGroupDataTreeNodeEh*, const Variant&, String&>();
  RegisterEventType<TCustomVAZideRu*, TVAZideRuDataGroupLevelEh*, Variant&>();
  // Registering the classes lets form resources create these objects from their class names.
  RegisterClass<TDBGridColumnEh>();
  RegisterClass<THorzVAZideRuScrollBar>();
  RegisterClass<TVertVAZideRuScrollBar>();
  RegisterClass<TColumnFooterEh>();
  RegisterClass<TRowDetailPanelControlEh>();
  RegisterClass<TVAZideRu>();
  RegisterClass<TColumnsWrapper>();
}

namespace {
// The comma expression runs the registration during static initialization and stores true. The
// unnamed namespace keeps the constant private to this unit.
const bool kGvaZideRuRegistered = (RegisterVAZideRuClasses(), true);
}  // namespace
