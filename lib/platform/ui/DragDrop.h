// Drag and drop over Qt's: the data a control drags travels in the clipboard's formats, so a
// window of this program or another program takes it as it would take a paste; a control of
// this program answers a drag over it through DragOver and DragDrop.
#pragma once

#include "system/Types.h"
#include "ui/Clipboard.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class TControl;

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

/// What is being dragged: the control it comes from (none for a drag from another program) and
/// its data in clipboard formats.
class TDragObject {
public:
  explicit TDragObject(TControl* source);
  /// Wraps the data of a drag that another program started.
  explicit TDragObject(const QMimeData* data);
  ~TDragObject();
  TDragObject(const TDragObject&) = delete;
  TDragObject& operator=(const TDragObject&) = delete;

  TControl* GetSource() const { return FSource; }
  void SetBuffer(TClipboardFormat format, const QByteArray& data);
  QByteArray GetBuffer(TClipboardFormat format) const;
  bool HasFormat(TClipboardFormat format) const;
  String GetAsText() const;
  std::vector<TClipboardFormat> Formats() const;
  /// A copy of the data for Qt's drag (the caller owns it).
  QMimeData* MakeMimeData() const;

private:
  TControl* FSource = nullptr;
  std::unique_ptr<QMimeData> FOwnData;
  const QMimeData* FData = nullptr;
};

/// Where a drag ended: the control of this program it was dropped on (none when it was dropped
/// elsewhere or cancelled), in that control's client coordinates.
struct TDragResult {
  TControl* Target = nullptr;
  TPoint At{0, 0};
};

/// Runs a drag from start to drop. The program's runner is Qt's drag loop; a test may put its
/// own in place (an empty function brings Qt's back).
using TDragRunner = std::function<TDragResult(TDragObject& drag)>;
void SetDragRunner(TDragRunner runner);
TDragResult RunDrag(TDragObject& drag);

/// The drag of this program under way, if any (a drop from it finds its source here).
TDragObject* CurrentDragObject();

/// Pixels the mouse moves with the button held before a drag that waits for it starts.
constexpr int kDefaultDragThreshold = 5;
