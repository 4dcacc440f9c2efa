// The in-title filter keeping up with the grid around it: the filter-row editor follows a row
// panel scrolled by pixels and takes back the focus the grid gains while the row is edited, a
// closed list leaves no title hot behind, and a title's filter button is faded by how close
// the mouse is to it.
#include "grid/datagrid/VAZideRuSTFilter.h"

#include "EventLoopTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

enum { kId, kName, kPrice };

struct FilterTrackingFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Grid->GetSTFilter()->SetVisible(true);
    Attach(MakeGridTable(5));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TInplaceFilterEditEh* Editor() { return Grid->GetFilterEditor(); }
  void Move(TPoint p) { Grid->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y)); }
  TRect Title(int column) { return Grid->CellRect(Grid->GetIndicatorOffset() + column, 0); }
};

}  // namespace

TEST_F(FilterTrackingFixture, TheFilterEditorFollowsARowPanelScrolledByPixels) {
  Grid->GetRowPanel()->SetActive(true);
  for (int i : {kId, kName, kPrice}) Column(i)->SetWidth(260);  // one line, wider than the grid
  QApplication::processEvents();
  Grid->StartEditFilter(kName);
  ASSERT_TRUE(Editor() && Editor()->GetVisible());
  for (int step = 0; step < 3; step++) {
    SCOPED_TRACE(step);
    const int left = Editor()->GetLeft();
    const int offset = Grid->GetInCellScrollOffset().X;
    Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
    const int scrolled = Grid->GetInCellScrollOffset().X - offset;
    ASSERT_GT(scrolled, 0) << "the panel scrolls by pixels";
    EXPECT_EQ(Editor()->GetLeft(), left - scrolled);
    EXPECT_TRUE(Editor()->GetVisible());
  }
}

TEST_F(FilterTrackingFixture, TheFilterEditorTakesTheFocusTheGridGains) {
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(0, 305, 80, 20);
  Grid->StartEditFilter(kName);
  ASSERT_TRUE(SpinUntil([&] { return Editor()->Focused(); }));
  other->SetFocus();
  ASSERT_TRUE(SpinUntil([&] { return other->Focused(); }));
  Grid->SetFocus();
  EXPECT_TRUE(SpinUntil([&] { return Editor()->Focused(); }));
  // Hidden by the end of filter editing, the editor hands the focus to the grid, which keeps it.
  Grid->StopEditFilter();
  EXPECT_FALSE(Editor()->GetVisible());
  EXPECT_TRUE(SpinUntil([&] { return Grid->Focused(); }));
  // Without filter editing the grid keeps the focus it gains.
  other->SetFocus();
  ASSERT_TRUE(SpinUntil([&] { return other->Focused(); }));
  Grid->SetFocus();
  EXPECT_TRUE(SpinUntil([&] { return Grid->Focused(); }));
}

TEST_F(FilterTrackingFixture, AClosedListLeavesNoTitleHot) {
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  QApplication::processEvents();
  const TRect title = Title(kName);
  Move(TPoint(title.Left + 4, (title.Top + title.Bottom) / 2));
  ASSERT_EQ(Grid->GetHotTrackCell().X, Grid->GetIndicatorOffset() + kName) << "the title is hot";
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    Grid->InTitleFilterListboxDropDown(Column(kName));
    ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
    Grid->InTitleFilterListboxCloseUp(accept);
    EXPECT_EQ(Grid->GetHotTrackCell().X, -1);
    EXPECT_EQ(Grid->GetHotTrackCell().Y, -1);
    // The next move over the title finds it again.
    Move(TPoint(title.Left + 5, (title.Top + title.Bottom) / 2));
    EXPECT_EQ(Grid->GetHotTrackCell().X, Grid->GetIndicatorOffset() + kName);
  }
}

TEST_F(FilterTrackingFixture, TheTitlesFilterButtonFadesByTheMousesDistance) {
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  QApplication::processEvents();
  const TRect title = Title(kName);
  const int middle = (title.Top + title.Bottom) / 2;
  // The darkest pixel of the button's strip at the title's right end: its arrow, black when the
  // button is painted whole, nearer the title's colour the more it is faded.
  auto darkest = [&] {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage& img = bmp.Image();
    int least = 255;
    for (int y = title.Top + 2; y < title.Bottom - 2; y++)
      for (int x = title.Right - 14; x < title.Right - 2; x++) least = std::min(least, qGray(img.pixel(x, y)));
    return least;
  };
  enum TState { kCold, kHot, kOver, kOpen };
  struct TCase {
    const char* Name;
    TState State;
    int Low, High;  // the darkest pixel's range
  } cases[] = {
      {"another title is hot", kCold, 150, 255},
      {"the title is hot", kHot, 40, 120},
      {"the mouse is over the button", kOver, 0, 35},
      {"the list is open", kOpen, 0, 35},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRect other = Title(kId);
    switch (c.State) {
      case kCold: Move(TPoint(other.Left + 4, middle)); break;
      case kHot: Move(TPoint(title.Left + 4, middle)); break;
      case kOver: Move(TPoint(title.Right - 6, middle)); break;
      case kOpen:
        Move(TPoint(other.Left + 4, middle));
        Grid->InTitleFilterListboxDropDown(Column(kName));
        break;
    }
    const int dark = darkest();
    EXPECT_GE(dark, c.Low);
    EXPECT_LE(dark, c.High);
    Grid->InTitleFilterListboxCloseUp(false);
  }
}
