// Window messages of the data grid that are not keyboard or mouse actions proper: the flat look,
// system and parent colour changes, the Escape key while a record is modified, and the cursor
// shapes over the indicator and the title bottoms when records or columns can be selected.
#include "grid/datagrid/VAZideRu.h"

#include "ui/WinApi.h"

namespace {
// Height of the band at the bottom of a title cell where a click selects the column.
constexpr int kColumnSelectBand = 7;
}  // namespace

void TCustomVAZideRu::FlatChanged() {
  FTitleTextExtraHeight = GetFlat() ? 2 : 4;
  if (HandleAllocated()) RecreateWnd();
  LayoutChanged();
}

void TCustomVAZideRu::PaintNonClient(TCanvas* canvas) {
  TCustomGridEh::PaintNonClient(canvas);
  DrawBorder(canvas);
}

void TCustomVAZideRu::DrawBorder(TCanvas* windowCanvas) {
  if (FInnerBorderWidth == 0) return;
  TRect r = Rect(0, 0, GetWidth(), GetHeight());
  windowCanvas->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  const bool external = FVertScrollBar->GetExtScrollBar() || FHorzScrollBar->GetExtScrollBar();
  if (external || !ScrollBarVisible(SB_VERT) || !ScrollBarVisible(SB_HORZ)) return;
  // The box between the two bars gets a face-coloured line on its left and top.
  const int nc = NonClientLeft(), bar = GetSystemMetrics(SM_CXVSCROLL);
  const int boxLeft = GetWidth() - nc - bar, boxTop = GetHeight() - nc - bar;
  windowCanvas->FillRectColor(Rect(boxLeft - 1, boxTop - 1, boxLeft, GetHeight() - nc), clBtnFace);
  windowCanvas->FillRectColor(Rect(boxLeft - 1, boxTop - 1, GetWidth() - nc, boxTop), clBtnFace);
}

void TCustomVAZideRu::CMSysColorChange(TMessage& message) {
  TCustomGridEh::CMSysColorChange(message);
  ClearButtonsBitmapCache();
}

void TCustomVAZideRu::CMParentColorChanged(TMessage& message) {
  TCustomGridEh::CMParentColorChanged(message);
  if (!GetParentColor()) return;
  FFooterColor = GetColor();
  Invalidate();
}

void TCustomVAZideRu::CMWantSpecialKey(TCMWantSpecialKey& message) {
  TCustomGridEh::CMWantSpecialKey(message);
  TDataSet* ds = GetDataSet();
  if (message.CharCode() == VK_ESCAPE && FDataLink->GetActive() && ds && ds->GetModified()) message.Result = 1;
}

void TCustomVAZideRu::WMSetCursor(TWMSetCursor& message) {
  bool designing = InState(csDesigning);
  if (message.HitTest() != HTCLIENT || designing || !FDataLink->GetActive() ||
      !FOptions.Contains(dgMultiSelect)) {
    TCustomGridEh::WMSetCursor(message);
    return;
  }
  TPoint screenPos(0, 0);
  GetCursorPos(&screenPos);
  TPoint p = ScreenToClient(screenPos);
  TGridCoord cell = MouseCoord(p.X, p.Y);
  TDataSet* ds = GetDataSet();
  TCursor cursor = crDefault;
  bool dataRow = cell.Y >= GetTopDataOffset() && cell.Y < GetRowCount();
  if (cell.X >= 0 && cell.X < FIndicatorOffset && dataRow && ds && ds->GetState() != dsInsert && !ds->IsEmpty() &&
      FAllowedSelections.Contains(gstRecordBookmarks)) {
    cursor = UseRightToLeftAlignment() ? VAZideRuLeftCursor() : VAZideRuRightCursor();
  } else if (cell.X >= FIndicatorOffset && FOptions.Contains(dgTitles) && cell.Y == GetTitleRows() - 1 &&
             !FOptions.Contains(dgRowSelect) && FAllowedSelections.Contains(gstColumns)) {
    TRect r = CellRect(cell.X, cell.Y);
    int band = std::min(kColumnSelectBand, r.Bottom - r.Top);
    if (p.Y >= r.Bottom - band) cursor = VAZideRuDownCursor();
  }
  if (cursor == crDefault) {
    TCustomGridEh::WMSetCursor(message);
    return;
  }
  ::SetCursor(cursor);
  message.Result = 1;
}
