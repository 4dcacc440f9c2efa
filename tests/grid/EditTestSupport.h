// Helpers of the edit-control tests: a shown form to put edits on, real key presses sent to a
// control's window, and running the event loop until a condition holds.
#pragma once

#include "EventLoopTestSupport.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

/// Lets queued messages arrive.
inline void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

/// One key press and release sent to the control's window, as the keyboard would.
inline void SendKey(TWinControl* control, int qtKey, const QString& text = QString(),
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(control->Widget(), &press);
  QApplication::sendEvent(control->Widget(), &release);
}

/// Types printable text character by character.
inline void TypeText(TWinControl* control, const QString& text) {
  for (QChar c : text) {
    int key = c.toUpper().unicode();
    if (c == ',') key = Qt::Key_Comma;
    if (c == '.') key = Qt::Key_Period;
    SendKey(control, key, QString(c));
  }
}

inline void PressEnter(TWinControl* control) { SendKey(control, Qt::Key_Return, QStringLiteral("\r")); }
inline void PressEscape(TWinControl* control) { SendKey(control, Qt::Key_Escape, QString(QChar(27))); }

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
  bool Focus(TWinControl* control) {
    control->SetFocus();
    return SpinUntil([control] { return control->Focused(); });
  }
  std::unique_ptr<TForm> Form;
};
