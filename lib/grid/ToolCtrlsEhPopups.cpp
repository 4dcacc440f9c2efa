// Drop-down support: placing a drop-down next to its host inside the monitor's work area,
// swallowing the click that closed a popup, and the recent-values list model of the edits.
#include <algorithm>

#include "classes/Strings.h"
#include "grid/ToolCtrlsEh.h"
#include "system/String.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

// ---- placement ----

TPoint AlignDropDownRectInWorkArea(const TRect& HostRect, const TRect& WorkArea, int& Width, int& Height,
                                   TDropDownAlign Align, TSizeGripChangePosition& VertGrip,
                                   TSizeGripChangePosition& HorzGrip) {
  // Both tests use the requested Height. Example: host bottom 700, Height 200 and work-area bottom
  // 800 give 900 > 800, so the drop-down does not fit below.
  bool fitsBelow = HostRect.Bottom + Height <= WorkArea.Bottom;
  bool fitsAbove = HostRect.Top - Height >= WorkArea.Top;
  int roomBelow = WorkArea.Bottom - HostRect.Bottom, roomAbove = HostRect.Top - WorkArea.Top;
  // Below is used unless it fails. Then above is taken if it fits, or if neither side fits and
  // there is strictly more room above. Example: room below 100 and room above 300 with neither
  // fitting opens above, with Height cut to 300. Equal room stays below.
  bool above = (!fitsBelow && fitsAbove) || (!fitsBelow && !fitsAbove && roomBelow < roomAbove);
  TPoint p;
  if (above) {
    // Height is an in/out parameter, so the caller sees the trimmed size and must apply it, as
    // AlignDropDownWindowRect does.
    if (!fitsAbove) Height = roomAbove;
    p.Y = HostRect.Top - Height;
    VertGrip = sgcpToTop;
  } else {
    if (!fitsBelow) Height = roomBelow;
    p.Y = HostRect.Bottom;
    VertGrip = sgcpToBottom;
  }
  int hostWidth = HostRect.Right - HostRect.Left;
  p.X = HostRect.Left;
  // daRight lines up the right edges and daCenter centres with integer division. Example: host
  // width 100 and Width 160 give p.X = HostRect.Left - 30.
  if (Align == daRight)
    p.X += hostWidth - Width;
  else if (Align == daCenter)
    p.X -= (Width - hostWidth) / 2;
  int workWidth = WorkArea.Right - WorkArea.Left;
  // The width is clamped before the shift below, so pushing the drop-down back from the right edge
  // can never move its left edge out of the work area.
  if (Width > workWidth) Width = workWidth;
  // A drop-down pushed back from the right edge reports sgcpToLeft, and one pushed from the left
  // edge reports sgcpToRight. When it fits, the grip side follows the alignment.
  if (p.X + Width > WorkArea.Right) {
    p.X = WorkArea.Right - Width;
    HorzGrip = sgcpToLeft;
  } else if (p.X < WorkArea.Left) {
    p.X = WorkArea.Left;
    HorzGrip = sgcpToRight;
  } else {
    HorzGrip = Align == daRight ? sgcpToLeft : sgcpToRight;
  }
  return p;
}

// Uses the work area of the monitor that holds the host rectangle. Only a changed size is written
// back, and the current left and top are kept. The caller moves the window to the returned point.
// The vertical grip change is sent before the horizontal one, each as the WPARAM of
// WM_USER_SIZEGRIP.
TPoint AlignDropDownWindowRect(const TRect& HostRect, TWinControl* DropDown, TDropDownAlign Align) {
  // Screen is read on the next line, so the forms layer is initialised first.
  InitializeForms();
  TRect work = Screen->MonitorFromRect(HostRect).WorkareaRect;
  int w = DropDown->GetWidth(), h = DropDown->GetHeight();
  TSizeGripChangePosition vg, hg;
  TPoint p = AlignDropDownRectInWorkArea(HostRect, work, w, h, Align, vg, hg);
  if (w != DropDown->GetWidth() || h != DropDown->GetHeight())
    DropDown->SetBounds(DropDown->GetLeft(), DropDown->GetTop(), w, h);
  DropDown->Perform(WM_USER_SIZEGRIP, WPARAM(vg), 0);
  DropDown->Perform(WM_USER_SIZEGRIP, WPARAM(hg), 0);
  return p;
}

TPoint AlignDropDownWindow(TWinControl* Host, TWinControl* DropDown, TDropDownAlign Align) {
  // The host rectangle starts at the client origin in screen coordinates but takes the control's
  // full width and height.
  TPoint tl = Host->ClientToScreen(TPoint(0, 0));
  return AlignDropDownWindowRect(TRect(tl.X, tl.Y, tl.X + Host->GetWidth(), tl.Y + Host->GetHeight()), DropDown,
                                 Align);
}

// ---- KillMouseUp ----

namespace {
// Peeks, without removing it, at the first pending left-button down or double click queued for the
// control itself when it is windowed, or else for its parent. A control with neither gets false.
// Only a click that lands on Control is swallowed, and only that one message is removed.
bool KillMouseUpImpl(TControl* Control, bool AllowWindowItself) {
  auto* win = dynamic_cast<TWinControl*>(Control);
  TWinControl* wnd = win ? win : Control->GetParent();
  if (!wnd) return false;
  TMessage m;
  if (!PeekMessage(&m, wnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) return false;
  // The filter range also spans WM_LBUTTONUP, which lies between the two, so the message kind is
  // checked again here.
  if (m.Msg != WM_LBUTTONDOWN && m.Msg != WM_LBUTTONDBLCLK) return false;
  TPoint pt(m.XPos(), m.YPos());
  bool hit;
  // With AllowWindowItself, a windowed control matches by its own client rectangle. Otherwise the
  // child at the point must be Control itself, so a click on another child of the same parent is
  // left in the queue.
  if (AllowWindowItself && Control == wnd) {
    hit = PtInRect(Control->GetClientRect(), pt);
  } else {
    hit = wnd->ControlAtPos(pt, false, true) == Control;
  }
  if (!hit) return false;
  PeekMessage(&m, wnd, m.Msg, m.Msg, PM_REMOVE);
  return true;
}
}  // namespace

bool KillMouseUp(TControl* Control) { return KillMouseUpImpl(Control, false); }
bool KillMouseUp(TControl* Control, const TRect&) { return KillMouseUpImpl(Control, true); }

// ---- recent-values list ----

TMRUListEh::TMRUListEh(TPersistent* AOwner) : owner_(AOwner), items_(std::make_unique<TStringList>()) {}
TMRUListEh::~TMRUListEh() = default;

TStrings* TMRUListEh::GetItems() const { return items_.get(); }
void TMRUListEh::SetItems(TStrings* Value) { items_->Assign(Value); }

// Copies from another recent-values list, and any other source goes to the base class. SetActive
// runs so OnActiveChanged fires on a change. The items are copied before SetLimit, so the new
// limit trims the copied entries.
void TMRUListEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TMRUListEh*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(src->active_);
  items_->Assign(src->items_.get());
  SetLimit(src->limit_);
  rows_ = src->rows_;
  caseSensitive_ = src->caseSensitive_;
}

void TMRUListEh::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (OnActiveChanged) OnActiveChanged(this);
}

// Deletes from the front, where the oldest entries sit, and a negative limit counts as zero.
// Example: limit 3 with 5 entries deletes index 0 twice.
void TMRUListEh::TrimToLimit() {
  while (items_->Count() > std::max(0, limit_)) items_->Delete(0);
}

void TMRUListEh::SetLimit(int Value) {
  limit_ = Value;
  TrimToLimit();
}

// Blank or whitespace-only text is ignored. A repeat, matched with or without case as
// caseSensitive_ says, moves to the end as the newest without growing the list, so it needs no
// trim.
void TMRUListEh::Add(const String& S) {
  if (Trim(S).isEmpty()) return;
  for (int i = 0; i < items_->Count(); ++i) {
    bool same = caseSensitive_ ? items_->Strings(i) == S : AnsiCompareText(items_->Strings(i), S) == 0;
    if (same) {
      items_->Move(i, items_->Count() - 1);
      return;
    }
  }
  items_->Add(S);
  TrimToLimit();
}

// Keeps the entries whose first Text.length() characters match Text, so an empty Text accepts
// every entry, and OnFilterItem may overturn each decision. At i = 0, 100, 200 and so on, with
// CancelIfKeyInQueue set, a pending key (KeyInQueue, or else a queued WM_KEYDOWN) stops the pass:
// Dest keeps the partial list and the result is false.
bool TMRUListEh::FilterItemsTo(TStrings* Dest, const String& Text) {
  Dest->BeginUpdate();
  Dest->Clear();
  bool completed = true;
  int n = int(Text.length());
  for (int i = 0; i < items_->Count(); ++i) {
    String entry = items_->Strings(i);
    String head = entry.left(n);
    bool accept = caseSensitive_ ? AnsiCompareStr(head, Text) == 0 : AnsiCompareText(head, Text) == 0;
    if (OnFilterItem) OnFilterItem(this, accept);
    if (accept) Dest->Add(entry);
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
  Dest->EndUpdate();
  return completed;
}

void TMRUListEh::DropDown() {
  if (OnSetDropDown) OnSetDropDown(this);
}

void TMRUListEh::CloseUp(bool Accept) {
  if (OnSetCloseUp) OnSetCloseUp(this, Accept);
}
