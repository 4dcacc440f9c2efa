// The data grid's scroll-bar settings: when a bar shows in each visibility mode (one remaining
// step still shows it), the window's own vertical bar following the mode, and an outside scroll
// bar whose scroll messages reach the grid.
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"
#include "ui/StdCtrls.h"

namespace {

// Every test gets one column and a vertical scroll bar on the form, left unattached; the name Bar1
// is the one the refusal message in ABarDrivenByAnotherGridIsRefused quotes.
struct ScrollBarsFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
    Bar = new TScrollBar(Form);
    Bar->SetName(QStringLiteral("Bar1"));
    Bar->SetKind(sbVertical);
    Bar->SetParent(Form);
  }
  // Created on the form, so the form frees it unless a test deletes it first, as
  // AFreedOutsideBarIsForgotten does.
  TScrollBar* Bar = nullptr;
};

TEST_F(ScrollBarsFixture, ShowingFollowsTheModeAndTheRangeOfTheBar) {
  struct TCase {
    TScrollBarVisibleModeEh Mode;
    int Min, Max, Page;
    bool Showing;
  };
  // The 0..9 and 0..10 auto-show rows bracket the edge: ten positions in a page of ten hide the
  // bar, eleven positions leave one step and show it.
  const TCase cases[] = {
      {sbAlwaysShowEh, 0, 0, 0, true},
      {sbNeverShowEh, 0, 100, 10, false},
      {sbAutoShowEh, 0, 100, 10, true},
      {sbAutoShowEh, 0, 9, 10, false},   // the page equals the whole range
      {sbAutoShowEh, 0, 10, 10, true},   // eleven positions, a page of ten: one step remains
      {sbAutoShowEh, 5, 5, 0, false},    // no range at all
      {sbAutoShowEh, 0, 20, 30, false},  // the page is larger than the range
  };
  // Attached once before the loop, so each case's showing is judged from this outside bar's range
  // and page.
  Grid->GetVertScrollBar()->SetExtScrollBar(Bar);
  for (const TCase& c : cases) {
    Grid->GetVertScrollBar()->SetVisibleMode(c.Mode);
    Bar->SetParams(c.Min, c.Min, c.Max);
    Bar->SetPageSize(c.Page);
    // The message names the mode, range and page, so a failing row of the table can be told apart.
    EXPECT_EQ(Grid->GetVertScrollBar()->IsScrollBarShowing(), c.Showing)
        << "mode " << int(c.Mode) << " range " << c.Min << ".." << c.Max << " page " << c.Page;
  }
}

// No outside bar here: the checks read the grid window's own vertical bar through
// ScrollBarVisible.
TEST_F(ScrollBarsFixture, TheWindowsOwnBarShowsAsTheModeSays) {
  Attach(MakeGridTable(3));
  TVAZideRuScrollBar* v = Grid->GetVertScrollBar();
  QApplication::processEvents();
  EXPECT_FALSE(v->IsScrollBarShowing()) << "three rows fit";
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  v->SetVisibleMode(sbAlwaysShowEh);
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  v->SetVisibleMode(sbAutoShowEh);
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  Grid->SetDataSource(nullptr);
  // Two hundred rows cannot fit, so auto mode now shows the bar without any mode change.
  Attach(MakeGridTable(200));
  EXPECT_TRUE(v->IsScrollBarShowing());
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  v->SetVisibleMode(sbNeverShowEh);  // as the program's grids have it
  EXPECT_FALSE(v->GetVisible());
  EXPECT_FALSE(v->IsScrollBarVisible());
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  // Moving to the last record scrolls the grid, yet the never-show bar must stay hidden while the
  // current row still follows.
  Table->Last();
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT)) << "scrolling does not bring it back";
  EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 1) << "the grid still follows the records";
}

TEST_F(ScrollBarsFixture, VisibleWritesTheModeAndHidesAnOutsideBar) {
  TVAZideRuScrollBar* v = Grid->GetVertScrollBar();
  v->SetExtScrollBar(Bar);
  v->SetVisibleMode(sbNeverShowEh);
  EXPECT_FALSE(v->GetVisible());
  EXPECT_FALSE(Bar->GetVisible());
  // Setting Visible from never-show mode rewrites the mode to auto and shows the attached outside
  // bar again.
  v->SetVisible(true);
  EXPECT_EQ(v->GetVisibleMode(), sbAutoShowEh);
  EXPECT_TRUE(Bar->GetVisible());
  EXPECT_TRUE(v->IsScrollBarVisible());
}

TEST_F(ScrollBarsFixture, AnOutsideBarsScrollMessagesReachTheGrid) {
  Attach(MakeGridTable(200));
  // Five rows fit among two hundred, so a line-down has room to move the top row by exactly one.
  FitRows(5);
  Grid->GetVertScrollBar()->SetExtScrollBar(Bar);
  int top = Grid->GetTopRow();
  Bar->Perform(CN_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Grid->GetTopRow(), top + 1);
  // Detaching gives the bar back its own window procedure, so the second line-down leaves the top
  // row where it was.
  Grid->GetVertScrollBar()->SetExtScrollBar(nullptr);
  EXPECT_FALSE(bool(Bar->WindowProc)) << "the bar has its own window procedure back";
  Bar->Perform(CN_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Grid->GetTopRow(), top + 1) << "a detached bar no longer scrolls the grid";
}

TEST_F(ScrollBarsFixture, ABarDrivenByAnotherGridIsRefused) {
  auto* other = new TVAZideRu(Form);
  other->SetParent(Form);
  other->GetVertScrollBar()->SetExtScrollBar(Bar);
  try {
    Grid->GetVertScrollBar()->SetExtScrollBar(Bar);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Possible Bar1 already attached to the other control."));
  }
  EXPECT_EQ(Grid->GetVertScrollBar()->GetExtScrollBar(), nullptr) << "the previous setting stays";
  // Freeing the grid that held the bar releases it, which is why the last attach succeeds.
  delete other;
  EXPECT_FALSE(bool(Bar->WindowProc)) << "a freed grid gives the bar back";
  Grid->GetVertScrollBar()->SetExtScrollBar(Bar);
  EXPECT_EQ(Grid->GetVertScrollBar()->GetExtScrollBar(), Bar);
}

TEST_F(ScrollBarsFixture, AFreedOutsideBarIsForgotten) {
  Grid->GetVertScrollBar()->SetExtScrollBar(Bar);
  delete Bar;
  // Nulled so the fixture keeps no pointer to the freed bar.
  Bar = nullptr;
  EXPECT_EQ(Grid->GetVertScrollBar()->GetExtScrollBar(), nullptr);
}

}  // namespace
