// Popup list boxes of the library's drop-downs: the list that edits and grid columns open
// under their text, with its size grip, incremental search, hot tracking, images beside the
// items and special entries (TPopupListboxItemEh) that draw and act for themselves, and the
// recent-values list box with a scroll bar of its own that leaves room for the grip.
#include "classes/Strings.h"
#include "grid/ToolCtrlsEh.h"
#include "system/String.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {
// A key pressed more than this many milliseconds after the previous one starts a new search text.
constexpr DWORD kSearchPauseMs = 2000;  // a longer pause starts a new search text
// Once the search text reaches this length, further keys still search, but with the text
// unchanged.
constexpr int kMaxSearchLength = 32;
}  // namespace

// ---- the window of a drop-down ----

void ApplyPopupWindowParamsEh(TCreateParams& Params, bool Ctl3D) {
  // Turns the window into an unowned top-level popup, with WndParent set to null. The tool-window
  // style gives it no taskbar button.
  Params.Style &= ~(WS_CHILD | WS_BORDER);
  Params.Style |= WS_POPUP;
  // The 2-pixel frame of the 3-D look is non-client space that PaintPopupBorderEh draws raised.
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (Ctl3D)
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  else
    Params.Style |= WS_BORDER;
  // CS_SAVEBITS has the system save the screen under the popup, so closing it need not repaint
  // what lay beneath.
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

// Draws a raised double edge around the whole window, starting at 0,0.
void PaintPopupBorderEh(TCanvas* Canvas, int Width, int Height) {
  TRect r = Rect(0, 0, Width, Height);
  Canvas->DrawEdge(r, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
}

// ---- special entries ----

bool TPopupListboxItemEh::CanFocus(TPopupListboxEh*, int) { return true; }

// By default a special entry draws like an ordinary item.
void TPopupListboxItemEh::DrawItem(TPopupListboxEh* Sender, int ItemIndex, TRect ARect, TOwnerDrawState State) {
  Sender->DefaultDrawItem(ItemIndex, ARect, State);
}

// The list closes when CloseOnExecute says so, and the base version always says yes.
void TPopupListboxItemEh::MouseUp(TPopupListboxEh* Sender, int ItemIndex, TPoint, TMouseButton, TShiftState,
                                  bool& IsCloseListbox) {
  IsCloseListbox = CloseOnExecute(Sender, ItemIndex);
}

bool TPopupListboxItemEh::CloseOnExecute(TPopupListboxEh*, int) { return true; }

// One shared instance that any number of items can use as their object.
TPopupListboxItemEh* PopupListboxItemEh() {
  static TPopupListboxItemEh shared;
  return &shared;
}

// ---- popup list box ----

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner) : TCustomListBox(AOwner) {
  // Owner draw routes every row through DrawItem. TickCount is the clock used by incremental
  // search; KeyPress falls back to GetTickCount when it is empty.
  SetStyle(lbOwnerDrawFixed);
  tabStop_ = false;
  ctl3D_ = true;
  parentCtl3D_ = false;
  borderWidth_ = 2;
  TickCount = [] { return GetTickCount(); };
  sizeGrip_ = new TSizeGripEh(this);
  sizeGrip_->SetTriangleWindow(true);
  sizeGrip_->SetParent(this);
}

TPopupListboxEh::~TPopupListboxEh() = default;

void TPopupListboxEh::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  ApplyPopupWindowParamsEh(Params, ctl3D_);
  // WS_CLIPCHILDREN keeps the list's own painting off its child windows, such as the size grip.
  // WS_EX_TOPMOST keeps the popup above other windows.
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_TOPMOST;
}

void TPopupListboxEh::CreateWnd() {
  TCustomListBox::CreateWnd();
  sizeGrip_->UpdatePosition();
}

void TPopupListboxEh::PaintNonClient(TCanvas* Canvas) {
  if (ctl3D_)
    PaintPopupBorderEh(Canvas, width_, height_);
  else
    TCustomListBox::PaintNonClient(Canvas);
}

// Repaints the whole window without erasing it; before the handle exists this does nothing.
void TPopupListboxEh::DrawBorder() {
  if (HandleAllocated()) InvalidateRect(nullptr, false);
}

// Measures the text on a scratch canvas that carries the list's font.
int TPopupListboxEh::GetTextHeight() const {
  TCanvas c;
  c.GetFont()->Assign(GetFont());
  return c.GetTextMetrics().tmHeight;
}

// Snaps the height to whole rows plus the border. Example: with 16-pixel rows and a 4-pixel
// border, a request of 90 gives (86 / 16) = 5 rows and a height of 84. There is always at least
// one row. Except while loading, the size is also kept at least one scroll-bar width and height.
void TPopupListboxEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!GetComponentState().Contains(csLoading)) {
    AWidth = std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL));
    AHeight = std::max(AHeight, GetSystemMetrics(SM_CYVSCROLL));
  }
  int itemHeight = GetItemHeight();
  if (itemHeight <= 0) itemHeight = GetTextHeight();
  const int border = GetBorderSize();
  if (itemHeight > 0) {
    rowCount_ = std::max(1, (AHeight - border) / itemHeight);
    AHeight = rowCount_ * itemHeight + border;
  }
  TCustomListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Row counts below 1 are treated as 1.
void TPopupListboxEh::SetRowCount(int Rows) {
  SetHeight(std::max(1, Rows) * GetItemHeight() + GetBorderSize());
}

// A negative index, meaning no item, is ignored.
void TPopupListboxEh::InvalidateIndex(int Index) {
  if (Index < 0) return;
  TRect r = ItemRect(Index);
  InvalidateRect(&r, false);
}

void TPopupListboxEh::SetImageList(TCustomImageList* Value) {
  if (imageList_ == Value) return;
  imageList_ = Value;
  Invalidate();
}

// A non-null list switches to virtual owner draw, with the rows mirrored from Value. Null switches
// back to fixed owner draw.
void TPopupListboxEh::SetExtItems(TStrings* Value) {
  extItems_ = Value;
  SetStyle(Value ? lbVirtualOwnerDraw : lbOwnerDrawFixed);
  SyncExtItems();
}

void TPopupListboxEh::SyncExtItems() {
  if (!extItems_) return;
  // The platform's list box keeps its own rows; in virtual mode they mirror ExtItems and the
  // texts and objects are read back through the data hooks when drawing.
  TStrings* items = GetItems();
  // The rebuild is batched, and rows are copied in ExtItems order with their text and object.
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < extItems_->GetCount(); ++i) {
    String s;
    TObject* o = nullptr;
    SelfOnGetData(i, s);
    SelfOnGetDataObject(i, o);
    items->AddObject(s, o);
  }
  items->EndUpdate();
}

void TPopupListboxEh::SelfOnGetData(int Index, String& Data) {
  // Out-of-range indexes leave Data untouched, so callers pass in an empty string.
  if (extItems_ && Index >= 0 && Index < extItems_->GetCount()) Data = extItems_->Get(Index);
}

void TPopupListboxEh::SelfOnGetDataObject(int Index, TObject*& DataObject) {
  if (extItems_ && Index >= 0 && Index < extItems_->GetCount()) DataObject = extItems_->GetObject(Index);
}

TPopupListboxItemEh* TPopupListboxEh::SpecialItem(int Index) const {
  // Special entries only exist when useItemObjects_ is set. The object comes from ExtItems while
  // the index lies within it, and from the list's own rows otherwise. Any other object type yields
  // nullptr.
  if (!useItemObjects_ || Index < 0 || Index >= GetCount()) return nullptr;
  TObject* o = nullptr;
  if (extItems_ && Index < extItems_->GetCount())
    o = extItems_->GetObject(Index);
  else
    o = GetItems()->GetObject(Index);
  return dynamic_cast<TPopupListboxItemEh*>(o);
}

int TPopupListboxEh::ItemAndPosAt(int X, int Y, TPoint& InItemPos) const {
  // Points outside every row give -1 and leave InItemPos unchanged. On a hit, InItemPos is
  // relative to the row's top-left corner.
  int i = ItemAtPos(TPoint(X, Y), true);
  if (i >= 0) {
    TRect r = ItemRect(i);
    InItemPos = TPoint(X - r.Left, Y - r.Top);
  }
  return i;
}

void TPopupListboxEh::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // The box never takes the focus, yet its current item is drawn as the focused one: the
  // user's keys reach it through the edit that owns it.
  if (Index == GetItemIndex()) State.Include(odFocused);
  TPopupListboxItemEh* special = SpecialItem(Index);
  if (!special) {
    DefaultDrawItem(Index, Rect, State);
    return;
  }
  // A special entry that cannot take focus never shows the focus rectangle.
  if (!special->CanFocus(this, Index)) State.Exclude(odFocused);
  special->DrawItem(this, Index, Rect, State);
}

void TPopupListboxEh::DefaultDrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  String text;
  if (extItems_)
    SelfOnGetData(Index, text);
  else if (Index >= 0 && Index < GetCount())
    text = GetItems()->Get(Index);
  if (!imageList_) {
    if (!extItems_) {
      TCustomListBox::DrawItem(Index, Rect, State);
    } else {
      Canvas()->FillRect(Rect);
      Canvas()->TextRect(Rect, Rect.Left + 2, Rect.Top, text);
    }
    // Without images, the focus rectangle is added only while the window itself is not focused.
    if (State.Contains(odFocused) && !Focused()) Canvas()->DrawFocusRect(Rect);
    return;
  }
  TCanvas* c = Canvas();
  const bool rtl = UseRightToLeftAlignment();
  const bool selected = State.Contains(odSelected);
  // The image box is 4 pixels wider than the image, and the text starts one pixel beyond it.
  // Example: with 16-pixel images and Left 0, the image spans 0..20 and the text starts at 21.
  // Right-to-left layout mirrors this.
  const int imageBox = imageList_->GetWidth() + 4;
  TRect imageRect = Rect, textRect = Rect;
  if (rtl) {
    imageRect.Left = Rect.Right - imageBox;
    textRect.Right = Rect.Right - (imageList_->GetWidth() + 5);
  } else {
    imageRect.Right = Rect.Left + imageBox;
    textRect.Left = Rect.Left + imageList_->GetWidth() + 5;
  }
  // The image box keeps the window colour; the selection covers the text part only.
  c->GetBrush()->SetColor(color_);
  c->FillRect(imageRect);
  int imageIndex = Index;
  // The handler may replace the image index, which defaults to the item's own index.
  if (OnGetImageIndex) OnGetImageIndex(GetOwner(), Index, imageIndex);
  DrawImage(c, imageRect, imageList_, imageIndex, selected);
  c->GetBrush()->SetColor(selected ? clHighlight : color_);
  c->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
  c->FillRect(textRect);
  const int textWidth = c->TextWidth(text);
  // Text starts 2 pixels from the leading edge; in right-to-left layout it is right-aligned using
  // its measured width.
  const int x = rtl ? textRect.Right - textWidth - 2 : textRect.Left + 2;
  c->TextRect(textRect, x, textRect.Top, text);
  if (State.Contains(odFocused)) c->DrawFocusRect(textRect);
}

void TPopupListboxEh::KeyPress(Char& Key) {
  const int current = GetItemIndex();
  // A special current entry sees the key first and may change whether the list closes.
  if (TPopupListboxItemEh* special = SpecialItem(current)) {
    bool close = isClose_;
    special->KeyPress(this, current, Key, TShiftState(), close);
    isClose_ = close;
  }
  TCustomListBox::KeyPress(Key);
  // Backspace and Escape reset the search, and other control characters are ignored.
  if (Key == Char(8) || Key == Char(27)) {
    searchText_.clear();
    return;
  }
  if (Key.unicode() < 32) return;
  const DWORD now = TickCount ? TickCount() : GetTickCount();
  // Unsigned subtraction keeps the pause correct when the tick count wraps.
  if (now - searchTime_ > kSearchPauseMs) searchText_.clear();
  searchTime_ = now;
  if (searchText_.length() < kMaxSearchLength) searchText_ += Key;
  // Like the list box's select-string from the whole list: the first item that starts with
  // the text, letter case ignored.
  for (int i = 0; i < GetCount(); ++i) {
    String s;
    if (extItems_)
      SelfOnGetData(i, s);
    else
      s = GetItems()->Get(i);
    if (AnsiCompareText(Copy(s, 1, searchText_.length()), searchText_) == 0) {
      SetItemIndex(i);
      break;
    }
  }
  // The key is consumed after the search, whether or not an item matched.
  Key = Char(0);
}

void TPopupListboxEh::MouseMove(TShiftState Shift, int X, int Y) {
  const TPoint pt(X, Y);
  const bool buttonHeld = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  // Hot tracking only runs with no button held and only when the pointer has really moved. The row
  // under it becomes both current and hot, and the old and new hot rows are repainted.
  if (!buttonHeld && !(pt == mousePos_)) {
    mousePos_ = pt;
    int i = ItemAtPos(pt, true);
    if (i >= 0 && i != GetItemIndex()) SetItemIndex(i);
    if (i != hotItemIndex_) {
      InvalidateIndex(hotItemIndex_);
      hotItemIndex_ = i;
      InvalidateIndex(hotItemIndex_);
    }
  }
  TPoint inItem;
  int i = ItemAndPosAt(X, Y, inItem);
  // The special entry under the pointer receives every move, with coordinates relative to its row.
  if (TPopupListboxItemEh* special = SpecialItem(i)) special->MouseMove(this, i, inItem, Shift);
  TCustomListBox::MouseMove(Shift, X, Y);
}

void TPopupListboxEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Each press starts out closing the list; mouseDownInside_ is only ever set here, never cleared.
  isClose_ = true;
  if (PtInRect(GetClientRect(), TPoint(X, Y))) mouseDownInside_ = true;
  TPoint inItem;
  int i = ItemAndPosAt(X, Y, inItem);
  if (TPopupListboxItemEh* special = SpecialItem(i)) special->MouseDown(this, i, inItem, Button, Shift);
  TCustomListBox::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  isClose_ = true;
  TPoint inItem;
  int i = ItemAndPosAt(X, Y, inItem);
  // A special entry can keep the list open by clearing the flag.
  if (TPopupListboxItemEh* special = SpecialItem(i)) {
    bool close = isClose_;
    special->MouseUp(this, i, inItem, Button, Shift, close);
    isClose_ = close;
  }
  TCustomListBox::MouseUp(Button, Shift, X, Y);
}

bool TPopupListboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // When the base class does not handle the wheel, the list scrolls one row.
  if (TCustomListBox::DoMouseWheelDown(Shift, MousePos)) return true;
  SetTopIndex(GetTopIndex() + 1);
  return true;
}

bool TPopupListboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomListBox::DoMouseWheelUp(Shift, MousePos)) return true;
  SetTopIndex(GetTopIndex() - 1);
  return true;
}

void TPopupListboxEh::Dispatch(TMessage& Message) {
  // WParam carries the grip's new corner as a TSizeGripChangePosition.
  if (Message.Msg == WM_USER_SIZEGRIP) {
    CMSetSizeGripChangePosition(Message);
    return;
  }
  TCustomListBox::Dispatch(Message);
}

void TPopupListboxEh::CMSetSizeGripChangePosition(TMessage& Message) {
  sizeGrip_->ChangePosition(TSizeGripChangePosition(Message.WParam));
}

void TPopupListboxEh::WMSize(TWMSize& Message) {
  // After a resize, the grip follows the new client edges and sizeChanged_ records the change.
  TCustomListBox::WMSize(Message);
  sizeGrip_->UpdatePosition();
  sizeChanged_ = true;
}

void TPopupListboxEh::CMMouseEnter(TMessage& Message) {
  TCustomListBox::CMMouseEnter(Message);
  // The current row is repainted on entering and leaving.
  InvalidateIndex(GetItemIndex());
}

void TPopupListboxEh::CMMouseLeave(TMessage& Message) {
  TCustomListBox::CMMouseLeave(Message);
  InvalidateIndex(GetItemIndex());
}

void TPopupListboxEh::CMCtl3DChanged(TMessage& Message) {
  TCustomListBox::CMCtl3DChanged(Message);
  // The frame style is chosen at window creation, so the border width is updated and the window
  // recreated.
  borderWidth_ = ctl3D_ ? 2 : 0;
  RecreateWnd();
}

// ---- recent-values list box ----

TMRUListboxEh::TMRUListboxEh(TComponent* AOwner) : TPopupListboxEh(AOwner) {
  // The child scroll bar stays hidden until the rows outgrow the window.
  scrollBar_ = new TScrollBar(this);
  scrollBar_->SetKind(sbVertical);
  scrollBar_->SetTabStop(false);
  scrollBar_->SetVisible(false);
  scrollBar_->SetParent(this);
  scrollBar_->OnScroll = [this](TObject*, TScrollCode Code, int& Pos) {
    // The bar's notification reaches the list box as its own vertical scroll.
    Perform(WM_VSCROLL, MAKEWPARAM(int(Code), Pos), 0);
    UpdateScrollBarPos();
  };
}

TMRUListboxEh::~TMRUListboxEh() = default;

void TMRUListboxEh::CreateParams(TCreateParams& Params) {
  TPopupListboxEh::CreateParams(Params);
  // The platform scroll bars are removed, leaving the child bar in their place.
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
}

void TMRUListboxEh::CreateWnd() {
  TPopupListboxEh::CreateWnd();
  UpdateScrollBar();
}

// The bar runs down the right edge and is shortened by the grip's height at the grip's corner.
// Example: with a client height of 200 and a 14-pixel grip at the bottom right, the bar spans
// 0..186.
TRect TMRUListboxEh::ScrollBarBounds() const {
  TRect cr = GetClientRect();
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  TRect r = Rect(cr.Right - w, 0, cr.Right, cr.Bottom);
  switch (sizeGrip_->GetPosition()) {
    case sgpTopRight: r.Top = sizeGrip_->GetHeight(); break;
    case sgpBottomRight: r.Bottom = cr.Bottom - sizeGrip_->GetHeight(); break;
    default: break;
  }
  return r;
}

void TMRUListboxEh::UpdateScrollBar() {
  // updating_ makes nested calls during an update return at once.
  if (updating_ || !scrollBar_) return;
  updating_ = true;
  UpdateScrollBarPos();
  const int itemHeight = GetItemHeight();
  const int visibleRows = itemHeight > 0 ? GetClientHeight() / itemHeight : 0;
  const bool gripOnRight = sizeGrip_->GetPosition() == sgpTopRight || sizeGrip_->GetPosition() == sgpBottomRight;
  // Example: with 16-pixel rows and an 80-pixel client, 5 rows fit, so 8 items give a range of
  // 0..7 with page 5. A zero row height counts as no visible rows.
  if (GetCount() > 0 && GetCount() > visibleRows) {
    scrollBar_->SetPageSize(0);
    scrollBar_->SetParams(GetTopIndex(), 0, GetCount() - 1);
    scrollBar_->SetPageSize(std::max(1, visibleRows));
    scrollBar_->SetVisible(true);
    // Beside the bar the grip fills its square corner.
    sizeGrip_->SetTriangleWindow(!gripOnRight);
  } else {
    scrollBar_->SetVisible(false);
    // When the bar is hidden, the grip goes back to its triangle.
    sizeGrip_->SetTriangleWindow(true);
  }
  updating_ = false;
}

void TMRUListboxEh::UpdateScrollBarPos() {
  if (scrollBar_) scrollBar_->SetBoundsRect(ScrollBarBounds());
}

void TMRUListboxEh::WMSize(TWMSize& Message) {
  TPopupListboxEh::WMSize(Message);
  // The bar is kept in step after resizing, item changes and wheel scrolling.
  UpdateScrollBar();
}

void TMRUListboxEh::ItemsChanged() {
  TPopupListboxEh::ItemsChanged();
  UpdateScrollBar();
}

bool TMRUListboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool r = TPopupListboxEh::DoMouseWheelDown(Shift, MousePos);
  UpdateScrollBar();
  return r;
}

bool TMRUListboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool r = TPopupListboxEh::DoMouseWheelUp(Shift, MousePos);
  UpdateScrollBar();
  return r;
}
