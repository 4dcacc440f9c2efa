// Test support for the in-memory table's record storage: adding a field to a data structure,
// as the tests of records, rows and views build their containers.
#pragma once

#include "grid/MemTableDataEh.h"

inline TMTDataFieldEh* AddDataField(TMTDataStructEh* s, TMTDataFieldClassEh cls, TFieldType type,
                                    const String& name) {
  TMTDataFieldEh* f = s->CreateField(cls);
  f->AssignDataType(type);
  f->SetFieldName(name);
  f->SetName(f->CreateUniqueName(name));
  return f;
}
