// Copy of the current cell of a grid over a detail dataset: its master has records, and the
// clipboard must still receive the cell's text in every format a Paste reads.
#include "ui/Clipboard.h"

#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"

#include <gtest/gtest.h>

namespace {

// Master holds two records from MakeGridTable; the detail, which becomes the grid's Table, holds
// three rows linked by Grp to the master's Id, so it shows one row under master Id 1 and two under
// Id 2.
struct DetailCopyFixture : GridFixture {
  std::unique_ptr<TMemTableEh> Master;
  TDataSource* MasterSource = nullptr;

  void SetUp() override {
    GridFixture::SetUp();
    Master = MakeGridTable(2);
    MasterSource = new TDataSource(Form);
    MasterSource->SetDataSet(Master.get());
    auto detail = std::make_unique<TMemTableEh>(nullptr);
    detail->GetFieldDefs()->Add(QStringLiteral("Grp"), ftInteger);
    detail->GetFieldDefs()->Add(QStringLiteral("Text"), ftString, 20);
    detail->CreateDataSet();
    // Group 2 gets two rows, so Last on the detail lands on a row other than its first.
    const std::pair<int, const char*> rows[] = {{1, "первый"}, {2, "второй"}, {2, "третий"}};
    for (const auto& [grp, text] : rows) {
      detail->Append();
      detail->FieldByName(QStringLiteral("Grp"))->SetAsInteger(grp);
      detail->FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
      detail->Post();
    }
    // The link is set only after all three rows are posted; from then on the detail shows the rows
    // whose Grp equals the master's current Id.
    detail->SetDetailFields(QStringLiteral("Grp"));
    detail->SetMasterFields(QStringLiteral("Id"));
    detail->SetMasterSource(MasterSource);
    for (const char* name : {"Grp", "Text"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(std::move(detail));
  }
  void TearDown() override {
    // The grid and the link are released before the base teardown runs, so nothing still points at
    // MasterSource or Master while the fixture's objects go away.
    Grid->SetDataSource(nullptr);
    Table->SetMasterSource(nullptr);
    MasterSource->SetDataSet(nullptr);
    GridFixture::TearDown();
  }
};

TEST_F(DetailCopyFixture, CopyOfTheCurrentCellPutsItsTextWhileTheMasterHasRecords) {
  // Master Id 2 becomes current, so the detail holds "второй" and "третий".
  Master->Last();
  ASSERT_FALSE(Master->IsEmpty());
  Table->Last();
  ASSERT_EQ(Table->FieldByName(QStringLiteral("Text"))->GetAsString(), QString::fromUtf8("третий"));
  Grid->SetSelectedIndex(1);
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstNon);
  // With false only the current cell is copied: the Text of the last detail row.
  VAZideRu_DoCopyAction(Grid, false);
  EXPECT_EQ(Clipboard()->GetAsText(), QString::fromUtf8("третий"));
  // The 8-bit block is the cp1251 encoding followed by one zero byte.
  EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT), StringToCp1251(QString::fromUtf8("третий")) + '\0');
  const QByteArray interchange = Clipboard()->GetBuffer(CF_VCLDBIF());
  EXPECT_TRUE(interchange.contains(StringToCp1251(QString::fromUtf8("третий")))) << interchange.toHex().toStdString();
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Text"))->GetAsString(), QString::fromUtf8("третий"))
      << "the detail record stays current";
}

}  // namespace
