// TADOTable (one table by name) and TADOQuery (SQL text with parameters).

#include "classes/Strings.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"
#include "db/Params.h"
#include "sql/ADODB.h"
#include "sql/SqlConsts.h"
#include "sql/SqlText.h"

// ==== TADOTable ====

namespace {

// True when `name` is a view of the database: it has no row ids and cannot be written to.
bool IsView(sqlite3* db, const String& name) {
  if (db == nullptr) return false;
  sqlite3_stmt* probe = nullptr;
  const QByteArray bytes = name.toUtf8();
  bool view = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?1", -1, &probe, nullptr) ==
          SQLITE_OK &&
      sqlite3_bind_text(probe, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK)
    view = sqlite3_step(probe) == SQLITE_ROW;
  sqlite3_finalize(probe);
  return view;
}

}  // namespace

// A view is read as a table but never written to.
String TADOTable::UpdateTableName() const { return FIsView ? String() : FTableName; }

TADOTable::TADOTable(TComponent* aOwner) : TCustomADODataSet(aOwner) {}

void TADOTable::SetTableName(const String& value) {
  if (value == FTableName) return;
  CheckInactive();
  FTableName = value;
  FIsView = false;
  GetFieldDefs()->SetUpdated(false);
}

String TADOTable::SelectCommandText() const {
  if (FTableName.trimmed().isEmpty()) DatabaseError(String::fromUtf8(SqlConsts::SMissingTableName), this);
  // The row id rides along as the last column: it keys the rows of tables without "Ключ".
  const String table = SqlQuoteName(FTableName.trimmed());
  sqlite3* db = GetConnection() ? GetConnection()->Handle() : nullptr;
  if (db) {
    sqlite3_stmt* probe = nullptr;
    const QByteArray sql = QStringLiteral("SELECT _rowid_ FROM %1 LIMIT 0").arg(table).toUtf8();
    const bool hasRowId = sqlite3_prepare_v2(db, sql.constData(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    // A view answers the probe, with null row ids.
    FIsView = IsView(db, FTableName.trimmed());
    if (!hasRowId || FIsView) return QStringLiteral("SELECT * FROM %1").arg(table);
  }
  return QStringLiteral("SELECT *, _rowid_ AS \"_rowid_\" FROM %1").arg(table);
}

// ==== TADOQuery ====

TADOQuery::TADOQuery(TComponent* aOwner) : TCustomADODataSet(aOwner) {
  FSQL = new TStringList;
  FSQL->OnChange = [this](TObject*) { SQLChanged(); };
  FParameters = new TParams(this);
}

TADOQuery::~TADOQuery() {
  // The rows go with the base class; only the text and the parameters are the query's own.
  delete FParameters;
  FParameters = nullptr;
  delete FSQL;
  FSQL = nullptr;
}

TStrings* TADOQuery::GetSQL() const { return FSQL; }

void TADOQuery::SetSQL(TStrings* value) { FSQL->Assign(value); }

void TADOQuery::SQLChanged() {
  if (GetActive()) Close();
  GetFieldDefs()->SetUpdated(false);
  if (!FParamCheck && !InState(csDesigning)) return;
  // New parameter list from the text; values of parameters that keep their name carry over.
  TParams previous;
  previous.Assign(FParameters);
  FParameters->Clear();
  for (const String& name : ParseSqlParameterNames(FSQL->GetText())) FParameters->CreateParam(ftUnknown, name, ptInput);
  FParameters->AssignValues(&previous);
}

String TADOQuery::TranslatedSQL() const {
  const String text = FSQL->GetText().trimmed();
  if (text.isEmpty()) DatabaseError(String::fromUtf8(SqlConsts::SCommandTextEmpty), this);
  return JetToSQLite(text);
}

String TADOQuery::SelectCommandText() const { return TranslatedSQL(); }

void TADOQuery::BindParameters(TSqlStatement& statement) {
  for (int i = 0; i < FParameters->GetCount(); ++i) {
    TParam* param = FParameters->Items(i);
    const int index = statement.ParameterIndex(param->GetName());
    if (index > 0) statement.Bind(index, param->GetValue());
  }
}

void TADOQuery::BindSelectParameters(TSqlStatement& statement) { BindParameters(statement); }

int TADOQuery::ExecSQL() {
  if (!GetConnection()) DatabaseError(String::fromUtf8(SqlConsts::SMissingConnection), this);
  TSqlStatement statement(GetConnection()->CheckHandle(), TranslatedSQL(), this);
  BindParameters(statement);
  FRowsAffected = statement.ExecuteUpdate();
  return FRowsAffected;
}
