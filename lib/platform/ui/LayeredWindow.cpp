// Layered windows over Qt: opacity through the window opacity, the colour key through a mask
// of the pixels that are not the key colour. The attributes live on the widget, so they go
// with the window and a recreated window starts plain until they are applied again.
#include "ui/LayeredWindow.h"

#include "ui/Graphics.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kLayered = "stationLayered";
constexpr const char* kKey = "stationLayeredKey";
constexpr const char* kAlpha = "stationLayeredAlpha";
constexpr const char* kFlags = "stationLayeredFlags";

QWidget* WidgetOf(HWND wnd) { return wnd ? wnd->WidgetIfAllocated() : nullptr; }

bool LayeredWidget(const QWidget* w) { return w && w->property(kLayered).toBool(); }

}  // namespace

void SetWindowLayered(HWND wnd, bool layered) {
  QWidget* w = WidgetOf(wnd);
  if (!w) return;
  w->setProperty(kLayered, layered);
  if (layered) return;
  w->setProperty(kFlags, 0u);
  w->setWindowOpacity(1.0);
  w->clearMask();
  wnd->Repaint();
}

bool IsWindowLayered(HWND wnd) { return LayeredWidget(WidgetOf(wnd)); }

bool SetLayeredWindowAttributes(HWND wnd, TColor key, BYTE alpha, DWORD flags) {
  QWidget* w = WidgetOf(wnd);
  if (!LayeredWidget(w)) return false;
  w->setProperty(kKey, uint(ColorToRGB(key)));
  w->setProperty(kAlpha, uint(alpha));
  w->setProperty(kFlags, uint(flags & (LWA_ALPHA | LWA_COLORKEY)));
  w->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
  if (flags & LWA_COLORKEY)
    UpdateLayeredWindowMask(wnd);
  else
    w->clearMask();
  return true;
}

bool GetLayeredWindowAttributes(HWND wnd, TColor* key, BYTE* alpha, DWORD* flags) {
  QWidget* w = WidgetOf(wnd);
  if (!LayeredWidget(w)) return false;
  if (key) *key = TColor(w->property(kKey).toUInt());
  if (alpha) *alpha = BYTE(w->property(kAlpha).toUInt());
  if (flags) *flags = w->property(kFlags).toUInt();
  return true;
}

void UpdateLayeredWindowMask(HWND wnd) {
  QWidget* w = WidgetOf(wnd);
  if (!LayeredWidget(w) || !(w->property(kFlags).toUInt() & LWA_COLORKEY)) return;
  // A window without pixels has nothing to mask (and Qt cannot render it).
  if (w->width() <= 0 || w->height() <= 0) return;
  QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shot.size() != w->size()) shot = shot.scaled(w->size());
  const QRgb key = ColorToQColor(TColor(w->property(kKey).toUInt())).rgb() | 0xFF000000u;
  // The visible part: every run of pixels of another colour, row by row.
  QRegion visible;
  for (int y = 0; y < shot.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width();) {
      if ((line[x] | 0xFF000000u) == key) {
        ++x;
        continue;
      }
      int start = x;
      while (x < shot.width() && (line[x] | 0xFF000000u) != key) ++x;
      visible += QRect(start, y, x - start, 1);
    }
  }
  w->setMask(visible);
}
