// The original's window, drawing and input functions over controls and canvases.
#include "ui/WinApi.h"

#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/WidgetHost.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>

#include <map>

// ---- drawing ----

int DrawText(HDC dc, const String& text, int count, TRect* r, UINT format) {
  // A negative count takes the whole text; any other count passes only its first characters to the
  // canvas. A null canvas or rectangle draws nothing and returns 0.
  if (!dc || !r) return 0;
  return dc->DrawText(count < 0 ? text : text.left(count), *r, format);
}
int DrawTextEx(HDC dc, const String& text, int count, TRect* r, UINT format, DRAWTEXTPARAMS* params) {
  if (!dc || !r) return 0;
  return dc->DrawTextEx(count < 0 ? text : text.left(count), *r, format, params);
}
// Returns false only when there is no canvas; otherwise the canvas's own result.
bool ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* r, const String& text, int count) {
  if (!dc) return false;
  return dc->ExtTextOut(x, y, options, r, count < 0 ? text : text.left(count));
}
// Unlike ExtTextOut, the canvas result is dropped and true is returned for any canvas.
bool TextOut(HDC dc, int x, int y, const String& text, int count) {
  if (!dc) return false;
  dc->ExtTextOut(x, y, 0, nullptr, count < 0 ? text : text.left(count));
  return true;
}
bool GetTextMetrics(HDC dc, TEXTMETRIC& m) {
  if (!dc) return false;
  m = dc->GetTextMetrics();
  return true;
}
// Size query: with no buffer, or one smaller than the structure, nothing is written and the needed
// size is returned, so a caller can ask for the size first and then call again with a buffer.
unsigned GetOutlineTextMetrics(HDC dc, unsigned size, TOutlineTextMetric* m) {
  if (!dc) return 0;
  if (!m || size < sizeof(TOutlineTextMetric)) return sizeof(TOutlineTextMetric);
  *m = dc->GetOutlineTextMetrics();
  return sizeof(TOutlineTextMetric);
}
bool GetTextExtentPoint32(HDC dc, const String& text, int count, TSize& s) {
  if (!dc) return false;
  s = dc->TextExtent(count < 0 ? text : text.left(count));
  return true;
}
bool DrawEdge(HDC dc, TRect& r, UINT edge, UINT flags) { return dc && dc->DrawEdge(r, edge, flags); }
bool DrawFrameControl(HDC dc, TRect& r, UINT type, UINT state) { return dc && dc->DrawFrameControl(r, type, state); }
bool DrawFocusRect(HDC dc, const TRect& r) {
  if (!dc) return false;
  dc->DrawFocusRect(r);
  return true;
}
int FillRect(HDC dc, const TRect& r, TColor brushColor) {
  if (!dc) return 0;
  dc->FillRectColor(r, brushColor);
  return 1;
}
// The brush's colour and style are both put back after framing, so the caller's brush is as it was
// before the call.
int FrameRect(HDC dc, const TRect& r, TColor brushColor) {
  if (!dc) return 0;
  TColor old = dc->GetBrush()->GetColor();
  TBrushStyle oldStyle = dc->GetBrush()->GetStyle();
  dc->GetBrush()->SetColor(brushColor);
  dc->FrameRect(r);
  dc->GetBrush()->SetColor(old);
  dc->GetBrush()->SetStyle(oldStyle);
  return 1;
}
bool PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) { return dc && dc->BitBlt(x, y, w, h, nullptr, 0, 0, rop); }
// These getters and setters do not check for a null canvas: the caller must pass a valid one. Each
// setter returns the value it replaced.
TColor SetBkColor(HDC dc, TColor color) {
  TColor old = dc->GetBkColor();
  dc->SetBkColor(color);
  return old;
}
TColor GetBkColor(HDC dc) { return dc->GetBkColor(); }
TColor SetTextColor(HDC dc, TColor color) {
  TColor old = dc->GetTextColor();
  dc->SetTextColor(color);
  return old;
}
TColor GetTextColor(HDC dc) { return dc->GetTextColor(); }
int SetBkMode(HDC dc, int mode) {
  int old = dc->GetBkMode();
  dc->SetBkMode(mode);
  return old;
}
int GetBkMode(HDC dc) { return dc->GetBkMode(); }
UINT SetTextAlign(HDC dc, UINT align) {
  UINT old = dc->GetTextAlign();
  dc->SetTextAlign(align);
  return old;
}
UINT GetTextAlign(HDC dc) { return dc->GetTextAlign(); }
bool MoveToEx(HDC dc, int x, int y, TPoint* old) {
  if (old) *old = dc->GetPenPos();
  dc->MoveTo(x, y);
  return true;
}
bool LineTo(HDC dc, int x, int y) {
  dc->LineTo(x, y);
  return true;
}
bool Polyline(HDC dc, const TPoint* points, int count) {
  dc->Polyline(points, count);
  return true;
}
// The counts arrive as DWORDs and the canvas takes ints, so they are copied into an int array with
// one entry per polyline.
bool PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines) {
  std::vector<int> lineCounts(counts, counts + polylines);
  dc->PolyPolyline(points, lineCounts.data(), int(polylines));
  return true;
}
bool Rectangle(HDC dc, int l, int t, int r, int b) {
  dc->Rectangle(l, t, r, b);
  return true;
}
bool BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
  return dest && dest->BitBlt(x, y, w, h, source, sx, sy, rop);
}
bool StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  return dest && dest->StretchBlt(x, y, w, h, source, sx, sy, sw, sh, rop);
}
// Only the blend's constant alpha reaches the canvas; its other fields are not passed on.
bool AlphaBlend(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, BLENDFUNCTION b) {
  return dest && dest->AlphaBlend(x, y, w, h, source, sx, sy, sw, sh, b.SourceConstantAlpha);
}
// Without a canvas SaveDC returns 0 and RestoreDC false.
int SaveDC(HDC dc) { return dc ? dc->SaveDC() : 0; }
bool RestoreDC(HDC dc, int saved) { return dc && dc->RestoreDC(saved); }

int SetMapMode(HDC dc, int mode) { return dc->SetMapMode(mode); }
int GetMapMode(HDC dc) { return dc->GetMapMode(); }
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old) {
  dc->SetWindowOrg(x, y, old);
  return true;
}
bool SetWindowExtEx(HDC dc, int x, int y, TSize* old) {
  dc->SetWindowExt(x, y, old);
  return true;
}
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old) {
  dc->SetViewportOrg(x, y, old);
  return true;
}
bool SetViewportExtEx(HDC dc, int x, int y, TSize* old) {
  dc->SetViewportExt(x, y, old);
  return true;
}
bool GetWindowOrgEx(HDC dc, TPoint* p) {
  *p = dc->GetWindowOrg();
  return true;
}
bool GetViewportOrgEx(HDC dc, TPoint* p) {
  *p = dc->GetViewportOrg();
  return true;
}
bool LPtoDP(HDC dc, TPoint* points, int count) {
  for (int i = 0; i < count; ++i) points[i] = dc->LPtoDP(points[i]);
  return true;
}
bool DPtoLP(HDC dc, TPoint* points, int count) {
  for (int i = 0; i < count; ++i) points[i] = dc->DPtoLP(points[i]);
  return true;
}

// ---- regions ----

HRGN CreateRectRgn(int l, int t, int r, int b) { return new TRegion(Rect(l, t, r, b)); }
HRGN CreateRectRgnIndirect(const TRect& r) { return new TRegion(r); }
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  return new TRegion(TRegion::FromPolygon(points, count, fillMode == WINDING));
}
bool DeleteObject(HRGN region) {
  delete region;
  return true;
}
// A missing destination or first source gives ERROR_REGION; the second source is read by every
// mode except RGN_COPY, so it must not be null there. An unknown mode also gives ERROR_REGION and
// leaves dest unchanged.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  if (!dest || !a) return ERROR_REGION;
  // The result is built in a temporary before being stored, so dest may be the same region as a or
  // b.
  QRegion r;
  switch (mode) {
    case RGN_AND: r = a->Qt().intersected(b->Qt()); break;
    case RGN_OR: r = a->Qt().united(b->Qt()); break;
    case RGN_XOR: r = a->Qt().xored(b->Qt()); break;
    case RGN_DIFF: r = a->Qt().subtracted(b->Qt()); break;
    case RGN_COPY: r = a->Qt(); break;
    default: return ERROR_REGION;
  }
  dest->Qt() = r;
  // Classified by its rectangles: an empty result is NULLREGION, a single rectangle SIMPLEREGION,
  // anything else COMPLEXREGION.
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Any non-empty region is reported as SIMPLEREGION here, even one made of several rectangles.
int OffsetRgn(HRGN region, int x, int y) {
  region->Offset(x, y);
  return region->IsEmpty() ? NULLREGION : SIMPLEREGION;
}
bool PtInRegion(HRGN region, int x, int y) { return region && region->Contains(Point(x, y)); }
int GetRgnBox(HRGN region, TRect* r) {
  *r = region->BoundingRect();
  return region->IsEmpty() ? NULLREGION : SIMPLEREGION;
}
int SelectClipRgn(HDC dc, HRGN region) { return dc->SelectClipRgn(region); }
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) { return dc->ExtSelectClipRgn(region, mode); }
// The region must exist: the clip is copied into it.
int GetClipRgn(HDC dc, HRGN region) { return dc->GetClipRgn(*region); }
int GetClipBox(HDC dc, TRect* r) {
  *r = dc->GetClipRect();
  return IsRectEmpty(*r) ? NULLREGION : SIMPLEREGION;
}
int IntersectClipRect(HDC dc, int l, int t, int r, int b) { return dc->IntersectClipRect(Rect(l, t, r, b)); }
int ExcludeClipRect(HDC dc, int l, int t, int r, int b) { return dc->ExcludeClipRect(Rect(l, t, r, b)); }
bool RectVisible(HDC dc, const TRect& r) { return dc->RectVisible(r); }

// ---- windows ----

bool InvalidateRect(HWND wnd, const TRect* r, bool erase) {
  if (!wnd) return false;
  wnd->InvalidateRect(r, erase);
  return true;
}
bool ValidateRect(HWND wnd, const TRect* r) {
  if (!wnd) return false;
  wnd->ValidateRect(r);
  return true;
}
bool UpdateWindow(HWND wnd) {
  if (!wnd) return false;
  wnd->Update();
  return true;
}
// Of the flags only SW_INVALIDATE is read. The uncovered part comes back in client coordinates,
// optionally as a region and as its bounding rectangle, and the return value classifies it like
// CombineRgn.
int ScrollWindowEx(HWND wnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect, HRGN updateRegion,
                   TRect* updateRect, UINT flags) {
  if (!wnd) return ERROR_REGION;
  TRegion uncovered;
  wnd->ScrollWindow(dx, dy, scrollRect, clipRect, (flags & SW_INVALIDATE) != 0, &uncovered);
  if (updateRegion) updateRegion->Qt() = uncovered.Qt();
  if (updateRect) *updateRect = uncovered.BoundingRect();
  if (uncovered.IsEmpty()) return NULLREGION;
  return uncovered.Qt().rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// This form always invalidates the strip the scroll uncovers.
bool ScrollWindow(HWND wnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect) {
  if (!wnd) return false;
  wnd->ScrollWindow(dx, dy, scrollRect, clipRect, true);
  return true;
}
bool GetClientRect(HWND wnd, TRect* r) {
  if (!wnd) return false;
  *r = wnd->GetClientRect();
  return true;
}
// The outer rectangle is the client origin in screen coordinates, moved back by the non-client
// insets, with the control's full size. Example: client origin (100, 50), insets 3, size 200 x 100
// gives (97, 47, 297, 147).
bool GetWindowRect(HWND wnd, TRect* r) {
  if (!wnd) return false;
  TPoint o = wnd->GetClientOrigin();
  int ox = o.X - wnd->NonClientLeft(), oy = o.Y - wnd->NonClientTop();
  *r = Rect(ox, oy, ox + wnd->GetWidth(), oy + wnd->GetHeight());
  return true;
}
bool ClientToScreen(HWND wnd, TPoint* p) {
  if (!wnd) return false;
  *p = wnd->ClientToScreen(*p);
  return true;
}
bool ScreenToClient(HWND wnd, TPoint* p) {
  if (!wnd) return false;
  *p = wnd->ScreenToClient(*p);
  return true;
}
// A null window stands for the screen (origin 0, 0). Each point is shifted by the difference of
// the two client origins, and that shift is also returned packed as x in the low word and y in the
// high word. Example: from origin (10, 20) to (40, 5) adds (-30, 15).
int MapWindowPoints(HWND from, HWND to, TPoint* points, int count) {
  TPoint a = from ? from->GetClientOrigin() : Point(0, 0);
  TPoint b = to ? to->GetClientOrigin() : Point(0, 0);
  for (int i = 0; i < count; ++i) {
    points[i].X += a.X - b.X;
    points[i].Y += a.Y - b.Y;
  }
  return MAKELPARAM(a.X - b.X, a.Y - b.Y);
}
bool IsWindowVisible(HWND wnd) { return wnd && wnd->GetShowingWindow(); }
bool IsWindowEnabled(HWND wnd) { return wnd && wnd->GetEnabled(); }
bool IsWindow(HWND wnd) { return wnd && wnd->HandleAllocated(); }
bool IsChild(HWND parent, HWND wnd) { return parent && wnd && parent != wnd && parent->ContainsControl(wnd); }
HWND GetParent(HWND wnd) { return wnd ? wnd->GetParent() : nullptr; }
// Returns whether the window was disabled before the call, not whether it is enabled now.
bool EnableWindow(HWND wnd, bool enable) {
  if (!wnd) return false;
  bool was = !wnd->GetEnabled();
  wnd->SetEnabled(enable);
  return was;
}
bool SetWindowShape(HWND wnd, const TRegion* region) {
  QWidget* w = wnd ? wnd->WidgetIfAllocated() : nullptr;
  if (!w) return false;
  if (region)
    w->setMask(region->Qt());
  else
    w->clearMask();
  return true;
}
// HandleNeeded runs first, so the widget exists below even for a window shown for the first time.
// The result is the visibility before the call.
bool ShowWindow(HWND wnd, int cmd) {
  if (!wnd) return false;
  bool was = wnd->GetShowingWindow();
  wnd->HandleNeeded();
  QWidget* w = wnd->WidgetIfAllocated();
  if (cmd == SW_HIDE) {
    w->hide();
  } else {
    // The no-activate attribute stays set on the widget, so later shows of the same widget also do
    // not activate it.
    if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    RaiseWindow(w);
  }
  return was;
}
// The insert-after window and the z-order flags are not used. SWP_NOMOVE and SWP_NOSIZE keep the
// current place or size. The hide is applied after the show, so a call with both flags leaves the
// window hidden.
bool SetWindowPos(HWND wnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!wnd) return false;
  int l = (flags & SWP_NOMOVE) ? wnd->GetLeft() : x, t = (flags & SWP_NOMOVE) ? wnd->GetTop() : y;
  int w = (flags & SWP_NOSIZE) ? wnd->GetWidth() : cx, h = (flags & SWP_NOSIZE) ? wnd->GetHeight() : cy;
  wnd->SetBounds(l, t, w, h);
  if (flags & SWP_SHOWWINDOW) ShowWindow(wnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(wnd, SW_HIDE);
  return true;
}
// The repaint argument is not used; SetBounds handles the repainting.
bool MoveWindow(HWND wnd, int x, int y, int w, int h, bool) {
  if (!wnd) return false;
  wnd->SetBounds(x, y, w, h);
  return true;
}
HWND WindowFromPoint(const TPoint& p) { return FindVCLWindow(p); }

int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO* info, bool redraw) {
  return wnd && info ? wnd->SetScrollInfo(bar, *info, redraw) : 0;
}
bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO* info) { return wnd && info && wnd->GetScrollInfo(bar, *info); }
int SetScrollPos(HWND wnd, int bar, int pos, bool redraw) { return wnd ? wnd->SetScrollPos(bar, pos, redraw) : 0; }
int GetScrollPos(HWND wnd, int bar) { return wnd ? wnd->GetScrollPos(bar) : 0; }
bool SetScrollRange(HWND wnd, int bar, int min, int max, bool redraw) {
  return wnd && wnd->SetScrollRange(bar, min, max, redraw);
}
bool ShowScrollBar(HWND wnd, int bar, bool show) { return wnd && wnd->ShowScrollBar(bar, show); }

// The timer callback argument is not used: expiry always arrives as WM_TIMER for the window.
// Without a window 0 is returned.
std::uintptr_t SetTimer(HWND wnd, std::uintptr_t idEvent, UINT elapse, void*) {
  return wnd ? wnd->SetTimer(idEvent, elapse) : 0;
}
bool KillTimer(HWND wnd, std::uintptr_t idEvent) { return wnd && wnd->KillTimer(idEvent); }

// ---- input state ----

short GetKeyState(int vk) {
  // The last input's state and the live query are combined, so a key counts as down if either
  // reports it.
  unsigned mods = LastInputModifiers() | unsigned(QGuiApplication::queryKeyboardModifiers());
  unsigned buttons = LastInputButtons() | unsigned(QGuiApplication::mouseButtons());
  // Only Shift, Control, Alt and the three mouse buttons are tracked; every other key reads as up,
  // and the toggle bit is never set.
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  return down ? short(0x8000) : 0;
}
// Same answer as GetKeyState; there is no separate asynchronous state.
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

bool GetCursorPos(TPoint* p) {
  if (!p) return false;
  QPoint q = QCursor::pos();
  *p = Point(q.x(), q.y());
  return true;
}
bool SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return true;
}

namespace {
// Function-local static, created on first use; it holds the images registered by
// SetScreenCursorImage under their ids.
std::map<TCursor, QCursor>& CustomCursors() {
  static std::map<TCursor, QCursor> m;
  return m;
}
// Guarded: the window that shows the cursor may be destroyed while it is the one named here.
QPointer<QWidget> g_cursorWidget;
TCursor g_currentCursor = crDefault;
}  // namespace

void UiSetCursorWidget(QWidget* w) { g_cursorWidget = w; }

// A registered image takes precedence over the built-in shapes, so an id can be given a new look.
// Ids not listed, crDefault among them, get the arrow.
QCursor CursorForId(TCursor id) {
  auto it = CustomCursors().find(id);
  if (it != CustomCursors().end()) return it->second;
  switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

// The id is recorded even when no widget is set, so GetCursor returns it later; the previous id is
// returned.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_currentCursor;
  g_currentCursor = cursor;
  if (g_cursorWidget) g_cursorWidget->setCursor(CursorForId(cursor));
  return old;
}
HCURSOR GetCursor() { return g_currentCursor; }

void SetScreenCursorImage(TCursor id, const QImage& image, int hotX, int hotY) {
  CustomCursors()[id] = QCursor(QPixmap::fromImage(image), hotX, hotY);
}

int ScreenColorCountOfDisplay() {
  // Without a primary screen a depth of 32 is assumed, giving -1. A depth of 8 gives 256 and a
  // depth of 4 gives 16.
  QScreen* screen = QGuiApplication::primaryScreen();
  int depth = screen ? screen->depth() : 32;
  return depth > 8 ? -1 : 1 << depth;
}

TCursor LoadCursorFromResource(const String& name, int hotX, int hotY) {
  // Ids come from a counter starting at 1, so each call registers a new id, even for a name loaded
  // before.
  static TCursor next = 1;
  TBitmap b;
  b.LoadFromResourceName(name);
  b.SetTransparent(true);
  QImage img = b.DrawableImage();
  TCursor id = next++;
  // A negative hot-spot coordinate means the centre: a 32 x 32 image gets (16, 16).
  SetScreenCursorImage(id, img, hotX < 0 ? img.width() / 2 : hotX, hotY < 0 ? img.height() / 2 : hotY);
  return id;
}

UINT GetDoubleClickTime() { return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }
bool MessageBeep(UINT) {
  QApplication::beep();
  return true;
}
DWORD GetTickCount() {
  // The timer starts on the first call, so the count is in milliseconds since then. Converted to
  // DWORD, it wraps after 2^32 ms, about 49.7 days.
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return DWORD(t.elapsed());
}
// Null when there is no Screen. There is no desktop window object, so GetDesktopWindow always
// returns null.
HWND GetActiveWindow() { return Screen ? Screen->GetActiveForm() : nullptr; }
HWND GetDesktopWindow() { return nullptr; }

int GetSystemMetrics(int index) {
  switch (index) {
    // The screen size falls back to 1024 x 768 without a Screen. Every index not listed returns 0.
    case SM_CXSCREEN: return Screen ? Screen->GetWidth() : 1024;
    case SM_CYSCREEN: return Screen ? Screen->GetHeight() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
  }
}

// The param and winIni arguments are not read. A null data pointer or an unknown action returns
// false; dragging with full windows is always reported as on.
bool SystemParametersInfo(UINT action, UINT, void* data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return false;
      *static_cast<TRect*>(data) = Screen ? Screen->GetWorkAreaRect() : Rect(0, 0, 1024, 768);
      return true;
    case SPI_GETWHEELSCROLLLINES:
      if (!data) return false;
      *static_cast<UINT*>(data) = UINT(QApplication::wheelScrollLines());
      return true;
    case SPI_GETDRAGFULLWINDOWS:
      if (!data) return false;
      *static_cast<BOOL*>(data) = 1;
      return true;
    default: return false;
  }
}
