// The drag feedback windows: layered attributes, placement relative to a control, the move
// marker's shapes in both orientations and its see-through background, and the grid placing
// the marker on the grid line where a dragged column will land (left to right and mirrored).
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "GridTestGrid.h"
#include "ui/Forms.h"
#include "ui/LayeredWindow.h"

namespace {

struct HostForm : ::testing::Test {
  TForm* form = nullptr;
  void SetUp() override {
    InitializeForms();
    form = new TForm(nullptr);
    form->SetBounds(100, 50, 420, 260);
    form->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete form;
    QApplication::processEvents();
  }
};

TEST(GridDragWin, LayeredOnlyWithAlphaOrKey) {
  struct Case {
    BYTE alpha;
    TColor key;
    bool layered;
    DWORD flags;
  };
  const Case cases[] = {
      {255, 0, false, 0},
      {200, 0, true, LWA_ALPHA},
      {255, clWhite, true, LWA_COLORKEY},
      {128, clRed, true, LWA_ALPHA | LWA_COLORKEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << int(c.alpha) << " key " << c.key);
    TGridDragWinEh w(nullptr);
    w.SetBounds(0, 0, 20, 20);
    w.SetAlpha(c.alpha);
    w.SetTransparentColor(c.key);
    w.HandleNeeded();
    EXPECT_EQ(IsWindowLayered(&w), c.layered);
    EXPECT_DOUBLE_EQ(w.Widget()->windowOpacity(), c.flags & LWA_ALPHA ? c.alpha / 255.0 : 1.0);
    if (!c.layered) continue;
    TColor key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(&w, &key, &alpha, &flags));
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(alpha, c.alpha);
  }
}

TEST(GridDragWin, TurningOpaqueDropsTheLayeredLook) {
  TGridDragWinEh w(nullptr);  // alpha 200 by default
  w.SetBounds(0, 0, 20, 20);
  w.HandleNeeded();
  ASSERT_TRUE(IsWindowLayered(&w));
  EXPECT_LT(w.Widget()->windowOpacity(), 1.0);
  w.SetAlpha(255);
  EXPECT_FALSE(IsWindowLayered(&w));
  EXPECT_DOUBLE_EQ(w.Widget()->windowOpacity(), 1.0);
  EXPECT_TRUE(w.Widget()->mask().isEmpty());
}

TEST(GridDragWin, IsATopLevelWindowThatTakesNoActivation) {
  TGridDragBoxEh w(nullptr);
  w.SetBounds(0, 0, 20, 20);
  EXPECT_FALSE(w.Visible());
  QWidget* q = w.Widget();
  EXPECT_TRUE(q->isWindow());
  EXPECT_TRUE(q->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w.GetColor(), cl3DDkShadow);
}

TEST_F(HostForm, PlacementRelativeToAControl) {
  TGridDragBoxEh w(nullptr);
  w.SetBounds(0, 0, 30, 40);
  const TPoint origin = form->ClientToScreen(TPoint(0, 0));
  struct Case {
    const char* what;
    std::function<void()> act;
    TRect bounds;  // relative to the form's client origin
    bool visible;
  };
  const Case cases[] = {
      {"move keeps the size", [&] { w.MoveToFor(form, TPoint(10, 20)); }, TRect(10, 20, 40, 60), false},
      {"move with a size", [&] { w.MoveToFor(form, TPoint(5, 6), 50, 60); }, TRect(5, 6, 55, 66), false},
      {"show with a size", [&] { w.StartShow(form, TPoint(7, 8), 11, 12); }, TRect(7, 8, 18, 20), true},
      {"show keeps the width", [&] { w.StartShow(form, TPoint(1, 2), 30); }, TRect(1, 2, 12, 32), true},
      {"temporary hide shrinks in place", [&] { w.TemporaryHide(); }, TRect(1, 2, 1, 2), true},
      {"hide", [&] { w.Hide(); }, TRect(1, 2, 1, 2), false},
      {"show does nothing", [&] { w.Show(); }, TRect(1, 2, 1, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    TRect b = w.GetBoundsRect();
    OffsetRect(b, -origin.X, -origin.Y);
    EXPECT_EQ(b, c.bounds);
    EXPECT_EQ(w.Visible(), c.visible);
    if (w.HandleAllocated()) EXPECT_EQ(w.Widget()->isVisible(), c.visible);
  }
}

TEST(GridDragWin, SharedInstancesLiveWithTheApplication) {
  TGridMoveLineEh* line = GetMoveLineEh();
  TGridDragBoxEh* box = GetDragBoxEh();
  EXPECT_EQ(GetMoveLineEh(), line);
  EXPECT_EQ(GetDragBoxEh(), box);
  EXPECT_EQ(line->GetOwner(), Application);
  EXPECT_EQ(box->GetOwner(), Application);
}

// ---- the move marker ----

struct ShapeCase {
  const char* name;
  TRect bounds;  // left, top, right, bottom at the window's first 7 x 7 size
  bool vertical;
};
const ShapeCase kShapes[] = {
    {"sHigh7", {0, 0, 7, 1}, true},  {"sHigh5", {1, 1, 6, 2}, true},  {"sHigh3", {2, 2, 5, 3}, true},
    {"sLine", {3, 3, 4, 4}, true},   {"sLow3", {2, 4, 5, 5}, true},   {"sLow5", {1, 5, 6, 6}, true},
    {"sLow7", {0, 6, 7, 7}, true},   {"hLeft7", {0, 0, 1, 7}, false}, {"hLeft5", {1, 1, 2, 6}, false},
    {"hLeft3", {2, 2, 3, 5}, false}, {"hLine", {3, 3, 4, 4}, false},  {"hRight3", {4, 2, 5, 5}, false},
    {"hRight5", {5, 1, 6, 6}, false}, {"hRight7", {6, 0, 7, 7}, false},
};

TShape* ShapeOf(TGridMoveLineEh& line, const char* name) {
  return dynamic_cast<TShape*>(line.FindComponent(name));
}

TEST(GridMoveLine, FourteenRedShapes) {
  TGridMoveLineEh line(nullptr);
  EXPECT_EQ(line.GetWidth(), 7);
  EXPECT_EQ(line.GetHeight(), 7);
  EXPECT_EQ(line.GetColor(), clWhite);
  EXPECT_EQ(line.GetTransparentColor(), clWhite);
  EXPECT_EQ(line.GetAlpha(), 255);
  EXPECT_TRUE(line.GetVertical());
  EXPECT_EQ(line.GetControlCount(), 14);
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    TShape* s = ShapeOf(line, c.name);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetParent(), &line);
    EXPECT_EQ(s->GetBoundsRect(), c.bounds);
    EXPECT_EQ(s->GetPen()->GetColor(), clRed);
    EXPECT_EQ(s->GetPen()->GetWidth(), 1);
    EXPECT_EQ(s->GetVisible(), c.vertical);
  }
}

TEST_F(HostForm, MarkerStretchesItsLineAndShowsOneOrientation) {
  TGridMoveLineEh line(nullptr);
  const TPoint origin = form->ClientToScreen(TPoint(0, 0));
  struct Case {
    bool vertical;
    int length;
    TSize size;
    const char* lineShape;
    TRect lineBounds;
    const char* farShape;
    TRect farBounds;
  };
  const Case cases[] = {
      {true, 100, {7, 108}, "sLine", {3, 3, 4, 105}, "sLow7", {0, 107, 7, 108}},
      {false, 50, {58, 7}, "hLine", {3, 3, 55, 4}, "hRight7", {57, 0, 58, 7}},
      {true, 20, {7, 28}, "sLine", {3, 3, 4, 25}, "sLow3", {2, 25, 5, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineShape);
    line.StartShow(form, TPoint(40, 30), c.vertical, c.length);
    EXPECT_TRUE(line.Visible());
    EXPECT_EQ(line.GetVertical(), c.vertical);
    EXPECT_EQ(line.GetLeft() - origin.X, 40 - 3);
    EXPECT_EQ(line.GetTop() - origin.Y, 30 - 4);
    EXPECT_EQ(line.GetWidth(), c.size.cx);
    EXPECT_EQ(line.GetHeight(), c.size.cy);
    EXPECT_EQ(ShapeOf(line, c.lineShape)->GetBoundsRect(), c.lineBounds);
    EXPECT_EQ(ShapeOf(line, c.farShape)->GetBoundsRect(), c.farBounds);
    for (const ShapeCase& s : kShapes)
      EXPECT_EQ(ShapeOf(line, s.name)->GetVisible(), s.vertical == c.vertical) << s.name;
    // Only the red shapes show: the white background is cut away by the mask.
    QRegion mask = line.Widget()->mask();
    EXPECT_TRUE(mask.contains(QPoint(3, c.vertical ? 50 % c.size.cy : 3))) << "the line";
    EXPECT_TRUE(mask.contains(QPoint(0, 0))) << "the first triangle's base";
    EXPECT_FALSE(mask.contains(QPoint(c.vertical ? 0 : 20, c.vertical ? 20 : 6))) << "the background";
    EXPECT_FALSE(mask.contains(QPoint(c.vertical ? 6 : 1, c.vertical ? 1 : 6))) << "beside the triangle";
  }
  line.MoveToFor(form, TPoint(80, 10));
  EXPECT_EQ(line.GetLeft() - origin.X, 77);
  EXPECT_EQ(line.GetTop() - origin.Y, 6);
  EXPECT_EQ(line.GetHeight(), 28);
}

// ---- the grid's column move marker ----

struct MovingGrid : HostForm {
  TTestGridEh* grid = nullptr;
  void SetUp() override {
    HostForm::SetUp();
    grid = new TTestGridEh(form);
    static_cast<TControl*>(grid)->SetParent(form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetColCount(6);
    grid->SetOptions(grid->GetOptions() + TGridOptions{goColMoving});
    QApplication::processEvents();
  }
  // Client x of a logical (left-to-right) x.
  int Screen(int x, bool rtl) { return rtl ? grid->GetClientWidth() - 1 - x : x; }
};

TEST_F(MovingGrid, MarkerStandsOnTheLineWhereTheColumnLands) {
  // Columns are 64 pixels wide with a 1-pixel line: column c spans c*65 .. c*65+63 and its
  // line is at c*65+64.
  struct Case {
    bool rtl;
    int from, over;
    int markerX;  // logical x of the marker's line
    int result;   // where the moved column ends
  };
  const Case cases[] = {
      {false, 1, 3, 3 * 65 + 64, 3},  // moving right: after the destination
      {false, 4, 2, 2 * 65 - 1, 2},   // moving left: before it
      {true, 1, 3, 3 * 65 + 64, 3},
      {true, 4, 2, 2 * 65 - 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rtl ? "rtl " : "ltr ") << c.from << " over " << c.over);
    grid->SetBiDiMode(c.rtl ? bdRightToLeft : bdLeftToRight);
    std::vector<std::pair<int, int>> moved;
    grid->OnColumnMoved = [&](TObject*, int f, int t) { moved.push_back({f, t}); };
    grid->MouseDown(mbLeft, TShiftState(), Screen(c.from * 65 + 30, c.rtl), 10);
    ASSERT_EQ(grid->GetGridState(), gsColMoving);
    grid->MouseMove(TShiftState{ssLeft}, Screen(c.over * 65 + 30, c.rtl), 40);
    EXPECT_EQ(grid->GetMovePos(), c.over);
    TGridMoveLineEh* line = GetMoveLineEh();
    ASSERT_TRUE(line->Visible());
    const TPoint at = grid->ClientToScreen(TPoint(Screen(c.markerX, c.rtl), 0));
    EXPECT_EQ(line->GetLeft() + 3, at.X);
    EXPECT_EQ(line->GetTop() + 4, at.Y);
    EXPECT_EQ(line->GetHeight(), grid->Info().Vert.DataEnd + 8);
    EXPECT_TRUE(line->GetVertical());
    grid->MouseUp(mbLeft, TShiftState(), Screen(c.over * 65 + 30, c.rtl), 40);
    EXPECT_FALSE(line->Visible());
    EXPECT_EQ(grid->GetGridState(), gsNormal);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(c.from, c.result));
  }
}

TEST_F(MovingGrid, HiddenColumnStaysBeforeTheNextColumnsLeftHalf) {
  // Column 2 is hidden: it keeps only its line at x 130; column 3 spans 131 .. 194.
  struct Case {
    int width2;
    int from, downX, overX;
    bool dropAfter;
    std::vector<std::pair<int, int>> moves;
  };
  const Case cases[] = {
      {0, 2, 130, 140, false, {}},       // left half of the next visible column: stays
      {0, 2, 130, 185, true, {{2, 3}}},  // right half: lands after it
      {64, 1, 100, 140, true, {{1, 2}}}, // a visible column moves over any part of the next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width2 << " over " << c.overX);
    grid->SetColWidths(2, c.width2);
    std::vector<std::pair<int, int>> moved;
    grid->OnColumnMoved = [&](TObject*, int f, int t) { moved.push_back({f, t}); };
    grid->MouseDown(mbLeft, TShiftState(), c.downX, 10);
    ASSERT_EQ(grid->GetGridState(), gsColMoving);
    ASSERT_EQ(grid->GetMoveIndex(), c.from);
    grid->MouseMove(TShiftState{ssLeft}, c.overX, 40);
    EXPECT_EQ(grid->GetDropAfter(), c.dropAfter);
    grid->MouseUp(mbLeft, TShiftState(), c.overX, 40);
    EXPECT_EQ(moved, c.moves);
  }
}

TEST_F(MovingGrid, MarkerFollowsTheDestinationWhenTheGridScrolls) {
  grid->SetColCount(12);
  grid->MouseDown(mbLeft, TShiftState(), 2 * 65 + 30, 10);
  ASSERT_EQ(grid->GetGridState(), gsColMoving);
  const int leftBefore = grid->GetLeftCol();
  // Past the last fully visible column the grid scrolls on by one column per move.
  for (int i = 0; i < 3; ++i) grid->MouseMove(TShiftState{ssLeft}, grid->GetClientWidth() - 2, 40);
  EXPECT_GT(grid->GetLeftCol(), leftBefore);
  const TRect dest = grid->CellRect(grid->GetMovePos(), 0);
  ASSERT_FALSE(IsRectEmpty(dest));
  TGridMoveLineEh* line = GetMoveLineEh();
  ASSERT_TRUE(line->Visible());
  EXPECT_TRUE(grid->GetDropAfter());
  EXPECT_EQ(line->GetLeft() + 3, grid->ClientToScreen(TPoint(dest.Right, 0)).X);
  grid->CancelMode();
}

TEST_F(MovingGrid, MarkerGoesWithAGridDestroyedDuringTheMove) {
  grid->MouseDown(mbLeft, TShiftState(), 65 + 30, 10);
  ASSERT_EQ(grid->GetGridState(), gsColMoving);
  ASSERT_TRUE(GetMoveLineEh()->Visible());
  delete grid;
  grid = nullptr;
  EXPECT_FALSE(GetMoveLineEh()->Visible());
}

TEST_F(MovingGrid, MarkerFollowsTheTopIndent) {
  grid->OutBoundaryData()->SetTopIndent(20);
  grid->MouseDown(mbLeft, TShiftState(), 65 + 30, 25);
  ASSERT_EQ(grid->GetGridState(), gsColMoving);
  TGridMoveLineEh* line = GetMoveLineEh();
  ASSERT_TRUE(line->Visible());
  EXPECT_EQ(line->GetTop() + 4, grid->ClientToScreen(TPoint(0, 20)).Y);
  EXPECT_EQ(line->GetHeight(), grid->Info().Vert.DataEnd - 20 + 8);
  grid->CancelMode();
  EXPECT_FALSE(line->Visible());
}

}  // namespace
