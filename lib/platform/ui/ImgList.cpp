// Image lists: equally sized images drawn by index.
#include <QImage>
#include <QPainter>

#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"
#include "ui/ImgList.h"

namespace {
/// Form text names the image type; the names are known before the first list reads its own.
void RegisterImageListEnums() {
  static const bool named = (RegisterEnumNames<TImageType>({"itImage", "itMask"}), true);
  (void)named;
}
}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) { RegisterImageListEnums(); }
TCustomImageList::TCustomImageList(int Width, int Height, TComponent* AOwner)
    : TComponent(AOwner), width_(Width), height_(Height) {
  RegisterImageListEnums();
}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}

void TCustomImageList::SetImageType(TImageType v) {
  if (v == imageType_) return;
  imageType_ = v;
  Change();
}

void TCustomImageList::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  Clear();
}
void TCustomImageList::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  Clear();
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->GetEmpty()) return -1;
  const int first = GetCount();
  QImage src = Image->Image().convertToFormat(QImage::Format_ARGB32);
  QImage mask = Mask && !Mask->GetEmpty() ? Mask->Image().convertToFormat(QImage::Format_RGB32) : QImage();
  const int n = std::max(1, src.width() / std::max(1, width_));
  for (int i = 0; i < n; ++i) {
    auto img = std::make_unique<QImage>(src.copy(i * width_, 0, width_, height_));
    if (!mask.isNull()) {
      for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x)
          if (mask.valid(i * width_ + x, y) && (mask.pixel(i * width_ + x, y) & 0xFFFFFF) == 0xFFFFFF)
            img->setPixel(x, y, 0);
    }
    images_.push_back(std::move(img));
  }
  Change();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->GetEmpty()) return -1;
  const int first = GetCount();
  QImage src = Image->Image().convertToFormat(QImage::Format_ARGB32);
  TColor key = MaskColor == clDefault ? QColorToColor(src.pixelColor(0, src.height() - 1)) : MaskColor;
  const QRgb k = ColorToQColor(key).rgb() & 0xFFFFFF;
  const int n = std::max(1, src.width() / std::max(1, width_));
  for (int i = 0; i < n; ++i) {
    auto img = std::make_unique<QImage>(src.copy(i * width_, 0, width_, height_));
    for (int y = 0; y < img->height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
      for (int x = 0; x < img->width(); ++x)
        if ((line[x] & 0xFFFFFF) == k) line[x] = 0;
    }
    images_.push_back(std::move(img));
  }
  Change();
  return first;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Invalid ImageList Index");
  TCustomImageList tmp(width_, height_);
  tmp.Add(Image, Mask);
  if (tmp.GetCount() > 0) images_[Index] = std::move(tmp.images_[0]);
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Invalid ImageList Index");
  images_.erase(images_.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  images_.clear();
  Change();
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  if (!Image || Index < 0 || Index >= GetCount()) return;
  Image->SetSize(width_, height_);
  QImage& dst = Image->Image();
  dst.fill(Qt::white);
  QPainter p(&dst);
  p.drawImage(0, 0, *images_[Index]);
}

bool TCustomImageList::GetResource(const String& ResourceName, int Width, TColor MaskColor) {
  TBitmap b;
  try {
    b.LoadFromResourceName(ResourceName);
  } catch (const Exception&) {
    return false;
  }
  if (Width > 0) width_ = Width;
  height_ = b.GetHeight();
  images_.clear();
  AddMasked(&b, MaskColor);
  return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, dsNormal, imageType_, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle Style, TImageType Type,
                            bool Enabled) {
  if (!Canvas || Index < 0 || Index >= GetCount()) return;
  QImage img = *images_[Index];
  if (Type == itMask) {
    // The mask alone: black where the image is opaque, white elsewhere.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) line[x] = qAlpha(line[x]) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    TBitmap b;
    b.Image() = img;
    Canvas->Draw(X, Y, &b);
    return;
  }
  if (!Enabled) {
    // Disabled: a grey rendering of the image.
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        int a = qAlpha(line[x]);
        int g = (qGray(line[x]) + 2 * 128) / 3;
        line[x] = qRgba(g, g, g, a);
      }
    }
  }
  if (Style == dsSelected || Style == dsFocus) {
    QColor blend = ColorToQColor(blendColor_ == clNone ? clHighlight : blendColor_);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(Style == dsSelected ? 0.5 : 0.25);
    p.fillRect(img.rect(), blend);
  }
  TBitmap b;
  b.Image() = img.convertToFormat(QImage::Format_ARGB32);
  Canvas->Draw(X, Y, &b);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled) {
  Draw(Canvas, X, Y, ImageIndex, Enabled);
  Draw(Canvas, X, Y, Overlay, Enabled);
}

bool ImageList_Draw(TCustomImageList* List, int Index, TCanvas* Canvas, int X, int Y, UINT Style) {
  if (!List) return false;
  TDrawingStyle ds = (Style & ILD_BLEND50) ? dsSelected : (Style & ILD_BLEND25) ? dsFocus : dsNormal;
  List->Draw(Canvas, X, Y, Index, ds, (Style & ILD_MASK) ? itMask : itImage, true);
  return true;
}
