// The feedback windows of the grids' drag operations: the layered popup base window, the
// drag box that follows a dragged cell and the red move marker of column and row moves, with
// the shared instance of each.
#include "grid/base/GridsEh.h"

#include "ui/Forms.h"
#include "ui/LayeredWindow.h"

namespace {

TGridDragBoxEh* g_dragBox = nullptr;
TGridMoveLineEh* g_moveLine = nullptr;

// The marker's window is placed so that its line (the 1-pixel column 3 of the window, starting
// at row 4 below the top triangle) runs through the given point.
constexpr int kMarkerDX = -3;
constexpr int kMarkerDY = -4;
constexpr int kMarkerSize = 7;

struct TMarkerShapeEh {
  const char* Name;
  int Left, Top, Width, Height;
  TAnchors Anchors;
};

// The vertical form: a line with a triangle pointing inwards at each end.
const TMarkerShapeEh kVertShapes[] = {
    {"sHigh7", 0, 0, 7, 1, {akLeft, akTop}},          {"sHigh5", 1, 1, 5, 1, {akLeft, akTop}},
    {"sHigh3", 2, 2, 3, 1, {akLeft, akTop}},          {"sLine", 3, 3, 1, 1, {akLeft, akTop, akBottom}},
    {"sLow3", 2, 4, 3, 1, {akLeft, akBottom}},        {"sLow5", 1, 5, 5, 1, {akLeft, akBottom}},
    {"sLow7", 0, 6, 7, 1, {akLeft, akBottom}},
};
// The horizontal form, the same turned by a quarter.
const TMarkerShapeEh kHorzShapes[] = {
    {"hLeft7", 0, 0, 1, 7, {akLeft, akTop}},          {"hLeft5", 1, 1, 1, 5, {akLeft, akTop}},
    {"hLeft3", 2, 2, 1, 3, {akLeft, akTop}},          {"hLine", 3, 3, 1, 1, {akLeft, akTop, akRight}},
    {"hRight3", 4, 2, 1, 3, {akTop, akRight}},        {"hRight5", 5, 1, 1, 5, {akTop, akRight}},
    {"hRight7", 6, 0, 1, 7, {akTop, akRight}},
};

}  // namespace

// ---- the layered popup window ----

TGridDragWinEh::TGridDragWinEh(TComponent* aOwner) : TWinControl(aOwner) {
  FColor = cl3DDkShadow;
  FVisible = false;
}

void TGridDragWinEh::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style = WS_POPUP;
  params.WindowClass.Style |= CS_SAVEBITS;
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_LAYERED;
  if (UseRightToLeftReading()) params.ExStyle |= WS_EX_RTLREADING;
  if (UseRightToLeftAlignment()) params.ExStyle |= WS_EX_RIGHT;
  if (UseRightToLeftScrollBar()) params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  params.WndParent = nullptr;
}

void TGridDragWinEh::WidgetCreated() {
  TWinControl::WidgetCreated();
  SetLayeredAttribs();
}

void TGridDragWinEh::SetAlpha(BYTE value) {
  if (FAlpha == value) return;
  FAlpha = value;
  SetLayeredAttribs();
}

void TGridDragWinEh::SetTransparentColor(TColor value) {
  if (FTransparentColor == value) return;
  FTransparentColor = value;
  SetLayeredAttribs();
}

void TGridDragWinEh::SetLayeredAttribs() {
  if (GetComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  if (FAlpha == 255 && FTransparentColor == 0) {
    SetWindowLayered(this, false);  // repaints the window and its children
    return;
  }
  DWORD flags = 0;
  if (FAlpha != 255) flags |= LWA_ALPHA;
  if (FTransparentColor != 0) flags |= LWA_COLORKEY;
  SetWindowLayered(this, true);
  SetLayeredWindowAttributes(this, FTransparentColor, FAlpha, flags);
}

void TGridDragWinEh::BoundsChanged() {
  TWinControl::BoundsChanged();
  // The see-through parts follow the new size (anchored children have moved with it).
  if (FTransparentColor != 0) UpdateLayeredWindowMask(this);
}

void TGridDragWinEh::SetVisible(bool value) {
  TWinControl::SetVisible(value);
  // A top-level window shows and hides itself; it never takes the activation.
  if (value)
    ShowWindow(this, SW_SHOWNA);
  else if (HandleAllocated())
    ShowWindow(this, SW_HIDE);
}

void TGridDragWinEh::MoveToFor(TControl* control, const TPoint& pos) {
  MoveToFor(control, pos, GetWidth(), GetHeight());
}

void TGridDragWinEh::MoveToFor(TControl* control, const TPoint& pos, int aWidth, int aHeight) {
  TPoint p = control->ClientToScreen(pos);
  SetBounds(p.X, p.Y, aWidth, aHeight);
}

void TGridDragWinEh::StartShow(TControl* control, const TPoint& pos, int aWidth, int aHeight) {
  TPoint p = control->ClientToScreen(pos);
  SetBounds(p.X, p.Y, aWidth, aHeight);
  SetVisible(true);
  SetWindowPos(this, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TGridDragWinEh::StartShow(TControl* control, const TPoint& pos, int aHeight) {
  StartShow(control, pos, GetWidth(), aHeight);
}

void TGridDragWinEh::TemporaryHide() { SetBounds(GetLeft(), GetTop(), 0, 0); }

// ---- the drag box ----

TGridDragBoxEh::~TGridDragBoxEh() {
  if (g_dragBox == this) g_dragBox = nullptr;
}

// ---- the move marker ----

TGridMoveLineEh::TGridMoveLineEh(TComponent* aOwner) : TGridDragWinEh(aOwner) {
  SetBounds(0, 0, kMarkerSize, kMarkerSize);
  FColor = clWhite;
  SetTransparentColor(clWhite);
  SetAlpha(255);
  auto make = [this](const TMarkerShapeEh& d) {
    auto* s = new TShape(this);
    s->SetName(d.Name);
    s->SetBounds(d.Left, d.Top, d.Width, d.Height);
    s->SetAnchors(d.Anchors);
    s->GetPen()->SetColor(clRed);
    s->GetPen()->SetWidth(1);
    s->SetParent(this);
    return s;
  };
  for (const TMarkerShapeEh& d : kVertShapes) FVertShapes.push_back(make(d));
  for (const TMarkerShapeEh& d : kHorzShapes) FHorzShapes.push_back(make(d));
  UpdateOrientationData();
}

TGridMoveLineEh::~TGridMoveLineEh() {
  if (g_moveLine == this) g_moveLine = nullptr;
}

void TGridMoveLineEh::UpdateOrientationData() {
  for (TShape* s : FVertShapes) s->SetVisible(FVertical);
  for (TShape* s : FHorzShapes) s->SetVisible(!FVertical);
  UpdateLayeredWindowMask(this);
}

void TGridMoveLineEh::StartShow(TControl* control, const TPoint& pos, bool vertical, int length) {
  if (FVertical != vertical) {
    FVertical = vertical;
    UpdateOrientationData();
  }
  TPoint p(pos.X + kMarkerDX, pos.Y + kMarkerDY);
  if (vertical)
    TGridDragWinEh::StartShow(control, p, kMarkerSize, length + 8);
  else
    TGridDragWinEh::StartShow(control, p, length + 8, kMarkerSize);
}

void TGridMoveLineEh::MoveToFor(TControl* control, const TPoint& pos) {
  TGridDragWinEh::MoveToFor(control, TPoint(pos.X + kMarkerDX, pos.Y + kMarkerDY));
}

// ---- the shared instances ----

TGridDragBoxEh* GetDragBoxEh() {
  if (!g_dragBox) {
    InitializeForms();
    g_dragBox = new TGridDragBoxEh(Application);
  }
  return g_dragBox;
}

TGridMoveLineEh* GetMoveLineEh() {
  if (!g_moveLine) {
    InitializeForms();
    g_moveLine = new TGridMoveLineEh(Application);
  }
  return g_moveLine;
}
