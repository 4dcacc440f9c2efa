// The records tree of a records view: building by key and parent reference (with and without a
// key index), sorted trees, records moved in the list, filtered nodes kept for their children,
// and the rows of collapsed and expanded nodes.
#include "grid/MemTableDataEh.h"
#include "grid/MemTableEh.h"

#include "classes/FormResource.h"

#include <gtest/gtest.h>

namespace {

// A container with Id and Parent (integers) and Name (string), seen as a tree by Id / Parent.
struct Forest {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TRecordsViewEh View{nullptr};

  explicit Forest(bool KeyIndex = false, bool Expanded = true) {
    TMTDataStructEh* S = Data.GetDataStruct();
    Field(S, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Id");
    Field(S, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Parent");
    Field(S, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Name")->SetSize(20);
    if (KeyIndex) {
      TMTIndexEh* I = List->IndexesItems()->Add();
      I->SetFields(QStringLiteral("Id"));
      I->SetActive(true);
    }
    View.SetMemTableData(&Data);
    View.SetTreeViewKeyFieldName(QStringLiteral("Id"));
    View.SetTreeViewRefParentFieldName(QStringLiteral("Parent"));
    View.SetViewAsTreeList(true);
    Tree()->DefaultNodeExpanded = Expanded;
  }
  static TMTDataFieldEh* Field(TMTDataStructEh* S, TMTDataFieldClassEh Cls, TFieldType T, const char* Name) {
    TMTDataFieldEh* F = S->CreateField(Cls);
    F->AssignDataType(T);
    F->SetFieldName(QString::fromLatin1(Name));
    F->SetName(F->CreateUniqueName(F->GetFieldName()));
    return F;
  }
  TMemoryTreeListEh* Tree() const { return View.MemoryTreeList(); }

  // Adds records written as "id:parent" ("id:" for no parent), in order.
  void Add(std::initializer_list<const char*> Specs) {
    for (const char* Spec : Specs) {
      const QStringList Parts = QString::fromLatin1(Spec).split(QLatin1Char(':'));
      TMemoryRecordEh* R = List->NewRecord();
      R->SetDataValue(0, dvvValueEh, Variant(Parts[0].toInt()));
      R->SetDataValue(1, dvvValueEh, Parts[1].isEmpty() ? Null() : Variant(Parts[1].toInt()));
      R->SetDataValue(2, dvvValueEh, Variant(QStringLiteral("n") + Parts[0]));
      List->AddRecord(R);
    }
  }

  static int IdOf(TBaseTreeNodeEh* N) { return static_cast<TMemRecViewEh*>(N)->Rec()->Value(0).ToInteger(); }

  // The whole tree depth first as "id@level".
  String Shape() const {
    String Out;
    for (TBaseTreeNodeEh* N = Tree()->GetFirst(); N; N = Tree()->GetNext(N))
      Out += QString::number(IdOf(N)) + QLatin1Char('@') + QString::number(N->Level()) + QLatin1Char(' ');
    return Out.trimmed();
  }

  // The rows the dataset shows (collapsed subtrees left out), as ids.
  String Rows() {
    String Out;
    for (int I = 0; I < Tree()->VisibleCount(); I++)
      Out += QString::number(IdOf(Tree()->GetVisibleItem(I))) + QLatin1Char(' ');
    return Out.trimmed();
  }
};

TEST(MemTreeRecords, BuildsTheSameTreeWithAndWithoutAKeyIndex) {
  struct Case {
    const char* Name;
    std::initializer_list<const char*> Records;
    const char* Shape;
  };
  const Case Cases[] = {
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
  for (bool KeyIndex : {false, true})
    for (const Case& C : Cases) {
      Forest F(KeyIndex);
      F.Add(C.Records);
      EXPECT_EQ(F.Shape(), QString::fromLatin1(C.Shape)) << C.Name << (KeyIndex ? " (index)" : "");
      EXPECT_EQ(F.View.GetCount(), static_cast<int>(C.Records.size())) << C.Name;
    }
}

TEST(MemTreeRecords, ChildrenKeepTheRecordsListOrder) {
  Forest F;
  F.Add({"1:", "2:1", "3:1"});
  // inserted at list position 1, between 1 and 2: it must come first among 1's children
  TMemoryRecordEh* R = F.List->NewRecord();
  R->SetDataValue(0, dvvValueEh, Variant(4));
  R->SetDataValue(1, dvvValueEh, Variant(1));
  F.List->InsertRecord(1, R);
  EXPECT_EQ(F.Shape(), QStringLiteral("1@1 4@2 2@2 3@2"));
  // moving 3 to list position 1 moves its node before 4
  F.List->Move(3, 1);
  EXPECT_EQ(F.Shape(), QStringLiteral("1@1 3@2 4@2 2@2"));
  for (int I = 0; I < F.Tree()->RootNode()->NodeItems(0)->NodesCount(); I++)
    EXPECT_EQ(F.Tree()->RootNode()->NodeItems(0)->NodeItems(I)->NodeIndex(), I);
}

TEST(MemTreeRecords, SortOrderAppliesToEveryLevelAndToNewNodes) {
  Forest F;
  F.Add({"1:", "5:1", "3:1", "2:", "4:1"});
  F.Tree()->SetSortOrder(QStringLiteral("Id DESC"));
  EXPECT_EQ(F.Shape(), QStringLiteral("2@1 1@1 5@2 4@2 3@2"));
  F.Add({"6:1", "0:1", "9:"});
  EXPECT_EQ(F.Shape(), QStringLiteral("9@1 2@1 1@1 6@2 5@2 4@2 3@2 0@2"));
  F.Tree()->SetSortOrder(String());  // an empty order leaves the nodes where they are
  F.Add({"7:1"});
  EXPECT_EQ(F.Shape(), QStringLiteral("9@1 2@1 1@1 6@2 5@2 4@2 3@2 0@2 7@2"));
}

TEST(MemTreeRecords, RowsFollowExpandedStateAndOutOfRangeGivesNone) {
  Forest F(false, false);
  F.Add({"1:", "2:1", "3:2", "4:"});
  struct Case {
    int Expand;  // id of the node expanded before the check, 0 for none
    const char* Rows;
    int Accountable;
  };
  const Case Cases[] = {{0, "1 4", 4}, {1, "1 2 4", 4}, {2, "1 2 3 4", 4}};
  for (const Case& C : Cases) {
    if (C.Expand)
      for (TBaseTreeNodeEh* N = F.Tree()->GetFirst(); N; N = F.Tree()->GetNext(N))
        if (Forest::IdOf(N) == C.Expand)
          static_cast<TMemRecViewEh*>(N)->SetNodeExpanded(true);
    F.Tree()->MarkRowsOutOfDate();
    EXPECT_EQ(F.Rows(), QString::fromLatin1(C.Rows)) << C.Expand;
    EXPECT_EQ(F.Tree()->AccountableCount(), C.Accountable) << C.Expand;
  }
  EXPECT_EQ(F.Tree()->GetVisibleItem(-1), nullptr);
  EXPECT_EQ(F.Tree()->GetVisibleItem(F.Tree()->VisibleCount()), nullptr);
  EXPECT_EQ(F.Tree()->GetAccountableItem(99), nullptr);
}

TEST(MemTreeRecords, FilteredOutParentStaysForItsVisibleChildren) {
  Forest F;
  F.Add({"1:", "2:1", "3:1", "4:"});
  struct Case {
    std::vector<int> Pass;  // ids passing the filter
    const char* Rows;
  };
  const Case Cases[] = {
      {{1, 2, 3, 4}, "1 2 3 4"},
      {{3}, "1 3"},  // 1 fails but its child 3 passes
      {{4}, "4"},
      {{1}, "1"},
  };
  for (const Case& C : Cases) {
    const std::vector<int> Pass = C.Pass;
    F.View.OnRecordInFilter = [Pass](TMemoryRecordEh* Rec, int) {
      return std::find(Pass.begin(), Pass.end(), Rec->Value(0).ToInteger()) != Pass.end();
    };
    F.Tree()->UpdateNodesState(nullptr);
    EXPECT_EQ(F.Rows(), QString::fromLatin1(C.Rows));
  }
}

TEST(MemTreeRecords, ReferenceLoopChecks) {
  Forest F;
  F.Add({"1:", "2:1", "3:2"});
  TMemoryRecordEh* One = F.List->GetRec(0);
  struct Case {
    Variant Ref;
    bool Loop;
  };
  const Case Cases[] = {
      {Variant(1), true},   // its own key
      {Variant(3), true},   // a descendant
      {Variant(2), true},
      {Variant(9), false},  // no such record
      {Null(), false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(F.Tree()->CheckReferenceLoop(One, C.Ref), C.Loop) << VarToStr(C.Ref).toStdString();
  // Empty means: the record's own parent reference (Null for record 1)
  EXPECT_FALSE(F.Tree()->CheckReferenceLoop(One, Unassigned()));
}

TEST(MemTreeRecords, EditedNodesKeepASortedTreeSorted) {
  struct Case {
    const char* Name;
    int Id;     // record edited
    int Field;  // 0 = Id, 1 = Parent
    int Value;
    const char* Shape;
  };
  // 2(4), 1(5, 3) sorted by Id descending
  const Case Cases[] = {
      {"new parent: sorted among the new siblings", 4, 1, 1, "2@1 1@1 5@2 4@2 3@2"},
      {"same parent, value sorts first now", 3, 0, 9, "2@1 4@2 1@1 9@2 5@2"},
      {"same parent, still in order: stays", 3, 0, 4, "2@1 4@2 1@1 5@2 4@2"},
      {"top level (its child stays with it)", 2, 0, 0, "1@1 5@2 3@2 0@1 4@2"},
  };
  for (const Case& C : Cases) {
    Forest F;
    F.Add({"1:", "5:1", "3:1", "2:", "4:2"});
    F.Tree()->SetSortOrder(QStringLiteral("Id DESC"));
    ASSERT_EQ(F.Shape(), QStringLiteral("2@1 4@2 1@1 5@2 3@2"));
    for (int I = 0; I < F.List->GetCount(); I++) {
      TMemoryRecordEh* R = F.List->GetRec(I);
      if (R->Value(0).ToInteger() != C.Id)
        continue;
      R->Edit();
      R->SetDataValue(C.Field, dvvValueEh, Variant(C.Value));
      R->Post();
    }
    EXPECT_EQ(F.Shape(), QString::fromLatin1(C.Shape)) << C.Name;
  }
}

// The dataset in tree mode: its rows are the tree's visible rows, and posting and deleting
// through the dataset rearrange the tree.
struct TreeTable {
  TMemTableEh T{nullptr};
  TreeTable() {
    T.FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    T.FieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
    T.CreateDataSet();
    T.GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
    T.GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
    T.GetTreeList()->SetDefaultNodeExpanded(true);
    T.GetTreeList()->SetActive(true);
  }
  void Append(int Id, const Variant& Parent) {
    T.Append();
    T.FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(Id));
    T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(Parent);
    T.Post();
  }
  bool Find(int Id) { return T.Locate(QStringLiteral("Id"), Variant(Id), {}); }
  String Rows() {
    String Out;
    T.First();
    while (!T.Eof()) {
      Out += T.FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
      T.Next();
    }
    return Out.trimmed();
  }
};

TEST(MemTreeRecords, DatasetRowsFollowTheTree) {
  TreeTable D;
  D.Append(1, Null());
  D.Append(2, 1);
  D.Append(3, Null());
  D.Append(4, 2);
  EXPECT_EQ(D.Rows(), QStringLiteral("1 2 4 3"));
  D.T.GetTreeList()->FullCollapse();
  EXPECT_EQ(D.T.RecordCount(), 2);
  EXPECT_EQ(D.Rows(), QStringLiteral("1 3"));
  D.T.GetTreeList()->FullExpand();
  EXPECT_EQ(D.T.RecordCount(), 4);

  // deleting 2 sends its child 4 to the top level
  ASSERT_TRUE(D.Find(2));
  D.T.Delete();
  EXPECT_EQ(D.Rows(), QStringLiteral("1 3 4"));

  // a new parent reference moves the node with its subtree
  ASSERT_TRUE(D.Find(1));
  D.T.Edit();
  D.T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(Variant(4));
  D.T.Post();
  EXPECT_EQ(D.Rows(), QStringLiteral("3 4 1"));

  // a loop is refused and the record keeps its parent
  ASSERT_TRUE(D.Find(4));
  D.T.Edit();
  D.T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(Variant(1));
  EXPECT_THROW(D.T.Post(), Exception);
  D.T.Cancel();
  EXPECT_EQ(D.Rows(), QStringLiteral("3 4 1"));
}

// Under cached updates a deleted record leaves the tree; reverting the deletion brings it back
// to its place.
TEST(MemTreeRecords, RevertedDeletionComesBack) {
  Forest F;
  F.List->SetCachedUpdates(true);
  F.Add({"1:", "2:1", "3:"});
  F.List->MergeChangeLog();
  F.List->DeleteRecord(1);
  EXPECT_EQ(F.Shape(), QStringLiteral("1@1 3@1"));
  F.List->RevertRecord(1);
  EXPECT_EQ(F.Shape(), QStringLiteral("1@1 2@2 3@1"));
  EXPECT_EQ(F.View.GetCount(), 3);
}

// A node collapsed or expanded straight on the tree changes the rows the dataset shows.
TEST(MemTreeRecords, NodesExpandedOnTheTreeChangeTheDatasetRows) {
  TreeTable D;
  D.Append(1, Null());
  D.Append(2, 1);
  D.Append(3, Null());
  TMemoryTreeListEh* Tree = D.T.RecordsView()->MemoryTreeList();
  TMemRecViewEh* One = nullptr;
  for (TBaseTreeNodeEh* N = Tree->GetFirst(); N; N = Tree->GetNext(N))
    if (static_cast<TMemRecViewEh*>(N)->Rec()->Value(0).ToInteger() == 1) One = static_cast<TMemRecViewEh*>(N);
  ASSERT_TRUE(One);
  Tree->Collapse(One, false);
  EXPECT_EQ(D.T.RecordCount(), 2);
  EXPECT_EQ(D.Rows(), QStringLiteral("1 3"));
  Tree->Expand(One, false);
  EXPECT_EQ(D.T.RecordCount(), 3);
  EXPECT_EQ(D.Rows(), QStringLiteral("1 2 3"));
}

// A table shown as a tree, stored in a text form resource with its rows, opens as a tree again.
TEST(MemTreeRecords, TreeSettingsAndRowsRoundTripThroughAFormResource) {
  RegisterMemTableEhClasses();
  TreeTable D;
  D.T.SetName(QStringLiteral("mtTree"));
  D.Append(1, Null());
  D.Append(3, Null());
  D.Append(2, 1);
  D.T.Close();
  const QByteArray Text = WriteComponentText(&D.T);
  EXPECT_TRUE(Text.contains("TreeList.KeyFieldName = 'Id'")) << Text.constData();
  EXPECT_TRUE(Text.contains("TreeList.DefaultNodeExpanded = True")) << Text.constData();

  std::unique_ptr<TComponent> Back(ReadComponentText(Text, QStringLiteral("mtTree.txt"), nullptr));
  auto* U = dynamic_cast<TMemTableEh*>(Back.get());
  ASSERT_NE(U, nullptr);
  EXPECT_EQ(WriteComponentText(U), Text);
  EXPECT_TRUE(U->GetTreeList()->GetActive());
  U->Open();
  String Rows;
  for (U->First(); !U->Eof(); U->Next())
    Rows += U->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
  EXPECT_EQ(Rows.trimmed(), QStringLiteral("1 2 3"));
}

}  // namespace
