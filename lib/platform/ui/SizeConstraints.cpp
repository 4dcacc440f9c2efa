// TSizeConstraints: the limits of a control's size that its SetBounds keeps to.
#include "system/Math.h"
#include "system/ValueLimits.h"
#include "ui/Controls.h"

#include <algorithm>

// Copies all four limits directly and then fires Change once. Going through the setters would fire
// Change up to four times and reconcile each min/max pair in between.
void TSizeConstraints::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TSizeConstraints*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FMaxHeight = other->FMaxHeight;
  FMaxWidth = other->FMaxWidth;
  FMinHeight = other->FMinHeight;
  FMinWidth = other->FMinWidth;
  Change();
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

// A bound of 0 or less means no limit. The maximum is applied first, so if min exceeds max, the
// minimum wins: extent 50 with min 80 and max 60 gives 80.
int TSizeConstraints::Constrain(int extent, int minimum, int maximum) {
  if (maximum > 0 && extent > maximum) extent = maximum;
  if (minimum > 0 && extent < minimum) extent = minimum;
  return extent;
}

// The side being changed wins. Setting min to 200 while max is 150 raises max to 200, and setting
// max to 100 while min is 150 lowers min to 100. A max of 0 is no limit and causes no adjustment.
void TSizeConstraints::SetAxis(int& minimum, int& maximum, int newMinimum, int newMaximum) {
  newMinimum = ClampControlSize(newMinimum);
  newMaximum = ClampControlSize(newMaximum);
  if (newMinimum == minimum && newMaximum == maximum) return;
  if (newMinimum != minimum && newMaximum > 0 && newMinimum > newMaximum) newMaximum = newMinimum;
  else if (newMaximum != maximum && newMaximum > 0 && newMaximum < newMinimum) newMinimum = newMaximum;
  minimum = newMinimum;
  maximum = newMaximum;
  Change();
}

void TSizeConstraints::SetMaxHeight(int value) { SetAxis(FMinHeight, FMaxHeight, FMinHeight, value); }
void TSizeConstraints::SetMaxWidth(int value) { SetAxis(FMinWidth, FMaxWidth, FMinWidth, value); }
void TSizeConstraints::SetMinHeight(int value) { SetAxis(FMinHeight, FMaxHeight, value, FMaxHeight); }
void TSizeConstraints::SetMinWidth(int value) { SetAxis(FMinWidth, FMaxWidth, value, FMaxWidth); }

// Scaling does not fire Change, and negative results are raised to 0.
void TSizeConstraints::Scale(int m, int d) {
  if (m == d || d == 0) return;
  FMaxHeight = std::max(ScaleExtent(FMaxHeight, m, d), 0);
  FMaxWidth = std::max(ScaleExtent(FMaxWidth, m, d), 0);
  FMinHeight = std::max(ScaleExtent(FMinHeight, m, d), 0);
  FMinWidth = std::max(ScaleExtent(FMinWidth, m, d), 0);
}

void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}
