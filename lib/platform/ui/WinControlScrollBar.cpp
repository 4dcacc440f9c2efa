// A window's scroll bar that repaints only the part of it a new position changes.
#include "ui/WinControlScrollBar.h"

#include <QPaintEvent>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Pixels around the thumb painted with it: a style may draw its edge or shadow just outside
// the thumb's rectangle.
constexpr int kThumbMargin = 2;

}  // namespace

TWindowScrollBar::TWindowScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

TWindowScrollBar::TLook TWindowScrollBar::LookNow() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  TLook look;
  look.Thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  look.AtMinimum = value() == minimum();
  look.AtMaximum = value() == maximum();
  return look;
}

void TWindowScrollBar::sliderChange(SliderChange change) {
  // A bar that shows itself only while it moves (a transient style) must hear of each move.
  const bool partial = change == SliderValueChange && FShown &&
                       !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
  const TLook now = partial ? LookNow() : TLook();
  if (!partial || now.AtMinimum != FShown->AtMinimum || now.AtMaximum != FShown->AtMaximum ||
      !now.Thumb.isValid() || !FShown->Thumb.isValid()) {
    FShown.reset();
    QScrollBar::sliderChange(change);
    return;
  }
  if (now.Thumb == FShown->Thumb) return;
  const QMargins margin(kThumbMargin, kThumbMargin, kThumbMargin, kThumbMargin);
  QRegion changed(FShown->Thumb.marginsAdded(margin));
  changed += now.Thumb.marginsAdded(margin);
  update(changed & rect());
  FShown = now;
}

void TWindowScrollBar::paintEvent(QPaintEvent* event) {
  // Only a whole repaint makes the screen show the present look everywhere.
  if (QRegion(rect()).subtracted(event->region()).isEmpty()) FShown = LookNow();
  QScrollBar::paintEvent(event);
}
