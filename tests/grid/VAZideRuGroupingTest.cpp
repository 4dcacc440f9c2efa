// Data grouping of the data grid over an in-memory table: the group tree built from the rows
// (levels, sort order per level, Null keys), the nodes following inserts, changes and deletes
// of the table, level changes that keep the groups above them with their expanded state, the
// inserting of a record by the grid into the current group, the group rows' text, keys and
// clicks, and the grid's rows following the grouped view.
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/FormResource.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// One table row's values for the two grouping fields, held as Variant so a case can give a Null
// key; the Id field is not here because Open numbers the rows itself.
struct TRowValues {
  Variant Grp;
  Variant Sub;
};

// Adds grouping helpers to GridFixture, whose Grid, Table, Attach and Offset every test here uses;
// Offset() is subtracted from grid rows throughout to turn them into indexes among the grouped
// view's visible rows.
struct GroupingFixture : GridFixture {
  TVAZideRuDataGroupsEh* Groups() { return Grid->GetDataGrouping(); }
  TGridGroupDataTreeEh* Tree() { return Groups()->GetGroupDataTree(); }

  // Builds a fresh in-memory table with a 10-character Grp field, an integer Sub and an integer
  // Id, fills it in the order given and hands it to the grid. Id is numbered from 1 in input
  // order, so before any change the record at view row n holds Id n+1. For example,
  // Open({{"A",1},{"B",1}}) gives Ids 1 and 2 at view rows 0 and 1.
  void Open(std::initializer_list<TRowValues> rows) {
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("Grp"), ftString, 10);
    t->GetFieldDefs()->Add(QStringLiteral("Sub"), ftInteger);
    t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    t->CreateDataSet();
    int id = 1;
    for (const TRowValues& r : rows) {
      t->Append();
      t->FieldByName(QStringLiteral("Grp"))->SetAsVariant(r.Grp);
      t->FieldByName(QStringLiteral("Sub"))->SetAsVariant(r.Sub);
      // The post-increment makes the first row's Id 1; tests such as GoTo(3) rely on this
      // numbering.
      t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id++);
      t->Post();
    }
    // Leaves the first record current, so a test that does not move starts on Id 1.
    t->First();
    // The columns are added in field order, so column index 0 is Grp, 1 is Sub and 2 is Id until a
    // test moves one.
    for (const char* name : {"Grp", "Sub", "Id"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    // The table is moved into the fixture, so the local pointer must not be used after this call.
    Attach(std::move(t));
    // Focus goes to the grid so key tests act on it, and queued events run so the grid is laid out
    // before the first check.
    Grid->SetFocus();
    QApplication::processEvents();
  }
  // Looks a column up by field name with a linear scan. It answers nullptr when no column has that
  // field, and GroupBy passes that result on to SetColumn unchecked.
  TColumnEh* Column(const char* field) {
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++)
      if (Grid->GetColumns()->GetColumn(i)->GetFieldName() == QString::fromLatin1(field))
        return Grid->GetColumns()->GetColumn(i);
    return nullptr;
  }
  /// Groups by the named columns, in order, and switches grouping on.
  void GroupBy(std::initializer_list<const char*> fields, bool expanded = true) {
    // The default state is set before any level is added or grouping is switched on, so the groups
    // built on activation already take it.
    Groups()->SetDefaultStateExpanded(expanded);
    // Each name adds one level in the order given, so the first name becomes the outermost level
    // 0.
    for (const char* f : fields) Groups()->AddLevel()->SetColumn(Column(f));
    // Activation comes last, once every level has its column, so the tree is built over the full
    // set of levels.
    Groups()->SetActive(true);
  }
  // A Null key prints as "null" so that Dump and Group can name its group. This also means
  // Group({"null"}) would match a group whose key is the string "null".
  static String KeyText(const Variant& v) { return VarIsNull(v) ? QStringLiteral("null") : VarToStr(v); }
  /// The whole tree: a group as key(children), a record as #view row (its Id).
  String Dump(TGroupDataTreeNodeEh* parent = nullptr) {
    // With no parent the walk starts at the tree's root, whose children are the first level's
    // groups.
    if (!parent) parent = static_cast<TGroupDataTreeNodeEh*>(Tree()->Root());
    QStringList parts;
    for (int i = 0; i < parent->Count(); i++) {
      TGroupDataTreeNodeEh* n = parent->GetDataItem(i);
      // A group recurses into its children. A record prints its view row number, not its Id, so
      // after deletes and inserts the numbers show where each record node now points.
      if (n->IsGroup())
        parts << KeyText(n->KeyValue) + QLatin1Char('(') + Dump(n) + QLatin1Char(')');
      else
        parts << QStringLiteral("#%1").arg(n->RecordViewNo);
    }
    return parts.join(QLatin1Char(' '));
  }
  /// The rows the grid shows: group rows by key, records by their Id.
  String Visible() {
    // Walks the tree's flat list of visible nodes, which skips everything under a collapsed group,
    // so the result matches the rows the grid shows.
    QStringList parts;
    for (int i = 0; i < Tree()->GetVisibleCount(); i++) {
      TGroupDataTreeNodeEh* n = Tree()->GetFlatVisibleItem(i);
      if (n->IsGroup()) {
        parts << QStringLiteral("[") + KeyText(n->KeyValue) + QStringLiteral("]");
        continue;
      }
      // A record node is shown by its Id. The Id is read for the node's view row between
      // InstantReadEnter and InstantReadLeave, and the two calls are kept as a pair.
      Table->InstantReadEnter(n->RecordViewNo);
      parts << Table->FieldByName(QStringLiteral("Id"))->GetAsString();
      Table->InstantReadLeave();
    }
    return parts.join(QLatin1Char(' '));
  }
  // Follows a path of keys from the root, matching only group children by their KeyText, and
  // answers nullptr as soon as one key has no group. For example, Group({"A","2"}) finds the Sub=2
  // group inside group A.
  TGroupDataTreeNodeEh* Group(std::initializer_list<const char*> path) {
    TGroupDataTreeNodeEh* node = static_cast<TGroupDataTreeNodeEh*>(Tree()->Root());
    for (const char* key : path) {
      TGroupDataTreeNodeEh* next = nullptr;
      for (int i = 0; i < node->Count() && !next; i++)
        if (node->GetDataItem(i)->IsGroup() && KeyText(node->GetDataItem(i)->KeyValue) == QString::fromLatin1(key))
          next = node->GetDataItem(i);
      if (!next) return nullptr;
      node = next;
    }
    return node;
  }
  // Makes the record with this Id current and answers whether one was found. Because it moves the
  // current record, it also moves the grid's current row.
  bool GoTo(int id) { return Table->Locate(QStringLiteral("Id"), id, {}); }
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  // Rewrites both keys of one record through Edit and Post, which lets the grouping see a real
  // change. If the Id is not found, ASSERT_TRUE returns only from this helper and the calling test
  // goes on.
  void SetRow(int id, const Variant& grp, const Variant& sub) {
    ASSERT_TRUE(GoTo(id));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Grp"))->SetAsVariant(grp);
    Table->FieldByName(QStringLiteral("Sub"))->SetAsVariant(sub);
    Table->Post();
  }
  // KeyDown receives the helper's own copy of the key, so any change the grid makes to it is not
  // seen by the caller; the test that checks for a consumed key calls KeyDown directly.
  void Key(WORD key, TShiftState shift = TShiftState()) { Grid->KeyDown(key, shift); }
};

}  // namespace

// Each case builds the same two levels, Grp and then Sub, with only the first level's sort order
// varied, and compares the whole tree with the expected dump.
TEST_F(GroupingFixture, TheTreeHoldsOneGroupPerKeyAndLevelInEachLevelsOrder) {
  struct TCase {
    const char* Name;
    std::vector<TRowValues> Rows;
    TSortOrderEh FirstOrder;
    const char* Tree;
  };
  // The second case shows the placement rule. Rows B2, A1, B1, A1 sit at view rows 0 to 3, so
  // group A/1 gets #1 and #3 in view-row order, B/1 gets #2 and B/2 gets #0, and A comes before B
  // whatever the input order.
  const TCase cases[] = {
      {"two levels",
       {{"A", 1}, {"A", 2}, {"B", 1}},
       soAscEh,
       "A(1(#0) 2(#1)) B(1(#2))"},
      {"rows out of order are placed in key order, records by view row",
       {{"B", 2}, {"A", 1}, {"B", 1}, {"A", 1}},
       soAscEh,
       "A(1(#1 #3)) B(1(#2) 2(#0))"},
      {"descending first level", {{"A", 1}, {"A", 2}, {"B", 1}}, soDescEh, "B(1(#2)) A(1(#0) 2(#1))"},
      {"a Null key forms its own group, first in ascending order",
       {{"B", 1}, {Null(), 1}, {"A", 1}},
       soAscEh,
       "null(1(#1)) A(1(#2)) B(1(#0))"},
      {"and last in descending order", {{"B", 1}, {Null(), 1}, {"A", 1}}, soDescEh, "B(1(#0)) A(1(#2)) null(1(#1))"},
  };
  for (const TCase& c : cases) {
    // The fixture is torn down and set up again so every case starts with a new grid and no levels
    // left from the case before.
    TearDown();
    SetUp();
    // The case's rows are appended one by one after an empty open.
    Open({});
    // Rows appended this way never set Id, so every Id here stays Null. The tree is still checked
    // by view row, so that does not matter.
    for (const TRowValues& r : c.Rows) {
      Table->Append();
      Table->FieldByName(QStringLiteral("Grp"))->SetAsVariant(r.Grp);
      Table->FieldByName(QStringLiteral("Sub"))->SetAsVariant(r.Sub);
      Table->Post();
    }
    Groups()->SetDefaultStateExpanded(true);
    Groups()->AddLevel()->SetColumn(Column("Grp"));
    Groups()->AddLevel()->SetColumn(Column("Sub"));
    // The first level's order is set before activation, so the tree is built sorted rather than
    // resorted afterwards.
    Groups()->GetLevel(0)->SetSortOrder(c.FirstOrder);
    Groups()->SetActive(true);
    EXPECT_TRUE(Groups()->IsGroupingWorks()) << c.Name;
    EXPECT_EQ(Dump(), QString::fromLatin1(c.Tree)) << c.Name;
  }
}

// Each step removes one reason grouping could not work: a level, then a column name that resolves,
// and finally the Active flag is turned off again.
TEST_F(GroupingFixture, GroupingWorksOnlyOverAnInMemoryTableWithALevelThatHasAColumn) {
  Open({{"A", 1}});
  Groups()->SetActive(true);
  EXPECT_FALSE(Groups()->IsGroupingWorks()) << "no level yet";
  TVAZideRuDataGroupLevelEh* level = Groups()->AddLevel();
  EXPECT_FALSE(Groups()->IsGroupingWorks()) << "a level without a column";
  // This name matches no column, so the level stays without a column and grouping still does not
  // work.
  level->SetColumnName(QStringLiteral("Column_9_Grp"));
  EXPECT_FALSE(Groups()->IsGroupingWorks()) << "no column of that name";
  // Naming the column by its own component name resolves it, and the level's GetColumn then
  // answers that column.
  level->SetColumnName(Column("Grp")->GetName());
  EXPECT_EQ(level->GetColumn(), Column("Grp"));
  EXPECT_TRUE(Groups()->IsGroupingWorks());
  Groups()->SetActive(false);
  EXPECT_FALSE(Groups()->IsGroupingWorks());
  // Once grouping is off, the group indent goes and the grid shows one plain row per record; this
  // table has one record, so the row count is Offset() + 1.
  EXPECT_EQ(Grid->GetGroupIndentWidth(), 0) << "plain rows again";
  EXPECT_EQ(Grid->GetRowCount(), Offset() + 1);
}

TEST_F(GroupingFixture, AChangedKeyMovesTheRecordAndAnEmptiedGroupGoes) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  // Id 3, at view row 2, moves from B/1 into A/1 behind #0. B is left empty and is removed.
  SetRow(3, "A", 1);
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#0 #2) 2(#1))"));
  // The key pair A,3 is new, so a group 3 is created under A and sorted after 2, and A/1 keeps
  // only #2.
  SetRow(1, "A", 3);
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#2) 2(#1) 3(#0))"));
  // A change that keeps the key leaves the tree as it was.
  TGroupDataTreeNodeEh* before = Group({"A", "3"});
  ASSERT_TRUE(GoTo(1));
  Table->Edit();
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(10);
  Table->Post();
  EXPECT_EQ(Group({"A", "3"}), before);
}

TEST_F(GroupingFixture, DeletingTheOnlyRecordOfAGroupDeletesTheGroupAndLaterRowsShiftDown) {
  Open({{"A", 1}, {"B", 1}, {"A", 2}, {"C", 1}});
  GroupBy({"Grp", "Sub"});
  // The starting tree: the records are interleaved in the table, but each group lists its view
  // rows in rising order.
  ASSERT_EQ(Dump(), QStringLiteral("A(1(#0) 2(#2)) B(1(#1)) C(1(#3))"));
  ASSERT_TRUE(GoTo(2));
  // Id 2 is the only record of B, at view row 1. Deleting it removes B/1 and B, and the records
  // that were at view rows 2 and 3 become #1 and #2.
  Table->Delete();
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#0) 2(#1)) C(1(#2))"));
  // Reading Ids through the visible rows checks that the shifted view-row numbers still point at
  // the right records: Ids 1, 3 and 4.
  EXPECT_EQ(Visible(), QStringLiteral("[A] [1] 1 [2] 3 [C] [1] 4")) << "each record node still reads its own row";
}

TEST_F(GroupingFixture, RecordsInsertedIntoTheTableJoinTheirGroupsAndShiftLaterRows) {
  Open({{"A", 1}, {"B", 1}});
  GroupBy({"Grp"});
  ASSERT_TRUE(GoTo(2));
  // The new record takes view row 1, ahead of Id 2, so record 2's node must move on to view row 2.
  Table->Insert();  // a record before record 2
  Table->FieldByName(QStringLiteral("Grp"))->SetAsString(QStringLiteral("B"));
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(3);
  Table->Post();
  // Group B lists its records by view row, so the inserted Id 3 comes before Id 2.
  EXPECT_EQ(Visible(), QStringLiteral("[A] 1 [B] 3 2"));
  Table->Append();
  // The appended key "0" sorts before "A" in ascending string order, so a new group is created at
  // the front.
  Table->FieldByName(QStringLiteral("Grp"))->SetAsString(QStringLiteral("0"));
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(4);
  Table->Post();
  EXPECT_EQ(Visible(), QStringLiteral("[0] 4 [A] 1 [B] 3 2"));
}

TEST_F(GroupingFixture, FlippingASortOrderResortsTheGroupsInPlace) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  // The node pointers are kept so the test can show that resorting moves the existing nodes and
  // does not rebuild them.
  TGroupDataTreeNodeEh* a = Group({"A"});
  TGroupDataTreeNodeEh* a2 = Group({"A", "2"});
  // Only level 0's order flips, so A's subgroups keep their ascending order.
  Groups()->GetLevel(0)->SetSortOrder(soDescEh);
  EXPECT_EQ(Dump(), QStringLiteral("B(1(#2)) A(1(#0) 2(#1))"));
  Groups()->GetLevel(1)->SetSortOrder(soDescEh);
  EXPECT_EQ(Dump(), QStringLiteral("B(1(#2)) A(2(#1) 1(#0))"));
  // Flipping level 0 back leaves level 1 descending, so A's children stay in the order 2, 1.
  Groups()->GetLevel(0)->SetSortOrder(soAscEh);
  EXPECT_EQ(Dump(), QStringLiteral("A(2(#1) 1(#0)) B(1(#2))"));
  EXPECT_EQ(Group({"A"}), a) << "resorting keeps the nodes";
  EXPECT_EQ(Group({"A", "2"}), a2);
}

TEST_F(GroupingFixture, ChangingALevelKeepsTheGroupsAboveItWithTheirExpandedState) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  // Every group starts collapsed, so only A's expanded state is set by the test, and the check can
  // tell a kept state from the default.
  GroupBy({"Grp", "Sub"}, false);
  TGroupDataTreeNodeEh* a = Group({"A"});
  a->SetExpanded(true);
  // The second level now groups by Id: the first level's groups stay.
  Groups()->GetLevel(1)->SetColumn(Column("Id"));
  // Level 1 now uses Id, whose values are 1, 2 and 3, so B's only subgroup is keyed 3 and A's
  // subgroups are keyed 1 and 2.
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#0) 2(#1)) B(3(#2))"));
  EXPECT_EQ(Group({"A"}), a);
  EXPECT_TRUE(Group({"A"})->Expanded());
  EXPECT_FALSE(Group({"B"})->Expanded());
  // A new first level rebuilds everything.
  Groups()->GetLevel(0)->SetColumn(Column("Sub"));
  EXPECT_EQ(Dump(), QStringLiteral("1(1(#0) 3(#2)) 2(2(#1))"));
  // Removing a level regroups by the rest.
  Groups()->GetGroupLevels()->Delete(0);
  EXPECT_EQ(Dump(), QStringLiteral("1(#0) 2(#1) 3(#2)"));
}

TEST_F(GroupingFixture, CollapsedGroupsHideTheirRowsAndTheGridShowsTheVisibleRows) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"}, false);
  // Both levels start collapsed, so only the two top groups show.
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B]"));
  // The grid's data rows follow the visible list, here two rows.
  EXPECT_EQ(Grid->GetRowCount(), Offset() + 2);
  // The indent is 36 pixels for two levels; other tests here expect 18 pixels for each active
  // level.
  EXPECT_EQ(Grid->GetGroupIndentWidth(), 36);
  // Extracting level 0 opens A and B, while their Sub groups stay collapsed.
  Groups()->GetLevel(0)->ExtractNodes();
  EXPECT_EQ(Visible(), QStringLiteral("[A] [1] [2] [B] [1]"));
  Groups()->GetLevel(1)->ExtractNodes();
  EXPECT_EQ(Visible(), QStringLiteral("[A] [1] 1 [2] 2 [B] [1] 3"));
  // Eight visible entries give eight grid rows after the offset.
  EXPECT_EQ(Grid->GetRowCount(), Offset() + 8);
  // Collapsing level 0 hides everything under A and B again. The level 1 groups below them are not
  // collapsed, as the open A/1 and A/2 showed before this call.
  Groups()->GetLevel(0)->CollapseNodes();
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B]"));
}

TEST_F(GroupingFixture, AGroupRowShowsTheTitleTheKeyAndTheNumberOfItsRows) {
  // Group A holds two Sub groups, and A/2 holds two records, so the two counts below are both 2
  // for different reasons.
  Open({{"A", 1}, {"A", 2}, {"A", 2}, {Null(), 3}});
  Column("Grp")->GetTitle()->SetCaption(QStringLiteral("Группа"));
  GroupBy({"Grp", "Sub"});
  // The count is the number of direct children: A shows (2) for its Sub groups 1 and 2, not (3)
  // for its three records.
  EXPECT_EQ(Groups()->GetLevel(0)->GetGroupRowText(Group({"A"})), QStringLiteral("Группа: A (2)"));
  EXPECT_EQ(Groups()->GetLevel(1)->GetGroupRowText(Group({"A", "2"})), QStringLiteral("Sub: 2 (2)"));
  // A Null key shows as empty text, which leaves two spaces between the colon and the count.
  EXPECT_EQ(Groups()->GetLevel(0)->GetGroupRowText(Group({"null"})), QStringLiteral("Группа:  (1)"));
  // The handler receives the text already built and appends to it by reference. A/1 is a
  // second-level group and reports Level() as 2.
  Grid->OnDataGroupGetRowText = [](TCustomVAZideRu*, TGroupDataTreeNodeEh* node, String& text) {
    text += QStringLiteral(" L%1").arg(node->Level());
  };
  EXPECT_EQ(Groups()->GetLevel(1)->GetGroupRowText(Group({"A", "1"})), QStringLiteral("Sub: 1 (1) L2"));
}

TEST_F(GroupingFixture, AnInsertByTheGridLandsInTheCurrentGroupAndShowsEvenWhenItWasClosed) {
  Open({{"A", 1}, {"B", 1}, {"B", 2}});
  // dgEditing is added to the options before the insert through the grid.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgEditing});
  GroupBy({"Grp", "Sub"}, false);
  // Opening only level 0 leaves B/2 collapsed, which is the closed group the insert must open.
  Groups()->GetLevel(0)->ExtractNodes();
  ASSERT_EQ(Visible(), QStringLiteral("[A] [1] [B] [1] [2]"));
  // The current row is group B/2: the new record takes B and 2.
  Grid->SetCurGroupDataNode(Group({"B", "2"}), true);
  ASSERT_EQ(CurrentId(), 3);
  // The insert opens the table in dsInsert with Grp and Sub already set from the current group's
  // keys, and opens that group so the new row can be seen.
  Grid->DataInsert();
  ASSERT_EQ(Table->GetState(), dsInsert);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Grp"))->GetAsString(), QStringLiteral("B"));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Sub"))->GetAsInteger(), 2);
  EXPECT_TRUE(Group({"B", "2"})->Expanded()) << "the new row is visible";
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(4);
  // The appended record takes view row 3 and joins B/2 after #2.
  Table->Post();
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#0)) B(1(#1) 2(#2 #3))"));
  // The inserting key value is cleared after the post, so a later insert elsewhere does not reuse
  // B and 2.
  EXPECT_TRUE(VarIsEmpty(Groups()->GetInsertingKeyValue())) << "the key was used once";
}

TEST_F(GroupingFixture, KeysOnAGroupRowOpenCloseAndMove) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"}, false);
  // The steps start on group A, at visible index 0, with everything collapsed.
  Grid->SetCurGroupDataNode(Group({"A"}), true);
  struct TStep {
    WORD Key;
    TShiftState Shift;
    const char* Visible;
    int CurrentRow;  // index among the visible rows
  };
  // Each step gives the key, the visible rows after it and the current visible index. Right opens
  // A, Down moves to A/1, Add opens A/1, Ctrl+Multiply closes A/1 again, Ctrl+Add opens both of
  // A's subgroups, and Left closes only the current A/1. Next then goes to the last row B at index
  // 4, Down stays there, and Up lands on record 2 at index 3.
  const TStep steps[] = {
      {VK_RIGHT, {}, "[A] [1] [2] [B]", 0},
      {VK_DOWN, {}, "[A] [1] [2] [B]", 1},
      {VK_ADD, {}, "[A] [1] 1 [2] [B]", 1},
      {VK_MULTIPLY, {ssCtrl}, "[A] [1] [2] [B]", 1},
      {VK_ADD, {ssCtrl}, "[A] [1] 1 [2] 2 [B]", 1},
      {VK_LEFT, {}, "[A] [1] [2] 2 [B]", 1},
      {VK_NEXT, {}, "[A] [1] [2] 2 [B]", 4},
      {VK_DOWN, {}, "[A] [1] [2] 2 [B]", 4},
      {VK_UP, {}, "[A] [1] [2] 2 [B]", 3},
  };
  for (const TStep& s : steps) {
    WORD key = s.Key;
    // Key passes its own copy of the key to the grid, so nothing the grid does to the key reaches
    // this loop.
    Key(key, s.Shift);
    EXPECT_EQ(Visible(), QString::fromLatin1(s.Visible)) << "key " << s.Key;
    // Subtracting Offset() turns the grid row into the index used in the step table.
    EXPECT_EQ(Grid->GetRow() - Offset(), s.CurrentRow) << "key " << s.Key;
  }
  // On record 2's row (Up from B): the dataset follows the rows.
  EXPECT_EQ(CurrentId(), 2);
}

TEST_F(GroupingFixture, MovingByRowsStopsAtTheEndsAndAnswersTheDistanceMoved) {
  Open({{"A", 1}, {"B", 1}});
  // With one expanded level the visible rows are [A] 1 [B] 2, which gives indexes 0 to 3.
  GroupBy({"Grp"}, true);
  ASSERT_EQ(Visible(), QStringLiteral("[A] 1 [B] 2"));
  Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(1), true);
  // Starting from index 1, a move of 5 stops at the last index 3 and answers the 2 rows actually
  // moved.
  EXPECT_EQ(Grid->DataGroupsMoveBy(5), 2);
  EXPECT_EQ(Grid->GetRow() - Offset(), 3);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Grid->DataGroupsMoveBy(1), 0) << "the last row stays";
  // From index 3 a move of -10 stops at index 0 and answers -3.
  EXPECT_EQ(Grid->DataGroupsMoveBy(-10), -3);
  // Group A's row makes its first record current, which is Id 1.
  EXPECT_EQ(CurrentId(), 1) << "a group row stands on its first record";
}

TEST_F(GroupingFixture, ClicksOnAGroupRowSignToggleAndElsewhereMoveThere) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"}, false);
  // Builds the press point for a visible row: dx pixels right of the group cell's left edge, at
  // the vertical middle of the row's first cell. A dx of 9 falls in the first 18-pixel box, where
  // a first-level group's sign is.
  auto at = [&](int visibleRow, int dx) {
    TRect r = Grid->CalcRectForGroupCell(Offset() + visibleRow);
    TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + visibleRow);
    return MAKELPARAM(r.Left + dx, (cell.Top + cell.Bottom) / 2);
  };
  // A press and a release are sent together, with the given modifier flags in both messages.
  auto click = [&](LPARAM p, WPARAM keys = 0) {
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    Grid->Perform(WM_LBUTTONUP, keys, p);
  };
  // B sits at visible index 1; pressing its sign opens B and shows its one Sub group.
  click(at(1, 9));  // B's sign
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B] [1]"));
  // Ctrl on a second-level sign opens every group of that level. A stays collapsed, so only B/1's
  // record 3 appears.
  click(at(2, 18 + 9), MK_CONTROL);  // Ctrl on B/1's sign: every second-level group opens
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B] [1] 3"));
  // At 60 pixels the press is past the sign boxes, so it moves to A without toggling it.
  click(at(0, 60));  // beside A's sign: A becomes current
  EXPECT_EQ(Grid->GetRow() - Offset(), 0);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(GroupingFixture, TheCurrentRecordShowsInItsRowOrInItsClosedGroup) {
  Open({{"A", 1}, {"B", 1}, {"B", 2}});
  GroupBy({"Grp"}, true);
  // Id 3 is the last visible row, at index 4.
  ASSERT_EQ(Visible(), QStringLiteral("[A] 1 [B] 2 3"));
  ASSERT_TRUE(GoTo(3));
  // Events run so the grid follows the dataset's move before its row is read.
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetRow() - Offset(), 4);
  // Collapsing B hides record 3's row, so the current row becomes B's own row at index 2.
  Group({"B"})->SetExpanded(false);
  EXPECT_EQ(Grid->GetRow() - Offset(), 2) << "the closed group's row";
}

TEST_F(GroupingFixture, TheGroupPanelPromptsTakesADroppedTitleAndFlipsALevelOnAClick) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  Groups()->SetDefaultStateExpanded(true);
  // Grouping is active but has no level yet, so the panel is shown empty.
  Groups()->SetActive(true);
  Groups()->SetGroupPanelVisible(true);
  QApplication::processEvents();
  // The empty panel's height, 30, is also the bound of the pixel scan below.
  ASSERT_EQ(Grid->OutBoundaryData()->GetTopIndent(), 30) << "the empty panel's height";
  // Counts pixels inside the panel strip, excluding its top and bottom rows, whose grey value
  // differs by more than 40 from the panel colour sampled near its right end. More than 20 such
  // pixels are taken to mean that the prompt text is drawn.
  auto darkInPanel = [&] {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage& img = bmp.Image();
    // Pixels well apart from the panel's own colour (taken at its right end).
    const int panel = qGray(img.pixel(Grid->GetClientWidth() - 3, 3));
    int n = 0;
    for (int y = 1; y < Grid->OutBoundaryData()->GetTopIndent() - 1; y++)
      for (int x = 0; x < Grid->GetClientWidth() - 3; x++)
        if (std::abs(qGray(img.pixel(x, y)) - panel) > 40) ++n;
    return n;
  };
  EXPECT_GT(darkInPanel(), 20) << "the drag prompt is written";

  // The Sub title dragged up into the panel.
  auto post = [&](UINT msg, WPARAM keys, TPoint p) { Grid->Perform(msg, keys, MAKELPARAM(p.X, p.Y)); };
  TColumnEh* sub = Column("Sub");
  TRect title = Grid->CellRect(Grid->GetIndicatorOffset() + sub->GetIndex(), Grid->GetTitleRows() - 1);
  TPoint from((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2);
  // The press on the Sub title is followed by a 6-pixel move along the title row and then a move
  // up to y 10, inside the panel, before the release.
  post(WM_LBUTTONDOWN, MK_LBUTTON, from);
  post(WM_MOUSEMOVE, MK_LBUTTON, TPoint(from.X + 6, from.Y));
  post(WM_MOUSEMOVE, MK_LBUTTON, TPoint(from.X + 6, 10));
  post(WM_LBUTTONUP, 0, TPoint(from.X + 6, 10));
  ASSERT_EQ(Groups()->ActiveGroupLevelsCount(), 1);
  EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetColumn(), sub);
  // Once dropped, Sub groups the rows and its column is hidden from the grid.
  EXPECT_FALSE(sub->GetVisible()) << "the grouped column leaves the grid";
  // Sub=1 holds view rows 0 and 2, and Sub=2 holds view row 1.
  EXPECT_EQ(Dump(), QStringLiteral("1(#0 #2) 2(#1)"));
  const TRect button = Groups()->ActiveGroupLevels(0)->GetGroupPanelRect();
  // The panel grows to hold the level's button and keeps a 5-pixel margin under it.
  EXPECT_EQ(Grid->OutBoundaryData()->GetTopIndent(), button.Bottom + 5);

  // A click on the level's button flips its sort order (its title is a button).
  sub->GetTitle()->SetTitleButton(true);
  const TPoint center((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
  post(WM_LBUTTONDOWN, MK_LBUTTON, center);
  post(WM_LBUTTONUP, 0, center);
  EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetSortOrder(), soDescEh);
  // The descending order puts Sub=2 first.
  EXPECT_EQ(Dump(), QStringLiteral("2(#1) 1(#0 #2)"));
}

TEST(GroupingForm, LevelsReadFromAFormFindTheirColumnsByNameOnceTheGridHasLoaded) {
  const char* const text = R"(object FTest: TForm
  Width = 400
  Height = 300
  object gList: TVAZideRu
    Width = 380
    Height = 280
    DataSource = dsList
    DataGrouping.Active = True
    DataGrouping.DefaultStateExpanded = True
    DataGrouping.GroupLevels = <
      item
        ColumnName = 'Column_1_Kind'
        SortOrder = soDescEh
      end>
    Columns = <
      item
        FieldName = 'Name'
      end
      item
        FieldName = 'Kind'
      end>
  end
  object mtList: TMemTableEh
    Active = True
    object mtListName: TStringField
      FieldName = 'Name'
      Size = 10
    end
    object mtListKind: TStringField
      FieldName = 'Kind'
      Size = 10
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object Name: TMTStringDataFieldEh
          FieldName = 'Name'
          StringDataType = fdtStringEh
          Size = 10
        end
        object Kind: TMTStringDataFieldEh
          FieldName = 'Kind'
          StringDataType = fdtStringEh
          Size = 10
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object dsList: TDataSource
    DataSet = mtList
  end
end
)";
  // The text is read as a whole form, and the grid and table are then found by their component
  // names.
  auto form = ReadGridFormText(text);
  auto* grid = FindOnForm<TVAZideRu>(form.get(), "gList");
  auto* table = FindOnForm<TMemTableEh>(form.get(), "mtList");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(table, nullptr);
  TVAZideRuDataGroupsEh* groups = grid->GetDataGrouping();
  ASSERT_EQ(groups->GetGroupLevels()->GetCount(), 1);
  // The level names its column by component name in the text, and after loading it resolves to the
  // grid's column at index 1, the Kind column.
  EXPECT_EQ(groups->GetLevel(0)->GetColumn(), grid->GetColumns()->GetColumn(1));
  EXPECT_EQ(groups->GetLevel(0)->GetSortOrder(), soDescEh);
  // The records are added after loading, so the grouping must follow table inserts.
  for (const char* kind : {"a", "b"}) {
    table->Append();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("n"));
    table->FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(kind));
    table->Post();
  }
  EXPECT_TRUE(groups->IsGroupingWorks());
  TGridGroupDataTreeEh* tree = groups->GetGroupDataTree();
  // Two groups, each expanded by default with one record, make four visible rows.
  ASSERT_EQ(tree->GetVisibleCount(), 4);
  // The level's descending order puts "b" first.
  EXPECT_EQ(tree->GetFlatVisibleItem(0)->KeyValue.ToString(), QStringLiteral("b"));
  // The grid is detached from the data source before the form is destroyed.
  grid->SetDataSource(nullptr);
}

TEST_F(GroupingFixture, AGroupPanelButtonDroppedAfterTheNextOneSwapsTheLevels) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  Groups()->SetGroupPanelVisible(true);
  QApplication::processEvents();
  // Both buttons are read after events have run, so the panel has been laid out.
  const TRect first = Groups()->ActiveGroupLevels(0)->GetGroupPanelRect();
  const TRect second = Groups()->ActiveGroupLevels(1)->GetGroupPanelRect();
  ASSERT_GT(second.Left, first.Left) << "the buttons go down and to the right";
  ASSERT_GT(second.Top, first.Top);
  const TPoint from((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
  // The drop point is 4 pixels past the second button's right edge, which puts the first level
  // after the second.
  const TPoint to(second.Right + 4, (second.Top + second.Bottom) / 2);
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.X, from.Y));
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y));
  // While dragging, the move line marks where the level would go.
  EXPECT_TRUE(GetMoveLineEh()->GetVisible()) << "the move line shows the drop place";
  Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y));
  EXPECT_FALSE(GetMoveLineEh()->GetVisible());
  ASSERT_EQ(Groups()->ActiveGroupLevelsCount(), 2);
  EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetColumn(), Column("Sub"));
  // The level moved but its sort order stayed ascending, because the press and release were far
  // apart.
  EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetSortOrder(), soAscEh) << "a drag is no click";
  // Sub is now the outer level: Sub=1 holds A with #0 and B with #2, and Sub=2 holds A with #1.
  EXPECT_EQ(Dump(), QStringLiteral("1(A(#0) B(#2)) 2(A(#1))"));
}

TEST_F(GroupingFixture, TheEditorOpensOnRecordRowsOnly) {
  Open({{"A", 1}, {"B", 2}});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgEditing});
  GroupBy({"Grp"});
  ASSERT_EQ(Visible(), QStringLiteral("[A] 1 [B] 2"));
  struct TCase {
    int Row;
    bool Editor;
  };
  // Visible rows 0 and 2 are groups A and B and row 1 is record 1; only the record row opens the
  // editor.
  for (const TCase& c : {TCase{0, false}, TCase{1, true}, TCase{2, false}}) {
    Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(c.Row), true);
    Grid->SetEditorMode(true);
    EXPECT_EQ(Grid->InplaceEditorVisible(), c.Editor) << "row " << c.Row;
    // Editor mode is turned off after each case so that the next case starts without an editor.
    Grid->SetEditorMode(false);
  }
}

TEST_F(GroupingFixture, GroupRowsAndIndentsTakeTheirLevelsColoursAndTheLastRecordClosesItsBox) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  Groups()->GetLevel(0)->SetColor(clYellow);
  Groups()->GetLevel(1)->SetColor(clAqua);
  ASSERT_EQ(Visible(), QStringLiteral("[A] [1] 1 [2] 2 [B] [1] 3"));
  // Id 3 is the last visible row, so the highlighted current row does not lie on the rows whose
  // colours are checked.
  ASSERT_TRUE(GoTo(3));  // the current row (highlighted) is the last one
  QApplication::processEvents();
  TBitmap bmp;
  bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(bmp.GetCanvas());
  const QImage& img = bmp.Image();
  // Compares a pixel exactly with a TColor, whose low byte holds red, the next byte green and the
  // third blue.
  auto is = [&](int x, int y, TColor c) {
    const QRgb p = img.pixel(x, y);
    return qRed(p) == int(c & 0xFF) && qGreen(p) == int((c >> 8) & 0xFF) && qBlue(p) == int((c >> 16) & 0xFF);
  };
  auto rowRect = [&](int visibleRow) { return Grid->CalcRectForGroupCell(Offset() + visibleRow); };
  auto cell = [&](int visibleRow) { return Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + visibleRow); };
  // Group A's row: its level's colour right of the text.
  EXPECT_TRUE(is(rowRect(0).Right - 4, (cell(0).Top + cell(0).Bottom) / 2, clYellow));
  // Group A/1's row: A's box in A's colour, then its own colour.
  EXPECT_TRUE(is(rowRect(1).Left + 4, (cell(1).Top + cell(1).Bottom) / 2, clYellow));
  EXPECT_TRUE(is(rowRect(1).Right - 4, (cell(1).Top + cell(1).Bottom) / 2, clAqua));
  // Record 1, the last of A/1: both boxes in their colours, A/1's box closed by a line, A's not.
  const TRect r1 = cell(2);
  const int mid = (r1.Top + r1.Bottom) / 2;
  // On record 1's row, x 9 falls in A's box and x 27 falls in A/1's box, one 18-pixel box further
  // right.
  EXPECT_TRUE(is(r1.Left + 9, mid, clYellow));
  EXPECT_TRUE(is(r1.Left + 27, mid, clAqua));
  // The indent has no grid line of its own under it: its boxes take the line's place.
  EXPECT_TRUE(is(r1.Left + 9, r1.Bottom, clYellow)) << "group A goes on below";
  EXPECT_FALSE(is(r1.Left + 27, r1.Bottom, clAqua)) << "group A/1 ends here";
}

TEST_F(GroupingFixture, GroupRowHeightsFollowTheirLevels) {
  Open({{"A", 1}, {"B", 2}});
  GroupBy({"Grp"});
  // The height of the first visible row, group A, before any level height is set.
  const int plain = Grid->GetRowHeights(Offset());
  EXPECT_GT(plain, 0);
  Groups()->GetLevel(0)->SetRowHeight(40);
  EXPECT_EQ(Grid->GetRowHeights(Offset()), 40);
  // Visible row 2 is group B, which belongs to the same level.
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 2), 40) << "every group row of the level";
  EXPECT_NE(Grid->GetRowHeights(Offset() + 1), 40) << "record rows keep theirs";
  // A height of 0 gives the group rows their plain height again.
  Groups()->GetLevel(0)->SetRowHeight(0);
  EXPECT_EQ(Grid->GetRowHeights(Offset()), plain);
}

namespace {

// Paints the grid into an off-screen bitmap. copy() makes an image with its own pixel data,
// separate from the bitmap that goes out of scope on return.
QImage Snapshot(TCustomVAZideRu* grid) {
  TBitmap bmp;
  bmp.SetSize(grid->GetClientWidth(), grid->GetClientHeight());
  grid->PaintTo(bmp.GetCanvas());
  return bmp.Image().copy();
}

// Sums the absolute differences of the red, green and blue channels. ColorToRGB first turns
// colours such as clWindow into plain RGB. A tolerance of 0 asks for an exact match; the default
// of 60 allows, say, 20 in each channel.
bool Near(QRgb p, TColor color, int tolerance = 60) {
  const TColor c = TColor(ColorToRGB(color));
  return std::abs(qRed(p) - int(c & 0xFF)) + std::abs(qGreen(p) - int((c >> 8) & 0xFF)) +
             std::abs(qBlue(p) - int((c >> 16) & 0xFF)) <=
         tolerance;
}

}  // namespace

TEST_F(GroupingFixture, TheFirstColumnWidensByOneBoxPerActiveLevelAndKeepsItsOwnWidth) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  TColumnEh* first = Column("Grp");
  TColumnEh* second = Column("Sub");
  const int width = first->GetWidth();
  // Grid column index of the first data column, the one that carries the indent.
  const int firstRaw = Grid->GetIndicatorOffset();
  const int secondRaw = firstRaw + 1;
  // Scans the first cell of a visible row column by column, and top to bottom within each column,
  // for a pixel with a grey value below 100. It answers that pixel's offset from the cell's left
  // edge, or -1 when there is none.
  auto textStart = [&](int visibleRow) {
    // The first dark pixel of a record row's first cell: where its text begins.
    const QImage img = Snapshot(Grid);
    const TRect cell = Grid->CellRect(firstRaw, Offset() + visibleRow);
    for (int x = cell.Left; x < cell.Right; x++)
      for (int y = cell.Top; y < cell.Bottom - 1; y++)
        if (qGray(img.pixel(x, y)) < 100) return x - cell.Left;
    return -1;
  };
  // Id 3 is current, so the highlight is not on row 0, where the plain text start is measured.
  ASSERT_TRUE(GoTo(3));  // the highlighted current row is out of the way
  const int plainStart = textStart(0);
  ASSERT_GE(plainStart, 0);

  const struct {
    std::vector<const char*> Levels;
    int Indent;
  } cases[] = {{{"Grp"}, 18}, {{"Grp", "Sub"}, 36}, {{}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Indent);
    // Grouping is switched off and cleared before the new levels are added, so each case starts
    // from no grouping.
    Groups()->SetActive(false);
    Groups()->GetGroupLevels()->Clear();
    Groups()->SetDefaultStateExpanded(true);
    for (const char* f : c.Levels) Groups()->AddLevel()->SetColumn(Column(f));
    Groups()->SetActive(true);
    // The current record is set to Id 3 again after regrouping, so the highlight does not sit on
    // the row being measured.
    ASSERT_TRUE(GoTo(3));
    QApplication::processEvents();
    // The grid column is widened by the indent, while the column's own width stays the same.
    EXPECT_EQ(Grid->GetColWidths(firstRaw), width + c.Indent);
    EXPECT_EQ(first->FullWidth(), width + c.Indent);
    EXPECT_EQ(first->GetWidth(), width) << "the column keeps its own width";
    EXPECT_EQ(Grid->GetColWidths(secondRaw), second->GetWidth()) << "other columns are not widened";
    // The first record row sits below one group row per level.
    EXPECT_EQ(textStart(int(c.Levels.size())), plainStart + c.Indent) << "the text starts after the indent";
  }

  // A first column sized by the user gives the column the width beyond the indent.
  GroupBy({"Grp"});
  // The user sets the grid column to width + 18 + 10; the 18-pixel indent is taken off, so the
  // column's own width grows by 10.
  Grid->SetColWidths(firstRaw, width + 18 + 10);
  EXPECT_EQ(first->GetWidth(), width + 10);
  Groups()->SetActive(false);
  // With grouping off, the grid column is just the column's new width.
  EXPECT_EQ(Grid->GetColWidths(firstRaw), width + 10) << "without grouping the indent goes";
}

TEST_F(GroupingFixture, GroupRowsPaintInTheirLevelsFontAndColourTakenFromTheGroupingUnlessSet) {
  Open({{"A", 1}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  ASSERT_EQ(Visible(), QStringLiteral("[A] [1] 1 [B] [1] 2"));
  // Id 2 is the last visible row, so the highlight does not touch rows 0, 1 or 3.
  ASSERT_TRUE(GoTo(2));  // the highlighted current row is out of the way
  const int plainHeight = Grid->GetRowHeights(Offset());
  // Setting the grouping's colour and font colour clears its ParentColor and ParentFont flags, as
  // the checks below confirm.
  Groups()->SetColor(clYellow);
  Groups()->GetFont()->SetColor(clRed);
  Groups()->GetLevel(1)->SetColor(clAqua);
  Groups()->GetLevel(1)->GetFont()->SetColor(clBlue);
  EXPECT_FALSE(Groups()->GetParentColor());
  EXPECT_FALSE(Groups()->GetParentFont());
  EXPECT_TRUE(Groups()->GetLevel(0)->GetParentColor()) << "a level left alone follows the grouping";
  EXPECT_FALSE(Groups()->GetLevel(1)->GetParentFont());
  QApplication::processEvents();
  const QImage img = Snapshot(Grid);
  const struct {
    int Row;
    TColor Background;
    TColor Text;
  } cases[] = {{0, clYellow, clRed}, {1, clAqua, clBlue}, {3, clYellow, clRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    const TGroupDataTreeNodeEh* node = Tree()->GetFlatVisibleItem(c.Row);
    const TRect row = Grid->CalcRectForGroupCell(Offset() + c.Row);
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + c.Row);
    // The text area: right of the row's expand box.
    int background = 0, text = 0, black = 0;
    for (int y = cell.Top; y < cell.Bottom - 1; y++)
      for (int x = row.Left + node->Level() * 18 + 1; x < row.Right - 1; x++) {
        const QRgb p = img.pixel(x, y);
        // The background must match exactly, while the text colour is allowed the default
        // tolerance because of anti-aliased glyph edges.
        if (Near(p, c.Background, 0)) ++background;
        if (Near(p, c.Text)) ++text;
        if (Near(p, clBlack)) ++black;
      }
    EXPECT_GT(background, 0);
    EXPECT_GT(text, 0) << "the text is written in the level's font colour";
    // No black pixels may appear, so the text is not drawn in the grid's own font colour.
    EXPECT_EQ(black, 0) << "not in the grid's font colour";
  }

  // The grouping's font size sets the height of every group row that follows it.
  Groups()->GetFont()->SetSize(Groups()->GetFont()->GetSize() * 2);
  EXPECT_GT(Grid->GetRowHeights(Offset()), plainHeight);
  EXPECT_GT(Grid->GetRowHeights(Offset() + 3), plainHeight) << "group B";
  // Row 1's level has a font of its own, so its height does not change.
  EXPECT_EQ(Grid->GetRowHeights(Offset() + 1), plainHeight) << "level 2 has a font of its own";
}

TEST(GroupingForm, TheGroupingsAndLevelsOwnFontsAndColoursAreStoredAndReadBack) {
  const char* const text = R"(object FTest: TForm
  Width = 400
  Height = 300
  object gList: TVAZideRu
    Width = 380
    Height = 280
    DataGrouping.Color = clYellow
    DataGrouping.Font.Color = clRed
    DataGrouping.Font.Height = -15
    DataGrouping.Font.Name = 'Sans'
    DataGrouping.Font.Style = [fsBold]
    DataGrouping.GroupLevels = <
      item
        Color = clAqua
        ColumnName = 'Column_0_Kind'
      end
      item
        ColumnName = 'Column_1_Name'
        Font.Color = clBlue
        Font.Height = -11
        Font.Name = 'Sans'
        Font.Style = []
      end>
    DataGrouping.ParentColor = False
    DataGrouping.ParentFont = False
    Columns = <
      item
        FieldName = 'Kind'
      end
      item
        FieldName = 'Name'
      end>
  end
end
)";
  // The same checks run after the first read and again after a write and a second read. An ASSERT
  // inside the lambda returns only from the lambda.
  auto check = [](TForm* form, const char* what) {
    SCOPED_TRACE(what);
    auto* grid = FindOnForm<TVAZideRu>(form, "gList");
    ASSERT_NE(grid, nullptr);
    TVAZideRuDataGroupsEh* groups = grid->GetDataGrouping();
    EXPECT_EQ(groups->GetColor(), clYellow);
    EXPECT_EQ(groups->GetFont()->GetColor(), clRed);
    EXPECT_TRUE(groups->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_FALSE(groups->GetParentColor());
    EXPECT_FALSE(groups->GetParentFont());
    ASSERT_EQ(groups->GetGroupLevels()->GetCount(), 2);
    TVAZideRuDataGroupLevelEh* first = groups->GetLevel(0);
    TVAZideRuDataGroupLevelEh* second = groups->GetLevel(1);
    EXPECT_EQ(first->GetColor(), clAqua);
    EXPECT_FALSE(first->GetParentColor());
    EXPECT_TRUE(first->GetParentFont());
    // The first level sets only its colour, so its font is still the grouping's red font.
    EXPECT_EQ(first->GetFont()->GetColor(), clRed) << "the grouping's font";
    EXPECT_TRUE(second->GetParentColor());
    // The second level has no colour of its own and shows the grouping's yellow.
    EXPECT_EQ(second->GetColor(), clYellow) << "the grouping's colour";
    EXPECT_FALSE(second->GetParentFont());
    EXPECT_EQ(second->GetFont()->GetColor(), clBlue);
    EXPECT_FALSE(second->GetFont()->GetStyle().Contains(fsBold));
  };
  auto form = ReadGridFormText(text);
  check(form.get(), "read");
  const String written = String::fromUtf8(WriteComponentText(form.get()));
  // The written text is read back under another file name.
  auto again = ReadGridFormText(written.toUtf8(), QStringLiteral("written.txt"));
  check(again.get(), "written and read again");

  // Colours and fonts that follow their parents are not written.
  const char* const plainText = R"(object FPlain: TForm
  object gPlain: TVAZideRu
    DataGrouping.GroupLevels = <
      item
        ColumnName = 'Column_0_Kind'
      end>
    Columns = <
      item
        FieldName = 'Kind'
      end>
  end
end
)";
  auto plain = ReadGridFormText(plainText, QStringLiteral("FPlain.txt"));
  const String plainWritten = String::fromUtf8(WriteComponentText(plain.get()));
  // The search starts at the grid's own object text so the form's properties are not searched.
  const qsizetype from = plainWritten.indexOf(QStringLiteral("object gPlain"));
  ASSERT_GE(from, 0) << plainWritten.toStdString();
  const String gridText = plainWritten.mid(from);
  const qsizetype levelsFrom = gridText.indexOf(QStringLiteral("DataGrouping.GroupLevels = <"));
  ASSERT_GE(levelsFrom, 0) << gridText.toStdString();
  // The levels text runs from the GroupLevels line to the first "end>" after it.
  const String levelsText = gridText.mid(levelsFrom, gridText.indexOf(QStringLiteral("end>"), levelsFrom) - levelsFrom);
  EXPECT_TRUE(levelsText.contains(QStringLiteral("ColumnName"))) << levelsText.toStdString();
  // A level that only names a column must write no colour, no font and no Parent flags.
  for (const char* name : {"Color", "Font", "Parent"})
    EXPECT_FALSE(levelsText.contains(QString::fromLatin1(name))) << name << "\n" << levelsText.toStdString();
  for (const char* name : {"DataGrouping.Color", "DataGrouping.Font", "DataGrouping.Parent"})
    EXPECT_FALSE(gridText.contains(QString::fromLatin1(name))) << name << "\n" << gridText.toStdString();
}

TEST_F(GroupingFixture, RightToLeftGroupRowsLieMirroredAndTheirSignsAnswerThere) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"}, false);
  Groups()->GetLevel(0)->SetColor(clYellow);
  Groups()->GetLevel(1)->SetColor(clAqua);
  // The same layout checks and presses run left to right and then right to left. In the second
  // pass every x is mirrored.
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    // The groups are set again on each pass, because the first pass's press opens A/1.
    Group({"A"})->SetExpanded(true);
    Group({"A", "1"})->SetExpanded(false);
    Group({"A", "2"})->SetExpanded(false);
    Group({"B"})->SetExpanded(false);
    // Id 3 makes B's row current, which keeps the highlight off the rows being checked.
    ASSERT_TRUE(GoTo(3));  // the highlighted current row is group B's
    QApplication::processEvents();
    ASSERT_EQ(Visible(), QStringLiteral("[A] [1] [2] [B]"));
    const int client = Grid->GetClientWidth();
    // The row rects are measured left to right. In right-to-left mode the on-screen x is client −
    // 1 − x; for example, with a client width of 300, x 4 maps to 295.
    auto onScreen = [&](int x) { return rtl ? client - 1 - x : x; };
    const QImage img = Snapshot(Grid);
    const TRect row = Grid->CalcRectForGroupCell(Offset() + 1);
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + 1);
    const int mid = (cell.Top + cell.Bottom) / 2;
    EXPECT_TRUE(Near(img.pixel(onScreen(row.Left + 4), mid), clYellow, 0)) << "group A's box starts the row";
    EXPECT_TRUE(Near(img.pixel(onScreen(row.Right - 4), mid), clAqua, 0)) << "A/1's colour runs to its end";
    // At 18 + 2 pixels the row is past A's box and inside A/1's own expand box, which is drawn in
    // A/1's colour.
    EXPECT_TRUE(Near(img.pixel(onScreen(row.Left + 18 + 2), mid), clAqua, 0)) << "A/1's own expand box";

    // A press on A/1's sign where it shows opens it; a press on A's text makes A current.
    const TPoint sign(onScreen(row.Left + 18 + 9), mid);
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sign.X, sign.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(sign.X, sign.Y));
    EXPECT_EQ(Visible(), QStringLiteral("[A] [1] 1 [2] [B]"));
    const TRect rowA = Grid->CalcRectForGroupCell(Offset());
    // One row height up from A/1's middle is A's row. At 60 pixels the press is past the signs, on
    // A's text.
    const TPoint text(onScreen(rowA.Left + 60), mid - cell.Height());
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.X, text.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(text.X, text.Y));
    EXPECT_EQ(Grid->GetRow() - Offset(), 0);
    EXPECT_EQ(Visible(), QStringLiteral("[A] [1] 1 [2] [B]")) << "no group toggled";
  }
}

TEST_F(GroupingFixture, ALevelDraggedOutOfTheGroupPanelIntoTheTitlesUngroupsAndPlacesItsColumn) {
  const struct {
    const char* Target;
    bool RightHalf;
    const char* Columns;
  } cases[] = {{"Id", true, "Grp Id Sub"}, {"Grp", false, "Sub Grp Id"}};
  bool opened = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Columns);
    // The table is opened once only, because Open adds the three columns again each time it is
    // called.
    if (!opened) Open({{"A", 1}, {"A", 2}, {"B", 1}});
    opened = true;
    Groups()->SetActive(false);
    Groups()->GetGroupLevels()->Clear();
    // Sub is put back at index 1 and shown again before regrouping, so the second case starts from
    // the order Grp Sub Id.
    Column("Sub")->SetIndex(1);
    Column("Sub")->SetVisible(true);
    GroupBy({"Grp", "Sub"});
    // Sub is hidden by hand to match the state a title drop into the panel leaves behind.
    Column("Sub")->SetVisible(false);  // as a title dropped into the panel leaves
    Groups()->SetGroupPanelVisible(true);
    QApplication::processEvents();
    const TRect button = Groups()->ActiveGroupLevels(1)->GetGroupPanelRect();
    const TPoint from((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    const TRect title =
        Grid->CellRect(Grid->GetIndicatorOffset() + Column(c.Target)->GetIndex(), Grid->GetTitleRows() - 1);
    const TPoint to(c.RightHalf ? title.Right - 4 : title.Left + 4, (title.Top + title.Bottom) / 2);
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.X, from.Y));
    // A 6-pixel move starts the drag before the pointer leaves the panel for the titles.
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.X + 6, from.Y));
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y));
    // Over the titles, the level's drag becomes a column move.
    EXPECT_EQ(Grid->GetGridState(), gsColMoving) << "the level's column is dragged on";
    // One more move by one pixel comes before the release.
    Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.X, to.Y + 1));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(to.X, to.Y + 1));
    EXPECT_FALSE(GetMoveLineEh()->GetVisible());
    ASSERT_EQ(Groups()->ActiveGroupLevelsCount(), 1);
    EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetColumn(), Column("Grp"));
    // The dragged level is deleted from the list of levels, not just made inactive.
    EXPECT_EQ(Groups()->GetGroupLevels()->GetCount(), 1) << "the level is gone";
    EXPECT_TRUE(Column("Sub")->GetVisible());
    QStringList order;
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) order << Grid->GetColumns()->GetColumn(i)->GetFieldName();
    EXPECT_EQ(order.join(QLatin1Char(' ')), QString::fromLatin1(c.Columns));
    // Only the Grp level is left: A holds #0 and #1, and B holds #2.
    EXPECT_EQ(Dump(), QStringLiteral("A(#0 #1) B(#2)"));
  }
}

TEST_F(GroupingFixture, ALevelDraggedOutAndBackIntoThePanelStaysALevel) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp", "Sub"});
  Column("Sub")->SetVisible(false);
  Groups()->SetGroupPanelVisible(true);
  QApplication::processEvents();
  const TRect button = Groups()->ActiveGroupLevels(1)->GetGroupPanelRect();
  const TPoint from((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
  const TRect title = Grid->CellRect(Grid->GetIndicatorOffset() + Column("Id")->GetIndex(), Grid->GetTitleRows() - 1);
  Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.X, from.Y));
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.X + 6, from.Y));
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(title.Left + 4, (title.Top + title.Bottom) / 2));
  // The pointer returns to its starting point before the release, so the drop is on the panel and
  // not on the titles.
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.X, from.Y));
  Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(from.X, from.Y));
  EXPECT_EQ(Groups()->ActiveGroupLevelsCount(), 2);
  // The column stays hidden because the level was not removed.
  EXPECT_FALSE(Column("Sub")->GetVisible());
  EXPECT_EQ(Dump(), QStringLiteral("A(1(#0) 2(#1)) B(1(#2))"));
}

TEST_F(GroupingFixture, BelowAnOpenDetailPanelOnlyTheGroupIndentGoesOn) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp"});
  Groups()->GetLevel(0)->SetColor(clYellow);
  ASSERT_EQ(Visible(), QStringLiteral("[A] 1 2 [B] 3"));
  ASSERT_TRUE(GoTo(1));
  // The detail panel is switched on for record 1, the current row at visible index 1.
  Grid->GetRowDetailPanel()->SetActive(true);
  Grid->GetRowDetailPanel()->SetVisible(true);
  QApplication::processEvents();
  ASSERT_TRUE(Grid->GetRowDetailPanel()->GetVisible());
  const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + 1);
  // The height of the record's data part only, without the panel below it.
  const int dataHeight = Grid->CalcRowDataRowHeight(1);
  // The row must be more than 10 pixels taller than its data part, which shows that the panel is
  // open inside it.
  ASSERT_GT(cell.Height(), dataHeight + 10) << "the row holds the panel";
  const QImage img = Snapshot(Grid);
  // The sign strip after the indent: its minus shows in the row's own height only.
  int signAbove = 0, signBelow = 0;
  for (int y = cell.Top; y < cell.Bottom - 1; y++)
    for (int x = cell.Left + 18; x < cell.Left + 36; x++)
      if (qGray(img.pixel(x, y)) < 100) ++(y < cell.Top + dataHeight ? signAbove : signBelow);
  EXPECT_GT(signAbove, 0);
  EXPECT_EQ(signBelow, 0);
  // Five pixels below the data part, x 9 is still in A's box, because group A goes on past this
  // row.
  EXPECT_TRUE(Near(img.pixel(cell.Left + 9, cell.Top + dataHeight + 5), clYellow, 0)) << "group A goes on";
  // ColorToRGB inside Near turns clWindow into RGB before the comparison.
  EXPECT_TRUE(Near(img.pixel(cell.Right - 4, cell.Top + dataHeight + 5), clWindow, 0))
      << "the rest of the row under the panel is the grid's colour";
}

TEST_F(GroupingFixture, AClickOnAGroupPanelButtonSortsOnlyWhenItsTitleIsAButton) {
  Open({{"A", 1}, {"A", 2}, {"B", 1}});
  GroupBy({"Grp"});
  Groups()->SetGroupPanelVisible(true);
  QApplication::processEvents();
  int clicks = 0;
  // Counts title-button clicks and checks that each one names the grouped column.
  Grid->OnTitleBtnClick = [&](TObject*, int, TColumnEh* column) {
    EXPECT_EQ(column, Column("Grp"));
    ++clicks;
  };
  const struct {
    bool TitleButton;
    bool Rtl;
    TSortOrderEh Order;
    const char* Tree;
  } cases[] = {{false, false, soAscEh, "A(#0 #1) B(#2)"},
               {true, false, soDescEh, "B(#2) A(#0 #1)"},
               {true, true, soAscEh, "A(#0 #1) B(#2)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tree);
    Column("Grp")->GetTitle()->SetTitleButton(c.TitleButton);
    // Events run after the bidi change so the panel is laid out again before its button is read.
    Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
    QApplication::processEvents();
    const int before = clicks;
    const TRect button = Groups()->ActiveGroupLevels(0)->GetGroupPanelRect();
    // The panel lies mirrored right to left: so does the press.
    const int x = (button.Left + button.Right) / 2;
    // The button rect is measured left to right, so its centre x is mirrored to client width − 1 −
    // x in right-to-left mode.
    const TPoint at(c.Rtl ? Grid->GetClientWidth() - 1 - x : x, (button.Top + button.Bottom) / 2);
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    EXPECT_EQ(Groups()->ActiveGroupLevels(0)->GetSortOrder(), c.Order);
    EXPECT_EQ(Dump(), QString::fromLatin1(c.Tree));
    // The title-click handler fires only when the title is a button.
    EXPECT_EQ(clicks - before, c.TitleButton ? 1 : 0);
  }
}

TEST_F(GroupingFixture, GroupRowsFollowTheGridsFontWhileTheGroupingHasNoneOfItsOwn) {
  Open({{"A", 1}, {"B", 2}});
  GroupBy({"Grp"});
  // Group A's row height before the grid's font changes.
  const int plain = Grid->GetRowHeights(Offset());
  // Only the grid's font is changed; the grouping's font is not touched.
  Grid->GetFont()->SetSize(Grid->GetFont()->GetSize() * 2);
  QApplication::processEvents();
  EXPECT_GT(Grid->GetRowHeights(Offset()), plain);
  EXPECT_EQ(Groups()->GetFont()->GetSize(), Grid->GetFont()->GetSize());
  EXPECT_TRUE(Groups()->GetParentFont()) << "following the grid is no font of its own";
}

TEST_F(GroupingFixture, AGroupRowTakesEveryKeyAndItsSidewaysKeysScrollByTheStep) {
  Open({{"A", 1}, {"B", 1}});
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgEditing});
  // Columns of 300 pixels make the grid wider than its client area, so horizontal scrolling is
  // possible.
  for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) Grid->GetColumns()->GetColumn(i)->SetWidth(300);
  Grid->GetHorzScrollBar()->SetSmoothStep(true);
  GroupBy({"Grp"}, false);
  // B is collapsed and current; its row is where every key below is sent.
  Grid->SetCurGroupDataNode(Group({"B"}), true);
  const int col = Grid->GetCol();
  // Keys the record rows act on find nothing to act on here.
  for (WORD k : {WORD(VK_INSERT), WORD(VK_HOME), WORD(VK_END), WORD(VK_TAB), WORD(VK_F2), WORD(VK_DELETE)}) {
    WORD key = k;
    Grid->KeyDown(key, TShiftState());
    EXPECT_EQ(key, 0) << "key " << k;
    EXPECT_EQ(Table->GetState(), dsBrowse) << "key " << k;
    EXPECT_EQ(Grid->GetCol(), col) << "key " << k;
    EXPECT_FALSE(Grid->GetEditorMode()) << "key " << k;
  }
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B]"));
  // Right opens a collapsed group, then scrolls; Left closes an open one, then scrolls back.
  const int step = Grid->GetHorzScrollStep();
  ASSERT_GT(step, 1);
  // The first Right opens the collapsed B without scrolling.
  Key(VK_RIGHT);
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B] 2"));
  EXPECT_EQ(Grid->GetHorzScrollPos(), 0);
  // The second Right finds B already open and scrolls by one step, with the current column
  // unchanged.
  Key(VK_RIGHT);
  EXPECT_EQ(Grid->GetHorzScrollPos(), step);
  EXPECT_EQ(Grid->GetCol(), col) << "the current column stays";
  // The first Left closes B and leaves the scroll position as it was.
  Key(VK_LEFT);
  EXPECT_EQ(Visible(), QStringLiteral("[A] [B]"));
  EXPECT_EQ(Grid->GetHorzScrollPos(), step);
  // The second Left finds B closed and scrolls back by one step, to 0.
  Key(VK_LEFT);
  EXPECT_EQ(Grid->GetHorzScrollPos(), 0);
}

namespace {

struct GroupedRowsFixture : GroupingFixture {
  // Every record gets Grp "A", so one level gives a single group, and its visible row n is the
  // record with Id n. Sub is id / 3 in integer division, so Ids 1–2 give 0 and Ids 3–5 give 1.
  void OpenManyOfOneGroup(int count) {
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->GetFieldDefs()->Add(QStringLiteral("Grp"), ftString, 10);
    t->GetFieldDefs()->Add(QStringLiteral("Sub"), ftInteger);
    t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    t->CreateDataSet();
    for (int id = 1; id <= count; id++) {
      t->Append();
      t->FieldByName(QStringLiteral("Grp"))->SetAsString(QStringLiteral("A"));
      t->FieldByName(QStringLiteral("Sub"))->SetAsInteger(id / 3);
      t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
      t->Post();
    }
    t->First();
    for (const char* name : {"Grp", "Sub", "Id"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(std::move(t));
    QApplication::processEvents();
  }
  // True when the row lies in [TopRow, TopRow + VisibleRowCount).
  bool RowInView(int row) { return row >= Grid->GetTopRow() && row < Grid->GetTopRow() + Grid->GetVisibleRowCount(); }
  // The centre of a visible row's Sub cell, the second data column. Half the difference between
  // the outer width and the client width is added to both x and y, taking the frame to be equally
  // wide on every side.
  QPoint Centre(int row) {
    TRect cell = Grid->CellRect(Grid->GetIndicatorOffset() + 1, row);
    int border = (Grid->GetWidth() - Grid->GetClientWidth()) / 2;
    return QPoint((cell.Left + cell.Right) / 2 + border, (cell.Top + cell.Bottom) / 2 + border);
  }
};

}  // namespace

TEST_F(GroupedRowsFixture, AMoveToARecordOfARowPanelGridBringsItsRowIntoView) {
  OpenManyOfOneGroup(20);
  Grid->GetRowPanel()->SetActive(true);
  GroupBy({"Grp"}, true);
  // A height of 150 keeps visible row 15 out of view, which the next assert checks.
  Grid->SetHeight(150);
  QApplication::processEvents();
  ASSERT_FALSE(RowInView(Offset() + 15));
  // Visible row 15 is the record with Id 15, so the grid must scroll to show it.
  Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(15), true);
  EXPECT_EQ(Grid->GetRow(), Offset() + 15);
  EXPECT_TRUE(RowInView(Grid->GetRow()));
  EXPECT_EQ(CurrentId(), 15);
  // The move back to row 1 must scroll up again so that row is in view too.
  Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(1), true);
  EXPECT_TRUE(RowInView(Grid->GetRow()));
}

TEST_F(GroupedRowsFixture, ANewTopRowRepaintsTheValuesThatHidDuplicates) {
  OpenManyOfOneGroup(20);
  // Sub repeats over runs of three Ids, so most of its values are hidden as duplicates of the row
  // above.
  Column("Sub")->SetHideDuplicates(true);
  GroupBy({"Grp"}, true);
  FitRows(5);
  // The current row is visible index 4, the last of the five fitted rows, so a move of one row
  // scrolls.
  Grid->SetCurGroupDataNode(Tree()->GetFlatVisibleItem(4), true);
  const int top = Grid->GetTopRow();
  QApplication::processEvents();
  QRegion pending;
  // After the events have run, this first call leaves nothing pending.
  Grid->BackingImage(pending);  // everything painted
  Grid->DataGroupsMoveBy(1);
  ASSERT_EQ(Grid->GetTopRow(), top + 1);
  Grid->BackingImage(pending);
  // At the top, a row has no row above it, so its Sub value must be painted again rather than left
  // hidden as a duplicate.
  EXPECT_TRUE(pending.contains(Centre(Grid->GetTopRow()))) << "the new top row shows its value again";
}
