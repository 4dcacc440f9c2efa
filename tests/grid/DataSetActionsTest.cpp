// The dataset actions offered to data-aware controls: an edit, a check box and the data grid
// hand them to their data link, whose data source they then move through, edit or post; each
// action's state follows the dataset; an action bound to another data source is not theirs.
#include "EventLoopTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/DBActns.h"
#include "ui/StdActns.h"

#include <gtest/gtest.h>

namespace {

// Fixture holding a three-record in-memory table with an Id and a Flag field and a data source
// over it. Controls bind to Source, so every control in a test moves the same cursor.
struct TThreeRecords {
  TThreeRecords() {
    InitializeForms();
    Table.GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    Table.GetFieldDefs()->Add(QStringLiteral("Flag"), ftBoolean);
    Table.CreateDataSet();
    // Each pass appends and posts one record, so the Ids run 1, 2, 3 in insertion order and Flag
    // is never set.
    for (int id = 1; id <= 3; ++id) {
      Table.Append();
      Table.FieldByName("Id")->SetAsVariant(Variant(id));
      Table.Post();
    }
    // Moving back to Id 1 means every test starts on the first record, whatever Append left
    // current.
    Table.First();
    Source.SetDataSet(&Table);
  }
  // Reads the current record's Id. The tests use it to see where an action moved the shared
  // cursor.
  int Id() { return Table.FieldByName("Id")->GetAsInteger(); }
  TMemTableEh Table{nullptr};
  TDataSource Source{nullptr};
};

// The edit and the check box share d.Source, so moves run through either step the same cursor:
// Next through the edit gives Id 2, then Next through the box gives 3.
TEST(DataSetActions, ControlsRunThemOnTheirDataSource) {
  TThreeRecords d;
  TDBEditEh edit(nullptr);
  edit.SetDataSource(&d.Source);
  edit.SetDataField("Id");
  TDBCheckBoxEh box(nullptr);
  box.SetDataSource(&d.Source);
  box.SetDataField("Flag");
  TDataSetNext next(nullptr);
  TDataSetLast last(nullptr);
  TDataSetEdit editAction(nullptr);
  TDataSetCancel cancel(nullptr);

  EXPECT_TRUE(edit.ExecuteAction(&next));
  EXPECT_EQ(d.Id(), 2);
  EXPECT_TRUE(box.ExecuteAction(&next));
  EXPECT_EQ(d.Id(), 3);
  // On Id 3 Next is still enabled because Eof only becomes true once a Next goes past the last
  // record. The explicit Table.Next below does that before Next is checked again.
  EXPECT_TRUE(edit.UpdateAction(&next));
  EXPECT_TRUE(next.GetEnabled()) << "the end is known once a move meets it";
  d.Table.Next();
  ASSERT_TRUE(d.Table.Eof());
  EXPECT_TRUE(edit.UpdateAction(&next));
  EXPECT_FALSE(next.GetEnabled()) << "at the end";
  EXPECT_TRUE(box.UpdateAction(&cancel));
  EXPECT_FALSE(cancel.GetEnabled()) << "nothing to cancel while browsing";

  // The Edit action run through the box puts the shared table into dsEdit. That is why the edit,
  // updating the same actions, sees Edit disabled and Cancel enabled.
  EXPECT_TRUE(box.ExecuteAction(&editAction));
  EXPECT_EQ(d.Table.GetState(), dsEdit);
  EXPECT_TRUE(edit.UpdateAction(&editAction));
  EXPECT_FALSE(editAction.GetEnabled()) << "already editing";
  EXPECT_TRUE(edit.UpdateAction(&cancel));
  EXPECT_TRUE(cancel.GetEnabled());
  EXPECT_TRUE(edit.ExecuteAction(&cancel));
  EXPECT_EQ(d.Table.GetState(), dsBrowse);

  // Starting from the first record makes Last a real jump from Id 1 to Id 3.
  d.Table.First();
  EXPECT_TRUE(edit.ExecuteAction(&last));
  EXPECT_EQ(d.Id(), 3);
}

// An action pointed at another data source is refused by both ExecuteAction and UpdateAction, and
// neither table's cursor moves. Pointed at the edit's own source, the same action runs.
TEST(DataSetActions, ActionsOfAnotherSourceOrNoDatasetAreNotTaken) {
  TThreeRecords d;
  TThreeRecords other;
  TDBEditEh edit(nullptr);
  edit.SetDataSource(&d.Source);
  TDataSetNext next(nullptr);
  next.SetDataSource(&other.Source);
  EXPECT_FALSE(edit.ExecuteAction(&next));
  EXPECT_FALSE(edit.UpdateAction(&next));
  EXPECT_EQ(d.Id(), 1);
  EXPECT_EQ(other.Id(), 1);
  next.SetDataSource(&d.Source);
  EXPECT_TRUE(edit.ExecuteAction(&next));
  EXPECT_EQ(d.Id(), 2);

  // A plain TAction is not a dataset action. An edit with no data source takes a dataset action
  // that has none set either.
  TAction plain(nullptr);
  EXPECT_FALSE(edit.ExecuteAction(&plain));
  TDBEditEh unbound(nullptr);
  TDataSetNext free(nullptr);
  EXPECT_FALSE(unbound.ExecuteAction(&free));
}

// The grid carries dataset actions to its own source while another control holds the focus. Copy
// is refused there even though SetEditActions turns it on.
TEST_F(GridFixture, DataSetActionsReachTheGridsSourceEvenWithoutTheFocus) {
  for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  Attach(MakeGridTable(5));
  Grid->SetEditActions({geaCopyEh});
  auto* other = new TDBEditEh(Form);
  other->SetParent(Form);
  other->SetFocus();
  // Focus changes arrive through the event loop, so the test spins until the other edit really has
  // the focus before asking the grid.
  ASSERT_TRUE(SpinUntil([&] { return other->Focused(); }));
  TDataSetLast last(nullptr);
  TDataSetPrior prior(nullptr);
  TEditCopy copy(nullptr);
  // The table starts on its first record, so Prior is disabled; after Last moves to Id 5 it is
  // enabled.
  EXPECT_TRUE(Grid->UpdateAction(&prior));
  EXPECT_FALSE(prior.GetEnabled()) << "at the first record";
  EXPECT_TRUE(Grid->ExecuteAction(&last));
  EXPECT_EQ(Table->FieldByName("Id")->GetAsInteger(), 5);
  EXPECT_TRUE(Grid->UpdateAction(&prior));
  EXPECT_TRUE(prior.GetEnabled());
  EXPECT_FALSE(Grid->ExecuteAction(&copy)) << "edit actions need the focus";
  EXPECT_FALSE(Grid->UpdateAction(&copy));
}

}  // namespace
