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

#include <memory>
#include <vector>

#include <QHash>

#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "sql/SQLiteAccess.h"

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
  explicit TADOConnection(TComponent* AOwner = nullptr);
  ~TADOConnection() override;

  String GetConnectionString() const { return FConnectionString; }
  /// Raises while connected (the provider cannot change an open connection's string).
  void SetConnectionString(const String& Value);
  /// A value of the connection string ("Provider", "Data Source", ...; case-insensitive),
  /// without its quotes; empty when absent.
  String ConnectionStringValue(const String& Key) const;
  String GetProvider() const;
  void SetProvider(const String& Value);
  /// The database file: the connection string's "Data Source".
  String GetDataSource() const { return ConnectionStringValue(QStringLiteral("Data Source")); }

  bool GetConnected() const { return FHandle != nullptr; }
  /// While the component is being read from a form resource the value is kept and applied in
  /// Loaded, as the framework does.
  void SetConnected(bool Value);
  void Open();
  void Close();
  bool GetLoginPrompt() const { return FLoginPrompt; }
  /// Kept for the form resource; a file database has no login, so no prompt is ever shown.
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  TConnectMode GetMode() const { return FMode; }
  void SetMode(TConnectMode Value);
  bool GetKeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool Value) { FKeepConnection = Value; }
  /// True when the last Open converted a Jet file into SQLite (the original is kept beside it).
  bool GetJetConverted() const { return FJetConverted; }

  // ---- transactions (nested ones are savepoints) ----
  /// Starts a transaction and returns its nesting level (1 for the outermost).
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool GetInTransaction() const { return FTransactionLevel > 0; }
  bool InTransaction() const { return GetInTransaction(); }

  /// Runs one statement (Jet forms translated) and returns the number of rows it changed.
  int Execute(const String& CommandText);
  /// The names of the tables of the database, sorted.
  void GetTableNames(TStrings* List, bool SystemTables = false);

  int GetDataSetCount() const { return int(FDataSets.size()); }
  TCustomADODataSet* GetDataSet(int Index) const { return FDataSets[Index]; }
  /// The open SQLite connection (nullptr while closed).
  sqlite3* Handle() const { return FHandle; }
  /// Opens the connection when needed (datasets opening on a closed connection) and returns it.
  sqlite3* CheckHandle();
  /// Runs Work inside a transaction of its own (a savepoint when one is already open): all of it
  /// is written, or nothing.
  void RunInTransaction(const std::function<void()>& Work, const TComponent* Origin);

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TNotifyEvent GetBeforeConnect() const { return BeforeConnect; }
  void SetBeforeConnect(const TNotifyEvent& Value) { BeforeConnect = Value; }
  TNotifyEvent GetAfterConnect() const { return AfterConnect; }
  void SetAfterConnect(const TNotifyEvent& Value) { AfterConnect = Value; }
  TNotifyEvent GetBeforeDisconnect() const { return BeforeDisconnect; }
  void SetBeforeDisconnect(const TNotifyEvent& Value) { BeforeDisconnect = Value; }
  TNotifyEvent GetAfterDisconnect() const { return AfterDisconnect; }
  void SetAfterDisconnect(const TNotifyEvent& Value) { AfterDisconnect = Value; }

  void Loaded() override;

private:
  friend class TCustomADODataSet;
  void RegisterDataSet(TCustomADODataSet* DataSet);
  void UnregisterDataSet(TCustomADODataSet* DataSet);
  void DoConnect();
  void DoDisconnect();
  void Exec(const String& Sql);

  String FConnectionString;
  TConnectMode FMode = cmUnknown;
  bool FLoginPrompt = true;
  bool FKeepConnection = true;
  bool FStreamedConnected = false;
  bool FJetConverted = false;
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
  explicit TCustomADODataSet(TComponent* AOwner = nullptr);
  ~TCustomADODataSet() override;

  TADOConnection* GetConnection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  TCursorType GetCursorType() const { return FCursorType; }
  void SetCursorType(TCursorType Value);
  TADOLockType GetLockType() const { return FLockType; }
  void SetLockType(TADOLockType Value);
  TCursorLocation GetCursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value);

  /// Field names separated by ';' that order the rows (blanks around the names are ignored).
  String GetIndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& Value);
  /// The master's data source and the master field names (';'-separated) whose values the
  /// detail fields must equal; the detail fields are IndexFieldNames when set, else the same names.
  TDataSource* GetMasterSource() const;
  void SetMasterSource(TDataSource* Value);
  String GetMasterFields() const { return FMasterFields; }
  void SetMasterFields(const String& Value);
  TDataSource* GetDataSource() const override { return GetMasterSource(); }

  /// Reads the rows again from the database, keeping the current record when it still exists.
  void Requery();

  // ---- TDataSet ----
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int Value) override;
  bool IsSequenced() const override { return true; }
  bool GetCanModify() const override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  using TDataSet::GetFieldData;
  using TDataSet::SetFieldData;
  bool GetFieldData(TField* Field, void* Buffer) override;
  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) override;
  TUpdateStatus UpdateStatus() const override;

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  /// The SELECT that reads the rows (tables: every column plus the row id).
  virtual String SelectCommandText() const = 0;
  /// Binds the select's parameters (queries).
  virtual void BindSelectParameters(TSqlStatement& Statement) { (void)Statement; }
  /// The table edits are written to; empty for a read-only result.
  virtual String UpdateTableName() const { return String(); }

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalRefresh() override;
  void InternalHandleException() override;

  TBookmark GetBookmarkData(TRecordBuffer Buffer) override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;

  void InternalPost() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalCancel() override;
  void InternalEdit() override;

  void SetFiltered(bool Value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& Value) override;
  void DoOnNewRecord() override;
  /// Dates are handed over as TDateTime values themselves, so no day value is ever rounded.
  void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) override;

  /// Tells the connection's change of state (closing the connection closes its datasets).
  void ConnectionClosing();
  sqlite3* Database() const;

private:
  friend class TADOConnection;
  struct Row;
  struct RecBuf;

  RecBuf* Rec(TRecordBuffer Buffer) const { return reinterpret_cast<RecBuf*>(Buffer); }
  RecBuf* CurrentRec() const;
  void ReadColumns(TSqlStatement& Statement);
  void LoadRows();
  /// Filters and orders the rows again; the cursor stays on row KeepRowId when it is visible.
  void RebuildView(int KeepRowId);
  int CursorRowId() const;
  bool RowVisible(const Row& R) const;
  void SortView();
  void ReindexView();
  int ViewIndexOf(int RowId) const;
  QList<int> ColumnIndexes(const String& FieldNames) const;
  QList<int> DetailColumns() const;
  void MasterChanged();
  void FillBuffer(RecBuf* Buffer, const Row& R);
  void WriteUpdate(RecBuf* Buffer, Row& R);
  Row* WriteInsert(RecBuf* Buffer);
  bool ReadRowByKey(const Variant& Key, QVector<Variant>& Values);
  Variant RowKey(const Row& R) const;
  String KeyColumnSql() const;
  Variant* FieldSlot(TField* Field) const;
  const Variant* ReadSlot(TField* Field) const;
  void StoreFieldValue(TField* Field, const Variant& Value, const void* NativeBuffer);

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
  explicit TADOTable(TComponent* AOwner = nullptr);

  String GetTableName() const { return FTableName; }
  /// Raises while the table is open.
  void SetTableName(const String& Value);
  bool GetReadOnly() const { return GetLockType() == ltReadOnly; }
  void SetReadOnly(bool Value) { SetLockType(Value ? ltReadOnly : ltOptimistic); }

protected:
  String SelectCommandText() const override;
  String UpdateTableName() const override { return FTableName; }

private:
  String FTableName;
};

// ==== TADOQuery ====

class TADOQuery : public TCustomADODataSet {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* SQL READ GetSQL WRITE SetSQL)
  Q_PROPERTY(bool ParamCheck READ GetParamCheck WRITE SetParamCheck)
  Q_CLASSINFO("default:ParamCheck", "true")

public:
  explicit TADOQuery(TComponent* AOwner = nullptr);
  ~TADOQuery() override;

  TStrings* GetSQL() const;
  void SetSQL(TStrings* Value);
  /// The parameters found in the SQL (":name"); values carried over when the text changes.
  TParams* GetParameters() const { return FParameters; }
  TParams* Parameters() const { return FParameters; }
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  /// Runs the SQL as a command (DELETE, UPDATE, INSERT ...); returns the changed row count.
  int ExecSQL();
  int GetRowsAffected() const { return FRowsAffected; }
  int RowsAffected() const { return FRowsAffected; }

protected:
  String SelectCommandText() const override;
  void BindSelectParameters(TSqlStatement& Statement) override;

private:
  void SQLChanged();
  void BindParameters(TSqlStatement& Statement);
  String TranslatedSQL() const;

  TStringList* FSQL = nullptr;
  TParams* FParameters = nullptr;
  bool FParamCheck = true;
  int FRowsAffected = -1;
};
