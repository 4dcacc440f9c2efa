// The navigation keys and the mouse on grids with contra columns and rows (pinned to the far
// edge), pressed as the keyboard and the mouse press them: to the window under them. The current
// cell never goes into the contra band: the keys stop at the last regular column or row, a click
// there may move the record but not the column, and none raises an error.
#include "EditTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/base/GridsEh.h"
#include "system/ScopeGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TKeyStep {
  const char* Name;
  int QtKey;
  Qt::KeyboardModifiers Mods;
};

const TKeyStep kRight{"Right", Qt::Key_Right, Qt::NoModifier};
const TKeyStep kLeft{"Left", Qt::Key_Left, Qt::NoModifier};
const TKeyStep kEnd{"End", Qt::Key_End, Qt::NoModifier};
const TKeyStep kHome{"Home", Qt::Key_Home, Qt::NoModifier};
const TKeyStep kDown{"Down", Qt::Key_Down, Qt::NoModifier};
const TKeyStep kUp{"Up", Qt::Key_Up, Qt::NoModifier};
const TKeyStep kPageDown{"PgDn", Qt::Key_PageDown, Qt::NoModifier};
const TKeyStep kPageUp{"PgUp", Qt::Key_PageUp, Qt::NoModifier};
const TKeyStep kTab{"Tab", Qt::Key_Tab, Qt::NoModifier};
const TKeyStep kShiftTab{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier};
const TKeyStep kCtrlEnd{"Ctrl+End", Qt::Key_End, Qt::ControlModifier};
const TKeyStep kCtrlHome{"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier};
const TKeyStep kShiftRight{"Shift+Right", Qt::Key_Right, Qt::ShiftModifier};
const TKeyStep kShiftEnd{"Shift+End", Qt::Key_End, Qt::ShiftModifier};

/// The key pressed and released on the window that has the focus.
void PressKey(const TKeyStep& step) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QKeyEvent press(QEvent::KeyPress, step.QtKey, step.Mods);
  QKeyEvent release(QEvent::KeyRelease, step.QtKey, step.Mods);
  QApplication::sendEvent(focus, &press);
  if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
  Settle();
}

/// The messages of the errors the application reported while it lives.
struct TReportedErrors {
  TReportedErrors() {
    Application->OnException = [this](TObject*, const std::exception& e) {
      auto* ex = dynamic_cast<const Exception*>(&e);
      Messages.push_back(ex ? ex->GetMessage().toStdString() : std::string(e.what()));
    };
  }
  ~TReportedErrors() { Application->OnException = nullptr; }
  std::vector<std::string> Messages;
};

using ContraKeys = GridFixture;

/// A left click (press and release) at a point of the grid's window.
void ClickAt(TWinControl* control, const TPoint& point) {
  const QPointF local(point.X, point.Y);
  const QPointF global = control->Widget()->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control->Widget(), &press);
  QApplication::sendEvent(control->Widget(), &release);
  Settle();
}

}  // namespace

// Three columns over 40 records; one or two of them pinned right. After each key the current
// column is the expected data column: Tab wraps to the next row before the contra columns, and
// Shift+Tab back to the last regular column.
TEST_F(ContraKeys, TheDataGridsKeysStopAtTheLastRegularColumn) {
  struct TCase {
    int Contra;
    std::vector<std::pair<TKeyStep, int>> Steps;  // the key and the current data column after it
  } cases[] = {
      {1,
       {{kRight, 1}, {kRight, 1}, {kRight, 1}, {kEnd, 1}, {kLeft, 0}, {kEnd, 1}, {kHome, 0}, {kShiftRight, 1},
        {kShiftRight, 1}, {kShiftEnd, 1}, {kTab, 0}, {kShiftTab, 1}, {kDown, 1}, {kPageDown, 1}, {kCtrlEnd, 1},
        {kUp, 1}, {kPageUp, 1}, {kCtrlHome, 1}}},
      {2,
       {{kRight, 0}, {kEnd, 0}, {kShiftRight, 0}, {kShiftEnd, 0}, {kTab, 0}, {kShiftTab, 0}, {kDown, 0},
        {kPageDown, 0}, {kCtrlEnd, 0}, {kLeft, 0}, {kHome, 0}}},
  };
  for (const char* field : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
  for (int i = 0; i < 3; ++i) Grid->GetColumns()->GetColumn(i)->SetWidth(120);
  Attach(MakeGridTable(40));
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ContraColCount " << c.Contra);
    Grid->SetContraColCount(c.Contra);
    Grid->SetSelectedIndex(0);
    Table->First();
    Grid->SetFocus();
    Settle();
    ASSERT_EQ(Grid->GetContraColCount(), c.Contra);
    ASSERT_EQ(Grid->TCustomGridEh::GetContraColCount(), c.Contra) << "the contra band is laid out";
    TReportedErrors errors;
    for (const auto& [key, column] : c.Steps) {
      SCOPED_TRACE(key.Name);
      PressKey(key);
      EXPECT_EQ(errors.Messages, std::vector<std::string>());
      errors.Messages.clear();
      EXPECT_EQ(Grid->GetSelectedIndex(), column);
      EXPECT_LT(Grid->GetCol(), Grid->GetColCount()) << "the current cell is a regular one";
    }
    Grid->SetContraColCount(0);
  }
}

// The base grid: five columns and 40 rows with a fixed one each, and one contra column and row;
// Tab steps through the cells.
TEST(ContraKeysBase, TheBaseGridsKeysStopAtTheLastRegularCell) {
  TEditForm form;
  auto* grid = new TDrawGridEh(form.Form.get());
  grid->SetParent(form.Form.get());
  grid->SetBounds(0, 0, 300, 200);
  grid->SetColCount(5);
  grid->SetRowCount(40);
  grid->SetDefaultColWidth(40);
  grid->SetContraColCount(1);
  grid->SetContraRowCount(1);
  grid->SetOptions(grid->GetOptions() + TGridOptions{goTabs});
  form.Show();
  ASSERT_TRUE(form.Focus(grid));
  const struct {
    TKeyStep Key;
    int Col, Row;
  } steps[] = {
      {kRight, 2, 1},     {kRight, 3, 1}, {kRight, 4, 1},    {kRight, 4, 1},   {kEnd, 4, 1},
      {kCtrlEnd, 4, 39},  {kDown, 4, 39}, {kPageDown, 4, 39}, {kTab, 1, 1},     {kLeft, 1, 1},
      {kCtrlHome, 1, 1},  {kUp, 1, 1},    {kPageDown, 1, -1}, {kCtrlEnd, 4, 39}, {kHome, 1, 39},
  };
  TReportedErrors errors;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Key.Name);
    PressKey(step.Key);
    EXPECT_EQ(errors.Messages, std::vector<std::string>());
    errors.Messages.clear();
    EXPECT_EQ(grid->GetCol(), step.Col);
    if (step.Row >= 0) EXPECT_EQ(grid->GetRow(), step.Row);
    EXPECT_LT(grid->GetRow(), grid->GetRowCount());
  }
}

// Four columns over 40 records, the last one or two pinned right; a click in a cell of each data
// column, three rows down. A click on a contra column moves the record but leaves the column,
// so no column is exited; a click on a regular one moves both. The frozen column and the
// always-shown editor change nothing of that.
TEST_F(ContraKeys, AClickOnAContraColumnMovesOnlyTheRecord) {
  struct TOptionsCase {
    const char* Name;
    int Contra;
    int Frozen;
    bool AlwaysShowEditor;
  } optionCases[] = {
      {"one contra column", 1, 0, false},
      {"two contra columns", 2, 0, false},
      {"one contra column and a frozen one", 1, 1, false},
      {"two contra columns and a frozen one", 2, 1, false},
      {"one contra column, the editor always shown", 1, 0, true},
      {"two contra columns, the editor always shown", 2, 0, true},
      {"two contra columns, a frozen one, the editor always shown", 2, 1, true},
  };
  for (const char* field : {"Id", "Name", "Price", "Flag"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
  for (int i = 0; i < 4; ++i) Grid->GetColumns()->GetColumn(i)->SetWidth(100);
  Attach(MakeGridTable(40));
  int colExits = 0;
  Grid->OnColExit = [&](TObject*) { ++colExits; };
  for (const TOptionsCase& o : optionCases) {
    SCOPED_TRACE(o.Name);
    Grid->SetContraColCount(o.Contra);
    Grid->SetFrozenCols(o.Frozen);
    const TDBGridOptions always{dgAlwaysShowEditor};
    Grid->SetOptions(o.AlwaysShowEditor ? Grid->GetOptions() + always : Grid->GetOptions() - always);
    ASSERT_EQ(Grid->TCustomGridEh::GetContraColCount(), o.Contra) << "the contra band is laid out";
    for (int clicked = 0; clicked < 4; ++clicked) {
      SCOPED_TRACE(testing::Message() << "clicked data column " << clicked);
      const bool contra = clicked >= 4 - o.Contra;
      Grid->SetSelectedIndex(0);
      Table->First();
      Grid->SetFocus();
      Settle();
      ASSERT_EQ(Grid->GetSelectedIndex(), 0);
      colExits = 0;
      TReportedErrors errors;
      const TRect cell = Grid->CellRect(Grid->DataToRawColumn(clicked), Grid->GetTopDataOffset() + 3);
      ASSERT_GT(cell.Right, cell.Left) << "the cell shows";
      ClickAt(Grid, TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
      EXPECT_EQ(errors.Messages, std::vector<std::string>());
      EXPECT_EQ(Table->GetRecNo(), 4) << "the record clicked is current";
      EXPECT_EQ(Grid->GetSelectedIndex(), contra ? 0 : clicked);
      EXPECT_EQ(colExits, clicked == 0 || contra ? 0 : 1);
      EXPECT_LT(Grid->GetCol(), Grid->GetColCount()) << "the current cell is a regular one";
      EXPECT_EQ(Grid->GetEditorMode(), o.AlwaysShowEditor);
    }
  }
  Grid->OnColExit = nullptr;
}

// From code, making a contra column current does nothing: neither SetSelectedIndex nor MoveCol
// without a direction exits the current column or raises.
TEST_F(ContraKeys, MakingAContraColumnCurrentFromCodeDoesNothing) {
  for (const char* field : {"Id", "Name", "Price", "Flag"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
  for (int i = 0; i < 4; ++i) Grid->GetColumns()->GetColumn(i)->SetWidth(100);
  Attach(MakeGridTable(40));
  int colExits = 0;
  Grid->OnColExit = [&](TObject*) { ++colExits; };
  const struct {
    const char* Name;
    std::function<void(TVAZideRu*, int)> Call;
  } calls[] = {
      {"SetSelectedIndex", [](TVAZideRu* g, int i) { g->SetSelectedIndex(i); }},
      {"MoveCol", [](TVAZideRu* g, int i) { g->MoveCol(i, 0, false); }},
  };
  for (int contra : {1, 2}) {
    Grid->SetContraColCount(contra);
    for (const auto& call : calls) {
      for (int target = 4 - contra; target < 4; ++target) {
        SCOPED_TRACE(testing::Message() << call.Name << " to data column " << target << ", ContraColCount " << contra);
        Grid->SetSelectedIndex(1);
        colExits = 0;
        EXPECT_NO_THROW(call.Call(Grid, target));
        EXPECT_EQ(Grid->GetSelectedIndex(), 1);
        EXPECT_EQ(colExits, 0);
        EXPECT_LT(Grid->GetCol(), Grid->GetColCount());
      }
      SCOPED_TRACE(call.Name);
      call.Call(Grid, 0);
      EXPECT_EQ(Grid->GetSelectedIndex(), 0) << "a regular column is still reached";
    }
  }
  Grid->OnColExit = nullptr;
}
