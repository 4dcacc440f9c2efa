// The list box (painted on the canvas with owner drawing and the window's scroll bar) and
// the combo box over Qt's combo box.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "classes/Strings.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

// ---- list box ----

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), items_(std::make_unique<TStringList>()) {
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  color_ = clWindow;
  parentColor_ = false;
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

TStrings* TCustomListBox::GetItems() const { return items_.get(); }
void TCustomListBox::SetItems(TStrings* v) { items_->Assign(v); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomListBox::CreateHandle() {
  TCustomControl::CreateHandle();
  UpdateScrollBar();
}

int TCustomListBox::GetItemHeight() const {
  if (itemHeight_ > 0 && style_ != lbStandard) return itemHeight_;
  TCanvas c;
  c.GetFont()->Assign(font_.get());
  return c.GetTextMetrics().tmHeight;
}

void TCustomListBox::SetItemHeight(int v) {
  if (v <= 0 || itemHeight_ == v) return;
  itemHeight_ = v;
  ItemsChanged();
}

int TCustomListBox::ItemHeightOf(int Index) const {
  if (style_ != lbOwnerDrawVariable) return GetItemHeight();
  if (Index >= 0 && Index < int(heights_.size())) return heights_[Index];
  return GetItemHeight();
}

int TCustomListBox::ItemTop(int Index) const {
  int y = 0;
  if (Index >= topIndex_) {
    for (int i = topIndex_; i < Index; ++i) y += ItemHeightOf(i);
  } else {
    for (int i = Index; i < topIndex_; ++i) y -= ItemHeightOf(i);
  }
  return y;
}

TRect TCustomListBox::ItemRect(int Index) const {
  TRect cr = GetClientRect();
  if (Index < 0 || Index > GetCount()) return Rect(0, 0, 0, 0);
  int top = ItemTop(Index);
  return Rect(0, top, cr.Right, top + ItemHeightOf(Index));
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  TRect cr = GetClientRect();
  if (Pos.X < 0 || Pos.X >= cr.Right || Pos.Y < 0) return -1;
  int y = 0;
  for (int i = topIndex_; i < GetCount(); ++i) {
    int h = ItemHeightOf(i);
    if (Pos.Y < y + h) return i;
    y += h;
  }
  return Existing ? -1 : GetCount();
}

int TCustomListBox::VisibleRowCount() const {
  int h = GetItemHeight();
  return h > 0 ? std::max(1, GetClientRect().Bottom / h) : 1;
}

int TCustomListBox::GetCount() const { return items_->GetCount(); }

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= GetCount()) v = -1;
  if (itemIndex_ == v) return;
  itemIndex_ = v;
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (v >= 0) selected_[v] = true;
  }
  // Keep the current item in view.
  if (v >= 0) {
    if (v < topIndex_) SetTopIndex(v);
    else if (v >= topIndex_ + VisibleRowCount()) SetTopIndex(v - VisibleRowCount() + 1);
  }
  Invalidate();
}

void TCustomListBox::SetTopIndex(int v) {
  v = std::clamp(v, 0, std::max(0, GetCount() - 1));
  if (topIndex_ == v) return;
  topIndex_ = v;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  style_ = v;
  ItemsChanged();
}

void TCustomListBox::SetSorted(bool v) {
  sorted_ = v;
  items_->SetSorted(v);
}

void TCustomListBox::SetMultiSelect(bool v) { multiSelect_ = v; }

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
}

bool TCustomListBox::GetSelected(int Index) const {
  if (Index < 0 || Index >= int(selected_.size())) throw EListError(QString("List index out of bounds (%1)").arg(Index));
  return selected_[Index];
}

void TCustomListBox::SetSelected(int Index, bool v) {
  if (Index < 0 || Index >= int(selected_.size())) throw EListError(QString("List index out of bounds (%1)").arg(Index));
  if (!multiSelect_) {
    SetItemIndex(v ? Index : (itemIndex_ == Index ? -1 : itemIndex_));
    return;
  }
  selected_[Index] = v;
  Invalidate();
}

int TCustomListBox::GetSelCount() const {
  if (!multiSelect_) return -1;
  return int(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::Clear() { items_->Clear(); }
void TCustomListBox::ClearSelection() {
  std::fill(selected_.begin(), selected_.end(), false);
  if (!multiSelect_) itemIndex_ = -1;
  Invalidate();
}
void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  std::fill(selected_.begin(), selected_.end(), true);
  Invalidate();
}

void TCustomListBox::ItemsChanged() {
  const int n = GetCount();
  selected_.resize(n, false);
  if (style_ == lbOwnerDrawVariable) {
    heights_.assign(n, GetItemHeight());
    for (int i = 0; i < n; ++i) MeasureItem(i, heights_[i]);
  } else {
    heights_.clear();
  }
  if (itemIndex_ >= n) itemIndex_ = n - 1;
  if (topIndex_ > std::max(0, n - 1)) topIndex_ = std::max(0, n - 1);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, GetCount() - 1);
  si.nPage = UINT(VisibleRowCount());
  si.nPos = topIndex_;
  SetScrollInfo(SB_VERT, si, true);
}

void TCustomListBox::DrawItem(int Index, TRect R, TOwnerDrawState State) {
  if (OnDrawItem && style_ != lbStandard) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(R);
  if (Index < GetCount()) {
    TRect t = R;
    t.Left += 2;
    c->GetBrush()->SetStyle(bsClear);
    c->DrawText(items_->Get(Index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT : 0));
  }
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  TRect cr = GetClientRect();
  int y = 0;
  for (int i = topIndex_; i < GetCount() && y < cr.Bottom; ++i) {
    int h = ItemHeightOf(i);
    TRect r = Rect(0, y, cr.Right, y + h);
    TOwnerDrawState st;
    const bool sel = selected_[i];
    if (sel) st.Include(odSelected);
    if (i == itemIndex_ && Focused()) st.Include(odFocused);
    if (!enabled_) st.Include(odDisabled);
    c->GetFont()->Assign(font_.get());
    c->GetBrush()->SetStyle(bsSolid);
    if (sel) {
      c->GetBrush()->SetColor(clHighlight);
      c->GetFont()->SetColor(clHighlightText);
    } else {
      c->GetBrush()->SetColor(color_);
    }
    DrawItem(i, r, st);
    if (st.Contains(odFocused)) c->DrawFocusRect(r);
    y += h;
  }
  if (y < cr.Bottom) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color_);
    c->FillRect(Rect(0, y, cr.Right, cr.Bottom));
  }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    int i = ItemAtPos(Point(X, Y), true);
    if (i >= 0) {
      if (multiSelect_ && Shift.Contains(ssCtrl)) {
        selected_[i] = !selected_[i];
        itemIndex_ = i;
        Invalidate();
      } else {
        if (multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
        itemIndex_ = -1;
        SetItemIndex(i);
        selected_[i] = true;
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft) && GetMouseCapture() && !multiSelect_) {
    int i = ItemAtPos(Point(X, Y), true);
    if (i >= 0) SetItemIndex(i);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || GetCount() == 0) return;
  int i = itemIndex_;
  switch (Key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(GetCount() - 1, i + 1); break;
    case VK_PRIOR: i = std::max(0, i - VisibleRowCount() + 1); break;
    case VK_NEXT: i = std::min(GetCount() - 1, i + VisibleRowCount() - 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = GetCount() - 1; break;
    default: return;
  }
  if (i != itemIndex_) {
    SetItemIndex(i);
    Click();
  }
}

bool TCustomListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  SetTopIndex(topIndex_ - WheelDelta / 120 * 3);
  return true;
}

void TCustomListBox::WMVScroll(TWMVScroll& m) {
  switch (m.ScrollCode()) {
    case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
    case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
    case SB_PAGEUP: SetTopIndex(topIndex_ - VisibleRowCount()); break;
    case SB_PAGEDOWN: SetTopIndex(topIndex_ + VisibleRowCount()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(m.ScrollPos()); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(GetCount() - 1); break;
    default: break;
  }
}

void TCustomListBox::WMSize(TWMSize& m) {
  TCustomControl::WMSize(m);
  UpdateScrollBar();
}

void TCustomListBox::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
void TCustomListBox::WMSetFocus(TWMSetFocus& m) {
  TCustomControl::WMSetFocus(m);
  Invalidate();
}
void TCustomListBox::WMKillFocus(TWMKillFocus& m) {
  TCustomControl::WMKillFocus(m);
  Invalidate();
}
void TCustomListBox::CMFontChanged(TMessage& m) {
  TCustomControl::CMFontChanged(m);
  ItemsChanged();
}

// ---- combo box ----

namespace {
QComboBox* ComboOf(QWidget* w) { return dynamic_cast<QComboBox*>(w); }
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(std::make_unique<TStringList>()) {
  width_ = 145;
  height_ = 21;
  tabStop_ = true;
  color_ = clWindow;
  parentColor_ = false;
  items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomComboBox::~TCustomComboBox() { items_->OnChange = nullptr; }

QWidget* TCustomComboBox::CreateWidget(QWidget* parent) {
  auto* w = new THost<QComboBox>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomComboBox::WidgetCreated() {
  QComboBox* c = ComboOf(widget_);
  c->setEditable(style_ == csDropDown || style_ == csSimple);
  c->setMaxVisibleItems(dropDownCount_);
  ItemsChanged();
  if (c->lineEdit()) {
    c->lineEdit()->setText(text_);
    if (maxLength_ > 0) c->lineEdit()->setMaxLength(maxLength_);
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this](const QString& s) {
      if (syncing_) return;
      text_ = s;
      itemIndex_ = -1;
      Change();
    });
  }
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this](int i) {
    if (syncing_) return;
    itemIndex_ = i;
    text_ = items_->Get(i);
    Change();
    Select();
  });
}

TStrings* TCustomComboBox::GetItems() const { return items_.get(); }
void TCustomComboBox::SetItems(TStrings* v) { items_->Assign(v); }

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  int i = itemIndex_;
  itemIndex_ = -1;
  SetItemIndex(i);
}

void TCustomComboBox::ItemsChanged() {
  if (InState(csLoading)) return;
  if (itemIndex_ >= items_->GetCount()) itemIndex_ = -1;
  QComboBox* c = ComboOf(widget_);
  if (!c) return;
  syncing_ = true;
  c->clear();
  for (int i = 0; i < items_->GetCount(); ++i) c->addItem(items_->Get(i));
  c->setCurrentIndex(itemIndex_);
  if (c->lineEdit() && itemIndex_ < 0) c->lineEdit()->setText(text_);
  syncing_ = false;
}

int TCustomComboBox::GetItemIndex() const { return itemIndex_; }

void TCustomComboBox::SetItemIndex(int v) {
  // A resource may give the index before the items: it is applied in Loaded.
  if (InState(csLoading)) {
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->GetCount()) v = -1;
  itemIndex_ = v;
  text_ = v >= 0 ? items_->Get(v) : (style_ == csDropDownList ? String() : text_);
  if (QComboBox* c = ComboOf(widget_)) {
    syncing_ = true;
    c->setCurrentIndex(v);
    if (c->lineEdit()) c->lineEdit()->setText(text_);
    syncing_ = false;
  }
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  style_ = v;
  if (QComboBox* c = ComboOf(widget_)) c->setEditable(v == csDropDown || v == csSimple);
}

void TCustomComboBox::SetSorted(bool v) {
  sorted_ = v;
  items_->SetSorted(v);
}

void TCustomComboBox::SetMaxLength(int v) {
  maxLength_ = v;
  if (QComboBox* c = ComboOf(widget_))
    if (c->lineEdit()) c->lineEdit()->setMaxLength(v > 0 ? v : 32767);
}

String TCustomComboBox::GetText() const { return text_; }

void TCustomComboBox::SetText(const String& v) {
  text_ = v;
  int i = items_->IndexOf(v);
  if (style_ == csDropDownList) {
    SetItemIndex(i);
    return;
  }
  itemIndex_ = i;
  if (QComboBox* c = ComboOf(widget_)) {
    syncing_ = true;
    c->setCurrentIndex(i);
    if (c->lineEdit()) c->lineEdit()->setText(v);
    syncing_ = false;
  }
}

bool TCustomComboBox::GetDroppedDown() const {
  QComboBox* c = ComboOf(widget_);
  return c && c->view() && c->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  QComboBox* c = ComboOf(widget_);
  if (!c) return;
  if (v) {
    if (OnDropDown) OnDropDown(this);
    c->showPopup();
  } else {
    c->hidePopup();
    if (OnCloseUp) OnCloseUp(this);
  }
}

int TCustomComboBox::GetSelStart() const {
  QComboBox* c = ComboOf(widget_);
  if (c && c->lineEdit()) return c->lineEdit()->hasSelectedText() ? c->lineEdit()->selectionStart() : c->lineEdit()->cursorPosition();
  return 0;
}
int TCustomComboBox::GetSelLength() const {
  QComboBox* c = ComboOf(widget_);
  return c && c->lineEdit() ? c->lineEdit()->selectedText().size() : 0;
}
void TCustomComboBox::SetSelStart(int v) {
  QComboBox* c = ComboOf(widget_);
  if (c && c->lineEdit()) c->lineEdit()->setCursorPosition(v);
}
void TCustomComboBox::SetSelLength(int v) {
  QComboBox* c = ComboOf(widget_);
  if (c && c->lineEdit()) c->lineEdit()->setSelection(GetSelStart(), v);
}
void TCustomComboBox::SelectAll() {
  QComboBox* c = ComboOf(widget_);
  if (c && c->lineEdit()) c->lineEdit()->selectAll();
}
void TCustomComboBox::Clear() {
  items_->Clear();
  SetText(String());
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TCustomComboBox::Select() {
  if (OnSelect)
    OnSelect(this);
  else
    Click();
}

void TCustomComboBox::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
