// The size grip of the library's drop-downs: a small triangle in one corner of a popup that
// the user drags to resize the popup. The popup tells the grip which corner to sit in (message
// 1124 after placement) and is told through OnParentResized when a drag changed its size.
#include "grid/base/ToolCtrlsEh.h"

#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <algorithm>

// ---- corners and triangles ----

TSizeGripPostion MirroredSizeGripPosition(TSizeGripPostion position, TSizeGripChangePosition change) {
  switch (change) {
    case sgcpToLeft:
      if (position == sgpTopRight) return sgpTopLeft;
      if (position == sgpBottomRight) return sgpBottomLeft;
      break;
    case sgcpToRight:
      if (position == sgpTopLeft) return sgpTopRight;
      if (position == sgpBottomLeft) return sgpBottomRight;
      break;
    case sgcpToTop:
      if (position == sgpBottomRight) return sgpTopRight;
      if (position == sgpBottomLeft) return sgpTopLeft;
      break;
    case sgcpToBottom:
      if (position == sgpTopRight) return sgpBottomRight;
      if (position == sgpTopLeft) return sgpBottomLeft;
      break;
  }
  return position;
}

std::vector<TPoint> SizeGripTrianglePoints(TSizeGripPostion position, int w, int h) {
  switch (position) {
    case sgpBottomRight: return {TPoint(0, h), TPoint(w, h), TPoint(w, 0)};
    case sgpBottomLeft: return {TPoint(w, h), TPoint(0, h), TPoint(0, 0)};
    case sgpTopLeft: return {TPoint(w - 1, 0), TPoint(0, 0), TPoint(0, h - 1)};
    case sgpTopRight: return {TPoint(w, h - 1), TPoint(w, 0), TPoint(1, 0)};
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
void DragAxis(bool farGrip, int travel, int startNear, int startFar, int startClient, int screenOrigin,
              int workNear, int workFar, int& near, int& far) {
  const int startExtent = startFar - startNear;
  if (farGrip) {
    const int frame = startExtent - startClient;
    const int client = std::min(startClient + travel, workFar - screenOrigin - frame);
    near = startNear;
    far = near + std::max(0, client) + frame;
    return;
  }
  const int extent = std::min(startExtent - travel, screenOrigin + startExtent - workNear);
  far = startFar;
  near = far - std::max(0, extent);
}
}  // namespace

// ---- the control ----

TSizeGripEh::TSizeGripEh(TComponent* aOwner) : TCustomControl(aOwner) {
  FWidth = GetSystemMetrics(SM_CXVSCROLL);
  FHeight = GetSystemMetrics(SM_CYVSCROLL);
  FColor = clBtnFace;
  FParentColor = false;
  FTabStop = false;
  UpdateCursor();
  UpdateWindowRegion();
}

TSizeGripEh::~TSizeGripEh() = default;

void TSizeGripEh::UpdateCursor() {
  SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripEh::SetPosition(TSizeGripPostion value) {
  if (FPosition == value) return;
  FPosition = value;
  UpdateCursor();
  UpdateWindowRegion();
  if (HandleAllocated()) RecreateWnd();
  UpdatePosition();
  Invalidate();
}

void TSizeGripEh::SetTriangleWindow(bool value) {
  if (FTriangleWindow == value) return;
  FTriangleWindow = value;
  UpdateWindowRegion();
  Invalidate();
}

void TSizeGripEh::ChangePosition(TSizeGripChangePosition newPosition) {
  SetPosition(MirroredSizeGripPosition(FPosition, newPosition));
}

void TSizeGripEh::UpdateWindowRegion() {
  if (!FTriangleWindow) {
    FRegion = TRegion(Rect(0, 0, FWidth, FHeight));
    ApplyWindowRegion();
    return;
  }
  std::vector<TPoint> pts = SizeGripTrianglePoints(FPosition, FWidth, FHeight);
  FRegion = TRegion::FromPolygon(pts.data(), int(pts.size()), false);
  ApplyWindowRegion();
}

void TSizeGripEh::ApplyWindowRegion() {
  // The whole rectangle needs no shape: clearing it keeps the window plain.
  SetWindowShape(this, FTriangleWindow ? &FRegion : nullptr);
}

void TSizeGripEh::CreateWnd() {
  TCustomControl::CreateWnd();
  ApplyWindowRegion();
}

bool TSizeGripEh::GetWindowVisible() const { return WidgetIfAllocated() && GetShowingWindow(); }

void TSizeGripEh::SetWindowVisible(bool value) {
  ShowWindow(this, value ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TSizeGripEh::UpdatePosition() {
  TWinControl* p = GetParent();
  if (!p) return;
  TRect cr = p->GetClientRect();
  TPoint at;
  switch (FPosition) {
    case sgpTopLeft: at = TPoint(0, 0); break;
    case sgpTopRight: at = TPoint(cr.Right - FWidth, 0); break;
    case sgpBottomRight: at = TPoint(cr.Right - FWidth, cr.Bottom - FHeight); break;
    case sgpBottomLeft: at = TPoint(0, cr.Bottom - FHeight); break;
  }
  FInternalMove = true;
  SetBounds(at.X, at.Y, FWidth, FHeight);
  FInternalMove = false;
}

void TSizeGripEh::WMMove(TMessage& message) {
  TCustomControl::WMMove(message);
  // Something outside moved the grip: it belongs in its corner.
  if (!FInternalMove) UpdatePosition();
}

void TSizeGripEh::WMNCHitTest(TWMNCHitTest& message) {
  TCustomControl::WMNCHitTest(message);
  TPoint pt = ScreenToClient(TPoint(message.XPos(), message.YPos()));
  if (!FRegion.Contains(pt)) message.Result = HTTRANSPARENT;
}

void TSizeGripEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  TWinControl* p = GetParent();
  if (button != mbLeft || !p) return;
  FStartPoint = ClientToScreen(TPoint(x, y));
  FOldMousePos = FStartPoint;
  FStartBounds = p->GetBoundsRect();
  FStartClientWidth = p->GetClientWidth();
  FStartClientHeight = p->GetClientHeight();
  FStartOrigin = p->GetParent() ? p->GetParent()->ClientToScreen(TPoint(FStartBounds.Left, FStartBounds.Top))
                                : TPoint(FStartBounds.Left, FStartBounds.Top);
  FDragging = true;
  SetMouseCapture(true);
}

void TSizeGripEh::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!FDragging || !shift.Contains(ssLeft) || FInternalMove) return;
  DragTo(ClientToScreen(TPoint(x, y)));
}

void TSizeGripEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && FDragging) {
    FDragging = false;
    SetMouseCapture(false);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TSizeGripEh::DragTo(const TPoint& screenPoint) {
  TWinControl* p = GetParent();
  if (!p || screenPoint == FOldMousePos) return;
  FOldMousePos = screenPoint;
  InitializeForms();
  const TRect work = Screen->GetWorkAreaRect();
  const int oldClientW = p->GetClientWidth(), oldClientH = p->GetClientHeight();
  TRect b;
  DragAxis(IsRightGrip(FPosition), screenPoint.X - FStartPoint.X, FStartBounds.Left, FStartBounds.Right,
           FStartClientWidth, FStartOrigin.X, work.Left, work.Right, b.Left, b.Right);
  DragAxis(IsBottomGrip(FPosition), screenPoint.Y - FStartPoint.Y, FStartBounds.Top, FStartBounds.Bottom,
           FStartClientHeight, FStartOrigin.Y, work.Top, work.Bottom, b.Top, b.Bottom);
  p->SetBoundsRect(b);
  if (p->GetClientWidth() == oldClientW && p->GetClientHeight() == oldClientH) return;
  ParentResized();
  UpdatePosition();
}

void TSizeGripEh::ParentResized() {
  if (OnParentResized) OnParentResized(this);
}

void TSizeGripEh::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(FColor);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(GetClientRect());
  const int w = FWidth, h = FHeight;
  const bool right = IsRightGrip(FPosition), bottom = IsBottomGrip(FPosition);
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
