// The tree-view control: a hierarchy of items, each with a text, a data pointer and an
// expanded state, shown in Qt's tree widget. The items live in the control's item list and
// are kept whether or not the window exists; the window shows them once it is made.
#pragma once

#include "ui/Controls.h"

#include <memory>
#include <vector>

class QTreeWidgetItem;
class TTreeNodes;
class TTreeView;

/// One item of a tree view.
class TTreeNode : public TObject {
public:
  String GetText() const { return FText; }
  void SetText(const String& value);
  void* GetData() const { return FData; }
  void SetData(void* value) { FData = value; }
  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool value);
  TTreeNode* GetParent() const { return FParent; }
  int GetCount() const { return int(FChildren.size()); }
  TTreeNode* GetItem(int index) const { return FChildren.at(size_t(index)).get(); }
  /// The position among the parent's children (the top items for a top item).
  int GetIndex() const;
  /// 0 for a top item.
  int GetLevel() const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNodes* GetOwner() const { return FOwner; }

private:
  friend class TTreeNodes;
  friend class TTreeView;
  explicit TTreeNode(TTreeNodes* owner) : FOwner(owner) {}
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
  String FText;
  void* FData = nullptr;
  bool FExpanded = false;
  QTreeWidgetItem* FItem = nullptr;  // the shown item while the window exists
};

/// The items of a tree view: top items and their children, in order.
class TTreeNodes : public TObject {
public:
  explicit TTreeNodes(TTreeView* owner) : FOwner(owner) {}
  ~TTreeNodes() override;
  /// Appends an item as the last child of Parent (a top item for none).
  TTreeNode* AddChildObject(TTreeNode* parent, const String& text, void* data);
  TTreeNode* AddChild(TTreeNode* parent, const String& text) { return AddChildObject(parent, text, nullptr); }
  /// Appends an item as the last sibling of Sibling (a top item for none).
  TTreeNode* AddObject(TTreeNode* sibling, const String& text, void* data);
  TTreeNode* Add(TTreeNode* sibling, const String& text) { return AddObject(sibling, text, nullptr); }
  void Clear();
  int GetTopCount() const { return int(FTop.size()); }
  TTreeNode* GetTopItem(int index) const { return FTop.at(size_t(index)).get(); }
  TTreeNode* GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }
  /// Every item, depth first.
  int GetCount() const;
  TTreeView* GetOwner() const { return FOwner; }

private:
  friend class TTreeNode;
  friend class TTreeView;
  const std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(const TTreeNode* node) const;
  void ShowNode(TTreeNode* node);
  void ForgetItems(TTreeNode* node);
  TTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FTop;
};

class TTreeView : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTreeView(TComponent* aOwner);
  ~TTreeView() override;
  TTreeNodes* GetItems() const { return FItems.get(); }
  /// The text the window shows for an item, with its expanded state ("" when not shown).
  bool IsShownExpanded(const TTreeNode* node) const;
  String ShownText(const TTreeNode* node) const;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void DestroyWnd() override;

private:
  friend class TTreeNodes;
  friend class TTreeNode;
  std::unique_ptr<TTreeNodes> FItems;
};

void RegisterTreeViewClasses();
