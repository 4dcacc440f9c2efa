// The desktop's input method as the tests play it: a pre-edit, a composed text, and the
// method's questions to a window.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QList>
#include <QVariant>
#include <QWidget>

/// A pre-edit (the text being composed) with the cursor after it.
inline void SendPreedit(QWidget* w, const QString& text) {
  QList<QInputMethodEvent::Attribute> attributes{{QInputMethodEvent::Cursor, int(text.size()), 1, QVariant()}};
  QInputMethodEvent e(text, attributes);
  QApplication::sendEvent(w, &e);
}

/// A composed text, ending the composition.
inline void SendCommit(QWidget* w, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(w, &e);
}

/// The window's answer to one of the input method's questions.
inline QVariant InputMethodQuery(QWidget* w, Qt::InputMethodQuery what) {
  QInputMethodQueryEvent q(what);
  QApplication::sendEvent(w, &q);
  return q.value(what);
}

/// Whether the window takes composed text.
inline bool InputMethodOn(QWidget* w) { return InputMethodQuery(w, Qt::ImEnabled).toBool(); }
