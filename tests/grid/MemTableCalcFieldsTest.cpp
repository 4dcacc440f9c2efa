// The table's calculated and lookup fields: their numbering follows the field list, a kind set
// after a field was added (as a form sets it) counts once the table opens, and each record shown
// starts its calculated values empty, so a record the calculation leaves alone never shows the
// values of the record before it.
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

TField* AddField(TMemTableEh& table, TField* field, const char* name, TFieldKind kind) {
  field->SetFieldName(QString::fromUtf8(name));
  field->SetDataSet(&table);
  // Set after the field joined the list, as the form reader does.
  field->SetFieldKind(kind);
  return field;
}

}  // namespace

TEST(MemTableCalcFields, TheNumberingFollowsTheFieldListAndTheKindsAtOpening) {
  TMemTableEh table(nullptr);
  AddField(table, new TIntegerField(nullptr), "Код", fkData);
  TField* twice = AddField(table, new TIntegerField(nullptr), "Дважды", fkCalculated);
  auto* name = new TStringField(nullptr);
  name->SetSize(20);
  AddField(table, name, "Name", fkData);
  auto* label = new TStringField(nullptr);
  label->SetSize(20);
  AddField(table, label, "Метка", fkCalculated);
  table.CreateDataSet();
  EXPECT_EQ(table.GetCalcFieldIndexes(), (std::vector<int>{-1, 0, -1, 1}));
  EXPECT_EQ(table.CalcFieldIndex(twice), 0);
  EXPECT_EQ(table.CalcFieldIndex(name), -1);

  // Closed, a field leaves and one more calculated field comes: the numbers follow at once.
  table.Close();
  delete twice;
  auto* extra = new TIntegerField(nullptr);
  extra->SetFieldName(QStringLiteral("Ещё"));
  extra->SetFieldKind(fkCalculated);
  extra->SetDataSet(&table);
  EXPECT_EQ(table.GetCalcFieldIndexes(), (std::vector<int>{-1, -1, 0, 1}));
  EXPECT_EQ(table.CalcFieldIndex(extra), 1);
}

TEST(MemTableCalcFields, ARecordTheCalculationLeavesAloneShowsNoValueOfAnother) {
  TMemTableEh table(nullptr);
  TField* code = AddField(table, new TIntegerField(nullptr), "Код", fkData);
  TField* twice = AddField(table, new TIntegerField(nullptr), "Дважды", fkCalculated);
  table.CreateDataSet();
  table.OnCalcFields = [&](TDataSet*) {
    // Odd codes only: an even one keeps its calculated value empty.
    if (code->GetAsInteger() % 2 == 1) twice->SetAsInteger(code->GetAsInteger() * 2);
  };
  for (int i = 1; i <= 4; i++) {
    table.Append();
    code->SetAsInteger(i);
    table.Post();
  }
  QStringList seen;
  for (table.First(); !table.Eof(); table.Next())
    seen << (twice->IsNull() ? QStringLiteral("-") : twice->GetAsString());
  EXPECT_EQ(seen, (QStringList{"2", "-", "6", "-"}));
}
