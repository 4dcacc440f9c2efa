// The scrolling container: the window's own scroll bars cover the part of the children that
// does not fit the client area, and a scroll moves the children instead of repainting a
// picture. Ranges follow the children (AutoScroll) whenever they are aligned or the window
// changes size.
#include "ui/ScrollingWinControl.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "system/ValueLimits.h"
#include "ui/Messages.h"

#include <algorithm>

// ---- one scroll bar ----

TPersistent* TControlScrollBar::GetOwner() const { return FControl; }

// A source of another type goes to the base Assign. Range is applied before Position, so the
// copied position is clamped against the new range. Both go through their setters, so the window
// bar and the children follow.
void TControlScrollBar::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TControlScrollBar*>(source);
  if (!s) return TPersistent::Assign(source);
  FIncrement = s->FIncrement;
  FTracking = s->FTracking;
  FVisible = s->FVisible;
  SetRange(s->FRange);
  SetPosition(s->FPosition);
}

int TControlScrollBar::ControlExtent() const {
  TRect r = FControl->GetClientRect();
  return FHorizontal ? r.Width() : r.Height();
}

// Example: range 500 with a client extent of 300 gives 200. A range of 200 gives 0, since nothing
// can scroll.
int TControlScrollBar::MaxPosition() const { return std::max(0, FRange - ControlExtent()); }

// The result is at least 1, so a line step always moves.
void TControlScrollBar::SetIncrement(int value) { FIncrement = std::max(1, ClampControlSize(value)); }

void TControlScrollBar::SetRange(int value) {
  FRange = ClampControlSize(value);
  Update();
}

void TControlScrollBar::SetVisible(bool value) {
  FVisible = value;
  Update();
}

// delta is the old position minus the new one. Going from 0 to 50 gives -50, and the children move
// 50 pixels left or up. An unchanged clamped value returns early without scrolling.
void TControlScrollBar::SetPosition(int value) {
  value = std::clamp(value, 0, MaxPosition());
  if (value == FPosition) return;
  int delta = FPosition - value;
  FPosition = value;
  if (FHorizontal)
    FControl->ScrollBy(delta, 0);
  else
    FControl->ScrollBy(0, delta);
  Update();
}

// Does nothing until the window handle exists.
void TControlScrollBar::Update() {
  if (!FControl->HandleAllocated()) return;
  int bar = FHorizontal ? SB_HORZ : SB_VERT;
  bool needed = FVisible && FRange > ControlExtent();
  // Content that fits again scrolls back to its place before the bar goes.
  if (!needed && FPosition != 0) {
    int delta = FPosition;
    FPosition = 0;
    if (FHorizontal)
      FControl->ScrollBy(delta, 0);
    else
      FControl->ScrollBy(0, delta);
  }
  // With range 500 and client 300, nMax is 499 and nPage is 300. The thumb then spans positions 0
  // to 200, matching MaxPosition. An unneeded bar gets 0 for both.
  TScrollInfo info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = needed ? FRange - 1 : 0;
  info.nPage = needed ? UINT(ControlExtent()) : 0;
  info.nPos = FPosition;
  FControl->SetScrollInfo(bar, info, true);
  FShown = needed;
}

void TControlScrollBar::ScrollMessage(int code, int pos) {
  // A page is nine tenths of the client extent: 300 gives 270. It is at least 1, so an empty
  // client still moves.
  int page = std::max(1, ControlExtent() * 9 / 10);
  switch (code) {
    case SB_LINEUP: SetPosition(FPosition - FIncrement); break;
    case SB_LINEDOWN: SetPosition(FPosition + FIncrement); break;
    case SB_PAGEUP: SetPosition(FPosition - page); break;
    case SB_PAGEDOWN: SetPosition(FPosition + page); break;
    case SB_THUMBPOSITION: SetPosition(pos); break;
    case SB_THUMBTRACK:
      // Dragging the thumb scrolls live only with Tracking. The final SB_THUMBPOSITION always
      // applies.
      if (FTracking) SetPosition(pos);
      break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(MaxPosition()); break;
    default: break;
  }
}

// ---- the control ----

TScrollingWinControl::TScrollingWinControl(TComponent* aOwner)
    : TWinControl(aOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, true)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, false)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool value) {
  if (value == FAutoScroll) return;
  FAutoScroll = value;
  if (value) {
    CalcAutoRange();
    return;
  }
  // Zero ranges make Update hide both bars. If the handle exists, this also scrolls the children
  // back to the origin.
  FHorzScrollBar->SetRange(0);
  FVertScrollBar->SetRange(0);
}

// Each child keeps its size and is shifted by the same offset.
void TScrollingWinControl::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // The children move on purpose: no realign may run meanwhile and pull them back.
  ++FAlignDisabled;
  for (int i = 0; i < GetControlCount(); i++) {
    TControl* c = GetControl(i);
    c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
  }
  --FAlignDisabled;
  // The whole control is repainted after the move.
  Invalidate();
}

// A null control, or one that is not contained, is ignored.
void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control || !ContainsControl(control)) return;
  TRect cr = GetClientRect();
  auto bring = [](TControlScrollBar* bar, int start, int extent, int clientExtent) {
    if (start < 0)
      bar->SetPosition(bar->GetPosition() + start);
    else if (start + extent > clientExtent)
      bar->SetPosition(bar->GetPosition() + std::min(start, start + extent - clientExtent));
  };
  bring(FHorzScrollBar.get(), control->GetLeft(), control->GetWidth(), cr.Width());
  bring(FVertScrollBar.get(), control->GetTop(), control->GetHeight(), cr.Height());
}

void TScrollingWinControl::CalcAutoRange() {
  // FUpdatingBars stops a nested call while the ranges are being set.
  if (!FAutoScroll || FUpdatingBars) return;
  // Both window scroll bars exist from the first range on; each shows only while its range
  // does not fit.
  if (HandleAllocated() && (FParams.Style & (WS_HSCROLL | WS_VSCROLL)) != (WS_HSCROLL | WS_VSCROLL)) {
    FParams.Style |= WS_HSCROLL | WS_VSCROLL;
    ApplyParamsToWidget();
  }
  FUpdatingBars = true;
  int right = 0, bottom = 0;
  for (int i = 0; i < GetControlCount(); i++) {
    TControl* c = GetControl(i);
    // Invisible children do not widen the range. With no visible child, both ranges become 0.
    if (!c->GetVisible()) continue;
    // Child positions are relative to the scrolled view, so adding the position gives content
    // coordinates. Example: left -100, width 400 and position 150 give a right edge of 450.
    right = std::max(right, c->GetLeft() + c->GetWidth() + FHorzScrollBar->GetPosition());
    bottom = std::max(bottom, c->GetTop() + c->GetHeight() + FVertScrollBar->GetPosition());
  }
  FHorzScrollBar->SetRange(right);
  FVertScrollBar->SetRange(bottom);
  FUpdatingBars = false;
}

void TScrollingWinControl::AlignControls(TControl* aControl, TRect& rect) {
  TWinControl::AlignControls(aControl, rect);
  // The range is recomputed after every alignment, because aligned children may have moved or
  // resized.
  CalcAutoRange();
}

void TScrollingWinControl::WMHScroll(TWMHScroll& message) {
  FHorzScrollBar->ScrollMessage(message.ScrollCode(), message.ScrollPos());
}

void TScrollingWinControl::WMVScroll(TWMVScroll& message) {
  FVertScrollBar->ScrollMessage(message.ScrollCode(), message.ScrollPos());
}

void TScrollingWinControl::WMSize(TWMSize& message) {
  TWinControl::WMSize(message);
  // A new client size changes ControlExtent, so whether each bar is needed is recomputed.
  CalcAutoRange();
}

namespace {
// Runs during static initialisation of this file, separately from RegisterUiClasses. The stored
// value only exists to trigger the call.
const bool kScrollingRegistered = [] {
  RegisterSetNames<TBevelEdge>({"beLeft", "beTop", "beRight", "beBottom"});
  RegisterEnumNames<TBevelKind>({"bkNone", "bkTile", "bkSoft", "bkFlat"});
  RegisterClass<TControlScrollBar>();
  RegisterClass<TScrollingWinControl>();
  return true;
}();
}  // namespace
