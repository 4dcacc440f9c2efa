// TTreeListEh: copying a tree list into the platform's tree-view control.
#include "grid/memtable/MemTreeEh.h"

#include "ui/TreeView.h"

void TTreeListEh::ExportToTreeView(TTreeView* treeView, TBaseTreeNodeEh* node, bool asChild, TTreeNode* treeNode) {
  TTreeNodes* items = treeView->GetItems();
  // Walks Node and each sibling after it; every copy takes the node's text, data object and
  // expanded state.
  for (TBaseTreeNodeEh* n = node; n != nullptr; n = GetNextSibling(n)) {
    TTreeNode* added = asChild ? items->AddChildObject(treeNode, n->Text(), n->Data())
                               : items->AddObject(treeNode, n->Text(), n->Data());
    added->SetExpanded(n->Expanded());
    // Children always go in under the copy just added, with one recursion per level.
    if (TBaseTreeNodeEh* child = GetFirstChild(n)) ExportToTreeView(treeView, child, true, added);
  }
}
