// The tree-view control over Qt's tree widget.
#include "ui/TreeView.h"

#include "classes/ClassRegistry.h"
#include "ui/WidgetHost.h"

#include <QTreeWidget>

#include <cassert>

namespace {
// Returns null while the window does not exist or is not a tree widget; each caller checks.
QTreeWidget* TreeOf(QWidget* w) { return dynamic_cast<QTreeWidget*>(w); }
}  // namespace

// ---- TTreeNode ----

void TTreeNode::SetText(const String& value) {
  FText = value;
  // The node keeps the text; the shown item is updated only while the window exists, and ShowNode
  // copies the text when the window is made later.
  if (FItem) FItem->setText(0, value);
}

void TTreeNode::SetExpanded(bool value) {
  FExpanded = value;
  // The flag is kept on the node so ShowNode can apply it to an item made later.
  if (FItem) FItem->setExpanded(value);
}

int TTreeNode::GetIndex() const {
  // Searches the parent's children, or the top items for a top node, by pointer.
  const auto& siblings = FOwner->SiblingsOf(this);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return int(i);
  assert(false && "a node is always among its parent's children");
  return -1;
}

int TTreeNode::GetLevel() const {
  int level = 0;
  // Counts parent links: 0 for a top item, 2 for a grandchild.
  for (const TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = FOwner->SiblingsOf(this);
  // Found through GetIndex, so each call scans the siblings; returns null after the last.
  const int next = GetIndex() + 1;
  return next < int(siblings.size()) ? siblings[size_t(next)].get() : nullptr;
}

// ---- TTreeNodes ----

TTreeNodes::~TTreeNodes() = default;

const std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(const TTreeNode* node) const {
  // A node with no parent is one of the owner's top items.
  return node->FParent ? node->FParent->FChildren : FTop;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const String& text, void* data) {
  assert((parent == nullptr || parent->FOwner == this) && "a parent item of this tree view");
  // The node is owned by its parent's child list, or by the top list, through unique_ptr; the
  // returned pointer refers to that owned node.
  auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this));
  TTreeNode* result = node.get();
  result->FParent = parent;
  result->FText = text;
  result->FData = data;
  (parent ? parent->FChildren : FTop).push_back(std::move(node));
  // ShowNode adds a widget item only when the window exists; otherwise the node waits for
  // WidgetCreated.
  ShowNode(result);
  // The window may not keep an item expanded while it had no children.
  if (parent && parent->FItem && parent->FExpanded) parent->FItem->setExpanded(true);
  return result;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const String& text, void* data) {
  // The new node takes the sibling's parent and is appended at the end of that level, not next to
  // the sibling.
  return AddChildObject(sibling ? sibling->FParent : nullptr, text, data);
}

void TTreeNodes::Clear() {
  // The widget's items are removed before the nodes that point to them are freed with their
  // children.
  if (QTreeWidget* tree = FOwner ? TreeOf(FOwner->WidgetIfAllocated()) : nullptr) tree->clear();
  FTop.clear();
}

int TTreeNodes::GetCount() const {
  int count = 0;
  // Counted with an explicit stack instead of recursion; the visiting order does not affect the
  // count.
  std::vector<const TTreeNode*> stack;
  for (const auto& n : FTop) stack.push_back(n.get());
  while (!stack.empty()) {
    const TTreeNode* n = stack.back();
    stack.pop_back();
    ++count;
    for (const auto& c : n->FChildren) stack.push_back(c.get());
  }
  return count;
}

// Puts the item (and the items below it) into the window when the window exists.
void TTreeNodes::ShowNode(TTreeNode* node) {
  QTreeWidget* tree = FOwner ? TreeOf(FOwner->WidgetIfAllocated()) : nullptr;
  if (tree == nullptr) return;
  // Each node gets a one-column item with its text, under its parent's item when that exists.
  // Children are added before setExpanded is applied, since an item without children is not kept
  // expanded.
  auto* item = new QTreeWidgetItem(QStringList{node->FText});
  if (node->FParent && node->FParent->FItem) node->FParent->FItem->addChild(item);
  else tree->addTopLevelItem(item);
  node->FItem = item;
  for (const auto& child : node->FChildren) ShowNode(child.get());
  item->setExpanded(node->FExpanded);
}

void TTreeNodes::ForgetItems(TTreeNode* node) {
  // Clears the item pointers of a node and its descendants before the window, which owns those
  // items, goes away.
  node->FItem = nullptr;
  for (const auto& child : node->FChildren) ForgetItems(child.get());
}

// ---- TTreeView ----

TTreeView::TTreeView(TComponent* aOwner) : TWinControl(aOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

TTreeView::~TTreeView() = default;

QWidget* TTreeView::CreateWidget(QWidget* parent) {
  auto* w = new THost<QTreeWidget>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  // A single headerless column shows each node's text.
  w->setHeaderHidden(true);
  w->setColumnCount(1);
  return w;
}

void TTreeView::WidgetCreated() {
  // Nodes added while there was no window are shown now, each top item with its whole subtree.
  for (const auto& node : FItems->FTop) FItems->ShowNode(node.get());
}

void TTreeView::DestroyWnd() {
  for (const auto& node : FItems->FTop) FItems->ForgetItems(node.get());
  TWinControl::DestroyWnd();
}

// Both read from the widget, not the node, giving false or an empty text when the node has no
// item.
bool TTreeView::IsShownExpanded(const TTreeNode* node) const { return node->FItem && node->FItem->isExpanded(); }

String TTreeView::ShownText(const TTreeNode* node) const { return node->FItem ? node->FItem->text(0) : String(); }

void RegisterTreeViewClasses() {
  // The static flag makes every call after the first do nothing.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TTreeView>();
}

namespace {
// Runs the registration during static initialization.
const bool kGTreeViewRegistered = (RegisterTreeViewClasses(), true);
}  // namespace
