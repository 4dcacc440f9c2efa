// The feedback windows of the grids' drag operations: the layered popup base window, the
// drag box that follows a dragged cell and the red move marker of column and row moves, with
// the shared instance of each.
#include "grid/GridsEh.h"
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

struct MarkerShapeEh {
  const char* Name;
  int Left, Top, Width, Height;
  TAnchors Anchors;
};

// The vertical form: a line with a triangle pointing inwards at each end.
const MarkerShapeEh kVertShapes[] = {
    {"sHigh7", 0, 0, 7, 1, {akLeft, akTop}},          {"sHigh5", 1, 1, 5, 1, {akLeft, akTop}},
    {"sHigh3", 2, 2, 3, 1, {akLeft, akTop}},          {"sLine", 3, 3, 1, 1, {akLeft, akTop, akBottom}},
    {"sLow3", 2, 4, 3, 1, {akLeft, akBottom}},        {"sLow5", 1, 5, 5, 1, {akLeft, akBottom}},
    {"sLow7", 0, 6, 7, 1, {akLeft, akBottom}},
};
// The horizontal form, the same turned by a quarter.
const MarkerShapeEh kHorzShapes[] = {
    {"hLeft7", 0, 0, 1, 7, {akLeft, akTop}},          {"hLeft5", 1, 1, 1, 5, {akLeft, akTop}},
    {"hLeft3", 2, 2, 1, 3, {akLeft, akTop}},          {"hLine", 3, 3, 1, 1, {akLeft, akTop, akRight}},
    {"hRight3", 4, 2, 1, 3, {akTop, akRight}},        {"hRight5", 5, 1, 1, 5, {akTop, akRight}},
    {"hRight7", 6, 0, 1, 7, {akTop, akRight}},
};

}  // namespace

// ---- the layered popup window ----

TGridDragWinEh::TGridDragWinEh(TComponent* AOwner) : TWinControl(AOwner) {
  color_ = cl3DDkShadow;
  visible_ = false;
}

void TGridDragWinEh::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_LAYERED;
  if (UseRightToLeftReading()) Params.ExStyle |= WS_EX_RTLREADING;
  if (UseRightToLeftAlignment()) Params.ExStyle |= WS_EX_RIGHT;
  if (UseRightToLeftScrollBar()) Params.ExStyle |= WS_EX_LEFTSCROLLBAR;
  Params.WndParent = nullptr;
}

void TGridDragWinEh::WidgetCreated() {
  TWinControl::WidgetCreated();
  SetLayeredAttribs();
}

void TGridDragWinEh::SetAlpha(BYTE Value) {
  if (alpha_ == Value) return;
  alpha_ = Value;
  SetLayeredAttribs();
}

void TGridDragWinEh::SetTransparentColor(TColor Value) {
  if (transparentColor_ == Value) return;
  transparentColor_ = Value;
  SetLayeredAttribs();
}

void TGridDragWinEh::SetLayeredAttribs() {
  if (GetComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  if (alpha_ == 255 && transparentColor_ == 0) {
    SetWindowLayered(this, false);  // repaints the window and its children
    return;
  }
  DWORD flags = 0;
  if (alpha_ != 255) flags |= LWA_ALPHA;
  if (transparentColor_ != 0) flags |= LWA_COLORKEY;
  SetWindowLayered(this, true);
  SetLayeredWindowAttributes(this, transparentColor_, alpha_, flags);
}

void TGridDragWinEh::BoundsChanged() {
  TWinControl::BoundsChanged();
  // The see-through parts follow the new size (anchored children have moved with it).
  if (transparentColor_ != 0) UpdateLayeredWindowMask(this);
}

void TGridDragWinEh::SetVisible(bool Value) {
  TWinControl::SetVisible(Value);
  // A top-level window shows and hides itself; it never takes the activation.
  if (Value)
    ShowWindow(this, SW_SHOWNA);
  else if (HandleAllocated())
    ShowWindow(this, SW_HIDE);
}

void TGridDragWinEh::MoveToFor(TControl* Control, const TPoint& Pos) {
  MoveToFor(Control, Pos, GetWidth(), GetHeight());
}

void TGridDragWinEh::MoveToFor(TControl* Control, const TPoint& Pos, int AWidth, int AHeight) {
  TPoint p = Control->ClientToScreen(Pos);
  SetBounds(p.X, p.Y, AWidth, AHeight);
}

void TGridDragWinEh::StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight) {
  TPoint p = Control->ClientToScreen(Pos);
  SetBounds(p.X, p.Y, AWidth, AHeight);
  SetVisible(true);
  SetWindowPos(this, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TGridDragWinEh::StartShow(TControl* Control, const TPoint& Pos, int AHeight) {
  StartShow(Control, Pos, GetWidth(), AHeight);
}

void TGridDragWinEh::TemporaryHide() { SetBounds(GetLeft(), GetTop(), 0, 0); }

// ---- the drag box ----

TGridDragBoxEh::~TGridDragBoxEh() {
  if (g_dragBox == this) g_dragBox = nullptr;
}

// ---- the move marker ----

TGridMoveLineEh::TGridMoveLineEh(TComponent* AOwner) : TGridDragWinEh(AOwner) {
  SetBounds(0, 0, kMarkerSize, kMarkerSize);
  color_ = clWhite;
  SetTransparentColor(clWhite);
  SetAlpha(255);
  auto make = [this](const MarkerShapeEh& d) {
    auto* s = new TShape(this);
    s->SetName(d.Name);
    s->SetBounds(d.Left, d.Top, d.Width, d.Height);
    s->SetAnchors(d.Anchors);
    s->GetPen()->SetColor(clRed);
    s->GetPen()->SetWidth(1);
    s->SetParent(this);
    return s;
  };
  for (const MarkerShapeEh& d : kVertShapes) vertShapes_.push_back(make(d));
  for (const MarkerShapeEh& d : kHorzShapes) horzShapes_.push_back(make(d));
  UpdateOrientationData();
}

TGridMoveLineEh::~TGridMoveLineEh() {
  if (g_moveLine == this) g_moveLine = nullptr;
}

void TGridMoveLineEh::UpdateOrientationData() {
  for (TShape* s : vertShapes_) s->SetVisible(vertical_);
  for (TShape* s : horzShapes_) s->SetVisible(!vertical_);
  UpdateLayeredWindowMask(this);
}

void TGridMoveLineEh::StartShow(TControl* Control, const TPoint& Pos, bool Vertical, int Length) {
  if (vertical_ != Vertical) {
    vertical_ = Vertical;
    UpdateOrientationData();
  }
  TPoint p(Pos.X + kMarkerDX, Pos.Y + kMarkerDY);
  if (Vertical)
    TGridDragWinEh::StartShow(Control, p, kMarkerSize, Length + 8);
  else
    TGridDragWinEh::StartShow(Control, p, Length + 8, kMarkerSize);
}

void TGridMoveLineEh::MoveToFor(TControl* Control, const TPoint& Pos) {
  TGridDragWinEh::MoveToFor(Control, TPoint(Pos.X + kMarkerDX, Pos.Y + kMarkerDY));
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
