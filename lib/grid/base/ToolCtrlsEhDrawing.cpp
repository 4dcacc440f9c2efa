// Stateless drawing routines shared by the grids, tree lists, popup lists and edit buttons:
// placing a check box in a cell, vertical colour gradients, colour blending and the pieces of
// tree rows (dotted connectors and expand/collapse boxes).
#include "grid/base/ToolCtrlsEh.h"

#include "classes/Streams.h"
#include "system/Math.h"
#include "ui/Graphics.h"
#include "ui/ImgListDraw.h"

#include <algorithm>
#include <cmath>

// The classic check-box glyph strip is 4 x 3 images of 13 x 13 pixels.
int DefaultCheckBoxWidth = 13;
// AdjustCheckBoxRect reads both sizes on every call, so a change to them moves every check box
// placed after it.
int DefaultCheckBoxHeight = 13;

// The box is the default size, cut down to the client size, and it moves only when the client is
// larger. For example, client (0,0,40,20) with taCenter and tlCenter gives w=h=13, left=20-6=14,
// top=10-6=4, so the box is (14,4,27,17). Left, top and narrower clients keep the top-left corner.
TRect AdjustCheckBoxRect(const TRect& clientRect, TAlignment alignment, TTextLayout layout) {
  int cw = clientRect.Right - clientRect.Left, ch = clientRect.Bottom - clientRect.Top;
  int w = std::min(DefaultCheckBoxWidth, cw), h = std::min(DefaultCheckBoxHeight, ch);
  int left = clientRect.Left, top = clientRect.Top;
  // The test is strictly greater: a client exactly 13 wide already places the box the same for
  // every alignment.
  if (cw > DefaultCheckBoxWidth) {
    if (alignment == taRightJustify)
      left = clientRect.Right - w;
    else if (alignment == taCenter)
      left = clientRect.Left + cw / 2 - w / 2;
  }
  if (ch > DefaultCheckBoxHeight) {
    if (layout == tlCenter)
      top = clientRect.Top + ch / 2 - h / 2;
    else if (layout == tlBottom)
      top = clientRect.Bottom - h;
  }
  return TRect(left, top, left + w, top + h);
}

namespace {
// The channels are plain ints so that the blending arithmetic below can go below 0 or above 255
// before it is clamped, instead of wrapping.
struct TRgb {
  int R, G, B;
};
TRgb ToRgb(TColor c) {
  // ColorToRGB first turns system colours such as clBtnShadow into their current RGB value, so the
  // channels split below are real intensities.
  TColorRef v = ColorToRGB(c);
  return {GetRValue(v), GetGValue(v), GetBValue(v)};
}
}  // namespace

// Up to this many rows a gradient is drawn whole, without asking the canvas what it shows.
constexpr int kFewGradientRows = 64;

// Row i gets from + (to-from)*i/(n-1), so the first row is exactly fromColor and row n-1 is
// exactly toColor. With n=3 and red going 0 to 255, the rows get 0, Round(127.5) and 255.
void FillGradientEh(TCanvas* canvas, const TRect& aRect, TColor fromColor, TColor toColor) {
  int n = aRect.Bottom - aRect.Top;
  // Fewer than two rows would make n-1 zero in the divisor. Such a rect, or one with no width,
  // draws nothing at all, not even fromColor.
  if (n < 2 || aRect.Right <= aRect.Left) return;
  TRgb f = ToRgb(fromColor), t = ToRgb(toColor);
  auto channel = [n](int a, int b, int i) {
    return int(std::clamp<std::int64_t>(Round(a - double(a - b) / (n - 1) * i), 0, 255));
  };
  // One pen line per row, not a filled rectangle: on a mirrored canvas a line lands one pixel
  // away from a rectangle of the same coordinates, and callers place the gradient for lines.
  TPen* pen = canvas->GetPen();
  // The caller's pen and pen position are saved here and put back after the loop, so the gradient
  // leaves the canvas state as it found it.
  TPen saved;
  saved.Assign(pen);
  const TPoint savedPos = canvas->GetPenPos();
  // Width 1, solid and copy mode make each row exactly one pixel line of the computed colour,
  // whatever pen the caller had.
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  // A gradient as tall as a huge control has millions of rows: only those the canvas can show
  // are drawn.
  int first = 0, last = n;
  // Colours still come from i measured over the whole rect, so the visible slice matches the full
  // gradient. With aRect.Top=100, n=1000 and clip 300..400, only rows i=200..299 are drawn; a clip
  // wholly outside gives first==last and draws nothing.
  if (n > kFewGradientRows) {
    const TRect clip = canvas->GetClipRect();
    first = std::clamp(clip.Top - aRect.Top, 0, n);
    last = std::clamp(clip.Bottom - aRect.Top, first, n);
  }
  for (int i = first; i < last; ++i) {
    pen->SetColor(RGB(channel(f.R, t.R, i), channel(f.G, t.G, i), channel(f.B, t.B, i)));
    canvas->MoveTo(aRect.Left, aRect.Top + i);
    canvas->LineTo(aRect.Right, aRect.Top + i);
  }
  pen->Assign(&saved);
  canvas->SetPenPos(savedPos);
}

// Each pair of points (start, end), offset by origin, is one line whose colour steps from
// fromColor on the first pair to toColor on the last. With 3 pairs and red going 0 to 200, den=2
// gives 0, 100, 200. A trailing odd point is ignored, and a single pair gets fromColor. Unlike the
// rect form, this one leaves the pen colour and position changed and uses the caller's pen width
// and style.
void FillGradientEh(TCanvas* canvas, TPoint origin, const std::vector<TPoint>& segments, TColor fromColor,
                    TColor toColor) {
  int pairs = int(segments.size()) / 2;
  if (pairs == 0) return;
  TRgb f = ToRgb(fromColor), t = ToRgb(toColor);
  int den = std::max(1, pairs - 1);
  auto channel = [den](int a, int b, int i) {
    return int(std::clamp<std::int64_t>(Round(a + double(b - a) * i / den), 0, 255));
  };
  for (int i = 0; i < pairs; ++i) {
    canvas->GetPen()->SetColor(RGB(channel(f.R, t.R, i), channel(f.G, t.G, i), channel(f.B, t.B, i)));
    const TPoint& a = segments[2 * i];
    const TPoint& b = segments[2 * i + 1];
    canvas->MoveTo(origin.X + a.X, origin.Y + a.Y);
    canvas->LineTo(origin.X + b.X, origin.Y + b.Y);
  }
}

// Moves each channel percent of the way from fromColor toward toColor: 25 from red 0 to 200 gives
// 50. Values outside 0..100 extrapolate and are clamped, so 150 gives 300, which becomes 255.
TColor ApproachToColorEh(TColor fromColor, TColor toColor, int percent) {
  TRgb f = ToRgb(fromColor), t = ToRgb(toColor);
  auto channel = [percent](int a, int b) {
    return int(std::clamp<std::int64_t>(Round(a + percent * double(b - a) / 100.0), 0, 255));
  };
  return RGB(channel(f.R, t.R), channel(f.G, t.G), channel(f.B, t.B));
}

// ---- tree elements ----

namespace {

/// A dotted line of one-pixel dots on every other pixel whose (x + y) odd-ness equals Phase,
/// drawn with one poly-polyline call.
void DottedLine(TCanvas* canvas, int x1, int y1, int x2, int y2, bool phase) {
  // Only horizontal and vertical lines are drawn: equal x values choose vertical, and otherwise y2
  // is ignored. The end point is excluded, because len counts from the start.
  bool vertical = x1 == x2;
  int len = vertical ? y2 - y1 : x2 - x1;
  if (len <= 0) return;
  // If the start pixel's parity differs from phase, the line starts one pixel later. Lines drawn
  // with the same phase then share one checker pattern, so connectors in neighbouring rows join
  // up.
  if ((((x1 + y1) & 1) != 0) != phase) {
    if (vertical) ++y1; else ++x1;
    --len;
  }
  if (len <= 0) return;
  // This is len/2 rounded up: len=5 gives 3 dots, at offsets 0, 2 and 4.
  int dots = len / 2 + (len & 1);
  std::vector<TPoint> pts;
  pts.reserve(dots * 2);
  for (int i = 0; i < dots; ++i) {
    int x = vertical ? x1 : x1 + 2 * i;
    int y = vertical ? y1 + 2 * i : y1;
    // Each dot is a two-point segment one pixel long; the segment's end pixel is not drawn, so the
    // dot covers one pixel.
    pts.push_back(TPoint(x, y));
    pts.push_back(TPoint(x + 1, y));
  }
  std::vector<int> counts(dots, 2);
  canvas->PolyPolyline(pts.data(), counts.data(), dots);
}

}  // namespace

void DrawTreeElement(TCanvas* canvas, const TRect& aRect, TTreeElementEh element, bool dotPhase, double scaleX,
                     double scaleY, bool boxShifted) {
  int cx = (aRect.Left + aRect.Right) / 2, cy = (aRect.Top + aRect.Bottom) / 2;
  // At scale 1 the half sizes are 4, so the box spans cx-4 to cx+5 exclusive, which is 9 by 9
  // pixels.
  int hw = int(Round(4 * scaleX)), hh = int(Round(4 * scaleY));
  TPen* pen = canvas->GetPen();
  pen->SetColor(clBtnShadow);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  // These tests depend on the enum order: box elements come up to tehPlus, and the plus kinds are
  // the run from tehPlusUpDown to tehPlus.
  bool box = element <= tehPlus;
  bool plus = element >= tehPlusUpDown && element <= tehPlus;
  if (box) {
    // boxShifted moves the box, its plus bar and its vertical connectors one pixel to the left;
    // the horizontal bar and the right connector keep their y.
    int shift = boxShifted ? 1 : 0;
    TRect b(cx - hw - shift, cy - hh, cx + hw + 1 - shift, cy + hh + 1);
    // The brush colour is changed for the fill and the frame, then restored at the end of this
    // block.
    TColor savedBrush = canvas->GetBrush()->GetColor();
    canvas->GetBrush()->SetColor(clWindow);
    canvas->FillRect(b);
    canvas->GetBrush()->SetColor(clBtnShadow);
    canvas->FrameRect(b);
    int ix = int(Round(2 * scaleX)), iy = int(Round(2 * scaleY));
    canvas->FillRectColor(TRect(b.Left + ix, cy, b.Right - ix, cy + 1), clWindowText);
    if (plus) canvas->FillRectColor(TRect(cx - shift, b.Top + iy, cx - shift + 1, b.Bottom - iy), clWindowText);
    canvas->GetBrush()->SetColor(savedBrush);
    // Only bare tehMinus and tehPlus lack the right connector. At scale 1 the connector starts at
    // b.Right, the first pixel outside the frame.
    if (element != tehMinus && element != tehPlus)
      DottedLine(canvas, b.Right + int(Round(scaleX)) - 1, cy, aRect.Right, cy, dotPhase);
    bool up = element == tehMinusUp || element == tehMinusUpDown || element == tehPlusUp || element == tehPlusUpDown;
    bool down = element == tehMinusDown || element == tehMinusUpDown || element == tehPlusDown ||
                element == tehPlusUpDown;
    if (up) DottedLine(canvas, cx - shift, aRect.Top, cx - shift, b.Top, dotPhase);
    if (down) DottedLine(canvas, cx - shift, b.Bottom + int(Round(scaleY)) - 1, cx - shift, aRect.Bottom, dotPhase);
    return;
  }
  // Elements that are not boxes draw their vertical part here. tehVLine then stops; any other
  // element, including ones without a case, also gets the horizontal line from the centre to the
  // right edge.
  switch (element) {
    case tehCrossUpDown:
    case tehVLine: DottedLine(canvas, cx, aRect.Top, cx, aRect.Bottom, dotPhase); break;
    case tehCrossUp: DottedLine(canvas, cx, aRect.Top, cx, cy, dotPhase); break;
    case tehCrossDown: DottedLine(canvas, cx, cy, cx, aRect.Bottom, dotPhase); break;
    default: break;
  }
  if (element != tehVLine) DottedLine(canvas, cx, cy, aRect.Right, cy, dotPhase);
}

// ---- images ----

void DrawImage(HDC dc, const TRect& aRect, TCustomImageList* images, int imageIndex, bool selected) {
  // The image is centred in aRect and drawn directly when it fits. Otherwise it is clipped to
  // aRect, and the DC's earlier clip region is restored afterwards, or clipping is removed when
  // GetClipRgn reported none. For example, a 20-pixel image in a 16-pixel rect gets left=-2 and
  // shows its middle 16 columns.
  if (!dc || !images) return;
  const int w = images->GetWidth(), h = images->GetHeight();
  const int left = (aRect.Left + aRect.Right - w) / 2;
  const int top = (aRect.Top + aRect.Bottom - h) / 2;
  const TColorRef bk = ImageListColorToRGB(images->GetBkColor());
  const TColorRef fg = ImageListColorToRGB(selected ? clHighlight : images->GetBlendColor());
  const UINT style = (images->GetImageType() == itMask ? ILD_MASK : ILD_NORMAL) | (selected ? ILD_SELECTED : 0);
  const bool inside = left >= aRect.Left && top >= aRect.Top && left + w <= aRect.Right && top + h <= aRect.Bottom;
  if (inside) {
    ImageList_DrawEx(images, imageIndex, dc, left, top, 0, 0, bk, fg, style);
    return;
  }
  TRegion saved;
  const bool hadClip = GetClipRgn(dc, &saved) == 1;
  IntersectClipRect(dc, aRect.Left, aRect.Top, aRect.Right, aRect.Bottom);
  ImageList_DrawEx(images, imageIndex, dc, left, top, 0, 0, bk, fg, style);
  SelectClipRgn(dc, hadClip ? &saved : nullptr);
}

// ---- picture-stream format detectors ----

bool TGraphicStreamFormatDetector::CheckStreamSignature(TStream*) { return false; }
// The base detector recognises no stream and names no class, so only registered subclasses can
// match.
TGraphicClass TGraphicStreamFormatDetector::GetGraphicClass() { return nullptr; }

TGraphicStreamFormatsEh::TGraphicStreamFormatsEh() = default;
TGraphicStreamFormatsEh::~TGraphicStreamFormatsEh() = default;

// Null is ignored. The list's smart pointer takes the detector, so the caller must not delete it.
void TGraphicStreamFormatsEh::RegisterGraphicStreamFormatDetector(TGraphicStreamFormatDetector* detector) {
  if (detector) FDetectors.emplace_back(detector);
}

TGraphicStreamFormatDetector* TGraphicStreamFormatsEh::GetGraphicStreamFormatDetector(int index) const {
  // at() throws std::out_of_range for a bad index; a negative index becomes a huge size_t and
  // throws too.
  return FDetectors.at(size_t(index)).get();
}

// Detectors are asked in the order they were registered, and the first match wins. The stream is
// rewound after each check, so every detector reads the header from the same place, and the stream
// is left at its start position either way.
TGraphicClass TGraphicStreamFormatsEh::FindClassFromStreamHeader(TStream* stream) const {
  if (!stream) return nullptr;
  const auto start = stream->GetPosition();
  for (const auto& d : FDetectors) {
    const bool found = d->CheckStreamSignature(stream);
    stream->SetPosition(start);
    if (found) return d->GetGraphicClass();
  }
  return nullptr;
}

TGraphicStreamFormatsEh* GraphicStreamFormatsEh() {
  // A function-local static, built on the first call, gives the whole program one registry.
  static TGraphicStreamFormatsEh formats;
  return &formats;
}
