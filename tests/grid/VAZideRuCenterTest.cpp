// The grid centre's text search, record moving and find dialog: the grid's search (the find
// dialog's and the in-place search's) and its moving of a non-memory dataset's rows go through
// the centre, whose hook or subclass replaces them for every grid. The indicator title menu's
// standard entries are shared items made once; the sort-marked columns follow the titles' sort
// indexes; the indicator title's drop-down sign is the marker list's image.
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"
#include "system/ScopeGuard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A centre whose record moving, search and find dialog are the program's own.
class TRecordingCenter : public TVAZideRuCenter {
public:
  bool DefaultLocateText(TCustomVAZideRu* grid, const String&, const String& text, TLocateTextOptionsEh,
                         TLocateTextDirectionEh, TLocateTextMatchingEh, TLocateTextTreeFindRangeEh) override {
    Searched.push_back({grid, text});
    return true;
  }
  bool MoveRecords(TCustomVAZideRu* grid, TBMListEh* list, int toRecNo, bool checkOnly) override {
    Moves.push_back({grid, list->Count(), toRecNo, checkOnly});
    // The program's move wanders through the records, as a real one does.
    if (!checkOnly) grid->GetDataSet()->Last();
    return true;
  }
  void ExecuteFindDialog(TCustomVAZideRu* grid, const String& text, const String&, bool) override {
    Searched.push_back({grid, QStringLiteral("dialog:") + text});
  }
  struct TSearch {
    TCustomVAZideRu* Grid;
    String Text;
  };
  struct TMove {
    TCustomVAZideRu* Grid;
    int Count, ToRecNo;
    bool CheckOnly;
  };
  std::vector<TSearch> Searched;
  std::vector<TMove> Moves;
};

struct CenterFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(name));
      c->GetTitle()->SetCaption(QString::fromLatin1(name));
    }
    Attach(MakeGridTable(5));
  }
  void TearDown() override {
    VAZideRuCenter()->OnLocateText = nullptr;
    Grid->SetCenter(VAZideRuCenter());
    GridFixture::TearDown();
  }
  bool Locate(const char* text) {
    return Grid->LocateText(QStringLiteral("Name"), QString::fromLatin1(text), TLocateTextOptionsEh{}, ltdAllEh,
                            ltmWholeEh, lttInAllNodesEh);
  }
};

/// A SQLite table of five rows and a query over it: a dataset without the memory table's moving.
struct TQueryRows {
  QTemporaryDir Dir;
  TADOConnection Connection{nullptr};
  TADOQuery Query{nullptr};
  TQueryRows() {
    const String path = Dir.filePath(QStringLiteral("center.db"));
    CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE T (Id INTEGER, Name VARCHAR(20));"
                                                  "INSERT INTO T VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d'),(5,'e');"));
    Connection.SetConnectionString(QStringLiteral("Data Source=%1").arg(path));
    Query.SetConnection(&Connection);
    Query.GetSQL()->SetText(QStringLiteral("SELECT Id, Name FROM T ORDER BY Id"));
    Query.Open();
  }
};

}  // namespace

// ---- text search ----

TEST_F(CenterFixture, TheCentresSearchHookTakesTheGridsSearch) {
  std::vector<String> seen;
  bool take = true;
  VAZideRuCenter()->OnLocateText = [&](TCustomVAZideRu* grid, const String&, const String& text, TLocateTextOptionsEh,
                                       TLocateTextDirectionEh, TLocateTextMatchingEh, TLocateTextTreeFindRangeEh,
                                       bool& processed) {
    EXPECT_EQ(grid, Grid);
    seen.push_back(text);
    processed = take;
    return false;
  };
  EXPECT_FALSE(Locate("r3")) << "the hook's answer";
  EXPECT_EQ(Table->GetRecNo(), 1);
  // The in-place search asks the same way.
  Grid->StartInplaceSearch(QStringLiteral("r"), -1, ltdAllEh);
  Grid->StopInplaceSearch();
  EXPECT_EQ(seen, (std::vector<String>{"r3", "r"}));
  // A hook that leaves the search alone lets the default find the record.
  take = false;
  EXPECT_TRUE(Locate("r3"));
  EXPECT_EQ(Table->GetRecNo(), 3);
}

TEST_F(CenterFixture, ACentreSubclassReplacesSearchAndFindDialog) {
  TRecordingCenter center;
  Grid->SetCenter(&center);
  EXPECT_TRUE(Locate("nothing like it"));
  Grid->ExecuteFindDialog(QStringLiteral("r2"), String(), false);
  ASSERT_EQ(center.Searched.size(), 2u);
  EXPECT_EQ(center.Searched[0].Grid, Grid);
  EXPECT_EQ(center.Searched[0].Text, QStringLiteral("nothing like it"));
  EXPECT_EQ(center.Searched[1].Text, QStringLiteral("dialog:r2"));
  Grid->SetCenter(VAZideRuCenter());
}

// ---- record moving ----

TEST_F(CenterFixture, MovingAQuerysRowsGoesThroughTheCentreAndKeepsTheView) {
  TQueryRows rows;
  Source->SetDataSet(&rows.Query);
  QApplication::processEvents();
  rows.Query.SetRecNo(3);
  TBMListEh marks;
  marks.AppendItem(rows.Query.GetBookmark());
  // Without features for the query's class the default centre moves nothing.
  EXPECT_FALSE(Grid->DefaultMoveDataRows(&marks, 1, 0, false));
  TRecordingCenter center;
  Grid->SetCenter(&center);
  EXPECT_TRUE(Grid->DefaultMoveDataRows(&marks, 1, 0, true));
  EXPECT_TRUE(Grid->DefaultMoveDataRows(&marks, 1, 0, false));
  ASSERT_EQ(center.Moves.size(), 2u);
  EXPECT_EQ(center.Moves[0].Grid, Grid);
  EXPECT_EQ(center.Moves[0].Count, 1);
  EXPECT_EQ(center.Moves[0].ToRecNo, 1);
  EXPECT_TRUE(center.Moves[0].CheckOnly);
  EXPECT_FALSE(center.Moves[1].CheckOnly);
  EXPECT_EQ(rows.Query.GetRecNo(), 3) << "the current record is where it was before the move";
  Grid->SetCenter(VAZideRuCenter());
  Source->SetDataSet(Table.get());
}

// ---- the indicator title menu ----

TEST_F(CenterFixture, TheMenusStandardEntriesAreSharedItemsMadeOnce) {
  TPopupMenu* menu = nullptr;
  VAZideRuCenter()->DefaultBuildIndicatorTitleMenu(Grid, menu);
  ASSERT_NE(menu, nullptr);
  TMenuItem* items = menu->GetItems();
  const TVAZideRuMenuItem* expected[] = {VAZideRuVisibleColumnsIndicatorMenuItem, VAZideRuCutIndicatorMenuItem,
                                         VAZideRuCopyIndicatorMenuItem,           VAZideRuPasteIndicatorMenuItem,
                                         VAZideRuDeleteIndicatorMenuItem,         VAZideRuSelectAllIndicatorMenuItem};
  ASSERT_EQ(items->GetCount(), 6);
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(expected[i], nullptr) << i;
    EXPECT_EQ(items->GetItem(i), expected[i]) << i;
    EXPECT_EQ(expected[i]->GetActionKind(), i) << "0 visible columns, then cut, copy, paste, delete, select all";
    EXPECT_EQ(expected[i]->GetGrid(), Grid);
  }
  TMenuItem* columns = items->GetItem(0);
  ASSERT_EQ(columns->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* entry = dynamic_cast<TColumnEhMenuItem*>(columns->GetItem(i));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetColumn(), Grid->GetColumns()->GetColumn(i));
  }
  // Built again, the same items come back and the column entries are not doubled.
  TPopupMenu* again = nullptr;
  VAZideRuCenter()->DefaultBuildIndicatorTitleMenu(Grid, again);
  EXPECT_EQ(again, menu);
  ASSERT_EQ(items->GetCount(), 6);
  EXPECT_EQ(items->GetItem(5), VAZideRuSelectAllIndicatorMenuItem);
  EXPECT_EQ(items->GetItem(0)->GetCount(), 3);
  // Clicking an entry runs its action on its grid.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  VAZideRuSelectAllIndicatorMenuItem->Click();
  EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstAll);
}

// ---- sort marking ----

TEST_F(CenterFixture, SortMarkedColumnsFollowTheTitlesSortIndexes) {
  TDBGridColumnsEh* columns = Grid->GetColumns();
  struct TCase {
    int Indexes[3];
    std::vector<int> Expected;  // columns in the list's order
  } const cases[] = {
      {{2, 0, 1}, {2, 0}},
      {{0, 3, 1}, {2, 1}},  // a gap leaves no empty place
      {{0, 0, 0}, {}},
  };
  for (const TCase& c : cases) {
    columns->BeginUpdate();
    for (int i = 0; i < 3; ++i) {
      columns->GetColumn(i)->GetTitle()->SetSortMarker(c.Indexes[i] > 0 ? smDownEh : smNoneEh);
      columns->GetColumn(i)->GetTitle()->SetSortIndex(c.Indexes[i]);
    }
    columns->EndUpdate();
    Grid->SetSortMarkedColumns();
    TColumnsEhList* marked = Grid->GetSortMarkedColumns();
    ASSERT_EQ(marked->Count(), int(c.Expected.size()));
    for (int k = 0; k < marked->Count(); ++k) EXPECT_EQ(marked->GetColumn(k), columns->GetColumn(c.Expected[k]));
  }
}

// ---- the indicator title's drop-down sign ----

TEST_F(CenterFixture, IndicatorDropDownSignIsTheMarkerListsImage) {
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgIndicator, dgTitles});
  Grid->GetIndicatorTitle()->SetShowDropDownSign(true);
  TImageList* markers = VAZideRuSortMarkerImages();
  TBitmap saved;
  markers->GetBitmap(2, &saved);
  auto restore = Finally([&] { markers->Replace(2, &saved, nullptr); });
  TBitmap red(markers->GetWidth(), markers->GetHeight());
  red.GetCanvas()->FillRectColor(TRect(0, 0, markers->GetWidth(), markers->GetHeight()), clRed);
  markers->Replace(2, &red, nullptr);
  const TRect corner = Grid->CellRect(0, 0);
  TBitmap shot(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(shot.GetCanvas());
  int redPixels = 0;
  for (int y = corner.Top; y < corner.Bottom; ++y)
    for (int x = corner.Left; x < corner.Right; ++x)
      if (ColorToRGB(shot.GetCanvas()->GetPixel(x, y)) == ColorToRGB(clRed)) ++redPixels;
  EXPECT_EQ(redPixels, markers->GetWidth() * markers->GetHeight()) << "the whole image, inside the cell";
}
