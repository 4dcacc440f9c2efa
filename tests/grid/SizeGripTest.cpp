// The drop-down size grip: mirrored corners, the triangle window, its place in the parent's
// corner, and dragging that resizes the parent inside the work area.
#include <gtest/gtest.h>

#include <QWidget>

#include "grid/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

namespace {

class TTestGrip : public TSizeGripEh {
public:
  using TSizeGripEh::DragTo;
  using TSizeGripEh::Paint;
  using TSizeGripEh::TSizeGripEh;
  void Press(int X, int Y) { MouseDown(mbLeft, TShiftState{ssLeft}, X, Y); }
};

// A top-level window standing in for a drop-down; its bounds are screen coordinates.
struct GripFixture {
  TCustomControl parent{nullptr};
  TTestGrip* grip;
  explicit GripFixture(TSizeGripPostion P, TRect Bounds = Rect(300, 300, 500, 420)) {
    parent.SetBoundsRect(Bounds);
    grip = new TTestGrip(&parent);
    grip->SetParent(&parent);
    grip->SetPosition(P);
    grip->UpdatePosition();
  }
};

}  // namespace

TEST(SizeGrip, MirroredCorners) {
  struct Case {
    TSizeGripPostion from;
    TSizeGripChangePosition change;
    TSizeGripPostion to;
  } cases[] = {
      {sgpTopRight, sgcpToLeft, sgpTopLeft},         {sgpBottomRight, sgcpToLeft, sgpBottomLeft},
      {sgpTopLeft, sgcpToLeft, sgpTopLeft},          {sgpBottomLeft, sgcpToLeft, sgpBottomLeft},
      {sgpTopLeft, sgcpToRight, sgpTopRight},        {sgpBottomLeft, sgcpToRight, sgpBottomRight},
      {sgpTopRight, sgcpToRight, sgpTopRight},       {sgpBottomRight, sgcpToTop, sgpTopRight},
      {sgpBottomLeft, sgcpToTop, sgpTopLeft},        {sgpTopLeft, sgcpToTop, sgpTopLeft},
      {sgpTopRight, sgcpToBottom, sgpBottomRight},   {sgpTopLeft, sgcpToBottom, sgpBottomLeft},
      {sgpBottomRight, sgcpToBottom, sgpBottomRight},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MirroredSizeGripPosition(c.from, c.change), c.to) << c.from << " " << c.change;
    TSizeGripEh grip(nullptr);
    grip.SetPosition(c.from);
    grip.ChangePosition(c.change);
    EXPECT_EQ(grip.GetPosition(), c.to);
  }
}

TEST(SizeGrip, TriangleWindowAnswersOnlyInItsCorner) {
  TSizeGripEh grip(nullptr);
  const int w = grip.GetWidth(), h = grip.GetHeight();
  EXPECT_EQ(w, GetSystemMetrics(SM_CXVSCROLL));
  struct Case {
    TSizeGripPostion pos;
    TPoint inside, outside;
  } cases[] = {
      {sgpBottomRight, TPoint(w - 2, h - 2), TPoint(1, 1)},
      {sgpBottomLeft, TPoint(1, h - 2), TPoint(w - 2, 1)},
      {sgpTopLeft, TPoint(1, 1), TPoint(w - 2, h - 2)},
      {sgpTopRight, TPoint(w - 2, 1), TPoint(1, h - 2)},
  };
  for (const Case& c : cases) {
    grip.SetPosition(c.pos);
    EXPECT_TRUE(grip.WindowRegion().Contains(c.inside)) << c.pos;
    EXPECT_FALSE(grip.WindowRegion().Contains(c.outside)) << c.pos;
    grip.SetTriangleWindow(false);
    EXPECT_TRUE(grip.WindowRegion().Contains(c.outside)) << c.pos;
    grip.SetTriangleWindow(true);
  }
  EXPECT_EQ(SizeGripTrianglePoints(sgpBottomRight, 17, 17),
            (std::vector<TPoint>{TPoint(0, 17), TPoint(17, 17), TPoint(17, 0)}));
}

TEST(SizeGrip, TheWindowItselfHasTheShapeOfTheTriangle) {
  GripFixture f(sgpBottomRight);
  QWidget* w = f.grip->Widget();
  ASSERT_NE(w, nullptr);
  const int gw = f.grip->GetWidth(), gh = f.grip->GetHeight();
  struct Case {
    TSizeGripPostion pos;
    QPoint inside, outside;
  } cases[] = {
      {sgpBottomRight, QPoint(gw - 2, gh - 2), QPoint(1, 1)},
      {sgpTopLeft, QPoint(1, 1), QPoint(gw - 2, gh - 2)},  // the window is made anew for a new corner
  };
  for (const Case& c : cases) {
    f.grip->SetPosition(c.pos);
    w = f.grip->Widget();
    EXPECT_TRUE(w->mask().contains(c.inside)) << c.pos;
    EXPECT_FALSE(w->mask().contains(c.outside)) << c.pos;
  }
  f.grip->SetTriangleWindow(false);
  EXPECT_TRUE(f.grip->Widget()->mask().isEmpty());  // no mask: the whole rectangle
  f.grip->SetTriangleWindow(true);
  EXPECT_TRUE(f.grip->Widget()->mask().contains(QPoint(1, 1)));
}

TEST(SizeGrip, SitsInItsCornerAndReturnsThereWhenMoved) {
  struct Case {
    TSizeGripPostion pos;
    bool right, bottom;
  } cases[] = {{sgpTopLeft, false, false}, {sgpTopRight, true, false}, {sgpBottomRight, true, true},
               {sgpBottomLeft, false, true}};
  for (const Case& c : cases) {
    GripFixture f(c.pos);
    TRect cr = f.parent.GetClientRect();
    const int x = c.right ? cr.Right - f.grip->GetWidth() : 0;
    const int y = c.bottom ? cr.Bottom - f.grip->GetHeight() : 0;
    EXPECT_EQ(f.grip->GetLeft(), x) << c.pos;
    EXPECT_EQ(f.grip->GetTop(), y) << c.pos;
    f.grip->SetLeft(5);
    f.grip->Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(f.grip->GetLeft(), x) << c.pos;
  }
}

TEST(SizeGrip, DragResizesTheParentAndKeepsTheOppositeEdges) {
  struct Case {
    TSizeGripPostion pos;
    int dx, dy;
    TRect expected;  // from (300, 300, 500, 420)
  } cases[] = {
      {sgpBottomRight, 30, 20, Rect(300, 300, 530, 440)},
      {sgpBottomRight, -50, -40, Rect(300, 300, 450, 380)},
      {sgpTopLeft, -10, -15, Rect(290, 285, 500, 420)},
      {sgpTopRight, 25, 10, Rect(300, 310, 525, 420)},
      {sgpBottomLeft, 20, 5, Rect(320, 300, 500, 425)},
  };
  for (const Case& c : cases) {
    GripFixture f(c.pos);
    int resized = 0;
    f.grip->OnParentResized = [&](TObject*) { ++resized; };
    f.grip->Press(3, 3);
    TPoint start = f.grip->ClientToScreen(TPoint(3, 3));
    f.grip->DragTo(TPoint(start.X + c.dx, start.Y + c.dy));
    TRect b = f.parent.GetBoundsRect();
    EXPECT_EQ(b.Left, c.expected.Left) << c.pos;
    EXPECT_EQ(b.Top, c.expected.Top) << c.pos;
    EXPECT_EQ(b.Right, c.expected.Right) << c.pos;
    EXPECT_EQ(b.Bottom, c.expected.Bottom) << c.pos;
    EXPECT_EQ(resized, 1) << c.pos;
    // The grip followed its corner.
    GripFixture expectedPlace(c.pos, c.expected);
    EXPECT_EQ(f.grip->GetLeft(), expectedPlace.grip->GetLeft()) << c.pos;
    EXPECT_EQ(f.grip->GetTop(), expectedPlace.grip->GetTop()) << c.pos;
    // The same point again changes nothing.
    f.grip->DragTo(TPoint(start.X + c.dx, start.Y + c.dy));
    EXPECT_EQ(resized, 1) << c.pos;
  }
}

TEST(SizeGrip, DragStopsAtTheWorkArea) {
  InitializeForms();
  const TRect work = Screen->GetWorkAreaRect();
  GripFixture br(sgpBottomRight, Rect(work.Right - 150, work.Bottom - 100, work.Right - 50, work.Bottom - 40));
  br.grip->Press(2, 2);
  TPoint s = br.grip->ClientToScreen(TPoint(2, 2));
  br.grip->DragTo(TPoint(s.X + 500, s.Y + 500));
  EXPECT_EQ(br.parent.GetBoundsRect().Right, work.Right);
  EXPECT_EQ(br.parent.GetBoundsRect().Bottom, work.Bottom);

  GripFixture tl(sgpTopLeft, Rect(work.Left + 40, work.Top + 30, work.Left + 140, work.Top + 90));
  tl.grip->Press(2, 2);
  s = tl.grip->ClientToScreen(TPoint(2, 2));
  tl.grip->DragTo(TPoint(s.X - 500, s.Y - 500));
  EXPECT_EQ(tl.parent.GetBoundsRect(), Rect(work.Left, work.Top, work.Left + 140, work.Top + 90));
}

TEST(SizeGrip, PaintsDiagonalStrokesInFourColours) {
  TTestGrip grip(nullptr);
  TCanvasRecorder rec;
  grip.Canvas()->SetRecorder(&rec);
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
  grip.Canvas()->SetRecorder(nullptr);
  strokes = rec.Filter("Polyline");
  ASSERT_FALSE(strokes.empty());
  EXPECT_TRUE(strokes[0].startsWith(QString("Polyline %1,0 0,%1 ").arg(last - 1))) << strokes[0].toStdString();
}
