// A double click of the left button delivered to a widget as the desktop delivers it to the
// widget under the mouse: press, release, double-click press, release.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

/// One left-button mouse event at a point of the widget, sent as Qt sends the user's.
inline void SendLeftMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  const QPointF local(at);
  QMouseEvent e(type, local, widget->mapToGlobal(local), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &e);
}

/// The four events of one double click at a point of the widget. A handler may close the
/// widget on the way; the events after that are not sent.
inline void SendDoubleClick(QWidget* widget, QPoint at) {
  QPointer<QWidget> alive(widget);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    if (!alive) return;
    SendLeftMouse(widget, type, at);
  }
}
