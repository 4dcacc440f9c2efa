// The window, drawing and input services of the original platform that the component
// library calls by name, over our controls and canvases. A window handle (HWND) is the
// TWinControl itself, a device context (HDC) is a TCanvas, a region (HRGN) a TRegion and a
// cursor (HCURSOR) a TCursor id known to Screen. Each function keeps the original's
// arguments and results so that code written against them reads the same.
#pragma once

#include "ui/Controls.h"
#include "ui/Graphics.h"

class QImage;

using HDC = TCanvas*;
using HRGN = TRegion*;
using HCURSOR = TCursor;

// ---- text and drawing on a device context ----
int DrawText(HDC dc, const String& text, int count, TRect* rect, UINT format);
int DrawTextEx(HDC dc, const String& text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params);
bool ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, const String& text, int count);
bool TextOut(HDC dc, int x, int y, const String& text, int count);
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);
unsigned GetOutlineTextMetrics(HDC dc, unsigned size, TOutlineTextMetric* metrics);
bool GetTextExtentPoint32(HDC dc, const String& text, int count, TSize& size);
bool DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags);
bool DrawFrameControl(HDC dc, TRect& rect, UINT type, UINT state);
bool DrawFocusRect(HDC dc, const TRect& rect);
/// Fills with a colour (the original's brush handle is replaced by the colour it holds).
int FillRect(HDC dc, const TRect& rect, TColor brushColor);
int FrameRect(HDC dc, const TRect& rect, TColor brushColor);
bool PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
TColor SetBkColor(HDC dc, TColor color);
TColor GetBkColor(HDC dc);
TColor SetTextColor(HDC dc, TColor color);
TColor GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
bool MoveToEx(HDC dc, int x, int y, TPoint* old);
bool LineTo(HDC dc, int x, int y);
bool Polyline(HDC dc, const TPoint* points, int count);
bool PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines);
bool Rectangle(HDC dc, int l, int t, int r, int b);
bool BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop);
bool StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
bool AlphaBlend(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int savedDc);

// ---- mapping ----
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* old);
bool SetWindowExtEx(HDC dc, int x, int y, TSize* old);
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* old);
bool SetViewportExtEx(HDC dc, int x, int y, TSize* old);
bool GetWindowOrgEx(HDC dc, TPoint* point);
bool GetViewportOrgEx(HDC dc, TPoint* point);
bool LPtoDP(HDC dc, TPoint* points, int count);
bool DPtoLP(HDC dc, TPoint* points, int count);

// ---- clip regions ----
HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const TRect& rect);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
bool DeleteObject(HRGN region);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int x, int y);
bool PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, TRect* rect);
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
/// 1 and the clip copied into Region when the DC has a clip, 0 when it has none.
int GetClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, TRect* rect);
int IntersectClipRect(HDC dc, int l, int t, int r, int b);
int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
bool RectVisible(HDC dc, const TRect& rect);

// ---- windows ----
bool InvalidateRect(HWND wnd, const TRect* rect, bool erase);
bool ValidateRect(HWND wnd, const TRect* rect);
bool UpdateWindow(HWND wnd);
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
int ScrollWindowEx(HWND wnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect, HRGN updateRegion,
                   TRect* updateRect, UINT flags);
bool ScrollWindow(HWND wnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect);
bool GetClientRect(HWND wnd, TRect* rect);
bool GetWindowRect(HWND wnd, TRect* rect);
bool ClientToScreen(HWND wnd, TPoint* point);
bool ScreenToClient(HWND wnd, TPoint* point);
int MapWindowPoints(HWND from, HWND to, TPoint* points, int count);
bool IsWindowVisible(HWND wnd);
bool IsWindowEnabled(HWND wnd);
bool IsWindow(HWND wnd);
bool IsChild(HWND parent, HWND wnd);
HWND GetParent(HWND wnd);
bool EnableWindow(HWND wnd, bool enable);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
bool ShowWindow(HWND wnd, int cmd);
/// Shapes a window: only the pixels of Region belong to it (they are drawn and take the mouse);
/// nullptr gives the window its whole rectangle back. The shape belongs to the window object of
/// the moment: a window that has none yet is left alone (false), and a recreated window starts
/// rectangular, so its owner shapes it again after creating it.
bool SetWindowShape(HWND wnd, const TRegion* region);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr HWND HWND_TOP = nullptr;
/// Moves/sizes/shows a window; X, Y are parent client coordinates (screen for top level).
bool SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND wnd, int x, int y, int w, int h, bool repaint);
HWND WindowFromPoint(const TPoint& point);

// ---- scroll bars of a window ----
int SetScrollInfo(HWND wnd, int bar, const SCROLLINFO* info, bool redraw);
bool GetScrollInfo(HWND wnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND wnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND wnd, int bar);
bool SetScrollRange(HWND wnd, int bar, int min, int max, bool redraw);
bool ShowScrollBar(HWND wnd, int bar, bool show);

// ---- timers and messages ----
std::uintptr_t SetTimer(HWND wnd, std::uintptr_t idEvent, UINT elapse, void* timerFunc = nullptr);
bool KillTimer(HWND wnd, std::uintptr_t idEvent);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
/// Looks for a queued message of Wnd (any window when null) with an id in [Min, Max]
/// (0, 0 = any); removes it with PM_REMOVE.
bool PeekMessage(TMessage* msg, HWND wnd, UINT min, UINT max, UINT removeMsg);

// ---- input state ----
/// Negative when the key is down now (bit 15), as the original.
short GetKeyState(int virtKey);
short GetAsyncKeyState(int virtKey);
bool GetCursorPos(TPoint* point);
bool SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
UINT GetDoubleClickTime();
bool MessageBeep(UINT type);
DWORD GetTickCount();
HWND GetActiveWindow();
HWND GetDesktopWindow();

// ---- system metrics and parameters ----
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
/// Fixed metrics of the original's classic look at 96 dpi (scroll bars 17, borders 1, ...).
int GetSystemMetrics(int index);
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
bool SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

/// The screen's colour count as GetDeviceCaps(NUMCOLORS) gives it: -1 for more than 256
/// colours (true colour), else the palette size.
int ScreenColorCountOfDisplay();

// ---- cursors ----
/// Loads a cursor image resource ("<name>.cur"/".png" among the graphic resource folders,
/// hot spot at the image centre unless given) and registers it under a new positive id.
TCursor LoadCursorFromResource(const String& name, int hotX = -1, int hotY = -1);
/// Registers a cursor image under an id (Screen.Cursors[id] := ... of the original).
void SetScreenCursorImage(TCursor id, const QImage& image, int hotX, int hotY);

// ---- input method ----
/// The text of the composition WND is handling: GCS_COMPSTR the pre-edit shown, GCS_RESULTSTR
/// the composed text to type in. Empty outside WM_IME_COMPOSITION.
String ImmGetCompositionString(HWND wnd, LPARAM index);
/// Places WND's composition window at a client rectangle (the original takes a composition form).
bool ImmSetCompositionWindow(HWND wnd, const TRect& rect);
