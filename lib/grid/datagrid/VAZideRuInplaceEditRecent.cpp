// The in-cell editor's list of recent values: the current column's remembered entries that
// begin with what the user has typed, shown under the cell while typing, and taken into the
// text with Enter or a click.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

#include <algorithm>

// FCodeTextChange is true only while the base handler runs; the guard resets it however the scope
// is left.
void TDBGridInplaceEdit::CMTextChanged(TMessage& message) {
  FCodeTextChange = true;
  auto restore = Finally([&] { FCodeTextChange = false; });
  TInplaceEdit::CMTextChanged(message);
}

void TDBGridInplaceEdit::UserChange() {
  UpdateImageIndex();
  const bool backspace = FBackspaceTyped;
  // The flag is cleared on every call, so only the change right after Backspace counts.
  FBackspaceTyped = false;
  TMRUListEh* recent = RecentValues();
  if (!recent) return;
  // A masked editor's empty text is the mask applied to nothing, not an empty string.
  const String blank = IsMasked() ? FormatMaskText(GetEditMask(), String()) : String();
  // The recent list never opens over the editor's own drop-down.
  const bool mayShow = recent->GetActive() && GetShowing() && !FDroppedDown;
  if (GetText() == blank) {
    // Emptying the cell with Backspace offers every recent value; any other way closes the list.
    if (backspace && mayShow) {
      MRUListDropDown();
      return;
    }
    if (FMRUDroppedDown) MRUListCloseUp(false);
    return;
  }
  if (mayShow) MRUListDropDown();
}

// The list is sorted, so it shows its entries in sorted order, not in the order they were
// remembered.
TMRUListboxEh* TDBGridInplaceEdit::CreateMRUListControl() {
  auto* list = new TMRUListboxEh(this);
  list->SetSorted(true);
  list->SetCtl3D(false);
  return list;
}

// This is a prefix test against the typed text, for example "ab" accepting "Abc" when the case is
// ignored. With no recent list the case is ignored.
void TDBGridInplaceEdit::FilterMRUItem(const String& text, bool& accept) {
  const String typed = GetText();
  TMRUListEh* recent = RecentValues();
  const bool caseSensitive = recent && recent->GetCaseSensitive();
  accept = text.startsWith(typed, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// The list control is made once and reused. Entries pass the prefix filter first, and then the
// OnFilterItem handler, which may change the verdict. No survivors closes the list.
void TDBGridInplaceEdit::MRUListDropDown() {
  TMRUListEh* recent = RecentValues();
  if (!recent) return;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid->GetCurrentColumn();
  if (!FMRUListControl) {
    FMRUListControl = CreateMRUListControl();
    FMRUListControl->SetVisible(false);
    // A left release inside the list accepts the selected item, and one outside it cancels.
    FMRUListControl->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
      if (button != mbLeft) return;
      const TRect r = FMRUListControl->GetClientRect();
      MRUListCloseUp(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
    };
  }
  auto items = std::make_unique<TStringList>();
  TStrings* all = recent->GetItems();
  for (int i = 0; i < all->GetCount(); ++i) {
    const String entry = all->Get(i);
    bool accept = true;
    FilterMRUItem(entry, accept);
    if (recent->OnFilterItem) recent->OnFilterItem(column, accept);
    if (accept) items->Add(entry);
  }
  if (items->GetCount() == 0) {
    if (FMRUDroppedDown) MRUListCloseUp(false);
    return;
  }
  TMRUListboxEh* list = FMRUListControl;
  list->GetItems()->Assign(items.get());
  // The list shows at most the remembered row count and at least one row: 12 matches with 8 rows
  // shows 8.
  list->SetRowCount(std::min(items->GetCount(), std::max(1, recent->GetRows())));
  // Colour, font, selection and width are set only on opening, so a list already down keeps its
  // state while the user types.
  if (!FMRUDroppedDown) {
    list->SetColor(GetColor());
    list->GetFont()->Assign(GetFont());
    list->SetItemHeight(list->GetTextHeight());
    list->SetItemIndex(-1);
    list->SetWidth(recent->GetWidth() > GetWidth() ? recent->GetWidth() : GetWidth());
  }
  list->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  const TPoint at = AlignDropDownWindowRect(host, list, daLeft);
  // The list is shown without activation, so focus stays in the editor.
  SetWindowPos(list, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  list->UpdateScrollBar();
  FMRUDroppedDown = true;
  recent->SetDroppedDown(true);
}

// The size the user gave the list is remembered as whole rows: 160 pixels of 16-pixel items gives
// 10 rows.
void TDBGridInplaceEdit::MRUListControlResized(TObject*) {
  TMRUListEh* recent = RecentValues();
  if (!recent || !FMRUListControl) return;
  recent->SetRows(FMRUListControl->GetClientHeight() / std::max(1, FMRUListControl->GetItemHeight()));
  recent->SetWidth(FMRUListControl->GetWidth());
  FMRUListControl->SetSizeChanged(false);
}

void TDBGridInplaceEdit::MRUListCloseUp(bool accept) {
  if (!FMRUDroppedDown || !FMRUListControl) return;
  // Ending any mouse capture stops a drag that is still under way in the list.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  if (TMRUListEh* recent = RecentValues()) {
    recent->SetDroppedDown(false);
    if (FMRUListControl->GetSizeChanged()) MRUListControlResized(FMRUListControl);
  }
  ShowWindow(FMRUListControl, SW_HIDE);
  FMRUDroppedDown = false;
  const int index = FMRUListControl->GetItemIndex();
  TCustomVAZideRu* grid = GetDataGrid();
  // A value is taken only on acceptance, with an item selected, and into an editor that can be
  // written.
  if (!accept || index < 0 || !grid || GetReadOnly()) return;
  TGridDataLinkEh* link = grid->GetDataLink();
  link->Edit();
  // If the record did not enter editing, the chosen value is dropped.
  if (!link->GetEditing()) return;
  link->Modified();
  const String text = FMRUListControl->GetItems()->Get(index);
  SetText(text);
  // The grid's edit text for the current cell is updated along with the editor's own text.
  grid->SetEditText(grid->GetCol(), grid->GetRow(), text);
  if (Focused()) SelectAll();
}
