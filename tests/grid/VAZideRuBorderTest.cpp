// The border of the data grid: a flat 3D grid with a single border keeps one pixel on every side
// and draws a thin sunken edge there; other settings keep the system borders.
#include "VAZideRuTestSupport.h"

namespace {

struct BorderFixture : GridFixture {
  /// The window's non-client pixels, painted on a bitmap of the window's size.
  std::unique_ptr<TBitmap> PaintBorder() {
    auto bitmap = std::make_unique<TBitmap>(Grid->GetWidth(), Grid->GetHeight());
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, Grid->GetWidth(), Grid->GetHeight()));
    Grid->PaintNonClientForBridge(canvas);
    return bitmap;
  }
};

TEST_F(BorderFixture, FlatThreeDSingleBorderIsAOnePixelSunkenEdge) {
  Grid->SetFlat(true);
  QApplication::processEvents();
  ASSERT_EQ(Grid->NonClientLeft(), 1);
  EXPECT_EQ(Grid->GetWidth() - Grid->GetClientWidth() - (Grid->ScrollBarVisible(SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0), 2)
      << "the client area shrinks by one pixel on each side";
  auto bitmap = PaintBorder();
  TCanvas* c = bitmap->GetCanvas();
  auto rgb = [&](int x, int y) { return ColorToRGB(c->GetPixel(x, y)); };
  const int w = Grid->GetWidth(), h = Grid->GetHeight();
  struct TProbe { int X, Y; TColor Expected; const char* Where; };
  const TProbe probes[] = {
      {0, 0, clBtnShadow, "top left"},           {w / 2, 0, clBtnShadow, "top"},
      {0, h / 2, clBtnShadow, "left"},           {w - 1, h / 2, clBtnHighlight, "right"},
      {w / 2, h - 1, clBtnHighlight, "bottom"},  {w - 1, h - 1, clBtnHighlight, "bottom right"},
      {1, 1, clWhite, "inside the edge"},        {w - 2, h - 2, clWhite, "inside the edge"},
  };
  for (const TProbe& p : probes) EXPECT_EQ(rgb(p.X, p.Y), ColorToRGB(p.Expected)) << p.Where;
}

TEST_F(BorderFixture, OtherSettingsKeepTheSystemBorders) {
  struct TCase { bool Flat, Ctl3D; TBorderStyle Style; int Width; };
  const TCase cases[] = {
      {false, true, bsSingle, 2},  // sunken client edge
      {true, false, bsSingle, 1},  // plain frame
      {true, true, bsNone, 0},
      {false, false, bsNone, 0},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "flat " << k.Flat << " ctl3d " << k.Ctl3D << " single " << (k.Style == bsSingle));
    Grid->SetFlat(k.Flat);
    Grid->SetCtl3D(k.Ctl3D);
    Grid->SetBorderStyle(k.Style);
    QApplication::processEvents();
    EXPECT_EQ(Grid->NonClientLeft(), k.Width);
    if (k.Width == 0) continue;
    auto bitmap = PaintBorder();
    const TColor topLeft = k.Ctl3D ? clBtnShadow : clWindowFrame;
    EXPECT_EQ(ColorToRGB(bitmap->GetCanvas()->GetPixel(0, 0)), ColorToRGB(topLeft));
    EXPECT_EQ(ColorToRGB(bitmap->GetCanvas()->GetPixel(k.Width, k.Width)), ColorToRGB(clWhite)) << "client starts inside";
  }
}

}  // namespace
