// Image lists: equally sized images drawn by index.
#include "ui/ImgList.h"

#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"
#include "system/SysConst.h"
#include "system/ValueLimits.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {
/// Form text names the image type; the names are known before the first list reads its own.
void RegisterImageListEnums() {
  // The static initialiser runs the registration only on the first call, which comes from the
  // first constructor. The comma expression only gives the static a bool to hold.
  static const bool kNamed = (RegisterEnumNames<TImageType>({"itImage", "itMask"}), true);
  (void)kNamed;
}
// Image Index of a strip of images each Width x Height: only its part inside the strip is kept.
// The pixels past it would be transparent, and an image list of the largest sizes would
// otherwise make images of gigabytes.
QImage StripImage(const QImage& strip, int index, int width, int height) {
  // The cell rectangle is intersected with the strip. For example, with a strip 40 wide and Width
  // 16, image 2 spans x 32..48 and is cut to 32..40, an image 8 wide.
  return strip.copy(QRect(index * width, 0, width, height) & strip.rect());
}
}  // namespace

TCustomImageList::TCustomImageList(TComponent* aOwner) : TComponent(aOwner) { RegisterImageListEnums(); }
TCustomImageList::TCustomImageList(int width, int height, TComponent* aOwner)
    : TComponent(aOwner), FWidth(ClampCellExtent(width)), FHeight(ClampCellExtent(height)) {
  RegisterImageListEnums();
}
TCustomImageList::~TCustomImageList() {
  // Links are only detached here, not notified. A link destroyed later then finds no sender and
  // does not call back into this list.
  for (TChangeLink* link : FChangeLinks) link->SetSender(nullptr);
}

void TCustomImageList::Change() {
  // The loop runs over a copy because a link's OnChange may register or unregister links, and
  // either would invalidate iterators into FChangeLinks.
  for (TChangeLink* link : std::vector<TChangeLink*>(FChangeLinks)) link->Change();
  if (OnChange) OnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* value) {
  // A null link, or one already in the list, is ignored, so every link is notified at most once
  // per change.
  if (!value || std::find(FChangeLinks.begin(), FChangeLinks.end(), value) != FChangeLinks.end()) return;
  value->SetSender(this);
  FChangeLinks.push_back(value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* value) {
  std::erase(FChangeLinks, value);
  // The sender is cleared only when it is this list, so a link that another list has since taken
  // over keeps that list.
  if (value && value->GetSender() == this) value->SetSender(nullptr);
}

TChangeLink::~TChangeLink() {
  // Unregistering on destruction keeps the list from holding a pointer to a destroyed link.
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (FSender && OnChange) OnChange(FSender);
}

void TCustomImageList::SetImageType(TImageType v) {
  if (v == FImageType) return;
  FImageType = v;
  Change();
}

// An image is drawn in a cell: its sides are a cell's extents.
void TCustomImageList::SetWidth(int v) {
  v = ClampCellExtent(v);
  if (v == FWidth) return;
  FWidth = v;
  // A new size discards every image. Clear also fires Change. A size that clamps to the current
  // one keeps the images.
  Clear();
}
void TCustomImageList::SetHeight(int v) {
  v = ClampCellExtent(v);
  if (v == FHeight) return;
  FHeight = v;
  Clear();
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  // A null or empty bitmap adds nothing, fires no Change and returns -1.
  if (!image || image->GetEmpty()) return -1;
  const int first = GetCount();
  QImage src = image->Image().convertToFormat(QImage::Format_ARGB32);
  QImage maskImage = mask && !mask->GetEmpty() ? mask->Image().convertToFormat(QImage::Format_RGB32) : QImage();
  // The image count is the strip width divided by Width, but at least 1. For example a 40-wide
  // strip with Width 16 gives 2 images and drops the last 8 columns. A strip narrower than Width
  // still gives one cropped image.
  const int n = std::max(1, src.width() / std::max(1, FWidth));
  for (int i = 0; i < n; ++i) {
    auto img = std::make_unique<QImage>(StripImage(src, i, FWidth, FHeight));
    // A mask pixel whose RGB is white, alpha ignored, makes the matching image pixel 0, which is
    // fully transparent. The mask is read at the same strip column. Pixels outside a smaller mask
    // are left unchanged.
    if (!maskImage.isNull()) {
      for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x)
          if (maskImage.valid(i * FWidth + x, y) && (maskImage.pixel(i * FWidth + x, y) & 0xFFFFFF) == 0xFFFFFF)
            img->setPixel(x, y, 0);
    }
    FImages.push_back(std::move(img));
  }
  Change();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->GetEmpty()) return -1;
  const int first = GetCount();
  QImage src = image->Image().convertToFormat(QImage::Format_ARGB32);
  // With clDefault the transparent colour is the bottom-left pixel of the whole strip, not of each
  // image.
  TColor key = maskColor == clDefault ? QColorToColor(src.pixelColor(0, src.height() - 1)) : maskColor;
  // Only RGB is compared, so a pixel of the key colour becomes transparent whatever its alpha.
  const QRgb k = ColorToQColor(key).rgb() & 0xFFFFFF;
  const int n = std::max(1, src.width() / std::max(1, FWidth));
  for (int i = 0; i < n; ++i) {
    auto img = std::make_unique<QImage>(StripImage(src, i, FWidth, FHeight));
    for (int y = 0; y < img->height(); ++y) {
      // The pixels can be read as QRgb because the strip was converted to ARGB32 and a copy keeps
      // that format.
      auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
      for (int x = 0; x < img->width(); ++x)
        if ((line[x] & 0xFFFFFF) == k) line[x] = 0;
    }
    FImages.push_back(std::move(img));
  }
  Change();
  return first;
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  if (index < 0 || index >= GetCount()) throw EInvalidOperation(SImageIndexError);
  // A temporary list of the same size splits and masks the bitmap the way Add does. Only its first
  // image is used.
  TCustomImageList tmp(FWidth, FHeight);
  tmp.Add(image, mask);
  // If the bitmap was null or empty, nothing is replaced, but Change still fires.
  if (tmp.GetCount() > 0) FImages[index] = std::move(tmp.FImages[0]);
  Change();
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= GetCount()) throw EInvalidOperation(SImageIndexError);
  FImages.erase(FImages.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  Change();
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) const {
  if (!image || index < 0 || index >= GetCount()) return;
  // The bitmap is resized to one cell and filled white, so the image's transparent pixels come out
  // white.
  image->SetSize(FWidth, FHeight);
  QImage& dst = image->Image();
  dst.fill(Qt::white);
  QPainter p(&dst);
  p.drawImage(0, 0, *FImages[index]);
}

bool TCustomImageList::GetResource(const String& resourceName, int width, TColor maskColor) {
  TBitmap b;
  try {
    b.LoadFromResourceName(resourceName);
  } catch (const Exception&) {
    // When loading fails, the list keeps its images and size.
    return false;
  }
  // Width changes only for a positive argument, while Height always becomes the bitmap's height.
  if (width > 0) FWidth = ClampCellExtent(width);
  FHeight = ClampCellExtent(b.GetHeight());
  // The images are cleared directly rather than through Clear, so the only Change comes from
  // AddMasked.
  FImages.clear();
  AddMasked(&b, maskColor);
  return true;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  Draw(canvas, x, y, index, dsNormal, FImageType, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
  if (!canvas || index < 0 || index >= GetCount()) return;
  // The image is worked on as a copy, so the effects below never alter the stored image.
  QImage img = *FImages[index];
  if (type == itMask) {
    // The mask alone: black where the image is opaque, white elsewhere.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      // Any nonzero alpha counts as opaque, so partly transparent pixels become black.
      for (int x = 0; x < img.width(); ++x) line[x] = qAlpha(line[x]) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    TBitmap b;
    b.Image() = img;
    canvas->Draw(x, y, &b);
    return;
  }
  if (!enabled) {
    // Disabled: a grey rendering of the image.
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        int a = qAlpha(line[x]);
        // This pulls grey toward the middle: grey 0 becomes (0 + 256) / 3 = 85, and grey 255
        // becomes 511 / 3 = 170. Alpha is kept.
        int g = (qGray(line[x]) + 2 * 128) / 3;
        line[x] = qRgba(g, g, g, a);
      }
    }
  }
  // The selection looks are applied after the disabled grey, so both can show on one image.
  if (style == dsSelected || style == dsFocus) {
    QColor blend = ColorToQColor(FBlendColor == clNone ? clHighlight : FBlendColor);
    QPainter p(&img);
    // SourceAtop paints only where the image already has alpha, so transparent pixels stay
    // transparent. dsSelected mixes at 50 % and dsFocus at 25 %, with clHighlight when BlendColor
    // is clNone.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(style == dsSelected ? 0.5 : 0.25);
    p.fillRect(img.rect(), blend);
  }
  TBitmap b;
  b.Image() = img.convertToFormat(QImage::Format_ARGB32);
  canvas->Draw(x, y, &b);
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled) {
  // The overlay is drawn as an ordinary image index, over the first image at the same position.
  Draw(canvas, x, y, imageIndex, enabled);
  Draw(canvas, x, y, overlay, enabled);
}

bool ImageList_Draw(TCustomImageList* list, int index, TCanvas* canvas, int x, int y, UINT style) {
  if (!list) return false;
  // ILD_BLEND50 takes precedence over ILD_BLEND25 when both are set. The image is always drawn
  // enabled. The result is true whenever a list is given, even for a bad index or a null canvas,
  // which Draw ignores.
  TDrawingStyle ds = (style & ILD_BLEND50) ? dsSelected : (style & ILD_BLEND25) ? dsFocus : dsNormal;
  list->Draw(canvas, x, y, index, ds, (style & ILD_MASK) ? itMask : itImage, true);
  return true;
}
