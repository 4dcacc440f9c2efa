// DataDriverEh, server-specific topic: the SQL generated per changed record (insert, update,
// delete with OLD_ key parameters and wrapped column lines) and the strategies that fetch the key
// of a new record from a sequence, a generator or an identity column.
#include "grid/memtable/DataDriverEh.h"

#include "db/DBErrors.h"
#include "system/ScopeGuard.h"

using namespace DataDriverEhConsts;

namespace {

// Column lines wrap once they pass this many characters.
constexpr int kFieldLineWidth = 70;

// Splits comma text, trims each entry and drops empty ones.
QStringList CommaList(const String& text) {
  TStringList list;
  list.SetCommaText(text);
  QStringList out;
  for (int i = 0; i < list.GetCount(); i++)
    if (!list.Strings(i).trimmed().isEmpty()) out << list.Strings(i).trimmed();
  return out;
}

// "  (A, B, C)" over the two lists, each name prefixed by Prefix; a line longer than the width
// after a name that is not the last of its list is ended, and the next starts with three blanks.
void AddFieldLines(TStrings* lines, const QList<QStringList>& lists, const String& prefix) {
  // For example, keys [ID] and rest [NAME] with prefix ":" give "  (:ID, :NAME)".
  String line = QStringLiteral("  (");
  String separator;
  for (const QStringList& list : lists) {
    for (int i = 0; i < list.size(); i++) {
      line += separator + prefix + list[i];
      separator = QStringLiteral(", ");
      if (line.size() > kFieldLineWidth && i < list.size() - 1) {
        lines->Add(line);
        line = QStringLiteral("   ");
      }
    }
  }
  lines->Add(line + QStringLiteral(")"));
}

}  // namespace

// With no key fields no where clause is added. Keys [ID, CODE] give "where", " ID = :OLD_ID and",
// " CODE = :OLD_CODE". The OLD_ parameters are then filled with oldest values.
void TServerSpecOperationsEh::GenWhereClause(TCustomSQLDataDriverEh*, TStrings* keyFields, TStrings* lines) {
  if (keyFields->GetCount() == 0) return;
  lines->Add(QStringLiteral("where"));
  for (int i = 0; i < keyFields->GetCount(); i++) {
    String line = QStringLiteral(" %1 = :OLD_%1").arg(keyFields->Strings(i));
    if (i < keyFields->GetCount() - 1) line += QStringLiteral(" and");
    lines->Add(line);
  }
}

// Raises on a name that is not in the structure. Otherwise it keeps each field whose current value
// differs from its old value.
void TServerSpecOperationsEh::BuildChangedFieldList(TCustomSQLDataDriverEh*, TMemoryRecordEh* memRec,
                                                    TStrings* allFields, TStrings* changed) {
  changed->Clear();
  TMTDataStructEh* s = memRec->GetDataStruct();
  for (int i = 0; i < allFields->GetCount(); i++) {
    const String name = allFields->Strings(i);
    const int index = s->FieldIndex(name);
    if (index < 0) throw Exception(QString::fromLatin1(SInvalidFieldNameInList).arg(name, allFields->GetCommaText()));
    if (!VarEquals(memRec->GetDataValue(index, dvvValueEh), memRec->GetDataValue(index, dvvOldValueEh)))
      changed->Add(name);
  }
}

// The type is always set to update query, even when the text ends up empty. An empty text is what
// DoUpdateRecord reads as nothing to run.
void TServerSpecOperationsEh::GenerateDynaSQLCommand(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                                     TCustomSQLCommandEh* command) {
  command->SetCommandType(cthUpdateQuery);
  TStringList lines;
  TDynaSQLParamsEh* params = driver->GetDynaSQLParams();
  const String table = params->GetUpdateTable();
  const QStringList keys = CommaList(params->GetKeyFields());
  QStringList updateFields = CommaList(params->GetUpdateFields());
  TStringList keyList;
  for (const String& k : keys) keyList.Add(k);
  const TUpdateStatus status = memRec->GetUpdateStatus();
  // For example, with update fields A,B,C and only B changed, only B appears in the set list.
  if (status == usModified && params->GetSkipUnchangedFields()) {
    TStringList all;
    for (const String& f : updateFields) all.Add(f);
    TStringList changed;
    BuildChangedFieldList(driver, memRec, &all, &changed);
    updateFields.clear();
    for (int i = 0; i < changed.GetCount(); i++) updateFields << changed.Strings(i);
  }
  switch (status) {
    case usInserted: {
      // A key that is also an update field is listed once.
      QStringList rest;
      for (const String& f : updateFields)
        if (!keys.contains(f, Qt::CaseInsensitive)) rest << f;
      lines.Add(QStringLiteral("insert into %1").arg(table));
      AddFieldLines(&lines, {keys, rest}, String());
      lines.Add(QStringLiteral("values"));
      AddFieldLines(&lines, {keys, rest}, QStringLiteral(":"));
      break;
    }
    case usModified:
      // No fields left means the text stays empty.
      if (updateFields.isEmpty()) break;
      lines.Add(QStringLiteral("update %1").arg(table));
      lines.Add(QStringLiteral("set"));
      // For example, table T with fields A and B gives "update T", "set", " A = :A,", " B = :B".
      for (int i = 0; i < updateFields.size(); i++)
        lines.Add(QStringLiteral(" %1 = :%1%2")
                      .arg(updateFields[i], i < updateFields.size() - 1 ? QStringLiteral(",") : String()));
      GenWhereClause(driver, &keyList, &lines);
      break;
    case usDeleted:
      lines.Add(QStringLiteral("delete from %1").arg(table));
      GenWhereClause(driver, &keyList, &lines);
      break;
    default:
      break;
  }
  // Replacing the text fires CommandTextChanged, which may rebuild the parameters of a base
  // command.
  command->GetCommandText()->Assign(&lines);
}

// Adds no server step: the driver writes the record itself.
void TServerSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                           TMemoryRecordEh* memRec) {
  driver->DoUpdateRecord(memTableData, memRec);
}

void TServerSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*,
                                                   TDataSet*) {}

String TServerSpecOperationsEh::SpecParam(TCustomSQLDataDriverEh* driver, const String& name) {
  return driver->GetSpecParams()->GetValue(name);
}

// Overwrites the shared service command's text and clears its parameters. Any generated SQL held
// there is lost. It calls Execute directly, so the driver's OnExecuteCommand handler is not used.
// Returns an empty Variant when there is no cursor, no row, or no field.
Variant TServerSpecOperationsEh::QueryValue(TCustomSQLDataDriverEh* driver, const String& query) {
  TCustomSQLCommandEh* command = driver->GetServiceCommand();
  TStringList text;
  text.Add(query);
  command->SetCommandText(&text);
  command->SetCommandType(cthSelectQuery);
  if (TParams* params = command->GetParams()) params->Clear();
  TDataSet* cursor = nullptr;
  bool freeOnEof = false;
  command->Execute(cursor, freeOnEof);
  auto release = Finally([&] {
    if (cursor && freeOnEof) delete cursor;
  });
  if (!cursor) return Variant();
  if (!cursor->GetActive()) cursor->Open();
  if (cursor->IsEmpty() || cursor->GetFields()->GetCount() == 0) return Variant();
  return cursor->GetFields()->Fields(0)->GetAsVariant();
}

// An unknown field name or an empty value leaves the record unchanged.
void TServerSpecOperationsEh::StoreKeyValue(TMemoryRecordEh* memRec, const String& fieldName, const Variant& value) {
  const int index = memRec->GetDataStruct()->FieldIndex(fieldName);
  if (index >= 0 && !value.IsEmpty()) memRec->SetDataValue(index, dvvValueEh, value);
}

// The key is stored before the insert runs, so the insert's parameters pick it up.
void TOracleSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                           TMemoryRecordEh* memRec) {
  const String sequence = SpecParam(driver, QStringLiteral("SEQUENCE"));
  if (memRec->GetUpdateStatus() == usInserted && !sequence.isEmpty()) {
    // The new record takes the sequence's next value; its current value belongs to whoever
    // drew it last.
    const Variant value = QueryValue(driver, QStringLiteral("SELECT %1.nextval FROM dual").arg(sequence));
    StoreKeyValue(memRec, SpecParam(driver, QStringLiteral("SEQUENCE_FIELD")), value);
  }
  driver->DoUpdateRecord(memTableData, memRec);
}

void TInterbaseSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* driver, TMemTableDataEh* memTableData,
                                              TMemoryRecordEh* memRec) {
  const String generator = SpecParam(driver, QStringLiteral("GENERATOR"));
  if (memRec->GetUpdateStatus() == usInserted && !generator.isEmpty()) {
    const Variant value =
        QueryValue(driver, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator));
    StoreKeyValue(memRec, SpecParam(driver, QStringLiteral("GENERATOR_FIELD")), value);
  }
  driver->DoUpdateRecord(memTableData, memRec);
}

// Reacts only to the insert command, not to generated SQL in the service command. An increment of
// 0 reads the generator's current value.
void TInterbaseSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                                      TCustomSQLCommandEh* command, TDataSet*) {
  if (command != driver->GetInsertCommand()) return;
  const String generator = SpecParam(driver, QStringLiteral("GENERATOR"));
  const String field = SpecParam(driver, QStringLiteral("GENERATOR_FIELD"));
  if (generator.isEmpty() || field.isEmpty() || memRec->GetDataStruct()->FieldIndex(field) < 0) return;
  StoreKeyValue(memRec, field,
                QueryValue(driver, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator)));
}

// Reacts only to the insert command. The field comes from AUTO_INCREMENT_FIELD and the query from
// IdentityQuery.
void TIdentitySpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* driver, TMemoryRecordEh* memRec,
                                                     TCustomSQLCommandEh* command, TDataSet*) {
  if (command != driver->GetInsertCommand()) return;
  const String field = SpecParam(driver, QStringLiteral("AUTO_INCREMENT_FIELD"));
  if (field.isEmpty() || memRec->GetDataStruct()->FieldIndex(field) < 0) return;
  StoreKeyValue(memRec, field, QueryValue(driver, IdentityQuery()));
}
