// The data grid's reactions to its window: a resize made during an update, the outside
// horizontal scroll bar, the focus, the parent's font, the dialog keys it wants and its flat
// inner border.
#include <algorithm>

#include "grid/VAZideRu.h"
#include "system/Math.h"
#include "ui/Messages.h"

// ---- size ----

void TCustomVAZideRu::DoAfterSizeChanged() {
  FIndicatorChanged = false;
  const bool indicatorOff = FIndicatorOffset > 0 && GetColWidths(0) != CalcIndicatorColWidth();
  if ((FAutoFitColWidths || indicatorOff) && !InState(csDesigning)) {
    LayoutChanged();
    InvalidateEditor();
  } else {
    UpdateRowCount();
    UpdateScrollBar();
    if (FFilterEditMode) UpdateFilterEdit(false);
  }
  UpdateHorzExtScrollBar();
  if (FRowDetailPanel->GetVisible()) UpdateRowDetailPanel();
}

void TCustomVAZideRu::UpdateHorzExtScrollBar() {
  TScrollBar* bar = FHorzScrollBar ? FHorzScrollBar->GetExtScrollBar() : nullptr;
  if (!bar || !HandleAllocated()) return;
  int max = 0, pos = 0;
  if (IsSmoothHorzScroll()) {
    // Pixel scrolling takes the thumb's position in pixels: the bar counts pixels too.
    max = std::max(0, GetHorzDataExtent() - GetHorzScrollPage());
    pos = std::clamp(GetHorzScrollPos(), 0, max);
  } else {
    TGridDrawInfoEh info;
    CalcDrawInfo(info);
    const int fixed = GetFixedCols();
    const int maxLeft = CalcMaxTopLeft(GridCoord(GetColCount() - 1, GetRowCount() - 1), info).X;
    if (maxLeft > fixed && GetVisibleColCount() + fixed < GetColCount()) {
      max = 127;
      pos = std::clamp(MulDiv(GetLeftCol() - fixed, 127, maxLeft - fixed), 0, 127);
    }
  }
  if (bar->GetMin() == 0 && bar->GetMax() == max && bar->GetPosition() == pos) return;
  bar->SetPageSize(0);
  bar->SetParams(pos, 0, max);
}

void TCustomVAZideRu::WMHScroll(TWMHScroll& message) {
  if (message.ScrollCode() == SB_THUMBTRACK && FHorzScrollBar && FHorzScrollBar->GetTracking()) {
    TWMHScroll position = message;
    position.WParam = WPARAM((message.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION);
    TCustomGridEh::WMHScroll(position);
  } else {
    TCustomGridEh::WMHScroll(message);
  }
  UpdateHorzExtScrollBar();
}
