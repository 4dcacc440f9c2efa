// The extended draw of image lists (see ImgListDraw.h).
#include "ui/ImgListDraw.h"

#include "ui/Graphics.h"

#include <QImage>

#include <algorithm>

TColorRef ImageListColorToRGB(TColor color) {
  // The two special colours are checked before ColorToRGB, so they are never turned into RGB
  // values.
  if (color == clNone) return CLR_NONE;
  if (color == clDefault) return CLR_DEFAULT;
  return ColorToRGB(color);
}

namespace {

/// The pixels of one image (or of its mask) with their transparency, drawn from the list onto a
/// clear surface.
QImage ImagePixels(TCustomImageList* list, int index, TImageType type) {
  TBitmap surface;
  // The surface starts fully transparent, so pixels the image does not cover keep alpha 0 and the
  // later loop can tell them apart.
  surface.Image() = QImage(list->GetWidth(), list->GetHeight(), QImage::Format_ARGB32);
  surface.Image().fill(Qt::transparent);
  list->Draw(surface.GetCanvas(), 0, 0, index, dsNormal, type, true);
  return surface.Image().convertToFormat(QImage::Format_ARGB32);
}

QRgb OpaqueRgb(TColorRef c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

/// c + (blend - c) * part / 4 per channel, rounded.
int Mix(int c, int blend, int quarters) { return (c * (4 - quarters) + blend * quarters + 2) / 4; }

}  // namespace

bool ImageList_DrawEx(TCustomImageList* list, int index, HDC dc, int x, int y, int dx, int dy, TColorRef bk,
                      TColorRef fg, UINT style) {
  if (!list || !dc || index < 0 || index >= list->GetCount()) return false;
  const bool mask = (style & ILD_MASK) != 0;
  QImage img = ImagePixels(list, index, mask ? itMask : itImage);
  // DX or DY of 0 or less means the full size. A value larger than the image is cut to the image
  // size.
  const int w = dx > 0 ? std::min(dx, img.width()) : img.width();
  const int h = dy > 0 ? std::min(dy, img.height()) : img.height();
  if (w != img.width() || h != img.height()) img = img.copy(0, 0, w, h);

  // ILD_TRANSPARENT overrides any Bk. A CLR_DEFAULT Bk follows the list's BkColor, which gives
  // CLR_NONE when that is clNone.
  if (style & ILD_TRANSPARENT) bk = CLR_NONE;
  if (bk == CLR_DEFAULT) bk = ImageListColorToRGB(list->GetBkColor());
  if (fg == CLR_DEFAULT) fg = ColorToRGB(clHighlight);
  const int quarters = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
  // 0 here is a fully transparent pixel. A real background colour is made opaque.
  const QRgb background = bk == CLR_NONE ? 0 : OpaqueRgb(bk);

  // A mask image skips this loop, so neither Bk nor Fg changes a mask.
  for (int y = 0; !mask && y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb& p = line[x];
      if (qAlpha(p) == 0) {
        p = background;  // transparent stays transparent without a background colour
        continue;
      }
      // Partly transparent pixels count as opaque here: they are blended and keep their alpha, and
      // they get no background.
      if (quarters > 0 && fg != CLR_NONE)
        p = qRgba(Mix(qRed(p), GetRValue(fg), quarters), Mix(qGreen(p), GetGValue(fg), quarters),
                  Mix(qBlue(p), GetBValue(fg), quarters), qAlpha(p));
    }
  }
  TBitmap out;
  out.Image() = img;
  dc->Draw(x, y, &out);
  return true;
}
