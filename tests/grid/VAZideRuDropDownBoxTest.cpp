// A column's drop-down box settings: what lives in the owner's lookup grid is read from and
// written into it, an owner without a lookup grid reads none of it, and copying a box whose
// lookup grid has default columns clears the target's columns.
#include "VAZideRuTestSupport.h"

namespace {

/// An owner with a lookup grid of its own, as a column or a lookup combo box has.
class TLookupOwner : public TPersistent, public ILookupGridOwner {
public:
  TLookupOwner() : Grid(std::make_unique<TVAZideRu>(nullptr)) {}
  void SetDropDownBoxListSource(TDataSource* source) override { ToldSource = source; }
  TCustomVAZideRu* GetLookupGrid() override { return Grid.get(); }
  TDBLookupGridEhOptions GetOptions() override { return Options; }
  void SetOptions(TDBLookupGridEhOptions value) override { Options = value; }
  std::unique_ptr<TVAZideRu> Grid;
  TDataSource* ToldSource = nullptr;
  TDBLookupGridEhOptions Options{dlgColLinesEh};
};

TEST(ColumnDropDownBox, OwnerHeldSettingsGoToTheLookupGrid) {
  TLookupOwner owner;
  TColumnDropDownBoxEh box(&owner);
  TDataSource source(nullptr);
  box.SetListSource(&source);
  EXPECT_EQ(owner.ToldSource, &source);
  box.SetSortLocal(true);
  EXPECT_TRUE(owner.Grid->GetSortLocal());
  box.SetOptions({dlgRowLinesEh});
  EXPECT_EQ(owner.Options, TDBLookupGridEhOptions{dlgRowLinesEh});
  EXPECT_EQ(box.GetColumns(), owner.Grid->GetColumns());
  EXPECT_EQ(box.GetColumnDefValues(), owner.Grid->GetColumnDefValues());
}

TEST(ColumnDropDownBox, AnOwnerWithoutLookupGridReadsNoneAndDropsWrites) {
  TPersistent plain;
  TColumnDropDownBoxEh box(&plain);
  box.SetSortLocal(true);
  box.SetOptions({dlgRowLinesEh});
  EXPECT_FALSE(box.GetSortLocal());
  EXPECT_TRUE(box.GetOptions().Empty());
  EXPECT_EQ(box.GetColumns(), nullptr);
  EXPECT_TRUE(box.GetAutoFitColWidths());
}

TEST(ColumnDropDownBox, CopyingDefaultColumnsClearsTheTargetsColumns) {
  TLookupOwner from, to;
  TColumnDropDownBoxEh source(&from), target(&to);
  to.Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Name"));
  ASSERT_EQ(to.Grid->GetColumns()->GetState(), csCustomized);
  source.SetRows(12);
  source.SetUseMultiTitle(true);
  source.SetOptions({dlgAutoSortMarkingEh});
  target.Assign(&source);
  EXPECT_EQ(to.Grid->GetColumns()->GetCount(), 0);
  EXPECT_EQ(target.GetRows(), 12);
  EXPECT_TRUE(target.GetUseMultiTitle());
  EXPECT_EQ(to.Options, TDBLookupGridEhOptions{dlgAutoSortMarkingEh});
  from.Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Code"));
  target.Assign(&source);
  ASSERT_EQ(to.Grid->GetColumns()->GetCount(), 1) << "customized columns are copied";
  EXPECT_EQ(to.Grid->GetColumns()->GetColumn(0)->GetFieldName(), QStringLiteral("Code"));
}

}  // namespace
