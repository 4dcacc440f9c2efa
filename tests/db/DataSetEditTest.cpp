// The editing state machine: the order of events and link notifications for edit, insert,
// append, post, cancel and delete; the error events; the standard error texts.
#include "TestLink.h"
#include "db/DBErrors.h"
#include "system/Exceptions.h"

#include <functional>
#include <utility>

using Ids = std::vector<int>;

namespace {

// Splits a space-separated Latin-1 list into entries, so "BeforeCancel AfterCancel" becomes two
// items; each expected event sequence below is written this way.
QStringList Split(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

}  // namespace

TEST_F(TTenRows, EditAssignPostRunsEventsAndNotificationsInTheFrameworkOrder) {
  QStringList log;
  TTestLink link(&log);
  link.SetDataSource(&Source);
  // The source's state event goes into the same log as the link's notifications, so the test can
  // check where StateChange falls among them.
  Source.OnStateChange = [&](TObject*) { log << QStringLiteral("StateChange"); };
  Data.LogEvents();
  Data.Open();
  // Open has already written entries to both logs; they are cleared so only what Edit and Post
  // cause is compared.
  Data.Log.clear();
  log.clear();
  // Route the dataset's own events into the same log.
  Data.BeforeEdit = [&](TDataSet*) { log << QStringLiteral("BeforeEdit"); };
  Data.AfterEdit = [&](TDataSet*) { log << QStringLiteral("AfterEdit"); };
  Data.BeforePost = [&](TDataSet*) { log << QStringLiteral("BeforePost"); };
  Data.AfterPost = [&](TDataSet*) { log << QStringLiteral("AfterPost"); };

  Data.Edit();
  // The links are asked to finish their edits before BeforeEdit runs. RecordChanged(nil) is a
  // change of the whole record rather than of one field.
  EXPECT_EQ(log, Split("CheckBrowseMode BeforeEdit EditingChanged StateChange RecordChanged(nil) AfterEdit"));
  EXPECT_EQ(Data.GetState(), dsEdit);
  log.clear();
  Name()->SetAsString(QStringLiteral("changed"));
  EXPECT_EQ(log, Split("RecordChanged(Name)"));
  EXPECT_TRUE(Data.GetModified());
  log.clear();
  // Post begins with UpdateData, so the links write their pending control values before the browse
  // check and BeforePost.
  Data.Post();
  EXPECT_EQ(log, Split("UpdateData CheckBrowseMode BeforePost EditingChanged StateChange DataSetChanged AfterPost"));
  EXPECT_EQ(Data.GetState(), dsBrowse);
  // Column 1 of the first stored row is Name, so the posted value has reached storage.
  EXPECT_EQ(Data.Rows[0][1].ToString(), QStringLiteral("changed"));
}

TEST_F(TTenRows, CancelRestoresTheRecordAndEditOfAnEditedRecordDoesNothing) {
  Data.Open();
  Data.Next();
  Data.Edit();
  Name()->SetAsString(QStringLiteral("draft"));
  // A second Edit while already in dsEdit must not reread the record; the unposted "draft"
  // survives.
  Data.Edit();  // already editing
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("draft"));
  Data.LogEvents();
  Data.Cancel();
  // Cancel logs no scroll events because the cursor stays on the same record.
  EXPECT_EQ(Data.Log, Split("BeforeCancel AfterCancel"));
  // The buffer shows the stored "n2" again, and storage was never touched.
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("n2"));
  EXPECT_EQ(Data.Rows[1][1].ToString(), QStringLiteral("n2"));
}

TEST_F(TTenRows, CheckBrowseModePostsAModifiedRecordAndCancelsAnUntouchedOne) {
  Data.Open();
  Data.Edit();
  Data.LogEvents();
  // Moving while in dsEdit finishes the edit first; nothing was assigned, so the record is
  // cancelled rather than posted.
  Data.Next();  // untouched: cancelled on the way
  EXPECT_TRUE(Data.Log.contains(QStringLiteral("BeforeCancel")));
  EXPECT_FALSE(Data.Log.contains(QStringLiteral("BeforePost")));
  Data.Edit();
  Name()->SetAsString(QStringLiteral("kept"));
  Data.Log.clear();
  // A record that was changed is posted before the move. It lands in Rows[1] (ID 2), and the
  // cursor then reaches ID 3.
  Data.Next();
  EXPECT_TRUE(Data.Log.contains(QStringLiteral("BeforePost")));
  EXPECT_EQ(Data.Rows[1][1].ToString(), QStringLiteral("kept"));
  EXPECT_EQ(CurrentId(), 3);
}

TEST_F(TTenRows, InsertOpensARowAtTheCursorAndPostStoresItThere) {
  TTestLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&Source);
  Data.Open();
  // From ID 1, MoveBy(2) puts the cursor on ID 3 at window row 2 of the 5-row window.
  Data.MoveBy(2);
  Data.LogEvents();
  Data.Insert();
  EXPECT_EQ(Data.Log, Split("BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"));
  EXPECT_EQ(Data.GetState(), dsInsert);
  // The new blank row takes row 2 and pushes 3 and 4 down: {1,2,0,3,4}, where 0 is the row whose
  // ID is still null.
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 0, 3, 4}));
  EXPECT_EQ(link.GetActiveRecord(), 2);
  EXPECT_TRUE(Id()->IsNull());
  Id()->SetAsInteger(99);
  Name()->SetAsString(QStringLiteral("new"));
  Data.Post();
  // Ten rows become 11, and the new one sits at index 2, just before the former ID 3.
  EXPECT_EQ(Data.Rows.size(), 11u);
  EXPECT_EQ(Data.Rows[2][0].ToInteger(), 99);
  EXPECT_EQ(CurrentId(), 99);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 99, 3, 4}));
}

TEST_F(TTenRows, CancellingAnInsertBringsBackTheWindow) {
  TTestLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&Source);
  Data.Open();
  Data.MoveBy(2);
  Data.Insert();
  Data.LogEvents();
  Data.Cancel();
  // Unlike Cancel of an edit, cancelling an insert scrolls, because the cursor goes back to the
  // record the new row displaced.
  EXPECT_EQ(Data.Log, Split("BeforeCancel BeforeScroll AfterCancel AfterScroll"));
  EXPECT_EQ(WindowIds(link, Id()), (Ids{1, 2, 3, 4, 5}));
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Data.Rows.size(), 10u);
}

TEST_F(TTenRows, AppendShowsTheNewRowBelowTheLastRecordsAndPostAddsItAtTheEnd) {
  TTestLink link;
  link.SetBufferCount(4);
  link.SetDataSource(&Source);
  Data.Open();
  Data.Append();
  // Append from the first record shows the last three records with the new row under them, so the
  // window reads {8,9,10,0} and the active row is 3.
  EXPECT_EQ(WindowIds(link, Id()), (Ids{8, 9, 10, 0}));
  EXPECT_EQ(link.GetActiveRecord(), 3);
  Id()->SetAsInteger(11);
  Data.Post();
  EXPECT_EQ(Data.Rows.back()[0].ToInteger(), 11);
  EXPECT_EQ(WindowIds(link, Id()), (Ids{8, 9, 10, 11}));
  EXPECT_EQ(CurrentId(), 11);
}

TEST_F(TTenRows, EditOfAnEmptyDatasetInserts) {
  Data.ClearRows();
  Data.Open();
  EXPECT_TRUE(Data.IsEmpty());
  EXPECT_TRUE(Id()->IsNull());  // no record, no value, no error
  // With no record to edit, Edit starts an insert instead.
  Data.Edit();
  EXPECT_EQ(Data.GetState(), dsInsert);
  Id()->SetAsInteger(1);
  Data.Post();
  EXPECT_EQ(Data.GetRecordCount(), 1);
  EXPECT_FALSE(Data.IsEmpty());
}

TEST_F(TTenRows, DeleteRunsItsEventsAndMovesToTheNextRecord) {
  Data.Open();
  // From ID 1, MoveBy(4) lands on ID 5. After the delete the cursor is on ID 6 and nine records
  // remain.
  Data.MoveBy(4);
  Data.LogEvents();
  Data.Delete();
  EXPECT_EQ(Data.Log, Split("BeforeDelete BeforeScroll AfterDelete AfterScroll"));
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(Data.GetRecordCount(), 9);
}

TEST_F(TTenRows, DeleteWhileInsertingOnlyCancelsTheInsert) {
  Data.Open();
  Data.Insert();
  // Deleting the unposted new row only cancels the insert; no stored row goes, so the count stays
  // 10.
  Data.Delete();
  EXPECT_EQ(Data.GetState(), dsBrowse);
  EXPECT_EQ(Data.GetRecordCount(), 10);
}

TEST_F(TTenRows, PostErrorEventCanRetryAbortOrLetTheErrorThrough) {
  Data.Open();
  int calls = 0;
  TDataAction answer = daRetry;
  Data.OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction& action) {
    ++calls;
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Vec: Disk full"));
    action = answer;
  };
  Data.Edit();
  Name()->SetAsString(QStringLiteral("retried"));
  // With FailPosts at 1, this Post's first attempt fails with "Vec: Disk full". daRetry makes the
  // dataset try again, and the second attempt succeeds.
  Data.FailPosts = 1;
  Data.Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Data.GetState(), dsBrowse);
  EXPECT_EQ(Data.Rows[0][1].ToString(), QStringLiteral("retried"));

  Data.Edit();
  Name()->SetAsString(QStringLiteral("aborted"));
  Data.FailPosts = 1;
  answer = daAbort;
  // daAbort turns the failure into EAbort and leaves the record in dsEdit with "aborted" still
  // pending.
  EXPECT_THROW(Data.Post(), EAbort);
  EXPECT_EQ(Data.GetState(), dsEdit);  // nothing lost: the edit is still pending

  Data.FailPosts = 1;
  answer = daFail;
  // daFail lets the original EDatabaseError through, again without leaving dsEdit.
  EXPECT_THROW(Data.Post(), EDatabaseError);
  EXPECT_EQ(Data.GetState(), dsEdit);
  // With no failure left to inject, this Post stores the value kept through both failed attempts.
  Data.Post();
  EXPECT_EQ(Data.Rows[0][1].ToString(), QStringLiteral("aborted"));
}

// Each message carries the dataset name "Vec" as a prefix. Any exception that is not an
// EDatabaseError escapes the loop and fails the test.
TEST_F(TTenRows, OperationsReportTheStandardTextsWithTheDatasetName) {
  struct TCase {
    const char* What;
    std::function<void(TTenRowTable&)> Run;
    const char* Text;
  };
  // Each case starts from a closed dataset.
  const TCase cases[] = {
      {"edit closed", [](TTenRowTable& t) { t.Data.Edit(); }, "Vec: Cannot perform this operation on a closed dataset"},
      {"next closed", [](TTenRowTable& t) { t.Data.Next(); }, "Vec: Cannot perform this operation on a closed dataset"},
      {"unknown field", [](TTenRowTable& t) { t.Data.Open(); t.Data.FieldByName(QStringLiteral("Nope")); },
       "Vec: Field 'Nope' not found"},
      {"post in browse", [](TTenRowTable& t) { t.Data.Open(); t.Data.Post(); }, "Vec: Dataset not in edit or insert mode"},
      {"write in browse", [](TTenRowTable& t) { t.Data.Open(); t.Name()->SetAsString(QStringLiteral("x")); },
       "Vec: Dataset not in edit or insert mode"},
      {"delete empty", [](TTenRowTable& t) { t.Data.ClearRows(); t.Data.Open(); t.Data.Delete(); },
       "Vec: Cannot perform this operation on an empty dataset"},
      {"read-only", [](TTenRowTable& t) { t.Data.ReadOnly = true; t.Data.Open(); t.Data.Edit(); },
       "Vec: Cannot modify a read-only dataset"},
      {"field while open",
       [](TTenRowTable& t) {
         t.Data.Open();
         // The field has no owner, so if attaching it throws, the test frees it before passing the
         // error on.
         auto* f = new TIntegerField(nullptr);
         f->SetFieldName(QStringLiteral("Extra"));
         try {
           f->SetDataSet(&t.Data);
         } catch (...) {
           delete f;
           throw;
         }
       },
       "Vec: Cannot perform this operation on an open dataset"},
      {"duplicate field",
       [](TTenRowTable& t) {
         auto* a = new TIntegerField(nullptr);
         a->SetFieldName(QStringLiteral("ID"));
         // The first field takes "ID". The second, "id", differs only in case and is rejected, so
         // field names are compared without regard to case.
         a->SetDataSet(&t.Data);
         auto* b = new TIntegerField(nullptr);
         b->SetFieldName(QStringLiteral("id"));
         try {
           b->SetDataSet(&t.Data);
         } catch (...) {
           delete b;
           throw;
         }
       },
       "Vec: Duplicate field name 'id'"},
  };
  for (const TCase& c : cases) {
    // A fresh table for each case keeps one case's open state or added fields from reaching the
    // next.
    TTenRowTable t;
    try {
      c.Run(t);
      // Reached only when Run returned without throwing.
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Text)) << c.What;
    }
  }
}

TEST_F(TTenRows, ARequiredFieldWithoutValueStopsThePost) {
  Data.Open();
  Name()->SetRequired(true);
  Data.Insert();
  Id()->SetAsInteger(50);
  try {
    Data.Post();
    FAIL() << "posted without a required value";
  } catch (const EDatabaseError& e) {
    // This text has no dataset-name prefix, unlike the messages checked above.
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Field 'Name' must have a value"));
  }
  // The failed Post leaves the insert open, so the missing value can still be supplied and posted.
  EXPECT_EQ(Data.GetState(), dsInsert);
  Name()->SetAsString(QStringLiteral("given"));
  Data.Post();
  EXPECT_EQ(Data.GetRecordCount(), 11);
}

TEST_F(TTenRows, RecNoMovesTheCursorAndIgnoresValuesOutOfRange) {
  Data.Open();
  // RecNo counts from 1, so 7 selects ID 7. Values 0 and 11 lie outside 1..10 and leave the cursor
  // there.
  Data.SetRecNo(7);
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(Data.GetRecNo(), 7);
  Data.SetRecNo(0);
  Data.SetRecNo(11);
  EXPECT_EQ(Data.GetRecNo(), 7);
}

TEST_F(TTenRows, RefreshRereadsTheRecordsAroundTheCursor) {
  TTestLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&Source);
  Data.Open();
  Data.Next();
  // Storage is changed behind the dataset's back; the buffer keeps the old copy until Refresh
  // rereads it.
  Data.Rows[1][1] = Variant(QStringLiteral("from outside"));
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("n2"));  // still the buffered copy
  Data.Refresh();
  EXPECT_EQ(Name()->GetAsString(), QStringLiteral("from outside"));
  // Refresh keeps the cursor on the second record, at row 1 of the 3-row window.
  EXPECT_EQ(link.GetActiveRecord(), 1);
}

TEST_F(TTenRows, OpeningEventsAndStreamedActiveOpenAfterLoading) {
  Data.LogEvents();
  Data.IncludeState(csLoading);
  // While csLoading is set, SetActive(true) is held back; Loaded() then opens the dataset and runs
  // the open events.
  Data.SetActive(true);
  EXPECT_FALSE(Data.GetActive());
  Data.Loaded();
  EXPECT_TRUE(Data.GetActive());
  EXPECT_EQ(Data.Log, Split("BeforeOpen AfterOpen AfterScroll"));
  Data.Log.clear();
  Data.Close();
  EXPECT_EQ(Data.Log, Split("BeforeClose AfterClose"));
}

TEST_F(TTenRows, DeletingAFieldOfAnOpenDatasetClosesItFirst) {
  TTestLink link;
  link.SetDataSource(&Source);
  Data.Open();
  // Removing a field from an open dataset closes it, which also deactivates its links.
  delete Name();
  EXPECT_FALSE(Data.GetActive());
  EXPECT_FALSE(link.GetActive());
}

namespace {

// A link that runs Hook on a field change, after writing its name into the shared log.
class THookLink : public TDataLink {
public:
  // Only a reference to the log is kept, so the log must outlive the link.
  THookLink(QStringList& log, QString name) : FLog(log), FName(std::move(name)) {}
  std::function<void()> Hook;

protected:
  // The link writes its name first, so a link that runs its hook still appears in the log.
  void RecordChanged(TField*) override {
    FLog << FName;
    if (Hook) Hook();
  }

private:
  QStringList& FLog;
  QString FName;
};

}  // namespace

// Controls may unlink (a window closing) or link (a window opening) while a change is told: each
// link and each source linked when the change began is told once, unless it left before its turn.
TEST_F(TTenRows, LinksAndSourcesThatLeaveOrComeWhileAChangeIsToldAreToldOnlyIfLinkedThroughout) {
  Data.Open();
  QStringList log;
  THookLink first(log, QStringLiteral("first")), third(log, QStringLiteral("third")), late(log, QStringLiteral("late"));
  // Heap-allocated so the hook can delete it partway through the notification.
  auto* second = new THookLink(log, QStringLiteral("second"));  // freed while the change is told
  for (THookLink* link : {&first, second, &third}) link->SetDataSource(&Source);
  auto* other = new TDataSource(nullptr);  // a second window's source, freed while the change is told
  other->SetDataSet(&Data);
  THookLink otherLink(log, QStringLiteral("other"));
  otherLink.SetDataSource(other);
  // Edit is needed because writing a field in browse mode raises an error.
  Data.Edit();
  // During the first notification this hook frees second, unlinks first, links late and frees
  // other along with its source. Only third, linked from the start and still present, is told
  // after first.
  first.Hook = [&] {
    delete second;
    first.SetDataSource(nullptr);
    late.SetDataSource(&Source);
    delete other;
  };
  log.clear();
  Name()->SetAsString(QStringLiteral("changed"));
  EXPECT_EQ(log, Split("first third"));

  log.clear();
  Name()->SetAsString(QStringLiteral("again"));
  // first is no longer linked, so its hook does not run. third and late are told, in the order
  // they joined.
  EXPECT_EQ(log, Split("third late"));
}
