// Shared fixture of the data grid tests: a form with a TVAZideRu and a data source over an
// in-memory table, shown on the offscreen platform; helpers to fill tables quickly.
#pragma once

#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

/// A grid that counts its layouts (two column-attribute passes per layout) and can be made to
/// fail in one.
class TCountingGridEh : public TVAZideRu {
public:
  explicit TCountingGridEh(TComponent* aOwner) : TVAZideRu(aOwner) {}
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
  void DrawIndicatorCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override {
    ++IndicatorPaints;
    TVAZideRu::DrawIndicatorCell(aCol, aRow, aRect, aState);
  }
  int AttributePasses = 0;
  int HeightChanges = 0;
  int IndicatorPaints = 0;
  bool FailNextLayout = false;
  using TCustomVAZideRu::WMVScroll;
};

/// Id (integer), Name (string 20), Price (float), Flag (boolean); Rows rows with Id 1..Rows.
inline std::unique_ptr<TMemTableEh> MakeGridTable(int rows) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Flag"), ftBoolean);
  t->CreateDataSet();
  if (rows <= 0) return t;
  t->BeginRecordsViewUpdate();
  TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
  for (int i = 1; i <= rows; i++) {
    TMemoryRecordEh* r = list->NewRecord();
    r->SetDataValue(0, dvvValueEh, Variant(i));
    r->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("r%1").arg(i)));
    r->SetDataValue(2, dvvValueEh, Variant(i * 1.5));
    list->AddRecord(r);
  }
  t->EndRecordsViewUpdate(true);
  t->First();
  return t;
}

/// A shown form holding one grid of type TGrid (width x height, the form 20 pixels larger) and a
/// data source; Attach puts an in-memory table under the grid. The window is closed and the
/// table freed after each test.
template <class TGrid>
struct TGridWindowFixture : ::testing::Test {
  TForm* Form = nullptr;
  TGrid* Grid = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TMemTableEh> Table;

  void OpenWindow(int width, int height) {
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, width + 20, height + 20);
    Grid = new TGrid(Form);
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, width, height);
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
  void Attach(std::unique_ptr<TMemTableEh> t) {
    Table = std::move(t);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source);
  }
};

struct GridFixture : TGridWindowFixture<TCountingGridEh> {
  void SetUp() override { OpenWindow(500, 300); }
  int Offset() const { return Grid->GetTopDataOffset(); }
  /// Makes exactly N data rows fit below the title row.
  void FitRows(int n) {
    int h = Grid->GetDefaultDataRowHeight() + Grid->GetGridLineWidth();
    int title = Grid->GetRowHeights(0) + Grid->GetGridLineWidth();
    int extra = Grid->GetHeight() - Grid->GetClientHeight();
    Grid->SetHeight(title + n * h + h / 2 + extra);
    QApplication::processEvents();
  }
};
