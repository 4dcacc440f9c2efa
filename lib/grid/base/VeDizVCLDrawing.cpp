// The window drawing and window message routines of the platform shim: one call each to the
// windows layer, with the library's argument shapes (rectangles by reference, texts as String).
#include "grid/base/VeDizVCL.h"

#include "ui/Forms.h"
#include "ui/Graphics.h"

#include <vector>

namespace {
/// The characters of Text that Len asks for (-1: all of them).
String Part(const String& text, int len) { return len < 0 ? text : text.left(len); }
}  // namespace

// The text is first cut to len characters (len below zero keeps all of it) and then passed with
// length -1, so the call measures the cut string itself.
int DrawTextEh(HDC dc, const String& text, int len, TRect& rect, UINT format) {
  return DrawText(dc, Part(text, len), -1, &rect, format);
}

int WindowsDrawTextEx(HDC dc, const String& text, int len, TRect& rect, UINT format,
                      const DRAWTEXTPARAMS& params) {
  // The params are copied because DrawTextEx gets a writable pointer and fills in output members;
  // the caller's structure stays unchanged.
  DRAWTEXTPARAMS copy = params;
  return DrawTextEx(dc, Part(text, len), -1, &rect, format, &copy);
}

int WindowsDrawTextEx(HDC dc, const String& text, int len, TRect& rect, UINT format) {
  return DrawTextEx(dc, Part(text, len), -1, &rect, format, nullptr);
}

bool WindowsExtTextOut(HDC dc, int x, int y, UINT options, TRect& rect, const String& text, int len) {
  String t = Part(text, len);
  // The length passed is that of the cut text, so a len larger than the text never reads past its
  // end.
  return ExtTextOut(dc, x, y, options, &rect, t, int(t.length()));
}

unsigned WindowsGetOutlineTextMetrics(HDC dc, unsigned size, TOutlineTextMetric& metrics) {
  return GetOutlineTextMetrics(dc, size, &metrics);
}

bool WindowsInvalidateRect(HWND wnd, TRect& rect, bool erase) { return InvalidateRect(wnd, &rect, erase); }

bool WindowsValidateRect(HWND wnd, TRect& rect) { return ValidateRect(wnd, &rect); }

int WindowsScrollWindowEx(HWND wnd, int dx, int dy, TRect& scrollRect, TRect& clipRect, HRGN updateRegion,
                          UINT flags) {
  return ScrollWindowEx(wnd, dx, dy, &scrollRect, &clipRect, updateRegion, nullptr, flags);
}

bool WindowsScrollWindow(HWND wnd, int dx, int dy, TRect& scrollRect, TRect& clipRect) {
  return ScrollWindow(wnd, dx, dy, &scrollRect, &clipRect);
}

// Converts the rectangle's two corners from logical to device coordinates and writes them back.
// The rectangle is rewritten even when the conversion reports failure.
bool WindowsLPtoDP(HDC dc, TRect& rect) {
  TPoint pts[2] = {rect.TopLeft(), rect.BottomRight()};
  bool ok = LPtoDP(dc, pts, 2);
  rect = TRect(pts[0], pts[1]);
  return ok;
}

HRGN WindowsCreatePolygonRgn(const std::vector<TPoint>& points, int count, int fillMode) {
  // Uses at most count points, or fewer if the vector is shorter. A negative count converts to a
  // huge unsigned value, so then every point is used.
  std::vector<TPoint> copy(points.begin(), points.begin() + std::min<size_t>(points.size(), size_t(count)));
  return CreatePolygonRgn(copy.data(), int(copy.size()), fillMode);
}

LRESULT SendStructMessage(HWND wnd, UINT msg, WPARAM wParam, const void* lParam) {
  return SendMessage(wnd, msg, wParam, reinterpret_cast<LPARAM>(lParam));
}

LRESULT SendTextMessage(HWND wnd, UINT msg, WPARAM wParam, const String& text) {
  // The address of the String object itself is sent, not its character data, so the receiver must
  // read lParam as a String.
  return SendMessage(wnd, msg, wParam, reinterpret_cast<LPARAM>(&text));
}

LRESULT SendGetTextMessage(HWND wnd, UINT msg, WPARAM wParam, String& text) {
  std::vector<char16_t> buffer(4096, 0);
  // The first element carries the buffer's capacity, for messages that read the size from the
  // buffer's first word.
  buffer[0] = 4096;
  const LRESULT result = SendMessage(wnd, msg, wParam, reinterpret_cast<LPARAM>(buffer.data()));
  // The text never reaches past the buffer, whatever the answer says; the answer itself (a
  // failure included) goes back unchanged.
  const LRESULT n = std::max<LRESULT>(0, std::min<LRESULT>(result, LRESULT(buffer.size())));
  text = String::fromUtf16(buffer.data(), int(n));
  return result;
}

LRESULT MessageSendGetSel(HWND wnd, int& selStart, int& selEnd) {
  DWORD s = 0, e = 0;
  // EM_GETSEL fills the two DWORDs with the selection start and end; its own return value is
  // passed back as it is.
  LRESULT r = SendMessage(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  selStart = int(s);
  selEnd = int(e);
  return r;
}

bool SystemParametersInfoEh(UINT action, UINT param, void* data, UINT winIni) {
  return SystemParametersInfo(action, param, data, winIni);
}

// Searches only the application's forms, not every window, and returns the first form whose class
// name and caption both match. An empty class name or caption matches any form. Without a Screen
// the result is null.
HWND FindWindowEh(const String& className, const String& windowName) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TCustomForm* f = Screen->GetForm(i);
    if (!className.isEmpty() && f->ClassName() != className) continue;
    if (!windowName.isEmpty() && f->GetCaption() != windowName) continue;
    return f;
  }
  return nullptr;
}

std::unique_ptr<TBitmap> LoadBitmapEh(const String& name) {
  auto b = std::make_unique<TBitmap>();
  // When the resource cannot be loaded the bitmap is freed with the unique pointer and null is
  // returned.
  if (!BitmapLoadFromResourceName(b.get(), name)) return nullptr;
  return b;
}

// Only failures derived from std::exception become false; any other exception propagates to the
// caller.
bool BitmapLoadFromResourceName(TBitmap* bitmap, const String& name) {
  try {
    bitmap->LoadFromResourceName(name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TPoint SafeGetMouseCursorPos() {
  TPoint p;
  // A failed cursor query gives the origin rather than an unset point.
  if (!GetCursorPos(&p)) return TPoint(0, 0);
  return p;
}

// Each of these conversions returns a copy of the message unchanged.
TMessage VarToMessage(const TMessage& msg) { return msg; }
TMessage MessageToTMessage(const TMessage& msg) { return msg; }
TMessage MessageToTWMMouse(const TMessage& msg) { return msg; }
TMessage MessageToTWMKey(const TMessage& msg) { return msg; }
TMessage UnwrapMessageEh(const TMessage& msg) { return msg; }

namespace {

// The static colours of a palette device: the 16 basic colours first, then the four further
// colours a 256-colour system palette reserves.
constexpr TColor kStaticPaletteColors[20] = {
    TColor(0x000000), TColor(0x000080), TColor(0x008000), TColor(0x008080), TColor(0x800000),
    TColor(0x800080), TColor(0x808000), TColor(0xC0C0C0), TColor(0x808080), TColor(0x0000FF),
    TColor(0x00FF00), TColor(0x00FFFF), TColor(0xFF0000), TColor(0xFF00FF), TColor(0xFFFF00),
    TColor(0xFFFFFF), TColor(0xC0DCC0), TColor(0xF0CAA6), TColor(0xF0FBFF), TColor(0xA4A0A0)};

// Squared distance in RGB space, summing the squared differences of the three 8-bit channels at
// bits 0, 8 and 16. 0x000000 against 0x000080 differs in one channel by 128, giving 16384.
int ColorDistance(TColor a, TColor b) {
  int sum = 0;
  for (int shift : {0, 8, 16}) {
    const int d = ((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

// Maps the colour to the closest static palette colour a device with that many colours can show.
// Two colours or fewer allow only black or white, up to 16 allow the basic colours, and more allow
// all 20. A negative count means no limit and returns the plain RGB value. Since only a strictly
// closer colour replaces the best so far, a tie keeps the earlier entry.
TColor GetNearestColor(TColor color, int deviceColorCount) {
  const TColor rgb = TColor(ColorToRGB(color));
  if (deviceColorCount < 0) return rgb;
  int count = 20;
  if (deviceColorCount <= 2)
    count = 2;
  else if (deviceColorCount <= 16)
    count = 16;
  // Black and white are the first and the sixteenth static colours.
  const TColor monochrome[2] = {kStaticPaletteColors[0], kStaticPaletteColors[15]};
  const TColor* palette = count == 2 ? monochrome : kStaticPaletteColors;
  TColor best = palette[0];
  for (int i = 1; i < count; i++)
    if (ColorDistance(rgb, palette[i]) < ColorDistance(rgb, best)) best = palette[i];
  return best;
}
