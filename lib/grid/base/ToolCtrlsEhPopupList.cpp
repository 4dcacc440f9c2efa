// Popup list boxes of the library's drop-downs: the list that edits and grid columns open
// under their text, with its size grip, incremental search, hot tracking, images beside the
// items and special entries (TPopupListboxItemEh) that draw and act for themselves, and the
// recent-values list box with a scroll bar of its own that leaves room for the grip.
#include "grid/base/ToolCtrlsEh.h"

#include "classes/Strings.h"
#include "system/String.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {
// Milliseconds since the last typed character after which the search text starts over.
constexpr DWORD kSearchPauseMs = 2000;  // a longer pause starts a new search text
// Characters typed beyond this length no longer extend the search text.
constexpr int kMaxSearchLength = 32;
}  // namespace

// ---- the window of a drop-down ----

void ApplyPopupWindowParamsEh(TCreateParams& params, bool ctl3D) {
  // The list becomes a top-level popup rather than a child, so it can reach outside its owner's
  // form; WndParent is cleared for the same reason.
  params.Style &= ~(WS_CHILD | WS_BORDER);
  params.Style |= WS_POPUP;
  // The 2-pixel frame of the 3-D look is non-client space that PaintPopupBorderEh draws raised.
  params.ExStyle &= ~WS_EX_CLIENTEDGE;
  // A tool window is kept off the taskbar.
  params.ExStyle |= WS_EX_TOOLWINDOW;
  // Exactly one frame is used: the client edge for the 3-D look, or a thin border otherwise.
  if (ctl3D)
    params.ExStyle |= WS_EX_CLIENTEDGE;
  else
    params.Style |= WS_BORDER;
  // CS_SAVEBITS lets the system restore the screen under the popup when it closes, without
  // repainting the windows beneath it.
  params.WindowClass.Style |= CS_SAVEBITS;
  params.WndParent = nullptr;
}

void PaintPopupBorderEh(TCanvas* canvas, int width, int height) {
  TRect r = Rect(0, 0, width, height);
  canvas->DrawEdge(r, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
}

// ---- special entries ----

bool TPopupListboxItemEh::CanFocus(TPopupListboxEh*, int) { return true; }

// A base special item draws like an ordinary row; subclasses override this to draw themselves.
void TPopupListboxItemEh::DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) {
  sender->DefaultDrawItem(itemIndex, aRect, state);
}

void TPopupListboxItemEh::MouseUp(TPopupListboxEh* sender, int itemIndex, TPoint, TMouseButton, TShiftState,
                                  bool& isCloseListbox) {
  // The list closes after the release if CloseOnExecute agrees, and the base version always does.
  isCloseListbox = CloseOnExecute(sender, itemIndex);
}

bool TPopupListboxItemEh::CloseOnExecute(TPopupListboxEh*, int) { return true; }

TPopupListboxItemEh* PopupListboxItemEh() {
  // One shared instance can be the object of many rows; SpecialItem recognises it by dynamic_cast.
  static TPopupListboxItemEh shared;
  return &shared;
}

// ---- popup list box ----

TPopupListboxEh::TPopupListboxEh(TComponent* aOwner) : TCustomListBox(aOwner) {
  SetStyle(lbOwnerDrawFixed);
  FTabStop = false;
  FCtl3D = true;
  FParentCtl3D = false;
  FBorderWidth = 2;
  // KeyPress times its search pauses through this hook, so the clock can be replaced; it defaults
  // to GetTickCount.
  TickCount = [] { return GetTickCount(); };
  // The grip is a child of the list box. CreateWnd and WMSize keep it in place, and TMRUListboxEh
  // switches its shape.
  FSizeGrip = new TSizeGripEh(this);
  FSizeGrip->SetTriangleWindow(true);
  FSizeGrip->SetParent(this);
}

TPopupListboxEh::~TPopupListboxEh() = default;

void TPopupListboxEh::CreateParams(TCreateParams& params) {
  TCustomListBox::CreateParams(params);
  ApplyPopupWindowParamsEh(params, FCtl3D);
  // WS_CLIPCHILDREN keeps the list's painting off the grip and the scroll bar.
  params.Style |= WS_CLIPCHILDREN;
  params.ExStyle |= WS_EX_TOPMOST;
}

void TPopupListboxEh::CreateWnd() {
  TCustomListBox::CreateWnd();
  FSizeGrip->UpdatePosition();
}

void TPopupListboxEh::PaintNonClient(TCanvas* canvas) {
  if (FCtl3D)
    PaintPopupBorderEh(canvas, FWidth, FHeight);
  else
    TCustomListBox::PaintNonClient(canvas);
}

void TPopupListboxEh::DrawBorder() {
  if (HandleAllocated()) InvalidateRect(nullptr, false);
}

// Measures the font on a temporary canvas, so ApplyBounds has a row height even before the item
// height is set.
int TPopupListboxEh::GetTextHeight() const {
  TCanvas c;
  c.GetFont()->Assign(GetFont());
  return c.GetTextMetrics().tmHeight;
}

// The height snaps to whole rows plus the border. With rows 16 high and a border of 4, a request
// of 100 gives 6 rows and height 100, and 90 gives 5 rows and height 84; there is never less than
// one row.
void TPopupListboxEh::ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  if (!GetComponentState().Contains(csLoading)) {
    aWidth = std::max(aWidth, GetSystemMetrics(SM_CXVSCROLL));
    aHeight = std::max(aHeight, GetSystemMetrics(SM_CYVSCROLL));
  }
  int itemHeight = GetItemHeight();
  if (itemHeight <= 0) itemHeight = GetTextHeight();
  const int border = GetBorderSize();
  if (itemHeight > 0) {
    FRowCount = std::max(1, (aHeight - border) / itemHeight);
    aHeight = FRowCount * itemHeight + border;
  }
  TCustomListBox::ApplyBounds(aLeft, aTop, aWidth, aHeight);
}

void TPopupListboxEh::SetRowCount(int rows) {
  // SetHeight ends in ApplyBounds, which recomputes FRowCount from the clamped height.
  SetHeight(std::clamp(rows, 1, kMaxLineCount) * GetItemHeight() + GetBorderSize());
}

void TPopupListboxEh::InvalidateIndex(int index) {
  // A negative index, such as no hot row, has nothing to repaint.
  if (index < 0) return;
  TRect r = ItemRect(index);
  InvalidateRect(&r, false);
}

void TPopupListboxEh::SetImageList(TCustomImageList* value) {
  if (FImageList == value) return;
  FImageList = value;
  Invalidate();
}

void TPopupListboxEh::SetExtItems(TStrings* value) {
  FExtItems = value;
  // Non-null ExtItems switch to virtual owner draw, and null switches back to fixed. SyncExtItems
  // does nothing for null.
  SetStyle(value ? lbVirtualOwnerDraw : lbOwnerDrawFixed);
  SyncExtItems();
}

void TPopupListboxEh::SyncExtItems() {
  if (!FExtItems) return;
  // The platform's list box keeps its own rows; in virtual mode they mirror ExtItems and the
  // texts and objects are read back through the data hooks when drawing.
  TStrings* items = GetItems();
  // BeginUpdate and EndUpdate keep the box from repainting for every row copied.
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < FExtItems->GetCount(); ++i) {
    String s;
    TObject* o = nullptr;
    SelfOnGetData(i, s);
    SelfOnGetDataObject(i, o);
    items->AddObject(s, o);
  }
  items->EndUpdate();
}

void TPopupListboxEh::SelfOnGetData(int index, String& data) {
  // An index out of range, or no ExtItems, leaves data as it was.
  if (FExtItems && index >= 0 && index < FExtItems->GetCount()) data = FExtItems->Get(index);
}

void TPopupListboxEh::SelfOnGetDataObject(int index, TObject*& dataObject) {
  if (FExtItems && index >= 0 && index < FExtItems->GetCount()) dataObject = FExtItems->GetObject(index);
}

TPopupListboxItemEh* TPopupListboxEh::SpecialItem(int index) const {
  // A row is special only when FUseItemObjects is set and its object is a TPopupListboxItemEh. The
  // object comes from ExtItems when that list has the index, and from the box's own rows
  // otherwise.
  if (!FUseItemObjects || index < 0 || index >= GetCount()) return nullptr;
  TObject* o = nullptr;
  if (FExtItems && index < FExtItems->GetCount())
    o = FExtItems->GetObject(index);
  else
    o = GetItems()->GetObject(index);
  return dynamic_cast<TPopupListboxItemEh*>(o);
}

int TPopupListboxEh::ItemAndPosAt(int x, int y, TPoint& inItemPos) const {
  // When no row is hit, the result is -1 and inItemPos is left unchanged.
  int i = ItemAtPos(TPoint(x, y), true);
  if (i >= 0) {
    TRect r = ItemRect(i);
    inItemPos = TPoint(x - r.Left, y - r.Top);
  }
  return i;
}

void TPopupListboxEh::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  // The box never takes the focus, yet its current item is drawn as the focused one: the
  // user's keys reach it through the edit that owns it.
  if (index == GetItemIndex()) state.Include(odFocused);
  TPopupListboxItemEh* special = SpecialItem(index);
  if (!special) {
    DefaultDrawItem(index, rect, state);
    return;
  }
  // A special item that cannot take the focus is drawn without the focus look.
  if (!special->CanFocus(this, index)) state.Exclude(odFocused);
  special->DrawItem(this, index, rect, state);
}

void TPopupListboxEh::DefaultDrawItem(int index, TRect rect, TOwnerDrawState state) {
  String text;
  if (FExtItems)
    SelfOnGetData(index, text);
  else if (index >= 0 && index < GetCount())
    text = GetItems()->Get(index);
  // There are three paths: the list box's own drawing for plain rows, a fill plus text 2 pixels in
  // for ExtItems, or an image box beside the text.
  if (!FImageList) {
    if (!FExtItems) {
      TCustomListBox::DrawItem(index, rect, state);
    } else {
      GetCanvas()->FillRect(rect);
      GetCanvas()->TextRect(rect, rect.Left + 2, rect.Top, text);
    }
    // The focus rectangle is added only while the box itself lacks the focus.
    if (state.Contains(odFocused) && !Focused()) GetCanvas()->DrawFocusRect(rect);
    return;
  }
  TCanvas* c = GetCanvas();
  const bool rtl = UseRightToLeftAlignment();
  const bool selected = state.Contains(odSelected);
  // The image box is the image width plus 4, and the text starts one pixel beyond it: a 16-pixel
  // image gives a 20-pixel box and text from 21. Right-to-left mirrors both.
  const int imageBox = FImageList->GetWidth() + 4;
  TRect imageRect = rect, textRect = rect;
  if (rtl) {
    imageRect.Left = rect.Right - imageBox;
    textRect.Right = rect.Right - (FImageList->GetWidth() + 5);
  } else {
    imageRect.Right = rect.Left + imageBox;
    textRect.Left = rect.Left + FImageList->GetWidth() + 5;
  }
  // The image box keeps the window colour; the selection covers the text part only.
  c->GetBrush()->SetColor(FColor);
  c->FillRect(imageRect);
  int imageIndex = index;
  // The image index defaults to the row index. The handler may change it and receives the owner as
  // its sender.
  if (OnGetImageIndex) OnGetImageIndex(GetOwner(), index, imageIndex);
  DrawImage(c, imageRect, FImageList, imageIndex, selected);
  c->GetBrush()->SetColor(selected ? clHighlight : FColor);
  c->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
  c->FillRect(textRect);
  const int textWidth = c->TextWidth(text);
  const int x = rtl ? textRect.Right - textWidth - 2 : textRect.Left + 2;
  c->TextRect(textRect, x, textRect.Top, text);
  if (state.Contains(odFocused)) c->DrawFocusRect(textRect);
}

void TPopupListboxEh::KeyPress(Char& key) {
  const int current = GetItemIndex();
  // A special item at the current row sees the key first and may change whether the list closes.
  if (TPopupListboxItemEh* special = SpecialItem(current)) {
    bool close = FIsClose;
    special->KeyPress(this, current, key, TShiftState(), close);
    FIsClose = close;
  }
  TCustomListBox::KeyPress(key);
  // Backspace and Escape reset the search; other control characters are ignored.
  if (key == Char(8) || key == Char(27)) {
    FSearchText.clear();
    return;
  }
  if (key.unicode() < 32) return;
  const DWORD now = TickCount ? TickCount() : GetTickCount();
  // DWORD subtraction stays right across a tick-count wrap. Typing a then b within 2 s searches
  // "ab", while b after a 3 s pause searches "b".
  if (now - FSearchTime > kSearchPauseMs) FSearchText.clear();
  FSearchTime = now;
  if (FSearchText.length() < kMaxSearchLength) FSearchText += key;
  // Like the list box's select-string from the whole list: the first item that starts with
  // the text, letter case ignored.
  for (int i = 0; i < GetCount(); ++i) {
    String s;
    if (FExtItems)
      SelfOnGetData(i, s);
    else
      s = GetItems()->Get(i);
    if (AnsiCompareText(Copy(s, 1, FSearchText.length()), FSearchText) == 0) {
      SetItemIndex(i);
      break;
    }
  }
  // The key is consumed, so the list box's own character handling does not run on it.
  key = Char(0);
}

void TPopupListboxEh::MouseMove(TShiftState shift, int x, int y) {
  const TPoint pt(x, y);
  const bool buttonHeld = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
  // Hot tracking runs only with no button held and only when the point has really moved. The
  // selection follows the pointer, and the old and new hot rows are repainted.
  if (!buttonHeld && !(pt == FMousePos)) {
    FMousePos = pt;
    int i = ItemAtPos(pt, true);
    if (i >= 0 && i != GetItemIndex()) SetItemIndex(i);
    if (i != FHotItemIndex) {
      InvalidateIndex(FHotItemIndex);
      FHotItemIndex = i;
      InvalidateIndex(FHotItemIndex);
    }
  }
  TPoint inItem;
  int i = ItemAndPosAt(x, y, inItem);
  // A special row under the pointer gets every move, with the position inside that row.
  if (TPopupListboxItemEh* special = SpecialItem(i)) special->MouseMove(this, i, inItem, shift);
  TCustomListBox::MouseMove(shift, x, y);
}

void TPopupListboxEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Each press and release starts with FIsClose true, so a special item must clear it to keep the
  // list open.
  FIsClose = true;
  if (PtInRect(GetClientRect(), TPoint(x, y))) FMouseDownInside = true;
  TPoint inItem;
  int i = ItemAndPosAt(x, y, inItem);
  if (TPopupListboxItemEh* special = SpecialItem(i)) special->MouseDown(this, i, inItem, button, shift);
  TCustomListBox::MouseDown(button, shift, x, y);
}

void TPopupListboxEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FIsClose = true;
  TPoint inItem;
  int i = ItemAndPosAt(x, y, inItem);
  if (TPopupListboxItemEh* special = SpecialItem(i)) {
    bool close = FIsClose;
    special->MouseUp(this, i, inItem, button, shift, close);
    FIsClose = close;
  }
  TCustomListBox::MouseUp(button, shift, x, y);
}

bool TPopupListboxEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  if (TCustomListBox::DoMouseWheelDown(shift, mousePos)) return true;
  // When the base does not handle the wheel, the list scrolls one row.
  SetTopIndex(GetTopIndex() + 1);
  return true;
}

bool TPopupListboxEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (TCustomListBox::DoMouseWheelUp(shift, mousePos)) return true;
  SetTopIndex(GetTopIndex() - 1);
  return true;
}

void TPopupListboxEh::Dispatch(TMessage& message) {
  if (message.Msg == WM_USER_SIZEGRIP) {
    CMSetSizeGripChangePosition(message);
    return;
  }
  TCustomListBox::Dispatch(message);
}

void TPopupListboxEh::CMSetSizeGripChangePosition(TMessage& message) {
  // WParam carries the new corner for the grip.
  FSizeGrip->ChangePosition(TSizeGripChangePosition(message.WParam));
}

void TPopupListboxEh::WMSize(TWMSize& message) {
  TCustomListBox::WMSize(message);
  FSizeGrip->UpdatePosition();
  FSizeChanged = true;
}

void TPopupListboxEh::CMMouseEnter(TMessage& message) {
  TCustomListBox::CMMouseEnter(message);
  InvalidateIndex(GetItemIndex());
}

void TPopupListboxEh::CMMouseLeave(TMessage& message) {
  TCustomListBox::CMMouseLeave(message);
  InvalidateIndex(GetItemIndex());
}

void TPopupListboxEh::CMCtl3DChanged(TMessage& message) {
  TCustomListBox::CMCtl3DChanged(message);
  // The border width follows Ctl3D, and the window is recreated so that CreateParams applies the
  // new frame style.
  FBorderWidth = FCtl3D ? 2 : 0;
  RecreateWnd();
}

// ---- recent-values list box ----

TMRUListboxEh::TMRUListboxEh(TComponent* aOwner) : TPopupListboxEh(aOwner) {
  // The box draws its own vertical bar, hidden until needed; CreateParams removes the list's
  // native scroll bars.
  FScrollBar = new TScrollBar(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetTabStop(false);
  FScrollBar->SetVisible(false);
  FScrollBar->SetParent(this);
  FScrollBar->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
    // The bar's notification reaches the list box as its own vertical scroll.
    Perform(WM_VSCROLL, MAKEWPARAM(int(code), pos), 0);
    UpdateScrollBarPos();
  };
}

TMRUListboxEh::~TMRUListboxEh() = default;

void TMRUListboxEh::CreateParams(TCreateParams& params) {
  TPopupListboxEh::CreateParams(params);
  params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
}

void TMRUListboxEh::CreateWnd() {
  TPopupListboxEh::CreateWnd();
  UpdateScrollBar();
}

// The bar runs down the right client edge, shortened by the grip's height at whichever right
// corner the grip sits in.
TRect TMRUListboxEh::ScrollBarBounds() const {
  TRect cr = GetClientRect();
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  TRect r = Rect(cr.Right - w, 0, cr.Right, cr.Bottom);
  switch (FSizeGrip->GetPosition()) {
    case sgpTopRight: r.Top = FSizeGrip->GetHeight(); break;
    case sgpBottomRight: r.Bottom = cr.Bottom - FSizeGrip->GetHeight(); break;
    default: break;
  }
  return r;
}

void TMRUListboxEh::UpdateScrollBar() {
  // FUpdating stops re-entry when moving the bar or changing its range sets off size or item
  // notifications that call back here.
  if (FUpdating || !FScrollBar) return;
  FUpdating = true;
  UpdateScrollBarPos();
  const int itemHeight = GetItemHeight();
  const int visibleRows = itemHeight > 0 ? GetClientHeight() / itemHeight : 0;
  const bool gripOnRight = FSizeGrip->GetPosition() == sgpTopRight || FSizeGrip->GetPosition() == sgpBottomRight;
  // The bar shows only when there are more items than whole visible rows: a client 100 high with
  // 16-pixel rows shows 6, so 7 items bring the bar.
  if (GetCount() > 0 && GetCount() > visibleRows) {
    FScrollBar->SetPageSize(0);
    // The range covers every item index with the thumb at the top row; the page size is zeroed
    // first and set to the visible rows afterwards.
    FScrollBar->SetParams(GetTopIndex(), 0, GetCount() - 1);
    FScrollBar->SetPageSize(std::max(1, visibleRows));
    FScrollBar->SetVisible(true);
    // Beside the bar the grip fills its square corner.
    FSizeGrip->SetTriangleWindow(!gripOnRight);
  } else {
    FScrollBar->SetVisible(false);
    // Without the bar, the grip goes back to its triangle shape.
    FSizeGrip->SetTriangleWindow(true);
  }
  FUpdating = false;
}

void TMRUListboxEh::UpdateScrollBarPos() {
  if (FScrollBar) FScrollBar->SetBoundsRect(ScrollBarBounds());
}

void TMRUListboxEh::WMSize(TWMSize& message) {
  TPopupListboxEh::WMSize(message);
  // Size, item and wheel changes all alter the visible rows or the top row, so each one refreshes
  // the bar.
  UpdateScrollBar();
}

void TMRUListboxEh::ItemsChanged() {
  TPopupListboxEh::ItemsChanged();
  UpdateScrollBar();
}

bool TMRUListboxEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool r = TPopupListboxEh::DoMouseWheelDown(shift, mousePos);
  UpdateScrollBar();
  return r;
}

bool TMRUListboxEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool r = TPopupListboxEh::DoMouseWheelUp(shift, mousePos);
  UpdateScrollBar();
  return r;
}
