// Tree nodes and tree lists: attaching, moving, sorting, visibility and the two walks.
#include "grid/MemTreeEh.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects the texts of a walk.
String Walk(TTreeListEh& T, bool Visible, bool ConsiderCollapsed) {
  String Out;
  TBaseTreeNodeEh* N = Visible ? T.GetFirstVisible() : T.GetFirst();
  while (N) {
    Out += N->Text();
    N = Visible ? T.GetNextVisible(N, ConsiderCollapsed) : T.GetNext(N);
  }
  return Out;
}

// a(b(c), d), e
struct Fixture {
  TTreeListEh T{&CreateTreeNodeOf<TBaseTreeNodeEh>};
  TBaseTreeNodeEh* A = T.AddChild(QStringLiteral("a"), nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild(QStringLiteral("b"), A, nullptr);
  TBaseTreeNodeEh* C = T.AddChild(QStringLiteral("c"), B, nullptr);
  TBaseTreeNodeEh* D = T.AddChild(QStringLiteral("d"), A, nullptr);
  TBaseTreeNodeEh* E = T.AddChild(QStringLiteral("e"), nullptr, nullptr);
};

TEST(MemTree, NewListHasAnEmptyRoot) {
  TTreeListEh T(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  EXPECT_EQ(T.Root()->Level(), 0);
  EXPECT_EQ(T.Root()->Parent(), nullptr);
  EXPECT_EQ(T.MaxLevel(), 1000);
  EXPECT_EQ(T.GetFirst(), nullptr);
  EXPECT_EQ(T.GetFirstVisible(), nullptr);
}

TEST(MemTree, DepthFirstWalksBothWays) {
  Fixture F;
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("abcde"));
  String Back;
  for (TBaseTreeNodeEh* N = F.T.GetLast(nullptr); N; N = F.T.GetPrevious(N))
    Back += N->Text();
  // GetLast of the root is the deepest last node; walking back visits everything else.
  EXPECT_EQ(F.T.GetLast(nullptr), F.E);
  EXPECT_EQ(Back, QStringLiteral("edcba"));
  EXPECT_EQ(F.C->Level(), 3);
}

TEST(MemTree, VisibleWalkRespectsCollapsedNodesOnlyWhenAsked) {
  Fixture F;
  F.A->SetExpanded(true);  // b stays collapsed
  EXPECT_EQ(Walk(F.T, true, true), QStringLiteral("abde"));
  EXPECT_EQ(Walk(F.T, true, false), QStringLiteral("abcde"));
}

TEST(MemTree, HiddenChildGetsItsOwnVisibleList) {
  Fixture F;
  TBaseTreeNodeEh* X = F.T.AddChild(QStringLiteral("x"), F.A, nullptr);
  F.B->SetVisible(false);
  ASSERT_EQ(F.A->VisibleCount(), 2);
  EXPECT_EQ(F.A->VisibleItems()[0], F.D);
  EXPECT_EQ(F.D->VisibleIndex(), 0);
  EXPECT_EQ(X->VisibleIndex(), 1);
  EXPECT_EQ(Walk(F.T, true, false), QStringLiteral("adxe"));
  F.B->SetVisible(true);
  EXPECT_EQ(&F.A->VisibleItems(), &F.A->Children());
  EXPECT_EQ(F.A->VisibleCount(), 3);
}

TEST(MemTree, MoveUnderOwnChildIsRefusedAndChangesNothing) {
  Fixture F;
  try {
    F.T.MoveTo(F.A, F.C, true, naAddChildEh);
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Reference-loop found"));
  }
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("abcde"));
  EXPECT_EQ(F.A->Parent(), F.T.Root());
}

TEST(MemTree, MoveRecomputesLevelsAndIndexes) {
  Fixture F;
  F.T.MoveTo(F.B, F.E, true, naAddChildEh);
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("adebc"));
  EXPECT_EQ(F.B->Level(), 2);
  EXPECT_EQ(F.C->Level(), 3);
  EXPECT_EQ(F.D->Index(), 0);
  EXPECT_TRUE(F.E->HasChildren());
  F.T.MoveTo(F.E, F.A, true, naInsertEh);
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("ebcad"));
  EXPECT_EQ(F.E->Index(), 0);
  EXPECT_EQ(F.A->Index(), 1);
}

TEST(MemTree, RootAsDestinationOnlyTakesChildModes) {
  Fixture F;
  for (TNodeAttachModeEh Mode : {naAddEh, naAddFirstEh, naInsertEh}) {
    F.T.MoveTo(F.D, nullptr, true, Mode);
    EXPECT_EQ(F.D->Parent(), F.A) << int(Mode);
  }
  F.T.AddNode(F.T.Root(), F.A, true, naAddChildEh);
  EXPECT_EQ(F.T.Root()->Parent(), nullptr);
  F.T.MoveTo(F.D, nullptr, true, naAddChildFirstEh);
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("dabce"));
}

TEST(MemTree, MaxLevelIsEnforced) {
  TTreeListEh T(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  T.SetMaxLevel(2);
  TBaseTreeNodeEh* A = T.AddChild(QStringLiteral("a"), nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild(QStringLiteral("b"), A, nullptr);
  try {
    T.AddChild(QStringLiteral("c"), B, nullptr);
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - 2"));
  }
}

TEST(MemTree, ExpandAndCollapseRecursively) {
  Fixture F;
  F.T.Expand(nullptr, true);
  EXPECT_TRUE(F.A->Expanded());
  EXPECT_TRUE(F.B->Expanded());
  EXPECT_FALSE(F.C->Expanded());  // no children
  EXPECT_FALSE(F.T.Root()->Expanded());
  F.T.Collapse(nullptr, true);
  EXPECT_FALSE(F.A->Expanded());
  EXPECT_FALSE(F.B->Expanded());
}

TEST(MemTree, ExpandingAsksTheList) {
  Fixture F;
  F.T.OnExpandedChanging = [&F](TBaseTreeNodeEh* N) { return N != F.B; };
  int Changed = 0;
  F.T.OnExpandedChanged = [&Changed](TBaseTreeNodeEh*) { Changed++; };
  F.A->SetExpanded(true);
  F.B->SetExpanded(true);
  EXPECT_TRUE(F.A->Expanded());
  EXPECT_FALSE(F.B->Expanded());
  EXPECT_EQ(Changed, 1);
}

TEST(MemTree, SortDataSortsChildrenRecursively) {
  TTreeListEh T(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  for (const char* S : {"q", "c", "x", "a"})
    T.AddChild(QString::fromLatin1(S), nullptr, nullptr);
  TBaseTreeNodeEh* X = T.Root()->Items(2);
  T.AddChild(QStringLiteral("2"), X, nullptr);
  T.AddChild(QStringLiteral("1"), X, nullptr);
  T.SortData([](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) { return A->Text().compare(B->Text()); },
             nullptr, true);
  EXPECT_EQ(Walk(T, false, false), QStringLiteral("acqx12"));
  for (int I = 0; I < T.Root()->Count(); I++)
    EXPECT_EQ(T.Root()->Items(I)->Index(), I);
}

TEST(MemTree, ParentAtLevelAndDelete) {
  Fixture F;
  EXPECT_EQ(F.T.GetParentAtLevel(F.C, 0), F.T.Root());
  EXPECT_EQ(F.T.GetParentAtLevel(F.C, 1), F.A);
  EXPECT_EQ(F.T.GetParentAtLevel(F.C, 3), nullptr);
  F.T.DeleteNode(F.B, true);
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("ade"));
  EXPECT_EQ(F.D->Index(), 0);
}

// Callers may attach or extract several nodes without re-indexing and renumber once at the end;
// the stale Index values in between must never make an operation hit the wrong sibling.
TEST(MemTree, StaleIndexesNeverHitAnotherSibling) {
  struct Case {
    const char* Name;
    std::function<void(Fixture&)> Act;
    const char* Walk;
  };
  const Case Cases[] = {
      // b is extracted (it keeps its Parent); moving it must not take d out of a's children
      {"move an extracted node", [](Fixture& F) {
         F.T.ExtractNode(F.B, false);
         F.T.MoveTo(F.B, F.E, false, naAddChildEh);
       }, "adebc"},
      // extracting the same node twice leaves its former siblings alone
      {"extract twice", [](Fixture& F) {
         F.T.ExtractNode(F.B, false);
         F.T.ExtractNode(F.B, false);
         F.T.AddNode(F.B, F.E, true, naAddChildEh);
       }, "adebc"},
      // after a is moved away without re-indexing, e still says Index 1 while it is at 0
      {"insert before a node with a stale index", [](Fixture& F) {
         F.T.MoveTo(F.A, F.E, false, naAddChildEh);
         F.T.MoveTo(F.D, F.E, false, naInsertEh);
       }, "deabc"},
      // the destination was extracted: there is nowhere to insert, nothing changes
      {"insert before an extracted node", [](Fixture& F) {
         F.T.ExtractNode(F.D, true);
         F.T.MoveTo(F.E, F.D, true, naInsertEh);
         F.T.AddNode(F.D, F.A, true, naAddChildEh);
       }, "abcde"},
  };
  for (const Case& C : Cases) {
    Fixture F;
    C.Act(F);
    EXPECT_EQ(Walk(F.T, false, false), QString::fromLatin1(C.Walk)) << C.Name;
    F.T.BuildChildrenIndex(nullptr, true);
    for (TBaseTreeNodeEh* N = F.T.GetFirst(); N; N = F.T.GetNext(N))
      EXPECT_EQ(N->Parent()->Items(N->Index()), N) << C.Name << " " << N->Text().toStdString();
  }
}

// A node created apart has no siblings, so the sibling modes have nowhere to put a node next to it.
TEST(MemTree, SiblingModesNeedADestinationInTheTree) {
  for (TNodeAttachModeEh Mode : {naAddEh, naAddFirstEh, naInsertEh}) {
    Fixture F;
    TBaseTreeNodeEh* Apart = F.T.CreateNodeApart(QStringLiteral("x"), nullptr);
    F.T.MoveTo(F.D, Apart, true, Mode);
    EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("abcde")) << int(Mode);
    EXPECT_EQ(F.D->Parent(), F.A) << int(Mode);
    delete Apart;
  }
}

TEST(MemTree, DeletingTheRootOnlyEmptiesTheList) {
  Fixture F;
  F.T.DeleteNode(F.T.Root(), true);
  EXPECT_EQ(F.T.GetFirst(), nullptr);
  TBaseTreeNodeEh* X = F.T.AddChild(QStringLiteral("x"), nullptr, nullptr);
  EXPECT_EQ(X->Parent(), F.T.Root());
  EXPECT_EQ(Walk(F.T, false, false), QStringLiteral("x"));
}

TEST(MemTree, VisibleSiblingsSkipHiddenNodes) {
  Fixture F;
  TBaseTreeNodeEh* X = F.T.AddChild(QStringLiteral("x"), F.A, nullptr);
  struct Case {
    TBaseTreeNodeEh* Hidden;
    TBaseTreeNodeEh* From;
    TBaseTreeNodeEh* Next;
    TBaseTreeNodeEh* Prev;
  };
  // children of a: b, d, x
  const Case Cases[] = {
      {nullptr, F.B, F.D, nullptr},
      {nullptr, X, nullptr, F.D},
      {F.D, F.B, X, nullptr},
      {F.D, X, nullptr, F.B},
  };
  for (const Case& C : Cases) {
    if (C.Hidden)
      C.Hidden->SetVisible(false);
    EXPECT_EQ(F.T.GetNextVisibleSibling(C.From), C.Next) << C.From->Text().toStdString();
    EXPECT_EQ(F.T.GetPrevVisibleSibling(C.From), C.Prev) << C.From->Text().toStdString();
    if (C.Hidden)
      C.Hidden->SetVisible(true);
  }
  EXPECT_EQ(F.T.GetNextVisibleSibling(F.T.Root()), nullptr);
  EXPECT_EQ(F.T.GetPrevVisibleSibling(F.T.Root()), nullptr);
}

}  // namespace
