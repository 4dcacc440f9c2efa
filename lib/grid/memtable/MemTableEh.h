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

#include "classes/Streams.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableDataEh.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomMemTableEh;
class TMasterDataLinkEh;
class TSortedVarlistEh;

// One value per field of the dataset (indexed by the field's position in Fields).
using TFBRecBufValues = std::vector<Variant>;

class TRecBuf : public TObject {
public:
  bool InUse = false;
  std::int32_t BookmarkData = 0;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  int RecIndex = -1;
  bool TreeNodeExpanded = false;
  bool TreeNodeHasChildren = false;
  TMemRecViewEh* TreeNode = nullptr;
  TMemoryRecordEh* MemRec = nullptr;
  TFBRecBufValues Values;
  // Data values are read through MemRec; from the first data write on, through the record's
  // values as they were then (see FWritten).
  bool UseMemRec = false;

  void SetLength(int n) {
    Values.assign(n, Null());
    FWritten.clear();
  }
  // Every value back to Null (a buffer is cleared for each record appended).
  void Clear();
  // Shows Rec's values from now on.
  void ShowRecord(TMemoryRecordEh* rec) {
    MemRec = rec;
    UseMemRec = true;
    FWritten.clear();
  }
  // Holds its own values only, of no record (a buffer given back to the pool, an inserted one).
  void ShowNoRecord() {
    MemRec = nullptr;
    UseMemRec = false;
    FWritten.clear();
    FTaken.reset();
  }
  int ReadValueCount() const { return static_cast<int>(Values.size()); }
  Variant GetValue(TField* field) const;
  Variant GetOldValue(TField* field) const;
  // Whether a data value was written while the buffer shows its record, and which.
  bool HasWrittenValues() const { return !FWritten.empty(); }
  bool IsWritten(int fieldPos) const {
    return fieldPos >= 0 && fieldPos < static_cast<int>(FWritten.size()) && FWritten[fieldPos] != 0;
  }
  // The record's values as they were at the first write (valid while HasWrittenValues).
  const TMemoryRecordEh& TakenValues() const { return *FTaken; }
  // Takes the value over (a written value is not copied again).
  void SetValue(TField* field, Variant&& value) {
    const int i = field->GetIndex();
    if (UseMemRec)
      NoteWritten(field, i);
    if (i < 0)
      return;
    if (i >= static_cast<int>(Values.size()))
      Grow(i + 1);
    Values[i] = std::move(value);
  }
  void SetValue(TField* field, const Variant& value) { SetValue(field, Variant(value)); }

private:
  // Out of line, as they are seldom needed: it keeps SetValue short.
  [[gnu::noinline]] void NoteWritten(TField* field, int fieldPos);
  [[gnu::noinline]] void TakeRecordValues(TDataSet* dataSet);
  [[gnu::noinline]] void Grow(int n) { Values.resize(n, Null()); }

  // By field position, non-zero for a value written since the buffer was given its record;
  // empty while none was. A written value is the buffer's own (in Values); any other data value
  // is read from FTaken, a copy of the record's row made at the first write, so that the buffer
  // shows the record as it was then without a value decoded that nobody changed.
  std::vector<std::uint8_t> FWritten;
  // Kept from record to record (shared by a copy of the buffer, which only reads it).
  std::shared_ptr<TMemoryRecordEh> FTaken;
};

enum TMasterDetailSideEh { mdsOnSelfEh, mdsOnProviderEh, mdsOnSelfAfterProviderEh };
enum TLoadMode { lmCopy, lmAppend };

// The parsed sort order of the dataset: item positions are positions in Fields.
class TMTOrderByList : public TOrderByList {
public:
  explicit TMTOrderByList(TCustomMemTableEh* dataSet) : FDataSet(dataSet) {}
  int FindFieldIndex(const String& fieldName) const override;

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
  explicit TMemTableTreeListEh(TCustomMemTableEh* dataSet);
  TPersistent* GetOwner() const override;

  bool GetActive() const;
  void SetActive(bool value);
  bool StoredActive() const { return FActive; }
  String GetKeyFieldName() const;
  void SetKeyFieldName(const String& value);
  String GetRefParentFieldName() const;
  void SetRefParentFieldName(const String& value);
  bool GetDefaultNodeExpanded() const;
  void SetDefaultNodeExpanded(bool value);
  bool GetDefaultNodeHasChildren() const;
  void SetDefaultNodeHasChildren(bool value);
  bool GetFullBuildCheck() const;
  void SetFullBuildCheck(bool value);
  bool GetFilterNodeIfParentVisible() const;
  void SetFilterNodeIfParentVisible(bool value);
  void FullExpand();
  void FullCollapse();
  // Finds a record among the tree's nodes, expands it with its ancestors and moves there.
  bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options);

private:
  TMemoryTreeListEh* Tree() const;
  TCustomMemTableEh* FDataSet;
  bool FActive = false;
};

using TMemTableChangeFieldValueEventEh = std::function<void(TCustomMemTableEh* memTable, TField* field, Variant& value)>;
// Tree events of the dataset: a row (by RecNo) or a node is about to expand; a dragged node is
// about to get a new parent and place.
using TMTTreeNodeExpandingEventEh = std::function<void(TCustomMemTableEh* sender, int recNo, bool& allow)>;
using TRecordsViewTreeNodeExpandingEventEh =
    std::function<void(TCustomMemTableEh* sender, TMemRecViewEh* node, bool& allow)>;
using TRecordsViewCheckMoveNodeEventEh = std::function<void(TCustomMemTableEh* sender, TMemRecViewEh* node,
                                                            TMemRecViewEh* parent, int index, bool& accept)>;

class TCustomMemTableEh : public TDataSet, public IMemTableEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomMemTableEh(TComponent* aOwner = nullptr);
  ~TCustomMemTableEh() override;

  // ---- structure and stored data
  void CreateDataSet();
  void DestroyTable();
  void EmptyTable();
  void CopyStructure(TDataSet* source);
  TMemTableDataEh* GetMemTableData() const { return FMemTableData; }
  TMemTableDataEh* ActiveMemTableData() const;
  TRecordsViewEh* RecordsView() const { return FRecordsView; }
  int GetDataFieldsCount() const;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void ReadState(TReader* reader) override;
  void Loaded() override;

  // ---- records
  TMemoryRecordEh* GetRec();
  TObject* GetRecObject() override { return GetRec(); }
  bool GotoRec(TMemoryRecordEh* rec);
  int BookmarkToRecNo(const TBookmark& bookmark) const;
  int BookmarkStrToRecNo(const TBookmark& bookmark) const { return BookmarkToRecNo(bookmark); }
  TBookmark RecNoToBookmarkStr(int recNo) const;
  int IndexOfBookmark(const TBookmark& bookmark) const;
  void BeginRecordsViewUpdate();
  void EndRecordsViewUpdate(bool resync);

  // ---- dataset interface
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int value) override;
  bool IsSequenced() const override { return true; }
  int GetRecordSize() const override;
  bool GetCurrentRecord(TRecordBuffer) override { return false; }
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  TBookmark GetBookmark() override;
  bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options) override;
  Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) override;
  void Resync(TResyncMode mode) override;
  TUpdateStatus UpdateStatus() const override;
  TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  /// The blob value of Field in RecBuf: the stored value, an empty text for Null.
  Variant GetBlobData(TField* field, TRecBuf* recBuf);
  /// Stores Value as Field's blob when RecBuf is the buffer being written (nothing otherwise).
  void SetBlobData(TField* field, TRecBuf* recBuf, const Variant& value);
  TFieldClass GetFieldClass(TFieldType fieldType) const override;
  Variant GetAggregateValue(TField* field) override;
  void DataEvent(TDataEvent event, std::intptr_t info) override;

  // ---- field data
  bool GetFieldData(TField* field, void* buffer) override;
  bool GetFieldData(int fieldNo, void* buffer) override;
  bool GetFieldData(TField* field, void* buffer, bool nativeFormat) override;
  void SetFieldData(TField* field, const void* buffer) override;
  void SetFieldData(TField* field, const void* buffer, bool nativeFormat) override;
  bool SetFieldText(TField* field, const String& text) override;
  bool SetFieldDataValue(TField* field, Variant&& value) override;
  virtual bool GetFieldDataAsObject(TField* field, TObject*& value);
  virtual void SetFieldDataAsObject(TField* field, TObject* value);
  virtual bool GetActiveRecBuf(TRecBuf*& recBuf, bool isForWrite = false);
  // Asked several times for every record written: inline. A handle outside the pool (0 among
  // them) names no buffer.
  TRecBuf* BufferToRecBuf(TRecordBuffer buffer) const {
    const auto i = static_cast<size_t>(BufferToIndex(buffer));
    return i < FBufferPool.size() ? FBufferPool[i] : nullptr;
  }
  static TRecordBuffer IndexToBuffer(int i) { return static_cast<TRecordBuffer>(i) + 1; }
  static int BufferToIndex(TRecordBuffer buffer) { return static_cast<int>(buffer) - 1; }
  void RecordToBuffer(TMemoryRecordEh* rec, TDataValueVersionEh version, int index, TRecordBuffer buffer);
  void CopyBuffer(TRecordBuffer source, TRecordBuffer dest);
  virtual void SetMemoryRecordData(TRecordBuffer buffer, TMemoryRecordEh* rec);
  // A new record (not yet added) holding the buffer's values, as SetMemoryRecordData would put
  // them into the list's draft.
  TMemoryRecordEh* NewRecordOfBuffer(TRecordBuffer buffer);
  TMemTableChangeFieldValueEventEh OnGetFieldValue;
  TMemTableChangeFieldValueEventEh OnSetFieldValue;
  STATION_EVENT_ACCESSORS(TMemTableChangeFieldValueEventEh, OnGetFieldValue)
  STATION_EVENT_ACCESSORS(TMemTableChangeFieldValueEventEh, OnSetFieldValue)

  // ---- data driver
  TDataDriverEh* GetDataDriver() const { return FDataDriver; }
  void SetDataDriver(TDataDriverEh* value);
  int DoFetchRecords(int count);
  /// The records view's request to apply the changes collected in Data (through the driver).
  void MTApplyUpdates(TMemTableDataEh* data);
  void DriverStructChanged();
  void RefreshRecord();

  // ---- copying records
  int LoadFromDataSet(TDataSet* source, int recordCount, TLoadMode mode, bool useCachedUpdates);
  int SaveToDataSet(TDataSet* dest, int recordCount);
  void FetchRecord(TDataSet* source);
  // A new ownerless table with this one's field definitions and cached updates on; the caller
  // owns it.
  TCustomMemTableEh* CreateDeltaDataSet();

  // ---- master/detail
  TDataSource* GetMasterSource() const;
  void SetMasterSource(TDataSource* value);
  String GetMasterFields() const;
  void SetMasterFields(const String& value);
  String GetDetailFields() const { return FDetailFields; }
  void SetDetailFields(const String& value);
  TMasterDetailSideEh GetMasterDetailSide() const { return FMasterDetailSide; }
  void SetMasterDetailSide(TMasterDetailSideEh value);
  TDataSource* GetDataSource() const override { return GetMasterSource(); }
  bool DetailMode() const { return FDetailMode; }
  void MasterChange();
  void UpdateDetailMode(bool refresh);
  void SetParamsFromCursor();
  void RefreshParams();
  void FetchParams() {}
  TParams* GetParams() const { return FParams; }
  /// Copies the parameters in; the table keeps its own collection.
  void SetParams(TParams* value);
  const std::vector<TMemoryRecordEh*>* GetPrefilteredList() const;

  // ---- updates
  virtual int ApplyUpdates(int maxErrors);
  virtual int InternalApplyUpdates(TMemTableDataEh* aMemTableData, int maxErrors);
  void MergeChangeLog();
  void CancelUpdates();
  void RevertRecord();
  TUpdateErrorEh* GetUpdateError();
  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool value);

  // ---- sorting, search, filtering, indexes
  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& value);
  virtual void UpdateSortOrder();
  void SortByFields(const String& orderByStr);
  virtual void DoOrderBy(const String& orderByStr);
  TMTOrderByList* ParseOrderByStr(const String& orderByStr);
  void SortData(TOrderByList* paramSort);
  virtual int CompareRecords(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, TObject* paramSort);
  virtual int CompareTreeNodes(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort);
  int FindRec(const String& keyFields, const Variant& keyValues, TLocateOptions options);
  bool IsRecordInFilter(TMemoryRecordEh* rec);
  void SetFiltered(bool value) override;
  void SetFilterText(const String& value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& value) override;
  TUpdateStatusSet GetStatusFilter() const;
  void SetStatusFilter(TUpdateStatusSet value);
  TIndexDefs* GetIndexDefs();
  virtual void CreateIndexesFromDefs();
  bool GetAggregatesActive() const { return FAggregatesActive; }
  void SetAggregatesActive(bool value);
  TAutoIncrementEh* GetAutoIncrement() const;
  void SetAutoIncrement(TAutoIncrementEh* value);
  bool GetReadOnly() const { return FReadOnly; }
  bool GetCanModify() const override { return !FReadOnly; }
  void SetReadOnly(bool value);
  bool GetFetchAllOnOpen() const { return FFetchAllOnOpen; }
  void SetFetchAllOnOpen(bool value) { FFetchAllOnOpen = value; }
  bool GetStoreDefs() const { return FStoreDefs; }
  void SetStoreDefs(bool value) { FStoreDefs = value; }
  TCustomMemTableEh* GetExternalMemData() const { return FExternalMemData; }
  void SetExternalMemData(TCustomMemTableEh* value);
  TMemTableTreeListEh* GetTreeList() const { return FTreeList; }

  // ---- grid interface (IMemTableEh)
  int FetchRecords(int count) override;
  int GetInstantReadCurRowNum() override;
  bool IMemTableGetTreeNodeExpanded(int rowNum) override;
  bool GetTreeNodeExpanded() override;
  bool GetTreeNodeHasChields() override;
  int GetTreeNodeLevel() override;
  int GetPrevVisibleTreeNodeLevel() override;
  int GetNextVisibleTreeNodeLevel() override;
  int InstantReadIndexOfBookmark(const QByteArray& bookmark) override;
  int InstantReadRowCount() override;
  bool MemTableIsTreeList() override;
  bool ParentHasNextSibling(int parenLevel) override;
  bool SetToRec(TObject* rec) override;
  int IMemTableSetTreeNodeExpanded(int rowNum, bool value) override;
  IMemTableDataFieldValueListEhPtr GetFieldValueList(const String& fieldName) override;
  bool MoveRecords(TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly) override;
  void InstantReadEnter(int rowNum) override;
  void InstantReadLeave() override;
  void RegisterEventReceiver(TComponent* aComponent) override;
  void UnregisterEventReceiver(TComponent* aComponent) override;
  bool InstantReadMode() const { return !FInstantBuffers.empty(); }
  /// The buffer instant reading reads from: the innermost entered row (0 outside instant reading).
  TRecordBuffer GetInstantBuffer() const { return FInstantBuffers.empty() ? TRecordBuffer() : FInstantBuffers.back(); }
  bool MoveRecord(int fromRowNum, int toRowNum, int treeLevel, bool checkOnly);
  void SetTreeNodeExpanded(bool value);
  void SetTreeNodeHasChildren(bool value);
  /// The current row's has-children flag: its node's, or without a node the buffer's own.
  bool GetTreeNodeHasChildren();
  int GetTreeNodeChildCount();
  // Asked before a collapsed node of the records tree is expanded (RecNo of its row; 0 for a
  // node that is not among the visible rows); clearing Allow keeps it collapsed.
  TMTTreeNodeExpandingEventEh OnTreeNodeExpanding;
  TRecordsViewTreeNodeExpandingEventEh OnRecordsViewTreeNodeExpanding;
  // Asked before a dragged row is given a new parent and place; clearing Accept refuses it.
  TRecordsViewCheckMoveNodeEventEh OnRecordsViewCheckMoveNode;
  TMemRecViewEh* GetTreeNode();
  virtual void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum);
  int ViewRecordIndexToViewRowNum(int viewRecordIndex) const;

  /// Numbers the calculated and lookup fields in field order, every other field -1: on each
  /// change of the field list and when the dataset opens (a field's kind may change meanwhile).
  void BindCalFields();
  /// The number BindCalFields gave Field; -1 for any other field.
  int CalcFieldIndex(const TField* field) const;
  /// The number of each field by its position, as BindCalFields left it.
  const std::vector<int>& GetCalcFieldIndexes() const { return FCalcFieldIndexes; }

protected:
  friend class TMemBlobStreamEh;
  void Notification(TComponent* aComponent, TOperation operation) override;

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalRefresh() override;
  void OpenCursor(bool infoQuery) override;

  TBookmark GetBookmarkData(TRecordBuffer buffer) override;
  void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;

  void InternalInsert() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void DoOnNewRecord() override;
  void DefChanged(TObject* sender) override;

  // Records view callbacks.
  void ViewDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void ViewRecordMovedEvent(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  bool TreeViewNodeExpanding(TMemRecViewEh* node);
  void TreeViewNodeExpanded(TMemRecViewEh* node);

private:
  void AttachView(TMemTableDataEh* data);
  void RebuildFilterExpression();
  void RefreshView();
  bool RowMatches(TMemoryRecordEh* rec, const QList<TField*>& fields, const Variant& keyValues,
                  TLocateOptions options);
  /// A calculated or lookup field's value in view row Row (unassigned for no row).
  Variant CalcFieldValue(TField* field, int row);
  Variant FieldValueToVarValue(TField* field, const void* buffer) const;
  void VarValueToFieldValue(TField* field, const Variant& value, void* buffer) const;
  // The buffer a field write goes to; raises outside the writable states.
  TRecBuf* WritableRecBuf() {
    // The editing states write to the active buffer (GetActiveRecBuf's choice, without its
    // search for the others: this runs for every value written).
    const TDataSetState state = GetState();
    if (state == dsInsert || state == dsEdit)
      if (const int i = BufferToIndex(ActiveBuffer()); i >= 0 && i < static_cast<int>(FBufferPool.size()))
        return FBufferPool[i];
    return OtherWritableRecBuf();
  }
  // The buffer written outside the editing states (or without an active buffer); kept out of
  // line, so that the editing states' path stays short enough to inline.
  [[gnu::noinline]] TRecBuf* OtherWritableRecBuf();
  // Raises for a field whose stored type takes no writes.
  void CheckWritableType(TField* field) const;
  void StoreFieldValue(TRecBuf* b, TField* field, Variant&& value);
  // Whether values may be written without the buffer: no validation handler reads the buffer,
  // and the table is not a descendant, which may write through SetFieldData its own way.
  bool TakesValuesDirectly(TField* field) const;
  Variant CurrentMasterValues() const;
  bool RecordMatchesMaster(TMemoryRecordEh* rec) const;
  void FillPrefilteredList();
  bool CreatesMasterCycle(TDataSource* source) const;
  void PrepareDriverForOpen();
  void GeneralDataEvent(TDataEvent event, std::intptr_t info);
  // Judges a record by the filter in force (Filtering) and the master's values (Detail).
  bool FilterAndMasterAccept(TMemoryRecordEh* rec, bool filtering, bool detail);
  void CaughtUpDataEvent(TDataEvent event, std::intptr_t info);
  void SendViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum);
  void FollowPendingInsert();
  void CatchUpActivity();

  TDataDriverEh* FDataDriver = nullptr;
  TMasterDataLinkEh* FMasterDataLink = nullptr;
  String FDetailFields;
  TMasterDetailSideEh FMasterDetailSide = mdsOnSelfEh;
  bool FDetailMode = false;
  Variant FMasterValues;
  std::vector<TMemoryRecordEh*> FPrefilteredList;
  bool FPrefilteredListInUse = false;
  TSortedVarlistEh* FFetchedMasterValues = nullptr;
  TParams* FParams = nullptr;

  TMemTableDataEh* FMemTableData;
  TRecordsViewEh* FRecordsView;
  TCustomMemTableEh* FExternalMemData = nullptr;
  TDataSetExprParserEh* FFilterExpr;
  TMemTableTreeListEh* FTreeList;
  TIndexDefs* FIndexDefs = nullptr;
  std::vector<TRecBuf*> FBufferPool;
  std::vector<TRecordBuffer> FInstantBuffers;
  // A registered component with its row-event interface, looked up once at registration (the
  // events come with every post, insert and delete).
  struct TEventReceiver {
    TComponent* Component;
    IMTEventReceiverEh* Receiver;
    bool operator==(const TComponent* c) const { return Component == c; }
  };
  std::vector<TEventReceiver> FEventReceivers;
  void RemoveEventReceiver(TComponent* aComponent);
  int FRecordPos = -1;
  int FInstantReadCurRowNum = 0;
  std::vector<int> FCalcFieldIndexes;  // by field position: the calculated field's number or -1
  std::vector<TField*> FCalcFields;    // the calculated and lookup fields, in field order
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
  int FHeldRowNum = -1;
  TMTViewEventTypeEh FHeldEvent = mtViewDataChangedEh;
  int FHeldOldRowNum = -1;
};

// One value of a sorted value list.
class TSortedVarItemEh : public TObject {
public:
  explicit TSortedVarItemEh(const Variant& value) : Value(value) {}
  Variant Value;
};

// Variant values kept in ascending order (DBVarCompareValue); owns its items. Equal values may
// stand side by side.
class TSortedVarlistEh : public TObject {
public:
  ~TSortedVarlistEh() override { Clear(); }
  bool FindValueIndex(const Variant& value, int& index) const;
  bool VarInList(const Variant& value) const;
  int Add(TSortedVarItemEh* item);
  // Ignores Index: the list stays ordered whatever the caller asks.
  int Insert(int index, TSortedVarItemEh* item);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TSortedVarItemEh* Items(int i) const { return FItems[i]; }
  void Clear();

private:
  std::vector<TSortedVarItemEh*> FItems;
};

// The distinct values of one field of an in-memory table (or of one records view), rebuilt on
// demand after the records changed, for the grid's in-title filter lists.
class TMemTableDataFieldValueListEh : public IMemTableDataFieldValueListEh {
public:
  explicit TMemTableDataFieldValueListEh(TDataSet* dataSet);
  ~TMemTableDataFieldValueListEh() override;
  TStrings* GetValues() override;
  void SetFilter(const String& filter) override;
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  TComponent* GetDataObject() const { return FNotificator->GetDataObject(); }
  void SetDataObject(TComponent* value);
  virtual void RecordListChanged() { FNeedRefresh = true; }
  bool GetNeedRefresh() const { return FNeedRefresh; }
  void RefreshValues();

private:
  bool PassesFilter(TMemoryRecordEh* rec);
  std::unique_ptr<TStringList> FValues;
  bool FNeedRefresh = true;
  String FFieldName;
  std::unique_ptr<TRecordsListNotificatorEh> FNotificator;
  std::unique_ptr<TDataSetExprParserEh> FFilterExpr;
  String FFilter;
};

// The stream a table hands out for a memo or blob field. It holds the field's bytes (a text as
// UTF-8) and writes them back into the record when committed or freed, as text for text fields
// and as bytes for the others, whatever was read.
class TMemBlobStreamEh : public TMemoryStream {
public:
  TMemBlobStreamEh(TField* field, TBlobStreamMode mode);
  // Stores pending content; a failure here goes to the application's exception handler, since a
  // destructor may not raise: call Commit to see it.
  ~TMemBlobStreamEh() override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void Truncate();
  // Stores the content into the record now; raises what storing raises.
  void Commit();
  bool GetModified() const { return FModified; }

private:
  void ReadBlobData();
  TField* FField;
  TCustomMemTableEh* FDataSet;
  bool FHasBuffer = false;
  bool FModified = false;
};

// A field whose value is an object reference held by the table (field type ftUnknown).
class TRefObjectField : public TField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRefObjectField(TComponent* aOwner = nullptr) : TField(aOwner) {}
  TObject* GetValue() const;
  void SetValue(TObject* value);
  Variant GetAsVariant() const override;
  int GetDataSize() const override { return 0; }
  /// Any size: the field holds a reference, never data of a size.
  void CheckTypeSize(int) override {}

protected:
  void SetVarValue(const Variant& value) override;
};

// The link of a detail table to its master source: keeps the master field names and the master's
// fields named by them, and tells the detail when the master record or state changes.
class TMasterDataLinkEh : public TDetailDataLink {
public:
  explicit TMasterDataLinkEh(TCustomMemTableEh* dataSet) : FDataSet(dataSet) {}
  TDataSet* GetDetailDataSet() const override;
  String GetFieldNames() const { return FFieldNames; }
  void SetFieldNames(const String& value);
  const QList<TField*>& GetFields() const { return FFields; }
  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

private:
  TCustomMemTableEh* FDataSet;
  String FFieldNames;
  QList<TField*> FFields;
};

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
  Q_PROPERTY(TDataDriverEh* DataDriver READ GetDataDriver WRITE SetDataDriver)
  Q_PROPERTY(TDataSource* MasterSource READ GetMasterSource WRITE SetMasterSource)
  Q_PROPERTY(String MasterFields READ GetMasterFields WRITE SetMasterFields)
  Q_PROPERTY(String DetailFields READ GetDetailFields WRITE SetDetailFields)
  Q_PROPERTY(TMasterDetailSideEh MasterDetailSide READ GetMasterDetailSide WRITE SetMasterDetailSide)
  Q_PROPERTY(TCustomMemTableEh* ExternalMemData READ GetExternalMemData WRITE SetExternalMemData)
  Q_PROPERTY(TIndexDefs* IndexDefs READ GetIndexDefs)
  Q_PROPERTY(TParams* Params READ GetParams WRITE SetParams)
  Q_PROPERTY(TMemTableChangeFieldValueEventEh OnGetFieldValue READ GetOnGetFieldValue WRITE SetOnGetFieldValue)
  Q_PROPERTY(TMemTableChangeFieldValueEventEh OnSetFieldValue READ GetOnSetFieldValue WRITE SetOnSetFieldValue)
  Q_CLASSINFO("default:AggregatesActive", "false")
  Q_CLASSINFO("default:CachedUpdates", "false")
  Q_CLASSINFO("default:FetchAllOnOpen", "false")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:StoreDefs", "false")
  Q_CLASSINFO("default:MasterDetailSide", "mdsOnSelfEh")
public:
  explicit TMemTableEh(TComponent* aOwner = nullptr) : TCustomMemTableEh(aOwner) {}
  Q_INVOKABLE bool IsFieldDefsStored() const { return GetStoreDefs(); }
};

// The records list of the in-memory table behind a dataset (nullptr for other datasets).
TMTDataStructEh* MemTableStructOfEh(TDataSet* dataSet);
// Registers the unit's classes with the class registry (runs once at start-up; callable again).
void RegisterMemTableEhClasses();
