// DataDriverEh: the data drivers that fill an in-memory table from another source and write its
// changes back.
//
// TDataDriverEh reads records from a provider dataset and resolves inserted, modified and
// deleted records into it by locating them on key fields; TDataSetDriverEh is its published
// form. The SQL drivers (TCustomSQLDataDriverEh and descendants) work through five SQL commands
// (select, refresh one record, insert, update, delete) or through SQL generated per changed
// record; they execute nothing themselves: a command runs through the registered resolver or,
// when the driver has a data connection, through the command's own Execute. Database-specific
// key retrieval after an insert lives in the TServerSpecOperationsEh strategies. The binding to
// the platform's database layer is unit ADODataDriverEh.
//
// Every step a user may want to replace is an event; each has a virtual Default<Step> that runs
// when the event is not assigned.
//
// Topic files: DataDriverEhDataSet.cpp (the base driver), DataDriverEhSQL.cpp (commands, SQL
// drivers, resolver, design-data registry), DataDriverEhServerSpec.cpp (generated SQL and key
// retrieval).
#pragma once

#include "classes/Component.h"
#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/Params.h"
#include "grid/memtable/DataDriverEhConsts.h"
#include "grid/memtable/MemTableDataEh.h"
#include "ui/EventAccessors.h"

#include <functional>
#include <memory>

// Forward declarations let the commands, strategies and resolver below name the driver classes,
// which are defined later in the file.
class TDataDriverEh;
class TCustomSQLDataDriverEh;
class TBaseSQLDataDriverEh;
class TCustomSQLCommandEh;
class TBaseSQLCommandEh;
class TServerSpecOperationsEh;

// An OnUpdateError handler or DefaultUpdateError picks one of these values through its action
// reference.
enum TUpdateErrorActionEh { ueaBreakAbortEh, ueaBreakRaiseEh, ueaCountinueEh, ueaRetryEh, ueaCountinueSkip };

/// The consumer side of a driver: the in-memory table bound to it.
class IDataDriverConsumerEh {
public:
  // Static, so the identifier can be read without an instance.
  static constexpr const char* IID = "{E390BBF2-666F-43D7-8CC8-1FA2BA8263D1}";
  virtual ~IDataDriverConsumerEh() = default;
  // TDataDriverEh stores the object as given, and GetDataDriverConsumer returns that same pointer.
  virtual void SetDataDriverConsumer(TObject* consumer) = 0;
  virtual TObject* GetDataDriverConsumer() = 0;
};

using TDataDriverBuildDataStructEhEvent = std::function<void(TDataDriverEh* driver, TMTDataStructEh* dataStruct)>;
using TDataDriverProduceDataReaderEhEvent =
    std::function<void(TDataDriverEh* driver, TDataSet*& dataReader, bool& freeOnEof)>;
using TDataDriverAssignFieldValueEhEvent =
    std::function<void(TDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec,
                       int dataFieldIndex, TDataValueVersionEh dataValueVersion, TDataSet* readerDataSet)>;
using TDataDriverReadRecordEhEvent = std::function<void(TDataDriverEh* driver, TMemTableDataEh* memTableData,
                                                        TMemoryRecordEh* memRec, bool& providerEOF)>;
using TDataDriverRecordEhEvent =
    std::function<void(TDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec)>;
using TDataDriverUpdateErrorEhEvent = std::function<void(TDataDriverEh* driver, TMemTableDataEh* memTableData,
                                                         TMemoryRecordEh* memRec, TUpdateErrorActionEh& action)>;

// =============================================================================================
// The base driver

class TDataDriverEh : public TComponent, public IDataDriverConsumerEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TDataDriverEh(TComponent* aOwner = nullptr);
  ~TDataDriverEh() override;

  // The events are plain public std::function members, so they can be set directly or through the
  // accessors below; an empty function counts as unassigned.
  TDataDriverAssignFieldValueEhEvent OnAssignFieldValue;
  TDataDriverBuildDataStructEhEvent OnBuildDataStruct;
  TDataDriverProduceDataReaderEhEvent OnProduceDataReader;
  TDataDriverReadRecordEhEvent OnReadRecord;
  TDataDriverRecordEhEvent OnRefreshRecord;
  TDataDriverUpdateErrorEhEvent OnUpdateError;
  TDataDriverRecordEhEvent OnUpdateRecord;
  // Each macro adds the Get/Set pair named by the Q_PROPERTY lines of TDataSetDriverEh and
  // TSQLDataDriverEh, for example GetOnBuildDataStruct and SetOnBuildDataStruct.
  PUBLISHED_EVENT_ACCESSORS(TDataDriverAssignFieldValueEhEvent, OnAssignFieldValue)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverBuildDataStructEhEvent, OnBuildDataStruct)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverProduceDataReaderEhEvent, OnProduceDataReader)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverReadRecordEhEvent, OnReadRecord)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverRecordEhEvent, OnRefreshRecord)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverUpdateErrorEhEvent, OnUpdateError)
  PUBLISHED_EVENT_ACCESSORS(TDataDriverRecordEhEvent, OnUpdateRecord)

  // ---- reading
  TDataSet* GetDataReader();
  virtual int ReadData(TMemTableDataEh* memTableData, int count);
  // The out pair means the same as a command's cursor and freeOnEof: a dataset to read rows from,
  // and whether it was handed over to be freed.
  virtual void DefaultProduceDataReader(TDataSet*& dataReader, bool& freeOnEof);
  // The record goes into memRec, and providerEOF is the flag through which the step reports the
  // end of the reader; OnReadRecord receives the same flag.
  virtual void DefaultReadRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, bool& providerEOF);
  // dataValueVersion selects which version of the record's value is written, and readerDataSet is
  // the dataset the value is taken from.
  virtual void AssignFieldValue(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, int dataFieldIndex,
                                TDataValueVersionEh dataValueVersion, TDataSet* readerDataSet);
  virtual void DefaultAssignFieldValue(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, int dataFieldIndex,
                                       TDataValueVersionEh dataValueVersion, TDataSet* readerDataSet);
  bool GetProviderEOF() const { return FProviderEOF; }
  // Setting true ends the open read pass. The ADO driver's destructor calls it with true so that a
  // reader which is a query on the connection is freed while that connection is still known.
  void SetProviderEOF(bool value);
  TDataSet* GetCurrentDataReader() const { return FDataReader; }
  bool GetFreeOnEof() const { return FFreeOnEof; }
  virtual void ConsumerClosed(TObject* consumer);

  // ---- structure
  virtual void BuildDataStruct(TMTDataStructEh* dataStruct);
  virtual void DefaultBuildDataStruct(TMTDataStructEh* dataStruct);
  virtual void SetAutoIncFields(TFields* fields, TMTDataStructEh* dataStruct);

  // ---- master/detail parameters
  virtual void SetReaderParamsFromCursor(TDataSet* cursor);
  // Unlike SetReaderParamsFromCursor it answers with a bool. The SQL driver overrides both.
  virtual bool RefreshReaderParamsFromCursor(TDataSet* cursor);

  // ---- resolving
  virtual int ApplyUpdates(TMemTableDataEh* memTableData);
  // The SQL drivers override only DefaultUpdateRecord and DefaultRefreshRecord, so an assigned
  // OnUpdateRecord or OnRefreshRecord still decides for them.
  virtual void UpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec);
  virtual void DefaultUpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec);
  virtual void DefaultUpdateError(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec, TUpdateErrorActionEh& action);
  virtual void RefreshRecord(TMemoryRecordEh* memRec);
  virtual void DefaultRefreshRecord(TMemoryRecordEh* memRec);

  // ---- settings
  String GetKeyFields() const { return FKeyFields; }
  // Stored as given, with no check against the provider's fields.
  void SetKeyFields(const String& value) { FKeyFields = value; }
  TDataSet* GetProviderDataSet() const { return FProviderDataSet; }
  void SetProviderDataSet(TDataSet* value);
  bool GetResolveToDataSet() const { return FResolveToDataSet; }
  void SetResolveToDataSet(bool value) { FResolveToDataSet = value; }

  // ---- IDataDriverConsumerEh
  void SetDataDriverConsumer(TObject* consumer) override { FDataDriverConsumer = consumer; }
  TObject* GetDataDriverConsumer() override { return FDataDriverConsumer; }

protected:
  void Notification(TComponent* aComponent, TOperation operation) override;
  // The key field names for locating in the provider: KeyFields, else all provider fields.
  String ProviderKeyFields() const;

private:
  String FKeyFields;
  TDataSet* FProviderDataSet = nullptr;
  TDataSet* FDataReader = nullptr;
  // Starts true, so before any read the driver reports its provider as at end.
  bool FProviderEOF = true;
  bool FFreeOnEof = false;
  // The initializer matches the "default:ResolveToDataSet" class info of TDataSetDriverEh; the two
  // have to change together.
  bool FResolveToDataSet = true;
  TObject* FDataDriverConsumer = nullptr;
};

// Publishes the base driver's provider settings and events. The constructor adds nothing, so its
// behaviour is exactly TDataDriverEh's.
class TDataSetDriverEh : public TDataDriverEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String KeyFields READ GetKeyFields WRITE SetKeyFields)
  Q_PROPERTY(TDataSet* ProviderDataSet READ GetProviderDataSet WRITE SetProviderDataSet)
  Q_PROPERTY(bool ResolveToDataSet READ GetResolveToDataSet WRITE SetResolveToDataSet)
  Q_PROPERTY(TDataDriverBuildDataStructEhEvent OnBuildDataStruct READ GetOnBuildDataStruct WRITE SetOnBuildDataStruct)
  Q_PROPERTY(TDataDriverProduceDataReaderEhEvent OnProduceDataReader READ GetOnProduceDataReader WRITE
                 SetOnProduceDataReader)
  Q_PROPERTY(TDataDriverAssignFieldValueEhEvent OnAssignFieldValue READ GetOnAssignFieldValue WRITE
                 SetOnAssignFieldValue)
  Q_PROPERTY(TDataDriverReadRecordEhEvent OnReadRecord READ GetOnReadRecord WRITE SetOnReadRecord)
  Q_PROPERTY(TDataDriverRecordEhEvent OnRefreshRecord READ GetOnRefreshRecord WRITE SetOnRefreshRecord)
  Q_PROPERTY(TDataDriverRecordEhEvent OnUpdateRecord READ GetOnUpdateRecord WRITE SetOnUpdateRecord)
  Q_PROPERTY(TDataDriverUpdateErrorEhEvent OnUpdateError READ GetOnUpdateError WRITE SetOnUpdateError)
  Q_CLASSINFO("default:ResolveToDataSet", "true")
public:
  explicit TDataSetDriverEh(TComponent* aOwner = nullptr) : TDataDriverEh(aOwner) {}
};

/// Fills Params from a variant array of name/value pairs (name at even offsets from the array's
/// low bound); parameters missing from Params are created as input-output parameters.
void VarParamsToParams(const Variant& values, TParams* params);

// =============================================================================================
// SQL commands

enum TSQLCommandTypeEh { cthSelectQuery, cthUpdateQuery, cthTable, cthStoredProc };

// Holds the text and type of one of a driver's commands. Its parameter hooks do nothing and
// GetParams is null, so parameter handling starts in TBaseSQLCommandEh.
class TCustomSQLCommandEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS public : explicit TCustomSQLCommandEh(TCustomSQLDataDriverEh* driver);
  ~TCustomSQLCommandEh() override;
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override;

  // IsCommandTypeStored compares the type with this value. If DefaultCommandType() gives
  // cthUpdateQuery and the type is cthUpdateQuery, it answers false and the type is not written.
  virtual TSQLCommandTypeEh DefaultCommandType();
  // Returns the command's own list, not a copy, so editing it edits the command;
  // TADOCommandEh::Execute takes its SQL from this list.
  virtual TStrings* GetCommandText() const { return FCommandText; }
  virtual TSQLCommandTypeEh GetCommandType() const { return FCommandType; }
  virtual void CommandTextChanged();
  virtual void CommandTypeChanged() {}
  virtual void SetCommandText(TStrings* value);
  virtual void SetCommandType(TSQLCommandTypeEh value);
  // Runs the command; Cursor receives a dataset of rows (owned by the caller when FreeOnEof).
  // Returns the number of rows changed, -1 when unknown.
  virtual int Execute(TDataSet*& cursor, bool& freeOnEof);
  // Null in this class. TADOCommandEh::Execute binds parameters only when this is non-null.
  virtual TParams* GetParams() const { return nullptr; }
  virtual void RefreshParams(TMemoryRecordEh*, TDataValueVersionEh) {}
  virtual void SetParams(TParams*) {}
  bool IsCommandTypeStored() { return FCommandType != DefaultCommandType(); }
  // The driver passed to the constructor. TADOCommandEh::Execute casts it to reach the connection.
  TCustomSQLDataDriverEh* GetDriver() const { return FOwner; }

private:
  TCustomSQLDataDriverEh* FOwner;
  TStringList* FCommandText;
  // Starts as cthSelectQuery, whatever the driver's default for this command is.
  TSQLCommandTypeEh FCommandType = cthSelectQuery;
};

using TSQLCommandRefreshParamEhEvent = std::function<void(TBaseSQLCommandEh* command, TMemoryRecordEh* memRec,
                                                          TParam* param, TDataValueVersionEh dataValueVersion)>;

// Adds a parameter list. OnRefreshParam receives one TParam at a time and, when assigned, takes
// the place of DefaultRefreshParam.
class TBaseSQLCommandEh : public TCustomSQLCommandEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TBaseSQLCommandEh(TCustomSQLDataDriverEh* driver);
  ~TBaseSQLCommandEh() override;
  void Assign(TPersistent* source) override;
  void CommandTextChanged() override;
  TParams* GetParams() const override { return FParams; }
  void SetParams(TParams* value) override;
  void RefreshParams(TMemoryRecordEh* memRec, TDataValueVersionEh dataValueVersion) override;
  virtual void DefaultRefreshParam(TMemoryRecordEh* memRec, TParam* param, TDataValueVersionEh dataValueVersion);
  bool GetParamCheck() const { return FParamCheck; }
  // In this class it only stores the flag.
  virtual void SetParamCheck(bool value) { FParamCheck = value; }
  TSQLCommandRefreshParamEhEvent OnRefreshParam;

private:
  TParams* FParams;
  // Starts true, matching the "default:ParamCheck" class info of TSQLCommandEh.
  bool FParamCheck = true;
};

// The published command. TADOCommandEh derives from it, so every command of the ADO driver carries
// Params, ParamCheck, CommandText and CommandType.
class TSQLCommandEh : public TBaseSQLCommandEh {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TParams* Params READ GetParams WRITE SetParams)
      Q_PROPERTY(bool ParamCheck READ GetParamCheck WRITE SetParamCheck)
          Q_PROPERTY(TStrings* CommandText READ GetCommandText WRITE SetCommandText)
              Q_PROPERTY(TSQLCommandTypeEh CommandType READ GetCommandType WRITE SetCommandType)
                  Q_CLASSINFO("default:ParamCheck", "true") public
      : explicit TSQLCommandEh(TCustomSQLDataDriverEh* driver)
      : TBaseSQLCommandEh(driver) {}
  // The command type is written only when it differs from the driver's default for the command.
  Q_INVOKABLE bool IsCommandTypeStored() { return TCustomSQLCommandEh::IsCommandTypeStored(); }
};

// =============================================================================================
// Generated SQL settings

enum TDynaSQLOptionEh { dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh };
using TDynaSQLOptionsEh = TSet<TDynaSQLOptionEh>;

// The settings for SQL generated per changed record. The driver holds one instance, and
// SetDynaSQLParams copies into it with Assign.
class TDynaSQLParamsEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(String KeyFields READ GetKeyFields WRITE SetKeyFields)
      Q_PROPERTY(String UpdateFields READ GetUpdateFields WRITE SetUpdateFields)
          Q_PROPERTY(String UpdateTable READ GetUpdateTable WRITE SetUpdateTable)
              Q_PROPERTY(bool SkipUnchangedFields READ GetSkipUnchangedFields WRITE SetSkipUnchangedFields)
                  Q_CLASSINFO("default:SkipUnchangedFields", "false")
                      Q_PROPERTY(TDynaSQLOptionsEh Options READ GetOptions WRITE SetOptions)
                          Q_CLASSINFO("default:Options", "[]") public
      : explicit TDynaSQLParamsEh(TCustomSQLDataDriverEh* driver)
      : FOwner(driver) {}
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override;
  String GetKeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& value) { FKeyFields = value; }
  String GetUpdateFields() const { return FUpdateFields; }
  void SetUpdateFields(const String& value) { FUpdateFields = value; }
  String GetUpdateTable() const { return FUpdateTable; }
  void SetUpdateTable(const String& value) { FUpdateTable = value; }
  bool GetSkipUnchangedFields() const { return FSkipUnchangedFields; }
  void SetSkipUnchangedFields(bool value) { FSkipUnchangedFields = value; }
  TDynaSQLOptionsEh GetOptions() const { return FOptions; }
  void SetOptions(TDynaSQLOptionsEh value) { FOptions = value; }

private:
  TCustomSQLDataDriverEh* FOwner;
  String FKeyFields;
  String FUpdateFields;
  String FUpdateTable;
  // The initializers match the class-info defaults: false for SkipUnchangedFields and "[]" for
  // Options.
  bool FSkipUnchangedFields = false;
  TDynaSQLOptionsEh FOptions;
};

// =============================================================================================
// Server-specific strategies

class TServerSpecOperationsEh : public TObject {
public:
  // Has no data members and receives the driver in every step, so one strategy object can serve
  // several drivers.
  TServerSpecOperationsEh() = default;
  virtual void GenWhereClause(TCustomSQLDataDriverEh* driver, TStrings* keyFields, TStrings* lines);
  virtual void BuildChangedFieldList(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, TStrings* allFields,
                                     TStrings* changed);
  virtual void UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec);
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                    TCustomSQLCommandEh* command, TDataSet* resultSet);
  virtual void GenerateDynaSQLCommand(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                      TCustomSQLCommandEh* command);

protected:
  // Runs Query on the driver's service command and returns the first column of its first row
  // (Unassigned when it gives no row).
  static Variant QueryValue(TCustomSQLDataDriverEh* driver, const String& query);
  // Takes a setting by name for the driver; the SpecParams list holds entries such as
  // AUTO_INCREMENT_FIELD.
  static String SpecParam(TCustomSQLDataDriverEh* driver, const String& name);
  // Stores Value into the data field FieldName of the record when both exist.
  static void StoreKeyValue(TMemoryRecordEh* memRec, const String& fieldName, const Variant& value);
};

// Sequences: the key of a new record is taken from the sequence before it is written.
class TOracleSpecOperationsEh : public TServerSpecOperationsEh {
public:
  void UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) override;
};
// Generators: a new key before the insert, the generator's value read back after it.
class TInterbaseSpecOperationsEh : public TServerSpecOperationsEh {
public:
  void UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) override;
  void GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                            TDataSet* resultSet) override;
};
// Identity columns: the key the insert got is read back after it.
class TIdentitySpecOperationsEh : public TServerSpecOperationsEh {
public:
  void GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                            TDataSet* resultSet) override;

protected:
  // Each subclass below supplies only this query text; the read-back step is shared in
  // TIdentitySpecOperationsEh.
  virtual String IdentityQuery() const = 0;
};
class TMSSQLSpecOperationsEh : public TIdentitySpecOperationsEh {
protected:
  String IdentityQuery() const override { return QStringLiteral("SELECT @@IDENTITY"); }
};
// Same query text as TMSSQLSpecOperationsEh. TADODataDriverEh owns one of these as its fallback
// strategy.
class TMSAccessSpecOperationsEh : public TIdentitySpecOperationsEh {
protected:
  String IdentityQuery() const override { return QStringLiteral("SELECT @@IDENTITY"); }
};
class TInfromixSpecOperationsEh : public TIdentitySpecOperationsEh {
protected:
  String IdentityQuery() const override {
    return QStringLiteral("select DBINFO(\"sqlca.sqlerrd1\") from systables where tabid=1");
  }
};
// Both add nothing, so they behave exactly as TServerSpecOperationsEh.
class TDB2SpecOperationsEh : public TServerSpecOperationsEh {};
class TSybaseSpecOperationsEh : public TServerSpecOperationsEh {};

// =============================================================================================
// The resolver every SQL driver executes through unless it has a data connection of its own

using TResolverExecuteCommandEhEvent = std::function<int(TCustomSQLDataDriverEh* driver, TCustomSQLCommandEh* command,
                                                         bool& processed, bool& freeOnEof, TDataSet*& cursor)>;
using TResolverGetBackUpdatedValuesEhEvent =
    std::function<void(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, bool& processed, TDataSet* resultSet,
                       TCustomSQLCommandEh* command)>;
using TResolverGetServerSpecOperationsEhEvent = std::function<TServerSpecOperationsEh*(bool& processed)>;
using TResolverUpdateRecordEhEvent = std::function<void(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                                        TMemoryRecordEh* memRec, bool& processed)>;

// Each operation reports through processed whether it did the work. ServerSpecOperations is a
// public pointer that starts null.
class TSQLDataDriverResolver : public TPersistent {
  Q_GADGET PUBLISHED_CLASS public : TServerSpecOperationsEh* ServerSpecOperations = nullptr;
  TResolverExecuteCommandEhEvent OnExecuteCommand;
  TResolverGetBackUpdatedValuesEhEvent OnGetBackUpdatedValues;
  TResolverGetServerSpecOperationsEhEvent OnGetServerSpecOperations;
  TResolverUpdateRecordEhEvent OnUpdateRecord;

  // Same result and out parameters as a command's Execute, with processed added. OnExecuteCommand
  // has the same shape.
  virtual int ExecuteCommand(TCustomSQLDataDriverEh* driver, TCustomSQLCommandEh* command, bool& processed,
                             bool& freeOnEof, TDataSet*& cursor);
  virtual TServerSpecOperationsEh* GetServerSpecOperations(bool& processed);
  virtual void UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData, TMemoryRecordEh* memRec,
                            bool& processed);
  virtual void DefaultUpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                   TMemoryRecordEh* memRec);
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, bool& processed,
                                    TDataSet* resultSet, TCustomSQLCommandEh* command);
  virtual void DefaultGetUpdatedServerValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, bool& processed,
                                             TDataSet* resultSet, TCustomSQLCommandEh* command);
};

/// Installs Resolver (not owned; nullptr for none) and returns the previous one.
TSQLDataDriverResolver* RegisterDefaultSQLDataDriverResolver(TSQLDataDriverResolver* resolver);
// Returns whatever was installed last. This can be nullptr, since
// RegisterDefaultSQLDataDriverResolver accepts it.
TSQLDataDriverResolver* DefaultSQLDataDriverResolver();

// =============================================================================================
// SQL drivers

using TSQLDataDriverExecuteCommandEhEvent = std::function<int(
    TCustomSQLDataDriverEh* driver, TCustomSQLCommandEh* command, TDataSet*& cursor, bool& freeOnEof)>;
using TSQLDataDriverGetBackUpdatedValuesEhEvent = std::function<void(
    TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec, TCustomSQLCommandEh* command, TDataSet* resDataSet)>;
using TSQLDataDriverAssignCommandParamEhEvent =
    std::function<void(TCustomSQLDataDriverEh* driver, TCustomSQLCommandEh* command, TMemoryRecordEh* memRec,
                       TDataValueVersionEh dataValueVersion, TParam* param)>;

// Holds six commands: the five of the file comment, plus the service command that QueryValue runs
// on. The service command has a getter only and is not published.
class TCustomSQLDataDriverEh : public TDataDriverEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TCustomSQLDataDriverEh(TComponent* aOwner = nullptr);
  ~TCustomSQLDataDriverEh() override;

  TSQLDataDriverExecuteCommandEhEvent OnExecuteCommand;
  TSQLDataDriverGetBackUpdatedValuesEhEvent OnGetBackUpdatedValues;
  PUBLISHED_EVENT_ACCESSORS(TSQLDataDriverExecuteCommandEhEvent, OnExecuteCommand)
  PUBLISHED_EVENT_ACCESSORS(TSQLDataDriverGetBackUpdatedValuesEhEvent, OnGetBackUpdatedValues)

  TCustomSQLCommandEh* GetSelectCommand() const { return FSelectCommand; }
  TCustomSQLCommandEh* GetUpdateCommand() const { return FUpdateCommand; }
  TCustomSQLCommandEh* GetInsertCommand() const { return FInsertCommand; }
  TCustomSQLCommandEh* GetDeleteCommand() const { return FDeleteCommand; }
  TCustomSQLCommandEh* GetGetrecCommand() const { return FGetrecCommand; }
  TCustomSQLCommandEh* GetServiceCommand() const { return FServiceCommand; }
  // The setters copy into the existing command with Assign instead of adopting value.
  // CreateCommands must therefore have run first, because the command fields are null before it.
  void SetSelectCommand(TCustomSQLCommandEh* value) { FSelectCommand->Assign(value); }
  void SetUpdateCommand(TCustomSQLCommandEh* value) { FUpdateCommand->Assign(value); }
  void SetInsertCommand(TCustomSQLCommandEh* value) { FInsertCommand->Assign(value); }
  void SetDeleteCommand(TCustomSQLCommandEh* value) { FDeleteCommand->Assign(value); }
  void SetGetrecCommand(TCustomSQLCommandEh* value) { FGetrecCommand->Assign(value); }
  // These read and write the command's own CommandText list, so SelectSQL and the select command's
  // CommandText are one object.
  TStrings* GetSelectSQL() const { return FSelectCommand->GetCommandText(); }
  void SetSelectSQL(TStrings* value) { FSelectCommand->SetCommandText(value); }
  TStrings* GetUpdateSQL() const { return FUpdateCommand->GetCommandText(); }
  void SetUpdateSQL(TStrings* value) { FUpdateCommand->SetCommandText(value); }
  TStrings* GetInsertSQL() const { return FInsertCommand->GetCommandText(); }
  void SetInsertSQL(TStrings* value) { FInsertCommand->SetCommandText(value); }
  TStrings* GetDeleteSQL() const { return FDeleteCommand->GetCommandText(); }
  void SetDeleteSQL(TStrings* value) { FDeleteCommand->SetCommandText(value); }
  TStrings* GetGetrecSQL() const { return FGetrecCommand->GetCommandText(); }
  void SetGetrecSQL(TStrings* value) { FGetrecCommand->SetCommandText(value); }
  TStrings* GetSpecParams() const { return FSpecParams; }
  // Copies the lines, so the caller keeps its own list.
  void SetSpecParams(TStrings* value) { FSpecParams->Assign(value); }
  TDynaSQLParamsEh* GetDynaSQLParams() const { return FDynaSQLParams; }
  void SetDynaSQLParams(TDynaSQLParamsEh* value) { FDynaSQLParams->Assign(value); }
  // Goes through the virtual InternalGetServerSpecOperations, so TADODataDriverEh can supply its
  // identity strategy when none was set.
  TServerSpecOperationsEh* GetServerSpecOperations() const { return InternalGetServerSpecOperations(); }
  // Stores the pointer as given. A non-null value is what TADODataDriverEh's override returns
  // ahead of its own strategy.
  void SetServerSpecOperations(TServerSpecOperationsEh* value) { FServerSpecOperations = value; }

  // TSQLDataDriverEh overrides five of these and TADODataDriverEh all six. CreateCommands calls
  // them.
  virtual TCustomSQLCommandEh* CreateCommand();
  virtual TCustomSQLCommandEh* CreateDeleteCommand();
  virtual TCustomSQLCommandEh* CreateInsertCommand();
  virtual TCustomSQLCommandEh* CreateSelectCommand();
  virtual TCustomSQLCommandEh* CreateGetrecCommand();
  virtual TCustomSQLCommandEh* CreateUpdateCommand();
  virtual TSQLCommandTypeEh GetDefaultCommandTypeFor(TCustomSQLCommandEh* command);
  virtual TServerSpecOperationsEh* InternalGetServerSpecOperations() const { return FServerSpecOperations; }
  virtual void CommandTextChanged(TCustomSQLCommandEh* command);
  virtual void DoUpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec);
  virtual int ExecuteCommand(TCustomSQLCommandEh* command, TDataSet*& cursor, bool& freeOnEof);
  virtual int DefaultExecuteCommand(TCustomSQLCommandEh* command, TDataSet*& cursor, bool& freeOnEof);
  // False here. TADODataDriverEh answers true once a connection is set, which is what lets its
  // commands' own Execute run.
  virtual bool HaveDataConnection() { return false; }
  virtual void GetBackUpdatedValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command, TDataSet* resultSet);
  virtual void DefaultGetUpdatedServerValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                                             TDataSet* resultSet);
  virtual void GenerateDynamicSQLCommand(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command);
  // Parameter filling is the base SQL driver's; this class has no parameters to fill.
  virtual void AssignCommandParam(TCustomSQLCommandEh*, TMemoryRecordEh*, TDataValueVersionEh, TParam*) {}

  // ---- design-time database (the program has no designer; the registry still answers)
  virtual void SetDesignDataBase(TComponent* value);
  virtual TComponent* GetDesignDataBase();
  // A new ownerless driver holding copies of the five commands; the caller owns it.
  virtual TCustomSQLDataDriverEh* CreateDesignCopy();
  virtual void AssignFromDesignDriver(TCustomSQLDataDriverEh* designDriver);

  void DefaultProduceDataReader(TDataSet*& dataReader, bool& freeOnEof) override;
  void DefaultBuildDataStruct(TMTDataStructEh* dataStruct) override;
  void SetAutoIncFields(TFields* fields, TMTDataStructEh* dataStruct) override;
  void SetReaderParamsFromCursor(TDataSet* cursor) override;
  bool RefreshReaderParamsFromCursor(TDataSet* cursor) override;
  void DefaultUpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) override;
  void DefaultRefreshRecord(TMemoryRecordEh* memRec) override;

protected:
  void Notification(TComponent* aComponent, TOperation operation) override;
  // Called once the most derived constructor has run: makes the commands through the virtual
  // Create...Command operations.
  void CreateCommands();

private:
  // A cursor handed back by a command, freed when it was handed over for freeing.
  static void ReleaseCursor(TDataSet*& cursor, bool freeOnEof);
  TCustomSQLCommandEh* FSelectCommand = nullptr;
  TCustomSQLCommandEh* FUpdateCommand = nullptr;
  TCustomSQLCommandEh* FInsertCommand = nullptr;
  TCustomSQLCommandEh* FDeleteCommand = nullptr;
  TCustomSQLCommandEh* FGetrecCommand = nullptr;
  TCustomSQLCommandEh* FServiceCommand = nullptr;
  TStringList* FSpecParams;
  TDynaSQLParamsEh* FDynaSQLParams;
  // Null unless SetServerSpecOperations stored a value.
  TServerSpecOperationsEh* FServerSpecOperations = nullptr;
  TComponent* FDesignDataBase = nullptr;
};

/// Makes the design-time database of a driver (sets it with SetDesignDataBase).
using TDesignDataBuilderProcEh = void (*)(TCustomSQLDataDriverEh* driver);
/// Registers Proc for DriverClass, replacing an earlier procedure of that class.
void RegisterDesignDataBuilderProcEh(const QMetaObject* driverClass, TDesignDataBuilderProcEh proc);
// Lookups walk up the class chain. With only TCustomSQLDataDriverEh registered, the lookup for
// TADODataDriverEh finds it three steps up, through TSQLDataDriverEh and TBaseSQLDataDriverEh.
// Registering TSQLDataDriverEh as well would win at one step.
void UnregisterDesignDataBuilderProcEh(const QMetaObject* driverClass);
/// The procedure of the registered class that DriverClass inherits from in the fewest steps.
TDesignDataBuilderProcEh GetDesignDataBuilderProcEh(const QMetaObject* driverClass);

// Adds parameter filling. AssignCommandParam is overridden here, and OnAssignCommandParam takes
// the place of DefaultAssignCommandParam when assigned.
class TBaseSQLDataDriverEh : public TCustomSQLDataDriverEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TBaseSQLDataDriverEh(TComponent* aOwner = nullptr);
  TSQLDataDriverAssignCommandParamEhEvent OnAssignCommandParam;
  PUBLISHED_EVENT_ACCESSORS(TSQLDataDriverAssignCommandParamEhEvent, OnAssignCommandParam)
  TCustomSQLCommandEh* CreateCommand() override;
  void AssignCommandParam(TCustomSQLCommandEh* command, TMemoryRecordEh* memRec, TDataValueVersionEh dataValueVersion,
                          TParam* param) override;
  virtual void DefaultAssignCommandParam(TCustomSQLCommandEh* command, TMemoryRecordEh* memRec,
                                         TDataValueVersionEh dataValueVersion, TParam* param);
  void DefaultGetUpdatedServerValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                                     TDataSet* resultSet) override;
};

/// The published SQL driver. Each xxxSQL property is its command's CommandText under a second
/// name: the same list, read and set through the command and written to a form only as the
/// command's CommandText.
class TSQLDataDriverEh : public TBaseSQLDataDriverEh {
  // TADODataDriverEh derives from this class and overrides its factories again.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TCustomSQLCommandEh* SelectCommand READ GetSelectCommand WRITE SetSelectCommand)
  Q_PROPERTY(TStrings* SelectSQL READ GetSelectSQL WRITE SetSelectSQL STORED false)
  Q_PROPERTY(TCustomSQLCommandEh* UpdateCommand READ GetUpdateCommand WRITE SetUpdateCommand)
  Q_PROPERTY(TStrings* UpdateSQL READ GetUpdateSQL WRITE SetUpdateSQL STORED false)
  Q_PROPERTY(TCustomSQLCommandEh* InsertCommand READ GetInsertCommand WRITE SetInsertCommand)
  Q_PROPERTY(TStrings* InsertSQL READ GetInsertSQL WRITE SetInsertSQL STORED false)
  Q_PROPERTY(TCustomSQLCommandEh* DeleteCommand READ GetDeleteCommand WRITE SetDeleteCommand)
  Q_PROPERTY(TStrings* DeleteSQL READ GetDeleteSQL WRITE SetDeleteSQL STORED false)
  Q_PROPERTY(TCustomSQLCommandEh* GetrecCommand READ GetGetrecCommand WRITE SetGetrecCommand)
  Q_PROPERTY(TStrings* GetrecSQL READ GetGetrecSQL WRITE SetGetrecSQL STORED false)
  Q_PROPERTY(TDynaSQLParamsEh* DynaSQLParams READ GetDynaSQLParams WRITE SetDynaSQLParams)
  Q_PROPERTY(String KeyFields READ GetKeyFields WRITE SetKeyFields)
  Q_PROPERTY(TDataSet* ProviderDataSet READ GetProviderDataSet WRITE SetProviderDataSet)
  Q_PROPERTY(TStrings* SpecParams READ GetSpecParams WRITE SetSpecParams)
  Q_PROPERTY(TSQLDataDriverAssignCommandParamEhEvent OnAssignCommandParam READ GetOnAssignCommandParam WRITE
                 SetOnAssignCommandParam)
  Q_PROPERTY(TDataDriverAssignFieldValueEhEvent OnAssignFieldValue READ GetOnAssignFieldValue WRITE
                 SetOnAssignFieldValue)
  Q_PROPERTY(TDataDriverBuildDataStructEhEvent OnBuildDataStruct READ GetOnBuildDataStruct WRITE SetOnBuildDataStruct)
  Q_PROPERTY(TSQLDataDriverExecuteCommandEhEvent OnExecuteCommand READ GetOnExecuteCommand WRITE SetOnExecuteCommand)
  Q_PROPERTY(TSQLDataDriverGetBackUpdatedValuesEhEvent OnGetBackUpdatedValues READ GetOnGetBackUpdatedValues WRITE
                 SetOnGetBackUpdatedValues)
  Q_PROPERTY(TDataDriverProduceDataReaderEhEvent OnProduceDataReader READ GetOnProduceDataReader WRITE
                 SetOnProduceDataReader)
  Q_PROPERTY(TDataDriverReadRecordEhEvent OnReadRecord READ GetOnReadRecord WRITE SetOnReadRecord)
  Q_PROPERTY(TDataDriverRecordEhEvent OnRefreshRecord READ GetOnRefreshRecord WRITE SetOnRefreshRecord)
  Q_PROPERTY(TDataDriverUpdateErrorEhEvent OnUpdateError READ GetOnUpdateError WRITE SetOnUpdateError)
  Q_PROPERTY(TDataDriverRecordEhEvent OnUpdateRecord READ GetOnUpdateRecord WRITE SetOnUpdateRecord)
public:
  explicit TSQLDataDriverEh(TComponent* aOwner = nullptr);
  TCustomSQLCommandEh* CreateDeleteCommand() override;
  TCustomSQLCommandEh* CreateInsertCommand() override;
  TCustomSQLCommandEh* CreateSelectCommand() override;
  TCustomSQLCommandEh* CreateGetrecCommand() override;
  TCustomSQLCommandEh* CreateUpdateCommand() override;
};

// RegisterADODataDriverEhClasses calls this before registering its own class.
void RegisterDataDriverEhClasses();
