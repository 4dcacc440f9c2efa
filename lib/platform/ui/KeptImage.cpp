// A window's kept pixels, scrolled vertically by moving where its rows start in a taller buffer.
#include "ui/KeptImage.h"

#include "system/ValueLimits.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGB32;
constexpr int kBytesPerPixel = 4;
// The buffer's height in window heights: a scroll by a row in one direction moves the whole
// window's pixels once every (kBufferHeights - 1) window heights of rows.
constexpr int kBufferHeights = 3;

// Moves the pixels of `area` by (dx, dy) inside the image itself; what would come from
// outside `area` stays as it was.
void MoveImageRect(QImage& image, const QRect& area, int dx, int dy) {
  const QRect dest = area.translated(dx, dy) & area;
  if (dest.isEmpty() || (dx == 0 && dy == 0)) return;
  const QRect src = dest.translated(-dx, -dy);
  const qsizetype stride = image.bytesPerLine();
  const size_t rowBytes = size_t(dest.width()) * kBytesPerPixel;
  uchar* bits = image.bits();
  auto moveRow = [&](int y) {
    std::memmove(bits + (dest.top() + y) * stride + dest.left() * kBytesPerPixel,
                 bits + (src.top() + y) * stride + src.left() * kBytesPerPixel, rowBytes);
  };
  // Rows moving down are copied from the bottom up so that no source row is overwritten first.
  if (dy > 0) {
    for (int y = dest.height() - 1; y >= 0; --y) moveRow(y);
  } else {
    for (int y = 0; y < dest.height(); ++y) moveRow(y);
  }
}

// The columns left and right of `inside` that rows moving inside it keep in place: all of
// them but a covered part beside it, whose plain pixels may as well travel with the rows (the
// rows of `inside`, where the moved rows come from and go to, must all be covered).
struct TColumnSpans {
  int Left[4] = {};
  int Right[4] = {};  // past the last column
  int Count = 0;
  void Add(int left, int right) {
    if (left >= right) return;
    assert(Count < 4);
    Left[Count] = left;
    Right[Count] = right;
    ++Count;
  }
};

TColumnSpans ColumnsBeside(const QRect& inside, int width, const QRect& covered) {
  TColumnSpans spans;
  const bool carried = !covered.isEmpty() && covered.top() <= inside.top() && covered.bottom() >= inside.bottom();
  auto addLessCovered = [&](int left, int right) {
    if (!carried || covered.left() >= right || covered.right() + 1 <= left) {
      spans.Add(left, right);
      return;
    }
    spans.Add(left, covered.left());
    spans.Add(covered.right() + 1, right);
  };
  addLessCovered(0, inside.left());
  addLessCovered(inside.right() + 1, width);
  return spans;
}

}  // namespace

namespace {

QSize MeasuredMaxWindowSize() {
  // Without a screen (none attached yet), one of a usual size.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize shown = screen != nullptr ? screen->virtualSize() : QSize(1920, 1080);
  return QSize(shown.width() * kMaxWindowScreens, shown.height() * kMaxWindowScreens);
}

// The largest window size, asked at every paint: adding up the screens costs more than the
// paint's own arithmetic, so the size is kept until a screen comes, goes or changes. It belongs
// to the application it was measured in.
class TKeptMaxWindowSize : public QObject {
public:
  explicit TKeptMaxWindowSize(QGuiApplication* app) : QObject(app) {
    connect(app, &QGuiApplication::screenAdded, this, &TKeptMaxWindowSize::Watch);
    connect(app, &QGuiApplication::screenRemoved, this, &TKeptMaxWindowSize::Forget);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &TKeptMaxWindowSize::Forget);
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
  }
  QSize Size() {
    if (!FSize.isValid()) FSize = MeasuredMaxWindowSize();
    return FSize;
  }

private:
  void Watch(QScreen* screen) {
    connect(screen, &QScreen::virtualGeometryChanged, this, &TKeptMaxWindowSize::Forget);
    Forget();
  }
  void Forget() { FSize = QSize(); }
  QSize FSize;
};

QPointer<TKeptMaxWindowSize> g_keptMaxWindowSize;

}  // namespace

QSize MaxWindowSize() {
  if (g_keptMaxWindowSize) return g_keptMaxWindowSize->Size();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr) return MeasuredMaxWindowSize();
  g_keptMaxWindowSize = new TKeptMaxWindowSize(app);
  return g_keptMaxWindowSize->Size();
}

void TKeptImage::Resize(const QRect& area, const QColor& fill) {
  if (area.isEmpty()) {
    Reset();
    return;
  }
  // One window height until the first vertical move: most windows never scroll.
  FView = QImage();
  FStore = QImage(area.size(), kFormat);
  FStore.fill(fill);
  FFill = fill;
  FArea = area;
  ViewAt(0, area.height());
}

void TKeptImage::Reset() {
  FView = QImage();
  FStore = QImage();
  FArea = QRect();
  FTop = 0;
  FCovered = QRect();
}

void TKeptImage::BeginPaint(QPainter& painter) {
  painter.begin(&FView);
  painter.translate(-FArea.topLeft());
}

void TKeptImage::Cover(const QRect& part) {
  FCovered = part;
  const QRect inside = part.translated(-FArea.topLeft()) & FView.rect();
  if (inside.isEmpty()) return;
  // Through the bits, not a painter: an outside painter may be open on the image.
  const QRgb fill = FFill.rgb();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(FView.scanLine(y));
    std::fill(row + inside.left(), row + inside.right() + 1, fill);
  }
}

void TKeptImage::ViewAt(int top, int height) {
  assert(top >= 0 && top + height <= FStore.height());
  FTop = top;
  FView = QImage(FStore.bits() + qsizetype(top) * FStore.bytesPerLine(), FStore.width(), height,
                 FStore.bytesPerLine(), kFormat);
}

void TKeptImage::Move(const QRect& area, int dx, int dy) {
  if (FView.isNull() || (dx == 0 && dy == 0)) return;
  const QRect inImage = area.translated(-FArea.topLeft()) & FView.rect();
  if (dx == 0 && MoveStart(inImage, dy)) return;
  MoveImageRect(FView, inImage, dx, dy);
}

// A vertical move done by starting the window's rows |dy| rows further up or down the buffer:
// the moved part is then in place at once, and only what must not move (the rows and columns
// outside `area` but for a covered part, and the strip `area` uncovers) is copied back to
// where it was. When the start
// would leave the buffer, the rows go to its other end first.
bool TKeptImage::MoveStart(const QRect& area, int dy) {
  const int height = FView.height(), width = FView.width();
  const QRect inside = area & FView.rect();
  // A painter on the pixels keeps their old start; a move of half the window or more gains
  // nothing over moving the pixels.
  if (FView.paintingActive() || inside.isEmpty() || std::abs(dy) * 2 > height) return false;
  if (FStore.height() < kBufferHeights * height) {
    QImage taller(width, kBufferHeights * height, kFormat);
    const int top = (kBufferHeights - 1) * height / 2;
    std::memcpy(taller.bits() + qsizetype(top) * taller.bytesPerLine(), FView.constBits(),
                size_t(height) * FView.bytesPerLine());
    FView = QImage();
    FStore = taller;
    ViewAt(top, height);
  }
  const qsizetype stride = FStore.bytesPerLine();
  uchar* bits = FStore.bits();
  if (FTop - dy < 0 || FTop - dy + height > FStore.height()) {
    // To the far end, so that moves the same way find the whole buffer before them.
    const int end = dy > 0 ? FStore.height() - height : 0;
    std::memmove(bits + end * stride, bits + FTop * stride, size_t(height) * stride);
    ViewAt(end, height);
  }
  const int oldTop = FTop, newTop = FTop - dy;
  const QRect moved = inside.translated(0, dy) & inside;
  const TColumnSpans beside = ColumnsBeside(inside, width, FCovered.translated(-FArea.topLeft()));
  auto keepRow = [&](int y) {
    uchar* to = bits + qsizetype(newTop + y) * stride;
    const uchar* from = bits + qsizetype(oldTop + y) * stride;
    if (y < moved.top() || y > moved.bottom()) {
      std::memcpy(to, from, size_t(width) * kBytesPerPixel);
      return;
    }
    for (int i = 0; i < beside.Count; ++i) {
      const qsizetype at = qsizetype(beside.Left[i]) * kBytesPerPixel;
      std::memcpy(to + at, from + at, size_t(beside.Right[i] - beside.Left[i]) * kBytesPerPixel);
    }
  };
  // A row written lands on the old place of row y - dy: that row is copied before it is overwritten.
  if (dy > 0) {
    for (int y = 0; y < height; ++y) keepRow(y);
  } else {
    for (int y = height - 1; y >= 0; --y) keepRow(y);
  }
  ViewAt(newTop, height);
  return true;
}
