// The desktop delivers the mouse to the widget under it, which for a native control is often an
// inner widget of the control's window: a text view's viewport, a combo box's line edit, a
// calendar's day table. That input is the control's as well: it reaches the control as mouse
// messages of its window, and the inner widget's own handling runs where the control's default
// handling asks for it, as a native window's default procedure would.
#include "ui/Controls.h"
#include "ui/WidgetHost.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <memory>

namespace {

// The copy of an inner widget's event on its way to the widget's own handling.
const QEvent* g_resent = nullptr;

// The window of the control that a widget belongs to (the widget itself for the window).
QWidget* HostOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property(kControlProperty).isValid()) return w;
  return nullptr;
}

// Whether the mouse on `inner` is that of the control whose window is `host`: it lies inside
// that window and not in another control's window, a window of its own (a list that drops down)
// or a scroll bar (outside the client area on the original).
bool HearsFor(const QWidget* inner, const QWidget* host) {
  for (const QWidget* w = inner; w; w = w->parentWidget()) {
    if (w == host) return w != inner;
    if (w->isWindow() || qobject_cast<const QScrollBar*>(w) || w->property(kControlProperty).isValid()) return false;
  }
  return false;
}

class TInnerMouseFilter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

TInnerMouseFilter& Filter() {
  static auto* filter = new TInnerMouseFilter;  // lives as long as the widgets it watches
  return *filter;
}

// Watches `w` and the widgets inside it that belong to the control of `host`; the host itself is
// watched for the inner widgets that come later (a combo box made editable).
void Watch(QWidget* w, QWidget* host) {
  if (w != host && !HearsFor(w, host)) return;
  w->installEventFilter(&Filter());
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Watch(child, host);
}

// The inner widget's own handling of its event, asked for by the control. What the widget leaves
// unhandled does not travel on to the control's window: the control has had the event.
bool SendToInner(QWidget* inner, QMouseEvent* original) {
  std::unique_ptr<QMouseEvent> copy(original->clone());
  const QEvent* outer = g_resent;
  g_resent = copy.get();
  const bool stopped = inner->testAttribute(Qt::WA_NoMousePropagation);
  inner->setAttribute(Qt::WA_NoMousePropagation);
  QPointer<QWidget> alive(inner);
  const bool done = QCoreApplication::sendEvent(inner, copy.get());
  if (alive && !stopped) inner->setAttribute(Qt::WA_NoMousePropagation, false);
  g_resent = outer;
  return done;
}

bool ForwardMouse(QWidget* inner, QMouseEvent* e) {
  if (e == g_resent) return false;
  QWidget* host = HostOf(inner);
  if (!host || !HearsFor(inner, host)) return false;
  TWinControl* control = TWinControl::FromWidget(host);
  if (!control) return false;
  QMouseEvent mapped(e->type(), inner->mapTo(host, e->position()), e->scenePosition(), e->globalPosition(), e->button(),
                     e->buttons(), e->modifiers(), e->pointingDevice());
  mapped.setTimestamp(e->timestamp());
  QPointer<QWidget> alive(inner);
  TWidgetBridge::HandleEvent(control, host, &mapped, [&](QEvent*) { return alive && SendToInner(inner, e); });
  e->accept();
  return true;
}

bool TInnerMouseFilter::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::ChildPolished: {
      auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
      QWidget* host = HostOf(qobject_cast<QWidget*>(watched));
      if (child && host) Watch(child, host);
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* inner = qobject_cast<QWidget*>(watched);
      return inner && ForwardMouse(inner, static_cast<QMouseEvent*>(e));
    }
    default:
      return false;
  }
}

}  // namespace

void HearInnerMouse(QWidget* host) { Watch(host, host); }
