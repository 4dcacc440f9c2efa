// The scrolling container: children beyond the client area give the window a scroll bar over
// exactly the part that does not fit, a scroll moves the children, and positions stay inside
// the range.
#include "ui/ScrollingWinControl.h"

#include "UiTestSupport.h"

#include <QApplication>

namespace {

// The 300-wide child at left 20 ends at x = 320, past the box's 200-pixel width, while its bottom
// at 30 + 50 = 80 fits inside the box's 100-pixel height.
struct ScrollingFixture : UiFixture {
  std::unique_ptr<TForm> Form;
  TScrollingWinControl* Box = nullptr;
  TWinControl* Child = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    // processEvents lets the shown widgets settle before CalcAutoRange measures the children.
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Box = new TScrollingWinControl(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(10, 10, 200, 100);
    Child = new TWinControl(Form.get());
    Child->SetParent(Box);
    Child->SetBounds(20, 30, 300, 50);
    Form->Show();
    QApplication::processEvents();
    Box->CalcAutoRange();
  }
};

TEST_F(ScrollingFixture, RangeCoversTheChildrenAndOnlyTheOverflowScrolls) {
  TControlScrollBar* horz = Box->GetHorzScrollBar();
  TControlScrollBar* vert = Box->GetVertScrollBar();
  // Each range is the children's far edge: 20 + 300 = 320 across and 30 + 50 = 80 down.
  EXPECT_EQ(horz->GetRange(), 320);
  EXPECT_EQ(vert->GetRange(), 80);
  EXPECT_TRUE(Box->ScrollBarVisible(SB_HORZ));
  EXPECT_FALSE(Box->ScrollBarVisible(SB_VERT)) << "the children fit vertically";
  // Only the part beyond the client area can scroll, so the largest position is 320 minus the
  // client width.
  const int overflow = 320 - Box->GetClientWidth();
  EXPECT_EQ(horz->MaxPosition(), overflow);
  horz->SetPosition(50);
  EXPECT_EQ(Child->GetLeft(), 20 - 50);
  // Positions are clamped to 0..overflow. A position of -7 becomes 0, which puts the child back at
  // left 20.
  horz->SetPosition(100000);
  EXPECT_EQ(horz->GetPosition(), overflow);
  EXPECT_EQ(Child->GetLeft(), 20 - overflow);
  horz->SetPosition(-7);
  EXPECT_EQ(Child->GetLeft(), 20);
  // The range counts the scrolled-out part, so it does not shrink while scrolled.
  horz->SetPosition(40);
  Box->CalcAutoRange();
  EXPECT_EQ(horz->GetRange(), 320);
}

TEST_F(ScrollingFixture, ScrollMessagesStepAndContentThatFitsScrollsBack) {
  TControlScrollBar* horz = Box->GetHorzScrollBar();
  // SB_LINEDOWN moves one increment from 0, and SB_BOTTOM jumps to the largest position.
  TMessage line(WM_HSCROLL, SB_LINEDOWN, 0);
  Box->Dispatch(line);
  EXPECT_EQ(horz->GetPosition(), horz->GetIncrement());
  TMessage end(WM_HSCROLL, SB_BOTTOM, 0);
  Box->Dispatch(end);
  EXPECT_EQ(horz->GetPosition(), horz->MaxPosition());
  // Once the child is 50 wide inside a 600-wide box, everything fits. Recalculating the range
  // scrolls back to 0 and hides the bar.
  Child->SetBounds(Child->GetLeft(), Child->GetTop(), 50, 50);
  Box->SetBounds(10, 10, 600, 100);
  QApplication::processEvents();
  Box->CalcAutoRange();
  EXPECT_EQ(horz->GetPosition(), 0);
  EXPECT_EQ(Child->GetLeft(), 20) << "back in its place";
  EXPECT_FALSE(Box->ScrollBarVisible(SB_HORZ));
}

TEST_F(ScrollingFixture, ScrollInViewBringsAChildIn) {
  auto* far = new TWinControl(Form.get());
  far->SetParent(Box);
  // Top 250 lies well below the 100-pixel box, so ScrollInView has to scroll down until the whole
  // child is inside the client height.
  far->SetBounds(10, 250, 40, 20);
  Box->CalcAutoRange();
  Box->ScrollInView(far);
  EXPECT_GE(far->GetTop(), 0);
  EXPECT_LE(far->GetTop() + far->GetHeight(), Box->GetClientHeight());
}

}  // namespace
