// The data-access components of the database layer: a connection to the reference database and
// the datasets over it, in the form the program's data module declares them.
//
//   TADOConnection  opens the SQLite file named by the "Data Source" of its ConnectionString
//                   (a Jet file there is converted once, see DatabaseFile.h); transactions.
//   TADOTable       one table as a client-side static cursor: the rows are read when it opens,
//                   ordered by IndexFieldNames, limited to the master's record by
//                   MasterSource/MasterFields; every Post, Delete and Insert is written through
//                   to the database at once, by the key column "Ключ" (the row id when a table
//                   has none), inside a transaction.
//   TADOQuery       runs its SQL with bound parameters; SELECT results are read-only rows,
//                   ExecSQL runs any other statement. The Jet forms "TOP n" and "[name]" are
//                   turned into SQLite's.
//
// Like the client cursor engine they stand in for, every cursor type yields a static snapshot
// that can be scrolled both ways; Requery/Refresh reads the rows again (and so sees what other
// connections wrote). A row changed by someone else since it was read is not overwritten: the
// update fails with the provider's "Row cannot be located for updating" error.
#pragma once

#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "sql/SQLiteAccess.h"

#include <QHash>

#include <memory>
#include <vector>

class TADOConnection;
class TCustomADODataSet;
class TMasterDataLink;
class TParams;

enum TConnectMode {
  cmUnknown,
  cmRead,
  cmWrite,
  cmReadWrite,
  cmShareDenyRead,
  cmShareDenyWrite,
  cmShareExclusive,
  cmShareDenyNone
};
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TCursorLocation { clUseServer, clUseClient };

/// A value of a connection string ("Provider", "Data Source", ...; the first of that key, which
/// compares without regard to case), without its quotes; empty when absent. Quoted values (" or ')
/// may hold ';' and '='. TADOConnection reads its own string with it.
String ConnectionStringValue(const String& connectionString, const String& key);

/// Registers TADOConnection, TADOTable and TADOQuery with the class registry (done once;
/// calling it again does nothing). Form resources create the classes by these names.
void RegisterADOClasses();

// ==== TADOConnection ====

class TADOConnection : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String ConnectionString READ GetConnectionString WRITE SetConnectionString)
  Q_PROPERTY(bool Connected READ GetConnected WRITE SetConnected)
  Q_PROPERTY(bool LoginPrompt READ GetLoginPrompt WRITE SetLoginPrompt)
  Q_PROPERTY(TConnectMode Mode READ GetMode WRITE SetMode)
  Q_PROPERTY(String Provider READ GetProvider WRITE SetProvider STORED false)
  Q_PROPERTY(bool KeepConnection READ GetKeepConnection WRITE SetKeepConnection)
  Q_PROPERTY(TNotifyEvent BeforeConnect READ GetBeforeConnect WRITE SetBeforeConnect)
  Q_PROPERTY(TNotifyEvent AfterConnect READ GetAfterConnect WRITE SetAfterConnect)
  Q_PROPERTY(TNotifyEvent BeforeDisconnect READ GetBeforeDisconnect WRITE SetBeforeDisconnect)
  Q_PROPERTY(TNotifyEvent AfterDisconnect READ GetAfterDisconnect WRITE SetAfterDisconnect)
  Q_CLASSINFO("default:Connected", "false")
  Q_CLASSINFO("default:LoginPrompt", "true")
  Q_CLASSINFO("default:Mode", "cmUnknown")
  Q_CLASSINFO("default:KeepConnection", "true")

public:
  explicit TADOConnection(TComponent* aOwner = nullptr);
  ~TADOConnection() override;

  String GetConnectionString() const { return FConnectionString; }
  /// Raises while connected (the provider cannot change an open connection's string).
  void SetConnectionString(const String& value);
  /// A value of the connection string ("Provider", "Data Source", ...; case-insensitive),
  /// without its quotes; empty when absent.
  String ConnectionStringValue(const String& key) const;
  String GetProvider() const;
  void SetProvider(const String& value);
  /// The database file: the connection string's "Data Source".
  String GetDataSource() const { return ConnectionStringValue(QStringLiteral("Data Source")); }

  bool GetConnected() const { return FHandle != nullptr; }
  /// While the component is being read from a form resource the value is kept and applied in
  /// Loaded, as the framework does.
  void SetConnected(bool value);
  void Open();
  void Close();
  bool GetLoginPrompt() const { return FLoginPrompt; }
  /// Kept for the form resource; a file database has no login, so no prompt is ever shown.
  void SetLoginPrompt(bool value) { FLoginPrompt = value; }
  TConnectMode GetMode() const { return FMode; }
  void SetMode(TConnectMode value);
  bool GetKeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool value) { FKeepConnection = value; }
  /// True when the last Open converted a Jet file into SQLite (the original is kept beside it).
  bool GetJetConverted() const { return FJetConverted; }
  /// Why the open database can only be read (its file or folder is read-only); empty otherwise.
  String GetReadOnlyReason() const { return FReadOnlyReason; }

  // ---- transactions (nested ones are savepoints) ----
  /// Starts a transaction and returns its nesting level (1 for the outermost).
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool GetInTransaction() const { return FTransactionLevel > 0; }

  /// Runs one statement (Jet forms translated) and returns the number of rows it changed.
  int Execute(const String& commandText);
  /// The names of the tables of the database, sorted.
  void GetTableNames(TStrings* list, bool systemTables = false);

  int GetDataSetCount() const { return int(FDataSets.size()); }
  TCustomADODataSet* GetDataSet(int index) const { return FDataSets[index]; }
  /// The open SQLite connection (nullptr while closed).
  sqlite3* Handle() const { return FHandle; }
  /// Opens the connection when needed (datasets opening on a closed connection) and returns it.
  sqlite3* CheckHandle();
  /// Runs Work inside a transaction of its own (a savepoint when one is already open): all of it
  /// is written, or nothing.
  void RunInTransaction(const std::function<void()>& work, const TComponent* origin);

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TNotifyEvent GetBeforeConnect() const { return BeforeConnect; }
  void SetBeforeConnect(const TNotifyEvent& value) { BeforeConnect = value; }
  TNotifyEvent GetAfterConnect() const { return AfterConnect; }
  void SetAfterConnect(const TNotifyEvent& value) { AfterConnect = value; }
  TNotifyEvent GetBeforeDisconnect() const { return BeforeDisconnect; }
  void SetBeforeDisconnect(const TNotifyEvent& value) { BeforeDisconnect = value; }
  TNotifyEvent GetAfterDisconnect() const { return AfterDisconnect; }
  void SetAfterDisconnect(const TNotifyEvent& value) { AfterDisconnect = value; }

  void Loaded() override;

private:
  friend class TCustomADODataSet;
  void RegisterDataSet(TCustomADODataSet* dataSet);
  void UnregisterDataSet(TCustomADODataSet* dataSet);
  void DoConnect();
  void DoDisconnect();
  void Exec(const String& sql);

  String FConnectionString;
  TConnectMode FMode = cmUnknown;
  bool FLoginPrompt = true;
  bool FKeepConnection = true;
  bool FStreamedConnected = false;
  bool FJetConverted = false;
  String FReadOnlyReason;
  int FTransactionLevel = 0;
  int FSavepointSerial = 0;
  sqlite3* FHandle = nullptr;
  std::vector<TCustomADODataSet*> FDataSets;
};

// ==== TCustomADODataSet ====

/// The common cursor of the table and the query: rows held in memory, written through on post.
class TCustomADODataSet : public TDataSet {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TADOConnection* Connection READ GetConnection WRITE SetConnection)
  Q_PROPERTY(TCursorType CursorType READ GetCursorType WRITE SetCursorType)
  Q_PROPERTY(TADOLockType LockType READ GetLockType WRITE SetLockType)
  Q_PROPERTY(TCursorLocation CursorLocation READ GetCursorLocation WRITE SetCursorLocation)
  Q_CLASSINFO("default:CursorType", "ctKeyset")
  Q_CLASSINFO("default:LockType", "ltOptimistic")
  Q_CLASSINFO("default:CursorLocation", "clUseClient")

public:
  explicit TCustomADODataSet(TComponent* aOwner = nullptr);
  ~TCustomADODataSet() override;

  TADOConnection* GetConnection() const { return FConnection; }
  void SetConnection(TADOConnection* value);
  TCursorType GetCursorType() const { return FCursorType; }
  void SetCursorType(TCursorType value);
  TADOLockType GetLockType() const { return FLockType; }
  void SetLockType(TADOLockType value);
  TCursorLocation GetCursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation value);

  /// Field names separated by ';' that order the rows (blanks around the names are ignored).
  String GetIndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& value);
  /// The master's data source and the master field names (';'-separated) whose values the
  /// detail fields must equal; the detail fields are IndexFieldNames when set, else the same names.
  TDataSource* GetMasterSource() const;
  void SetMasterSource(TDataSource* value);
  String GetMasterFields() const { return FMasterFields; }
  void SetMasterFields(const String& value);
  TDataSource* GetDataSource() const override { return GetMasterSource(); }

  /// Reads the rows again from the database, keeping the current record when it still exists.
  void Requery();
  /// The current record's value of a data field as the database holds it, for messages (a value
  /// its field cannot show, such as a text in a number column): a blob as X'..' in hex, anything
  /// else as its text; empty without a stored row.
  String StoredText(TField* field);

  // ---- TDataSet ----
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int value) override;
  bool IsSequenced() const override { return true; }
  bool GetCanModify() const override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  using TDataSet::GetFieldData;
  using TDataSet::SetFieldData;
  bool GetFieldData(TField* field, void* buffer) override;
  bool GetFieldData(TField* field, void* buffer, bool nativeFormat) override;
  void SetFieldData(TField* field, const void* buffer) override;
  void SetFieldData(TField* field, const void* buffer, bool nativeFormat) override;
  TUpdateStatus UpdateStatus() const override;

  void Notification(TComponent* aComponent, TOperation operation) override;
  String PSGetTableName() const override { return UpdateTableName(); }

protected:
  /// The SELECT that reads the rows (tables: every column plus the row id).
  virtual String SelectCommandText() const = 0;
  /// Binds the select's parameters (queries).
  virtual void BindSelectParameters(TSqlStatement& statement) { (void)statement; }
  /// The table edits are written to; empty for a read-only result.
  virtual String UpdateTableName() const { return String(); }

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  bool ChecksNarrowIntegerFields() const override { return true; }
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalRefresh() override;
  void InternalHandleException() override;

  TBookmark GetBookmarkData(TRecordBuffer buffer) override;
  void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;

  void InternalPost() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalCancel() override;
  void InternalEdit() override;

  void SetFiltered(bool value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& value) override;
  void DoOnNewRecord() override;
  /// Dates are handed over as TDateTime values themselves, so no day value is ever rounded.
  void DataConvert(TField* field, const void* source, void* dest, bool toNative) override;

  /// Tells the connection's change of state (closing the connection closes its datasets).
  void ConnectionClosing();
  sqlite3* Database() const;

private:
  friend class TADOConnection;
  struct Row;
  struct RecBuf;

  RecBuf* Rec(TRecordBuffer buffer) const { return reinterpret_cast<RecBuf*>(buffer); }
  RecBuf* CurrentRec() const;
  void ReadColumns(TSqlStatement& statement);
  /// The select prepared with its parameters bound, no row stepped; FColumns as declared.
  std::unique_ptr<TSqlStatement> PrepareSelect();
  /// The select's columns (FColumns) typed as ReadRows types them, keeping no row.
  void ReadColumnTypes();
  /// The select's columns (FColumns) and all its rows.
  std::vector<std::unique_ptr<Row>> ReadRows();
  void TypeColumnRead(int i, unsigned classes, const QList<TSqlColumnInfo>& opened,
                      std::vector<std::unique_ptr<Row>>& rows);
  void LoadRows();
  /// Gives each column of NULLs alone the type of the persistent field bound to it.
  void TakeBoundFieldTypes();
  /// The type whose range a column's values must fit: a narrower integer field's bound to it,
  /// else the column's own.
  TFieldType CheckedType(int column) const;
  /// `undone`: the value was read back from a write, which is being undone for it.
  [[noreturn]] void ValueDoesNotFit(const String& value, int column, int rowNumber, const String& range,
                                    bool undone = false);
  /// Refuses the statement's value in `column` when `type` (the column's CheckedType) cannot hold it.
  void CheckFits(const TSqlStatement& statement, int column, TFieldType type, int rowNumber, bool undone = false);
  /// Filters and orders the rows again; the cursor stays on row KeepRowId when it is visible.
  void RebuildView(int keepRowId);
  int CursorRowId() const;
  bool RowVisible(const Row& r) const;
  void SortView();
  void ReindexView();
  int ViewIndexOf(int rowId) const;
  QList<int> ColumnIndexes(const String& fieldNames) const;
  QList<int> DetailColumns() const;
  void MasterChanged();
  void FillBuffer(RecBuf* buffer, const Row& r);
  void WriteUpdate(RecBuf* buffer, Row& r);
  Row* WriteInsert(RecBuf* buffer);
  /// The row of `key` as the database holds it, inside the write that stored it (a trigger or a
  /// default may have set a column): a value its field cannot hold undoes the write.
  /// `rowNumber` names the row (from 1) in that error.
  bool ReadRowByKey(const Variant& key, int rowNumber, QVector<Variant>& values);
  Variant RowKey(const Row& r) const;
  String KeyColumnSql() const;
  Variant* FieldSlot(TField* field) const;
  const Variant* ReadSlot(TField* field) const;
  void StoreFieldValue(TField* field, const Variant& value, const void* nativeBuffer);

  TADOConnection* FConnection = nullptr;
  TCursorType FCursorType = ctKeyset;
  TADOLockType FLockType = ltOptimistic;
  TCursorLocation FCursorLocation = clUseClient;
  String FIndexFieldNames;
  String FMasterFields;
  TMasterDataLink* FMasterLink = nullptr;

  QList<TSqlColumnInfo> FColumns;
  int FKeyColumn = -1;     // index of "Ключ" among the columns, -1 when the row id is the key
  bool FHasRowId = false;  // the select's last column is the row id
  std::vector<std::unique_ptr<Row>> FRows;
  std::vector<Row*> FView;
  QHash<int, int> FViewIndex;  // row id -> position in FView
  int FCursor = -1;            // -1 before the first row, FView.size() after the last
  int FNextRowId = 1;
  bool FCursorOpen = false;
  RecBuf* FFilterBuffer = nullptr;  // the record being judged by the filter (dsFilter)
  QVector<Variant> FOldValues;      // the row as read, for dsOldValue / dsCurValue
};

// ==== TADOTable ====

class TADOTable : public TCustomADODataSet {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String TableName READ GetTableName WRITE SetTableName)
  Q_PROPERTY(String IndexFieldNames READ GetIndexFieldNames WRITE SetIndexFieldNames)
  Q_PROPERTY(TDataSource* MasterSource READ GetMasterSource WRITE SetMasterSource)
  Q_PROPERTY(String MasterFields READ GetMasterFields WRITE SetMasterFields)
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "false")

public:
  explicit TADOTable(TComponent* aOwner = nullptr);

  String GetTableName() const { return FTableName; }
  /// Raises while the table is open.
  void SetTableName(const String& value);
  bool GetReadOnly() const { return GetLockType() == ltReadOnly; }
  void SetReadOnly(bool value) { SetLockType(value ? ltReadOnly : ltOptimistic); }

  /// The table's name, also when it is a view that is not written to.
  String PSGetTableName() const override { return FTableName; }

protected:
  String SelectCommandText() const override;
  String UpdateTableName() const override;

private:
  String FTableName;
  mutable bool FIsView = false;  // found when the select text is made (the table is opened)
};

// ==== TADOQuery ====

class TADOQuery : public TCustomADODataSet {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* SQL READ GetSQL WRITE SetSQL)
  Q_PROPERTY(bool ParamCheck READ GetParamCheck WRITE SetParamCheck)
  Q_CLASSINFO("default:ParamCheck", "true")

public:
  explicit TADOQuery(TComponent* aOwner = nullptr);
  ~TADOQuery() override;

  TStrings* GetSQL() const;
  void SetSQL(TStrings* value);
  /// The parameters found in the SQL (":name"); values carried over when the text changes.
  TParams* GetParameters() const { return FParameters; }
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool value) { FParamCheck = value; }
  /// Runs the SQL as a command (DELETE, UPDATE, INSERT ...); returns the changed row count.
  int ExecSQL();
  int GetRowsAffected() const { return FRowsAffected; }

protected:
  String SelectCommandText() const override;
  void BindSelectParameters(TSqlStatement& statement) override;

private:
  void SQLChanged();
  void BindParameters(TSqlStatement& statement);
  String TranslatedSQL() const;

  TStringList* FSQL = nullptr;
  TParams* FParameters = nullptr;
  bool FParamCheck = true;
  int FRowsAffected = -1;
};
