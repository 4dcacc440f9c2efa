// Test support for the in-memory table's record storage: adding a field to a data structure,
// as the tests of records, rows and views build their containers, and comparing stored values.
#pragma once

#include "grid/memtable/MemTableDataEh.h"

#include <gtest/gtest.h>

inline TMTDataFieldEh* AddDataField(TMTDataStructEh* s, TMTDataFieldClassEh cls, TFieldType type,
                                    const String& name) {
  TMTDataFieldEh* f = s->CreateField(cls);
  f->AssignDataType(type);
  f->SetFieldName(name);
  f->SetName(f->CreateUniqueName(name));
  return f;
}

// Same type and same contents; texts compared character by character.
inline ::testing::AssertionResult SameValue(const Variant& expected, const Variant& actual) {
  if (expected.VarType() != actual.VarType())
    return ::testing::AssertionFailure() << "type " << actual.VarType() << " instead of " << expected.VarType();
  if (expected.IsClear())
    return ::testing::AssertionSuccess();
  if (expected.IsStr() ? expected.StrRef() != actual.StrRef() : !(expected == actual))
    return ::testing::AssertionFailure() << "\"" << actual.ToString().toStdString() << "\" instead of \""
                                         << expected.ToString().toStdString() << "\"";
  return ::testing::AssertionSuccess();
}
