// The size grip of the library's drop-downs: a small triangle in one corner of a popup that
// the user drags to resize the popup. The popup tells the grip which corner to sit in (message
// 1124 after placement) and is told through OnParentResized when a drag changed its size.
#include <QWidget>

#include "grid/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <algorithm>

// ---- corners and triangles ----

TSizeGripPostion MirroredSizeGripPosition(TSizeGripPostion Position, TSizeGripChangePosition Change) {
  switch (Change) {
    case sgcpToLeft:
      if (Position == sgpTopRight) return sgpTopLeft;
      if (Position == sgpBottomRight) return sgpBottomLeft;
      break;
    case sgcpToRight:
      if (Position == sgpTopLeft) return sgpTopRight;
      if (Position == sgpBottomLeft) return sgpBottomRight;
      break;
    case sgcpToTop:
      if (Position == sgpBottomRight) return sgpTopRight;
      if (Position == sgpBottomLeft) return sgpTopLeft;
      break;
    case sgcpToBottom:
      if (Position == sgpTopRight) return sgpBottomRight;
      if (Position == sgpTopLeft) return sgpBottomLeft;
      break;
  }
  return Position;
}

std::vector<TPoint> SizeGripTrianglePoints(TSizeGripPostion Position, int W, int H) {
  switch (Position) {
    case sgpBottomRight: return {TPoint(0, H), TPoint(W, H), TPoint(W, 0)};
    case sgpBottomLeft: return {TPoint(W, H), TPoint(0, H), TPoint(0, 0)};
    case sgpTopLeft: return {TPoint(W - 1, 0), TPoint(0, 0), TPoint(0, H - 1)};
    case sgpTopRight: return {TPoint(W, H - 1), TPoint(W, 0), TPoint(1, 0)};
  }
  return {};
}

namespace {
bool IsRightGrip(TSizeGripPostion p) { return p == sgpTopRight || p == sgpBottomRight; }
bool IsBottomGrip(TSizeGripPostion p) { return p == sgpBottomRight || p == sgpBottomLeft; }

// One axis of a drag, in the coordinates of the parent's own parent. A grip on the far side
// (right or bottom) grows the client extent by the travel and moves the far edge, which stays
// inside the work area; a grip on the near side moves the near edge, keeping the far one, and
// the near edge stays inside the work area. ScreenOrigin is the near edge on the screen.
void DragAxis(bool FarGrip, int Travel, int StartNear, int StartFar, int StartClient, int ScreenOrigin,
              int WorkNear, int WorkFar, int& Near, int& Far) {
  const int startExtent = StartFar - StartNear;
  if (FarGrip) {
    const int frame = startExtent - StartClient;
    const int client = std::min(StartClient + Travel, WorkFar - ScreenOrigin - frame);
    Near = StartNear;
    Far = Near + std::max(0, client) + frame;
    return;
  }
  const int extent = std::min(startExtent - Travel, ScreenOrigin + startExtent - WorkNear);
  Far = StartFar;
  Near = Far - std::max(0, extent);
}
}  // namespace

// ---- the control ----

TSizeGripEh::TSizeGripEh(TComponent* AOwner) : TCustomControl(AOwner) {
  width_ = GetSystemMetrics(SM_CXVSCROLL);
  height_ = GetSystemMetrics(SM_CYVSCROLL);
  color_ = clBtnFace;
  parentColor_ = false;
  tabStop_ = false;
  UpdateCursor();
  UpdateWindowRegion();
}

TSizeGripEh::~TSizeGripEh() = default;

void TSizeGripEh::UpdateCursor() {
  SetCursor(position_ == sgpTopLeft || position_ == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripEh::SetPosition(TSizeGripPostion Value) {
  if (position_ == Value) return;
  position_ = Value;
  UpdateCursor();
  UpdateWindowRegion();
  if (HandleAllocated()) RecreateWnd();
  UpdatePosition();
  Invalidate();
}

void TSizeGripEh::SetTriangleWindow(bool Value) {
  if (triangleWindow_ == Value) return;
  triangleWindow_ = Value;
  UpdateWindowRegion();
  Invalidate();
}

void TSizeGripEh::ChangePosition(TSizeGripChangePosition NewPosition) {
  SetPosition(MirroredSizeGripPosition(position_, NewPosition));
}

void TSizeGripEh::UpdateWindowRegion() {
  if (!triangleWindow_) {
    region_ = TRegion(Rect(0, 0, width_, height_));
    ApplyWindowRegion();
    return;
  }
  std::vector<TPoint> pts = SizeGripTrianglePoints(position_, width_, height_);
  region_ = TRegion::FromPolygon(pts.data(), int(pts.size()), false);
  ApplyWindowRegion();
}

void TSizeGripEh::ApplyWindowRegion() {
  QWidget* w = WidgetIfAllocated();
  if (!w) return;
  // The whole rectangle needs no mask: clearing it keeps the window plain.
  if (triangleWindow_)
    w->setMask(region_.Qt());
  else
    w->clearMask();
}

void TSizeGripEh::CreateWnd() {
  TCustomControl::CreateWnd();
  ApplyWindowRegion();
}

bool TSizeGripEh::GetWindowVisible() const { return WidgetIfAllocated() && GetShowingWindow(); }

void TSizeGripEh::SetWindowVisible(bool Value) {
  ShowWindow(this, Value ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TSizeGripEh::UpdatePosition() {
  TWinControl* p = GetParent();
  if (!p) return;
  TRect cr = p->GetClientRect();
  TPoint at;
  switch (position_) {
    case sgpTopLeft: at = TPoint(0, 0); break;
    case sgpTopRight: at = TPoint(cr.Right - width_, 0); break;
    case sgpBottomRight: at = TPoint(cr.Right - width_, cr.Bottom - height_); break;
    case sgpBottomLeft: at = TPoint(0, cr.Bottom - height_); break;
  }
  internalMove_ = true;
  SetBounds(at.X, at.Y, width_, height_);
  internalMove_ = false;
}

void TSizeGripEh::WMMove(TMessage& Message) {
  TCustomControl::WMMove(Message);
  // Something outside moved the grip: it belongs in its corner.
  if (!internalMove_) UpdatePosition();
}

void TSizeGripEh::WMNCHitTest(TWMNCHitTest& Message) {
  TCustomControl::WMNCHitTest(Message);
  TPoint pt = ScreenToClient(TPoint(Message.XPos(), Message.YPos()));
  if (!region_.Contains(pt)) Message.Result = HTTRANSPARENT;
}

void TSizeGripEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  TWinControl* p = GetParent();
  if (Button != mbLeft || !p) return;
  startPoint_ = ClientToScreen(TPoint(X, Y));
  oldMousePos_ = startPoint_;
  startBounds_ = p->GetBoundsRect();
  startClientWidth_ = p->GetClientWidth();
  startClientHeight_ = p->GetClientHeight();
  startOrigin_ = p->GetParent() ? p->GetParent()->ClientToScreen(TPoint(startBounds_.Left, startBounds_.Top))
                                : TPoint(startBounds_.Left, startBounds_.Top);
  dragging_ = true;
  SetMouseCapture(true);
}

void TSizeGripEh::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!dragging_ || !Shift.Contains(ssLeft) || internalMove_) return;
  DragTo(ClientToScreen(TPoint(X, Y)));
}

void TSizeGripEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && dragging_) {
    dragging_ = false;
    SetMouseCapture(false);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TSizeGripEh::DragTo(const TPoint& ScreenPoint) {
  TWinControl* p = GetParent();
  if (!p || ScreenPoint == oldMousePos_) return;
  oldMousePos_ = ScreenPoint;
  InitializeForms();
  const TRect work = Screen->GetWorkAreaRect();
  const int oldClientW = p->GetClientWidth(), oldClientH = p->GetClientHeight();
  TRect b;
  DragAxis(IsRightGrip(position_), ScreenPoint.X - startPoint_.X, startBounds_.Left, startBounds_.Right,
           startClientWidth_, startOrigin_.X, work.Left, work.Right, b.Left, b.Right);
  DragAxis(IsBottomGrip(position_), ScreenPoint.Y - startPoint_.Y, startBounds_.Top, startBounds_.Bottom,
           startClientHeight_, startOrigin_.Y, work.Top, work.Bottom, b.Top, b.Bottom);
  p->SetBoundsRect(b);
  if (p->GetClientWidth() == oldClientW && p->GetClientHeight() == oldClientH) return;
  if (OnParentResized) OnParentResized(this);
  UpdatePosition();
}

void TSizeGripEh::Paint() {
  TCanvas* c = Canvas();
  c->GetBrush()->SetColor(color_);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(GetClientRect());
  const int w = width_, h = height_;
  const bool right = IsRightGrip(position_), bottom = IsBottomGrip(position_);
  // Strokes are computed for the bottom-right corner and mirrored into the real one.
  auto map = [&](int x, int y) { return TPoint(right ? x : w - 1 - x, bottom ? y : h - 1 - y); };
  const TColor colours[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
  for (int start = 1; start < w; start += 4) {
    for (int j = 0; j < 4 && start + j < w; ++j) {
      const int d = start + j;  // stroke from (d, h - 1) up to (w - 1, h - 1 - (w - 1 - d))
      c->GetPen()->SetColor(colours[j]);
      TPoint a = map(d, h - 1), b = map(w - 1, std::max(0, h - 1 - (w - 1 - d)));
      c->MoveTo(a.X, a.Y);
      c->LineTo(b.X, b.Y);
    }
  }
}
