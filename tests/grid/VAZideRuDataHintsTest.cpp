// Tool tips of the data grid's footers and of a row with its detail panel open.
#include "VAZideRuTestSupport.h"
#include "ui/Forms.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Two 70-pixel columns are added before a five-record table is attached, and pending events are
// processed before any hint is asked for.
struct HintsFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(name));
      c->SetWidth(70);
    }
    Attach(MakeGridTable(5));
    QApplication::processEvents();
  }
  TColumnEh* Name() { return Grid->GetColumns()->GetColumn(1); }
  // The cursor is placed 3 pixels right of the cell's left and dy below its top, and CM_HINTSHOW
  // is sent directly, so info comes back filled by the grid.
  THintInfo HintAt(int col, int row, int dy = 3) {
    TRect r = Grid->CellRect(col, row);
    THintInfo info;
    info.HintControl = Grid;
    info.CursorPos = TPoint(r.Left + 3, r.Top + dy);
    Grid->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    return info;
  }
};

}  // namespace

TEST_F(HintsFixture, AFooterToolTipShowsWhatTheFooterEventMakesOfTheText) {
  Grid->SetFooterRowCount(1);
  TColumnFooterEh* footer = Name()->GetFooter();
  footer->SetValueType(fvtStaticText);
  footer->SetValue(QStringLiteral("x"));
  footer->SetToolTips(true);
  QApplication::processEvents();
  // The footer is addressed at row index GetRowCount(), one past the last ordinary row.
  const int col = Grid->DataToRawColumn(1), row = Grid->GetRowCount();
  EXPECT_TRUE(HintAt(col, row).HintStr.isEmpty()) << "a short footer fits";
  // The event replaces the footer text and background; the longer text no longer fits the 70-pixel
  // column, so the tip carries both.
  Grid->OnGetFooterParams = [](TObject*, int, int, TColumnEh*, TFont*, TColor& background, TAlignment&, TGridDrawState,
                               String& text) {
    text = QString::fromUtf8("Итого по всем станциям участка");
    background = clAqua;
  };
  const THintInfo info = HintAt(col, row);
  EXPECT_EQ(info.HintStr, QString::fromUtf8("Итого по всем станциям участка"));
  EXPECT_EQ(info.HintColor, clAqua);
}

TEST_F(HintsFixture, TheToolTipOfARowWithItsDetailPanelOpenCoversOnlyTheRowsCells) {
  Name()->SetToolTips(true);
  Table->Edit();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8("очень длинный текст"));
  Table->Post();
  // An open detail panel below the current row makes that row taller, yet the hint rectangle must
  // stop at the cells' default height.
  Grid->GetRowDetailPanel()->SetActive(true);
  Grid->GetRowDetailPanel()->SetHeight(60);
  Grid->GetRowDetailPanel()->SetVisible(true);
  ASSERT_TRUE(Grid->GetRowDetailPanel()->GetVisible());
  const int row = Grid->GetRow();
  const THintInfo info = HintAt(Grid->DataToRawColumn(1), row);
  ASSERT_FALSE(info.HintStr.isEmpty());
  const TRect cell = Grid->CellRect(Grid->DataToRawColumn(1), row);
  EXPECT_EQ(info.CursorRect.Top, cell.Top);
  EXPECT_EQ(info.CursorRect.Bottom, cell.Top + Grid->GetDefaultDataRowHeight()) << "the panel below is cut off";
}
