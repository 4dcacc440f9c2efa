// Shared drawing helpers: check-box placement in a cell, colour blending and the vertical
// gradient (checked on pixels of an offscreen bitmap).
#include "grid/base/ToolCtrlsEh.h"
#include "system/Math.h"
#include "ui/Graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawingHelpers, CheckBoxRectInACell) {
  struct TCase {
    TRect Cell;
    TAlignment A;
    TTextLayout L;
    TRect Expected;
  } cases[] = {
      {TRect(0, 0, 40, 20), taRightJustify, tlBottom, TRect(27, 7, 40, 20)},
      {TRect(0, 0, 40, 20), taLeftJustify, tlTop, TRect(0, 0, 13, 13)},
      {TRect(0, 0, 40, 20), taCenter, tlCenter, TRect(14, 4, 27, 17)},
      {TRect(5, 5, 15, 15), taCenter, tlCenter, TRect(5, 5, 15, 15)},  // a small cell is filled
  };
  for (const TCase& c : cases) EXPECT_EQ(AdjustCheckBoxRect(c.Cell, c.A, c.L), c.Expected);
}

TEST(DrawingHelpers, ApproachToColor) {
  EXPECT_EQ(ApproachToColorEh(clBlack, clWhite, 50), RGB(128, 128, 128));  // 127.5 to even
  EXPECT_EQ(ApproachToColorEh(clBlack, clWhite, 0), RGB(0, 0, 0));
  EXPECT_EQ(ApproachToColorEh(clBlack, clWhite, 100), RGB(255, 255, 255));
  EXPECT_EQ(ApproachToColorEh(RGB(200, 0, 0), clWhite, 150), RGB(255, 255, 255));  // clamped
  EXPECT_EQ(ApproachToColorEh(clBtnFace, clBtnFace, 30), TColor(ColorToRGB(clBtnFace)));
}

TEST(DrawingHelpers, GradientRows) {
  TBitmap bmp(4, 5);
  bmp.GetCanvas()->FillRectColor(TRect(0, 0, 4, 5), clWhite);
  FillGradientEh(bmp.GetCanvas(), TRect(0, 0, 4, 2), RGB(10, 20, 30), RGB(200, 100, 0));
  auto px = [&](int x, int y) { return TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y))); };
  EXPECT_EQ(px(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(px(3, 1), RGB(200, 100, 0));
  EXPECT_EQ(px(0, 2), TColor(ColorToRGB(clWhite)));  // outside the rectangle
  // One row only: left untouched.
  FillGradientEh(bmp.GetCanvas(), TRect(0, 3, 4, 4), clBlack, clBlack);
  EXPECT_EQ(px(0, 3), TColor(ColorToRGB(clWhite)));
  // Five rows from black to a grey of 200: the middle row is halfway.
  FillGradientEh(bmp.GetCanvas(), TRect(0, 0, 1, 5), clBlack, RGB(200, 200, 200));
  EXPECT_EQ(px(0, 2), RGB(100, 100, 100));
}

TEST(DrawingHelpers, GradientCoversWhatOneLinePerRowCovers) {
  // Each row drawn as a pen line from the left edge to the right one (the end pixel left out)
  // gives the same pixels as the gradient, one-pixel-wide and mirrored canvases included.
  struct TCase {
    const char* What;
    TRect Rect;
    bool Mirrored;
  } cases[] = {
      {"wide", TRect(2, 1, 9, 6), false},
      {"one pixel wide", TRect(4, 0, 5, 7), false},
      {"mirrored", TRect(2, 1, 9, 6), true},
  };
  const TColor from = RGB(0, 40, 250), to = RGB(250, 40, 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TBitmap filled(12, 8), lined(12, 8);
    for (TBitmap* b : {&filled, &lined}) {
      b->GetCanvas()->FillRectColor(TRect(0, 0, 12, 8), clLime);
      if (c.Mirrored) b->GetCanvas()->SetMirrored(true, 12, 8);
    }
    FillGradientEh(filled.GetCanvas(), c.Rect, from, to);
    const int n = c.Rect.Bottom - c.Rect.Top;
    TCanvas* lc = lined.GetCanvas();
    lc->GetPen()->SetWidth(1);
    for (int i = 0; i < n; ++i) {
      auto ch = [&](int a, int b) { return int(Round(a - double(a - b) / (n - 1) * i)); };
      const TColorRef f = ColorToRGB(from), t = ColorToRGB(to);
      lc->GetPen()->SetColor(RGB(ch(GetRValue(f), GetRValue(t)), ch(GetGValue(f), GetGValue(t)),
                                 ch(GetBValue(f), GetBValue(t))));
      lc->MoveTo(c.Rect.Left, c.Rect.Top + i);
      lc->LineTo(c.Rect.Right, c.Rect.Top + i);
    }
    for (TBitmap* b : {&filled, &lined}) b->GetCanvas()->SetMirrored(false, 12, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(ColorToRGB(filled.GetCanvas()->GetPixel(x, y)), ColorToRGB(lined.GetCanvas()->GetPixel(x, y)))
            << "pixel " << x << "," << y;
  }
}

TEST(DrawingHelpers, GradientOfSegments) {
  TBitmap bmp(6, 4);
  bmp.GetCanvas()->FillRectColor(TRect(0, 0, 6, 4), clLime);
  auto px = [&](int x, int y) { return TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y))); };
  // Three rows of a shape, each a pair of points relative to the origin (1, 0).
  const std::vector<TPoint> rows = {TPoint(0, 0), TPoint(4, 0), TPoint(0, 1), TPoint(4, 1), TPoint(1, 2), TPoint(3, 2)};
  FillGradientEh(bmp.GetCanvas(), TPoint(1, 0), rows, clBlack, clWhite);
  EXPECT_EQ(px(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(px(1, 1), RGB(128, 128, 128));  // halfway: 127.5 rounds to even
  EXPECT_EQ(px(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(px(0, 0), TColor(ColorToRGB(clLime)));  // left of the origin
  EXPECT_EQ(px(1, 2), TColor(ColorToRGB(clLime)));  // the last row is narrower
  // One colour: a solid shape; a single pair takes the first colour.
  FillGradientEh(bmp.GetCanvas(), TPoint(0, 3), {TPoint(0, 0), TPoint(5, 0)}, clRed, clBlue);
  EXPECT_EQ(px(4, 3), TColor(ColorToRGB(clRed)));
}

// ---- tree elements ----

TEST(DrawingHelpers, TreeElements) {
  // A 17 x 17 cell: centre (8, 8); at scale 1 the box spans 4..12 both ways.
  const TColor bg = clLime;
  const TColor line = clBtnShadow, box = clWindow, sign = clWindowText;
  struct TProbe {
    int X, Y;
    TColor Expected;
  };
  struct TCase {
    const char* What;
    TTreeElementEh Element;
    bool Phase, Shifted;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"plus: framed box with both bars, no connectors", tehPlus, true, false,
       {{4, 4, line}, {12, 12, line}, {5, 5, box}, {6, 8, sign}, {10, 8, sign}, {5, 8, box}, {8, 6, sign},
        {8, 5, box}, {14, 8, bg}, {8, 2, bg}}},
      {"minus: no vertical bar", tehMinus, true, false, {{7, 8, sign}, {8, 6, box}, {8, 10, box}}},
      {"minus up and down, odd phase", tehMinusUpDown, true, false,
       {{13, 8, line}, {14, 8, bg}, {15, 8, line}, {8, 0, bg}, {8, 1, line}, {8, 3, line}, {8, 13, line},
        {8, 14, bg}, {8, 15, line}}},
      {"plus down, even phase: dots move by one", tehPlusDown, false, false,
       {{13, 8, bg}, {14, 8, line}, {16, 8, line}, {8, 13, bg}, {8, 14, line}, {8, 2, bg}}},
      {"shifted box", tehMinusUp, true, true,
       {{3, 4, line}, {11, 4, line}, {12, 4, bg}, {7, 0, line}, {7, 1, bg}, {8, 0, bg}}},
      {"cross up: half a line up and one to the right", tehCrossUp, false, false,
       {{8, 0, line}, {8, 8, line}, {8, 10, bg}, {10, 8, line}, {6, 8, bg}}},
      {"vertical line only", tehVLine, false, false, {{8, 0, line}, {8, 16, line}, {12, 8, bg}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TBitmap bmp(17, 17);
    TCanvas* cv = bmp.GetCanvas();
    cv->FillRectColor(TRect(0, 0, 17, 17), bg);
    cv->GetBrush()->SetColor(clYellow);
    DrawTreeElement(cv, TRect(0, 0, 17, 17), c.Element, c.Phase, 1.0, 1.0, c.Shifted);
    EXPECT_EQ(cv->GetBrush()->GetColor(), clYellow);  // brush restored
    for (const TProbe& p : c.Probes)
      EXPECT_EQ(ColorToRGB(cv->GetPixel(p.X, p.Y)), ColorToRGB(p.Expected)) << "pixel " << p.X << "," << p.Y;
  }
}

}  // namespace
