// The key guard of the boxes: see DialogKeyGuard.h.
#include "ui/DialogKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TDialogKeyGuard::TDialogKeyGuard(QWidget* dialog) : FDialog(dialog) { QApplication::instance()->installEventFilter(this); }

TDialogKeyGuard::~TDialogKeyGuard() { QApplication::instance()->removeEventFilter(this); }

bool TDialogKeyGuard::eventFilter(QObject* receiver, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
    return false;
  if (!receiver->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(receiver);
  if (widget != FDialog && !FDialog->isAncestorOf(widget))
    return false;
  return !Admits(static_cast<const QKeyEvent*>(e));
}

bool TDialogKeyGuard::Admits(const QKeyEvent* e) {
  // An event the focus widget ignores goes on to its parents: it is still the one key stroke.
  const TSeen seen{e, int(e->type()), e->key(), e->timestamp()};
  if (seen == FLast)
    return FLastVerdict;
  FLast = seen;
  FLastVerdict = Decide(e);
  return FLastVerdict;
}

bool TDialogKeyGuard::Decide(const QKeyEvent* e) {
  const int key = e->key();
  if (e->type() == QEvent::KeyRelease) {
    FReleasedAt[key] = e->timestamp();
    return FPressed.erase(key) > 0;
  }
  if (e->isAutoRepeat())
    return false;
  // A time stamp of 0 is no time (events sent by other programs may carry none).
  const auto released = FReleasedAt.find(key);
  if (e->timestamp() != 0 && released != FReleasedAt.end() && released->second == e->timestamp())
    return false;
  FPressed.insert(key);
  return true;
}
