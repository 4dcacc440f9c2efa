// ADODataDriverEh: SQL commands run on a connection of the platform's database layer and the
// driver that makes them.
#include "grid/memtable/ADODataDriverEh.h"

#include "classes/ClassRegistry.h"
#include "db/DBErrors.h"

using namespace DataDriverEhConsts;

// Runs the command as a fresh TADOQuery on the driver's connection. The cursor is cleared first,
// so a caller never sees a stale one when DatabaseError is reached or the query fails. A driver
// that is not a TADODataDriverEh gets the same no-connection error as one with no connection set.
int TADOCommandEh::Execute(TDataSet*& cursor, bool& freeOnEof) {
  cursor = nullptr;
  auto* driver = dynamic_cast<TADODataDriverEh*>(GetDriver());
  TADOConnection* connection = driver ? driver->GetADOConnection() : nullptr;
  if (!connection) DatabaseError(QString::fromLatin1(SNoConnection), driver);
  if (GetCommandType() == cthStoredProc) DatabaseError(QString::fromLatin1(SStoredProcNotSupported), driver);
  auto query = std::make_unique<TADOQuery>(nullptr);
  query->SetConnection(connection);
  // For cthTable the text holds a table name: with text "  Orders " the SQL becomes SELECT * FROM
  // followed by SqlQuoteName of "Orders".
  if (GetCommandType() == cthTable) {
    TStringList text;
    text.Add(QStringLiteral("SELECT * FROM %1").arg(SqlQuoteName(GetCommandText()->GetText().trimmed())));
    query->SetSQL(&text);
  } else {
    query->SetSQL(GetCommandText());
  }
  // Values are copied by name onto the parameters the query has. A query parameter with no match
  // in Params keeps its own value, and a source type of ftUnknown leaves the query's type alone.
  if (TParams* own = GetParams()) {
    TParams* target = query->GetParameters();
    for (int i = 0; i < target->GetCount(); i++) {
      TParam* p = target->Items(i);
      if (TParam* source = own->FindParam(p->GetName())) {
        if (source->GetDataType() != ftUnknown) p->SetDataType(source->GetDataType());
        p->SetValue(source->GetValue());
      }
    }
  }
  // The query is freed on return for update queries. For the rest, the count is read before
  // release, and freeOnEof tells the receiver to free the cursor.
  if (GetCommandType() == cthUpdateQuery) return query->ExecSQL();
  query->Open();
  const int rows = query->GetRecordCount();
  cursor = query.release();
  freeOnEof = true;
  return rows;
}

// CreateCommands runs here so the factory overrides below are the ones that make the commands.
TADODataDriverEh::TADODataDriverEh(TComponent* aOwner)
    : TSQLDataDriverEh(aOwner), FIdentityOperations(std::make_unique<TMSAccessSpecOperationsEh>()) {
  CreateCommands();
}

TADODataDriverEh::~TADODataDriverEh() {
  // The reader of a pass still open is a query on the connection: free it while the
  // connection is known.
  SetProviderEOF(true);
}

// The free notification makes Notification clear FADOConnection when the connection is destroyed.
// The old connection's notification is removed first.
void TADODataDriverEh::SetADOConnection(TADOConnection* value) {
  if (value == FADOConnection) return;
  if (FADOConnection) FADOConnection->RemoveFreeNotification(this);
  FADOConnection = value;
  if (value) value->FreeNotification(this);
}

void TADODataDriverEh::Notification(TComponent* aComponent, TOperation operation) {
  TSQLDataDriverEh::Notification(aComponent, operation);
  if (operation == opRemove && aComponent == FADOConnection) FADOConnection = nullptr;
}

TServerSpecOperationsEh* TADODataDriverEh::InternalGetServerSpecOperations() const {
  // The database layer answers the identity query with the key of the connection's last insert.
  if (TServerSpecOperationsEh* own = TSQLDataDriverEh::InternalGetServerSpecOperations()) return own;
  // An operations object set on the driver wins; otherwise the owned identity strategy is used.
  return FIdentityOperations.get();
}

// Every command kind is a TADOCommandEh, so each one's Execute is the query-based one above.
TCustomSQLCommandEh* TADODataDriverEh::CreateCommand() { return new TADOCommandEh(this); }
TCustomSQLCommandEh* TADODataDriverEh::CreateDeleteCommand() { return new TADOCommandEh(this); }
TCustomSQLCommandEh* TADODataDriverEh::CreateInsertCommand() { return new TADOCommandEh(this); }
TCustomSQLCommandEh* TADODataDriverEh::CreateSelectCommand() { return new TADOCommandEh(this); }
TCustomSQLCommandEh* TADODataDriverEh::CreateGetrecCommand() { return new TADOCommandEh(this); }
TCustomSQLCommandEh* TADODataDriverEh::CreateUpdateCommand() { return new TADOCommandEh(this); }

// The done flag makes repeat calls return at once. The base driver classes are registered before
// this one.
void RegisterADODataDriverEhClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDataDriverEhClasses();
  RegisterClass<TADODataDriverEh>();
}

namespace {
// Runs the registration during static initialisation, so no explicit call is needed.
const bool kGRegistered = (RegisterADODataDriverEhClasses(), true);
}  // namespace
