// VAZideRuGrouping: grouping the records a data grid shows by the values of some of its columns.
//
// The grouping settings (TGridDataGroupsEh) hold the group levels (one per grouping column, in
// order) and a tree of nodes: one group node per distinct key of a level under its parent group,
// and one record node per row of the in-memory table's view under its deepest group. The tree is
// built by reading the view's rows one by one (instant reading), follows the table's inserts,
// changes and deletes without a rebuild, and is flattened into the list of rows the grid shows
// (the descendants of collapsed groups left out). The grid's own grouping classes derive from
// these (VAZideRu.h).
#pragma once

#include "classes/Collection.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTreeEh.h"
#include "system/Variant.h"
#include "ui/Graphics.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCustomVAZideRu;
class TColumnEh;
class TGridDataGroupsEh;
class TGridDataGroupLevelEh;
class TGridGroupDataTreeEh;

enum TGroupDataTreeNodeTypeEh { dntDataSetRecordEh, dntDataGroupEh };

/// A row of the grouped view: a group (one key of a level) or a record of the table's view.
class TGroupDataTreeNodeEh : public TBaseTreeNodeEh {
public:
  /// Level of a group node; none for a record node.
  TGridDataGroupLevelEh* DataGroupLevel = nullptr;
  /// Row of the record in the in-memory table's view (record nodes).
  int RecordViewNo = -1;
  /// The record's complete key: one element per active level, then RecordViewNo.
  Variant RecordKey;
  TGroupDataTreeNodeTypeEh NodeType = dntDataSetRecordEh;
  /// Group: this level's key; record: its RecordViewNo.
  Variant KeyValue;
  /// Cached display height and whether it must be computed again.
  int RowHeight = 0;
  bool RowHeightStale = true;
  /// Group: the key as the group row shows it.
  String KeyValueAsText;

  /// The I-th child.
  TGroupDataTreeNodeEh* GetDataItem(int index) const;
  TGroupDataTreeNodeEh* GetParentNode() const;
  bool IsGroup() const { return NodeType == dntDataGroupEh; }
  /// The display height, computed by the grid when stale.
  int GetRowHeight();
  void RowDataChanged() { RowHeightStale = true; }
};

/// The group tree of a grid's grouping and its flat list of visible rows.
class TGridGroupDataTreeEh : public TTreeListEh {
public:
  explicit TGridGroupDataTreeEh(TGridDataGroupsEh* owner);

  TGridDataGroupsEh* GetOwner() const { return FOwner; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }

  /// Builds the tree from scratch from every row of the table's view.
  void RebuildDataTree(IMemTableEh* memTable);
  /// Builds the record nodes again from every row, keeping the groups that still have records
  /// (and their expanded state).
  void RebuildDataTreeEx(IMemTableEh* memTable);
  void RecordInserted(int row);
  void RecordChanged(int row);
  void RecordDeleted(int row);
  /// Sorts the groups at tree level Index (the root's children for 0) in Order.
  void ResortLevel(int index, TSortOrderEh order);
  /// The order of two siblings: groups by their keys in Order, records all equal.
  static int CompareNodes(TGroupDataTreeNodeEh* a, TGroupDataTreeNodeEh* b, TSortOrderEh order);
  /// Collapses or expands every node at tree Level.
  void CollapseLevel(int level);
  void ExpandLevel(int level);
  /// Level 1 or below clears the tree; otherwise every group at that tree level goes with its
  /// subtree.
  void DeleteRecordNodesUpToLevel(int level);
  void RebuildFlatVisibleList();

  TGroupDataTreeNodeEh* GetFlatVisibleItem(int index) const { return FFlatVisibleList.at(size_t(index)); }
  int GetVisibleCount() const { return int(FFlatVisibleList.size()); }
  int IndexOfVisibleNode(TGroupDataTreeNodeEh* node) const;
  /// First record node (depth first) of the view row; none when absent.
  TGroupDataTreeNodeEh* GetNodeByRecordViewNo(int row) const;
  /// Flat-list index of the record node of the view row, -1 when none.
  int IndexOfVisibleRecordViewNo(int row) const;
  TGroupDataTreeNodeEh* GetFirstNode() const { return static_cast<TGroupDataTreeNodeEh*>(GetFirst()); }
  TGroupDataTreeNodeEh* GetNextNode(TGroupDataTreeNodeEh* node) const {
    return static_cast<TGroupDataTreeNodeEh*>(GetNext(node));
  }

  /// The key of view row Row: one element per active level, then Row.
  Variant GetKeyValueForViewRecNo(int row);
  /// Where a key belongs among the children of Parent in Order: the node and how to attach
  /// (naAddChildEh with a node: an equal group exists; without: Parent has no children).
  TGroupDataTreeNodeEh* GetNodeToInsertForKey1(TGroupDataTreeNodeEh* parent, const Variant& keyPart,
                                              TNodeAttachModeEh& mode, TSortOrderEh order);
  /// Adds the groups a key needs and the record node; returns the record node.
  TGroupDataTreeNodeEh* AddRecordNodeForKey(const Variant& key);
  /// Moves the record node of view row Row to where its new Key belongs: it leaves, with its
  /// emptied groups, and comes back under the key's groups.
  void UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* node, int row, const Variant& key);

  void ExpandedChanged(TBaseTreeNodeEh* node) override;

private:
  TGroupDataTreeNodeEh* Root1() const { return static_cast<TGroupDataTreeNodeEh*>(Root()); }
  void FillRecordNode(TGroupDataTreeNodeEh* node, int row, const Variant& key);
  void AddRecordOfRow(IMemTableEh* memTable, int row);
  /// Deletes a node and then its ancestors that were left without children (at most Limit).
  void DeleteWithEmptyAncestors(TGroupDataTreeNodeEh* node, int limit);
  void ShiftRecordNodes(int fromRow, int delta);
  void DeleteEmptyGroups();
  void VisibleChanged();

  TGridDataGroupsEh* FOwner;
  std::vector<TGroupDataTreeNodeEh*> FFlatVisibleList;
  int FUpdateCount = 0;
};

// A colour and a font that follow a parent's until they are set: the looks of the grouping
// (after the grid's) and of each level (after the grouping's). Changed runs when a set value or
// a parent flag changes what is drawn.
class TInheritedLookEh {
public:
  explicit TInheritedLookEh(std::function<void()> changed);
  ~TInheritedLookEh();
  TInheritedLookEh(const TInheritedLookEh&) = delete;
  TInheritedLookEh& operator=(const TInheritedLookEh&) = delete;

  /// The parent's colour while inherited and there is a parent, else the own one.
  TColor GetColor(std::optional<TColor> parentColor) const;
  void SetColor(TColor value);
  /// The font, brought up to the parent's while inherited (parentFont may be null).
  TFont* GetFont(TFont* parentFont);
  void SetFont(TFont* value) { FFont->Assign(value); }
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  bool InheritsAny() const { return FParentColor || FParentFont; }
  /// Takes the parent's font as the starting one, still inherited.
  void StartFrom(TFont* parentFont);
  void Assign(const TInheritedLookEh& source);

private:
  void FontChanged();
  void CopyFont(TFont* source);

  std::function<void()> FChanged;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  bool FParentColor = true, FParentFont = true;
  bool FFontChanging = false;
};

/// One grouping level: the column whose values group the records, and how the groups look.
class TGridDataGroupLevelEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGridDataGroupLevelEh(TCollection* collection);
  ~TGridDataGroupLevelEh() override;
  void Assign(TPersistent* source) override;

  TGridDataGroupsEh* GetDataGroups() const;
  TColumnEh* GetColumn() const { return FColumn; }
  void SetColumn(TColumnEh* value);
  TSortOrderEh GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrderEh value);
  TColor GetColor();
  void SetColor(TColor value) { FLook.SetColor(value); }
  TFont* GetFont();
  void SetFont(TFont* value) { FLook.SetFont(value); }
  bool GetParentColor() const { return FLook.GetParentColor(); }
  void SetParentColor(bool value) { FLook.SetParentColor(value); }
  bool GetParentFont() const { return FLook.GetParentFont(); }
  void SetParentFont(bool value) { FLook.SetParentFont(value); }
  int GetRowHeight() const { return FRowHeight; }
  void SetRowHeight(int value);
  int GetRowLines() const { return FRowLines; }
  void SetRowLines(int value);
  /// Index among the active levels, -1 when not active.
  int GetActiveIndex() const;
  /// The level's button in the grid's group panel.
  TRect GetGroupPanelRect() const { return FGroupPanelRect; }
  void SetGroupPanelRect(const TRect& value) { FGroupPanelRect = value; }

  /// The level's key of the record being read.
  virtual Variant GetKeyValue();
  virtual String GetKeyValueAsText(TGroupDataTreeNodeEh* node);
  virtual String GetGroupRowText(TGroupDataTreeNodeEh* node);
  /// Collapse or expand every group of this level.
  void CollapseNodes();
  void ExtractNodes();

  /// The level's own key hook: replaces the column's field value.
  std::function<void(TGridDataGroupLevelEh* level, Variant& keyValue)> OnGetKeyValueHook;

protected:
  void DrawFormatChanged();

  TColumnEh* FColumn = nullptr;
  TSortOrderEh FSortOrder = soAscEh;
  TInheritedLookEh FLook;
  int FRowHeight = 0, FRowLines = 0;
  TRect FGroupPanelRect;
};

class TGridDataGroupLevelsEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TGridDataGroupLevelsEh(TGridDataGroupsEh* owner, TCollectionItemClass itemClass);
  TGridDataGroupLevelEh* Add() { return static_cast<TGridDataGroupLevelEh*>(TCollection::Add()); }
  TGridDataGroupLevelEh* GetLevel(int index) const { return static_cast<TGridDataGroupLevelEh*>(GetItem(index)); }
  TGridDataGroupsEh* GetDataGroups() const { return FDataGroups; }
  /// A level's sort order changed: an active level is resorted in place.
  void OrderChanged(TGridDataGroupLevelEh* level);

protected:
  void Update(TCollectionItem* item) override;

private:
  TGridDataGroupsEh* FDataGroups;
};

/// The grouping settings of a grid.
class TGridDataGroupsEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  TGridDataGroupsEh(TCustomVAZideRu* grid, TCollectionItemClass levelClass);
  ~TGridDataGroupsEh() override;
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* source) override;

  TCustomVAZideRu* GetGrid() const { return FGrid; }
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  TColor GetColor();
  void SetColor(TColor value) { FLook.SetColor(value); }
  TFont* GetFont();
  void SetFont(TFont* value) { FLook.SetFont(value); }
  bool GetParentColor() const { return FLook.GetParentColor(); }
  void SetParentColor(bool value) { FLook.SetParentColor(value); }
  bool GetParentFont() const { return FLook.GetParentFont(); }
  void SetParentFont(bool value) { FLook.SetParentFont(value); }
  TGridDataGroupLevelsEh* GetGroupLevels() const { return FGroupLevels.get(); }
  void SetGroupLevels(TGridDataGroupLevelsEh* value) { FGroupLevels->Assign(value); }
  bool GetGroupPanelVisible() const { return FGroupPanelVisible; }
  void SetGroupPanelVisible(bool value);
  bool GetDefaultStateExpanded() const { return FDefaultStateExpanded; }
  void SetDefaultStateExpanded(bool value) { FDefaultStateExpanded = value; }

  int ActiveGroupLevelsCount() const { return int(FActiveGroupLevels.size()); }
  TGridDataGroupLevelEh* ActiveGroupLevels(int index) const { return FActiveGroupLevels.at(size_t(index)); }
  const std::vector<TColumnEh*>& ActiveColumns() const { return FActiveColumns; }
  TGridGroupDataTreeEh* GetGroupDataTree() const { return FGroupDataTree.get(); }
  const Variant& GetInsertingKeyValue() const { return FInsertingKeyValue; }
  /// Remembers the key of the record current when the grid starts an insert: the new record
  /// joins that record's groups.
  void SetInsertingKeyValue(const Variant& key) { FInsertingKeyValue = key; }

  /// The in-memory table the grid reads, none without one.
  IMemTableEh* GetMemTable() const;
  virtual bool IsGroupingWorks();
  /// Compares the levels with the active ones and rebuilds from the first that differs.
  void CheckActiveGroupLevels();
  virtual void RebuildActiveGroupLevels();
  virtual void ResortActiveLevel(int index, TSortOrderEh order);
  virtual void DrawFormatChanged();
  /// The grid's font or colour changed: the copies follow while the parent flags are on.
  void ParentFontColorChanged();

protected:
  /// The level collection; the constructor calls it, so a descendant changes the levels' class
  /// through the constructor's argument, not by overriding.
  std::unique_ptr<TGridDataGroupLevelsEh> CreateGroupLevels(TCollectionItemClass levelClass);
  virtual void ActiveChanged() {}
  virtual void ActiveGroupingStructChanged() {}

  TCustomVAZideRu* FGrid;
  bool FActive = false, FGroupPanelVisible = false, FDefaultStateExpanded = false;
  TInheritedLookEh FLook;
  std::unique_ptr<TGridDataGroupLevelsEh> FGroupLevels;
  std::vector<TColumnEh*> FActiveColumns;
  std::vector<TGridDataGroupLevelEh*> FActiveGroupLevels;
  std::unique_ptr<TGridGroupDataTreeEh> FGroupDataTree;
  Variant FInsertingKeyValue;
};
