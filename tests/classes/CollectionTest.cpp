// Collections: adding, inserting, deleting and moving items, IDs, the update bracket and the
// notifications an owner relies on.
#include "TestComponents.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// IDs follow creation order, not position: c is inserted at index 0 yet takes ID 2. After c is
// deleted and d is added, d gets 3, so FindItemID(2) finds nothing. The list is then d, a, b after
// SetIndex, so index 5 is past its end.
TEST(CollectionTest, ItemsGetIncreasingIDsAndKeepThemWhenMoved) {
  TTestItems items(nullptr);
  auto* a = static_cast<TTestItem*>(items.Add());
  auto* b = static_cast<TTestItem*>(items.Add());
  auto* c = static_cast<TTestItem*>(items.Insert(0));
  EXPECT_EQ(items.GetCount(), 3);
  EXPECT_EQ(c->GetIndex(), 0);
  EXPECT_EQ(a->GetID(), 0);
  EXPECT_EQ(b->GetID(), 1);
  EXPECT_EQ(c->GetID(), 2);
  items.Delete(0);
  auto* d = static_cast<TTestItem*>(items.Add());
  EXPECT_EQ(d->GetID(), 3) << "IDs are never reused";
  d->SetIndex(0);
  EXPECT_EQ(items.Item(0), d);
  EXPECT_EQ(items.FindItemID(1), b);
  EXPECT_EQ(items.FindItemID(2), nullptr);
  EXPECT_THROW(items.Delete(5), EListError);
}

// "U:A" logs an update for one named item and "U:*" one for all items. Inside the bracket the
// caption change logs nothing, the Add logs only its N entry, and the single "U:*" waits for
// EndUpdate.
TEST(CollectionTest, ChangesReachUpdateUnlessBracketed) {
  TTestItems items(nullptr);
  auto* a = static_cast<TTestItem*>(items.Add());
  items.Log.clear();
  a->SetCaption(QStringLiteral("A"));  // one item changed
  a->SetWidth(5);                      // all items changed
  a->SetCaption(QStringLiteral("A"));  // no change, no report
  EXPECT_EQ(items.Log, (std::vector<String>{"U:A", "U:*"}));
  items.Log.clear();
  items.BeginUpdate();
  a->SetCaption(QStringLiteral("B"));
  items.Add();
  items.EndUpdate();
  EXPECT_EQ(items.Log, (std::vector<String>{"N0:1", "U:*"})) << "one update when the bracket closes";
}

// Deleting the item with ID 0 logs N2 then N1 for it before one update. Clear on the one item left
// (ID 1) logs only N1 and one update.
TEST(CollectionTest, NotifiesAddExtractAndDelete) {
  TTestItems items(nullptr);
  items.Add();
  items.Add();
  items.Log.clear();
  items.Delete(0);
  EXPECT_EQ(items.Log, (std::vector<String>{"N2:0", "N1:0", "U:*"}));
  items.Log.clear();
  items.Clear();
  EXPECT_EQ(items.Log, (std::vector<String>{"N1:1", "U:*"}));
}

// Assign copies each item's caption and width into the widget's own collection. An item without a
// caption shows its class name. The name path joins the owner widget's name, the collection
// property and the index. A font is not a collection, so assigning one throws EConvertError.
TEST(CollectionTest, AssignCopiesItemsAndNamePathsFollowTheOwner) {
  TTestForm form(nullptr);
  form.SetName(QStringLiteral("Form1"));
  auto* w = new TTestWidget(&form);
  w->SetName(QStringLiteral("Grid"));
  TTestItems source(nullptr);
  static_cast<TTestItem*>(source.Add())->SetCaption(QStringLiteral("x"));
  static_cast<TTestItem*>(source.Add())->SetWidth(3);
  w->GetItems()->Assign(&source);
  ASSERT_EQ(w->GetItems()->GetCount(), 2);
  EXPECT_EQ(w->GetItems()->Item(0)->GetDisplayName(), QStringLiteral("x"));
  EXPECT_EQ(w->GetItems()->Item(1)->GetWidth(), 3);
  EXPECT_EQ(w->GetItems()->Item(1)->GetDisplayName(), QStringLiteral("TTestItem"));
  EXPECT_EQ(w->GetItems()->Item(1)->GetNamePath(), QStringLiteral("Grid.Items[1]"));
  EXPECT_THROW(w->GetItems()->Assign(w->GetFont()), EConvertError);
}

// Deleting the item object takes it out of the list, so b moves to index 0. SetCollection(nullptr)
// detaches b without freeing it, so the test deletes b itself.
TEST(CollectionTest, DeletingAnItemDirectlyLeavesTheCollection) {
  TTestItems items(nullptr);
  items.Add();
  TCollectionItem* b = items.Add();
  delete items.Items(0);
  EXPECT_EQ(items.GetCount(), 1);
  EXPECT_EQ(items.Items(0), b);
  b->SetCollection(nullptr);
  EXPECT_EQ(items.GetCount(), 0);
  delete b;
}

}  // namespace
