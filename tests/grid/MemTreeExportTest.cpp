// Copying a tree list into the platform's tree-view control: texts, data, expanded states and
// the shape of the tree, at the top, below an item or beside one, with or without a window.
#include "EditTestSupport.h"
#include "grid/memtable/MemTreeEh.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

namespace {

// "text(children)" for a walk of the tree view's items; '+' marks an expanded item.
String Shape(const TTreeNode* first) {
  String out;
  for (const TTreeNode* n = first; n; n = n->GetNextSibling()) {
    if (!out.isEmpty()) out += ',';
    out += n->GetText();
    if (n->GetExpanded()) out += '+';
    if (n->GetFirstChild()) out += QStringLiteral("(") + Shape(n->GetFirstChild()) + QStringLiteral(")");
  }
  return out;
}

// Жёлтый(Ж1, Ж2(Ж2а)), Blue, Cyan(C1); the first and Ж2 expanded, every node with data.
struct TExportFixture {
  TExportFixture() {
    Yellow = T.AddChild(QStringLiteral("Жёлтый"), nullptr, &Data[0]);
    T.AddChild(QStringLiteral("Ж1"), Yellow, &Data[1]);
    Y2 = T.AddChild(QStringLiteral("Ж2"), Yellow, &Data[2]);
    T.AddChild(QStringLiteral("Ж2а"), Y2, &Data[3]);
    T.AddChild(QStringLiteral("Blue"), nullptr, &Data[4]);
    Cyan = T.AddChild(QStringLiteral("Cyan"), nullptr, &Data[5]);
    T.AddChild(QStringLiteral("C1"), Cyan, &Data[6]);
    Yellow->SetExpanded(true);
    Y2->SetExpanded(true);
  }
  TTreeListEh T{&CreateTreeNodeOf<TBaseTreeNodeEh>};
  TObject Data[7];
  TBaseTreeNodeEh* Yellow = nullptr;
  TBaseTreeNodeEh* Y2 = nullptr;
  TBaseTreeNodeEh* Cyan = nullptr;
};

TEST(MemTreeExport, TheWholeTreeBecomesTheTopItems) {
  InitializeForms();
  TExportFixture f;
  TTreeView view(nullptr);
  f.T.ExportToTreeView(&view, f.T.GetFirst(), false, nullptr);
  EXPECT_EQ(Shape(view.GetItems()->GetFirstNode()), QStringLiteral("Жёлтый+(Ж1,Ж2+(Ж2а)),Blue,Cyan(C1)"));
  EXPECT_EQ(view.GetItems()->GetCount(), 7);
  // Data follow their nodes in depth-first order.
  std::vector<void*> data;
  std::function<void(const TTreeNode*)> walk = [&](const TTreeNode* n) {
    for (; n; n = n->GetNextSibling()) {
      data.push_back(n->GetData());
      walk(n->GetFirstChild());
    }
  };
  walk(view.GetItems()->GetFirstNode());
  ASSERT_EQ(data.size(), 7u);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i], &f.Data[i]) << i;
}

TEST(MemTreeExport, APartGoesBelowOrBesideAnExistingItem) {
  InitializeForms();
  TExportFixture f;
  TTreeView view(nullptr);
  TTreeNode* anchor = view.GetItems()->Add(nullptr, QStringLiteral("anchor"));
  TTreeNode* after = view.GetItems()->AddChild(anchor, QStringLiteral("x"));
  // From Ж2: only it and its subtree, Ж1 comes before it and is not a following sibling.
  f.T.ExportToTreeView(&view, f.Y2, true, anchor);
  // From Blue beside the child x: Blue and Cyan with its child.
  f.T.ExportToTreeView(&view, f.T.GetNextSibling(f.Yellow), false, after);
  EXPECT_EQ(Shape(view.GetItems()->GetFirstNode()), QStringLiteral("anchor(x,Ж2+(Ж2а),Blue,Cyan(C1))"));
  EXPECT_EQ(view.GetItems()->GetTopCount(), 1);
}

TEST(MemTreeExport, AShownTreeViewShowsTheItemsAndTheirExpandedState) {
  TEditForm form;
  TExportFixture f;
  auto* view = new TTreeView(form.Form.get());
  view->SetParent(form.Form.get());
  view->SetBounds(0, 0, 200, 200);
  form.Show();
  f.T.ExportToTreeView(view, f.T.GetFirst(), false, nullptr);
  const TTreeNodes* items = view->GetItems();
  const TTreeNode* yellow = items->GetFirstNode();
  EXPECT_EQ(view->ShownText(yellow), QStringLiteral("Жёлтый"));
  EXPECT_TRUE(view->IsShownExpanded(yellow));
  EXPECT_TRUE(view->IsShownExpanded(yellow->GetItem(1)));
  const TTreeNode* cyan = items->GetTopItem(2);
  EXPECT_EQ(view->ShownText(cyan->GetItem(0)), QStringLiteral("C1"));
  EXPECT_FALSE(view->IsShownExpanded(cyan));
}

}  // namespace
