// The extended draw of image lists (see ImgListDraw.h).
#include "ui/ImgListDraw.h"

#include <QImage>
#include <algorithm>

#include "ui/Graphics.h"

TColorRef ImageListColorToRGB(TColor Color) {
  if (Color == clNone) return CLR_NONE;
  if (Color == clDefault) return CLR_DEFAULT;
  return ColorToRGB(Color);
}

namespace {

/// The pixels of one image (or of its mask) with their transparency, drawn from the list onto a
/// clear surface.
QImage ImagePixels(TCustomImageList* List, int Index, TImageType Type) {
  TBitmap surface;
  surface.Image() = QImage(List->GetWidth(), List->GetHeight(), QImage::Format_ARGB32);
  surface.Image().fill(Qt::transparent);
  List->Draw(surface.GetCanvas(), 0, 0, Index, dsNormal, Type, true);
  return surface.Image().convertToFormat(QImage::Format_ARGB32);
}

QRgb OpaqueRgb(TColorRef c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

/// c + (blend - c) * part / 4 per channel, rounded.
int Mix(int c, int blend, int quarters) { return (c * (4 - quarters) + blend * quarters + 2) / 4; }

}  // namespace

bool ImageList_DrawEx(TCustomImageList* List, int Index, HDC DC, int X, int Y, int DX, int DY, TColorRef Bk,
                      TColorRef Fg, UINT Style) {
  if (!List || !DC || Index < 0 || Index >= List->GetCount()) return false;
  const bool mask = (Style & ILD_MASK) != 0;
  QImage img = ImagePixels(List, Index, mask ? itMask : itImage);
  const int w = DX > 0 ? std::min(DX, img.width()) : img.width();
  const int h = DY > 0 ? std::min(DY, img.height()) : img.height();
  if (w != img.width() || h != img.height()) img = img.copy(0, 0, w, h);

  if (Style & ILD_TRANSPARENT) Bk = CLR_NONE;
  if (Bk == CLR_DEFAULT) Bk = ImageListColorToRGB(List->GetBkColor());
  if (Fg == CLR_DEFAULT) Fg = ColorToRGB(clHighlight);
  const int quarters = (Style & ILD_BLEND50) ? 2 : (Style & ILD_BLEND25) ? 1 : 0;
  const QRgb bk = Bk == CLR_NONE ? 0 : OpaqueRgb(Bk);

  for (int y = 0; !mask && y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb& p = line[x];
      if (qAlpha(p) == 0) {
        p = bk;  // transparent stays transparent without a background colour
        continue;
      }
      if (quarters > 0 && Fg != CLR_NONE)
        p = qRgba(Mix(qRed(p), GetRValue(Fg), quarters), Mix(qGreen(p), GetGValue(Fg), quarters),
                  Mix(qBlue(p), GetBValue(Fg), quarters), qAlpha(p));
    }
  }
  TBitmap out;
  out.Image() = img;
  DC->Draw(X, Y, &out);
  return true;
}
