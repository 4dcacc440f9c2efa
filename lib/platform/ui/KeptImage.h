// The pixels a self-painting window keeps (its backing image).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

/// A window's kept pixels. From its first vertical scroll on they live in a buffer a few times the
/// window's height, so that a vertical scroll moves where the window's rows start instead of
/// moving the rows: the screen's own copy is moved by Qt, and one full copy of the pixels per
/// scroll is enough.
class TKeptImage {
public:
  /// The window's pixels, paintable; valid until the next Resize, Reset or Move.
  QImage& Image() { return FView; }
  bool IsNull() const { return FView.isNull(); }
  QSize Size() const { return FView.size(); }
  /// New pixels of `size`, all of colour `fill`.
  void Resize(const QSize& size, const QColor& fill);
  void Reset();
  /// Moves the pixels of `area` by (dx, dy) inside the image; what would come from outside
  /// `area`, and everything outside it, stays as it was (the caller repaints it), except in
  /// the covered part, whose pixels are not seen.
  void Move(const QRect& area, int dx, int dy);
  /// Sets the part covered by a child window that paints itself (a scroll bar), or none. Its
  /// pixels are made plain (the fill colour) and are not seen until the caller repaints them
  /// when the child goes: a vertical move may then carry them along with the rows beside them
  /// instead of keeping them in place row by row.
  void Cover(const QRect& part);

private:
  void ViewAt(int top, int height);
  bool MoveStart(const QRect& area, int dy);

  QImage FStore;  // the buffer; FView is FStore's rows from FTop on
  QImage FView;
  int FTop = 0;
  QColor FFill;
  QRect FCovered;
};
