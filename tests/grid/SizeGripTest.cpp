// The drop-down size grip: mirrored corners, the triangle window, its place in the parent's
// corner, and dragging that resizes the parent inside the work area.
#include "grid/base/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// TTestGrip exposes the protected DragTo and Paint. Press sends a left-button MouseDown at a
// client point, which each drag test calls before DragTo with a screen point.
class TTestGrip : public TSizeGripEh {
public:
  using TSizeGripEh::DragTo;
  using TSizeGripEh::Paint;
  using TSizeGripEh::TSizeGripEh;
  void Press(int x, int y) { MouseDown(mbLeft, TShiftState{ssLeft}, x, y); }
};

// A top-level window standing in for a drop-down; its bounds are screen coordinates.
struct GripFixture {
  // The parent has no owner and is a top-level window, so its bounds are screen coordinates. The
  // default 300,300,500,420 is 200 by 120.
  TCustomControl Parent{nullptr};
  TTestGrip* Grip;
  explicit GripFixture(TSizeGripPostion p, TRect bounds = Rect(300, 300, 500, 420)) {
    Parent.SetBoundsRect(bounds);
    // The grip is owned by and parented to the window. UpdatePosition after SetPosition places it
    // in that corner of the parent's client rect.
    Grip = new TTestGrip(&Parent);
    Grip->SetParent(&Parent);
    Grip->SetPosition(p);
    Grip->UpdatePosition();
  }
};

}  // namespace

// Each change flips only the named axis. ToLeft turns a right corner into the left one and leaves
// a left corner as it is, and ToTop does the same for bottom and top. MirroredSizeGripPosition and
// ChangePosition on a grip must agree.
TEST(SizeGrip, MirroredCorners) {
  struct TCase {
    TSizeGripPostion From;
    TSizeGripChangePosition Change;
    TSizeGripPostion To;
  } cases[] = {
      {sgpTopRight, sgcpToLeft, sgpTopLeft},         {sgpBottomRight, sgcpToLeft, sgpBottomLeft},
      {sgpTopLeft, sgcpToLeft, sgpTopLeft},          {sgpBottomLeft, sgcpToLeft, sgpBottomLeft},
      {sgpTopLeft, sgcpToRight, sgpTopRight},        {sgpBottomLeft, sgcpToRight, sgpBottomRight},
      {sgpTopRight, sgcpToRight, sgpTopRight},       {sgpBottomRight, sgcpToTop, sgpTopRight},
      {sgpBottomLeft, sgcpToTop, sgpTopLeft},        {sgpTopLeft, sgcpToTop, sgpTopLeft},
      {sgpTopRight, sgcpToBottom, sgpBottomRight},   {sgpTopLeft, sgcpToBottom, sgpBottomLeft},
      {sgpBottomRight, sgcpToBottom, sgpBottomRight},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MirroredSizeGripPosition(c.From, c.Change), c.To) << c.From << " " << c.Change;
    TSizeGripEh grip(nullptr);
    grip.SetPosition(c.From);
    grip.ChangePosition(c.Change);
    EXPECT_EQ(grip.GetPosition(), c.To);
  }
}

// The grip is SM_CXVSCROLL wide. With the triangle window on, WindowRegion holds the half whose
// right angle sits in the grip's corner, so a point near that corner is inside and one near the
// opposite corner is outside. With it off, the region is the whole rectangle.
TEST(SizeGrip, TriangleWindowAnswersOnlyInItsCorner) {
  TSizeGripEh grip(nullptr);
  const int w = grip.GetWidth(), h = grip.GetHeight();
  EXPECT_EQ(w, GetSystemMetrics(SM_CXVSCROLL));
  struct TCase {
    TSizeGripPostion Pos;
    TPoint Inside, Outside;
  } cases[] = {
      {sgpBottomRight, TPoint(w - 2, h - 2), TPoint(1, 1)},
      {sgpBottomLeft, TPoint(1, h - 2), TPoint(w - 2, 1)},
      {sgpTopLeft, TPoint(1, 1), TPoint(w - 2, h - 2)},
      {sgpTopRight, TPoint(w - 2, 1), TPoint(1, h - 2)},
  };
  for (const TCase& c : cases) {
    grip.SetPosition(c.Pos);
    EXPECT_TRUE(grip.WindowRegion().Contains(c.Inside)) << c.Pos;
    EXPECT_FALSE(grip.WindowRegion().Contains(c.Outside)) << c.Pos;
    grip.SetTriangleWindow(false);
    EXPECT_TRUE(grip.WindowRegion().Contains(c.Outside)) << c.Pos;
    grip.SetTriangleWindow(true);
  }
  // For a 17 by 17 grip in the bottom right, the points are the grip's bottom-left (0,17),
  // bottom-right (17,17) and top-right (17,0) corners.
  EXPECT_EQ(SizeGripTrianglePoints(sgpBottomRight, 17, 17),
            (std::vector<TPoint>{TPoint(0, 17), TPoint(17, 17), TPoint(17, 0)}));
}

TEST(SizeGrip, TheWindowItselfHasTheShapeOfTheTriangle) {
  GripFixture f(sgpBottomRight);
  QWidget* w = f.Grip->Widget();
  ASSERT_NE(w, nullptr);
  const int gw = f.Grip->GetWidth(), gh = f.Grip->GetHeight();
  struct TCase {
    TSizeGripPostion Pos;
    QPoint Inside, Outside;
  } cases[] = {
      {sgpBottomRight, QPoint(gw - 2, gh - 2), QPoint(1, 1)},
      {sgpTopLeft, QPoint(1, 1), QPoint(gw - 2, gh - 2)},  // the window is made anew for a new corner
  };
  // Widget() is fetched again after each SetPosition, so the mask is read from the current window.
  for (const TCase& c : cases) {
    f.Grip->SetPosition(c.Pos);
    w = f.Grip->Widget();
    EXPECT_TRUE(w->mask().contains(c.Inside)) << c.Pos;
    EXPECT_FALSE(w->mask().contains(c.Outside)) << c.Pos;
  }
  f.Grip->SetTriangleWindow(false);
  EXPECT_TRUE(f.Grip->Widget()->mask().isEmpty());  // no mask: the whole rectangle
  f.Grip->SetTriangleWindow(true);
  EXPECT_TRUE(f.Grip->Widget()->mask().contains(QPoint(1, 1)));
}

// On the right or bottom side, the expected place is the client edge minus the grip's width or
// height, and 0 otherwise. After Left is forced to 5, a WM_MOVE must put the grip back.
TEST(SizeGrip, SitsInItsCornerAndReturnsThereWhenMoved) {
  struct TCase {
    TSizeGripPostion Pos;
    bool Right, Bottom;
  } cases[] = {{sgpTopLeft, false, false}, {sgpTopRight, true, false}, {sgpBottomRight, true, true},
               {sgpBottomLeft, false, true}};
  for (const TCase& c : cases) {
    GripFixture f(c.Pos);
    TRect cr = f.Parent.GetClientRect();
    const int x = c.Right ? cr.Right - f.Grip->GetWidth() : 0;
    const int y = c.Bottom ? cr.Bottom - f.Grip->GetHeight() : 0;
    EXPECT_EQ(f.Grip->GetLeft(), x) << c.Pos;
    EXPECT_EQ(f.Grip->GetTop(), y) << c.Pos;
    f.Grip->SetLeft(5);
    f.Grip->Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(f.Grip->GetLeft(), x) << c.Pos;
  }
}

// A drag moves only the two parent edges meeting at the grip's corner. From 300,300,500,420,
// bottom-right by (30,20) gives Right 530 and Bottom 440, top-left by (-10,-15) gives Left 290 and
// Top 285, and top-right by (25,10) gives Right 525 and Top 310.
TEST(SizeGrip, DragResizesTheParentAndKeepsTheOppositeEdges) {
  struct TCase {
    TSizeGripPostion Pos;
    int Dx, Dy;
    TRect Expected;  // from (300, 300, 500, 420)
  } cases[] = {
      {sgpBottomRight, 30, 20, Rect(300, 300, 530, 440)},
      {sgpBottomRight, -50, -40, Rect(300, 300, 450, 380)},
      {sgpTopLeft, -10, -15, Rect(290, 285, 500, 420)},
      {sgpTopRight, 25, 10, Rect(300, 310, 525, 420)},
      {sgpBottomLeft, 20, 5, Rect(320, 300, 500, 425)},
  };
  for (const TCase& c : cases) {
    GripFixture f(c.Pos);
    int resized = 0;
    // The resize handler is counted so the test can require one call per effective drag.
    f.Grip->OnParentResized = [&](TObject*) { ++resized; };
    // The drag target is the pressed point in screen coordinates plus the delta, so the delta is
    // exactly how far the corner's edges move.
    f.Grip->Press(3, 3);
    TPoint start = f.Grip->ClientToScreen(TPoint(3, 3));
    f.Grip->DragTo(TPoint(start.X + c.Dx, start.Y + c.Dy));
    TRect b = f.Parent.GetBoundsRect();
    EXPECT_EQ(b.Left, c.Expected.Left) << c.Pos;
    EXPECT_EQ(b.Top, c.Expected.Top) << c.Pos;
    EXPECT_EQ(b.Right, c.Expected.Right) << c.Pos;
    EXPECT_EQ(b.Bottom, c.Expected.Bottom) << c.Pos;
    EXPECT_EQ(resized, 1) << c.Pos;
    // The grip followed its corner.
    GripFixture expectedPlace(c.Pos, c.Expected);
    EXPECT_EQ(f.Grip->GetLeft(), expectedPlace.Grip->GetLeft()) << c.Pos;
    EXPECT_EQ(f.Grip->GetTop(), expectedPlace.Grip->GetTop()) << c.Pos;
    // The same point again changes nothing.
    f.Grip->DragTo(TPoint(start.X + c.Dx, start.Y + c.Dy));
    EXPECT_EQ(resized, 1) << c.Pos;
  }
}

// InitializeForms runs before Screen's work area is read. The bottom-right window starts 50 and 40
// pixels inside the work area's corner, and a 500 pixel drag stops at its Right and Bottom. The
// top-left case clamps Left and Top while Right and Bottom stay.
TEST(SizeGrip, DragStopsAtTheWorkArea) {
  InitializeForms();
  const TRect work = Screen->GetWorkAreaRect();
  GripFixture br(sgpBottomRight, Rect(work.Right - 150, work.Bottom - 100, work.Right - 50, work.Bottom - 40));
  br.Grip->Press(2, 2);
  TPoint s = br.Grip->ClientToScreen(TPoint(2, 2));
  br.Grip->DragTo(TPoint(s.X + 500, s.Y + 500));
  EXPECT_EQ(br.Parent.GetBoundsRect().Right, work.Right);
  EXPECT_EQ(br.Parent.GetBoundsRect().Bottom, work.Bottom);

  GripFixture tl(sgpTopLeft, Rect(work.Left + 40, work.Top + 30, work.Left + 140, work.Top + 90));
  tl.Grip->Press(2, 2);
  s = tl.Grip->ClientToScreen(TPoint(2, 2));
  tl.Grip->DragTo(TPoint(s.X - 500, s.Y - 500));
  EXPECT_EQ(tl.Parent.GetBoundsRect(), Rect(work.Left, work.Top, work.Left + 140, work.Top + 90));
}

// Paint draws width-1 strokes. Stroke i goes from (d,last) to (last,d) with d = i+1 and last =
// width-1, and the pens cycle every four. For a width of 17, the first stroke is "Polyline 1,16
// 16,1" in #FFFFFF, and the fifth is #FFFFFF again.
TEST(SizeGrip, PaintsDiagonalStrokesInFourColours) {
  TTestGrip grip(nullptr);
  TCanvasRecorder rec;
  grip.GetCanvas()->SetRecorder(&rec);
  grip.Paint();
  std::vector<String> strokes = rec.Filter("Polyline");
  ASSERT_EQ(int(strokes.size()), grip.GetWidth() - 1);
  // Parallel to the triangle's long side, repeating highlight, shadow, shadow, face.
  const String pens[4] = {"#FFFFFF", "#A0A0A0", "#A0A0A0", "#F0F0F0"};
  const int last = grip.GetWidth() - 1;
  for (int i = 0; i < int(strokes.size()); ++i) {
    const int d = i + 1;
    EXPECT_TRUE(strokes[i].startsWith(QString("Polyline %1,%2 %2,%1 ").arg(d).arg(last))) << strokes[i].toStdString();
    EXPECT_TRUE(strokes[i].contains(pens[i % 4])) << strokes[i].toStdString();
  }
  // In the top-left corner the strokes are mirrored into that corner.
  rec.Clear();
  grip.SetPosition(sgpTopLeft);
  grip.Paint();
  // The recorder is detached here because rec is destroyed before grip at the end of the test.
  grip.GetCanvas()->SetRecorder(nullptr);
  strokes = rec.Filter("Polyline");
  ASSERT_FALSE(strokes.empty());
  // In the top-left corner the first stroke runs from (last-1,0) to (0,last-1). For a width of 17
  // that is "Polyline 15,0 0,15".
  EXPECT_TRUE(strokes[0].startsWith(QString("Polyline %1,0 0,%1 ").arg(last - 1))) << strokes[0].toStdString();
}
