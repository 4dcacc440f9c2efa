// Form texts that give the drawn grid, the data grid, a column or an edit sizes, counts and
// line numbers at the ends of int and at 2·10^9: each is read (or refused with the library's
// exception), shown, scrolled to its ends, sized and painted, and each value is kept in its range
// where it was set. The same values through the setters and in a stored form placement; a column
// whose least width is huge keeps its place among the row panel's cells; a huge title font, and
// the largest fonts with the most lines.
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/Filer.h"
#include "grid/base/GridsEh.h"
#include "grid/base/PropFilerEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "system/ValueLimits.h"
#include "ui/Graphics.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

const int kHostileValues[] = {INT_MAX, INT_MIN, 2000000000};

/// A hostile case: the subject's class and lines, and the check of what was kept of the value.
struct THostileFormCase {
  const char* Name;
  const char* Class;  // of the control called Subject
  const char* Lines;  // its own lines; %1 is the hostile value
  void (*Check)(TComponent* subject, int value);
};

template <class T>
T* As(TComponent* subject) {
  auto* typed = dynamic_cast<T*>(subject);
  EXPECT_NE(typed, nullptr);
  return typed;
}

void ExpectInRange(int kept, int low, int high) {
  EXPECT_GE(kept, low);
  EXPECT_LE(kept, high);
}
/// What is kept of a hostile value lies in [low, high], and a value past the top stops there.
void ExpectKept(int kept, int value, int low, int high) {
  SCOPED_TRACE(value);
  ExpectInRange(kept, low, high);
  if (value > high) EXPECT_EQ(kept, high);
}
/// A size, margin or count of lines: never negative.
void ExpectCell(int kept, int value) { ExpectKept(kept, value, 0, kMaxCellExtent); }
void ExpectLines(int kept, int value) { ExpectKept(kept, value, 0, kMaxLineCount); }
/// A grid cell's own width or height, where a negative one hides the cell and its line.
void ExpectGridCell(int kept, int value) { ExpectKept(kept, value, -kMaxCellExtent, kMaxCellExtent); }
/// A drop-down list's width, where -1 fits the list to its content.
void ExpectDropDownWidth(int kept, int value) { ExpectKept(kept, value, -1, kMaxCellExtent); }

/// The column given the case's lines (the row panel keeps the columns in its own order).
TColumnEh* SubjectColumn(TComponent* subject) {
  TDBGridColumnsEh* columns = As<TVAZideRu>(subject)->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i)
    if (columns->GetColumn(i)->GetFieldName() == QStringLiteral("Id")) return columns->GetColumn(i);
  ADD_FAILURE() << "no column Id";
  return columns->GetColumn(0);
}

const char* const kTwoColumns = R"(Columns = <
  item
    FieldName = 'Id'
    %2
  end
  item
    FieldName = 'Name'
  end>)";

const THostileFormCase kCases[] = {
    {"DrawGridDefaultColWidth", "TDrawGridEh", "DefaultColWidth = %1",
     [](TComponent* s, int v) { ExpectGridCell(As<TDrawGridEh>(s)->GetDefaultColWidth(), v); }},
    {"DrawGridDefaultRowHeight", "TDrawGridEh", "DefaultRowHeight = %1",
     [](TComponent* s, int v) { ExpectGridCell(As<TDrawGridEh>(s)->GetDefaultRowHeight(), v); }},
    {"DrawGridLineWidth", "TDrawGridEh", "GridLineWidth = %1",
     [](TComponent* s, int v) { ExpectCell(As<TDrawGridEh>(s)->GetGridLineWidth(), v); }},
    {"DrawGridColCount", "TDrawGridEh", "ColCount = %1",
     [](TComponent* s, int v) { EXPECT_EQ(As<TDrawGridEh>(s)->GetColCount(), v > 0 ? kMaxGridColCount : 1); }},
    {"DrawGridRowCount", "TDrawGridEh", "RowCount = %1",
     [](TComponent* s, int v) { EXPECT_EQ(As<TDrawGridEh>(s)->GetRowCount(), v > 0 ? kMaxGridRowCount : 1); }},
    // Every count and extent at once: the most cells, each as large as a cell may be.
    {"DrawGridCountsAndExtents", "TDrawGridEh",
     "ColCount = %1\nRowCount = %1\nDefaultColWidth = %1\nDefaultRowHeight = %1\nGridLineWidth = %1",
     [](TComponent* s, int v) {
       auto* g = As<TDrawGridEh>(s);
       EXPECT_EQ(g->GetColCount(), v > 0 ? kMaxGridColCount : 1);
       EXPECT_EQ(g->GetRowCount(), v > 0 ? kMaxGridRowCount : 1);
       ExpectGridCell(g->GetDefaultColWidth(), v);
     }},
    {"DrawGridExtentLists", "TDrawGridEh",
     "ColCount = 3\nRowCount = 3\nColWidths = (\n  64\n  %1\n  %1)\nRowHeights = (\n  %1\n  24\n  %1)",
     [](TComponent* s, int v) {
       auto* g = As<TDrawGridEh>(s);
       ExpectGridCell(g->GetColWidths(1), v);
       ExpectGridCell(g->GetRowHeights(2), v);
     }},
    {"DataGridRowHeight", "TVAZideRu", "RowHeight = %1",
     [](TComponent* s, int v) { ExpectCell(As<TVAZideRu>(s)->GetRowHeight(), v); }},
    {"DataGridRowLines", "TVAZideRu", "RowLines = %1",
     [](TComponent* s, int v) { ExpectLines(As<TVAZideRu>(s)->GetRowLines(), v); }},
    {"DataGridTitleHeight", "TVAZideRu", "TitleHeight = %1",
     [](TComponent* s, int v) { ExpectCell(As<TVAZideRu>(s)->GetTitleHeight(), v); }},
    // One line of title text with a hostile height in pixels: the title row is a cell's height.
    {"DataGridTitleHeightWithALine", "TVAZideRu", "TitleHeight = %1\nTitleLines = 1",
     [](TComponent* s, int v) {
       ExpectCell(As<TVAZideRu>(s)->GetTitleHeight(), v);
       ExpectInRange(As<TVAZideRu>(s)->GetRowHeights(0), 0, kMaxCellExtent);
     }},
    {"DataGridTitleLines", "TVAZideRu", "TitleLines = %1",
     [](TComponent* s, int v) { ExpectLines(As<TVAZideRu>(s)->GetTitleLines(), v); }},
    {"DataGridFooterRowCount", "TVAZideRu", "FooterRowCount = %1",
     [](TComponent* s, int v) { EXPECT_EQ(As<TVAZideRu>(s)->GetFooterRowCount(), v > 0 ? kMaxLineCount : 0); }},
    {"DataGridLinesAndHeights", "TVAZideRu",
     "RowHeight = %1\nRowLines = %1\nTitleHeight = %1\nTitleLines = %1\nFooterRowCount = %1",
     [](TComponent* s, int) {
       auto* g = As<TVAZideRu>(s);
       EXPECT_LE(g->GetDefaultRowHeight(), kMaxCellExtent);
       EXPECT_LE(g->GetRowHeights(0), kMaxCellExtent);
     }},
    {"DataGridBands", "TVAZideRu", "FrozenCols = %1\nContraColCount = %1\nVTitleMargin = %1\nMinAutoFitWidth = %1",
     [](TComponent* s, int v) {
       auto* g = As<TVAZideRu>(s);
       EXPECT_EQ(g->GetFrozenCols(), v > 0 ? kMaxGridFixedCount : 0);
       EXPECT_EQ(g->GetContraColCount(), v > 0 ? kMaxGridFixedCount : 0);
       ExpectCell(g->GetVTitleMargin(), v);
       ExpectCell(g->GetMinAutoFitWidth(), v);
     }},
    {"DataGridAutoFitLeast", "TVAZideRu", "AutoFitColWidths = True\nMinAutoFitWidth = %1",
     [](TComponent* s, int v) { ExpectCell(As<TVAZideRu>(s)->GetMinAutoFitWidth(), v); }},
    {"DataGridDetailPanel", "TVAZideRu",
     "RowDetailPanel.Active = True\nRowDetailPanel.Height = %1\nRowDetailPanel.Width = %1\n"
     "RowDetailPanel.BevelWidth = %1",
     [](TComponent* s, int v) {
       TRowDetailPanelEh* panel = As<TVAZideRu>(s)->GetRowDetailPanel();
       ExpectCell(panel->GetHeight(), v);
       ExpectCell(panel->GetWidth(), v);
       ExpectCell(panel->GetBevelWidth(), v);
     }},
    {"ColumnMinWidth", "TVAZideRu", "MinWidth = %1",
     [](TComponent* s, int v) {
       ExpectCell(SubjectColumn(s)->GetMinWidth(), v);
       ExpectInRange(SubjectColumn(s)->GetWidth(), 0, kMaxCellExtent);
     }},
    {"ColumnMinWidthOnRowPanel", "TVAZideRu", "MinWidth = %1",
     [](TComponent* s, int v) { ExpectCell(SubjectColumn(s)->GetMinWidth(), v); }},
    {"ColumnMaxWidth", "TVAZideRu", "Width = 80\n    MaxWidth = %1",
     [](TComponent* s, int v) {
       ExpectCell(SubjectColumn(s)->GetMaxWidth(), v);
       EXPECT_EQ(SubjectColumn(s)->GetWidth(), 80) << "under a positive limit, and no limit at or below 0";
     }},
    {"ColumnSizesAndLines", "TVAZideRu",
     "Width = %1\n    MinWidth = %1\n    MaxWidth = %1\n    InRowLinePos = %1\n    InRowLineHeight = %1\n"
     "    DropDownRows = %1\n    DropDownWidth = %1",
     [](TComponent* s, int v) {
       TColumnEh* c = SubjectColumn(s);
       ExpectInRange(c->GetWidth(), 0, kMaxCellExtent);
       ExpectCell(c->GetMinWidth(), v);
       ExpectCell(c->GetMaxWidth(), v);
       ExpectLines(c->GetDropDownRows(), v);
       ExpectDropDownWidth(c->GetDropDownWidth(), v);
     }},
    {"ColumnSizesAndLinesOnRowPanel", "TVAZideRu",
     "Width = %1\n    MinWidth = %1\n    InRowLinePos = %1\n    InRowLineHeight = %1",
     [](TComponent* s, int v) {
       TColumnEh* c = SubjectColumn(s);
       // Form text places a column on the panel's lines, the first one at least.
       EXPECT_EQ(c->GetInRowLinePos(), std::clamp(v, 0, kMaxLineCount - 1));
       EXPECT_EQ(c->GetInRowLineHeight(), std::clamp(v, 1, kMaxLineCount));
     }},
    {"EditButtonWidth", "TDBNumberEditEh", "EditButton.Visible = True\nEditButton.Width = %1",
     [](TComponent* s, int v) { ExpectCell(As<TDBNumberEditEh>(s)->GetEditButton()->GetWidth(), v); }},
    {"EditButtonsWidth", "TDBEditEh", "EditButtons = <\n  item\n    Visible = True\n    Width = %1\n  end>",
     [](TComponent* s, int v) { ExpectCell(As<TDBEditEh>(s)->GetEditButtons()->GetEditButton(0)->GetWidth(), v); }},
    {"EditImageWidth", "TDBEditEh", "EditImage.Visible = True\nEditImage.Width = %1",
     [](TComponent* s, int v) { ExpectCell(As<TDBEditEh>(s)->GetEditImage()->GetWidth(), v); }},
    {"EditRecentValues", "TDBEditEh", "MRUList.Active = True\nMRUList.Rows = %1",
     [](TComponent* s, int v) { ExpectLines(As<TDBEditEh>(s)->GetMRUList()->GetRows(), v); }},
    {"ComboDropDownBox", "TDBComboBoxEh",
     "DropDownBox.Rows = %1\nDropDownBox.Width = %1\nItems.Strings = (\n  'a'\n  'b')",
     [](TComponent* s, int v) {
       ExpectLines(As<TDBComboBoxEh>(s)->GetDropDownBox()->GetRows(), v);
       ExpectDropDownWidth(As<TDBComboBoxEh>(s)->GetDropDownBox()->GetWidth(), v);
     }},
};

/// The subject's lines: a column's own lines go into the first of two columns, on the row panel
/// when the case's name says so.
QByteArray SubjectLines(const THostileFormCase& c) {
  const QByteArray name(c.Name);
  if (!name.startsWith("Column")) return c.Lines;
  QByteArray columns = QByteArray(kTwoColumns).replace("%2", c.Lines);
  return name.endsWith("OnRowPanel") ? "RowPanel.Active = True\n" + columns : columns;
}

QByteArray FormText(const char* className, const QByteArray& lines, int value) {
  QByteArray indented;
  for (const QByteArray& line : lines.split('\n')) indented += "    " + line + "\n";
  indented.replace("%1", QByteArray::number(value));
  return "object FTest: TForm\n  Left = 0\n  Top = 0\n  Width = 520\n  Height = 320\n"
         "  object Subject: " +
         QByteArray(className) + "\n    Left = 8\n    Top = 8\n    Width = 400\n    Height = 260\n" + indented +
         "  end\nend\n";
}

/// A form read from text with the edits' classes as well as the grids'.
std::unique_ptr<TForm> ReadForm(const QByteArray& text) {
  RegisterDBCtrlsEhClasses();
  return ReadGridFormText(text);
}

/// Scrolls a grid to its far ends and back by the bars and the keys.
void ScrollToTheEnds(TCustomGridEh* grid) {
  for (UINT bar : {UINT(WM_VSCROLL), UINT(WM_HSCROLL)})
    for (int code : {SB_PAGEDOWN, SB_BOTTOM, SB_LINEDOWN, SB_PAGEUP, SB_TOP}) grid->Perform(bar, WPARAM(code), 0);
  for (WORD key : {WORD(VK_END), WORD(VK_NEXT), WORD(VK_RIGHT), WORD(VK_DOWN), WORD(VK_HOME), WORD(VK_PRIOR)})
    grid->Perform(WM_KEYDOWN, key, 0);
}

/// Shows the form, scrolls a grid to its ends, sizes the subject smaller and larger and paints
/// it: a grid onto a bitmap of its client size, any control through its window.
void ShowSizeAndPaint(TForm* form, TControl* subject) {
  form->Show();
  QApplication::processEvents();
  auto* grid = dynamic_cast<TCustomGridEh*>(subject);
  if (grid) ScrollToTheEnds(grid);
  for (int width : {120, 500}) {
    subject->SetBounds(8, 8, width, width / 2);
    QApplication::processEvents();
    if (grid) {
      TBitmap bmp;
      bmp.SetSize(grid->GetClientWidth(), grid->GetClientHeight());
      grid->PaintTo(bmp.GetCanvas());
    }
    if (auto* control = dynamic_cast<TWinControl*>(subject)) control->Repaint();
  }
  QApplication::processEvents();
}

struct HostileFormSizesTest : ::testing::TestWithParam<THostileFormCase> {};

TEST_P(HostileFormSizesTest, ValuesAreKeptInRangeAndTheControlShowsSizesAndPaints) {
  const THostileFormCase& c = GetParam();
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    std::unique_ptr<TForm> form = ReadForm(FormText(c.Class, SubjectLines(c), value));
    auto* subject = FindOnForm<TControl>(form.get(), "Subject");
    ASSERT_NE(subject, nullptr);
    c.Check(subject, value);
    TDataSource source(nullptr);
    std::unique_ptr<TMemTableEh> table = MakeGridTable(30);
    source.SetDataSet(table.get());
    auto* dataGrid = dynamic_cast<TCustomVAZideRu*>(subject);
    if (dataGrid) dataGrid->SetDataSource(&source);
    ShowSizeAndPaint(form.get(), subject);
    c.Check(subject, value);
    if (dataGrid) dataGrid->SetDataSource(nullptr);
    form.reset();
    QApplication::processEvents();
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, HostileFormSizesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<THostileFormCase>& info) { return info.param.Name; });

// ---- what the grid cannot take is refused ----

/// Reads the form; false when the reader refused it for the property Name of the subject.
bool ReadOrRefused(const QByteArray& text, const char* name, std::unique_ptr<TForm>& form) {
  try {
    form = ReadForm(text);
    return true;
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Subject.") + QString::fromLatin1(name)))
        << e.GetMessage().toStdString();
    return false;
  }
}

// Fixed columns stay below the column count, which is bounded; so are the fixed rows, which
// have a bound of their own below the row count. A negative count is no count.
TEST(HostileFormSizes, FixedCountsPastTheirBoundsAreRefusedOrKeptToIt) {
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    std::unique_ptr<TForm> form;
    EXPECT_FALSE(ReadOrRefused(FormText("TDrawGridEh", "ColCount = %1\nFixedCols = %1", value), "FixedCols", form));
    const bool read =
        ReadOrRefused(FormText("TDrawGridEh", "RowCount = %1\nDefaultRowHeight = 1\nFixedRows = %1", value),
                      "FixedRows", form);
    EXPECT_EQ(read, value > 0);
    if (!read) continue;
    auto* grid = FindOnForm<TDrawGridEh>(form.get(), "Subject");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetFixedRows(), kMaxGridFixedCount);
    ShowSizeAndPaint(form.get(), grid);
  }
}

// ---- the same values through the setters ----

TEST(HostileFormSizes, DrawGridSettersKeepTheirRanges) {
  InitializeForms();
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 300);
  auto* grid = new TDrawGridEh(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 280);
  for (int value : kHostileValues) {
    SCOPED_TRACE(value);
    grid->SetColCount(value);
    grid->SetRowCount(value);
    grid->SetFixedRows(std::max(0, value));
    grid->SetColWidths(0, value);
    grid->SetRowHeights(0, value);
    grid->SetContraColCount(std::max(0, value));
    grid->SetContraRowCount(std::max(0, value));
    grid->SetFrozenColCount(value);
    grid->OutBoundaryData()->SetLeftIndent(value);
    ExpectGridCell(grid->GetColWidths(0), value);
    ExpectGridCell(grid->GetRowHeights(0), value);
    EXPECT_EQ(grid->GetFixedRows(), value > 0 ? kMaxGridFixedCount : 0);
    EXPECT_EQ(grid->GetContraColCount(), value > 0 ? kMaxGridFixedCount : 0);
    ExpectKept(grid->GetFrozenColCount(), value, 0, kMaxGridFixedCount);
    ExpectCell(grid->OutBoundaryData()->GetLeftIndent(), value);
    ShowSizeAndPaint(&form, grid);
    grid->SetContraColCount(0);
    grid->SetContraRowCount(0);
    grid->OutBoundaryData()->SetLeftIndent(0);
  }
}

// A form's placement from a store, at any resolution, is a window's placement.
TEST(HostileFormSizes, AStoredFormPlacementIsKeptInAWindowsRange) {
  InitializeForms();
  for (int value : kHostileValues) {
    for (int pixelsPerInch : {1, 96, INT_MAX}) {
      SCOPED_TRACE(value);
      SCOPED_TRACE(pixelsPerInch);
      TForm form(nullptr);
      TFormStoragePropertyInterceptor placement(&form);
      placement.SetLeft(value);
      placement.SetTop(value);
      placement.SetWidth(value);
      placement.SetHeight(value);
      placement.SetPixelsPerInch(pixelsPerInch);
      placement.Readed();
      // A place stops at the limit on its own side.
      if (pixelsPerInch == ScreenPixelsPerInch)
        EXPECT_EQ(form.GetLeft(), value > 0 ? kMaxControlExtent : -kMaxControlExtent);
      EXPECT_LE(std::abs(form.GetLeft()), kMaxControlExtent);
      EXPECT_LE(std::abs(form.GetTop()), kMaxControlExtent);
      EXPECT_LE(form.GetWidth(), kMaxControlExtent);
      EXPECT_LE(form.GetHeight(), kMaxControlExtent);
    }
  }
}

// ---- the row panel keeps its cells in order ----

struct HostileRowPanelTest : GridFixture {
  std::vector<TColumnEh*> Columns;
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* field : {"Id", "Name", "Price"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(field));
      c->SetWidth(60);
      Columns.push_back(c);
    }
    Attach(MakeGridTable(5));
  }
};

TEST_F(HostileRowPanelTest, AColumnAsWideAsItsHugeLeastWidthKeepsTheCellsInOrder) {
  for (bool panel : {true, false}) {
    SCOPED_TRACE(panel);
    Grid->GetRowPanel()->SetActive(panel);
    for (int value : kHostileValues) {
      SCOPED_TRACE(value);
      Columns[1]->SetMinWidth(value);
      QApplication::processEvents();
      const int expected = value > 0 ? kMaxCellExtent : 60;
      EXPECT_EQ(Columns[1]->GetWidth(), expected) << "raised to the least width a column may have";
      if (panel) {
        int left = -1;
        for (TColumnEh* c : Columns) {
          const int dataLeft = c->GetRowPanelCell().DataLeft;
          EXPECT_GT(dataLeft, left) << c->GetFieldName().toStdString() << " after the column before it";
          left = dataLeft;
        }
        EXPECT_EQ(Columns[2]->GetRowPanelCell().DataLeft, Columns[1]->GetRowPanelCell().DataLeft + expected +
                                                                   Grid->GetGridLineWidth());
      } else {
        const int raw = Grid->GetIndicatorOffset();
        EXPECT_EQ(Grid->GetColWidths(raw + 1), expected);
        EXPECT_LT(Grid->CellRect(raw, 0).Left, Grid->CellRect(raw + 1, 0).Left);
      }
      TBitmap bmp;
      bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
      Grid->PaintTo(bmp.GetCanvas());
      Columns[1]->SetMinWidth(0);
      Columns[1]->SetWidth(60);
    }
  }
}

// ---- the largest fonts with the most lines ----

TEST(HostileFormSizes, TheLargestFontsWithTheMostLinesShowAndPaint) {
  for (const char* panel : {"False", "True"})
  for (int height : {kMaxFontHeight, -kMaxFontHeight}) {
    SCOPED_TRACE(height);
    SCOPED_TRACE(panel);
    const QByteArray lines = "TitleFont.Height = " + QByteArray::number(height) +
                             "\nTitleLines = 2147483647\nRowLines = 2147483647\nFont.Height = " +
                             QByteArray::number(height) + "\nRowPanel.Active = " + panel +
                             "\nColumns = <\n  item\n    FieldName = 'Name'\n    InRowLineHeight = 2147483647\n  end>";
    std::unique_ptr<TForm> form = ReadForm(FormText("TVAZideRu", lines, 0));
    auto* grid = FindOnForm<TVAZideRu>(form.get(), "Subject");
    ASSERT_NE(grid, nullptr);
    TDataSource source(nullptr);
    std::unique_ptr<TMemTableEh> table = MakeGridTable(3);
    source.SetDataSet(table.get());
    grid->SetDataSource(&source);
    ShowSizeAndPaint(form.get(), grid);
    EXPECT_EQ(grid->GetTitleFont()->GetHeight(), height);
    EXPECT_LE(grid->GetRowHeights(0), kMaxCellExtent);
    EXPECT_LE(grid->GetDefaultRowHeight(), kMaxCellExtent);
    grid->SetDataSource(nullptr);
  }
}

// A title font given at the ends of int or at 2·10^9 is kept to a font's range where it is set,
// and the grid measures its title rows and panel lines in it, shows and paints.
TEST(HostileFormSizes, AHugeTitleFontHeightShowsAndPaints) {
  for (const char* panel : {"False", "True"}) {
    for (int value : kHostileValues) {
      SCOPED_TRACE(value);
      SCOPED_TRACE(panel);
      const QByteArray lines = "TitleFont.Height = %1\nTitleLines = 3\nRowPanel.Active = " + QByteArray(panel);
      std::unique_ptr<TForm> form = ReadForm(FormText("TVAZideRu", lines, value));
      auto* grid = FindOnForm<TVAZideRu>(form.get(), "Subject");
      ASSERT_NE(grid, nullptr);
      EXPECT_LE(std::abs(grid->GetTitleFont()->GetHeight()), kMaxFontHeight);
      TDataSource source(nullptr);
      std::unique_ptr<TMemTableEh> table = MakeGridTable(3);
      source.SetDataSet(table.get());
      grid->SetDataSource(&source);
      ShowSizeAndPaint(form.get(), grid);
      EXPECT_LE(grid->GetRowHeights(0), kMaxCellExtent);
      grid->SetDataSource(nullptr);
    }
  }
}

}  // namespace
