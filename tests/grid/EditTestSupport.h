// Helpers of the edit-control tests: a shown form to put edits on, real key presses sent to a
// control's window, and running the event loop until a condition holds.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "ui/Forms.h"

/// Runs the event loop until Done holds or MaxMs passed (a generous bound, not a timing).
inline bool SpinUntil(const std::function<bool()>& Done, int MaxMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!Done() && t.elapsed() < MaxMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return Done();
}

/// Lets queued messages arrive.
inline void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

/// One key press and release sent to the control's window, as the keyboard would.
inline void SendKey(TWinControl* Control, int QtKey, const QString& Text = QString(),
                    Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, QtKey, Mods, Text);
  QKeyEvent release(QEvent::KeyRelease, QtKey, Mods, Text);
  QApplication::sendEvent(Control->Widget(), &press);
  QApplication::sendEvent(Control->Widget(), &release);
}

/// Types printable text character by character.
inline void TypeText(TWinControl* Control, const QString& Text) {
  for (QChar c : Text) {
    int key = c.toUpper().unicode();
    if (c == ',') key = Qt::Key_Comma;
    if (c == '.') key = Qt::Key_Period;
    SendKey(Control, key, QString(c));
  }
}

inline void PressEnter(TWinControl* Control) { SendKey(Control, Qt::Key_Return, QStringLiteral("\r")); }
inline void PressEscape(TWinControl* Control) { SendKey(Control, Qt::Key_Escape, QString(QChar(27))); }

/// A shown form for edits; the focus moves between its controls as the user moves it.
struct TEditForm {
  TEditForm() {
    InitializeForms();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(10, 10, 400, 300);
  }
  void Show() {
    Form->Show();
    SpinUntil([&] { return Form->Widget()->isVisible(); });
  }
  /// Focuses a control and waits until it has the focus.
  bool Focus(TWinControl* Control) {
    Control->SetFocus();
    return SpinUntil([&] { return Control->Focused(); });
  }
  std::unique_ptr<TForm> Form;
};
