// The settings objects a data grid owns and streams whose behaviour lives in other parts of the
// grid (row panel, row detail panel, in-title filter, scroll bars, indicator title, grouping,
// the column drop-down box and filter), the grid's cell-painting hooks, and the registration
// of the unit's classes for form resources.
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "grid/VAZideRu.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

// ---- settings objects ----

TPersistent* TGridRowPanelEh::GetOwner() const { return FGrid; }
// The settings setters follow one pattern: an unchanged value returns at once, and only a set
// owned by a grid asks it to relayout.
void TGridRowPanelEh::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (FGrid) FGrid->LayoutChanged();
}
// A source of another class goes to TPersistent::Assign. The value is copied through SetActive, so
// the grid relays out only when Active really changes.
void TGridRowPanelEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridRowPanelEh*>(Source);
  if (!S) return TPersistent::Assign(Source);
  SetActive(S->FActive);
}

TPersistent* TRowDetailPanelEh::GetOwner() const { return FGrid; }
void TRowDetailPanelEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TRowDetailPanelEh*>(Source);
  if (!S) return TPersistent::Assign(Source);
  // The value is copied straight into the field, so no relayout follows.
  FActive = S->FActive;
}

TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* AOwner) : TCustomControl(AOwner) {}

TPersistent* TSTVAZideRuFilter::GetOwner() const { return FGrid; }
void TSTVAZideRuFilter::SetLocation(TSTFilterLocationEh Value) {
  if (Value == FLocation) return;
  FLocation = Value;
  if (FGrid) FGrid->LayoutChanged();
}
void TSTVAZideRuFilter::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FGrid) FGrid->LayoutChanged();
}
void TSTVAZideRuFilter::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSTVAZideRuFilter*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FLocal = S->FLocal;
  // FLocal is copied directly, and visibility goes through its setter so the grid relays out on a
  // change.
  SetVisible(S->FVisible);
}

TPersistent* TVAZideRuScrollBar::GetOwner() const { return FGrid; }
void TVAZideRuScrollBar::SetVisible(bool Value) {
  if (Value == GetVisible()) return;
  // Visibility is stored as a visible mode: true becomes sbAutoShowEh and false becomes
  // sbNeverShowEh, so sbAlwaysShowEh can only be set through SetVisibleMode.
  SetVisibleMode(Value ? sbAutoShowEh : sbNeverShowEh);
}
void TVAZideRuScrollBar::SetSmoothStep(bool Value) {
  if (Value == FSmoothStep) return;
  FSmoothStep = Value;
  // The bar reacts to the new step mode before the grid lays itself out again.
  SmoothStepChanged();
  if (FGrid) FGrid->LayoutChanged();
}
void TVAZideRuScrollBar::SetVisibleMode(TScrollBarVisibleModeEh Value) {
  if (Value == FVisibleMode) return;
  FVisibleMode = Value;
  if (FGrid) FGrid->LayoutChanged();
}
void TVAZideRuScrollBar::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVAZideRuScrollBar*>(Source);
  if (!S) return TPersistent::Assign(Source);
  // Tracking and the external bar are copied without a relayout. The two setters at the end each
  // relay out only if their value changes.
  FTracking = S->FTracking;
  FExtScrollBar = S->FExtScrollBar;
  SetSmoothStep(S->FSmoothStep);
  SetVisibleMode(S->FVisibleMode);
}

TPersistent* TVAZideRuIndicatorTitle::GetOwner() const { return FGrid; }
void TVAZideRuIndicatorTitle::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVAZideRuIndicatorTitle*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FDropdownMenu = S->FDropdownMenu;
  FShowDropDownSign = S->FShowDropDownSign;
  FTitleButton = S->FTitleButton;
  FUseGlobalMenu = S->FUseGlobalMenu;
}

TPersistent* TVAZideRuDataGroupsEh::GetOwner() const { return FGrid; }
void TVAZideRuDataGroupsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TVAZideRuDataGroupsEh*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FActive = S->FActive;
  FGroupPanelVisible = S->FGroupPanelVisible;
}

void TColumnDropDownBoxEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnDropDownBoxEh*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FAutoDrop = S->FAutoDrop;
  FAutoFitColWidths = S->FAutoFitColWidths;
  FRows = S->FRows;
  FWidth = S->FWidth;
  FSizable = S->FSizable;
  FShowTitles = S->FShowTitles;
  FUseMultiTitle = S->FUseMultiTitle;
  FSortLocal = S->FSortLocal;
  FListSource = S->FListSource;
}

TPersistent* TSTColumnFilterEh::GetOwner() const { return FColumn; }
void TSTColumnFilterEh::SetVisible(bool Value) {
  // The column is notified on every call, even when the value is unchanged.
  FVisible = Value;
  if (FColumn) FColumn->ChangedColumn(false);
}
void TSTColumnFilterEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSTColumnFilterEh*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FDataField = S->FDataField;
  FKeyField = S->FKeyField;
  FListField = S->FListField;
  FListSource = S->FListSource;
  FVisible = S->FVisible;
  FExpressionStr = S->FExpressionStr;
  // All fields are copied first, and the column is notified once at the end.
  if (FColumn) FColumn->ChangedColumn(false);
}

// ---- painting hooks ----

void TCustomVAZideRu::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  int TitleRows = GetTitleRows();
  // The order of the checks matters. Footer rows, at GetRowCount() and beyond, come first, even in
  // the indicator column; then indicator columns; then title rows; then sub-title rows up to the
  // data offset; then data. Example: with 12 rows, 1 title row and offset 2, row 12 is footer 0,
  // row 1 is a sub-title and row 5 is data row 3.
  if (ARow >= GetRowCount()) {
    DrawFooterCell(RawToDataColumn(ACol), ARow - GetRowCount(), ARect, AState);
    return;
  }
  if (ACol < FIndicatorOffset) {
    DrawIndicatorCell(ACol, ARow, ARect, AState);
    return;
  }
  if (ARow < TitleRows) {
    DrawTitleCell(ACol, ARow, ARect, AState);
    return;
  }
  if (ARow < GetTopDataOffset()) {
    DrawSubTitleCell(ACol, ARow, ARect, AState);
    return;
  }
  DrawDataCell(ACol, ARow, ARect, AState);
}

// The plain look below stands until the painting part of the grid overrides these hooks: each
// cell is filled and shows its text on one line.
namespace {
// Fills the cell with Back, then draws the text on one line, vertically centred and 2 pixels in
// from the left. DT_NOPREFIX shows '&' literally.
void PlainCell(TCanvas* C, const TRect& R, TColor Back, const String& Text) {
  C->GetBrush()->SetColor(Back);
  C->FillRect(R);
  TRect T = R;
  T.Left += 2;
  C->DrawText(Text, T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
}  // namespace

void TCustomVAZideRu::DrawDataCell(int ACol, int ARow, const TRect& ARect, TGridDrawState) {
  int DataCol = RawToDataColumn(ACol);
  TColumnEh* Col = (DataCol >= 0 && DataCol < FColumns->GetCount()) ? FColumns->GetColumn(DataCol) : nullptr;
  TCanvas* C = GetCanvas();
  String Text;
  TColor Back = Col ? Col->GetColor() : GetColor();
  int DataRow = ARow - GetTopDataOffset();
  // Text is read only for an existing column and a row that has a record. The empty row, or rows
  // past the record count, paint as blank cells in the background colour.
  if (Col && FDataLink->GetActive() && DataRow < InstantReadRecordCount()) {
    InstantReadRecordEnter(DataRow);
    auto Leave = Finally([&] { InstantReadRecordLeave(); });
    C->GetFont()->Assign(Col->GetFont());
    Text = Col->DisplayText();
  }
  PlainCell(C, ARect, Back, Text);
}

void TCustomVAZideRu::DrawTitleCell(int ACol, int, const TRect& ARect, TGridDrawState) {
  int DataCol = RawToDataColumn(ACol);
  // Raw columns with no column behind them paint in the title font and the fixed colour, with no
  // caption.
  TColumnEh* Col = (DataCol >= 0 && DataCol < FColumns->GetCount()) ? FColumns->GetColumn(DataCol) : nullptr;
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(Col ? Col->GetTitle()->GetFont() : FTitleFont.get());
  PlainCell(C, ARect, Col ? Col->GetTitle()->GetColor() : GetFixedColor(), Col ? Col->GetTitle()->GetCaption() : String());
}

void TCustomVAZideRu::DrawIndicatorCell(int, int, const TRect& ARect, TGridDrawState) {
  PlainCell(GetCanvas(), ARect, GetFixedColor(), String());
}

void TCustomVAZideRu::DrawSubTitleCell(int, int, const TRect& ARect, TGridDrawState) {
  PlainCell(GetCanvas(), ARect, GetColor(), String());
}

void TCustomVAZideRu::DrawFooterCell(int DataCol, int Row, const TRect& ARect, TGridDrawState) {
  TColumnEh* Col = (DataCol >= 0 && DataCol < FColumns->GetCount()) ? FColumns->GetColumn(DataCol) : nullptr;
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(FFooterFont.get());
  PlainCell(C, ARect, FFooterColor, Col ? GetFooterValue(Row, Col) : String());
}

String TCustomVAZideRu::GetFooterValue(int Row, TColumnEh* Column) {
  // Sum, average and count footers format their value in this order: the footer's DisplayFormat,
  // then whole numbers for counts, then the numeric field's DisplayFormat, then FloatToStr.
  // Example: a count of 12.0 with no format shows "12". A footer without a sum item gives Null and
  // shows nothing.
  TColumnFooterEh* F = Column->UsedFooter(Row);
  switch (F->GetValueType()) {
    case fvtSum:
    case fvtAvg:
    case fvtCount: {
      Variant V = F->GetSumValue();
      if (V.IsNull()) return String();
      double D = V.ToDouble();
      if (!F->GetDisplayFormat().isEmpty()) return FormatFloat(F->GetDisplayFormat(), D);
      if (F->GetValueType() == fvtCount) return FormatFloat(QStringLiteral("0"), D);
      TField* Fld = Column->GetField();
      if (auto* N = dynamic_cast<TNumericField*>(Fld); N && !N->GetDisplayFormat().isEmpty())
        return FormatFloat(N->GetDisplayFormat(), D);
      return FloatToStr(D);
    }
    case fvtFieldValue: {
      TDataSet* DS = GetDataSet();
      if (!DS || !FDataLink->GetActive()) return String();
      // Shows the data set's current record, using the footer's FieldName or, when that is empty,
      // the column's field.
      TField* Fld = DS->FindField(F->GetFieldName().isEmpty() ? Column->GetFieldName() : F->GetFieldName());
      return Fld ? Fld->GetDisplayText() : String();
    }
    case fvtStaticText: return F->GetValue();
    case fvtNon: break;
  }
  return String();
}

// ---- registration ----

void RegisterVAZideRuClasses() {
  // The Done flag turns every later call into a no-op. The units this grid builds on are
  // registered first, then the names used when enum and set values are streamed, then the event
  // signatures and the classes that form resources create.
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterToolCtrlsEhClasses();
  RegisterDBSumLstClasses();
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
  RegisterEnumNames<TTextOrientationEh>({"tohHorizontal", "tohVertical"});
  RegisterEnumNames<TFooterValueType>({"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
  RegisterEnumNames<TRowPanelNavigationTypeEh>(
      {"rpntUpToDownPriorityEh", "rpntLeftToRightPriorityEh", "rpntRowToRowEh", "rpntCellToCellEh"});
  RegisterEnumNames<TSTFilterLocationEh>({"stflUnderTitleFilterEh", "stflInTitleFilterEh"});
  RegisterEnumNames<TScrollBarVisibleModeEh>({"sbAlwaysShowEh", "sbNeverShowEh", "sbAutoShowEh"});
  RegisterEventType<TObject*, String&, Variant&, bool&, bool&>();
  RegisterEventType<TObject*, bool, TColCellParamsEh*>();
  RegisterEventType<TCustomVAZideRu*, int&>();
  RegisterClass<TDBGridColumnEh>();
  RegisterClass<THorzVAZideRuScrollBar>();
  RegisterClass<TVertVAZideRuScrollBar>();
  RegisterClass<TColumnFooterEh>();
  RegisterClass<TRowDetailPanelControlEh>();
  RegisterClass<TVAZideRu>();
  RegisterClass<TColumnsWrapper>();
}

namespace {
// Calling the registration from a static initializer runs it when the unit is loaded. The Done
// flag makes any later explicit call harmless.
const bool GVAZideRuRegistered = (RegisterVAZideRuClasses(), true);
}  // namespace
