// A press on the main button of the date-time edit or the combo box opens the drop-down; while
// the button is held, dragging into the calendar or the list makes the press theirs at that
// point, so that releasing there picks; a drag that stays outside keeps the button's press.
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "grid/DBCtrlsEh.h"
#include "ui/WinApi.h"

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

}  // namespace
