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

#include "classes/Component.h"
#include "db/DBErrors.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <utility>
#include <vector>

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
  explicit TDataSet(TComponent* aOwner = nullptr);
  /// Descendants close the dataset in their own destructor (Destroying(); Close();): the base
  /// destructor can no longer reach their buffers and cursor.
  ~TDataSet() override;

  // ---- opening and closing ----
  bool GetActive() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  /// Raises "Cannot perform this operation on a closed dataset" while inactive.
  void CheckActive() const;
  /// Raises "Cannot perform this operation on an open dataset" while active.
  void CheckInactive() const;

  TDataSetState GetState() const { return FState; }
  bool GetModified() const { return FModified; }
  bool GetDefaultFields() const { return FDefaultFields; }

  // ---- navigation ----
  void First();
  void Last();
  void Next();
  void Prior();
  /// Moves the cursor by Distance records; returns the distance actually moved.
  int MoveBy(int distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool GetBOF() const { return FBOF; }
  bool GetEOF() const { return FEOF; }
  bool IsEmpty() const;
  /// Number of records in the dataset (the descendant's count; -1 when unknown).
  virtual int GetRecordCount() const;
  /// 1-based number of the current record, -1 when unknown.
  virtual int GetRecNo() const;
  virtual void SetRecNo(int value);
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
  void AppendRecord(const QList<Variant>& values);
  void InsertRecord(const QList<Variant>& values);
  /// Assigns Values to the fields in order (Empty entries are skipped, Null clears).
  void SetFields(const QList<Variant>& values);
  /// False for a read-only dataset; descendants override.
  virtual bool GetCanModify() const { return true; }
  void ClearFields();

  // ---- bookmarks ----
  /// The current record's bookmark; empty when there is none (no active record or inserting).
  virtual TBookmark GetBookmarkStr();
  virtual TBookmark GetBookmark() { return GetBookmarkStr(); }
  virtual void GotoBookmark(const TBookmark& bookmark);
  void SetBookmarkStr(const TBookmark& bookmark) { GotoBookmark(bookmark); }
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  /// True when Bookmark still identifies a record of the dataset.
  virtual bool BookmarkValid(const TBookmark& bookmark);
  /// -1, 0 or 1; an empty bookmark sorts before any other, two empty ones are equal.
  virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);
  int GetBookmarkSize() const { return FBookmarkSize; }

  // ---- search ----
  /// Moves to the first record whose KeyFields (';'-separated) equal KeyValues (a variant array
  /// for several fields); true when found. The base scans the records through the cursor.
  virtual bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options);
  /// The ResultFields values of the first record matching the keys, Null when none; the cursor
  /// does not move.
  virtual Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields);

  /// While one lives, a record the dataset reads calculates only Fields and the calculated and
  /// lookup values they read, each when first read (a lookup's result, a search's keys); every
  /// other calculated and lookup value of that record stays Null. Record reads made for those
  /// values inside it calculate all of theirs again, unless a scope of their own says otherwise.
  class TCalcDemandScope {
  public:
    TCalcDemandScope(TDataSet* dataSet, QList<TField*> fields);
    ~TCalcDemandScope();
    TCalcDemandScope(const TCalcDemandScope&) = delete;
    TCalcDemandScope& operator=(const TCalcDemandScope&) = delete;

  private:
    TDataSet* FDataSet;
    QList<TField*> FFields;
    const QList<TField*>* FOuter;
  };
  /// A calculated or lookup field about to be read: inside a record calculation that a
  /// TCalcDemandScope limits, it is calculated first when it has not been yet.
  void CalcFieldOnDemand(TField* field) {
    if (FCalcFrame) CalcDemandedField(field);
  }
  /// True when a record has values to calculate: calculated or lookup fields, or internally
  /// calculated ones.
  bool HasCalcFields() const { return FCalcFieldsCount != 0 || FInternalCalcFields; }
  /// How many times the plan of this dataset's lookup fields was made: once after the fields
  /// change (here or in a dataset they look into), never for a record.
  int LookupPlansMade() const { return FLookupPlansMade; }
  /// The fields of some dataset changed (opened, closed, added, removed, renamed, reordered, a
  /// kind or lookup property set): lookup plans are made again before their next use.
  static void FieldSetupChanged();

  // ---- fields ----
  TFields* GetFields() const { return FFields; }
  /// Every field including the children of object fields, by full name.
  TFieldList* FieldList();
  int FieldCount() const;
  TFieldDefs* GetFieldDefs() const { return FFieldDefs; }
  TFieldDefList* FieldDefList();
  TField* FindField(const String& fieldName) const;
  /// Raises "Field '%s' not found" with the dataset's name prefix.
  TField* FieldByName(const String& fieldName) const;
  TField* FieldByNumber(int fieldNo) const;
  /// Fills List with the fields named in FieldNames (';'-separated); raises for unknown names.
  void GetFieldList(QList<TField*>& list, const String& fieldNames) const;
  /// The field names (or, without fields, the field definitions' full names) into List.
  void GetFieldNames(TStrings* list);
  /// The value of one field, or a variant array of the values of several ';'-separated fields.
  Variant GetFieldValue(const String& fieldName);
  void SetFieldValue(const String& fieldName, const Variant& value);
  Variant FieldValues(const String& fieldName) { return GetFieldValue(fieldName); }
  /// Creates TField objects for the field definitions (default fields).
  virtual void CreateFields();
  void DestroyFields();
  bool GetAutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }
  /// The field class for a field type (TStringField for ftString ...); nullptr for none.
  virtual TFieldClass GetFieldClass(TFieldType fieldType) const;
  /// Creates a field of the class for DataType, owned by AOwner, attached to this dataset.
  TField* CreateFieldOfType(TFieldType dataType, const String& fieldName, int size, TComponent* aOwner);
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
  bool IsLinkedTo(TDataSource* dataSource) const;
  /// The detail link's master source (master-detail datasets override).
  virtual TDataSource* GetDataSource() const { return nullptr; }
  QList<TDataSource*> DataSources() const { return FDataSources; }
  /// True when some data source is attached (no copy of the list, for the paths that run per
  /// field written).
  bool HasDataSources() const { return !FDataSources.isEmpty(); }

  // ---- filtering ----
  const String& GetFilter() const { return FFilterText; }
  void SetFilter(const String& value) { SetFilterText(value); }
  bool GetFiltered() const { return FFiltered; }
  TFilterOptions GetFilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions value);
  const TFilterRecordEvent& GetOnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& value);
  virtual void SetFiltered(bool value);
  virtual void SetFilterText(const String& value);

  /// Refreshes index definitions from the descendant (TIndexDefs::Update calls it).
  virtual void UpdateIndexDefs() {}

  // ---- provider support ----
  TParams* PSGetParams() const { return FProviderParams; }
  virtual void PSSetParams(TParams* params);
  /// The provider's key fields (';'-separated): the list set with PSSetKeyFields, else the
  /// fields whose provider flags hold pfInKey.
  virtual String PSGetKeyFields();
  void PSSetKeyFields(const String& value) { FProviderKeyFields = value; }
  virtual TIndexDefs* PSGetIndexDefs(TIndexOptions indexTypes = {ixPrimary, ixUnique});
  /// The database table the dataset reads; empty when there is none (messages then name the
  /// dataset itself).
  virtual String PSGetTableName() const { return String(); }

  // ---- buffers as data links see them ----
  int ActiveRecord() const { return FActiveRecord; }
  int BufferCount() const { return FBufferCount; }
  /// Number of filled buffers of the window (not the dataset's record count).
  int BufferRecordCount() const { return FRecordCount; }
  TRecordBuffer ActiveBuffer() const {
    if (FActiveRecord < 0 || FActiveRecord >= int(FBuffers.size())) return 0;
    return FBuffers[size_t(FActiveRecord)];
  }
  /// The spare buffer beyond the window; temporary states (filter, old value) read it.
  TRecordBuffer TempBuffer() const;
  /// The buffer being calculated while in dsCalcFields.
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  /// Buffer Index of the window (0 .. BufferCount); 0 when out of range.
  TRecordBuffer Buffers(int index) const;
  /// Copies the current record into the descendant's position; false when there is none.
  virtual bool GetCurrentRecord(TRecordBuffer buffer);
  /// Moves the descendant's cursor to the active record of the window.
  void UpdateCursorPos();
  /// Forgets where the descendant's cursor is, so the next read positions it again.
  void CursorPosChanged();
  /// Refills the window around the current record (rmExact: it must exist; rmCenter: centre it).
  virtual void Resync(TResyncMode mode);

  // ---- blobs ----
  /// A stream on a blob field's data of the active record; the caller owns it. The base returns
  /// nullptr (no blob support).
  virtual TStream* CreateBlobStream(TField* field, TBlobStreamMode mode);

  // ---- field data (see "Native formats" in db/Fields.h) ----
  virtual bool GetFieldData(TField* field, void* buffer);
  virtual bool GetFieldData(int fieldNo, void* buffer);
  /// With NativeFormat false, the field's own format (TDateTime for dates, Currency for BCD);
  /// the base reads the native form and converts with DataConvert.
  virtual bool GetFieldData(TField* field, void* buffer, bool nativeFormat);
  virtual void SetFieldData(TField* field, const void* buffer);
  virtual void SetFieldData(TField* field, const void* buffer, bool nativeFormat);
  /// Stores Text as a text field's value, as SetFieldData would store the same text from the
  /// native buffer (validation, change event and all); false when the dataset takes texts only
  /// through buffers. The base stores nothing and returns false.
  virtual bool SetFieldText(TField* field, const String& text);
  /// Stores Value as a field's value, as SetFieldData would store the same value from a buffer
  /// (validation, change event and all). Value is what the buffer would hold, of the buffer's
  /// type: short for ftSmallint, unsigned short for ftWord, int for ftInteger and ftAutoInc,
  /// double for ftFloat and ftCurrency, and for dates and times the TDateTime that SetFieldData
  /// takes with NativeFormat false. False when the dataset takes the value only through a
  /// buffer, and nothing was written; the base stores nothing and returns false.
  virtual bool SetFieldDataValue(TField* field, Variant&& value);
  /// Converts between the native format and the field's format (dates and times).
  virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
  /// What a date or time field's buffer gives back for Value: Value through the base's
  /// DataConvert to the buffer's form and back (rounded to the day or the millisecond; raises,
  /// as the conversion does, for a value the buffer cannot hold).
  static double DateTimeThroughBuffer(TField* field, double value);
  /// An aggregate field was switched on or off.
  virtual void ResetAggField(TField* field) { (void)field; }
  /// A blob stream of Field was closed.
  virtual void CloseBlob(TField* field) { (void)field; }
  /// Aggregate fields ask the dataset for their value.
  virtual Variant GetAggregateValue(TField* field);
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

  /// Sends Event to the data sources (and handles the dataset's own part of it).
  virtual void DataEvent(TDataEvent event, std::intptr_t info);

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
  void Notification(TComponent* aComponent, TOperation operation) override;
  /// Fields are written inside the dataset's object block and read back into it.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildParent() override { return this; }

protected:
  /// The dataset's own part of deFieldChange (DataEvent sends it on to the data sources).
  void FieldValueChanged(TField* field);
  /// The dataset's own part of deUpdateState while controls are disabled: the state the data
  /// sources were last told of (EnableControls tells them again when it differs).
  void NoteDisabledState() { FDisableState = FState; }

  // ---- record buffers (descendant) ----
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  /// Reads the record in Mode relative to the descendant's cursor into Buffer.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) = 0;
  /// Empties a buffer for a new record.
  virtual void InternalInitRecord(TRecordBuffer buffer);
  /// InternalInitRecord, ClearCalcFields and the inserted flag.
  virtual void InitRecord(TRecordBuffer buffer);
  /// Sets every calculated and lookup value of Buffer to Null.
  virtual void ClearCalcFields(TRecordBuffer buffer);
  /// Computes calculated and lookup fields of Buffer (runs in dsCalcFields).
  void GetCalcFields(TRecordBuffer buffer);
  virtual void CalculateFields(TRecordBuffer buffer);
  virtual void DoOnCalcFields();

  // ---- cursor (descendant) ----
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual void InternalRefresh();
  virtual void InternalHandleException();
  /// Opening: the base calls InternalOpen through DoInternalOpen.
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  void OpenCursorComplete();
  void DoInternalOpen();

  // ---- bookmarks (descendant) ----
  virtual TBookmark GetBookmarkData(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) = 0;
  void SetBookmarkSize(int value) { FBookmarkSize = value; }

  // ---- editing (descendant) ----
  virtual void InternalEdit();
  virtual void InternalInsert();
  /// The base checks the required fields; descendants call it before storing the record.
  virtual void InternalPost();
  virtual void InternalCancel();
  virtual void InternalDelete() = 0;
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  /// Raises "Cannot modify a read-only dataset" when the dataset cannot be modified.
  void CheckCanModify() const;
  void CheckRequiredFields();
  virtual void DoOnNewRecord();
  virtual void SetModified(bool value) { FModified = value; }

  // ---- field bookkeeping ----
  /// Binds the fields to their definitions (field numbers, calculated positions).
  virtual void BindFields(bool binding);
  /// True when the dataset refuses, as it reads them, the values of a 64-bit integer definition
  /// that a narrower integer field bound to it cannot hold; such a field may then bind to it.
  virtual bool ChecksNarrowIntegerFields() const { return false; }
  /// Raises the type or size mismatch of `field` read through a definition of `type` and `size`
  /// (the check of BindFields).
  void CheckFieldFitsDef(const TField* field, TFieldType type, int size) const;
  virtual void DefChanged(TObject* sender) { (void)sender; }
  /// Field value for the temporary states dsOldValue / dsCurValue / dsNewValue.
  virtual Variant GetStateFieldValue(TDataSetState state, TField* field);
  virtual void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value);

  // ---- the window of buffers ----
  void SetBufferCount(int value);
  void SetBufListSize(int value);
  void UpdateBufferCount();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void ClearBuffers();
  void ActivateBuffers();
  void SetCurrentRecord(int index);
  void MoveBuffer(int curIndex, int newIndex);
  int CurrentRecord() const { return FCurrentRecord; }

  // ---- states ----
  void SetState(TDataSetState value);
  /// Enters a temporary state (dsCalcFields, dsFilter, dsOldValue ...) and returns the old one.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);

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
  bool RecordFilterAccepts(TRecordBuffer buffer);

  bool FInternalCalcFields = false;
  bool FFound = false;

private:
  using TDataOperation = void (TDataSet::*)();
  void CheckOperation(TDataOperation operation, const TDataSetErrorEvent& errorEvent);
  void BeginInsertAppend();
  /// Fills the new record with Values and posts it; cancels it when a value is refused.
  void PostValues(const QList<Variant>& values);
  void EndInsertAppend();
  void NotifyDataSources(TDataEvent event, std::intptr_t info);
  void Fire(const TDataSetNotifyEvent& event) { if (event) event(this); }
  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);
  void AddField(TField* field);
  void RemoveField(TField* field);
  void UpdateFieldCounts();
  bool GenericLocate(const String& keyFields, const Variant& keyValues, TLocateOptions options,
                     bool moveCursor, const String& resultFields, Variant* result);
  /// ResultFields of the record GenericLocate found in Buffer; Limited: its scan calculated the keys alone.
  Variant LocatedResult(TRecordBuffer buffer, const String& resultFields, bool limited);
  struct TCalcFrame;
  /// CalculateFields limited by a TCalcDemandScope: the fields asked for, and on demand what they read.
  void CalculateDemanded(TRecordBuffer buffer);
  void CalcDemandedField(TField* field);
  /// What a record calculation needs to know of one lookup field. It depends on the fields
  /// alone, of this dataset and of those it looks into.
  struct TLookupPlanItem {
    TField* Field = nullptr;
    int FieldIndex = -1;
    /// Its key fields; empty when a name is missing (the read by name then says which).
    QList<TField*> Keys;
    /// Plain fields (see IsPlainLookup) after it that read the same record by the same keys, by
    /// their place in the plan.
    std::vector<int> Partners;
    /// Its value depends on when it is calculated: a key is a calculated field, or a lookup field
    /// after it, which a full calculation has not set yet when it gets here.
    bool Ordered = false;
  };
  struct TLookupPlan {
    unsigned Epoch = 0;
    std::vector<TLookupPlanItem> Lookups;  // in field order
    std::vector<int> ItemOfField;          // by field index: its place in Lookups, -1 for none
  };
  /// The plan of the lookup fields, made again when the fields changed since.
  std::shared_ptr<const TLookupPlan> LookupPlan();
  std::shared_ptr<const TLookupPlan> MakeLookupPlan();
  /// The values of a lookup field's keys (one, or a variant array for several).
  Variant LookupKeyValues(const TLookupPlanItem& item);
  /// Lookup values read with an earlier field's, each set when its own field's turn comes.
  using TLookupPending = std::vector<std::pair<TField*, Variant>>;
  /// Calculates the lookup field of Item, reading with it the values of its partners still to
  /// come: in a full calculation (FieldState null) those after it, in a limited one those asked
  /// for and not calculated yet (FieldState by field index: 1). Those wait in Pending.
  void CalcLookupField(const TLookupPlan& plan, const TLookupPlanItem& item, const std::vector<char>* fieldState,
                       TLookupPending& pending);
  /// Sets Field's value when it waits in Pending.
  bool TakePendingLookup(TField* field, TLookupPending& pending);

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
  const QList<TField*>* FCalcDemand = nullptr;
  TCalcFrame* FCalcFrame = nullptr;
  std::shared_ptr<const TLookupPlan> FLookupPlan;
  int FLookupPlansMade = 0;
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
