// The window drawing and window message routines of the platform shim: one call each to the
// windows layer, with the library's argument shapes (rectangles by reference, texts as String).
#include "grid/VeDizVCL.h"

#include <vector>

#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace {
/// The characters of Text that Len asks for (-1: all of them).
String Part(const String& Text, int Len) { return Len < 0 ? Text : Text.left(Len); }
}  // namespace

// The text is cut to Len first and then passed with -1, so the windows layer measures the cut
// string itself. Rect goes by address, so flags such as DT_CALCRECT can write the measured bounds
// back into it.
int DrawTextEh(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format) {
  return DrawText(DC, Part(Text, Len), -1, &Rect, Format);
}

int WindowsDrawTextEx(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format,
                      const DRAWTEXTPARAMS& Params) {
  // DrawTextEx writes back into its parameter block, such as the drawn length. The local copy
  // takes that write and the caller's Params stays unchanged.
  DRAWTEXTPARAMS copy = Params;
  return DrawTextEx(DC, Part(Text, Len), -1, &Rect, Format, &copy);
}

int WindowsDrawTextEx(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format) {
  return DrawTextEx(DC, Part(Text, Len), -1, &Rect, Format, nullptr);
}

bool WindowsExtTextOut(HDC DC, int X, int Y, UINT Options, TRect& Rect, const String& Text, int Len) {
  String t = Part(Text, Len);
  // The length comes from the cut string, so a Len larger than the text never reaches past it.
  return ExtTextOut(DC, X, Y, Options, &Rect, t, int(t.length()));
}

unsigned WindowsGetOutlineTextMetrics(HDC DC, unsigned Size, TOutlineTextMetric& Metrics) {
  return GetOutlineTextMetrics(DC, Size, &Metrics);
}

bool WindowsInvalidateRect(HWND Wnd, TRect& Rect, bool Erase) { return InvalidateRect(Wnd, &Rect, Erase); }

bool WindowsValidateRect(HWND Wnd, TRect& Rect) { return ValidateRect(Wnd, &Rect); }

int WindowsScrollWindowEx(HWND Wnd, int DX, int DY, TRect& ScrollRect, TRect& ClipRect, HRGN UpdateRegion,
                          UINT Flags) {
  return ScrollWindowEx(Wnd, DX, DY, &ScrollRect, &ClipRect, UpdateRegion, nullptr, Flags);
}

bool WindowsScrollWindow(HWND Wnd, int DX, int DY, TRect& ScrollRect, TRect& ClipRect) {
  return ScrollWindow(Wnd, DX, DY, &ScrollRect, &ClipRect);
}

// Maps both corners through LPtoDP and rebuilds the rectangle from them. Rect is overwritten even
// when the call reports failure.
bool WindowsLPtoDP(HDC DC, TRect& Rect) {
  TPoint pts[2] = {Rect.TopLeft(), Rect.BottomRight()};
  bool ok = LPtoDP(DC, pts, 2);
  Rect = TRect(pts[0], pts[1]);
  return ok;
}

HRGN WindowsCreatePolygonRgn(const std::vector<TPoint>& Points, int Count, int FillMode) {
  // Keeps at most Count points and never more than Points holds; a Count above the list size takes
  // every point.
  std::vector<TPoint> copy(Points.begin(), Points.begin() + std::min<size_t>(Points.size(), size_t(Count)));
  return CreatePolygonRgn(copy.data(), int(copy.size()), FillMode);
}

LRESULT SendStructMessage(HWND Wnd, UINT Msg, WPARAM WParam, const void* LParam) {
  return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(LParam));
}

LRESULT SendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text) {
  // LParam carries the address of the String object itself, not of a character buffer.
  return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(&Text));
}

LRESULT SendGetTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, String& Text) {
  std::vector<char16_t> buffer(4096, 0);
  // The first element is preset to the buffer's capacity in characters, as messages such as
  // EM_GETLINE expect of their buffer.
  buffer[0] = 4096;
  const LRESULT result = SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(buffer.data()));
  // The text never reaches past the buffer, whatever the answer says; the answer itself (a
  // failure included) goes back unchanged.
  const LRESULT n = std::max<LRESULT>(0, std::min<LRESULT>(result, LRESULT(buffer.size())));
  Text = String::fromUtf16(buffer.data(), int(n));
  return result;
}

LRESULT MessageSendGetSel(HWND Wnd, int& SelStart, int& SelEnd) {
  DWORD s = 0, e = 0;
  // EM_GETSEL writes the selection start and end through the two pointers; its own return value is
  // handed back unchanged.
  LRESULT r = SendMessage(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  SelStart = int(s);
  SelEnd = int(e);
  return r;
}

bool SystemParametersInfoEh(UINT Action, UINT Param, void* Data, UINT WinIni) {
  return SystemParametersInfo(Action, Param, Data, WinIni);
}

// Searches the screen's forms in order rather than the system's windows, and returns the first
// whose class name and caption both match. An empty argument matches any form. No Screen or no
// match gives null.
HWND FindWindowEh(const String& ClassName, const String& WindowName) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->GetFormCount(); ++i) {
    TCustomForm* f = Screen->GetForm(i);
    if (!ClassName.isEmpty() && f->ClassName() != ClassName) continue;
    if (!WindowName.isEmpty() && f->GetCaption() != WindowName) continue;
    return f;
  }
  return nullptr;
}

// When loading fails, the new bitmap is freed and null is returned.
std::unique_ptr<TBitmap> LoadBitmapEh(const String& Name) {
  auto b = std::make_unique<TBitmap>();
  if (!BitmapLoadFromResourceName(b.get(), Name)) return nullptr;
  return b;
}

bool BitmapLoadFromResourceName(TBitmap* Bitmap, const String& Name) {
  // Only std::exception is caught, and Bitmap must not be null.
  try {
    Bitmap->LoadFromResourceName(Name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TPoint SafeGetMouseCursorPos() {
  TPoint p;
  // The point (0, 0) stands in when the cursor position cannot be read.
  if (!GetCursorPos(&p)) return TPoint(0, 0);
  return p;
}

// These conversions all return a plain copy of the message unchanged.
TMessage VarToMessage(const TMessage& Msg) { return Msg; }
TMessage MessageToTMessage(const TMessage& Msg) { return Msg; }
TMessage MessageToTWMMouse(const TMessage& Msg) { return Msg; }
TMessage MessageToTWMKey(const TMessage& Msg) { return Msg; }
TMessage UnwrapMessageEh(const TMessage& Msg) { return Msg; }
