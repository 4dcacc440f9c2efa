// The buffer window as data links see it: rows in each link's window, the scroll distances a
// grid receives, several links of different sizes, resync refills, and controls disabled.
#include "TestLink.h"
#include "db/DBErrors.h"

using Ids = std::vector<int>;

TEST_F(TTenRows, OpeningFillsTheLinkWindowFromTheFirstRecord) {
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);
  Data.Open();
  EXPECT_TRUE(link.GetActive());
  EXPECT_EQ(link.Log(), QStringList{QStringLiteral("ActiveChanged")});
  EXPECT_EQ(link.GetRecordCount(), 3);
  EXPECT_EQ(link.GetActiveRecord(), 0);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 3}));
  EXPECT_TRUE(Data.Bof());
  EXPECT_FALSE(Data.Eof());
  EXPECT_EQ(Data.GetRecordCount(), 10);
}

TEST_F(TTenRows, ScrollingInsideTheWindowMovesTheRowAndBeyondItShiftsTheWindow) {
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);
  Data.Open();
  link.Log().clear();

  struct TStep {
    int Move;
    int ActiveRow;
    Ids Window;
    const char* Seen;
  };
  const TStep steps[] = {
      {1, 1, {1, 2, 3}, "Scrolled(0)"},  {1, 2, {1, 2, 3}, "Scrolled(0)"},  {1, 2, {2, 3, 4}, "Scrolled(1)"},
      {1, 2, {3, 4, 5}, "Scrolled(1)"},  {-1, 1, {3, 4, 5}, "Scrolled(0)"}, {-1, 0, {3, 4, 5}, "Scrolled(0)"},
      {-1, 0, {2, 3, 4}, "Scrolled(-1)"}, {4, 2, {4, 5, 6}, "Scrolled(2)"},  {-5, 0, {1, 2, 3}, "Scrolled(-3)"},
  };
  for (const TStep& s : steps) {
    link.Log().clear();
    Data.MoveBy(s.Move);
    EXPECT_EQ(link.GetActiveRecord(), s.ActiveRow) << "after MoveBy(" << s.Move << ")";
    EXPECT_EQ(WindowIds(link, Id()), s.Window) << "after MoveBy(" << s.Move << ")";
    // Every move first asks the links to finish their edits.
    EXPECT_EQ(link.Log(), (QStringList{QStringLiteral("CheckBrowseMode"), QString::fromLatin1(s.Seen)}))
        << "after MoveBy(" << s.Move << ")";
  }
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(TTenRows, LastAndFirstRefillTheWindowAndSetEofBof) {
  TTestLink link;
  link.SetBufferCount(4);
  link.SetDataSource(&Source);
  Data.Open();
  link.Log().clear();
  Data.Last();
  EXPECT_EQ(link.Log(), (QStringList{QStringLiteral("CheckBrowseMode"), QStringLiteral("DataSetChanged")}));
  EXPECT_TRUE(Data.Eof());
  EXPECT_EQ(WindowIds(link, Id()), (Ids{7, 8, 9, 10}));
  EXPECT_EQ(link.GetActiveRecord(), 3);
  EXPECT_EQ(Data.MoveBy(1), 0);  // at the end nothing moves
  Data.First();
  EXPECT_TRUE(Data.Bof());
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 3, 4}));
  EXPECT_EQ(Data.MoveBy(-3), 0);
  EXPECT_EQ(Data.MoveBy(20), 9);
  EXPECT_EQ(CurrentId(), 10);
  EXPECT_TRUE(Data.Eof());
}

TEST_F(TTenRows, LinksOfDifferentSizesShareTheBuffersAndKeepTheirOwnWindows) {
  TTestLink grid, edit;
  grid.SetBufferCount(5);
  grid.SetDataSource(&Source);
  edit.SetDataSource(&Source);  // an edit control's link shows one record
  Data.Open();
  EXPECT_EQ(Data.BufferCount(), 5);
  Data.MoveBy(6);
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(WindowIds(grid, Id()), (Ids{3, 4, 5, 6, 7}));
  EXPECT_EQ(grid.GetActiveRecord(), 4);
  EXPECT_EQ(WindowIds(edit, Id()), (Ids{7}));
  EXPECT_EQ(edit.GetActiveRecord(), 0);

  // The grid grows: the new rows are filled with the records after the window first.
  grid.SetBufferCount(7);
  EXPECT_EQ(Data.BufferCount(), 7);
  EXPECT_EQ(WindowIds(grid, Id()), (Ids{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(grid.GetActiveRecord(), 4);
  EXPECT_EQ(CurrentId(), 7);
  // Growing further near the end fills the rest from before the window.
  grid.SetBufferCount(9);
  EXPECT_EQ(WindowIds(grid, Id()), (Ids{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(grid.GetActiveRecord(), 5);
  EXPECT_EQ(CurrentId(), 7);

  // Shrinking keeps the current record in every window.
  grid.SetBufferCount(2);
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(WindowIds(grid, Id()).back(), 7);
  EXPECT_EQ(WindowIds(edit, Id()), (Ids{7}));
}

TEST_F(TTenRows, SettingTheLinkActiveRecordReadsAnotherBufferedRowWithoutMovingTheCursor) {
  TTestLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&Source);
  Data.Open();
  Data.MoveBy(2);
  int reads = Data.Reads;
  link.SetActiveRecord(4);
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("n5"));
  link.SetActiveRecord(2);
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("n3"));
  EXPECT_EQ(Data.Reads, reads);  // served from the buffers
  EXPECT_EQ(Data.GetRecNo(), 3);
}

TEST_F(TTenRows, ResyncAfterDeletingAtTheEndRefillsTheWindowFromAbove) {
  TTestLink link;
  link.SetBufferCount(4);
  link.SetDataSource(&Source);
  Data.Open();
  Data.Last();
  link.Log().clear();
  Data.Delete();  // record 10 goes, the cursor falls back to 9
  EXPECT_EQ(CurrentId(), 9);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{6, 7, 8, 9}));
  EXPECT_EQ(link.GetActiveRecord(), 3);
  EXPECT_TRUE(link.Log().contains(QStringLiteral("DataSetChanged")));
  Data.First();
  Data.Delete();
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{2, 3, 4, 5}));
}

TEST_F(TTenRows, DisabledControlsHearNothingUntilOneChangeAtTheEnd) {
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);
  int dataChanges = 0;
  Source.OnDataChange = [&](TObject*, TField*) { ++dataChanges; };
  Data.Open();
  link.Log().clear();
  dataChanges = 0;
  Data.DisableControls();
  Data.DisableControls();
  Data.Next();
  Data.Next();
  Data.Last();
  Data.EnableControls();
  EXPECT_TRUE(link.Log().isEmpty());
  EXPECT_EQ(dataChanges, 0);
  Data.EnableControls();
  EXPECT_EQ(link.Log(), QStringList{QStringLiteral("DataSetChanged")});
  EXPECT_EQ(dataChanges, 1);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{8, 9, 10}));
}

TEST_F(TTenRows, StateChangesReachLinksEvenWhileControlsAreDisabled) {
  TTestLink link;
  link.SetDataSource(&Source);
  Data.Open();
  link.Log().clear();
  Data.DisableControls();
  Data.Edit();
  EXPECT_TRUE(link.GetEditing());
  Data.Cancel();
  Data.EnableControls();
  EXPECT_FALSE(link.GetEditing());
  EXPECT_EQ(link.Log().count(QStringLiteral("EditingChanged")), 2);
}

TEST_F(TTenRows, ClosingDeactivatesLinksAndEmptiesTheWindow) {
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);
  Data.Open();
  Data.Close();
  EXPECT_FALSE(link.GetActive());
  EXPECT_EQ(Source.GetState(), dsInactive);
  EXPECT_EQ(Data.FieldCount(), 0);  // default fields go with the cursor
  Data.Open();
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 3}));
}

TEST_F(TTenRows, ADisabledSourceLeavesItsLinksInactive) {
  TTestLink link;
  link.SetDataSource(&Source);
  Source.SetEnabled(false);
  Data.Open();
  EXPECT_FALSE(link.GetActive());
  Source.SetEnabled(true);
  EXPECT_TRUE(link.GetActive());
  EXPECT_EQ(Source.GetState(), dsBrowse);
}

TEST_F(TTenRows, BookmarksFindTheirRecordAgainAndCompareByPosition) {
  Data.Open();
  Data.MoveBy(3);
  TBookmark fourth = Data.GetBookmark();
  Data.Last();
  TBookmark last = Data.GetBookmark();
  EXPECT_EQ(Data.CompareBookmarks(fourth, last), -1);
  EXPECT_EQ(Data.CompareBookmarks(last, fourth), 1);
  EXPECT_EQ(Data.CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_EQ(Data.CompareBookmarks(TBookmark(), fourth), -1);
  Data.GotoBookmark(fourth);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_TRUE(Data.BookmarkValid(fourth));
  Data.Delete();
  EXPECT_FALSE(Data.BookmarkValid(fourth));
  try {
    Data.GotoBookmark(fourth);
    FAIL() << "a deleted record's bookmark must not be found";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Vec: Record not found"));
  }
}

TEST_F(TTenRows, ABookmarkOfTheRecordBeingInsertedIsEmpty) {
  Data.Open();
  Data.Insert();
  EXPECT_TRUE(Data.GetBookmark().isEmpty());
  Data.Cancel();
  EXPECT_FALSE(Data.GetBookmark().isEmpty());
}

TEST_F(TTenRows, MasterLinkReportsMasterScrollsAndKeyChanges) {
  TVectorDataSet detail;
  detail.AddColumn(QStringLiteral("X"), ftInteger);
  detail.Open();
  TMasterDataLink master(&detail);
  int changes = 0;
  master.OnMasterChange = [&](TObject*) { ++changes; };
  master.SetFieldNames(QStringLiteral("ID"));
  master.SetDataSource(&Source);
  Data.Open();
  ASSERT_EQ(master.Fields().size(), 1);
  changes = 0;
  Data.Next();
  EXPECT_EQ(changes, 1);
  Data.Edit();
  int before = changes;
  Name()->SetAsString(QStringLiteral("other"));
  EXPECT_EQ(changes, before);  // not a key field
  Id()->SetAsInteger(77);
  EXPECT_EQ(changes, before + 1);
  Data.Cancel();
}

namespace {

/// A dataset that follows a master source (as a detail table does).
class TDetailVec : public TVectorDataSet {
public:
  TDataSource* Master = nullptr;
  TDataSource* GetDataSource() const override { return Master; }
};

}  // namespace

TEST_F(TTenRows, ASourceCannotFeedADatasetThatFollowsIt) {
  TDetailVec detail;
  detail.Master = &Source;
  TDataSource loop;
  loop.SetName(QStringLiteral("Loop"));
  try {
    Source.SetDataSet(&detail);
    FAIL() << "a source fed the dataset that follows it";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Circular datalinks are not allowed"));
  }
  EXPECT_EQ(Source.GetDataSet(), &Data);
  loop.SetDataSet(&detail);  // another source may
  EXPECT_EQ(loop.GetDataSet(), &detail);
}

// A dataset destroyed while sources and links still point at it detaches them; by then its
// descendant part is gone, so nothing may reach the descendant's virtuals.
TEST(DataSetLifetime, DestroyingAnOpenDataSetDetachesItsSourcesAndLinks) {
  TDataSource source;
  TTestLink link;
  link.SetBufferCount(3);
  {
    auto data = std::make_unique<TVectorDataSet>();
    data->AddColumn(QStringLiteral("ID"), ftInteger);
    data->AddRow({Variant(1)});
    source.SetDataSet(data.get());
    link.SetDataSource(&source);
    data->Open();
    ASSERT_TRUE(link.GetActive());
  }
  EXPECT_EQ(source.GetDataSet(), nullptr);
  EXPECT_FALSE(link.GetActive());
}

// A resync tells the links of the change however its reads end: when a read fails (here in a
// calculated field's handler) they still hear it and the read's failure goes on; one a link
// raises meanwhile gives way to it, and one it raises after good reads goes on itself.
TEST_F(TTenRows, ResyncTellsTheLinksOfTheChangeHoweverItsReadsEnd) {
  class TFailingLink : public TTestLink {
  public:
    bool Fail = false;

  protected:
    void DataSetChanged() override {
      TTestLink::DataSetChanged();
      if (Fail) DatabaseError(QStringLiteral("link failed"));
    }
  };
  auto addField = [&](TField* f, const char* name, TFieldKind kind) {
    f->SetFieldName(QString::fromLatin1(name));
    f->SetFieldKind(kind);
    f->SetDataSet(&Data);
  };
  addField(new TIntegerField(nullptr), "ID", fkData);
  auto* name = new TStringField(nullptr);
  name->SetSize(20);
  addField(name, "Name", fkData);
  addField(new TIntegerField(nullptr), "Twice", fkCalculated);
  int failOnId = 0;
  Data.OnCalcFields = [&](TDataSet* ds) {
    const int id = ds->FieldByName(QStringLiteral("ID"))->GetAsInteger();
    if (id == failOnId) DatabaseError(QStringLiteral("read failed"));
    ds->FieldByName(QStringLiteral("Twice"))->SetAsInteger(id * 2);
  };
  TFailingLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);

  struct TCase {
    const char* Name;
    int FailOnId;   // the record whose read fails (0: none)
    bool LinkFails;
    const char* Error;
  };
  const TCase cases[] = {
      {"nothing fails", 0, false, nullptr},
      {"a read fails", 3, false, "read failed"},
      {"a read and the link fail", 3, true, "read failed"},
      {"the link fails", 0, true, "link failed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    failOnId = 0;
    link.Fail = false;
    Data.Close();
    Data.Open();
    Data.MoveBy(4);  // the window holds 3, 4, 5 with 5 active: a resync reads 5, then 4 and 3
    link.Log().clear();
    failOnId = c.FailOnId;
    link.Fail = c.LinkFails;
    String error;
    try {
      Data.Refresh();
    } catch (const EDatabaseError& e) {
      error = e.GetMessage();
    }
    EXPECT_EQ(error, c.Error ? QString::fromLatin1(c.Error) : String());
    EXPECT_EQ(link.Log().count(QStringLiteral("DataSetChanged")), 1);
  }
  link.SetDataSource(nullptr);
}
