// Clicks of the left button delivered as the desktop delivers them: each event to the widget
// under the mouse, the second press of a pair as a double-click press.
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

/// The widget the desktop hands the mouse to at a screen point (an inner widget of a control's
/// window where one lies there), and the point in it.
inline QWidget* WidgetUnderMouse(QPoint global, QPoint& local) {
  QWidget* w = QApplication::widgetAt(global);
  if (w) local = w->mapFromGlobal(global);
  return w;
}

/// `count` presses and releases of the left button at a screen point, as Qt delivers them: each
/// press to the widget under the mouse then (a list closed by the press before is gone), the
/// second of a pair as a double click, each release to the widget that got its press.
inline void SendClicksAt(QPoint global, int count) {
  for (int i = 0; i < count; ++i) {
    QPoint local;
    QPointer<QWidget> pressed(WidgetUnderMouse(global, local));
    if (!pressed) return;
    SendLeftMouse(pressed, i % 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local);
    if (!pressed || !pressed->isVisible()) pressed = WidgetUnderMouse(global, local);
    if (!pressed) return;
    SendLeftMouse(pressed, QEvent::MouseButtonRelease, pressed->mapFromGlobal(global));
  }
}
