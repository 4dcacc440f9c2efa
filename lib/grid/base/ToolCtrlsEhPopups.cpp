// Drop-down support: placing a drop-down next to its host inside the monitor's work area,
// swallowing the click that closed a popup, and the recent-values list model of the edits.
#include "grid/base/ToolCtrlsEh.h"

#include "classes/Strings.h"
#include "system/String.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <algorithm>

// ---- placement ----

TPoint AlignDropDownRectInWorkArea(const TRect& hostRect, const TRect& workArea, int& width, int& height,
                                   TDropDownAlign align, TSizeGripChangePosition& vertGrip,
                                   TSizeGripChangePosition& horzGrip) {
  // Chooses below unless only the space above fits; when neither fits, the side with more room
  // wins and a tie stays below. Example: host 680..700, height 200, work area bottom 800: 900 >
  // 800 so it does not fit below, 480 >= top so it goes above at Y = 480.
  bool fitsBelow = hostRect.Bottom + height <= workArea.Bottom;
  bool fitsAbove = hostRect.Top - height >= workArea.Top;
  int roomBelow = workArea.Bottom - hostRect.Bottom, roomAbove = hostRect.Top - workArea.Top;
  bool above = (!fitsBelow && fitsAbove) || (!fitsBelow && !fitsAbove && roomBelow < roomAbove);
  TPoint p;
  if (above) {
    // Neither side fits, so the height is cut to the room on the chosen side and the caller gets
    // the smaller size back through Height.
    if (!fitsAbove) height = roomAbove;
    p.Y = hostRect.Top - height;
    vertGrip = sgcpToTop;
  } else {
    if (!fitsBelow) height = roomBelow;
    p.Y = hostRect.Bottom;
    vertGrip = sgcpToBottom;
  }
  int hostWidth = hostRect.Right - hostRect.Left;
  p.X = hostRect.Left;
  if (align == daRight)
    p.X += hostWidth - width;
  else if (align == daCenter)
    p.X -= (width - hostWidth) / 2;
  // The width is clamped before the edge checks, so shifting the popup back inside the area can
  // always succeed. The grip goes to the side opposite the edge the popup was pushed against.
  int workWidth = workArea.Right - workArea.Left;
  if (width > workWidth) width = workWidth;
  if (p.X + width > workArea.Right) {
    p.X = workArea.Right - width;
    horzGrip = sgcpToLeft;
  } else if (p.X < workArea.Left) {
    p.X = workArea.Left;
    horzGrip = sgcpToRight;
  } else {
    horzGrip = align == daRight ? sgcpToLeft : sgcpToRight;
  }
  return p;
}

// The work area comes from the monitor that holds the host rectangle. The returned point is not
// applied here; the caller moves the popup to it.
TPoint AlignDropDownWindowRect(const TRect& hostRect, TWinControl* dropDown, TDropDownAlign align) {
  InitializeForms();
  TRect work = Screen->MonitorFromRect(hostRect).WorkareaRect;
  int w = dropDown->GetWidth(), h = dropDown->GetHeight();
  TSizeGripChangePosition vg, hg;
  TPoint p = AlignDropDownRectInWorkArea(hostRect, work, w, h, align, vg, hg);
  // The popup is resized only when placement clamped it, and it keeps its current position.
  if (w != dropDown->GetWidth() || h != dropDown->GetHeight())
    dropDown->SetBounds(dropDown->GetLeft(), dropDown->GetTop(), w, h);
  // Sends the vertical change and then the horizontal one, so the grip is mirrored on both axes.
  dropDown->Perform(WM_USER_SIZEGRIP, WPARAM(vg), 0);
  dropDown->Perform(WM_USER_SIZEGRIP, WPARAM(hg), 0);
  return p;
}

TPoint AlignDropDownWindow(TWinControl* host, TWinControl* dropDown, TDropDownAlign align) {
  TPoint tl = host->ClientToScreen(TPoint(0, 0));
  return AlignDropDownWindowRect(TRect(tl.X, tl.Y, tl.X + host->GetWidth(), tl.Y + host->GetHeight()), dropDown,
                                 align);
}

// ---- KillMouseUp ----

namespace {
bool KillMouseUpImpl(TControl* control, bool allowWindowItself) {
  auto* win = dynamic_cast<TWinControl*>(control);
  // A control without its own window is hit-tested in its parent's window.
  TWinControl* wnd = win ? win : control->GetParent();
  if (!wnd) return false;
  TMessage m;
  if (!PeekMessage(&m, wnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) return false;
  // The peek range from button-down to double-click also covers button-up, so any other message
  // found ends the check.
  if (m.Msg != WM_LBUTTONDOWN && m.Msg != WM_LBUTTONDBLCLK) return false;
  TPoint pt(m.XPos(), m.YPos());
  bool hit;
  // For the window itself, the test is against its client rectangle instead of a child lookup.
  if (allowWindowItself && control == wnd) {
    hit = PtInRect(control->GetClientRect(), pt);
  } else {
    hit = wnd->ControlAtPos(pt, false, true) == control;
  }
  if (!hit) return false;
  // Removes only the message type that was peeked, from the same window.
  PeekMessage(&m, wnd, m.Msg, m.Msg, PM_REMOVE);
  return true;
}
}  // namespace

bool KillMouseUp(TControl* control) { return KillMouseUpImpl(control, false); }
// The rectangle is ignored; this overload only lets the window itself count as a hit.
bool KillMouseUp(TControl* control, const TRect&) { return KillMouseUpImpl(control, true); }

// ---- recent-values list ----

TMRUListEh::TMRUListEh(TPersistent* aOwner) : FOwner(aOwner), FItems(std::make_unique<TStringList>()) {}
TMRUListEh::~TMRUListEh() = default;

TStrings* TMRUListEh::GetItems() const { return FItems.get(); }
void TMRUListEh::SetItems(TStrings* value) { FItems->Assign(value); }

void TMRUListEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TMRUListEh*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // Items are copied before the limit, so SetLimit trims the copied list. Rows and case
  // sensitivity are set without events.
  SetActive(src->FActive);
  FItems->Assign(src->FItems.get());
  SetLimit(src->FLimit);
  FRows = src->FRows;
  FCaseSensitive = src->FCaseSensitive;
}

void TMRUListEh::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (OnActiveChanged) OnActiveChanged(this);
}

// Deletes from index 0, the oldest entries. A negative limit acts as zero and empties the list;
// limit 3 with 5 items drops the first two.
void TMRUListEh::TrimToLimit() {
  while (FItems->GetCount() > std::max(0, FLimit)) FItems->Delete(0);
}

void TMRUListEh::SetLimit(int value) {
  FLimit = value;
  TrimToLimit();
}

// Blank or all-whitespace input is ignored. A value that is already present moves to the end (the
// newest slot), so the count does not grow.
void TMRUListEh::Add(const String& s) {
  if (Trim(s).isEmpty()) return;
  for (int i = 0; i < FItems->GetCount(); ++i) {
    bool same = FCaseSensitive ? FItems->Strings(i) == s : AnsiCompareText(FItems->Strings(i), s) == 0;
    if (same) {
      FItems->Move(i, FItems->GetCount() - 1);
      return;
    }
  }
  FItems->Add(s);
  TrimToLimit();
}

bool TMRUListEh::FilterItemsTo(TStrings* dest, const String& text) {
  dest->BeginUpdate();
  dest->Clear();
  bool completed = true;
  int n = int(text.length());
  for (int i = 0; i < FItems->GetCount(); ++i) {
    String entry = FItems->Strings(i);
    // Prefix match: empty text gives empty heads and every item is accepted.
    String head = entry.left(n);
    bool accept = FCaseSensitive ? AnsiCompareStr(head, text) == 0 : AnsiCompareText(head, text) == 0;
    if (OnFilterItem) OnFilterItem(this, accept);
    if (accept) dest->Add(entry);
    // The key queue is checked at item 0 and then every 100 items. Stopping leaves Dest with the
    // matches found so far and returns false.
    if (i % 100 == 0 && CancelIfKeyInQueue) {
      bool waiting = KeyInQueue ? KeyInQueue() : [] {
        TMessage m;
        return PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
      }();
      if (waiting) {
        completed = false;
        break;
      }
    }
  }
  dest->EndUpdate();
  return completed;
}

void TMRUListEh::DropDown() {
  if (OnSetDropDown) OnSetDropDown(this);
}

void TMRUListEh::CloseUp(bool accept) {
  if (OnSetCloseUp) OnSetCloseUp(this, accept);
}
