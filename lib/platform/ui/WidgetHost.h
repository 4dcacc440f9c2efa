// Private to the ui layer: the Qt widgets that carry window controls. THost<W> derives from
// a Qt widget class W and hands every event to TWidgetBridge, which turns it into messages
// for the control; the widget's own handling (W::event) runs only when the control's
// DefaultHandler asks for it.
#pragma once

#include "ui/Messages.h"

#include <QBackingStore>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <type_traits>

class QPainter;
class TKeptImage;
class TWinControl;

class TWidgetBridge {
public:
  using NativeFn = std::function<bool(QEvent*)>;
  /// Translates one event of `widget` (the window of `control`); returns whether it was handled.
  static bool HandleEvent(TWinControl* control, QWidget* widget, QEvent* event, const NativeFn& native);
  /// True while a paint event of a self-painting control runs.
  static bool InPaint();
  /// Runs the paint of self-painting `control` (WM_PAINT) over `parts` (the widget's
  /// coordinates) into `kept` (its kept pixels), as far as they hold them.
  /// Returns false when the paint threw (the application has shown the error).
  static bool PaintParts(TWinControl* control, TKeptImage& kept, const QRegion& parts);
  /// The same with a painter open on the widget's pixels; its state is as it was afterwards.
  static bool PaintParts(TWinControl* control, QPainter& painter, const QRegion& parts);

private:
  static bool DispatchEvent(TWinControl* control, QWidget* widget, QEvent* event, const NativeFn& native);
};

/// Brings a top-level window to the front (where the platform can).
void RaiseWindow(QWidget* w);

/// Input that PeekMessage reports as waiting for `Wnd` (any window when null) although Qt
/// has not delivered it as such: the left-button press that closed a popup window, which on
/// the original waits in the queue of the window under the mouse while the popup closes.
/// Removing it (KillMouseUp) swallows that click in the window: Qt's replay of the press,
/// if any, and the release that follows.
bool PeekPendingMouse(TWinControl* wnd, UINT min, UINT max, bool remove, TMessage* out);

/// The left press now handled showed `window` under the mouse (a grid's cell editor, made or
/// moved there by the press): the next press, on that window, makes a double click with it as
/// it would on the window pressed.
void ContinuePressIn(TWinControl* window);

/// The part of native widget `w` its style is given to draw: all of it, unless it is larger than
/// a window can be; then the part inside its top-level window and a margin around it. A style
/// draws a button's or a combo box's face through an image of the area it is given, and the
/// edges it draws around a part fall outside the window.
QRect StyledArea(const QWidget* w);

/// Marks widgets that belong to a window control, so that events of inner widgets (a
/// combo box's line edit) can be traced back to it.
constexpr const char* kControlProperty = "station.control";

/// Makes the mouse input of the widgets inside a native control's window (a viewport, a line
/// edit) that control's, as the input of the window itself (InnerMouse.cpp).
void HearInnerMouse(QWidget* host);

template <class W>
class THost : public W {
public:
  template <class... Args>
  explicit THost(TWinControl* control, Args&&... args) : W(std::forward<Args>(args)...), FControl(control) {
    this->setProperty(kControlProperty, QVariant::fromValue<void*>(control));
    if constexpr (!std::is_same_v<W, QWidget>) HearInnerMouse(this);
  }
  void Detach() { FControl = nullptr; }
  TWinControl* Control() const { return FControl; }
  bool NativeEvent(QEvent* e) { return W::event(e); }
  /// Whether the paint under way lands on the window's pixels for the screen, and not on a
  /// picture of the widget (grab, render).
  bool PaintsOnScreen() const {
    QPoint offset;
    QBackingStore* store = this->backingStore();
    return store && !this->sharedPainter() && this->redirected(&offset) == store->paintDevice();
  }

protected:
  bool event(QEvent* e) override {
    if (!FControl) return W::event(e);
    return TWidgetBridge::HandleEvent(FControl, this, e, [this](QEvent* ev) { return W::event(ev); });
  }
  bool focusNextPrevChild(bool) override { return false; }

private:
  TWinControl* FControl;
};
