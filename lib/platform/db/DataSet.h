// TDataSet: the base of every dataset (the in-memory table, the database table and query).
//
// The base keeps the state machine (inactive, browse, edit, insert and the temporary states),
// the window of record buffers that data-aware controls read, bookmarks, events and the data
// sources that listen to it. It never touches record memory: a record buffer is an opaque handle
// (TRecordBuffer) that the descendant allocates and interprets. A descendant overrides:
//
//   buffers     AllocRecordBuffer, FreeRecordBuffer, InternalInitRecord, GetRecord, GetRecordSize
//   cursor      InternalOpen, InternalClose, IsCursorOpen, InternalInitFieldDefs, InternalFirst,
//               InternalLast, InternalSetToRecord, InternalGotoBookmark, InternalRefresh
//   bookmarks   GetBookmarkData, SetBookmarkData, GetBookmarkFlag, SetBookmarkFlag,
//               BookmarkValid, CompareBookmarks
//   editing     InternalEdit, InternalInsert, InternalPost, InternalCancel, InternalDelete,
//               InternalAddRecord, GetCanModify
//   field data  GetFieldData / SetFieldData (see "Native formats" in db/Fields.h)
//   optional    GetRecordCount, GetRecNo, SetRecNo, IsSequenced, Locate, Lookup, SetFiltered,
//               SetFilterText, CreateBlobStream, ClearCalcFields, InternalHandleException ...
//
// The buffer window: Buffers 0 .. BufferCount-1 hold the records the data links show,
// RecordCount() of them are filled; ActiveRecord is the current one. One spare buffer beyond
// the window (TempBuffer) receives each newly read record before it is rotated into place.
// GetRecord must fill the buffer's bookmark data and flag and should call GetCalcFields(Buffer)
// after reading a record, so that calculated and lookup fields are filled on every read.
#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

#include "classes/Component.h"
#include "db/DBErrors.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

class TField;
class TFields;
class TFieldDefs;
class TFieldDefList;
class TFieldList;
class TIndexDefs;
class TDataSource;
class TDataLink;
class TParams;
class TStream;
class TStrings;

class TDataSet : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_PROPERTY(bool AutoCalcFields READ GetAutoCalcFields WRITE SetAutoCalcFields)
  Q_PROPERTY(String Filter READ GetFilter WRITE SetFilter)
  Q_PROPERTY(bool Filtered READ GetFiltered WRITE SetFiltered)
  Q_PROPERTY(TDataSetNotifyEvent BeforeOpen READ GetBeforeOpen WRITE SetBeforeOpen)
  Q_PROPERTY(TDataSetNotifyEvent AfterOpen READ GetAfterOpen WRITE SetAfterOpen)
  Q_PROPERTY(TDataSetNotifyEvent BeforeClose READ GetBeforeClose WRITE SetBeforeClose)
  Q_PROPERTY(TDataSetNotifyEvent AfterClose READ GetAfterClose WRITE SetAfterClose)
  Q_PROPERTY(TDataSetNotifyEvent BeforeInsert READ GetBeforeInsert WRITE SetBeforeInsert)
  Q_PROPERTY(TDataSetNotifyEvent AfterInsert READ GetAfterInsert WRITE SetAfterInsert)
  Q_PROPERTY(TDataSetNotifyEvent BeforeEdit READ GetBeforeEdit WRITE SetBeforeEdit)
  Q_PROPERTY(TDataSetNotifyEvent AfterEdit READ GetAfterEdit WRITE SetAfterEdit)
  Q_PROPERTY(TDataSetNotifyEvent BeforePost READ GetBeforePost WRITE SetBeforePost)
  Q_PROPERTY(TDataSetNotifyEvent AfterPost READ GetAfterPost WRITE SetAfterPost)
  Q_PROPERTY(TDataSetNotifyEvent BeforeCancel READ GetBeforeCancel WRITE SetBeforeCancel)
  Q_PROPERTY(TDataSetNotifyEvent AfterCancel READ GetAfterCancel WRITE SetAfterCancel)
  Q_PROPERTY(TDataSetNotifyEvent BeforeDelete READ GetBeforeDelete WRITE SetBeforeDelete)
  Q_PROPERTY(TDataSetNotifyEvent AfterDelete READ GetAfterDelete WRITE SetAfterDelete)
  Q_PROPERTY(TDataSetNotifyEvent BeforeScroll READ GetBeforeScroll WRITE SetBeforeScroll)
  Q_PROPERTY(TDataSetNotifyEvent AfterScroll READ GetAfterScroll WRITE SetAfterScroll)
  Q_PROPERTY(TDataSetNotifyEvent BeforeRefresh READ GetBeforeRefresh WRITE SetBeforeRefresh)
  Q_PROPERTY(TDataSetNotifyEvent AfterRefresh READ GetAfterRefresh WRITE SetAfterRefresh)
  Q_PROPERTY(TDataSetNotifyEvent OnCalcFields READ GetOnCalcFields WRITE SetOnCalcFields)
  Q_PROPERTY(TDataSetNotifyEvent OnNewRecord READ GetOnNewRecord WRITE SetOnNewRecord)
  Q_PROPERTY(TDataSetErrorEvent OnPostError READ GetOnPostError WRITE SetOnPostError)
  Q_PROPERTY(TDataSetErrorEvent OnDeleteError READ GetOnDeleteError WRITE SetOnDeleteError)
  Q_PROPERTY(TDataSetErrorEvent OnEditError READ GetOnEditError WRITE SetOnEditError)
  Q_PROPERTY(TFilterRecordEvent OnFilterRecord READ GetOnFilterRecord WRITE SetOnFilterRecord)
  Q_CLASSINFO("default:Active", "false")
  Q_CLASSINFO("default:AutoCalcFields", "true")
  Q_CLASSINFO("default:Filtered", "false")

  friend class TDataLink;
  friend class TDataSource;
  friend class TField;
  friend class TFields;

public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  /// Descendants close the dataset in their own destructor (Destroying(); Close();): the base
  /// destructor can no longer reach their buffers and cursor.
  ~TDataSet() override;

  // ---- opening and closing ----
  bool GetActive() const;
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  /// Raises "Cannot perform this operation on a closed dataset" while inactive.
  void CheckActive() const;
  /// Raises "Cannot perform this operation on an open dataset" while active.
  void CheckInactive() const;

  TDataSetState State() const { return FState; }
  TDataSetState GetState() const { return FState; }
  bool GetModified() const { return FModified; }
  bool Modified() const { return FModified; }
  bool GetDefaultFields() const { return FDefaultFields; }

  // ---- navigation ----
  void First();
  void Last();
  void Next();
  void Prior();
  /// Moves the cursor by Distance records; returns the distance actually moved.
  int MoveBy(int Distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool GetBOF() const { return FBOF; }
  bool GetEOF() const { return FEOF; }
  bool IsEmpty() const;
  /// Number of records in the dataset (the descendant's count; -1 when unknown).
  virtual int GetRecordCount() const;
  int RecordCount() const { return GetRecordCount(); }
  /// 1-based number of the current record, -1 when unknown.
  virtual int GetRecNo() const;
  virtual void SetRecNo(int Value);
  int RecNo() const { return GetRecNo(); }
  virtual bool IsSequenced() const;
  virtual int GetRecordSize() const;

  // ---- editing ----
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  /// Posts or cancels a pending edit (posting when something was modified).
  void CheckBrowseMode();
  /// Re-reads the records around the cursor from the descendant.
  void Refresh();
  /// Lets data links write their pending edits into the fields (deUpdateRecord).
  void UpdateRecord();
  void AppendRecord(const QList<Variant>& Values);
  void InsertRecord(const QList<Variant>& Values);
  /// Assigns Values to the fields in order (Empty entries are skipped, Null clears).
  void SetFields(const QList<Variant>& Values);
  /// False for a read-only dataset; descendants override.
  virtual bool GetCanModify() const { return true; }
  bool CanModify() const { return GetCanModify(); }
  void ClearFields();

  // ---- bookmarks ----
  /// The current record's bookmark; empty when there is none (no active record or inserting).
  virtual TBookmark GetBookmarkStr();
  virtual TBookmark GetBookmark() { return GetBookmarkStr(); }
  virtual void GotoBookmark(const TBookmark& Bookmark);
  void SetBookmarkStr(const TBookmark& Bookmark) { GotoBookmark(Bookmark); }
  void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
  /// True when Bookmark still identifies a record of the dataset.
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  /// -1, 0 or 1; an empty bookmark sorts before any other, two empty ones are equal.
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
  int GetBookmarkSize() const { return FBookmarkSize; }

  // ---- search ----
  /// Moves to the first record whose KeyFields (';'-separated) equal KeyValues (a variant array
  /// for several fields); true when found. The base scans the records through the cursor.
  virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  /// The ResultFields values of the first record matching the keys, Null when none; the cursor
  /// does not move.
  virtual Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

  // ---- fields ----
  TFields* Fields() const { return FFields; }
  TFields* GetFields() const { return FFields; }
  /// Every field including the children of object fields, by full name.
  TFieldList* FieldList();
  int FieldCount() const;
  TFieldDefs* FieldDefs() const { return FFieldDefs; }
  TFieldDefs* GetFieldDefs() const { return FFieldDefs; }
  TFieldDefList* FieldDefList();
  TField* FindField(const String& FieldName) const;
  /// Raises "Field '%s' not found" with the dataset's name prefix.
  TField* FieldByName(const String& FieldName) const;
  TField* FieldByNumber(int FieldNo) const;
  /// Fills List with the fields named in FieldNames (';'-separated); raises for unknown names.
  void GetFieldList(QList<TField*>& List, const String& FieldNames) const;
  /// The field names (or, without fields, the field definitions' full names) into List.
  void GetFieldNames(TStrings* List);
  /// The value of one field, or a variant array of the values of several ';'-separated fields.
  Variant GetFieldValue(const String& FieldName);
  void SetFieldValue(const String& FieldName, const Variant& Value);
  Variant FieldValues(const String& FieldName) { return GetFieldValue(FieldName); }
  /// Creates TField objects for the field definitions (default fields).
  virtual void CreateFields();
  void DestroyFields();
  bool GetAutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
  /// The field class for a field type (TStringField for ftString ...); nullptr for none.
  virtual TFieldClass GetFieldClass(TFieldType FieldType) const;
  /// Creates a field of the class for DataType, owned by AOwner, attached to this dataset.
  TField* CreateFieldOfType(TFieldType DataType, const String& FieldName, int Size, TComponent* AOwner);
  int CalcFieldsSize() const { return FCalcFieldsCount; }

  /// Updates the field definitions from the descendant when they are out of date.
  void InitFieldDefs();
  /// Creates field definitions from the persistent fields (for datasets created from fields).
  void InitFieldDefsFromFields();

  // ---- data sources and controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }
  /// True when some data source of this dataset is linked to DataSource (master-detail loops).
  bool IsLinkedTo(TDataSource* DataSource) const;
  /// The detail link's master source (master-detail datasets override).
  virtual TDataSource* GetDataSource() const { return nullptr; }
  QList<TDataSource*> DataSources() const { return FDataSources; }

  // ---- filtering ----
  String GetFilter() const { return FFilterText; }
  void SetFilter(const String& Value) { SetFilterText(Value); }
  bool GetFiltered() const { return FFiltered; }
  TFilterOptions GetFilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions Value);
  const TFilterRecordEvent& GetOnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);
  virtual void SetFiltered(bool Value);
  virtual void SetFilterText(const String& Value);

  /// Refreshes index definitions from the descendant (TIndexDefs::Update calls it).
  virtual void UpdateIndexDefs() {}

  // ---- provider support ----
  TParams* PSGetParams() const { return FProviderParams; }
  virtual void PSSetParams(TParams* Params);
  /// The provider's key fields (';'-separated): the list set with PSSetKeyFields, else the
  /// fields whose provider flags hold pfInKey.
  virtual String PSGetKeyFields();
  void PSSetKeyFields(const String& Value) { FProviderKeyFields = Value; }
  virtual TIndexDefs* PSGetIndexDefs(TIndexOptions IndexTypes = {ixPrimary, ixUnique});

  // ---- buffers as data links see them ----
  int ActiveRecord() const { return FActiveRecord; }
  int BufferCount() const { return FBufferCount; }
  /// Number of filled buffers of the window (not the dataset's record count).
  int BufferRecordCount() const { return FRecordCount; }
  TRecordBuffer ActiveBuffer() const;
  TRecordBuffer GetActiveBuffer() const { return ActiveBuffer(); }
  /// The spare buffer beyond the window; temporary states (filter, old value) read it.
  TRecordBuffer TempBuffer() const;
  /// The buffer being calculated while in dsCalcFields.
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  /// Buffer Index of the window (0 .. BufferCount); 0 when out of range.
  TRecordBuffer Buffers(int Index) const;
  /// Copies the current record into the descendant's position; false when there is none.
  virtual bool GetCurrentRecord(TRecordBuffer Buffer);
  /// Moves the descendant's cursor to the active record of the window.
  void UpdateCursorPos();
  /// Forgets where the descendant's cursor is, so the next read positions it again.
  void CursorPosChanged();
  /// Refills the window around the current record (rmExact: it must exist; rmCenter: centre it).
  virtual void Resync(TResyncMode Mode);

  // ---- blobs ----
  /// A stream on a blob field's data of the active record; the caller owns it. The base returns
  /// nullptr (no blob support).
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);

  // ---- field data (see "Native formats" in db/Fields.h) ----
  virtual bool GetFieldData(TField* Field, void* Buffer);
  virtual bool GetFieldData(int FieldNo, void* Buffer);
  /// With NativeFormat false, the field's own format (TDateTime for dates, Currency for BCD);
  /// the base reads the native form and converts with DataConvert.
  virtual bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat);
  virtual void SetFieldData(TField* Field, const void* Buffer);
  virtual void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat);
  /// Converts between the native format and the field's format (dates and times).
  virtual void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative);
  /// An aggregate field was switched on or off.
  virtual void ResetAggField(TField* Field) { (void)Field; }
  /// A blob stream of Field was closed.
  virtual void CloseBlob(TField* Field) { (void)Field; }
  /// Aggregate fields ask the dataset for their value.
  virtual Variant GetAggregateValue(TField* Field);
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

  /// Sends Event to the data sources (and handles the dataset's own part of it).
  virtual void DataEvent(TDataEvent Event, std::intptr_t Info);

  // ---- events ----
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeOpen)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterOpen)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeClose)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterClose)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeInsert)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterInsert)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeEdit)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterEdit)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforePost)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterPost)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeCancel)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterCancel)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeDelete)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterDelete)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeScroll)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterScroll)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, BeforeRefresh)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, AfterRefresh)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, OnCalcFields)
  STATION_EVENT_ACCESSORS(TDataSetNotifyEvent, OnNewRecord)
  STATION_EVENT_ACCESSORS(TDataSetErrorEvent, OnPostError)
  STATION_EVENT_ACCESSORS(TDataSetErrorEvent, OnDeleteError)
  STATION_EVENT_ACCESSORS(TDataSetErrorEvent, OnEditError)

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// Fields are written inside the dataset's object block and read back into it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildParent() override { return this; }

protected:

  // ---- record buffers (descendant) ----
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
  /// Reads the record in Mode relative to the descendant's cursor into Buffer.
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  /// Empties a buffer for a new record.
  virtual void InternalInitRecord(TRecordBuffer Buffer);
  /// InternalInitRecord, ClearCalcFields and the inserted flag.
  virtual void InitRecord(TRecordBuffer Buffer);
  /// Sets every calculated and lookup value of Buffer to Null.
  virtual void ClearCalcFields(TRecordBuffer Buffer);
  /// Computes calculated and lookup fields of Buffer (runs in dsCalcFields).
  void GetCalcFields(TRecordBuffer Buffer);
  virtual void CalculateFields(TRecordBuffer Buffer);
  virtual void DoOnCalcFields();

  // ---- cursor (descendant) ----
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
  virtual void InternalRefresh();
  virtual void InternalHandleException();
  /// Opening: the base calls InternalOpen through DoInternalOpen.
  virtual void OpenCursor(bool InfoQuery);
  virtual void CloseCursor();
  void OpenCursorComplete();
  void DoInternalOpen();

  // ---- bookmarks (descendant) ----
  virtual TBookmark GetBookmarkData(TRecordBuffer Buffer) = 0;
  virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  void SetBookmarkSize(int Value) { FBookmarkSize = Value; }

  // ---- editing (descendant) ----
  virtual void InternalEdit();
  virtual void InternalInsert();
  /// The base checks the required fields; descendants call it before storing the record.
  virtual void InternalPost();
  virtual void InternalCancel();
  virtual void InternalDelete() = 0;
  virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append) = 0;
  /// Raises "Cannot modify a read-only dataset" when the dataset cannot be modified.
  void CheckCanModify() const;
  void CheckRequiredFields();
  virtual void DoOnNewRecord();
  virtual void SetModified(bool Value) { FModified = Value; }

  // ---- field bookkeeping ----
  /// Binds the fields to their definitions (field numbers, calculated positions).
  virtual void BindFields(bool Binding);
  virtual void DefChanged(TObject* Sender) { (void)Sender; }
  /// Field value for the temporary states dsOldValue / dsCurValue / dsNewValue.
  virtual Variant GetStateFieldValue(TDataSetState State, TField* Field);
  virtual void SetStateFieldValue(TDataSetState State, TField* Field, const Variant& Value);

  // ---- the window of buffers ----
  void SetBufferCount(int Value);
  void SetBufListSize(int Value);
  void UpdateBufferCount();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void ClearBuffers();
  void ActivateBuffers();
  void SetCurrentRecord(int Index);
  void MoveBuffer(int CurIndex, int NewIndex);
  int CurrentRecord() const { return FCurrentRecord; }

  // ---- states ----
  void SetState(TDataSetState Value);
  /// Enters a temporary state (dsCalcFields, dsFilter, dsOldValue ...) and returns the old one.
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);

  // ---- event helpers ----
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoAfterRefresh() { Fire(AfterRefresh); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }

  /// Runs the filter handler for the record in Buffer inside dsFilter; true to accept. Helper for
  /// descendants' GetRecord.
  bool RecordFilterAccepts(TRecordBuffer Buffer);

  bool FInternalCalcFields = false;
  bool FFound = false;

private:
  using TDataOperation = void (TDataSet::*)();
  void CheckOperation(TDataOperation Operation, const TDataSetErrorEvent& ErrorEvent);
  void BeginInsertAppend();
  /// Fills the new record with Values and posts it; cancels it when a value is refused.
  void PostValues(const QList<Variant>& Values);
  void EndInsertAppend();
  void Fire(const TDataSetNotifyEvent& Event) { if (Event) Event(this); }
  void AddDataSource(TDataSource* DataSource);
  void RemoveDataSource(TDataSource* DataSource);
  void AddField(TField* Field);
  void RemoveField(TField* Field);
  void UpdateFieldCounts();
  bool GenericLocate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                     bool MoveCursor, const String& ResultFields, Variant* Result);

  TDataSetState FState = dsInactive;
  TDataSetState FDisableState = dsInactive;
  TDataEvent FEnableEvent = deDataSetChange;
  TFields* FFields = nullptr;
  TFieldList* FFieldList = nullptr;
  TFieldDefs* FFieldDefs = nullptr;
  TFieldDefList* FFieldDefList = nullptr;
  TParams* FProviderParams = nullptr;
  String FProviderKeyFields;
  TIndexDefs* FProviderIndexDefs = nullptr;
  QList<TDataSource*> FDataSources;
  TDataLink* FFirstDataLink = nullptr;
  std::vector<TRecordBuffer> FBuffers;
  int FBufListSize = 0;
  int FBufferCount = 0;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  int FCurrentRecord = -1;
  TRecordBuffer FCalcBuffer = 0;
  int FCalcFieldsCount = 0;
  int FBookmarkSize = 0;
  int FDisableCount = 0;
  bool FBOF = true;
  bool FEOF = true;
  bool FModified = false;
  bool FStreamedActive = false;
  bool FAutoCalcFields = true;
  bool FDefaultFields = false;
  bool FInternalOpenComplete = false;
  bool FFiltered = false;
  String FFilterText;
  TFilterOptions FFilterOptions;
  TFilterRecordEvent FOnFilterRecord;
};
