// The find dialog over a small grid, driven through its controls without a modal loop: the
// directions (all, down, up, reversed by Ctrl), one column or all of them, case and matching,
// the column list, the hidden tree row, Escape, and the grid's own entry that opens it.
#include "VAZideRuTestSupport.h"
#include "db/Fields.h"
#include "grid/services/VAZideRuFindDlgs.h"
#include "system/Keys.h"

#include <gtest/gtest.h>

namespace {

// Three columns Id, Name and Price over five records whose names include two that differ only in
// the case of the first letter (records 1 and 4), which the case and direction rows rely on.
struct FindDialogFixture : GridFixture {
  TVAZideRuFindDlg* Dialog = nullptr;
  void SetUp() override {
    GridFixture::SetUp();
    // The columns are added before the table is attached, so the grid shows exactly these three.
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(5));
    const char* names[] = {"Щука", "карась", "Окунь", "щука", "Ёрш"};
    for (int i = 0; i < 5; ++i) {
      // ASSERT inside SetUp stops the fixture if a record cannot be found before it is edited.
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(i + 1), {}));
      Table->Edit();
      Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
      Table->Post();
    }
    Dialog = new TVAZideRuFindDlg(Form);
  }
  // The found record is judged by its Id; a failed search must leave it unchanged.
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
};

// Item indexes of the direction list, in its order: up, down, all.
enum { kUp, kDown, kAll };

TEST_F(FindDialogFixture, SearchesByDirectionColumnCaseAndMatching) {
  struct TCase {
    const char* Name;
    int StartId;
    int FindIn;  // entry of the column list: 0 Id, 1 Name, 2 Price, 3 "<All>"
    int Direction;
    bool Ctrl;
    bool CharCase;
    int Matching;  // 0 any part, 1 whole field, 2 from the beginning
    const char* Text;
    QList<int> IdsAfterPresses;  // 0 = not found (the record stays)
  } cases[] = {
      {"all: from the first record, then downwards", 3, 1, kAll, false, false, 1, "щука", {1, 4, 0}},
      {"down", 1, 1, kDown, false, false, 1, "щука", {4, 0}},
      {"Ctrl turns down into up", 5, 1, kDown, true, false, 1, "щука", {4, 1, 0}},
      {"up", 5, 1, kUp, false, false, 1, "ОКУНЬ", {3, 0}},
      {"Ctrl turns up into down", 1, 1, kUp, true, false, 1, "ёрш", {5}},
      {"Ctrl turns all into up", 5, 1, kAll, true, false, 1, "щука", {4, 1}},
      {"case counts when asked", 3, 1, kAll, false, true, 1, "щука", {4, 0}},
      {"whole field does not take a part", 1, 1, kAll, false, false, 1, "рась", {0}},
      {"any part", 1, 1, kAll, false, false, 0, "рась", {2}},
      {"from the beginning", 1, 1, kAll, false, false, 2, "оку", {3}},
      {"one other column", 1, 0, kAll, false, false, 1, "4", {4}},
      {"all columns, display texts", 1, 3, kAll, false, false, 1, "4,5", {3}},
  };
  // Each case restarts at its record with column 1 (Name) selected and re-prepares the dialog, so
  // no setting of the previous case carries over.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    GoToId(c.StartId);
    Grid->SetSelectedIndex(1);
    // An empty item list makes the dialog build its column list from the grid.
    Dialog->Prepare(Grid, QString::fromUtf8(c.Text), {});
    Dialog->cbFindIn->SetItemIndex(c.FindIn);
    Dialog->cbFindDirection->SetItemIndex(c.Direction);
    Dialog->cbCharCase->SetChecked(c.CharCase);
    Dialog->cbMatchinType->SetItemIndex(c.Matching);
    // Each press must find the next id or, for 0, return false and stay put: "all" from record 3
    // goes to 1 first, then 4, then finds nothing more.
    for (int expected : c.IdsAfterPresses) {
      const int before = CurrentId();
      // The Ctrl flag reverses the chosen direction, and turns "all" into up, per the rows above.
      EXPECT_EQ(Dialog->FindNext(c.Ctrl), expected != 0);
      EXPECT_EQ(CurrentId(), expected != 0 ? expected : before);
    }
  }
}

// With Price hidden only Id and Name are listed before "<All>"; a single entry searches one
// column, "<All>" searches the columns of all entries.
TEST_F(FindDialogFixture, OffersTheVisibleColumnsOrTheGivenItemsThenAll) {
  Grid->GetColumns()->GetColumn(2)->SetVisible(false);
  Grid->SetSelectedIndex(1);
  Dialog->Prepare(Grid, QStringLiteral("x"), {});
  EXPECT_EQ(Dialog->cbFindIn->GetItems()->GetCommaText(), QStringLiteral("Id,Name,<All>"));
  EXPECT_EQ(Dialog->cbFindIn->GetItemIndex(), 1) << "the grid's selected column";
  EXPECT_EQ(Dialog->GetColumnsList()->Count(), 1);
  Dialog->cbFindIn->SetItemIndex(2);
  EXPECT_EQ(Dialog->GetColumnsList()->Count(), 2) << "all entries' columns";
  EXPECT_EQ(Dialog->cbText->GetText(), QStringLiteral("x"));
  EXPECT_FALSE(Dialog->GetTreeRangeShown()) << "a plain table has no tree";
  // The client area ends where the tree range begins, so the hidden tree part lies outside it.
  EXPECT_EQ(Dialog->GetClientHeight(), Dialog->GetTreeFindRange()->GetTop());

  // Given items are listed by their titles in the order given, even for the hidden Price column;
  // since no title is the selected column's, the choice falls to "<All>".
  TColumnFieldItemsEh items{{QStringLiteral("Цена"), Grid->GetColumns()->GetColumn(2)},
                            {QStringLiteral("Код"), Grid->GetColumns()->GetColumn(0)}};
  Dialog->Prepare(Grid, String(), items);
  EXPECT_EQ(Dialog->cbFindIn->GetItems()->GetCommaText(), QString::fromUtf8("Цена,Код,<All>"));
  EXPECT_EQ(Dialog->cbFindIn->GetItemIndex(), 2) << "no entry has the selected column's title: all";
}

TEST_F(FindDialogFixture, GridEntryOpensTheSharedDialogAndEscapeClosesIt) {
  // The shared dialog is used below, so the unit is initialized first.
  InitVAZideRuUnit();
  GoToId(1);
  Grid->SetSelectedIndex(1);
  Grid->ExecuteFindDialog(QString::fromUtf8("Окунь"), String(), false);
  TVAZideRuFindDlg* shared = VAZideRuFindDlg();
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->GetVisible());
  EXPECT_EQ(shared->GetGrid(), Grid);
  // FormKeyDown takes the key by reference, so it needs a variable.
  WORD enter = VK_RETURN;
  shared->FormKeyDown(shared, enter, {});
  EXPECT_EQ(CurrentId(), 3) << "Enter searches";
  WORD escape = VK_ESCAPE;
  shared->FormKeyDown(shared, escape, {});
  EXPECT_FALSE(shared->GetVisible());

  // The dialog outlives the grids it served; it forgets a freed one rather than search it.
  auto* other = new TVAZideRu(Form);
  other->GetColumns()->Add()->SetFieldName(QStringLiteral("Name"));
  other->SetDataSource(Source);
  // Binding the shared dialog to a grid that is then freed must leave it with no grid and a search
  // that finds nothing.
  shared->Prepare(other, QStringLiteral("x"), {});
  delete other;
  EXPECT_EQ(shared->GetGrid(), nullptr);
  EXPECT_FALSE(shared->FindNext(false));
}

/// A grid whose find dialog does not block, so that its key can be pressed in a test.
class TModelessFindGridEh : public TVAZideRu {
public:
  using TVAZideRu::TVAZideRu;
  bool IsFindDialogShowAsModal() override { return false; }
};

TEST_F(FindDialogFixture, TheFindKeyOpensTheDialogWhenTheGridAllowsIt) {
  InitVAZideRuUnit();
  auto* grid = new TModelessFindGridEh(Form);
  static_cast<TControl*>(grid)->SetParent(Form);
  grid->SetBounds(0, 0, 300, 200);
  grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Name"));
  grid->SetDataSource(Source);
  // Each case starts from the grid's own options plus or minus its changes, so cases do not
  // accumulate options.
  const TVAZideRuOptions defaults = grid->GetOptionsEh();
  struct TCase {
    const char* Name;
    TVAZideRuOptions Added, Removed;
    WORD Key;
    TShiftState Shift;
    bool Opens;
  } cases[] = {
      {"Ctrl+F", {}, {}, 'F', TShiftState{ssCtrl}, true},
      {"F alone", {}, {}, 'F', {}, false},
      {"without dghDialogFind", {}, {dghDialogFind}, 'F', TShiftState{ssCtrl}, false},
      {"Ctrl+F starts the in-place search first", {dghIncSearch}, {}, 'F', TShiftState{ssCtrl}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A dialog left open by an earlier case is closed, or a case that should not open it would
    // still see it visible.
    if (VAZideRuFindDlg() && VAZideRuFindDlg()->GetVisible()) VAZideRuFindDlg()->Close();
    grid->SetOptionsEh((defaults + c.Added) - c.Removed);
    WORD key = c.Key;
    grid->KeyDown(key, c.Shift);
    // Counts as opened only when the shared dialog is visible and serves this grid.
    const bool opened = VAZideRuFindDlg() && VAZideRuFindDlg()->GetVisible() && VAZideRuFindDlg()->GetGrid() == grid;
    EXPECT_EQ(opened, c.Opens);
  }
  if (VAZideRuFindDlg() && VAZideRuFindDlg()->GetVisible()) VAZideRuFindDlg()->Close();
  // The data source is detached before the grid goes away with the form.
  grid->SetDataSource(nullptr);
}

}  // namespace
