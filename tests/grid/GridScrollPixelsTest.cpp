// What the data grid shows after scrolling row by row: the window moves the pixels it has and
// paints only what the scroll uncovers, its scroll bar repaints only where the thumb moved,
// and the screen must show what a whole repaint shows, with the title row, a frozen column or
// a footer beside the scrolled rows, at the last row, and when the scroll bar goes or comes.
#include "EventLoopTestSupport.h"
#include "VAZideRuTestSupport.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <functional>

namespace {

// What a window shows on screen: its part of the form's backing store, the pixels Qt flushes.
QImage OnScreen(QWidget* w) {
  QBackingStore* store = w->backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  if (!image) return QImage();
  return image->copy(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())).convertToFormat(QImage::Format_RGB32);
}

struct ScrollPixelsFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(40));
    FitRows(10);
    Settle();
  }
  void Settle() {
    DrainPostedEvents();
    DrainPostedEvents();
  }
  /// Checks that the screen and the kept pixels show what they show after a whole repaint.
  void ExpectAsAfterAWholeRepaint() {
    Settle();
    QRegion none;
    const QImage shown = OnScreen(Grid->Widget());
    const QImage kept = Grid->BackingImage(none).copy();
    Grid->Invalidate();
    Settle();
    EXPECT_EQ(shown, OnScreen(Grid->Widget()));
    EXPECT_EQ(kept, Grid->BackingImage(none).copy());
  }
  void Step(WPARAM code, int times) {
    for (int i = 0; i < times; ++i) {
      SCOPED_TRACE(i);
      Grid->Perform(WM_VSCROLL, code, 0);
      ExpectAsAfterAWholeRepaint();
    }
  }
};

TEST_F(ScrollPixelsFixture, RowByRowToTheLastRowAndBackShowsAWholeRepaint) {
  struct TCase {
    const char* What;
    std::function<void(TCountingGridEh&)> Set;
  };
  const TCase cases[] = {
      {"title row and indicator", [](TCountingGridEh&) {}},
      {"a frozen column", [](TCountingGridEh& g) { g.SetFrozenCols(1); }},
      {"a footer row", [](TCountingGridEh& g) { g.SetFooterRowCount(1); }},
      {"a border", [](TCountingGridEh& g) { g.SetBorderStyle(bsSingle); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Set(*Grid);
    Grid->Perform(WM_VSCROLL, SB_TOP, 0);
    Settle();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    Step(SB_LINEDOWN, 3);
    Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    ExpectAsAfterAWholeRepaint();
    Step(SB_LINEUP, 2);
    Step(SB_LINEDOWN, 3);  // past the last row: nothing moves
    Step(SB_LINEUP, 1);
  }
}

TEST_F(ScrollPixelsFixture, TheScrollBarGoingAndComingBackShowsAWholeRepaint) {
  Step(SB_LINEDOWN, 4);
  ASSERT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  // Records go until every row fits: the bar goes, and the column it covered shows grid.
  Table->Last();
  while (Table->GetRecordCount() > 5) Table->Delete();
  ExpectAsAfterAWholeRepaint();
  EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
  // Records come back: the bar comes, and scrolling beside it again stays right.
  for (int i = 0; i < 20; ++i) {
    Table->Append();
    Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(100 + i);
    Table->Post();
  }
  Table->First();
  ExpectAsAfterAWholeRepaint();
  EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
  Step(SB_LINEDOWN, 3);
  Step(SB_LINEUP, 2);
}

}  // namespace
