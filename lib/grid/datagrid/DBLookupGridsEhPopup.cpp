// The lookup grid's mouse (choosing by press and drag, scrolling while the mouse is held above or
// below the rows) and the popup data grid: the drop-down window that never takes the focus,
// chooses the row under the mouse, closes on a click and is resized with its size grip.
#include "grid/datagrid/DBLookupGridsEh.h"

#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {
// A step at least this far apart, also when the mouse is far outside the rows.
constexpr int kMinScrollIntervalMs = 10;
}  // namespace

// ---- the lookup grid's mouse ----

void TDBLookupGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!PointOnRows(x, y)) {
    TCustomVAZideRu::MouseDown(button, shift, x, y);
    return;
  }
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  if (button != mbLeft) return;
  FSearchText.clear();
  if (!FPopupMode) {
    SetFocus();
    if (!Focused()) return;
  }
  if (!CanModify()) return;
  if (shift.Contains(ssDouble)) {
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.Y - GetTopDataOffset() == ActiveListRow()) DblClick();
    return;
  }
  FTracking = true;
  SetMouseCapture(true);
  if (y >= SpecRowTop()) SelectItemAt(x, y);
}

void TDBLookupGridEh::MouseMove(TShiftState shift, int x, int y) {
  if (!FTracking) {
    TCustomVAZideRu::MouseMove(shift, x, y);
    return;
  }
  SelectItemAt(x, y);
  FLastMouseY = y;
  TimerScroll();
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TDBLookupGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FTracking) {
    TCustomVAZideRu::MouseUp(button, shift, x, y);
    return;
  }
  StopTracking();
  if (y >= SpecRowTop()) SelectItemAt(x, y);
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TDBLookupGridEh::StopTracking() {
  FTracking = false;
  FScrollInterval = 0;
  KillTimer(kLookupScrollTimerId);
  // The capture is given back on every way out of the drag.
  if (GetMouseCapture()) SetMouseCapture(false);
}

void TDBLookupGridEh::TimerScroll() {
  int direction = 0, distance = 0;
  if (FLastMouseY < 0) {
    direction = -1;
    distance = -FLastMouseY;
  } else if (FLastMouseY >= GetClientHeight()) {
    direction = 1;
    distance = FLastMouseY - GetClientHeight() + 1;
  }
  if (direction == 0 || !FTracking) {
    FScrollInterval = 0;
    KillTimer(kLookupScrollTimerId);
    return;
  }
  TDataSet* ds = ListDataSet();
  if (!ds || !FListActive) return;
  const bool atBeginning = ds->GetBOF() || (ds->IsSequenced() && ds->GetRecNo() <= 1);
  if (direction < 0 && GetSpecRow()->GetVisible() && atBeginning) {
    SelectSpecRow();
  } else if (ds->MoveBy(direction) != 0) {
    SelectCurrent();
  }
  // Faster the farther out the mouse is, yet never a timer of 0 ms.
  FScrollInterval = std::max(kMinScrollIntervalMs, 200 - 15 * distance);
  SetTimer(kLookupScrollTimerId, UINT(FScrollInterval));
}

void TDBLookupGridEh::WMTimer(TWMTimer& message) {
  if (message.WParam != kLookupScrollTimerId) {
    TCustomVAZideRu::WMTimer(message);
    return;
  }
  TimerScroll();
}

// ---- the popup data grid ----

TPopupDataGridEh::TPopupDataGridEh(TComponent* aOwner) : TDBLookupGridEh(aOwner) {
  FPopupMode = true;
  FSizeGrip = new TSizeGripEh(this);
  FSizeGrip->SetTriangleWindow(true);
  FSizeGrip->SetParent(this);
  SetShowHint(true);
}

TPopupDataGridEh::~TPopupDataGridEh() {
  if (OnDestroying) {
    auto notify = std::move(OnDestroying);
    OnDestroying = nullptr;
    notify();
  }
}

void TPopupDataGridEh::CreateParams(TCreateParams& params) {
  TDBLookupGridEh::CreateParams(params);
  const DWORD bars = params.Style & (WS_VSCROLL | WS_HSCROLL);
  params.Style = WS_POPUP | WS_CLIPCHILDREN | bars;
  // A one-pixel frame: raised with Ctl3D (painted in PaintNonClient), a plain line without.
  params.Style |= WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WindowClass.Style = CS_SAVEBITS | CS_HREDRAW;
  params.WndParent = nullptr;
}

void TPopupDataGridEh::PaintNonClient(TCanvas* canvas) {
  if (!GetCtl3D()) {
    TDBLookupGridEh::PaintNonClient(canvas);
    return;
  }
  TRect r = Rect(0, 0, GetWidth(), GetHeight());
  canvas->DrawEdge(r, BDR_RAISEDOUTER, BF_RECT);
}

void TPopupDataGridEh::ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  if (!InState(csReading) && !InState(csDestroying)) {
    aWidth = std::max(aWidth, GetSystemMetrics(SM_CXVSCROLL));
    aHeight = std::max(aHeight, GetSystemMetrics(SM_CYVSCROLL));
  }
  TDBLookupGridEh::ApplyBounds(aLeft, aTop, aWidth, aHeight);
}

void TPopupDataGridEh::WMSize(TWMSize& message) {
  // Only a new outer size that the grid did not give itself is one the user chose: a scroll
  // bar that comes or goes changes the client area alone, and fitting whole rows is the grid's.
  // Decided before the base fits the rows, which sizes the window again from within.
  const TPoint size{GetWidth(), GetHeight()};
  const bool usersSize = (size.X != FLastSize.X || size.Y != FLastSize.Y) && !FittingRows();
  FLastSize = size;
  if (usersSize) FSizeChanged = true;
  TDBLookupGridEh::WMSize(message);
  if (FSizeGrip) FSizeGrip->UpdatePosition();
}

void TPopupDataGridEh::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case WM_ERASEBKGND:
      message.Result = 1;
      return;
    case WM_USER_SIZEGRIP:
      if (FSizeGrip) FSizeGrip->ChangePosition(TSizeGripChangePosition(message.WParam));
      return;
    case CM_CTL3DCHANGED:
      if (HandleAllocated()) RecreateWnd();
      return;
    default:
      break;
  }
  TDBLookupGridEh::Dispatch(message);
}

void TPopupDataGridEh::KeyDown(WORD& key, TShiftState shift) {
  FUserAction = true;
  auto done = Finally([&] { FUserAction = false; });
  TDBLookupGridEh::KeyDown(key, shift);
}

void TPopupDataGridEh::KeyValueChanged() {
  TDBLookupGridEh::KeyValueChanged();
  if (FUserAction && OnKeyValueChanged) OnKeyValueChanged(this);
}

void TPopupDataGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  FUserAction = true;
  auto done = Finally([&] { FUserAction = false; });
  FMouseDownInGrid = true;
  TDBLookupGridEh::MouseDown(button, shift, x, y);
}

void TPopupDataGridEh::MouseMove(TShiftState shift, int x, int y) {
  FUserAction = true;
  auto done = Finally([&] { FUserAction = false; });
  const bool buttonHeld = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
  // Hot tracking: the row under the mouse is the chosen one.
  if (!buttonHeld && !FTracking && !GetReadOnly() && PointOnRows(x, y)) SelectItemAt(x, y);
  TDBLookupGridEh::MouseMove(shift, x, y);
}

void TPopupDataGridEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool normal = GetGridState() == gsNormal;
  const bool pressedHere = FMouseDownInGrid;
  FMouseDownInGrid = false;
  TDBLookupGridEh::MouseUp(button, shift, x, y);
  if (!normal || !pressedHere || !OnMouseCloseUp) return;
  const bool outside = x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight();
  if (outside) {
    OnMouseCloseUp(this, false);
    return;
  }
  if (PointOnRows(x, y)) OnMouseCloseUp(this, true);
}
