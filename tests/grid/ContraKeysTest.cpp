// The navigation keys on grids with contra columns and rows (pinned to the far edge), pressed as
// the keyboard presses them: to the window that has the focus. The current cell never goes into
// the contra band: the keys stop at the last regular column or row, and none raises an error.
#include "EditTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/base/GridsEh.h"
#include "system/ScopeGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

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
