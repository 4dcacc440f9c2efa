// Drag and drop: the drag object keeps its formats in a MIME content written as the clipboard
// writes it; Qt's drag loop carries that content, and the drag events a window receives are
// turned into its control's DragOver and DragDrop.
#include "ui/DragDrop.h"

#include "system/ScopeGuard.h"
#include "ui/ClipboardMime.h"
#include "ui/Controls.h"
#include "ui/DragDropEvents.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cassert>

namespace {

TDragRunner& CustomRunner() {
  static TDragRunner runner;
  return runner;
}

TDragObject* gCurrentDrag = nullptr;
TDragResult gLastDrop;

QWidget* WidgetOf(TControl* control) {
  for (TControl* c = control; c; c = c->GetParent())
    if (auto* w = dynamic_cast<TWinControl*>(c)) return w->Widget();
  return nullptr;
}

// Qt's drag loop: it returns once the button is released over a window or Esc is pressed.
TDragResult RunQtDrag(TDragObject& drag) {
  QWidget* widget = WidgetOf(drag.GetSource());
  if (!widget) return {};
  gLastDrop = TDragResult();
  auto* qtDrag = new QDrag(widget);  // Qt frees it when the drag ends
  qtDrag->setMimeData(drag.MakeMimeData());
  qtDrag->exec(Qt::CopyAction);
  return gLastDrop;
}

}  // namespace

TDragObject::TDragObject(TControl* source)
    : FSource(source), FOwnData(std::make_unique<QMimeData>()), FData(FOwnData.get()) {}

TDragObject::TDragObject(const QMimeData* data) : FData(data) {}

TDragObject::~TDragObject() = default;

void TDragObject::SetBuffer(TClipboardFormat format, const QByteArray& data) {
  assert(FOwnData && "only a drag of this program takes data");
  WriteClipboardFormat(FOwnData.get(), format, data);
}

QByteArray TDragObject::GetBuffer(TClipboardFormat format) const { return ReadClipboardFormat(FData, format); }

bool TDragObject::HasFormat(TClipboardFormat format) const { return MimeHasClipboardFormat(FData, format); }

String TDragObject::GetAsText() const { return ReadClipboardText(FData); }

std::vector<TClipboardFormat> TDragObject::Formats() const { return ClipboardFormatsOf(FData); }

QMimeData* TDragObject::MakeMimeData() const {
  auto* copy = new QMimeData;
  if (!FData) return copy;
  for (const QString& type : FData->formats()) copy->setData(type, FData->data(type));
  return copy;
}

void SetDragRunner(TDragRunner runner) { CustomRunner() = std::move(runner); }

TDragResult RunDrag(TDragObject& drag) {
  TDragObject* outer = gCurrentDrag;
  gCurrentDrag = &drag;
  auto restore = Finally([&] { gCurrentDrag = outer; });
  return CustomRunner() ? CustomRunner()(drag) : RunQtDrag(drag);
}

TDragObject* CurrentDragObject() { return gCurrentDrag; }

bool DispatchDragEvent(TControl* control, QEvent* event) {
  if (!control->OnDragOver) return false;  // the window's own handling (an edit takes text)
  if (event->type() == QEvent::DragLeave) {
    bool accept = false;
    control->DragOver(gCurrentDrag, -1, -1, dsDragLeave, accept);
    return true;
  }
  auto* e = static_cast<QDropEvent*>(event);
  // A drag of this program brings its own object; another program's brings only its data.
  std::unique_ptr<TDragObject> foreign;
  TDragObject* source = gCurrentDrag;
  if (!source) {
    foreign = std::make_unique<TDragObject>(e->mimeData());
    source = foreign.get();
  }
  const QPoint at = e->position().toPoint();
  bool accept = false;
  const TDragState state = event->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove;
  control->DragOver(source, at.x(), at.y(), state, accept);
  if (!accept) {
    e->ignore();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    control->DragDrop(source, at.x(), at.y());
    gLastDrop = TDragResult{control, TPoint(at.x(), at.y())};
  }
  e->acceptProposedAction();
  return true;
}
