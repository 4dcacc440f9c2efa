// TADOConnection: the connection string, opening the database file and transactions.

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "classes/Strings.h"
#include "db/DBErrors.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"
#include "sql/SqlConsts.h"
#include "sql/SqlText.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Splits "Key=Value;Key2="quoted;value";..." into pairs; quotes (" or ') protect ';'.
// Everything that reads a connection string reads it here, so that a check of a value and the
// connection that uses it can never see two different values.
QList<QPair<String, String>> ParseConnectionString(const String& text) {
  // Pairs come back in the order written, duplicates included; a reader that wants one value takes
  // the first pair whose key matches.
  QList<QPair<String, String>> pairs;
  int i = 0;
  while (i < text.size()) {
    const int eq = text.indexOf(QLatin1Char('='), i);
    // Text after the last '=' is dropped: in "Provider=X;junk" only Provider=X is kept.
    if (eq < 0) break;
    const String key = text.mid(i, eq - i).trimmed();
    int j = eq + 1;
    while (j < text.size() && text[j] == QLatin1Char(' ')) ++j;
    String value;
    // A quoted value keeps ';' and spaces, and a doubled quote stands for one quote: 'a''b' gives
    // a'b.
    if (j < text.size() && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
      const QChar quote = text[j];
      ++j;
      while (j < text.size()) {
        if (text[j] == quote) {
          if (j + 1 < text.size() && text[j + 1] == quote) {
            value += quote;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += text[j++];
      }
      // Whatever follows the closing quote up to the next ';' is skipped: "Data Source="a;b"
      // x;Mode=1" gives a;b for Data Source and then Mode=1.
      const int semi = text.indexOf(QLatin1Char(';'), j);
      i = semi < 0 ? text.size() : semi + 1;
    } else {
      const int semi = text.indexOf(QLatin1Char(';'), j);
      // An unquoted value runs to the next ';' and is trimmed, so it cannot hold ';' itself.
      value = text.mid(j, (semi < 0 ? text.size() : semi) - j).trimmed();
      i = semi < 0 ? text.size() : semi + 1;
    }
    // A pair with an empty key, as in "=x;", is parsed past but not returned.
    if (!key.isEmpty()) pairs.append({key, value});
  }
  return pairs;
}

}  // namespace

// RegisterADOClasses guards itself with a static flag, so every connection after the first costs
// only that check.
TADOConnection::TADOConnection(TComponent* aOwner) : TComponent(aOwner) { RegisterADOClasses(); }

TADOConnection::~TADOConnection() {
  // Datasets outlive a closed connection but must not reach a destroyed one.
  for (TCustomADODataSet* dataSet : std::vector<TCustomADODataSet*>(FDataSets)) dataSet->SetConnection(nullptr);
  if (FHandle) {
    sqlite3_close(FHandle);
    FHandle = nullptr;
  }
}

void TADOConnection::SetConnectionString(const String& value) {
  // Setting the same string again is allowed while connected; a different one is reported through
  // DatabaseError with SConnectionOpen.
  if (value == FConnectionString) return;
  if (GetConnected()) DatabaseError(String::fromUtf8(SqlConsts::SConnectionOpen), this);
  FConnectionString = value;
}

String ConnectionStringValue(const String& connectionString, const String& key) {
  // Keys compare without regard to case; a missing key and an empty value both give an empty
  // string.
  for (const auto& pair : ParseConnectionString(connectionString))
    if (pair.first.compare(key, Qt::CaseInsensitive) == 0) return pair.second;
  return String();
}

String TADOConnection::ConnectionStringValue(const String& key) const {
  return ::ConnectionStringValue(FConnectionString, key);
}

String TADOConnection::GetProvider() const { return ConnectionStringValue(QStringLiteral("Provider")); }

void TADOConnection::SetProvider(const String& value) {
  QStringList parts;
  // The string is rebuilt from the parsed pairs, so values are written back without their quotes;
  // every Provider pair is replaced, and without one the new pair goes first: "Data Source=a.mdb"
  // becomes "Provider=X;Data Source=a.mdb".
  bool replaced = false;
  for (const auto& pair : ParseConnectionString(FConnectionString)) {
    if (pair.first.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
      parts << QStringLiteral("Provider=") + value;
      replaced = true;
    } else {
      parts << pair.first + QLatin1Char('=') + pair.second;
    }
  }
  if (!replaced) parts.prepend(QStringLiteral("Provider=") + value);
  SetConnectionString(parts.join(QLatin1Char(';')));
}

void TADOConnection::SetMode(TConnectMode value) {
  if (value == FMode) return;
  if (GetConnected()) DatabaseError(String::fromUtf8(SqlConsts::SConnectionOpen), this);
  FMode = value;
}

void TADOConnection::SetConnected(bool value) {
  // While the component is read or loaded the wish is only stored; Loaded applies it once every
  // property, the connection string included, is set.
  if (InState(csReading) || InState(csLoading)) {
    FStreamedConnected = value;
    return;
  }
  if (value == GetConnected()) return;
  if (value)
    DoConnect();
  else
    DoDisconnect();
}

void TADOConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) {
    FStreamedConnected = false;
    SetConnected(true);
  }
}

void TADOConnection::Open() { SetConnected(true); }
void TADOConnection::Close() { SetConnected(false); }

// Every statement reaches the database through here, so using a closed connection opens it first.
sqlite3* TADOConnection::CheckHandle() {
  if (!FHandle) Open();
  return FHandle;
}

void TADOConnection::DoConnect() {
  if (BeforeConnect) BeforeConnect(this);
  const String fileName = GetDataSource();
  // An empty data source is refused before the file is prepared or touched.
  if (fileName.isEmpty()) DatabaseError(String::fromUtf8(SqlConsts::SMissingDataSource), this);
  const TPreparedDatabaseFile prepared = PrepareDatabaseFile(fileName);
  FJetConverted = prepared.Converted;
  // A file that can only be read is opened read-only on purpose; writes then fail naming it.
  FReadOnlyReason = prepared.ReadOnlyReason;
  sqlite3* handle = nullptr;
  // Only cmRead opens the database read-only; every other mode opens it for reading and writing.
  // The failure reason is taken from the handle before it is closed.
  if (OpenPreparedDatabase(fileName, prepared, FMode == cmRead, &handle) != SQLITE_OK) {
    const String reason = DatabaseFailureReason(fileName, handle);
    sqlite3_close(handle);
    DatabaseError(String::fromUtf8(SqlConsts::SDatabaseFileError).arg(fileName, reason), this);
  }
  // Others may use the file at the same time (share deny none): wait for their locks.
  sqlite3_busy_timeout(handle, kDatabaseBusyTimeoutMs);
  sqlite3_extended_result_codes(handle, 1);
  // "name" is always a name: a misspelt column must fail, not turn into a text constant.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  FHandle = handle;
  // A fresh handle has no savepoints of this connection open.
  FTransactionLevel = 0;
  if (AfterConnect) AfterConnect(this);
}

void TADOConnection::DoDisconnect() {
  if (BeforeDisconnect) BeforeDisconnect(this);
  // Data sets hear of the close while the handle still works; open savepoints are rolled back
  // rather than kept, and the level starts again at 0.
  for (TCustomADODataSet* dataSet : std::vector<TCustomADODataSet*>(FDataSets)) dataSet->ConnectionClosing();
  if (FTransactionLevel > 0) sqlite3_exec(FHandle, "ROLLBACK", nullptr, nullptr, nullptr);
  FTransactionLevel = 0;
  sqlite3_close(FHandle);
  FHandle = nullptr;
  if (AfterDisconnect) AfterDisconnect(this);
}

void TADOConnection::Exec(const String& sql) {
  TSqlStatement statement(CheckHandle(), sql, this);
  statement.ExecuteUpdate();
}

int TADOConnection::BeginTrans() {
  CheckHandle();
  // Levels are numbered from 1: the first call sets savepoint trans1 and returns 1, a nested one
  // sets trans2 and returns 2.
  Exec(QStringLiteral("SAVEPOINT trans%1").arg(FTransactionLevel + 1));
  return ++FTransactionLevel;
}

void TADOConnection::CommitTrans() {
  if (FTransactionLevel == 0) DatabaseError(String::fromUtf8(SqlConsts::SNoActiveTransaction), this);
  // Releasing trans1, the outermost, commits the work of every level.
  Exec(QStringLiteral("RELEASE trans%1").arg(FTransactionLevel));
  --FTransactionLevel;
}

void TADOConnection::RollbackTrans() {
  if (FTransactionLevel == 0) DatabaseError(String::fromUtf8(SqlConsts::SNoActiveTransaction), this);
  // ROLLBACK TO leaves the savepoint open, so it must be released as well or the level would stay
  // on the stack.
  Exec(QStringLiteral("ROLLBACK TO trans%1").arg(FTransactionLevel));
  Exec(QStringLiteral("RELEASE trans%1").arg(FTransactionLevel));
  --FTransactionLevel;
  // The open cursors showed what was rolled back: read them again, so that they show (and
  // later edits are checked against) what the database holds.
  for (TCustomADODataSet* dataSet : std::vector<TCustomADODataSet*>(FDataSets))
    if (dataSet->GetState() == dsBrowse) dataSet->Refresh();
}

void TADOConnection::RunInTransaction(const std::function<void()>& work, const TComponent* origin) {
  sqlite3* db = CheckHandle();
  // The serial keeps the names of nested calls apart (write1, write2, ...) and away from the trans
  // names of BeginTrans.
  const String name = QStringLiteral("write%1").arg(++FSavepointSerial);
  TSqlStatement(db, QStringLiteral("SAVEPOINT ") + name, origin).ExecuteUpdate();
  try {
    work();
  } catch (...) {
    // Run directly, with its result ignored, so that the rollback cannot throw over the exception
    // being passed on.
    sqlite3_exec(db, ("ROLLBACK TO " + name + "; RELEASE " + name).toUtf8().constData(), nullptr, nullptr, nullptr);
    throw;
  }
  TSqlStatement(db, QStringLiteral("RELEASE ") + name, origin).ExecuteUpdate();
}

int TADOConnection::Execute(const String& commandText) {
  // Unlike Exec, the text is turned from Jet SQL into SQLite first; the result is ExecuteUpdate's
  // count.
  TSqlStatement statement(CheckHandle(), JetToSQLite(commandText), this);
  return statement.ExecuteUpdate();
}

void TADOConnection::GetTableNames(TStrings* list, bool systemTables) {
  TSqlStatement statement(CheckHandle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), this);
  list->Clear();
  while (statement.Step()) {
    const String name = statement.Column(0, ftWideString).ToString();
    // Tables named sqlite_... are SQLite's own and are listed only when systemTables asks for
    // them.
    if (!systemTables && name.startsWith(QLatin1String("sqlite_"))) continue;
    list->Add(name);
  }
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet) {
  // A data set registered twice is listed once.
  if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end()) FDataSets.push_back(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) {
  // Removes every occurrence; a data set not in the list leaves it unchanged.
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

void RegisterADOClasses() {
  // The flag makes every call after the first return at once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterEventType<TObject*>();
  RegisterEnumNames<TConnectMode>({"cmUnknown", "cmRead", "cmWrite", "cmReadWrite", "cmShareDenyRead", "cmShareDenyWrite",
                                   "cmShareExclusive", "cmShareDenyNone"});
  RegisterEnumNames<TCursorType>({"ctUnspecified", "ctOpenForwardOnly", "ctKeyset", "ctDynamic", "ctStatic"});
  RegisterEnumNames<TADOLockType>({"ltUnspecified", "ltReadOnly", "ltPessimistic", "ltOptimistic", "ltBatchOptimistic"});
  RegisterEnumNames<TCursorLocation>({"clUseServer", "clUseClient"});
  RegisterClass<TADOConnection>();
  RegisterClass<TADOTable>();
  RegisterClass<TADOQuery>();
}
