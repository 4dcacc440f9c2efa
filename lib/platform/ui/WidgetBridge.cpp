// The bridge from Qt events to window messages. Every event of a window control's widget
// passes here: mouse, wheel, keyboard, focus, paint, enter/leave, resize and close events
// become the original's messages; the widget's own handling of the event runs only when
// the control's DefaultHandler asks for it (CallNativeDefault).
#include "system/ScopeGuard.h"
#include "ui/DragDropEvents.h"
#include "ui/Forms.h"
#include "ui/KeptImage.h"
#include "ui/KeyMap.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void UiEnterEvent();
void UiLeaveEvent();
void UiSetCursorWidget(QWidget* w);

namespace {

struct TNativeContext {
  TNativeContext(TWinControl* c, QEvent* e, const TWidgetBridge::NativeFn* n) : Control(c), Event(e), Native(n) {}
  TWinControl* Control;
  QEvent* Event;
  const TWidgetBridge::NativeFn* Native;
  bool Done = false;
  bool DeferToChar = false;  // a key-down whose characters come as WM_CHAR
  QString Chars;
};

std::vector<TNativeContext*> g_native;
int g_paintDepth = 0;

// The window that lost the focus in the transfer now under way, kept from its focus-out until
// the focus-in of the window that gains it (WM_SETFOCUS carries it in WParam).
QPointer<QWidget> g_focusLoser;
QPointer<QWidget> g_focusGainer;

void NoteFocusLoser(QWidget* loser, QWidget* gainer) {
  g_focusLoser = loser;
  g_focusGainer = gainer;
}

// The control that lost the focus to `gainer`, or null when the focus came from no window
// of ours (another program, or the first focus of the program).
TWinControl* TakeFocusLoser(QWidget* gainer) {
  TWinControl* to = TWinControl::FromWidget(gainer);
  const bool sameTransfer = g_focusGainer && TWinControl::FromWidget(g_focusGainer) == to;
  TWinControl* from = sameTransfer ? TWinControl::FromWidget(g_focusLoser) : nullptr;
  g_focusLoser = nullptr;
  g_focusGainer = nullptr;
  return from != to ? from : nullptr;
}

struct TEventScope {
  TEventScope() { UiEnterEvent(); }
  ~TEventScope() { UiLeaveEvent(); }
};

// ---- the click that closes a popup ----

// A left-button press outside a popup window, while the popup handles it: the message the
// window under the mouse would find queued.
struct TPendingPress {
  QPointer<QWidget> Window;
  TPoint Client;
  UINT Msg = 0;
};
TPendingPress g_pendingPress;
// The window whose click was taken away, until the release of that click arrives anywhere.
QPointer<QWidget> g_swallowWindow;
bool g_swallowing = false;

class TPendingPressScope {
public:
  TPendingPressScope(QWidget* w, QMouseEvent* e) {
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (!press || e->button() != Qt::LeftButton || w->windowType() != Qt::Popup) return;
    if (w->rect().contains(e->position().toPoint())) return;
    const QPoint global = e->globalPosition().toPoint();
    QWidget* under = QApplication::widgetAt(global);
    TWinControl* target = TWinControl::FromWidget(under);
    if (!target || !target->WidgetIfAllocated() || target->WidgetIfAllocated()->window() == w) return;
    g_pendingPress.Window = target->WidgetIfAllocated();
    g_pendingPress.Client = target->ScreenToClient(Point(global.x(), global.y()));
    g_pendingPress.Msg = e->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    FSet = true;
  }
  ~TPendingPressScope() {
    if (FSet) g_pendingPress = TPendingPress();
  }

private:
  bool FSet = false;
};

// Whether this event belongs to a click that KillMouseUp took away from window `c`.
bool SwallowedClick(TWinControl* c, QMouseEvent* e) {
  if (!g_swallowing || e->button() != Qt::LeftButton) return false;
  const bool mine = g_swallowWindow && TWinControl::FromWidget(g_swallowWindow) == c;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return mine;  // Qt replaying the press after the popup closed
    case QEvent::MouseButtonRelease:
      // The click ends here, wherever it lands.
      g_swallowing = false;
      g_swallowWindow = nullptr;
      return mine;
    default: return false;
  }
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

bool IsPlainHost(QWidget* w) { return dynamic_cast<THost<QWidget>*>(w) != nullptr; }

LRESULT SendWithNative(TControl* target, UINT msg, WPARAM wp, LPARAM lp, TNativeContext* ctx) {
  if (ctx) g_native.push_back(ctx);
  TMessage m(msg, wp, lp);
  target->PerformMessage(m);
  if (ctx) g_native.pop_back();
  return m.Result;
}

// Finds the control a mouse event at client point `p` of `c` goes to, and the point in
// its client coordinates.
TControl* MouseTarget(TWinControl* c, const QPoint& global, TPoint& p) {
  if (TControl* cap = GetCaptureControl()) {
    if (cap != c) {
      TPoint s = Point(global.x(), global.y());
      p = cap->ScreenToClient(s);
      return cap;
    }
    return c;
  }
  if (TControl* g = c->ControlAtPos(p, false)) {
    p = Point(p.X - g->GetLeft(), p.Y - g->GetTop());
    return g;
  }
  return c;
}

// The last plain press a control got. Qt pairs two presses into a double click wherever they
// land (a click that closes a drop-down, then one on the window beneath); the window system the
// platform stands in for pairs only two presses on one window.
struct TLastPress {
  QPointer<QWidget> Window;
  const TControl* Target = nullptr;
  Qt::MouseButton Button = Qt::NoButton;
  quint64 Time = 0;
  QPointF Global;
  // Qt's double-click press, taken as a plain one: Qt takes the press after it for the first of a
  // pair, which it is not.
  bool Unpaired = false;
};
TLastPress g_lastPress;
// The press whose message runs now: a window that it shows under the mouse may take its pair on
// (ContinuePressIn).
const QMouseEvent* g_pressing = nullptr;

void NotePress(QMouseEvent* e, QWidget* window, const TControl* target) {
  g_lastPress = TLastPress{window, target, e->button(), e->timestamp(), e->globalPosition(),
                           e->type() == QEvent::MouseButtonDblClick};
}

// Whether this press is the second of a pair whose first press the target got: Qt's double-click
// press, or the press after one Qt paired with a press elsewhere, close enough in time and place.
// The pair is used up either way.
bool EndsPair(QMouseEvent* e, QWidget* window, const TControl* target) {
  const TLastPress first = std::exchange(g_lastPress, TLastPress());
  const bool qtPair = e->type() == QEvent::MouseButtonDblClick;
  if (!qtPair && !first.Unpaired) return false;
  if (!first.Window || first.Window != window || first.Target != target || first.Button != e->button() ||
      e->timestamp() - first.Time > quint64(QApplication::doubleClickInterval()))
    return false;
  if (qtPair) return true;
  const QPointF moved = e->globalPosition() - first.Global;
  const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  return std::abs(moved.x()) <= near && std::abs(moved.y()) <= near;
}

// A double click counts as one where the target got its first press too, and its class or style
// takes double clicks; otherwise the press is a plain press, noted as the first of a pair that
// may follow.
bool IsDoubleClick(QMouseEvent* e, QWidget* window, TControl* target, TWinControl* winTarget) {
  if (EndsPair(e, window, target)) {
    if (winTarget) return winTarget->CurrentParams().WindowClass.Style & CS_DBLCLKS;
    return target->ControlStyleHas(csDoubleClicks);
  }
  NotePress(e, window, target);
  return false;
}

// A press on an inactive window asks it first; it may eat the click.
bool ActivationEatsClick(TWinControl* winTarget) {
  if (!winTarget || winTarget->WidgetIfAllocated()->isActiveWindow()) return false;
  LRESULT r = SendWithNative(winTarget, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), nullptr);
  return r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
}

// The message of a press or double click of a button; 0 for other buttons.
UINT PressMessage(Qt::MouseButton button, bool dbl) {
  switch (button) {
    case Qt::LeftButton: return dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    case Qt::RightButton: return dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    case Qt::MiddleButton: return dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    default: return 0;
  }
}

// The message of a button's release; 0 for other buttons.
UINT ReleaseMessage(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return WM_LBUTTONUP;
    case Qt::RightButton: return WM_RBUTTONUP;
    case Qt::MiddleButton: return WM_MBUTTONUP;
    default: return 0;
  }
}

bool HandleMouse(TWinControl* c, QWidget* w, QMouseEvent* e, const TWidgetBridge::NativeFn& native) {
  NoteInputModifiers(unsigned(e->modifiers()), unsigned(e->buttons()));
  if (SwallowedClick(c, e)) {
    if (e->type() != QEvent::MouseButtonRelease) g_lastPress = TLastPress();  // the window never got it
    e->accept();
    return true;
  }
  TPendingPressScope pendingPress(w, e);
  QPoint local = e->position().toPoint();
  TPoint p = Point(local.x() - c->NonClientLeft(), local.y() - c->NonClientTop());
  QPoint global = e->globalPosition().toPoint();
  TControl* target = MouseTarget(c, global, p);
  TNativeContext ctx{c, e, &native};
  TNativeContext* pctx = target == c ? &ctx : nullptr;
  const LPARAM lp = MAKELPARAM(p.X, p.Y);
  const WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  auto* winTarget = dynamic_cast<TWinControl*>(target);
  UINT msg = 0;
  switch (e->type()) {
    case QEvent::MouseMove: {
      // Windowless children under the mouse get enter/leave.
      if (!GetCaptureControl()) c->SetHoveredChild(target != c ? target : nullptr);
      msg = WM_MOUSEMOVE;
      UiSetCursorWidget(w);
      if (winTarget) SendWithNative(winTarget, WM_SETCURSOR, WPARAM(winTarget), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), nullptr);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const bool dbl = IsDoubleClick(e, w, target, winTarget);
      if (ActivationEatsClick(winTarget)) return true;
      msg = PressMessage(e->button(), dbl);
      if (!msg) return native(e);
      break;
    }
    case QEvent::MouseButtonRelease:
      msg = ReleaseMessage(e->button());
      if (!msg) return native(e);
      break;
    default: return native(e);
  }
  QPointer<QWidget> guard(w);
  {
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    const QMouseEvent* outer = std::exchange(g_pressing, press ? e : nullptr);
    auto restore = Finally([outer] { g_pressing = outer; });
    SendWithNative(target, msg, keys, lp, pctx);
  }
  if (!ctx.Done && guard && !IsPlainHost(w) && target != c) native(e);
  // Mouse messages never travel on to the parent window, as on the original.
  e->accept();
  return true;
}

bool HandleWheel(TWinControl* c, QWheelEvent* e, const TWidgetBridge::NativeFn& native) {
  NoteInputModifiers(unsigned(e->modifiers()), unsigned(e->buttons()));
  int delta = e->angleDelta().y();
  if (delta == 0) return native(e);
  // The wheel goes to the focused window, as on the original.
  TWinControl* target = GetFocus();
  if (!target) target = c;
  QPoint g = e->globalPosition().toPoint();
  WPARAM wp = MAKEWPARAM(int(MouseKeys(e->buttons(), e->modifiers())), delta);
  TNativeContext ctx{target, e, &native};
  SendWithNative(target, WM_MOUSEWHEEL, wp, MAKELPARAM(g.x(), g.y()), target == c ? &ctx : nullptr);
  e->accept();
  return true;
}

// ---- input methods ----
//
// The desktop's input method sends a window the text being composed (pre-edit) and the text
// composed (commit string). They become the original's messages: WM_IME_STARTCOMPOSITION at the
// first, WM_IME_COMPOSITION for each change, WM_IME_ENDCOMPOSITION at the end; the default
// handling of a composed text types its characters (WM_IME_CHAR, then WM_CHAR), so that they
// reach a control's key handling as typed characters do, and that of a pre-edit shows it in a
// native editor.

constexpr const char* kComposingProperty = "station.composing";
String g_imeComposition, g_imeResult;

bool Composing(QWidget* w) { return w->property(kComposingProperty).toBool(); }
void SetComposing(QWidget* w, bool on) { w->setProperty(kComposingProperty, on ? QVariant(true) : QVariant()); }

// The pre-edit alone, for a native editor to show: the composed text goes its own way.
QInputMethodEvent PreeditOnly(const QInputMethodEvent* e) {
  QList<QInputMethodEvent::Attribute> shown;
  for (const QInputMethodEvent::Attribute& a : e->attributes())
    if (a.type != QInputMethodEvent::Selection) shown.append(a);
  return QInputMethodEvent(e->preeditString(), shown);
}

void TypeComposedText(TWinControl* c, QWidget* w, QInputMethodEvent* e, const TWidgetBridge::NativeFn& native) {
  QPointer<QWidget> guard(w);
  // A pre-edit shown in a native editor goes before the text is typed in.
  if (!IsPlainHost(w)) {
    QInputMethodEvent clear;
    native(&clear);
  }
  const QString text = e->commitString();
  g_imeResult = text;
  TNativeContext ctx{c, e, &native};
  SendWithNative(c, WM_IME_COMPOSITION, text.at(0).unicode(), GCS_RESULTSTR, &ctx);
  g_imeResult.clear();
  if (!ctx.Done) return;  // the control took the composed text itself
  for (QChar ch : text) {
    if (!guard) return;
    TNativeContext ictx{c, e, &native};
    SendWithNative(c, WM_IME_CHAR, ch.unicode(), 1, &ictx);
    if (!ictx.Done || !guard) continue;
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    TNativeContext cctx{c, &key, &native};
    cctx.Chars = QString(ch);
    SendWithNative(c, WM_CHAR, ch.unicode(), 1, &cctx);
  }
}

bool HandleInputMethod(TWinControl* c, QWidget* w, QInputMethodEvent* e, const TWidgetBridge::NativeFn& native) {
  if (!c->ImeModeAllowsInput()) {
    e->ignore();  // switched off: nothing composed reaches the window
    return true;
  }
  QPointer<QWidget> guard(w);
  const QString preedit = e->preeditString();
  const bool typed = !e->commitString().isEmpty();
  if (!Composing(w) && (typed || !preedit.isEmpty())) {
    SetComposing(w, true);
    QWidget* focusBefore = QApplication::focusWidget();
    SendWithNative(c, WM_IME_STARTCOMPOSITION, 0, 0, nullptr);
    if (!guard) return true;
    // The window may have handed the composition on (a grid shows its cell editor): the rest of
    // it goes to the new focus, as the input method would send it there.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != focusBefore && focus != w && TWinControl::FromWidget(focus)) {
      SetComposing(w, false);
      QInputMethodEvent moved(e->preeditString(), e->attributes());
      moved.setCommitString(e->commitString(), e->replacementStart(), e->replacementLength());
      QCoreApplication::sendEvent(focus, &moved);
      e->accept();
      return true;
    }
  }
  if (typed) TypeComposedText(c, w, e, native);
  if (!guard) return true;
  // A composed text ends the pre-edit with it; an empty pre-edit alone cancels it.
  if (!preedit.isEmpty() || (Composing(w) && !typed)) {
    QInputMethodEvent shown = PreeditOnly(e);
    g_imeComposition = preedit;
    // A native editor would drop its selected text for a pre-edit at once, past the control's
    // key handling: over a selection the pre-edit is not shown, and the composed text replaces
    // the selection as typed text does.
    QInputMethodQueryEvent selection(Qt::ImCurrentSelection);
    if (!IsPlainHost(w)) native(&selection);
    TNativeContext ctx{c, &shown, &native};
    const bool show = selection.value(Qt::ImCurrentSelection).toString().isEmpty();
    SendWithNative(c, WM_IME_COMPOSITION, preedit.isEmpty() ? 0 : preedit.at(0).unicode(), GCS_COMPSTR,
                   show ? &ctx : nullptr);
    g_imeComposition.clear();
    if (!guard) return true;
  }
  if (preedit.isEmpty() && Composing(w)) {
    SetComposing(w, false);
    SendWithNative(c, WM_IME_ENDCOMPOSITION, 0, 0, nullptr);
  }
  e->accept();
  return true;
}

// The input method asks whether the window takes composed text and where its text cursor is.
bool HandleInputMethodQuery(TWinControl* c, QWidget* w, QInputMethodQueryEvent* e, const TWidgetBridge::NativeFn& native) {
  native(e);  // a native editor's own answers (its cursor, the text around it)
  if (e->queries() & Qt::ImEnabled) {
    bool on = c->ImeModeAllowsInput() && c->GetEnabled();
    if (on && IsPlainHost(w))
      on = SendWithNative(c, WM_GETDLGCODE, 0, 0, nullptr) & DLGC_WANTCHARS;  // a window that takes characters
    else if (on)  // a native editor switches its attribute off while read-only, but answers yes
      on = e->value(Qt::ImEnabled).toBool() && w->testAttribute(Qt::WA_InputMethodEnabled);
    e->setValue(Qt::ImEnabled, on);
  }
  const TRect place = c->GetImeCompositionWindow();
  if ((e->queries() & Qt::ImCursorRectangle) && place.Right > place.Left && place.Bottom > place.Top) {
    // The cursor inside the composition window: a native editor's own cursor kept within it,
    // else the window's top-left corner.
    const QRect area = QRect(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top)
                           .translated(c->ClientAreaForBridge().topLeft());
    const QRect own = e->value(Qt::ImCursorRectangle).toRect();
    const int x = IsPlainHost(w) || own.isNull() ? area.left() : std::clamp(own.left(), area.left(), area.right());
    e->setValue(Qt::ImCursorRectangle, QRect(x, area.top(), 1, area.height()));
  }
  e->accept();
  return true;
}

bool IsDialogKey(WORD vk) {
  switch (vk) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_CANCEL: return true;
    default: return false;
  }
}

// Offers a typed character to the accelerators of the active form (CM_DIALOGCHAR); true when
// a control took it.
bool DialogChar(TWinControl* c, QChar ch, LPARAM data) {
  TCustomForm* form = GetParentForm(c);
  if (form == nullptr) return false;
  TMessage m(CM_DIALOGCHAR, ch.unicode(), data);
  form->PerformMessage(m);
  return m.Result != 0;
}

// Whether the control takes a dialog key itself (its dialog code, else CM_WANTSPECIALKEY).
bool ControlWantsDialogKey(TWinControl* c, WORD vk, LPARAM data) {
  const LRESULT code = SendWithNative(c, WM_GETDLGCODE, vk, 0, nullptr);
  bool wanted = code & DLGC_WANTALLKEYS;
  if (vk == VK_TAB) wanted = wanted || (code & DLGC_WANTTAB);
  if (vk >= VK_LEFT && vk <= VK_DOWN) wanted = wanted || (code & DLGC_WANTARROWS);
  if (vk == VK_PRIOR || vk == VK_NEXT) wanted = true;
  return wanted || SendWithNative(c, CM_WANTSPECIALKEY, vk, data, nullptr) != 0;
}

// A dialog key the control does not take is offered to its form (CM_DIALOGKEY); true when the
// form took it.
bool FormTookDialogKey(TWinControl* c, WORD vk, LPARAM data) {
  if (ControlWantsDialogKey(c, vk, data)) return false;
  TCustomForm* f = GetParentForm(c);
  if (f == nullptr) return false;
  TMessage m(CM_DIALOGKEY, vk, data);
  f->PerformMessage(m);
  return m.Result != 0;
}

// A key press on its way through the window messages.
struct TKeyPress {
  TWinControl* Control;
  QKeyEvent* Event;
  const TWidgetBridge::NativeFn& Native;
  WORD Vk;
  LPARAM Data;
  bool Alt;
  QPointer<QWidget> Guard;  // null once a handler destroyed the window
};

bool HandleKeyUp(const TKeyPress& k) {
  TNativeContext ctx{k.Control, k.Event, &k.Native};
  SendWithNative(k.Control, k.Alt ? WM_SYSKEYUP : WM_KEYUP, k.Vk, k.Data, &ctx);
  k.Event->accept();
  return true;
}

// A key with characters reaches the native widget with its character message, not with the
// key-down: a character taken as an accelerator never gets there (a writable editor would type
// it as well).
void SendKeyDown(const TKeyPress& k, const QString& chars, const QString& sysChars) {
  if (!k.Vk) return;
  TNativeContext ctx{k.Control, k.Event, &k.Native};
  ctx.DeferToChar = !chars.isEmpty() || !sysChars.isEmpty();
  ctx.Chars = chars;
  SendWithNative(k.Control, k.Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, k.Vk, k.Data, &ctx);
}

// Each Alt+letter goes to the form's accelerators first and, untaken, to the control as
// WM_SYSCHAR. False when an accelerator took one or the window is gone: the key ends there.
bool SendSysChars(const TKeyPress& k, const QString& sysChars) {
  for (int i = 0; i < sysChars.size(); ++i) {
    if (DialogChar(k.Control, sysChars[i], k.Data) || !k.Guard) return false;
    TNativeContext cctx{k.Control, k.Event, &k.Native};
    cctx.Done = i > 0;  // the key itself reaches the native widget once
    SendWithNative(k.Control, WM_SYSCHAR, sysChars[i].unicode(), k.Data, &cctx);
    if (!k.Guard) return false;
  }
  return true;
}

// Each character goes to the control as WM_CHAR; a printable one goes to the form's accelerators
// first when the control takes no characters. False when an accelerator took one or the window
// is gone.
bool SendChars(const TKeyPress& k, const QString& chars) {
  const bool wantsChars =
      chars.isEmpty() || (SendWithNative(k.Control, WM_GETDLGCODE, k.Vk, 0, nullptr) & DLGC_WANTCHARS);
  if (!k.Guard) return false;
  for (int i = 0; i < chars.size(); ++i) {
    if (!wantsChars && chars[i].unicode() > 32 && DialogChar(k.Control, chars[i], k.Data)) return false;
    if (!k.Guard) return false;
    TNativeContext cctx{k.Control, k.Event, &k.Native};
    cctx.Chars = chars.mid(i, 1);
    SendWithNative(k.Control, k.Alt ? WM_SYSCHAR : WM_CHAR, chars[i].unicode(), k.Data, &cctx);
    if (!k.Guard) return false;
  }
  return true;
}

bool HandleKey(TWinControl* c, QKeyEvent* e, const TWidgetBridge::NativeFn& native) {
  NoteInputModifiers(unsigned(e->modifiers()), 0);
  const bool up = e->type() == QEvent::KeyRelease;
  const WORD vk = VirtualKeyFromEvent(e);
  const LPARAM data = KeyDataFromEvent(e, up);
  const bool alt = e->modifiers() & Qt::AltModifier;
  const TKeyPress k{c, e, native, vk, data, alt, QPointer<QWidget>(c->WidgetIfAllocated())};
  if (up) return HandleKeyUp(k);
  const QString chars = CharsFromEvent(e);
  if (vk && IsDialogKey(vk) && !alt && FormTookDialogKey(c, vk, data)) return true;
  // Alt with a letter is an accelerator of the form; a letter alone is one too when the focused
  // control takes no characters (a button, a check box), as the dialog manager does it.
  const QString sysChars = alt ? SysCharsFromEvent(e) : QString();
  SendKeyDown(k, chars, sysChars);
  if (!k.Guard) return true;
  e->accept();  // keys never travel on to the parent window
  if (!SendSysChars(k, sysChars) || !SendChars(k, chars)) return true;
  if (!vk && chars.isEmpty() && sysChars.isEmpty()) native(e);
  e->accept();
  return true;
}

// The parts painted apart: a few small parts far from each other (a changed cell and its row's
// mark) are painted one by one, as a window asks only for a clip box and would paint everything
// between them; a large part or many are painted at once.
std::vector<QRegion> SeparateParts(const QRegion& dirty) {
  constexpr int kMaxParts = 4;
  const QRect box = dirty.boundingRect();
  if (dirty.rectCount() <= 1 || dirty.rectCount() > kMaxParts) return {dirty};
  long long area = 0;
  for (const QRect& r : dirty) area += static_cast<long long>(r.width()) * r.height();
  if (area * 2 > static_cast<long long>(box.width()) * box.height()) return {dirty};
  return std::vector<QRegion>(dirty.begin(), dirty.end());
}

// A few parts one by one: a clip of several parts makes the painter build a mask of the whole
// window first, which costs more than copying a few small parts.
void ShowKeptPixels(QPainter& wp, TKeptImage& kept, const QRegion& parts) {
  const QPoint at = kept.Area().topLeft();
  if (parts.rectCount() > 4) {
    wp.setClipRegion(parts);
    wp.drawImage(at, kept.Image());
    return;
  }
  for (const QRect& part : parts) {
    wp.setClipRect(part);
    wp.drawImage(at, kept.Image());
  }
}

// Self-painting windows keep their pixels in a backing image, as a window of the original
// keeps its screen pixels: only the parts invalidated by the program are painted again
// (WM_PAINT), the rest is shown as it was, and drawing done outside a paint event (a sizing
// line in XOR mode) lands in the same pixels.
//
// The invalidated parts (a changed cell) are painted straight onto the screen when the paint
// lands there and the kept pixels of the other parts it shows are right: copying them through
// the kept pixels would cost a second pass over them. The kept pixels of those parts fall behind
// and are brought up to date when they are next needed (see TWinControl::TakeStraightPaint).
void PaintSelf(TWinControl* c, QWidget* w, QPaintEvent* e) {
  c->EndOutsidePaint();
  c->PaintPassStarting();
  const QRegion& shown = e->region();
  QRegion dirtyAll, keptShown;
  auto* host = dynamic_cast<THost<QWidget>*>(w);
  if (TKeptImage* kept = host && host->PaintsOnScreen() ? c->TakeStraightPaint(shown, dirtyAll, keptShown) : nullptr) {
    QPainter wp(w);
    if (TWidgetBridge::PaintParts(c, wp, dirtyAll)) ShowKeptPixels(wp, *kept, keptShown);
    return;
  }
  TKeptImage& back = c->KeptPixelsForPaint(dirtyAll, shown);
  if (!TWidgetBridge::PaintParts(c, back, dirtyAll)) return;
  QPainter wp(w);
  ShowKeptPixels(wp, back, shown);
}

void PaintChildrenOverNative(TWinControl* c, QWidget* w, QPaintEvent* e) {
  bool any = false;
  for (int i = 0; i < c->GetControlCount() && !any; ++i)
    any = !dynamic_cast<TWinControl*>(c->GetControl(i)) && c->GetControl(i)->GetVisible();
  if (!any) return;
  QPainter p(w);
  p.setClipRegion(e->region());
  TCanvas* canvas = c->PaintCanvasForBridge();
  canvas->AttachPainter(&p);
  canvas->GetFont()->Assign(c->GetFont());
  try {
    c->PaintControls(canvas, nullptr);
  } catch (const std::exception& ex) {
    canvas->ReleasePainter();
    if (Application) Application->HandleException(c, ex);
    return;
  }
  canvas->ReleasePainter();
}

}  // namespace

void ContinuePressIn(TWinControl* window) {
  QWidget* w = window ? window->WidgetIfAllocated() : nullptr;
  // Only the plain press now handled, which was noted as the first of a pair.
  if (!w || !g_pressing || !g_lastPress.Window || g_lastPress.Time != g_pressing->timestamp()) return;
  g_lastPress.Window = w;
  g_lastPress.Target = window;
}

bool PeekPendingMouse(TWinControl* wnd, UINT min, UINT max, bool remove, TMessage* out) {
  if (!g_pendingPress.Window) return false;
  TWinControl* target = TWinControl::FromWidget(g_pendingPress.Window);
  if (!target || (wnd && wnd != target)) return false;
  const UINT msg = g_pendingPress.Msg;
  if ((min || max) && (msg < min || msg > max)) return false;
  if (out) *out = TMessage(msg, MK_LBUTTON, MAKELPARAM(g_pendingPress.Client.X, g_pendingPress.Client.Y));
  if (remove) {
    g_swallowWindow = g_pendingPress.Window;
    g_swallowing = true;
    g_pendingPress = TPendingPress();
  }
  return true;
}

void RaiseWindow(QWidget* w) {
  if (!w || QGuiApplication::platformName() == "offscreen") return;
  w->raise();
}

bool TWidgetBridge::InPaint() { return g_paintDepth > 0; }

bool TWidgetBridge::PaintParts(TWinControl* c, TKeptImage& kept, const QRegion& parts) {
  const QRegion held = parts.intersected(kept.Area());
  if (held.isEmpty()) return true;
  QPainter p;
  kept.BeginPaint(p);
  return PaintParts(c, p, held);
}

bool TWidgetBridge::PaintParts(TWinControl* c, QPainter& p, const QRegion& parts) {
  // What PaintNonClient draws (the frame, the scroll bars, the box between them) lies around it.
  const QRect client = c->ClientAreaForBridge();
  // One painter for all parts: opening one costs more than painting a changed cell.
  for (const QRegion& dirty : SeparateParts(parts)) {
    p.save();
    auto restore = Finally([&] { p.restore(); });
    p.setClipRegion(dirty);
    TCanvas* canvas = c->PaintCanvasForBridge();
    if (client.contains(dirty.boundingRect())) {
      // A part wholly inside the client area (a changed cell) leaves the frame and scroll bars
      // be, and the client clip would only narrow it to itself.
      p.translate(client.topLeft());
    } else {
      canvas->AttachPainter(&p);
      c->PaintNonClientForBridge(canvas);
      canvas->ReleasePainter();
      c->TranslateToClient(p);
    }
    canvas->AttachPainter(&p);
    canvas->GetFont()->Assign(c->GetFont());
    canvas->GetBrush()->SetColor(c->GetColor());
    ++g_paintDepth;
    try {
      c->Perform(WM_PAINT, 0, 0);
    } catch (const std::exception& ex) {
      --g_paintDepth;
      canvas->ReleasePainter();
      if (Application) Application->HandleException(c, ex);
      return false;
    }
    --g_paintDepth;
    canvas->ReleasePainter();
  }
  return true;
}

String ImmGetCompositionString(HWND, LPARAM index) {
  if (index & GCS_RESULTSTR) return g_imeResult;
  if (index & GCS_COMPSTR) return g_imeComposition;
  return String();
}

bool TWinControl::CallNativeDefault(const TMessage* message) {
  if (g_native.empty()) return false;
  TNativeContext* ctx = g_native.back();
  if (ctx->Control != this || ctx->Done) return false;
  ctx->Done = true;
  QEvent* e = ctx->Event;
  // A composed text's default is typing it (the bridge does that once this returns); a
  // pre-edit's is showing it.
  if (e->type() == QEvent::InputMethod)
    return message && message->Msg == WM_IME_COMPOSITION && (message->LParam & GCS_COMPSTR) ? (*ctx->Native)(e) : true;
  if (e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ctx->DeferToChar) return true;  // the characters' WM_CHAR runs the native handling
    if (!ctx->Chars.isEmpty()) {
      // The character as the handlers left it.
      QString now = message && (message->Msg == WM_CHAR || message->Msg == WM_SYSCHAR)
                        ? QString(QChar(char16_t(message->WParam)))
                        : ctx->Chars;
      if (now == CharsFromEvent(ke) || now.at(0).unicode() < 32) return (*ctx->Native)(e);
      QKeyEvent changed(QEvent::KeyPress, 0, Qt::NoModifier, now);
      return (*ctx->Native)(&changed);
    }
  }
  return (*ctx->Native)(e);
}

// An exception that leaves a control's handler goes to the application's exception handling
// (a box, or OnException), as a window procedure's does; Qt cannot carry it through its event
// loop, so letting it out would end the program.
bool TWidgetBridge::HandleEvent(TWinControl* c, QWidget* w, QEvent* e, const NativeFn& native) {
  try {
    return DispatchEvent(c, w, e, native);
  } catch (const std::exception& ex) {
    e->accept();  // handled here: Qt must not offer it to the parents as well
    if (Application) Application->HandleException(c, ex);
    return true;
  }
}

namespace {

bool MouseOverHint() {
  if (!Application || !Application->HintShowing()) return false;
  QWidget* hint = Application->GetHintWindow()->WidgetIfAllocated();
  return hint && hint->frameGeometry().contains(QCursor::pos());
}

}  // namespace

bool TWidgetBridge::DispatchEvent(TWinControl* c, QWidget* w, QEvent* e, const NativeFn& native) {
  TEventScope scope;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (!c->GetEnabled()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
          g_lastPress = TLastPress();  // a press no control got
        return native(e);
      }
      return HandleMouse(c, w, static_cast<QMouseEvent*>(e), native);
    case QEvent::Wheel: return HandleWheel(c, static_cast<QWheelEvent*>(e), native);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return HandleKey(c, static_cast<QKeyEvent*>(e), native);
    case QEvent::InputMethod: return HandleInputMethod(c, w, static_cast<QInputMethodEvent*>(e), native);
    case QEvent::InputMethodQuery:
      return HandleInputMethodQuery(c, w, static_cast<QInputMethodQueryEvent*>(e), native);
    case QEvent::FocusIn: {
      TNativeContext ctx{c, e, &native};
      SendWithNative(c, WM_SETFOCUS, WPARAM(TakeFocusLoser(w)), 0, &ctx);
      if (!ctx.Done) native(e);
      return true;
    }
    case QEvent::FocusOut: {
      // Qt names the new focus widget before it sends the focus-out (null when the focus
      // leaves the program); the focus-in that follows learns the loser from here.
      QWidget* gainer = QApplication::focusWidget();
      NoteFocusLoser(w, gainer);
      SetComposing(w, false);  // the input method starts afresh in the window with the focus
      TWinControl* to = TWinControl::FromWidget(gainer);
      TNativeContext ctx{c, e, &native};
      SendWithNative(c, WM_KILLFOCUS, WPARAM(to != c ? to : nullptr), 0, &ctx);
      if (!ctx.Done) native(e);
      return true;
    }
    case QEvent::Paint:
      if (IsPlainHost(w)) {
        PaintSelf(c, w, static_cast<QPaintEvent*>(e));
        return true;
      }
      {
        // A native window (an edit) paints itself; windowless children placed on it (the
        // buttons of a drop-down edit) are painted over it, as on the original.
        const bool done = native(e);
        PaintChildrenOverNative(c, w, static_cast<QPaintEvent*>(e));
        return done;
      }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      return DispatchDragEvent(c, e) || native(e);
    case QEvent::Enter:
      c->Perform(CM_MOUSEENTER, 0, 0);
      return native(e);
    case QEvent::Leave:
      c->LeaveHoveredChild();
      c->Perform(CM_MOUSELEAVE, 0, 0);
      // A hint shown under the mouse (a tool tip over the cell it explains) is no reason to
      // take it away again.
      if (Application && !MouseOverHint()) Application->CancelHint();
      return native(e);
    case QEvent::Resize:
    case QEvent::Move:
      if (w->isWindow()) c->WindowGeometryChanged();
      return native(e);
    case QEvent::Close:
      if (auto* f = dynamic_cast<TCustomForm*>(c)) {
        e->ignore();
        f->Close();
        return true;
      }
      return native(e);
    case QEvent::WindowActivate:
      if (auto* f = dynamic_cast<TCustomForm*>(c)) f->Activated();
      return native(e);
    case QEvent::WindowDeactivate:
      if (auto* f = dynamic_cast<TCustomForm*>(c)) f->Deactivated();
      return native(e);
    case QEvent::ContextMenu:
      if (c->GetPopupMenu() || IsPlainHost(w)) return true;
      return native(e);
    default: return native(e);
  }
}
