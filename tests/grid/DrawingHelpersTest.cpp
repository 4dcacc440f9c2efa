// Shared drawing helpers: check-box placement in a cell, colour blending and the vertical
// gradient (checked on pixels of an offscreen bitmap).
#include <gtest/gtest.h>

#include "grid/ToolCtrlsEh.h"
#include "ui/Graphics.h"

namespace {

TEST(DrawingHelpers, CheckBoxRectInACell) {
  struct Case {
    TRect cell;
    TAlignment a;
    TTextLayout l;
    TRect expected;
  } cases[] = {
      {TRect(0, 0, 40, 20), taRightJustify, tlBottom, TRect(27, 7, 40, 20)},
      {TRect(0, 0, 40, 20), taLeftJustify, tlTop, TRect(0, 0, 13, 13)},
      {TRect(0, 0, 40, 20), taCenter, tlCenter, TRect(14, 4, 27, 17)},
      {TRect(5, 5, 15, 15), taCenter, tlCenter, TRect(5, 5, 15, 15)},  // a small cell is filled
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustCheckBoxRect(c.cell, c.a, c.l), c.expected);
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

}  // namespace
