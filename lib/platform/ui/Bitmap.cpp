// TBitmap: pixels in a 32-bit image with a canvas that paints on it, loading from files,
// streams and the program's bitmap resources.
#include "classes/Streams.h"
#include "system/Exceptions.h"
#include "system/RegularFile.h"
#include "ui/Graphics.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {
// A function-local static, built on first use; the default search order is the compiled-in
// ":/bitmaps/" folder, then ":/".
QStringList& ResourceFolders() {
  static QStringList folders{":/bitmaps/", ":/"};
  return folders;
}
}  // namespace

// The trailing slash is added so "pics" and "pics/" count as one folder. A new folder is searched
// before all earlier ones, the built-in ones included; a folder already listed keeps its place.
void AddGraphicResourceFolder(const String& folder) {
  String f = folder;
  if (!f.endsWith('/')) f += '/';
  if (!ResourceFolders().contains(f)) ResourceFolders().prepend(f);
}

TBitmapCanvas::TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
TBitmapCanvas::~TBitmapCanvas() { End(); }

TSize TBitmapCanvas::DeviceSize() const { return Size(FOwner->GetWidth(), FOwner->GetHeight()); }

// The painter is ended before the raw image is handed out, so pixels are not touched while a
// QPainter is still open on them.
QImage* TBitmapCanvas::Image() {
  End();
  return &FOwner->Image();
}

// The painter is opened lazily and at most once. An empty bitmap gets none, so a canvas fetched
// before SetSize paints nothing.
void TBitmapCanvas::Begin() {
  if (FOwn || FOwner->GetEmpty()) return;
  FOwn = std::make_unique<QPainter>(&FOwner->Image());
  AttachPainter(FOwn.get());
}

// The canvas lets go of the painter before it is ended and freed.
void TBitmapCanvas::End() {
  if (!FOwn) return;
  ReleasePainter();
  FOwn->end();
  FOwn.reset();
}

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()), FCanvas(std::make_unique<TBitmapCanvas>(this)) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

// Resetting the canvas first makes its End run while FImage still exists, whatever order the
// members are declared in.
TBitmap::~TBitmap() { FCanvas.reset(); }

void TBitmap::EnsureCanvasReleased() const { FCanvas->End(); }

// A bitmap source is copied in depth together with its transparency settings; null empties this
// bitmap; any other source goes to TGraphic.
void TBitmap::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    EnsureCanvasReleased();
    *FImage = b->Image().copy();
    FTransparent = b->FTransparent;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    FPixelFormat = b->FPixelFormat;
    if (OnChange) OnChange(this);
    return;
  }
  if (!source) {
    EnsureCanvasReleased();
    *FImage = QImage();
    if (OnChange) OnChange(this);
    return;
  }
  TGraphic::Assign(source);
}

int TBitmap::GetWidth() const { return FImage->width(); }
int TBitmap::GetHeight() const { return FImage->height(); }
void TBitmap::SetWidth(int v) { SetSize(v, GetHeight()); }
void TBitmap::SetHeight(int v) { SetSize(GetWidth(), v); }

// Negative sizes clamp to 0, and an unchanged size returns without OnChange. The old pixels are
// drawn at the top-left of a white RGB32 image: going from 10x10 to 20x5 keeps the old top five
// rows and fills the right ten columns white.
void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == GetWidth() && height == GetHeight()) return;
  EnsureCanvasReleased();
  QImage n(width, height, QImage::Format_RGB32);
  n.fill(Qt::white);
  if (!FImage->isNull()) {
    QPainter p(&n);
    p.drawImage(0, 0, *FImage);
  }
  *FImage = n;
  if (OnChange) OnChange(this);
}

bool TBitmap::GetEmpty() const { return FImage->isNull() || FImage->width() == 0 || FImage->height() == 0; }

// Each call reopens the painter after Image() closed it, so code that touches Image() must fetch
// the canvas again before painting.
TCanvas* TBitmap::GetCanvas() {
  FCanvas->Begin();
  return FCanvas.get();
}

QImage& TBitmap::Image() {
  EnsureCanvasReleased();
  return *FImage;
}

const QImage& TBitmap::Image() const {
  EnsureCanvasReleased();
  return *FImage;
}

// A fixed colour other than clDefault wins. Otherwise the bottom-left pixel, (0, Height-1), gives
// the colour, and an empty bitmap gives clDefault.
TColor TBitmap::GetTransparentColor() const {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (GetEmpty()) return clDefault;
  return QColorToColor(Image().pixelColor(0, GetHeight() - 1));
}

// Setting clDefault returns the bitmap to automatic mode.
void TBitmap::SetTransparentColor(TColor v) {
  FTransparentColor = v;
  FTransparentMode = v == clDefault ? tmAuto : tmFixed;
}

// A bitmap that is not transparent is returned unchanged. Otherwise every pixel whose RGB equals
// the key, alpha ignored, becomes 0, which is fully transparent.
QImage TBitmap::DrawableImage() const {
  const QImage& img = Image();
  if (!FTransparent || img.isNull()) return img;
  QImage out = img.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ColorToQColor(GetTransparentColor()).rgb() & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return out;
}

// Decoding comes first, so bad data throws EInvalidGraphic and leaves the current image and canvas
// as they were. An alpha channel is kept when the data has one.
void TBitmap::LoadFromBytes(const QByteArray& data) {
  QImage img;
  if (!img.loadFromData(data)) throw EInvalidGraphic();
  EnsureCanvasReleased();
  *FImage = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (OnChange) OnChange(this);
}

void TBitmap::LoadFromFile(const String& fileName) {
  // Only a regular file, opened without waiting on a FIFO or device under the name.
  const TRegularFileRead file = ReadRegularFile(fileName);
  if (!file.Read()) throw EFOpenError(String::fromUtf8(SPictureOpenError).arg(fileName, file.Reason));
  LoadFromBytes(file.Bytes);
}

// Reads from the stream's current position to its end.
void TBitmap::LoadFromStream(TStream* stream) {
  QByteArray data;
  std::int64_t n = stream->GetSize() - stream->GetPosition();
  data.resize(int(n));
  stream->ReadBuffer(data.data(), n);
  LoadFromBytes(data);
}

// Folders are tried in list order, and within each folder the extensions .bmp, .png, .BMP and then
// the bare name; the first readable file wins. With the default folders, "open" first tries
// ":/bitmaps/open.bmp". If nothing is found, EResNotFound is thrown.
void TBitmap::LoadFromResourceName(const String& name) {
  for (const QString& folder : ResourceFolders()) {
    for (const char* ext : {".bmp", ".png", ".BMP", ""}) {
      const String path = folder + name + ext;
      // Compiled-in pictures through Qt; a folder of the user's only through the reader that
      // never waits on a FIFO standing under a picture's name.
      if (folder.startsWith(QLatin1Char(':'))) {
        QFile f(path);
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
          LoadFromBytes(f.readAll());
          return;
        }
        continue;
      }
      if (const TRegularFileRead file = ReadRegularFile(path); file.Read()) {
        LoadFromBytes(file.Bytes);
        return;
      }
    }
  }
  throw EResNotFound(String::fromUtf8(SResNotFound).arg(name));
}

void TBitmap::SaveToFile(const String& fileName) const {
  // Encoded whole first, in the format the name's extension says, then written by the one writer.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The suffix is lowercased, so "a.PNG" is encoded as "png"; a name without a suffix, or an
  // encoding that fails, throws before anything is written.
  const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
  if (format.isEmpty() || !Image().save(&buffer, format.constData()))
    throw EFCreateError(String::fromUtf8(SPictureCreateError).arg(fileName));
  WriteWholeFile(fileName, bytes);
}

// Always encoded as BMP, whatever the stream is for.
void TBitmap::SaveToStream(TStream* stream) const {
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  Image().save(&buf, "BMP");
  stream->WriteBuffer(data.constData(), data.size());
}

// StretchDraw scales the whole bitmap into r.
void TBitmap::Draw(TCanvas* canvas, const TRect& r) { canvas->StretchDraw(r, this); }

// ---- pictures of stored bytes ----

TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {}
TPicture::~TPicture() = default;

// The bytes are test-decoded here and then decoded again by TBitmap. Empty or undecodable data
// replaces the bitmap with a new empty one and returns false.
bool TPicture::LoadFromBytes(const QByteArray& data) {
  QImage img;
  if (data.isEmpty() || !img.loadFromData(data)) {
    FBitmap = std::make_unique<TBitmap>();
    return false;
  }
  FBitmap->LoadFromBytes(data);
  return true;
}

bool TPicture::Empty() const { return FBitmap->GetWidth() == 0 || FBitmap->GetHeight() == 0; }
int TPicture::GetWidth() const { return FBitmap->GetWidth(); }
int TPicture::GetHeight() const { return FBitmap->GetHeight(); }
