// The group panel above the data grid (its top out-boundary area): one button per active group
// level laid out as a staircase, the prompt while nothing is grouped, a click on a button that
// flips the level's sort order, a button dragged to another place among the levels, and a
// column title dropped into the panel that becomes a new group level.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// The level button's title margin added to its text.
constexpr int kButtonExtra = 3;
// Room of the sort marker on a level button.
constexpr int kMarkerRoom = 16;

}  // namespace

void TCustomVAZideRu::GroupPanelVisibleChanged() {
  TGridOutBoundaryDataEh* outBoundary = OutBoundaryData();
  int indent = 0;
  if (FDataGrouping->GetGroupPanelVisible()) {
    ResetGroupPanel();
    const int count = FDataGrouping->ActiveGroupLevelsCount();
    indent = count > 0 ? FDataGrouping->ActiveGroupLevels(count - 1)->GetGroupPanelRect().Bottom + 5 : 30;
  }
  if (outBoundary->GetTopIndent() != indent) outBoundary->SetTopIndent(indent);
  LayoutChanged();
  Invalidate();
}

void TCustomVAZideRu::ResetGroupPanel() {
  TCanvas* c = GetCanvas();
  TFont saved;
  saved.Assign(c->GetFont());
  auto restore = Finally([&] { c->GetFont()->Assign(&saved); });
  c->GetFont()->Assign(GetFont());
  const int unit = c->TextWidth(QStringLiteral("o"));
  const int gap = unit * 2 / 3;
  TPoint at(unit, gap);
  for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); i++) {
    TGridDataGroupLevelEh* level = FDataGrouping->ActiveGroupLevels(i);
    TColumnEh* column = level->GetColumn();
    c->GetFont()->Assign(column->GetTitle()->GetFont());
    const int height = c->TextHeight(QStringLiteral("Wg")) + FVTitleMargin + kButtonExtra;
    int width = c->TextWidth(column->GetTitle()->GetCaption()) + FVTitleMargin + kButtonExtra + kMarkerRoom;
    if (FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflInTitleFilterEh)
      width += GetFlat() ? FlatButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
    level->SetGroupPanelRect(TRect(at.X, at.Y, at.X + width, at.Y + height));
    at = TPoint(at.X + width + gap, at.Y + height / 2);
  }
}

int TCustomVAZideRu::GroupPanelLevelAt(int x, int y) {
  if (!FDataGrouping->GetGroupPanelVisible()) return -1;
  // The buttons are laid out unmirrored; right to left the panel is painted mirrored.
  if (UseRightToLeftAlignment()) x = GetClientWidth() - 1 - x;
  for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); i++) {
    TRect r = FDataGrouping->ActiveGroupLevels(i)->GetGroupPanelRect();
    InflateRect(r, -1, -1);
    if (PtInRect(r, TPoint(x, y))) return i;
  }
  return -1;
}

void TCustomVAZideRu::DrawTopOutBoundaryData(const TRect& aRect) {
  if (!FDataGrouping->GetGroupPanelVisible()) {
    TCustomGridEh::DrawTopOutBoundaryData(aRect);
    return;
  }
  TCanvas* c = CellCanvas();
  const TColor dark = GridLineColors()->GetDarkColor();
  c->FillRectColor(aRect, ApproximateColor(GetFixedColor(), dark, 85));
  c->FillRectColor(TRect(aRect.Left, aRect.Bottom - 1, aRect.Right, aRect.Bottom), dark);
  const int count = FDataGrouping->ActiveGroupLevelsCount();
  if (count == 0) {
    const int at = aRect.Height() / 6;
    c->GetFont()->Assign(GetFont());
    c->GetFont()->SetColor(cl3DDkShadow);
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(aRect.Left + at, aRect.Top + at, LoadResStringEh(_SGroupingPanelText));
    c->GetBrush()->SetStyle(bsSolid);
    return;
  }
  const int unit = [&] {
    TFont saved;
    saved.Assign(c->GetFont());
    c->GetFont()->Assign(GetFont());
    const int u = c->TextWidth(QStringLiteral("o"));
    c->GetFont()->Assign(&saved);
    return u;
  }();
  const int gap = unit * 2 / 3;
  for (int i = 0; i < count; i++) {
    const TRect r = FDataGrouping->ActiveGroupLevels(i)->GetGroupPanelRect();
    DrawTopOutBoundaryGroupCaption(r, FDataGrouping->ActiveGroupLevels(i));
    if (i + 1 == count) continue;
    // The connector: down from under this button, then right to the next one.
    const int x = r.Right - unit;
    c->FillRectColor(TRect(x, r.Bottom, x + 1, r.Bottom + gap), dark);
    c->FillRectColor(TRect(x, r.Bottom + gap - 1, r.Right + gap, r.Bottom + gap), dark);
  }
}

void TCustomVAZideRu::DrawTopOutBoundaryGroupCaption(const TRect& aRect, TGridDataGroupLevelEh* level) {
  TCanvas* c = CellCanvas();
  TColumnEh* column = level->GetColumn();
  if (!column) return;
  c->GetBrush()->SetColor(GridLineColors()->GetDarkColor());
  c->FrameRect(aRect);
  TRect inner = aRect;
  InflateRect(inner, -1, -1);
  c->FillRectColor(inner, GetColor());
  const int index = level->GetActiveIndex();
  TDBGirdDrawTitleStateEh ts;
  ts.Has3D = FOptionsEh.Contains(dghFixed3D);
  ts.Background = column->GetTitle()->GetColor();
  ts.Caption = column->GetTitle()->GetCaption();
  ts.Down = FVAZideRuState == dgsGroupPanelTitleDown && FDraggedGroupLevel == index && FGroupPanelButtonDown;
  ts.FilterButton = FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflInTitleFilterEh;
  ts.FilterButtonDown = ts.FilterButton && FilterButtonShownDown(column, level);
  ts.SortMarker = level->GetSortOrder() == soAscEh ? smDownEh : smUpEh;
  TFont* font = column->GetTitle()->GetFont();
  ts.FontCharset = font->GetCharset();
  ts.FontColor = font->GetColor();
  ts.FontSize = font->GetSize();
  ts.FontName = font->GetName();
  ts.FontStyle = font->GetStyle();
  TGridDrawState state(gdFixed);
  if (FDataGrouping->GetHotTitleIndex() == index) state.Include(gdHotTrack);
  DrawTitleCellState(column, inner, ts, state);
}

bool TCustomVAZideRu::GroupLevelTitleIsButton(int index) {
  if (InState(csDesigning) || index < 0 || index >= FDataGrouping->ActiveGroupLevelsCount()) return false;
  TColumnEh* column = FDataGrouping->ActiveGroupLevels(index)->GetColumn();
  if (!column) return false;
  bool enabled = column->GetTitle()->GetTitleButton();
  CheckTitleButton(column->GetIndex(), enabled);
  return enabled;
}

void TCustomVAZideRu::GetGroupMoveLineInfo(int x, int, int& insertIndex, int& lineHeight, int& linePos) {
  const bool rightToLeft = UseRightToLeftAlignment();
  if (rightToLeft) x = GetClientWidth() - 1 - x;
  // The line's place comes back in client coordinates, mirrored again right to left.
  auto mirrorBack = Finally([&] {
    if (rightToLeft && lineHeight > 0) linePos = GetClientWidth() - 1 - linePos;
  });
  const int count = FDataGrouping->ActiveGroupLevelsCount();
  insertIndex = count;
  lineHeight = 0;
  linePos = 0;
  TCanvas* c = GetCanvas();
  TFont saved;
  saved.Assign(c->GetFont());
  c->GetFont()->Assign(GetFont());
  const int halfUnit = c->TextWidth(QStringLiteral("o")) / 2;
  c->GetFont()->Assign(&saved);
  for (int i = 0; i < count; i++) {
    const TRect r = FDataGrouping->ActiveGroupLevels(i)->GetGroupPanelRect();
    if ((r.Left + r.Right) / 2 > x) {
      insertIndex = i;
      lineHeight = r.Height();
      linePos = r.Left - halfUnit;
      return;
    }
  }
  if (count > 0) {
    const TRect r = FDataGrouping->ActiveGroupLevels(count - 1)->GetGroupPanelRect();
    lineHeight = r.Height();
    linePos = r.Right + halfUnit;
  }
}

bool TCustomVAZideRu::MouseDownInOutBoundary(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FDataGrouping->GetGroupPanelVisible() || y >= OutBoundaryData()->GetTopIndent()) return false;
  if (button != mbLeft) return true;
  const int index = GroupPanelLevelAt(x, y);
  if (index < 0) return true;
  if (MouseDownInGroupPanelFilterButton(button, index, x, y)) return true;
  FDraggedGroupLevel = index;
  SetMouseCapture(true);
  if (!GroupLevelTitleIsButton(index)) {
    // A level whose title is no button is never clicked: the press starts its move at once.
    StartGroupPanelTitleMovingMode(shift, x, y);
    DragGroupPanelTitleMovingMode(shift, x, y);
    return true;
  }
  // A button shows pressed while the mouse stays on it; moving away further starts the move.
  FVAZideRuState = dgsGroupPanelTitleDown;
  FGroupPanelButtonDown = true;
  Invalidate();
  return true;
}

bool TCustomVAZideRu::GroupPanelMouseMove(TShiftState shift, int x, int y) {
  if (!FDataGrouping->GetGroupPanelVisible()) return false;
  // A move the panel takes over never reaches the grid's hot tracking: the panel's part of it
  // runs here too.
  UpdateGroupPanelHotTitle(x, y);
  const bool inPanel = y >= 0 && y < OutBoundaryData()->GetTopIndent();
  if (FVAZideRuState == dgsGroupPanelTitleDown) {
    FGroupPanelButtonDown = GroupPanelLevelAt(x, y) == FDraggedGroupLevel;
    Invalidate();
    if (std::abs(x - FDownPoint.X) <= 3 && std::abs(y - FDownPoint.Y) <= 3) return true;
    StartGroupPanelTitleMovingMode(shift, x, y);
  }
  if (FVAZideRuState == dgsGroupPanelTitleMoving) {
    DragGroupPanelTitleMovingMode(shift, x, y);
    return true;
  }
  // A column title dragged up from the titles (a row panel's titles move inside the panel).
  if (GetGridState() == gsColMoving && inPanel && !FRowPanel->GetActive()) {
    StartGroupPanelTitleMovingMode(shift, x, y);
    if (FVAZideRuState != dgsGroupPanelTitleMoving) return false;
    DragGroupPanelTitleMovingMode(shift, x, y);
    return true;
  }
  return false;
}

void TCustomVAZideRu::StartGroupPanelTitleMovingMode(TShiftState, int, int) {
  if (GetGridState() == gsColMoving) {
    const int dataCol = RawToDataColumn(GetMoveIndex());
    TColumnEh* column = dataCol >= 0 && dataCol < FColumns->GetCount() ? FColumns->GetColumn(dataCol) : nullptr;
    TGridDataGroupLevelEh* returning = FGroupLevelDraggedOut;
    if (!column) return;
    // A column already grouped stays a column move, unless it is the level dragged out before.
    if (!returning)
      for (TColumnEh* grouped : FDataGrouping->ActiveColumns())
        if (grouped == column) return;
    FGroupLevelDraggedOut = nullptr;
    CancelMode();  // the column move ends without moving anything; the mouse stays captured
    FDraggedGroupLevel = returning ? returning->GetActiveIndex() : -1;
    FGroupPanelDraggedColumn = returning ? nullptr : column;
  }
  FVAZideRuState = dgsGroupPanelTitleMoving;
  FGroupPanelButtonDown = false;
  Invalidate();
}

void TCustomVAZideRu::DragGroupPanelTitleMovingMode(TShiftState, int x, int y) {
  TGridMoveLineEh* line = GetMoveLineEh();
  if (y < 0 || y >= OutBoundaryData()->GetTopIndent()) {
    if (FGroupPanelLineShown) {
      line->Hide();
      FGroupPanelLineShown = false;
    }
    if (!FRowPanel->GetActive()) StartDragOutOfGroupPanel(x, y);
    return;
  }
  int insertIndex = 0, height = 0, pos = 0;
  GetGroupMoveLineInfo(x, y, insertIndex, height, pos);
  const int count = FDataGrouping->ActiveGroupLevelsCount();
  const int top =
      count > 0 ? FDataGrouping->ActiveGroupLevels(std::min(insertIndex, count - 1))->GetGroupPanelRect().Top : 4;
  if (height <= 0) height = OutBoundaryData()->GetTopIndent() - 8;
  if (count == 0) pos = UseRightToLeftAlignment() ? GetClientWidth() - 5 : 4;
  if (FGroupPanelLineShown && line->GetVisible()) {
    line->MoveToFor(this, TPoint(pos, top));
  } else {
    line->StartShow(this, TPoint(pos, top), true, height);
    FGroupPanelLineShown = true;
  }
}

void TCustomVAZideRu::StartDragOutOfGroupPanel(int x, int y) {
  const int index = FDraggedGroupLevel;
  TGridDataGroupLevelEh* level =
      index >= 0 && index < FDataGrouping->ActiveGroupLevelsCount() ? FDataGrouping->ActiveGroupLevels(index) : nullptr;
  TColumnEh* column = level ? level->GetColumn() : FGroupPanelDraggedColumn;
  FVAZideRuState = dgsNormal;
  FDraggedGroupLevel = -1;
  FGroupPanelDraggedColumn = nullptr;
  FGroupPanelButtonDown = false;
  Invalidate();
  if (!column) return;
  // Dropped among the titles a level's column comes back (EndColumnDrag); a column from the
  // titles just moves there.
  TGridDrawInfoEh info;
  CalcDrawInfo(info);
  StartColMoving(column->GetIndex() + FIndicatorOffset, x, info, y);
  if (level && GetGridState() == gsColMoving) FGroupLevelDraggedOut = level;
}

void TCustomVAZideRu::StopGroupPanelTitleMovingMode(TShiftState, int x, int y, bool accept) {
  if (FGroupPanelLineShown) {
    GetMoveLineEh()->Hide();
    FGroupPanelLineShown = false;
  }
  const int index = FDraggedGroupLevel;
  TColumnEh* column = FGroupPanelDraggedColumn;
  if (FVAZideRuState == dgsGroupPanelTitleMoving) FVAZideRuState = dgsNormal;
  FDraggedGroupLevel = -1;
  FGroupPanelDraggedColumn = nullptr;
  FGroupPanelButtonDown = false;
  SetMouseCapture(false);
  Invalidate();
  if (!accept || y < 0 || y >= OutBoundaryData()->GetTopIndent()) return;
  int insertIndex = 0, lineHeight = 0, linePos = 0;
  GetGroupMoveLineInfo(x, y, insertIndex, lineHeight, linePos);
  if (column) {
    AddGroupLevelForColumn(column, insertIndex);
    return;
  }
  if (index < 0 || index >= FDataGrouping->ActiveGroupLevelsCount()) return;
  // Taken out of its place first, a level moved right lands one place earlier.
  if (insertIndex > index) insertIndex--;
  if (insertIndex == index) return;
  TGridDataGroupLevelEh* level = FDataGrouping->ActiveGroupLevels(index);
  const int target = insertIndex < FDataGrouping->ActiveGroupLevelsCount()
                         ? FDataGrouping->ActiveGroupLevels(insertIndex)->GetIndex()
                         : FDataGrouping->GetGroupLevels()->GetCount() - 1;
  level->SetIndex(target);
  GroupPanelVisibleChanged();
}

void TCustomVAZideRu::GroupPanelTitleUp(TMouseButton, TShiftState, int x, int y) {
  const int index = FDraggedGroupLevel;
  const bool pressed = FGroupPanelButtonDown;
  FDraggedGroupLevel = -1;
  FGroupPanelButtonDown = false;
  SetMouseCapture(false);
  auto repaint = Finally([&] { Invalidate(); });
  if (!pressed || index < 0 || index >= FDataGrouping->ActiveGroupLevelsCount() || GroupPanelLevelAt(x, y) != index)
    return;
  TGridDataGroupLevelEh* level = FDataGrouping->ActiveGroupLevels(index);
  if (TColumnEh* column = level->GetColumn()) DoTitleClick(column->GetIndex(), column);
  TGroupDataTreeNodeEh* current = GetCurGroupDataNode();
  level->SetSortOrder(level->GetSortOrder() == soAscEh ? soDescEh : soAscEh);
  if (current) CheckSetCurGroupDataNode(current, false);
}

void TCustomVAZideRu::AddGroupLevelForColumn(TColumnEh* column, int insertIndex) {
  for (TColumnEh* grouped : FDataGrouping->ActiveColumns())
    if (grouped == column) return;
  const int target = insertIndex < FDataGrouping->ActiveGroupLevelsCount()
                         ? FDataGrouping->ActiveGroupLevels(insertIndex)->GetIndex()
                         : FDataGrouping->GetGroupLevels()->GetCount();
  TGridDataGroupLevelsEh* levels = FDataGrouping->GetGroupLevels();
  TGridDataGroupLevelEh* level = static_cast<TGridDataGroupLevelEh*>(levels->Insert(target));
  level->SetColumn(column);
  column->SetVisible(false);
  GroupPanelVisibleChanged();
}

bool TCustomVAZideRu::EndColumnDrag(int& origin, int& destination, const TPoint& mousePt) {
  TGridDataGroupLevelEh* draggedOut = FGroupLevelDraggedOut;
  FGroupLevelDraggedOut = nullptr;
  if (!FDataGrouping->GetGroupPanelVisible() || mousePt.Y < 0 || mousePt.Y >= OutBoundaryData()->GetTopIndent()) {
    const bool result = TCustomGridEh::EndColumnDrag(origin, destination, mousePt);
    if (draggedOut) {
      // A level dragged out of the panel and dropped among the titles: its column comes back.
      if (TColumnEh* column = draggedOut->GetColumn()) column->SetVisible(true);
      delete draggedOut;
    }
    return result;
  }
  // Released over the panel before a move reached it: the title is dropped there all the same.
  const int dataCol = RawToDataColumn(origin);
  if (dataCol < 0 || dataCol >= FColumns->GetCount()) return false;
  int insertIndex = 0, lineHeight = 0, linePos = 0;
  GetGroupMoveLineInfo(mousePt.X, mousePt.Y, insertIndex, lineHeight, linePos);
  AddGroupLevelForColumn(FColumns->GetColumn(dataCol), insertIndex);
  return false;
}
