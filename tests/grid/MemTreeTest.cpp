// Tree nodes and tree lists: attaching, moving, sorting, visibility and the two walks.
#include "grid/memtable/MemTreeEh.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects the texts of a walk.
String Walk(TTreeListEh& t, bool visible, bool considerCollapsed) {
  String out;
  // considerCollapsed reaches only the visible walk; the plain walk through GetNext visits every
  // node whatever its expanded or visible state, so Walk(t, false, true) gives the same text as
  // Walk(t, false, false).
  TBaseTreeNodeEh* n = visible ? t.GetFirstVisible() : t.GetFirst();
  while (n) {
    out += n->Text();
    n = visible ? t.GetNextVisible(n, considerCollapsed) : t.GetNext(n);
  }
  return out;
}

// a(b(c), d), e
struct TFixture {
  // A null parent attaches a node under the list's root, and each AddChild appends after the
  // existing children, so a's children are b then d; levels count from the root at 0, giving a 1,
  // b 2 and c 3.
  TTreeListEh T{&CreateTreeNodeOf<TBaseTreeNodeEh>};
  TBaseTreeNodeEh* A = T.AddChild(QStringLiteral("a"), nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild(QStringLiteral("b"), A, nullptr);
  TBaseTreeNodeEh* C = T.AddChild(QStringLiteral("c"), B, nullptr);
  TBaseTreeNodeEh* D = T.AddChild(QStringLiteral("d"), A, nullptr);
  TBaseTreeNodeEh* E = T.AddChild(QStringLiteral("e"), nullptr, nullptr);
};

TEST(MemTree, NewListHasAnEmptyRoot) {
  TTreeListEh t(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  EXPECT_EQ(t.Root()->Level(), 0);
  EXPECT_EQ(t.Root()->Parent(), nullptr);
  // A new list starts with a level limit of 1000, and it holds no node besides the root, which
  // neither walk returns.
  EXPECT_EQ(t.MaxLevel(), 1000);
  EXPECT_EQ(t.GetFirst(), nullptr);
  EXPECT_EQ(t.GetFirstVisible(), nullptr);
}

TEST(MemTree, DepthFirstWalksBothWays) {
  TFixture f;
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("abcde"));
  String back;
  // The backward walk starts at e and yields the nodes of the forward walk in exactly reverse
  // order.
  for (TBaseTreeNodeEh* n = f.T.GetLast(nullptr); n; n = f.T.GetPrevious(n))
    back += n->Text();
  // GetLast of the root is the deepest last node; walking back visits everything else.
  EXPECT_EQ(f.T.GetLast(nullptr), f.E);
  EXPECT_EQ(back, QStringLiteral("edcba"));
  EXPECT_EQ(f.C->Level(), 3);
}

TEST(MemTree, VisibleWalkRespectsCollapsedNodesOnlyWhenAsked) {
  TFixture f;
  f.A->SetExpanded(true);  // b stays collapsed
  // Only a is expanded, so c, which lies under collapsed b, drops out when collapsed nodes count
  // and comes back when they do not; d and e stay in both walks.
  EXPECT_EQ(Walk(f.T, true, true), QStringLiteral("abde"));
  EXPECT_EQ(Walk(f.T, true, false), QStringLiteral("abcde"));
}

TEST(MemTree, HiddenChildGetsItsOwnVisibleList) {
  TFixture f;
  // x is appended, so a's children are b, d, x.
  TBaseTreeNodeEh* x = f.T.AddChild(QStringLiteral("x"), f.A, nullptr);
  f.B->SetVisible(false);
  // With b hidden, a keeps a separate list of its visible children, d then x, and VisibleIndex
  // numbers positions in that list rather than in Children.
  ASSERT_EQ(f.A->VisibleCount(), 2);
  EXPECT_EQ(f.A->VisibleItems()[0], f.D);
  EXPECT_EQ(f.D->VisibleIndex(), 0);
  EXPECT_EQ(x->VisibleIndex(), 1);
  // Hiding b also drops c from the visible walk, although c itself was never hidden.
  EXPECT_EQ(Walk(f.T, true, false), QStringLiteral("adxe"));
  f.B->SetVisible(true);
  // Once every child is visible again, VisibleItems is the very Children list, compared here by
  // address, and the count is back to 3.
  EXPECT_EQ(&f.A->VisibleItems(), &f.A->Children());
  EXPECT_EQ(f.A->VisibleCount(), 3);
}

TEST(MemTree, MoveUnderOwnChildIsRefusedAndChangesNothing) {
  TFixture f;
  try {
    // c lies under a, so making a a child of c would close a loop; the move throws before anything
    // changes, as the walk and a's parent show afterwards.
    f.T.MoveTo(f.A, f.C, true, naAddChildEh);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Reference-loop found"));
  }
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("abcde"));
  EXPECT_EQ(f.A->Parent(), f.T.Root());
}

TEST(MemTree, MoveRecomputesLevelsAndIndexes) {
  TFixture f;
  // b moves together with its child c to the end of e's children. Levels follow the new depth: b
  // is 2 under e at 1, and c is 3. d, now a's only child, is renumbered from 1 to 0.
  f.T.MoveTo(f.B, f.E, true, naAddChildEh);
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("adebc"));
  EXPECT_EQ(f.B->Level(), 2);
  EXPECT_EQ(f.C->Level(), 3);
  EXPECT_EQ(f.D->Index(), 0);
  EXPECT_TRUE(f.E->HasChildren());
  // naInsertEh puts e before a as a's sibling under the root, so e takes index 0 and a shifts to
  // 1.
  f.T.MoveTo(f.E, f.A, true, naInsertEh);
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("ebcad"));
  EXPECT_EQ(f.E->Index(), 0);
  EXPECT_EQ(f.A->Index(), 1);
}

TEST(MemTree, RootAsDestinationOnlyTakesChildModes) {
  TFixture f;
  for (TNodeAttachModeEh mode : {naAddEh, naAddFirstEh, naInsertEh}) {
    // A null destination stands for the root, which has no siblings, so the three sibling modes
    // leave d under a.
    f.T.MoveTo(f.D, nullptr, true, mode);
    EXPECT_EQ(f.D->Parent(), f.A) << int(mode);
  }
  // Attaching the root under one of its own descendants leaves the root without a parent.
  f.T.AddNode(f.T.Root(), f.A, true, naAddChildEh);
  EXPECT_EQ(f.T.Root()->Parent(), nullptr);
  // naAddChildFirstEh does work on the root: d becomes its first child, ahead of a.
  f.T.MoveTo(f.D, nullptr, true, naAddChildFirstEh);
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("dabce"));
}

TEST(MemTree, MaxLevelIsEnforced) {
  TTreeListEh t(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  // With a limit of 2, a sits at level 1 and b at level 2, so c would need level 3 and the add
  // throws with the limit in the message.
  t.SetMaxLevel(2);
  TBaseTreeNodeEh* a = t.AddChild(QStringLiteral("a"), nullptr, nullptr);
  TBaseTreeNodeEh* b = t.AddChild(QStringLiteral("b"), a, nullptr);
  try {
    t.AddChild(QStringLiteral("c"), b, nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - 2"));
  }
}

TEST(MemTree, ExpandAndCollapseRecursively) {
  TFixture f;
  // A null node starts the recursion at the root. Only nodes with children become expanded, so c
  // stays collapsed, and the root itself stays collapsed as well.
  f.T.Expand(nullptr, true);
  EXPECT_TRUE(f.A->Expanded());
  EXPECT_TRUE(f.B->Expanded());
  EXPECT_FALSE(f.C->Expanded());  // no children
  EXPECT_FALSE(f.T.Root()->Expanded());
  f.T.Collapse(nullptr, true);
  EXPECT_FALSE(f.A->Expanded());
  EXPECT_FALSE(f.B->Expanded());
}

TEST(MemTree, ExpandingAsksTheList) {
  TFixture fixture;
  // The changing handler vetoes b only, so b stays collapsed and the changed handler fires once,
  // for a.
  fixture.T.OnExpandedChanging = [&fixture](TBaseTreeNodeEh* n) { return n != fixture.B; };
  int changed = 0;
  fixture.T.OnExpandedChanged = [&changed](TBaseTreeNodeEh*) { changed++; };
  fixture.A->SetExpanded(true);
  fixture.B->SetExpanded(true);
  EXPECT_TRUE(fixture.A->Expanded());
  EXPECT_FALSE(fixture.B->Expanded());
  EXPECT_EQ(changed, 1);
}

TEST(MemTree, SortDataSortsChildrenRecursively) {
  TTreeListEh t(&CreateTreeNodeOf<TBaseTreeNodeEh>);
  for (const char* s : {"q", "c", "x", "a"})
    t.AddChild(QString::fromLatin1(s), nullptr, nullptr);
  // The root's children are q, c, x, a in that order, so Items(2) is x, which then gets the
  // children "2" and "1".
  TBaseTreeNodeEh* x = t.Root()->Items(2);
  t.AddChild(QStringLiteral("2"), x, nullptr);
  t.AddChild(QStringLiteral("1"), x, nullptr);
  // The comparator returns the sign of QString::compare, negative when a sorts first. The last
  // argument true sorts every level: the root gives a c q x, and x's children give 1 2. Each Index
  // is renumbered to its new position.
  t.SortData([](TBaseTreeNodeEh* a, TBaseTreeNodeEh* b, TObject*) { return a->Text().compare(b->Text()); },
             nullptr, true);
  EXPECT_EQ(Walk(t, false, false), QStringLiteral("acqx12"));
  for (int i = 0; i < t.Root()->Count(); i++)
    EXPECT_EQ(t.Root()->Items(i)->Index(), i);
}

TEST(MemTree, ParentAtLevelAndDelete) {
  TFixture f;
  // Level 0 is the root and level 1 is a; asking for level 3, which is c's own level, gives
  // nullptr.
  EXPECT_EQ(f.T.GetParentAtLevel(f.C, 0), f.T.Root());
  EXPECT_EQ(f.T.GetParentAtLevel(f.C, 1), f.A);
  EXPECT_EQ(f.T.GetParentAtLevel(f.C, 3), nullptr);
  // Deleting b removes its child c too, and d is renumbered to 0.
  f.T.DeleteNode(f.B, true);
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("ade"));
  EXPECT_EQ(f.D->Index(), 0);
}

// Callers may attach or extract several nodes without re-indexing and renumber once at the end;
// the stale Index values in between must never make an operation hit the wrong sibling.
TEST(MemTree, StaleIndexesNeverHitAnotherSibling) {
  struct TCase {
    const char* Name;
    std::function<void(TFixture&)> Act;
    const char* Walk;
  };
  const TCase cases[] = {
      // b is extracted (it keeps its Parent); moving it must not take d out of a's children
      {"move an extracted node", [](TFixture& f) {
         f.T.ExtractNode(f.B, false);
         f.T.MoveTo(f.B, f.E, false, naAddChildEh);
       }, "adebc"},
      // extracting the same node twice leaves its former siblings alone
      {"extract twice", [](TFixture& f) {
         f.T.ExtractNode(f.B, false);
         f.T.ExtractNode(f.B, false);
         f.T.AddNode(f.B, f.E, true, naAddChildEh);
       }, "adebc"},
      // after a is moved away without re-indexing, e still says Index 1 while it is at 0
      {"insert before a node with a stale index", [](TFixture& f) {
         f.T.MoveTo(f.A, f.E, false, naAddChildEh);
         // The insert still lands d directly before e under the root, so the walk reads d, e, then
         // e's new children a, b, c.
         f.T.MoveTo(f.D, f.E, false, naInsertEh);
       }, "deabc"},
      // the destination was extracted: there is nowhere to insert, nothing changes
      {"insert before an extracted node", [](TFixture& f) {
         f.T.ExtractNode(f.D, true);
         f.T.MoveTo(f.E, f.D, true, naInsertEh);
         // With d out of the tree the insert changed nothing, and AddNode puts d back as a's last
         // child, which restores the fixture order.
         f.T.AddNode(f.D, f.A, true, naAddChildEh);
       }, "abcde"},
  };
  for (const TCase& c : cases) {
    TFixture f;
    c.Act(f);
    EXPECT_EQ(Walk(f.T, false, false), QString::fromLatin1(c.Walk)) << c.Name;
    // Renumbering from the root with the recursive flag gives each node its real position. The
    // loop then checks that every node's Index finds that same node among its parent's Items.
    f.T.BuildChildrenIndex(nullptr, true);
    for (TBaseTreeNodeEh* n = f.T.GetFirst(); n; n = f.T.GetNext(n))
      EXPECT_EQ(n->Parent()->Items(n->Index()), n) << c.Name << " " << n->Text().toStdString();
  }
}

// A node created apart has no siblings, so the sibling modes have nowhere to put a node next to it.
TEST(MemTree, SiblingModesNeedADestinationInTheTree) {
  for (TNodeAttachModeEh mode : {naAddEh, naAddFirstEh, naInsertEh}) {
    TFixture f;
    // The node made apart has no parent; the test deletes it itself once the mode is checked.
    TBaseTreeNodeEh* apart = f.T.CreateNodeApart(QStringLiteral("x"), nullptr);
    f.T.MoveTo(f.D, apart, true, mode);
    EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("abcde")) << int(mode);
    EXPECT_EQ(f.D->Parent(), f.A) << int(mode);
    delete apart;
  }
}

TEST(MemTree, DeletingTheRootOnlyEmptiesTheList) {
  TFixture f;
  // The root survives and only its descendants go, so a later AddChild with a null parent attaches
  // to that same root.
  f.T.DeleteNode(f.T.Root(), true);
  EXPECT_EQ(f.T.GetFirst(), nullptr);
  TBaseTreeNodeEh* x = f.T.AddChild(QStringLiteral("x"), nullptr, nullptr);
  EXPECT_EQ(x->Parent(), f.T.Root());
  EXPECT_EQ(Walk(f.T, false, false), QStringLiteral("x"));
}

TEST(MemTree, VisibleSiblingsSkipHiddenNodes) {
  TFixture f;
  TBaseTreeNodeEh* x = f.T.AddChild(QStringLiteral("x"), f.A, nullptr);
  struct TCase {
    TBaseTreeNodeEh* Hidden;
    TBaseTreeNodeEh* From;
    TBaseTreeNodeEh* Next;
    TBaseTreeNodeEh* Prev;
  };
  // children of a: b, d, x
  const TCase cases[] = {
      {nullptr, f.B, f.D, nullptr},
      {nullptr, x, nullptr, f.D},
      {f.D, f.B, x, nullptr},
      {f.D, x, nullptr, f.B},
  };
  // Each case hides at most one node and shows it again after the checks, so the cases stay
  // independent; with d hidden, b's next visible sibling is x and x's previous one is b.
  for (const TCase& c : cases) {
    if (c.Hidden)
      c.Hidden->SetVisible(false);
    EXPECT_EQ(f.T.GetNextVisibleSibling(c.From), c.Next) << c.From->Text().toStdString();
    EXPECT_EQ(f.T.GetPrevVisibleSibling(c.From), c.Prev) << c.From->Text().toStdString();
    if (c.Hidden)
      c.Hidden->SetVisible(true);
  }
  // The root has no siblings, so both lookups give nullptr.
  EXPECT_EQ(f.T.GetNextVisibleSibling(f.T.Root()), nullptr);
  EXPECT_EQ(f.T.GetPrevVisibleSibling(f.T.Root()), nullptr);
}

}  // namespace
