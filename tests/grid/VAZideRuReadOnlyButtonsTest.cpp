// The main button of a cell's always-shown edit buttons follows whether the cell can be edited:
// a cell of a read-only column (ReadOnly assigned), of a read-only grid or of a grid whose data
// link is inactive or read-only shows only the column's own buttons. Its width, the button under
// a point and the pixels painted agree on it.
#include "VAZideRuTestSupport.h"
#include "ui/Graphics.h"

#include <QApplication>
#include <QRegularExpression>

#include <functional>

namespace {

constexpr int kOwnButtonWidth = 20;

struct ReadOnlyButtonsFixture : GridFixture {
  TColumnEh* Name = nullptr;

  /// Id, Name and Price over three records; Name is a pick list with one 20-pixel button of its
  /// own, always shown, on a lime background.
  void Build() {
    for (const char* field : {"Id", "Name", "Price"})
      Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
    Attach(MakeGridTable(3));
    Name = Grid->GetColumns()->GetColumn(1);
    Name->SetWidth(150);
    Name->GetPickList()->Add(QStringLiteral("r1"));
    Name->GetPickList()->Add(QStringLiteral("r2"));
    Name->SetAlwaysShowEditButton(true);
    Name->GetEditButtons()->Add()->SetWidth(kOwnButtonWidth);
    Name->SetColor(clLime);
    QApplication::processEvents();
  }
  int NameCol() const { return Grid->GetIndicatorOffset() + Name->GetIndex(); }
  /// The cell of the second record: not the current one, so nothing highlights it.
  int PaintedRow() const { return Grid->GetTopDataOffset() + 1; }
};

struct TButtonsCase {
  const char* Name;
  std::function<void(ReadOnlyButtonsFixture&)> Setup;
  bool MainButton;
  bool Painted;  // the grid still shows its records
};

const TButtonsCase kButtonsCases[] = {
    {"an editable pick list", [](ReadOnlyButtonsFixture&) {}, true, true},
    {"a read-only grid", [](ReadOnlyButtonsFixture& f) { f.Grid->SetReadOnly(true); }, false, true},
    {"a column set read-only", [](ReadOnlyButtonsFixture& f) { f.Name->SetReadOnly(true); }, false, true},
    {"a read-only data link", [](ReadOnlyButtonsFixture& f) { f.Grid->GetDataLink()->SetReadOnly(true); }, false, true},
    {"an inactive data link", [](ReadOnlyButtonsFixture& f) { f.Table->Close(); }, false, false},
    // Only an assigned ReadOnly silences a button the column asks for itself: a read-only field
    // makes the column read-only by default, and the ellipsis stays.
    {"an ellipsis over a read-only field",
     [](ReadOnlyButtonsFixture& f) {
       f.Name->SetButtonStyle(cbsEllipsis);
       f.Table->FieldByName(QStringLiteral("Name"))->SetReadOnly(true);
     },
     true, true},
    {"an ellipsis in a column set read-only",
     [](ReadOnlyButtonsFixture& f) {
       f.Name->SetButtonStyle(cbsEllipsis);
       f.Name->SetReadOnly(true);
     },
     false, true},
};

struct ReadOnlyButtonsTest : ReadOnlyButtonsFixture, ::testing::WithParamInterface<TButtonsCase> {};

TEST_P(ReadOnlyButtonsTest, MainButtonOnlyWhereTheCellCanBeEdited) {
  const TButtonsCase& c = GetParam();
  Build();
  c.Setup(*this);
  QApplication::processEvents();

  const int main = c.MainButton ? Grid->GetEditButtonWidth() : 0;
  EXPECT_EQ(Name->EditButtonsWidth(), main + kOwnButtonWidth);

  const int firstRow = Grid->GetTopDataOffset();
  const int ownLeft = Grid->CellRect(NameCol(), firstRow).Width() - kOwnButtonWidth;
  EXPECT_EQ(Grid->GetEditButtonIndexAt(NameCol(), firstRow, ownLeft - 1, 2, Name), c.MainButton ? 0 : -1)
      << "just left of the column's own button";
  EXPECT_EQ(Grid->GetEditButtonIndexAt(NameCol(), firstRow, ownLeft, 2, Name), 1) << "the column's own button";

  if (!c.Painted) return;
  TBitmap bmp;
  bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
  Grid->PaintTo(bmp.GetCanvas());
  const QImage& img = bmp.Image();
  const QRgb lime = qRgb(0, 255, 0);
  const TRect cell = Grid->CellRect(NameCol(), PaintedRow());
  const int y = cell.Top + 4;
  EXPECT_NE(img.pixel(cell.Right - kOwnButtonWidth / 2, y), lime) << "the column's own button is painted";
  const bool mainPainted = img.pixel(cell.Right - kOwnButtonWidth - Grid->GetEditButtonWidth() / 2, y) != lime;
  EXPECT_EQ(mainPainted, c.MainButton) << "the main button's place";
}

INSTANTIATE_TEST_SUITE_P(Cells, ReadOnlyButtonsTest, ::testing::ValuesIn(kButtonsCases),
                         [](const ::testing::TestParamInfo<TButtonsCase>& info) {
                           String name = QString::fromLatin1(info.param.Name);
                           name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QString());
                           return name.toStdString();
                         });

}  // namespace
