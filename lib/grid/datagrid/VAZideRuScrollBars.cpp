// The data grid's two scroll-bar settings objects: whether the window's own bar is shown
// (always, never, or while there is something to scroll), whether scrolling moves by pixels,
// and an outside scroll bar control on the form that takes over the scrolling. The grid applies
// the visibility modes each time it sets its scroll ranges.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"

// ---- TVAZideRuScrollBar ----

TVAZideRuScrollBar::~TVAZideRuScrollBar() {
  if (FExtScrollBar && !FExtScrollBar->InState(csDestroying)) FExtScrollBar->WindowProc = nullptr;
  FExtScrollBar = nullptr;
}

TPersistent* TVAZideRuScrollBar::GetOwner() const { return FGrid; }

void TVAZideRuScrollBar::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TVAZideRuScrollBar*>(source);
  if (!s) return TPersistent::Assign(source);
  SetVisible(s->GetVisible());
  FTracking = s->FTracking;
  SetExtScrollBar(s->FExtScrollBar);
}

void TVAZideRuScrollBar::SetVisible(bool value) {
  SetVisibleMode(value ? sbAutoShowEh : sbNeverShowEh);
  UpdateExtScrollBarVisible();
}

void TVAZideRuScrollBar::SetVisibleMode(TScrollBarVisibleModeEh value) {
  if (value == FVisibleMode) return;
  FVisibleMode = value;
  UpdateExtScrollBarVisible();
  if (!FGrid) return;
  if (FKind == sbVertical) FGrid->UpdateScrollBar();
  FGrid->LayoutChanged();
  FGrid->ApplyScrollBarModes();
}

void TVAZideRuScrollBar::SetSmoothStep(bool value) {
  if (value == FSmoothStep) return;
  FSmoothStep = value;
  SmoothStepChanged();
}

void THorzVAZideRuScrollBar::SmoothStepChanged() {
  if (!FGrid) return;
  FGrid->UpdateGridDataWidth();
  FGrid->UpdateScrollRange();
}

void TVertVAZideRuScrollBar::SmoothStepChanged() {
  if (!FGrid) return;
  FGrid->UpdateGridDataHeight();
  FGrid->UpdateScrollRange();
  if (FGrid->HandleAllocated()) FGrid->LayoutChanged();
}

void TVAZideRuScrollBar::UpdateExtScrollBarVisible() {
  if (FExtScrollBar) FExtScrollBar->SetVisible(GetVisible());
}

void TVAZideRuScrollBar::SetExtScrollBar(TScrollBar* value) {
  if (value == FExtScrollBar) return;
  bool design = FGrid && FGrid->InState(csDesigning);
  // A bar whose window procedure was replaced is already driven by another control.
  if (value && !design && value->WindowProc)
    throw Exception(Format(String::fromUtf8(kSScrollBarAttachedEh), {value->GetName()}));
  if (FExtScrollBar && !design) FExtScrollBar->WindowProc = nullptr;
  FExtScrollBar = value;
  if (value) {
    if (FGrid) value->FreeNotification(FGrid);
    if (!design) {
      TScrollBar* bar = value;
      UINT notice = FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL;
      UINT scroll = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
      TCustomVAZideRu* grid = FGrid;
      value->WindowProc = [bar, notice, scroll, grid](TMessage& message) {
        if (message.Msg == notice && grid) grid->Perform(scroll, message.WParam, message.LParam);
        bar->WndProc(message);
      };
    }
    UpdateExtScrollBarVisible();
  }
  if (!FGrid || FGrid->IsDestroying() || !FGrid->HandleAllocated()) return;
  if (FKind == sbVertical) FGrid->UpdateScrollBar();
  FGrid->LayoutChanged();
}

bool TVAZideRuScrollBar::IsScrollBarVisible() {
  if (FExtScrollBar) return FExtScrollBar->GetVisible();
  if (!GetVisible() || !FGrid) return false;
  if (FKind == sbVertical) return true;  // the grid's window always has its vertical bar
  TScrollStyle style = FGrid->GetScrollBars();
  return style == ssHorizontal || style == ssBoth;
}

bool TVAZideRuScrollBar::GetScrollInfo(TScrollInfo& info) {
  if (FExtScrollBar) {
    // The control's own range: a page of 0 counts as a page of one position.
    info.nMin = FExtScrollBar->GetMin();
    info.nMax = FExtScrollBar->GetMax();
    info.nPage = UINT(std::max(0, FExtScrollBar->GetPageSize()));
    info.nPos = FExtScrollBar->GetPosition();
    info.nTrackPos = FExtScrollBar->GetPosition();
    return true;
  }
  if (!FGrid) return false;
  return FGrid->GetScrollInfo(FKind == sbHorizontal ? SB_HORZ : SB_VERT, info);
}

bool TVAZideRuScrollBar::IsScrollBarShowing() {
  switch (FVisibleMode) {
    case sbAlwaysShowEh: return true;
    case sbNeverShowEh: return false;
    case sbAutoShowEh: break;
  }
  TScrollInfo info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  if (!GetScrollInfo(info)) return false;
  // The range holds nMax - nMin + 1 positions; while they are more than one page, at least one
  // step remains. (Comparing the difference itself with the page would hide the bar with one
  // step left.)
  std::int64_t positions = std::int64_t(info.nMax) - info.nMin + 1;
  return info.nMin < info.nMax && positions > std::int64_t(info.nPage);
}

// ---- the grid's side ----

void TCustomVAZideRu::CreateParams(TCreateParams& params) {
  TCustomGridEh::CreateParams(params);
  params.Style |= WS_VSCROLL;
  // A flat 3D grid draws a thin sunken edge of its own instead of the system borders.
  FInnerBorderWidth = 0;
  if (GetFlat() && GetCtl3D()) {
    params.Style &= ~WS_BORDER;
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
    FInnerBorderWidth = GetBorderStyle() == bsSingle ? 1 : 0;
  }
  params.Style |= WS_CLIPCHILDREN;  // the editor and the detail panel are not painted over
}

void TCustomVAZideRu::UpdateScrollRange() {
  TCustomGridEh::UpdateScrollRange();
  ApplyScrollBarModes();
}

void TCustomVAZideRu::ApplyScrollBarModes() {
  if (!HandleAllocated() || FApplyingScrollBarModes || !FVertScrollBar || !FHorzScrollBar) return;
  FApplyingScrollBarModes = true;
  auto done = Finally([&] { FApplyingScrollBarModes = false; });
  TScrollStyle style = GetScrollBars();
  bool show = FVertScrollBar->IsScrollBarShowing();
  if (ScrollBarVisible(SB_VERT) != show) ShowScrollBar(SB_VERT, show);
  if ((style == ssHorizontal || style == ssBoth) && FHorzScrollBar->GetVisibleMode() == sbNeverShowEh &&
      ScrollBarVisible(SB_HORZ))
    ShowScrollBar(SB_HORZ, false);
}
