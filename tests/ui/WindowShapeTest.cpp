// Window shapes: the pixels of a region belong to the window, the rest of its rectangle does
// not, and a window without a widget yet is left for its owner to shape after creation.
#include "UiTestSupport.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using WindowShape = UiFixture;

TEST_F(WindowShape, TriangleTakesOnlyItsPixelsAndNullGivesTheRectangleBack) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* panel = new TCustomControl(&f);
  panel->SetParent(&f);
  panel->SetBounds(10, 10, 20, 20);
  panel->HandleNeeded();
  QWidget* w = panel->WidgetIfAllocated();
  ASSERT_NE(w, nullptr);

  const TPoint triangle[] = {TPoint(0, 20), TPoint(20, 20), TPoint(20, 0)};
  const TRegion region = TRegion::FromPolygon(triangle, 3, false);
  ASSERT_TRUE(SetWindowShape(panel, &region));
  EXPECT_EQ(w->mask(), region.Qt());
  EXPECT_TRUE(w->mask().contains(QPoint(18, 18)));   // inside the lower-right triangle
  EXPECT_FALSE(w->mask().contains(QPoint(2, 2)));    // the cut-off corner

  ASSERT_TRUE(SetWindowShape(panel, nullptr));
  EXPECT_TRUE(w->mask().isEmpty());  // no mask: the whole rectangle
}

TEST_F(WindowShape, WindowWithoutWidgetIsLeftAlone) {
  TForm f(nullptr);
  auto* panel = new TCustomControl(&f);
  panel->SetParent(&f);
  ASSERT_FALSE(panel->HandleAllocated());
  const TRegion region(Rect(0, 0, 5, 5));
  EXPECT_FALSE(SetWindowShape(panel, &region));
  EXPECT_FALSE(panel->HandleAllocated());  // shaping does not create the window
  EXPECT_FALSE(SetWindowShape(nullptr, &region));
}

}  // namespace
