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
int DrawText(HDC DC, const String& Text, int Count, TRect* Rect, UINT Format);
int DrawTextEx(HDC DC, const String& Text, int Count, TRect* Rect, UINT Format, DRAWTEXTPARAMS* Params);
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* Rect, const String& Text, int Count);
bool TextOut(HDC DC, int X, int Y, const String& Text, int Count);
bool GetTextMetrics(HDC DC, TEXTMETRIC& Metrics);
unsigned GetOutlineTextMetrics(HDC DC, unsigned Size, TOutlineTextMetric* Metrics);
bool GetTextExtentPoint32(HDC DC, const String& Text, int Count, TSize& Size);
bool DrawEdge(HDC DC, TRect& Rect, UINT Edge, UINT Flags);
bool DrawFrameControl(HDC DC, TRect& Rect, UINT Type, UINT State);
bool DrawFocusRect(HDC DC, const TRect& Rect);
/// Fills with a colour (the original's brush handle is replaced by the colour it holds).
int FillRect(HDC DC, const TRect& Rect, TColor BrushColor);
int FrameRect(HDC DC, const TRect& Rect, TColor BrushColor);
bool PatBlt(HDC DC, int X, int Y, int W, int H, DWORD Rop);
TColor SetBkColor(HDC DC, TColor Color);
TColor GetBkColor(HDC DC);
TColor SetTextColor(HDC DC, TColor Color);
TColor GetTextColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
bool MoveToEx(HDC DC, int X, int Y, TPoint* Old);
bool LineTo(HDC DC, int X, int Y);
bool Polyline(HDC DC, const TPoint* Points, int Count);
bool PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, DWORD Polylines);
bool Rectangle(HDC DC, int L, int T, int R, int B);
bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, DWORD Rop);
bool StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, int SW, int SH, DWORD Rop);
bool AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, int SW, int SH,
                BLENDFUNCTION Blend);
int SaveDC(HDC DC);
bool RestoreDC(HDC DC, int SavedDC);

// ---- mapping ----
int SetMapMode(HDC DC, int Mode);
int GetMapMode(HDC DC);
bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old);
bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old);
bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old);
bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old);
bool GetWindowOrgEx(HDC DC, TPoint* Point);
bool GetViewportOrgEx(HDC DC, TPoint* Point);
bool LPtoDP(HDC DC, TPoint* Points, int Count);
bool DPtoLP(HDC DC, TPoint* Points, int Count);

// ---- clip regions ----
HRGN CreateRectRgn(int L, int T, int R, int B);
HRGN CreateRectRgnIndirect(const TRect& Rect);
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
bool DeleteObject(HRGN Region);
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
int OffsetRgn(HRGN Region, int X, int Y);
bool PtInRegion(HRGN Region, int X, int Y);
int GetRgnBox(HRGN Region, TRect* Rect);
int SelectClipRgn(HDC DC, HRGN Region);
int ExtSelectClipRgn(HDC DC, HRGN Region, int Mode);
/// 1 and the clip copied into Region when the DC has a clip, 0 when it has none.
int GetClipRgn(HDC DC, HRGN Region);
int GetClipBox(HDC DC, TRect* Rect);
int IntersectClipRect(HDC DC, int L, int T, int R, int B);
int ExcludeClipRect(HDC DC, int L, int T, int R, int B);
bool RectVisible(HDC DC, const TRect& Rect);

// ---- windows ----
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
bool UpdateWindow(HWND Wnd);
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
int ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, HRGN UpdateRegion,
                   TRect* UpdateRect, UINT Flags);
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect);
bool GetClientRect(HWND Wnd, TRect* Rect);
bool GetWindowRect(HWND Wnd, TRect* Rect);
bool ClientToScreen(HWND Wnd, TPoint* Point);
bool ScreenToClient(HWND Wnd, TPoint* Point);
int MapWindowPoints(HWND From, HWND To, TPoint* Points, int Count);
bool IsWindowVisible(HWND Wnd);
bool IsWindowEnabled(HWND Wnd);
bool IsWindow(HWND Wnd);
bool IsChild(HWND Parent, HWND Wnd);
HWND GetParent(HWND Wnd);
bool EnableWindow(HWND Wnd, bool Enable);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
bool ShowWindow(HWND Wnd, int Cmd);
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
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
bool MoveWindow(HWND Wnd, int X, int Y, int W, int H, bool Repaint);
HWND WindowFromPoint(const TPoint& Point);

// ---- scroll bars of a window ----
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);

// ---- timers and messages ----
std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IDEvent, UINT Elapse, void* TimerFunc = nullptr);
bool KillTimer(HWND Wnd, std::uintptr_t IDEvent);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
/// Looks for a queued message of Wnd (any window when null) with an id in [Min, Max]
/// (0, 0 = any); removes it with PM_REMOVE.
bool PeekMessage(TMessage* Msg, HWND Wnd, UINT Min, UINT Max, UINT RemoveMsg);

// ---- input state ----
/// Negative when the key is down now (bit 15), as the original.
short GetKeyState(int VirtKey);
short GetAsyncKeyState(int VirtKey);
bool GetCursorPos(TPoint* Point);
bool SetCursorPos(int X, int Y);
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
UINT GetDoubleClickTime();
bool MessageBeep(UINT Type);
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
int GetSystemMetrics(int Index);
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
bool SystemParametersInfo(UINT Action, UINT Param, void* Data, UINT WinIni);

// ---- cursors ----
/// Loads a cursor image resource ("<name>.cur"/".png" among the graphic resource folders,
/// hot spot at the image centre unless given) and registers it under a new positive id.
TCursor LoadCursorFromResource(const String& Name, int HotX = -1, int HotY = -1);
/// Registers a cursor image under an id (Screen.Cursors[id] := ... of the original).
void SetScreenCursorImage(TCursor Id, const QImage& Image, int HotX, int HotY);
