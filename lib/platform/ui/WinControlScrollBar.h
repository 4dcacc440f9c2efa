// Private to the ui layer: the scroll bar a window shows for its WS_VSCROLL / WS_HSCROLL style.
#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>

class QPaintEvent;

/// A window's own scroll bar. It repaints on a change of its position only where its look
/// changed: a step that leaves the thumb on the same pixels paints nothing, and a moved thumb
/// paints its old and its new place. A window scrolled row by row sets the position at each
/// row, and painting the whole bar each time cost more than moving the window's pixels.
class TWindowScrollBar : public QScrollBar {
public:
  TWindowScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

private:
  /// What of the bar's look depends on its position: where the thumb is, and whether the
  /// position is at either end (a style may draw an arrow disabled there).
  struct TLook {
    QRect Thumb;
    bool AtMinimum = false;
    bool AtMaximum = false;
    bool operator==(const TLook&) const = default;
  };
  TLook LookNow() const;

  // The look the screen shows once the updates asked for are painted; none while the bar
  // waits for a whole repaint (or was never painted whole).
  std::optional<TLook> FShown;
};
