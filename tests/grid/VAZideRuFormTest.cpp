// A window declared in a text form resource, as the program's windows are: a data grid with its
// columns (captions, display formats, pick lists, footers) over a one-record in-memory table and
// over a multi-row table, opened, edited and written back.
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/FormResource.h"

namespace {

const char* const kFormText = R"(object FTest: TForm
  Left = 0
  Top = 0
  Width = 520
  Height = 320
  object gMon: TVAZideRu
    Left = 0
    Top = 0
    Width = 500
    Height = 280
    DataSource = dsMon
    FooterRowCount = 1
    Options = [dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    SumList.Active = True
    Columns = <
      item
        FieldName = 'ZadI'
        DisplayFormat = '0.00'
        Title.Caption = 'Ток, А'
        Footer.ValueType = fvtSum
        Width = 70
      end
      item
        FieldName = 'Name'
        PickList.Strings = (
          'Один'
          'Ведущий'
          'Ведомый')
        Title.Caption = 'Режим'
      end>
  end
  object mtMon: TMemTableEh
    Active = True
    object mtMonZadI: TFloatField
      FieldName = 'ZadI'
    end
    object mtMonName: TStringField
      FieldName = 'Name'
      Size = 10
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object ZadI: TMTNumericDataFieldEh
          FieldName = 'ZadI'
          NumericDataType = fdtFloatEh
          Alignment = taLeftJustify
          DisplayWidth = 0
          Required = False
          Visible = False
          currency = False
          Precision = 15
        end
        object Name: TMTStringDataFieldEh
          FieldName = 'Name'
          StringDataType = fdtStringEh
          DisplayWidth = 0
          Required = False
          Visible = False
          Size = 10
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object dsMon: TDataSource
    DataSet = mtMon
  end
end
)";

// Each test reads a fresh form from kFormText, finds the grid and table by name, shows the form
// and lets events run. Finding either one missing stops the test.
struct FormGridFixture : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TVAZideRu* Grid = nullptr;
  TMemTableEh* Table = nullptr;
  void SetUp() override {
    Form = ReadGridFormText(kFormText);
    Grid = FindOnForm<TVAZideRu>(Form.get(), "gMon");
    Table = FindOnForm<TMemTableEh>(Form.get(), "mtMon");
    ASSERT_NE(Grid, nullptr);
    ASSERT_NE(Table, nullptr);
    Form->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The form is destroyed before events are flushed, so anything its destruction queued is
    // handled before the next test starts.
    Form.reset();
    QApplication::processEvents();
  }
  // Put edits the current record and posts it. Repeated calls overwrite the same record rather
  // than adding rows, which is why the row count stays 1.
  void Put(double zadI, const char* name) {
    Table->Edit();
    Table->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(zadI);
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
    Table->Post();
  }
};

TEST_F(FormGridFixture, OpensOverAOneRecordTable) {
  EXPECT_EQ(Grid->GetColumns()->GetState(), csCustomized);
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 2);
  TColumnEh* zadI = Grid->GetColumns()->GetColumn(0);
  TColumnEh* name = Grid->GetColumns()->GetColumn(1);
  EXPECT_EQ(zadI->GetTitle()->GetCaption(), QString::fromUtf8("Ток, А"));
  EXPECT_EQ(zadI->GetWidth(), 70);
  EXPECT_EQ(name->GetColumnType(), ctPickList);
  EXPECT_EQ(name->GetPickList()->GetCount(), 3);
  // The text's Options leave out dgIndicator, so there is no indicator column and data column 0 is
  // raw column 0.
  EXPECT_FALSE(Grid->GetOptions().Contains(dgIndicator));
  EXPECT_EQ(Grid->GetIndicatorOffset(), 0);
  EXPECT_TRUE(Grid->MemTableSupport());
  EXPECT_EQ(Grid->DataRowCount(), 1) << "an empty table shows one empty row";
  EXPECT_EQ(Grid->GetContraRowCount(), 1);
  Put(12.5, "Ведущий");
  EXPECT_EQ(Table->GetRecordCount(), 1);
  EXPECT_EQ(Grid->DataRowCount(), 1);
  // DisplayFormat '0.00' gives two decimals, and the expected text uses a comma separator: 12.5
  // shows as "12,50".
  EXPECT_EQ(zadI->DisplayText(), QStringLiteral("12,50"));
  EXPECT_EQ(name->DisplayText(), QString::fromUtf8("Ведущий"));
  for (double v : {1.0, 2.25}) Put(v, "Один");  // the monitoring cycle: edit, assign, post
  EXPECT_EQ(Grid->DataRowCount(), 1);
  EXPECT_EQ(zadI->DisplayText(), QStringLiteral("2,25"));
  // Only the one record exists and it now holds 2.25, so the fvtSum footer is "2,25".
  EXPECT_EQ(Grid->GetFooterValue(0, zadI), QStringLiteral("2,25"));
}

TEST_F(FormGridFixture, OpensOverAMultiRowTable) {
  // Thirty records are appended with ZadI values 0, 0.5, ... 14.5, and Name set to the index as
  // text.
  for (int i = 0; i < 30; i++) {
    Table->Append();
    Table->FieldByName(QStringLiteral("ZadI"))->SetAsFloat(i * 0.5);
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::number(i));
    Table->Post();
  }
  EXPECT_EQ(Grid->DataRowCount(), 30);
  EXPECT_EQ(Grid->GetRow(), Grid->GetTopDataOffset() + 29) << "the appended record is current";
  TColumnEh* zadI = Grid->GetColumns()->GetColumn(0);
  // The sum of i x 0.5 for i from 0 to 29 is 0.5 x 435 = 217.5. The footer shows it as "217,5",
  // with one decimal, unlike the cell format.
  EXPECT_EQ(Grid->GetFooterValue(0, zadI), QStringLiteral("217,5"));
  // Until InstantReadRecordLeave, the column reads data row 3, whose ZadI is 3 x 0.5 = 1.5, shown
  // as "1,50".
  Grid->InstantReadRecordEnter(3);
  EXPECT_EQ(zadI->DisplayText(), QStringLiteral("1,50"));
  Grid->InstantReadRecordLeave();
  Table->First();
  EXPECT_EQ(Grid->GetRow(), Grid->GetTopDataOffset());
  // After First, the top visible row is the first non-fixed row, so the grid has scrolled back
  // from the appended end.
  EXPECT_EQ(Grid->GetTopRow(), Grid->GetFixedRows());
}

TEST_F(FormGridFixture, WritesBackItsStoredColumns) {
  // The form is written back to text. Stored column properties must appear in it, while
  // AutoFitColWidths, left at its default, must not.
  const QByteArray text = WriteComponentText(Form.get());
  EXPECT_TRUE(text.contains("FieldName = 'ZadI'")) << text.constData();
  EXPECT_TRUE(text.contains("DisplayFormat = '0.00'")) << text.constData();
  EXPECT_TRUE(text.contains("ValueType = fvtSum")) << text.constData();
  EXPECT_FALSE(text.contains("AutoFitColWidths")) << "defaults are not written";
}

}  // namespace
