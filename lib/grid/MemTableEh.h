// MemTableEh: the in-memory dataset TCustomMemTableEh / TMemTableEh.
//
// The dataset presents the records of a TMemTableDataEh container through a records view
// (ordered, filtered), so that data-aware controls, grids and code navigate it, read and write
// its fields and post records as with any dataset. Record buffers handed to the dataset base are
// handles (pool position + 1) of TRecBuf objects that show a view record without copying it
// until a data field is written. Operations that change the view run inside
// BeginRecordsViewUpdate / EndRecordsViewUpdate, which defer the resync to the closing bracket.
//
// Topic files: MemTableEhOpen.cpp (construction, opening, structure, stored data),
// MemTableEhBuffers.cpp (record buffers and field values), MemTableEhEdit.cpp (navigation,
// bookmarks, editing, updates, sorting, search, filtering), MemTableEhGrid.cpp (instant read,
// row events and the grid interface), MemTableEhCompanions.cpp (tree settings).
#pragma once

#include "db/DataSet.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "grid/MemTableDataEh.h"
#include "grid/ToolCtrlsEhInterfaces.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomMemTableEh;

// One value per field of the dataset (indexed by the field's position in Fields).
using TFBRecBufValues = std::vector<Variant>;

// Holds the state of one record buffer: the bookmark and its flag for the dataset base, the view
// position and tree node state, a memory record pointer, and a per-field Values array sized by
// SetLength.
class TRecBuf : public TObject {
public:
  bool InUse = false;
  std::int32_t BookmarkData = 0;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  // Starts at -1, outside every valid index.
  int RecIndex = -1;
  bool TreeNodeExpanded = false;
  bool TreeNodeHasChildren = false;
  TMemRecViewEh* TreeNode = nullptr;
  TMemoryRecordEh* MemRec = nullptr;
  // Slot k holds the value of the field at position k in Fields; only SetLength changes how many
  // slots there are.
  TFBRecBufValues Values;
  bool UseMemRec = false;

  // Resizes Values to exactly N entries and sets every one, old or new, to Null; on a buffer of 5
  // values, SetLength(3) leaves three Nulls, so earlier values never survive a call.
  void SetLength(int N) {
    Values.assign(N, Null());
  }
  // Unlike SetLength, this keeps the current count and only resets each existing value to Null, so
  // a buffer of 4 values stays at 4.
  void Clear() {
    for (Variant& V : Values)
      V = Null();
  }
  // Reports the size of Values narrowed to int, which is whatever the last SetLength set.
  int ReadValueCount() const { return static_cast<int>(Values.size()); }
  Variant GetValue(TField* Field) const;
  Variant GetOldValue(TField* Field) const;
  void SetValue(TField* Field, const Variant& Value);
};

enum TMasterDetailSideEh { mdsOnSelfEh, mdsOnProviderEh, mdsOnSelfAfterProviderEh };
enum TLoadMode { lmCopy, lmAppend };

// The parsed sort order of the dataset: item positions are positions in Fields.
class TMTOrderByList : public TOrderByList {
public:
  // Keeps the dataset so FindFieldIndex can map field names to positions in its Fields; this class
  // only stores the pointer and never deletes it.
  explicit TMTOrderByList(TCustomMemTableEh* DataSet) : FDataSet(DataSet) {}
  int FindFieldIndex(const String& FieldName) const override;

private:
  TCustomMemTableEh* FDataSet;
};

// Tree mode settings of a dataset: every property but Active lives in the records view or its
// records tree.
class TMemTableTreeListEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_PROPERTY(String KeyFieldName READ GetKeyFieldName WRITE SetKeyFieldName)
  Q_PROPERTY(String RefParentFieldName READ GetRefParentFieldName WRITE SetRefParentFieldName)
  Q_PROPERTY(bool DefaultNodeExpanded READ GetDefaultNodeExpanded WRITE SetDefaultNodeExpanded)
  Q_PROPERTY(bool DefaultNodeHasChildren READ GetDefaultNodeHasChildren WRITE SetDefaultNodeHasChildren)
  Q_PROPERTY(bool FullBuildCheck READ GetFullBuildCheck WRITE SetFullBuildCheck)
  Q_PROPERTY(bool FilterNodeIfParentVisible READ GetFilterNodeIfParentVisible WRITE SetFilterNodeIfParentVisible)
  Q_CLASSINFO("default:Active", "false")
  Q_CLASSINFO("default:DefaultNodeExpanded", "false")
  Q_CLASSINFO("default:DefaultNodeHasChildren", "false")
  Q_CLASSINFO("default:FullBuildCheck", "true")
  Q_CLASSINFO("default:FilterNodeIfParentVisible", "true")
public:
  // Keeps the owning dataset so the tree settings can reach its records view and records tree.
  explicit TMemTableTreeListEh(TCustomMemTableEh* DataSet);
  TPersistent* GetOwner() const override;

  bool GetActive() const;
  void SetActive(bool Value);
  // Reads FActive directly instead of going through GetActive, giving the value kept in this
  // object itself.
  bool StoredActive() const { return FActive; }
  String GetKeyFieldName() const;
  void SetKeyFieldName(const String& Value);
  String GetRefParentFieldName() const;
  void SetRefParentFieldName(const String& Value);
  bool GetDefaultNodeExpanded() const;
  void SetDefaultNodeExpanded(bool Value);
  bool GetDefaultNodeHasChildren() const;
  void SetDefaultNodeHasChildren(bool Value);
  bool GetFullBuildCheck() const;
  void SetFullBuildCheck(bool Value);
  bool GetFilterNodeIfParentVisible() const;
  void SetFilterNodeIfParentVisible(bool Value);
  void FullExpand();
  void FullCollapse();

private:
  TMemoryTreeListEh* Tree() const;
  TCustomMemTableEh* FDataSet;
  // Starts false, matching the declared default for Active.
  bool FActive = false;
};

using TMemTableChangeFieldValueEventEh = std::function<void(TCustomMemTableEh* MemTable, TField* Field, Variant& Value)>;

// Serves two clients at once: the TDataSet overrides feed the dataset base and data-aware
// controls, while the IMemTableEh overrides under the grid interface answer row, tree and instant
// read queries by row number.
class TCustomMemTableEh : public TDataSet, public IMemTableEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomMemTableEh(TComponent* AOwner = nullptr);
  ~TCustomMemTableEh() override;

  // ---- structure and stored data
  void CreateDataSet();
  void DestroyTable();
  void EmptyTable();
  void CopyStructure(TDataSet* Source);
  // Returns the stored data pointer as it is; ActiveMemTableData is a separate query declared
  // beside it.
  TMemTableDataEh* GetMemTableData() const { return FMemTableData; }
  TMemTableDataEh* ActiveMemTableData() const;
  TRecordsViewEh* RecordsView() const { return FRecordsView; }
  int GetDataFieldsCount() const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;

  // ---- records
  TMemoryRecordEh* GetRec();
  // Exposes the current memory record through the untyped interface by forwarding to GetRec.
  TObject* GetRecObject() override { return GetRec(); }
  bool GotoRec(TMemoryRecordEh* Rec);
  int BookmarkToRecNo(const TBookmark& Bookmark) const;
  // Gives the same result as BookmarkToRecNo; it is only a second name for it.
  int BookmarkStrToRecNo(const TBookmark& Bookmark) const { return BookmarkToRecNo(Bookmark); }
  TBookmark RecNoToBookmarkStr(int RecNo) const;
  int IndexOfBookmark(const TBookmark& Bookmark) const;
  // Each call needs a matching EndRecordsViewUpdate; the Resync argument of that closing call
  // chooses whether the dataset is resynced then.
  void BeginRecordsViewUpdate();
  void EndRecordsViewUpdate(bool Resync);

  // ---- dataset interface
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int Value) override;
  // Always true, so the dataset base treats record numbers as exact positions.
  bool IsSequenced() const override { return true; }
  int GetRecordSize() const override;
  // Always fails and leaves the buffer untouched, so callers cannot copy the current record into a
  // buffer of their own this way.
  bool GetCurrentRecord(TRecordBuffer) override { return false; }
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  TBookmark GetBookmark() override;
  bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override;
  void Resync(TResyncMode Mode) override;
  TUpdateStatus UpdateStatus() const override;
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  Variant GetAggregateValue(TField* Field) override;
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;

  // ---- field data
  bool GetFieldData(TField* Field, void* Buffer) override;
  bool GetFieldData(int FieldNo, void* Buffer) override;
  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) override;
  virtual bool GetFieldDataAsObject(TField* Field, TObject*& Value);
  virtual void SetFieldDataAsObject(TField* Field, TObject* Value);
  // IsForWrite defaults to false, so a call without it asks for the buffer only for reading.
  virtual bool GetActiveRecBuf(TRecBuf*& RecBuf, bool IsForWrite = false);
  TRecBuf* BufferToRecBuf(TRecordBuffer Buffer) const;
  // Shifts a pool position up by one: slot 0 becomes buffer 1 and slot 4 becomes buffer 5, so a
  // buffer value of 0 never names a slot.
  static TRecordBuffer IndexToBuffer(int I) { return static_cast<TRecordBuffer>(I) + 1; }
  // Inverse of IndexToBuffer: buffer 5 gives slot 4, and a buffer of 0 gives -1, which is no slot.
  static int BufferToIndex(TRecordBuffer Buffer) { return static_cast<int>(Buffer) - 1; }
  void RecordToBuffer(TMemoryRecordEh* Rec, TDataValueVersionEh Version, int Index, TRecordBuffer Buffer);
  void CopyBuffer(TRecordBuffer Source, TRecordBuffer Dest);
  virtual void SetMemoryRecordData(TRecordBuffer Buffer, TMemoryRecordEh* Rec);
  // Both handlers take Value by non-const reference, so a handler can replace the value it is
  // given.
  TMemTableChangeFieldValueEventEh OnGetFieldValue;
  TMemTableChangeFieldValueEventEh OnSetFieldValue;

  // ---- updates
  virtual int ApplyUpdates(int MaxErrors);
  virtual int InternalApplyUpdates(TMemTableDataEh* AMemTableData, int MaxErrors);
  void MergeChangeLog();
  void CancelUpdates();
  void RevertRecord();
  TUpdateErrorEh* GetUpdateError();
  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value);

  // ---- sorting, search, filtering, indexes
  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  virtual void UpdateSortOrder();
  void SortByFields(const String& OrderByStr);
  virtual void DoOrderBy(const String& OrderByStr);
  TMTOrderByList* ParseOrderByStr(const String& OrderByStr);
  void SortData(TOrderByList* ParamSort);
  // ParamSort arrives as a plain TObject, so an override has to know which sort list type it is
  // given.
  virtual int CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TObject* ParamSort);
  virtual int CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort);
  int FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  bool IsRecordInFilter(TMemoryRecordEh* Rec);
  void SetFiltered(bool Value) override;
  void SetFilterText(const String& Value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& Value) override;
  TUpdateStatusSet GetStatusFilter() const;
  void SetStatusFilter(TUpdateStatusSet Value);
  TIndexDefs* GetIndexDefs();
  virtual void CreateIndexesFromDefs();
  bool GetAggregatesActive() const { return FAggregatesActive; }
  void SetAggregatesActive(bool Value);
  TAutoIncrementEh* GetAutoIncrement() const;
  void SetAutoIncrement(TAutoIncrementEh* Value);
  bool GetReadOnly() const { return FReadOnly; }
  // Only the ReadOnly flag decides this; while FReadOnly is set, the dataset reports itself as not
  // modifiable.
  bool GetCanModify() const override { return !FReadOnly; }
  void SetReadOnly(bool Value);
  bool GetFetchAllOnOpen() const { return FFetchAllOnOpen; }
  // Only stores the flag; nothing here reacts to a change while the dataset is open.
  void SetFetchAllOnOpen(bool Value) { FFetchAllOnOpen = Value; }
  bool GetStoreDefs() const { return FStoreDefs; }
  // Only stores the flag; TMemTableEh::IsFieldDefsStored returns it.
  void SetStoreDefs(bool Value) { FStoreDefs = Value; }
  TCustomMemTableEh* GetExternalMemData() const { return FExternalMemData; }
  void SetExternalMemData(TCustomMemTableEh* Value);
  TMemTableTreeListEh* GetTreeList() const { return FTreeList; }

  // ---- grid interface (IMemTableEh)
  int FetchRecords(int Count) override;
  int GetInstantReadCurRowNum() override;
  bool IMemTableGetTreeNodeExpanded(int RowNum) override;
  bool GetTreeNodeExpanded() override;
  bool GetTreeNodeHasChields() override;
  int GetTreeNodeLevel() override;
  int GetPrevVisibleTreeNodeLevel() override;
  int GetNextVisibleTreeNodeLevel() override;
  int InstantReadIndexOfBookmark(const QByteArray& Bookmark) override;
  int InstantReadRowCount() override;
  bool MemTableIsTreeList() override;
  bool ParentHasNextSibling(int ParenLevel) override;
  bool SetToRec(TObject* Rec) override;
  int IMemTableSetTreeNodeExpanded(int RowNum, bool Value) override;
  IMemTableDataFieldValueListEhPtr GetFieldValueList(const String& FieldName) override;
  bool MoveRecords(TBMListEh* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) override;
  void InstantReadEnter(int RowNum) override;
  void InstantReadLeave() override;
  void RegisterEventReceiver(TComponent* AComponent) override;
  void UnregisterEventReceiver(TComponent* AComponent) override;
  // Derived from FInstantBuffers alone: the mode is on exactly while that list holds at least one
  // buffer, so there is no separate flag to keep in step.
  bool InstantReadMode() const { return !FInstantBuffers.empty(); }
  TMemRecViewEh* GetTreeNode();
  virtual void MTViewDataEvent(int RowNum, TMTViewEventTypeEh Event, int OldRowNum);
  int ViewRecordIndexToViewRowNum(int ViewRecordIndex) const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;

  void InternalOpen() override;
  void InternalClose() override;
  // Reports FCursorOpen, which is kept apart from FOpened.
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalRefresh() override;
  void OpenCursor(bool InfoQuery) override;

  TBookmark GetBookmarkData(TRecordBuffer Buffer) override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;

  void InternalInsert() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void DoOnNewRecord() override;
  void DefChanged(TObject* Sender) override;

  // Records view callbacks.
  void ViewDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  void ViewRecordMovedEvent(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);

private:
  void AttachView(TMemTableDataEh* Data);
  void RebuildFilterExpression();
  void RefreshView();
  bool RowMatches(TMemoryRecordEh* Rec, const QList<TField*>& Fields, const Variant& KeyValues,
                  TLocateOptions Options);
  Variant ValueFromNative(TField* Field, const void* Buffer) const;
  void ValueToNative(TField* Field, const Variant& Value, void* Buffer) const;
  TRecBuf* WritableRecBuf();
  void StoreFieldValue(TRecBuf* B, TField* Field, Variant Value);

  TMemTableDataEh* FMemTableData;
  TRecordsViewEh* FRecordsView;
  TCustomMemTableEh* FExternalMemData = nullptr;
  TDataSetExprParserEh* FFilterExpr;
  TMemTableTreeListEh* FTreeList;
  TIndexDefs* FIndexDefs = nullptr;
  std::vector<TRecBuf*> FBufferPool;
  // A non-empty list is what switches InstantReadMode on.
  std::vector<TRecordBuffer> FInstantBuffers;
  std::vector<TComponent*> FEventReceivers;
  // Starts at -1, which is no valid position.
  int FRecordPos = -1;
  int FInstantReadCurRowNum = 0;
  // Backs IsCursorOpen.
  bool FCursorOpen = false;
  int FUpdateCount = 0;
  bool FPendingResync = false;
  bool FOpened = false;
  String FAutoIncFieldName;
  bool FCachedUpdates = false;
  bool FReadOnly = false;
  bool FFetchAllOnOpen = false;
  bool FStoreDefs = false;
  bool FAggregatesActive = false;
  String FSortOrder;
  bool FPendingInsert = false;
  bool FControlsWereDisabled = false;
  bool FWasActive = false;
  int FHeldEvents = 0;
  // Starts at -1, no valid row, as FHeldOldRowNum does.
  int FHeldRowNum = -1;
  TMTViewEventTypeEh FHeldEvent = mtViewDataChangedEh;
  int FHeldOldRowNum = -1;
};

// Publishes the settings of TCustomMemTableEh as properties without adding behaviour; the
// constructor only passes the owner on.
class TMemTableEh : public TCustomMemTableEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AggregatesActive READ GetAggregatesActive WRITE SetAggregatesActive)
  Q_PROPERTY(TAutoIncrementEh* AutoIncrement READ GetAutoIncrement)
  Q_PROPERTY(bool CachedUpdates READ GetCachedUpdates WRITE SetCachedUpdates)
  Q_PROPERTY(bool FetchAllOnOpen READ GetFetchAllOnOpen WRITE SetFetchAllOnOpen)
  Q_PROPERTY(TFieldDefs* FieldDefs READ GetFieldDefs)
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_PROPERTY(String SortOrder READ GetSortOrder WRITE SetSortOrder)
  Q_PROPERTY(bool StoreDefs READ GetStoreDefs WRITE SetStoreDefs)
  Q_PROPERTY(TMemTableTreeListEh* TreeList READ GetTreeList)
  Q_CLASSINFO("default:AggregatesActive", "false")
  Q_CLASSINFO("default:CachedUpdates", "false")
  Q_CLASSINFO("default:FetchAllOnOpen", "false")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:StoreDefs", "false")
public:
  explicit TMemTableEh(TComponent* AOwner = nullptr) : TCustomMemTableEh(AOwner) {}
  // Ties the storing of FieldDefs to StoreDefs: with StoreDefs at its declared default of false,
  // this returns false.
  Q_INVOKABLE bool IsFieldDefsStored() const { return GetStoreDefs(); }
};

// The records list of the in-memory table behind a dataset (nullptr for other datasets).
TMTDataStructEh* MemTableStructOfEh(TDataSet* DataSet);
// Registers the unit's classes with the class registry (runs once at start-up; callable again).
void RegisterMemTableEhClasses();
