// DataDriverEh, SQL topic: the SQL commands with their parameters, the SQL drivers that read,
// refresh and write records through them, and the resolver that executes commands for drivers
// without a data connection of their own.
#include "grid/memtable/DataDriverEh.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

using namespace DataDriverEhConsts;

namespace {

// Function-local static, so the resolver is built on the first call, lives until program exit, and
// every call returns the same address.
TSQLDataDriverResolver* GResolver() {
  // The resolver registered at start-up; a binding may install its own.
  static TSQLDataDriverResolver defaultResolver;
  return &defaultResolver;
}

// Returns a reference to the slot, so an assignment through it changes what every later
// DefaultSQLDataDriverResolver call returns; the slot starts at the built-in resolver.
TSQLDataDriverResolver*& CurrentResolver() {
  static TSQLDataDriverResolver* current = GResolver();
  return current;
}

// Shared fallback used by GenerateDynamicSQLCommand when neither the driver nor the current
// resolver supplies an operations object.
TServerSpecOperationsEh* DefaultServerSpecOperations() {
  static TServerSpecOperationsEh operations;
  return &operations;
}

}  // namespace

// Returns the resolver it replaces so a caller can put it back. After a null is registered,
// TCustomSQLCommandEh::Execute returns -1 and so does DefaultExecuteCommand, on either of its
// branches.
TSQLDataDriverResolver* RegisterDefaultSQLDataDriverResolver(TSQLDataDriverResolver* resolver) {
  TSQLDataDriverResolver* previous = CurrentResolver();
  CurrentResolver() = resolver;
  return previous;
}

TSQLDataDriverResolver* DefaultSQLDataDriverResolver() { return CurrentResolver(); }

// ---------------------------------------------------------------------------------------------
// Commands

TCustomSQLCommandEh::TCustomSQLCommandEh(TCustomSQLDataDriverEh* driver) : FOwner(driver) {
  // The command owns this list and deletes it in its destructor.
  FCommandText = new TStringList();
  // Every edit to the text, including an Assign through SetCommandText, reaches the virtual
  // CommandTextChanged, so TBaseSQLCommandEh can reparse its parameters.
  FCommandText->OnChange = [this](TObject*) { CommandTextChanged(); };
}

TCustomSQLCommandEh::~TCustomSQLCommandEh() { delete FCommandText; }

TPersistent* TCustomSQLCommandEh::GetOwner() const { return FOwner; }

// Only text and type are copied, text first. A source that is not a command is ignored without
// error.
void TCustomSQLCommandEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TCustomSQLCommandEh*>(source);
  if (!src) return;
  SetCommandText(src->GetCommandText());
  SetCommandType(src->GetCommandType());
}

// With no owning driver the default is a select query.
TSQLCommandTypeEh TCustomSQLCommandEh::DefaultCommandType() {
  return FOwner ? FOwner->GetDefaultCommandTypeFor(this) : cthSelectQuery;
}

// The driver reacts only when this is its select command.
void TCustomSQLCommandEh::CommandTextChanged() {
  if (FOwner) FOwner->CommandTextChanged(this);
}

void TCustomSQLCommandEh::SetCommandText(TStrings* value) { FCommandText->Assign(value); }

// An equal value returns early, so CommandTypeChanged fires only on a real change.
void TCustomSQLCommandEh::SetCommandType(TSQLCommandTypeEh value) {
  if (value == FCommandType) return;
  FCommandType = value;
  CommandTypeChanged();
}

// The cursor is reset first, so the caller gets null when no resolver exists. The resolver's
// processed flag is dropped here: the result is whatever the resolver returns, which is -1 from
// its default branch when no handler takes the command.
int TCustomSQLCommandEh::Execute(TDataSet*& cursor, bool& freeOnEof) {
  cursor = nullptr;
  TSQLDataDriverResolver* resolver = DefaultSQLDataDriverResolver();
  if (!resolver) return -1;
  bool processed = false;
  return resolver->ExecuteCommand(FOwner, this, processed, freeOnEof, cursor);
}

TBaseSQLCommandEh::TBaseSQLCommandEh(TCustomSQLDataDriverEh* driver) : TCustomSQLCommandEh(driver) {
  // The command owns its parameter list and deletes it in the destructor.
  FParams = new TParams(this);
}

TBaseSQLCommandEh::~TBaseSQLCommandEh() { delete FParams; }

// The base Assign sets the text first, which may reparse the parameters using this command's
// current FParamCheck. The source's parameters are assigned afterwards, so its values end up in
// the list.
void TBaseSQLCommandEh::Assign(TPersistent* source) {
  TCustomSQLCommandEh::Assign(source);
  if (auto* src = dynamic_cast<TBaseSQLCommandEh*>(source)) {
    FParamCheck = src->FParamCheck;
    FParams->Assign(src->FParams);
  }
}

void TBaseSQLCommandEh::SetParams(TParams* value) { FParams->Assign(value); }

// No reparse happens while the driver is loading (csReading), nor at run time with FParamCheck
// off. For example, with ParamCheck false outside design time, the parameter list stays exactly as
// it was.
void TBaseSQLCommandEh::CommandTextChanged() {
  TCustomSQLCommandEh::CommandTextChanged();
  TCustomSQLDataDriverEh* driver = GetDriver();
  const bool reading = driver && driver->InState(csReading);
  const bool designing = driver && driver->InState(csDesigning);
  if (reading || !(FParamCheck || designing)) return;
  // The new list keeps the values of the parameters it shares with the old one.
  TParams fresh(this);
  // Builds a parameter list from the new text into a temporary list, so the old list still exists
  // to copy values from.
  fresh.ParseSQL(GetCommandText()->GetText(), true);
  fresh.AssignValues(FParams);
  FParams->Assign(&fresh);
}

// Each parameter goes through OnRefreshParam when it is set, and otherwise through the driver.
// Callers choose the version: DoUpdateRecord passes dvvValueEh, and DefaultRefreshRecord passes
// dvvOldestValue.
void TBaseSQLCommandEh::RefreshParams(TMemoryRecordEh* memRec, TDataValueVersionEh dataValueVersion) {
  for (int i = 0; i < FParams->GetCount(); i++) {
    TParam* p = FParams->Items(i);
    if (OnRefreshParam)
      OnRefreshParam(this, memRec, p, dataValueVersion);
    else
      DefaultRefreshParam(memRec, p, dataValueVersion);
  }
}

void TBaseSQLCommandEh::DefaultRefreshParam(TMemoryRecordEh* memRec, TParam* param,
                                            TDataValueVersionEh dataValueVersion) {
  // Without a driver the parameter is left as it was.
  if (TCustomSQLDataDriverEh* driver = GetDriver()) driver->AssignCommandParam(this, memRec, dataValueVersion, param);
}

// ---------------------------------------------------------------------------------------------
// Generated SQL settings

TPersistent* TDynaSQLParamsEh::GetOwner() const { return FOwner; }

// A source of any other class goes to TPersistent::Assign.
void TDynaSQLParamsEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TDynaSQLParamsEh*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  FKeyFields = src->FKeyFields;
  FUpdateFields = src->FUpdateFields;
  FUpdateTable = src->FUpdateTable;
  FSkipUnchangedFields = src->FSkipUnchangedFields;
  FOptions = src->FOptions;
}

// ---------------------------------------------------------------------------------------------
// Resolver

int TSQLDataDriverResolver::ExecuteCommand(TCustomSQLDataDriverEh* driver, TCustomSQLCommandEh* command,
                                           bool& processed, bool& freeOnEof, TDataSet*& cursor) {
  // A handler's result and processed flag are passed through untouched. Without a handler the
  // command is reported unprocessed with -1, which sends DefaultExecuteCommand on to
  // command->Execute.
  if (OnExecuteCommand) return OnExecuteCommand(driver, command, processed, freeOnEof, cursor);
  processed = false;
  return -1;
}

// Without a handler, processed tells whether an operations object is set.
TServerSpecOperationsEh* TSQLDataDriverResolver::GetServerSpecOperations(bool& processed) {
  if (OnGetServerSpecOperations) return OnGetServerSpecOperations(processed);
  processed = ServerSpecOperations != nullptr;
  return ServerSpecOperations;
}

// A handler takes over by setting processed; otherwise the default runs. On return processed is
// always true.
void TSQLDataDriverResolver::UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                          TMemoryRecordEh* memRec, bool& processed) {
  if (OnUpdateRecord) OnUpdateRecord(driver, memTableData, memRec, processed);
  if (processed) return;
  DefaultUpdateRecord(driver, memTableData, memRec);
  processed = true;
}

void TSQLDataDriverResolver::DefaultUpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                                 TMemoryRecordEh* memRec) {
  // Priority is the resolver's operations, then the driver's, then the driver's own
  // DoUpdateRecord. The base TServerSpecOperationsEh::UpdateRecord also ends in DoUpdateRecord.
  if (ServerSpecOperations)
    ServerSpecOperations->UpdateRecord(driver, memTableData, memRec);
  else if (TServerSpecOperationsEh* ops = driver->GetServerSpecOperations())
    ops->UpdateRecord(driver, memTableData, memRec);
  else
    driver->DoUpdateRecord(memTableData, memRec);
}

void TSQLDataDriverResolver::GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                                  bool& processed, TDataSet* resultSet, TCustomSQLCommandEh* command) {
  // A handler replaces the default entirely, including the processed flag.
  if (OnGetBackUpdatedValues)
    OnGetBackUpdatedValues(driver, memRec, processed, resultSet, command);
  else
    DefaultGetUpdatedServerValues(driver, memRec, processed, resultSet, command);
}

void TSQLDataDriverResolver::DefaultGetUpdatedServerValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                                           bool& processed, TDataSet* resultSet,
                                                           TCustomSQLCommandEh* command) {
  // The resolver's operations take precedence over the driver's. With neither, processed is left
  // as the caller set it.
  TServerSpecOperationsEh* ops = ServerSpecOperations ? ServerSpecOperations : driver->GetServerSpecOperations();
  if (!ops) return;
  ops->GetBackUpdatedValues(driver, memRec, command, resultSet);
  processed = true;
}

// ---------------------------------------------------------------------------------------------
// SQL drivers

TCustomSQLDataDriverEh::TCustomSQLDataDriverEh(TComponent* aOwner) : TDataDriverEh(aOwner) {
  // The driver owns the spec parameter list and the generated-SQL settings, and deletes both in
  // its destructor.
  FSpecParams = new TStringList();
  FDynaSQLParams = new TDynaSQLParamsEh(this);
  // Records are written through the commands rather than through a dataset. DoUpdateRecord and
  // DefaultRefreshRecord test this flag.
  SetResolveToDataSet(false);
  // A virtual call inside a constructor resolves to this class, so base commands are made here.
  CreateCommands();
}

TCustomSQLDataDriverEh::~TCustomSQLDataDriverEh() {
  delete FSelectCommand;
  delete FUpdateCommand;
  delete FInsertCommand;
  delete FDeleteCommand;
  delete FGetrecCommand;
  delete FServiceCommand;
  delete FSpecParams;
  delete FDynaSQLParams;
}

void TCustomSQLDataDriverEh::CreateCommands() {
  // Constructors of derived drivers call this again, so that the commands are of their kinds.
  auto remake = [this](TCustomSQLCommandEh*& slot, TCustomSQLCommandEh* made) {
    // The old command is deleted before its replacement is stored. The slot is set before
    // SetCommandType, so GetDefaultCommandTypeFor finds the command in its slot; for example, the
    // update slot gets cthUpdateQuery.
    delete slot;
    slot = nullptr;
    slot = made;
    slot->SetCommandType(GetDefaultCommandTypeFor(slot));
  };
  remake(FSelectCommand, CreateSelectCommand());
  remake(FUpdateCommand, CreateUpdateCommand());
  remake(FInsertCommand, CreateInsertCommand());
  remake(FDeleteCommand, CreateDeleteCommand());
  remake(FGetrecCommand, CreateGetrecCommand());
  // The service command is not given a default type here; it keeps whatever its constructor set.
  delete FServiceCommand;
  FServiceCommand = CreateCommand();
}

// Each factory makes a plain command owned by this driver. Derived drivers override them to make
// richer kinds.
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateCommand() { return new TCustomSQLCommandEh(this); }
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateDeleteCommand() { return new TCustomSQLCommandEh(this); }
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateInsertCommand() { return new TCustomSQLCommandEh(this); }
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateSelectCommand() { return new TCustomSQLCommandEh(this); }
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateGetrecCommand() { return new TCustomSQLCommandEh(this); }
TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateUpdateCommand() { return new TCustomSQLCommandEh(this); }

// The service command, or any command not held in a slot, falls through to select query.
TSQLCommandTypeEh TCustomSQLDataDriverEh::GetDefaultCommandTypeFor(TCustomSQLCommandEh* command) {
  // While the commands are being made, the slot is filled after this call: compare by slot
  // when it is set, else the select and refresh commands are the ones made first and last.
  if (command == FSelectCommand || command == FGetrecCommand) return cthSelectQuery;
  if (command == FUpdateCommand || command == FInsertCommand || command == FDeleteCommand) return cthUpdateQuery;
  return cthSelectQuery;
}

// Only a change to the select text is announced, as dePropertyChange to the consumer, and only
// when the consumer is a dataset.
void TCustomSQLDataDriverEh::CommandTextChanged(TCustomSQLCommandEh* command) {
  if (command != FSelectCommand) return;
  if (auto* consumer = dynamic_cast<TDataSet*>(GetDataDriverConsumer())) consumer->DataEvent(dePropertyChange, 0);
}

// The cursor is deleted only when freeOnEof hands it to the caller. The pointer is cleared in both
// cases.
void TCustomSQLDataDriverEh::ReleaseCursor(TDataSet*& cursor, bool freeOnEof) {
  if (cursor && freeOnEof) delete cursor;
  cursor = nullptr;
}

// A handler replaces the default execution and supplies the row count.
int TCustomSQLDataDriverEh::ExecuteCommand(TCustomSQLCommandEh* command, TDataSet*& cursor, bool& freeOnEof) {
  if (OnExecuteCommand) return OnExecuteCommand(this, command, cursor, freeOnEof);
  return DefaultExecuteCommand(command, cursor, freeOnEof);
}

// With a data connection the command runs itself. Otherwise the resolver gets the first try; when
// it leaves processed false, command->Execute hands the command to the same resolver once more and
// returns its result.
int TCustomSQLDataDriverEh::DefaultExecuteCommand(TCustomSQLCommandEh* command, TDataSet*& cursor, bool& freeOnEof) {
  if (HaveDataConnection()) return command->Execute(cursor, freeOnEof);
  TSQLDataDriverResolver* resolver = DefaultSQLDataDriverResolver();
  if (!resolver) return -1;
  bool processed = false;
  const int result = resolver->ExecuteCommand(this, command, processed, freeOnEof, cursor);
  if (processed) return result;
  return command->Execute(cursor, freeOnEof);
}

// A provider dataset takes precedence. Otherwise the select command produces the reader, which is
// opened here if inactive.
void TCustomSQLDataDriverEh::DefaultProduceDataReader(TDataSet*& dataReader, bool& freeOnEof) {
  if (GetProviderDataSet()) {
    TDataDriverEh::DefaultProduceDataReader(dataReader, freeOnEof);
    return;
  }
  ExecuteCommand(FSelectCommand, dataReader, freeOnEof);
  if (dataReader && !dataReader->GetActive()) dataReader->Open();
}

// An active reader or a provider dataset already describes the fields. Otherwise the select
// command is run only to read its field layout, and the cursor is closed afterwards.
void TCustomSQLDataDriverEh::DefaultBuildDataStruct(TMTDataStructEh* dataStruct) {
  if ((GetCurrentDataReader() && GetCurrentDataReader()->GetActive()) || GetProviderDataSet()) {
    TDataDriverEh::DefaultBuildDataStruct(dataStruct);
    return;
  }
  TDataSet* cursor = nullptr;
  bool freeOnEof = false;
  ExecuteCommand(FSelectCommand, cursor, freeOnEof);
  // Raised before the guard exists, when there is no cursor to release.
  if (!cursor) throw Exception(QString::fromLatin1(SSelectCommandNoDataSet));
  // The guard releases the cursor even if building the structure throws.
  auto release = Finally([&] { ReleaseCursor(cursor, freeOnEof); });
  cursor->Open();
  dataStruct->BuildStructFromFields(cursor->GetFields());
  SetAutoIncFields(cursor->GetFields(), dataStruct);
  cursor->Close();
}

// The field is named by the AUTO_INCREMENT_FIELD line in the spec parameters, for example
// AUTO_INCREMENT_FIELD=ID. A missing name, an unknown field, or a non-numeric field leaves the
// structure unchanged.
void TCustomSQLDataDriverEh::SetAutoIncFields(TFields*, TMTDataStructEh* dataStruct) {
  const String name = FSpecParams->GetValue(QStringLiteral("AUTO_INCREMENT_FIELD"));
  if (name.isEmpty()) return;
  TMTDataFieldEh* f = dataStruct->FindField(name);
  if (auto* numeric = dynamic_cast<TMTNumericDataFieldEh*>(f)) numeric->SetAutoIncrement(true);
}

// Each select parameter takes the value of the cursor field with the same name, then is marked
// unbound.
void TCustomSQLDataDriverEh::SetReaderParamsFromCursor(TDataSet* cursor) {
  if (GetProviderDataSet()) {
    TDataDriverEh::SetReaderParamsFromCursor(cursor);
    return;
  }
  TParams* params = FSelectCommand->GetParams();
  if (!params) return;
  // Field definitions are refreshed before any field is looked up by name.
  cursor->GetFieldDefs()->Update();
  for (int i = 0; i < params->GetCount(); i++) {
    TParam* p = params->Items(i);
    p->SetValue(cursor->FieldByName(p->GetName())->GetAsVariant());
    p->SetBound(false);
  }
}

// Returns true at the first parameter whose same-named cursor field holds a different value. For
// example, parameter DEPT=10 against field DEPT=20 gives true. Parameters with no matching field
// are skipped.
bool TCustomSQLDataDriverEh::RefreshReaderParamsFromCursor(TDataSet* cursor) {
  if (GetProviderDataSet()) return TDataDriverEh::RefreshReaderParamsFromCursor(cursor);
  TParams* params = FSelectCommand->GetParams();
  if (!params) return false;
  for (int i = 0; i < params->GetCount(); i++) {
    TParam* p = params->Items(i);
    TField* f = cursor->FindField(p->GetName());
    if (f && !VarEquals(p->GetValue(), f->GetAsVariant())) return true;
  }
  return false;
}

// Because the resolver always leaves processed true, the fallback below runs only when no resolver
// is registered.
void TCustomSQLDataDriverEh::DefaultUpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) {
  if (TSQLDataDriverResolver* resolver = DefaultSQLDataDriverResolver()) {
    bool processed = false;
    resolver->UpdateRecord(this, memTableData, memRec, processed);
    if (processed) return;
  }
  if (TServerSpecOperationsEh* ops = GetServerSpecOperations())
    ops->UpdateRecord(this, memTableData, memRec);
  else
    DoUpdateRecord(memTableData, memRec);
}

// Chooses the command from the record's status. A status whose dynamic option is set gets SQL
// generated into the service command. For example, usModified with dsoDynamicSQLUpdateEh skips
// FUpdateCommand.
void TCustomSQLDataDriverEh::DoUpdateRecord(TMemTableDataEh* memTableData, TMemoryRecordEh* memRec) {
  if (GetResolveToDataSet()) {
    TDataDriverEh::DefaultUpdateRecord(memTableData, memRec);
    return;
  }
  const TUpdateStatus status = memRec->GetUpdateStatus();
  const TDynaSQLOptionsEh options = FDynaSQLParams->GetOptions();
  TCustomSQLCommandEh* command = nullptr;
  const bool dynamic = (status == usModified && options.Contains(dsoDynamicSQLUpdateEh)) ||
                       (status == usInserted && options.Contains(dsoDynamicSQLInsertEh)) ||
                       (status == usDeleted && options.Contains(dsoDynamicSQLDeleteEh));
  if (dynamic) {
    GenerateDynamicSQLCommand(memRec, FServiceCommand);
    // Empty generated text, such as an update with no changed fields, leaves command null, so
    // nothing is written.
    if (FServiceCommand->GetCommandText()->GetCount() > 0) command = FServiceCommand;
  } else if (status == usModified) {
    command = FUpdateCommand;
  } else if (status == usInserted) {
    command = FInsertCommand;
  } else if (status == usDeleted) {
    command = FDeleteCommand;
  }
  // An unchanged record, or empty generated text, ends here without executing anything.
  if (!command) return;
  // Parameters take current values. Names prefixed OLD_ get the oldest value when
  // DefaultAssignCommandParam handles them.
  command->RefreshParams(memRec, dvvValueEh);
  TDataSet* cursor = nullptr;
  bool freeOnEof = false;
  const int rows = ExecuteCommand(command, cursor, freeOnEof);
  // The guard releases the cursor even when DatabaseError raises.
  auto release = Finally([&] { ReleaseCursor(cursor, freeOnEof); });
  // A statement that reached no row did not write the record: its key is gone or was changed
  // by someone else. That is an update error, not a change to accept as applied.
  if (rows == 0 && (status == usModified || status == usDeleted))
    DatabaseError(QString::fromLatin1(SRecordNotFoundForUpdate), this);
  // Server-computed values flow back into the record only after a write that did not raise.
  GetBackUpdatedValues(memRec, command, cursor);
}

// The refresh command's parameters are filled from the oldest values, so the key matches the row
// as the server last stored it. Every field of the structure is then reloaded as its oldest value
// from the cursor.
void TCustomSQLDataDriverEh::DefaultRefreshRecord(TMemoryRecordEh* memRec) {
  if (GetResolveToDataSet()) {
    TDataDriverEh::DefaultRefreshRecord(memRec);
    return;
  }
  FGetrecCommand->RefreshParams(memRec, dvvOldestValue);
  TDataSet* cursor = nullptr;
  bool freeOnEof = false;
  ExecuteCommand(FGetrecCommand, cursor, freeOnEof);
  auto release = Finally([&] { ReleaseCursor(cursor, freeOnEof); });
  if (cursor && !cursor->GetActive()) cursor->Open();
  // A missing or empty cursor means the row is gone, and this raises.
  if (!cursor || cursor->IsEmpty()) throw Exception(QString::fromLatin1(SNoFreshRecord));
  TMTDataStructEh* s = memRec->GetDataStruct();
  for (int i = 0; i < s->GetCount(); i++)
    AssignFieldValue(memRec->RecordsList()->MemTableData(), memRec, i, dvvOldestValue, cursor);
}

// A handler replaces the default entirely.
void TCustomSQLDataDriverEh::GetBackUpdatedValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                                                  TDataSet* resultSet) {
  if (OnGetBackUpdatedValues)
    OnGetBackUpdatedValues(this, memRec, command, resultSet);
  else
    DefaultGetUpdatedServerValues(memRec, command, resultSet);
}

// The resolver goes first. The driver's own operations run only when the resolver reports it did
// not process the values.
void TCustomSQLDataDriverEh::DefaultGetUpdatedServerValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                                                           TDataSet* resultSet) {
  bool processed = false;
  if (TSQLDataDriverResolver* resolver = DefaultSQLDataDriverResolver())
    resolver->GetBackUpdatedValues(this, memRec, processed, resultSet, command);
  if (!processed)
    if (TServerSpecOperationsEh* ops = GetServerSpecOperations())
      ops->GetBackUpdatedValues(this, memRec, command, resultSet);
}

// Operations come from the driver, then the resolver, then the shared fallback. One of them always
// writes the command text.
void TCustomSQLDataDriverEh::GenerateDynamicSQLCommand(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command) {
  if (TServerSpecOperationsEh* ops = GetServerSpecOperations()) {
    ops->GenerateDynaSQLCommand(this, memRec, command);
    return;
  }
  TSQLDataDriverResolver* resolver = DefaultSQLDataDriverResolver();
  if (resolver && resolver->ServerSpecOperations) {
    resolver->ServerSpecOperations->GenerateDynaSQLCommand(this, memRec, command);
    return;
  }
  DefaultServerSpecOperations()->GenerateDynaSQLCommand(this, memRec, command);
}

// ---------------------------------------------------------------------------------------------

TBaseSQLDataDriverEh::TBaseSQLDataDriverEh(TComponent* aOwner) : TCustomSQLDataDriverEh(aOwner) { CreateCommands(); }

// Only the service command becomes a parameter-aware command at this level.
TCustomSQLCommandEh* TBaseSQLDataDriverEh::CreateCommand() { return new TBaseSQLCommandEh(this); }

void TBaseSQLDataDriverEh::AssignCommandParam(TCustomSQLCommandEh* command, TMemoryRecordEh* memRec,
                                              TDataValueVersionEh dataValueVersion, TParam* param) {
  if (OnAssignCommandParam)
    OnAssignCommandParam(this, command, memRec, dataValueVersion, param);
  else
    DefaultAssignCommandParam(command, memRec, dataValueVersion, param);
}

// A parameter name matches a field directly, or after an OLD_ prefix matched in any case, which
// switches to the oldest value. For example, OLD_ID reads field ID at dvvOldestValue. A name that
// matches neither leaves the parameter untouched.
void TBaseSQLDataDriverEh::DefaultAssignCommandParam(TCustomSQLCommandEh* command, TMemoryRecordEh* memRec,
                                                     TDataValueVersionEh dataValueVersion, TParam* param) {
  auto* base = dynamic_cast<TBaseSQLCommandEh*>(command);
  const bool paramCheck = base && base->GetParamCheck();
  TMTDataStructEh* s = memRec->GetDataStruct();
  const String name = param->GetName();
  TDataValueVersionEh version = dataValueVersion;
  int index = s->FieldIndex(name);
  if (index < 0 && name.left(4).toUpper() == QLatin1String("OLD_")) {
    index = s->FieldIndex(name.mid(4, 255));
    version = dvvOldestValue;
  }
  if (index < 0) return;
  // With ParamCheck on, the parameter's data type follows the field's.
  if (paramCheck) param->SetDataType(s->GetDataField(index)->GetDataType());
  param->SetValue(memRec->GetDataValue(index, version));
}

// Runs the inherited server step first, then copies output, input/output and result parameters
// into same-named fields, then the result set's current row. Each later step overwrites the
// earlier ones for the same field.
void TBaseSQLDataDriverEh::DefaultGetUpdatedServerValues(TMemoryRecordEh* memRec, TCustomSQLCommandEh* command,
                                                         TDataSet* resultSet) {
  TCustomSQLDataDriverEh::DefaultGetUpdatedServerValues(memRec, command, resultSet);
  TMTDataStructEh* s = memRec->GetDataStruct();
  if (TParams* params = command->GetParams()) {
    for (int i = 0; i < params->GetCount(); i++) {
      TParam* p = params->Items(i);
      const TParamType kind = p->GetParamType();
      if (kind != ptOutput && kind != ptInputOutput && kind != ptResult) continue;
      const int index = s->FieldIndex(p->GetName());
      if (index >= 0) memRec->SetDataValue(index, dvvValueEh, p->GetValue());
    }
  }
  if (!resultSet) return;
  if (!resultSet->GetActive()) resultSet->Open();
  // Only the current row of the result set is read.
  if (resultSet->IsEmpty()) return;
  for (TField* f : *resultSet->GetFields()) {
    const int index = s->FieldIndex(f->GetFieldName());
    if (index >= 0) memRec->SetDataValue(index, dvvValueEh, f->GetAsVariant());
  }
}

// A third CreateCommands, so the five slot commands become TSQLCommandEh.
TSQLDataDriverEh::TSQLDataDriverEh(TComponent* aOwner) : TBaseSQLDataDriverEh(aOwner) { CreateCommands(); }

TCustomSQLCommandEh* TSQLDataDriverEh::CreateDeleteCommand() { return new TSQLCommandEh(this); }
TCustomSQLCommandEh* TSQLDataDriverEh::CreateInsertCommand() { return new TSQLCommandEh(this); }
TCustomSQLCommandEh* TSQLDataDriverEh::CreateSelectCommand() { return new TSQLCommandEh(this); }
TCustomSQLCommandEh* TSQLDataDriverEh::CreateGetrecCommand() { return new TSQLCommandEh(this); }
TCustomSQLCommandEh* TSQLDataDriverEh::CreateUpdateCommand() { return new TSQLCommandEh(this); }

// ---------------------------------------------------------------------------------------------
// Design-time database

namespace {

// One entry per driver class, searched in order.
std::vector<std::pair<const QMetaObject*, TDesignDataBuilderProcEh>>& DesignBuilders() {
  static std::vector<std::pair<const QMetaObject*, TDesignDataBuilderProcEh>> list;
  return list;
}

}  // namespace

// Registering a class that is already listed replaces its procedure instead of adding a second
// entry.
void RegisterDesignDataBuilderProcEh(const QMetaObject* driverClass, TDesignDataBuilderProcEh proc) {
  for (auto& entry : DesignBuilders())
    if (entry.first == driverClass) {
      entry.second = proc;
      return;
    }
  DesignBuilders().emplace_back(driverClass, proc);
}

void UnregisterDesignDataBuilderProcEh(const QMetaObject* driverClass) {
  auto& list = DesignBuilders();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == driverClass; }),
             list.end());
}

// The nearest registered ancestor wins: steps counts superclass hops from the queried class. For
// example, if class C derives from B and both are registered, the entry for C (0 steps) beats the
// one for B (1 step). Returns null when no ancestor is registered.
TDesignDataBuilderProcEh GetDesignDataBuilderProcEh(const QMetaObject* driverClass) {
  TDesignDataBuilderProcEh best = nullptr;
  int bestSteps = -1;
  for (const auto& entry : DesignBuilders()) {
    int steps = 0;
    for (const QMetaObject* m = driverClass; m; m = m->superClass(), steps++) {
      if (m != entry.first) continue;
      if (bestSteps < 0 || steps < bestSteps) {
        best = entry.second;
        bestSteps = steps;
      }
      break;
    }
  }
  return best;
}

// The free notification lets Notification clear the pointer when that component is destroyed.
void TCustomSQLDataDriverEh::SetDesignDataBase(TComponent* value) {
  if (value == FDesignDataBase) return;
  if (FDesignDataBase) FDesignDataBase->RemoveFreeNotification(this);
  FDesignDataBase = value;
  if (value) value->FreeNotification(this);
}

void TCustomSQLDataDriverEh::Notification(TComponent* aComponent, TOperation operation) {
  TDataDriverEh::Notification(aComponent, operation);
  if (operation == opRemove && aComponent == FDesignDataBase) FDesignDataBase = nullptr;
}

// Without a builder this returns null whatever is stored. With one, the builder runs on every call
// before the stored component is returned.
TComponent* TCustomSQLDataDriverEh::GetDesignDataBase() {
  TDesignDataBuilderProcEh proc = GetDesignDataBuilderProcEh(MetaObject());
  if (!proc) return nullptr;
  proc(this);
  return FDesignDataBase;
}

// The copy is always the base driver with no owner, and the caller takes ownership. unique_ptr
// frees it if an Assign throws. Only the five slot commands are copied; the service command, spec
// parameters and generated-SQL settings are not.
TCustomSQLDataDriverEh* TCustomSQLDataDriverEh::CreateDesignCopy() {
  auto copy = std::make_unique<TCustomSQLDataDriverEh>(nullptr);
  copy->FSelectCommand->Assign(FSelectCommand);
  copy->FUpdateCommand->Assign(FUpdateCommand);
  copy->FInsertCommand->Assign(FInsertCommand);
  copy->FDeleteCommand->Assign(FDeleteCommand);
  copy->FGetrecCommand->Assign(FGetrecCommand);
  return copy.release();
}

// Copies the same five commands back. Spec parameters and generated-SQL settings are not copied.
void TCustomSQLDataDriverEh::AssignFromDesignDriver(TCustomSQLDataDriverEh* designDriver) {
  FSelectCommand->Assign(designDriver->FSelectCommand);
  FUpdateCommand->Assign(designDriver->FUpdateCommand);
  FInsertCommand->Assign(designDriver->FInsertCommand);
  FDeleteCommand->Assign(designDriver->FDeleteCommand);
  FGetrecCommand->Assign(designDriver->FGetrecCommand);
}

// ---------------------------------------------------------------------------------------------

void RegisterDataDriverEhClasses() {
  // The flag makes repeated calls register only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TDataSetDriverEh>();
  RegisterClass<TSQLDataDriverEh>();
  RegisterEnumNames<TSQLCommandTypeEh>({"cthSelectQuery", "cthUpdateQuery", "cthTable", "cthStoredProc"});
  RegisterSetNames<TDynaSQLOptionEh>({"dsoDynamicSQLInsertEh", "dsoDynamicSQLUpdateEh", "dsoDynamicSQLDeleteEh"});
  // The drivers' events, so that a form resource can name their handlers.
  RegisterEventType<TDataDriverEh*, TMTDataStructEh*>();
  RegisterEventType<TDataDriverEh*, TDataSet*&, bool&>();
  RegisterEventType<TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, int, TDataValueVersionEh, TDataSet*>();
  RegisterEventType<TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, bool&>();
  RegisterEventType<TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*>();
  RegisterEventType<TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh&>();
  RegisterResultEventType<int, TCustomSQLDataDriverEh*, TCustomSQLCommandEh*, TDataSet*&, bool&>();
  RegisterEventType<TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*, TDataSet*>();
  RegisterEventType<TCustomSQLDataDriverEh*, TCustomSQLCommandEh*, TMemoryRecordEh*, TDataValueVersionEh, TParam*>();
}

namespace {
// Registration runs during static initialisation of this file.
const bool kGRegistered = (RegisterDataDriverEhClasses(), true);
}  // namespace
