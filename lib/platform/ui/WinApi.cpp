// The original's window, drawing and input functions over controls and canvases.
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>
#include <map>

#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

// ---- drawing ----

int DrawText(HDC DC, const String& Text, int Count, TRect* R, UINT Format) {
  if (!DC || !R) return 0;
  return DC->DrawText(Count < 0 ? Text : Text.left(Count), *R, Format);
}
int DrawTextEx(HDC DC, const String& Text, int Count, TRect* R, UINT Format, DRAWTEXTPARAMS* Params) {
  if (!DC || !R) return 0;
  return DC->DrawTextEx(Count < 0 ? Text : Text.left(Count), *R, Format, Params);
}
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* R, const String& Text, int Count) {
  if (!DC) return false;
  return DC->ExtTextOut(X, Y, Options, R, Count < 0 ? Text : Text.left(Count));
}
bool TextOut(HDC DC, int X, int Y, const String& Text, int Count) {
  if (!DC) return false;
  DC->ExtTextOut(X, Y, 0, nullptr, Count < 0 ? Text : Text.left(Count));
  return true;
}
bool GetTextMetrics(HDC DC, TEXTMETRIC& M) {
  if (!DC) return false;
  M = DC->GetTextMetrics();
  return true;
}
unsigned GetOutlineTextMetrics(HDC DC, unsigned Size, TOutlineTextMetric* M) {
  if (!DC) return 0;
  if (!M || Size < sizeof(TOutlineTextMetric)) return sizeof(TOutlineTextMetric);
  *M = DC->GetOutlineTextMetrics();
  return sizeof(TOutlineTextMetric);
}
bool GetTextExtentPoint32(HDC DC, const String& Text, int Count, TSize& S) {
  if (!DC) return false;
  S = DC->TextExtent(Count < 0 ? Text : Text.left(Count));
  return true;
}
bool DrawEdge(HDC DC, TRect& R, UINT Edge, UINT Flags) { return DC && DC->DrawEdge(R, Edge, Flags); }
bool DrawFrameControl(HDC DC, TRect& R, UINT Type, UINT State) { return DC && DC->DrawFrameControl(R, Type, State); }
bool DrawFocusRect(HDC DC, const TRect& R) {
  if (!DC) return false;
  DC->DrawFocusRect(R);
  return true;
}
int FillRect(HDC DC, const TRect& R, TColor BrushColor) {
  if (!DC) return 0;
  DC->FillRectColor(R, BrushColor);
  return 1;
}
int FrameRect(HDC DC, const TRect& R, TColor BrushColor) {
  if (!DC) return 0;
  TColor old = DC->GetBrush()->GetColor();
  TBrushStyle oldStyle = DC->GetBrush()->GetStyle();
  DC->GetBrush()->SetColor(BrushColor);
  DC->FrameRect(R);
  DC->GetBrush()->SetColor(old);
  DC->GetBrush()->SetStyle(oldStyle);
  return 1;
}
bool PatBlt(HDC DC, int X, int Y, int W, int H, DWORD Rop) { return DC && DC->BitBlt(X, Y, W, H, nullptr, 0, 0, Rop); }
TColor SetBkColor(HDC DC, TColor Color) {
  TColor old = DC->GetBkColor();
  DC->SetBkColor(Color);
  return old;
}
TColor GetBkColor(HDC DC) { return DC->GetBkColor(); }
TColor SetTextColor(HDC DC, TColor Color) {
  TColor old = DC->GetTextColor();
  DC->SetTextColor(Color);
  return old;
}
TColor GetTextColor(HDC DC) { return DC->GetTextColor(); }
int SetBkMode(HDC DC, int Mode) {
  int old = DC->GetBkMode();
  DC->SetBkMode(Mode);
  return old;
}
int GetBkMode(HDC DC) { return DC->GetBkMode(); }
UINT SetTextAlign(HDC DC, UINT Align) {
  UINT old = DC->GetTextAlign();
  DC->SetTextAlign(Align);
  return old;
}
UINT GetTextAlign(HDC DC) { return DC->GetTextAlign(); }
bool MoveToEx(HDC DC, int X, int Y, TPoint* Old) {
  if (Old) *Old = DC->GetPenPos();
  DC->MoveTo(X, Y);
  return true;
}
bool LineTo(HDC DC, int X, int Y) {
  DC->LineTo(X, Y);
  return true;
}
bool Polyline(HDC DC, const TPoint* Points, int Count) {
  DC->Polyline(Points, Count);
  return true;
}
bool PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, DWORD Polylines) {
  std::vector<int> counts(Counts, Counts + Polylines);
  DC->PolyPolyline(Points, counts.data(), int(Polylines));
  return true;
}
bool Rectangle(HDC DC, int L, int T, int R, int B) {
  DC->Rectangle(L, T, R, B);
  return true;
}
bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, DWORD Rop) {
  return Dest && Dest->BitBlt(X, Y, W, H, Source, SX, SY, Rop);
}
bool StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, int SW, int SH, DWORD Rop) {
  return Dest && Dest->StretchBlt(X, Y, W, H, Source, SX, SY, SW, SH, Rop);
}
bool AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC Source, int SX, int SY, int SW, int SH, BLENDFUNCTION B) {
  return Dest && Dest->AlphaBlend(X, Y, W, H, Source, SX, SY, SW, SH, B.SourceConstantAlpha);
}
int SaveDC(HDC DC) { return DC ? DC->SaveDC() : 0; }
bool RestoreDC(HDC DC, int Saved) { return DC && DC->RestoreDC(Saved); }

int SetMapMode(HDC DC, int Mode) { return DC->SetMapMode(Mode); }
int GetMapMode(HDC DC) { return DC->GetMapMode(); }
bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) {
  DC->SetWindowOrg(X, Y, Old);
  return true;
}
bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old) {
  DC->SetWindowExt(X, Y, Old);
  return true;
}
bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old) {
  DC->SetViewportOrg(X, Y, Old);
  return true;
}
bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old) {
  DC->SetViewportExt(X, Y, Old);
  return true;
}
bool GetWindowOrgEx(HDC DC, TPoint* P) {
  *P = DC->GetWindowOrg();
  return true;
}
bool GetViewportOrgEx(HDC DC, TPoint* P) {
  *P = DC->GetViewportOrg();
  return true;
}
bool LPtoDP(HDC DC, TPoint* Points, int Count) {
  for (int i = 0; i < Count; ++i) Points[i] = DC->LPtoDP(Points[i]);
  return true;
}
bool DPtoLP(HDC DC, TPoint* Points, int Count) {
  for (int i = 0; i < Count; ++i) Points[i] = DC->DPtoLP(Points[i]);
  return true;
}

// ---- regions ----

HRGN CreateRectRgn(int L, int T, int R, int B) { return new TRegion(Rect(L, T, R, B)); }
HRGN CreateRectRgnIndirect(const TRect& R) { return new TRegion(R); }
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
  return new TRegion(TRegion::FromPolygon(Points, Count, FillMode == WINDING));
}
bool DeleteObject(HRGN Region) {
  delete Region;
  return true;
}
int CombineRgn(HRGN Dest, HRGN A, HRGN B, int Mode) {
  if (!Dest || !A) return ERROR_REGION;
  QRegion r;
  switch (Mode) {
    case RGN_AND: r = A->Qt().intersected(B->Qt()); break;
    case RGN_OR: r = A->Qt().united(B->Qt()); break;
    case RGN_XOR: r = A->Qt().xored(B->Qt()); break;
    case RGN_DIFF: r = A->Qt().subtracted(B->Qt()); break;
    case RGN_COPY: r = A->Qt(); break;
    default: return ERROR_REGION;
  }
  Dest->Qt() = r;
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
int OffsetRgn(HRGN Region, int X, int Y) {
  Region->Offset(X, Y);
  return Region->IsEmpty() ? NULLREGION : SIMPLEREGION;
}
bool PtInRegion(HRGN Region, int X, int Y) { return Region && Region->Contains(Point(X, Y)); }
int GetRgnBox(HRGN Region, TRect* R) {
  *R = Region->BoundingRect();
  return Region->IsEmpty() ? NULLREGION : SIMPLEREGION;
}
int SelectClipRgn(HDC DC, HRGN Region) { return DC->SelectClipRgn(Region); }
int ExtSelectClipRgn(HDC DC, HRGN Region, int Mode) { return DC->ExtSelectClipRgn(Region, Mode); }
int GetClipRgn(HDC DC, HRGN Region) { return DC->GetClipRgn(*Region); }
int GetClipBox(HDC DC, TRect* R) {
  *R = DC->GetClipRect();
  return IsRectEmpty(*R) ? NULLREGION : SIMPLEREGION;
}
int IntersectClipRect(HDC DC, int L, int T, int R, int B) { return DC->IntersectClipRect(Rect(L, T, R, B)); }
int ExcludeClipRect(HDC DC, int L, int T, int R, int B) { return DC->ExcludeClipRect(Rect(L, T, R, B)); }
bool RectVisible(HDC DC, const TRect& R) { return DC->RectVisible(R); }

// ---- windows ----

bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
  if (!Wnd) return false;
  Wnd->InvalidateRect(R, Erase);
  return true;
}
bool ValidateRect(HWND Wnd, const TRect* R) {
  if (!Wnd) return false;
  Wnd->ValidateRect(R);
  return true;
}
bool UpdateWindow(HWND Wnd) {
  if (!Wnd) return false;
  Wnd->Update();
  return true;
}
int ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, HRGN UpdateRegion,
                   TRect* UpdateRect, UINT Flags) {
  if (!Wnd) return ERROR_REGION;
  TRegion uncovered;
  Wnd->ScrollWindow(DX, DY, ScrollRect, ClipRect, (Flags & SW_INVALIDATE) != 0, &uncovered);
  if (UpdateRegion) UpdateRegion->Qt() = uncovered.Qt();
  if (UpdateRect) *UpdateRect = uncovered.BoundingRect();
  if (uncovered.IsEmpty()) return NULLREGION;
  return uncovered.Qt().rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect) {
  if (!Wnd) return false;
  Wnd->ScrollWindow(DX, DY, ScrollRect, ClipRect, true);
  return true;
}
bool GetClientRect(HWND Wnd, TRect* R) {
  if (!Wnd) return false;
  *R = Wnd->GetClientRect();
  return true;
}
bool GetWindowRect(HWND Wnd, TRect* R) {
  if (!Wnd) return false;
  TPoint o = Wnd->GetClientOrigin();
  int ox = o.X - Wnd->NonClientLeft(), oy = o.Y - Wnd->NonClientTop();
  *R = Rect(ox, oy, ox + Wnd->GetWidth(), oy + Wnd->GetHeight());
  return true;
}
bool ClientToScreen(HWND Wnd, TPoint* P) {
  if (!Wnd) return false;
  *P = Wnd->ClientToScreen(*P);
  return true;
}
bool ScreenToClient(HWND Wnd, TPoint* P) {
  if (!Wnd) return false;
  *P = Wnd->ScreenToClient(*P);
  return true;
}
int MapWindowPoints(HWND From, HWND To, TPoint* Points, int Count) {
  TPoint a = From ? From->GetClientOrigin() : Point(0, 0);
  TPoint b = To ? To->GetClientOrigin() : Point(0, 0);
  for (int i = 0; i < Count; ++i) {
    Points[i].X += a.X - b.X;
    Points[i].Y += a.Y - b.Y;
  }
  return MAKELPARAM(a.X - b.X, a.Y - b.Y);
}
bool IsWindowVisible(HWND Wnd) { return Wnd && Wnd->GetShowingWindow(); }
bool IsWindowEnabled(HWND Wnd) { return Wnd && Wnd->GetEnabled(); }
bool IsWindow(HWND Wnd) { return Wnd && Wnd->HandleAllocated(); }
bool IsChild(HWND Parent, HWND Wnd) { return Parent && Wnd && Parent != Wnd && Parent->ContainsControl(Wnd); }
HWND GetParent(HWND Wnd) { return Wnd ? Wnd->GetParent() : nullptr; }
bool EnableWindow(HWND Wnd, bool Enable) {
  if (!Wnd) return false;
  bool was = !Wnd->GetEnabled();
  Wnd->SetEnabled(Enable);
  return was;
}
bool ShowWindow(HWND Wnd, int Cmd) {
  if (!Wnd) return false;
  bool was = Wnd->GetShowingWindow();
  Wnd->HandleNeeded();
  QWidget* w = Wnd->WidgetIfAllocated();
  if (Cmd == SW_HIDE) {
    w->hide();
  } else {
    if (Cmd == SW_SHOWNA || Cmd == SW_SHOWNOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    RaiseWindow(w);
  }
  return was;
}
bool SetWindowPos(HWND Wnd, HWND, int X, int Y, int CX, int CY, UINT Flags) {
  if (!Wnd) return false;
  int l = (Flags & SWP_NOMOVE) ? Wnd->GetLeft() : X, t = (Flags & SWP_NOMOVE) ? Wnd->GetTop() : Y;
  int w = (Flags & SWP_NOSIZE) ? Wnd->GetWidth() : CX, h = (Flags & SWP_NOSIZE) ? Wnd->GetHeight() : CY;
  Wnd->SetBounds(l, t, w, h);
  if (Flags & SWP_SHOWWINDOW) ShowWindow(Wnd, (Flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (Flags & SWP_HIDEWINDOW) ShowWindow(Wnd, SW_HIDE);
  return true;
}
bool MoveWindow(HWND Wnd, int X, int Y, int W, int H, bool) {
  if (!Wnd) return false;
  Wnd->SetBounds(X, Y, W, H);
  return true;
}
HWND WindowFromPoint(const TPoint& P) { return FindVCLWindow(P); }

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, bool Redraw) {
  return Wnd && Info ? Wnd->SetScrollInfo(Bar, *Info, Redraw) : 0;
}
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) { return Wnd && Info && Wnd->GetScrollInfo(Bar, *Info); }
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw) { return Wnd ? Wnd->SetScrollPos(Bar, Pos, Redraw) : 0; }
int GetScrollPos(HWND Wnd, int Bar) { return Wnd ? Wnd->GetScrollPos(Bar) : 0; }
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw) {
  return Wnd && Wnd->SetScrollRange(Bar, Min, Max, Redraw);
}
bool ShowScrollBar(HWND Wnd, int Bar, bool Show) { return Wnd && Wnd->ShowScrollBar(Bar, Show); }

std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IDEvent, UINT Elapse, void*) {
  return Wnd ? Wnd->SetTimer(IDEvent, Elapse) : 0;
}
bool KillTimer(HWND Wnd, std::uintptr_t IDEvent) { return Wnd && Wnd->KillTimer(IDEvent); }

// ---- input state ----

short GetKeyState(int vk) {
  unsigned mods = LastInputModifiers() | unsigned(QGuiApplication::queryKeyboardModifiers());
  unsigned buttons = LastInputButtons() | unsigned(QGuiApplication::mouseButtons());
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
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

bool GetCursorPos(TPoint* P) {
  if (!P) return false;
  QPoint q = QCursor::pos();
  *P = Point(q.x(), q.y());
  return true;
}
bool SetCursorPos(int X, int Y) {
  QCursor::setPos(X, Y);
  return true;
}

namespace {
std::map<TCursor, QCursor>& CustomCursors() {
  static std::map<TCursor, QCursor> m;
  return m;
}
QWidget* g_cursorWidget = nullptr;
TCursor g_currentCursor = crDefault;
}  // namespace

void UiSetCursorWidget(QWidget* w) { g_cursorWidget = w; }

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

HCURSOR SetCursor(HCURSOR Cursor) {
  HCURSOR old = g_currentCursor;
  g_currentCursor = Cursor;
  if (g_cursorWidget) g_cursorWidget->setCursor(CursorForId(Cursor));
  return old;
}
HCURSOR GetCursor() { return g_currentCursor; }

void SetScreenCursorImage(TCursor Id, const QImage& Image, int HotX, int HotY) {
  CustomCursors()[Id] = QCursor(QPixmap::fromImage(Image), HotX, HotY);
}

TCursor LoadCursorFromResource(const String& Name, int HotX, int HotY) {
  static TCursor next = 1;
  TBitmap b;
  b.LoadFromResourceName(Name);
  b.SetTransparent(true);
  QImage img = b.DrawableImage();
  TCursor id = next++;
  SetScreenCursorImage(id, img, HotX < 0 ? img.width() / 2 : HotX, HotY < 0 ? img.height() / 2 : HotY);
  return id;
}

UINT GetDoubleClickTime() { return UINT(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }
bool MessageBeep(UINT) {
  QApplication::beep();
  return true;
}
DWORD GetTickCount() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return DWORD(t.elapsed());
}
HWND GetActiveWindow() { return Screen ? Screen->GetActiveForm() : nullptr; }
HWND GetDesktopWindow() { return nullptr; }

int GetSystemMetrics(int Index) {
  switch (Index) {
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

bool SystemParametersInfo(UINT Action, UINT, void* Data, UINT) {
  switch (Action) {
    case SPI_GETWORKAREA:
      if (!Data) return false;
      *static_cast<TRect*>(Data) = Screen ? Screen->GetWorkAreaRect() : Rect(0, 0, 1024, 768);
      return true;
    case SPI_GETWHEELSCROLLLINES:
      if (!Data) return false;
      *static_cast<UINT*>(Data) = UINT(QApplication::wheelScrollLines());
      return true;
    case SPI_GETDRAGFULLWINDOWS:
      if (!Data) return false;
      *static_cast<BOOL*>(Data) = 1;
      return true;
    default: return false;
  }
}
