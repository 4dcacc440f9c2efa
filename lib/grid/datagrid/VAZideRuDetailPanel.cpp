// The data grid's row detail panel: a child control opened under the current row, into which
// a form puts controls of its own. The grid owns one control ("RowDetailData") for its whole
// life and only shows, moves and sizes it; the settings object decides when it may open, the
// grid places it under the current row, paints the plus/minus sign at the left of the first
// column and answers whether a press hits that sign. A move to another record closes it.
#include "grid/datagrid/VAZideRu.h"

#include "classes/Filer.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <algorithm>
#include <cassert>

namespace {
/// Width of the strip that holds the sign in front of the first column.
constexpr int kDetailSignWidth = 18;
}  // namespace

// ---- the settings ----

TPersistent* TRowDetailPanelEh::GetOwner() const { return FGrid; }

void TRowDetailPanelEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TRowDetailPanelEh*>(source);
  if (!s) return TPersistent::Assign(source);
  SetActive(s->FActive);
}

void TRowDetailPanelEh::Changed() {
  if (FGrid) FGrid->UpdateRowDetailPanel();
}

void TRowDetailPanelEh::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (!value) SetVisible(false);
  if (value && FGrid && FGrid->InState(csDesigning) && !FGrid->IsLoading()) SetVisible(true);
  if (!FGrid) return;
  FGrid->UpdateRowDetailPanel();
  FGrid->LayoutChanged();
}

void TRowDetailPanelEh::SetVisible(bool value) {
  if (value == FVisible) return;
  // A grid that does not offer detail panels never opens one, whatever its events say.
  if (value && !FActive) return;
  bool allowed = true;
  if (value) {
    TDataSet* ds = FGrid ? FGrid->GetDataSet() : nullptr;
    allowed = FGrid && FGrid->GetDataLink()->GetActive() && ds && !ds->IsEmpty();
  }
  if (FGrid && !FGrid->IsDestroying()) {
    if (value && FGrid->OnRowDetailPanelShow) FGrid->OnRowDetailPanelShow(FGrid, allowed);
    if (!value && FGrid->OnRowDetailPanelHide) FGrid->OnRowDetailPanelHide(FGrid, allowed);
  }
  if (!allowed) return;
  FVisible = value;
  assert(!FVisible || FActive);
  if (!FGrid) return;
  FGrid->UpdateRowDetailPanel();
  if (FGrid->IsDestroying() || !FGrid->HandleAllocated()) return;
  if (value) {
    // The current row with its panel comes into view: the top row moves down while the row's
    // bottom lies below the client area.
    int row = FGrid->GetRow();
    int top = FGrid->GetTopRow();
    const int line = FGrid->GetGridLineWidth();
    int fixed = 0;
    for (int i = 0; i < FGrid->GetFixedRows(); i++) fixed += FGrid->GetRowHeights(i) + line;
    auto bottomFrom = [&](int first) {
      int y = fixed;
      for (int i = first; i <= row; i++) y += FGrid->GetRowHeights(i) + line;
      return y;
    };
    int wanted = top;
    while (wanted < row && bottomFrom(wanted) > FGrid->GetClientHeight()) wanted++;
    if (wanted > top) FGrid->SetTopRow(wanted);
    FGrid->UpdateRowDetailPanel();
  } else if (FGrid->ViewScroll()) {
    FGrid->MTUpdateTopRow();
  }
}

// The panel lies in a data row: its sizes are a cell's.
void TRowDetailPanelEh::SetWidth(int value) {
  value = ClampCellExtent(value);
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}

void TRowDetailPanelEh::SetHeight(int value) {
  value = ClampCellExtent(value);
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

void TRowDetailPanelEh::SetBevelEdges(TBevelEdges value) {
  if (value == FBevelEdges) return;
  FBevelEdges = value;
  Changed();
}

void TRowDetailPanelEh::SetBevelInner(TBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  Changed();
}

void TRowDetailPanelEh::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  Changed();
}

void TRowDetailPanelEh::SetBevelKind(TBevelKind value) {
  if (value == FBevelKind) return;
  FBevelKind = value;
  Changed();
}

void TRowDetailPanelEh::SetBevelWidth(int value) {
  value = ClampCellExtent(value);
  if (value == FBevelWidth) return;
  FBevelWidth = value;
  Changed();
}

void TRowDetailPanelEh::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  Changed();
}

void TRowDetailPanelEh::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  Changed();
}

TColor TRowDetailPanelEh::GetColor() const { return FParentColor && FGrid ? FGrid->GetColor() : FColor; }

void TRowDetailPanelEh::SetColor(TColor value) {
  FParentColor = false;
  if (value == FColor) return;
  FColor = value;
  Changed();
}

// ---- the control ----

TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* aOwner) : TScrollingWinControl(aOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable});
  SetBounds(GetLeft(), GetTop(), 185, 41);
}

void TRowDetailPanelControlEh::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (HandleAllocated()) RecreateWnd();
}

void TRowDetailPanelControlEh::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  if (FBorderStyle == bsSingle) params.Style |= WS_BORDER;
}

void TRowDetailPanelControlEh::CMCtl3DChanged(TMessage& message) {
  if (FBorderStyle == bsSingle && HandleAllocated()) RecreateWnd();
  TScrollingWinControl::CMCtl3DChanged(message);
}

namespace {
/// Ctrl+Up alone leaves the panel for its grid.
bool IsLeavePanelKey(WORD key, TShiftState shift) {
  return key == VK_UP && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
}
}  // namespace

void TRowDetailPanelControlEh::KeyDown(WORD& key, TShiftState shift) {
  auto* grid = dynamic_cast<TCustomVAZideRu*>(GetParent());
  if (grid && !InState(csDesigning) && IsLeavePanelKey(key, shift)) {
    grid->SetFocus();
    key = 0;
    return;
  }
  TScrollingWinControl::KeyDown(key, shift);
}

void TRowDetailPanelControlEh::Dispatch(TMessage& message) {
  // A key that none of the panel's controls used: Ctrl+Up gives the focus back to the grid.
  if (message.Msg == CM_CHILDKEY) {
    auto* grid = dynamic_cast<TCustomVAZideRu*>(GetParent());
    if (grid && !InState(csDesigning) && IsLeavePanelKey(WORD(message.WParam), KeyboardStateToShiftState())) {
      grid->SetFocus();
      message.Result = 1;
      return;
    }
  }
  TScrollingWinControl::Dispatch(message);
}

// ---- reading the control from a form ----

void TCustomVAZideRu::ReadState(TReader* reader) {
  // The grid makes its control itself: the form's stored one is read into it, never made twice
  // (a second one would also clash by name with the next grid's).
  TCreateComponentEvent saved = reader->OnCreateComponent;
  bool taken = false;
  reader->OnCreateComponent = [&](TReader* r, const String& className, TComponent*& component) {
    if (!taken && !component && FRowDetailPanelControl &&
        className == QLatin1String(TRowDetailPanelControlEh::staticMetaObject.className())) {
      component = FRowDetailPanelControl;
      taken = true;
      return;
    }
    if (saved) saved(r, className, component);
  };
  // An inherited form names the control its ancestor stored: that is the grid's own one too.
  auto savedAncestorNotFound = reader->OnAncestorNotFound;
  reader->OnAncestorNotFound = [&](TReader* r, const String& name, const String& className, TComponent*& component) {
    if (!component && FRowDetailPanelControl && r->GetRoot() && name == QLatin1String("RowDetailData")) {
      component = FRowDetailPanelControl;
      return;
    }
    if (savedAncestorNotFound) savedAncestorNotFound(r, name, className, component);
  };
  auto restore = Finally([&] {
    reader->OnCreateComponent = saved;
    reader->OnAncestorNotFound = savedAncestorNotFound;
  });
  TCustomGridEh::ReadState(reader);
  assert(!FRowDetailPanelControl || FRowDetailPanelControl->GetOwner() == this);
}

// ---- placing the control ----

void TCustomVAZideRu::UpdateRowDetailPanel() {
  if (!HandleAllocated() || !FRowDetailPanelControl) return;
  TRowDetailPanelEh* panel = FRowDetailPanel.get();
  const int row = GetRow();
  const int dataRow = row - GetTopDataOffset();
  const bool rowInView = row >= GetTopRow() && row <= GetTopRow() + GetVisibleRowCount();
  const bool show = panel->GetActive() && (panel->GetVisible() || InState(csDesigning)) && rowInView &&
                    dataRow >= 0 && row < GetRowCount();
  if (show) {
    const int firstCol = GetFixedCols() > FIndicatorOffset ? FIndicatorOffset : GetLeftCol();
    TRect rowRect = CellRect(firstCol, row);
    rowRect.Bottom = rowRect.Top + CalcRowDataRowHeight(dataRow);
    const int client = GetClientWidth();
    // The panel starts after the current record's tree boxes, the group indent and the sign, so
    // that the lines going on below the row stay in view.
    const int treeWidth = IsTreeView() ? GetCellTreeElmentsAreaWidth() : 0;
    const int indent = treeWidth + FGroupIndentWidth + kDetailSignWidth;
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    int width = 0;
    if (panel->GetWidth() == 0)
      width = info.Horz.GridBoundary - indent - GetGridLineWidth();
    else
      width = std::min(panel->GetWidth(), client - indent);
    width = std::max(0, width);
    int left = rowRect.Left + indent;
    if (UseRightToLeftAlignment()) {
      const int mirrored = client + treeWidth + FGroupIndentWidth - rowRect.Right + kDetailSignWidth;
      left = client - mirrored - width;
    }
    const int top = rowRect.Bottom;
    const int height = std::max(0, top + panel->GetHeight() <= GetClientHeight() ? panel->GetHeight()
                                                                                  : GetClientHeight() - top);
    FRowDetailPanelControl->SetBounds(left, top, width, height);
    FRowDetailPanelControl->SetBevelEdges(panel->GetBevelEdges());
    FRowDetailPanelControl->SetBevelInner(panel->GetBevelInner());
    FRowDetailPanelControl->SetBevelOuter(panel->GetBevelOuter());
    FRowDetailPanelControl->SetBevelKind(panel->GetBevelKind());
    FRowDetailPanelControl->SetBevelWidth(panel->GetBevelWidth());
    FRowDetailPanelControl->SetBorderStyle(panel->GetBorderStyle());
    FRowDetailPanelControl->SetColor(panel->GetColor());
    FRowDetailPanelControl->SetVisible(true);
  } else {
    FRowDetailPanelControl->SetVisible(false);
    if (InState(csDesigning) && !panel->GetActive()) FRowDetailPanelControl->SetBounds(0, 0, 0, 0);
  }
  if (dataRow < 0 || row >= GetRowCount()) return;
  // A closed panel on a grid whose rows all share one height gives the row that height back.
  if (RowsMayDifferInHeight())
    UpdateDataRowHeight(dataRow);
  else if (GetRowHeights(row) != FStdDefaultRowHeight)
    SetRowHeights(row, FStdDefaultRowHeight);
}

bool TCustomVAZideRu::RowHaveDetailPanel() {
  bool has = FRowDetailPanel->GetActive();
  if (has && OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
  return has;
}

// ---- the sign ----

int TCustomVAZideRu::DrawDetailPanelSign(int, int dataRow, bool, const TRect& aRect, TGridDrawState) {
  if (!FRowDetailPanel->GetActive()) return 0;
  TCanvas* c = CellCanvas();
  const TColor savedBrush = c->GetBrush()->GetColor();
  auto restore = Finally([&] { c->GetBrush()->SetColor(savedBrush); });
  c->GetBrush()->SetColor(GetColor());
  // Right to left the canvas is mirrored: the cell's left is its reading start there too.
  TRect strip = aRect;
  strip.Right = std::min(aRect.Right, aRect.Left + kDetailSignWidth);
  c->FillRect(strip);
  const bool open = FRowDetailPanel->GetVisible() && IsCurrentRow(dataRow);
  // The dots of neighbouring rows line up: the phase follows the row height and the top row.
  const bool backDot = (aRect.Height() % 2 == 1) && (GetTopRow() % 2 == 1);
  DrawTreeElement(c, strip, open ? tehMinus : tehPlus, backDot, 1, 1, UseRightToLeftAlignment());
  return kDetailSignWidth;
}

bool TCustomVAZideRu::CheckMouseDownInRowDetailSign(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FRowDetailPanel->GetActive() || !FDataLink->GetActive()) return false;
  TGridCoord cell = MouseCoord(x, y);
  if (cell.X < FIndicatorOffset || cell.Y < GetTopDataOffset() || cell.Y >= GetRowCount()) return false;
  TRect cellRect = CellRect(cell.X, cell.Y);
  TColumnEh* column = nullptr;
  if (FRowPanel->GetActive()) {
    TPoint inPanel(x - cellRect.Left, y - cellRect.Top);
    column = GetColumnInRowPanelAtPos(inPanel, false);
    if (!column) return false;
    const TRowPanelCellEh& pc = column->GetRowPanelCell();
    cellRect = TRect(cellRect.Left + pc.DataLeft, cellRect.Top + pc.CellTop,
                     cellRect.Left + pc.DataLeft + pc.DataWidth, cellRect.Top + pc.CellTop + pc.CellHeight);
  } else {
    int dataCol = RawToDataColumn(cell.X);
    if (dataCol < 0 || dataCol >= FColumns->GetCount()) return false;
    column = FColumns->GetColumn(dataCol);
  }
  const int dataRow = cell.Y - GetTopDataOffset();
  InstantReadRecordEnter(dataRow);
  auto leave = Finally([&] { InstantReadRecordLeave(); });
  return CheckDataCellMouseDownInRowDetailSign(button, shift, x - cellRect.Left, y - cellRect.Top, cellRect, column);
}

bool TCustomVAZideRu::CheckDataCellMouseDownInRowDetailSign(TMouseButton, TShiftState, int x, int,
                                                            const TRect& cellRect, TColumnEh* column) {
  if (!RowHaveDetailPanel()) return false;
  if (FVisibleColumns->Count() == 0 || FVisibleColumns->GetColumn(0) != column) return false;
  const int inCell = UseRightToLeftAlignment() ? cellRect.Width() - x : x;
  // The sign follows the record's tree boxes and, outside a row panel, the group indent.
  const int start = (IsTreeView() ? GetCellTreeElmentsAreaWidth() : 0) + (FRowPanel->GetActive() ? 0 : FGroupIndentWidth);
  return inCell >= start && inCell < start + kDetailSignWidth;
}

// ---- moving and editing on the panel's row ----

int TCustomVAZideRu::MoveBy(int distance) {
  if (FDataGrouping->IsGroupingWorks()) return DataGroupsMoveBy(distance);
  if (FDataLink->GetActive() && FRowDetailPanel->GetVisible()) {
    FRowDetailPanel->SetVisible(false);
    // The hide event refused: the record stays where its panel is.
    if (FRowDetailPanel->GetVisible()) return 0;
  }
  return FDataLink->MoveBy(distance);
}

TRect TCustomVAZideRu::CellEditRect(int aCol, int aRow) {
  TRect r = TCustomGridEh::CellEditRect(aCol, aRow);
  // In a row panel the one wide grid column holds every cell: the editor covers the current one.
  if (FRowPanel->GetActive() && aRow >= GetTopDataOffset() && GetCurrentColumn()) {
    const TRowPanelCellEh& cell = GetCurrentColumn()->GetRowPanelCell();
    if (cell.DataWidth > 0 && cell.CellHeight > 0)
      r = TRect(r.Left + cell.DataLeft, r.Top + cell.CellTop, r.Left + cell.DataLeft + cell.DataWidth,
                r.Top + cell.CellTop + cell.CellHeight);
  }
  const bool firstColumn = FVisibleColumns->Count() > 0 && RawToDataColumn(aCol) >= 0 &&
                           RawToDataColumn(aCol) < FColumns->GetCount() &&
                           FColumns->GetColumn(RawToDataColumn(aCol)) == FVisibleColumns->GetColumn(0);
  if (FDataGrouping->IsGroupingWorks() && firstColumn) r.Left += FGroupIndentWidth;
  if (FRowDetailPanel->GetActive() && firstColumn && r.Width() > kDetailSignWidth) {
    if (UseRightToLeftAlignment())
      r.Right -= kDetailSignWidth;
    else
      r.Left += kDetailSignWidth;
  }
  if (FRowDetailPanel->GetVisible() && aRow == GetRow() && aRow >= GetTopDataOffset())
    r.Bottom = std::min(r.Bottom, r.Top + CalcRowDataRowHeight(aRow - GetTopDataOffset()));
  return r;
}
