// Moving data rows of an in-memory table by dragging the row indicator: where a drag may start,
// what moves (the selected records, else the record under the mouse), a drop on the source row
// moving nothing, and the selection staying on the moved records.
#include "VAZideRuTestSupport.h"
#include "system/ScopeGuard.h"

namespace {

struct RowMovingFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
    Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghRecordMoving});
    Attach(MakeGridTable(6));
  }
  // Locates the record by Id and turns its bookmark's index in the mem table into a grid row by
  // adding Offset(). A failed Locate is only reported, so the row of whatever record is current
  // comes back.
  int RowOfId(int id) {
    EXPECT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    return Grid->GetMemTable()->InstantReadIndexOfBookmark(Table->GetBookmark()) + Offset();
  }
  // Returns the centre of the indicator cell (column 0) of a grid row; a rect of 0,20,12,38 gives
  // (6,29). Drags must start here.
  TPoint IndicatorPoint(int row) {
    TRect r = Grid->CellRect(0, row);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  TPoint DataPoint(int row) {
    TRect r = Grid->CellRect(1, row);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  // Walks the whole table from First, so the cursor ends at Eof; anything needing a current record
  // must Locate again.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (Table->First(); !Table->Eof(); Table->Next()) ids.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    return ids;
  }
  // Marks each record in the bookmark list. A failed ASSERT only returns from this helper, and the
  // test goes on.
  void Select(std::initializer_list<int> ids) {
    for (int id : ids) {
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
      Grid->GetBookmarkList()->SetCurrentRowSelected(true);
    }
  }
  /// Drags from the indicator of the record FROM to the row of the record TO and drops.
  void Drag(int from, int to) {
    TPoint start = IndicatorPoint(RowOfId(from));
    ASSERT_TRUE(Grid->CheckBeginRowMoving(start.X, start.Y, false));
    ASSERT_EQ(Grid->GetVAZideRuState(), dgsRowMoving);
    // The target row is found after the drag has begun, because Locate moves the table cursor.
    int row = RowOfId(to);
    TPoint over = DataPoint(row);
    Grid->MoveDataRowAndScroll(over.X, over.Y, row, over);
    // Dropping must return the grid to the normal state and hide the move line; a drag left half
    // done would leak into the next call.
    Grid->EndRowMoving(over.X, over.Y, true);
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
    EXPECT_FALSE(Grid->GetMoveLineShown());
  }
};

TEST_F(RowMovingFixture, ADragStartsOnlyOnTheIndicatorOfASelectedRow) {
  Select({2});
  struct TCase {
    const char* Name;
    TPoint At;
    bool Starts;
  };
  const TCase cases[] = {
      {"indicator of the selected row", IndicatorPoint(RowOfId(2)), true},
      {"indicator of an unselected row", IndicatorPoint(RowOfId(3)), false},
      {"data cell of the selected row", DataPoint(RowOfId(2)), false},
      {"title row", IndicatorPoint(0), false},
  };
  // The case name is streamed so that a failure says which point disagreed.
  for (const TCase& c : cases) EXPECT_EQ(Grid->CheckBeginRowMoving(c.At.X, c.At.Y, true), c.Starts) << c.Name;
  // Removing the option must stop even a drag from the selected row's indicator.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghRecordMoving});
  TPoint p = IndicatorPoint(RowOfId(2));
  EXPECT_FALSE(Grid->CheckBeginRowMoving(p.X, p.Y, true)) << "without the option";
}

TEST_F(RowMovingFixture, SelectedRecordsMoveAndStaySelected) {
  Select({2, 3});
  Drag(2, 5);
  std::vector<int> ids = Ids();
  // Gives an Id's index in the new order; an Id that is missing gives ids.size().
  auto pos = [&](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_GT(pos(2), pos(4)) << "moved below the records they passed";
  EXPECT_EQ(pos(3), pos(2) + 1) << "in their own order";
  TVAZideRuSelection* sel = Grid->GetSelection();
  EXPECT_EQ(sel->GetSelectionType(), gstRecordBookmarks);
  EXPECT_EQ(Grid->GetBookmarkList()->Count(), 2);
  for (int id = 1; id <= 6; ++id) {
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    EXPECT_EQ(sel->DataCellSelected(0, Table->GetBookmark()), id == 2 || id == 3) << "Id " << id;
  }
}

TEST_F(RowMovingFixture, WithoutSelectionsTheRecordUnderTheMouseMovesAlone) {
  // Record-bookmark selection is not allowed here, so nothing is selected and the record under the
  // mouse is moved by itself.
  Grid->SetAllowedSelections({gstRectangle, gstColumns, gstAll});
  Drag(1, 4);
  std::vector<int> ids = Ids();
  EXPECT_NE(ids.front(), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 1);
  EXPECT_EQ(Grid->GetBookmarkList()->Count(), 0);
}

TEST_F(RowMovingFixture, DroppingOnTheSourceRowMovesNothing) {
  Select({3});
  std::vector<int> before = Ids();
  TPoint start = IndicatorPoint(RowOfId(3));
  ASSERT_TRUE(Grid->CheckBeginRowMoving(start.X, start.Y, false));
  // Starting and ending at the same point is a drop on the source row. The later drag to 6 shows
  // that a real move still works.
  Grid->EndRowMoving(start.X, start.Y, true);
  EXPECT_EQ(Ids(), before);
  Drag(3, 6);
  EXPECT_NE(Ids(), before) << "the same drag to another row does move";
}

TEST_F(RowMovingFixture, AMoveHandlerDecides) {
  Select({2});
  int calls = 0;
  int lastRecNo = 0;
  // Returning checkOnly agrees during the check calls but refuses the real move. So at least two
  // calls are made, the last for target 5, and the order stays unchanged.
  Grid->OnMoveRecords = [&](TObject*, TBMListEh* list, int toRecNo, int, bool checkOnly) {
    ++calls;
    lastRecNo = toRecNo;
    EXPECT_EQ(list->Count(), 1);
    return checkOnly;  // agrees to the line, then refuses the move
  };
  std::vector<int> before = Ids();
  Drag(2, 5);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(lastRecNo, 5);
  EXPECT_EQ(Ids(), before);
}

TEST_F(RowMovingFixture, APlainTableHasNoDropLevel) {
  int level = 7;
  // A plain table gives no left offset and sets the level to -1, overwriting the 7. Buffered
  // painting is needed only once the row panel is active.
  EXPECT_EQ(Grid->CalcLeftMoveLine(Offset() + 1, TPoint{100, 10}, level), 0);
  EXPECT_EQ(level, -1);
  EXPECT_FALSE(Grid->NeedBufferedPaint());
  Grid->GetRowPanel()->SetActive(true);
  EXPECT_TRUE(Grid->NeedBufferedPaint());
}

}  // namespace
