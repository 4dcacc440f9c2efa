// The small tree table the grid tests and check apps show: Id, Parent (Null at the top level) and
// Name, in tree mode with every node open.
#pragma once

#include "grid/memtable/MemTableEh.h"

#include <initializer_list>
#include <memory>

struct TTreeTestRow {
  int Id;
  int Parent;  // 0: a top-level node
  const char* Name;
};

inline std::unique_ptr<TMemTableEh> MakeTreeTable(std::initializer_list<TTreeTestRow> rows) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  t->GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
  t->GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
  t->GetTreeList()->SetDefaultNodeExpanded(true);
  t->GetTreeList()->SetActive(true);
  for (const TTreeTestRow& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(r.Id);
    if (r.Parent) t->FieldByName(QStringLiteral("Parent"))->SetAsInteger(r.Parent);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(r.Name));
    t->Post();
  }
  t->First();
  return t;
}
