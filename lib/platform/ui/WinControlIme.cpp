// A window's input method. ImeMode switches it on or off (the desktop's input-method framework
// asks the window whether it takes composed text, WidgetBridge answers); the composition
// window's place tells the framework where to show the text being composed.
#include "ui/Controls.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

void TWinControl::SetImeMode(TImeMode value) {
  FImeMode = value;
  UpdateIme();
}

void TWinControl::UpdateIme() {
  if (!FWidget) return;
  if (dynamic_cast<THost<QWidget>*>(FWidget)) {
    // A self-painting window takes composed text when it takes characters: the bridge asks it.
    FWidget->setAttribute(Qt::WA_InputMethodEnabled, ImeModeAllowsInput());
    return;
  }
  // A native editor switches its input method itself (off while read-only): the mode only takes
  // it away and gives back what it took.
  if (!ImeModeAllowsInput()) {
    if (!FWidget->testAttribute(Qt::WA_InputMethodEnabled)) return;
    FImeNativeWasOn = true;
    FWidget->setAttribute(Qt::WA_InputMethodEnabled, false);
  } else if (FImeNativeWasOn) {
    FImeNativeWasOn = false;
    FWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
  }
}

void TWinControl::SetImeCompositionWindow(const TRect& rect) {
  FImeCompositionWindow = rect;
  if (FWidget && FWidget->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

bool ImmSetCompositionWindow(HWND wnd, const TRect& rect) {
  if (!wnd) return false;
  wnd->SetImeCompositionWindow(rect);
  return true;
}
