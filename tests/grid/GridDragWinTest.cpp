// The drag feedback windows: layered attributes, placement relative to a control, the move
// marker's shapes in both orientations and its see-through background, and the grid placing
// the marker on the grid line where a dragged column will land (left to right and mirrored).
#include "GridTestGrid.h"
#include "ui/Forms.h"
#include "ui/LayeredWindow.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Shows a form at a known position and processes events so its client origin on screen is settled
// before tests measure against it.
struct THostForm : ::testing::Test {
  TForm* Form = nullptr;
  void SetUp() override {
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 50, 420, 260);
    Form->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete Form;
    QApplication::processEvents();
  }
};

// A window is layered only when alpha is below 255 or a color key is set; the flags combine
// LWA_ALPHA and LWA_COLORKEY accordingly.
TEST(GridDragWin, LayeredOnlyWithAlphaOrKey) {
  struct TCase {
    BYTE Alpha;
    TColor Key;
    bool Layered;
    DWORD Flags;
  };
  const TCase cases[] = {
      {255, 0, false, 0},
      {200, 0, true, LWA_ALPHA},
      {255, clWhite, true, LWA_COLORKEY},
      {128, clRed, true, LWA_ALPHA | LWA_COLORKEY},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << int(c.Alpha) << " key " << c.Key);
    TGridDragWinEh w(nullptr);
    w.SetBounds(0, 0, 20, 20);
    w.SetAlpha(c.Alpha);
    w.SetTransparentColor(c.Key);
    // The native window is created before the layered state is read.
    w.HandleNeeded();
    EXPECT_EQ(IsWindowLayered(&w), c.Layered);
    // Opacity follows alpha only with LWA_ALPHA, e.g. 200 gives 200/255; a key alone leaves it at
    // 1.0.
    EXPECT_DOUBLE_EQ(w.Widget()->windowOpacity(), c.Flags & LWA_ALPHA ? c.Alpha / 255.0 : 1.0);
    if (!c.Layered) continue;
    TColor key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(&w, &key, &alpha, &flags));
    EXPECT_EQ(flags, c.Flags);
    EXPECT_EQ(alpha, c.Alpha);
  }
}

TEST(GridDragWin, TurningOpaqueDropsTheLayeredLook) {
  TGridDragWinEh w(nullptr);  // alpha 200 by default
  w.SetBounds(0, 0, 20, 20);
  w.HandleNeeded();
  ASSERT_TRUE(IsWindowLayered(&w));
  EXPECT_LT(w.Widget()->windowOpacity(), 1.0);
  // Raising alpha to 255 with no key must drop the layering, the opacity and any mask at once.
  w.SetAlpha(255);
  EXPECT_FALSE(IsWindowLayered(&w));
  EXPECT_DOUBLE_EQ(w.Widget()->windowOpacity(), 1.0);
  EXPECT_TRUE(w.Widget()->mask().isEmpty());
}

// The drag box starts hidden, as its own top-level window that does not take activation when
// shown.
TEST(GridDragWin, IsATopLevelWindowThatTakesNoActivation) {
  TGridDragBoxEh w(nullptr);
  w.SetBounds(0, 0, 20, 20);
  EXPECT_FALSE(w.GetVisible());
  QWidget* q = w.Widget();
  EXPECT_TRUE(q->isWindow());
  EXPECT_TRUE(q->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w.GetColor(), cl3DDkShadow);
}

// Positions are given in the form's client coordinates and checked after subtracting the form's
// screen origin.
TEST_F(THostForm, PlacementRelativeToAControl) {
  TGridDragBoxEh w(nullptr);
  w.SetBounds(0, 0, 30, 40);
  const TPoint origin = Form->ClientToScreen(TPoint(0, 0));
  struct TCase {
    const char* What;
    std::function<void()> Act;
    TRect Bounds;  // relative to the form's client origin
    bool Visible;
  };
  // The rows share one box and run in order, each starting from the last: StartShow with one size
  // sets the height and keeps the width of 11 left by the row before, giving 1,2 to 12,32.
  const TCase cases[] = {
      {"move keeps the size", [&] { w.MoveToFor(Form, TPoint(10, 20)); }, TRect(10, 20, 40, 60), false},
      {"move with a size", [&] { w.MoveToFor(Form, TPoint(5, 6), 50, 60); }, TRect(5, 6, 55, 66), false},
      {"show with a size", [&] { w.StartShow(Form, TPoint(7, 8), 11, 12); }, TRect(7, 8, 18, 20), true},
      {"show keeps the width", [&] { w.StartShow(Form, TPoint(1, 2), 30); }, TRect(1, 2, 12, 32), true},
      {"temporary hide shrinks in place", [&] { w.TemporaryHide(); }, TRect(1, 2, 1, 2), true},
      {"hide", [&] { w.Hide(); }, TRect(1, 2, 1, 2), false},
      {"show does nothing", [&] { w.Show(); }, TRect(1, 2, 1, 2), false},
  };
  // TemporaryHide shrinks the box to nothing at its top-left but keeps it visible; after Hide, a
  // plain Show leaves it hidden.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Act();
    TRect b = w.GetBoundsRect();
    OffsetRect(b, -origin.X, -origin.Y);
    EXPECT_EQ(b, c.Bounds);
    EXPECT_EQ(w.GetVisible(), c.Visible);
    // The widget's visibility is checked only once a native window exists.
    if (w.HandleAllocated()) EXPECT_EQ(w.Widget()->isVisible(), c.Visible);
  }
}

// Each call returns the same instance, and both are owned by the application.
TEST(GridDragWin, SharedInstancesLiveWithTheApplication) {
  TGridMoveLineEh* line = GetMoveLineEh();
  TGridDragBoxEh* box = GetDragBoxEh();
  EXPECT_EQ(GetMoveLineEh(), line);
  EXPECT_EQ(GetDragBoxEh(), box);
  EXPECT_EQ(line->GetOwner(), Application);
  EXPECT_EQ(box->GetOwner(), Application);
}

// ---- the move marker ----

struct TShapeCase {
  const char* Name;
  TRect Bounds;  // left, top, right, bottom at the window's first 7 x 7 size
  bool Vertical;
};
// Each orientation has two triangles of 7, 5 and 3 pixel lines pointing at the centre pixel 3,3;
// the s shapes stack rows for the vertical marker, the h shapes columns for the horizontal one.
const TShapeCase kShapes[] = {
    {"sHigh7", {0, 0, 7, 1}, true},  {"sHigh5", {1, 1, 6, 2}, true},  {"sHigh3", {2, 2, 5, 3}, true},
    {"sLine", {3, 3, 4, 4}, true},   {"sLow3", {2, 4, 5, 5}, true},   {"sLow5", {1, 5, 6, 6}, true},
    {"sLow7", {0, 6, 7, 7}, true},   {"hLeft7", {0, 0, 1, 7}, false}, {"hLeft5", {1, 1, 2, 6}, false},
    {"hLeft3", {2, 2, 3, 5}, false}, {"hLine", {3, 3, 4, 4}, false},  {"hRight3", {4, 2, 5, 5}, false},
    {"hRight5", {5, 1, 6, 6}, false}, {"hRight7", {6, 0, 7, 7}, false},
};

// Yields null when no component has the name or it is not a shape.
TShape* ShapeOf(TGridMoveLineEh& line, const char* name) {
  return dynamic_cast<TShape*>(line.FindComponent(name));
}

// The white background is also the transparent color, so only the red 1-pixel outlines are meant
// to show; at first only the vertical set is visible.
TEST(GridMoveLine, FourteenRedShapes) {
  TGridMoveLineEh line(nullptr);
  EXPECT_EQ(line.GetWidth(), 7);
  EXPECT_EQ(line.GetHeight(), 7);
  EXPECT_EQ(line.GetColor(), clWhite);
  EXPECT_EQ(line.GetTransparentColor(), clWhite);
  EXPECT_EQ(line.GetAlpha(), 255);
  EXPECT_TRUE(line.GetVertical());
  EXPECT_EQ(line.GetControlCount(), 14);
  for (const TShapeCase& c : kShapes) {
    SCOPED_TRACE(c.Name);
    TShape* s = ShapeOf(line, c.Name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetParent(), &line);
    EXPECT_EQ(s->GetBoundsRect(), c.Bounds);
    EXPECT_EQ(s->GetPen()->GetColor(), clRed);
    EXPECT_EQ(s->GetPen()->GetWidth(), 1);
    EXPECT_EQ(s->GetVisible(), c.Vertical);
  }
}

TEST_F(THostForm, MarkerStretchesItsLineAndShowsOneOrientation) {
  TGridMoveLineEh line(nullptr);
  const TPoint origin = Form->ClientToScreen(TPoint(0, 0));
  struct TCase {
    bool Vertical;
    int Length;
    TSize Size;
    const char* LineShape;
    TRect LineBounds;
    const char* FarShape;
    TRect FarBounds;
  };
  const TCase cases[] = {
      {true, 100, {7, 108}, "sLine", {3, 3, 4, 105}, "sLow7", {0, 107, 7, 108}},
      {false, 50, {58, 7}, "hLine", {3, 3, 55, 4}, "hRight7", {57, 0, 58, 7}},
      {true, 20, {7, 28}, "sLine", {3, 3, 4, 25}, "sLow3", {2, 25, 5, 26}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LineShape);
    // The marker is placed so its centre pixel (3, 4 inside it) sits on the given point, hence 40
    // - 3 and 30 - 4.
    line.StartShow(Form, TPoint(40, 30), c.Vertical, c.Length);
    EXPECT_TRUE(line.GetVisible());
    EXPECT_EQ(line.GetVertical(), c.Vertical);
    EXPECT_EQ(line.GetLeft() - origin.X, 40 - 3);
    EXPECT_EQ(line.GetTop() - origin.Y, 30 - 4);
    EXPECT_EQ(line.GetWidth(), c.Size.Cx);
    EXPECT_EQ(line.GetHeight(), c.Size.Cy);
    EXPECT_EQ(ShapeOf(line, c.LineShape)->GetBoundsRect(), c.LineBounds);
    EXPECT_EQ(ShapeOf(line, c.FarShape)->GetBoundsRect(), c.FarBounds);
    for (const TShapeCase& s : kShapes)
      EXPECT_EQ(ShapeOf(line, s.Name)->GetVisible(), s.Vertical == c.Vertical) << s.Name;
    // Only the red shapes show: the white background is cut away by the mask.
    QRegion mask = line.Widget()->mask();
    // A point on the line is taken halfway down a long marker (y 50 of 108) or, for a short one, y
    // 50 % 28 = 22.
    EXPECT_TRUE(mask.contains(QPoint(3, c.Vertical ? 50 % c.Size.Cy : 3))) << "the line";
    EXPECT_TRUE(mask.contains(QPoint(0, 0))) << "the first triangle's base";
    EXPECT_FALSE(mask.contains(QPoint(c.Vertical ? 0 : 20, c.Vertical ? 20 : 6))) << "the background";
    EXPECT_FALSE(mask.contains(QPoint(c.Vertical ? 6 : 1, c.Vertical ? 1 : 6))) << "beside the triangle";
  }
  // A move keeps the last size, here height 28, and the same 3 and 4 offsets: 80 - 3 = 77, 10 - 4
  // = 6.
  line.MoveToFor(Form, TPoint(80, 10));
  EXPECT_EQ(line.GetLeft() - origin.X, 77);
  EXPECT_EQ(line.GetTop() - origin.Y, 6);
  EXPECT_EQ(line.GetHeight(), 28);
}

// ---- the grid's column move marker ----

struct TMovingGrid : THostForm {
  // Six columns on a 400 pixel grid with column moving enabled, so a press on a column begins a
  // move.
  TTestGridEh* Grid = nullptr;
  void SetUp() override {
    THostForm::SetUp();
    Grid = new TTestGridEh(Form);
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetColCount(6);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColMoving});
    QApplication::processEvents();
  }
  // Client x of a logical (left-to-right) x.
  int Screen(int x, bool rtl) { return rtl ? Grid->GetClientWidth() - 1 - x : x; }
};

TEST_F(TMovingGrid, MarkerStandsOnTheLineWhereTheColumnLands) {
  // Columns are 64 pixels wide with a 1-pixel line: column c spans c*65 .. c*65+63 and its
  // line is at c*65+64.
  struct TCase {
    bool Rtl;
    int From, Over;
    int MarkerX;  // logical x of the marker's line
    int Result;   // where the moved column ends
  };
  // Moving right, the marker stands on the destination's own line (3 * 65 + 64 = 259); moving
  // left, on the line before it (129, column 1's line); mirrored rows use the same logical x.
  const TCase cases[] = {
      {false, 1, 3, 3 * 65 + 64, 3},  // moving right: after the destination
      {false, 4, 2, 2 * 65 - 1, 2},   // moving left: before it
      {true, 1, 3, 3 * 65 + 64, 3},
      {true, 4, 2, 2 * 65 - 1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Rtl ? "rtl " : "ltr ") << c.From << " over " << c.Over);
    Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
    std::vector<std::pair<int, int>> moved;
    Grid->OnColumnMoved = [&](TObject*, int f, int t) { moved.push_back({f, t}); };
    // The press lands 30 pixels into the source column, mirrored through Screen when right to
    // left.
    Grid->MouseDown(mbLeft, TShiftState(), Screen(c.From * 65 + 30, c.Rtl), 10);
    ASSERT_EQ(Grid->GetGridState(), gsColMoving);
    Grid->MouseMove(TShiftState{ssLeft}, Screen(c.Over * 65 + 30, c.Rtl), 40);
    EXPECT_EQ(Grid->GetMovePos(), c.Over);
    TGridMoveLineEh* line = GetMoveLineEh();
    ASSERT_TRUE(line->GetVisible());
    // The marker's line pixel is 3 right of and 4 below its corner, and its height covers the data
    // area plus the 8 pixels of the triangles.
    const TPoint at = Grid->ClientToScreen(TPoint(Screen(c.MarkerX, c.Rtl), 0));
    EXPECT_EQ(line->GetLeft() + 3, at.X);
    EXPECT_EQ(line->GetTop() + 4, at.Y);
    EXPECT_EQ(line->GetHeight(), Grid->Info().Vert.DataEnd + 8);
    EXPECT_TRUE(line->GetVertical());
    // Releasing hides the marker, ends the move and reports exactly one move from the source to
    // the result.
    Grid->MouseUp(mbLeft, TShiftState(), Screen(c.Over * 65 + 30, c.Rtl), 40);
    EXPECT_FALSE(line->GetVisible());
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(c.From, c.Result));
  }
}

// A hidden column keeps only its 1-pixel line, so the press at x 130 picks column 2.
TEST_F(TMovingGrid, HiddenColumnStaysBeforeTheNextColumnsLeftHalf) {
  // Column 2 is hidden: it keeps only its line at x 130; column 3 spans 131 .. 194.
  struct TCase {
    int Width2;
    int From, DownX, OverX;
    bool DropAfter;
    std::vector<std::pair<int, int>> Moves;
  };
  // The third row restores width 64: then x 140 lies in column 2 itself, and a visible column is
  // dropped after the one under the mouse wherever it is hit.
  const TCase cases[] = {
      {0, 2, 130, 140, false, {}},       // left half of the next visible column: stays
      {0, 2, 130, 185, true, {{2, 3}}},  // right half: lands after it
      {64, 1, 100, 140, true, {{1, 2}}}, // a visible column moves over any part of the next
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.Width2 << " over " << c.OverX);
    Grid->SetColWidths(2, c.Width2);
    std::vector<std::pair<int, int>> moved;
    Grid->OnColumnMoved = [&](TObject*, int f, int t) { moved.push_back({f, t}); };
    Grid->MouseDown(mbLeft, TShiftState(), c.DownX, 10);
    ASSERT_EQ(Grid->GetGridState(), gsColMoving);
    ASSERT_EQ(Grid->GetMoveIndex(), c.From);
    Grid->MouseMove(TShiftState{ssLeft}, c.OverX, 40);
    EXPECT_EQ(Grid->GetDropAfter(), c.DropAfter);
    Grid->MouseUp(mbLeft, TShiftState(), c.OverX, 40);
    EXPECT_EQ(moved, c.Moves);
  }
}

// Twelve columns do not fit 400 pixels, so dragging near the right edge scrolls the grid on.
TEST_F(TMovingGrid, MarkerFollowsTheDestinationWhenTheGridScrolls) {
  Grid->SetColCount(12);
  Grid->MouseDown(mbLeft, TShiftState(), 2 * 65 + 30, 10);
  ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  const int leftBefore = Grid->GetLeftCol();
  // Past the last fully visible column the grid scrolls on by one column per move.
  for (int i = 0; i < 3; ++i) Grid->MouseMove(TShiftState{ssLeft}, Grid->GetClientWidth() - 2, 40);
  EXPECT_GT(Grid->GetLeftCol(), leftBefore);
  const TRect dest = Grid->CellRect(Grid->GetMovePos(), 0);
  ASSERT_FALSE(IsRectEmpty(dest));
  TGridMoveLineEh* line = GetMoveLineEh();
  ASSERT_TRUE(line->GetVisible());
  EXPECT_TRUE(Grid->GetDropAfter());
  // With the drop after the destination, the marker stands on the right edge of the destination's
  // cell.
  EXPECT_EQ(line->GetLeft() + 3, Grid->ClientToScreen(TPoint(dest.Right, 0)).X);
  // Ends the move so the shared marker is hidden before the next test.
  Grid->CancelMode();
}

// The marker is shared and outlives the grid, so freeing the grid mid-move must hide it.
TEST_F(TMovingGrid, MarkerGoesWithAGridDestroyedDuringTheMove) {
  Grid->MouseDown(mbLeft, TShiftState(), 65 + 30, 10);
  ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  ASSERT_TRUE(GetMoveLineEh()->GetVisible());
  delete Grid;
  Grid = nullptr;
  EXPECT_FALSE(GetMoveLineEh()->GetVisible());
}

// The press at y 25 lies below the 20-pixel top indent, and the marker must start at the indent
// and shorten by it.
TEST_F(TMovingGrid, MarkerFollowsTheTopIndent) {
  Grid->OutBoundaryData()->SetTopIndent(20);
  Grid->MouseDown(mbLeft, TShiftState(), 65 + 30, 25);
  ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  TGridMoveLineEh* line = GetMoveLineEh();
  ASSERT_TRUE(line->GetVisible());
  EXPECT_EQ(line->GetTop() + 4, Grid->ClientToScreen(TPoint(0, 20)).Y);
  EXPECT_EQ(line->GetHeight(), Grid->Info().Vert.DataEnd - 20 + 8);
  Grid->CancelMode();
  EXPECT_FALSE(line->GetVisible());
}

}  // namespace
