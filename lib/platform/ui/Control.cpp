// TControl: bounds, look, the message dispatch shared by every control and the mouse and
// click handling of the original's base control.
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "system/Exceptions.h"
#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/WinApi.h"

namespace {
TControl* g_capture = nullptr;
}

TControl* GetCaptureControl() { return g_capture; }

void SetCaptureControl(TControl* control) {
  if (g_capture == control) return;
  TControl* old = g_capture;
  g_capture = control;
  if (old) old->Perform(WM_CAPTURECHANGED, 0, 0);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  InitializeForms();
  font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TControl::~TControl() {
  if (g_capture == this) g_capture = nullptr;
  if (Application) Application->CancelHint();
  if (parent_) parent_->RemoveControl(this);
}

void TControl::FontChanged(TObject*) {
  if (!settingParentFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

void TControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    if (parentFont_) {
      settingParentFont_ = true;
      font_->Assign(AParent->GetFont());
      settingParentFont_ = false;
    }
    if (parentColor_) color_ = AParent->GetColor();
    if (parentShowHint_) showHint_ = AParent->GetShowHint();
    if (parentBiDiMode_) biDiMode_ = AParent->GetBiDiMode();
  }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  TRect old = GetBoundsRect();
  const bool resized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  InvalidateRectOnParent(old);
  BoundsChanged();
  InvalidateRectOnParent(GetBoundsRect());
  if (resized && !InState(csLoading)) Resize();
  if (parent_ && align_ != alNone && !InState(csLoading)) parent_->Realign();
}

void TControl::BoundsChanged() {}

TRect TControl::GetClientRect() const { return Rect(0, 0, width_, height_); }

void TControl::SetClientWidth(int Value) { SetWidth(Value + width_ - GetClientRect().Right); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + height_ - GetClientRect().Bottom); }

TPoint TControl::GetClientOrigin() const {
  if (!parent_) return Point(left_, top_);
  TPoint p = parent_->GetClientOrigin();
  return Point(p.X + left_, p.Y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
  TPoint o = GetClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  TPoint o = GetClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

TPoint TControl::ClientToParent(const TPoint& p, TWinControl* AParent) const {
  if (!AParent) AParent = parent_;
  if (!AParent) return p;
  TPoint s = ClientToScreen(p);
  return AParent->ScreenToClient(s);
}

TPoint TControl::ParentToClient(const TPoint& p, TWinControl* AParent) const {
  if (!AParent) AParent = parent_;
  if (!AParent) return p;
  return ScreenToClient(AParent->ClientToScreen(p));
}

void TControl::SetAlign(TAlign Value) {
  if (align_ == Value) return;
  align_ = Value;
  if (parent_ && !InState(csLoading)) parent_->Realign();
}

void TControl::SetVisible(bool Value) {
  if (visible_ == Value) return;
  VisibleChanging();
  visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value, 0);
  if (parent_ && !InState(csLoading)) {
    InvalidateRectOnParent(GetBoundsRect());
    if (align_ != alNone) parent_->Realign();
  }
}

void TControl::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (color_ == Value) return;
  color_ = Value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (parentColor_ == Value) return;
  parentColor_ = Value;
  if (Value && parent_) ColorChangedByParent(parent_->GetColor());
}

void TControl::ColorChangedByParent(TColor c) {
  if (!parentColor_ || color_ == c) return;
  color_ = c;
  Perform(CM_COLORCHANGED, 0, 0);
  parentColor_ = true;
}

void TControl::SetParentFont(bool Value) {
  if (parentFont_ == Value) return;
  parentFont_ = Value;
  if (Value && parent_) FontChangedByParent(parent_->GetFont());
}

void TControl::FontChangedByParent(TFont* f) {
  if (!parentFont_) return;
  settingParentFont_ = true;
  font_->Assign(f);
  settingParentFont_ = false;
}

bool TControl::IsCaptionStored() const { return !text_.isEmpty(); }

void TControl::SetText(const String& Value) {
  if (text_ == Value) return;
  text_ = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  parentShowHint_ = false;
  if (showHint_ == Value) return;
  showHint_ = Value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (parentShowHint_ == Value) return;
  parentShowHint_ = Value;
  if (Value && parent_) {
    showHint_ = parent_->GetShowHint();
    parentShowHint_ = true;
  }
}

void TControl::SetCursor(TCursor Value) {
  if (cursor_ == Value) return;
  cursor_ = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  parentBiDiMode_ = false;
  if (biDiMode_ == Value) return;
  biDiMode_ = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (parentBiDiMode_ == Value) return;
  parentBiDiMode_ = Value;
  if (Value && parent_) {
    biDiMode_ = parent_->GetBiDiMode();
    Perform(CM_BIDIMODECHANGED, 0, 0);
    parentBiDiMode_ = true;
  }
}

bool TControl::UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
  return biDiMode_ == bdRightToLeft || biDiMode_ == bdRightToLeftNoAlign;
}
bool TControl::IsRightToLeft() const { return biDiMode_ != bdLeftToRight; }

// ---- messages ----

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m(Msg, WParam, LParam);
  PerformMessage(m);
  return m.Result;
}

void TControl::PerformMessage(TMessage& Message) {
  if (WindowProc)
    WindowProc(Message);
  else
    WndProc(Message);
}

void TControl::WndProc(TMessage& Message) {
  // Mouse moves keep the hint machinery informed, as the application's hint pump does.
  if (Message.Msg == WM_MOUSEMOVE && Application) Application->HintMouseMessage(this, Point(Message.XPos(), Message.YPos()));
  if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && Application) Application->CancelHint();
  Dispatch(Message);
}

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

void TControl::MouseButtonDown(TMessage& m, TMouseButton Button) {
  if (controlStyle_.Contains(csCaptureMouse) && Button == mbLeft) SetMouseCapture(true);
  if (controlStyle_.Contains(csClickEvents) && Button == mbLeft) controlState_.Include(csClicked);
  TShiftState shift = KeysToShiftState(m.Keys());
  if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK) shift.Include(ssDouble);
  if (!controlStyle_.Contains(csNoStdEvents)) MouseDown(Button, shift, m.XPos(), m.YPos());
}

void TControl::MouseButtonUp(TMessage& m, TMouseButton Button) {
  if (controlStyle_.Contains(csCaptureMouse) && Button == mbLeft) SetMouseCapture(false);
  if (Button == mbLeft && controlState_.Contains(csClicked)) {
    controlState_.Exclude(csClicked);
    if (PtInRect(GetClientRect(), Point(m.XPos(), m.YPos()))) Click();
  }
  if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(Button, KeysToShiftState(m.Keys()), m.XPos(), m.YPos());
}

void TControl::WMLButtonDown(TWMLButtonDown& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbLeft);
}
void TControl::WMLButtonUp(TWMLButtonUp& m) {
  DefaultHandler(m);
  MouseButtonUp(m, mbLeft);
}
void TControl::WMLButtonDblClk(TWMLButtonDblClk& m) {
  DefaultHandler(m);
  if (controlStyle_.Contains(csDoubleClicks)) DblClick();
  MouseButtonDown(m, mbLeft);
}
void TControl::WMRButtonDown(TWMRButtonDown& m) {
  DefaultHandler(m);
  MouseButtonDown(m, mbRight);
}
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
  if (!controlStyle_.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(m.Keys()), m.XPos(), m.YPos());
}

void TControl::WMMouseWheel(TWMMouseWheel& m) {
  TShiftState shift = KeysToShiftState(m.WheelKeys());
  TPoint pos = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  if (DoMouseWheel(shift, m.WheelDelta(), pos)) {
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TControl::CMMouseWheel(TCMMouseWheel& m) {
  TPoint pos = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  m.Result = DoMouseWheel(KeysToShiftState(m.WheelKeys()), m.WheelDelta(), pos) ? 1 : 0;
}

void TControl::WMContextMenu(TWMContextMenu& m) {
  TPoint screen = Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(screen), handled);
  if (handled) {
    m.Result = 1;
    return;
  }
  if (popupMenu_ && popupMenu_->GetAutoPopup()) {
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(screen.X, screen.Y);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TControl::WMCancelMode(TWMCancelMode& m) {
  if (GetMouseCapture()) SetMouseCapture(false);
  controlState_.Exclude(csClicked);
  DefaultHandler(m);
}

void TControl::CMMouseEnter(TMessage& m) {
  if (parent_) parent_->Perform(CM_MOUSEENTER, 0, LPARAM(this));
  DefaultHandler(m);
}
void TControl::CMMouseLeave(TMessage& m) {
  if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, LPARAM(this));
  DefaultHandler(m);
}
void TControl::CMHintShow(TCMHintShow& m) { DefaultHandler(m); }
void TControl::CMHintShowPause(TCMHintShowPause& m) { DefaultHandler(m); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMParentFontChanged(TMessage& m) {
  if (parentFont_) FontChangedByParent(reinterpret_cast<TFont*>(m.LParam ? m.LParam : LPARAM(parent_ ? parent_->GetFont() : nullptr)));
}
void TControl::CMParentColorChanged(TMessage& m) {
  if (parentColor_ && parent_) ColorChangedByParent(m.WParam ? TColor(m.LParam) : parent_->GetColor());
}
void TControl::CMParentShowHintChanged(TMessage&) {
  if (parentShowHint_ && parent_) showHint_ = parent_->GetShowHint();
}
void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (parentBiDiMode_ && parent_ && biDiMode_ != parent_->GetBiDiMode()) {
    biDiMode_ = parent_->GetBiDiMode();
    Perform(CM_BIDIMODECHANGED, 0, 0);
    parentBiDiMode_ = true;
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
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // One call per notch of 120, as the original splits the accumulated delta.
  if (WheelDelta < 0)
    handled = DoMouseWheelDown(Shift, MousePos);
  else if (WheelDelta > 0)
    handled = DoMouseWheelUp(Shift, MousePos);
  return handled;
}
bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}
bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}
void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }
void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) {
    if (parentFont_) FontChangedByParent(parent_->GetFont());
    if (parentColor_) color_ = parent_->GetColor();
    if (parentShowHint_) showHint_ = parent_->GetShowHint();
    if (parentBiDiMode_) biDiMode_ = parent_->GetBiDiMode();
  }
}

// ---- painting ----

void TControl::InvalidateRectOnParent(const TRect& r) {
  if (parent_ && parent_->HandleAllocated() && visible_) parent_->InvalidateRect(&r, true);
}

void TControl::Invalidate() { InvalidateRectOnParent(GetBoundsRect()); }
void TControl::Update() {
  if (parent_) parent_->Update();
}
void TControl::Repaint() {
  Invalidate();
  Update();
}

bool TControl::GetShowing() const {
  if (!visible_) return false;
  // A window of its own (a form, a drop-down) shows when the window is on screen; anything
  // else shows when its parent does.
  if (auto* win = dynamic_cast<const TWinControl*>(this)) {
    QWidget* w = win->WidgetIfAllocated();
    if (w && w->isWindow()) return w->isVisible();
  }
  if (!parent_) return false;
  return parent_->GetShowing();
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  Invalidate();
}

bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }
void TControl::SetMouseCapture(bool Value) {
  if (Value)
    SetCaptureControl(this);
  else if (GetCaptureControl() == this)
    SetCaptureControl(nullptr);
}

TWinControl* TControl::ParentWindow() const { return parent_; }

bool TControl::IsAncestorOf(const TControl* other) const {
  for (const TControl* c = other; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

TCustomForm* TControl::GetParentFormOf() const { return GetParentForm(this); }

TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c && c->GetParent()) c = c->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

TCustomForm* ValidParentForm(const TControl* Control) {
  TCustomForm* f = GetParentForm(Control);
  if (!f) throw EInvalidOperation(QString("Control '%1' has no parent window").arg(Control ? Control->GetName() : String()));
  return f;
}

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (LastInputModifiers() & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s = ShiftStateFromQt(LastInputModifiers(), 0);
  s.Exclude(ssAlt);
  if (KeyData & (1 << 29)) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardStateToShiftState() { return ShiftStateFromQt(LastInputModifiers(), LastInputButtons()); }

TPoint Mouse_CursorPos() {
  QPoint p = QCursor::pos();
  return Point(p.x(), p.y());
}
