// Shared fixture of the data grid tests: a form with a TVAZideRu and a data source over an
// in-memory table, shown on the offscreen platform; helpers to fill tables quickly.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "db/DataSource.h"
#include "grid/MemTableEh.h"
#include "grid/VAZideRu.h"
#include "ui/Forms.h"

/// A grid that counts its layouts (two column-attribute passes per layout) and can be made to
/// fail in one.
class TCountingGridEh : public TVAZideRu {
public:
  explicit TCountingGridEh(TComponent* AOwner) : TVAZideRu(AOwner) {}
  void SetColumnAttributes() override {
    ++AttributePasses;
    if (FailNextLayout) {
      FailNextLayout = false;
      throw Exception(QStringLiteral("layout failed"));
    }
    TVAZideRu::SetColumnAttributes();
  }
  void RowHeightsChanged() override {
    ++HeightChanges;
    TVAZideRu::RowHeightsChanged();
  }
  int AttributePasses = 0;
  int HeightChanges = 0;
  bool FailNextLayout = false;
  using TCustomVAZideRu::WMVScroll;
};

/// Id (integer), Name (string 20), Price (float), Flag (boolean); Rows rows with Id 1..Rows.
inline std::unique_ptr<TMemTableEh> MakeGridTable(int Rows) {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  T->FieldDefs()->Add(QStringLiteral("Flag"), ftBoolean);
  T->CreateDataSet();
  if (Rows <= 0) return T;
  T->BeginRecordsViewUpdate();
  TRecordsListEh* List = T->GetMemTableData()->GetRecordsList();
  for (int I = 1; I <= Rows; I++) {
    TMemoryRecordEh* R = List->NewRecord();
    R->SetDataValue(0, dvvValueEh, Variant(I));
    R->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("r%1").arg(I)));
    R->SetDataValue(2, dvvValueEh, Variant(I * 1.5));
    List->AddRecord(R);
  }
  T->EndRecordsViewUpdate(true);
  T->First();
  return T;
}

struct GridFixture : ::testing::Test {
  TForm* Form = nullptr;
  TCountingGridEh* Grid = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TMemTableEh> Table;

  void SetUp() override {
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 520, 320);
    Grid = new TCountingGridEh(Form);
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 500, 300);
    Source = new TDataSource(Form);
    Form->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    Grid->SetDataSource(nullptr);
    delete Form;
    Table.reset();
    QApplication::processEvents();
  }
  void Attach(std::unique_ptr<TMemTableEh> T) {
    Table = std::move(T);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source);
  }
  int Offset() const { return Grid->GetTopDataOffset(); }
  /// Makes exactly N data rows fit below the title row.
  void FitRows(int N) {
    int H = Grid->GetDefaultDataRowHeight() + Grid->GetGridLineWidth();
    int Title = Grid->GetRowHeights(0) + Grid->GetGridLineWidth();
    int Extra = Grid->GetHeight() - Grid->GetClientHeight();
    Grid->SetHeight(Title + N * H + H / 2 + Extra);
    QApplication::processEvents();
  }
};
