// A press on the main button of the date-time edit or the combo box opens the drop-down; while
// the button is held, dragging into the calendar or the list makes the press theirs at that
// point, so that releasing there picks; a drag that stays outside keeps the button's press.
// A press on the combo box's text does the same while its list is open: in the key-based mode
// that press is what drops the list down.
#include "EditTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

namespace {

struct TDragCase {
  const char* Name;
  bool Combo;
};

// The press points the drop-down window receives, in its client coordinates.
std::vector<TPoint>* WatchPresses(TWinControl* dropDown) {
  auto* presses = new std::vector<TPoint>;
  dropDown->WindowProc = [dropDown, presses](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN) presses->push_back(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
    dropDown->WndProc(m);
  };
  return presses;
}

TEST(DropDownDrag, APressDraggedFromTheButtonIntoTheDropDownBecomesItsPress) {
  for (const TDragCase& c : {TDragCase{"calendar", false}, TDragCase{"list", true}}) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    TCustomDBEditEh* edit = nullptr;
    if (c.Combo) {
      auto* combo = new TDBComboBoxEh(f.Form.get());
      for (const char* item : {"один", "два", "три"}) combo->GetItems()->Add(QString::fromUtf8(item));
      edit = combo;
    } else {
      edit = new TDBDateTimeEditEh(f.Form.get());
    }
    edit->SetParent(f.Form.get());
    edit->SetBounds(10, 10, 150, 22);
    f.Show();
    ASSERT_TRUE(f.Focus(edit));
    TControl* button = edit->GetButtonControl(0);
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(edit->GetDroppedDown());
    ASSERT_TRUE(button->GetMouseCapture());
    TWinControl* dropDown = c.Combo ? static_cast<TWinControl*>(static_cast<TDBComboBoxEh*>(edit)->GetPopupList())
                                    : static_cast<TDBDateTimeEditEh*>(edit)->GetCalendar();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(IsWindowVisible(dropDown));
    std::unique_ptr<std::vector<TPoint>> presses(WatchPresses(dropDown));

    // Over the edit's text: still the button's press.
    button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, 5));
    EXPECT_TRUE(presses->empty());
    EXPECT_TRUE(button->GetMouseCapture());

    const TPoint inside = Point(dropDown->GetClientWidth() / 2, 8);
    const TPoint onButton = button->ScreenToClient(dropDown->ClientToScreen(inside));
    button->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(onButton.X, onButton.Y));
    ASSERT_EQ(presses->size(), 1u);
    EXPECT_EQ((*presses)[0].X, inside.X);
    EXPECT_EQ((*presses)[0].Y, inside.Y);
    EXPECT_FALSE(button->GetMouseCapture()) << "the button let the press go";
    dropDown->WindowProc = nullptr;
    edit->CloseUp(false);
  }
}

struct TTextDragCase {
  const char* Name;
  bool KeyBased;
};

TEST(DropDownDrag, APressDraggedFromTheComboTextIntoTheOpenListPicksThere) {
  for (const TTextDragCase& c : {TTextDragCase{"key-based, the press drops the list down", true},
                                 TTextDragCase{"text list, the list already open", false}}) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    auto* combo = new TDBComboBoxEh(f.Form.get());
    for (const char* item : {"один", "Два", "three"}) combo->GetItems()->Add(QString::fromUtf8(item));
    if (c.KeyBased)
      for (const char* key : {"1", "2", "3"}) combo->GetKeyItems()->Add(QString::fromUtf8(key));
    combo->SetParent(f.Form.get());
    combo->SetBounds(10, 10, 150, 22);
    f.Show();
    ASSERT_TRUE(f.Focus(combo));
    if (!c.KeyBased) combo->DropDown();
    const TPoint pressAt = Point(5, 5);  // on the text: no image, the button at the right edge
    combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pressAt.X, pressAt.Y));
    TPopupListboxEh* list = combo->GetPopupList();
    ASSERT_TRUE(combo->GetDroppedDown());
    ASSERT_TRUE(IsWindowVisible(list));
    ASSERT_TRUE(combo->GetMouseCapture()) << "the text holds the press";
    std::unique_ptr<std::vector<TPoint>> presses(WatchPresses(list));

    // Along the text: still the text's press.
    combo->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pressAt.X + 30, pressAt.Y));
    EXPECT_TRUE(presses->empty());
    // The mouse moving without the button is no drag.
    const TPoint inside = Point(list->GetClientWidth() / 2, list->GetItemHeight() * 2 - 2);
    const TPoint onText = combo->ScreenToClient(list->ClientToScreen(inside));
    combo->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(onText.X, onText.Y));
    EXPECT_TRUE(presses->empty());

    combo->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(onText.X, onText.Y));
    ASSERT_EQ(presses->size(), 1u);
    EXPECT_EQ((*presses)[0].X, inside.X);
    EXPECT_EQ((*presses)[0].Y, inside.Y);
    EXPECT_FALSE(combo->GetMouseCapture()) << "the text let the press go";
    list->WindowProc = nullptr;

    // Releasing in the list picks its second row.
    list->Perform(WM_LBUTTONUP, 0, MAKELPARAM(inside.X, inside.Y));
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), QString::fromUtf8("Два"));
    if (c.KeyBased) EXPECT_EQ(combo->GetValue().ToString(), QString::fromUtf8("2"));
  }
}

TEST(DropDownDrag, ReleasingTheTextPressOutsideTheListLeavesTheListOpen) {
  for (const TTextDragCase& c : {TTextDragCase{"key-based", true}, TTextDragCase{"text list", false}}) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    auto* combo = new TDBComboBoxEh(f.Form.get());
    for (const char* item : {"один", "два"}) combo->GetItems()->Add(QString::fromUtf8(item));
    if (c.KeyBased)
      for (const char* key : {"1", "2"}) combo->GetKeyItems()->Add(QString::fromUtf8(key));
    combo->SetParent(f.Form.get());
    combo->SetBounds(10, 10, 150, 22);
    f.Show();
    ASSERT_TRUE(f.Focus(combo));
    if (!c.KeyBased) combo->DropDown();
    const LPARAM at = MAKELPARAM(5, 5);
    combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    combo->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(combo->GetDroppedDown());
    EXPECT_TRUE(IsWindowVisible(combo->GetPopupList()));
    EXPECT_FALSE(combo->GetMouseCapture()) << "the released press holds the mouse no longer";
    EXPECT_EQ(combo->GetItemIndex(), -1);
    combo->CloseUp(false);
  }
}

}  // namespace
