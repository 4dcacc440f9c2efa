// The list box (painted on the canvas with owner drawing and the window's scroll bar) and
// the combo box over Qt's combo box.
#include "ui/StdCtrls.h"

#include "classes/Lists.h"
#include "classes/Strings.h"
#include "system/SysConst.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// ---- list box ----

TCustomListBox::TCustomListBox(TComponent* aOwner) : TCustomControl(aOwner), FItems(std::make_unique<TStringList>()) {
  // Default size is 121 by 97 pixels, with the window colour rather than the parent's.
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  // Each change the string list reports runs ItemsChanged. That resizes the selection flags and
  // row heights to the new count and pulls the current and top indexes back within it.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

// The handler is unhooked so that the list, destroyed after this body, cannot call ItemsChanged on
// a control that is going away.
TCustomListBox::~TCustomListBox() { FItems->OnChange = nullptr; }

TStrings* TCustomListBox::GetItems() const { return FItems.get(); }
// Copies the strings of v into the owned list; the control keeps its own list and does not adopt
// v.
void TCustomListBox::SetItems(TStrings* v) { FItems->Assign(v); }

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The window always gets a vertical scroll bar, which UpdateScrollBar sizes. A single border
  // becomes a sunken client edge when 3D, else a plain line border.
  params.Style |= WS_VSCROLL;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

void TCustomListBox::CreateHandle() {
  TCustomControl::CreateHandle();
  // UpdateScrollBar returns early without a handle, so the range and position are pushed here,
  // right after the handle is made.
  UpdateScrollBar();
}

int TCustomListBox::GetItemHeight() const {
  // A set item height counts only for owner-drawn styles. Otherwise the font's line height is
  // measured on a scratch canvas: a font whose metrics give tmHeight 16 makes every row 16 pixels.
  if (FItemHeight > 0 && FStyle != lbStandard) return FItemHeight;
  TCanvas c;
  c.GetFont()->Assign(FFont.get());
  return c.GetTextMetrics().tmHeight;
}

void TCustomListBox::SetItemHeight(int v) {
  // 0 or less keeps the height the font gives; a line is a cell, no taller than one may be.
  if (v <= 0) return;
  // ClampCellExtent caps the height. An unchanged value stops here; otherwise ItemsChanged
  // remeasures variable rows and repaints.
  v = ClampCellExtent(v);
  if (FItemHeight == v) return;
  FItemHeight = v;
  ItemsChanged();
}

int TCustomListBox::ItemHeightOf(int index) const {
  // Only the variable owner-draw style takes per-row heights from FHeights. An index outside that
  // vector, or any other style, falls back to the common height.
  if (FStyle != lbOwnerDrawVariable) return GetItemHeight();
  if (index >= 0 && index < int(FHeights.size())) return FHeights[index];
  return GetItemHeight();
}

// Gives the offset of a row's top from the top row, summed row by row; rows above FTopIndex give a
// negative offset. With 16-pixel rows and FTopIndex 3, row 5 is at 32 and row 1 at -32.
int TCustomListBox::ItemTop(int index) const {
  int y = 0;
  if (index >= FTopIndex) {
    for (int i = FTopIndex; i < index; ++i) y += ItemHeightOf(i);
  } else {
    for (int i = index; i < FTopIndex; ++i) y -= ItemHeightOf(i);
  }
  return y;
}

TRect TCustomListBox::ItemRect(int index) const {
  TRect cr = GetClientRect();
  // A row scrolled out of view still gets a rectangle, lying above or below the client area.
  if (index < 0 || index > GetCount()) return Rect(0, 0, 0, 0);
  int top = ItemTop(index);
  return Rect(0, top, cr.Right, top + ItemHeightOf(index));
}

int TCustomListBox::ItemAtPos(const TPoint& pos, bool existing) const {
  TRect cr = GetClientRect();
  // Points left of, right of or above the client area hit nothing. Walking down from the top row,
  // the first row whose bottom lies below pos.Y is hit. Past the last row the result is -1 when
  // existing is set, else the count.
  if (pos.X < 0 || pos.X >= cr.Right || pos.Y < 0) return -1;
  int y = 0;
  for (int i = FTopIndex; i < GetCount(); ++i) {
    int h = ItemHeightOf(i);
    if (pos.Y < y + h) return i;
    y += h;
  }
  return existing ? -1 : GetCount();
}

int TCustomListBox::VisibleRowCount() const {
  // Counts the rows that fit the client height at the common row height, at least 1: a 97-pixel
  // client with 16-pixel rows gives 6.
  int h = GetItemHeight();
  return h > 0 ? std::max(1, GetClientRect().Bottom / h) : 1;
}

int TCustomListBox::GetCount() const { return FItems->GetCount(); }

void TCustomListBox::SetItemIndex(int v) {
  // Any out-of-range index means no current row. In single-select mode the flags mirror the index:
  // all are cleared, then the new row is set.
  if (v < -1 || v >= GetCount()) v = -1;
  if (FItemIndex == v) return;
  FItemIndex = v;
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (v >= 0) FSelected[v] = true;
  }
  // Keep the current item in view.
  if (v >= 0) {
    // Scrolls as little as needed. A row above the view becomes the top row, and one below becomes
    // the bottom row: with 6 visible rows and top 0, index 8 sets the top to 3.
    if (v < FTopIndex) SetTopIndex(v);
    else if (v >= FTopIndex + VisibleRowCount()) SetTopIndex(v - VisibleRowCount() + 1);
  }
  Invalidate();
}

void TCustomListBox::SetTopIndex(int v) {
  // Clamped to 0..count-1, so the last row may be scrolled to the very top; an empty list keeps 0.
  v = std::clamp(v, 0, std::max(0, GetCount() - 1));
  if (FTopIndex == v) return;
  FTopIndex = v;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  FStyle = v;
  ItemsChanged();
}

void TCustomListBox::SetSorted(bool v) {
  FSorted = v;
  // Sorting is left to the string list itself.
  FItems->SetSorted(v);
}

// Switching modes leaves the existing selection flags as they are.
void TCustomListBox::SetMultiSelect(bool v) { FMultiSelect = v; }

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  // The border comes from the window styles set in CreateParams, so a change needs a new window.
  RecreateWnd();
}

bool TCustomListBox::GetSelected(int index) const {
  // The index is checked against the selection flags, which ItemsChanged keeps at the item count;
  // TList::Error reports an index out of range.
  if (index < 0 || index >= int(FSelected.size())) TList::Error(SListIndexError, index);
  return FSelected[index];
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (index < 0 || index >= int(FSelected.size())) TList::Error(SListIndexError, index);
  if (!FMultiSelect) {
    // In single-select mode, selecting a row makes it current. Deselecting the current row clears
    // the index; deselecting any other row leaves it unchanged.
    SetItemIndex(v ? index : (FItemIndex == index ? -1 : FItemIndex));
    return;
  }
  FSelected[index] = v;
  Invalidate();
}

int TCustomListBox::GetSelCount() const {
  // Returns -1 in single-select mode; otherwise the number of set flags.
  if (!FMultiSelect) return -1;
  return int(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::Clear() { FItems->Clear(); }
void TCustomListBox::ClearSelection() {
  std::fill(FSelected.begin(), FSelected.end(), false);
  // Only single-select mode drops the current index too; in multi-select mode the current row
  // stays.
  if (!FMultiSelect) FItemIndex = -1;
  Invalidate();
}
void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  std::fill(FSelected.begin(), FSelected.end(), true);
  Invalidate();
}

void TCustomListBox::ItemsChanged() {
  const int n = GetCount();
  // New rows start unselected, and shrinking drops the flags of rows past the end. For variable
  // rows each starts at the common height, and OnMeasureItem may change it by reference.
  FSelected.resize(n, false);
  if (FStyle == lbOwnerDrawVariable) {
    FHeights.assign(n, GetItemHeight());
    for (int i = 0; i < n; ++i) MeasureItem(i, FHeights[i]);
  } else {
    FHeights.clear();
  }
  // The current index is pulled back to the last row (-1 when empty), and the top row to at most
  // the last row, before the scroll bar and painting use them.
  if (FItemIndex >= n) FItemIndex = n - 1;
  if (FTopIndex > std::max(0, n - 1)) FTopIndex = std::max(0, n - 1);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListBox::UpdateScrollBar() {
  // Without a window there is no scroll bar; CreateHandle and WMSize call this again. With 20 rows
  // and 6 visible, the range is 0..19 with a page of 6 and the position at the top row.
  if (!HandleAllocated()) return;
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, GetCount() - 1);
  si.nPage = UINT(VisibleRowCount());
  si.nPos = FTopIndex;
  SetScrollInfo(SB_VERT, si, true);
}

void TCustomListBox::DrawItem(int index, TRect r, TOwnerDrawState state) {
  // OnDrawItem replaces the drawing only for owner-drawn styles. Otherwise the row is filled with
  // the brush Paint set up, then its text is drawn 2 pixels in, vertically centred, with & shown
  // as is and right-aligned under right-to-left reading.
  if (OnDrawItem && FStyle != lbStandard) {
    OnDrawItem(this, index, r, state);
    return;
  }
  TCanvas* c = GetCanvas();
  c->FillRect(r);
  if (index < GetCount()) {
    TRect t = r;
    t.Left += 2;
    c->GetBrush()->SetStyle(bsClear);
    c->DrawText(FItems->Get(index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (UseRightToLeftAlignment() ? DT_RIGHT : 0));
  }
}

void TCustomListBox::Paint() {
  TCanvas* c = GetCanvas();
  TRect cr = GetClientRect();
  int y = 0;
  // Rows are painted from the top row until the client bottom or the last item. Font and brush are
  // reset for each row so one row's drawing does not carry into the next.
  for (int i = FTopIndex; i < GetCount() && y < cr.Bottom; ++i) {
    int h = ItemHeightOf(i);
    TRect r = Rect(0, y, cr.Right, y + h);
    TOwnerDrawState st;
    const bool sel = FSelected[i];
    if (sel) st.Include(odSelected);
    if (i == FItemIndex && Focused()) st.Include(odFocused);
    if (!FEnabled) st.Include(odDisabled);
    c->GetFont()->Assign(FFont.get());
    c->GetBrush()->SetStyle(bsSolid);
    if (sel) {
      c->GetBrush()->SetColor(clHighlight);
      c->GetFont()->SetColor(clHighlightText);
    } else {
      c->GetBrush()->SetColor(FColor);
    }
    DrawItem(i, r, st);
    // The focus rectangle is drawn after the item, over whatever the item drew.
    if (st.Contains(odFocused)) c->DrawFocusRect(r);
    y += h;
  }
  // Space below the last row is filled with the control colour.
  if (y < cr.Bottom) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(Rect(0, y, cr.Right, cr.Bottom));
  }
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // A left press takes the focus first. Ctrl in multi-select mode toggles just the clicked row
    // and makes it current; any other press clears the selection and selects the row alone.
    if (CanFocus() && !Focused()) SetFocus();
    int i = ItemAtPos(Point(x, y), true);
    if (i >= 0) {
      if (FMultiSelect && shift.Contains(ssCtrl)) {
        FSelected[i] = !FSelected[i];
        FItemIndex = i;
        Invalidate();
      } else {
        if (FMultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
        // FItemIndex is reset so that SetItemIndex does not return early for an already current
        // row, which would skip scrolling it into view and the repaint. The flag is set
        // afterwards, because in multi-select mode SetItemIndex leaves the flags alone.
        FItemIndex = -1;
        SetItemIndex(i);
        FSelected[i] = true;
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y) {
  // Dragging with the left button in single-select mode, while the mouse is captured, moves the
  // current row along with the pointer. Positions past the last row are ignored.
  if (shift.Contains(ssLeft) && GetMouseCapture() && !FMultiSelect) {
    int i = ItemAtPos(Point(x, y), true);
    if (i >= 0) SetItemIndex(i);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomListBox::KeyDown(WORD& key, TShiftState shift) {
  // The inherited handler runs first and may consume the key by zeroing it. Moves start at the
  // current row, -1 when none, so Down then goes to row 0. Paging moves a visible page less one
  // row: with 6 visible and current row 2, Page Down goes to 7.
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || GetCount() == 0) return;
  int i = FItemIndex;
  switch (key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(GetCount() - 1, i + 1); break;
    case VK_PRIOR: i = std::max(0, i - VisibleRowCount() + 1); break;
    case VK_NEXT: i = std::min(GetCount() - 1, i + VisibleRowCount() - 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = GetCount() - 1; break;
    default: return;
  }
  // Only a real change of row fires Click.
  if (i != FItemIndex) {
    SetItemIndex(i);
    Click();
  }
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  // The inherited handler has first refusal. Otherwise each 120 units of delta scroll 3 rows, up
  // for positive: 240 moves the top 6 rows up, while a delta under 120 scrolls nothing.
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  SetTopIndex(FTopIndex - wheelDelta / 120 * 3);
  return true;
}

void TCustomListBox::WMVScroll(TWMVScroll& m) {
  // Lines move the top row by one, pages by the visible row count, and the thumb sets its tracked
  // position; SetTopIndex clamps each result.
  switch (m.ScrollCode()) {
    case SB_LINEUP: SetTopIndex(FTopIndex - 1); break;
    case SB_LINEDOWN: SetTopIndex(FTopIndex + 1); break;
    case SB_PAGEUP: SetTopIndex(FTopIndex - VisibleRowCount()); break;
    case SB_PAGEDOWN: SetTopIndex(FTopIndex + VisibleRowCount()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopIndex(m.ScrollPos()); break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(GetCount() - 1); break;
    default: break;
  }
}

void TCustomListBox::WMSize(TWMSize& m) {
  // A new size changes the visible row count, so the scroll bar's page is recalculated.
  TCustomControl::WMSize(m);
  UpdateScrollBar();
}

// Asks dialog handling to pass arrow keys and characters to the list.
void TCustomListBox::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
void TCustomListBox::WMSetFocus(TWMSetFocus& m) {
  TCustomControl::WMSetFocus(m);
  // Repainted so the focus rectangle on the current row appears or goes.
  Invalidate();
}
void TCustomListBox::WMKillFocus(TWMKillFocus& m) {
  TCustomControl::WMKillFocus(m);
  Invalidate();
}
void TCustomListBox::CMFontChanged(TMessage& m) {
  TCustomControl::CMFontChanged(m);
  // The common row height follows the font, so rows are remeasured and the view is redone.
  ItemsChanged();
}

// ---- combo box ----

namespace {
// Returns null without a widget or for a widget that is not a combo box; callers other than
// WidgetCreated test for that.
QComboBox* ComboOf(QWidget* w) { return dynamic_cast<QComboBox*>(w); }
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* aOwner) : TWinControl(aOwner), FItems(std::make_unique<TStringList>()) {
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  // Each change of the item list refills the Qt combo box through ItemsChanged.
  FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

// Unhooked so the list, destroyed after this body, cannot call back into the control.
TCustomComboBox::~TCustomComboBox() { FItems->OnChange = nullptr; }

namespace {

// A combo box whose style is given only the part of it that can show: the style paints the
// frame through an image of the area it is given.
class TComboBoxWidget : public THost<QComboBox> {
public:
  using THost<QComboBox>::THost;

protected:
  // When StyledArea covers the whole widget, Qt paints as usual, and an empty area paints nothing.
  // Otherwise frame and label are painted with the option narrowed to the area, and with no
  // current item the placeholder is shown in the placeholder colour.
  void paintEvent(QPaintEvent* e) override {
    const QRect area = StyledArea(this);
    if (area == rect()) {
      QComboBox::paintEvent(e);
      return;
    }
    if (area.isEmpty()) return;
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = area;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
      option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
      option.currentText = placeholderText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

}  // namespace

QWidget* TCustomComboBox::CreateWidget(QWidget* parent) {
  auto* w = new TComboBoxWidget(this, parent);
  // Qt focuses the widget only on a click, not through its own tab chain.
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomComboBox::WidgetCreated() {
  QComboBox* c = ComboOf(FWidget);
  // The stored properties are pushed into the new widget. The drop-down and simple styles get a
  // line edit and the list-only style none, which is why each editor step checks for one.
  c->setEditable(FStyle == csDropDown || FStyle == csSimple);
  c->setMaxVisibleItems(FDropDownCount);
  // Items and current index come before the text, so the stored text overrides whatever
  // setCurrentIndex put into the editor.
  ItemsChanged();
  if (c->lineEdit()) {
    c->lineEdit()->setText(FText);
    if (FMaxLength > 0) c->lineEdit()->setMaxLength(FMaxLength);
    // Typing in the editor updates the text, drops the current index and fires OnChange; FSyncing
    // mutes this while the code itself changes the widget.
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this](const QString& s) {
      if (FSyncing) return;
      FText = s;
      FItemIndex = -1;
      Change();
    });
  }
  // Picking an item sets index and text from it, then fires OnChange, then OnSelect, or Click when
  // there is no OnSelect.
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this](int i) {
    if (FSyncing) return;
    FItemIndex = i;
    FText = FItems->Get(i);
    Change();
    Select();
  });
}

TStrings* TCustomComboBox::GetItems() const { return FItems.get(); }
void TCustomComboBox::SetItems(TStrings* v) { FItems->Assign(v); }

void TCustomComboBox::Loaded() {
  TWinControl::Loaded();
  // Applies the index stored while loading, now that the items are there: an index out of range
  // becomes -1, and the text follows the item.
  int i = FItemIndex;
  FItemIndex = -1;
  SetItemIndex(i);
}

void TCustomComboBox::ItemsChanged() {
  // While loading, items and index may arrive in any order, so nothing is checked until Loaded. An
  // index past the new end is dropped. The widget is rebuilt under FSyncing so the connected
  // handlers ignore it, and with no current item the editor keeps the control's text.
  if (InState(csLoading)) return;
  if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
  QComboBox* c = ComboOf(FWidget);
  if (!c) return;
  FSyncing = true;
  c->clear();
  for (int i = 0; i < FItems->GetCount(); ++i) c->addItem(FItems->Get(i));
  c->setCurrentIndex(FItemIndex);
  if (c->lineEdit() && FItemIndex < 0) c->lineEdit()->setText(FText);
  FSyncing = false;
}

int TCustomComboBox::GetItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(int v) {
  // A resource may give the index before the items: it is applied in Loaded.
  if (InState(csLoading)) {
    FItemIndex = v;
    return;
  }
  // Out of range means no item. The text follows the item; with none, the list-only style clears
  // it and the editable styles keep what was typed.
  if (v < -1 || v >= FItems->GetCount()) v = -1;
  FItemIndex = v;
  FText = v >= 0 ? FItems->Get(v) : (FStyle == csDropDownList ? String() : FText);
  if (QComboBox* c = ComboOf(FWidget)) {
    FSyncing = true;
    c->setCurrentIndex(v);
    if (c->lineEdit()) c->lineEdit()->setText(FText);
    FSyncing = false;
  }
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  FStyle = v;
  // On an existing widget, only editability follows the style.
  if (QComboBox* c = ComboOf(FWidget)) c->setEditable(v == csDropDown || v == csSimple);
}

void TCustomComboBox::SetSorted(bool v) {
  FSorted = v;
  FItems->SetSorted(v);
}

void TCustomComboBox::SetMaxLength(int v) {
  FMaxLength = v;
  if (QComboBox* c = ComboOf(FWidget))
    if (c->lineEdit()) c->lineEdit()->setMaxLength(v > 0 ? v : 32767);
}

String TCustomComboBox::GetText() const { return FText; }

void TCustomComboBox::SetText(const String& v) {
  FText = v;
  // The text is matched against the items, giving -1 when none matches. The list-only style goes
  // through SetItemIndex, so unmatched text clears both index and text. Editable styles keep the
  // text even when no item matches.
  int i = FItems->IndexOf(v);
  if (FStyle == csDropDownList) {
    SetItemIndex(i);
    return;
  }
  FItemIndex = i;
  if (QComboBox* c = ComboOf(FWidget)) {
    FSyncing = true;
    c->setCurrentIndex(i);
    if (c->lineEdit()) c->lineEdit()->setText(v);
    FSyncing = false;
  }
}

bool TCustomComboBox::GetDroppedDown() const {
  QComboBox* c = ComboOf(FWidget);
  // Counts as dropped down while the popup's view is visible; false without a widget.
  return c && c->view() && c->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool v) {
  QComboBox* c = ComboOf(FWidget);
  if (!c) return;
  if (v) {
    // OnDropDown fires before the popup opens, and OnCloseUp after it closes.
    if (OnDropDown) OnDropDown(this);
    c->showPopup();
  } else {
    c->hidePopup();
    if (OnCloseUp) OnCloseUp(this);
  }
}

int TCustomComboBox::GetSelStart() const {
  QComboBox* c = ComboOf(FWidget);
  // Without a selection the start is the caret position; start and length are 0 for the list-only
  // style, which has no editor.
  if (c && c->lineEdit()) return c->lineEdit()->hasSelectedText() ? c->lineEdit()->selectionStart() : c->lineEdit()->cursorPosition();
  return 0;
}
int TCustomComboBox::GetSelLength() const {
  QComboBox* c = ComboOf(FWidget);
  return c && c->lineEdit() ? c->lineEdit()->selectedText().size() : 0;
}
void TCustomComboBox::SetSelStart(int v) {
  QComboBox* c = ComboOf(FWidget);
  if (c && c->lineEdit()) c->lineEdit()->setCursorPosition(v);
}
void TCustomComboBox::SetSelLength(int v) {
  QComboBox* c = ComboOf(FWidget);
  // Selects v characters from the current start, so a range needs SelStart set first, then
  // SelLength.
  if (c && c->lineEdit()) c->lineEdit()->setSelection(GetSelStart(), v);
}
void TCustomComboBox::SelectAll() {
  QComboBox* c = ComboOf(FWidget);
  if (c && c->lineEdit()) c->lineEdit()->selectAll();
}
void TCustomComboBox::Clear() {
  FItems->Clear();
  // Clears the items, then the text through SetText so the editor is emptied too.
  SetText(String());
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TCustomComboBox::Select() {
  // Without OnSelect, a pick from the list fires Click instead.
  if (OnSelect)
    OnSelect(this);
  else
    Click();
}

void TCustomComboBox::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
