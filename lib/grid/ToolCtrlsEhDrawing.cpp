// Stateless drawing routines shared by the grids, tree lists, popup lists and edit buttons:
// placing a check box in a cell, vertical colour gradients, colour blending and the pieces of
// tree rows (dotted connectors and expand/collapse boxes).
#include <algorithm>
#include <cmath>

#include "grid/ToolCtrlsEh.h"
#include "system/Math.h"
#include "classes/Streams.h"
#include "ui/Graphics.h"
#include "ui/ImgListDraw.h"

// The classic check-box glyph strip is 4 x 3 images of 13 x 13 pixels.
int DefaultCheckBoxWidth = 13;
int DefaultCheckBoxHeight = 13;

// Fits the check box inside ClientRect, shrinking it to the cell when the cell is smaller than
// DefaultCheckBoxWidth x DefaultCheckBoxHeight. Alignment and Layout only apply when the cell is
// larger than the box; otherwise, and for taLeftJustify or tlTop, the box keeps the top-left
// corner. Example: Left 10, width 30, taCenter gives left = 10 + 15 - 6 = 19, so the box spans
// 19..32.
TRect AdjustCheckBoxRect(const TRect& ClientRect, TAlignment Alignment, TTextLayout Layout) {
  int cw = ClientRect.Right - ClientRect.Left, ch = ClientRect.Bottom - ClientRect.Top;
  int w = std::min(DefaultCheckBoxWidth, cw), h = std::min(DefaultCheckBoxHeight, ch);
  int left = ClientRect.Left, top = ClientRect.Top;
  if (cw > DefaultCheckBoxWidth) {
    if (Alignment == taRightJustify)
      left = ClientRect.Right - w;
    else if (Alignment == taCenter)
      left = ClientRect.Left + cw / 2 - w / 2;
  }
  if (ch > DefaultCheckBoxHeight) {
    if (Layout == tlCenter)
      top = ClientRect.Top + ch / 2 - h / 2;
    else if (Layout == tlBottom)
      top = ClientRect.Bottom - h;
  }
  return TRect(left, top, left + w, top + h);
}

namespace {
struct Rgb {
  int r, g, b;
};
// ColorToRGB resolves system colours to their current RGB first, so clBtnFace and similar colours
// blend like plain ones.
Rgb ToRgb(TColor c) {
  TColorRef v = ColorToRGB(c);
  return {GetRValue(v), GetGValue(v), GetBValue(v)};
}
}  // namespace

// Row 0 gets FromColor and row n-1 gets exactly ToColor, with each channel interpolated linearly.
// Example: five rows with red going from 200 to 0 give 200, 150, 100, 50, 0. Fewer than two rows
// or no width draws nothing, which also keeps n - 1 from being zero.
void FillGradientEh(TCanvas* Canvas, const TRect& ARect, TColor FromColor, TColor ToColor) {
  int n = ARect.Bottom - ARect.Top;
  if (n < 2 || ARect.Right <= ARect.Left) return;
  Rgb f = ToRgb(FromColor), t = ToRgb(ToColor);
  auto channel = [n](int a, int b, int i) {
    return int(std::clamp<std::int64_t>(Round(a - double(a - b) / (n - 1) * i), 0, 255));
  };
  // One pen line per row, not a filled rectangle: on a mirrored canvas a line lands one pixel
  // away from a rectangle of the same coordinates, and callers place the gradient for lines.
  TPen* pen = Canvas->GetPen();
  // The caller's pen and pen position are saved here and restored after the loop, so the caller's
  // canvas state is unchanged afterwards.
  TPen saved;
  saved.Assign(pen);
  const TPoint savedPos = Canvas->GetPenPos();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  for (int i = 0; i < n; ++i) {
    pen->SetColor(RGB(channel(f.r, t.r, i), channel(f.g, t.g, i), channel(f.b, t.b, i)));
    // LineTo stops one pixel short of its end point, so each row covers Left..Right-1, the same
    // pixels a rectangle would cover.
    Canvas->MoveTo(ARect.Left, ARect.Top + i);
    Canvas->LineTo(ARect.Right, ARect.Top + i);
  }
  pen->Assign(&saved);
  Canvas->SetPenPos(savedPos);
}

// Segments is read as point pairs offset by Origin; an odd trailing point is ignored. The colour
// steps from FromColor at the first pair to ToColor at the last. A single pair gets FromColor,
// because den is held at 1. The pen is not restored, so it keeps the colour of the last segment.
void FillGradientEh(TCanvas* Canvas, TPoint Origin, const std::vector<TPoint>& Segments, TColor FromColor,
                    TColor ToColor) {
  int pairs = int(Segments.size()) / 2;
  if (pairs == 0) return;
  Rgb f = ToRgb(FromColor), t = ToRgb(ToColor);
  int den = std::max(1, pairs - 1);
  auto channel = [den](int a, int b, int i) {
    return int(std::clamp<std::int64_t>(Round(a + double(b - a) * i / den), 0, 255));
  };
  for (int i = 0; i < pairs; ++i) {
    Canvas->GetPen()->SetColor(RGB(channel(f.r, t.r, i), channel(f.g, t.g, i), channel(f.b, t.b, i)));
    const TPoint& a = Segments[2 * i];
    const TPoint& b = Segments[2 * i + 1];
    Canvas->MoveTo(Origin.X + a.X, Origin.Y + a.Y);
    Canvas->LineTo(Origin.X + b.X, Origin.Y + b.Y);
  }
}

// A Percent of 0 returns FromColor and 100 returns ToColor. Example: a channel going from 100
// toward 200 at 25 gives 125. Values outside 0..100 extrapolate and are then clamped: 200 percent
// from 100 toward 200 gives 300, which becomes 255.
TColor ApproachToColorEh(TColor FromColor, TColor ToColor, int Percent) {
  Rgb f = ToRgb(FromColor), t = ToRgb(ToColor);
  auto channel = [Percent](int a, int b) {
    return int(std::clamp<std::int64_t>(Round(a + Percent * double(b - a) / 100.0), 0, 255));
  };
  return RGB(channel(f.r, t.r), channel(f.g, t.g), channel(f.b, t.b));
}

// ---- tree elements ----

namespace {

/// A dotted line of one-pixel dots on every other pixel whose (x + y) odd-ness equals Phase,
/// drawn with one poly-polyline call.
void DottedLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, bool Phase) {
  // Only axis lines are supported: equal X means vertical, and anything else is treated as
  // horizontal, with Y2 ignored. The end point is exclusive.
  bool vertical = X1 == X2;
  int len = vertical ? Y2 - Y1 : X2 - X1;
  if (len <= 0) return;
  // Moving the start by one pixel keeps every dot on pixels whose (x + y) parity matches Phase, so
  // neighbouring rows and columns line up as a checkerboard.
  if ((((X1 + Y1) & 1) != 0) != Phase) {
    if (vertical) ++Y1; else ++X1;
    --len;
  }
  if (len <= 0) return;
  // Dots are rounded up from half the length. Example: a length of 5 gives 3 dots at offsets 0, 2
  // and 4.
  int dots = len / 2 + (len & 1);
  std::vector<TPoint> pts;
  pts.reserve(dots * 2);
  for (int i = 0; i < dots; ++i) {
    int x = vertical ? X1 : X1 + 2 * i;
    int y = vertical ? Y1 + 2 * i : Y1;
    // Each dot is a two-point horizontal polyline whose end is excluded, so it paints exactly one
    // pixel, even on a vertical line.
    pts.push_back(TPoint(x, y));
    pts.push_back(TPoint(x + 1, y));
  }
  std::vector<int> counts(dots, 2);
  Canvas->PolyPolyline(pts.data(), counts.data(), dots);
}

}  // namespace

// The box is centred in ARect and measures 2 x 4 pixels + 1 per axis when the scale is 1, which
// gives 9 x 9. This relies on enum order: values up to tehPlus are boxed, and those from
// tehPlusUpDown to tehPlus also get the vertical stroke.
void DrawTreeElement(TCanvas* Canvas, const TRect& ARect, TTreeElementEh Element, bool DotPhase, double ScaleX,
                     double ScaleY, bool BoxShifted) {
  int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
  int hw = int(Round(4 * ScaleX)), hh = int(Round(4 * ScaleY));
  TPen* pen = Canvas->GetPen();
  pen->SetColor(clBtnShadow);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  bool box = Element <= tehPlus;
  bool plus = Element >= tehPlusUpDown && Element <= tehPlus;
  if (box) {
    // BoxShifted moves the box, its vertical stroke and its vertical connectors one pixel left.
    int shift = BoxShifted ? 1 : 0;
    TRect b(cx - hw - shift, cy - hh, cx + hw + 1 - shift, cy + hh + 1);
    // FillRect and FrameRect both use the brush, so its colour is saved here and restored after
    // the frame is drawn.
    TColor savedBrush = Canvas->GetBrush()->GetColor();
    Canvas->GetBrush()->SetColor(clWindow);
    Canvas->FillRect(b);
    Canvas->GetBrush()->SetColor(clBtnShadow);
    Canvas->FrameRect(b);
    int ix = int(Round(2 * ScaleX)), iy = int(Round(2 * ScaleY));
    Canvas->FillRectColor(TRect(b.Left + ix, cy, b.Right - ix, cy + 1), clWindowText);
    if (plus) Canvas->FillRectColor(TRect(cx - shift, b.Top + iy, cx - shift + 1, b.Bottom - iy), clWindowText);
    Canvas->GetBrush()->SetColor(savedBrush);
    // The plain tehMinus and tehPlus have no connector to the right. At scale 1 the connector
    // starts right at b.Right.
    if (Element != tehMinus && Element != tehPlus)
      DottedLine(Canvas, b.Right + int(Round(ScaleX)) - 1, cy, ARect.Right, cy, DotPhase);
    bool up = Element == tehMinusUp || Element == tehMinusUpDown || Element == tehPlusUp || Element == tehPlusUpDown;
    bool down = Element == tehMinusDown || Element == tehMinusUpDown || Element == tehPlusDown ||
                Element == tehPlusUpDown;
    if (up) DottedLine(Canvas, cx - shift, ARect.Top, cx - shift, b.Top, DotPhase);
    if (down) DottedLine(Canvas, cx - shift, b.Bottom + int(Round(ScaleY)) - 1, cx - shift, ARect.Bottom, DotPhase);
    return;
  }
  // The elements without a box draw their vertical part here. Every element except tehVLine then
  // adds the line from the centre to the right edge, so tehCrossUp draws an L and tehCrossUpDown a
  // T.
  switch (Element) {
    case tehCrossUpDown:
    case tehVLine: DottedLine(Canvas, cx, ARect.Top, cx, ARect.Bottom, DotPhase); break;
    case tehCrossUp: DottedLine(Canvas, cx, ARect.Top, cx, cy, DotPhase); break;
    case tehCrossDown: DottedLine(Canvas, cx, cy, cx, ARect.Bottom, DotPhase); break;
    default: break;
  }
  if (Element != tehVLine) DottedLine(Canvas, cx, cy, ARect.Right, cy, DotPhase);
}

// ---- images ----

void DrawImage(HDC DC, const TRect& ARect, TCustomImageList* Images, int ImageIndex, bool Selected) {
  // The image is centred on ARect. A null DC or image list draws nothing. When selected, it is
  // blended with clHighlight.
  if (!DC || !Images) return;
  const int w = Images->GetWidth(), h = Images->GetHeight();
  const int left = (ARect.Left + ARect.Right - w) / 2;
  const int top = (ARect.Top + ARect.Bottom - h) / 2;
  const TColorRef bk = ImageListColorToRGB(Images->GetBkColor());
  const TColorRef fg = ImageListColorToRGB(Selected ? clHighlight : Images->GetBlendColor());
  const UINT style = (Images->GetImageType() == itMask ? ILD_MASK : ILD_NORMAL) | (Selected ? ILD_SELECTED : 0);
  // An image that fits is drawn directly. Otherwise drawing is clipped to ARect so it cannot spill
  // into neighbouring cells.
  const bool inside = left >= ARect.Left && top >= ARect.Top && left + w <= ARect.Right && top + h <= ARect.Bottom;
  if (inside) {
    ImageList_DrawEx(Images, ImageIndex, DC, left, top, 0, 0, bk, fg, style);
    return;
  }
  TRegion saved;
  // GetClipRgn returns 1 only when a clip region exists. Restoring either selects that region back
  // or, with nullptr, removes clipping again.
  const bool hadClip = GetClipRgn(DC, &saved) == 1;
  IntersectClipRect(DC, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  ImageList_DrawEx(Images, ImageIndex, DC, left, top, 0, 0, bk, fg, style);
  SelectClipRgn(DC, hadClip ? &saved : nullptr);
}

// ---- picture-stream format detectors ----

bool TGraphicStreamFormatDetector::CheckStreamSignature(TStream*) { return false; }
// With these bodies a base detector matches no stream and has no graphic class.
TGraphicClass TGraphicStreamFormatDetector::GetGraphicClass() { return nullptr; }

TGraphicStreamFormatsEh::TGraphicStreamFormatsEh() = default;
TGraphicStreamFormatsEh::~TGraphicStreamFormatsEh() = default;

// Null detectors are ignored. Detectors are kept in registration order, which is the order
// FindClassFromStreamHeader tries them in.
void TGraphicStreamFormatsEh::RegisterGraphicStreamFormatDetector(TGraphicStreamFormatDetector* Detector) {
  if (Detector) detectors_.emplace_back(Detector);
}

TGraphicStreamFormatDetector* TGraphicStreamFormatsEh::GetGraphicStreamFormatDetector(int Index) const {
  // at() throws std::out_of_range for a bad index; a negative Index wraps to a huge size_t and
  // throws as well.
  return detectors_.at(size_t(Index)).get();
}

// The first detector that matches wins. The stream position is put back after every check,
// matching or not, so each detector and the caller read from the original start. A null stream or
// no match returns nullptr.
TGraphicClass TGraphicStreamFormatsEh::FindClassFromStreamHeader(TStream* Stream) const {
  if (!Stream) return nullptr;
  const auto start = Stream->GetPosition();
  for (const auto& d : detectors_) {
    const bool found = d->CheckStreamSignature(Stream);
    Stream->SetPosition(start);
    if (found) return d->GetGraphicClass();
  }
  return nullptr;
}

// A function-local static holds one registry for the whole program. It is created on the first
// call and destroyed at exit.
TGraphicStreamFormatsEh* GraphicStreamFormatsEh() {
  static TGraphicStreamFormatsEh formats;
  return &formats;
}
