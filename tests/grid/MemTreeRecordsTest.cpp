// The records tree of a records view: building by key and parent reference (with and without a
// key index), sorted trees, records moved in the list, filtered nodes kept for their children,
// and the rows of collapsed and expanded nodes.
#include "classes/FormResource.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// A container with Id and Parent (integers) and Name (string), seen as a tree by Id / Parent.
struct TForest {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TRecordsViewEh View{nullptr};

  explicit TForest(bool keyIndex = false, bool expanded = true) {
    TMTDataStructEh* s = Data.GetDataStruct();
    Field(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Id");
    Field(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Parent");
    Field(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Name")->SetSize(20);
    if (keyIndex) {
      TMTIndexEh* i = List->IndexesItems()->Add();
      i->SetFields(QStringLiteral("Id"));
      i->SetActive(true);
    }
    View.SetMemTableData(&Data);
    View.SetTreeViewKeyFieldName(QStringLiteral("Id"));
    View.SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
    View.SetViewAsTreeList(true);
    Tree()->DefaultNodeExpanded = expanded;
  }
  static TMTDataFieldEh* Field(TMTDataStructEh* s, TMTDataFieldClassEh cls, TFieldType t, const char* name) {
    TMTDataFieldEh* f = s->CreateField(cls);
    f->AssignDataType(t);
    f->SetFieldName(QString::fromLatin1(name));
    f->SetName(f->CreateUniqueName(f->GetFieldName()));
    return f;
  }
  TMemoryTreeListEh* Tree() const { return View.MemoryTreeList(); }

  // Adds records written as "id:parent" ("id:" for no parent), in order.
  void Add(std::initializer_list<const char*> records) {
    for (const char* idAndParent : records) {
      const QStringList parts = QString::fromLatin1(idAndParent).split(QLatin1Char(':'));
      TMemoryRecordEh* r = List->NewRecord();
      r->SetDataValue(0, dvvValueEh, Variant(parts[0].toInt()));
      r->SetDataValue(1, dvvValueEh, parts[1].isEmpty() ? Null() : Variant(parts[1].toInt()));
      r->SetDataValue(2, dvvValueEh, Variant(QStringLiteral("n") + parts[0]));
      List->AddRecord(r);
    }
  }

  static int IdOf(TBaseTreeNodeEh* n) { return static_cast<TMemRecViewEh*>(n)->Rec()->Value(0).ToInteger(); }

  // The whole tree depth first as "id@level".
  String Shape() const {
    String out;
    for (TBaseTreeNodeEh* n = Tree()->GetFirst(); n; n = Tree()->GetNext(n))
      out += QString::number(IdOf(n)) + QLatin1Char('@') + QString::number(n->Level()) + QLatin1Char(' ');
    return out.trimmed();
  }

  // The rows the dataset shows (collapsed subtrees left out), as ids.
  String Rows() {
    String out;
    for (int i = 0; i < Tree()->VisibleCount(); i++)
      out += QString::number(IdOf(Tree()->GetVisibleItem(i))) + QLatin1Char(' ');
    return out.trimmed();
  }
};

TEST(MemTreeRecords, BuildsTheSameTreeWithAndWithoutAKeyIndex) {
  struct TCase {
    const char* Name;
    std::initializer_list<const char*> Records;
    const char* Shape;
  };
  const TCase cases[] = {
      // parents first: the last path serves every record, also when climbing back up
      {"parents first", {"1:", "2:1", "3:2", "4:3", "5:2", "6:1", "7:", "8:7"},
       "1@1 2@2 3@3 4@4 5@3 6@2 7@1 8@2"},
      // a sibling of the top of the path, then a child of an entry deep below the top
      {"back to an older entry", {"1:", "2:1", "3:2", "4:2", "5:1", "6:5", "7:3"},
       "1@1 2@2 3@3 7@4 4@3 5@2 6@3"},
      // children first: they wait at the top and move under their parent when it comes
      {"children first", {"3:2", "4:2", "2:1", "1:"}, "1@1 2@2 3@3 4@3"},
      // a parent that never comes leaves the child at the top
      {"missing parent", {"1:", "2:9", "3:1"}, "1@1 3@2 2@1"},
  };
  for (bool keyIndex : {false, true})
    for (const TCase& c : cases) {
      TForest f(keyIndex);
      f.Add(c.Records);
      EXPECT_EQ(f.Shape(), QString::fromLatin1(c.Shape)) << c.Name << (keyIndex ? " (index)" : "");
      EXPECT_EQ(f.View.GetCount(), static_cast<int>(c.Records.size())) << c.Name;
    }
}

TEST(MemTreeRecords, ChildrenKeepTheRecordsListOrder) {
  TForest f;
  f.Add({"1:", "2:1", "3:1"});
  // inserted at list position 1, between 1 and 2: it must come first among 1's children
  TMemoryRecordEh* r = f.List->NewRecord();
  r->SetDataValue(0, dvvValueEh, Variant(4));
  r->SetDataValue(1, dvvValueEh, Variant(1));
  f.List->InsertRecord(1, r);
  EXPECT_EQ(f.Shape(), QStringLiteral("1@1 4@2 2@2 3@2"));
  // moving 3 to list position 1 moves its node before 4
  f.List->Move(3, 1);
  EXPECT_EQ(f.Shape(), QStringLiteral("1@1 3@2 4@2 2@2"));
  for (int i = 0; i < f.Tree()->RootNode()->NodeItems(0)->NodesCount(); i++)
    EXPECT_EQ(f.Tree()->RootNode()->NodeItems(0)->NodeItems(i)->NodeIndex(), i);
}

TEST(MemTreeRecords, SortOrderAppliesToEveryLevelAndToNewNodes) {
  TForest f;
  f.Add({"1:", "5:1", "3:1", "2:", "4:1"});
  f.Tree()->SetSortOrder(QStringLiteral("Id DESC"));
  EXPECT_EQ(f.Shape(), QStringLiteral("2@1 1@1 5@2 4@2 3@2"));
  f.Add({"6:1", "0:1", "9:"});
  EXPECT_EQ(f.Shape(), QStringLiteral("9@1 2@1 1@1 6@2 5@2 4@2 3@2 0@2"));
  f.Tree()->SetSortOrder(String());  // an empty order leaves the nodes where they are
  f.Add({"7:1"});
  EXPECT_EQ(f.Shape(), QStringLiteral("9@1 2@1 1@1 6@2 5@2 4@2 3@2 0@2 7@2"));
}

TEST(MemTreeRecords, RowsFollowExpandedStateAndOutOfRangeGivesNone) {
  TForest f(false, false);
  f.Add({"1:", "2:1", "3:2", "4:"});
  struct TCase {
    int Expand;  // id of the node expanded before the check, 0 for none
    const char* Rows;
    int Accountable;
  };
  const TCase cases[] = {{0, "1 4", 4}, {1, "1 2 4", 4}, {2, "1 2 3 4", 4}};
  for (const TCase& c : cases) {
    if (c.Expand)
      for (TBaseTreeNodeEh* n = f.Tree()->GetFirst(); n; n = f.Tree()->GetNext(n))
        if (TForest::IdOf(n) == c.Expand)
          static_cast<TMemRecViewEh*>(n)->SetNodeExpanded(true);
    f.Tree()->MarkRowsOutOfDate();
    EXPECT_EQ(f.Rows(), QString::fromLatin1(c.Rows)) << c.Expand;
    EXPECT_EQ(f.Tree()->AccountableCount(), c.Accountable) << c.Expand;
  }
  EXPECT_EQ(f.Tree()->GetVisibleItem(-1), nullptr);
  EXPECT_EQ(f.Tree()->GetVisibleItem(f.Tree()->VisibleCount()), nullptr);
  EXPECT_EQ(f.Tree()->GetAccountableItem(99), nullptr);
}

TEST(MemTreeRecords, FilteredOutParentStaysForItsVisibleChildren) {
  TForest f;
  f.Add({"1:", "2:1", "3:1", "4:"});
  struct TCase {
    std::vector<int> Pass;  // ids passing the filter
    const char* Rows;
  };
  const TCase cases[] = {
      {{1, 2, 3, 4}, "1 2 3 4"},
      {{3}, "1 3"},  // 1 fails but its child 3 passes
      {{4}, "4"},
      {{1}, "1"},
  };
  for (const TCase& c : cases) {
    const std::vector<int> pass = c.Pass;
    f.View.OnRecordInFilter = [pass](TMemoryRecordEh* rec, int) {
      return std::find(pass.begin(), pass.end(), rec->Value(0).ToInteger()) != pass.end();
    };
    f.Tree()->UpdateNodesState(nullptr);
    EXPECT_EQ(f.Rows(), QString::fromLatin1(c.Rows));
  }
}

TEST(MemTreeRecords, ReferenceLoopChecks) {
  TForest f;
  f.Add({"1:", "2:1", "3:2"});
  TMemoryRecordEh* one = f.List->GetRec(0);
  struct TCase {
    Variant Ref;
    bool Loop;
  };
  const TCase cases[] = {
      {Variant(1), true},   // its own key
      {Variant(3), true},   // a descendant
      {Variant(2), true},
      {Variant(9), false},  // no such record
      {Null(), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(f.Tree()->CheckReferenceLoop(one, c.Ref), c.Loop) << VarToStr(c.Ref).toStdString();
  // Empty means: the record's own parent reference (Null for record 1)
  EXPECT_FALSE(f.Tree()->CheckReferenceLoop(one, Unassigned()));
}

TEST(MemTreeRecords, EditedNodesKeepASortedTreeSorted) {
  struct TCase {
    const char* Name;
    int Id;     // record edited
    int Field;  // 0 = Id, 1 = Parent
    int Value;
    const char* Shape;
  };
  // 2(4), 1(5, 3) sorted by Id descending
  const TCase cases[] = {
      {"new parent: sorted among the new siblings", 4, 1, 1, "2@1 1@1 5@2 4@2 3@2"},
      {"same parent, value sorts first now", 3, 0, 9, "2@1 4@2 1@1 9@2 5@2"},
      {"same parent, still in order: stays", 3, 0, 4, "2@1 4@2 1@1 5@2 4@2"},
      {"top level (its child stays with it)", 2, 0, 0, "1@1 5@2 3@2 0@1 4@2"},
  };
  for (const TCase& c : cases) {
    TForest f;
    f.Add({"1:", "5:1", "3:1", "2:", "4:2"});
    f.Tree()->SetSortOrder(QStringLiteral("Id DESC"));
    ASSERT_EQ(f.Shape(), QStringLiteral("2@1 4@2 1@1 5@2 3@2"));
    for (int i = 0; i < f.List->GetCount(); i++) {
      TMemoryRecordEh* r = f.List->GetRec(i);
      if (r->Value(0).ToInteger() != c.Id)
        continue;
      r->Edit();
      r->SetDataValue(c.Field, dvvValueEh, Variant(c.Value));
      r->Post();
    }
    EXPECT_EQ(f.Shape(), QString::fromLatin1(c.Shape)) << c.Name;
  }
}

// The dataset in tree mode: its rows are the tree's visible rows, and posting and deleting
// through the dataset rearrange the tree.
struct TTreeTable {
  TMemTableEh T{nullptr};
  TTreeTable() {
    T.GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    T.GetFieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
    T.CreateDataSet();
    T.GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
    T.GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
    T.GetTreeList()->SetDefaultNodeExpanded(true);
    T.GetTreeList()->SetActive(true);
  }
  void Append(int id, const Variant& parent) {
    T.Append();
    T.FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(id));
    T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(parent);
    T.Post();
  }
  bool Find(int id) { return T.Locate(QStringLiteral("Id"), Variant(id), {}); }
  String Rows() {
    String out;
    T.First();
    while (!T.Eof()) {
      out += T.FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
      T.Next();
    }
    return out.trimmed();
  }
};

TEST(MemTreeRecords, DatasetRowsFollowTheTree) {
  TTreeTable d;
  d.Append(1, Null());
  d.Append(2, 1);
  d.Append(3, Null());
  d.Append(4, 2);
  EXPECT_EQ(d.Rows(), QStringLiteral("1 2 4 3"));
  d.T.GetTreeList()->FullCollapse();
  EXPECT_EQ(d.T.GetRecordCount(), 2);
  EXPECT_EQ(d.Rows(), QStringLiteral("1 3"));
  d.T.GetTreeList()->FullExpand();
  EXPECT_EQ(d.T.GetRecordCount(), 4);

  // deleting 2 sends its child 4 to the top level
  ASSERT_TRUE(d.Find(2));
  d.T.Delete();
  EXPECT_EQ(d.Rows(), QStringLiteral("1 3 4"));

  // a new parent reference moves the node with its subtree
  ASSERT_TRUE(d.Find(1));
  d.T.Edit();
  d.T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(Variant(4));
  d.T.Post();
  EXPECT_EQ(d.Rows(), QStringLiteral("3 4 1"));

  // a loop is refused and the record keeps its parent
  ASSERT_TRUE(d.Find(4));
  d.T.Edit();
  d.T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(Variant(1));
  EXPECT_THROW(d.T.Post(), Exception);
  d.T.Cancel();
  EXPECT_EQ(d.Rows(), QStringLiteral("3 4 1"));
}

// Under cached updates a deleted record leaves the tree; reverting the deletion brings it back
// to its place.
TEST(MemTreeRecords, RevertedDeletionComesBack) {
  TForest f;
  f.List->SetCachedUpdates(true);
  f.Add({"1:", "2:1", "3:"});
  f.List->MergeChangeLog();
  f.List->DeleteRecord(1);
  EXPECT_EQ(f.Shape(), QStringLiteral("1@1 3@1"));
  f.List->RevertRecord(1);
  EXPECT_EQ(f.Shape(), QStringLiteral("1@1 2@2 3@1"));
  EXPECT_EQ(f.View.GetCount(), 3);
}

// A node collapsed or expanded straight on the tree changes the rows the dataset shows.
TEST(MemTreeRecords, NodesExpandedOnTheTreeChangeTheDatasetRows) {
  TTreeTable d;
  d.Append(1, Null());
  d.Append(2, 1);
  d.Append(3, Null());
  TMemoryTreeListEh* tree = d.T.RecordsView()->MemoryTreeList();
  TMemRecViewEh* one = nullptr;
  for (TBaseTreeNodeEh* n = tree->GetFirst(); n; n = tree->GetNext(n))
    if (static_cast<TMemRecViewEh*>(n)->Rec()->Value(0).ToInteger() == 1) one = static_cast<TMemRecViewEh*>(n);
  ASSERT_TRUE(one);
  tree->Collapse(one, false);
  EXPECT_EQ(d.T.GetRecordCount(), 2);
  EXPECT_EQ(d.Rows(), QStringLiteral("1 3"));
  tree->Expand(one, false);
  EXPECT_EQ(d.T.GetRecordCount(), 3);
  EXPECT_EQ(d.Rows(), QStringLiteral("1 2 3"));
}

// A table shown as a tree, stored in a text form resource with its rows, opens as a tree again.
TEST(MemTreeRecords, TreeSettingsAndRowsRoundTripThroughAFormResource) {
  RegisterMemTableEhClasses();
  TTreeTable d;
  d.T.SetName(QStringLiteral("mtTree"));
  d.Append(1, Null());
  d.Append(3, Null());
  d.Append(2, 1);
  d.T.Close();
  const QByteArray text = WriteComponentText(&d.T);
  EXPECT_TRUE(text.contains("TreeList.KeyFieldName = 'Id'")) << text.constData();
  EXPECT_TRUE(text.contains("TreeList.DefaultNodeExpanded = True")) << text.constData();

  std::unique_ptr<TComponent> back(ReadComponentText(text, QStringLiteral("mtTree.txt"), nullptr));
  auto* u = dynamic_cast<TMemTableEh*>(back.get());
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(WriteComponentText(u), text);
  EXPECT_TRUE(u->GetTreeList()->GetActive());
  u->Open();
  String rows;
  for (u->First(); !u->Eof(); u->Next())
    rows += u->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
  EXPECT_EQ(rows.trimmed(), QStringLiteral("1 2 3"));
}

}  // namespace
