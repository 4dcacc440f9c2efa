// The in-title filter's controls: the combo box that edits one filter-row cell at a time, and the
// special entries of the filter drop-down lists (commands, sort entries, a separator and the
// check-box value entries). One shared instance of each entry kind serves every list.
#pragma once

#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"

/// The filter-row editor: a combo box hosted by the grid, one cell at a time.
class TInplaceFilterEditEh : public TDBComboBoxEh {
public:
  explicit TInplaceFilterEditEh(TComponent* aOwner);
  TColumnEh* GetColumn() const { return FColumn; }
  void SetColumn(TColumnEh* value) { FColumn = value; }
  /// Sets the value and then the shown text in one step (key-list filters).
  void SetValueAndText(const Variant& value, const String& text);
  /// Types a character as the keyboard would (Backspace deletes).
  void TypeChar(Char ch);
  /// The list is filled afresh at each drop-down, shows the special entries and stays open
  /// while value entries are checked with the mouse.
  void DropDown() override;
  /// Ignored while a list entry of the column's filter executes.
  void CloseUp(bool accept) override;
  /// The wheel that reached the grid while this editor is shown.
  bool WheelFromGrid(TShiftState shift, int wheelDelta, TPoint mousePos) {
    return DoMouseWheel(shift, wheelDelta, mousePos);
  }

protected:
  TRect CalcEditRect() override;

private:
  TColumnEh* FColumn = nullptr;
};

enum TPopupListboxItemEhSpecType {
  ptFilterSpecItemClearFilter, ptFilterSpecItemAll, ptFilterSpecItemEmpties, ptFilterSpecItemNotEmties,
  ptFilterSpecItemDialog, ptFilterApply
};

/// The base of the filter list entries: finds the column (and grid) the list belongs to.
class TDBGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
public:
  static TColumnEh* GetColumn(TPopupListboxEh* listbox);
  static TCustomVAZideRu* GetGrid(TPopupListboxEh* listbox);
};

/// A separator line; it cannot be chosen and does not close the list.
class TPopupListboxItemEhLine : public TDBGridFilterPopupListboxItemEh {
public:
  bool CanFocus(TPopupListboxEh*, int) override { return false; }
  void DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) override;
  void MouseUp(TPopupListboxEh*, int, TPoint, TMouseButton, TShiftState, bool& isCloseListbox) override;
  bool CloseOnExecute(TPopupListboxEh*, int) override { return false; }
};

/// Sorts the column ascending (smUpEh) or descending (smDownEh).
class TPopupListboxItemEhSort : public TDBGridFilterPopupListboxItemEh {
public:
  explicit TPopupListboxItemEhSort(TSortMarkerEh marker) : FMarker(marker) {}
  TSortMarkerEh GetMarker() const { return FMarker; }
  void DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) override;
  void Execute(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TShiftState shift) override;

private:
  TSortMarkerEh FMarker;
};

/// A command: clear the filter, all, empties, not empties, the condition dialog, apply.
class TPopupListboxItemEhSpec : public TDBGridFilterPopupListboxItemEh {
public:
  explicit TPopupListboxItemEhSpec(TPopupListboxItemEhSpecType type) : FType(type) {}
  TPopupListboxItemEhSpecType GetType() const { return FType; }
  void DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) override;
  void Execute(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TShiftState shift) override;

private:
  TPopupListboxItemEhSpecType FType;
};

/// A value of the column: a check box before the text; a click on it adds or removes the value
/// and keeps the list open, a plain choice (Enter) replaces the checked values.
class TPopupListboxItemEhData : public TDBGridFilterPopupListboxItemEh {
public:
  bool CanFocus(TPopupListboxEh*, int) override { return true; }
  void DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state) override;
  void MouseDown(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TMouseButton button,
                 TShiftState shift) override;
  void MouseMove(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TShiftState shift) override;
  void MouseUp(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TMouseButton button, TShiftState shift,
               bool& isCloseListbox) override;
  void Execute(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TShiftState shift) override;
};

// The shared entries (made on first use and kept for the life of the program).
TPopupListboxItemEhLine* FilterListLineItem();
TPopupListboxItemEhSort* FilterListSortItem(TSortMarkerEh marker);
TPopupListboxItemEhSpec* FilterListSpecItem(TPopupListboxItemEhSpecType type);
TPopupListboxItemEhData* FilterListDataItem();
