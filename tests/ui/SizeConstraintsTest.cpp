// A control's size limits: SetBounds keeps the size inside them, a new limit applies to the
// present size at once, the two limits of an axis never cross, and form scaling scales them.
#include "UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/ExtCtrls.h"

#include <climits>

namespace {

// A plain UI fixture; each test builds its own controls.
struct SizeConstraintsTest : UiFixture {};

// Limits of 0 (none) on the axes not named.
void Limit(TControl& control, int minWidth, int maxWidth, int minHeight, int maxHeight) {
  // All four limits are set on every call, so any limit left from before is overwritten.
  TSizeConstraints* c = control.GetConstraints();
  c->SetMinWidth(minWidth);
  c->SetMaxWidth(maxWidth);
  c->SetMinHeight(minHeight);
  c->SetMaxHeight(maxHeight);
}

}  // namespace

TEST_F(SizeConstraintsTest, SetBoundsKeepsTheSizeInsideTheLimits) {
  struct TCase {
    const char* Name;
    int MinW, MaxW, MinH, MaxH;
    int Width, Height;
    int WantW, WantH;
  } cases[] = {
      {"no limits", 0, 0, 0, 0, 5000, 3, 5000, 3},
      {"inside", 50, 200, 40, 150, 100, 100, 100, 100},
      {"at the edges", 50, 200, 40, 150, 200, 40, 200, 40},
      {"below the minimum", 50, 200, 40, 150, 49, 10, 50, 40},
      {"above the maximum", 50, 200, 40, 150, 201, 1000, 200, 150},
      {"negative", 50, 200, 40, 150, -10, -1, 50, 40},
      {"largest int", 50, 200, 40, 150, INT_MAX, INT_MAX, 200, 150},
      {"minimum only", 50, 0, 0, 0, 10, 10000, 50, 10000},
      {"maximum only", 0, 200, 0, 0, 10000, 0, 200, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPanel control(nullptr);
    Limit(control, c.MinW, c.MaxW, c.MinH, c.MaxH);
    // Only the size is clamped; left 3 and top 4 stay as given in every case.
    control.SetBounds(3, 4, c.Width, c.Height);
    EXPECT_EQ(control.GetWidth(), c.WantW);
    EXPECT_EQ(control.GetHeight(), c.WantH);
    EXPECT_EQ(control.GetLeft(), 3);
    EXPECT_EQ(control.GetTop(), 4);
  }
}

TEST_F(SizeConstraintsTest, NewLimitAppliesToThePresentSizeAtOnce) {
  TPanel control(nullptr);
  control.SetBounds(10, 20, 300, 30);
  int resized = 0;
  control.OnResize = [&](TObject*) { ++resized; };
  // Lowering the maximum width shrinks 300 to 120 at once, and raising the minimum height grows 30
  // to 60. Each change fires OnResize once, which is why the count is 2.
  control.GetConstraints()->SetMaxWidth(120);
  EXPECT_EQ(control.GetWidth(), 120);
  control.GetConstraints()->SetMinHeight(60);
  EXPECT_EQ(control.GetHeight(), 60);
  EXPECT_EQ(resized, 2);
  EXPECT_EQ(control.GetBoundsRect(), Rect(10, 20, 130, 80)) << "the place stays";

  TSizeConstraints other;
  other.SetMinWidth(150);
  // All limits are copied from other. Width 120 rises to the new minimum of 150, and the height of
  // 60, now unlimited, is kept.
  control.SetConstraints(&other);
  EXPECT_EQ(control.GetConstraints()->GetMinHeight(), 0) << "assigned whole";
  EXPECT_EQ(control.GetWidth(), 150);
  EXPECT_EQ(control.GetHeight(), 60) << "a size inside the new limits is kept";
}

TEST_F(SizeConstraintsTest, TheLimitsOfAnAxisNeverCross) {
  TSizeConstraints c;
  c.SetMinWidth(100);
  // Setting a maximum of 50 below the minimum of 100 pulls the minimum down to 50; raising the
  // minimum to 80 later pushes the maximum up to 80.
  c.SetMaxWidth(50);
  EXPECT_EQ(c.GetMinWidth(), 50) << "a maximum below the minimum lowers it";
  EXPECT_EQ(c.GetMaxWidth(), 50);
  c.SetMinWidth(80);
  EXPECT_EQ(c.GetMaxWidth(), 80) << "a minimum above the maximum raises it";
  c.SetMaxHeight(40);
  c.SetMinHeight(-5);
  EXPECT_EQ(c.GetMinHeight(), 0) << "a negative limit is none";
  c.SetMaxHeight(-1);
  EXPECT_EQ(c.GetMaxHeight(), 0);
  c.SetMinHeight(30);
  EXPECT_EQ(c.GetMaxHeight(), 0) << "no maximum: nothing to raise";
}

TEST_F(SizeConstraintsTest, FormScalingScalesTheLimitsWithTheSize) {
  TPanel control(nullptr);
  control.SetBounds(0, 0, 100, 80);
  Limit(control, 100, 0, 0, 80);
  // Scaling by 120/96 = 1.25 takes the limits and the size from 100 to 125 and from 80 to 100. The
  // reverse call brings both back.
  control.ChangeScale(120, 96);
  EXPECT_EQ(control.GetConstraints()->GetMinWidth(), 125);
  EXPECT_EQ(control.GetConstraints()->GetMaxHeight(), 100);
  EXPECT_EQ(control.GetWidth(), 125);
  EXPECT_EQ(control.GetHeight(), 100);
  control.ChangeScale(96, 120);
  EXPECT_EQ(control.GetWidth(), 100);
  EXPECT_EQ(control.GetConstraints()->GetMinWidth(), 100);
}
