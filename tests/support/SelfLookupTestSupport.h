// Persistent fields of the self-lookup tests, added the way a form adds them: a field joins its
// dataset by name, and a lookup field may look into the rows of its own dataset.
#pragma once

#include "db/DataSet.h"
#include "db/Fields.h"

/// Field, named Name, joins the dataset's persistent fields.
inline TField* AddTestField(TDataSet& data, TField* field, const char* name) {
  field->SetFieldName(QString::fromLatin1(name));
  field->SetDataSet(&data);
  return field;
}

/// A string lookup field into the dataset's own rows: the value of ResultField in the row whose
/// LookupKey equals this row's Key.
inline TField* AddSelfLookup(TDataSet& data, const char* name, const char* key, const char* lookupKey,
                             const char* resultField) {
  auto* field = new TStringField(nullptr);
  field->SetSize(30);
  field->SetFieldKind(fkLookup);
  field->SetKeyFields(QString::fromLatin1(key));
  field->SetLookupDataSet(&data);
  field->SetLookupKeyFields(QString::fromLatin1(lookupKey));
  field->SetLookupResultField(QString::fromLatin1(resultField));
  return AddTestField(data, field, name);
}
