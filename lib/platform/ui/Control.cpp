// TControl: bounds, look, the message dispatch shared by every control and the mouse and
// click handling of the original's base control.
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/WinApi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
// The single control that holds the mouse capture, shared by every control. It is read through
// GetCaptureControl and changed through SetCaptureControl, except in the destructor, which clears
// it directly.
TControl* g_capture = nullptr;
}

TControl* GetCaptureControl() { return g_capture; }

// Setting the same holder again returns early, so no WM_CAPTURECHANGED goes out for it. The old
// holder is told only after g_capture already names the new one, so a handler that asks
// GetCaptureControl sees the new holder. The new holder gets no message.
void SetCaptureControl(TControl* control) {
  if (g_capture == control) return;
  TControl* old = g_capture;
  g_capture = control;
  if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
}

// The font and the size limits are owned here and die with the control, so the callbacks that
// capture this can never outlive it.
TControl::TControl(TComponent* aOwner)
    : TComponent(aOwner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>(this)) {
  InitializeForms();
  // Every font change goes through FontChanged, which decides whether the control still follows
  // its parent's font.
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
  // New limits apply to the present size at once.
  FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

// The capture is dropped by direct assignment, so no WM_CAPTURECHANGED is sent to a half-destroyed
// control. Removing the control from its parent keeps the parent's list free of a dangling
// pointer.
TControl::~TControl() {
  if (g_capture == this) g_capture = nullptr;
  if (Application) Application->CancelHint();
  if (FParent) FParent->RemoveControl(this);
}

// FSettingParentFont is true only while a parent's font is being copied in. That keeps FParentFont
// set for an inherited font, while a font changed by any other code turns FParentFont off.
// CM_FONTCHANGED is sent in both cases.
void TControl::FontChanged(TObject*) {
  if (!FSettingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// A component that is not a TWinControl, null included, is ignored and leaves the parent as it is.
void TControl::SetParentComponent(TComponent* value) {
  if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

// The self-parent check throws before anything changes. The control leaves its old parent before
// it joins the new one, so it is never in two lists at once. Color and BiDi mode are copied
// without change messages, while the font goes through Assign and so raises CM_FONTCHANGED.
void TControl::SetParent(TWinControl* aParent) {
  if (FParent == aParent) return;
  if (aParent == this) throw EInvalidOperation(SControlParentSelf);
  if (FParent) FParent->RemoveControl(this);
  if (aParent) {
    aParent->InsertControl(this);
    if (FParentFont) {
      FSettingParentFont = true;
      FFont->Assign(aParent->GetFont());
      FSettingParentFont = false;
    }
    if (FParentColor) FColor = aParent->GetColor();
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (FParentBiDiMode) FBiDiMode = aParent->GetBiDiMode();
  }
}

// Clamping first keeps the sums and scaling done later inside int, whatever values the caller
// passes.
void TControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  // Inside the widget toolkit's range: no edge, sum of edges or scaled edge can overflow int.
  ApplyBounds(ClampControlPos(aLeft), ClampControlPos(aTop), ClampControlSize(aWidth), ClampControlSize(aHeight));
}

// Equal bounds return early with no invalidation, no Resize and no realign. The old rectangle is
// invalidated before the fields change and the new one after BoundsChanged, so both the area left
// and the area taken get repainted. For example, a move with an unchanged size skips Resize but
// still repaints both areas and realigns an aligned control.
void TControl::ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  // Again after a control's own sizing, and inside the size limits.
  aLeft = ClampControlPos(aLeft);
  aTop = ClampControlPos(aTop);
  aWidth = ClampControlSize(FConstraints->ConstrainWidth(aWidth));
  aHeight = ClampControlSize(FConstraints->ConstrainHeight(aHeight));
  if (aLeft == FLeft && aTop == FTop && aWidth == FWidth && aHeight == FHeight) return;
  TRect old = GetBoundsRect();
  const bool resized = aWidth != FWidth || aHeight != FHeight;
  FLeft = aLeft;
  FTop = aTop;
  FWidth = aWidth;
  FHeight = aHeight;
  InvalidateRectOnParent(old);
  BoundsChanged();
  InvalidateRectOnParent(GetBoundsRect());
  if (resized && !InState(csLoading)) Resize();
  if (FParent && FAlign != alNone && !InState(csLoading)) FParent->Realign();
}

void TControl::BoundsChanged() {}

TRect TControl::GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int value) { SetWidth(SizeForClient(value, FWidth, GetClientRect().Right)); }
void TControl::SetClientHeight(int value) { SetHeight(SizeForClient(value, FHeight, GetClientRect().Bottom)); }

// The frame, size minus client size, is kept, and the client part is set to the new value. For
// example, a width of 100 with a client width of 96, asked for a client width of 200, gives 200 +
// 100 - 96 = 204. The sum is done in long long so that it cannot overflow before it is clamped.
int TControl::SizeForClient(int client, int size, int clientNow) {
  return ClampControlSize(static_cast<long long>(client) + size - clientNow);
}

// Origins are added up the parent chain. A control with no parent takes its own FLeft and FTop as
// its screen position.
TPoint TControl::GetClientOrigin() const {
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->GetClientOrigin();
  return Point(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
  TPoint o = GetClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  TPoint o = GetClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

// A null aParent means the control's own parent. With no parent at all the point comes back
// unchanged. Going through screen coordinates lets aParent be any ancestor, not just the direct
// parent.
TPoint TControl::ClientToParent(const TPoint& p, TWinControl* aParent) const {
  if (!aParent) aParent = FParent;
  if (!aParent) return p;
  TPoint s = ClientToScreen(p);
  return aParent->ScreenToClient(s);
}

TPoint TControl::ParentToClient(const TPoint& p, TWinControl* aParent) const {
  if (!aParent) aParent = FParent;
  if (!aParent) return p;
  return ScreenToClient(aParent->ClientToScreen(p));
}

void TControl::SetAlign(TAlign value) {
  if (FAlign == value) return;
  FAlign = value;
  if (FParent && !InState(csLoading)) FParent->Realign();
}

// VisibleChanging runs while the old value is still in place. CM_VISIBLECHANGED carries the new
// value in WParam. The parent is repainted and realigned only outside loading.
void TControl::SetVisible(bool value) {
  if (FVisible == value) return;
  VisibleChanging();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value, 0);
  if (FParent && !InState(csLoading)) {
    InvalidateRectOnParent(GetBoundsRect());
    if (FAlign != alNone) FParent->Realign();
  }
}

void TControl::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Setting a color explicitly stops the control from following its parent's color, but only when
// the value actually changes.
void TControl::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  if (value && FParent) ColorChangedByParent(FParent->GetColor());
}

// FParentColor is set again after Perform because a CM_COLORCHANGED handler could clear it, and
// the control must keep following its parent.
void TControl::ColorChangedByParent(TColor c) {
  if (!FParentColor || FColor == c) return;
  FColor = c;
  Perform(CM_COLORCHANGED, 0, 0);
  FParentColor = true;
}

void TControl::SetParentFont(bool value) {
  if (FParentFont == value) return;
  FParentFont = value;
  if (value && FParent) FontChangedByParent(FParent->GetFont());
}

void TControl::FontChangedByParent(TFont* f) {
  if (!FParentFont) return;
  FSettingParentFont = true;
  FFont->Assign(f);
  FSettingParentFont = false;
}

bool TControl::IsCaptionStored() const { return !FText.isEmpty(); }

void TControl::SetText(const String& value) {
  if (FText == value) return;
  FText = value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

// FParentShowHint is cleared even when the value is unchanged. Any explicit set therefore detaches
// the control from its parent's setting.
void TControl::SetShowHint(bool value) {
  FParentShowHint = false;
  if (FShowHint == value) return;
  FShowHint = value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (FParentShowHint == value) return;
  FParentShowHint = value;
  if (value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
  if (FCursor == value) return;
  FCursor = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  if (value) value->FreeNotification(this);
}

// As with ShowHint, any explicit set stops the control from inheriting its parent's BiDi mode,
// even when the mode is unchanged.
void TControl::SetBiDiMode(TBiDiMode value) {
  FParentBiDiMode = false;
  if (FBiDiMode == value) return;
  FBiDiMode = value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool value) {
  if (FParentBiDiMode == value) return;
  FParentBiDiMode = value;
  if (value && FParent) {
    FBiDiMode = FParent->GetBiDiMode();
    Perform(CM_BIDIMODECHANGED, 0, 0);
    FParentBiDiMode = true;
  }
}

// Alignment flips only for bdRightToLeft, while reading is right to left for any mode other than
// bdLeftToRight. The scroll bar flips for the two modes named below.
bool TControl::UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
  return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
}
bool TControl::IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }

// ---- messages ----

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The message passes through WindowProc when one is installed, so a hook sees each Perform
  // before the control's own WndProc does.
  TMessage m(msg, wParam, lParam);
  PerformMessage(m);
  return m.Result;
}

void TControl::PerformMessage(TMessage& message) {
  if (WindowProc)
    WindowProc(message);
  else
    WndProc(message);
}

// Each button message in this range cancels a pending hint. The double-click rewrite relies on
// every button's double-click message lying the same distance past its press message as the left
// button's does. Drag handling runs before Dispatch, and a message it takes never reaches the
// mouse handlers.
void TControl::WndProc(TMessage& message) {
  // Mouse moves keep the hint machinery informed, as the application's hint pump does.
  if (message.Msg == WM_MOUSEMOVE && Application) Application->HintMouseMessage(this, Point(message.XPos(), message.YPos()));
  if (message.Msg >= WM_LBUTTONDOWN && message.Msg <= WM_MBUTTONDBLCLK && Application) Application->CancelHint();
  // A control that takes no double clicks sees the second press of one as a plain press.
  if (!FControlStyle.Contains(csDoubleClicks) &&
      (message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK))
    message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  if (DragMessage(message)) return;
  Dispatch(message);
}

// ---- drag and drop ----

bool TControl::DragMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      FDragStartPos = Point(m.XPos(), m.YPos());
      if (FDragMode != dmAutomatic || GetComponentState().Contains(csDesigning)) return false;
      BeginDrag(false);
      return true;
    case WM_MOUSEMOVE:
      if (!FDragPending) return false;
      if (!(m.Keys() & MK_LBUTTON)) {
        FDragPending = false;
        return false;
      }
      if (std::abs(m.XPos() - FDragStartPos.X) <= FDragThreshold && std::abs(m.YPos() - FDragStartPos.Y) <= FDragThreshold)
        return true;
      StartDragNow();
      return true;
    case WM_LBUTTONUP:
      // Released before the mouse went far enough: no drag.
      if (FDragPending) {
        FDragPending = false;
        SetMouseCapture(false);
      }
      // The release still goes on to the normal handlers, so MouseUp fires after a drag is
      // cancelled.
      return false;
    default: return false;
  }
}

// A call made during a running drag is ignored. A negative threshold selects the default. A
// pending drag captures the mouse, so moves outside the control still arrive here to be measured.
void TControl::BeginDrag(bool immediate, int threshold) {
  if (FDragging) return;
  FDragThreshold = threshold < 0 ? kDefaultDragThreshold : threshold;
  if (immediate) {
    StartDragNow();
    return;
  }
  FDragPending = true;
  SetMouseCapture(true);
}

// OnStartDrag runs before FDragging is set. The guard clears FDragging even if RunDrag throws, and
// OnEndDrag runs after FDragging is already false.
void TControl::StartDragNow() {
  FDragPending = false;
  SetMouseCapture(false);  // the drag loop follows the mouse itself
  TDragObject drag(this);
  DoStartDrag(drag);
  FDragging = true;
  TDragResult result;
  {
    auto done = Finally([&] { FDragging = false; });
    result = RunDrag(drag);
  }
  DoEndDrag(result.Target, result.At.X, result.At.Y);
}

void TControl::DoStartDrag(TDragObject& dragObject) {
  if (OnStartDrag) OnStartDrag(this, &dragObject);
}

void TControl::DoEndDrag(TControl* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

// With no OnDragOver handler, accept is false, so the control refuses every drop.
void TControl::DragOver(TDragObject* source, int x, int y, TDragState state, bool& accept) {
  accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TDragObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

// Any message not listed here goes to DefaultHandler, which does nothing in this class.
void TControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(m); break;
    case WM_LBUTTONUP: WMLButtonUp(m); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(m); break;
    case WM_RBUTTONDOWN: WMRButtonDown(m); break;
    case WM_RBUTTONUP: WMRButtonUp(m); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(m); break;
    case WM_MBUTTONDOWN: WMMButtonDown(m); break;
    case WM_MBUTTONUP: WMMButtonUp(m); break;
    case WM_MOUSEMOVE: WMMouseMove(m); break;
    case WM_MOUSEWHEEL: WMMouseWheel(m); break;
    case WM_CONTEXTMENU: WMContextMenu(m); break;
    case WM_CANCELMODE: WMCancelMode(m); break;
    case CM_MOUSEWHEEL: CMMouseWheel(m); break;
    case CM_MOUSEENTER: CMMouseEnter(m); break;
    case CM_MOUSELEAVE: CMMouseLeave(m); break;
    case CM_HINTSHOW: CMHintShow(m); break;
    case CM_HINTSHOWPAUSE: CMHintShowPause(m); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_TEXTCHANGED: CMTextChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(m); break;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(m); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
    case CM_CANCELMODE: CMCancelMode(m); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(m); break;
    case CM_CHANGED: CMChanged(m); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::DefaultHandler(TMessage&) {}

// The active control gets CM_CANCELMODE with this as LParam, even when the active control is this
// one. Only the left button captures the mouse, and only under csCaptureMouse.
void TControl::MouseButtonDown(TMessage& m, TMouseButton button) {
  // As on the original, a press tells the form's active control which control was pressed,
  // so that an open drop-down of that control can close (CM_CANCELMODE, LParam the sender).
  if (TCustomForm* form = GetParentForm(this))
    if (TWinControl* active = form->GetActiveControl()) active->Perform(CM_CANCELMODE, 0, LPARAM(this));
  if (FControlStyle.Contains(csCaptureMouse) && button == mbLeft) SetMouseCapture(true);
  const bool dbl = m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK;
  // Only a plain press starts a click: the second press of a double click is the double click
  // itself, so one double click is one OnClick followed by one OnDblClick.
  if (FControlStyle.Contains(csClickEvents) && button == mbLeft && !dbl) FControlState.Include(csClicked);
  TShiftState shift = KeysToShiftState(m.Keys());
  if (dbl) shift.Include(ssDouble);
  if (!FControlStyle.Contains(csNoStdEvents)) MouseDown(button, shift, m.XPos(), m.YPos());
}

// The capture is released before Click, and csClicked is cleared whether or not Click fires. Click
// needs the release point to be inside the client rect, so pressing inside and releasing outside
// gives no click. MouseUp runs after Click.
void TControl::MouseButtonUp(TMessage& m, TMouseButton button) {
  if (FControlStyle.Contains(csCaptureMouse) && button == mbLeft) SetMouseCapture(false);
  if (button == mbLeft && FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    if (PtInRect(GetClientRect(), Point(m.XPos(), m.YPos()))) Click();
  }
  if (!FControlStyle.Contains(csNoStdEvents)) MouseUp(button, KeysToShiftState(m.Keys()), m.XPos(), m.YPos());
}

void TControl::WMLButtonDown(TWMLButtonDown& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbLeft);
}
void TControl::WMLButtonUp(TWMLButtonUp& m) {
  DefaultHandler(m);
  MouseButtonUp(m, mbLeft);
}
// DblClick fires before MouseButtonDown. The press it passes on carries ssDouble in its shift
// state and does not set csClicked.
void TControl::WMLButtonDblClk(TWMLButtonDblClk& m) {
  DefaultHandler(m);
  // Only controls that take click events report the double click here; the others (grids,
  // buttons) report it themselves where it means something to them.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  MouseButtonDown(m, mbLeft);
}
void TControl::WMRButtonDown(TWMRButtonDown& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbRight);
}
// The base handlers leave m.Result at 0. A DefaultHandler override that sets it to a nonzero value
// stops the context menu here.
void TControl::WMRButtonUp(TWMRButtonUp& m) {
  DefaultHandler(m);
  MouseButtonUp(m, mbRight);
  // The context menu follows the right button's release, as on the original.
  if (m.Result == 0) {
    TPoint s = ClientToScreen(Point(m.XPos(), m.YPos()));
    Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
  }
}
void TControl::WMRButtonDblClk(TWMMouse& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbRight);
}
void TControl::WMMButtonDown(TWMMouse& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbMiddle);
}
void TControl::WMMButtonUp(TWMMouse& m) {
  DefaultHandler(m);
  MouseButtonUp(m, mbMiddle);
}
void TControl::WMMouseMove(TWMMouseMove& m) {
  DefaultHandler(m);
  if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(m.Keys()), m.XPos(), m.YPos());
}

// A handled wheel sets Result to 1 and skips DefaultHandler.
void TControl::WMMouseWheel(TWMMouseWheel& m) {
  TShiftState shift = KeysToShiftState(m.WheelKeys());
  TPoint pos = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  if (DoMouseWheel(shift, m.WheelDelta(), pos)) {
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

// Unlike WM_MOUSEWHEEL, this sets Result to 0 or 1 and never reaches DefaultHandler.
void TControl::CMMouseWheel(TCMMouseWheel& m) {
  TPoint pos = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  m.Result = DoMouseWheel(KeysToShiftState(m.WheelKeys()), m.WheelDelta(), pos) ? 1 : 0;
}

// OnContextPopup gets client coordinates, while the menu pops up at the screen point. The popup
// component is set before Popup so the menu's handlers can tell which control opened it. A menu
// whose AutoPopup is false falls through to DefaultHandler.
void TControl::WMContextMenu(TWMContextMenu& m) {
  TPoint screen = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(screen), handled);
  if (handled) {
    m.Result = 1;
    return;
  }
  if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(screen.X, screen.Y);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

// Forgetting csClicked means a release after the cancel fires no Click.
void TControl::WMCancelMode(TWMCancelMode& m) {
  if (GetMouseCapture()) SetMouseCapture(false);
  FControlState.Exclude(csClicked);
  DefaultHandler(m);
}

// The entering control is passed up as LParam. A parent that keeps this base handler passes it on,
// so each ancestor in turn hears of it.
void TControl::CMMouseEnter(TMessage& m) {
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, LPARAM(this));
  DefaultHandler(m);
}
void TControl::CMMouseLeave(TMessage& m) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, LPARAM(this));
  DefaultHandler(m);
}
void TControl::CMHintShow(TCMHintShow& m) { DefaultHandler(m); }
void TControl::CMHintShowPause(TCMHintShowPause& m) { DefaultHandler(m); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
// A nonzero LParam is the font to copy. A zero LParam falls back to the parent's font.
void TControl::CMParentFontChanged(TMessage& m) {
  if (FParentFont) FontChangedByParent(reinterpret_cast<TFont*>(m.LParam ? m.LParam : LPARAM(FParent ? FParent->GetFont() : nullptr)));
}
// A nonzero WParam means LParam carries the color; otherwise the parent's current color is used.
void TControl::CMParentColorChanged(TMessage& m) {
  if (FParentColor && FParent) ColorChangedByParent(m.WParam ? TColor(m.LParam) : FParent->GetColor());
}
void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent) FShowHint = FParent->GetShowHint();
}
// The mode is copied and announced only when it differs. FParentBiDiMode is set again in case a
// CM_BIDIMODECHANGED handler cleared it.
void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (FParentBiDiMode && FParent && FBiDiMode != FParent->GetBiDiMode()) {
    FBiDiMode = FParent->GetBiDiMode();
    Perform(CM_BIDIMODECHANGED, 0, 0);
    FParentBiDiMode = true;
  }
}
void TControl::CMBiDiModeChanged(TMessage&) { Invalidate(); }
void TControl::CMSysColorChange(TMessage&) { Invalidate(); }
void TControl::CMCancelMode(TCMCancelMode& m) { DefaultHandler(m); }
void TControl::CMDesignHitTest(TCMDesignHitTest& m) { m.Result = 0; }
void TControl::CMChanged(TCMChanged& m) { DefaultHandler(m); }

// ---- events ----

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// OnMouseWheel gets first say. After that only the sign of the delta counts: one Down or Up call,
// whatever its size. A delta of 0 calls neither.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  if (handled) return true;
  // One call per notch of 120, as the original splits the accumulated delta.
  if (wheelDelta < 0)
    handled = DoMouseWheelDown(shift, mousePos);
  else if (wheelDelta > 0)
    handled = DoMouseWheelUp(shift, mousePos);
  return handled;
}
bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}
bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }
// After streaming, inherited values are copied straight into the fields without change messages,
// except the font, whose Assign raises CM_FONTCHANGED.
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    if (FParentFont) FontChangedByParent(FParent->GetFont());
    if (FParentColor) FColor = FParent->GetColor();
    if (FParentShowHint) FShowHint = FParent->GetShowHint();
    if (FParentBiDiMode) FBiDiMode = FParent->GetBiDiMode();
  }
}

// ---- painting ----

void TControl::InvalidateRectOnParent(const TRect& r) {
  if (FParent && FParent->HandleAllocated() && FVisible) FParent->InvalidateRect(&r, true);
}

void TControl::Invalidate() { InvalidateRectOnParent(GetBoundsRect()); }
// A non-windowed control has no window of its own, so the parent's pending paints are flushed
// instead.
void TControl::Update() {
  if (FParent) FParent->Update();
}
void TControl::Repaint() {
  Invalidate();
  Update();
}

// A windowed control that is a top-level window shows exactly when its widget is visible. Other
// controls need each parent up to such a window to be showing. A control with no parent never
// shows here.
bool TControl::GetShowing() const {
  if (!FVisible) return false;
  // A window of its own (a form, a drop-down) shows when the window is on screen; anything
  // else shows when its parent does.
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    QWidget* w = win->WidgetIfAllocated();
    if (w && w->isWindow()) return w->isVisible();
  }
  if (!FParent) return false;
  return FParent->GetShowing();
}

// The control moves to the end of the parent's list. SendToBack below moves it to the start
// instead.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  Invalidate();
}

bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }
// Releasing capture only acts when this control holds it, so a control can never drop another
// control's capture.
void TControl::SetMouseCapture(bool value) {
  if (value)
    SetCaptureControl(this);
  else if (GetCaptureControl() == this)
    SetCaptureControl(nullptr);
}

TWinControl* TControl::ParentWindow() const { return FParent; }

// A control counts as its own ancestor. A null other gives false.
bool TControl::IsAncestorOf(const TControl* other) const {
  for (const TControl* c = other; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

TCustomForm* TControl::GetParentFormOf() const { return GetParentForm(this); }

// The walk goes to the topmost control, which is returned only if it is a form. A chain whose root
// is not a form gives null.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->GetParent()) c = c->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// The error text takes the control's name, or an empty string for a null control.
TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* f = GetParentForm(control);
  if (!f) throw EInvalidOperation(String::fromUtf8(SParentRequired).arg(control ? control->GetName() : String()));
  return f;
}

// The keys word has no Alt flag, so Alt comes from the modifiers of the last input event.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (LastInputModifiers() & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

// Alt comes only from bit 29 of the key data. Any Alt in the last input's modifiers is removed
// first.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s = ShiftStateFromQt(LastInputModifiers(), 0);
  s.Exclude(ssAlt);
  if (keyData & (1 << 29)) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardStateToShiftState() { return ShiftStateFromQt(LastInputModifiers(), LastInputButtons()); }

// The cursor position is in global screen coordinates, as QCursor reports them.
TPoint Mouse_CursorPos() {
  QPoint p = QCursor::pos();
  return Point(p.x(), p.y());
}
