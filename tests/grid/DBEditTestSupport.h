// The data-aware edit's tests: a one-row table and a shown form with an edit bound to it.
#pragma once

#include "EditTestSupport.h"
#include "db/DataSource.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <memory>

/// A table with Id (integer), Name (string 20) and one row (1, "one").
inline std::unique_ptr<TMemTableEh> MakeOneRowTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  t->Append();
  t->FieldByName("Id")->SetAsVariant(Variant(1));
  t->FieldByName("Name")->SetAsVariant(Variant(String("one")));
  t->Post();
  return t;
}

/// A shown form with an edit bound to Name and another edit to move the focus to.
struct TBoundEditForm : TEditForm {
  TBoundEditForm() {
    Table = MakeOneRowTable();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Edit = new TDBEditEh(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 150, 22);
    Edit->SetDataSource(Source.get());
    Edit->SetDataField("Name");
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 50, 150, 22);
    Show();
  }
  ~TBoundEditForm() {
    Form.reset();
    Source.reset();
  }
  TBoundEditForm(const TBoundEditForm&) = delete;
  TBoundEditForm& operator=(const TBoundEditForm&) = delete;
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  TDBEditEh* Edit;
  TDBEditEh* Other;
};
