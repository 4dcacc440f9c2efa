// The lists a column offers: its drop-down lists the rows of its drop-down box's list source when
// one is set (a narrower choice than the field's whole lookup table), and its distinct field
// values, kept once obtained, come from its filter's list source or from the in-memory table; the
// simple-filter dialog offers those values too.
#include "LookupTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/services/VAZideRuSimpleFilterDlg.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

/// Code and Text of the two cities the narrower list offers: Казань (4) and Омск (5).
std::unique_ptr<TMemTableEh> MakeNarrowCities() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Text"), ftString, 60);
  t->CreateDataSet();
  for (int code : {4, 5}) {
    t->Append();
    t->FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
    t->FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(kCities[code - 1]));
    t->Post();
  }
  t->First();
  return t;
}

struct ColumnListsFixture : GridFixture {
  std::unique_ptr<TMemTableEh> Cities, Narrow;
  TDataSource* NarrowSource = nullptr;

  void SetUp() override {
    GridFixture::SetUp();
    Cities = MakeCities(5);
    Narrow = MakeNarrowCities();
    NarrowSource = new TDataSource(Form);
    NarrowSource->SetDataSet(Narrow.get());
    for (const char* name : {"Id", "City"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeOrders(Cities.get(), 2));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    GridFixture::TearDown();
    Narrow.reset();
    Cities.reset();
  }
  TColumnEh* City() { return Grid->GetColumns()->GetColumn(1); }
  TDBGridInplaceEdit* DropDownCity() {
    Grid->SetSelectedIndex(1);
    Grid->SetEditorMode(true);
    QApplication::processEvents();
    auto* e = dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor());
    if (!e) return nullptr;
    WORD key = VK_DOWN;
    e->KeyDown(key, TShiftState{ssAlt});
    QApplication::processEvents();
    return e;
  }
};

}  // namespace

TEST_F(ColumnListsFixture, UsedLookupDataSetIsTheListSourcesWhenOneIsSet) {
  EXPECT_EQ(City()->UsedLookupDataSet(), Cities.get());
  EXPECT_EQ(City()->FullListDataSet(), Cities.get());
  City()->GetDropDownBox()->SetListSource(NarrowSource);
  EXPECT_EQ(City()->UsedLookupDataSet(), Narrow.get());
  EXPECT_EQ(City()->FullListDataSet(), Cities.get()) << "the full list stays the field's";
  // A list source without a dataset narrows nothing.
  NarrowSource->SetDataSet(nullptr);
  EXPECT_EQ(City()->UsedLookupDataSet(), Cities.get());
  // A column over a plain field has no list of its own.
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->FullListDataSet(), nullptr);
}

TEST_F(ColumnListsFixture, DropDownListsTheListSourcesRowsAndPostsTheirKeys) {
  City()->GetDropDownBox()->SetListSource(NarrowSource);
  TDBGridInplaceEdit* e = DropDownCity();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->GetDroppedDown());
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetListSource(), nullptr);
  EXPECT_EQ(list->GetListSource()->GetDataSet(), Narrow.get());
  EXPECT_EQ(list->GetRowCount(), 2) << "the two rows of the list source, not the lookup table's five";
  // The first row of the narrower list is Казань, code 4.
  WORD key = VK_UP;
  e->KeyDown(key, TShiftState());  // from the record's own key, not in this list, to the first row
  key = VK_RETURN;
  e->KeyDown(key, TShiftState());
  QApplication::processEvents();
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(4)));
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Казань"));
}

TEST_F(ColumnListsFixture, WithoutAListSourceTheWholeLookupTableDropsDown) {
  TDBGridInplaceEdit* e = DropDownCity();
  ASSERT_NE(e, nullptr);
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetListSource()->GetDataSet(), Cities.get());
  EXPECT_EQ(list->GetRowCount(), 5);
}

// ---- the column's field values ----

namespace {

struct FieldValuesFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(3));
  }
  TColumnEh* Name() { return Grid->GetColumns()->GetColumn(1); }
};

QStringList ValuesOf(const IMemTableDataFieldValueListEhPtr& list) {
  QStringList out;
  if (!list) return out;
  TStrings* values = list->GetValues();
  for (int i = 0; i < values->GetCount(); ++i) out << values->Get(i);
  return out;
}

}  // namespace

TEST_F(FieldValuesFixture, CurrentFieldValuesComeFromTheTableAndAreKept) {
  IMemTableDataFieldValueListEhPtr values = Name()->GetCurrentFieldValueList();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(ValuesOf(values), (QStringList{"r1", "r2", "r3"}));
  EXPECT_EQ(Name()->GetCurrentFieldValueList(), values) << "obtained once";
}

TEST_F(FieldValuesFixture, TheFiltersListSourceGivesTheValuesUntilItChanges) {
  auto other = MakeGridTable(5);
  auto* source = new TDataSource(Form);
  source->SetDataSet(other.get());
  IMemTableDataFieldValueListEhPtr before = Name()->GetCurrentFieldValueList();
  Name()->GetSTFilter()->SetListSource(source);
  IMemTableDataFieldValueListEhPtr values = Name()->GetCurrentFieldValueList();
  ASSERT_NE(values, nullptr);
  EXPECT_NE(values, before) << "a new list source drops the kept list";
  EXPECT_EQ(ValuesOf(values), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
  Name()->GetSTFilter()->SetListSource(nullptr);
  source->SetDataSet(nullptr);
}

TEST_F(FieldValuesFixture, SimpleFilterDialogOffersTheColumnsCurrentValues) {
  auto other = MakeGridTable(4);
  auto* source = new TDataSource(Form);
  source->SetDataSet(other.get());
  auto* dialog = new TVAZideRuSimpleFilterDialog(Form);
  auto shown = [&](TDBComboBoxEh* box) {
    QStringList out;
    for (int i = 0; i < box->GetItems()->GetCount(); ++i) out << box->GetItems()->Get(i);
    return out;
  };
  struct TCase {
    const char* Name;
    bool ListSource;
    QStringList Expected;
  } const cases[] = {
      {"the filter's list source", true, {"r1", "r2", "r3", "r4"}},
      // A filter list shown before narrowed the kept list to what the other conditions leave; the
      // dialog offers every value.
      {"the table, narrowed before", false, {"r1", "r2", "r3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Name()->GetSTFilter()->SetListSource(c.ListSource ? source : nullptr);
    Name()->GetCurrentFieldValueList()->SetFilter(QStringLiteral("Id = 1"));
    dialog->SetColumn(Name());
    dialog->Init();
    EXPECT_EQ(shown(dialog->DBComboBoxEh1), c.Expected);
    EXPECT_EQ(shown(dialog->DBComboBoxEh2), c.Expected);
  }
  Name()->GetSTFilter()->SetListSource(nullptr);
  source->SetDataSet(nullptr);
}
