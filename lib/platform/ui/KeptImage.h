// The pixels a self-painting window keeps (its backing image).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

/// The most pixels a window has in each direction: kMaxWindowScreens times the screen's (all
/// screens together). A window of its own is never made larger, and a window control keeps no
/// more of its pixels than that.
QSize MaxWindowSize();

/// A window's kept pixels: those of its area Area() (window coordinates), which is the whole
/// window unless it is larger than can be shown. From its first vertical scroll on they live in
/// a buffer a few times the area's height, so that a vertical scroll moves where the rows start
/// instead of moving the rows: the screen's own copy is moved by Qt, and one full copy of the
/// pixels per scroll is enough. Every rectangle given is in window coordinates.
class TKeptImage {
public:
  /// The pixels of Area(); valid until the next Resize, Reset or Move. Its pixel (0, 0) is the
  /// window's Area().topLeft().
  QImage& Image() { return FView; }
  /// Opens `painter` on the pixels, painting in window coordinates.
  void BeginPaint(QPainter& painter);
  bool IsNull() const { return FView.isNull(); }
  QRect Area() const { return FView.isNull() ? QRect() : FArea; }
  /// New pixels for `area`, all of colour `fill`.
  void Resize(const QRect& area, const QColor& fill);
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
  QRect FArea;
  int FTop = 0;
  QColor FFill;
  QRect FCovered;
};
